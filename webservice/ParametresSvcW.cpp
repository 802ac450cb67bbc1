/*
 * Loads and stores the web-service settings through a TRegistre, and checks the numbers and
 * address shown when they are edited. Lire and Ecrire use the same value names, so a name changed
 * in one must change in the other or the setting falls back to its default. The Valider functions
 * share one text parser and test the range in 64 bits before narrowing to int32_t.
 */
#include "webservice/ParametresSvcW.h"

#include "platform/HttpServer.h"
#include "runtime/VCLRegis.h"

#include <charconv>

namespace {

// std::from_chars takes neither leading blanks nor a plus sign, so both are skipped first: " +80 "
// gives 80. A text of spaces alone is refused. `valeur` may be written even when the result is
// false ("80x" stores 80), so callers pass a local variable.
bool LireEntierTexte(const std::string& texte, int64_t& valeur)
{
    std::size_t debut = 0, fin = texte.size();
    while (debut < fin && texte[debut] == ' ')
        ++debut;
    while (fin > debut && texte[fin - 1] == ' ')
        --fin;
    if (debut == fin)
        return false;
    const char* premier = texte.data() + debut;
    if (*premier == '+')
        ++premier;
    const auto [fin_lue, erreur] = std::from_chars(premier, texte.data() + fin, valeur);
    // Success needs the whole text consumed: for "80x" the parse stops at the x, short of the end,
    // and is refused. A number too large for int64_t comes back as an error code.
    return erreur == std::errc() && fin_lue == texte.data() + fin;
}

// An out-of-range value is replaced by the default, not clamped: 70000 stored for PortIp gives
// 8080, not 65535.
int32_t EntierBorne(TRegistre& registre, const char* nom, int32_t defaut, int64_t minimum, int64_t maximum)
{
    const int32_t valeur = registre.LireEntierUtilisateur(nom, defaut);
    return (valeur < minimum || valeur > maximum) ? defaut : valeur;
}

} // namespace

void TParametresSvcW::Lire(TRegistre& registre)
{
    // A fresh object supplies the defaults from the field initialisers, so reading again never
    // falls back on values this object held before.
    const TParametresSvcW defauts;
    PortIp = EntierBorne(registre, "PortIp", defauts.PortIp, 0, 65535);
    RPCLiteral = registre.LireEntierUtilisateur("RPCLiteral", defauts.RPCLiteral ? 1 : 0) != 0;
    TailleLimite = EntierBorne(registre, "TailleLimite", defauts.TailleLimite, 1, INT32_MAX);
    AppliquerTailleLimite = registre.LireEntierUtilisateur("AppliquerTailleLimite", defauts.AppliquerTailleLimite) != 0;
    DiffererTraitementSoap = registre.LireEntierUtilisateur("DiffererTraitementSoap", defauts.DiffererTraitementSoap) != 0;
    DiffererErreur401 = registre.LireEntierUtilisateur("DiffererErreur401", defauts.DiffererErreur401) != 0;
    UniquementTypesSimples = registre.LireEntierUtilisateur("UniquementTypesSimples", defauts.UniquementTypesSimples) != 0;
    registre.LireChaineUtilisateur("AdresseIp", defauts.AdresseIp, AdresseIp);
    if (AdresseIp.empty())
        AdresseIp = defauts.AdresseIp;
    TailleMaximale = EntierBorne(registre, "TailleMaximale", defauts.TailleMaximale, 1, INT32_MAX);
    ConnexionsMaximum = EntierBorne(registre, "ConnexionsMaximum", defauts.ConnexionsMaximum, 1, INT32_MAX);
    DelaiLectureMs = registre.LireDelaiUtilisateur("DelaiLectureMs", defauts.DelaiLectureMs);
    DelaiEnteteMs = registre.LireDelaiUtilisateur("DelaiEnteteMs", defauts.DelaiEnteteMs, DelaiEnteteMaximumMs);
    DelaiArretMs = registre.LireDelaiUtilisateur("DelaiArretMs", defauts.DelaiArretMs, DelaiArretMaximumMs);
}

// Fields are written without a range check; a bad one, such as a TailleLimite of 0, is only
// replaced by its default at the next Lire.
void TParametresSvcW::Ecrire(TRegistre& registre) const
{
    // One replacement of the settings file for the whole set.
    registre.EcrireEnUneFois([&] {
        registre.EcrireEntierUtilisateur("PortIp", PortIp);
        registre.EcrireEntierUtilisateur("RPCLiteral", RPCLiteral ? 1 : 0);
        registre.EcrireEntierUtilisateur("AppliquerTailleLimite", AppliquerTailleLimite ? 1 : 0);
        registre.EcrireEntierUtilisateur("TailleLimite", TailleLimite);
        registre.EcrireEntierUtilisateur("DiffererTraitementSoap", DiffererTraitementSoap ? 1 : 0);
        registre.EcrireEntierUtilisateur("DiffererErreur401", DiffererErreur401 ? 1 : 0);
        registre.EcrireEntierUtilisateur("UniquementTypesSimples", UniquementTypesSimples ? 1 : 0);
        registre.EcrireChaineUtilisateur("AdresseIp", AdresseIp);
        registre.EcrireEntierUtilisateur("TailleMaximale", TailleMaximale);
        registre.EcrireEntierUtilisateur("ConnexionsMaximum", ConnexionsMaximum);
        registre.EcrireEntierUtilisateur("DelaiLectureMs", DelaiLectureMs);
        registre.EcrireEntierUtilisateur("DelaiEnteteMs", DelaiEnteteMs);
        registre.EcrireEntierUtilisateur("DelaiArretMs", DelaiArretMs);
    });
}

bool ValiderPortIp(const std::string& texte, int32_t& valeur)
{
    // Parsed into a local so that `valeur` keeps its old content on refusal: "65536" parses but
    // fails the range test, while "0" is accepted.
    int64_t lu = 0;
    if (!LireEntierTexte(texte, lu) || lu < 0 || lu > 65535)
        return false;
    valeur = static_cast<int32_t>(lu);
    return true;
}

bool ValiderTailleLimite(const std::string& texte, int32_t& valeur)
{
    // The wide type lets "2147483648" be seen as too large and refused instead of wrapping to a
    // negative limit. Unlike the port, 0 is refused here.
    int64_t lu = 0;
    if (!LireEntierTexte(texte, lu) || lu <= 0 || lu > INT32_MAX)
        return false;
    valeur = static_cast<int32_t>(lu);
    return true;
}

bool CaractereSaisieNombre(char c)
{
    return (c >= '0' && c <= '9') || c == '\b';
}

std::string UrlDocumentWsdl(const std::string& adresseEcoute, int32_t port)
{
    // Wildcards are recognised by exact spelling only; any other text goes into the URL as the
    // address. `port` must already lie in 0..65535, because the cast below would turn 65536 into
    // 0.
    const bool toutes = adresseEcoute.empty() || adresseEcoute == "0.0.0.0" || adresseEcoute == "::";
    return "http://" + platform::urlAuthority(toutes ? platform::firstLocalAddress() : adresseEcoute,
                                              static_cast<std::uint16_t>(port));
}
