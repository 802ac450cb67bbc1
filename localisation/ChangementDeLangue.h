// Language modules and the language change.
//
// A language module is a file of the data folder holding the CHAINES text of
// one language (see Traduction.h). "Config.lng", in the same folder, tells
// which file serves which locale: lines KEY=VALUE separated by CR LF, where
// KEY is "ll-CC" (language and country, e.g. fr-FR), "ll" or "Defaut", and
// VALUE the file name; the first line whose key matches any of the three
// decides (exact comparison). The program carries its own French module and
// a default "Config.lng" ("Defaut=quarzel-fr.chaines"): they are used when
// the data folder holds no file of that name.
//
// Changing the language loads the module, asks every subscriber whether it
// accepts it (PreparerLangue; the first refusal abandons the change), makes
// it the resource module of every entry of the module list, then tells every
// subscriber to switch (AppliquerLangue), in subscription order.
//
// The "CheminMiseAJour" line names where updated module files may be
// downloaded from; downloading is off unless switched on
// (DefinirMiseAJourAutorisee), and a download replaces the file only with a
// complete, well-formed answer, never leaving a half-written file.
#pragma once

#include "localisation/Traduction.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomTraceur;

// Told of language changes.
class INotifiableLangue {
public:
    virtual ~INotifiableLangue() = default;
    virtual bool PreparerLangue(TModuleHandle module) = 0;
    virtual void AppliquerLangue(TModuleHandle module) = 0;
};

// One entry of the module list: a module of the program and the module its
// resources come from (itself when none is installed, 0 before the first
// resource look-up).
struct TEntreeModule {
    TModuleHandle Instance = 0;
    TModuleHandle ModuleRessources = 0;
};

// The program's module list (the program alone: it loads no packages).
std::vector<TEntreeModule> ListeModules();
// The resource module of a module, choosing the language at the first need
// (the user's default locale).
TModuleHandle ModuleRessourcesDe(TModuleHandle instance);

// The CHAINES text of a module, where it lies: a loaded language module's
// file content, kept for as long as this value holds it (a module freed
// meanwhile included), or the program's own French module, read in the
// program itself. The program's own module holds none (empty).
struct TTexteModule {
    std::shared_ptr<const std::string> Contenu; // null for a text of the program
    std::string_view Texte;
};
TTexteModule ChainesDuModule(TModuleHandle module);
// The DRC map text of a module: the program's map is built from its
// resource-string tables; language modules hold none.
std::string DRCDuModule(TModuleHandle module);

// A module file and its handle.
class TModuleDeRessources {
public:
    explicit TModuleDeRessources(std::string fichier, TCustomTraceur* traceur = nullptr);
    ~TModuleDeRessources();
    TModuleDeRessources(const TModuleDeRessources&) = delete;
    TModuleDeRessources& operator=(const TModuleDeRessources&) = delete;

    // Loads the file when no handle is held yet; 0 when it cannot be read.
    // With `ceder` the caller owns the handle.
    TModuleHandle Charger(bool ceder);
    // Downloads the module file from the prefix (see above). True when the
    // new module is in place; on failure the file is left as it was.
    [[nodiscard]] bool MettreAJour(const std::string& prefixeUrl);
    // Makes the module the resource module of every entry of the list.
    void Installer();
    const std::string& Fichier() const { return fichier_; }

private:
    std::string fichier_;
    TCustomTraceur* traceur_;
    TModuleHandle handle_ = 0;
};

class TChangementDeLangue {
public:
    // Locale "ll-CC" or empty for the user's default locale. False when no
    // line of "Config.lng" applies or the change fails.
    static bool ChangerLangue(const std::string& locale = {}, TCustomTraceur* traceur = nullptr);
    static bool Abonner(INotifiableLangue* abonne);
    static bool Desabonner(INotifiableLangue* abonne);
};

class TImplChangementDeLangue {
public:
    static std::string FichierModuleLangue(const std::string& locale);
    static std::string LireCheminMiseAJour();
    static bool ChangerLangueFichier(const std::string& fichier, TCustomTraceur* traceur);
    static std::string LireConfigLng();
};

// The data folder of "Config.lng" and the module files (default: the folder
// of the executable). Clears the cached "Config.lng".
void DefinirRepertoireLangues(const std::string& repertoire);
std::string RepertoireLangues();
// The user's default locale as "ll-CC", from the environment
// (LC_ALL, LC_MESSAGES, LANG); "en-US" for the C locale.
std::string LocaleParDefaut();
// Downloads of updated module files (off by default).
void DefinirMiseAJourAutorisee(bool autorisee);
// For tests: forgets the loaded modules, the module list's resource
// modules, the cached "Config.lng" and the subscribers.
void ReinitialiserLangues();
