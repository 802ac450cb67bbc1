// Sites (".SIT", slot 16): the places where a school teaches, each with a
// number of its own (unique, given from the base's last site number), a
// name (unique without regard to case) and a colour. The site options and
// the travel times between sites are in model/placement/SupSites.h and
// model/tables/SupTrajetSite.h.
//
// Local record (44 bytes): identifier, site number, name string[30], one
// gap byte, colour. Indexes: 1 site number (unique), 2 identifier, 3 name
// (unique).
// Network record (40 bytes): site number at 0, name string[30] at 4, a zero
// byte at 35, colour at 36. Reading a site raises the base's last site
// number (DerniersIdentifiants[15]) to its number when larger, whether it
// comes from the base or in a pushed order.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypeSite {
    int32_t Identifiant;
    uint32_t Numero;
    TypeChaineCourte<30> Nom;
    uint8_t Libre;
    int32_t Couleur;
};
static_assert(sizeof(TypeSite) == 44);

inline constexpr int32_t SlotSite = 16;
inline constexpr int32_t TailleReseauSite = 40;
inline constexpr int32_t CouleurSiteDefaut = static_cast<int32_t>(0xFF00000Fu);
// The index of the last site number in DerniersIdentifiants.
inline constexpr int IndexDernierNumeroSite = 15;

// TableSite, DefinitionSite, CreerTableSite, LibererTableSite, EmpilerSite,
// DepilerSite, SelectionnerSite, SiteCourant (the work record),
// IdentifiantSite, NomSiteCourant, NomSite (model/frame/UniteTable.h).
QZ_UNITE_TABLE_NOMMEE(Site, TypeSite)

// Zeroes the work record.
void InitialiserSite();
// Makes current the site of that site number (index 1); when none has it
// the previous record is not made current again. True when found.
bool SelectionnerSiteParNumero(uint32_t numero);
// The name of the default site: the text of "SupEtatNomSiteDefaut" cut to
// 30 characters.
std::string NomSiteParDefaut();
// Makes the default site current (name index); true when it exists
// (otherwise the record current before stays current).
bool ChercherSiteParDefaut();
// Whether a text is the default site's name (without regard to case).
bool EstNomSiteParDefaut(const std::string& nom);
// Whether the current site is the default site.
bool EstSiteParDefaut();
// Creates a site (name cut to 30 characters). Outside exclusive mode the
// request carries the name at 0 and the colour at 32 (36 bytes) and the
// answer's identifier is selected (the result). In exclusive mode the site
// takes the last site number + 1 and, once inserted, the travels of zero
// duration between it and every other site in both directions; it stays
// current. A name already taken (without regard to case) is refused.
[[nodiscard]] bool CreerSite(const std::string& nom, int32_t couleur);
// The default site, created when missing (exclusive mode) or asked of the
// server; afterwards no site is current.
void CreerSitesParDefaut();
