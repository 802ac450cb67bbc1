// Xi: in-memory tables of fixed-size records with sorted indexes.
//
// Every table of the timetable base lives in a Xi table. The rules below are
// relied upon by many callers: keep them when changing anything here.
//
// ---------------------------------------------------------------------------
// Model
//
// - A table is reached through a handle (TypeHandleXi). Each table has one
//   *work record*: a buffer of exactly one record that the caller reads and
//   writes directly (XiTravail, or XiTable<Rec>::travail()). To insert, fill
//   the work record and call XiInserer; to search, fill the key fields and
//   call XiChercher; to change the current record, edit the work record and
//   call XiModifier. Every call that makes a record current copies it into
//   the work record; a call that leaves no record current zeroes it.
// - Record numbers are unsigned, from 1; 0 means "no record". A record keeps
//   its number for life. A deleted number below the highest live number is
//   kept free and reused first (smallest first); deleting the highest live
//   number shrinks the numbering instead, dropping every free number above
//   the new highest. So numbers stay dense (never above live + free count)
//   and a table that empties numbers from 1 again.
// - Index 0 always exists and orders by record number. Indexes 1..n are
//   declared after XiCreer and before the first insert: XiDefinirIndex, then
//   XiDefinirSegment for each of its segments. A secondary index orders by
//   its key, compared segment by segment (the first segment that differs
//   decides), and among equal keys by ascending record number. Positions in
//   an index run from 1 to the live count; 0 means "no position".
// - Comparators (TypeComparateurXi) get the field's address in two records
//   and the segment's parameter (the field's length in bytes: 4 for 32-bit
//   integers, 8 for Doubles, 1 for bytes, sizeof the TypeChaineCourte field).
//   Use the routines of runtime/Comparai.h; text keys use
//   ComparerChainesCourtes (the program's collation, case ignored). Any
//   result is read by its sign.
// - Current state: the current record (0 or a live number) and the current
//   index (-1 or the index through which the record was last reached).
//   XiPositionner and everything built on it, and XiPositionCourante, set the
//   current index; XiAllerA, XiDepiler, XiInserer, XiModifier, XiDupliquer
//   reset it to -1; XiSupprimer leaves it and the current position as they
//   were (so XiSuivant on that index then makes current the record at the
//   deleted record's former position + 1).
// - Status: every operation that makes a record current or changes the table
//   leaves a status in the thread's XiStatut() (and, for uniqueness refusals,
//   the refusing index in XiIndexDoublon()). They are per thread and valid
//   until the same thread's next Xi call. The XiTable<Rec> facade also
//   returns the status with each result.
//
//   XiStatut  meaning                                           set by
//     1   a record became current (when an index is current:    XiAllerA, XiDepiler,
//         with the same key as the work record held before      XiPositionner and all
//         the call); or a record was inserted                   built on it, XiInserer
//     2   a record became current whose key, on the current     XiPositionner, XiChercher,
//         index, differs from the work record's previous key    XiPremier, XiDernier,
//                                                               XiSuivant, XiPrecedent
//     0   no record became current; or a modify or delete       all of the above,
//         succeeded; or a table was created or copied           XiModifier, XiSupprimer,
//                                                               XiCreer, XiDupliquer
//    -1   insert refused: the table holds its maximum           XiInserer
//    -2   insert refused: duplicate key in unique index         XiInserer
//         XiIndexDoublon()
//    -3   delete refused: no current record                     XiSupprimer
//    -4   modify refused: no current record                     XiModifier
//    -5   modify refused: duplicate key in unique index         XiModifier
//         XiIndexDoublon()
//    -6   insert refused: no memory for the new record          XiInserer
//
//   Common patterns: after XiChercher, 1 means found. A search followed by
//   XiSuivant for as long as XiStatut() is 1 visits every record of that key,
//   in record-number order. On -2 after XiInserer, search index
//   XiIndexDoublon() for the work record's key and modify the record found.
//   An insert or modify refused with -1, -2, -4 or -5 changes nothing (table,
//   current record, work record, free numbers).
//
// - Memory: records never change pages while they live (pages of up to
//   256 KiB, zero-filled, whose storage grows with their records: an insert
//   may move the bytes of the records of its page; trailing empty pages are
//   given back at once). Running out of
//   memory throws std::bad_alloc, except for the new page of an insert (-6).
// - Threads: no locking. A table is used by one thread at a time; the status
//   is per thread.
// - Handles: only XiLiberer, XiDupliquer (source), XiNombre, XiEmpiler,
//   XiDepiler and the walks accept nullptr. Index numbers are the caller's to
//   keep in 0..n unless a routine says otherwise.
#pragma once

#include "runtime/AppelRoutine.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class TTableXi;

// The handle of a table.
using TypeHandleXi = TTableXi*;

// Key comparator: -1 when the first field orders before the second, 0 equal,
// 1 after.
using TypeComparateurXi = TypeFonctionComparaison;

// Walk callbacks: a routine with one untyped argument returning Boolean, or
// an object method of the same form (an empty method counts as none).
using TypeActionXi = bool (*)(void* argument);
using TypeMethodeXi = TypeMethodeAppel;

// Short-string key field: a length byte then up to N characters
// (Windows-1252). Trivially copyable; compare with ComparerChainesCourtes and
// the parameter sizeof(TypeChaineCourte<N>).
template <std::size_t N>
struct TypeChaineCourte {
    static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
    uint8_t Longueur;
    char Car[N];

    // Stores s, cut to N characters; the rest of the field is zeroed.
    void Affecter(std::string_view s)
    {
        const std::size_t n = s.size() < N ? s.size() : N;
        Longueur = static_cast<uint8_t>(n);
        std::memset(Car, 0, N);
        std::memcpy(Car, s.data(), n);
    }
    std::string_view Texte() const { return {Car, Longueur <= N ? Longueur : N}; }
};

// Search cursor declared by the caller (XiOuvrirCurseur, XiCurseurSuivant).
struct TypeCurseurXi {
    uint32_t Position = 0;
    uint32_t Numero = 0;
    int32_t Index = 0;
    TypeHandleXi Table = nullptr;
    uint8_t Etat = 2; // 0 opened, 1 running, 2 ended
};

// ---------------------------------------------------------------------------
// Status of the calling thread.

// Module initialisation, called once from the program's start-up in the
// fixed module order: announces "Initialisation du module Xi." and clears the
// calling thread's status (every other thread starts at 0).
void XiInitialiserModule();

// Status of the thread's last Xi call (table in the header comment).
int32_t XiStatut();
// Unique index that refused the last insert or modify; 0 when the last
// uniqueness check found no duplicate.
int32_t XiIndexDoublon();

// ---------------------------------------------------------------------------
// Creation and release.

// Creates a table in `handle` (a table already held there is not freed).
// maximum: 0 or -1 for none. The record size is rounded up to even. Page
// size = record size x (the maximum, or 1024), capped at 262,144 bytes.
// Indexes 0..nombreIndex are reserved; index 0 is ready. XiStatut 0.
void XiCreer(TypeHandleXi& handle, int32_t maximum, int32_t tailleEnregistrement, int32_t nombreIndex);
// Declares index `index` (1..n) with its number of key segments.
void XiDefinirIndex(TypeHandleXi handle, int32_t index, int32_t nombreSegments, bool unique);
// Fills segment `segment` (from 1) of an index: `champ` is the address of the
// key field inside the work record (XiTravail).
void XiDefinirSegment(TypeHandleXi handle, int32_t index, int32_t segment, const void* champ, int32_t parametre,
                      TypeComparateurXi comparateur);
// The same with the field's offset from the start of the record.
void XiDefinirSegmentDecalage(TypeHandleXi handle, int32_t index, int32_t segment, int32_t decalage,
                              int32_t parametre, TypeComparateurXi comparateur);
// Frees the table; nullptr is ignored. The caller clears its handle.
void XiLiberer(TypeHandleXi handle);
// Independent deep copy into `destination` (a table held there is not freed):
// records, numbering, indexes, position stack. The copy's current index is -1
// and its current record (same number) is reloaded into its work record.
// A nullptr source does nothing. XiStatut 0.
void XiDupliquer(TypeHandleXi source, TypeHandleXi& destination);

// The work record (record size bytes) and the record size.
void* XiTravail(TypeHandleXi handle);
int32_t XiTailleEnregistrement(TypeHandleXi handle);

// ---------------------------------------------------------------------------
// Making a record current.

// Current index -1, then record n current: true and 1 when live, else false and 0.
bool XiAllerA(TypeHandleXi handle, uint32_t numero);
// Current index := index; the record at `position` becomes current when
// 1 <= position <= live count, else none. Status 1 (same key as the work
// record before the call), 2 (different key) or 0 (none).
bool XiPositionner(TypeHandleXi handle, int32_t index, uint32_t position);
// Searches the index for the work record's key and positions there. Returns
// the first position whose key is >= the work record's key (smallest record
// number among equal keys); live count + 1 when every key is smaller. Status
// 1 found, 2 greater key found, 0 none. On index 0 it returns 0, status 0.
uint32_t XiChercher(TypeHandleXi handle, int32_t index);
bool XiPremier(TypeHandleXi handle, int32_t index);
bool XiDernier(TypeHandleXi handle, int32_t index);
// Position XiPositionCourante + 1 (the first record when no position).
bool XiSuivant(TypeHandleXi handle, int32_t index);
// Position XiPositionCourante - 1 when > 0, else the last record.
bool XiPrecedent(TypeHandleXi handle, int32_t index);

// ---------------------------------------------------------------------------
// Changing the table.

// Announces `nombre` inserts to come (a table being read): the index arrays
// and the storage of the pages they fill take their size for them at once
// instead of growing step by step. Changes nothing else; fewer inserts, or
// more, are as valid. Without the memory for it nothing is taken.
void XiAnnoncer(TypeHandleXi handle, uint32_t nombre);
// Inserts the work record under the smallest free number (or live count + 1).
// True and 1: the new record is current, current index -1, work record
// unchanged. Refusals (false): -1 full, -2 duplicate (XiIndexDoublon), -6 no
// memory.
bool XiInserer(TypeHandleXi handle);
// Writes the work record over the current record. True and 0: same record
// current, current index -1. Refusals (false, nothing changes): -4 no current
// record, -5 duplicate in a unique index (XiIndexDoublon).
bool XiModifier(TypeHandleXi handle);
// Deletes the current record. True and 0: no record current, work record
// zeroed, current index and position unchanged. False and -3: no current record.
bool XiSupprimer(TypeHandleXi handle);

// ---------------------------------------------------------------------------
// Reading without changing the current record (no status unless said).

// Copies record n into `tampon` (record size bytes): true when live, else
// false and a zeroed buffer.
bool XiLire(TypeHandleXi handle, uint32_t numero, void* tampon);
// Record n where it lies, for reading: nullptr when not live. The address
// holds until the table's next insert, delete or release.
const void* XiEnregistrement(TypeHandleXi handle, uint32_t numero);
// The number of the first record, in the order of the index, whose key
// equals the key held in `cle` (only the index's key fields of `cle` are
// read, at their offsets in the record); 0 when none. Nothing becomes
// current and the work record is left as it is. `essai` is a position where
// the key is likely to be, tried first (0: none); it never changes the
// answer. On index 0 the answer is 0.
uint32_t XiNumeroDeCle(TypeHandleXi handle, int32_t index, const void* cle, uint32_t essai = 0);
uint32_t XiNumeroCourant(TypeHandleXi handle);
// Live records; 0 for nullptr.
uint32_t XiNombre(TypeHandleXi handle);
// Position of the current record in the index. On another index than the
// current one it is searched (0 when no record is current) and that index
// becomes current; on the current index the remembered position is returned.
uint32_t XiPositionCourante(TypeHandleXi handle, int32_t index);
// Position of record n in the index; 0 when the index number is not below the
// index count (nothing else happens) or n is not live. The current record is
// saved and restored around the search, reloaded from its slot (unsaved edits
// of the work record are lost); current index -1; the status is the restore's.
uint32_t XiPositionDeNumero(TypeHandleXi handle, uint32_t numero, int32_t index);
// Record number at a position of the index; 0 when the index number is not
// below the index count or the position is out of range. Same save/restore.
uint32_t XiNumeroALaPosition(TypeHandleXi handle, uint32_t position, int32_t index);
// Number of indexes, index 0 included.
int32_t XiNombreIndex(TypeHandleXi handle);
// Header fields, for diagnostics and tests: page size in bytes, records per
// page, pages held, and the free numbers in ascending order.
int32_t XiTaillePage(TypeHandleXi handle);
uint32_t XiEnregistrementsParPage(TypeHandleXi handle);
uint32_t XiNombrePages(TypeHandleXi handle);
std::vector<uint32_t> XiNumerosLibres(TypeHandleXi handle);

// Opens a cursor at the first position whose key is >= the key held in
// `cle` (a record laid out like the table's), without making anything current.
void XiOuvrirCurseur(TypeCurseurXi& curseur, TypeHandleXi handle, int32_t index, const void* cle);
// Yields the cursor's next record into `tampon` (record size bytes): the
// first call yields the record at the opening position. False at the end
// (buffer zeroed). The cursor follows its record when other records are
// inserted or deleted; it ends when its own record was deleted. It never
// tests the key: stop when the yielded key no longer matches.
bool XiCurseurSuivant(TypeCurseurXi& curseur, void* tampon);

// ---------------------------------------------------------------------------
// Position stack and walks.

// Pushes the current record number (0 when none). nullptr is ignored.
void XiEmpiler(TypeHandleXi handle);
// Pops a number, current index -1, makes it current: true and 1 when live;
// false, 0 and a zeroed work record when not. nullptr or an empty stack:
// false, nothing changes, status unchanged.
bool XiDepiler(TypeHandleXi handle);

// Walks the index: first collects the numbers of the records the filter
// accepts (in index order), then, for each collected number that is still
// live, makes it current, runs the filter again and, when it accepts, the
// action, until an action returns true. The action may insert, modify and
// delete records and move the current record: deleted records are skipped
// (unless their number was reused meanwhile), inserted records are not
// visited. With `sauver`, the current record is pushed before and popped
// after. True when an action returned true; false for a nullptr handle.
bool XiParcourir(TypeHandleXi handle, int32_t index, TypeActionXi action, void* argumentAction, TypeActionXi filtre,
                 void* argumentFiltre, bool sauver);
bool XiParcourirMethode(TypeHandleXi handle, int32_t index, void* argumentAction, const TypeMethodeXi& action,
                        const TypeMethodeXi& filtre, void* argumentFiltre, bool sauver);

// ---------------------------------------------------------------------------
// Typed facade over a table of trivially copyable records.
//
//   struct Salle { uint32_t Code; TypeChaineCourte<30> Nom; };
//   XiTable<Salle> t(0, 1);                        // no maximum, 1 index
//   t.definirIndex(1, 1, true);
//   t.definirSegment(1, 1, &Salle::Nom, ComparerChainesCourtes);
//   t.travail().Nom.Affecter("B12");
//   if (t.inserer().statut == -2) ...
//
// Each operation returns the status it left (also in XiStatut()).

struct XiResultat {
    uint32_t valeur = 0; // 0/1 for yes/no operations, else a position
    int32_t statut = 0;  // XiStatut() after the call
    explicit operator bool() const { return valeur != 0; }
};

template <class Rec>
class XiTable {
    static_assert(std::is_trivially_copyable_v<Rec> && std::is_standard_layout_v<Rec>,
                  "Xi records are trivially copyable, standard-layout structs");

public:
    XiTable(int32_t maximum, int32_t nombreIndex) { XiCreer(h_, maximum, sizeof(Rec), nombreIndex); }
    ~XiTable() { XiLiberer(h_); }
    XiTable(XiTable&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    XiTable& operator=(XiTable&& o) noexcept
    {
        std::swap(h_, o.h_);
        return *this;
    }
    XiTable(const XiTable&) = delete;
    XiTable& operator=(const XiTable&) = delete;

    TypeHandleXi handle() const { return h_; }
    Rec& travail() { return *static_cast<Rec*>(XiTravail(h_)); }

    void definirIndex(int32_t index, int32_t segments, bool unique) { XiDefinirIndex(h_, index, segments, unique); }
    template <class Champ>
    void definirSegment(int32_t index, int32_t segment, Champ Rec::*champ, TypeComparateurXi comparateur,
                        int32_t parametre = static_cast<int32_t>(sizeof(Champ)))
    {
        XiDefinirSegment(h_, index, segment, &(travail().*champ), parametre, comparateur);
    }

    XiResultat allerA(uint32_t n) { return r(XiAllerA(h_, n)); }
    XiResultat positionner(int32_t index, uint32_t p) { return r(XiPositionner(h_, index, p)); }
    XiResultat chercher(int32_t index) { return r(XiChercher(h_, index)); }
    XiResultat premier(int32_t index) { return r(XiPremier(h_, index)); }
    XiResultat dernier(int32_t index) { return r(XiDernier(h_, index)); }
    XiResultat suivant(int32_t index) { return r(XiSuivant(h_, index)); }
    XiResultat precedent(int32_t index) { return r(XiPrecedent(h_, index)); }
    XiResultat inserer() { return r(XiInserer(h_)); }
    XiResultat modifier() { return r(XiModifier(h_)); }
    XiResultat supprimer() { return r(XiSupprimer(h_)); }
    XiResultat depiler() { return r(XiDepiler(h_)); }
    void empiler() { XiEmpiler(h_); }

    bool lire(uint32_t n, Rec& tampon) const { return XiLire(h_, n, &tampon); }
    uint32_t numeroCourant() const { return XiNumeroCourant(h_); }
    uint32_t nombre() const { return XiNombre(h_); }
    uint32_t positionCourante(int32_t index) { return XiPositionCourante(h_, index); }
    uint32_t positionDeNumero(uint32_t n, int32_t index) { return XiPositionDeNumero(h_, n, index); }
    uint32_t numeroALaPosition(uint32_t p, int32_t index) { return XiNumeroALaPosition(h_, p, index); }

    // Walk with callables: bool action() / bool filtre() (the current record
    // is in travail()); an empty filter accepts everything.
    bool parcourir(int32_t index, const TypeMethodeXi& action, const TypeMethodeXi& filtre = {}, bool sauver = false)
    {
        return XiParcourirMethode(h_, index, nullptr, action, filtre, nullptr, sauver);
    }

    // Independent copy of the whole table.
    XiTable dupliquer() const
    {
        XiTable copie;
        XiDupliquer(h_, copie.h_);
        return copie;
    }

private:
    XiTable() = default;
    static XiResultat r(uint32_t v) { return XiResultat{v, XiStatut()}; }

    TypeHandleXi h_ = nullptr;
};
