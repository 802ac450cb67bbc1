// A small table of operations for the run-time tests: one port whose
// "Echo" operation takes a parameter of each wire type and records the
// arguments it receives, and operations that refuse or answer each type.
#pragma once

#include "webservice/TypesSoap.h"

#include <memory>

namespace essai {

inline constexpr const char* kNamespacePort = "urn:QzSvcWEssai-PortEssai";

struct TableEssai {
    TableOperationsSoap Table;
    std::shared_ptr<ArgumentsSoap> Recus = std::make_shared<ArgumentsSoap>();
};

// Parameters of "Echo", in order.
std::vector<ParametreSoap> ParametresEcho();

// Ports "Essai" (operations Echo, Refuser, Rendre<type> for each wire
// type) and, second, the administration port of the program.
TableEssai CreerTableEssai();

// A sample value of each wire type (what Rendre<type> answers).
ValeurSoap ValeurExemple(TypeSoap t);

} // namespace essai
