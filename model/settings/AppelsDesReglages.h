// What the base settings call of the rooms above them, in one place: the
// settings the tables read sit under the tables, so a call of theirs into a
// table or into placement is declared here and defined by the unit that
// owns it.
//
//   SupParametre  a new first date of the school year brings the holidays
//                 inside the year in exclusive mode (SupJourFerie); a
//                 site-options change sent back by the server goes to the
//                 sites (SupSites)
#pragma once

#include "runtime/SysUtils.h"

#include <cstdint>

// ---- Defined in model/tables/SupJourFerie.cpp --------------------------------
// Brings the holidays inside [premiere, derniere]: a holiday entirely
// outside is deleted, one that overlaps an end is cut to it. True when the
// table does not exist (nothing sent); outside exclusive mode the result of
// the request (the two dates).
[[nodiscard]] bool SupprimerJoursFeriesHorsDates(TDateTime premiere, TDateTime derniere);

// ---- Defined in model/placement/SupSites.cpp ---------------------------------
// A site-options change sent back by the server (family 0x32), applied by
// the sites (TSites::AppliquerRequete); false for another code or missing
// data.
[[nodiscard]] bool AppliquerRequeteSites(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille);
