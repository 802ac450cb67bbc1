/*
 * Checks the flat image button, which cuts a strip into five state frames, and the text and
 * drawing helpers. The button tests feed it a strip with one colour per state, drive it with mouse
 * events or Click, and read the colour back to learn which frame is in use. Buttons with one
 * parent and the same group index share the latch and the AllowAllUp setting. The helper tests
 * need no button: they compare computed rectangles, colours and pixels with exact values.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/base/ImagesTitre.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLFlatBoutonImage.h"

#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One plain colour per frame, and a magenta column in each frame's middle.
const TColor CouleursEtats[5] = {0x0000FF, 0x808080, 0x00FF00, 0xFF0000, 0x00FFFF};

QImage bandeCouleurs(int largeurFrame, int hauteur)
{
    QImage image(largeurFrame * 5, hauteur, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < 5; ++i) {
        p.fillRect(QRect(i * largeurFrame, 0, largeurFrame, hauteur), VersQColor(CouleursEtats[i]));
        // For a frame 20 wide the column is at x = 10. Samples taken at x = 1 miss it and show the
        // state's colour, while one at x = 10 shows what transparency does.
        p.fillRect(QRect(i * largeurFrame + largeurFrame / 2, 0, 1, hauteur), QColor(0xFF, 0x00, 0xFF));
    }
    return image;
}

TColor couleurEtat(const TOLFlatBoutonImage& b) { return DepuisQColor(b.ImageEtat().pixelColor(1, 1)); }

void survoler(TOLFlatBoutonImage& b, bool dedans)
{
    if (dedans) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(&b, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&b, &e);
    }
}

} // namespace

TEST(FlatBoutonImage, TakesAFifthOfTheStrip)
{
    qztest::applicationWidgets();
    struct Cas {
        int largeur, hauteur, attenduL;
    };
    // The division drops the remainder: a strip of 99 gives frames of 19 and leaves four columns
    // over.
    for (const Cas c : {Cas{100, 20, 20}, Cas{99, 20, 19}, Cas{90, 18, 18}}) {
        SCOPED_TRACE(c.largeur);
        TOLFlatBoutonImage bouton;
        QImage bande(c.largeur, c.hauteur, QImage::Format_RGB32);
        bande.fill(Qt::blue);
        bouton.DefinirImage(&bande);
        EXPECT_EQ(bouton.size(), QSize(c.attenduL, c.hauteur));
    }
    TOLFlatBoutonImage inconnu;
    inconnu.ChargerImage("PasUneImageDuProgramme");
    // An unknown name gives a strip of 2 x 2 pixels instead of a failure. A fifth of 2 is 0, hence
    // the button without width.
    EXPECT_EQ(inconnu.BandeImage().size(), QSize(2, 2));
    EXPECT_EQ(inconnu.width(), 0);
    DeclarerImagesTitre();
    TOLFlatBoutonImage croix;
    croix.ChargerImage("croixpourfermeturefenetre");
    EXPECT_EQ(croix.size(), QSize(18, 18));
    croix.DefinirImage(nullptr);
    EXPECT_TRUE(croix.BandeImage().isNull());
}

TEST(FlatBoutonImage, ShowsTheFrameOfItsStateDisabledFirst)
{
    qztest::applicationWidgets();
    QWidget fond;
    fond.resize(200, 40);
    TOLFlatBoutonImage bouton(&fond);
    const QImage bande = bandeCouleurs(20, 20);
    bouton.DefinirImage(&bande);
    // The group is what allows the click below to latch the button; outside a group it would come
    // up again.
    bouton.SetGroupIndex(1);
    bouton.SetAllowAllUp(true);
    fond.show();

    EXPECT_EQ(couleurEtat(bouton), CouleursEtats[0]);
    survoler(bouton, true);
    EXPECT_EQ(bouton.NumeroEtat(), 4);
    EXPECT_EQ(couleurEtat(bouton), CouleursEtats[4]);
    // The pointer is still over the button, so frame 2 shows that pressed wins over hovered. After
    // the release, down wins over hovered in the same way.
    QTest::mousePress(&bouton, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bouton.NumeroEtat(), 2);
    EXPECT_EQ(couleurEtat(bouton), CouleursEtats[2]);
    // The button sits at its parent's origin, so the coordinates in the capture are also those in
    // the frame.
    QImage capture = qztest::capturer(fond, "bouton-plat-presse");
    EXPECT_EQ(qztest::pixel(capture, 1, 1), CouleursEtats[2]);
    QTest::mouseRelease(&bouton, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(bouton.Enfonce());
    EXPECT_EQ(couleurEtat(bouton), CouleursEtats[3]);
    capture = qztest::capturer(fond, "bouton-plat-enfonce");
    EXPECT_EQ(qztest::pixel(capture, 1, 1), CouleursEtats[3]);
    // The strip's magenta lets the background show through.
    EXPECT_EQ(qztest::pixel(capture, 10, 5), DepuisQColor(fond.palette().color(QPalette::Window)));

    bouton.setEnabled(false);
    EXPECT_EQ(bouton.NumeroEtat(), 1);
    capture = qztest::capturer(fond, "bouton-plat-desactive");
    EXPECT_EQ(qztest::pixel(capture, 1, 1), CouleursEtats[1]);
    bouton.setEnabled(true);
    // Enabling alone would not bring back the normal frame: the button is still hovered and
    // latched, and both have to be undone.
    survoler(bouton, false);
    bouton.DefinirEnfonce(false);
    capture = qztest::capturer(fond, "bouton-plat-normal");
    EXPECT_EQ(qztest::pixel(capture, 1, 1), CouleursEtats[0]);
}

TEST(FlatBoutonImage, GroupLatchesOneButtonAtATime)
{
    qztest::applicationWidgets();
    QWidget parent;
    TOLFlatBoutonImage a(&parent), b(&parent), c(&parent), autreGroupe(&parent), sansGroupe(&parent);
    for (auto* bouton : {&a, &b, &c})
        bouton->SetGroupIndex(3);
    autreGroupe.SetGroupIndex(4);
    int clics = 0;
    a.OnClick = [&] { ++clics; };

    // Latched first, so the clicks in group 3 would release it if groups were not kept apart.
    autreGroupe.Click();
    a.Click();
    EXPECT_TRUE(a.Enfonce());
    EXPECT_TRUE(autreGroupe.Enfonce());
    // Clicking the latched button keeps it latched without AllowAllUp.
    a.Click();
    EXPECT_TRUE(a.Enfonce());
    // The second click changed no state but still called OnClick.
    EXPECT_EQ(clics, 2);
    b.Click();
    EXPECT_TRUE(b.Enfonce());
    EXPECT_FALSE(a.Enfonce());
    EXPECT_FALSE(c.Enfonce());
    EXPECT_TRUE(autreGroupe.Enfonce());

    // AllowAllUp passes to the whole group; a latched one is then released.
    c.SetAllowAllUp(true);
    EXPECT_TRUE(a.AllowAllUp());
    EXPECT_TRUE(b.AllowAllUp());
    b.Click();
    EXPECT_FALSE(b.Enfonce());

    // Outside a group a button never latches.
    sansGroupe.Click();
    // Setting the state from code is refused as well, not just the click.
    sansGroupe.DefinirEnfonce(true);
    EXPECT_FALSE(sansGroupe.Enfonce());

    c.DefinirEnfonce(true);
    EXPECT_TRUE(c.Enfonce());
    // Latching from code releases the others in the group just as a click does.
    a.DefinirEnfonce(true);
    EXPECT_TRUE(a.Enfonce());
    EXPECT_FALSE(c.Enfonce());
    // Asked to be down again, a latched button stays down.
    a.DefinirEnfonce(true);
    EXPECT_TRUE(a.Enfonce());
    a.DefinirEnfonce(false);
    EXPECT_FALSE(a.Enfonce());
}

TEST(FlatBoutonImage, SameCaptionIsNotRedrawn)
{
    qztest::applicationWidgets();
    TOLFlatBoutonImage bouton;
    const QImage bande = bandeCouleurs(40, 20);
    bouton.DefinirImage(&bande);
    // The count is taken after the image is set, so only renderings caused by the caption are
    // measured.
    const int rendus = bouton.NombreRendus();
    bouton.SetCaption("Ok");
    EXPECT_EQ(bouton.NombreRendus(), rendus + 1);
    bouton.SetCaption("Ok");
    EXPECT_EQ(bouton.NombreRendus(), rendus + 1);
}

TEST(EcrireTexte, TooWideCentredTextGoesLeftThreePixelsIn)
{
    using T = TOLEcrireTexte;
    struct Cas {
        int largeurRect, largeurTexte;
        std::uint16_t drapeaux;
        QRect attenduRect;
        std::uint16_t attendusDrapeaux;
    };
    const Cas cas[] = {
        {40, 30, T::DT_CENTER, QRect(0, 0, 40, 10), T::DT_CENTER},
        {40, 37, T::DT_CENTER, QRect(0, 0, 40, 10), T::DT_CENTER},
        {40, 38, T::DT_CENTER | T::DT_VCENTER, QRect(3, 0, 34, 10), T::DT_VCENTER},
        {20, 60, T::DT_LEFT, QRect(0, 0, 20, 10), T::DT_LEFT},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.largeurTexte);
        QRect r(0, 0, c.largeurRect, 10);
        std::uint16_t d = c.drapeaux;
        // Ajuster changes the rectangle and the flags in place. In a width of 40, a text of 37
        // stays centred; at 38 the rectangle loses 3 pixels on each side, leaving 34, and the
        // centre flag is dropped while the vertical one is kept. Text without the centre flag is
        // left alone, even 60 wide in 20.
        T::Ajuster(r, d, c.largeurTexte);
        EXPECT_EQ(r, c.attenduRect);
        EXPECT_EQ(d, c.attendusDrapeaux);
    }
}

TEST(DessinerObjet, HatchOfSinglePixels)
{
    QImage image(12, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One pixel drawn and two skipped give a period of three. The second row is shifted to start
    // at x = 2, and the third repeats the first.
    TOLDessinerObjet::Trame(image, QRect(0, 0, 12, 3), 1, 2, 0x000000);
    auto ligne = [&](int y) {
        std::string s;
        for (int x = 0; x < image.width(); ++x)
            s += image.pixelColor(x, y) == Qt::black ? '#' : '.';
        return s;
    };
    EXPECT_EQ(ligne(0), "#..#..#..#..");
    EXPECT_EQ(ligne(1), "..#..#..#..#");
    EXPECT_EQ(ligne(2), "#..#..#..#..");
}

TEST(DessinerObjet, GradientThroughItsColours)
{
    using V = std::vector<TColor>;
    // Each step adds a quarter of 255, rounded down: 0, 63, 127, 191. The end colour itself is not
    // reached.
    EXPECT_EQ(TOLDessinerObjet::CouleursDegrade(4, {0x000000, 0x0000FF}), (V{0x000000, 0x00003F, 0x00007F, 0x0000BF}));
    // Three colours make two spans of two steps each, so the middle colour comes out exactly at
    // index 2.
    EXPECT_EQ(TOLDessinerObjet::CouleursDegrade(4, {0x0000FF, 0x000000, 0xFF0000}),
              (V{0x0000FF, 0x00007F, 0x000000, 0x7F0000}));
    EXPECT_EQ(TOLDessinerObjet::CouleursDegrade(3, {0x123456}), (V{0x123456, 0x123456, 0x123456}));
    EXPECT_TRUE(TOLDessinerObjet::CouleursDegrade(3, {}).empty());
    EXPECT_TRUE(TOLDessinerObjet::CouleursDegrade(0, {1, 2}).empty());
    // 5 / 2 rounds to 2 (halves to even): the second colour starts at 2.
    EXPECT_EQ(TOLDessinerObjet::CouleursDegrade(5, {0x000000, 0x0000FF, 0x0000FF})[2], 0x0000FFu);
}

TEST(DessinerObjet, ParentBackgroundBehindAWidget)
{
    qztest::applicationWidgets();
    QWidget parent;
    parent.resize(60, 30);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0x11, 0x22, 0x33));
    parent.setPalette(pal);
    QWidget enfant(&parent);
    enfant.setGeometry(10, 5, 20, 10);
    // The image has the child's size and stands for its surface, so its opposite corners show that
    // the parent's background covers all of it.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TOLDessinerObjet::DessinerFondParent(p, &enfant, false);
    // The painter is ended before the image is read and refilled directly, then begun again. The
    // white fill makes sure the second check does not pass on the first drawing.
    p.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x11, 0x22, 0x33));
    image.fill(Qt::white);
    p.begin(&image);
    TOLDessinerObjet::DessinerFondParent(p, &enfant, true);
    p.end();
    EXPECT_EQ(image.pixelColor(19, 9), QColor(0x11, 0x22, 0x33));
}
