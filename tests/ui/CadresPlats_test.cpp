// Frames drawn by controls that no capture shows: the single border and the
// border rings of a panel, the frame of the unskinned drag hint, the dotted
// frame of the default speed button.
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/controles/RynPanel.h"
#include "ui/controles/VCLBtns.h"
#include "ui/grille/VCLChoixPeriode.h"

#include <QImage>

#include <gtest/gtest.h>

// From the edge inwards on the left and right of the middle row: the single
// border, the outer bevel, the border rings in the panel's colour, the inner
// bevel, the face (in the disabled colour, to tell it from the rings).
TEST(CadresPlats, APanelsFramesFromTheEdgeInwards)
{
    qztest::applicationWidgets();
    TRynPanel panneau;
    panneau.SetCaption(QString());
    panneau.resize(40, 30);
    panneau.SetBorderSingle(true);
    panneau.SetBevelOuter(bvRaised);
    panneau.SetBevelInner(bvLowered);
    panneau.SetBevelWidth(2);
    panneau.SetBorderWidth(2);
    panneau.SetColor(0x00CCEE);
    panneau.SetDisabledColor(0x998877);
    // Inner light, inner shadow, outer light, outer shadow.
    panneau.SetBevelColors(0xFFFF00, 0xFF00FF, 0x0000FF, 0x00FF00);
    panneau.setEnabled(false);
    panneau.show();
    const QImage image = panneau.grab().toImage();
    ASSERT_EQ(image.size(), QSize(40, 30));
    struct Anneau {
        int gauche, droite;
        unsigned couleurGauche, couleurDroite;
    };
    const Anneau anneaux[] = {
        {0, 39, 0x000000, 0x000000},  // the single border
        {1, 38, 0x0000FF, 0x00FF00},  // raised outer bevel, outer ring
        {2, 37, 0x0000FF, 0x00FF00},  // and its second pixel
        {3, 36, 0x00CCEE, 0x00CCEE},  // border ring in the panel's colour
        {4, 35, 0x00CCEE, 0x00CCEE},  // and the second
        {5, 34, 0xFF00FF, 0xFFFF00},  // lowered inner bevel
        {6, 33, 0xFF00FF, 0xFFFF00},  // and its second pixel
        {7, 32, 0x998877, 0x998877},  // the face
    };
    const int y = image.height() / 2;
    for (const Anneau& a : anneaux) {
        EXPECT_EQ(qztest::pixel(image, a.gauche, y), a.couleurGauche) << "x " << a.gauche;
        EXPECT_EQ(qztest::pixel(image, a.droite, y), a.couleurDroite) << "x " << a.droite;
    }
    // The single border goes all round, corners included.
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(qztest::pixel(image, x, 0), 0u) << x;
        EXPECT_EQ(qztest::pixel(image, x, image.height() - 1), 0u) << x;
    }
}

// The unskinned hint: its whole edge in the text's colour, its face inside.
TEST(CadresPlats, TheUnskinnedDragHintIsFramedInItsTextColour)
{
    qztest::applicationWidgets();
    TListeFantome liste;
    liste.BlocCouleurSkin = false;
    PreparerFantomeBulle(liste);
    ASSERT_NE(Fantome, nullptr);
    Fantome->SetCouleurs(0xE1FFFF, 0x800000);
    Fantome->SetTexte(QStringLiteral("Nom"));
    Fantome->show();
    const QImage image = Fantome->grab().toImage();
    const int w = image.width(), h = image.height();
    ASSERT_GT(w, 2);
    ASSERT_GT(h, 2);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(qztest::pixel(image, x, 0), 0x800000u) << x;
        EXPECT_EQ(qztest::pixel(image, x, h - 1), 0x800000u) << x;
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(qztest::pixel(image, 0, y), 0x800000u) << y;
        EXPECT_EQ(qztest::pixel(image, w - 1, y), 0x800000u) << y;
    }
    EXPECT_EQ(qztest::pixel(image, 1, h / 2), 0xE1FFFFu);
    EXPECT_EQ(qztest::pixel(image, w - 2, 1), 0xE1FFFFu);
    LibererFantome();
}

// The default speed button dots a frame round its caption, or round its
// glyph when it has no caption: what the default state adds is black, on
// the edge of one rectangle only, dots and gaps on each of its sides.
TEST(CadresPlats, TheDefaultSpeedButtonDotsAFrameRoundItsCaptionOrGlyph)
{
    qztest::applicationWidgets();
    QImage glyphe(12, 12, QImage::Format_RGB32);
    glyphe.fill(QColor(0xC0, 0x20, 0x20));
    struct Cas {
        const char* nom;
        QString legende;
        bool avecGlyphe;
    };
    const Cas cas[] = {{"caption", QStringLiteral("Oui"), false}, {"glyph alone", QString(), true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TRynSpeedButton bouton;
        bouton.resize(80, 30);
        bouton.SetCaption(c.legende);
        if (c.avecGlyphe)
            bouton.SetGlyph(glyphe);
        // The caption in blue, so that black comes only from the frames.
        QPalette palette = bouton.palette();
        palette.setColor(QPalette::ButtonText, Qt::blue);
        bouton.setPalette(palette);
        bouton.show();
        const QImage avant = bouton.grab().toImage();
        bouton.SetDefault(true);
        const QImage apres = bouton.grab().toImage();
        ASSERT_EQ(avant.size(), apres.size());
        QRect ajout;
        for (int y = 0; y < apres.height(); ++y)
            for (int x = 0; x < apres.width(); ++x)
                if (avant.pixel(x, y) != apres.pixel(x, y)) {
                    EXPECT_EQ(qztest::pixel(apres, x, y), 0u) << x << "," << y;
                    ajout |= QRect(x, y, 1, 1);
                }
        ASSERT_FALSE(ajout.isEmpty());
        EXPECT_GT(ajout.width(), 4);
        EXPECT_GT(ajout.height(), 4);
        for (int y = ajout.top() + 1; y < ajout.bottom(); ++y)
            for (int x = ajout.left() + 1; x < ajout.right(); ++x)
                EXPECT_EQ(avant.pixel(x, y), apres.pixel(x, y)) << "inside " << x << "," << y;
        auto pointille = [&](QPoint debut, QPoint pas, int n) {
            int noirs = 0;
            for (int i = 0; i < n; ++i)
                noirs += qztest::pixel(apres, debut.x() + i * pas.x(), debut.y() + i * pas.y()) == 0u;
            return noirs > 0 && noirs < n;
        };
        EXPECT_TRUE(pointille(ajout.topLeft(), {1, 0}, ajout.width()));
        EXPECT_TRUE(pointille(ajout.bottomLeft(), {1, 0}, ajout.width()));
        EXPECT_TRUE(pointille(ajout.topLeft(), {0, 1}, ajout.height()));
        EXPECT_TRUE(pointille(ajout.topRight(), {0, 1}, ajout.height()));
    }
}
