// The data client and the SOAP processing as the program's components use
// them. The data client is not part of the program yet: the start-up then stops with
// "un module du programme n'a pas pu être cr\xE9\xE9".
#include "shell/ComposantsServiceWeb.h"

#include "webservice/PortsSvcW.h"
#include "webservice/TraitementSvcW.h"

std::unique_ptr<ITraitementSvcW> CreerTraitementSvcW()
{
    return std::make_unique<TTraitementSvcW>(TableOperationsSvcW());
}
std::unique_ptr<IClientDonneesNet> CreerClientDonneesProgramme() { return nullptr; }
void LierClientDonneesProgramme(TFicheNetClient&, IClientDonneesNet&) {}
