/*
 * Writes a duration, counted in days, as a readable trace text and reads such a text back. The
 * writer puts the number first and the breakdown into units after it; the reader stops at the
 * first blank, so the breakdown never affects the value read. A text that cannot be read yields an
 * error object, returned and not thrown, whose class is registered by name at initialisation.
 */
#include "runtime/FormateurDuree.h"

#include "runtime/ChainesRessources.h"
#include "runtime/Duree.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"

#include <cmath>
#include <cstring>
#include <limits>

QZ_DEFINIR_CLASSE(TErreurChaineEnDuree, TErreur)

namespace {

std::string texteMessage(const std::string& texte, const std::string& detail)
{
    std::string m = Format(LoadResString(RS_ErreurChaineEnDuree_S), {texte});
    if (!detail.empty())
        m += " " + detail;
    return m;
}

// General text with "." as decimal separator.
std::string texteNombre(double v)
{
    // FloatToStr may give a decimal comma, which ChaineEnDuree refuses; the point keeps the text
    // readable by it.
    std::string t = FloatToStr(v);
    for (char& c : t)
        if (c == ',')
            c = '.';
    return t;
}

} // namespace

TErreurChaineEnDuree::TErreurChaineEnDuree(const std::string& texte, const std::string& detail)
    : TErreur(TErreurChaineEnDuree::Classe(), texteMessage(texte, detail))
{
}

std::string TFormateurDureePourDebogage::DureeEnChaine(double duree)
{
    // NaN must be caught before the comparisons below, since it has no order relative to 0.
    if (std::isnan(duree))
        return "NAN";
    if (std::isinf(duree))
        return DureeSuperieure(duree, 0) ? "+ infini" : "- infini";
    if (DureeEgale(duree, 0))
        return "0";
    std::string r = texteNombre(duree) + " soit";
    double v = duree;
    if (v < 0) {
        r += "- ";
        v = -v;
    }
    static const struct {
        int facteur;
        const char* singulier;
        const char* pluriel;
    } unites[] = {{1, "jour", "jours"},
                  {24, "heure", "heures"},
                  {60, "minute", "minutes"},
                  {60, "seconde", "secondes"},
                  {1000, "milli-seconde", "milli-secondes"}};
    for (const auto& u : unites) {
        // Each factor turns the fraction left by the previous unit into the next one: 1.5 gives 1
        // day, then 0.5 * 24 = 12 hours, then nothing. Units that come to 0 are left out, and what
        // remains below a millisecond is dropped.
        v = static_cast<double>(static_cast<long double>(v) * u.facteur);
        const double n = std::trunc(v);
        if (n == 1)
            r += std::string(" 1 ") + u.singulier;
        else if (n != 0)
            r += " " + FloatToStr(n) + " " + u.pluriel;
        v -= n;
    }
    return r;
}

TErreurChaineEnDuree* TFormateurDureePourDebogage::ChaineEnDuree(const std::string& texte, double& duree)
{
    if (texte == "NAN") {
        // Copied as bits to obtain exactly this quiet NaN, sign bit included.
        uint64_t bits = 0xFFF8000000000000ull;
        std::memcpy(&duree, &bits, sizeof duree);
        return nullptr;
    }
    if (texte == "+ infini") {
        duree = std::numeric_limits<double>::infinity();
        return nullptr;
    }
    if (texte == "- infini") {
        duree = -std::numeric_limits<double>::infinity();
        return nullptr;
    }
    // Without a blank, find gives npos and the whole text is taken. A text that is empty or starts
    // with a blank gives an empty number, refused below.
    const std::string nombre = texte.substr(0, texte.find(' '));
    double v = 0;
    bool lisible = !nombre.empty() && nombre.find(',') == std::string::npos;
    // The filter admits decimal notation alone, so spellings such as "inf" or "nan" never reach
    // TryStrToFloat.
    for (char c : nombre)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            lisible = false;
    // The finite test refuses a number too large for a double; duree is assigned only once every
    // test has passed.
    if (lisible && TryStrToFloat(nombre, v) && std::isfinite(v)) {
        duree = v;
        return nullptr;
    }
    duree = std::numeric_limits<double>::quiet_NaN();
    return new TErreurChaineEnDuree(texte, "");
}

void InitialiserFormateurDuree()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TErreurChaineEnDuree::Classe());
}
