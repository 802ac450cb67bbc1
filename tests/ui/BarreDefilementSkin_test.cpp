// The skinned scroll bar's picture where no capture shows it: lying
// horizontally, enabled with skin data and disabled without. Each pixel is
// written as the number (1 .. 7) of the shade of the colour set it has,
// '.' for any other colour; the rows were read from the control's output
// when it drew itself.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns a picture into one string per row, so that a difference can be read in the failure
// message. The first equal shade wins: if two shades of a set were the same colour, the lower
// number would be written. The set must be the one the control drew with, or its pixels turn into
// '.' or wrong numbers.
std::vector<std::string> Nuances(const QImage& image, const TJeuxCouleurs& jeu)
{
    const TColor nuances[] = {jeu.Nuance1, jeu.Nuance2, jeu.Nuance3, jeu.Nuance4,
                              jeu.Nuance5, jeu.Nuance6, jeu.Nuance7};
    std::vector<std::string> lignes;
    for (int y = 0; y < image.height(); ++y) {
        std::string ligne;
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = DepuisQColor(image.pixelColor(x, y));
            char car = '.';
            for (int n = 0; n < 7; ++n)
                if (nuances[n] == c) {
                    car = char('1' + n);
                    break;
                }
            ligne += car;
        }
        lignes.push_back(ligne);
    }
    return lignes;
}

} // namespace

// Draws the bar once per case in a fixed size and state and compares every pixel. No expected row
// has a '.', so a single blended or foreign colour fails the test.
TEST(BarreDefilementSkin, LyingHorizontallyEnabledAndDisabled)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    struct Cas {
        const char* nom;
        bool avecSkin;
        bool actif;
        std::vector<std::string> lignes;
    };
    // With skin data, shade 4 frames the bar, 2 fills the buttons, 6 draws the arrows, 1 is the
    // track, and 5 edges the thumb filled with 3. The arrows are not mirror images: going down,
    // the left one is 1, 2, 3, 4, 3, 2, 1 pixels wide and the right one 1, 2, 3, 4, 3, 2, so a
    // symmetric drawing would fail. The disabled bar shows only the frame and a plain fill, with
    // neither arrows nor thumb.
    const Cas cas[] = {
        {"enabled with skin data",
         true,
         true,
         {
             "444444444444444444444444444444444444444444444444444444444444",
             "422222222222211115555555555555555555555551111112222222222224",
             "422222222222211115333333333333333333333351111112222222222224",
             "422222222222211115333333333333333333333351111112222222222224",
             "422222222222211115333333333333333333333351111112222222222224",
             "422222226222211115333333333333333333333351111112222622222224",
             "422222266222211115333333333333333333333351111112222662222224",
             "422222666222211115333333333333333333333351111112222666222224",
             "422226666222211115333333333333333333333351111112222666622224",
             "422222666222211115333333333333333333333351111112222666222224",
             "422222266222211115333333333333333333333351111112222662222224",
             "422222226222211115333333333333333333333351111112222222222224",
             "422222222222211115333333333333333333333351111112222222222224",
             "422222222222211115333333333333333333333351111112222222222224",
             "422222222222211115555555555555555555555551111112222222222224",
             "444444444444444444444444444444444444444444444444444444444444",
         }},
        {"disabled without skin data",
         false,
         false,
         {
             "444444444444444444444444444444444444444444444444444444444444",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "411111111111111111111111111111111111111111111111111111111114",
             "444444444444444444444444444444444444444444444444444444444444",
         }},
    };
    for (const Cas& c : cas) {
        TOLbsSkinScrollBar barre(Qt::Horizontal);
        // The expected rows are 60 characters wide and 16 high, so the size must match them
        // exactly.
        barre.resize(60, 16);
        barre.SetMax(20);
        barre.SetPageSize(5);
        // A position near the start but not at it leaves track on both sides of the thumb, the
        // shorter piece on the left. Other values of maximum, page or position would move or
        // resize the thumb and call for new rows.
        barre.SetPosition(4);
        // The second case changes both the enabled state and the skin data, so it does not tell
        // which of the two accounts for a difference.
        barre.setEnabled(c.actif);
        if (c.avecSkin)
            barre.SetOLSkinData(&donnees);
        barre.show();
        // grab gives device pixels: with a screen scale other than 1 the picture would no longer
        // be 60 by 16.
        const QImage image = barre.grab().toImage();
        // Without skin data the bar draws in the grey set, so its pixels must be looked up there.
        const std::vector<std::string> lignes = Nuances(image, c.avecSkin ? JeuCouleursOlive() : JeuCouleursGris());
        // The rows really drawn, quoted and indented like the table above, so that after an
        // intended change of the drawing they can be copied into it.
        std::string tout;
        for (const std::string& l : lignes)
            tout += "        \"" + l + "\",\n";
        EXPECT_EQ(lignes, c.lignes) << c.nom << "\n" << tout;
    }
}
