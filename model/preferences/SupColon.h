// List columns: for each list of the program (subjects, modules, teachers,
// groups, diplomas, rooms, students, courses and four summaries) which
// columns exist, their titles, which are shown, their order and widths.
//
// A table of the program alone (never sent to the data server), rebuilt
// from constants when the base's tables are created; the user's settings
// travel in the user-parameter stream (LireColonnes / EcrireColonnes).
//
// List kinds 0..23 in 12 pairs: the two kinds of a pair list the same
// columns (variant 0 and 1). Local record (112 bytes): an unused
// identifier, then the 108-byte column record of the stream: variant, kind,
// column id string[30], flags (1, 2 "shown", 4, 8 "optional"), short title
// string[8], long title string[21], 3 reserved bytes, position (from 1; 0
// not placed), family (record number; the family's identifier in the
// stream), eight widths. Indexes: 1 (kind, id without regard to case)
// unique, 2 (kind, position), 3 (kind, family).
#pragma once

#include "model/frame/UniteTable.h"
#include "runtime/Stream.h"
#include "runtime/Version.h"

#include <cstdint>
#include <string>

inline constexpr int NombreGenresListes = 24;
inline constexpr int NombreLargeursColonne = 8;
inline constexpr int32_t TailleColonneFlux = 108;

inline constexpr uint8_t DrapeauColonne1 = 1;
inline constexpr uint8_t DrapeauColonneAffichee = 2;
inline constexpr uint8_t DrapeauColonne4 = 4;
inline constexpr uint8_t DrapeauColonneOptionnelle = 8;

struct TypeColonne {
    int32_t Identifiant;
    uint8_t Variante;
    uint8_t Genre;
    TypeChaineCourte<30> Id;
    uint8_t Drapeaux;
    TypeChaineCourte<8> TitreCourt;
    TypeChaineCourte<21> TitreLong;
    uint8_t Reserve[3];
    uint32_t Position;
    uint32_t Famille;
    int32_t Largeurs[NombreLargeursColonne];
};
static_assert(sizeof(TypeColonne) == 4 + TailleColonneFlux);

// TableColonne, CreerTableColonne, LibererTableColonne, EmpilerColonne,
// DepilerColonne, ColonneCourant (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Colonne, TypeColonne)

// Rebuilds the table with every column of every list: default flags, the
// titles of their dictionary keys, position = index in its list (0 for all
// when `sansPosition`), default widths.
void InitialiserColonnes(bool sansPosition = false);
// Makes the column current; true when found.
bool SelectionnerColonne(uint8_t genre, const std::string& id);
// Sets or clears a flag bit of a column (nothing when it does not exist).
void ModifierDrapeauColonne(uint8_t genre, const std::string& id, bool valeur, uint8_t bit);
// The id is one of the columns of that kind (any kind above 23 is not).
bool ColonneConnue(uint8_t genre, const std::string& id);
// The unplaced columns of a kind (the placeholder first column aside)
// take the positions after the highest placed one, in position order.
void RenumeroterColonnes(uint8_t genre);
void RenumeroterToutesColonnes();

// The column part of the user-parameter stream: count, record size 108,
// then every column in position order (within a kind, a shown column that
// would not come after the previous one written takes the next position).
void EcrireColonnes(Stream& flux);
// Reads the column part of a stream of `version` holding `nombre` records
// (the count of streams before 3.0.11, which carry no header). Records of
// 108, 96 and 92 bytes; summary kinds skipped; unknown ids dropped. With
// `volumesProfesseurAffiches` a stream before 3.6.0 shows the teachers'
// T1, T2 and realised columns. False when the part is refused (a record
// size other than 92, 96 or 108) or cut short.
bool LireColonnes(Stream& flux, int32_t nombre, const TypeVersion& version, bool volumesProfesseurAffiches = false);
