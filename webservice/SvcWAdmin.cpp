#include "webservice/SvcWAdmin.h"

#include "dataclient/SupVersion.h"
#include "webservice/TypesSoap.h"

std::string TSvcWAdmin::Version()
{
    TypeVersion version;
    InitialiserVersion(version);
    return TexteVersion(version, 4, true, true, 6);
}

void DeclarerOperationsAdmin(TableOperationsSoap& table, size_t port)
{
    OperationSoap op;
    op.Port = port;
    op.Nom = "Version";
    op.AvecResultat = true;
    op.Resultat = Scalaire(TypeScalaireSoap::Chaine);
    op.Gestionnaire = [](const ArgumentsSoap&) -> ValeurSoap { return TSvcWAdmin::Version(); };
    table.AjouterOperation(std::move(op));
}
