// Resources (".RES", slot 18): teachers, groupings, diplomas, tutorial
// groups (TD), options and rooms in one table, told apart by their kind.
// A room whose number of rooms is greater than 1 is a room group.
//
// Local record (584 bytes, TypeRessource). The three kind-dependent fields:
//   kind        ReferenceA        ReferenceB            ValeurC
//   teacher     civility (number) status (number)       service quota
//   1..4        calendar (number, cursus (number, 0     links-by-students
//               1 the default)    none)                 flag (low byte)
//   room        number of rooms   protection (low byte) site (number)
// Indexes: 1 (kind, partition, name, first name, code) unique, 2 (kind,
// partition, code, name), 3 identifier, 4 (kind, first name, name), 5
// (kind, e-mail), 6 creation number unique, 7 name, 8 (partition, name), 9
// (kind, name), 10 (kind, identifier), 11 kind, 12 (kind, code), 13 external
// identifier, 14 (kind, external identifier), 15 owner.
//
// Network record (560 bytes, one layout for every base version; offsets in
// docs/formats/whole-base-stream.md). References travel as the other
// table's identifier, the site of a room as its site number. Reading repairs
// what it cannot resolve: a civility or a cursus becomes none, a status the
// one whose proportion is nearest 0.4887, a calendar the default calendar 1,
// a town none, a site the default site of rooms; while the base is loading
// (state 0) each repair tells the change tracker, so that the repaired base
// is saved. The first name is sent for teachers only; the not-teaching flag
// is kept for a TD only.
//
// Placeholders: one resource of each kind with an empty code and name,
// created by the default records; found by index 9 (kind, empty name).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"

#include <cstdint>
#include <functional>
#include <string>

enum : uint8_t {
    GenreProfesseur = 0,
    GenreRegroupement = 1,
    GenreDiplome = 2,
    GenreTD = 3,
    GenreOption = 4,
    GenreSalle = 5,
};

struct TypeRessource {
    int32_t Identifiant;
    TypeChaineCourte<80> IdentifiantExterne;
    TypeChaineCourte<16> Code;
    TypeChaineCourte<30> Nom;
    uint8_t Libre1[3];
    int32_t NumeroPartition;
    int32_t OccupationAnnuelle;
    int32_t OccupationSeconde;
    int32_t MaxHeuresJour;
    int32_t MaxHeuresHebdo;
    int32_t EffectifSaisi;
    int32_t EffectifCalcule;
    uint8_t Echange;
    uint8_t HorsEnseignement;
    TypeDomaineHebdomadaire DomaineModifie;
    TypeChaineCourte<3> Proprietaire;
    uint8_t Libre2[3];
    uint32_t NumeroCreation;
    uint8_t Genre;
    uint8_t Libre3[3];
    int32_t ReferenceA;
    int32_t ReferenceB;
    int32_t ValeurC;
    int32_t T1;
    int32_t T1MaxHebdo;
    int32_t T1MaxCycle;
    int32_t T2;
    int32_t T3;
    int32_t NombreMois;
    int32_t QuotiteMensuelle;
    uint8_t ModeCalculHS;
    uint8_t Libre4[3];
    int32_t OccupationsProfesseur[2];
    TypeChaineCourte<30> MotDePasse;
    TypeChaineCourte<30> Prenom;
    TypeChaineCourte<50> EMail;
    TypeChaineCourte<30> NomJF;
    TypeChaineCourte<60> Adresse1;
    TypeChaineCourte<60> Adresse2;
    TypeChaineCourte<5> CodePostal;
    uint32_t Ville;
    TypeChaineCourte<20> TelFixe;
    TypeChaineCourte<20> TelPortable;
    uint8_t Libre5[2];
    double DateNaissance;
    uint8_t Libre6[16];
};
static_assert(sizeof(TypeRessource) == 584);

inline constexpr int32_t SlotRessource = 18;
inline constexpr int32_t TailleReseauRessource = 560;
// The index of the highest creation number in DerniersIdentifiants.
inline constexpr int IndexDernierNumeroRessource = 17;
// The proportion (x 10000) whose nearest status replaces a status not found.
inline constexpr double RapportStatutDeRepli = 4887.0;

// TableRessource, DefinitionRessource, CreerTableRessource,
// LibererTableRessource, EmpilerRessource, DepilerRessource,
// SelectionnerRessource, RessourceCourant (the work record),
// IdentifiantRessource, NomRessourceCourant, NomRessource
// (model/frame/UniteTable.h). The unit keeps a position stack of its own.
QZ_UNITE_TABLE_NOMMEE(Ressource, TypeRessource)

// Zeroes the work record and writes the defaults of a new resource of
// `genre`: the connected user as owner (empty when none), weeks 1..52,
// exchange flag 1; a teacher takes the default status (its T1 and maxima,
// the quota of the status under the CFA option, else the base's default
// quota; T2 from T1 in the status's proportion, T3 the rest) and the base's
// default number of months; a diploma calendar 1, `effectif` entered and
// the links-by-students flag; a room one room of capacity `effectif` on the
// default site of rooms.
void InitialiserRessource(uint8_t genre, int32_t effectif);

// Creates a resource (name and first name cut to 30 characters, code to
// 16) under the creation right of its kind (none for a grouping). A TD or
// an option without partition must have an empty code and name; a
// non-zero `partition` must be a partition record (its identifier is sent;
// locally a TD or option takes its number and its diploma's calendar, and
// the diploma's partitions are recoloured). Outside exclusive mode the 92-byte creation record is sent
// and the answer's identifier made current; in exclusive mode the record is
// inserted with the next creation number (a teacher gets no password: his
// name would be one anybody can guess) and stays current. A duplicate of index 1 is refused.
[[nodiscard]] bool CreerRessource(uint8_t genre, const std::string& code, const std::string& nom,
                                  const std::string& prenom, uint32_t partition, uint8_t drapeau, int32_t effectif);
// The placeholders: outside exclusive mode the request without data; in
// exclusive mode one empty resource of each kind 0..5, in kind order (an
// existing placeholder is refused by index 1, so a second run adds nothing).
void CreerRessourcesParDefaut();

// The current resource is a placeholder: kind 0..5, empty code and name.
bool EstRessourceVide();
// Makes the placeholder of `genre` current (index 9, empty name); true when
// found, else the record current before stays current.
bool SelectionnerRessourceVide(uint8_t genre);
// The record number of the placeholder of `genre`, 0 when none; the
// position is kept.
uint32_t RessourceVideDuGenre(uint8_t genre);
// Makes current the resource of that kind and identifier (index 10); the
// record current before stays current when none has them.
bool SelectionnerRessourceDeCleEtGenre(int32_t identifiant, uint8_t genre);
// The record number of that resource for kinds 0, 2, 3 and 4 (0 otherwise
// or when none); the position is kept.
uint32_t RessourceDeCleEtGenre(int32_t identifiant, uint8_t genre);
// The identifier of a record number, 0 when not a live record.
int32_t CleRessource(uint32_t numero);
// The kind of a record number (0 when not a live record); position kept.
uint8_t GenreRessource(uint32_t numero);
// Whether the record number designates a live resource.
bool RessourceExiste(uint32_t numero);
// The record of a resource number into `r`, false when it is not a live
// record; the position is kept.
bool LireRessource(uint32_t numero, TypeRessource& r);
// The current resource is a room of more than one room.
bool EstGroupeDeSalles();

// Every resource of `genre` current in turn, in name order (index 9), until
// `routine` answers true; the position is kept. True when stopped.
bool ParcourirRessourcesDuGenre(uint8_t genre, const std::function<bool()>& routine);
// The diplomas (index 1 from kind 2) whose cursus is the current
// curriculum, until `routine` answers true; true when stopped (false, no
// call, without a current curriculum).
bool ParcourirDiplomesDuCursus(const std::function<bool()>& routine);

// ---- Operations on the current resource ----------------------------------
//
// Every change runs under its operation code: outside exclusive mode the
// request (code, the resource's identifier, the value at the field's exact
// size) is sent and the server's order changes the table; in exclusive mode
// the record is changed, marked modified and the session told. A change
// without the kind's right, or on a kind the field does not belong to,
// answers false and sends nothing. Name, code and entered count compare
// first: an unchanged value answers true at once and sends nothing.

// The modification right of the current resource's kind (a grouping needs
// none).
bool DroitModifierRessource(uint8_t genre);
// The deletion right of a kind (a grouping needs none).
bool DroitSupprimerRessource(uint8_t genre);

[[nodiscard]] bool ModifierNomRessource(const std::string& nom);
[[nodiscard]] bool ModifierCodeRessource(const std::string& code);
[[nodiscard]] bool ModifierMaxHeuresJourRessource(int32_t places);
[[nodiscard]] bool ModifierMaxHeuresHebdoRessource(int32_t places);
[[nodiscard]] bool ModifierHorsEnseignementRessource(uint8_t drapeau);
// Teacher; `civilite` a civility record number (0 none). A number that
// designates no civility changes nothing (true).
[[nodiscard]] bool ModifierCiviliteRessource(uint32_t civilite);
// Teacher: the quota and, in exclusive mode, T1, T2, T3 derived from it
// through the teacher's status.
[[nodiscard]] bool ModifierQuotiteServiceRessource(int32_t quotite);
// Diploma, TD, option; `cursus` a curriculum record number (0 none).
[[nodiscard]] bool ModifierCursusRessource(uint32_t cursus);
// Room: see ClasserNombreSalles; false for 0 rooms, a protected room and
// every refused classification.
[[nodiscard]] bool ModifierNombreSallesRessource(int32_t nombre);
[[nodiscard]] bool ModifierMotDePasseRessource(const std::string& motDePasse);
// Teacher; on another kind true without change.
[[nodiscard]] bool ModifierPrenomRessource(const std::string& prenom);
[[nodiscard]] bool ModifierEMailRessource(const std::string& email);
// Refused for a protected room.
[[nodiscard]] bool ModifierEffectifSaisiRessource(int32_t effectif);
[[nodiscard]] bool ModifierNomJFRessource(const std::string& nom);
[[nodiscard]] bool ModifierDateRessource(double date);
[[nodiscard]] bool ModifierAdresse1Ressource(const std::string& adresse);
[[nodiscard]] bool ModifierAdresse2Ressource(const std::string& adresse);
[[nodiscard]] bool ModifierCodePostalRessource(const std::string& codePostal);
// Teacher; `ville` a place record number (0 none); a number that designates
// no place is refused.
[[nodiscard]] bool ModifierVilleRessource(uint32_t ville);
[[nodiscard]] bool ModifierTelPortableRessource(const std::string& tel);
[[nodiscard]] bool ModifierTelFixeRessource(const std::string& tel);
// An empty owner is stored as "SPR".
[[nodiscard]] bool ModifierProprietaireRessource(const std::string& proprietaire);
// A non-empty identifier already held by a resource of the same identifier
// space (the resource itself included) is refused; diplomas, TD and options
// share one space.
[[nodiscard]] bool ModifierIdentifiantRessource(const std::string& identifiant);
// Room; `site` a site record number, sent as its site number. A room group
// passes the site on to each of its rooms.
[[nodiscard]] bool ModifierSiteRessource(uint32_t site);
// `ajouter` 1 adds `semaines` to the modified week domain, 0 removes them;
// no right needed. With `ajouter` 1 and the HTML display option off nothing
// is done (false). Outside exclusive mode the request's success; in
// exclusive mode always false, so that a walk running it goes on.
[[nodiscard]] bool ModifierDomaineModifieRessource(uint8_t ajouter, const TypeDomaineHebdomadaire& semaines);
// The links-by-students flag of the diplomas of `ensemble` (record numbers;
// management by students and the diploma right needed, else false; an empty
// set true). Outside exclusive mode the set is replaced by the resources of
// the server's answer.
[[nodiscard]] bool ModifierLiensSelonElevesDesRessources(TypeEnsembleTrie& ensemble, uint8_t drapeau);
// For the current diploma, when the flag differs from its own.
[[nodiscard]] bool ModifierLiensSelonElevesRessource(uint8_t drapeau);
// `ModifierSiteRessource` on room `salle`, position restored; false when the
// room does not exist.
[[nodiscard]] bool ModifierSiteDeSalle(uint32_t salle, uint32_t site);

// Deletes the current resource (never a placeholder; the kind's deletion
// right needed, and for a diploma whose partitions have TD or options the
// right to delete those too) with everything that hangs on it in exclusive
// mode. Always
// false: callers look for the record's disappearance. No resource is
// current afterwards.
[[nodiscard]] bool SupprimerRessource();
// Makes record `numero` current, deletes it, restores the previous current
// resource; whether the record existed.
[[nodiscard]] bool SupprimerRessourceNumero(uint32_t numero);
// SupprimerRessourceNumero for each record number of the set, in order.
void SupprimerEnsembleRessources(const TypeEnsembleTrie& ensemble);

// The number-of-rooms change of a room, classified: 0..4 accepted, 5..10
// refused.
//   0 nothing to do (a group keeping or raising its number, a single room
//     keeping 1); 1 a single room becomes a group; 3 a group lowered to 2 or
//     more, no fewer than its courses need; 4 a group becomes a single room
//     (no member room left, no course taking two of its rooms);
//   5 a room of a room group asked to become a group; 6 not a room; 7 a
//     group lowered below what its courses need; 8 a course takes two or
//     more of the group's rooms; 9 two of its courses share a week at a
//     place; 10 it still has more than one member room.
struct TEtatGroupeSalles {
    uint8_t Genre = GenreSalle;
    int32_t NombreActuel = 1;     // its number of rooms now
    bool DansUnGroupe = false;     // a single room that belongs to a group
    int32_t NombreRequis = 0;      // NombreSallesRequisesGroupe
    int32_t SousRessources = 0;    // NombreSousRessources
    int32_t MaxOccurrences = 0;    // MaxOccurrencesDansUnCours
    bool CoursSeChevauchent = false;
};
uint8_t ClasserNombreSalles(const TEtatGroupeSalles& etat, int32_t nombre);

// The effective student count of the current resource (entered or
// computed, by kind and the base's count options).
int32_t EffectifRessource();

// Positioning (the current resource moves only when found).
bool PositionnerSurGenre(uint8_t genre);
bool SelectionnerRessourceParNumeroCreation(uint32_t numero);
bool SelectionnerRessourceDeGenreEtIdentifiant(uint8_t genre, const std::string& identifiant);
uint8_t GenreDeRessource(uint32_t numero);

// Walks: the position is kept; true when `routine` stopped the walk.
bool ParcourirRessources(const std::function<bool()>& routine);
bool ParcourirRessourcesDuGenreEtCode(uint8_t genre, const std::string& code, const std::function<bool()>& routine);
// The rooms whose site is the site record number `site`, in record order.
bool ParcourirSallesDuSite(uint32_t site, const std::function<bool()>& routine);
