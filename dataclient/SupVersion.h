// The product's version record and its text.
#pragma once

#include "runtime/Version.h"

#include <cstdint>
#include <string>

// Fills the record with the product's name and version ("QUARZEL" 6.0.7.2).
void InitialiserVersion(TypeVersion& version);

// The program's version record (filled by the application's start-up).
TypeVersion& VersionProduit();

// The version as a text: optionally the process label (dictionary text of
// the process kind, 0 meaning 6) and the name, then `nombreParties` parts;
// a first part of 4, 5 or 6 is written 2006, 2007 or 2008, any other first
// part shows at least two parts. "QUARZEL 2008", "QUARZEL 2008 - 0.7.2".
std::string TexteVersion(const TypeVersion& version, int nombreParties, bool avecLibelle, bool avecNom,
                         int genreProcessus = 6);
