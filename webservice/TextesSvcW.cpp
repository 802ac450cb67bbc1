#include "webservice/TextesSvcW.h"

#include "dataclient/TraductionCles.h"

#include <array>
#include <utility>

namespace {

// The program's own texts (Windows-1252).
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> TextesIntegres{{
    {"EcrSvcWPrincipalErreur401", "Authentification requise : identifiez-vous avec le code et le mot de passe "
                                  "d'un utilisateur du serveur de donn\xE9" "es."},
    {"EcrSvcWPrincipalErreur403", "Acc\xE8s refus\xE9 : code utilisateur ou mot de passe incorrect."},
    {"EcrSvcWPrincipalErreur413_D", "La requ\xEAte d\xE9passe la taille autoris\xE9" "e (%d Ko)."},
    {"EcrSvcWPrincipalErreur500", "Le service web n'est connect\xE9 \xE0 aucun serveur de donn\xE9" "es."},
    {"EcrSvcWPrincipalErreur501", "Requ\xEAte non prise en charge : l'en-t\xEAte SOAPAction est absent."},
    {"EcrSvcWPrincipalErreur411", "La longueur du message (en-t\xEAte Content-Length) est obligatoire."},
    {"SupRessourceSuppressionImpossibleDroitUtilisateur",
     "Vous n'avez pas les droits n\xE9" "cessaires pour effectuer cette op\xE9ration."},
}};

} // namespace

std::string TexteCleSvcW(std::string_view cle)
{
    for (const auto& [nom, texte] : TextesIntegres)
        if (nom == cle)
            return TraduireCle(cle, texte);
    return TraduireCle(cle);
}
