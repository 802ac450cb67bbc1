// The assignments frame against the loopback data server: what it lists for
// each user, and the gestures that change assignments (a drag onto another
// group, a withdrawal, a click on a group that opens the users pop-up),
// each checked by the requests the server received and what it holds.
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"

#include "shell/fenetres/EcranSelection.h"
#include "tests/shell/AdministrationLoopback.h"
#include "tests/support/Captures.h"
#include "ui/base/OLPNGImage.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using Fiche = TFicheListesAffectationUtilisateurs;

TEST(LigneSousPoint, RowsOfNineteenPixelsAndTheirGridLine)
{
    struct Cas {
        int y, premiere, ligne;
    } const cas[] = {
        {5, 1, 0},   // the header
        {19, 1, 0},  // its grid line
        {20, 1, 1},  {39, 1, 1}, {40, 1, 2},
        {25, 4, 4},  // scrolled: the first line shown is line 4
    };
    for (const Cas& c : cas)
        EXPECT_EQ(LigneSousPoint(c.y, 19, c.premiere), c.ligne) << c.y << " " << c.premiere;
}

class Affectations : public qztest::AffectationsLoopback {
protected:
    // The frame of that user, shown.
    std::unique_ptr<Fiche> fiche(const char* code)
    {
        EXPECT_TRUE(BaseUtilisateurs().TrouverUtilisateurParCode(code));
        auto f = std::make_unique<Fiche>(nullptr, [] { return 1; });
        f->resize(782, 515);
        f->show();
        return f;
    }
    static QWidget* zone(TOLSkinListe* l) { return l->Liste->viewport(); }
    static QPoint point(int ligne) { return QPoint(30, ligne * 20 + 10); }
    static void cliquer(TOLSkinListe* l, int ligne) { QTest::mouseClick(zone(l), Qt::LeftButton, {}, point(ligne)); }
    static void glisser(TOLSkinListe* l, int de, QPoint vers)
    {
        QTest::mousePress(zone(l), Qt::LeftButton, {}, point(de));
        QTest::mouseMove(zone(l), vers);
        QTest::mouseRelease(zone(l), Qt::LeftButton, {}, vers);
    }
    // The plannings listed, by name.
    static std::vector<std::string> plannings(const Fiche& f)
    {
        std::vector<std::string> v;
        for (const auto& p : f.PlanningsAdministres())
            v.push_back(NomProfilServeur(p.NumeroProfil));
        return v;
    }
    // The groups list: a group by its name, a user by "  " and his code.
    static std::vector<std::string> lignes(const Fiche& f)
    {
        std::vector<std::string> v;
        TBaseUtilisateurs& b = BaseUtilisateurs();
        for (const auto& l : f.LignesGroupes()) {
            if (l.EstGroupe())
                v.push_back(b.Groupes.Enregistrement(static_cast<std::size_t>(b.Groupes.Chercher(l.Numero))).Nom);
            else
                v.push_back("  " + b.Utilisateurs.Enregistrement(static_cast<std::size_t>(b.Utilisateurs.Chercher(l.Numero))).Code);
        }
        return v;
    }
    using Lignes = std::vector<std::string>;
};

TEST_F(Affectations, EachUserSeesThePlanningsHeAdministersInNameOrder)
{
    auto spr = fiche("SPR");
    EXPECT_EQ(plannings(*spr), (Lignes{"ARCHIVE", "BETA", "DEMO"})) << "the supervisor administers every planning";
    EXPECT_EQ(spr->ListeProfilsServeur->Liste->RowCount(), 4);
    spr.reset();

    auto abc = fiche("ABC");
    EXPECT_EQ(plannings(*abc), (Lignes{"DEMO"}));
    abc.reset();

    auto mar = fiche("MAR");
    EXPECT_TRUE(plannings(*mar).empty());
    EXPECT_TRUE(mar->LignesGroupes().empty());
    EXPECT_EQ(mar->TitreListeProfils->Caption(), " " + TexteCle("ListesAffectationUtilisateursSelectionnerConfiguration"));
    EXPECT_EQ(mar->PanelTitreUtilisateurs->Caption(),
              " " + TexteCle("ListesAffectationUtilisateursAffectationUtilisateursDansLesProfils"));
}

TEST_F(Affectations, ThePlanningSelectedShowsEachGroupAndItsUsersButNeverSPROrINV)
{
    auto f = fiche("SPR");
    EXPECT_TRUE(f->LignesGroupes().empty()) << "no planning selected yet";
    cliquer(f->ListeProfilsServeur, 3);
    EXPECT_EQ(f->PlanningSelectionne, 1u);
    EXPECT_EQ(lignes(*f), (Lignes{"Administration", "  ABC", "Consultation", "Saisie", "  BOB", "  DUP"}));
    EXPECT_EQ(f->TitreListeProfils->Caption(), " " + TexteCle("ListesAffectationUtilisateursConfiguration") + " DEMO");
    EXPECT_EQ(f->ListeProfilsUtilEtUtilSurAccederInfoFantome(2), "Alice") << "a dragged user shows his name";
    EXPECT_EQ(f->ListeProfilsUtilEtUtilSurAccederInfoFantome(4), "Saisie");

    // Layout: the plannings 250 wide on the left, the groups 300 wide 10
    // pixels right of them, each list 5 pixels below its title.
    EXPECT_EQ(f->PanelDroit->x(), 260);
    EXPECT_EQ(f->ListeProfilsUtilEtUtil->width(), 300);
    EXPECT_EQ(f->ListeProfilsUtilEtUtil->y(), f->PanelTitreUtilisateurs->height() + 5);
    EXPECT_EQ(f->ListeProfilsServeur->LargeurTotaleColonnes(), f->ListeProfilsServeur->width());
    EXPECT_EQ(f->ListeProfilsUtilEtUtil->LargeurTotaleColonnes(), 300);

    // A group's line carries the "+AjoutItem" picture 4 pixels in from its
    // top-left corner, across both columns.
    const QImage image = qztest::capturer(*f, "affectations-groupes");
    const QPoint coin = zone(f->ListeProfilsUtilEtUtil)->mapTo(f.get(), QPoint(0, 20));
    EXPECT_EQ(qztest::pixel(image, coin.x() + 4 + 5, coin.y() + 4 + 5), qztest::pixel(f->ImageAjout, 5, 5));
    EXPECT_NE(qztest::pixel(f->ImageAjout, 5, 5), 0xFF00FFu);
}

TEST_F(Affectations, AUserDroppedOnAnotherGroupIsMovedByOneRequest)
{
    auto f = fiche("SPR");
    cliquer(f->ListeProfilsServeur, 3);
    glisser(f->ListeProfilsUtilEtUtil, 6, point(3)); // DUP onto Consultation
    EXPECT_EQ(requetes(0xF0005), 1);
    EXPECT_EQ(groupeSurServeur(1, 4), 3u);
    EXPECT_EQ(groupeSurServeur(2, 4), 2u) << "his assignment to another planning stays";
    EXPECT_EQ(lignes(*f), (Lignes{"Administration", "  ABC", "Consultation", "  DUP", "Saisie", "  BOB"}));

    // Onto a user's line, onto the header, onto his own group: nothing sent.
    for (const QPoint vers : {point(2), QPoint(30, 5), point(5)}) {
        SCOPED_TRACE(vers.y());
        glisser(f->ListeProfilsUtilEtUtil, 6, vers); // BOB
        EXPECT_EQ(requetes(0xF0005), 1);
        EXPECT_EQ(requetes(0xF0004), 0);
        EXPECT_EQ(groupeSurServeur(1, 6), 2u);
    }
    // A group's line dragged onto another group: nothing either.
    glisser(f->ListeProfilsUtilEtUtil, 1, point(5));
    EXPECT_EQ(requetes(0xF0005), 1);
    EXPECT_EQ(lignes(*f), (Lignes{"Administration", "  ABC", "Consultation", "  DUP", "Saisie", "  BOB"}));
}

TEST_F(Affectations, WithdrawingAUserDeletesOnlyHisAssignmentToThatPlanning)
{
    auto f = fiche("SPR");
    cliquer(f->ListeProfilsServeur, 3);
    f->ListeProfilsUtilEtUtil->Liste->SelectionnerSeulement({0, 4}); // a group: Delete does nothing
    QTest::keyClick(f->ListeProfilsUtilEtUtil->Liste, Qt::Key_Delete);
    EXPECT_EQ(requetes(0xF0006), 0);

    f->ListeProfilsUtilEtUtil->Liste->SelectionnerSeulement({0, 6}); // DUP
    QTest::keyClick(f->ListeProfilsUtilEtUtil->Liste, Qt::Key_Delete);
    EXPECT_EQ(requetes(0xF0006), 1);
    EXPECT_EQ(groupeSurServeur(1, 4), 0u);
    EXPECT_EQ(groupeSurServeur(2, 4), 2u);
    EXPECT_EQ(lignes(*f), (Lignes{"Administration", "  ABC", "Consultation", "Saisie", "  BOB"}));
    EXPECT_TRUE(messages.Textes.empty()) << "no question is asked";
}

TEST_F(Affectations, AClickOnAGroupOpensThePopupOfTheUsersThatCanBeAdded)
{
    auto f = fiche("SPR");
    cliquer(f->ListeProfilsServeur, 3);

    // Consultation: MAR and ZOE, in code order; ZOE picked and validated.
    std::vector<std::string> offerts;
    quandModale<TEcranSelec>([&](TEcranSelec& e) {
        for (int n = 1; n <= TableSelection()->Nombre(); ++n)
            offerts.push_back(BaseUtilisateurs().Utilisateurs.Enregistrement(static_cast<std::size_t>(
                BaseUtilisateurs().Utilisateurs.Chercher(TableSelection()->Ligne(n)->NumeroUtilisateur))).Code);
        EXPECT_EQ(e.ListeSelection->Liste->FixedRows(), 0);
        QTest::mouseClick(e.ListeSelection->Liste->viewport(), Qt::LeftButton, {}, QPoint(20, 18 + 8));
        qztest::capturer(e, "affectations-ajout-utilisateurs");
        e.BoutonValider->Click();
    });
    cliquer(f->ListeProfilsUtilEtUtil, 3);
    EXPECT_EQ(modales, 1);
    EXPECT_EQ(offerts, (Lignes{"MAR", "ZOE"}));
    EXPECT_EQ(groupeSurServeur(1, 7), 3u);
    EXPECT_EQ(groupeSurServeur(1, 5), 0u);
    EXPECT_EQ(requetes(0xF0004), 1);
    EXPECT_EQ(lignes(*f), (Lignes{"Administration", "  ABC", "Consultation", "  ZOE", "Saisie", "  BOB", "  DUP"}));

    // Closed without validating: nothing.
    const std::function<void(TEcranSelec&)> fermetures[] = {
        [](TEcranSelec& e) { QTest::keyClick(&e, Qt::Key_Escape); },
        [](TEcranSelec& e) { e.BoutonAnnuler->Click(); },
        [](TEcranSelec& e) { e.close(); },
    };
    for (const auto& fermer : fermetures) {
        quandModale<TEcranSelec>([&](TEcranSelec& e) {
            e.ListeSelection->Liste->SelectionnerLigne(1);
            fermer(e);
        });
        EXPECT_FALSE(AjouterUtilisateursProfil(f->ListeProfilsUtilEtUtil, 2, 1));
    }
    EXPECT_EQ(modales, 4);
    EXPECT_EQ(requetes(0xF0004), 1);

    // Administration: only users allowed to administer (MAR); a double
    // click assigns him and closes the pop-up.
    quandModale<TEcranSelec>([&](TEcranSelec& e) {
        ASSERT_EQ(TableSelection()->Nombre(), 1);
        QTest::mouseDClick(e.ListeSelection->Liste->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    });
    cliquer(f->ListeProfilsUtilEtUtil, 1);
    EXPECT_EQ(modales, 5);
    EXPECT_EQ(groupeSurServeur(1, 5), 1u);
    EXPECT_EQ(requetes(0xF0004), 2);

    // Now everybody is assigned: the messages, and no pop-up.
    EXPECT_EQ(lignes(*f), (Lignes{"Administration", "  ABC", "  MAR", "Consultation", "  ZOE", "Saisie", "  BOB", "  DUP"}));
    cliquer(f->ListeProfilsUtilEtUtil, 1);
    cliquer(f->ListeProfilsUtilEtUtil, 6);
    EXPECT_EQ(modales, 5);
    EXPECT_EQ(messages.Textes, (Lignes{TexteCle("EcranSelectionAucunAdministrateurDisponible"),
                                       TexteCle("EcranSelectionAucunUtilisateurDisponible")}));
}

} // namespace
