// The eleven SOAP ports of the web service, in registration order (also
// the order of the WSDL's port types, bindings and service ports), and the
// table of their operations.
#pragma once

#include "webservice/TypesSoap.h"

#include <cstddef>

enum class PortSvcW : size_t {
    Matieres,
    ModulesCursus,
    Enseignants,
    Diplomes,
    TDOptions,
    Etudiants,
    Regroupements,
    Salles,
    Cours,
    Familles,
    Admin,
};
inline constexpr size_t NombrePortsSvcW = 11;

// Operations of each port once every service is built (interface order).
inline constexpr size_t NombreOperationsPrevuesSvcW[NombrePortsSvcW] = {47, 70, 94, 64, 89, 92, 40, 58, 47, 73, 1};

// Fills `table` with the eleven ports, then the operations of the ports
// whose services are built. Each service adds its rows through its own
// Declarer... routine, called from here in port order.
void DeclarerPortsSvcW(TableOperationsSoap& table);

// The program's table, built once on first use. Main thread.
const TableOperationsSoap& TableOperationsSvcW();
