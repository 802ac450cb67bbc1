// How the weekly lessons of a course are placed, and the splitting of a
// course over its weeks.
//
// Two fields of the course decide the lessons: Mobile (the lessons move
// among the potential weeks) and PlaceVariable (the lessons may stand at
// different places, each as a child course; 2: cumulable lessons). The
// lesson mode is Mobile + 1 when PlaceVariable is 2: 0 fixed, 1 mobile,
// 2 cumulable lessons. Splitting separates some weeks of a course into a
// child course of their own (a simple course becomes a parent with two
// children).
//
// "The course" is the course table's current record. Outside exclusive
// mode each change is a request to the data server with the course's
// identifier as parameter:
//   0x80190207  1 byte: the new variable-place flag
//   0x80190214  1 byte: the new lesson mode
//   0x8019021B  2 bytes: variable-place flag, lesson mode
//   0x80190402  20 bytes: weeks to separate (7), 0, the number of weeks to
//               separate (int32), second week set (7), 0; the answer's 8
//               bytes are the result pair
// and the course changes when the server sends it back. In exclusive mode
// every change is made on the local tables.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "runtime/Domaine.h"

#include <cstdint>

// PlaceVariable other than 0.
bool PlaceVariableCours();
// 0 fixed, 1 mobile, 2 cumulable lessons.
uint8_t ModeSeancesCours();

// The lesson placement of the web service (ordinal of
// TQzSvcWPlacementSeances: mcPlaceFixe, mcPlaceFixeSeancesMobiles,
// mcPlaceVariable, mcPlaceVariableSeancesMobiles,
// mcPlaceVariableSeancesCumulables) for a variable place and a lesson mode;
// -1 for cumulable lessons without variable place.
int32_t OrdinalPlacementSeances(bool placeVariable, uint8_t mode);
// The variable place and lesson mode of an ordinal; false outside 0..4.
bool ModeDuPlacementSeances(uint32_t ordinal, bool& placeVariable, uint8_t& mode);

// The lesson modes the course may be given (bit k for mode k), its own
// mode excluded.
uint8_t ModesSeancesPossibles();
bool PlacementSeancesPossible(bool placeVariable, uint8_t mode);

// Needs the right to modify courses; refused for a child, for the course's
// own variable place and mode, or when PlacementSeancesPossible refuses.
// Locally the variable place and the lesson mode change through the two
// operations below, the mode first when the lessons were cumulable, each
// only when it differs; true when each change made succeeded.
[[nodiscard]] bool ModifierPlacementSeances(bool placeVariable, uint8_t mode);
// Refused for a child, an unchanged flag, or leaving cumulable lessons
// when fixed lessons are not allowed. Locally PlaceVariable takes the
// flag; a parent's children take it too, each one's potential weeks
// becoming its Domaine (plus, for a mobile child, the parent's potential
// weeks outside the parent's Domaine), and a fixed parent's Domaine
// becomes its potential weeks; courses in state 0 are examined again as
// unplaced (state 3); a course that was cumulable and placed is compacted.
[[nodiscard]] bool ModifierPlaceVariableCours(bool placeVariable);
// Refused for a child or a mode ModesSeancesPossibles does not hold.
// Locally the week sets follow the change of Mobile
// (AffecterMobiliteCours); Mobile := mode != 0, PlaceVariable 2 for mode
// 2, else 1 when it was 2. A parent's children take both; a mobile child's
// potential weeks become its Domaine plus the parent's potential weeks (of
// a cumulable parent) or those outside its placed children's weeks, a
// fixed child's its Domaine; the parent's Domaine becomes its children's
// when it became mobile, its potential weeks when it is fixed with
// PlaceVariable 1. Courses in state 0 are examined again as unplaced. A
// course that was cumulable is then compacted; otherwise a mobile
// parent's children keep their relations over their own weeks
// (RestreindreRelationsFils), a fixed parent's children share theirs
// (HarmoniserRelationsFils), and the children's difference bits are
// computed again.
[[nodiscard]] bool ModifierMobiliteCours(uint8_t mode);
// The local week sets of the current course made to suit a Mobile that
// becomes `mobile` (and Mobile set). Becoming mobile, a child or simple
// course in an unplaced state loses its Domaine, a parent takes the weeks
// of its placed children. Becoming fixed, a placed child or simple course
// takes its Domaine as potential weeks, an unplaced one the first
// NombreSemaines of its potential weeks as both sets; a parent completes
// its Domaine with the first of its other potential weeks up to
// NombreSemaines and takes it as potential weeks, and its unplaced
// children share out, in order, the potential weeks it held outside its
// former Domaine. A parent's children take the same Mobile.
[[nodiscard]] bool AffecterMobiliteCours(bool mobile);

// What a split answers: the course that now carries the separated weeks
// and a second value (the server's, in client mode).
struct TypeResultatFractionnement {
    int32_t Cours = 0;
    int32_t Second = 0;
};

// The number of weeks must be at least 1 and below NombreSemaines; unless
// the lessons are cumulable the weeks must meet the course's weeks (its
// potential weeks for an unplaced mobile course, its Domaine otherwise) and
// leave some of them outside.
bool FractionnementPossible(const TypeDomaineHebdomadaire& semaines, int32_t nombre);
// Separates `semaines` (cut to the potential weeks, and to Domaine for a
// placed mobile course) with their number of weeks (for an unplaced mobile
// course `nombre`, when the weeks kept hold that many). Refused when no week
// is left or the split is not possible. In exclusive mode, when the split
// is not possible but the weeks meet the potential weeks, `resultat.Cours`
// is the course's record number.
[[nodiscard]] bool FractionnerCours(const TypeDomaineHebdomadaire& semaines, int32_t nombre,
                                    const TypeDomaineHebdomadaire& secondes, TypeResultatFractionnement& resultat);

struct TypeCours;
// Inserts a copy of `modele` (the current course) as a child of `parent`,
// less `nombre` weeks of its count and the weeks `semaines` of its Domaine
// (and, unless cumulable, of its potential weeks); in state 3 when it keeps
// no week of a placed state, or in state 0 when its potential weeks meet
// `secondes`. It gets a copy of the memo, the current course's relations
// and availability records, and becomes current.
[[nodiscard]] bool CreerCoursFils(uint32_t parent, const TypeCours& modele, int32_t nombre,
                                  const TypeDomaineHebdomadaire& semaines, const TypeDomaineHebdomadaire& secondes);
// The current child gives up `nombre` weeks of its count and the weeks
// `semaines`; unless cumulable its potential weeks lose its siblings'
// weeks; a fixed child takes its Domaine as potential weeks and its
// relations are cut to it.
[[nodiscard]] bool ReduireCoursCourant(int32_t nombre, const TypeDomaineHebdomadaire& semaines);
