// The subjects port "PortMatieres" (interface IQzSvcWMatieres): keys,
// texts, hour maxima, coefficient, owner, incompatibilities and extraction
// of the subjects of the timetable base. A key is a record number of the
// subject table; the empty subject (empty code and label) is never a
// valid key. Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <string>

class TableOperationsSoap;

class TSvcWMatieres {
public:
    // The key designates a live subject other than the empty one; it is
    // then the current subject.
    static bool CleMatiereValide(uint32_t cle);
    static const EntiteSvcW& Entite();

    static CleMatiere CreerMatiere(std::string libelle, std::string code);
    static CleMatiere AccederMatiereParLibelleEtCode(std::string libelle, std::string code);
    static ClesMatiere IncompatibiliteMatiere(CleMatiere matiere);
    static void AjouterIncompatibiliteMatiere(CleMatiere matiere1, CleMatiere matiere2);
    static void EnleverIncompatibiliteMatiere(CleMatiere matiere1, CleMatiere matiere2);

    // Places of the day grid as hours, the separator (the text of "SupConstH"
    // when empty) and two-digit minutes: "1h30".
    static std::string TexteHeures(int32_t places, const std::string& separateur);
    // An hour maximum given as text ("1,5", "1h30") as places of the day
    // grid, at most `maximum`; a negative value counts as 0. Refused (the
    // subjects' keys) with blanks around it, above the maximum, malformed,
    // or not a whole number of places. The day maximum is at most a day's
    // places, the week maximum at most the week's.
    static int32_t PlacesHeures(const std::string& texte, uint32_t maximum);
    static int32_t PlacesMHJ(const std::string& texte);
    static int32_t PlacesMHH(const std::string& texte);
    // The coefficient stored in hundredths as its shortest decimal text.
    static std::string TexteCoefficient(int32_t centiemes);
};

// Adds the operations of the subjects port (table index `port`).
void DeclarerOperationsMatieres(TableOperationsSoap& table, size_t port);
