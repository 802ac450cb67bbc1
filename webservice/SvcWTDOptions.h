// The tutorial groups and options port "PortTDOptions" (interface
// IQzSvcWTDOptions). A diploma is divided into partitions: its named ones
// hold its tutorial groups (TD, resources of kind 3), its unnamed one its
// options (kind 4). Keys of partitions (their record numbers; the unnamed
// partitions are never valid keys) and of TD and options (the TD/option key
// rule of webservice/ClesElementsSvcW.h): creation, search and deletion, the
// partition's name, the fields of the TD and options, their diplomas and
// partitions, groupings, courses and weeks in each course, part links, and
// sorts.
//
// Notes for callers:
//  - EnleverTDOptionDuRegroupement and ModifierDomaineTDOptionDansLeCours
//    report a change that the model or the data server refused, with the
//    server-failure text.
//  - ModifierNomPartition sends the partition rename 0x80120201 (parameter:
//    the partition's identifier; data: the new name as string[30], 31
//    bytes); a data server must know that request.
//
// Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <string>
#include <vector>

class TableOperationsSoap;

class TSvcWTDOptions {
public:
    // A partition key: a live partition record whose name is not empty (it
    // is then current).
    static bool ClePartitionValide(uint32_t cle);
    // A TD key: a TD/option key of kind 3.
    static bool CleTDValide(uint32_t cle);
    static const EntiteSvcW& Partitions();
    static const EntiteSvcW& TD();

    static ClesTDOption TousLesTDOptionsDeCode(std::string code);
    static bool TDOptionEstUnTD(CleTDOption td);

    static ClePartition CreerPartition(CleDiplome diplome, std::string nom);
    static CleTDOption CreerTD(ClePartition partition, std::string nom, std::string code);
    static CleTDOption CreerOption(CleDiplome diplome, std::string nom, std::string code);
    static ClePartition AccederPartitionParDiplomeEtNom(CleDiplome diplome, std::string nom);
    static CleTDOption AccederTDParPartitionNomEtCode(ClePartition partition, std::string nom, std::string code);
    static CleTDOption AccederOptionParDiplomeNomEtCode(CleDiplome diplome, std::string nom, std::string code);

    static ClesPartition PartitionsDiplome(CleDiplome diplome);
    static ClesTDOption TDOptionsDiplome(CleDiplome diplome);
    static ClesTDOption TDPartition(ClePartition partition);

    static ClesRegroupement RegroupementsTDOption(CleTDOption td);
    static ClesTDOption TDOptionsRegroupement(CleRegroupement regroupement);
    static void AjouterTDOptionAuRegroupement(CleTDOption td, CleRegroupement regroupement);
    static void EnleverTDOptionDuRegroupement(CleTDOption td, CleRegroupement regroupement);


    static bool TDOptionsSontLies(CleTDOption td1, CleTDOption td2);
    static ClesTDOption TDOptionsLiesATDOption(CleTDOption td);

    // Sorts: partitions by diploma (its place in the resources' order) then
    // name; TD and options by kind (TD first), diploma, partition, then their
    // own place in the resources' order.
    static ClesPartition TrierTableauDePartitionsParDiplome(ClesPartition tableau);
    static ClesTDOption TrierTableauDeTDOptionsParDiplomeEtPartition(ClesTDOption tableau);
};

// Adds the operations of the TD and options port (table index `port`).
void DeclarerOperationsTDOptions(TableOperationsSoap& table, size_t port);
