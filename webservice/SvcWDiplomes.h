// The diplomas port "PortDiplomes" (interface IQzSvcWDiplomes). A diploma
// is a resource of kind 2 of the resource table other than the kind's
// empty placeholder: keys, creation, search and deletion, the fields of
// the resource record (name, code, identifier, entered count, curriculum,
// hour maxima, owner, links managed by students or by hand), its class
// label, its computed count and calendar, its groupings, its courses and
// its weeks in each course, extraction and sorts.
//
// Note for callers: EnleverDiplomeDuRegroupement and
// ModifierDomaineDiplomeDansLeCours report a change that the model or the
// data server refused, with the server-failure text.
//
// Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <string>
#include <vector>

class TableOperationsSoap;

class TSvcWDiplomes {
public:
    static CleDiplome CreerDiplome(std::string nom, std::string code);
    static CleDiplome AccederDiplomeParNomEtCode(std::string nom, std::string code);
    static ClesDiplome TousLesDiplomesDeCode(std::string code);

    static void RendreGestionDesLiensAutomatiqueDiplome(CleDiplome diplome, bool automatique);

    static ClesRegroupement RegroupementsDiplome(CleDiplome diplome);
    static ClesDiplome DiplomesRegroupement(CleRegroupement regroupement);
    static void AjouterDiplomeAuRegroupement(CleDiplome diplome, CleRegroupement regroupement);
    static void EnleverDiplomeDuRegroupement(CleDiplome diplome, CleRegroupement regroupement);
};

// Adds the operations of the diplomas port (table index `port`).
void DeclarerOperationsDiplomes(TableOperationsSoap& table, size_t port);
