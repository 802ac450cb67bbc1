// The skinned check box and radio button keep their colours in their
// palette, given by the holder from the colour set, and take the skin's
// font through the holder; the holder cuts the skinned base controls to
// their rounded outline.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/controles/OLbsSkinBoxCtrls.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLbsSkinData.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class Panneau : public QWidget, public TOLSkinnableControle {
public:
    Panneau() : TOLSkinnableControle(this) {}
};

TColor Pixel(QWidget& w, QPoint p) { return DepuisQColor(w.grab().toImage().pixelColor(p)); }
// The top right pixel: beyond the box, no caption.
TColor Fond(QWidget& w)
{
    const QImage image = w.grab().toImage();
    return DepuisQColor(image.pixelColor(image.width() - 1, 0));
}

} // namespace

TEST(SkinCasesPalette, TheBoxTakesTheColourSetAndKeepsThePaintedBackgroundOfItsParent)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    Panneau panneau;
    QPalette fond = panneau.palette();
    fond.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    panneau.setPalette(fond);
    TOLSkinCheckBox boite(&panneau);
    TOLSkinRadioButton radio(&panneau);
    const TColor fondRadio = radio.CouleurFondEnfonce();
    boite.CocherSansEvenement(true);
    panneau.SetOLSkinData(&donnees);

    EXPECT_EQ(boite.CouleurMarque(), JeuCouleursOlive().Nuance6);
    EXPECT_EQ(boite.CouleurFondEnfonce(), JeuCouleursOlive().Nuance4);
    EXPECT_EQ(radio.CouleurMarque(), JeuCouleursOlive().Nuance6);
    EXPECT_EQ(radio.CouleurFondEnfonce(), fondRadio) << "a radio button keeps its pressed fill";
    // Its own Window is the set's; painted, the parent's.
    EXPECT_EQ(boite.Color(), JeuCouleursOlive().Nuance1);
    EXPECT_EQ(Fond(boite), 0x563412);
    // The mark (the middle of the box) follows a change of set.
    const QPoint marque(1 + 5, (QFontMetrics(boite.font()).height() + 6 - 11) / 2 + 5);
    EXPECT_EQ(Pixel(boite, marque), JeuCouleursOlive().Nuance6);
    donnees.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_EQ(Pixel(boite, marque), JeuCouleursGivre().Nuance6);
    EXPECT_EQ(Fond(boite), 0x563412);

    // A colour of its own is painted.
    boite.SetColor(0x00FF00);
    EXPECT_EQ(Fond(boite), 0x00FF00);
}

TEST(SkinCasesPalette, TheHolderGivesTheSkinFontAtEachSkinDataAndChangeOfSet)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    donnees.Police(1).Police = QFont(QStringLiteral("Courier"), 14);
    donnees.Police(1).Couleur = 0x0000FF;
    TOLSkinCheckBox boite, sansPolice;
    sansPolice.SetUseSkinFont(false);
    const QFont avant = sansPolice.font();

    boite.SetOLSkinData(&donnees);
    sansPolice.SetOLSkinData(&donnees);
    EXPECT_EQ(boite.font().pointSize(), 14);
    EXPECT_EQ(boite.palette().color(QPalette::WindowText), VersQColor(0x0000FF));
    EXPECT_EQ(sansPolice.font(), avant);

    donnees.Police(1).Police.setBold(true);
    donnees.SetSkinJeuxCouleurs(JeuCouleursGivre());
    EXPECT_TRUE(boite.font().bold());
    // The font's colour stays with the palette of the new set.
    EXPECT_EQ(boite.palette().color(QPalette::WindowText), VersQColor(0x0000FF));
    EXPECT_EQ(boite.CouleurMarque(), JeuCouleursGivre().Nuance6);
}

TEST(SkinCasesPalette, TheHolderCutsTheSkinnedControlsToTheirOutlineWhileTheyHoldSkinData)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    QWidget fenetre;
    fenetre.resize(200, 100);
    fenetre.show();
    using TFabrique = std::function<std::unique_ptr<QWidget>()>;
    const std::vector<std::pair<const char*, TFabrique>> cas = {
        {"panel", [] { return std::make_unique<TOLbsSkinPanel>(); }},
        {"gauge", [] { return std::make_unique<TOLbsSkinGauge>(); }},
        {"scroll bar", [] { return std::make_unique<TOLbsSkinScrollBar>(Qt::Horizontal); }},
        {"edit", [] { return std::make_unique<TOLbsSkinEdit>(); }},
        {"password", [] { return std::make_unique<TOLbsSkinPasswordEdit>(); }},
    };
    for (const auto& [nom, fabrique] : cas) {
        const std::unique_ptr<QWidget> controle = fabrique();
        auto* skinnable = dynamic_cast<ISkinnable*>(controle.get());
        ASSERT_TRUE(skinnable) << nom;
        controle->setParent(&fenetre);
        controle->resize(60, 20);
        controle->show(); // a hidden widget's resize waits for its showing
        EXPECT_TRUE(controle->mask().isEmpty()) << nom;
        skinnable->SetOLSkinData(&donnees);
        EXPECT_EQ(controle->mask(), RegionControleSkin(60, 20, true)) << nom;
        controle->resize(80, 17);
        EXPECT_EQ(controle->mask(), RegionControleSkin(80, 17, true)) << nom;
        // Without skin data, the next resize gives the rectangle back.
        skinnable->OublierSkinData(true);
        controle->resize(70, 17);
        EXPECT_TRUE(controle->mask().isEmpty()) << nom;
    }
}
