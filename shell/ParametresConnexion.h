// Connection settings: how the program reaches its data server (address,
// TCP port, connection mode), kept in two copies, one in the user's
// settings and one in the machine's, under
// "Software\Ostral Logiciels\Quarzel\Vozevod are\Connexion". Each save
// writes both copies with the moment of the save ("Derniere Sauvegarde");
// at load the copy saved later gives precedence (equal moments, including
// two absent copies: the machine's), and a value missing from the winning
// copy is still taken from the other one.
//
// The moment is written in ISO 8601 ("2026-12-12T14:30:05"), which does not
// depend on the locale; the older "dd/MM/yyyy hh:mm:ss" form is still read.
#pragma once

#include "runtime/SysUtils.h"

#include <cstdint>
#include <string>

class TRegistre;

constexpr const char* RacineRegistresNetClient = "Software\\Ostral Logiciels\\Quarzel\\Vozevod are";
constexpr const char* PortServeurParDefaut = "49300";
constexpr const char* AdresseServeurParDefaut = "127.0.0.1";

struct TParametresConnexion {
    std::string AdresseIpServeur = AdresseServeurParDefaut;
    std::string PortTcpServeur = PortServeurParDefaut;
    std::string PortUdpServeur = PortServeurParDefaut;
    std::uint8_t ModeConnexion = 2;   // direct connection to a planning
};

// Loads into p. The ports first go back to their defaults (the address keeps
// its current value); each value then comes from the winning copy, else the
// other copy, else p's current value. A missing mode gives 2. `registres`
// has its root (Racine) at RacineRegistresNetClient; the root is restored.
void ChargerParametresConnexion(TRegistre& registres, TParametresConnexion& p);
// Saves p to both copies (user, then machine) with the current moment.
void EnregistrerParametresConnexion(TRegistre& registres, const TParametresConnexion& p);

// "Derniere Sauvegarde" as a moment: ISO 8601 or day/month/year with any of
// "/", "." or "-" as date separator and ":" in the time; 0 when the text does
// not convert.
TDateTime LireMomentSauvegarde(const std::string& texte);
std::string EcrireMomentSauvegarde(TDateTime moment);
