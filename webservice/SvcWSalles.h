// The rooms port "PortSalles" (interface IQzSvcWSalles): rooms and room
// groups of the timetable base, their identity fields, capacity, number of
// rooms and owner, the membership of rooms in groups, the courses a room
// takes part in and its weeks there, extraction and sorts. A key is the
// record number of a resource of kind 5 other than the kind's empty
// placeholder; a room group (a room of more than one room) is a room for
// the key.
//
// Notes for callers: NombreSalles counts the rooms of one room (simple
// rooms and rooms in a group) while ToutesLesSalles also lists the room
// groups, so the array is longer than the count when the base has groups.
// A refused change of a room's weeks in a course, and a removal from a
// group that the data server refuses, are reported as faults.
//
// Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TableOperationsSoap;

class TSvcWSalles {
public:
    static const EntiteSvcW& Entite();

    static CleSalle CreerSalle(std::string nom, std::string code);
    static CleSalle AccederSalleParNomEtCode(std::string nom, std::string code);

    static CleSalle GroupeDeSallesSalle(CleSalle salle);
    static ClesSalle GroupesDeSallesTableauDeSalles(ClesSalle salles);
    static ClesSalle SallesGroupeDeSalles(CleSalle groupe);
    static void AjouterSalleAuGroupeDeSalles(CleSalle salle, CleSalle groupe);
    static void EnleverSalleDuGroupeDeSalles(CleSalle salle, CleSalle groupe);

    static uint32_t NombreOccurencesSalleDansLeCours(CleSalle salle, CleCours cours);
    static std::vector<uint32_t> NombresOccurencesTableauDeSallesDansLeCours(ClesSalle salles, CleCours cours);
    static std::vector<SemaineSvcW> DomaineSalleDansLeCours(CleSalle salle, uint32_t rang, CleCours cours);
    static void ModifierDomaineSalleDansLeCours(CleSalle salle, uint32_t rang, CleCours cours,
                                                std::vector<SemaineSvcW> domaine);

    static bool SalleEstExtraite(CleSalle salle);
    static ClesSalle RestreindreTableauDeSallesAuxSallesExtraites(ClesSalle salles);
    static void ExtraireSalle(CleSalle salle, bool extraite);
    static void ExtraireTableauDeSalles(ClesSalle salles, bool extraites);

    // Room groups first, each followed by the rooms of that group the array
    // holds, in the order of the groups' places in the resource order; the
    // rooms without a group last, in their own order.
    static ClesSalle TrierTableauDeSallesParGroupeDeSalles(ClesSalle salles);
};

// Adds the operations of the rooms port (table index `port`).
void DeclarerOperationsSalles(TableOperationsSoap& table, size_t port);
