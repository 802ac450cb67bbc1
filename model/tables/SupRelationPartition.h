// Partition relations (".RLP", slot 23): how bases older than 3.0.0 stored
// which groups a partition holds. Such a base has them turned into the
// groups' partition numbers once loaded, and the table is emptied; the
// table is only read, never written.
//
// Local record (12 bytes): identifier, partition (record number in
// ".PRT"), group (record number in ".RES"). Indexes: 1 (partition, group)
// unique, 2 (group, partition), 3 identifier. Network record (8 bytes):
// identifier of the partition at 0, of the group at 4; a record naming
// either unknown is refused.
#pragma once

#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>

struct TypeRelationPartition {
    int32_t Identifiant;
    uint32_t Partition;
    uint32_t Groupe;
};
static_assert(sizeof(TypeRelationPartition) == 12);

inline constexpr int32_t SlotRelationPartition = 23;
inline constexpr int32_t TailleReseauRelationPartition = 8;

QZ_UNITE_TABLE(RelationPartition, TypeRelationPartition)

// The after-load step: for a base older than 3.0.0 (the partitions declared
// with their 24-byte layout), each relation gives its group the number of
// its partition and is deleted; nothing is marked or signalled. Returns 0.
int32_t MigrerRelationsPartition(bool etat5 = false);

// The partitions of the current resource when it is a diploma (index-1
// order), TD or option group (the partition of its number), each current
// in turn until `routine` answers true; false (nothing) for another kind.
bool ParcourirPartitionsDeRessourceCourante(const std::function<bool()>& routine);
// The same for a record number (position kept); false when it is not a
// live resource of kind 2 to 4.
bool ParcourirPartitionsDeRessource(uint32_t ressource, const std::function<bool()>& routine);
