// Flat frames (one colour all round) drawn by controls that no capture
// shows: the single border and the border rings of a panel, the frame of
// the unskinned drag hint.
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/RynPanel.h"
#include "ui/VCLChoixPeriode.h"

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
