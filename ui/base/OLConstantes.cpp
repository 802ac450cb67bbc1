/*
 * Holds the colour sets as constant tables and serves them by number. On first use jeux copies the
 * shades into one lasting array; JeuCouleurs picks an element, refreshes its name from the string
 * resources and returns a reference, and the named functions are shortcuts to it. The row number
 * ties everything together: kDefinitions, kNoms and the numbers in the named functions must keep
 * the same order. InitialiserOLConstantes registers the names as resource strings, separately from
 * the colours.
 */
#include "ui/base/OLConstantes.h"

#include <mutex>

namespace {

// The seven shades of each set, red in the low byte (0x0A6663 is olive).
struct Definition {
    std::array<TColor, 7> nuances;
};

// The position in this table is the number JeuCouleurs takes. A row inserted in the middle would
// shift the sets after it, so kNoms and the named functions would have to move with it; row 3 is
// the olive set the program's pictures are drawn with.
constexpr std::array<Definition, NombreJeuxCouleurs> kDefinitions{{
    {{0xF2F2F2, 0xD9D9D9, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x737373, 0x4D4D4D}},
    {{0xFFF0F1, 0xE5CFD1, 0xD6C3C5, 0xBBABAD, 0xA49395, 0x826B6D, 0x604F51}},
    {{0xF2F4FF, 0xCED3F2, 0xB8BDE5, 0x8D96D9, 0x606BBF, 0x364199, 0x1D2773}},
    {{0xE5FFFE, 0xC2F2F1, 0x8DD9D6, 0x66CCC9, 0x3EB3AF, 0x1C8C89, 0x0A6663}},
    {{0xF2F9FF, 0xCCE7FF, 0x8CC6FF, 0x66B2FF, 0x3D97F2, 0x1369BF, 0x004C99}},
    {{0xFFF4F2, 0xFADDD9, 0xF2BDB6, 0xF29D91, 0xCC7B70, 0xB35447, 0x8C362A}},
    {{0xF5FFF2, 0xD5F2CE, 0xC1E5B8, 0xA5D998, 0x7ABF69, 0x50993D, 0x327322}},
    {{0xFFFCF2, 0xF2EACE, 0xE5DAAC, 0xD9C782, 0xBFAA56, 0x99842E, 0x736017}},
    {{0xFFF2FA, 0xF9D8EC, 0xE5B8D4, 0xE5A1CB, 0xCC70A9, 0xA64280, 0x80265D}},
    {{0xF2F8FF, 0xCEDFF2, 0xA1BDE5, 0x7FA4D7, 0x5682BF, 0x2E5B99, 0x173D73}},
    {{0xE5F7FF, 0xC3DBE5, 0x8FBACC, 0x71AEC8, 0x4B8AA6, 0x1C617E, 0x014664}},
    {{0xF2FFFB, 0xCFE5DF, 0xAAD1C6, 0x8CCCB8, 0x63A692, 0x367D68, 0x11644B}},
    {{0xF9F2FF, 0xE0CEF2, 0xD7B2FB, 0xC893FB, 0xAB63F1, 0x852CDE, 0x6600CC}},
    {{0xFFF2FF, 0xEFCDEF, 0xDFA1DE, 0xD683D5, 0xBF60BE, 0xA41FA1, 0x870285}},
    {{0xFFF6F2, 0xFCD5C6, 0xFCB89E, 0xFEA380, 0xFB7743, 0xFC4B05, 0x993B00}},
    {{0xEDF5FF, 0xC8DEFC, 0xA1C7FB, 0x80B6FE, 0x4392FD, 0x0266EE, 0x0044CC}},
    {{0xE5FFE5, 0xC8EFC8, 0x8CD88C, 0x6DD06D, 0x36A836, 0x177317, 0x015901}},
    {{0xF2F2FF, 0xDADAF2, 0xAAAAF2, 0x9999FA, 0x5555E7, 0x2525CC, 0x080899}},
    {{0xEEFBFA, 0xD7EEED, 0xB2D7D6, 0x99CAC8, 0x7CB5B3, 0x619896, 0x517E7C}},
    {{0xFFF7E5, 0xE2D4B6, 0xE3CFA3, 0xE2C17A, 0xE3B44F, 0xB18525, 0xB07902}},
    {{0xFFF2E6, 0xF3D8C2, 0xE6C1A1, 0xE6A873, 0xD4853F, 0xD37320, 0xD46300}},
}};

// Entry i names row i of kDefinitions. The accented letter of entry 7 is written as the single
// Latin-1 byte E9, not as UTF-8, where it would take two bytes.
const std::array<TChaineRessource, NombreJeuxCouleurs> kNoms{{
    {"OLConstantes_RS_OLConstantesCouleurGris", 41000, "Souris"},
    {"OLConstantes_RS_OLConstantesCouleurArdoise", 41001, "Ardoise"},
    {"OLConstantes_RS_OLConstantesCouleurTomette", 41002, "Tomette"},
    {"OLConstantes_RS_OLConstantesCouleurOlive", 41003, "Olive"},
    {"OLConstantes_RS_OLConstantesCouleurCaramel", 41004, "Caramel"},
    {"OLConstantes_RS_OLConstantesCouleurIris", 41005, "Iris"},
    {"OLConstantes_RS_OLConstantesCouleurMenthe", 41006, "Menthe"},
    {"OLConstantes_RS_OLConstantesCouleurGivre", 41007, "Givr\xE9"},
    {"OLConstantes_RS_OLConstantesCouleurViolette", 41008, "Violette"},
    {"OLConstantes_RS_OLConstantesCouleurChocolat", 41009, "Chocolat"},
    {"OLConstantes_RS_OLConstantesCouleurNoisette", 41010, "Noisette"},
    {"OLConstantes_RS_OLConstantesCouleurAmande", 41011, "Amande"},
    {"OLConstantes_RS_OLConstantesCouleurBonbon", 41012, "Bonbon"},
    {"OLConstantes_RS_OLConstantesCouleurMauve", 41013, "Mauve"},
    {"OLConstantes_RS_OLConstantesCouleurBleuet", 41014, "Bleuet"},
    {"OLConstantes_RS_OLConstantesCouleurMandarine", 41015, "Mandarine"},
    {"OLConstantes_RS_OLConstantesCouleurPrairie", 41016, "Prairie"},
    {"OLConstantes_RS_OLConstantesCouleurFraise", 41017, "Fraise"},
    {"OLConstantes_RS_OLConstantesCouleurChamois", 41018, "Chamois"},
    {"OLConstantes_RS_OLConstantesCouleurBanquise", 41019, "Banquise"},
    {"OLConstantes_RS_OLConstantesCouleurAzur", 41020, "Azur"},
}};

// The sets live as long as the program; their names follow the language
// (read again at each call of JeuCouleurs).
std::array<TJeuxCouleurs, NombreJeuxCouleurs>& jeux()
{
    // The lambda runs once, at the first call, and C++ makes other threads wait for it to finish.
    // Nom is not set here; JeuCouleurs fills it.
    static std::array<TJeuxCouleurs, NombreJeuxCouleurs> tous = [] {
        std::array<TJeuxCouleurs, NombreJeuxCouleurs> a{};
        for (int i = 0; i < NombreJeuxCouleurs; ++i) {
            const auto& n = kDefinitions[static_cast<std::size_t>(i)].nuances;
            auto& j = a[static_cast<std::size_t>(i)];
            j.Nuance1 = n[0];
            j.Nuance2 = n[1];
            j.Nuance3 = n[2];
            j.Nuance4 = n[3];
            j.Nuance5 = n[4];
            j.Nuance6 = n[5];
            j.Nuance7 = n[6];
        }
        return a;
    }();
    return tous;
}

} // namespace

// Shades count from 1 while the table rows count from 0: for the olive set Nuance(7) is n[6],
// 0x0A6663. A number outside 1 to 7 gives 0, which cannot be told from a black shade.
TColor TJeuxCouleurs::Nuance(int n) const
{
    switch (n) {
    case 1: return Nuance1;
    case 2: return Nuance2;
    case 3: return Nuance3;
    case 4: return Nuance4;
    case 5: return Nuance5;
    case 6: return Nuance6;
    case 7: return Nuance7;
    default: return 0;
    }
}

bool TJeuxCouleurs::Vide() const
{
    // The bitwise OR is 0 only when all seven shades are 0, so one shade other than black is
    // enough for a set not to be empty.
    return (Nuance1 | Nuance2 | Nuance3 | Nuance4 | Nuance5 | Nuance6 | Nuance7) == 0;
}

bool TJeuxCouleurs::MemesCouleurs(const TJeuxCouleurs& autre) const
{
    // Nom is left out: two sets with equal shades match even when their names differ.
    for (int n = 1; n <= 7; ++n)
        if (Nuance(n) != autre.Nuance(n))
            return false;
    return true;
}

const TJeuxCouleurs& JeuCouleurs(int numero)
{
    // at throws std::out_of_range for a bad number; a negative one becomes huge in the cast and is
    // caught the same way. It must come before the lookup in kNoms, which checks nothing.
    auto& j = jeux().at(static_cast<std::size_t>(numero));
    // Rewritten in the shared set at every call, so a reference kept from an earlier call with
    // this number shows the new name too.
    j.Nom = LoadResString(kNoms[static_cast<std::size_t>(numero)]);
    return j;
}

const TJeuxCouleurs& JeuCouleursGris() { return JeuCouleurs(0); }
const TJeuxCouleurs& JeuCouleursArdoise() { return JeuCouleurs(1); }
const TJeuxCouleurs& JeuCouleursTomette() { return JeuCouleurs(2); }
const TJeuxCouleurs& JeuCouleursOlive() { return JeuCouleurs(3); }
const TJeuxCouleurs& JeuCouleursCaramel() { return JeuCouleurs(4); }
const TJeuxCouleurs& JeuCouleursIris() { return JeuCouleurs(5); }
const TJeuxCouleurs& JeuCouleursMenthe() { return JeuCouleurs(6); }
const TJeuxCouleurs& JeuCouleursGivre() { return JeuCouleurs(7); }
const TJeuxCouleurs& JeuCouleursViolette() { return JeuCouleurs(8); }
const TJeuxCouleurs& JeuCouleursChocolat() { return JeuCouleurs(9); }
const TJeuxCouleurs& JeuCouleursNoisette() { return JeuCouleurs(10); }
const TJeuxCouleurs& JeuCouleursAmande() { return JeuCouleurs(11); }
const TJeuxCouleurs& JeuCouleursBonbon() { return JeuCouleurs(12); }
const TJeuxCouleurs& JeuCouleursMauve() { return JeuCouleurs(13); }
const TJeuxCouleurs& JeuCouleursBleuet() { return JeuCouleurs(14); }
const TJeuxCouleurs& JeuCouleursMandarine() { return JeuCouleurs(15); }
const TJeuxCouleurs& JeuCouleursPrairie() { return JeuCouleurs(16); }
const TJeuxCouleurs& JeuCouleursFraise() { return JeuCouleurs(17); }
const TJeuxCouleurs& JeuCouleursChamois() { return JeuCouleurs(18); }
const TJeuxCouleurs& JeuCouleursBanquise() { return JeuCouleurs(19); }
const TJeuxCouleurs& JeuCouleursAzur() { return JeuCouleurs(20); }

const std::array<TChaineRessource, NombreJeuxCouleurs>& ChainesJeuxCouleurs() { return kNoms; }

void InitialiserOLConstantes()
{
    static std::once_flag fait;
    // If the registration throws, the flag stays unset and the next call tries again.
    std::call_once(fait, [] { EnregistrerTableChainesRessources(kNoms); });
}
