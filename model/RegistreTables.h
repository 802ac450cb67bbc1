// The registry of the 42 network tables of the timetable base, one row per
// table in slot order (the order of registration, which fixes each table's
// number; it may not change).
//
// A table that has no unit yet is a raw row: its name, its network layouts
// by version (sizes only), its local record size and index count; the base
// keeps its records as network bytes and writes them back unchanged. A built
// unit replaces its raw row by the row of its accessor alone (name, layouts
// and sizes then come from the unit's definition). The base definition
// (model/SupNetBase.h) reads nothing but this registry.
#pragma once

#include "model/frame/TableModele.h"

#include <cstdint>
#include <vector>

struct TEnregistrementTable {
    const char* Nom;
    int32_t Slot;
    std::vector<TDispositionReseau> Dispositions; // oldest first
    int32_t TailleLocale;
    int32_t NombreIndex;
    // The table unit of the slot; nullptr: the raw row's stand-in.
    TTableModele& (*Unite)() = nullptr;
};

// The 42 tables in slot order.
const std::vector<TEnregistrementTable>& RegistreTables();

// The tables of the program alone (never declared to the base), created
// and freed with the base's tables after the network ones, and left out of
// the saving and restoring of all positions.
const std::vector<TTableModele& (*)()>& TablesLocales();

// The stand-in definition of a raw row: field 0 the identifier, then the
// network record's bytes as they came (one byte-copy row per layout), one
// index on the identifier.
TDefinitionTable DefinitionSubstitut(const TEnregistrementTable& rangee);
