/*
 * Holds the program's colour sets, four skin data objects with their named pictures, and pictures
 * made of a translated text over a background. The constructor fills only the colour sets;
 * InitialiserSkin builds the four skins and makes this instance the one SkinsApplication() and
 * DonneesSkinParDefaut() reach, and ConstruireImagesLettrees makes the lettered pictures. Until
 * then the lookups give null, except JeuCouleursSkin, which throws. Liberer drops the skins and
 * lettered pictures and withdraws the instance.
 */
#include "ui/style/SkinsApplicationQZ.h"

#include "localisation/Traduction.h"
#include "ui/base/ImagesProgramme.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// Not owned: the instance whose InitialiserSkin finished last, until its Liberer.
TSkinsApplicationQZ* skinsCourants = nullptr;

// Used for sorting and for the keys of lettrees_, which are stored and searched in this form, so
// both sides must go through it.
std::string majuscules(std::string texte)
{
    for (char& c : texte)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return texte;
}

const char* const kImagesDaltoniennes[] = {
    "AbsProfMotifAdministratif",
    "AbsProfMotifPersonnel",
    "CoursExportVSCours",
    "CoursExportVSCours&Service",
    "CoursExportVSCours&ServiceRouge",
    "CoursExportVSCoursRouge",
    "CoursExportSTSExportable",
    "CoursExportSTSNonExportable",
    "CoursPerso",
    "CoursPersoFils",
    "CoursPersoFilsMalPrecise",
    "CoursPersoMalPrecise",
    "DiagFicheCoursDemiIndispo",
    "DiagFicheCoursDemiIndispoOptionnelle",
    "DiagFicheCoursDemiVoeu",
    "DiagFicheCoursIndispo",
    "DiagFicheCoursIndispoOptionnelle",
    "DiagFicheCoursVoeu",
    "EtatEnEchec",
    "i+Rouge",
    "i+Vert",
    "PinceauBleu",
    "PinceauBleuClair",
    "PinceauMagenta",
    "PinceauOrange",
    "PinceauRouge",
    "PinceauVert",
    "PinceauViolet",
    "RencontrePasDeRencontre",
    "RencontrePrioritaire",
    "RencontreSouhaitee",
    "VerrouRouge",
    "VerrouRougeBarre",
    "VerrouRougePetit",
    "VerrouVert",
    "VerrouVertBarre",
    "VerrouVertPetit",
};

// nom serves twice: behind a prefix it is the translation key of the text, and through CleImage it
// is the key the finished picture is found under.
struct Lettree {
    const char* nom;
    int taille;
    TColor couleur;
    const char* fond;
};

// Red is the low byte of a TColor, so 0x0000FF is red and not blue.
constexpr TColor kNoir = 0x000000, kBlanc = 0xFFFFFF, kRouge = 0x0000FF;

const Lettree kLettrees[] = {
    {"CoursCumulable", 9, kNoir, "CarreBlanc16"},
    {"CoursFixe", 9, kBlanc, "CarreOrange16"},
    {"CoursMobile", 9, kNoir, "CarreBlanc16"},
    {"CoursVariable", 9, kBlanc, "CarreMarron16"},
    {"JoursFeries", 7, kRouge, "DiagFicheCoursBlanc"},
    {"PauseDejeuner", 7, kBlanc, "DiagFicheCoursMarron"},
    {"IncompatibiliteMatiere", 7, kNoir, "DiagFicheCoursBleuClair"},
    {"Intercours", 7, kBlanc, "DiagFicheCoursMarron"},
    {"IncompatibiliteSite", 7, kBlanc, "DiagFicheCoursRose"},
    {"MaximumHoraireRessourceJour", 7, kNoir, "DiagFicheCoursJaune"},
    {"MaximumHoraireMatiereJour", 7, kNoir, "DiagFicheCoursBleuClair"},
    {"MaximumHoraireRessourceHebdo", 7, kNoir, "DiagFicheCoursJaune"},
    {"MaximumHoraireMatiereHebdo", 7, kNoir, "DiagFicheCoursBleuClair"},
    {"GroupeSalle", 9, kNoir, "DiagFicheCoursBlanc"},
    {"CoursCumulable12Encadrer", 8, kNoir, "CarreBlanc12"},
    {"CoursFixe12Encadrer", 8, kBlanc, "CarreOrange12"},
    {"CoursMobile12Encadrer", 8, kNoir, "CarreBlanc12"},
    {"CoursVariable12Encadrer", 8, kBlanc, "CarreMarron12"},
};

} // namespace

// The sets are kept in two orders: jeux_ by their number in JeuCouleurs, parNom_ by name. An index
// into one is not valid for the other.
TSkinsApplicationQZ::TSkinsApplicationQZ()
{
    for (int i = 0; i < ::NombreJeuxCouleurs; ++i) {
        jeux_[static_cast<std::size_t>(i)] = JeuCouleurs(i);
        parNom_.emplace_back(jeux_[static_cast<std::size_t>(i)].Nom, TItemCouleur{jeux_[static_cast<std::size_t>(i)]});
    }
    // Stable, so names that differ only in case stay in number order.
    std::stable_sort(parNom_.begin(), parNom_.end(),
                     [](const auto& a, const auto& b) { return majuscules(a.first) < majuscules(b.first); });
}

TSkinsApplicationQZ::~TSkinsApplicationQZ()
{
    // Without this, skinsCourants could go on pointing at a destroyed instance.
    Liberer();
}

// The answer is fixed; no stored choice is consulted.
TJeuxCouleurs TSkinsApplicationQZ::LireJeuCouleurs() const
{
    return JeuCouleursMandarine();
}

const std::string& TSkinsApplicationQZ::NomJeuCouleurs(int i) const
{
    // i is a position in name order. A negative i turns into a huge size_t, so at() throws for it
    // as for one past the end.
    return parNom_.at(static_cast<std::size_t>(i)).first;
}

const TItemCouleur& TSkinsApplicationQZ::ItemJeuCouleurs(int i) const
{
    return parNom_.at(static_cast<std::size_t>(i)).second;
}

const TJeuxCouleurs& TSkinsApplicationQZ::JeuCouleursNumero(int i) const
{
    // Here i is the set's own number, not its place by name.
    return jeux_.at(static_cast<std::size_t>(i));
}

void TSkinsApplicationQZ::DeclarerImagesDaltoniennes()
{
    for (const char* nom : kImagesDaltoniennes)
        DeclarerImageDaltonien(TClasseImage::Png, nom);
}

void TSkinsApplicationQZ::ConstruireImagesLettrees()
{
    // Called here as in InitialiserSkin, so neither method depends on the other having run.
    DeclarerImagesProgramme();
    for (const Lettree& l : kLettrees) {
        // For CoursFixe the key is ApplicationQZImageLettreCoursFixe, and its text goes with white
        // over CarreOrange16.
        const std::string texte = TraduireCleTexte(std::string("ApplicationQZImageLettre") + l.nom);
        // A second call replaces the entries, and the pointers ImageLettree gave before it are
        // then dangling.
        lettrees_[majuscules(CleImage(TClasseImage::Png, l.nom))] = std::make_unique<TTraitementImageEcriture>(
            TClasseImage::Png, l.fond, texte, "Arial", l.taille, l.couleur, PoliceGras);
    }
}

// cle is a whole CleImage key, not a bare name; its case does not matter.
const TTraitementImageEcriture* TSkinsApplicationQZ::ImageLettree(const std::string& cle) const
{
    const auto it = lettrees_.find(majuscules(cle));
    return it == lettrees_.end() ? nullptr : it->second.get();
}

const std::vector<std::string>& TSkinsApplicationQZ::NomsImagesSkin(int numero)
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> noms[4] = {
        {"+AjoutItem", "+RetraitItem", "BtnVide", "Btn3Points", "Btn3PointsPetit", "ModifEnMultiSelection",
         "FlecheVersLeHautPourListe", "FlecheVersLeBasPourListe", "crayon", "DeployerDetailLigne", "choixFamille",
         "IntervertirColonne", "CumulSombre", "CumulFonce", "CumulMoyen", "CumulClair", "CumulLight",
         "BtnPeriodeSkine"},
        {"+AjoutItem",
         "+RetraitItem",
         "BtnVide",
         "Btn3Points",
         "Btn3PointsPetit",
         "ModifEnMultiSelection",
         "TriCurseur",
         "FlecheVersLeHautPourListe",
         "FlecheVersLeBasPourListe",
         "AgrandissementFicheCours",
         "crayon",
         "DeployerDetailLigne",
         "Impportrait1RYN",
         "Impportrait2RYNHorizontal",
         "Impportrait2RYNVertical",
         "Impportrait3RYNHorizontal",
         "Impportrait3RYNVertical",
         "Impportrait4RYN",
         "Impportrait6RYNHorizontal",
         "Impportrait6RYNVertical",
         "ImpPaysage1RYN",
         "ImpPaysage2RYNHorizontal",
         "ImpPaysage2RYNVertical",
         "ImpPaysage3RYNHorizontal",
         "ImpPaysage3RYNVertical",
         "ImpPaysage4RYN",
         "Impportrait6RYNVertical",
         "ImpPaysage6RYNHorizontal",
         "ImpPaysage6RYNVertical",
         "CumulFonce",
         "CumulMoyen",
         "CumulClair",
         "CumulLight",
         "BtnPeriodeSkine",
         "choixFamille",
         "AgrandissementFicheCours",
         "IntervertirColonne",
         "FlechePermutationVerticale"},
        {"Btn3PointsPetit", "BtnPeriodeSkine"},
        {"+AjoutItem", "BtnPeriodeSkine", "AgrandissementFicheCours"},
    };
    // Out of range numbers take the nearest list instead of failing: -1 gives list 0 and 9 gives
    // list 3.
    return noms[std::clamp(numero, 0, 3)];
}

// Calling it again replaces the four skins one by one, so pointers from DonneesSkin or BitmapSkin
// must not be kept across it.
void TSkinsApplicationQZ::InitialiserSkin(const TJeuxCouleurs& jeu)
{
    DeclarerImagesProgramme();
    skins_.resize(4);
    for (int n = 0; n < 4; ++n) {
        auto skin = std::make_unique<TOLbsSkinData>();
        // The pictures go in before any colour set, because the first SetSkinJeuxCouleurs is what
        // copies them as originals. A name listed twice is loaded twice, and BitmapParNom finds
        // the first.
        for (const std::string& nom : NomsImagesSkin(n))
            skin->AjouterBitmap(ChargerImageRessource(TClasseImage::Bitmap, nom), nom);
        // Both calls are needed: the first only records olive as the set the pictures are drawn
        // in, the second recolours them from olive into jeu. With the second alone, jeu would be
        // recorded as the original set and the pictures would keep their olive colours.
        skin->SetSkinJeuxCouleurs(JeuCouleursOlive());
        skin->SetSkinJeuxCouleurs(jeu);
        skins_[static_cast<std::size_t>(n)] = std::move(skin);
    }
    // Published last, so on a first call SkinsApplication() does not show an instance with skins
    // still to be built.
    skinsCourants = this;
}

TOLbsSkinData* TSkinsApplicationQZ::DonneesSkin(int numero) const
{
    // Only the low seven bits count: 0x81 gives skin 1. A negative number cannot index backwards
    // either: -1 becomes 127, which is past the four skins and gives null.
    const auto n = static_cast<std::size_t>(numero & 0x7F);
    return n < skins_.size() ? skins_[n].get() : nullptr;
}

TJeuxCouleurs TSkinsApplicationQZ::JeuCouleursSkin(int numero) const
{
    const TOLbsSkinData* skin = DonneesSkin(numero);
    // A set returned by value has no null to stand for a missing skin, hence the throw where
    // BitmapSkin returns null.
    if (!skin)
        throw std::out_of_range("no skin data " + std::to_string(numero));
    return skin->SkinJeuxCouleurs();
}

const QImage* TSkinsApplicationQZ::BitmapSkin(const std::string& nom, int numero) const
{
    const TOLbsSkinData* skin = DonneesSkin(numero);
    return skin ? skin->BitmapParNom(nom) : nullptr;
}

void TSkinsApplicationQZ::Liberer()
{
    // Another instance may have taken the place since, and it must stay published. The pointer
    // goes before the skins, so it does not lead to an emptied instance.
    if (skinsCourants == this)
        skinsCourants = nullptr;
    skins_.clear();
    lettrees_.clear();
}

TSkinsApplicationQZ* SkinsApplication()
{
    return skinsCourants;
}

TOLbsSkinData* DonneesSkinParDefaut()
{
    // Skin 1 stands for the default; null before InitialiserSkin and again after Liberer, so
    // callers must test it.
    return skinsCourants ? skinsCourants->DonneesSkin(1) : nullptr;
}
