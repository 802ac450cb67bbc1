// The table of operations the SOAP and HTTP fuzz targets call: one port
// whose operations take and give back one value of each wire type, scalar
// ("Echostring", "EchoTQzSvcWCleMatiere"...) and array ("EchoArrayOf..."),
// an operation of two parameters, one without result and one that refuses.
#pragma once

#include "webservice/Soap.h"
#include "webservice/TypesSoap.h"

namespace fuzz {

inline constexpr const char* kNamespacePort = "urn:QzSvcWFuzz-PortFuzz";

inline TableOperationsSoap CreerTableFuzz()
{
    TableOperationsSoap table;
    PortSoap p;
    p.Interface = "IQzSvcWFuzz";
    p.Classe = "TSvcWFuzz";
    p.Mot = "Fuzz";
    p.Namespace = kNamespacePort;
    p.TitreFrancais = "Fuzz";
    const size_t port = table.AjouterPort(p);
    auto echo = [](const ArgumentsSoap& a) { return a.at(0); };
    for (int i = 0; i < NombreTypesScalairesSoap; ++i) {
        for (bool tableau : {false, true}) {
            const TypeSoap t{static_cast<TypeScalaireSoap>(i), tableau};
            OperationSoap op;
            op.Port = port;
            op.Nom = "Echo" + NomXmlType(t);
            op.Parametres = {{"AValeur", t}};
            op.AvecResultat = true;
            op.Resultat = t;
            op.Gestionnaire = echo;
            table.AjouterOperation(op);
        }
    }
    OperationSoap paire;
    paire.Port = port;
    paire.Nom = "Paire";
    paire.Parametres = {{"ATexte", Scalaire(TypeScalaireSoap::Chaine)},
                        {"ACles", TableauDe(TypeScalaireSoap::CleSalle)}};
    paire.AvecResultat = true;
    paire.Resultat = Scalaire(TypeScalaireSoap::Chaine);
    paire.Gestionnaire = echo;
    table.AjouterOperation(paire);
    OperationSoap rien;
    rien.Port = port;
    rien.Nom = "Rien";
    rien.Gestionnaire = [](const ArgumentsSoap&) { return ValeurSoap{}; };
    table.AjouterOperation(rien);
    OperationSoap refuser;
    refuser.Port = port;
    refuser.Nom = "Refuser";
    refuser.Parametres = {{"ATexte", Scalaire(TypeScalaireSoap::Chaine)}};
    refuser.Gestionnaire = [](const ArgumentsSoap& a) -> ValeurSoap {
        throw ERemotableException("Refus\xE9 : " + ArgChaine(a, 0));
    };
    table.AjouterOperation(refuser);
    return table;
}

} // namespace fuzz
