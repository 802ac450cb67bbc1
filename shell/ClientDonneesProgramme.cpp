// The data client and the SOAP processing as the program's components use
// them. Neither is part of the program yet: the start-up then stops with
// "un module du programme n'a pas pu être cr\xE9\xE9".
#include "shell/ComposantsServiceWeb.h"

#include "webservice/RequeteHttp.h"

std::unique_ptr<ITraitementSvcW> CreerTraitementSvcW() { return nullptr; }
std::unique_ptr<IClientDonneesNet> CreerClientDonneesProgramme() { return nullptr; }
void LierClientDonneesProgramme(TFicheNetClient&, IClientDonneesNet&) {}
