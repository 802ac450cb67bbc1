// The teachers port "PortEnseignants" (interface IQzSvcWEnseignants): keys,
// creation and deletion, identity and contact fields, password, owner,
// hour maxima and yearly contribution, subjects taught, courses and weeks
// in a course, extraction and sorts of the teachers of the timetable base.
// A key is a record number of the resource table of kind 0 other than the
// kind's placeholder (ClesElementsSvcW.h). Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <string>
#include <vector>

class TableOperationsSoap;

class TSvcWEnseignants {
public:
    static CleEnseignant CreerEnseignant(std::string nom, std::string prenom, std::string code);
    static CleEnseignant AccederEnseignantParNomPrenomEtCode(std::string nom, std::string prenom, std::string code);

    static ClesMatiere MatieresEnseignant(CleEnseignant enseignant);
    static void AjouterMatiereEnseignant(CleEnseignant enseignant, CleMatiere matiere);
    static void EnleverMatiereEnseignant(CleEnseignant enseignant, CleMatiere matiere);

    // A service quota in hundredths of an hour as hours, the separator (the
    // hour character when empty) and two-digit minutes; "-" for 0.
    static std::string TexteApport(int32_t centiemes, const std::string& separateur);
    // A signed duration in minutes as hundredths of an hour, rounded.
    static int32_t MinutesEnCentiemes(int32_t minutes);
};

// Adds the operations of the teachers port (table index `port`).
void DeclarerOperationsEnseignants(TableOperationsSoap& table, size_t port);
