// The families port "PortFamilles" (interface IQzSvcWFamilles): the
// families of each kind of element (subjects, teachers, diplomas,
// students, rooms, curricula, modules), their headings, and the classing
// of an element under one heading of a family. A family key is a record
// number of the family table, a heading key one of the sub-family table;
// any live record is a valid key.
//
// Notes for callers: an element key given to the add and remove
// operations is checked by the element's own port before anything
// changes; a family or heading given twice to a deletion is deleted once.
//
// Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TableOperationsSoap;

// One kind of family as the port names it.
struct GenreFamilleSvcW {
    uint8_t Genre;          // kind of family
    const char* Mot;        // "Matiere": NombreFamillesDuGenre{Mot} ...
    const char* Acces;      // AccederFamille...ParLibelle
    const char* Lecture;    // the heading read
    const char* Ajout;      // the add operation
    const char* Retrait;    // the remove operation
    const char* Parametre;  // "AMatiere"
    const char* MotCreation; // dictionary key of the kind's word in a creation failure
    const char* MotAcces;    // ... in a lookup failure
    const char* EchecAjout;  // causes of the add and remove failures
    const char* EchecRetrait;
    const EntiteSvcW& (*Elements)(); // the element's key check
};

class TSvcWFamilles {
public:
    static bool CleFamilleValide(uint32_t cle);
    static bool CleRubriqueValide(uint32_t cle);
    static const EntiteSvcW& Familles();
    static const EntiteSvcW& Rubriques();
    // The seven kinds, in kind order.
    static const std::vector<GenreFamilleSvcW>& Genres();

    static uint32_t NombreFamillesDuGenre(uint8_t genre);
    static ClesFamille ToutesLesFamillesDuGenre(uint8_t genre);
    static CleFamille CreerFamilleDuGenre(const GenreFamilleSvcW& genre, const std::string& libelle);
    static CleFamille AccederFamilleParLibelle(const GenreFamilleSvcW& genre, const std::string& libelle);

    static uint32_t NombreRubriquesDeLaFamille(CleFamille famille);
    static ClesRubrique ToutesLesRubriquesDeLaFamille(CleFamille famille);
    static CleRubrique CreerRubriqueDeFamille(CleFamille famille, std::string libelle);
    static CleRubrique AccederRubriqueDeLaFamilleParLibelle(CleFamille famille, std::string libelle);

    static void ModifierLibelleFamille(CleFamille famille, std::string libelle);
    static void ModifierLibelleRubrique(CleRubrique rubrique, std::string libelle);

    // The headings of the element in the family, ascending.
    static ClesRubrique RubriquesDeLElement(const GenreFamilleSvcW& genre, uint32_t famille, uint32_t element);
    // Classes the element under the heading, out of any other heading of
    // that family first.
    static void AjouterRubrique(const GenreFamilleSvcW& genre, uint32_t rubrique, uint32_t element);
    // Takes the element out of whichever heading of the heading's family
    // it sits under.
    static void EnleverRubrique(const GenreFamilleSvcW& genre, uint32_t rubrique, uint32_t element);
};

// Adds the operations of the families port (table index `port`).
void DeclarerOperationsFamilles(TableOperationsSoap& table, size_t port);
