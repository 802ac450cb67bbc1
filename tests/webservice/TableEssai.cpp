/*
 * Builds an operation table whose handlers need no real service, so that a test can see both what
 * was decoded and what gets encoded. Echo copies its arguments into the shared Recus and answers
 * the first, Refuser throws its argument as the message, and one operation per wire type, scalar
 * then array, answers the fixed value of ValeurExemple. A port is added before its operations,
 * because each operation carries the number AjouterPort returned.
 */
#include "TableEssai.h"

#include "webservice/Soap.h"
#include "webservice/SvcWAdmin.h"

namespace essai {

using S = TypeScalaireSoap;

std::vector<ParametreSoap> ParametresEcho()
{
    return {
        {"ATexte", Scalaire(S::Chaine)},
        {"AVrai", Scalaire(S::Booleen)},
        {"ANombre", Scalaire(S::Cardinal)},
        {"AMatiere", Scalaire(S::CleMatiere)},
        {"ASemaine", Scalaire(S::Semaine)},
        {"ADuree", Scalaire(S::Duree)},
        {"APlacement", Scalaire(S::PlacementSeances)},
        {"ADate", Scalaire(S::Date)},
        {"AInstant", Scalaire(S::DateHeure)},
        {"ATableau", TableauDe(S::CleMatiere)},
        {"ATextes", TableauDe(S::Chaine)},
        {"ADurees", TableauDe(S::Duree)},
    };
}

ValeurSoap ValeurExemple(TypeSoap t)
{
    switch (t.Scalaire) {
    case S::Chaine:
        // The bytes 0x9C, 0x92 and 0x80 are printable in Windows-1252 but not in Latin-1, and the
        // array adds < and &, which XML must escape.
        return t.Tableau ? ValeurSoap(std::vector<std::string>{"\x9C\x92\x80", "a<b&c"}) : ValeurSoap(std::string("\x9C\x92\x80 \xE9t\xE9"));
    case S::Booleen:
        return t.Tableau ? ValeurSoap(std::vector<bool>{true, false}) : ValeurSoap(true);
    case S::Date:
        return t.Tableau ? ValeurSoap(std::vector<double>{39448.0}) : ValeurSoap(39448.0); // 2008-01-01
    case S::DateHeure:
        return t.Tableau ? ValeurSoap(std::vector<double>{39448.5}) : ValeurSoap(39448.5);
    case S::Duree:
        return t.Tableau ? ValeurSoap(std::vector<double>{1.5, -2.0}) : ValeurSoap(1.5);
    case S::PlacementSeances:
        return t.Tableau ? ValeurSoap(std::vector<uint32_t>{0, 4}) : ValeurSoap(uint32_t{2});
    case S::Semaine:
        return t.Tableau ? ValeurSoap(std::vector<uint32_t>{1, 52}) : ValeurSoap(uint32_t{52});
    default:
        // 4294967295 is the largest uint32_t; a passage through a signed 32-bit integer would turn
        // it into -1.
        return t.Tableau ? ValeurSoap(std::vector<uint32_t>{5, 4294967295u}) : ValeurSoap(uint32_t{7});
    }
}

TableEssai CreerTableEssai()
{
    TableEssai e;
    PortSoap p;
    p.Interface = "IQzSvcWEssai";
    p.Classe = "TSvcWEssai";
    p.Mot = "Essai";
    p.Namespace = kNamespacePort;
    p.TitreFrancais = "Essai";
    size_t port = e.Table.AjouterPort(p);

    OperationSoap echo;
    echo.Port = port;
    echo.Nom = "Echo";
    echo.Parametres = ParametresEcho();
    echo.AvecResultat = true;
    echo.Resultat = Scalaire(S::Chaine);
    // The handler holds its own shared_ptr, so it still writes to the object the test reads once e
    // has been returned.
    auto recus = e.Recus;
    echo.Gestionnaire = [recus](const ArgumentsSoap& a) -> ValeurSoap {
        *recus = a;
        // Index 0 is ATexte, so ParametresEcho must keep a text first.
        return ArgChaine(a, 0);
    };
    e.Table.AjouterOperation(echo);

    OperationSoap refuser;
    refuser.Port = port;
    refuser.Nom = "Refuser";
    refuser.Parametres = {{"ATexte", Scalaire(S::Chaine)}};
    refuser.Gestionnaire = [](const ArgumentsSoap& a) -> ValeurSoap { throw ERemotableException(ArgChaine(a, 0)); };
    e.Table.AjouterOperation(refuser);

    // The cast needs the enumerators to run from 0 without a gap.
    for (int i = 0; i < NombreTypesScalairesSoap; ++i)
        for (bool tableau : {false, true}) {
            TypeSoap t{static_cast<S>(i), tableau};
            OperationSoap r;
            r.Port = port;
            r.Nom = "Rendre" + NomXmlType(t);
            r.AvecResultat = true;
            r.Resultat = t;
            r.Gestionnaire = [t](const ArgumentsSoap&) { return ValeurExemple(t); };
            e.Table.AjouterOperation(r);
        }

    PortSoap admin;
    admin.Interface = "IQzSvcWAdmin";
    admin.Classe = "TSvcWAdmin";
    admin.Mot = "Admin";
    admin.Namespace = "urn:QzSvcWAdmin-PortAdmin";
    admin.Service = ServiceSvcW::Admin;
    admin.TitreFrancais = "Administration";
    DeclarerOperationsAdmin(e.Table, e.Table.AjouterPort(admin));
    return e;
}

} // namespace essai
