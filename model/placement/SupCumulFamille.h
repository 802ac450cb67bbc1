// Cumulations of a teacher's course minutes per family and sub-family of
// subjects: for each (level, teacher, family, sub-family) the minutes over
// the treatment weeks (TA) and over the weeks of the teacher's presence in
// the courses (TB), both weighted by the course's weighting (WA, WB), and
// per week and per month the weighted minutes (series 1) and those weighted
// again by the course's second weighting (series 2). A family-level record
// (sub-family 0) of the apprenticeship family holds the T2 hours converted
// from the teacher's T1 hours.
//
// The table is the program's own, never exchanged: records are kept in the
// order (level, resource, family, sub-family), each owning its four arrays.
// The occupation computation (model/placement/SupTauxOccupation.h) fills it; the
// hour control of teachers (model/placement/SupControleCFA.h) reads it. It lives in
// memory only, created and freed with the base's tables.
//
// Main thread only.
#pragma once

#include "runtime/Domaine.h"
#include "runtime/ValeurHebdomadaire.h"
#include "runtime/ValeurMensuelle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Monthly figures whose reference date is the weekday of a course in the
// first week of the base (the base parameters' first date).
class TFixedArrayOfValeurMensuelleQZ : public TFixedArrayOfValeurMensuelle {
    QZ_CLASSE(TFixedArrayOfValeurMensuelleQZ)
    TFixedArrayOfValeurMensuelleQZ() = default;
    // RepartirSurMois from the base's first date with the offset of `jour`
    // (1 Monday .. 7 Sunday) in the week; not placed: every month 0.
    void RepartirSurMoisPlace(int32_t valeur, const TypeDomaineHebdomadaire& semaines, bool nonPlace, int jour);
};

struct TypeCumulFamille {
    uint8_t Niveau = 0;
    uint32_t Ressource = 0;
    uint32_t Famille = 0;
    uint32_t SousFamille = 0;  // 0 in a family-level record
    int32_t TA = 0;
    int32_t WA = 0;
    int32_t TB = 0;
    int32_t WB = 0;
    TFixedArrayOfValeurHebdomadaire Hebdomadaire1;
    TFixedArrayOfValeurHebdomadaire Hebdomadaire2;
    TFixedArrayOfValeurMensuelle Mensuel1;
    TFixedArrayOfValeurMensuelle Mensuel2;
};

// Frees the table (LibererTableCumuls), then starts an empty one and an
// empty set of families to cumulate.
void CreerTableCumuls();
// Frees every record and empties the set of families.
void LibererTableCumuls();
// Number of records.
int32_t NombreCumuls();
// The record of that key; nullptr when none.
const TypeCumulFamille* ChercherCumul(uint8_t niveau, uint32_t ressource, uint32_t famille, uint32_t sousFamille);

// The families to cumulate: the first family (record order) that is the
// apprenticeship family (EstFamilleCFA), when there is one.
void InitialiserFamillesACumuler();
const std::vector<uint32_t>& FamillesACumuler();

// Every level-1 record of the current resource: arrays and totals to 0 (the
// records stay).
void ReinitialiserCumulsRessource();

// Adds a course's figures to the records of each family to cumulate (a
// subject family in which `matiere` is classed), under the subject's
// sub-family; for the apprenticeship family and the heading "T1", also the
// second series times the larger of the subject's coefficient / 10000 and
// the ratio of the teacher's status, to the family-level record.
void CumulerCoursFamilles(uint8_t niveau, uint32_t ressource, uint32_t matiere,
                          const TFixedArrayOfValeurHebdomadaire& hebdo1, const TFixedArrayOfValeurHebdomadaire& hebdo2,
                          const TFixedArrayOfValeurMensuelle& mensuel1, const TFixedArrayOfValeurMensuelle& mensuel2,
                          int32_t ta, int32_t wa, int32_t tb, int32_t wb);
// Adds each week and month times `coefficient`, rounded to the nearest
// (halves to even), to series 1 of the record (niveau, ressource, famille,
// 0), created with totals 0 when missing.
void CumulerFamille(uint8_t niveau, uint32_t ressource, uint32_t famille, double coefficient,
                    const TFixedArrayOfValeurHebdomadaire& hebdo, const TFixedArrayOfValeurMensuelle& mensuel);

// Readers for the current resource. Families are found by kind 0 (subjects)
// and label, sub-families by family and label (labels cut to 13); the
// family and sub-family positions are kept. Each returns a new array, all 0
// when the family, sub-family or record is missing, holding the record's
// values on the weeks of `semaines` / the months of `masque` only.
std::unique_ptr<TFixedArrayOfValeurHebdomadaire> CumulHebdomadaireFamille(uint8_t niveau,
                                                                           const TypeDomaineHebdomadaire& semaines,
                                                                           const std::string& famille);
std::unique_ptr<TFixedArrayOfValeurMensuelle> CumulMensuelFamille(uint8_t niveau, TypeEnsembleMois masque,
                                                                  const std::string& famille);
std::unique_ptr<TFixedArrayOfValeurHebdomadaire> CumulHebdomadaireSousFamille(const TypeDomaineHebdomadaire& semaines,
                                                                               const std::string& famille,
                                                                               const std::string& sousFamille);
std::unique_ptr<TFixedArrayOfValeurHebdomadaire> CumulHebdomadaireSousFamille2(const TypeDomaineHebdomadaire& semaines,
                                                                                const std::string& famille,
                                                                                const std::string& sousFamille);
std::unique_ptr<TFixedArrayOfValeurMensuelle> CumulMensuelSousFamille(TypeEnsembleMois masque,
                                                                      const std::string& famille,
                                                                      const std::string& sousFamille);
std::unique_ptr<TFixedArrayOfValeurMensuelle> CumulMensuelSousFamille2(TypeEnsembleMois masque,
                                                                       const std::string& famille,
                                                                       const std::string& sousFamille);

// Unit start and end (the module traces; the table emptied / freed).
void InitialiserSupCumulFamille();
void FinaliserSupCumulFamille();
