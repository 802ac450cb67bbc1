// Course relations (".RLC", slot 28): a resource (model/tables/SupRessource.h)
// takes part in a course (model/tables/SupCours.h) during a set of weeks. A room
// group of several rooms may appear several times in a course (once per
// room it stands for); any other resource at most once.
//
// Local record (24 bytes): identifier, resource and course (record
// numbers), the resource's kind, the weeks, the not-transmitted flag.
// Indexes (none unique): 1 (resource, course), 2 (course, kind, resource),
// 3 identifier.
//
// Network record (16 bytes): the resource's and the course's identifiers,
// the weeks (7 bytes), one zero byte. Reading takes the kind from the
// resource; a resource or course no record has refuses the record, with
// "Impossible d'accéder à la ressource" / "Impossible d'accéder au cours"
// under "Export TNetRelationCours". A relation marked not transmitted is
// never written (its conversion cancels).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/AppelRoutine.h"
#include "runtime/Domaine.h"
#include "runtime/EnsembleTrie.h"

#include <array>
#include <cstdint>
#include <functional>

struct TypeRelationCours {
    int32_t IdentifiantRelation;
    uint32_t RessourceRelation;
    uint32_t CoursRelation;
    uint8_t GenreRessourceRelation;
    TypeDomaineHebdomadaire SemainesRelation;
    uint8_t NonTransmisRelation;
    uint8_t Libre[3];
};
static_assert(sizeof(TypeRelationCours) == 24);

inline constexpr int32_t SlotRelationCours = 28;
inline constexpr int32_t TailleReseauRelationCours = 16;

// TableRelationCours, DefinitionRelationCours, CreerTableRelationCours,
// LibererTableRelationCours, EmpilerRelationCours, DepilerRelationCours,
// SelectionnerRelationCours (index 3; the record current before stays
// current), RelationCoursCourant (the work record),
// IdentifiantRelationCours (model/frame/UniteTable.h).
QZ_UNITE_TABLE(RelationCours, TypeRelationCours)

// A new table of relations with the unit's record and indexes, index 2
// unique when `indexUnique` (the unit's own table has it not unique);
// freed with LibererTableRelationsCours.
TypeHandleXi CreerTableRelationsCours(bool indexUnique);
void LibererTableRelationsCours(TypeHandleXi& table);

// The walk through which every walk over the relations of a course, or of
// a (resource, course) pair, is made.
//
// The relations are first copied into a table of the walker's own (field 0
// of each copy holds the real relation's record number, so that its index
// 3 lists them in record order); with index 2 unique, a second relation of
// the same (course, kind, resource) is not copied: its weeks are added to
// the first one's copy (the occurrences of a room group become one entry).
// The walk then goes over the copies in the index asked. An entry whose
// weeks do not meet the week filter (when active) is skipped, unless
// AccepterSansSemaine is set and it has no week. For each other entry the
// relation, its resource and its course are made current as the flags ask,
// each position saved around it when its flag says so, and the routine (or
// in its place the method) is called with the walk's data; a record that
// cannot be made current (deleted meanwhile) answers ValeurEchec in place
// of the call. The saved positions are put back after each entry; the walk
// stops at the first true. The routine may change the relation table.
//
// The walker owns its table until it goes; the table then goes back,
// emptied, to a reserve of its thread from which the next walker takes it
// (making a table for each walk cost more than the walk). Main thread only.
class TParcoursRelationsCours : public TObject {
public:
    explicit TParcoursRelationsCours(bool indexUnique = false);
    ~TParcoursRelationsCours() override;
    TParcoursRelationsCours(const TParcoursRelationsCours&) = delete;
    TParcoursRelationsCours& operator=(const TParcoursRelationsCours&) = delete;

    // Copies the relations of course `cours` (from index 2) / of the pair
    // (from index 1) into the walker's table; the number of copies made
    // (merged ones included).
    int32_t CollecterRelationsDuCours(uint32_t cours);
    int32_t CollecterRelationsRessourceCours(uint32_t ressource, uint32_t cours);
    // Walks the copies in the order of `index` (1, 2, or 3: record order);
    // true when a call (or a failure value) stopped the walk.
    bool Parcourir(int32_t index, void* donnees = nullptr);
    // The walker's table (its entries as collected).
    TypeHandleXi Table() const { return table_; }

    TypeRoutineAppel Routine = nullptr; // non-zero result stops the walk
    TypeMethodeAppel Methode;           // in place of the routine when set
    bool RendreRelationCourante = true;
    bool SauverRelation = true;
    bool RendreRessourceCourante = false;
    bool SauverRessource = true;
    bool RendreCoursCourant = false;
    bool SauverCours = true;
    bool ValeurEchec = false;
    // The week filter: inactive while ToutesSemaines is set.
    bool ToutesSemaines = true;
    TypeDomaineHebdomadaire Semaines = TypeDomaineHebdomadaire::Intervalle(1, 52);
    bool AccepterSansSemaine = false;

private:
    bool Copier(const TypeRelationCours& relation, uint32_t numero);
    bool Traiter(void* donnees);

    bool indexUnique_;
    TypeHandleXi table_ = nullptr;
};

// Zeroes the work record.
void InitialiserRelationCours();
// After a file load: outside exclusive mode the request without data;
// nothing locally.
void ValeursParDefautRelationsCours();

// Adds resource `ressource` to course `cours` (record numbers) over
// `semaines`. Outside exclusive mode the 24-byte request (course id,
// resource id, weeks, 9 zero bytes); the answer's relation is made current
// (the result). Locally both must be live; a resource already in the course
// is refused unless it is a room group; the weeks are cut to the course's
// weeks unless the course is mobile, and no relation without weeks is made.
[[nodiscard]] bool AjouterRessourceAuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines);
// Copies the relations of course `source` to course `cible` over `semaines`
// (with `sansSallesProtegees`, rooms protected against the connected user
// are skipped). Outside exclusive mode the 16-byte request (source id,
// target id, weeks, flag). Locally each source relation's weeks cut to
// `semaines`, when any are left, take the place of one of the target's
// relations or are added; the target's relations left over go.
[[nodiscard]] bool DupliquerRelationsCours(uint32_t source, uint32_t cible, const TypeDomaineHebdomadaire& semaines,
                                           bool sansSallesProtegees);
// New weeks for the current relation (needs DroitModifierCours). Outside
// exclusive mode the 7 weeks with the relation's identifier as parameter,
// the answer's relation made current (a relation the server removed, no
// week being left, is a change done). Locally weeks that leave nothing of a
// non-mobile course's weeks (or nothing at all, for a mobile one) remove
// the relation; otherwise they are written, cut to the course's weeks.
[[nodiscard]] bool ModifierDomaineRelationCours(const TypeDomaineHebdomadaire& semaines);
// Removes the current relation (with `avecEnfants`, for a parent course,
// the relation of each child with the same resource and occurrence too). Outside exclusive mode one byte, the flag, with
// the relation's identifier as parameter. Never refused locally.
[[nodiscard]] bool RetirerRelationCours(bool avecEnfants);
// Removes every relation of the current course: one byte, the flag, with
// the course's identifier as parameter.
[[nodiscard]] bool RetirerRelationsCoursCourant(bool avecEnfants);
// Removes resource `ressource` from course `cours`: outside exclusive mode
// the 24-byte request (course id, resource id, weeks, the operation's
// treatment weeks, 2 zero bytes); locally the first relation between them.
[[nodiscard]] bool RetirerRessourceDuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines,
                                           const TypeDomaineHebdomadaire& semainesTraitement = {});

// Makes current the n-th relation (from 1, record order) between the course
// and the resource.
bool AllerARelationCoursRessource(uint32_t cours, uint32_t ressource, int32_t n);
int32_t NombreOccurrencesRessourceDansCours(uint32_t ressource, uint32_t cours);
// The position (from 1, record order) of the current relation among those
// of its resource and course; 0 without a current relation.
int32_t OccurrenceRelationCourante();
// Makes current the relation between course `cours` and the current
// relation's resource that has the current relation's occurrence; false
// (nothing moves) when it has none.
bool AllerARelationOccurrenceCourante(uint32_t cours);
// Adds the record numbers of the relations between them to `ensemble`.
void RelationsRessourceCours(uint32_t ressource, uint32_t cours, TypeEnsembleTrie& ensemble);
// For the current resource and course `cours` (the current course): the
// resource is not a grouping and one of its relations with the course
// meets `semaines` cut to the course's occupied weeks
// (SemainesOccupeesCours, model/tables/SupCours.h).
bool RessourcePresenteDansCours(uint32_t cours, const TypeDomaineHebdomadaire& semaines);
// The current resource (not a grouping) has a relation with the current
// course (that meets its Domaine, unless the course is mobile).
bool RessourceCouranteDansCoursCourant();
// The number of relations of course `cours` to a diploma, TD or option,
// whatever their weeks.
int32_t NombreDiplomesTDOptionsDuCours(uint32_t cours);
// For the current course, per week 1..52 (index week - 1): the number of
// its relations holding the week whose resource is room `salle` or a room
// group that holds it.
void OccupationSalleParSemaine(uint32_t salle, std::array<int32_t, 52>& occupations);
// The number of the current course's relations, whatever their weeks, that
// are transmitted and, unless the course is mobile, meet its Domaine; 0
// without a current course.
int32_t NombreRessourcesPresentesCours();
// Cuts every relation of the current course to the course's Domaine: a
// relation with weeks outside it keeps the weeks in common
// (ModifierDomaineRelationCours), or goes when none is (RetirerRelationCours
// without the children). The relation position is kept.
void RestreindreRelationsAuDomaine();

// The relations of course `cours` in index-2 order, each current, until the
// routine answers true (the result); the routine may remove the relation.
// With `sauver` the relation position is put back after each call.
bool ParcourirRelationsDuCours(uint32_t cours, const std::function<bool()>& routine, bool sauver = true);
// The same for the current course (false without one).
bool ParcourirRelationsDuCoursCourant(const std::function<bool()>& routine, bool sauver = true);
// The relations between resource `ressource` and course `cours` in record
// order, each current, until the routine answers true (the result).
bool ParcourirRelationsRessourceCours(uint32_t ressource, uint32_t cours, const std::function<bool()>& routine,
                                      bool sauver = true);
// The same for the current resource (false without one).
bool ParcourirRelationsRessourceCouranteCours(uint32_t cours, const std::function<bool()>& routine,
                                              bool sauver = true);

// The courses that have weeks without resources: `ensemble` is emptied,
// then gets every course but a parent whose weeks (a mobile child's: its
// parent's potential weeks; any other: its own DomainePotentiel) differ
// from the union of the weeks of its relations. With
// `semainesNonVerrouillees` a course is added only when some of its weeks
// outside that union are among weeks 1..52 not locked in the base
// parameters. The course position is kept.
void ChercherCoursVides(bool semainesNonVerrouillees, TypeEnsembleTrie& ensemble);
