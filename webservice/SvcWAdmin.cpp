/*
 * Binds one SOAP operation to a static handler that builds its text afresh per call.
 */
#include "webservice/SvcWAdmin.h"

#include "dataclient/SupVersion.h"
#include "webservice/LignesPort.h"

std::string TSvcWAdmin::Version()
{
    TypeVersion version;
    InitialiserVersion(version);
    return TexteVersion(version, 4, true, true, 6);
}

void DeclarerOperationsAdmin(TableOperationsSoap& table, size_t port)
{
    // Empty list: the handler takes no parameters.
    ConstructeurPortSvcW(table, port).Operation("Version", {}, &TSvcWAdmin::Version);
}
