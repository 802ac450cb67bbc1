/*
 * Builds the table of SOAP ports and their operations from one static list of definitions.
 * DeclarerPortsSvcW first adds every port, then lets each service declare its operations under its
 * port's index, and attaches the remarks last, since they are looked up by operation name.
 * TableOperationsSvcW keeps the finished table and hands it out read-only.
 */
#include "webservice/PortsSvcW.h"

#include "webservice/RemarquesSvcW.h"
#include "webservice/SvcWAdmin.h"
#include "webservice/SvcWCours.h"
#include "webservice/SvcWDiplomes.h"
#include "webservice/SvcWEnseignants.h"
#include "webservice/SvcWEtudiants.h"
#include "webservice/SvcWFamilles.h"
#include "webservice/SvcWMatieres.h"
#include "webservice/SvcWModulesCursus.h"
#include "webservice/SvcWRegroupements.h"
#include "webservice/SvcWSalles.h"
#include "webservice/SvcWTDOptions.h"

namespace {

using S = TypeScalaireSoap;

// One row per port. Cles is copied to the port's TypesCles and may be empty, as for Admin; a null
// Declarer leaves the port without operations.
struct DefinitionPort {
    const char* Mot;
    const char* Titre; // Windows-1252
    ServiceSvcW Service;
    std::vector<S> Cles;
    void (*Declarer)(TableOperationsSoap&, size_t);
};

// A row's position is the port's index, so the order must follow PortSvcW: Matieres is 0, Cours 8,
// Admin 10. Inserting a row means changing the enum and the arrays sized by it too.
const std::vector<DefinitionPort>& Definitions()
{
    static const std::vector<DefinitionPort> defs = {
        {"Matieres", "Mati\xE8res", ServiceSvcW::Donnees, {S::CleMatiere}, &DeclarerOperationsMatieres},
        {"ModulesCursus", "Modules et cursus", ServiceSvcW::Donnees, {S::CleMatiereType, S::CleModule, S::CleCursus},
         &DeclarerOperationsModulesCursus},
        {"Enseignants", "Enseignants", ServiceSvcW::Donnees, {S::CleEnseignant}, &DeclarerOperationsEnseignants},
        {"Diplomes", "Dipl\xF4mes", ServiceSvcW::Donnees, {S::CleDiplome}, &DeclarerOperationsDiplomes},
        {"TDOptions", "TD et options", ServiceSvcW::Donnees, {S::ClePartition, S::CleTDOption},
         &DeclarerOperationsTDOptions},
        {"Etudiants", "\xC9tudiants", ServiceSvcW::Donnees, {S::CleEtudiant}, &DeclarerOperationsEtudiants},
        {"Regroupements", "Regroupements", ServiceSvcW::Donnees, {S::CleRegroupement},
         &DeclarerOperationsRegroupements},
        {"Salles", "Salles", ServiceSvcW::Donnees, {S::CleSalle}, &DeclarerOperationsSalles},
        {"Cours", "Cours", ServiceSvcW::Donnees, {S::CleCours}, &DeclarerOperationsCours},
        {"Familles", "Familles", ServiceSvcW::Donnees, {S::CleFamille, S::CleRubrique},
         &DeclarerOperationsFamilles},
        {"Admin", "Administration", ServiceSvcW::Admin, {}, &DeclarerOperationsAdmin},
    };
    return defs;
}

} // namespace

void DeclarerPortsSvcW(TableOperationsSoap& table)
{
    for (const DefinitionPort& d : Definitions()) {
        PortSoap p;
        // All names derive from Mot: "Matieres" gives IQzSvcWMatieres, TSvcWMatieres and
        // urn:QzSvcWDonnees-PortMatieres. Changing a Mot therefore changes the namespace that
        // clients use.
        p.Interface = std::string("IQzSvcW") + d.Mot;
        p.Classe = std::string("TSvcW") + d.Mot;
        p.Mot = d.Mot;
        p.Namespace = d.Service == ServiceSvcW::Admin ? std::string("urn:QzSvcWAdmin-Port") + d.Mot
                                                      : std::string("urn:QzSvcWDonnees-Port") + d.Mot;
        p.Service = d.Service;
        p.TitreFrancais = d.Titre;
        p.TypesCles = d.Cles;
        table.AjouterPort(std::move(p));
    }
    const auto& defs = Definitions();
    // The index passed is the row's position in the list, not one returned by the table, so
    // `table` is expected to hold no ports on entry.
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].Declarer)
            defs[i].Declarer(table, i);
    AppliquerRemarquesSvcW(table);
}

const TableOperationsSoap& TableOperationsSvcW()
{
    // The lambda fills a modifiable local, and the result is const from then on; the returned
    // reference stays valid for the rest of the program.
    static const TableOperationsSoap table = [] {
        TableOperationsSoap t;
        DeclarerPortsSvcW(t);
        return t;
    }();
    return table;
}
