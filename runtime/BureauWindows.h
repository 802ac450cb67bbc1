// Desktop shortcuts, written as freedesktop ".desktop" launchers.
#pragma once

#include <cstdint>
#include <string>

// Locations: 0 the user's desktop, 3 the applications menu. The quick
// launch bar (1) and the Send To menu (2) have no counterpart here and, like
// any other value, find no folder.
constexpr uint8_t RaccourciBureau = 0;
constexpr uint8_t RaccourciLancementRapide = 1;
constexpr uint8_t RaccourciEnvoyerVers = 2;
constexpr uint8_t RaccourciMenuDemarrer = 3;

// Creates the launcher "<file-name part of nom>.desktop" in the location's
// folder (below `sousDossier` when given, created if needed), starting
// `cible` with `arguments` in `repertoire`, showing `icone` and
// `description`. Result: 0 written, or no folder for the location (nothing
// written); 2 the file already exists (left as it was); 1 it could not be
// written. Texts are Windows-1252.
uint8_t CreerRaccourci(const std::string& nom, const std::string& cible, const std::string& arguments,
                       const std::string& icone, const std::string& description, const std::string& repertoire,
                       uint8_t emplacement, const std::string& sousDossier);

// One argument of a shortcut's command line (the `arguments` of
// CreerRaccourci), quoted so that it stays one argument whatever it holds:
// between double quotes, with '"', '`', '$' and the backslash escaped.
std::string ArgumentRaccourci(const std::string& texte);
