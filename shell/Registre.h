// The program's per-version settings key "Session" and the decoder of the
// login formerly written on the service's command line.
//
// Registre::TRegistre reads and writes string values in the machine's or
// the user's settings (platform::SettingsStore) and keeps the last failure
// as a flag and a text instead of raising. The key "Session" is
// CheminBase() + "Session", with CheminBase() =
// "Software\Ostral Logiciels\<product>\<major>.<minor>\" built from the
// program's version record by InitialiserRegistre.
//
// ChiffrerIdentifiants is an obfuscation, not a protection: its key chain
// comes from a seed every copy of the program knows. The service no longer
// takes its login from the command line (it reads a credential file,
// shell/Identifiants.h); the decoder stays so that an old command line still
// works, and the encoder so that such texts can be produced for tests.
//
// Main thread only.
#pragma once

#include "platform/SettingsStore.h"
#include "runtime/Version.h"

#include <cstdint>
#include <string>

namespace Registre {

using TypeCleRacine = platform::SettingsScope;

class TRegistre {
public:
    bool Erreur = false;
    std::string MessageErreur;   // kept after a later success

    // Creates the key when needed; failure: "CreateKey failed for path "p"".
    void EcrireValeur(TypeCleRacine racine, const std::string& nom, const std::string& valeur,
                      const std::string& chemin);
    void EcrireValeurMachine(const std::string& chemin, const std::string& nom, const std::string& valeur);
    // Clears valeur first. Failures: "OpenKey failed for path "p"", "Key "n"
    // not found in path "p"" (missing value, or longer than 16,383 bytes).
    void LireValeur(TypeCleRacine racine, const std::string& nom, const std::string& chemin, std::string& valeur);
    void LireValeurMachine(const std::string& chemin, const std::string& nom, std::string& valeur);
    void LireValeurUtilisateur(const std::string& chemin, const std::string& nom, std::string& valeur);
};

} // namespace Registre

// The unit's state, created by InitialiserRegistre.
Registre::TRegistre* RegistreSession();
const std::string& CheminBase();
std::int32_t NombreBasesMemorisees();

// Builds CheminBase from the version record, then reads
// "NombreBasesMemorisees" (N shifted right by one when absent, and also,
// with an error logged, when it is not a number) and writes it back.
void InitialiserRegistre(TypeProcedureVersion version, std::int32_t n);
void LibererRegistre();
// The machine's value of the key "Session", else the user's; empty when the
// last read failed.
std::string LireValeurSession(const std::string& nom);
void EcrireValeurSession(const std::string& nom, const std::string& valeur);

// Enciphers (true) or deciphers (false). Deciphering a text holding a pair
// of characters that are not hexadecimal digits raises EConvertError; any
// other wrong text (length, altered characters, other key) gives "".
std::string ChiffrerIdentifiants(const std::string& texte, bool chiffrer);

// The seed of the key chain: the machine setting "GraineChiffrement" of the
// key "Session" when present, else the historical value.
std::string GraineChiffrement();

// Building blocks (exposed for tests).
std::string ChaineVersHexa(const std::string& texte);
std::string HexaVersChaine(const std::string& texte);   // EConvertError on a bad pair
std::string EmpreinteMD5(const std::string& texte);
std::string Emballer(const std::string& texte, const std::string& cle);
std::string Deballer(const std::string& texte, const std::string& cle);
