// The administration port "PortAdmin" (interface IQzSvcWAdmin): one
// operation, `Version`, that lets a caller identify the server.
#pragma once

#include "runtime/Version.h"

#include <cstddef>
#include <string>

class TableOperationsSoap;

class TSvcWAdmin {
public:
    // The key text of "SupVersionServiceWeb", a blank, the product name, a
    // blank, then the version parts: "... QUARZEL 2008 - 0.7.2".
    static std::string Version();
};

// The product's version record: "QUARZEL", parts 6, 0, 7, 2.
TypeVersion VersionProduitSvcW();

// The version text for the web-service process kind, with the name and
// all four parts: label, blank, name, blank, the first part as a year
// (4, 5, 6 -> 2006, 2007, 2008, otherwise the number), " - " (a first part
// below 4: "."), the second part, "." the third, "." the fourth.
std::string TexteVersionServiceWeb(const TypeVersion& version);

// Adds the operations of the administration port (table index `port`).
void DeclarerOperationsAdmin(TableOperationsSoap& table, size_t port);
