// Cached visibility of each subject for the connected user: computed once
// per subject from its owner and the visibility preferences
// (model/preferences/SupPreferenceVisibilite.h), kept in step with the subject table
// (a subject's entry is created with the subject and deleted with it), and
// saved in the user parameters. A local table, never sent to the data
// server.
//
// Record (8 bytes, also its image in the user-parameter stream): offset 0
// the subject's number (its Numero field, not its record number), 4 visible
// (0 or 1), 5-7 zero. One index: the number as a 4-byte block, unique.
//
// Main thread only.
#pragma once

#include "datastore/Xi.h"
#include "model/tables/AppelsVersPreferences.h"
#include "model/preferences/VisibiliteParNumero.h"
#include "runtime/Stream.h"
#include "runtime/Version.h"

#include <cstdint>

using TypeVisibiliteMatiere = TypeVisibiliteParNumero;

// Unit start and end: trace the module and create / free the table.
void InitialiserSupVisibiliteMatiere();
void FinaliserSupVisibiliteMatiere();
void CreerTableVisibilitesMatieres();
void LibererTableVisibilitesMatieres();
TypeHandleXi TableVisibilitesMatieres();

// CalculerVisibiliteMatiere (the entry of the current subject) and
// SupprimerVisibiliteMatiere, which the subjects call: in
// model/tables/AppelsVersPreferences.h.
// CalculerVisibiliteMatiere for every subject; the subject position is kept.
void CalculerVisibilitesMatieres();
// The visible byte of the current subject's entry, 0 without entry.
uint8_t VisibiliteMatiereCourante();
// True when the visibility filter is off or the current subject is visible.
bool MatiereAffichable();

// The subjects' part of the user-parameter stream: from stream version
// 3.1.14.0 on, count and record size (8) first; older streams hold
// `nombre` records. An entry is kept when a subject has its number. A part
// of another record size or cut short is skipped whole (header given) and
// false returned.
bool LireVisibilitesMatieres(Stream& flux, int32_t nombre, const TypeVersion& version);
bool EcrireVisibilitesMatieres(Stream& flux);
