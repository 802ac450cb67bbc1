// TServiceControlManager: installs, removes, lists and queries the
// program's services, as systemd units ("<name>.service" in the unit
// folder of platform/Systemd.h) managed through systemctl. The program's
// services are the units whose Description begins with "Ostral -".
//
// Every operation reports failure by its result only (False, or state 0).
// Texts are Windows-1252 (the unit files hold UTF-8). Main thread only.
#pragma once

#include "runtime/ChainesRessources.h"
#include "runtime/ServiceNTOstral.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TServiceControlManager {
public:
    // systemd can be driven (systemctl runs, the unit folder exists);
    // tested once, then answered from memory until Reinitialiser.
    static bool ServicesDisponibles();
    static void Reinitialiser();

    // Writes and enables the unit of `w`: Description "Ostral - <label>",
    // ExecStart with the quoted executable path, the parameters and
    // "-svc", the unprivileged User, the secret (if any) as a credential
    // file readable by root only. Refused (False) when systemd cannot be
    // driven, when `w` runs as the service, when the unit exists, or when a
    // text would break the unit file (line breaks, an unusable name).
    static bool Installer(const TServiceNTOstral& w);
    // The unit file Installer writes for `w` (UTF-8), the program being
    // `executable` (Windows-1252).
    static std::string TexteUnite(const TServiceNTOstral& w, const std::string& executable);
    static bool Desinstaller(const TServiceNTOstral& w);
    // Disables the unit and removes its file and credential. True when the
    // unit was there and is removed.
    static bool SupprimerService(const std::string& nom);
    // 1 stopped, 2 start pending, 3 stop pending, 4 running (the service
    // manager's states); 0 when unavailable or unknown.
    static uint32_t EtatService(const std::string& nom);
    // Appends the program's services (names and display names) whose
    // display name contains `texte` (exact case; empty: any) and, when
    // `executable` is given, whose command begins with that path (case
    // ignored, quoted or not). True when anything was appended.
    static bool ListerServices(std::vector<std::string>& noms, std::vector<std::string>& libelles,
                               const std::string& texte, const std::string& executable);
    static bool ServiceInstalle(const std::string& texte, const std::string& executable);
    // Removes every listed service, then shows one line per service (its
    // state read DelaiEtatMs after the removal) through the application
    // object's AfficherMessage, or the message service without one.
    // Always False.
    static bool SupprimerServices(const std::string& texte);

    // The unit file and the credential file of a service (UTF-8 paths).
    static std::string FichierUnite(const std::string& nom);
    static std::string FichierCredentiel(const std::string& nom);

    static int DelaiEtatMs;
    // The running program's full path (Windows-1252).
    static std::string CheminExecutable();
};

extern const TChaineRessource ServiceControlManager_RS_CommandeMenuCreerServiceNT;
extern const TChaineRessource ServiceControlManager_RS_CommandeMenuSupprimerServiceNT;
extern const TChaineRessource ServiceControlManager_RS_CommandeMenuSupprimerServicesNT_S;
extern const TChaineRessource ServiceControlManager_RS_CreationServiceNTImpossibleTitre;
extern const TChaineRessource ServiceControlManager_RS_CreationServiceNTTermineeTitre;
extern const TChaineRessource ServiceControlManager_RS_SuppressionServiceNTImpossibleTitre;
extern const TChaineRessource ServiceControlManager_RS_SuppressionServiceNTTermineeTitre;
extern const TChaineRessource ServiceControlManager_RS_ServiceNTDesinstalle_S;
extern const TChaineRessource ServiceControlManager_RS_ServiceNTInstalle_S;
extern const TChaineRessource ServiceControlManager_RS_ErreurDesinstallationServiceNTImpossibleLanceEnService_S;
extern const TChaineRessource ServiceControlManager_RS_ErreurServicesNTIndisponibles;
extern const TChaineRessource ServiceControlManager_RS_NTServiceEstSupprime;
extern const TChaineRessource ServiceControlManager_RS_NTServiceEstArrete;
extern const TChaineRessource ServiceControlManager_RS_NTServiceDemarre;
extern const TChaineRessource ServiceControlManager_RS_NTServiceSArrete;
extern const TChaineRessource ServiceControlManager_RS_NTServiceEstDemarre;
extern const TChaineRessource ServiceControlManager_RS_NTServiceReDemarre;
extern const TChaineRessource ServiceControlManager_RS_NTServiceVaEtreSuspendu;
extern const TChaineRessource ServiceControlManager_RS_NTServiceEstSuspendu;

// The resource strings of the text and service units of the runtime
// (code pages, entities, service manager), for the localisation layer's
// table: call once at start-up.
void EnregistrerChainesRessourcesTextesEtServices();
