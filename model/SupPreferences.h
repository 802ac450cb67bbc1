// The preferences block: the settings of the base as a whole, at the start
// of every whole-base stream (the control item) and of every control file.
//
// EcrirePreferences always writes the current layout (docs/formats/
// whole-base-stream.md lists it field by field). LirePreferences reads a
// block of any version: the block starts with the version that wrote it and
// each later item is present, absent or laid out according to that version.
// Reading sets the base's version (so the tables' layouts) and applies every
// setting locally, sending nothing.
//
// A block that cannot be read raises EPreferences: a short block, or a grid
// that would break the program (HeuresParJour 0 or above PlacesParJour,
// PlacesParJour 0 or above 144); such a header is refused before anything of
// it is applied.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class EPreferences : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern uint8_t OptionUtilisateurParDefaut;
extern int32_t AncienMaxT1Semaine;
extern int32_t AncienMaxT1Cycle;
// The 36-byte site options block, as stored.
extern std::vector<uint8_t> OptionsSites;
void OptionsSitesParDefaut();

// The default publication root for a base file name: the program's data
// folder (platform/DataFolder.h), "Dossier_HTML/", the file's name without
// folder and last extension (trailing spaces and control characters
// removed), "/index.htm".
std::string NomParDefautHTML(const std::string& nomFichierBase);

uint8_t ConvertirJoursOuvres(uint8_t jours);

std::vector<uint8_t> EcrirePreferences();
// Reads the block at the start of `bloc`; returns the number of bytes read.
std::size_t LirePreferences(std::span<const uint8_t> bloc);
