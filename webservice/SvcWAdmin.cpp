#include "webservice/SvcWAdmin.h"

#include "localisation/Traduction.h"
#include "webservice/TypesSoap.h"

TypeVersion VersionProduitSvcW()
{
    TypeVersion v;
    v.Nom = "QUARZEL";
    v.Parties = {6, 0, 7, 2};
    return v;
}

std::string TexteVersionServiceWeb(const TypeVersion& version)
{
    std::string texte = TraduireCleTexte("SupVersionServiceWeb") + " " + version.Nom + " ";
    const uint32_t premiere = version.Parties[0];
    if (premiere >= 4 && premiere <= 6)
        texte += std::to_string(2002 + premiere);
    else
        texte += std::to_string(premiere);
    texte += premiere < 4 ? "." : " - ";
    texte += std::to_string(version.Parties[1]);
    texte += "." + std::to_string(version.Parties[2]);
    texte += "." + std::to_string(version.Parties[3]);
    return texte;
}

std::string TSvcWAdmin::Version() { return TexteVersionServiceWeb(VersionProduitSvcW()); }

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
