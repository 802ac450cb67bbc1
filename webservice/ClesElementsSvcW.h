// The keys of the elements that families class and that other ports own:
// teachers, diplomas and rooms (resources of kinds 0, 2 and 5 other than
// the kind's empty placeholder) and students (any live record of the
// student table). Each check raises the owning service's invalid-key
// composite ("SupSvcWEnseignantsUnEnseignantInvalide" ...). A valid key
// leaves its record current. Main thread only.
#pragma once

#include "webservice/FamillesOperations.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool CleEnseignantValideSvcW(uint32_t cle);

// The resources of the kinds given, through the resource table's index on
// the kind, in record-number order: what the walks of a kind's articles
// look at instead of every resource.
EntiteSvcW::Candidats RessourcesDesGenresSvcW(std::vector<uint8_t> genres);
bool CleDiplomeValideSvcW(uint32_t cle);
bool CleSalleValideSvcW(uint32_t cle);
bool CleEtudiantValideSvcW(uint32_t cle);

const EntiteSvcW& EnseignantsSvcW();
const EntiteSvcW& DiplomesSvcW();
const EntiteSvcW& SallesSvcW();
const EntiteSvcW& EtudiantsSvcW();

// Groupings: resources of kind 1 other than the kind's placeholder
// ("SupSvcWRegroupementsUnRegroupementInvalide" ...).
bool CleRegroupementValideSvcW(uint32_t cle);
const EntiteSvcW& RegroupementsSvcW();
// The invalid-key refusal for one grouping key; the grouping is then current.
void VerifierCleRegroupement(uint32_t cle);

// TDs and options: resources of kinds 3 and 4 other than the kinds'
// placeholders ("SupSvcWTDOptionsUnTDOptionInvalide" ...).
bool CleTDOptionValideSvcW(uint32_t cle);
const EntiteSvcW& TDOptionsSvcW();
// The invalid-key refusal for one TD or option key; it is then current.
void VerifierCleTDOption(uint32_t cle);

// The resources' index 1 (kind, partition number, name, first name, code):
// writes that key into the resource work record for a search; nothing
// without the table.
void PoserCleNomRessourceSvcW(uint8_t genre, int32_t partition, const std::string& nom, const std::string& prenom,
                              const std::string& code);
// A new resource of kind `genre` with a name and a code (no first name, no
// partition, carried, no count): its record number, then current. Refused
// with the text of `cleRefus` (name, code) and the server error.
uint32_t CreerRessourceNomCodeSvcW(uint8_t genre, const std::string& nom, const std::string& code,
                                   std::string_view cleRefus);
