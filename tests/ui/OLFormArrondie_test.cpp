/*
 * Tests the rounded dialog form, from its bare geometry up to painted pixels. Hit zones and border
 * width are first checked as plain functions fed with numbers, then read back from live forms,
 * whose band, client area and total height follow one another. A subclass records drag requests,
 * so mouse presses can be checked without moving a window. The remaining tests cover closing by
 * key or button, a skin passing from the form to its band, and finding a form by name. Tests that
 * build a form call applicationWidgets() first, since Qt needs its application object before any
 * QWidget.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/dialogues/OLFormArrondie.h"
#include "ui/dialogues/OLSkinFormArrondie.h"
#include "ui/style/OLbsSkinData.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Replaces CommencerGlisser so that a press only appends its zone to glisses, in order; the base
// version does not run.
class FormeEssai : public TOLCustomFormArrondie {
public:
    using TOLCustomFormArrondie::TOLCustomFormArrondie;
    std::vector<int> glisses;

protected:
    void CommencerGlisser(int zone) override { glisses.push_back(zone); }
};

} // namespace

TEST(FormArrondie, ZonesOfTheFormUnderThePoint)
{
    // A 424 x 211 form, border 4, band 22 high: the client area starts at
    // (4, 30) of the form; the band lies at client (0, -26) .. (416, -4).
    TParametresZone base;
    base.forme = QSize(424, 211);
    base.hauteurBande = 22;
    base.bande = QRect(0, -26, 416, 22);
    // Works out to a 17-pixel square at (407, 168), which contains the point (410, 180) of the
    // grip case.
    base.grip = QRect(424 - 17, 177 + 8 - 17, 17, 17);
    struct Cas {
        const char* nom;
        QPoint point;
        bool avecTitre, redimensionnable;
        TGenreControleBande genre;
        // herite is the code passed in, attendu the one that must come out. They are equal in the
        // rows where no rule applies, as in the plain client case.
        int herite, attendu;
    };
    using G = TGenreControleBande;
    // Points are in client coordinates: y = -29 is row 1 of the form and y = 180 its last row,
    // 210. Points lying on two zones fix the priority: the grip goes before the edges, and bottom
    // before left.
    const Cas cas[] = {
        {"client", {100, 100}, true, false, G::Aucun, HTCLIENT, HTCLIENT},
        {"band, on a flat button", {400, -15}, true, false, G::BoutonPlat, HTNOWHERE, HTBORDER},
        {"band, elsewhere", {100, -15}, true, false, G::Aucun, HTNOWHERE, HTOBJECT},
        {"band, another control", {100, -15}, true, false, G::Autre, HTNOWHERE, HTOBJECT},
        {"no title: no band codes", {100, -15}, false, false, G::Aucun, HTNOWHERE, HTNOWHERE},
        {"not resizeable: edges stay", {0, 100}, true, false, G::Aucun, HTCLIENT, HTCLIENT},
        {"grip wins over the edges", {410, 180}, true, true, G::Aucun, HTCLIENT, HTBOTTOMRIGHT},
        {"bottom edge", {100, 180}, true, true, G::Aucun, HTCLIENT, HTBOTTOM},
        {"right edge", {418, 100}, true, true, G::Aucun, HTCLIENT, HTRIGHT},
        {"top edge, over the band", {100, -29}, true, true, G::Aucun, HTNOWHERE, HTTOP},
        {"left edge", {3, 100}, true, true, G::Aucun, HTCLIENT, HTLEFT},
        {"bottom wins over left", {3, 180}, true, true, G::Aucun, HTCLIENT, HTBOTTOM},
        {"inside, resizeable", {100, 100}, true, true, G::Aucun, HTCLIENT, HTCLIENT},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each row starts from a fresh copy, so a field set for one case cannot reach the next.
        TParametresZone p = base;
        p.point = c.point;
        p.avecTitre = c.avecTitre;
        p.bandeVisible = c.avecTitre;
        p.redimensionnable = c.redimensionnable;
        p.genre = c.genre;
        p.herite = c.herite;
        EXPECT_EQ(ZoneForme(p), c.attendu);
    }
}

TEST(FormArrondie, BorderWidthAtLeastBorderPlusAThirdOfTheRadius)
{
    struct Cas {
        int demandee;
        unsigned largeur;
        int rayon, attendu;
    };
    // The minimum is the width plus a third of the radius, truncated, and the expected values show
    // an odd sum raised to the next even number. For 2 and 8 it is 2 + 2 = 4; for 2 and 5, 2 + 1 =
    // 3 becomes 4. A larger request, such as 10, is kept.
    for (const Cas c : {Cas{0, 2, 8, 4}, Cas{10, 2, 8, 10}, Cas{0, 2, 20, 8}, Cas{0, 2, 5, 4}, Cas{0, 1, 5, 2},
                        Cas{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.rayon);
        EXPECT_EQ(LargeurBordureForme(c.demandee, c.largeur, c.rayon), c.attendu);
    }
    qztest::applicationWidgets();
    TOLCustomFormArrondie forme;
    EXPECT_EQ(forme.BorderWidth(), 4);
    // Asking for 0 does not remove the border: the minimum applies and 4 is read back.
    forme.SetBorderWidth(0);
    EXPECT_EQ(forme.BorderWidth(), 4);
}

TEST(FormArrondie, GeometryWithAndWithoutTitle)
{
    qztest::applicationWidgets();
    FormeEssai forme;
    EXPECT_EQ(forme.size(), QSize(424, 211));
    TOLCustomPanelTitre* bande = forme.PanelTitre();
    EXPECT_EQ(bande->geometry(), QRect(4, 4, 416, 22));
    EXPECT_TRUE(bande->BoutonFermer());
    EXPECT_FALSE(bande->BoutonAide());
    // The top is border 4 + band 22 + gap 4 = 30, and the height 211 - 30 - 4 = 177.
    EXPECT_EQ(forme.contentsRect(), QRect(4, 30, 416, 177));
    EXPECT_EQ(forme.TesterZone(QPoint(100, 10)), HTOBJECT);
    // The button's geometry is relative to the band, so the band's position is added to get the
    // form coordinates TesterZone expects.
    EXPECT_EQ(forme.TesterZone(bande->BoutonFermerControle()->geometry().center() + bande->pos()), HTBORDER);

    forme.SetAvecTitre(false);
    EXPECT_TRUE(bande->isHidden());
    EXPECT_EQ(forme.contentsRect().top(), 4);
    // The client height is what stays fixed: without the band and its gap the form shrinks by 26,
    // to 4 + 177 + 4 = 185.
    EXPECT_EQ(forme.ClientHeight(), 177);
    EXPECT_EQ(forme.height(), 185);
    EXPECT_EQ(forme.TesterZone(QPoint(100, 10)), HTCLIENT);

    // A taller caption grows the form by the same amount.
    forme.SetAvecTitre(true);
    EXPECT_EQ(forme.height(), 211);
    forme.PanelTitre()->SetCaption("Une tr\xE8s longue l\xE9gende qui passe sur deux lignes, voire trois, "
                                   "dans un bandeau de quatre cents pixels");
    // The number of lines depends on the font, so the growth is measured rather than written as a
    // constant.
    const int croissance = bande->height() - 22;
    EXPECT_GT(croissance, 0);
    EXPECT_EQ(forme.height(), 211 + croissance);
    EXPECT_EQ(forme.ClientHeight(), 177);

    // A press on the band outside its buttons drags the window; with
    // Resizeable the edges resize it.
    forme.show();
    QTest::mousePress(&forme, Qt::LeftButton, {}, QPoint(30, 10));
    forme.Resizeable = true;
    QTest::mousePress(&forme, Qt::LeftButton, {}, QPoint(forme.width() - 2, forme.height() - 2));
    // A press in the client area asks for no drag, so only the two earlier presses are in the
    // list.
    QTest::mousePress(&forme, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(forme.glisses, (std::vector<int>{HTOBJECT, HTBOTTOMRIGHT}));
}

TEST(FormArrondie, EscapeAndTheCloseButtonCloseTheForm)
{
    qztest::applicationWidgets();
    {
        TOLCustomFormArrondie forme;
        // Declared after the form so that it is destroyed first; otherwise the parent would delete
        // an object living on the stack.
        QLineEdit saisie(&forme);
        // exec() blocks in its own event loop, so the key is queued to run inside it. It goes to
        // the child field, because Escape must work while a child is being typed in.
        QTimer::singleShot(0, [&] { QTest::keyClick(&saisie, Qt::Key_Escape); });
        forme.exec();
        EXPECT_FALSE(forme.isVisible());
    }
    {
        TOLCustomFormArrondie forme;
        std::string ordre;
        // Records whether the form is still visible when the handler runs: it must be called
        // before the closing, not after.
        forme.OnBoutonFermerTitreClick = [&] { ordre += forme.isVisible() ? "clic " : "clic-cache "; };
        QTimer::singleShot(0, [&] {
            forme.PanelTitre()->BoutonFermerControle()->Click();
            ordre += forme.isVisible() ? "ouverte" : "fermee";
        });
        forme.exec();
        EXPECT_EQ(ordre, "clic fermee");
    }
    {
        // A form that handles its keys itself stays open on Escape.
        TOLCustomFormArrondie forme;
        int touches = 0;
        forme.OnKeyDown = [&](QKeyEvent*) { ++touches; };
        forme.show();
        QTest::keyClick(&forme, Qt::Key_Escape);
        EXPECT_TRUE(forme.isVisible());
        EXPECT_EQ(touches, 1);
    }
}

TEST(SkinFormArrondie, SkinnedFormWithItsBandAndButtons)
{
    qztest::applicationWidgets();
    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TOLSkinFormArrondie forme;
    int postInit = 0;
    // Adds 1 only when the callback receives this very skin, so the count checks the argument too.
    forme.OnPostInitSkinData = [&](TOLbsSkinData* s) { postInit += s == &skin; };
    forme.SetCaption("Identification");
    forme.SetAide(true);
    forme.SetOLSkinData(&skin);
    EXPECT_EQ(postInit, 1);
    EXPECT_EQ(forme.Couleur(), JeuCouleursOlive().Nuance1);
    EXPECT_EQ(forme.PanelTitreDlg()->OLSkinData(), &skin);

    const TJeuxCouleurs& j = JeuCouleursOlive();
    const QImage image = qztest::capturer(forme, "forme-arrondie-olive");
    // Border framed 2 pixels wide in Nuance6, client area Nuance1, the band
    // in Nuance6 (active dialog band, no gradient).
    EXPECT_EQ(qztest::pixel(image, 0, 100), j.Nuance6);
    EXPECT_EQ(qztest::pixel(image, 1, 100), j.Nuance6);
    EXPECT_EQ(qztest::pixel(image, 423, 100), j.Nuance6);
    EXPECT_EQ(qztest::pixel(image, 212, 210), j.Nuance6);
    EXPECT_EQ(qztest::pixel(image, 212, 100), j.Nuance1);
    EXPECT_EQ(qztest::pixel(image, 200, 6), j.Nuance6);
    // The painted frame covers 2 of the border's 4 pixels; column 2 already has the client colour.
    EXPECT_EQ(qztest::pixel(image, 2, 100), j.Nuance1);

    // The inactive look, then a new colour set.
    forme.PanelTitreDlg()->SetActive(false);
    EXPECT_EQ(forme.PanelTitre()->Couleur(), j.Nuance4);
    // Changing the colours of the skin reaches the form without another SetOLSkinData. The band
    // stays inactive, hence Nuance4 of the new set below.
    skin.SetSkinJeuxCouleurs(JeuCouleursFraise());
    EXPECT_EQ(forme.Couleur(), JeuCouleursFraise().Nuance1);
    EXPECT_EQ(postInit, 2);
    const QImage fraise = qztest::capturer(forme, "forme-arrondie-fraise-inactive");
    EXPECT_EQ(qztest::pixel(fraise, 0, 100), JeuCouleursFraise().Nuance6);
    EXPECT_EQ(qztest::pixel(fraise, 200, 6), JeuCouleursFraise().Nuance4);
}

TEST(FormArrondie, FormsFoundByName)
{
    qztest::applicationWidgets();
    TOLCustomFormArrondie forme;
    forme.setObjectName("FicheMemo");
    // The search ignores case, and finds the form although it was never shown.
    EXPECT_EQ(TrouverFicheGlobale("fichememo"), &forme);
    EXPECT_EQ(TrouverFicheGlobale("Autre"), nullptr);
}
