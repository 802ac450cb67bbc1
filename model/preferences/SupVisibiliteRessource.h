// Which resources the connected user sees. The table is the program's own:
// it travels with the user parameters, never to the data server.
//
// Record (8 bytes, the same in memory and in the stream, little-endian):
//   0 creation number of the resource (uint32), 4 kind (byte), 5 visible
//   (1 visible, 0 hidden), 6 two zero bytes.
// One index, not unique: kind (byte), creation number (unsigned). A
// resource without record is hidden.
//
// Block of the user-parameter stream: for streams of version 3.1.14 and
// later an int32 count and an int32 record size (8), then the records in
// index order; older streams hold the records alone, their number given by
// the caller.
//
// Main thread only.
#pragma once

#include "datastore/Xi.h"
#include "model/tables/AppelsVersPreferences.h"

#include <cstdint>

class Stream;

struct TypeVisibiliteRessource {
    uint32_t NumeroCreation;
    uint8_t Genre;
    uint8_t Visible;
    uint8_t Libre[2];
};
static_assert(sizeof(TypeVisibiliteRessource) == 8);

inline constexpr int32_t TailleVisibiliteRessource = 8;

// The table (nullptr before CreerTableVisibilite).
TypeHandleXi TableVisibilite();
// Creates the empty table (a previous one is freed first) / frees it.
void CreerTableVisibilite();
void LibererTableVisibilite();
// Zeroes the work record.
void ViderVisibilite();
// The work record.
TypeVisibiliteRessource& VisibiliteCourante();

// Reads a block at the stream's position. `versionne`: the block starts
// with its count and record size, `nombre` is then ignored. A record is
// kept only when a resource has its creation number and its kind. A
// versioned block whose record size is not 8, or that ends before its
// records do, is skipped as a whole; a block whose count and size place its
// end beyond the stream's is not. The resource position is kept. True when
// the stream is left just after the block.
bool LireVisibilite(Stream& flux, bool versionne, int32_t nombre);
// Writes the versioned block: count, 8, the records in index order. True
// when every write was whole.
bool EcrireVisibilite(Stream& flux);

// Inserts (creation number, kind, visible) for the resource of record
// number `ressource`; on success tells the change tracker.
[[nodiscard]] bool CreerVisibiliteRessource(uint32_t ressource, bool visible);
// Makes current the record of the current resource; false when none.
bool SelectionnerVisibiliteRessourceCourante();
// The visible byte of the current resource's record, 0 without record.
uint8_t VisibiliteRessourceCourante();
// The same for a resource record number; both positions are kept.
uint8_t VisibiliteRessource(uint32_t ressource);
// SupprimerVisibiliteRessourceCourante, CalculerVisibiliteRessourceCourante
// (called by the tables): in model/tables/AppelsVersPreferences.h.
// CalculerVisibiliteRessourceCourante for every resource, in
// creation-number order; the resource position is kept.
void RecalculerVisibilites();

// True when the user does not filter by visibility; otherwise whether the
// current resource is visible and, for a TD or option, also the resource
// that stands for it (its diploma).
bool EstVisibleAvecDiplome();
// RecalculerVisibiliteRelation (called by the resource relations): in
// model/tables/AppelsVersPreferences.h.
