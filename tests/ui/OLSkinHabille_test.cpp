// A holder told its widget is not skinned takes no skin data: the plain and
// skinned check boxes and radio buttons are one class each, told apart by
// their holder.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/OLConstantes.h"
#include "ui/controles/OLCheckBox.h"
#include "ui/controles/OLRadioButton.h"
#include "ui/controles/OLSkinCheckBox.h"
#include "ui/controles/OLSkinRadioButton.h"
#include "ui/style/OLbsSkinData.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ConteneurHabille : public QWidget, public TOLSkinnableControle {
public:
    explicit ConteneurHabille(QWidget* parent = nullptr) : QWidget(parent), TOLSkinnableControle(this) {}
};

class ControleHabillable : public QWidget, public TOLSkinnableControle {
public:
    explicit ControleHabillable(QWidget* parent = nullptr) : QWidget(parent), TOLSkinnableControle(this)
    {
        SetSurChangementSkinData([this](TOLbsSkinData*) { ++appels; });
    }
    int appels = 0;
};

} // namespace

TEST(SkinHabille, AHolderNotSkinnedTakesNoSkinDataFromAnyRoad)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    ConteneurHabille forme;
    ControleHabillable simple(&forme), habille(&forme);
    EXPECT_TRUE(simple.OLSkinInformations.Habille()) << "skinned by default";
    simple.OLSkinInformations.SetHabille(false);

    // Given by the walk, given directly, looked for upwards or at painting.
    forme.SetOLSkinData(&donnees);
    EXPECT_EQ(habille.OLSkinData(), &donnees);
    EXPECT_EQ(simple.OLSkinData(), nullptr);
    simple.SetOLSkinData(&donnees);
    EXPECT_FALSE(simple.ADesSkinData());
    EXPECT_FALSE(simple.OLSkinInformations.ChercherSkinData());
    EXPECT_EQ(simple.SkinDataPourPeindre(), nullptr);
    EXPECT_EQ(simple.appels, 0);

    // Unset while it holds some: it forgets them, and skinned again it
    // takes them as any holder.
    EXPECT_EQ(habille.appels, 1);
    habille.OLSkinInformations.SetHabille(false);
    EXPECT_EQ(habille.OLSkinData(), nullptr);
    habille.OLSkinInformations.SetHabille(true);
    EXPECT_EQ(habille.SkinDataPourPeindre(), &donnees);
    EXPECT_EQ(habille.appels, 2);
}

// In a skinned container, the plain controls keep their grey colours and
// their font; the skinned ones take the colour set and the skin's font.
TEST(SkinHabille, PlainCheckBoxesAndRadioButtonsStayPlainInASkinnedContainer)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    donnees.SetSkinJeuxCouleurs(JeuCouleursOlive());
    for (int i = 0; i < donnees.NombrePolices(); ++i)
        donnees.Police(i).Police = QFont(QStringLiteral("Courier"), 14);
    ConteneurHabille panneau;
    TOLCustomCheckBox boite(&panneau);
    TOLCustomRadioButton radio(&panneau);
    TOLSkinCheckBox boiteHabillee(&panneau);
    TOLSkinRadioButton radioHabille(&panneau);
    const QFont police = boite.font();
    panneau.SetOLSkinData(&donnees);

    struct Cas {
        const char* nom;
        TOLCustomCBRB& controle;
        bool habille;
    } cas[] = {
        {"plain check box", boite, false},
        {"plain radio button", radio, false},
        {"skinned check box", boiteHabillee, true},
        {"skinned radio button", radioHabille, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.controle.OLSkinInformations.Habille(), c.habille);
        EXPECT_EQ(c.controle.ADesSkinData(), c.habille);
        EXPECT_EQ(c.controle.CouleurMarque(), c.habille ? JeuCouleursOlive().Nuance6 : JeuCouleursGris().Nuance6);
        EXPECT_EQ(c.controle.Color(), c.habille ? JeuCouleursOlive().Nuance1 : JeuCouleursGris().Nuance1);
        EXPECT_EQ(c.controle.font().pointSize(), c.habille ? 14 : police.pointSize());
    }
}
