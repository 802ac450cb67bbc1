/*
 * Reads and writes text and integer settings through SettingsStore, and turns the store's status
 * codes into an error flag and a message. The ...Cle methods make the store calls; the Machine and
 * Utilisateur forms add Racine and, for reads, a default, and the combined forms chain two of
 * those. A failed read leaves its output alone, which is how a default put there beforehand
 * survives. Each ...Cle call clears the flag before it starts, so in a chain the flag tells about
 * the last call made. Time limits get a range check as well, and refusals go to a reporter shared
 * by the whole program.
 */
#include "runtime/VCLRegis.h"

#include "runtime/SysUtils.h"

#include <cstdio>

using platform::SettingsStatus;
using platform::SettingsStore;

void TRegistre::echec(std::string message)
{
    erreur_ = true;
    message_ = std::move(message);
}

bool TRegistre::LireChaineCle(TypeCleRacine racine, const std::string& chemin, std::string& valeur,
                              const std::string& nom)
{
    erreur_ = false;
    // Read into a local, so that valeur changes on success alone; the callers that preload valeur
    // with a default count on it.
    std::string lu;
    switch (SettingsStore::readString(racine, chemin, nom, lu)) {
    case SettingsStatus::Ok:
        valeur = lu;
        break;
    case SettingsStatus::KeyNotFound:
        echec(Format("OpenKey failed for path \"%s\"", {chemin}));
        break;
    // Any other status ends here and is described as an absent value.
    default:
        echec(Format("Key \"%s\" not found in path \"%s\"", {nom, chemin}));
        break;
    }
    return !erreur_;
}

bool TRegistre::LireEntierCle(TypeCleRacine racine, const std::string& chemin, int32_t& valeur,
                              const std::string& nom)
{
    erreur_ = false;
    int32_t lu = 0;
    switch (SettingsStore::readInteger(racine, chemin, nom, lu)) {
    case SettingsStatus::Ok:
        valeur = lu;
        break;
    case SettingsStatus::KeyNotFound:
        echec(Format("OpenKey failed for path \"%s\"", {chemin}));
        break;
    case SettingsStatus::NotAnInteger:
        echec(Format("Key \"%s\" in path \"%s\" is not an integer", {nom, chemin}));
        break;
    default:
        echec(Format("Key \"%s\" not found in path \"%s\"", {nom, chemin}));
        break;
    }
    return !erreur_;
}

namespace {

// A local static is built on first use, so the reporter can be set or called during the static
// initialisation of another source file, whatever the order.
std::function<void(const std::string&)>& signalement()
{
    static std::function<void(const std::string&)> s;
    return s;
}

void signaler(const std::string& texte)
{
    // Calling an empty std::function would throw std::bad_function_call, hence the test and the
    // fallback to stderr.
    if (signalement()) {
        signalement()(texte);
        return;
    }
    std::fprintf(stderr, "%s\n", texte.c_str());
    std::fflush(stderr);
}

} // namespace

void TRegistre::DefinirSignalement(std::function<void(const std::string&)> s) { signalement() = std::move(s); }

bool TRegistre::LireDelaiCle(TypeCleRacine racine, const std::string& chemin, int32_t& valeur, const std::string& nom,
                             int32_t maximum)
{
    int32_t lu = 0;
    // The flag does not tell an absent value from an unusable one, so the store is asked a second
    // time for its status. That call goes straight to the store, and message_ still holds the text
    // of the first failure when it is reported.
    if (!LireEntierCle(racine, chemin, lu, nom)) {
        // Absent is the usual case; a value that is there but unusable is
        // worth a line.
        if (SettingsStore::readInteger(racine, chemin, nom, lu) == SettingsStatus::NotAnInteger)
            signaler(message_);
        return false;
    }
    // Both bounds are accepted: with the default maximum, 100 and 3600000 pass, 99 and 3600001 do
    // not. The integer read succeeded at this point, so echec has to set the flag.
    if (lu < DelaiMinimalMs || lu > maximum) {
        echec(Format("Key \"%s\" in path \"%s\" is not a time limit from %d to %d ms",
                     {nom, chemin, DelaiMinimalMs, maximum}));
        signaler(message_);
        return false;
    }
    valeur = lu;
    return true;
}

int32_t TRegistre::LireDelaiUtilisateur(const std::string& nom, int32_t defaut, int32_t maximum)
{
    // The default is returned as given: the range check applies to the stored value, not to
    // defaut.
    int32_t v = defaut;
    LireDelaiCle(CleRacineUtilisateur, Racine, v, nom, maximum);
    return v;
}

bool TRegistre::EcrireChaineCle(TypeCleRacine racine, const std::string& chemin, const std::string& valeur,
                                const std::string& nom)
{
    erreur_ = false;
    if (SettingsStore::writeString(racine, chemin, nom, valeur) != SettingsStatus::Ok)
        echec(Format("CreateKey failed for path \"%s\"", {chemin}));
    return !erreur_;
}

bool TRegistre::EcrireEntierCle(TypeCleRacine racine, const std::string& chemin, int32_t valeur,
                                const std::string& nom)
{
    erreur_ = false;
    if (SettingsStore::writeInteger(racine, chemin, nom, valeur) != SettingsStatus::Ok)
        echec(Format("CreateKey failed for path \"%s\"", {chemin}));
    return !erreur_;
}

void TRegistre::LireChaineMachine(const std::string& nom, const std::string& defaut, std::string& resultat)
{
    // The default goes in first, because a failed read does not touch resultat.
    resultat = defaut;
    LireChaineCle(CleRacineMachine, Racine, resultat, nom);
}

void TRegistre::LireChaineUtilisateur(const std::string& nom, const std::string& defaut, std::string& resultat)
{
    resultat = defaut;
    LireChaineCle(CleRacineUtilisateur, Racine, resultat, nom);
}

int32_t TRegistre::LireEntierMachine(const std::string& nom, int32_t defaut)
{
    int32_t v = defaut;
    LireEntierCle(CleRacineMachine, Racine, v, nom);
    return v;
}

int32_t TRegistre::LireEntierUtilisateur(const std::string& nom, int32_t defaut)
{
    int32_t v = defaut;
    LireEntierCle(CleRacineUtilisateur, Racine, v, nom);
    return v;
}

void TRegistre::EcrireChaineMachine(const std::string& nom, const std::string& valeur)
{
    EcrireChaineCle(CleRacineMachine, Racine, valeur, nom);
}

void TRegistre::EcrireChaineUtilisateur(const std::string& nom, const std::string& valeur)
{
    EcrireChaineCle(CleRacineUtilisateur, Racine, valeur, nom);
}

void TRegistre::EcrireEntierMachine(const std::string& nom, int32_t valeur)
{
    EcrireEntierCle(CleRacineMachine, Racine, valeur, nom);
}

void TRegistre::EcrireEntierUtilisateur(const std::string& nom, int32_t valeur)
{
    EcrireEntierCle(CleRacineUtilisateur, Racine, valeur, nom);
}

void TRegistre::LireChaine(const std::string& nom, const std::string& defaut, std::string& resultat,
                           uint8_t precedence)
{
    // The weaker source is read first and its result serves as the default of the stronger one.
    // With precedence 0, default "a", machine value "b" and no user value, premier becomes "b" and
    // stays in resultat; Erreur() is then true, since the second read failed.
    std::string premier;
    switch (precedence) {
    case 0:
        LireChaineMachine(nom, defaut, premier);
        LireChaineUtilisateur(nom, premier, resultat);
        break;
    case 1:
        LireChaineUtilisateur(nom, defaut, premier);
        LireChaineMachine(nom, premier, resultat);
        break;
    default:
        resultat = defaut;
        break;
    }
}

int32_t TRegistre::LireEntier(const std::string& nom, int32_t defaut, uint8_t precedence)
{
    switch (precedence) {
    case 0:
        // The argument is evaluated before the call, so the machine is read first. With default 5
        // and machine value 8, the result is 8 without a user value, and 3 if the user's value is
        // 3.
        return LireEntierUtilisateur(nom, LireEntierMachine(nom, defaut));
    case 1:
        return LireEntierMachine(nom, LireEntierUtilisateur(nom, defaut));
    default:
        return defaut;
    }
}

void TRegistre::EcrireChaine(const std::string& nom, const std::string& valeur)
{
    EcrireChaineUtilisateur(nom, valeur);
    EcrireChaineMachine(nom, valeur);
}

void TRegistre::EcrireEntier(const std::string& nom, int32_t valeur)
{
    EcrireEntierUtilisateur(nom, valeur);
    EcrireEntierMachine(nom, valeur);
}

bool TRegistre::EcrireEnUneFois(const std::function<void()>& ecritures)
{
    // Both batches must be open before ecritures runs, to gather its writes. If it throws, they
    // are destroyed without a commit.
    platform::SettingsBatch utilisateur(CleRacineUtilisateur);
    platform::SettingsBatch machine(CleRacineMachine);
    ecritures();
    // Each commit has its own variable, so the machine's is tried even when the user's failed.
    const bool ecrit = utilisateur.commit() == SettingsStatus::Ok;
    const bool ecritMachine = machine.commit() == SettingsStatus::Ok;
    // Cleared after the callback, whose own writes may have set the flag: the result tells about
    // the two commits alone.
    erreur_ = false;
    if (!ecrit || !ecritMachine)
        echec(Format("CreateKey failed for path \"%s\"", {Racine}));
    return !erreur_;
}
