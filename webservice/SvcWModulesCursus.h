// The modules and curricula port "PortModulesCursus" (interface
// IQzSvcWModulesCursus): keys, names, codes and durations of the modules
// and curricula of the timetable base, the modules of each curriculum, the
// subject types (subject contributions: a subject, a course type and a
// duration) of modules and curricula, extraction and sorts. A key is a
// record number of the module table, of the curriculum table or of the
// contribution table; these tables keep no placeholder record, so any live
// record is a valid key.
//
// Note for callers: NombreModules and NombreCursus count every record,
// while TousLesModules and TousLesCursus leave out the records whose name
// and code are both empty; the arrays are then shorter than the counts.
//
// Main thread only.
#pragma once

#include "webservice/LignesPort.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TableOperationsSoap;

class TSvcWModulesCursus {
public:
    // The key designates a live record of its table, which is then current.
    static bool CleModuleValide(uint32_t cle);
    static bool CleCursusValide(uint32_t cle);
    static bool CleMatiereTypeValide(uint32_t cle);
    static const EntiteSvcW& Modules();
    static const EntiteSvcW& Cursus();
    static const EntiteSvcW& MatieresTypes();
    // The preparation of a reference to a curriculum in another port's
    // field row: the key verified (the curricula's invalid-key refusal),
    // then stored as its record number.
    static uint32_t PreparerCursus(const CleCursus& cursus);

    static CleModule CreerModule(std::string nom, std::string code);
    static CleCursus CreerCursus(std::string nom, std::string code);
    static CleModule AccederModuleParNomEtCode(std::string nom, std::string code);
    static CleCursus AccederCursusParNomEtCode(std::string nom, std::string code);

    static void ModifierMatiereMatiereType(CleMatiereType matiereType, CleMatiere matiere);
    static void ModifierTypeMatiereType(CleMatiereType matiereType, std::string type);
    static void ModifierDureeMatiereType(CleMatiereType matiereType, std::string duree);

    static ClesModule ModulesDuCursus(CleCursus cursus);
    static ClesCursus CursusDuModule(CleModule module);
    static ClesDiplome DiplomesDuCursus(CleCursus cursus);
    static void AjouterModuleAuCursus(CleModule module, CleCursus cursus);
    static void EnleverModuleAuCursus(CleModule module, CleCursus cursus);

    static ClesMatiereType MatieresTypesModule(CleModule module);
    static ClesMatiereType MatieresTypesHorsModuleCursus(CleCursus cursus);
    static CleMatiereType AjouterUneMatiereTypeDureeAUnModule(CleMatiere matiere, std::string type, std::string duree,
                                                              CleModule module);
    static CleMatiereType AjouterUneMatiereTypeDureeAUnCursus(CleMatiere matiere, std::string type, std::string duree,
                                                              CleCursus cursus);
    static void EnleverMatiereType(CleMatiereType matiereType);

    // The course type named by a caller's text (trimmed; at most 13
    // characters), created with the kind of a course when the base has none
    // of that name; a type of kind "none" is refused. Its record number.
    static uint32_t ResoudreTypologie(const std::string& type);
    // A duration text ("1h30", "1:30", "2"; empty: 0) as hundredths of an
    // hour, rounded: "1h30" gives 150.
    static int32_t LireDuree(const std::string& duree);
    // Hundredths of an hour as a duration text: hours without leading
    // zeros, the separator as given (it may be empty), two-digit minutes, a
    // "-" before a negative duration: (150, "h") gives "1h30".
    static std::string TexteDuree(int32_t centiemes, const std::string& separateur);
};

// Adds the operations of the modules and curricula port (table index `port`).
void DeclarerOperationsModulesCursus(TableOperationsSoap& table, size_t port);
