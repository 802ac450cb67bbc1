/*
 * Checks the dialog boxes from the tables behind them up to the finished window. The plain
 * functions come first: which result each button gives, which button the title's cross stands for
 * and where the buttons are placed. Then whole dialogs are built and run. Afficher blocks until
 * the dialog is answered, so the click or key is always prepared before that call and happens
 * while the dialog is open.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/ui/Repondeur.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLSkinBoiteDeDialogue.h"
#include "ui/style/OLbsSkinData.h"

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives every button the same width, in an array indexed by TOLBDBouton. Tests then overwrite only
// the entries they need.
std::array<int, NombreBoutonsDialogue> largeurs(int l)
{
    std::array<int, NombreBoutonsDialogue> a{};
    a.fill(l);
    return a;
}

} // namespace

TEST(OLBoiteDeDialogue, ResultatsEtCroixParBoutons)
{
    // Indexed by the value of TOLBDBouton, so the order must match the enumeration. If a button
    // were added there without a number here, the array would be filled up with 0 and expect that
    // result.
    const int attendus[NombreBoutonsDialogue] = {0, 6, 10, 7, 9, 2, 1, 4, 1, 0, 0};
    for (int b = 0; b < NombreBoutonsDialogue; ++b)
        EXPECT_EQ(ResultatBouton(static_cast<TOLBDBouton>(b)), attendus[b]) << b;

    struct Cas {
        TOLBDBoutons boutons;
        TOLBDBouton croix;
    };
    // The cross stands for the mildest refusal on offer: Cancel if present, then NoToAll, then No.
    // With none of these, it counts as OLBFermer, even when the set is empty.
    const Cas cas[] = {
        {BD(OLBOK) | BD(OLBCancel), OLBCancel},
        {BD(OLBYes) | BD(OLBNo) | BD(OLBNoToAll), OLBNoToAll},
        {BD(OLBYes) | BD(OLBNo), OLBNo},
        {BD(OLBYes), OLBFermer},
        {0, OLBFermer},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(BoutonFermetureTitre(c.boutons), c.croix) << c.boutons;
}

// Buttons stand against the right edge in the order of the list; 2 pixels
// apart without skin data, touching with it; the row is 1 + the widths
// (+ 2 each without skin).
TEST(OLBoiteDeDialogue, PlacementDesBoutons)
{
    auto l = largeurs(0);
    l[OLBCancel] = 80;
    l[OLBOK] = 75;
    const TOLBDBoutons boutons = BD(OLBOK) | BD(OLBCancel);
    const auto sansSkin = PlacerBoutonsDialogue(boutons, l, 300, false);
    ASSERT_EQ(sansSkin.size(), 2u);
    EXPECT_EQ(sansSkin[0].Bouton, OLBCancel);
    // Positions are worked out from the right edge: OK starts at 300 - 75 = 225, and Cancel at 225
    // - 2 - 80 = 143. With a skin the gap goes and Cancel starts at 145.
    EXPECT_EQ(sansSkin[0].Gauche, 300 - 75 - 2 - 80);
    EXPECT_EQ(sansSkin[1].Bouton, OLBOK);
    EXPECT_EQ(sansSkin[1].Gauche, 225);
    const auto avecSkin = PlacerBoutonsDialogue(boutons, l, 300, true);
    EXPECT_EQ(avecSkin[0].Gauche, 300 - 75 - 80);
    // Comes to 160 without a skin and 156 with one. An empty set gives 0, without the extra 1.
    EXPECT_EQ(LargeurRangeeBoutons(boutons, l, false), 1 + 80 + 75 + 4);
    EXPECT_EQ(LargeurRangeeBoutons(boutons, l, true), 1 + 80 + 75);
    EXPECT_EQ(LargeurRangeeBoutons(0, l, true), 0);
    // A set holding OLBAucun places nothing for it.
    EXPECT_EQ(PlacerBoutonsDialogue(BD(OLBAucun), l, 300, true).size(), 0u);
}

TEST(OLBoiteDeDialogue, ResultatParBoutonCroixEtEchap)
{
    qztest::applicationWidgets();
    struct Cas {
        TOLBDBoutons boutons;
        int action; // a TOLBDBouton to click, -1 the close cross, -2 Escape
        int attendu;
    };
    const TOLBDBoutons tous = BD(OLBYes) | BD(OLBYesToAll) | BD(OLBNo) | BD(OLBNoToAll) | BD(OLBCancel) |
                              BD(OLBOK) | BD(OLBRetry);
    // The cross gives the result of the button it stands for, so the same click returns 2, 9, 7 or
    // 1 depending on the set. Escape returns 0 even when Cancel, whose result is 2, is among the
    // buttons.
    const Cas cas[] = {
        {tous, OLBYes, 6},      {tous, OLBYesToAll, 10}, {tous, OLBNo, 7},    {tous, OLBNoToAll, 9},
        {tous, OLBCancel, 2},   {tous, OLBOK, 1},        {tous, OLBRetry, 4}, {BD(OLBFermer), OLBFermer, 1},
        {tous, -1, 2},          {BD(OLBYes) | BD(OLBNo) | BD(OLBNoToAll), -1, 9},
        {BD(OLBYes) | BD(OLBNo), -1, 7}, {BD(OLBYes), -1, 1}, {tous, -2, 0},
    };
    for (const Cas& c : cas) {
        TOLSkinBoiteDeDialogue d(nullptr, c.boutons, "Essai");
        int croix = 0;
        d.OnBoutonFermerTitreClick = [&] { ++croix; };
        // Set up before Afficher, which does not return until this callback has answered the
        // dialog.
        qztest::Repondeur r([&](QWidget*) {
            if (c.action == -1)
                QTest::mouseClick(d.BoutonFermerTitreCtl(), Qt::LeftButton);
            else if (c.action == -2)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.Bouton(static_cast<TOLBDBouton>(c.action)), Qt::LeftButton);
        });
        EXPECT_EQ(d.Afficher(), c.attendu) << c.boutons << " " << c.action;
        // The handler belongs to the cross alone: a button or Escape must not call it.
        EXPECT_EQ(croix, c.action == -1 ? 1 : 0);
    }
}

TEST(OLBoiteDeDialogue, TailleDuContenuEtLargeurMinimale)
{
    qztest::applicationWidgets();
    TOLSkinBoiteDeDialogue vide(nullptr, 0, "Sans contenu");
    // Without content the client area falls back on 300 x 100.
    EXPECT_EQ(vide.ClientLargeur(), 300);
    EXPECT_EQ(vide.ClientHauteur(), 100);

    // The dialog calls this function with the parent for the content, which then belongs to that
    // parent. The client area takes the size the content was given here.
    TOLSkinBoiteDeDialogue avec(nullptr, BD(OLBOK) | BD(OLBCancel), "Contenu", [](QWidget* p) {
        auto* w = new QWidget(p);
        w->resize(350, 140);
        return w;
    });
    EXPECT_EQ(avec.ClientLargeur(), 350);
    EXPECT_EQ(avec.ClientHauteur(), 140);
    EXPECT_EQ(avec.Contenu()->size(), QSize(350, 140));
    // "&Annuler" left of "&Valider", both against the right edge, 2 apart.
    TOLbsSkinButton* annuler = avec.Bouton(OLBCancel);
    TOLbsSkinButton* valider = avec.Bouton(OLBOK);
    EXPECT_EQ(valider->x() + valider->width(), avec.PanelBoutons()->width());
    EXPECT_EQ(annuler->x() + annuler->width() + 2, valider->x());
    // The 4 is the 2 pixels per button of a row without skin. The 17 is a fixed allowance on top
    // of the two widths.
    EXPECT_EQ(avec.minimumWidth(), annuler->width() + valider->width() + 17 + 4);
    // A button outside the set is not created at all, so callers must expect a null pointer.
    EXPECT_EQ(avec.Bouton(OLBYes), nullptr);

    TOLbsSkinData skin;
    TOLSkinBoiteDeDialogue skinee(nullptr, BD(OLBOK) | BD(OLBCancel), "Skin", nullptr, &skin);
    EXPECT_EQ(skinee.Bouton(OLBCancel)->x() + skinee.Bouton(OLBCancel)->width(), skinee.Bouton(OLBOK)->x());
    EXPECT_EQ(skinee.CouleurFond(), skin.SkinJeuxCouleurs().Nuance1);
    EXPECT_EQ(skinee.CouleurBordure(), skin.SkinJeuxCouleurs().Nuance6);
    // The skinned buttons: the button's caption, and the focused default
    // one answers Return.
    EXPECT_EQ(TexteSansAccelerateur(skinee.Bouton(OLBOK)->Caption()), TexteQt(LibelleBoutonDialogue(OLBOK)).remove('&'));
    // Queued because the focus has to be given while the dialog is running, and Afficher blocks
    // below.
    QTimer::singleShot(0, [&] {
        skinee.FocaliserBouton(OLBOK);
        EXPECT_TRUE(skinee.Bouton(OLBOK)->ActifParDefaut());
        QTest::keyClick(skinee.Bouton(OLBOK), Qt::Key_Return);
    });
    EXPECT_EQ(skinee.Afficher(), ResultatBouton(OLBOK));
    EXPECT_EQ(skinee.BoutonClique(), OLBOK);
}

TEST(OLBoiteDeDialogue, CaptureBandeauEtBordure)
{
    qztest::applicationWidgets();
    TOLSkinBoiteDeDialogue d(nullptr, BD(OLBOK) | BD(OLBCancel), "Dialogue");
    d.show();
    const QImage image = qztest::capturer(d, "boite-de-dialogue");
    // No skin data was passed to this dialog, and the violet set is what it falls back on.
    const TJeuxCouleurs& v = JeuCouleursViolette();
    EXPECT_EQ(qztest::pixel(image, 0, image.height() / 2), v.Nuance6);  // border
    EXPECT_EQ(qztest::pixel(image, 4, image.height() / 2), v.Nuance3);  // background
    EXPECT_EQ(qztest::pixel(image, 10, 19), v.Nuance6);                 // title band
    d.hide();
}
