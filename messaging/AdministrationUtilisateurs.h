// User administration through the data server: requests that create,
// modify and delete users, groups, server profiles and assignments (sent
// with waiting; the local tables change only when the server sends the
// result back, as a record or as a user-data order), lookups and rights
// queries on the user base, the dispatcher of the user-data orders pushed by
// the server, and the choice of a free port for a new server profile.
//
// Every request needs the data client set by ClientBaseUtilisateur with an
// active connection; without one it returns false at once and sends nothing.
// A request succeeds when the server's answer (CM_REPONDRE_ORDRE_UTIL) says
// so; a creation then makes the new record current.
//
// Main thread only.
#pragma once

#include "messaging/BaseUtilisateurs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TOlClientDonnees;

// User-data order types.
enum TypeDonneeUtilisateur : std::int32_t {
    DU_ProfilServeur = 1,
    DU_Utilisateur = 2,
    DU_GroupeUtilisateurs = 3,
    DU_Affectation = 4,
};

class ClientBaseUtilisateur {
public:
    // The data client of the user module (not owned; nullptr to clear).
    static void DefinirClientDonnees(TOlClientDonnees* client);
    // The client when its connection is active, else nullptr.
    static TOlClientDonnees* Client();
};

// Globals of the user module.
// Code of the current user ("SPR" at start).
void DefinirCodeUtilisateurCourant(const std::string& code);
const std::string& CodeUtilisateurCourant();
// Number of the server profile in use (0 at start).
void DefinirNumeroProfilEnUtilisation(std::uint32_t numero);
std::uint32_t NumeroProfilEnUtilisation();
// Procedures run before and after each branch of the user-data dispatcher
// (data type, kind); may be empty.
using TypeProcedureOrdreUtilisateur = std::function<void(std::int32_t type, TypeGenreModif genre)>;
void DefinirProceduresOrdreUtilisateur(TypeProcedureOrdreUtilisateur avant, TypeProcedureOrdreUtilisateur apres);

// The texts of a change sent whose answer never came: the connection went
// (lost, or closed at the wait's limit) or the wait ended without it (the
// program's end). The data server may have made it or not.
extern const char* const TexteModificationConnexionPerdue;
extern const char* const TexteModificationSansReponse;
// The changes sent whose answer is awaited (every request below).
std::size_t ModificationsEnAttente();
// Runs `suite` once no change awaits its answer: at once when none does,
// else once the last one awaited has ended (answered or not).
void ApresModificationsEnAttente(std::function<void()> suite);
// Who tells the operator of a change cut by the connection's loss (the
// journal already names it); empty: nobody.
void DefinirSignalementIssueInconnue(std::function<void(const std::string& modification)> signaler);

// ---- Requests ----------------------------------------------------------------
bool CreerUtilisateur(const std::string& code);
bool ModifierUtilisateur(const TypeUtilisateur& u);
bool SupprimerUtilisateur();                       // the current user
bool CreerGroupeUtilisateurs(const std::string& nom);
bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& g);
bool SupprimerGroupeUtilisateurs();                // the current group
bool CreerProfilServeur(const TypeProfilServeur& p);
// Takes over from the stored profile of the same number what the edit does
// not own (server blocks; text, host and flags by the stored flags), then
// sends the record.
bool ModifierProfilServeur(const TypeProfilServeur& p);
bool SupprimerProfilServeur();                     // the current profile
bool CreerAffectation(const TypeAffectation& a);
bool ModifierAffectation(const TypeAffectation& a);
// Modifies the assignment (profile, user) when its group differs (true at
// once when it is already that group), creates it when there is none.
bool AffecterUtilisateur(std::uint32_t utilisateur, std::uint32_t groupe, std::uint32_t profil);
bool SupprimerAffectationCourante();

// ---- Lookups and queries (make the found record current) -------------------------
bool ChercherUtilisateurParNumero(std::uint32_t n);
bool ChercherUtilisateurParCode(const std::string& code);
bool ChercherUtilisateurParNom(const std::string& nom);
bool ChercherGroupeParNumero(std::uint32_t n);
bool ChercherGroupeParNom(const std::string& nom);
bool ChercherProfilServeurParNumero(std::uint32_t n);
bool ChercherProfilServeurParNom(const std::string& nom);
bool ChercherAffectationParNumero(std::uint32_t n);
// Name of the profile (empty when unknown); the current profile is kept.
std::string NomProfilServeur(std::uint32_t numero);
bool EstConnecteSuperviseur();
// 0 administration, 1 modification, 2 consultation, 3 none.
int TypeProfilSurServeur(std::uint32_t profil);
bool UtilisateurAutoriseAdministrer();
bool UtilisateurAutoriseAdministrerParNom(const std::string& nom);
bool UtilisateurCourantAdministrateur();
bool UtilisateurAdministrateurDuProfilCourant(const std::string& code);
// Password check of a user (no pass-phrase shortcut): resultat LoginOk,
// LoginInconnu or MotDePasseIncorrect.
bool VerifierMotDePasseUtilisateur(const std::string& code, const std::string& motDePasse,
                                   TypeResultatReponseLogin& resultat);

// Host of a server profile (16 bytes at offset 356: int32, IPv4 address as
// uint32, int32, int32). A loopback address in `hote` stands for this
// machine's first address. The host is accepted when its address is the
// profile's, or when the profile has no host yet (first two 16-bit words and
// address 0); it is then copied into the profile.
bool AccepterHoteProfil(TypeProfilServeur& profil, const std::uint8_t* hote16);

// A TCP port for a new server profile: one above the highest profile port
// (at least 49152), or below the lowest, or the first free one.
std::uint16_t ChoisirPortLibre(std::uint16_t parDefaut);

// A desktop shortcut that starts this program on the server profile (its
// name as the one argument), named and described after the profile; then a
// message says whether it was made, could not be written, or exists
// already. Nothing when the profile does not exist. The current profile is
// kept.
void CreerRaccourciProfilServeur(std::uint32_t numero);

// The dispatcher of CM_ENVOYER_ORDRE_MODIF_UTIL: applies one user-data order
// (kind, data type, record number, data) to the user base. An order for an
// unknown record, of an unknown type or whose data is too short changes
// nothing.
void AppliquerOrdreModifUtilisateur(const std::uint8_t* p, std::uint32_t n);
