// Cached visibility of each student for the connected user: computed once
// per student from its owner and the visibility preferences
// (model/preferences/SupPreferenceVisibilite.h) and saved in the user parameters. A
// local table, never sent to the data server.
//
// Record (8 bytes, also its image in the user-parameter stream): offset 0
// the student's number (its Numero field, not its record number), 4
// visible (0 or 1), 5-7 zero. One index: the number as a 4-byte block,
// unique.
//
// Main thread only.
#pragma once

#include "datastore/Xi.h"
#include "model/preferences/VisibiliteParNumero.h"
#include "runtime/Stream.h"
#include "runtime/Version.h"

#include <cstdint>

using TypeVisibiliteEleve = TypeVisibiliteParNumero;

// Unit start and end: trace the module and create / free the table.
void InitialiserSupVisibiliteEleve();
void FinaliserSupVisibiliteEleve();

void CreerTableVisibilitesEleves();
void LibererTableVisibilitesEleves();
TypeHandleXi TableVisibilitesEleves();

// The entry of the current student (model/tables/SupEleve.h). When the base makes
// everything visible: true, nothing stored. When the student has an entry
// (or there is no current student): false, nothing changes. Otherwise its
// entry is created with the visibility of its owner
// (VisibiliteProprietaire), the session signalled, and true returned.
bool CalculerVisibiliteEleve();
// The same for every student; the student position is kept.
void CalculerVisibilitesEleves();
// The visible byte of the current student's entry, 0 without entry.
uint8_t VisibiliteEleveCourant();

// The students' part of the user-parameter stream: from stream version
// 3.1.99.0 on, count and record size (8) first; older streams hold
// `nombre` records. An entry is kept when a student has its number. A part
// of another record size or cut short is skipped whole (header given) and
// false returned.
bool LireVisibilitesEleves(Stream& flux, int32_t nombre, const TypeVersion& version);
bool EcrireVisibilitesEleves(Stream& flux);
