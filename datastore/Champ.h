// Columns of the object database.
//
// A table (datastore/Table.h) stores its articles column by column: one
// column object per published field of the article class, holding the value
// of that field for every article number of the table (slot n = article n,
// 0-based). TCustomChamp is the abstract column; TChampTemplate<...> is the
// typed column written once and instantiated per value type
// (datastore/Champs.h); TChampReference (datastore/ChampReference.h) holds
// references to articles of other tables.
//
// The champ-class registry maps the upper-cased name of a field type
// ("INTEGER", "STRING"...) to the column class that stores it. The first class
// registered under a name keeps it.
//
// Main thread only. A column belongs to its table, which frees it.
#pragma once

#include "datastore/TypesBase.h"
#include "runtime/ObjetEvent.h"
#include "runtime/ProprietePubliee.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TCustomTable;
class TCustomParametre;
class TCustomChamp;

// Modes of the XML export: referentiel, schema, data.
enum TypeModeXML : uint8_t {
    MX_Referentiel = 0,
    MX_Schema = 1,
    MX_Donnees = 2,
};

// Parameter that travels with the copy of a table's structure (the columns
// of the source table copy themselves for the destination table).
class TParametreAssignationChamp : public TObject {
public:
    TParametreAssignationChamp(class TBase* baseSource, class TBase* baseDestination, TCustomTable* tableSource,
                               TCustomTable* tableDestination)
        : BaseSource(baseSource), BaseDestination(baseDestination), TableSource(tableSource),
          TableDestination(tableDestination) {}
    class TBase* BaseSource;
    class TBase* BaseDestination;
    TCustomTable* TableSource;
    TCustomTable* TableDestination;
};

class TCustomChamp : public TObjetAbonnant {
    QZ_CLASSE(TCustomChamp)
    // Numero := the table's current column count; EventId := -2 for a
    // transient table, else a new event id. The table appends the column
    // itself.
    TCustomChamp(const std::string& nom, TCustomTable* table);
    ~TCustomChamp() override;

    std::string Nom;
    TCustomTable* Table = nullptr; // not owned
    int32_t Numero = 0;
    TypeEventId EventId = 0;

    // First registered type name of the class as it lists it (not
    // upper-cased); reference columns give the referenced class's name.
    virtual std::string NomType() const { return {}; }
    virtual int32_t NombreValeurs() const = 0;
    virtual bool EstReference() const { return false; }
    // True when article n has no stored value (or n is beyond the slots).
    virtual bool EstVide(uint32_t n) const = 0;
    // First article number without a value.
    virtual uint32_t PremierLibre() const = 0;
    // Store the null value at n (the slot becomes used).
    virtual void EffacerValeur(uint32_t n) = 0;
    virtual void InitialiserValeur(uint32_t n) = 0;
    // Empties slot n and notifies EventId; whether n had a value.
    virtual bool SupprimerValeur(uint32_t n) = 0;
    // n holds a value equal to the null value (an empty slot is not null).
    virtual bool EstValeurNulle(uint32_t n) = 0;
    // source's value at numeroSource against this column's value at numero:
    // -1, 0, 1, or -2 when numero holds no value. EInvalidCast when the source
    // is of another class.
    virtual int8_t ComparerArticles(TCustomChamp& source, uint32_t numeroSource, uint32_t numero, intptr_t p1,
                                    intptr_t p2) = 0;
    // Copies source's value at numeroSource into numero and notifies EventId.
    virtual void CopierValeur(TCustomChamp& source, uint32_t numeroSource, uint32_t numero) = 0;
    // Hook after a value was stored (reference columns keep their reverse
    // index): true when accepted.
    virtual bool PlacerDansIndex(uint32_t) { return true; }
    // Hook before a value is replaced (retrait) or its key changes.
    virtual void RetirerDeIndex(uint32_t, bool) {}
    virtual TypeReferenceArticle ValeurReference(uint32_t) const { return ReferenceArticleNulle; }
    // Typed parameter of the column's value type (EInvalidCast otherwise).
    virtual void ValeurVersParametre(uint32_t n, TCustomParametre& p) = 0;
    virtual void ValeurDepuisParametre(uint32_t n, TCustomParametre& p) = 0;
    virtual std::string TexteValeur(uint32_t n) = 0;
    // A copy of this column (same class, same name and number, same values)
    // for the table being built by a structure copy; owned by the caller.
    virtual TCustomChamp* CopierStructure(const TParametreAssignationChamp& parametre) const = 0;

    // Keeps the value of n aside; Restaurer stores it back (and notifies).
    // Used to undo an assignment refused at re-indexing.
    virtual void Memoriser(uint32_t n) = 0;
    virtual void Restaurer(uint32_t n) = 0;

    // Derived columns through access paths are not used by this program.
    bool AvecInfosAcces() const { return false; }

    // Appends a "champ" element to `parent` with "nom", and "type" unless the
    // mode is data; returns it (the article writer sets its text).
    pugi::xml_node EcrireXML(pugi::xml_node parent, uint8_t mode);

protected:
    // Blank column for structure copies: no event of its own (id 0).
    TCustomChamp(const TCustomChamp& source, TCustomTable* tableDestination);
};

// Creates a column of a registered class.
using TFabriqueChamp = TCustomChamp* (*)(const std::string& nom, TCustomTable* table);

// One entry of the registry.
struct TypeNomTypeEtClasseChamp {
    std::string Nom; // upper-cased
    const TClasse* Classe = nullptr;
};

// Registers `classe` under each of `types`, upper-cased; a name already
// registered keeps its first class. `fabrique` makes columns of the class.
void EnregistrerClasseChamp(const TClasse* classe, TFabriqueChamp fabrique, const std::vector<std::string>& types);
// The class registered under the name (case ignored), nullptr when none.
const TClasse* ClasseChampDuType(const std::string& nomType);
// A new column of a registered class; nullptr when the class has no maker.
TCustomChamp* CreerChampDeClasse(const TClasse* classe, const std::string& nom, TCustomTable* table);
// Registry entries in name order (for traces and tests).
std::vector<TypeNomTypeEtClasseChamp> ClassesChampEnregistrees();

// Description of one published field of an article class: the published
// property plus the options of a reference field. Made from the declared
// property, a field gets ReferenceIndexee and ReferenceNulle true and the
// rule RSR_ValeurParDefaut; an article class may change them
// (TCrochetsArticle::AjusterChampsPublies, datastore/Article.h).
class TChampPublie : public TProprietePubliee {
    QZ_CLASSE(TChampPublie)
    TChampPublie() = default;
    explicit TChampPublie(TVierge v) : TProprietePubliee(v) {}

    bool ReferenceIndexee = true;
    bool ReferenceNulle = true;
    TypeRegleSuppressionReference RegleSuppressionReference = RSR_ValeurParDefaut;

    // Descriptor lines, then "ReferenceIndexee", "ReferenceNulle" ("-1" / "0")
    // and "RegleSuppressionReference".
    std::string TracerAttributs(TCustomTraceur& traceur) override;

protected:
    void Initialiser(const TClasse* proprietaire, const std::string& libelle, const std::string& nomDuType,
                     TTypeKind type, const TClasse* classe, bool stocke) override;
};

// Module initialisation: registers the column classes of the typed family
// and TChampPublie. Idempotent.
void InitialiserChamps();
