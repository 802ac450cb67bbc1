// The user profiles against the loopback data server: a group created and
// given rights through the frame (each change one modification of the
// group), the administrators' group read-only, a group in use changed only
// by the supervisor, dependent rights cleared, the disconnection delay in
// seconds, and a second data client seeing the group.
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"

#include "tests/shell/AdministrationLoopback.h"

#include "messaging/CommunicationTcp.h"
#include "platform/MessageLoop.h"
#include "runtime/Journal.h"
#include "shell/fenetres/TexteQt.h"
#include "tests/support/Captures.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TextesDessines.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinGroupBox.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/grille/OLSkinListe.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <QThread>

#include <algorithm>
#include <memory>

namespace {

// The cut is made at the first " %d": the space before the number is dropped and the one after it
// kept. A second %d stays in the label as plain text. With no %d, or none preceded by a space, the
// whole text goes to the check box and the label is empty.
TEST(ProfilsUtilisateurs, DelayCaptionCutAtTheNumber)
{
    struct Cas {
        const char *texte, *caseACocher, *libelle;
    } const cas[] = {
        {"D\xC3\xA9" "connecter apr\xC3\xA8s %d minutes", "D\xC3\xA9" "connecter apr\xC3\xA8s", " minutes"},
        {"Apr\xC3\xA8s %d min %d", "Apr\xC3\xA8s", " min %d"},
        {"Sans nombre", "Sans nombre", ""},
        {"Coll\xC3\xA9%d minutes", "Coll\xC3\xA9%d minutes", ""},
    };
    for (const Cas& c : cas) {
        const auto [avant, apres] = DecouperTexteDelai(c.texte);
        EXPECT_EQ(avant, c.caseACocher) << c.texte;
        EXPECT_EQ(apres, c.libelle) << c.texte;
    }
}

TEST(ProfilsUtilisateurs, CategoriesByGroupTypeAndTheFallbackOfTheRememberedOne)
{
    EXPECT_EQ(NombreCategories(0), 7);
    EXPECT_EQ(NombreCategories(1), 7);
    EXPECT_EQ(NombreCategories(3), 5);
    struct Cas {
        std::uint8_t type;
        int memorisee, montree, ligne;
    } const cas[] = {
        {1, 0, 0, 1}, {1, 6, 6, 7}, {1, 7, 0, 1}, {1, 2, 2, 3},
        {3, 0, 1, 1}, {3, 6, 1, 1}, {3, 5, 5, 5}, {3, 2, 2, 2},
    };
    for (const Cas& c : cas) {
        const int montree = CategorieAMontrer(c.type, c.memorisee);
        EXPECT_EQ(montree, c.montree) << int(c.type) << " " << c.memorisee;
        EXPECT_EQ(LigneDeCategorie(c.type, montree), c.ligne);
        EXPECT_EQ(CategorieDeLigne(c.type, c.ligne), montree);
    }
    EXPECT_EQ(CategorieDeLigne(3, 6), -1) << "a selection outside the lines shows no box";
}

TEST(ProfilsUtilisateurs, ClearingARightClearsTheRightsThatDependOnIt)
{
    TypeDroits d;
    d.ActivationUsageExclusif = 0;
    d.PlacementAutomatique = d.RepartirSalles = 1;
    d.ConsultationProfs = 1;
    d.ConsultationOccProfs = d.ServicesEnseignants = 1;
    // The second argument is the entry of the right that governs the others: 0 for exclusive mode,
    // 5 for consulting teachers. The function reads that right itself and clears its dependants
    // only when it is 0, so it can be called after either change.
    EffacerDroitsDependants(d, 0);
    EXPECT_EQ(d.PlacementAutomatique + d.RepartirSalles, 0);
    // Entry 5 is still set here, so this call must leave its two dependants alone.
    EffacerDroitsDependants(d, 5);
    EXPECT_EQ(d.ConsultationOccProfs + d.ServicesEnseignants, 2) << "teachers still consulted";
    d.ConsultationProfs = 0;
    EffacerDroitsDependants(d, 5);
    EXPECT_EQ(d.ConsultationOccProfs + d.ServicesEnseignants, 0);
}

// Fixture for the groups' frame. The helpers find a group by its name at each use, because the
// list is in name order and creating or renaming a group can move the lines.
class Profils : public qztest::AdministrationDemo {
protected:
    // Logs the user in before building the frame, which the caller then owns. A test that changes
    // user frees the first frame before calling this again.
    std::unique_ptr<TFicheProfilsUtilisateurs> ouvrir(const std::string& connecte)
    {
        Connecter(connecte);
        auto f = std::make_unique<TFicheProfilsUtilisateurs>();
        f->resize(800, 520);
        f->show();
        return f;
    }
    // Lines count from 1. The walk ends at the first line without a group number, and 0 means the
    // name was not found. Searching moves the current record of the Groupes table, so a test that
    // cares about that position must read it before.
    static int ligneDe(const TFicheProfilsUtilisateurs& f, const std::string& nom)
    {
        for (int l = 1; f.NumeroGroupeLigne(l); ++l)
            if (BaseUtilisateurs().TrouverGroupeParNumero(f.NumeroGroupeLigne(l)) &&
                BaseUtilisateurs().Groupes.Courant()->Nom == nom)
                return l;
        return 0;
    }
    static void selectionner(TFicheProfilsUtilisateurs& f, const std::string& nom)
    {
        TRynStringList* l = f.ListeProfilsUtilisateurs->Liste;
        const int ligne = ligneDe(f, nom);
        ASSERT_NE(ligne, 0) << nom;
        QRect r;
        l->RectangleCellule(0, ligne + l->FixedRows() - 1, r);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        // Checks that the click made the group current in the frame, since later steps act on that
        // group. An ASSERT here leaves only this helper; a test that must stop too wraps the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(GroupeCourantFrame(), f.NumeroGroupeLigne(ligne));
    }
    static void categorie(TFicheProfilsUtilisateurs& f, int ligne)
    {
        TRynStringList* l = f.ListeCategorie->Liste;
        QRect r;
        l->RectangleCellule(0, ligne + l->FixedRows() - 1, r);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void cocher(TFicheProfilsUtilisateurs& f, const char* nom)
    {
        TOLSkinCheckBox* c = f.CaseACocher(nom);
        ASSERT_TRUE(c);
        // The boxes of a category that is not shown are hidden, so the right category has to be
        // chosen first.
        ASSERT_TRUE(c->isVisible()) << nom;
        // The click lands near the left edge, on the box itself, whatever the length of its
        // caption.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    }
    static void modifier(TFicheProfilsUtilisateurs& f, const std::string& nom, int colonne)
    {
        TRynStringList* l = f.ListeProfilsUtilisateurs->Liste;
        const int ligne = ligneDe(f, nom);
        ASSERT_NE(ligne, 0) << nom;
        // Starts the change of a cell directly, without a mouse: column 0 is the group's name and
        // column 1 its type.
        l->SaisirModification({colonne, ligne + l->FixedRows() - 1});
    }
    static bool droit(const TypeGroupeUtilisateurs* g, int entree)
    {
        // The entry is an index into BitsDroits, the numbering EffacerDroitsDependants also uses.
        // A group that is not found counts as having no right.
        return g && g->ADroit(BitsDroits[static_cast<std::size_t>(entree)]);
    }
};

TEST_F(Profils, CreatesAGroupGivesItRightsAndASecondClientSeesThem)
{
    qztest::SondeDonnees sonde;
    // The second client connects before the group exists, so what it shows at the end must have
    // reached it during the session.
    ASSERT_TRUE(sonde.demarrer(server->port(), "ABC", "SECRET")) << sonde.journal();
    auto f = ouvrir("SPR");
    {
        // Holds the texts to give to the entries that open, and must exist before the click.
        // Epuisees() then confirms that the entry did open and took the name.
        qztest::Saisies saisies({"Lecteurs"});
        TRynStringList* l = f->ListeProfilsUtilisateurs->Liste;
        QRect r;
        // The creation line is the last of the fixed rows.
        l->RectangleCellule(0, l->FixedRows() - 1, r);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(saisies.Epuisees());
    }
    ASSERT_TRUE(groupeServeur("Lecteurs"));
    EXPECT_EQ(requetes(CM_CREER_GROUPE), 1);
    // The delay is in seconds: a new group starts with 15 minutes, 15 x 60 = 900.
    EXPECT_EQ(groupeServeur("Lecteurs")->Valeur, 900u);

    selectionner(*f, "Lecteurs");
    EXPECT_FALSE(f->PanelDetailsAutorisations->isHidden());
    EXPECT_EQ(f->ListeCategorie->Liste->RowCount(), 1 + 7);
    // Box numbers are not category numbers: the general category 0 shows box 5, the subjects,
    // category 1, box 0, and the teachers, category 2, box 1.
    EXPECT_EQ(f->BoiteVisible(), 5) << "the general rights first";
    {   // Each category name is drawn whole inside its column.
        TRynStringList* l = f->ListeCategorie->Liste;
        const qztest::TextesDessines dessines(*l->viewport());
        const QFontMetrics police(l->font());
        QRect cellule;
        l->RectangleCellule(0, 1, cellule);
        // The header and seven names must have been drawn; otherwise the loop below could pass
        // with nothing to measure.
        EXPECT_GE(dessines.Textes().size(), 1 + 7);
        for (const QString& nom : dessines.Textes())
            EXPECT_LE(police.horizontalAdvance(nom) + 2, cellule.width()) << nom.toStdString();
    }

    // Exclusive mode unticked: automatic placement and room distribution go
    // with it and are disabled.
    ASSERT_TRUE(droit(groupeServeur("Lecteurs"), 33));
    // Entry 33 was seen set just before, so its loss comes from this click. Entry 0 is exclusive
    // mode, 33 and 34 the two rights that depend on it.
    cocher(*f, "SBActiverUsageExclusif1");
    EXPECT_FALSE(droit(groupeServeur("Lecteurs"), 0));
    EXPECT_FALSE(droit(groupeServeur("Lecteurs"), 33));
    EXPECT_FALSE(droit(groupeServeur("Lecteurs"), 34));
    EXPECT_FALSE(f->CaseACocher("SBPlacementAutomatique1")->isEnabled());
    EXPECT_FALSE(f->CaseACocher("SBPlacementAutomatique1")->Checked());
    // Three rights were cleared, yet they travel in a single modification of the group.
    EXPECT_EQ(requetes(CM_MODIFIER_GROUPE), 1) << "one modification per click";
    qztest::capturer(*f, "profils-utilisateurs-general");

    // Switched to consultation: five categories, the remembered general
    // category falls back to the subjects.
    {
        // Changing the type asks a question, so the answer has to be ready before the change
        // starts.
        messages.ReponseQuestion = mrYes;
        modifier(*f, "Lecteurs", 1);
    }
    EXPECT_EQ(groupeServeur("Lecteurs")->Type, 3);
    EXPECT_EQ(requetes(CM_MODIFIER_GROUPE), 2);
    EXPECT_EQ(f->ListeCategorie->Liste->RowCount(), 1 + 5);
    // The remembered category 0 does not exist for type 3, so category 1 is shown, in box 0.
    EXPECT_EQ(f->BoiteVisible(), 0);

    // Teachers: their occupation and services wait for their consultation.
    categorie(*f, 2);
    EXPECT_EQ(f->BoiteVisible(), 1);
    EXPECT_FALSE(f->CaseACocher("SBConsulterOccEnseignant1")->isEnabled());
    cocher(*f, "SBConsulterEnseignant1");
    ASSERT_TRUE(f->CaseACocher("SBConsulterOccEnseignant1")->isEnabled());
    cocher(*f, "SBConsulterOccEnseignant1");
    EXPECT_TRUE(droit(groupeServeur("Lecteurs"), 6));
    // Entry 9 was not ticked here: it came with the new group, and its box becomes usable once
    // teachers can be consulted.
    EXPECT_TRUE(droit(groupeServeur("Lecteurs"), 9)) << "a new group's services rights";
    EXPECT_TRUE(f->CaseACocher("SBAutorisationProf1")->Checked());
    EXPECT_TRUE(f->CaseACocher("SBConsulterOccEnseignant1")->Checked());
    qztest::capturer(*f, "profils-utilisateurs-enseignants");
    // Unticking entry 5 must also clear entries 6 and 9, on the server as well as in the boxes.
    cocher(*f, "SBConsulterEnseignant1");
    EXPECT_FALSE(droit(groupeServeur("Lecteurs"), 5));
    EXPECT_FALSE(droit(groupeServeur("Lecteurs"), 6));
    EXPECT_FALSE(droit(groupeServeur("Lecteurs"), 9));
    EXPECT_FALSE(f->CaseACocher("SBConsulterOccEnseignant1")->Checked());
    EXPECT_FALSE(f->CaseACocher("SBAutorisationProf1")->isEnabled());
    // Five in all: exclusive mode, the type, two ticks for the teachers and one untick.
    EXPECT_EQ(requetes(CM_MODIFIER_GROUPE), 5);

    // The second client's record is compared byte by byte with the server's final one, so
    // receiving an earlier state of the group is not enough. The wait leaves time for the last
    // change to arrive.
    const auto octets = groupeServeur("Lecteurs")->VersOctets();
    const std::string attendu = qztest::hexaMajuscules(std::vector<std::uint8_t>(octets.begin(), octets.end()));
    ASSERT_TRUE(sonde.attendreTable("@GROUPES", [&](const auto& es) {
        for (const auto& e : es)
            if (e.nom == "Lecteurs" && e.reseau == attendu)
                return true;
        return false;
    })) << sonde.journal();
    EXPECT_EQ(sonde.arreter(), 0);
    EXPECT_TRUE(messages.Textes.size() == 1) << "the type question only";
}

// The frame opens on the first group in name order, its rights shown.
TEST_F(Profils, OpensOnTheFirstGroupsRights)
{
    auto f = ouvrir("SPR");
    TRynStringList* l = f->ListeProfilsUtilisateurs->Liste;
    ASSERT_EQ(ligneDe(*f, "Administration"), 1);
    // Nothing was clicked: the current group, the selected line and the rights shown must agree
    // from the opening.
    EXPECT_EQ(GroupeCourantFrame(), f->NumeroGroupeLigne(1));
    ASSERT_EQ(l->NombreLignesSelectionnees(), 1);
    EXPECT_EQ(l->LigneSelectionnee(1), 1);
    EXPECT_FALSE(f->PanelDetailsAutorisations->isHidden());
    EXPECT_EQ(f->BoiteVisible(), 5) << "the general rights";
    EXPECT_NE(f->PanelTitreAutorisations->Caption().find("\"Administration\""), std::string::npos)
        << f->PanelTitreAutorisations->Caption();
}

TEST_F(Profils, DisconnectionDelayIsStoredInSeconds)
{
    auto f = ouvrir("SPR");
    selectionner(*f, "Saisie");
    // The delay can be entered only once automatic disconnection is ticked.
    EXPECT_FALSE(f->EditDelaiDeconnexion->isEnabled());
    QTest::mouseClick(f->LabelFinDeconnexionAutomatique, Qt::LeftButton);
    EXPECT_TRUE(groupeServeur("Saisie")->Drapeau) << "the label's click ticks the box";
    ASSERT_TRUE(f->EditDelaiDeconnexion->isEnabled());
    {
        qztest::Saisies saisies({"15"});
        QTest::mouseClick(f->EditDelaiDeconnexion, Qt::LeftButton);
    }
    // 15 minutes typed are stored as 15 x 60 = 900 seconds, while the field goes on showing
    // minutes.
    EXPECT_EQ(groupeServeur("Saisie")->Valeur, 900u);
    EXPECT_EQ(f->EditDelaiDeconnexion->text(), "15");
    {
        qztest::Saisies saisies({""});
        QTest::mouseClick(f->EditDelaiDeconnexion, Qt::LeftButton);
    }
    EXPECT_EQ(groupeServeur("Saisie")->Valeur, 900u) << "a cleared entry leaves the delay";
    // One for the tick and one for the 15; the cleared entry sent nothing.
    EXPECT_EQ(requetes(CM_MODIFIER_GROUPE), 2);
}

TEST_F(Profils, TheAdministratorsGroupIsReadOnly)
{
    auto f = ouvrir("SPR");
    selectionner(*f, "Administration");
    for (TOLSkinCheckBox* c : f->CasesACocher)
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // Three attempts, on the name, on the type and with the Delete key, must give the same refusal
    // three times and send nothing.
    modifier(*f, "Administration", 0);
    modifier(*f, "Administration", 1);
    TRynStringList* l = f->ListeProfilsUtilisateurs->Liste;
    QTest::keyClick(l, Qt::Key_Delete);
    const std::string refus = TexteCle("ListeProfilsUtilisateursImpossibleModifierGroupeAministrateur");
    EXPECT_EQ(messages.Textes, (std::vector<std::string>{refus, refus, refus}));
    EXPECT_EQ(requetes(CM_MODIFIER_GROUPE) + requetes(CM_SUPPRIMER_GROUPE), 0);

    // Its cells in the list's secondary colour.
    l->ViderSelection();
    // The selection was emptied first, as the colour of a selected line would hide the one being
    // checked.
    const QImage image = qztest::capturer(*f, "profils-utilisateurs-administration");
    QRect r;
    l->RectangleCellule(1, ligneDe(*f, "Administration") + l->FixedRows() - 1, r);
    // The probe is taken in the cell's bottom right corner, away from its text.
    const QPoint p = l->viewport()->mapTo(f.get(), QPoint(r.right() - 2, r.bottom() - 1));
    EXPECT_EQ(qztest::pixel(image, p.x(), p.y()), TOLSkinListe::CouleurSecondaire(l));
    l->RectangleCellule(1, ligneDe(*f, "Saisie") + l->FixedRows() - 1, r);
    const QPoint q = l->viewport()->mapTo(f.get(), QPoint(r.right() - 2, r.bottom() - 1));
    // The same point in an ordinary group's cell must differ, otherwise the check above would pass
    // with every line in that colour.
    EXPECT_NE(qztest::pixel(image, q.x(), q.y()), TOLSkinListe::CouleurSecondaire(l));
}

TEST_F(Profils, AGroupInUseIsChangedOnlyByTheSupervisor)
{
    {
        // This frame has its own block so that it is gone before the supervisor logs in.
        auto f = ouvrir("ABC");
        selectionner(*f, "Saisie");
        for (TOLSkinCheckBox* c : f->CasesACocher)
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        modifier(*f, "Saisie", 0);
        EXPECT_EQ(messages.Textes,
                  std::vector<std::string>{TexteCle("ListeProfilsUtilisateursImpossibleModifierGroupeUtilise")});
        EXPECT_EQ(requetes(CM_MODIFIER_GROUPE), 0);
    }
    // The recorded messages are emptied so that the comparisons below see only the supervisor's
    // part.
    messages.Textes.clear();
    auto f = ouvrir("SPR");
    selectionner(*f, "Saisie");
    EXPECT_TRUE(f->CaseACocher("SBActiverUsageExclusif1")->isEnabled());
    {
        // The new name belongs to another group, so it is refused before any request, even for the
        // supervisor.
        qztest::Saisies saisies({"Administration"});
        modifier(*f, "Saisie", 0);
    }
    EXPECT_EQ(messages.Textes, std::vector<std::string>{TexteCle("EcrAdminGroupeDejaExistant")});
    EXPECT_EQ(requetes(CM_MODIFIER_GROUPE), 0);
    {
        qztest::Saisies saisies({"Saisie rapide"});
        modifier(*f, "Saisie", 0);
    }
    EXPECT_TRUE(groupeServeur("Saisie rapide"));
    EXPECT_EQ(requetes(CM_MODIFIER_GROUPE), 1);

    // Its deletion question speaks of the assignments; "Non" keeps it.
    messages.Textes.clear();
    messages.ReponseQuestion = mrNo;
    selectionner(*f, "Saisie rapide");
    QTest::keyClick(f->ListeProfilsUtilisateurs->Liste, Qt::Key_Delete);
    // Exactly one question, since the messages were emptied just before the Delete key.
    ASSERT_EQ(messages.Textes.size(), 1u);
    EXPECT_EQ(messages.Textes[0], TexteCle("ListeProfilsUtilisateursConfirmerSuppression2") + " 'Saisie rapide'.\n" +
                                      TexteCle("ListeProfilsUtilisateursConfirmerSuppression3"));
    EXPECT_TRUE(groupeServeur("Saisie rapide"));
    messages.ReponseQuestion = mrYes;
    // The refused deletion left the line selected, so the key can be pressed again without another
    // click.
    QTest::keyClick(f->ListeProfilsUtilisateurs->Liste, Qt::Key_Delete);
    EXPECT_FALSE(groupeServeur("Saisie rapide"));
    EXPECT_EQ(requetes(CM_SUPPRIMER_GROUPE), 1);
    // With its group deleted the frame has no current group, number 0, and hides the rights panel.
    EXPECT_EQ(GroupeCourantFrame(), 0u);
    EXPECT_TRUE(f->PanelDetailsAutorisations->isHidden());
}

// The screen goes while its change waits for the data server's answer
// (the program's end frees the window): the change's wait ends first,
// while the whole screen is there, and the screen's own end comes after,
// so that the group table's current record is the one from before it.
// The journal names the change left without its answer.
TEST_F(Profils, AScreenFreedWhileItsChangeWaitsEndsTheChangeFirst)
{
    // Read before the screen opens, because the screen and ligneDe() both move the table's current
    // record.
    const std::size_t avant = BaseUtilisateurs().Groupes.PositionCourante();
    auto f = ouvrir("SPR");
    ASSERT_NO_FATAL_FAILURE(selectionner(*f, "Saisie"));
    std::vector<std::string> journal;
    DefinirSortieJournal([&](NiveauJournal, const std::string& t) { journal.push_back(t); });
    bool tenue = false;
    // Once the server has logged that it holds an answer, the flag stays true whatever is logged
    // afterwards.
    server->setLog([&](const std::string& l) { tenue = tenue || l.find("administration answer held") != std::string::npos; });
    // With -1 the answer is kept back until answerHeld(), so the change cannot finish by itself
    // during the test.
    server->setAdministrationDelay(-1);
    // Ticked from a loop, as the operator's click: the change waits on a
    // fiber of the screen.
    QTimer::singleShot(0, [&] { cocher(*f, "SBActiverUsageExclusif1"); });
    {
        qztest::GardeDelai garde(qztest::DelaiGardeMs, QThread::currentThread()->loopLevel() + 1);
        // Waits until the server really holds the answer: the request has then been sent and the
        // change is waiting when the screen is freed.
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return tenue; }, qztest::DelaiGardeMs));
    }
    // Without a change still waiting, freeing the screen below would prove nothing.
    ASSERT_EQ(ModificationsEnAttente(), 1u);
    f.reset();
    // Zero right after the reset, with no event loop run in between: the wait has to end within
    // the screen's destruction.
    EXPECT_EQ(ModificationsEnAttente(), 0u) << "the change still waits once its screen has gone";
    EXPECT_EQ(BaseUtilisateurs().Groupes.PositionCourante(), avant)
        << "the change went on after the screen's end had put the table back";
    EXPECT_NE(std::find(journal.begin(), journal.end(),
                        std::string("Modification du profil Saisie - ") + TexteModificationSansReponse),
              journal.end());
    // This output and the next write to local variables of the test, so both are removed before it
    // returns. The delay is put back to 0 before the held answer is released, which now arrives
    // with no screen waiting for it.
    server->setLog({});
    DefinirSortieJournal({});
    server->setAdministrationDelay(0);
    server->answerHeld();
}

} // namespace
