// The courses port "PortCours" (interface IQzSvcWCours): the courses of the
// timetable base, parent, child and simple courses told apart, their
// creation from a subject and a duration, their deletion, their subject,
// duration, course type, place in the week grid, placement of lessons,
// weeks and potential weeks, their last change, their extraction mark, and
// the conversion between the base's weeks and calendar dates.
//
// Durations and places travel as days (TQzSvcWDuree). A place reads and is
// written the same way: (weekday - 1) + time of day / 24, Monday 0.0; 0.0
// is "unplaced".
//
// Notes for callers: ModifierPlacementSeancesCours with the course's
// present value is refused (the other setters do nothing on an unchanged
// value); a change of weeks the model or the data server refuses is
// reported. ModifierDureeCours keeps the course's end and is refused when
// the free places before the course do not allow the new duration.
//
// Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TableOperationsSoap;

class TSvcWCours {
public:
    // ---- Conversions (grid of the base) -------------------------------------
    // A duration in days as a number of slots; refused outside half a slot
    // to the day's length plus half a slot ("DureeIncorrecte_SS").
    static int32_t DureeEnPlaces(double duree);
    // A number of slots as days.
    static double PlacesEnDuree(int32_t places);
    // The place of a course as days: 0.0 unplaced, else weekday - 1 + the
    // start of its slot / 24.
    static double PlaceEnDuree(int32_t place, bool placee);
    // A value as a place of the grid (PlacesParSemaine for 0.0); refused
    // ("MauvaisePlace") off the working days and off the slots.
    static int32_t DureeEnPlace(double valeur);

    // ---- Operations ------------------------------------------------------------
    static bool CoursEstUnCoursPere(CleCours cours);
    static bool CoursEstUnCoursFils(CleCours cours);
    static bool CoursEstUnCoursSimple(CleCours cours);
    static uint32_t NombreCoursSaufPere();
    static ClesCours TousLesCoursEntre2Dates(DateSvcW date1, DateSvcW date2);
    static ClesCours CoursMatiere(CleMatiere matiere);

    static std::vector<SemaineSvcW> DomaineCours(CleCours cours);
    static std::vector<SemaineSvcW> DomainePotentielCours(CleCours cours);

    static CleCours CreerCours(CleMatiere matiere, DureeSvcW duree);
    static void ModifierMatiereCours(CleCours cours, CleMatiere matiere);
    static void ModifierDureeCours(CleCours cours, DureeSvcW duree);
    static void ModifierTypeCours(CleCours cours, std::string type);
    static void ModifierPlaceCours(CleCours cours, DureeSvcW place);
    static void ModifierPlacementSeancesCours(CleCours cours, PlacementSeancesSvcW placement);
    static void ModifierDomaineCours(CleCours cours, std::vector<SemaineSvcW> domaine);
    static void ModifierDomainePotentielCours(CleCours cours, std::vector<SemaineSvcW> domaine);

    static DateSvcW SemaineEnDate(SemaineSvcW semaine);
    static SemaineSvcW DateEnSemaine(DateSvcW date);

    // The label of the current course's course type: the built-in names
    // translated, another as stored, empty without a live type.
    static std::string LibelleTypeCours();
};

// Adds the operations of the courses port (table index `port`).
void DeclarerOperationsCours(TableOperationsSoap& table, size_t port);
