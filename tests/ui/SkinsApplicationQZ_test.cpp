/*
 * Checks the colour sets, the four skin data and the lettered pictures of TSkinsApplicationQZ.
 * InitialiserSkin fills the skin data with pictures recoloured from the olive set to the chosen
 * one, and Liberer empties them; in between, DonneesSkinParDefaut() and SkinsApplication() give
 * access to them without the object at hand. The last test follows a change of set through to the
 * pixels of a control.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "localisation/Traduction.h"
#include "ui/base/OLPNGImage.h"
#include "ui/style/OLSkinnable.h"
#include "ui/style/SkinsApplicationQZ.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Reads the pixel straight from the scan line, so the image must have 32 bits per pixel and (x, y)
// must lie inside it.
TColor couleurEn(const QImage& image, int x, int y)
{
    return TUtilitairesCouleur::PixelVersCouleur(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x]);
}

TEST(SkinsApplication, ColourSetsByNameAndTheProgramsOwnSet)
{
    qztest::applicationWidgets();
    TSkinsApplicationQZ skins;
    ASSERT_EQ(skins.NombreJeuxCouleurs(), 21);
    EXPECT_EQ(skins.NomJeuCouleurs(0), "Amande");
    EXPECT_EQ(skins.NomJeuCouleurs(20), "Violette");
    for (int i = 1; i < skins.NombreJeuxCouleurs(); ++i)
        EXPECT_LT(skins.NomJeuCouleurs(i - 1), skins.NomJeuCouleurs(i));
    EXPECT_TRUE(skins.ItemJeuCouleurs(0).JeuCouleurs.MemesCouleurs(JeuCouleursAmande()));
    // Two numberings exist: 0 is Souris in this one and Amande in the list sorted by name, so an
    // index of one must not be used in the other.
    EXPECT_EQ(skins.JeuCouleursNumero(0).Nom, "Souris") << "the program's order";
    EXPECT_TRUE(skins.LireJeuCouleurs().MemesCouleurs(JeuCouleursMandarine()));
}

TEST(SkinsApplication, FourSkinDataWithTheirPicturesRecolouredFromOlive)
{
    qztest::applicationWidgets();
    TSkinsApplicationQZ skins;
    EXPECT_EQ(skins.DonneesSkin(0), nullptr);
    EXPECT_EQ(DonneesSkinParDefaut(), nullptr);
    skins.InitialiserSkin(skins.LireJeuCouleurs());

    const int attendus[4] = {18, 38, 2, 3};
    for (int n = 0; n < 4; ++n) {
        TOLbsSkinData* skin = skins.DonneesSkin(n);
        ASSERT_NE(skin, nullptr) << n;
        EXPECT_EQ(skin->NombreBitmapsNommes(), attendus[n]) << n;
        EXPECT_TRUE(skin->JeuCouleursOriginal().MemesCouleurs(JeuCouleursOlive())) << n;
        EXPECT_TRUE(skins.JeuCouleursSkin(n).MemesCouleurs(JeuCouleursMandarine())) << n;
        for (const auto& [nom, image] : skin->BitmapsNommes())
            EXPECT_GT(image.width(), 2) << nom << " is drawn";
    }
    // 129 is 128 + 1, so the low 7 bits leave 1. 4 stays 4, past the last number, 3: DonneesSkin
    // answers null there, while JeuCouleursSkin throws.
    EXPECT_EQ(skins.DonneesSkin(129), skins.DonneesSkin(1)) << "the low 7 bits count";
    EXPECT_EQ(skins.DonneesSkin(4), nullptr);
    EXPECT_THROW(skins.JeuCouleursSkin(4), std::out_of_range);
    EXPECT_EQ(DonneesSkinParDefaut(), skins.DonneesSkin(1));
    EXPECT_EQ(SkinsApplication(), &skins);

    // The darkest olive of the pictures is now the darkest tangerine.
    const QImage* sombre = skins.BitmapSkin("cumulsombre", 0);
    ASSERT_NE(sombre, nullptr);
    EXPECT_EQ(couleurEn(*sombre, 7, 7), JeuCouleursMandarine().Nuance7);
    EXPECT_EQ(skins.BitmapSkin("CumulSombre", 2), nullptr);

    skins.Liberer();
    EXPECT_EQ(skins.DonneesSkin(1), nullptr);
    EXPECT_EQ(DonneesSkinParDefaut(), nullptr);
    EXPECT_EQ(SkinsApplication(), nullptr);
}

TEST(SkinsApplication, ColourBlindPicturesAndLetteredPictures)
{
    qztest::applicationWidgets();
    // The declarations are shared by the process; emptying them first keeps those of an earlier
    // test from making the checks pass.
    LibererImagesDaltoniennes();
    TSkinsApplicationQZ::DeclarerImagesDaltoniennes();
    EXPECT_TRUE(EstDeclareeDaltonienne(TClasseImage::Png, "PinceauRouge"));
    EXPECT_TRUE(EstDeclareeDaltonienne(TClasseImage::Png, "CoursExportVSCours&ServiceRouge"));
    EXPECT_FALSE(EstDeclareeDaltonienne(TClasseImage::Bitmap, "PinceauRouge"));
    LibererImagesDaltoniennes();

    TSkinsApplicationQZ skins;
    skins.ConstruireImagesLettrees();
    EXPECT_EQ(skins.NombreImagesLettrees(), 18);
    const TTraitementImageEcriture* feries = skins.ImageLettree("TOLPngObject-#JoursFeries");
    ASSERT_NE(feries, nullptr);
    EXPECT_EQ(feries->NomRessource, "DiagFicheCoursBlanc");
    EXPECT_EQ(feries->Couleur, 0x0000FFu);
    EXPECT_EQ(feries->Taille, 7);
    EXPECT_EQ(feries->Style, PoliceGras);
    EXPECT_EQ(feries->Texte, TraduireCleTexte("ApplicationQZImageLettreJoursFeries"));
    // Two empty texts would also pass the comparison above, so this shows that the translation
    // exists.
    EXPECT_FALSE(feries->Texte.empty());
    const QImage fixe = skins.ImageLettree("TOLPngObject-#CoursFixe")->Executer();
    EXPECT_EQ(fixe.size(), QSize(16, 16));
}

// A skinned control that paints named pictures of its skin data, four
// times larger, one under the other from (8, 8), on the lightest shade of
// the set.
class Apercu : public QWidget, public TOLSkinnableControle {
public:
    explicit Apercu(std::vector<std::string> noms) : TOLSkinnableControle(this), noms_(std::move(noms))
    {
        resize(80, 110);
        // Runs when the control receives its skin data: the connection repaints it at each later
        // change of set, and the direct update() covers the arrival of the data itself.
        SetSurChangementSkinData([this](TOLbsSkinData* d) {
            QObject::connect(d, &TOLbsSkinData::JeuCouleursChange, this, qOverload<>(&QWidget::update));
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Without skin data the control still paints, on the grey set and with no pictures. A name
        // the data does not hold is skipped and takes no room.
        TOLbsSkinData* d = SkinDataPourPeindre();
        p.fillRect(rect(), VersQColor(d ? d->SkinJeuxCouleurs().Nuance1 : JeuCouleursGris().Nuance1));
        int y = 8;
        for (const std::string& nom : noms_)
            if (const QImage* image = d ? d->BitmapParNom(nom) : nullptr) {
                p.drawImage(QRect(8, y, image->width() * 4, image->height() * 4), *image);
                // Four times the height plus a gap of 4: an 11-pixel picture at 8 puts the next
                // one at 8 + 44 + 4 = 56.
                y += image->height() * 4 + 4;
            }
    }

private:
    std::vector<std::string> noms_;
};

TEST(SkinsApplication, AControlRepaintsItsPictureInTheNewSet)
{
    qztest::applicationWidgets();
    TSkinsApplicationQZ skins;
    skins.InitialiserSkin(JeuCouleursMandarine());
    // Declared after skins, so it is destroyed first, while the skin data it uses still exists.
    Apercu apercu({"+AjoutItem", "TriCurseur"});
    apercu.SetOLSkinData(skins.DonneesSkin(1));

    // "+AjoutItem": an 11 x 11 square, darkest frame, lightest inside, a
    // darkest plus sign. Under it from y = 56, "TriCurseur": a darkest
    // triangle on magenta, which shows the control's background.
    const struct {
        const char* capture;
        const TJeuxCouleurs& jeu;
    } jeux[] = {{"jeu-mandarine-ajout", JeuCouleursMandarine()}, {"jeu-fraise-ajout", JeuCouleursFraise()}};
    for (const auto& [capture, jeu] : jeux) {
        // The second round changes the set under the same control, without giving it its skin data
        // again.
        skins.DonneesSkin(1)->SetSkinJeuxCouleurs(jeu);
        const QImage image = qztest::capturer(apercu, capture);
        EXPECT_EQ(qztest::pixel(image, 2, 2), jeu.Nuance1) << capture << ": background";
        // Each picture pixel covers 4 x 4 here: offset (1, 20) is column 0, row 5, on the frame;
        // (6, 6) is column 1, row 1, inside; (22, 12) is column 5, row 3, on the plus sign.
        EXPECT_EQ(qztest::pixel(image, 8 + 1, 8 + 20), jeu.Nuance7) << capture << ": frame";
        EXPECT_EQ(qztest::pixel(image, 8 + 6, 8 + 6), jeu.Nuance1) << capture << ": inside";
        EXPECT_EQ(qztest::pixel(image, 8 + 22, 8 + 12), jeu.Nuance7) << capture << ": plus sign";
        EXPECT_EQ(qztest::pixel(image, 8 + 1, 56 + 1), jeu.Nuance1) << capture << ": transparent magenta";
        EXPECT_EQ(qztest::pixel(image, 8 + 4 * 4 + 1, 56 + 3 * 4 + 1), jeu.Nuance7) << capture << ": triangle";
    }
}

} // namespace
