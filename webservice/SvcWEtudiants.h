// The students port "PortEtudiants" (interface IQzSvcWEtudiants): keys,
// creation, lookup and deletion, identity, contact and schooling fields,
// memberships of diplomas, TDs and options, groupings and courses,
// extraction and sorts of the students of the timetable base.
//
// A key is a live record number of the student table (ClesElementsSvcW.h).
// The whole port exists only while the base manages students: with the
// option off, every call is refused before it starts
// ("SupSvcWEtudiantsGestionDesactivee"), the option being read at each
// call. Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <string>

class TableOperationsSoap;

class TSvcWEtudiants {
public:
    // What the service object does when it is created: refuses the call
    // when the base does not manage students.
    static void VerifierGestionEtudiants();

    static CleEtudiant CreerEtudiant(std::string nom, std::string prenom, DateSvcW dateDeNaissance);
    // The student stays in the base when its identifier is refused.
    static CleEtudiant AccederEtudiantParNomPrenomEtDateDeNaissance(std::string nom, std::string prenom,
                                                                    DateSvcW dateDeNaissance);

    static ClesRegroupement RegroupementsEtudiant(CleEtudiant etudiant);
    static ClesDiplome DiplomesEtudiant(CleEtudiant etudiant);
    // 0 when the student is in no diploma; refused when in more than one.
    static CleDiplome DiplomeEtudiant(CleEtudiant etudiant);
    static void AjouterEtudiantAuDiplome(CleEtudiant etudiant, CleDiplome diplome);
    static void ModifierDiplomeEtudiant(CleEtudiant etudiant, CleDiplome diplome);
    static void EnleverEtudiantDuDiplome(CleEtudiant etudiant, CleDiplome diplome);
    static ClesEtudiant EtudiantsDiplome(CleDiplome diplome);
    static ClesTDOption TDOptionsEtudiant(CleEtudiant etudiant);
    static ClesEtudiant EtudiantsTDOption(CleTDOption tdOption);
    static void AjouterEtudiantATDOption(CleEtudiant etudiant, CleTDOption tdOption);
    static void EnleverEtudiantDeTDOption(CleEtudiant etudiant, CleTDOption tdOption);
};

// Adds the operations of the students port (table index `port`).
void DeclarerOperationsEtudiants(TableOperationsSoap& table, size_t port);
