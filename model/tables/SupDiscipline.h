// Disciplines: a table of the program alone (never declared to the base),
// created and freed with the base's tables; no operation reads or writes
// it.
//
// Local record (52 bytes): identifier, name string[19], then unused bytes.
// Indexes: 1 name (unique), 2 identifier.
#pragma once

#include "model/frame/UniteTable.h"

#include <cstdint>

struct TypeDiscipline {
    int32_t Identifiant;
    TypeChaineCourte<19> Nom;
    uint8_t Reserve[28];
};
static_assert(sizeof(TypeDiscipline) == 52);

// TableDiscipline, DefinitionDiscipline, CreerTableDiscipline,
// LibererTableDiscipline (and the other wrappers of model/frame/UniteTable.h).
QZ_UNITE_TABLE(Discipline, TypeDiscipline)
