// The administration port "PortAdmin" (interface IQzSvcWAdmin): one
// operation, `Version`, that lets a caller identify the server.
#pragma once

#include <cstddef>
#include <string>

class TableOperationsSoap;

class TSvcWAdmin {
public:
    // The program's version text for the web-service process, with the
    // product name and all four parts: the text of "SupVersionServiceWeb",
    // a blank, "QUARZEL", a blank, "2008 - 0.7.2". Never fails.
    static std::string Version();
};

// Adds the operations of the administration port (table index `port`).
void DeclarerOperationsAdmin(TableOperationsSoap& table, size_t port);
