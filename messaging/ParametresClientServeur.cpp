/*
 * Keeps the protocol settings in one process-wide record, filled from the settings store on first
 * use and again on each Recharger. The delay getters pass their value through delaiEnCours, which
 * can substitute the limit of the step currently awaited. DelaiRequete adds a one-time limit for a
 * single request code and otherwise falls back on the synchronous limit.
 */
#include "messaging/ParametresClientServeur.h"

#include "platform/SettingsStore.h"
#include "runtime/VCLRegis.h"

#include <cstdlib>

namespace ParametresClientServeur {
namespace {

struct Valeurs {
    std::string phrase;
    std::string cleDefaut;
    std::string cleLogin;
    std::int32_t delai = 0;
    std::int32_t delaiStream = 0;
    std::int32_t delaiConnexion = 0;
    // The step with a limit of its own, that limit (0: none), and whether
    // the step's first wait, the one it concerns, has ended.
    std::string etape;
    std::int32_t delaiEtape = 0;
    bool etapeFaite = false;
    // The same for the first wait of one request (its code, 0: none).
    std::uint32_t requete = 0;
    std::int32_t delaiRequete = 0;
    bool requeteFaite = false;
    bool lues = false;
};

Valeurs& valeurs()
{
    static Valeurs v;
    return v;
}

// "@palukenè52#" in Windows-1252.
const char PHRASE_DEFAUT[] = "@paluken\xE8" "52#";

std::string lireTexte(const char* nom, const std::string& defaut)
{
    // The machine scope wins; an empty text there counts as missing and lets the user scope
    // answer.
    for (auto portee : {platform::SettingsScope::Machine, platform::SettingsScope::User}) {
        std::string v;
        if (platform::SettingsStore::readString(portee, CLE_REGISTRE, nom, v) == platform::SettingsStatus::Ok &&
            !v.empty())
            return v;
    }
    return defaut;
}

std::int32_t lireDelai(const char* nom, std::int32_t defaut)
{
    TRegistre registre;
    for (auto portee : {platform::SettingsScope::Machine, platform::SettingsScope::User}) {
        std::int32_t v = 0;
        if (registre.LireDelaiCle(portee, CLE_REGISTRE, v, nom))
            return v;
    }
    return defaut;
}

const Valeurs& lues()
{
    Valeurs& v = valeurs();
    // Recharger fills the same static record that v refers to, so v is up to date on return.
    if (!v.lues)
        Recharger();
    return v;
}

// The step awaited now, as the module that follows the connection named it.
std::string& etapeAttendue()
{
    static std::string e;
    return e;
}

// The limit of the step awaited now: its own when it has one, else `delai`.
std::int32_t delaiEnCours(std::int32_t delai)
{
    const Valeurs& v = lues();
    // With Etape "login (0x40001)" and DelaiEtape 500, DelaiConnexion() gives 500 while exactly
    // that text is awaited, and its usual value before and after.
    return v.delaiEtape > 0 && !v.etapeFaite && !v.etape.empty() && etapeAttendue() == v.etape ? v.delaiEtape
                                                                                                 : delai;
}

} // namespace

void Recharger()
{
    Valeurs& v = valeurs();
    v.phrase = lireTexte("PhraseSansMotDePasse", PHRASE_DEFAUT);
    v.cleDefaut = lireTexte("CleCodageDefaut", "5718");
    v.cleLogin = lireTexte("CleCodageLogin", "9163");
    v.delai = lireDelai("DelaiRequeteSynchrone", 300000);
    v.delaiStream = lireDelai("DelaiStream", 300000);
    v.delaiConnexion = lireDelai("DelaiConnexion", 60000);
    v.etape = lireTexte("Etape", std::string());
    v.delaiEtape = lireDelai("DelaiEtape", 0);
    // Reloading makes both one-time limits available again; the step awaited at that moment is
    // kept.
    v.etapeFaite = false;
    // Base 0 accepts C notation: "0x10" gives 16 and "010" gives 8, while a text that is not a
    // number gives 0, meaning no request.
    v.requete = static_cast<std::uint32_t>(std::strtoul(lireTexte("Requete", "0").c_str(), nullptr, 0));
    v.delaiRequete = lireDelai("DelaiRequete", 0);
    v.requeteFaite = false;
    v.lues = true;
}

const std::string& PhraseSansMotDePasse() { return lues().phrase; }
const std::string& CleCodageDefaut() { return lues().cleDefaut; }
const std::string& CleCodageLogin() { return lues().cleLogin; }
std::int32_t DelaiRequeteSynchrone() { return delaiEnCours(lues().delai); }
std::int32_t DelaiStream() { return delaiEnCours(lues().delaiStream); }
std::int32_t DelaiConnexion() { return delaiEnCours(lues().delaiConnexion); }

std::int32_t DelaiRequete(std::uint32_t code)
{
    lues();
    Valeurs& v = valeurs();
    if (v.delaiRequete > 0 && v.requete != 0 && v.requete == code && !v.requeteFaite) {
        // Spent when the limit is handed out, not when the wait ends, so call this once per wait:
        // a second call with the same code already gets the ordinary limit.
        v.requeteFaite = true;
        return v.delaiRequete;
    }
    return DelaiRequeteSynchrone();
}

std::int32_t DefinirEtapeAttendue(const std::string& etape)
{
    Valeurs& v = valeurs();
    // The step's wait counts as ended once another name, or the empty one, replaces it; naming the
    // same step again keeps its limit running.
    if (v.lues && !v.etape.empty() && etapeAttendue() == v.etape && etape != v.etape)
        v.etapeFaite = true;
    etapeAttendue() = etape;
    return etape.empty() ? 0 : delaiEnCours(0);
}

void DefinirDelaiRequeteSynchrone(std::int32_t millisecondes)
{
    // Loading must come first: otherwise the next getter would trigger Recharger and overwrite the
    // value set here.
    lues();
    valeurs().delai = millisecondes < 0 ? 0 : millisecondes;
}

} // namespace ParametresClientServeur
