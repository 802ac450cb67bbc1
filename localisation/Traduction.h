// The text dictionary: turns a key, or the identifier of a resource string,
// into the text of the current language.
//
// One shared instance per process, filled from two sources:
//  - the "CHAINES" text of the current language module: translations by key
//    (entries <chaine cle="KEY">TEXT</chaine>, UTF-8);
//  - the resource-string maps ("DRC" text) of the program: the default text
//    of each resource string under its identifier and module, unless
//    CHAINES holds a translation under the same name, which then takes that
//    identifier and module.
//
// Program code asks by key (TraduireCle); resource strings come out through
// the look-up installed by InitialiserModuleTraduction (HooksTraduction.h).
// An unknown key or identifier gives an empty text, never an error.
// Every routine here is safe to call from any thread.
#pragma once

#include "runtime/ChaineUnicode.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Handle of a module: the program itself or a loaded language module.
using TModuleHandle = std::uint32_t;
// The program's own module (its resource strings and its "DRC" map).
constexpr TModuleHandle HInstanceProgramme = 1;

// One translation. The table owns the text.
struct TTraduction {
    std::string Cle;                          // Windows-1252
    std::int32_t IdRessource = 0;             // 0: known by key only
    TModuleHandle Module = 0;                 // 0: known by key only
    std::unique_ptr<TChaineUnicode> ChaineUnicode;
};

// The translations with their two indexes: by key ("IDX_TraductionParCle",
// duplicates allowed, text order of the collation, case ignored) and by
// (identifier, module) ("IDX_TraductionParIdRessource", unique except the
// key (0, 0) that every key-only translation has). Equal keys keep the
// order in which the translations were created.
class TTableTraductions {
public:
    // Adds a translation; false (and nothing added) when its non-zero
    // (identifier, module) is already held.
    bool Creer(TTraduction traduction);
    // The first translation of the key in index order, or nullptr.
    TTraduction* ChercherCle(std::string_view cle);
    TTraduction* ChercherRessource(std::int32_t identifiant, TModuleHandle module);
    // Gives a translation its identifier and module; false (unchanged) when
    // another one already holds them.
    bool AttribuerRessource(TTraduction& traduction, std::int32_t identifiant, TModuleHandle module);
    std::size_t Nombre() const { return articles_.size(); }

private:
    bool AvantParCle(std::uint32_t a, std::uint32_t b) const;
    bool AvantParRessource(std::uint32_t a, std::uint32_t b) const;
    std::vector<std::unique_ptr<TTraduction>> articles_;
    std::vector<std::uint32_t> parCle_;       // article numbers (from 0)
    std::vector<std::uint32_t> parRessource_;
};

// The entries of a CHAINES text, in text order: key (entities decoded,
// Windows-1252) and text (line breaks CR LF, entities decoded, UTF-8).
// Reading stops at an entry that lacks its middle or closing marker.
struct TEntreeChaines {
    std::string Cle;
    std::string TexteUTF8;
};
std::vector<TEntreeChaines> LireEntreesChaines(std::string_view chaines);

// The default text of `nom` in a DRC map text, searched from `curseur`
// (which moves past it); empty when the map has none.
std::string TexteParDefautDRC(std::string_view nom, std::string_view drc, std::size_t& curseur);

class TDictionnaire {
public:
    TDictionnaire();
    ~TDictionnaire();
    TDictionnaire(const TDictionnaire&) = delete;
    TDictionnaire& operator=(const TDictionnaire&) = delete;

    // Lookups under the dictionary lock; the text is converted there.
    std::string TexteDeCle(std::string_view cle, int pageDeCode);
    bool TexteDeRessource(std::int32_t identifiant, TModuleHandle module, std::string* utf8,
                          int pageDeCode, std::string* texte);

    // Reads the module's CHAINES text into the table.
    static void ChargerChaines(TModuleHandle module, TTableTraductions& table);
    // Attaches identifiers and creates the default texts of a DRC map.
    static void ChargerDRC(TTableTraductions& table, std::string_view drc, TModuleHandle module);
    // Every map source: the program's main map, then each module's own.
    static void ChargerTousLesDRC(TTableTraductions& table);

    // The two phases of a language change.
    bool PreparerLangue(TModuleHandle module);
    void AppliquerLangue(TModuleHandle module);

private:
    std::unique_ptr<TTableTraductions> courante_;
    std::unique_ptr<TTableTraductions> enAttente_;
    struct Notifiable;
    std::shared_ptr<Notifiable> notifiable_;
};

// The dictionary lock (recursive): creation and freeing of the shared
// instance, every lookup with its conversion, both phases of a change.
std::recursive_mutex& VerrouDictionnaire();

// The shared instance, created at first need; one more user.
TDictionnaire* DictionnairePartage();
// One user less; frees the instance when the last leaves after finalisation.
void RelacherDictionnaire();
// Clears the finalisation flag: the module is initialised again after a
// finalisation, and the instance is once more kept between lookups.
void InitialiserDictionnaire();
// Sets the finalisation flag; frees the instance when nobody holds it.
void FinaliserDictionnaire();

// The text of the key in the code page (0: the system code page,
// Windows-1252); empty when the key is unknown.
std::string TraduireCle(std::string_view cle, int pageDeCode);
std::string TraduireCleTexte(std::string_view cle);
// The text of a resource string as UTF-8; empty when unknown.
std::string TraduireRessource(std::int32_t identifiant, TModuleHandle module);
std::string TraduireRessourceEnPage(std::int32_t identifiant, TModuleHandle module, int pageDeCode);
// True when the program's map was read (its identifier 65535 has a text)
// and a language module gave key-only translations ((0, 0) has a text).
bool ModuleDeRessourcesValide();

// The program's look-up of a text by key: the dictionary's text in the
// system code page, or the key itself when the dictionary has none (so a
// missing text shows which key lacks it).
std::string TexteCle(std::string_view cle);
// For tests: a look-up consulted before the dictionary (nullptr removes
// it); an empty answer falls through to the dictionary. Returns the previous one.
using TypeTraducteurCle = std::string (*)(std::string_view cle);
TypeTraducteurCle DefinirTraducteurCle(TypeTraducteurCle traducteur);
