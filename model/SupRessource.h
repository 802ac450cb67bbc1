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
#include "model/UniteTable.h"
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
// (model/UniteTable.h). The unit keeps a position stack of its own.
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
// an option without partition must have an empty code and name; creation
// under a partition (`partition` non-zero) is refused until the partition
// table is built. Outside exclusive mode the 92-byte creation record is sent
// and the answer's identifier made current; in exclusive mode the record is
// inserted with the next creation number (a teacher's password is his
// name) and stays current. A duplicate of index 1 is refused.
bool CreerRessource(uint8_t genre, const std::string& code, const std::string& nom, const std::string& prenom,
                    uint32_t partition, uint8_t drapeau, int32_t effectif);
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
// The current resource is a room of more than one room.
bool EstGroupeDeSalles();

// Every resource of `genre` current in turn, in name order (index 9), until
// `routine` answers true; the position is kept. True when stopped.
bool ParcourirRessourcesDuGenre(uint8_t genre, const std::function<bool()>& routine);
// The diplomas (index 1 from kind 2) whose cursus is the current
// curriculum, until `routine` answers true; true when stopped (false, no
// call, without a current curriculum).
bool ParcourirDiplomesDuCursus(const std::function<bool()>& routine);
