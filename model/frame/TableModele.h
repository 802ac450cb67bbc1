// The common frame of the timetable tables.
//
// Each table of the timetable base keeps its records in a Xi table (local
// records, datastore/Xi.h) and exchanges them with the data server as
// network records whose layout depends on the version of the base. A table
// unit is mostly data: a TDefinitionTable (record size, indexes, network
// layouts by version, conversions) and a few operations written with the
// helpers of TTableModele below:
//
//  - field 0 of every local record is the identifier (int32) by which the
//    data server names the record: the byte offset of its network record in
//    the table's image (k x network record size); 0 for a record created
//    locally in exclusive mode;
//  - a reference to a record of another table is that record's record number
//    in the local record and its identifier in the network record
//    (NumeroDeReference / IdentifiantDeReference convert);
//  - text fields are short strings (TypeChaineCourte<N>); a longer text is
//    cut to the capacity;
//  - every change runs under its operation code (0x80TTOOFF) and either
//    sends a request to the data server (the normal case) or, in exclusive
//    mode, changes the local table (IServicesModele, model/frame/ServicesModele.h).
//
// Network layout by version: the layouts of a table are listed oldest first,
// each applying to bases before its bound (major, minor, release; the build
// part is never compared), the current layout last without bound. A layout
// is written as field rows (model/frame/ChampsReseau.h) read by one converter, or,
// for a layout no row kind describes, by a conversion of its own. A table
// declared with an older layout writes that layout, within its size.
//
// The wrappers every unit offers under its own names (CreerTableT,
// EmpilerT, SelectionnerT ...) come from model/frame/UniteTable.h, and a unit
// joins the base by its row in the registry (model/RegistreTables.h).
//
// Table image (the table's item of the whole-base stream, see
// docs/formats/whole-base-stream.md): one header record of 0xFF bytes, then
// the network records; the record at byte offset k x size has identifier
// k x size; a record of 0xFF bytes is a free identifier.
//
// Main thread only. The current record and the position stack of a table
// are shared by all its callers: save (Empiler) and restore (Depiler) in the
// same routine.
#pragma once

#include "datastore/Xi.h"
#include "model/frame/ChampsReseau.h"
#include "runtime/EnsembleTrie.h"
#include "runtime/Octets.h"
#include "runtime/Version.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int NombreTablesModele = 42;

class TNetBase;
class TTableModele;
class TVerificationArticle;

// Conversion between a network record and a local record: (source,
// destination, identifier, kind 0 creation or reading, 1 modification or
// writing, 2 deletion). False is a conversion error.
using TypeConversionReseau = bool (*)(const void* source, void* destination, int32_t identifiant, uint8_t genre);

struct TBorneVersion {
    uint32_t Majeure = 0, Mineure = 0, Release = 0;
};

struct TDispositionReseau {
    TDispositionReseau() = default;
    TDispositionReseau(bool avecBorne, TBorneVersion borne, int32_t taille, TypeConversionReseau versLocal,
                       const char* classe, std::vector<TChampReseau> champs = {})
        : AvecBorne(avecBorne), Borne(borne), Taille(taille), VersLocal(versLocal), Classe(classe),
          Champs(std::move(champs))
    {
    }

    bool AvecBorne = false;    // false for the current layout (the last one)
    TBorneVersion Borne;       // the layout applies to bases before this version
    int32_t Taille = 0;        // network record size in bytes
    TypeConversionReseau VersLocal = nullptr; // a conversion of its own (else the rows)
    const char* Classe = nullptr; // network class of a table that has one per layout
    std::vector<TChampReseau> Champs; // the layout's fields
};

struct TSegmentIndex {
    int32_t Decalage;  // offset of the field in the local record
    int32_t Longueur;  // key length in bytes (the comparator's parameter)
    TypeComparateurXi Comparateur;
};

struct TDefinitionIndex {
    std::vector<TSegmentIndex> Segments;
    bool Unique = false;
};

struct TDefinitionTable {
    std::string Nom;                        // ".LIE": file and table name
    int32_t Slot = 0;                       // 0..41, position in the base's registration
    int32_t TailleLocale = 0;               // local record size
    std::vector<TDefinitionIndex> Index;    // indexes 1..n
    int32_t IndexIdentifiant = 0;           // the index on field 0 alone
    std::vector<TDispositionReseau> Dispositions; // oldest first, current last
    TypeConversionReseau VersReseau = nullptr;    // writes the current layout (else its rows)
    bool PileUnite = false;                 // a position stack of the unit instead of the Xi one
    // The name field, for the name wrappers: offset of a short string of
    // capacity CapaciteNom in the local record (-1: none).
    int32_t ChampNom = -1;
    int32_t CapaciteNom = 0;

    // ---- Hooks of the network table (all optional) ----
    // Run each time the table is declared for a base (Declarer).
    void (*AuDeclarer)() = nullptr;
    // Run once the table's file is loaded from a file (not from the server's
    // stream): the default creations unless `etat5`. Non-zero is an error.
    int32_t (*ApresChargement)(bool etat5) = nullptr;
    // The unit's default creations (CreerTsParDefaut): without ApresChargement
    // they are the after-load procedure, skipped when the base holds state 5.
    void (*CreationsParDefaut)() = nullptr;
    // After each record read from the base stream or a file, on the local
    // record just converted. A pushed creation does not run it: what must
    // also follow pushed records goes in the conversion or in
    // ApresModification (genre 0).
    std::function<void(const uint8_t* reseau, void* local)> ApresLecture;
    // Before and after a pushed change (genre 0 creation, 1 modification, 2
    // deletion) is applied to the table.
    std::function<void(const uint8_t* reseau, void* local, uint8_t genre)> AvantModification;
    std::function<void(const uint8_t* reseau, void* local, uint8_t genre)> ApresModification;
    // When a change of the current record is signalled, and after.
    std::function<void(uint8_t genre, int32_t numeroTable)> ModificationSignalee;
    std::function<void(uint8_t genre, int32_t numeroTable)> ModificationSignaleeSuite;
    // A selection by identifier of the table's own, in place of the search
    // on the identifier index (TTableModele::Selectionner then runs it).
    bool (*SelectionParIdentifiant)(TTableModele& table, int32_t identifiant) = nullptr;
    // Selection by a second number (tables that number their records).
    std::function<bool(int32_t numero)> SelectionParNumero;
    // The record verifiers: each makes one rule, which the network table owns.
    std::vector<std::function<TVerificationArticle*()>> Verificateurs;
};

// The layout that a base of `version` uses: the first whose bound the
// version has not reached, else the last one.
const TDispositionReseau& DispositionPourVersion(const std::vector<TDispositionReseau>& dispositions,
                                                 const TypeVersion& version);

// A network table of the base: a table unit or a stand-in that keeps the
// records as bytes.
class TTableReseau {
public:
    virtual ~TTableReseau() = default;

    virtual const std::string& Nom() const = 0;
    virtual int32_t Slot() const = 0;
    // Chooses the network layout for the base's version and keeps the table
    // number the base gave the table.
    virtual void Declarer(const TypeVersion& version, int32_t numeroTable) = 0;
    virtual int32_t TailleReseau() const = 0;
    int32_t NumeroTable() const { return numeroTable_; }

    virtual void CreerTable() = 0;
    virtual void LibererTable() = 0;
    virtual bool Existe() const = 0;
    virtual uint32_t Nombre() const = 0;

    // Loads a table image (see above) into the empty table. On failure
    // returns false with `erreur` set; the records read before stay.
    virtual bool LireImage(std::span<const uint8_t> image, std::string& erreur) = 0;
    // The table's image; the records written get the identifiers 1, 2, 3 ...
    // x size in record-number order.
    virtual std::vector<uint8_t> EcrireImage() = 0;

protected:
    int32_t numeroTable_ = 0;
};

// The table of each slot, filled by the base definition (nullptr when none).
TTableReseau* TableDuSlot(int32_t slot);
void DefinirTableDuSlot(int32_t slot, TTableReseau* table);

// A table unit's table on a Xi table.
class TTableModele : public TTableReseau {
public:
    explicit TTableModele(TDefinitionTable definition);
    ~TTableModele() override;
    TTableModele(const TTableModele&) = delete;
    TTableModele& operator=(const TTableModele&) = delete;

    const TDefinitionTable& Definition() const { return def_; }
    const std::string& Nom() const override { return def_.Nom; }
    int32_t Slot() const override { return def_.Slot; }
    void Declarer(const TypeVersion& version, int32_t numeroTable) override;
    int32_t TailleReseau() const override { return disposition_->Taille; }
    const TDispositionReseau& Disposition() const { return *disposition_; }

    // Frees a previous table, creates the Xi table and its indexes.
    void CreerTable() override;
    void LibererTable() override;
    bool Existe() const override { return handle_ != nullptr; }
    uint32_t Nombre() const override { return XiNombre(handle_); }
    TypeHandleXi Handle() const { return handle_; }
    // The handle variable, for the network table that works on it (it frees
    // the Xi table and clears the variable when it goes).
    TypeHandleXi* AdresseHandle() { return &handle_; }

    bool LireImage(std::span<const uint8_t> image, std::string& erreur) override;
    std::vector<uint8_t> EcrireImage() override;

    // Declares the network table in `base` with the layout of `version`,
    // its conversions and the definition's hooks; returns its table number.
    int32_t DeclarerDans(TNetBase& base, const TypeVersion& version);
    // A network record of the layout `disposition` (one of the definition's)
    // into the local record / the local record into it; the identifier goes
    // to field 0 of the local record.
    bool VersLocal(const TDispositionReseau& disposition, const uint8_t* reseau, void* local, int32_t identifiant,
                   uint8_t genre) const;
    bool VersReseau(const TDispositionReseau& disposition, const void* local, uint8_t* reseau, int32_t identifiant,
                    uint8_t genre) const;

    // The work record (the copy of the current record).
    void* Travail() const { return XiTravail(handle_); }
    uint32_t NumeroCourant() const { return XiNumeroCourant(handle_); }
    int32_t IdentifiantCourant() const;
    // Zeroes the work record (the unit then writes its defaults).
    void Initialiser();

    void Empiler();
    void Depiler();
    // Makes current the record with that identifier; otherwise the record
    // current before stays current (none when there was none). A table with
    // a selection of its own (SelectionParIdentifiant) runs it instead.
    bool Selectionner(int32_t identifiant);
    // The search on the identifier index, whatever the table's own rule.
    bool SelectionnerSurIndex(int32_t identifiant);
    // The number of the record Selectionner finds for that identifier, 0
    // when none; the current record and the work record are kept.
    uint32_t NumeroDeIdentifiant(int32_t identifiant);
    // Makes record `numero` current: false (and no current record) when it
    // is not a live record.
    bool AllerA(uint32_t numero);
    // Makes record `numero` current for `routine`, then restores the
    // position: false (`routine` not called) when it is not a live record.
    bool TraiterNumero(uint32_t numero, const std::function<void()>& routine);
    // The identifier of a record number, 0 when not a live record; the
    // current record is kept.
    int32_t IdentifiantDe(uint32_t numero);
    // The name (ChampNom) of the current record / of a record number; empty
    // when none, not a live record, or the table has no name field.
    std::string NomCourant() const;
    std::string NomDe(uint32_t numero) const;
    // The same for the short string of capacity `capacite` at `decalage`.
    std::string TexteCourant(int32_t decalage, int capacite) const;
    std::string TexteDe(uint32_t numero, int32_t decalage, int capacite) const;

    // Creation: `requete` is the request data sent with `code` and
    // parameter 0 outside exclusive mode (4-byte answer: the identifier of
    // the new record, which then becomes current); in exclusive mode
    // `remplir` writes the fields into the initialised work record, which is
    // inserted (identifier 0). With `resultatRequete` the result outside
    // exclusive mode is the request's, otherwise the selection's.
    [[nodiscard]] bool Creer(uint32_t code, std::span<const uint8_t> requete, const std::function<void(void*)>& remplir,
                             bool resultatRequete = false);
    // In exclusive mode a record created here keeps identifier 0, which no
    // reference to it can carry: this gives the current record, when its
    // identifier is still 0, the highest identifier of the table plus one
    // (at least `minimum`), stored and marked. Nothing to do outside
    // exclusive mode or for a record that has one. False when there is no
    // current record or the change is not stored.
    bool DonnerIdentifiantLocal(int32_t minimum = 1);
    // Modification of the current record: the request carries the current
    // record's identifier as parameter and `requete` as data; locally
    // `ecrire` changes the work record and answers false when the value is
    // the same (nothing changes then and the result is true).
    [[nodiscard]] bool Modifier(uint32_t code, std::span<const uint8_t> requete,
                                const std::function<bool(void*)>& ecrire);
    // Deletion of the current record (false when none); locally `cascade`
    // runs first while the record is current.
    [[nodiscard]] bool SupprimerCourant(uint32_t code, const std::function<void()>& cascade = {});
    // Deletion of record `numero`: the position is saved and restored; true
    // when it was deleted (false when it is not a live record, or when the
    // deletion is refused).
    [[nodiscard]] bool SupprimerNumero(uint32_t numero, uint32_t code, const std::function<void()>& cascade = {});
    // Deletion of a set of record numbers under `code`; the set then holds
    // the records that were not deleted. An empty set does nothing. When the
    // request fails the set is left whole.
    [[nodiscard]] bool SupprimerEnsemble(uint32_t code, TypeEnsembleTrie& ensemble,
                                         const std::function<void()>& cascade = {});
    // Default records: a request without data outside exclusive mode, else
    // `local` (which creates the records through the unit's creation).
    void CreerParDefaut(uint32_t code, const std::function<void()>& local);

    // Walks, in index order, the records whose first `segments` key
    // segments equal those of `cle` (a local record holding the key; 0
    // segments: every record). The numbers are collected first; each record
    // still live is made current and `routine` called until it returns true.
    // The position is restored. True when the walk was stopped.
    bool Parcourir(int32_t index, int32_t segments, const void* cle, const std::function<bool()>& routine);
    // The same over the record numbers given, in their order.
    bool ParcourirNumeros(const std::vector<uint32_t>& numeros, const std::function<bool()>& routine);

    // Identifier buffer of the live records of the set: int32 count, then the
    // identifiers in set order (numbers of no live record are skipped).
    std::vector<uint8_t> ConstruireBufferIdentifiants(const TypeEnsembleTrie& ensemble);
    // The record numbers of the identifiers of a buffer, in stored order
    // (unknown identifiers skipped; a count beyond the buffer is cut to it).
    void DecoderBufferIdentifiants(std::span<const uint8_t> buffer, TypeEnsembleTrie& ensemble);

private:
    [[nodiscard]] bool Inserer(); // XiInserer of the work record, with the marks
    void DepilerUnite();

    TDefinitionTable def_;
    const TDispositionReseau* disposition_;
    TypeHandleXi handle_ = nullptr;
    std::vector<uint32_t> pile_;
    // The identifier index's key is the identifier alone (the first 4
    // bytes): a key of 4 bytes finds a record without making it current.
    bool cleIdentifiantSeule_ = false;
};

// The progress of a set deletion in exclusive mode: shown only when the set
// holds more than one record, titled with the text of the key
// "SupConstTraitement_en_cours_...7", its maximum the number of records; each
// Avancer moves it one record on, never past the maximum; it ends with the
// object. Goes through the user-interface service (runtime/InterfaceUtilisateur.h).
class TProgressionEnsemble {
public:
    explicit TProgressionEnsemble(int32_t nombre);
    ~TProgressionEnsemble();
    TProgressionEnsemble(const TProgressionEnsemble&) = delete;
    TProgressionEnsemble& operator=(const TProgressionEnsemble&) = delete;
    void Avancer();

private:
    bool active_ = false;
    int32_t maximum_ = 0;
    int32_t valeur_ = 0;
    std::string texte_;
};
inline constexpr const char* CleTraitementEnCours = "SupConstTraitement_en_cours_...7";

// ---- Conversion helpers ------------------------------------------------------

// Short string at `source` of capacity `capaciteSource` into `destination` of
// capacity `capaciteDestination`: the length byte is clamped to the source's
// capacity, the text cut to the destination's, the rest zeroed.
void CopierChaineCourte(const void* source, int capaciteSource, void* destination, int capaciteDestination);
// Writes a text as a short string of capacity N (N + 1 bytes).
void EcrireChaineCourte(std::string_view texte, void* destination, int capacite);
std::string LireChaineCourte(const void* source, int capacite);
// Little-endian integers of the network images: runtime/Octets.h.

// Record number of the record of table `slot` with `identifiant`; `actuel`
// when no record has it or the table is not a table unit. The other table's
// current record is kept.
uint32_t NumeroDeReference(int32_t slot, int32_t identifiant, uint32_t actuel);
// Identifier of record `numero` of table `slot`; 0 when not a live record.
int32_t IdentifiantDeReference(int32_t slot, uint32_t numero);
