// The groupings port "PortRegroupements" (interface IQzSvcWRegroupements):
// keys, name, code, identifier, entered student count, owner and yearly
// occupation of the groupings (resources of kind 1), the courses they take
// part in and their weeks there, extraction and sorts. The key rule is
// CleRegroupementValideSvcW (webservice/ClesElementsSvcW.h).
//
// Note for callers: a change of a grouping's weeks in a course that the
// model or the data server refuses is reported
// ("SupSvcWCoursEchecModificationDomaine_D" with the server-failure text).
//
// Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TableOperationsSoap;

class TSvcWRegroupements {
public:
    static CleRegroupement CreerRegroupement(std::string nom, std::string code);
    static CleRegroupement AccederRegroupementParNomEtCode(std::string nom, std::string code);
    static void ModifierEffectifSaisiRegroupement(CleRegroupement regroupement, uint32_t effectif);

    // Minutes as hours, the separator ("h" when empty) and two-digit
    // minutes: (90, "") gives "1h30".
    static std::string TexteOccupation(int32_t minutes, const std::string& separateur);
};

// Adds the operations of the groupings port (table index `port`).
void DeclarerOperationsRegroupements(TableOperationsSoap& table, size_t port);
