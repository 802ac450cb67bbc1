// The service's login: user code and password, as one text
// "<length of the code> <code><password>" (the form the former command line
// carried once deciphered).
//
// The service reads it from a credential file readable by the service's
// account only: $CREDENTIALS_DIRECTORY/login, which systemd provides from
// the unit's LoadCredential= (or LoadCredentialEncrypted=). A file that
// other users could read is refused. For compatibility the enciphered
// command-line form is still decoded (shell/Registre.h). The login is never
// logged.
#pragma once

#include <string>

struct TIdentifiants {
    std::string CodeUtilisateur;
    std::string MotDePasse;
    bool Vide() const { return CodeUtilisateur.empty() && MotDePasse.empty(); }
    // Overwrites both texts before they are released.
    void Effacer();
};

// Splits a login text: the first blank (or, when none, the last character)
// at position i; the code length n is the number before it (0 when it is
// not one); the code is the n characters after the blank, the password the
// rest (at most 255 characters).
TIdentifiants AnalyserIdentifiants(const std::string& texte);
std::string FormaterIdentifiants(const TIdentifiants& identifiants);

enum class ResultatLectureIdentifiants { Lu, Absent, TropOuvert, Illisible };

// Reads a credential file (one trailing line break ignored), opened once;
// the checks are made on the open file. TropOuvert: the group or other users
// may read it; Illisible: a symbolic link, not a plain file, over 4 KiB, or
// a read error. Nothing is read in either case.
ResultatLectureIdentifiants LireFichierIdentifiants(const std::string& chemin, TIdentifiants& identifiants);
// Writes it through a temporary file, readable and writable by its owner
// only. False on failure.
bool EcrireFichierIdentifiants(const std::string& chemin, const TIdentifiants& identifiants);
// $CREDENTIALS_DIRECTORY/login, or "" when the variable is not set.
std::string CheminIdentifiantsService();

// The login of the former command line (second parameter, enciphered):
// empty identifiers, and an error logged, when it does not decipher.
TIdentifiants DechiffrerIdentifiantsLigneDeCommande(const std::string& parametre);
