/*
 * Chooses the language module whose strings the program uses, and swaps it while the program runs.
 * A locale is matched against the lines of Config.lng to get a module file, which may first be
 * refreshed over HTTP, then is loaded as data under a numeric handle. Subscribers are asked to
 * prepare; if none refuses, the handle becomes the program's resource module, the former one is
 * freed and the subscribers apply the change. All of this shares one state behind a single
 * non-recursive mutex, so code holding it must not call a function here that takes it.
 */
#include "localisation/ChangementDeLangue.h"

#include "platform/FileReplacement.h"
#include "platform/TelechargementHttp.h"
#include "runtime/ChainesRessources.h"
#include "runtime/SysUtils.h"
#include "runtime/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace qzembed {
extern const std::string_view ChainesFrancais;
extern const std::string_view ConfigLngDefaut;
}

namespace {

constexpr const char* kModuleFrancais = "quarzel-fr.chaines";

// The view points into contenu or into the embedded text, so contenu must live as long as the view
// is used.
struct ModuleCharge {
    std::string fichier;
    // The file's content; null when the text is the program's own module.
    std::shared_ptr<const std::string> contenu;
    std::string_view chaines;
};

// The mutex guards the other fields too: configuration, folder, update flag and subscribers.
struct Etat {
    std::mutex verrou; // modules and module list
    std::map<TModuleHandle, ModuleCharge> modules;
    TModuleHandle prochainHandle = 100;
    TEntreeModule programme{HInstanceProgramme, 0};
    // True until the first lookup of the program's resources has tried to choose a language.
    bool premiereRecherche = true;
    std::string repertoire;
    bool configLue = false;
    std::string config;
    bool miseAJour = false;
    std::vector<INotifiableLangue*> abonnes;
};

Etat& etat()
{
    static Etat e;
    return e;
}

std::string repertoireExecutable()
{
    std::error_code ec;
    auto chemin = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : chemin.parent_path().string();
}

// The whole file, or nothing when it is missing or cannot be read whole.
bool lireFichier(const std::string& nom, std::string& contenu)
{
    std::ifstream f(nom, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream o;
    // An empty file puts the failure on o, not on f, so it counts as read, with empty content.
    o << f.rdbuf();
    if (f.bad())
        return false;
    contenu = o.str();
    return true;
}

std::string nomSimple(const std::string& chemin)
{
    return std::filesystem::path(chemin).filename().string();
}

// Takes the mutex itself, so the caller must not hold it. Zero and the program's own handle are
// ignored, and an unknown handle erases nothing.
void liberer(TModuleHandle handle)
{
    if (handle == 0 || handle == HInstanceProgramme)
        return;
    std::lock_guard lock(etat().verrou);
    etat().modules.erase(handle);
}

// Loads a module file as data: its content, or the program's own copy of
// its French module when the data folder lacks that file.
TModuleHandle chargerModule(const std::string& fichier)
{
    ModuleCharge m{fichier, nullptr, {}};
    std::string lu;
    if (lireFichier(fichier, lu)) {
        // The string sits on the heap behind the pointer, so the view taken from it stays valid
        // when m is moved into the map.
        m.contenu = std::make_shared<const std::string>(std::move(lu));
        m.chaines = *m.contenu;
    } else {
        if (nomSimple(fichier) != kModuleFrancais)
            return 0;
        // The program's own module is read where it lies, never copied.
        m.chaines = qzembed::ChainesFrancais;
    }
    std::lock_guard lock(etat().verrou);
    // Handles only go up (100, 101, ...), even across ReinitialiserLangues, so a stale handle
    // finds no module rather than a newer one.
    TModuleHandle h = etat().prochainHandle++;
    etat().modules[h] = std::move(m);
    return h;
}

} // namespace

// ---------------------------------------------------------------------------

std::vector<TEntreeModule> ListeModules()
{
    std::lock_guard lock(etat().verrou);
    return {etat().programme};
}

// The first call for the program, with nothing installed, picks the default locale's module. If
// that fails the program's own handle is returned, and later calls do not try again until
// ReinitialiserLangues.
TModuleHandle ModuleRessourcesDe(TModuleHandle instance)
{
    bool choisir = false;
    {
        std::lock_guard lock(etat().verrou);
        if (instance != HInstanceProgramme)
            return instance;
        if (etat().programme.ModuleRessources == 0 && etat().premiereRecherche) {
            // Cleared before the choice starts, so a lookup made during it, by a subscriber or
            // another thread, does not start a second one.
            etat().premiereRecherche = false;
            choisir = true;
        }
    }
    // Done with the mutex released, because ChangerLangue takes it again.
    if (choisir)
        TChangementDeLangue::ChangerLangue({}, nullptr);
    std::lock_guard lock(etat().verrou);
    return etat().programme.ModuleRessources != 0 ? etat().programme.ModuleRessources : HInstanceProgramme;
}

TTexteModule ChainesDuModule(TModuleHandle module)
{
    std::lock_guard lock(etat().verrou);
    auto it = etat().modules.find(module);
    if (it == etat().modules.end())
        return {};
    return {it->second.contenu, it->second.chaines};
}

std::string DRCDuModule(TModuleHandle module)
{
    if (module != HInstanceProgramme)
        return {};
    // The map as the build of a resource-string map writes it: the names
    // with their identifiers, then the string table in the same order.
    auto table = TableChainesRessources();
    std::string drc = "/* Cha\xEEnes de ressources du programme */\r\n";
    // The number is padded to five digits: identifier 42 is written 00042.
    for (const auto& c : table)
        drc += Format("#define %s %.5d\r\n", {std::string(c.Nom), c.Identifiant});
    drc += "STRINGTABLE\r\nBEGIN\r\n";
    for (const auto& c : table) {
        drc += "\t" + std::string(c.Nom) + ",\t\"";
        // Quotes and backslashes are escaped and line ends spelled out, so each string stays on
        // one line of the table.
        for (char ch : c.Texte) {
            if (ch == '"' || ch == '\\')
                drc += '\\', drc += ch;
            else if (ch == '\r')
                drc += "\\r";
            else if (ch == '\n')
                drc += "\\n";
            else
                drc += ch;
        }
        drc += "\"\r\n";
    }
    drc += "END\r\n";
    return drc;
}

// ---------------------------------------------------------------------------

TModuleDeRessources::TModuleDeRessources(std::string fichier, TCustomTraceur* traceur)
    : fichier_(std::move(fichier)), traceur_(traceur)
{
}

// Frees only a handle still owned here: after Charger(true) or Installer, handle_ is 0 and nothing
// happens.
TModuleDeRessources::~TModuleDeRessources()
{
    liberer(handle_);
}

// Loads once and then returns the same handle. With ceder the caller becomes its owner, and a
// later call loads the file again under a new handle. A failed load leaves 0, so the next call
// retries.
TModuleHandle TModuleDeRessources::Charger(bool ceder)
{
    if (handle_ == 0)
        handle_ = chargerModule(fichier_);
    TModuleHandle h = handle_;
    if (ceder)
        handle_ = 0;
    return h;
}

// Has to run before Charger, since a loaded module keeps the content it read. Returns true only
// when the file was replaced.
bool TModuleDeRessources::MettreAJour(const std::string& prefixeUrl)
{
    // The literal is split after \xC9 because the c that follows is a hexadecimal digit and would
    // be taken into the escape.
    auto echec = [&] {
        if (traceur_)
            traceur_->Tracer("\xC9" "chec de la mise \xE0 jour de " + fichier_);
        return false;
    };
    bool autorisee;
    {
        // The flag is copied out so that the mutex is not held during the download.
        std::lock_guard lock(etat().verrou);
        autorisee = etat().miseAJour;
    }
    if (!autorisee)
        return false;
    // Nothing is put between prefix and file name, so the prefix must carry its own final slash.
    auto r = platform::httpGet(prefixeUrl + nomSimple(fichier_),
                               {{"User-Agent", "Module de traduction Ostral Logiciels"},
                                {"Cache-Control", "max-age=0"}});
    // The length must be announced and match: 900 bytes received of 1000 announced is a failure.
    if (!r.recue || r.statut != 200 || !r.longueurConnue || r.longueur < 0 ||
        static_cast<std::int64_t>(r.corps.size()) != r.longueur)
        return echec();
    // A web page sent with status 200 is not a module.
    if (r.corps.rfind("<!DOCTYPE", 0) == 0)
        return echec();
    // Only a module that gives translations replaces the file.
    if (LireEntreesChaines(r.corps).empty())
        return echec();
    // The module in place stays until the new one is wholly on the disk.
    std::string raison;
    if (!platform::replaceFile(fichier_, r.corps, 0644, &raison)) {
        if (traceur_)
            traceur_->Tracer(raison);
        return echec();
    }
    if (traceur_)
        traceur_->Tracer(fichier_ + " a \xE9t\xE9 mise \xE0 jour");
    return true;
}

// Call after a successful Charger: with handle_ at 0 the entry would fall back to the program's
// own strings.
void TModuleDeRessources::Installer()
{
    if (traceur_)
        traceur_->Tracer("Chargement de " + fichier_);
    TModuleHandle ancien = 0;
    {
        std::lock_guard lock(etat().verrou);
        TEntreeModule& e = etat().programme;
        if (e.ModuleRessources != 0 && e.ModuleRessources != e.Instance)
            ancien = e.ModuleRessources;
        e.ModuleRessources = handle_;
        handle_ = 0; // the entry owns it now
    }
    // Outside the block above, since liberer locks the same mutex.
    liberer(ancien);
}

// ---------------------------------------------------------------------------

bool TChangementDeLangue::ChangerLangue(const std::string& locale, TCustomTraceur* traceur)
{
    std::string fichier = TImplChangementDeLangue::FichierModuleLangue(locale);
    if (fichier.empty())
        return false;
    return TImplChangementDeLangue::ChangerLangueFichier(fichier, traceur);
}

// Null and duplicates are refused. The pointer is not owned, so a subscriber must leave through
// Desabonner before it is destroyed.
bool TChangementDeLangue::Abonner(INotifiableLangue* abonne)
{
    std::lock_guard lock(etat().verrou);
    auto& a = etat().abonnes;
    if (!abonne || std::find(a.begin(), a.end(), abonne) != a.end())
        return false;
    a.push_back(abonne);
    return true;
}

bool TChangementDeLangue::Desabonner(INotifiableLangue* abonne)
{
    std::lock_guard lock(etat().verrou);
    auto& a = etat().abonnes;
    auto it = std::find(a.begin(), a.end(), abonne);
    if (it == a.end())
        return false;
    a.erase(it);
    return true;
}

// Read once, then served from memory, even when empty, until the folder is set again or the
// languages are reset.
std::string TImplChangementDeLangue::LireConfigLng()
{
    std::lock_guard lock(etat().verrou);
    Etat& e = etat();
    if (!e.configLue) {
        e.configLue = true;
        // RepertoireLangues would give the same folder but locks the mutex already held here.
        std::string dossier = e.repertoire.empty() ? repertoireExecutable() : e.repertoire;
        if (!lireFichier((std::filesystem::path(dossier) / "Config.lng").string(), e.config))
            e.config = std::string(qzembed::ConfigLngDefaut);
    }
    return e.config;
}

// The first matching line in file order wins, not the most precise: for fr-CA, a line fr= placed
// before fr-CA= is taken. A Defaut line matches every locale, so lines after it are never reached.
// Keys are compared exactly, case included.
std::string TImplChangementDeLangue::FichierModuleLangue(const std::string& locale)
{
    std::string config = LireConfigLng();
    if (config.empty())
        return {};
    std::string langueEtPays = locale.empty() ? LocaleParDefaut() : locale;
    std::string langue = langueEtPays.substr(0, langueEtPays.find('-'));
    std::size_t pos = 0;
    while (pos < config.size()) {
        // Only CR LF ends a line; the last one may go without.
        std::size_t fin = config.find("\r\n", pos);
        std::string ligne = config.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos);
        pos = fin == std::string::npos ? config.size() : fin + 2;
        std::size_t egal = ligne.find('=');
        if (egal == std::string::npos)
            continue;
        std::string cle = ligne.substr(0, egal);
        if (cle == langueEtPays || cle == langue || cle == "Defaut")
            return (std::filesystem::path(RepertoireLangues()) / ligne.substr(egal + 1)).string();
    }
    return {};
}

std::string TImplChangementDeLangue::LireCheminMiseAJour()
{
    std::string config = LireConfigLng();
    // The leading CR LF ties the key to the start of a line, so it is found only with another line
    // before it.
    static const std::string marque = "\r\nCheminMiseAJour=";
    std::size_t p = config.find(marque);
    if (p == std::string::npos)
        return {};
    p += marque.size();
    std::size_t fin = config.find("\r\n", p);
    return config.substr(p, fin == std::string::npos ? std::string::npos : fin - p);
}

// Works in two phases: a refusal in PreparerLangue returns before anything is installed, leaving
// the former module in use while the destructor frees the new one. Subscribers already prepared
// get no further call.
bool TImplChangementDeLangue::ChangerLangueFichier(const std::string& fichier, TCustomTraceur* traceur)
{
    TModuleDeRessources module(fichier, traceur);
    std::string prefixe = LireCheminMiseAJour();
    if (!prefixe.empty() && !module.MettreAJour(prefixe)) {
        // Traced by the module; the module file in place is loaded.
    }
    TModuleHandle handle = module.Charger(false);
    if (handle == 0)
        return false;
    std::vector<INotifiableLangue*> abonnes;
    {
        // Subscribers are called from a copy, without the mutex, so they may use the functions
        // here. One added during the change is first called at the next.
        std::lock_guard lock(etat().verrou);
        abonnes = etat().abonnes;
    }
    for (INotifiableLangue* a : abonnes)
        if (!a->PreparerLangue(handle))
            return false;
    // Installed before AppliquerLangue, so subscribers that look up the program's resources get
    // the new module. The local handle is still needed, as Installer clears the module's own.
    module.Installer();
    for (INotifiableLangue* a : abonnes)
        a->AppliquerLangue(handle);
    return true;
}

// ---------------------------------------------------------------------------

void DefinirRepertoireLangues(const std::string& repertoire)
{
    std::lock_guard lock(etat().verrou);
    etat().repertoire = repertoire;
    // Config.lng is looked for in this folder, so the text kept from the former one is dropped.
    // The installed module stays.
    etat().configLue = false;
    etat().config.clear();
}

std::string RepertoireLangues()
{
    std::lock_guard lock(etat().verrou);
    return etat().repertoire.empty() ? repertoireExecutable() : etat().repertoire;
}

// Takes the first variable that is set and not empty; the later ones are not consulted, even when
// it holds C.
std::string LocaleParDefaut()
{
    const char* noms[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string valeur;
    for (const char* nom : noms) {
        const char* v = std::getenv(nom);
        if (v && *v) {
            valeur = v;
            break;
        }
    }
    // "fr_FR.UTF-8@euro" -> "fr-FR"
    valeur = valeur.substr(0, valeur.find_first_of(".@"));
    // Tested after the cut, so C.UTF-8 gives en-US as well.
    if (valeur.empty() || valeur == "C" || valeur == "POSIX")
        return "en-US";
    std::size_t souligne = valeur.find('_');
    std::string langue = LowerCase(valeur.substr(0, souligne));
    if (souligne == std::string::npos)
        return langue;
    return langue + "-" + UpperCase(valeur.substr(souligne + 1));
}

void DefinirMiseAJourAutorisee(bool autorisee)
{
    std::lock_guard lock(etat().verrou);
    etat().miseAJour = autorisee;
}

// The folder, the update permission and the handle counter are kept.
void ReinitialiserLangues()
{
    std::lock_guard lock(etat().verrou);
    Etat& e = etat();
    e.modules.clear();
    e.programme.ModuleRessources = 0;
    e.premiereRecherche = true;
    e.configLue = false;
    e.config.clear();
    e.abonnes.clear();
}
