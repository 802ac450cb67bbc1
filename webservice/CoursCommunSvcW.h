// What every port that names courses shares: the course key and its check,
// week arrays in and out, the courses of a resource (all of them or those
// of a date interval), the resources of a course by kind, and the weeks of
// a resource in a course, read and changed; those gathered for the courses
// row of a port of resources.
//
// A course key is a record number of the course table; it is valid when it
// is a live record, which then becomes the current course. Refusals are
// raised as ERemotableException (they become SOAP faults). Main thread only.
#pragma once

#include "runtime/Domaine.h"
#include "runtime/SysUtils.h"
#include "webservice/FamillesOperations.h"
#include "webservice/LignesPort.h"

#include <cstdint>
#include <vector>

bool CleCoursValide(uint32_t cle);
// The course entity of the ports ("SupSvcWCoursUnCoursInvalide" ...).
const EntiteSvcW& EntiteCoursSvcW();
// The invalid-key refusal for one course key; on return the course is current.
void VerifierCleCours(uint32_t cle);

// Weeks in: every element 1 to 52, else "SupSvcWCoursSemaineHorsLimites_D"
// with 52; repeated weeks count once. Weeks out: ascending.
TypeDomaineHebdomadaire SemainesEnDomaineSvcW(const std::vector<SemaineSvcW>& semaines);
std::vector<SemaineSvcW> DomaineEnSemainesSvcW(const TypeDomaineHebdomadaire& domaine);

// The courses in which the resource takes part in at least one week, each
// once, ascending. The resource key must be valid (checked by the caller).
std::vector<uint32_t> CoursDeRessourceSvcW(uint32_t ressource);
// The same restricted to the weeks an interval of dates covers (none when
// either date lies outside weeks 1 to 52): an unplaced course is kept, a
// placed one when its day falls between the dates, both included, in one of
// its weeks (CoursCourantEntreDeuxDates).
std::vector<uint32_t> CoursDeRessourceEntre2DatesSvcW(uint32_t ressource, TDateTime date1, TDateTime date2);
// The resources of the kinds given taking part in the course (room groups
// included), each once, ascending. The course key must be valid.
std::vector<uint32_t> RessourcesDuCoursSvcW(uint32_t cours, const std::vector<uint8_t>& genres);

// The weeks of the `rang`-th (from 1) course relation between the course
// and the resource, ascending; empty when there is none.
std::vector<SemaineSvcW> DomaineRessourceDansLeCoursSvcW(uint32_t ressource, uint32_t cours, int32_t rang = 1);
// Gives the resource the weeks in the course: the first relation between
// them takes the weeks (an empty set removes the resource from the course);
// without one, a non-empty set adds the resource for those weeks; an empty
// set then does nothing. A change the model or the data server refuses is
// reported: "SupSvcWCoursEchecModificationDomaine_D" (course key) with the
// server-failure text.
void ModifierDomaineRessourceDansLeCoursSvcW(uint32_t ressource, uint32_t cours, const TypeDomaineHebdomadaire& semaines);

// The courses of the resources of the kinds given, for a port's courses
// row: the routines above over the course entity; with `domaine`, the
// weeks of a resource in a course through its first relation with it (the
// weeks given checked after the keys).
CoursArticlesSvcW CoursDesRessourcesSvcW(std::vector<uint8_t> genres, bool domaine = true);
