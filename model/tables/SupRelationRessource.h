// Resource relations (".RLR", slot 21): a container (side A) and a resource
// it holds (side B), both of the resource table (model/tables/SupRessource.h):
//   grouping (1) -> diploma, TD or option (2, 3, 4)
//   diploma (2)  -> TD or option (3, 4)
//   room group (5) -> room (5)
//   any resource -> itself: its marker relation, which carries the
//   resource's extracted flag.
// A TD or an option is side A of its own marker relation only.
//
// Local record (128 bytes): identifier, three sort values (always 0),
// extracted, exchanged and visible flags, then for each side its kind, its
// record number and copies of its code and name (so that the indexes list
// relations in name order). Indexes: 1 (A kind, A, B kind, B) unique, 2 (B
// kind, B, A kind, A), 3 (visible, extracted, A kind, sorts 3-2-1, A name,
// B kind, B name), 4 (A kind, A name, B kind, B name), 5 identifier, 6 (A
// kind, sorts, A name, B kind, B name), 7 (A kind, B kind, visible,
// extracted), 8 (A kind, B kind, sorts), 9 (visible, A kind, sorts, A name,
// B kind, B name), 10 (visible, A kind, B kind, sorts).
//
// Network record by base version:
//   before 3.0.0   12 bytes: A id, B id, 4 bytes not read
//   before 3.1.99   8 bytes: A id, B id
//   otherwise      12 bytes: A id, B id, exchanged flag, 3 zero bytes
// Both identifiers must name resources, else the record is refused; the
// kinds, codes and names are copied from them. The two older layouts read
// the exchanged flag as 0; the oldest sets the visible flag on every record,
// the others on a creation only; a creation clears the extracted flag.
// Writing gives both identifiers and, in the current layout, the flag; a
// base of an older version writes its own layout.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/EnsembleTrie.h"
#include "runtime/SysUtils.h"

#include <cstdint>
#include <functional>

struct TypeRelationRessource {
    int32_t Identifiant;
    int32_t Tri[3];
    uint8_t Extrait;
    uint8_t Echange;
    uint8_t Visible;
    uint8_t GenreA;
    uint32_t A;
    TypeChaineCourte<16> CodeA;
    TypeChaineCourte<30> NomA;
    uint8_t GenreB;
    uint8_t Libre[3];
    uint32_t B;
    TypeChaineCourte<16> CodeB;
    TypeChaineCourte<30> NomB;
};
static_assert(sizeof(TypeRelationRessource) == 128);

inline constexpr int32_t SlotRelationRessource = 21;
inline constexpr int32_t TailleReseauRelationRessource = 12;

// TableRelationRessource, DefinitionRelationRessource,
// CreerTableRelationRessource, LibererTableRelationRessource,
// EmpilerRelationRessource, DepilerRelationRessource,
// SelectionnerRelationRessource (index 5; the record current before stays
// current when none has the identifier), RelationRessourceCourant (the work
// record), IdentifiantRelationRessource (model/frame/UniteTable.h). The unit
// keeps a position stack of its own.
QZ_UNITE_TABLE(RelationRessource, TypeRelationRessource)

// Zeroes the work record; visible flag 1.
void InitialiserRelationRessource();
// Outside exclusive mode the request without data; nothing in exclusive
// mode.
void CreerRelationsRessourcesParDefaut();

// Relates container `a` to `b` (record numbers of resources). Outside
// exclusive mode the request carries both identifiers and a zero int32; the
// answer's relation is made current (the result). In exclusive mode a TD or
// option as A of another resource is refused, both must be live resources
// and the pair new; the marker of any kind but TD and option is extracted,
// a relation from a room to another resource is not visible. Then a
// grouping's computed count grows by the count of B (EffectifRessource),
// otherwise B's computed count becomes its number of related students; the
// resource changed is rewritten. The resource position is kept.
[[nodiscard]] bool CreerRelationRessource(uint32_t a, uint32_t b);
// Deletes the current relation (false, so that it serves as a walk
// routine). Outside exclusive mode the request carries the relation's
// identifier; in exclusive mode a grouping's computed count loses B's (never
// below 0), otherwise B's computed count becomes its number of related
// students, and the relation goes. Both positions are kept.
[[nodiscard]] bool SupprimerRelationRessource();
// The same answering whether the deletion went through (outside exclusive
// mode the request's result).
[[nodiscard]] bool SupprimerRelationRessourceCourante();
// Deletes the relations of resource `ressource`: with `garderDiplomes` those
// whose other side is a diploma stay (and nothing goes for a diploma).
// Outside exclusive mode the request carries the flag byte with the
// resource's identifier as parameter. False when it is not a live resource.
[[nodiscard]] bool SupprimerRelationsDeRessource(uint32_t ressource, bool garderDiplomes);
// After the current resource's code or name changed: its relations take
// the new copies. Outside exclusive mode the request without data, the
// resource's identifier as parameter; true.
[[nodiscard]] bool ModifierNomRelationsRessource();

// Whether relation (a, b) exists; when it does it is left current.
bool RelationRessourceExiste(uint32_t a, uint32_t b);
// Makes the marker relation of `ressource` current; found.
bool SelectionnerRelationMarqueur(uint32_t ressource);
// The room group that holds room `salle` (0 when none); positions kept.
uint32_t GroupeDeSallesDeSalle(uint32_t salle);
// The same for the current resource (0 when none, or not a room).
uint32_t GroupeDeSallesDeRessourceCourante();
// The diploma of the current resource: a diploma itself, a TD or option the
// diploma of its partition (0 when the partition is not found), any other
// kind 0. Positions kept.
uint32_t DiplomeDeRessourceCourante();
// The same for resource `ressource` (0 when it is no live resource).
uint32_t DiplomeDeRessource(uint32_t ressource);
// The resource that stands for the current one: a TD or option its diploma
// (itself when its partition is not found), a room of a room group the
// group, any other itself; 0 without a current resource. Positions kept.
// RessourceDeRattachement (model/tables/SupPartition.h) answers the same
// for a given resource.
uint32_t RessourceDeRattachementCourante();
// The containers of kind `genre` of resource `ressource` (its marker
// excluded), each relation current, until `routine` answers true (the
// result). Positions kept; the routine may delete the current relation.
bool ParcourirRessourcesParentes(uint32_t ressource, uint8_t genre, const std::function<bool()>& routine);
// The members of grouping `regroupement` (relations A = it, B kind not 1).
bool ParcourirMembresRegroupement(uint32_t regroupement, const std::function<bool()>& routine);
// The relations where `ressource` is A (index 1 order), then B (index 2
// order); with `garderDiplomes` those whose other side is a diploma are
// skipped, and a diploma has none. Collected first.
bool ParcourirRelationsDeRessource(uint32_t ressource, bool garderDiplomes, const std::function<bool()>& routine);
// The same for the current resource (false without one).
bool ParcourirRelationsDeRessourceCourante(bool garderDiplomes, const std::function<bool()>& routine);
// A walk's routine: adds the current relation's record number to
// `ensemble`; false, so that the walk goes on.
bool AjouterRelationCourante(TypeEnsembleTrie& ensemble);

// The resources the current resource holds, each made current in turn
// (resource position restored), until `routine` answers true (the result):
// a grouping its diplomas, a diploma its TD (with the deep flag, when no
// call stopped the walk, then the resources part-linked to it that stand
// for another resource), a room group its rooms; a TD or option itself,
// then the resources part-linked to it that stand for the same resource
// (with the deep flag every one linked to it). A teacher holds nothing.
bool ParcourirSousRessources(bool profond, const std::function<bool()>& routine);
// How many resources ParcourirSousRessources visits without the deep flag.
int32_t NombreSousRessources();
// The groupings that hold resource `ressource` of kind 2..4 (other kinds:
// none), each relation current, until `routine` answers true.
bool ParcourirRegroupementsDeRessource(uint8_t genre, uint32_t ressource, const std::function<bool()>& routine);
// The first container of kind `genreConteneur` of resource `ressource` (of
// kind `genreRessource`): when it is a diploma, whether that diploma's
// marker is extracted; false otherwise. Positions kept.
bool DiplomeContenantExtrait(uint32_t ressource, uint8_t genreConteneur, uint8_t genreRessource);

// Resources `r1` and `r2` are related one way or the other, or joined by a
// part link (ExisteLienPartie, model/tables/SupLiensPartie.h). Positions kept.
bool RessourcesLiees(uint32_t r1, uint32_t r2);
// Makes current the resource that stands for the current one
// (RessourceDeRattachementCourante); false when there is no current
// resource.
bool AllerARessourceDeRattachement();
// The same from resource `ressource`; on failure the resource current before
// stays current.
bool AllerARessourceDeRattachementDe(uint32_t ressource);
// Members of other partitions than `partition` (a partition number): for the
// current resource (a diploma, say), each resource B of kind `genre` it
// holds (relations A = it, B kind `genre`) whose partition is not
// `partition`; for a TD or option with `genre` 3 or 4, itself and then each
// resource part-linked to it, again leaving out the members of `partition`.
// Each is made current for `routine` until it answers true (the result);
// the positions of both tables are put back.
bool ParcourirAutresPartitions(uint8_t genre, int32_t partition, const std::function<bool()>& routine);

// For the students service (the course table's position is kept):
//  - the courses of every diploma of the current student: each course
//    whose relation with the diploma, and whose potential weeks within it,
//    meet weeks 1..52 (ParcourirCoursDeRessource, model/placement/SupParcours.h);
void CollecterCoursDesDiplomesDeEleve(TypeEnsembleTrie& ensemble);
//  - the same over the weeks between the two dates (counted from the base's
//    first date; none when either falls outside weeks 1..52), a placed
//    course only when its day falls between them (CoursCourantEntreDeuxDates,
//    model/tables/SupCours.h);
void CollecterCoursDesDiplomesDeEleveEntreDates(TDateTime date1, TDateTime date2, TypeEnsembleTrie& ensemble);
//  - every student related, with the resource's own kind, to a diploma, TD
//    or option of the current course, whatever the weeks of their relations.
void CollecterElevesDuCours(TypeEnsembleTrie& ensemble);
