// The administration of users on the real road: the windowed program in
// this process, logged in as the supervisor to the loopback data server,
// creates a planning (plannings list), a user (users list) and a group with
// rights (profiles), assigns the user to the planning in that group through the
// assignments frame, and a second
// program (the data probe, a data client in a process of its own) logs in
// as that user and gets that group's rights. A screenshot at each step
// (build/test/captures/administration-*.png); the server's log shows each
// administration request once.
#include "messaging/AdministrationUtilisateurs.h"
#include "model/settings/SupDroits.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"
#include "shell/SessionClient.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrListeProfilsServeur.h"
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"
#include "shell/fenetres/EcranSelection.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/Saisies.h"
#include "tests/support/Captures.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextesDessines.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

bool attendre(const std::function<bool()>& condition, int ms = qztest::DelaiGardeMs)
{
    return qztest::attendreProgramme(condition, ms);
}

struct AdministrationRoute : qztest::ProgrammeLoopback {
    std::vector<std::string> journal;

    void SetUp() override
    {
        preparer(platform::ApplicationKind::Windowed);
        if (IsSkipped() || HasFatalFailure())
            return;
        serveur->setLog([this](const std::string& s) { journal.push_back(s); });
        construire({"quarzel-svcw"});
        demarrer();
    }

    // How many messages of that code the server received.
    int recues(const char* code) const
    {
        const std::string motif = std::string(" <- ") + code + " ";
        int n = 0;
        for (const std::string& l : journal)
            n += l.find(motif) != std::string::npos;
        return n;
    }
};

const TypeGroupeUtilisateurs* groupeNomme(const std::string& nom)
{
    const auto& t = BaseUtilisateurs().Groupes;
    for (std::size_t i = 0; i < t.Nombre(); ++i)
        if (t.Enregistrement(i).Nom == nom)
            return &t.Enregistrement(i);
    return nullptr;
}

using qztest::Saisies;

void cliquerCellule(TOLSkinListe* liste, int ligneGrille)
{
    TRynStringList* l = liste->Liste;
    QRect r;
    l->RectangleCellule(0, ligneGrille, r);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
}

void cliquerLigneCreation(TOLSkinListe* liste) { cliquerCellule(liste, liste->Liste->FixedRows() - 1); }

// The profiles frame: the group's line, then the category that shows a
// right's check box, and the box unticked.
void choisirGroupe(TFicheProfilsUtilisateurs& f, std::uint32_t groupe)
{
    int ligne = 0;
    for (int n = 1; f.NumeroGroupeLigne(n); ++n)
        if (f.NumeroGroupeLigne(n) == groupe)
            ligne = n;
    ASSERT_NE(ligne, 0);
    cliquerCellule(f.ListeProfilsUtilisateurs, ligne + f.ListeProfilsUtilisateurs->Liste->FixedRows() - 1);
    ASSERT_EQ(GroupeCourantFrame(), groupe);
}

void decocher(TFicheProfilsUtilisateurs& f, std::uint8_t type, const char* nom)
{
    int boite = -1;
    for (const auto& c : TFicheProfilsUtilisateurs::CasesDroits())
        if (std::string(c.Nom) == nom)
            boite = c.Boite;
    int ligne = 0;
    for (int n = 1; n <= NombreCategories(type); ++n)
        if (TFicheProfilsUtilisateurs::BoiteDeCategorie(type, CategorieDeLigne(type, n)) == boite)
            ligne = n;
    ASSERT_NE(ligne, 0) << nom;
    cliquerCellule(f.ListeCategorie, ligne + f.ListeCategorie->Liste->FixedRows() - 1);
    TOLSkinCheckBox* c = f.CaseACocher(nom);
    ASSERT_TRUE(c && c->isVisible()) << nom;
    ASSERT_TRUE(c->Checked()) << nom;
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
}

} // namespace

TEST_F(AdministrationRoute, PlanningUserGroupAndAssignmentThenTheUserLogsInWithTheGroupsRights)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);

    // 1. The supervisor logs in.
    ASSERT_NO_FATAL_FAILURE(identifier("spr"));
    ASSERT_TRUE(attendre([&] { return BaseUtilisateurs().ProfilsServeurs.Nombre() >= 1; }));
    // Each step's screenshot: the window's client panel in Nuance4 of the
    // screens' colour set, around the tabs.
    const auto etape = [&](const char* nom) {
        const QImage image = qztest::capturer(*fenetre, nom);
        EXPECT_EQ(qztest::pixel(image, 2, fenetre->MenuClient->height() + 300),
                  fenetre->SkinData(0)->SkinJeuxCouleurs().Nuance4)
            << nom;
        return image;
    };
    etape("administration-1-connecte");
    journal.clear();

    // 2. A planning, on the creation line of the plannings list.
    EXPECT_TRUE(TFrameListeProfilsServeur::EditerAdministrateursProfil()) << "the administrators chooser is given";
    ASSERT_TRUE(fenetre->AfficherOnglet("PLANGS", "LISTE", false, false));
    auto* liste = dynamic_cast<TFrameListeProfilsServeur*>(fenetre->FrameCourante());
    ASSERT_TRUE(liste);
    {
        TRynStringList* l = liste->ListeProfils->Liste;
        QTimer saisie;
        saisie.setInterval(1);
        QObject::connect(&saisie, &QTimer::timeout, [&] {
            for (QLineEdit* champ : liste->findChildren<QLineEdit*>())
                if (champ->isVisible()) {
                    saisie.stop();
                    champ->selectAll();
                    champ->insert("ESSAI");
                    QTest::keyClick(champ, Qt::Key_Return);
                    return;
                }
        });
        saisie.start();
        QRect r;
        l->RectangleCellule(l->PositionColonne(l->NumeroColonne("01")) - 1, l->FixedRows() - 1, r);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    }
    ASSERT_TRUE(ChercherProfilServeurParNom("ESSAI"));
    etape("administration-2-planning");

    // 3. A user, on the users list's creation line.
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, false));
    auto* utilisateurs = dynamic_cast<TFicheListeUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(utilisateurs);
    {
        Saisies saisies({"neo", "Neuville"});
        cliquerLigneCreation(utilisateurs->ListeUtilisateurs);
        EXPECT_TRUE(saisies.Epuisees());
    }
    ASSERT_TRUE(BaseUtilisateurs().TrouverUtilisateurParCode("NEO"));
    const TypeUtilisateur neo = *BaseUtilisateurs().Utilisateurs.Courant();
    etape("administration-3-utilisateur");

    // 4. A group, on the profiles list's creation line; then one right
    // taken from it (a new group has every right but consultation ones).
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_PRF_UTIL", false, false));
    auto* profils = dynamic_cast<TFicheProfilsUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(profils);
    {
        Saisies saisies({"Planificateurs"});
        cliquerLigneCreation(profils->ListeProfilsUtilisateurs);
        EXPECT_TRUE(saisies.Epuisees());
    }
    ASSERT_TRUE(groupeNomme("Planificateurs"));
    const std::uint32_t numeroGroupe = groupeNomme("Planificateurs")->Numero;
    ASSERT_NO_FATAL_FAILURE(choisirGroupe(*profils, numeroGroupe));
    ASSERT_NO_FATAL_FAILURE(decocher(*profils, groupeNomme("Planificateurs")->Type, "SBCreerMatiere1"));
    ASSERT_FALSE(groupeNomme("Planificateurs")->ADroit(6)) << "the subjects' creation right (bit 6)";
    etape("administration-4-groupe");

    // Not assigned to the planning served: the second program's login is refused.
    {
        qztest::SondeDonnees refusee;
        EXPECT_FALSE(refusee.demarrer(serveur->port(), "NEO", "")) << refusee.journal();
    }

    // 5. The assignments frame of the users tab: the supervisor sees every
    // planning, the new one with them.
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "AFF_UTL", false, true));
    auto* fiche = dynamic_cast<TFicheListesAffectationUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(fiche);
    std::vector<std::string> plannings;
    for (const auto& p : fiche->PlanningsAdministres())
        plannings.push_back(NomProfilServeur(p.NumeroProfil));
    EXPECT_EQ(plannings, (std::vector<std::string>{"DEMO", "ESSAI"}));
    etape("administration-5-affectations");

    // The planning served (DEMO, line 1), then the line of the new group.
    QWidget* gauche = fiche->ListeProfilsServeur->Liste->viewport();
    QTest::mouseClick(gauche, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_EQ(fiche->PlanningSelectionne, 1u);
    int ligneGroupe = 0;
    for (std::size_t i = 0; i < fiche->LignesGroupes().size(); ++i)
        if (fiche->LignesGroupes()[i].EstGroupe() && fiche->LignesGroupes()[i].Numero == numeroGroupe)
            ligneGroupe = static_cast<int>(i) + 1;
    ASSERT_GT(ligneGroupe, 0);
    {
        const QImage image = etape("administration-6-planning-choisi");
        // Right of the groups list, the frame's own colour.
        const QPoint fond = fiche->PanelDroit->mapTo(fenetre, QPoint(320, 200));
        EXPECT_EQ(qztest::pixel(image, fond.x(), fond.y()), fiche->Color());
    }

    int proposes = -1;
    QTimer::singleShot(0, [&] {
        auto* e = qobject_cast<TEcranSelec*>(QApplication::activeModalWidget());
        if (!e)
            return;
        proposes = TableSelection()->Nombre();
        for (int n = 1; n <= proposes; ++n)
            if (TableSelection()->Ligne(n)->NumeroUtilisateur == neo.Numero)
                e->ListeSelection->Liste->SelectionnerLigne(n);
        // The users are offered by their names, as the users list gave them.
        EXPECT_TRUE(qztest::TextesDessines(*e->ListeSelection->Liste->viewport()).Contient("Neuville"))
            << qztest::TextesDessines(*e->ListeSelection->Liste->viewport()).Textes().join('|').toStdString();
        const QImage image = qztest::capturer(*e, "administration-7-ajout");
        EXPECT_EQ(qztest::pixel(image, 1, e->height() / 2), e->OLSkinData()->SkinJeuxCouleurs().Nuance6)
            << "the pop-up's border";
        e->BoutonValider->Click();
    });
    QWidget* droite = fiche->ListeProfilsUtilEtUtil->Liste->viewport();
    QTest::mouseClick(droite, Qt::LeftButton, {}, QPoint(30, ligneGroupe * 20 + 10));
    EXPECT_GE(proposes, 1);
    ASSERT_TRUE(BaseUtilisateurs().TrouverAffectation(1, neo.Numero));
    EXPECT_EQ(BaseUtilisateurs().Affectations.Courant()->Groupe, numeroGroupe);
    ASSERT_LT(static_cast<std::size_t>(ligneGroupe), fiche->LignesGroupes().size());
    EXPECT_EQ(fiche->LignesGroupes()[static_cast<std::size_t>(ligneGroupe)].Numero, neo.Numero)
        << "the user under his group";
    {   // The user's line shows his code and his name.
        const qztest::TextesDessines textes(*droite);
        EXPECT_TRUE(textes.Contient("NEO")) << textes.Textes().join('|').toStdString();
        EXPECT_TRUE(textes.Contient("Neuville")) << textes.Textes().join('|').toStdString();
    }
    {
        const QImage image = etape("administration-8-affecte");
        // The group's line shows "+AjoutItem" at 4, 4.
        const QPoint p = droite->mapTo(fenetre, QPoint(4 + 5, ligneGroupe * 20 + 4 + 5));
        EXPECT_EQ(qztest::pixel(image, p.x(), p.y()), qztest::pixel(fiche->ImageAjout, 5, 5));
    }

    // 6. The second program logs in as the new user and gets his group's rights.
    qztest::SondeDonnees sonde;
    ASSERT_TRUE(sonde.demarrer(serveur->port(), "NEO", "")) << sonde.journal();
    const auto droits = sonde.droits();
    ASSERT_TRUE(droits) << sonde.journal();
    ASSERT_EQ(droits->size(), static_cast<std::size_t>(TypeDroits::Nombre));
    const auto droit = [&](std::size_t decalage) { return (*droits)[decalage] == '1'; };
    EXPECT_FALSE(droit(offsetof(TypeDroits, CreerMatiere))) << "taken from the group";
    EXPECT_TRUE(droit(offsetof(TypeDroits, ModifierMatiere)));
    EXPECT_TRUE(droit(offsetof(TypeDroits, CreerCours)));
    EXPECT_TRUE(droit(offsetof(TypeDroits, ActivationServiceWeb)));
    EXPECT_FALSE(droit(offsetof(TypeDroits, ConsultationCours))) << "a new group's consultation rights are off";
    EXPECT_EQ(sonde.arreter(), 0);

    // Each administration request reached the server once.
    EXPECT_EQ(recues("0xD0004"), 1) << "planning";
    EXPECT_EQ(recues("0x10008"), 1) << "user";
    EXPECT_EQ(recues("0x10009"), 2) << "the user's entries after his code (the users list's own count)";
    EXPECT_EQ(recues("0xE0001"), 1) << "group";
    EXPECT_EQ(recues("0xE0002"), 1) << "the right taken";
    EXPECT_EQ(recues("0xF0004"), 1) << "assignment";
    EXPECT_EQ(recues("0xF0005") + recues("0xF0006"), 0);
    EXPECT_TRUE(groupeNomme("Planificateurs"));

    // A change the frame did not make itself is shown once the server has
    // pushed it: the main window refreshes the frame on screen.
    ASSERT_TRUE(BaseUtilisateurs().TrouverAffectation(1, neo.Numero));
    ASSERT_TRUE(SupprimerAffectationCourante());
    EXPECT_TRUE(attendre(
        [&] {
            for (const auto& l : fiche->LignesGroupes())
                if (!l.EstGroupe() && l.Numero == neo.Numero)
                    return false;
            return true;
        },
        qztest::DelaiGardeMs));
    EXPECT_EQ(fenetre->FrameCourante(), fiche);
}
