// The skinned panel's face where no capture shows it: without skin data in
// the default colours, with skin data in its set's, over the whole panel
// even when the panel keeps margins round its contents.
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/base/CouleursSysteme.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(PanneauSkin, AFaceFramedOverTheWholePanel)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    struct Cas {
        const char* nom;
        TOLbsSkinData* donnees;
        unsigned fond, cadre;
    };
    const Cas cas[] = {
        {"without skin data", nullptr, clBtnFace, clBtnShadow},
        {"with skin data", &donnees, JeuCouleursOlive().Nuance1, JeuCouleursOlive().Nuance4},
    };
    for (const Cas& c : cas) {
        TOLbsSkinPanel panneau;
        panneau.resize(30, 12);
        panneau.setContentsMargins(4, 3, 4, 3);
        if (c.donnees)
            panneau.SetOLSkinData(c.donnees);
        panneau.show();
        const QImage image = panneau.grab().toImage();
        ASSERT_EQ(image.size(), QSize(30, 12)) << c.nom;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool bord = x == 0 || y == 0 || x == 29 || y == 11;
                EXPECT_EQ(qztest::pixel(image, x, y), bord ? c.cadre : c.fond) << c.nom << " at " << x << "," << y;
            }
    }
}
