// The users pop-up: where it opens, and the administrators of a planning
// chosen in it, against the loopback data server.
#include "shell/fenetres/EcranSelection.h"

#include "tests/shell/AdministrationLoopback.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(PlacementEcranSelec, NextToTheAnchorOrCentredWhenItDoesNotFit)
{
    const QSize ecran(1920, 1080);
    const QRect popup(100, 100, 300, 400);
    struct Cas {
        QRect ancre;
        QPoint attendu;
    } const cas[] = {
        {QRect(200, 300, 250, 100), QPoint(450, 288)},   // right of the anchor, 12 pixels higher
        {QRect(1700, 300, 200, 100), QPoint(1400, 288)}, // no room on the right: ends at its left edge
        {QRect(200, 900, 250, 50), QPoint(450, 340)},    // too low: centred, then beside the anchor
        {QRect(0, 300, 250, 100), QPoint(100, 288)},     // left 0: the column stays
        {QRect(200, 0, 250, 100), QPoint(450, 100)},     // top 0: the row stays
        {QRect(250, 300, 1500, 100), QPoint(810, 340)},  // room on neither side: centred
    };
    for (const Cas& c : cas)
        EXPECT_EQ(PlacerEcranSelec(c.ancre, popup, ecran), c.attendu) << c.ancre.x() << "," << c.ancre.y();
}

TEST(TableSelection, LinesInCodeOrderOneForEachUser)
{
    TTableSelection t;
    EXPECT_TRUE(t.Ajouter({5, 3, false}));
    EXPECT_TRUE(t.Ajouter({9, 1, true}));
    EXPECT_TRUE(t.Ajouter({2, 2, false}));
    EXPECT_FALSE(t.Ajouter({9, 4, false}));
    ASSERT_EQ(t.Nombre(), 3);
    EXPECT_EQ(t.Ligne(1)->NumeroUtilisateur, 9u);
    EXPECT_EQ(t.Ligne(3)->NumeroUtilisateur, 5u);
    EXPECT_EQ(t.Ligne(0), nullptr);
    EXPECT_EQ(t.Ligne(4), nullptr);
    EXPECT_EQ(t.ParNumero().front().NumeroUtilisateur, 2u);
}

class Administrateurs : public qztest::AffectationsLoopback {
protected:
    void SetUp() override
    {
        AffectationsLoopback::SetUp();
        // Widgets come after the application object the fixture makes.
        fenetreAncre = std::make_unique<QWidget>();
        fenetreAncre->setGeometry(100, 100, 250, 300);
        fenetreAncre->show();
    }
    // The codes the pop-up lists, with "+" for a ticked one.
    static std::vector<std::string> lignes()
    {
        std::vector<std::string> v;
        const auto& u = BaseUtilisateurs().Utilisateurs;
        for (int n = 1; n <= TableSelection()->Nombre(); ++n) {
            const TEnregistrementSelection* e = TableSelection()->Ligne(n);
            v.push_back((e->Coche ? "+" : "") +
                        u.Enregistrement(static_cast<std::size_t>(u.Chercher(e->NumeroUtilisateur))).Code);
        }
        return v;
    }
    static void doubleClic(TEcranSelec& e, int ligne)
    {
        QTest::mouseDClick(e.ListeSelection->Liste->viewport(), Qt::LeftButton, {}, QPoint(60, ligne * 18 + 8));
    }
    std::unique_ptr<QWidget> fenetreAncre;
};

TEST_F(Administrateurs, TickedUsersBecomeAdministratorsAndUntickedOnesLeaveThePlanning)
{
    std::vector<std::string> avant, apres;
    quandModale<TEcranSelec>([&](TEcranSelec& e) {
        avant = lignes();
        EXPECT_EQ(e.ListeSelection->Liste->FixedRows(), 1);
        EXPECT_EQ(e.ClientWidth(), 45 + 45 + 120 + 17);
        doubleClic(e, 1); // ABC unticked
        doubleClic(e, 2); // MAR ticked
        apres = lignes();
        const QImage image = qztest::capturer(*e.ListeSelection->Liste, "selection-administrateurs");
        // The check mark centred in the first column of MAR's line, none on ABC's.
        EXPECT_EQ(qztest::pixel(image, 14 + 5, 2 * 18 + 10), 0x009600u);
        EXPECT_NE(qztest::pixel(image, 14 + 5, 18 + 10), 0x009600u);
        e.BoutonValider->Click();
    });
    EXPECT_TRUE(EditerAdministrateursProfil(fenetreAncre.get(), 1, false));
    EXPECT_EQ(modales, 1);
    // BOB is allowed to administer but works on DEMO in another group:
    // not offered. SPR and INV never are.
    EXPECT_EQ(avant, (std::vector<std::string>{"+ABC", "MAR"}));
    EXPECT_EQ(apres, (std::vector<std::string>{"ABC", "+MAR"}));
    EXPECT_EQ(groupeSurServeur(1, 5), 1u);
    EXPECT_EQ(groupeSurServeur(1, 2), 0u) << "the unticked administrator's assignment is deleted";
    EXPECT_EQ(groupeSurServeur(1, 6), 2u);
    EXPECT_EQ(requetes(0xF0004), 1);
    EXPECT_EQ(requetes(0xF0006), 1);
    EXPECT_EQ(requetes(0xF0005), 0);
}

TEST_F(Administrateurs, ClosedWithoutValidatingNothingChanges)
{
    const std::function<void(TEcranSelec&)> fermetures[] = {
        [](TEcranSelec& e) { QTest::keyClick(&e, Qt::Key_Escape); },
        [](TEcranSelec& e) { e.BoutonAnnuler->Click(); },
        [](TEcranSelec& e) { e.close(); },
    };
    for (const auto& fermer : fermetures) {
        quandModale<TEcranSelec>([&](TEcranSelec& e) {
            doubleClic(e, 2);
            fermer(e);
        });
        EXPECT_FALSE(EditerAdministrateursProfil(fenetreAncre.get(), 1, true));
    }
    EXPECT_EQ(modales, 3);
    EXPECT_EQ(requetes(0xF0004) + requetes(0xF0005) + requetes(0xF0006), 0);
    EXPECT_EQ(TableSelection(), nullptr) << "the table lives only while the pop-up runs";
}

TEST_F(Administrateurs, NoCandidateNoAdministrationGroupOrNoPlanning)
{
    // Every user allowed to administer works on BETA in another group.
    for (std::uint32_t u : {2u, 5u, 6u})
        ASSERT_TRUE(AffecterUtilisateur(u, 2, 3));
    server->clearRequestLog();
    EXPECT_FALSE(EditerAdministrateursProfil(fenetreAncre.get(), 3, false));
    EXPECT_EQ(messages.Textes, (std::vector<std::string>{TexteCle("EcranSelectionAucunAdministrateurDisponible")}));
    EXPECT_EQ(modales, 0);

    // An unknown planning: false, without a word.
    EXPECT_FALSE(EditerAdministrateursProfil(fenetreAncre.get(), 99, false));
    EXPECT_FALSE(AjouterUtilisateursProfil(nullptr, 99, 1));
    EXPECT_FALSE(AjouterUtilisateursProfil(nullptr, 2, 99));
    EXPECT_EQ(messages.Textes.size(), 1u);

    // No group bears the administration group's name: the pop-up opens
    // empty and validating it changes nothing.
    DefinirTraducteurCle([](std::string_view cle) -> std::string {
        return cle == "GroupeUtilisateursAdministration" ? "Direction" : "";
    });
    int lignesVues = -1;
    quandModale<TEcranSelec>([&](TEcranSelec& e) {
        lignesVues = TableSelection()->Nombre();
        e.BoutonValider->Click();
    });
    EXPECT_TRUE(EditerAdministrateursProfil(fenetreAncre.get(), 1, false));
    EXPECT_EQ(lignesVues, 0);
    EXPECT_EQ(requetes(0xF0004) + requetes(0xF0005) + requetes(0xF0006), 0);
}

} // namespace
