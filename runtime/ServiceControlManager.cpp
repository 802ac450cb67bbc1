/*
 * Turns a service description into a systemd unit file, and a credential file when there is a
 * secret, then has systemctl act on them. Both paths are derived from the service name, and no
 * list of services is kept in memory: listing reads the unit folder again and recognises the
 * program's own units by their Description. Installation writes the files, reloads systemd, then
 * enables the unit. Removal disables the unit while its file still exists, deletes the files, then
 * reloads. Availability is tested once and gates installation, removal, state queries and listing.
 */
#include "runtime/ServiceControlManager.h"

#include "platform/CodePage.h"
#include "platform/FileReplacement.h"
#include "platform/Systemd.h"
#include "runtime/ApplicationOstral.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/EntiteSgml.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// The constant's name and its text key come from the same token, so they cannot drift apart. The
// literals below are cut after some escapes because a hex escape takes every hex digit that
// follows: "\xE9er" would read E9E as one value, while "\xE9" "er" ends the escape at E9.
#define QZ_RS(nom, id, texte) const TChaineRessource ServiceControlManager_##nom{"ServiceControlManager_" #nom, id, texte};
QZ_RS(RS_CommandeMenuCreerServiceNT, 65410, "Cr\xE9" "er le service Windows associ\xE9")
QZ_RS(RS_CommandeMenuSupprimerServiceNT, 65411, "Supprimer le service Windows associ\xE9")
QZ_RS(RS_CommandeMenuSupprimerServicesNT_S, 65412, "Supprimer tous les services Windows %s")
QZ_RS(RS_CreationServiceNTImpossibleTitre, 65413, "Cr\xE9" "ation du service Windows impossible")
QZ_RS(RS_CreationServiceNTTermineeTitre, 65414, "Cr\xE9" "ation du service Windows termin\xE9" "e")
QZ_RS(RS_SuppressionServiceNTImpossibleTitre, 65415, "Suppression de services Windows impossible")
QZ_RS(RS_SuppressionServiceNTTermineeTitre, 65416, "Suppression de services Windows termin\xE9" "e")
QZ_RS(RS_ServiceNTDesinstalle_S, 65417,
      "Au prochain d\xE9marrage de l'ordinateur %s ne sera plus ex\xE9" "cut\xE9 comme un service Windows.")
QZ_RS(RS_ServiceNTInstalle_S, 65418,
      "Au prochain d\xE9marrage de l'ordinateur %s sera ex\xE9" "cut\xE9 comme un service Windows.")
QZ_RS(RS_ErreurDesinstallationServiceNTImpossibleLanceEnService_S, 65419,
      "Cette commande n\xE9" "cessite que %0:s ne soit pas d\xE9marr\xE9 en tant que service Windows. Lancez %0:s "
      "\xE0 partir du menu D\xE9marrer > Programmes > ... et r\xE9" "activez la commande.")
QZ_RS(RS_ErreurServicesNTIndisponibles, 65420, "Veuillez renouveler l'op\xE9ration plus tard.")
QZ_RS(RS_NTServiceEstSupprime, 65421,
      "Le service %s a \xE9t\xE9 supprim\xE9, il n'est plus enregistr\xE9 comme service Windows ...")
QZ_RS(RS_NTServiceEstArrete, 65422,
      "Le service %s est arr\xEAt\xE9, vous devez fermer le gestionnaire des services Windows et recommencer "
      "l'op\xE9ration ou red\xE9marrer Windows.")
QZ_RS(RS_NTServiceDemarre, 65423, "Le service %s est en cours de d\xE9marrage ...")
QZ_RS(RS_NTServiceSArrete, 65424, "Le service %s est en cours d'arr\xEAt ...")
QZ_RS(RS_NTServiceEstDemarre, 65425, "Le service %s est lanc\xE9 ...")
QZ_RS(RS_NTServiceReDemarre, 65426, "Le service %s est en cours de red\xE9marrage ...")
QZ_RS(RS_NTServiceVaEtreSuspendu, 65427, "Le service %s va \xEAtre suspendu ...")
QZ_RS(RS_NTServiceEstSuspendu, 65428, "Le service %s est suspendu ...")
#undef QZ_RS

void EnregistrerChainesRessourcesTextesEtServices()
{
    // Four strings come from the other units and nineteen from the list above, hence 23. A further
    // entry does not compile until the size is raised. The copies are made at the first call, not
    // during static initialisation.
    static const std::array<TChaineRessource, 23> table = {
        ChaineUnicode_RS_PageDeCodeInconnue_D,
        EntiteSgml_RS_EntiteNonTerminee_SD,
        EntiteSgml_RS_EntiteHorsBorne_SSD,
        EntiteSgml_RS_EntiteInconnue_S,
        ServiceControlManager_RS_CommandeMenuCreerServiceNT,
        ServiceControlManager_RS_CommandeMenuSupprimerServiceNT,
        ServiceControlManager_RS_CommandeMenuSupprimerServicesNT_S,
        ServiceControlManager_RS_CreationServiceNTImpossibleTitre,
        ServiceControlManager_RS_CreationServiceNTTermineeTitre,
        ServiceControlManager_RS_SuppressionServiceNTImpossibleTitre,
        ServiceControlManager_RS_SuppressionServiceNTTermineeTitre,
        ServiceControlManager_RS_ServiceNTDesinstalle_S,
        ServiceControlManager_RS_ServiceNTInstalle_S,
        ServiceControlManager_RS_ErreurDesinstallationServiceNTImpossibleLanceEnService_S,
        ServiceControlManager_RS_ErreurServicesNTIndisponibles,
        ServiceControlManager_RS_NTServiceEstSupprime,
        ServiceControlManager_RS_NTServiceEstArrete,
        ServiceControlManager_RS_NTServiceDemarre,
        ServiceControlManager_RS_NTServiceSArrete,
        ServiceControlManager_RS_NTServiceEstDemarre,
        ServiceControlManager_RS_NTServiceReDemarre,
        ServiceControlManager_RS_NTServiceVaEtreSuspendu,
        ServiceControlManager_RS_NTServiceEstSuspendu,
    };
    EnregistrerTableChainesRessources(table);
}

// SupprimerServices waits this long for each service, one after another: with 1000 ms, removing
// five services blocks the caller for at least five seconds.
int TServiceControlManager::DelaiEtatMs = 1000;

namespace {

// Has to remain a prefix of the "Ostral - " that TexteUnite writes in Description, otherwise
// ListerServices no longer finds the units Installer creates.
constexpr const char* kPrefixe = "Ostral -";

// The third value separates "not tested yet" from a tested "no", so a negative answer is
// remembered as well.
enum class Disponibilite { Inconnue, Oui, Non };
Disponibilite disponibilite = Disponibilite::Inconnue;

// A unit name systemd accepts and that cannot be taken for an option or
// leave the unit folder.
bool nomValide(const std::string& nom)
{
    // Refusing a leading dot also rules out "." and "..", and the slash is missing from the
    // accepted set below. With at most 200 characters, the name plus ".service" makes 208, under
    // the usual Linux limit of 255 for a file name.
    if (nom.empty() || nom.size() > 200 || nom[0] == '-' || nom[0] == '.')
        return false;
    // Explicit ranges do not depend on the locale and refuse accented letters. An accepted name is
    // therefore plain ASCII, identical in Windows-1252 and UTF-8, which is why it goes into paths
    // and unit text without conversion.
    return std::all_of(nom.begin(), nom.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == '@' || c == ':';
    });
}

// A unit file holds one directive per line, so a line break inside a value would start another
// directive: the label "a\nUser=b" would add a User line.
bool sansSautDeLigne(const std::string& s)
{
    return s.find_first_of("\r\n", 0) == std::string::npos && s.find('\0') == std::string::npos;
}

// Does not check the name. Installer and SupprimerService call nomValide first, which matters
// because joining a path that starts with a slash would replace the folder instead of extending
// it.
fs::path fichierUnite(const std::string& nom)
{
    return fs::path(platform::systemdPaths().unitFolder) / (nom + ".service");
}

fs::path fichierCredentiel(const std::string& nom)
{
    return fs::path(platform::systemdPaths().credentialFolder) / (nom + ".login");
}

// systemd's specifiers and variables: "%" and "$" doubled.
std::string echapperSystemd(const std::string& utf8)
{
    // Example: "5%$x" becomes "5%%$$x", which systemd reads back as "5%$x" in a command line.
    std::string r;
    for (char c : utf8) {
        if (c == '%' || c == '$')
            r.push_back(c);
        r.push_back(c);
    }
    return r;
}

// For directives such as Description, where systemd expands "%" specifiers but no variables: a
// doubled "$" would stay visible there.
std::string doublerPourcents(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '%')
            r.push_back(c);
        r.push_back(c);
    }
    return r;
}

// Reverses doublerPourcents when a description is read back: "10%" is stored as "10%%" and
// returned as "10%".
std::string retirerPourcentsDoubles(const std::string& s)
{
    return StringReplaceAll(s, "%%", "%");
}

// Makes one ExecStart argument, so a path with spaces is not split. Quotes and backslashes get a
// backslash: /opt/a"b becomes "/opt/a\"b". The outer quotes are added outside the loop and so are
// not escaped themselves.
std::string guillemets(const std::string& utf8)
{
    std::string r = "\"";
    for (char c : echapperSystemd(utf8)) {
        if (c == '"' || c == '\\')
            r.push_back('\\');
        r.push_back(c);
    }
    return r + "\"";
}

struct Unite {
    std::string nom;         // 1252
    std::string libelle;     // 1252
    std::string commande;    // 1252, ExecStart as written
};

// Fills `u` from one file and returns whether a [Service] section was seen. The first non-empty
// Description and ExecStart win, so `u` must come in blank: text already in it would be kept.
bool lireUnite(const fs::path& fichier, Unite& u)
{
    std::ifstream f(fichier, std::ios::binary);
    if (!f)
        return false;
    std::string ligne;
    bool service = false;
    while (std::getline(f, ligne)) {
        // With CRLF line ends, getline leaves the "\r", which would keep "[Service]" from
        // comparing equal and would end up in the values.
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.pop_back();
        // 12 is the length of "Description=", as 10 is that of "ExecStart=" below. Only the
        // description has its percent signs undone; the command stays in its escaped form.
        if (ligne.rfind("Description=", 0) == 0 && u.libelle.empty())
            u.libelle = platform::utf8ToWindows1252(retirerPourcentsDoubles(ligne.substr(12)));
        else if (ligne.rfind("ExecStart=", 0) == 0 && u.commande.empty())
            u.commande = platform::utf8ToWindows1252(ligne.substr(10));
        else if (ligne == "[Service]")
            service = true;
    }
    // The stem drops only the last extension: "a.b.service" gives "a.b", the form SupprimerService
    // and EtatService expect.
    u.nom = platform::utf8ToWindows1252(fichier.stem().string());
    return service;
}

// Reads every unit in the folder, the program's own or not; ListerServices does the filtering. A
// folder that cannot be opened gives an empty list.
std::vector<Unite> unites()
{
    std::vector<Unite> r;
    std::error_code ec;
    std::vector<fs::path> fichiers;
    for (const auto& e : fs::directory_iterator(platform::systemdPaths().unitFolder, ec))
        if (e.path().extension() == ".service" && e.is_regular_file(ec))
            fichiers.push_back(e.path());
    // Directory order is unspecified; sorting gives listings and removal reports a stable order.
    std::sort(fichiers.begin(), fichiers.end());
    for (const fs::path& f : fichiers) {
        Unite u;
        if (lireUnite(f, u))
            r.push_back(std::move(u));
    }
    return r;
}

// A file that is not there is no error, so this also suits a service without a credential or a
// half-finished installation. Errors are dropped: a caller that needs the outcome has to test the
// file afterwards, as SupprimerService does.
void supprimerFichiers(const std::string& nom)
{
    std::error_code ec;
    fs::remove(fichierUnite(nom), ec);
    fs::remove(fichierCredentiel(nom), ec);
}

} // namespace

std::string TServiceControlManager::FichierUnite(const std::string& nom)
{
    return fichierUnite(nom).string();
}

std::string TServiceControlManager::FichierCredentiel(const std::string& nom)
{
    return fichierCredentiel(nom).string();
}

bool TServiceControlManager::ServicesDisponibles()
{
    if (disponibilite == Disponibilite::Inconnue)
        disponibilite = platform::systemdAvailable() ? Disponibilite::Oui : Disponibilite::Non;
    return disponibilite == Disponibilite::Oui;
}

void TServiceControlManager::Reinitialiser()
{
    disponibilite = Disponibilite::Inconnue;
}

std::string TServiceControlManager::CheminExecutable()
{
    // The kernel's link names the running binary whatever the working directory or argv[0]. On
    // error the result is empty, which Installer treats as a refusal.
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : platform::utf8ToWindows1252(p.string());
}

// Builds the text only, touching no file. Example: executable /opt/o/app with parameters "-x 5"
// gives ExecStart="/opt/o/app" -x 5 -svc. The parameters are escaped but not quoted, so their
// spaces still separate arguments.
std::string TServiceControlManager::TexteUnite(const TServiceNTOstral& w, const std::string& executable)
{
    std::string commande = guillemets(platform::windows1252ToUtf8(executable));
    if (!w.ParametresService.empty())
        commande += " " + echapperSystemd(platform::windows1252ToUtf8(w.ParametresService));
    // This is the switch DeterminerModeService looks for; without it the started program would not
    // enter service mode.
    commande += " -svc";

    std::string texte;
    texte += "[Unit]\n";
    texte += "Description=" + doublerPourcents(platform::windows1252ToUtf8("Ostral - " + w.LibelleService)) + "\n";
    // systemd ignores keys that begin with "X-", so the long description can be kept in the unit
    // without a warning.
    if (!w.DescriptionService.empty())
        texte += "X-OstralDescription=" + doublerPourcents(platform::windows1252ToUtf8(w.DescriptionService)) + "\n";
    // Both lines are needed: Wants pulls the target in, After makes the service wait for it.
    texte += "After=network-online.target\nWants=network-online.target\n\n";
    // With Type=notify the unit stays "activating" until the program sends READY=1, which
    // DemarrerServiceMain does.
    texte += "[Service]\nType=notify\n";
    texte += "ExecStart=" + commande + "\n";
    texte += "User=" + w.UtilisateurService + "\n";
    // Lets Qt start without a display, which a system service does not have.
    texte += "Environment=QT_QPA_PLATFORM=offscreen\n";
    texte += "NoNewPrivileges=yes\nPrivateTmp=yes\n";
    // systemd reads the source file itself, so the service account needs no access to it. The id
    // "login" becomes the file name that LireCredentiel opens.
    if (!w.CredentielService.empty())
        texte += "LoadCredential=login:" + fichierCredentiel(w.NomService).string() + "\n";
    // "systemctl enable" acts on this section: WantedBy is what links the service into a normal
    // boot.
    texte += "\n[Install]\nWantedBy=multi-user.target\n";
    return texte;
}

// The checks come first and write nothing. The unit is enabled but not started, so it first runs
// at the next boot unless someone starts it earlier.
bool TServiceControlManager::Installer(const TServiceNTOstral& w)
{
    if (!ServicesDisponibles() || w.ModeService)
        return false;
    if (!nomValide(w.NomService) || !nomValide(w.UtilisateurService))
        return false;
    if (!sansSautDeLigne(w.LibelleService) || !sansSautDeLigne(w.DescriptionService) ||
        !sansSautDeLigne(w.ParametresService))
        return false;
    const fs::path unite = fichierUnite(w.NomService);
    std::error_code ec;
    // Because an existing unit is refused here, the clean-up after a later failure does not delete
    // a unit installed earlier.
    if (fs::exists(unite, ec))
        return false;
    const std::string executable = CheminExecutable();
    if (executable.empty())
        return false;

    // The credential goes in before the unit that refers to it. Errors from the two folder calls
    // are not examined; a missing folder shows up as a failed replaceFile.
    if (!w.CredentielService.empty()) {
        const fs::path cred = fichierCredentiel(w.NomService);
        fs::create_directories(cred.parent_path(), ec);
        fs::permissions(cred.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
        if (!platform::replaceFile(cred.string(), w.CredentielService, 0600))
            return false;
    }
    const std::string texte = TexteUnite(w, executable);

    if (!platform::replaceFile(unite.string(), texte, 0644)) {
        supprimerFichiers(w.NomService);
        return false;
    }
    // systemd must reload before it can rely on the new file. If the reload fails, enable is not
    // attempted, and either failure undoes the installation.
    if (platform::runSystemctl({"daemon-reload"}) != 0 ||
        platform::runSystemctl({"enable", w.NomService + ".service"}) != 0) {
        supprimerFichiers(w.NomService);
        // Makes systemd forget the unit whose file has just been deleted.
        platform::runSystemctl({"daemon-reload"});
        return false;
    }
    return true;
}

// Only the name is used, so the other fields of `w` may be left unset.
bool TServiceControlManager::Desinstaller(const TServiceNTOstral& w)
{
    return SupprimerService(w.NomService);
}

bool TServiceControlManager::SupprimerService(const std::string& nom)
{
    if (!ServicesDisponibles() || !nomValide(nom))
        return false;
    std::error_code ec;
    if (!fs::exists(fichierUnite(nom), ec))
        return false;
    // Must come before the files go, since systemctl reads the unit's [Install] section to find
    // the links to remove. Disabling does not stop a running service. The exit code is ignored so
    // that the files are deleted anyway.
    platform::runSystemctl({"disable", nom + ".service"});
    supprimerFichiers(nom);
    platform::runSystemctl({"daemon-reload"});
    // Success is judged by the unit file being gone, not by what systemctl returned.
    return !fs::exists(fichierUnite(nom), ec);
}

uint32_t TServiceControlManager::EtatService(const std::string& nom)
{
    if (!ServicesDisponibles() || !nomValide(nom))
        return 0;
    std::string sortie;
    if (platform::runSystemctl({"show", "--property=LoadState", "--property=ActiveState", "--property=SubState",
                                nom + ".service"},
                               &sortie) != 0)
        return 0;
    std::string charge, actif, sous;
    std::istringstream lignes(sortie);
    std::string l;
    // Each line is recognised by its key, so the order in which systemctl prints the properties
    // does not matter.
    while (std::getline(lignes, l)) {
        if (l.rfind("LoadState=", 0) == 0) charge = l.substr(10);
        else if (l.rfind("ActiveState=", 0) == 0) actif = l.substr(12);
        else if (l.rfind("SubState=", 0) == 0) sous = l.substr(9);
    }
    // Tested before ActiveState because systemctl also answers for a unit it does not know, giving
    // it as "inactive"; without this test it would count as stopped.
    if (charge.empty() || charge == "not-found")
        return 0;
    if (actif == "active" || actif == "reloading")
        return SERVICE_RUNNING;
    if (actif == "activating")
        return SERVICE_START_PENDING;
    if (actif == "deactivating")
        return SERVICE_STOP_PENDING;
    // A service that crashed ("failed") counts as stopped. Any other ActiveState falls through to
    // 0.
    if (actif == "inactive" || actif == "failed")
        return SERVICE_STOPPED;
    return 0;
}

// Neither vector is cleared, and both receive one entry per match, so vectors of equal length on
// entry keep name and label at the same index.
bool TServiceControlManager::ListerServices(std::vector<std::string>& noms, std::vector<std::string>& libelles,
                                            const std::string& texte, const std::string& executable)
{
    if (!ServicesDisponibles())
        return false;
    bool trouve = false;
    const std::string x = AnsiLowerCase(executable);
    for (const Unite& u : unites()) {
        if (u.libelle.rfind(kPrefixe, 0) != 0)
            continue;
        if (!texte.empty() && u.libelle.find(texte) == std::string::npos)
            continue;
        if (!executable.empty()) {
            const std::string c = AnsiLowerCase(u.commande);
            // TexteUnite writes the path in quotes, other units may not. For /opt/App, both
            // /opt/app -svc and "/opt/app" -svc match after lower-casing.
            if (c.rfind(x, 0) != 0 && c.rfind("\"" + x, 0) != 0)
                continue;
        }
        noms.push_back(u.nom);
        libelles.push_back(u.libelle);
        trouve = true;
    }
    return trouve;
}

bool TServiceControlManager::ServiceInstalle(const std::string& texte, const std::string& executable)
{
    std::vector<std::string> noms, libelles;
    return ListerServices(noms, libelles, texte, executable);
}

bool TServiceControlManager::SupprimerServices(const std::string& texte)
{
    if (!ServicesDisponibles())
        return false;
    std::vector<std::string> noms, libelles;
    if (!ListerServices(noms, libelles, texte, ""))
        return false;
    // Indexed by EtatService's result: 0 gives "removed", 1 stopped, 2 starting, 3 stopping, 4
    // running. Entries 5 to 7 follow the SERVICE_ constants, so the order must not change.
    static const TChaineRessource* const textes[] = {
        &ServiceControlManager_RS_NTServiceEstSupprime,  &ServiceControlManager_RS_NTServiceEstArrete,
        &ServiceControlManager_RS_NTServiceDemarre,      &ServiceControlManager_RS_NTServiceSArrete,
        &ServiceControlManager_RS_NTServiceEstDemarre,   &ServiceControlManager_RS_NTServiceReDemarre,
        &ServiceControlManager_RS_NTServiceVaEtreSuspendu, &ServiceControlManager_RS_NTServiceEstSuspendu,
    };
    std::string rapport;
    for (size_t i = 0; i < noms.size(); ++i) {
        SupprimerService(noms[i]);
        // Gives systemd time to settle before the state is read, blocking the calling thread
        // meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(DelaiEtatMs));
        uint32_t etat = EtatService(noms[i]);
        // Keeps the index within the eight texts.
        if (etat > 7)
            etat = 0;
        if (!rapport.empty())
            rapport += "\r\n";
        rapport += Format(LoadResString(*textes[etat]), {libelles[i]});
    }
    if (TInstanceApplicationOstral::Existe())
        GetApplicationOstral()->AfficherMessage("", rapport);
    else
        ::AfficherMessage(true, rapport, "", GMInformation, MDBOk);
    return false;
}
