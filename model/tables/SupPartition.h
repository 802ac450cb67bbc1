// Partitions (".PRT", slot 19): a diploma is divided by partitions, each
// grouping TD and option groups; a group belongs to the partition whose
// number it carries (NumeroPartition of its resource record). A diploma has
// at most one unnamed partition besides its named ones.
//
// Local record (48 bytes): identifier, number (the key by which groups
// refer to the partition; a new one takes the base's last partition number
// + 1, DerniersIdentifiants[18]), name string[30] (empty: the unnamed
// partition), diploma (record number in ".RES"), colour.
// Indexes: 1 (diploma, name) unique, 2 identifier, 3 number.
//
// Network record by base version:
//   before 3.0.0  24 bytes: name string[15] at 0, diploma identifier at 16,
//                 colour at 20 (no number: each record read gets the last
//                 partition number + 1)
//   before 4.0.8  28 bytes: name string[15] at 0, number at 16, diploma
//                 identifier at 20, colour at 24
//   current       44 bytes: name string[30] at 0, number at 32, diploma
//                 identifier at 36, colour at 40
// A record whose diploma is not found is refused; a number read raises the
// last partition number.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TypePartition {
    int32_t Identifiant;
    int32_t Numero;
    TypeChaineCourte<30> Nom;
    uint8_t Libre;
    uint32_t Diplome;
    int32_t Couleur;
};
static_assert(sizeof(TypePartition) == 48);

inline constexpr int32_t SlotPartition = 19;
inline constexpr int32_t TailleReseauPartition = 44;
inline constexpr int IndexDernierNumeroPartition = 18;

// The colours of the recolouring.
inline constexpr int32_t CouleurPartitionSansNom = 0xFFFF;
inline constexpr int32_t CouleurPartitionA = 0x808000;
inline constexpr int32_t CouleurPartitionB = 0x800080;

// TablePartition, DefinitionPartition, CreerTablePartition,
// LibererTablePartition, EmpilerPartition, DepilerPartition,
// SelectionnerPartition, PartitionCourant (the work record),
// IdentifiantPartition, NomPartitionCourant, NomPartition
// (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(Partition, TypePartition)

void InitialiserPartition();
// Asks the server for the default partitions; nothing locally.
void CreerPartitionsParDefaut();

// Makes current the partition of that number (index 3); the position is
// not restored when none has it.
bool SelectionnerPartitionParNumero(int32_t numero);
// Creates a partition of diploma `diplome` (name cut to 30): the diploma
// must be a live diploma that is not the placeholder. Outside exclusive mode
// the 36-byte request (name, identifier of the diploma at 32) and the
// answer's identifier selected; in exclusive mode the next partition number,
// the diploma's partitions recoloured; a name the diploma already has is
// refused.
[[nodiscard]] bool CreerPartition(const std::string& nom, uint32_t diplome);
// Whether the connected user may delete the current partition: its TD and
// options go with it, so a partition that has some needs the right to
// delete TD and options (DroitSupprimerTD).
bool DroitSupprimerPartitionCourante();
// Deletes the current partition: refused (false, nothing sent) without
// DroitSupprimerPartitionCourante; outside exclusive mode the request with
// its identifier; in exclusive mode its groups are deleted first, then the
// partition, and its diploma's partitions are recoloured. The result is
// the outcome (request accepted, or partition deleted): a walk whose
// routine deletes partitions answers false to go on.
[[nodiscard]] bool SupprimerPartitionCourante();
// The same for a record number (position kept); false when it is not a
// live partition.
[[nodiscard]] bool SupprimerPartitionNumero(uint32_t numero);
// SupprimerPartitionNumero for each record of the set, in set order.
void SupprimerPartitions(const std::vector<uint32_t>& numeros);

// Renames the current named partition (name cut to 30; never to or from
// the empty name). Outside exclusive mode the request 0x80120201 with the
// partition's identifier as parameter and the new name as string[30] (31
// bytes); in exclusive mode a name its diploma already has, case ignored,
// is refused, and its diploma's partitions are recoloured. The partition
// stays current.
[[nodiscard]] bool ModifierNomPartition(const std::string& nom);

// Makes (diploma, name) current on index 1 (name cut to 30).
bool ChercherPartition(uint32_t diplome, const std::string& nom);
bool ChercherPartitionSansNom(uint32_t diplome);
// Position kept: the unnamed partition of a diploma (0 none); the number of
// a partition record (0 when absent); the record of a number (0 none).
uint32_t PartitionSansNomDeRessource(uint32_t diplome);
int32_t NumeroPartition(uint32_t numero);
uint32_t PartitionDeNumero(int32_t numero);

// Recolours the partitions of the current resource when it is a diploma:
// the unnamed one 0xFFFF, the named ones used by a group alternately
// 0x808000 and 0x800080 in name order, the unused ones unchanged; each is
// written back and marked modified.
void RecolorerPartitions();

// Walks (stopped when the routine answers true; true when stopped; the
// positions are restored):
//  - every partition in record-number order;
bool ParcourirPartitions(const std::function<bool()>& routine);
//  - the TD and option groups of the current partition, each current in the
//    resource table;
bool ParcourirGroupesDePartition(const std::function<bool()>& routine);
//  - the named partitions of a diploma, in name order.
bool ParcourirPartitionsNommeesDeRessource(uint32_t diplome, const std::function<bool()>& routine);

// The resource a resource stands for (RessourceDeRattachementCourante,
// model/tables/SupRelationRessource.h: a TD or option group's diploma, the
// diploma of its partition, itself when that is not found; a room that
// belongs to a room group that group; any other resource itself); 0 when
// the number is no live resource. Positions kept.
uint32_t RessourceDeRattachement(uint32_t ressource);
