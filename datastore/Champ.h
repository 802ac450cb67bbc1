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
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TCustomTable;
class TCustomParametre;
class TCustomArray;
class TCustomChamp;
class TCustomFiltreArticle;
class TListeArticles;
class TBase;

// One step of an access path: from the articles in hand, the column
// NumeroChamp of tables of ClasseArticle. A step whose class is that of the
// articles in hand goes forward (through the reference the column holds, or
// staying on the article for a plain column); otherwise it goes backward
// (the articles of that class whose reference column designates them).
struct TypeItemInfoAcces {
    const TClasse* ClasseArticle = nullptr;
    int32_t NumeroChamp = 0;
    TCustomFiltreArticle* Filtre = nullptr; // owned by the path; nullptr accepts all
};

// An access path: the steps in order. Frees the steps' filters.
class TInfosAcces {
public:
    TInfosAcces() = default;
    explicit TInfosAcces(std::vector<TypeItemInfoAcces> items) : Items(std::move(items)) {}
    ~TInfosAcces();
    TInfosAcces(const TInfosAcces&) = delete;
    TInfosAcces& operator=(const TInfosAcces&) = delete;
    std::vector<TypeItemInfoAcces> Items;
};

// The holder of a derived column: subscribes to the source columns of the
// path's steps (in the base of the first article it serves; tables created
// later are not covered) and is marked invalid by any change they notify.
// Its subscriptions are withdrawn when it is destroyed, and a source column
// destroyed first is forgotten.
class TInfosAccesPourChamp : public TObjetAbonne {
public:
    explicit TInfosAccesPourChamp(const TInfosAcces* chemin) : chemin_(chemin) {}
    ~TInfosAccesPourChamp() override;
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) override;
    // The articles reached from `reference` along the path (a temporary
    // list); clears the invalid mark.
    TListeArticles* ArticlesAtteints(const TypeReferenceArticle& reference);
    const TInfosAcces* Chemin() const { return chemin_; }
    bool Invalide = false;
    // Called by a source column being destroyed.
    void OublierSource(TCustomChamp* champ);

private:
    void construireTables();
    const TInfosAcces* chemin_;
    TBase* base_ = nullptr;
    bool tablesConstruites_ = false;
    std::vector<std::vector<TCustomTable*>> tablesEtapes_;
    std::vector<TCustomChamp*> sources_;
};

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
    // A new array of the column's value type (32 per page, dynamic, not
    // owning) holding `nombre` null values; owned by the caller.
    // EInvalidCast for a type without array class (references).
    virtual TCustomArray* CreerTableauValeurs(int32_t nombre) = 0;
    // Puts the value of n at logical `position` of such an array (appends
    // when position is the element count or more).
    virtual void AjouterValeur(uint32_t n, TCustomArray& tableau, int32_t position) = 0;
    // A copy of this column (same class, same name and number, same values)
    // for the table being built by a structure copy; owned by the caller.
    virtual TCustomChamp* CopierStructure(const TParametreAssignationChamp& parametre) const = 0;

    // Keeps the value of n aside; Restaurer stores it back (and notifies).
    // Used to undo an assignment refused at re-indexing.
    virtual void Memoriser(uint32_t n) = 0;
    virtual void Restaurer(uint32_t n) = 0;

    // Derived column: its published field carries an access path; its values
    // are computed along the path and cached (Calcules: the article numbers
    // whose value is up to date).
    bool AvecInfosAcces() const { return InfosAcces != nullptr; }
    bool CacheInvalide() const { return InfosAcces && InfosAcces->Invalide; }
    bool ValeurACalculer(uint32_t n) const { return !Calcules.count(n); }
    std::unique_ptr<TInfosAccesPourChamp> InfosAcces;
    std::set<uint32_t> Calcules;

    // Derived values (used by the typed columns): the column holding the
    // cache for article n (nullptr: the null value), the article number `m`
    // there, and, when the value must be computed, the articles reached
    // (`articles`, to free with LibererListe) and the column number `k` of
    // the path's last step.
    TCustomChamp* PreparerCalcul(uint32_t n, uint32_t& m, TListeArticles*& articles, int32_t& k);
    static void LibererListe(TListeArticles* liste);
    // The value of a derived object column: nullptr for an empty list; the
    // list itself (taken from the collector; `articles` becomes nullptr)
    // when column k of the first article is a reference column; otherwise a
    // new array of column k's type holding column k's value of every article
    // reached, in list order.
    static TObject* ValeurObjetSelonChemin(TListeArticles*& articles, int32_t k);
    // The column k of the first article of the list, and that article's
    // number; nullptr when the list is empty or starts with no article.
    static TCustomChamp* ChampAtteint(const TListeArticles& articles, int32_t k, uint32_t& n);

    // Holders subscribed to this column (told when it goes).
    void AjouterDerive(TInfosAccesPourChamp* h) { derives_.insert(h); }
    void RetirerDerive(TInfosAccesPourChamp* h) { derives_.erase(h); }

    // Appends a "champ" element to `parent` with "nom", and "type" unless the
    // mode is data; returns it (the article writer sets its text).
    pugi::xml_node EcrireXML(pugi::xml_node parent, uint8_t mode);

protected:
    // Blank column for structure copies: no event of its own (id 0), no
    // access path.
    TCustomChamp(const TCustomChamp& source, TCustomTable* tableDestination);

private:
    std::set<TInfosAccesPourChamp*> derives_;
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
    // The access path of a derived field (owned), nullptr for a stored one.
    std::unique_ptr<TInfosAcces> InfosAcces;
    bool AvecInfosAcces() const { return InfosAcces != nullptr; }
    // Takes the path (nullptr removes it); a field with a path is not
    // stored.
    void SetInfosAcces(TInfosAcces* chemin);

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
