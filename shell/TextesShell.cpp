/*
 * Finds a text in three steps: the language module through TraduireCleTexte, then the French table
 * built in here, then the key itself. The table's accented letters are single Windows-1252 bytes
 * ("\xE9" is é), so its texts are not valid UTF-8 as they stand. Some hold %s marks, which are
 * returned unfilled for the caller to replace in their order.
 */
#include "shell/TextesShell.h"

#include "localisation/Traduction.h"

#include <map>

namespace {

// The map is made at the first call and only read afterwards. Its keys and texts are views of
// string literals, which last as long as the program; an entry made from a temporary string would
// dangle.
const std::map<std::string_view, std::string_view>& textesParDefaut()
{
    // A hex escape swallows every hex digit that follows it, so a literal is cut where the next
    // letter is a to f: "refus\xE9" "e" gives é then e, while "\xE9e" would be read as one number
    // too large for a char. In "r\xE9seau" the s ends the escape by itself.
    static const std::map<std::string_view, std::string_view> t = {
        {"VclCommTcpErreurReseauFormat", "%s (serveur %s)."},
        {"VclCommTcpErreurConnexion", "Connexion au serveur impossible"},
        {"VclCommTcpErreurGenerale", "Erreur r\xE9seau"},
        {"VclCommTcpErreurEnvoi", "Erreur d'envoi"},
        {"VclCommTcpErreurLecture", "Erreur de lecture"},
        {"VclCommTcpErreurFermetureConnexion", "Erreur \xE0 la fermeture de la connexion"},
        {"VclCommTcpErreurAcceptationConnexion", "Erreur \xE0 l'acceptation de la connexion"},
        {"VclCommTcpErreurInconnue", "Erreur r\xE9seau inconnue"},
        {"VclCommTcpVerifierParametresReseau", "V\xE9rifiez les param\xE8tres r\xE9seau."},
        {"VclCommIpMessageDuServeur", "Message du serveur"},
        {"EcrNetClientVerifierParametresConnexion", "Le serveur ne publie aucun planning : v\xE9rifiez les param\xE8tres de connexion."},
        {"EcrNetClientParametresConnexionIncorrects", "Param\xE8tres de connexion incorrects"},
        {"EcrNetClientVersionServeurIncompatibleFormat", "La version du serveur n'est pas compatible (attendue : %s ; programme : %s)."},
        {"EcrNetClientConnexionImpossibleTitre", "Connexion impossible"},
        {"EcrNetClientLoginDejaLogue", "Cet utilisateur est d\xE9j\xE0 connect\xE9."},
        {"QzServeurPrincipalNouveauLoginIncorrect", "Code utilisateur ou mot de passe incorrect."},
        {"EcrNetClientAccesBaseImpossible", "Acc\xE8s \xE0 la base impossible"},
        {"EcrNetClientServiceLoginIncorrect", "Les identifiants du service sont refus\xE9s par le serveur."},
        {"EcrLicencesGroupeInconnu1", "L'utilisateur %s n'a pas de profil pour le planning %s."},
        {"EcrLicencesGroupeInconnu2", "Demandez \xE0 l'administrateur de l'affecter \xE0 ce planning."},
        {"EcrLicencesConnexionInternetInterdite", "Connexion par Internet interdite."},
        {"EcrLicencesConnexionRefusee", "Connexion refus\xE9" "e par le serveur."},
        {"EcrNetClientConnexionInterrompue", "La connexion a \xE9t\xE9 interrompue par le serveur."},
        {"EcrNetClientAdresseIpNonAutoriseeSurServeur", "L'adresse de ce poste n'est pas autoris\xE9" "e sur le serveur."},
        {"EcrNetClientAdresseIpNonAutoriseeSurServeurTitre", "Adresse non autoris\xE9" "e"},
        {"EcrNetClientBlacklistageSurServeur", "Le serveur refuse temporairement l'adresse de ce poste."},
        {"EcrNetClientBlacklistageSurServeurTitre", "Adresse refus\xE9" "e temporairement"},
        {"EcrNetClientAdresseIpNonAutoriseeFormat", "L'adresse de ce poste n'est pas autoris\xE9" "e par %s."},
        {"EcrNetClientAdresseIpNonAutoriseeLeRelais", "le relais"},
        {"EcranSupLectureDeLaBase", "Lecture de la base"},
        {"SupFichierChargementEnCours", "Chargement en cours"},
        {"ApplicationServiceWebServiceDescription", "Publication d'un planning en service web"},
    };
    return t;
}

} // namespace

std::string TexteCle(std::string_view cle)
{
    std::string texte = TraduireCleTexte(cle);
    // An empty answer counts as no translation, so a text with a default here cannot be blanked by
    // the module.
    if (!texte.empty())
        return texte;
    const auto& t = textesParDefaut();
    const auto it = t.find(cle);
    // A key found nowhere comes back unchanged, which shows the missing key on screen instead of a
    // blank. The result is a copy, so it does not depend on the caller's view.
    return it == t.end() ? std::string(cle) : std::string(it->second);
}
