#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/base/CouleursSysteme.h"
#include "ui/base/Ressources.h"
#include "ui/base/ToucheDialogue.h"
#include "ui/controles/VCLBtns.h"

#include <QCursor>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A strip of n images of h x h, each filled with its own colour, with an
// olive (transparent) corner pixel.
QImage Bande(int n, int h, int largeur = -1)
{
    QImage image(largeur < 0 ? n * h : largeur, h, QImage::Format_RGB32);
    const QRgb couleurs[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 160, 0), qRgb(255, 255, 0)};
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < h; ++y)
            image.setPixel(x, y, couleurs[(x / h) % 4]);
    for (int i = 0; i < n; ++i)
        image.setPixel(i * h, 0, qRgb(0x80, 0x80, 0));
    return image;
}

QSize TexteFixe(int) { return {40, 14}; }

} // namespace

TEST(TButtonGlyph, GlyphCountFromTheStripAndPressedFallback)
{
    qztest::applicationWidgets();
    TButtonGlyph g;
    g.SetGlyph(Bande(3, 16));
    EXPECT_EQ(g.NumGlyphs(), 3);
    g.SetGlyph(Bande(6, 16));
    EXPECT_EQ(g.NumGlyphs(), 1);
    g.SetNumGlyphs(2);
    g.SetGlyph(Bande(0, 16, 40));
    EXPECT_EQ(g.NumGlyphs(), 2);

    // With fewer than 3 images the pressed one is the up one; with 3 it is the third.
    g.SetGlyph(Bande(2, 16));
    EXPECT_EQ(g.Image(bsDown).pixel(8, 8), g.Image(bsUp).pixel(8, 8));
    EXPECT_EQ(qAlpha(g.Image(bsUp).pixel(0, 0)), 0); // olive is transparent
    g.SetGlyph(Bande(3, 16));
    EXPECT_EQ(g.Image(bsDown).pixel(8, 8) & 0xFFFFFF, qRgb(0, 160, 0) & 0xFFFFFF);
    // The exclusive image of a 3-image strip falls back on the first.
    EXPECT_EQ(g.Image(bsExclusive).pixel(8, 8) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);

    // Disabled: the strip's second image with white and grey turned into the face's shades...
    QImage deux = Bande(2, 4);
    deux.setPixel(5, 1, qRgb(0x80, 0x80, 0x80));
    deux.setPixel(6, 1, qRgb(255, 255, 255));
    g.SetGlyph(deux);
    const QImage inactive = g.Image(bsDisabled);
    EXPECT_EQ(inactive.pixel(1, 1) & 0xFFFFFF, qRgb(0xA0, 0xA0, 0xA0) & 0xFFFFFF);
    EXPECT_EQ(inactive.pixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);
    // ...and a single image embossed: the shape in shadow.
    g.SetGlyph(Bande(1, 4));
    EXPECT_EQ(g.Image(bsDisabled).pixel(2, 2) & 0xFFFFFF, qRgb(0xA0, 0xA0, 0xA0) & 0xFFFFFF);
}

TEST(TButtonGlyph, OneSharedCacheFreedWithTheLastGlyph)
{
    qztest::applicationWidgets();
    ASSERT_EQ(CacheGlyphes(), nullptr);
    {
        TButtonGlyph a, b;
        a.SetGlyph(Bande(1, 16));
        b.SetGlyph(Bande(2, 16));
        a.Image(bsUp);
        b.Image(bsUp);
        ASSERT_NE(CacheGlyphes(), nullptr);
        EXPECT_EQ(CacheGlyphes()->NombreListes(), 1);
        TGlyphList* liste = CacheGlyphes()->ListePour(16, 16);
        EXPECT_EQ(liste->Nombre(), 2);
        b.Invalider();
        EXPECT_EQ(liste->Nombre(), 1);
        // A freed index is used again.
        b.Image(bsUp);
        EXPECT_EQ(liste->Nombre(), 2);
    }
    EXPECT_EQ(CacheGlyphes(), nullptr);
}

TEST(TRynSpeedButton, LayoutOfGlyphAndCaption)
{
    struct Cas {
        const char* nom;
        TEntreeDisposition e;
        QPoint glyphe;
        QRect texte;
    };
    auto entree = [](TRynButtonLayout l, TRynButtonAlign ga, TRynButtonAlign ca, int sp, int cH = -1, int gH = -1) {
        TEntreeDisposition e;
        e.Zone = {100, 30};
        e.Glyphe = {16, 16};
        e.AvecTexte = true;
        e.MesurerTexte = TexteFixe;
        e.Layout = l;
        e.GlyphAlign = ga;
        e.CaptionAlign = ca;
        e.Spacing = sp;
        e.CaptionHorizMargin = cH;
        e.GlyphHorizMargin = gH;
        e.CaptionVertMargin = 2;
        e.GlyphVertMargin = 2;
        return e;
    };
    const Cas cas[] = {
        // One block centred: m = (100 - 16 - 4 - 40 + 1) / 2 = 20.
        {"left, centred", entree(blGlyphLeft, baCenter, baCenter, 4), {20, 7}, {40, 8, 40, 14}},
        {"right, centred", entree(blGlyphRight, baCenter, baCenter, 4), {64, 7}, {20, 8, 40, 14}},
        // Automatic spacing: m = (100 - 16 - 40) / 3 = 14, spacing then cH.
        {"left, spread", entree(blGlyphLeft, baCenter, baCenter, -1, 5), {14, 7}, {35, 8, 40, 14}},
        // The block to the left: the glyph starts first and goes to its margin 3.
        {"left, block left", entree(blGlyphLeft, baLeft, baLeft, 4, 6, 3), {3, 7}, {23, 8, 40, 14}},
        // The block to the right: the text ends last and goes to W - 6.
        {"left, block right", entree(blGlyphLeft, baRight, baRight, 4, 6, 3), {34, 7}, {54, 8, 40, 14}},
        // Each on its own: glyph at gH, caption across its whole area.
        {"apart", entree(blGlyphLeft, baLeft, baRight, 4, 6, 3), {3, 7}, {23, 8, 71, 14}},
        // Glyph on top: text below it, both centred across.
        // The text gets the height left: 30 - 2 - 2 - 2 - 16 = 8.
        {"top", entree(blGlyphTop, baCenter, baCenter, 2), {42, 2}, {30, 20, 40, 8}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const TSortieDisposition d = DisposerBouton(c.e);
        EXPECT_EQ(d.Glyphe, c.glyphe);
        EXPECT_EQ(d.Texte, c.texte);
    }
    // Without a glyph the caption alone is centred.
    TEntreeDisposition seul = entree(blGlyphLeft, baCenter, baCenter, 4);
    seul.Glyphe = {};
    EXPECT_EQ(DisposerBouton(seul).Texte, QRect(30, 8, 40, 14));
}

TEST(TRynSpeedButton, PropertiesMouseAndGroups)
{
    qztest::applicationWidgets();
    QWidget forme;
    forme.resize(200, 100);
    TRynSpeedButton a(&forme), b(&forme), seul(&forme);
    EXPECT_EQ(a.size(), QSize(22, 23));
    a.SetCaptionHorizMargin(-2);
    EXPECT_EQ(a.CaptionHorizMargin(), -1);
    a.SetCaptionHorizMargin(3);
    EXPECT_EQ(a.CaptionHorizMargin(), 3);
    a.SetNumGlyphs(7);
    EXPECT_EQ(a.NumGlyphs(), 4);
    // Without a group, Down stays false.
    seul.SetDown(true);
    EXPECT_FALSE(seul.Down());

    int clicsSeul = 0;
    seul.OnClick = [&](QObject*) { ++clicsSeul; };
    seul.move(100, 0);
    QCursor::setPos(1900, 1000);
    forme.show();
    QTest::mousePress(&seul, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(seul.Etat(), bsDown);
    QTest::mouseMove(&seul, QPoint(60, 5));
    QTest::mouseRelease(&seul, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(clicsSeul, 0);
    EXPECT_EQ(seul.Etat(), bsUp);
    QTest::mouseClick(&seul, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicsSeul, 1);

    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    b.move(30, 0);
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(a.Etat(), bsExclusive);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    // The down button of a group without AllowAllUp stays down; with it, it rises.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b.Down());
    a.SetAllowAllUp(true); // told to the group
    EXPECT_TRUE(b.AllowAllUp());
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b.Down());
}

TEST(TRynSpeedButton, EnterOnTheDefaultButtonSetsTheModalResult)
{
    qztest::applicationWidgets();
    QWidget forme;
    QLineEdit champ(&forme);
    TRynSpeedButton oui(&forme), non(&forme);
    oui.SetDefault(true);
    oui.ModalResult = 6;
    non.Cancel = true;
    non.ModalResult = 7;
    int clics = 0;
    oui.OnClick = [&](QObject*) { ++clics; };
    forme.show();
    forme.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&forme, qztest::DelaiGardeMs));
    champ.setFocus();
    QTest::keyClick(&champ, Qt::Key_Return);
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(ModalResultFenetre(&forme), 6);
    QTest::keyClick(&champ, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(ModalResultFenetre(&forme), 6);
    QTest::keyClick(&champ, Qt::Key_Escape);
    EXPECT_EQ(ModalResultFenetre(&forme), 7);
    oui.setEnabled(false);
    QTest::keyClick(&champ, Qt::Key_Return);
    EXPECT_EQ(clics, 1);
}

TEST(TRynSpeedButton, ScreenshotsOfTheStates)
{
    qztest::applicationWidgets();
    QWidget forme;
    forme.resize(300, 40);
    forme.setAutoFillBackground(true);
    QPalette palette = forme.palette();
    palette.setColor(QPalette::Window, Qt::white);
    forme.setPalette(palette);
    TRynSpeedButton haut(&forme), inactif(&forme), inactifSimple(&forme), groupe(&forme);
    for (TRynSpeedButton* b : {&haut, &inactif, &inactifSimple, &groupe}) {
        b->resize(70, 30);
        b->SetCaption(QStringLiteral("Bouton"));
        b->Transparent = false;
    }
    haut.move(0, 0);
    inactif.move(75, 0);
    inactifSimple.move(150, 0);
    groupe.move(225, 0);
    inactif.setEnabled(false);
    inactifSimple.setEnabled(false);
    inactifSimple.WithFontDisabled = false;
    groupe.SetGroupIndex(3);
    groupe.SetDown(true);
    groupe.ColorBtnExclusive = 0x00FFFF;
    forme.show();
    const QImage image = qztest::capturer(forme, "TRynSpeedButton");
    // Raised: white then light bevel at top-left, black at bottom-right.
    EXPECT_EQ(qztest::pixel(image, 0, 10), clWhite);
    EXPECT_EQ(qztest::pixel(image, 69, 10), clBlack);
    EXPECT_EQ(qztest::pixel(image, 68, 10), clBtnShadow);
    // Lowered (down in its group): black at top-left, its own colour inside.
    EXPECT_EQ(qztest::pixel(image, 225, 10), clBlack);
    EXPECT_EQ(qztest::pixel(image, 225 + 5, 3), 0x00FFFFu);
    // The embossed disabled caption holds highlight-offset and shadow pixels; without emboss, the font's colour.
    auto compte = [&](int gauche, TColor c) {
        int n = 0;
        for (int x = gauche + 3; x < gauche + 67; ++x)
            for (int y = 3; y < 27; ++y)
                n += qztest::pixel(image, x, y) == c;
        return n;
    };
    EXPECT_GT(compte(75, clBtnShadow), 5);
    EXPECT_EQ(compte(150, clBtnShadow), 0);
    EXPECT_GT(compte(150, clBlack), 5);
}

TEST(Ressources, CursorsLoadedOnceForTwoHolders)
{
    qztest::applicationWidgets();
    InitialiserRessources();
    const int avant = ChargementsCurseurs();
    ChargerCurseurs();
    ChargerCurseurs();
    EXPECT_EQ(ChargementsCurseurs(), avant + 1);
    EXPECT_EQ(CompteurCurseurs(), 2);
    LibererCurseurs();
    LibererCurseurs();
    EXPECT_EQ(CompteurCurseurs(), 0);
    // Never unloaded.
    EXPECT_EQ(CurseurEcran(2).shape(), Qt::BitmapCursor);
    EXPECT_EQ(NomCurseur(2), "CurseurClicDroit");
    EXPECT_EQ(NomCurseur(28), "CurseurClic");
    EXPECT_EQ(NomCurseur(29), "");
    for (int i = 1; i <= NombreCurseurs; ++i) {
        SCOPED_TRACE(i);
        const QImage image = ImageCurseur(NomCurseur(i));
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(image.pixel(31, 0)), 0);
    }
    EXPECT_TRUE(ImageCurseur("Inconnu").isNull());
    EXPECT_EQ(CurseurEcran(99).shape(), Qt::ArrowCursor);
}
