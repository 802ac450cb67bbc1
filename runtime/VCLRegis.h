// TRegistre: string and integer settings under a path of its own, in the
// machine-wide or the user's settings (platform::SettingsStore), keeping the
// last failure as a flag and a message instead of raising.
//
// Paths are registry-like ("Software\Ostral Logiciels\QUARZEL\ServiceWeb");
// names and values are Windows-1252 texts, compared without regard to case.
#pragma once

#include "platform/SettingsStore.h"

#include <cstdint>
#include <functional>
#include <string>

// The two root keys: HKEY_LOCAL_MACHINE stands for the machine-wide
// settings, HKEY_CURRENT_USER for the user's.
using TypeCleRacine = platform::SettingsScope;
constexpr TypeCleRacine CleRacineMachine = platform::SettingsScope::Machine;
constexpr TypeCleRacine CleRacineUtilisateur = platform::SettingsScope::User;

class TRegistre {
public:
    TRegistre() = default;

    // The key path below the root at which the ...Machine, ...Utilisateur
    // and combined forms read and write. Empty after creation.
    std::string Racine;

    // The last operation failed (for the combined forms, the second one),
    // and the text of the last failure (kept until the next one).
    bool Erreur() const { return erreur_; }
    const std::string& MessageErreur() const { return message_; }

    // Low-level forms. A read that fails leaves `valeur` unchanged and sets
    // the error: "OpenKey failed for path "<path>"" when the key is absent,
    // "Key "<name>" not found in path "<path>"" when the value is absent,
    // "Key "<name>" in path "<path>" is not an integer" for an integer read
    // of a text that is not one. Returns !Erreur().
    bool LireChaineCle(TypeCleRacine racine, const std::string& chemin, std::string& valeur,
                       const std::string& nom);
    bool LireEntierCle(TypeCleRacine racine, const std::string& chemin, int32_t& valeur, const std::string& nom);
    // Writes, creating the key; failure: "CreateKey failed for path "<path>""
    // when the store cannot be written.
    bool EcrireChaineCle(TypeCleRacine racine, const std::string& chemin, const std::string& valeur,
                         const std::string& nom);
    bool EcrireEntierCle(TypeCleRacine racine, const std::string& chemin, int32_t valeur, const std::string& nom);

    // At Racine: the value, or the default when it cannot be read.
    void LireChaineMachine(const std::string& nom, const std::string& defaut, std::string& resultat);
    void LireChaineUtilisateur(const std::string& nom, const std::string& defaut, std::string& resultat);
    int32_t LireEntierMachine(const std::string& nom, int32_t defaut);
    int32_t LireEntierUtilisateur(const std::string& nom, int32_t defaut);
    void EcrireChaineMachine(const std::string& nom, const std::string& valeur);
    void EcrireChaineUtilisateur(const std::string& nom, const std::string& valeur);
    void EcrireEntierMachine(const std::string& nom, int32_t valeur);
    void EcrireEntierUtilisateur(const std::string& nom, int32_t valeur);

    // Time limits in milliseconds: every time limit read from settings is
    // read here. A value from DelaiMinimalMs to `maximum` (DelaiMaximalMs,
    // an hour, unless the setting has a lower bound of its own) is stored
    // in `valeur`. A value that is not an integer, or lies outside that
    // range (zero, negative, beyond the maximum), leaves `valeur`
    // unchanged, sets the error ("Key "<name>" in path "<path>" is not an
    // integer", or "Key "<name>" in path "<path>" is not a time limit from
    // 100 to <maximum> ms") and reports its text through the settings
    // reporter below; an absent value is not reported. Returns !Erreur().
    static constexpr int32_t DelaiMinimalMs = 100;
    static constexpr int32_t DelaiMaximalMs = 3600000;
    bool LireDelaiCle(TypeCleRacine racine, const std::string& chemin, int32_t& valeur, const std::string& nom,
                      int32_t maximum = DelaiMaximalMs);
    // At Racine, in the user's settings: the value, or the default.
    int32_t LireDelaiUtilisateur(const std::string& nom, int32_t defaut, int32_t maximum = DelaiMaximalMs);

    // Where rejected settings are reported (the program installs its log;
    // default: the standard error). An empty function restores the default.
    static void DefinirSignalement(std::function<void(const std::string&)> signalement);

    // Precedence 0: the user's value wins over the machine's, which wins over
    // the default; 1: the machine's value wins over the user's; any other
    // precedence gives the default.
    void LireChaine(const std::string& nom, const std::string& defaut, std::string& resultat, uint8_t precedence);
    int32_t LireEntier(const std::string& nom, int32_t defaut, uint8_t precedence);
    // Writes the user's value, then the machine's.
    void EcrireChaine(const std::string& nom, const std::string& valeur);
    void EcrireEntier(const std::string& nom, int32_t valeur);

    // Runs `ecritures` with the writes this thread makes to the settings
    // gathered (platform::SettingsBatch): each settings file is then replaced
    // once, the user's first, instead of once per value. When `ecritures`
    // raises, nothing it wrote is kept. A file that cannot be written keeps
    // all its old values and sets the error "CreateKey failed for path
    // "<Racine>"" (Racine as `ecritures` leaves it). Returns !Erreur().
    bool EcrireEnUneFois(const std::function<void()>& ecritures);

private:
    void echec(std::string message);

    bool erreur_ = false;
    std::string message_;
};
