/*
 * Checks the colour sets, the skin data and enabled state that pass through a widget tree, the
 * fonts and pictures a skin holds, and the screen and clock the interface tests run with. Two
 * small widgets stand in for real controls: one joins QWidget to the skin data code, the other
 * forwards the activation interface to a member. The widget tests call
 * qztest::applicationWidgets() first, because Qt needs its application object before a QWidget is
 * built.
 */
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/Horloge.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLSkinnable.h"
#include "ui/style/OLbsSkinData.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// QWidget comes first among the bases so that it is fully built when "this" goes to
// TOLSkinnableControle, and is destroyed after it.
class Skinnable : public QWidget, public TOLSkinnableControle {
public:
    explicit Skinnable(QWidget* parent = nullptr) : QWidget(parent), TOLSkinnableControle(this) {}
};

class Transmetteur : public QWidget, public ITransmetteurActivation {
public:
    explicit Transmetteur(QWidget* parent = nullptr) : QWidget(parent), transmetteur(this) {}
    std::function<void(QWidget*)> SurActivation() const override { return transmetteur.SurActivation(); }
    void SetSurActivation(std::function<void(QWidget*)> g) override { transmetteur.SetSurActivation(std::move(g)); }
    void Transmettre(bool actif) override { transmetteur.Transmettre(actif); }
    TOLTransmetteurActivation transmetteur;
};

} // namespace

TEST(JeuxCouleurs, TheProgramsSetsInOrderWithRedInTheLowByte)
{
    ASSERT_EQ(NombreJeuxCouleurs, 21);
    EXPECT_EQ(JeuCouleurs(0).Nom, "Souris");
    EXPECT_EQ(JeuCouleursGris().Nuance4, 0xB3B3B3u);
    // Red is the low byte: 0x0A6663 splits into blue 0x0A, green 0x66 and red 0x63, hence
    // QColor(0x63, 0x66, 0x0A) below.
    EXPECT_EQ(JeuCouleursOlive().Nuance7, 0x0A6663u);
    EXPECT_EQ(VersQColor(JeuCouleursOlive().Nuance7), QColor(0x63, 0x66, 0x0A));
    EXPECT_EQ(DepuisQColor(QColor(0x63, 0x66, 0x0A)), 0x0A6663u);
    // The accented letter is the single byte 0xE9, not the two bytes UTF-8 would use.
    EXPECT_EQ(JeuCouleursGivre().Nom, "Givr\xE9");
    EXPECT_EQ(JeuCouleurs(20).Nom, "Azur");
    EXPECT_EQ(JeuCouleursMandarine().Nuance1, 0xEDF5FFu);
    for (int i = 0; i < NombreJeuxCouleurs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(JeuCouleurs(i).Vide());
    }
    EXPECT_TRUE(TJeuxCouleurs{}.Vide());
}

TEST(JeuxCouleurs, NamesFollowTheLanguage)
{
    // Keep this object named: an unnamed temporary would be destroyed at the end of the statement,
    // before the name is read back.
    TRemplacementChaineRessource autre(ChainesJeuxCouleurs()[3], "Olive verte");
    EXPECT_EQ(JeuCouleursOlive().Nom, "Olive verte");
}

TEST(Skinnable, SkinDataFlowsDownAndIsFoundUpwards)
{
    qztest::applicationWidgets();
    // Declared before the widgets so that it outlives them. Likewise children come after their
    // parents: destroyed first, they leave the parent's list, where a parent going first would
    // delete an object on the stack.
    TOLbsSkinData donnees, autres;
    Skinnable forme;
    QWidget panneauSimple(&forme);
    Skinnable panneau(&panneauSimple);
    Skinnable caseACocher(&panneau);
    Skinnable dejaHabille(&forme);
    dejaHabille.SetOLSkinData(&autres);
    int appels = 0;
    TOLbsSkinData* recue = nullptr;
    caseACocher.SetSurChangementSkinData([&](TOLbsSkinData* d) {
        recue = d;
        ++appels;
    });

    // Down through a plain widget into a skinnable panel, which passes it on.
    forme.SetOLSkinData(&donnees);
    EXPECT_EQ(panneau.OLSkinData(), &donnees);
    EXPECT_EQ(caseACocher.OLSkinData(), &donnees);
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(recue, &donnees);
    // A child that has other skin data keeps it...
    EXPECT_EQ(dejaHabille.OLSkinData(), &autres);
    // ...and setting the same again does nothing.
    caseACocher.SetOLSkinData(&donnees);
    EXPECT_EQ(appels, 1);
    // Clearing clears every skinnable descendant, without a handler call.
    forme.SetOLSkinData(nullptr);
    EXPECT_EQ(caseACocher.OLSkinData(), nullptr);
    EXPECT_EQ(appels, 1);
    // Clearing reaches further than setting: this child kept &autres when &donnees came down, yet
    // loses it here.
    EXPECT_EQ(dejaHabille.OLSkinData(), nullptr);

    // A widget with none takes its nearest ancestor's when it paints.
    panneau.SetOLSkinData(&autres);
    caseACocher.OublierSkinData(false);
    EXPECT_EQ(caseACocher.OLSkinData(), nullptr);
    EXPECT_EQ(caseACocher.SkinDataPourPeindre(), &autres);
    EXPECT_EQ(recue, &autres);
    Skinnable seul;
    EXPECT_EQ(seul.SkinDataPourPeindre(), nullptr);
}

TEST(Skinnable, EnabledStatePassesToChildrenButNotIntoTransmitters)
{
    qztest::applicationWidgets();
    Transmetteur bande;
    QWidget bouton(&bande);
    Transmetteur groupe(&bande);
    QWidget caseDuGroupe(&groupe);
    int activations = 0;
    bande.SetSurActivation([&](QWidget* w) {
        EXPECT_EQ(w, &bande);
        ++activations;
    });

    bande.Transmettre(false);
    EXPECT_TRUE(bouton.testAttribute(Qt::WA_Disabled));
    // isEnabledTo leaves out the state of the widget it is given, so this reads bouton's own state
    // and not one inherited from bande.
    EXPECT_FALSE(bouton.isEnabledTo(&bande));
    EXPECT_FALSE(groupe.isEnabledTo(&bande));
    // The group box is switched, not entered: its own child keeps its state.
    EXPECT_TRUE(caseDuGroupe.isEnabledTo(&groupe));
    EXPECT_EQ(activations, 0);

    bande.Transmettre(true);
    EXPECT_TRUE(bouton.isEnabledTo(&bande));
    EXPECT_TRUE(groupe.isEnabledTo(&bande));
    EXPECT_EQ(activations, 1);
}

TEST(SkinData, FontsAndNamedPictures)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    ASSERT_EQ(donnees.NombrePolices(), 7);
    EXPECT_TRUE(donnees.Police(6).Police.bold());
    EXPECT_EQ(donnees.Police(6).Police.family(), "Arial");
    EXPECT_EQ(donnees.Police(6).Police.pointSize(), 8);
    EXPECT_EQ(donnees.Police(3).Couleur, 0xFFFFFFu);
    EXPECT_FALSE(donnees.Police(4).Police.bold());
    // An index equal to the count adds a font: 7 with seven fonts makes eight. The next free index
    // is then 8, and 10 lies beyond it, so it throws.
    donnees.Police(7);
    EXPECT_EQ(donnees.NombrePolices(), 8);
    EXPECT_THROW(donnees.Police(10), std::out_of_range);

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    donnees.AjouterBitmap(image, "BtnVide");
    // Stored as BtnVide and found as btnvide: the lookup ignores case.
    ASSERT_NE(donnees.BitmapParNom("btnvide"), nullptr);
    EXPECT_EQ(donnees.BitmapParNom("btnvide")->size(), QSize(4, 4));
    EXPECT_EQ(donnees.BitmapParNom("autre"), nullptr);

    TOLCouleurActive sansControle;
    EXPECT_EQ(sansControle.CouleurInactive(), 0xB3B3B3u);
    sansControle.DefinirCouleur(true, 0x123456);
    EXPECT_EQ(sansControle.Couleur(true), 0x123456u);
}

TEST(EcranHorsEcran, OneFullHdScreenAndAMetricArial)
{
    qztest::applicationWidgets();
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(QFontInfo(QFont("Arial")).family(), "Liberation Sans");
}

TEST(HorlogeUI, AFakeClockStandsInWhileItLives)
{
    const auto avant = HorlogeUI::Maintenant();
    {
        HorlogeUI::Fausse fausse;
        EXPECT_EQ(HorlogeUI::Maintenant(), 0);
        fausse.Avancer(1600);
        EXPECT_EQ(HorlogeUI::Maintenant(), 1600);
    }
    // At least, not equal: real time may have passed since avant was read.
    EXPECT_GE(HorlogeUI::Maintenant(), avant);
}
