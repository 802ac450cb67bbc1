/*
 * Reads and writes the connection settings under a subkey of the registry root, and converts the
 * save moment to and from text. Loading parses the moment of each copy first, because comparing
 * the two decides which copy the later reads prefer. Both directions hold a RacineTemporaire, so
 * the caller finds its root unchanged afterwards.
 */
#include "shell/ParametresConnexion.h"

#include "runtime/VCLRegis.h"

#include <cstdio>

namespace {

const char* const CleConnexion = "\\Connexion";
const char* const ValeurDate = "Derniere Sauvegarde";
const char* const ValeurAdresse = "Adresse IP du Serveur";
const char* const ValeurPort = "Port TCP du Serveur";
const char* const ValeurMode = "Mode Connexion Serveur";
const char* const DateParDefaut = "5/2/2007 00:00:00";

// The destructor puts the root back on every way out, exceptions included; the object must
// therefore exist before the first read or write.
struct RacineTemporaire {
    TRegistre& r;
    std::string ancienne;
    explicit RacineTemporaire(TRegistre& registre) : r(registre), ancienne(registre.Racine)
    {
        r.Racine = ancienne + CleConnexion;
    }
    ~RacineTemporaire() { r.Racine = ancienne; }
};

bool moment(int a, int mo, int j, int h, int mi, int s, TDateTime& resultat)
{
    TDateTime d = 0;
    if (!TryEncodeDate(a, mo, j, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    // A TDateTime counts days, so the time becomes a fraction: 14:30:05 is 52205 s, about 0.604.
    resultat = d + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

} // namespace

TDateTime LireMomentSauvegarde(const std::string& texte)
{
    int a = 0, mo = 0, j = 0, h = 0, mi = 0, s = 0, n = 0;
    TDateTime resultat = 0;
    // %n is not counted in the result, hence 6. Comparing n with the length rejects trailing text:
    // "2026-12-12T14:30:05" must give 19.
    if (std::sscanf(texte.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &a, &mo, &j, &h, &mi, &s, &n) == 6
        && n == static_cast<int>(texte.size()) && moment(a, mo, j, h, mi, s, resultat))
        return resultat;
    char s1 = 0, s2 = 0;
    n = 0;
    h = mi = s = 0;
    const int lus = std::sscanf(texte.c_str(), "%2d%c%2d%c%4d%n", &j, &s1, &mo, &s2, &a, &n);
    if (lus != 5 || s1 != s2 || (s1 != '/' && s1 != '.' && s1 != '-'))
        return 0;
    // For "5/2/2007 00:00:00", n is 8 and the rest is " 00:00:00". An empty rest leaves the time
    // at midnight.
    std::string reste = texte.substr(static_cast<std::size_t>(n));
    if (!reste.empty()) {
        int m = 0;
        if (std::sscanf(reste.c_str(), " %2d:%2d:%2d%n", &h, &mi, &s, &m) != 3 || m != static_cast<int>(reste.size()))
            return 0;
    }
    return moment(a, mo, j, h, mi, s, resultat) ? resultat : 0;
}

std::string EcrireMomentSauvegarde(TDateTime moment)
{
    // "nn" is minutes, since "mm" means months; the quoted T is copied literally.
    return FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", moment);
}

void ChargerParametresConnexion(TRegistre& registres, TParametresConnexion& p)
{
    p.PortTcpServeur = PortServeurParDefaut;
    p.PortUdpServeur = PortServeurParDefaut;
    RacineTemporaire racine(registres);
    std::string texte;
    registres.LireChaineUtilisateur(ValeurDate, DateParDefaut, texte);
    const TDateTime dateUtilisateur = LireMomentSauvegarde(texte);
    registres.LireChaineMachine(ValeurDate, DateParDefaut, texte);
    const TDateTime dateMachine = LireMomentSauvegarde(texte);
    // Unreadable text counts as 0 and so loses to any later moment.
    const std::uint8_t precedence = dateUtilisateur > dateMachine ? 0 : 1;
    std::string valeur;
    registres.LireChaine(ValeurAdresse, p.AdresseIpServeur, valeur, precedence);
    p.AdresseIpServeur = valeur.substr(0, 255);
    registres.LireChaine(ValeurPort, p.PortTcpServeur, valeur, precedence);
    p.PortTcpServeur = valeur.substr(0, 255);
    // Only the low byte is kept: 258 would load as 2.
    p.ModeConnexion = static_cast<std::uint8_t>(registres.LireEntier(ValeurMode, 2, precedence) & 0xFF);
}

void EnregistrerParametresConnexion(TRegistre& registres, const TParametresConnexion& p)
{
    RacineTemporaire racine(registres);
    // One replacement of each settings file for the four values.
    registres.EcrireEnUneFois([&] {
        registres.EcrireChaine(ValeurDate, EcrireMomentSauvegarde(Now()));
        registres.EcrireChaine(ValeurAdresse, p.AdresseIpServeur);
        registres.EcrireChaine(ValeurPort, p.PortTcpServeur);
        registres.EcrireEntier(ValeurMode, p.ModeConnexion);
    });
}
