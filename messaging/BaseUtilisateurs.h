// The product's users, user groups (profiles of rights), server profiles and
// assignments of users to server profiles with a group, as the data server
// sends them after login; the records exchanged with the server; the change
// notifications; the password check and the rights queries.
//
// One instance of each table for the whole program (BaseUtilisateurs()).
// Every table has a current record; lookups that are not said to make a
// record current leave it as it was. Main thread only.
//
// Records on the wire (docs/formats/user-base.md):
//  - group: 80 bytes; server profile: 664 bytes; assignment: 20 bytes, sent
//    as they are;
//  - user: plain or coded serialisation through a TBinaryFormatter (number,
//    display text, code, name, password, changeable, further text,
//    allowed-to-administer); the coded form holds the three texts as TLogin;
//  - coded group: number, name as TLogin, type (word), 256 right bytes,
//    flag, 32-bit value.
//
// Passwords: an empty password is stored as the pass phrase that stands for
// no password (ParametresClientServeur::PhraseSansMotDePasse). Passwords are
// decoded only for a check and never traced.
#pragma once

#include "messaging/Codage.h"
#include "runtime/Stream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using TypeCodeUtilisateur = std::string; // at most 3 characters

enum TypeGenreModif : std::uint8_t { GM_Creation = 0, GM_Modification = 1, GM_Suppression = 2 };

enum TypeResultatReponseLogin : std::uint8_t {
    LoginOk = 0,
    UtilisateurDejaLogue = 1,
    LoginDejaConnecte = 2,
    MotDePasseIncorrect = 3,
    LoginInconnu = 4,
    GroupeInconnu = 5,
    ConnexionInternetInterdite = 7,
    ConnexionRefusee = 8,
    ConnexionPointNetRefusee = 9,
};

inline constexpr const char* CODE_SUPERVISEUR = "SPR";
inline constexpr const char* CODE_INVITE = "INV";

// ---- Records ---------------------------------------------------------------

struct TypeUtilisateur {
    std::uint32_t Numero = 0;
    std::string Affichage;            // string[32]
    std::string Code;                 // string[3]
    std::string Nom;                  // string[30]
    TMotDePasse MotDePasse;
    bool MotDePasseModifiable = false;
    std::string Complement;           // string[20]
    bool AutoriseAdministrer = false;
    bool Recu = false;
};

inline constexpr std::size_t TAILLE_GROUPE = 80;
inline constexpr std::size_t TAILLE_PROFIL_SERVEUR = 664;
inline constexpr std::size_t TAILLE_AFFECTATION = 20;

enum TypeGroupe : std::uint8_t { TG_Administration = 0, TG_Modification = 1, TG_Consultation = 2 };

struct TypeGroupeUtilisateurs {
    std::uint32_t Numero = 0;
    std::string Nom;                  // string[32]
    std::uint8_t Type = TG_Modification;
    std::array<std::uint8_t, 32> Droits{}; // 256 bits: bit i in byte i / 8
    bool Drapeau = false;
    std::uint32_t Valeur = 0;
    bool Recu = false;

    bool ADroit(int i) const { return i >= 0 && i < 256 && (Droits[i / 8] >> (i % 8)) & 1; }
    void DefinirDroit(int i, bool v);

    std::array<std::uint8_t, TAILLE_GROUPE> VersOctets() const;
    static TypeGroupeUtilisateurs DepuisOctets(const std::uint8_t* p); // 80 bytes
};

// Server profile: kept as its 664 bytes (most of it belongs to the server).
struct TypeProfilServeur {
    std::array<std::uint8_t, TAILLE_PROFIL_SERVEUR> Octets{};

    std::uint32_t Numero() const;
    void DefinirNumero(std::uint32_t n);
    std::string Nom() const;           // string[32] at 4
    void DefinirNom(const std::string& s);
    std::string Port() const;          // string[30] at 37
    void DefinirPort(const std::string& s);
    std::string Texte() const;         // string[255] at 68
    void DefinirTexte(const std::string& s);
    std::string Texte2() const;        // string[30] at 324
};

struct TypeAffectation {
    std::uint32_t Numero = 0;
    std::uint32_t Profil = 0;
    std::uint32_t Groupe = 0;
    std::uint32_t Utilisateur = 0;
    bool Recu = false;

    std::array<std::uint8_t, TAILLE_AFFECTATION> VersOctets() const;
    static TypeAffectation DepuisOctets(const std::uint8_t* p); // 20 bytes
};

// ---- Serialisations exchanged with the server --------------------------------

// Plain and coded user records. Reading returns false on a record that does
// not read back completely (nothing is changed then).
std::vector<std::uint8_t> EcrireUtilisateurEnClair(const TypeUtilisateur& u);
std::vector<std::uint8_t> EcrireUtilisateurCrypte(const TypeUtilisateur& u);
bool LireUtilisateurEnClair(const std::uint8_t* p, std::size_t n, TypeUtilisateur& u);
bool LireUtilisateurCrypte(const std::uint8_t* p, std::size_t n, TypeUtilisateur& u);
std::vector<std::uint8_t> EcrireGroupeCrypte(const TypeGroupeUtilisateurs& g);
bool LireGroupeCrypte(const std::uint8_t* p, std::size_t n, TypeGroupeUtilisateurs& g);

// ---- Tables ----------------------------------------------------------------

// Subscriber of a table's changes: (kind, record number, record or nullptr
// for a deletion). Identified by the owner pointer given when subscribing.
template <typename R>
using TypeNotifierChangement = std::function<void(TypeGenreModif, std::uint32_t, const R*)>;

template <typename R>
class TTableUtilisateurs {
public:
    std::size_t Nombre() const { return enregistrements_.size(); }
    const R& Enregistrement(std::size_t i) const { return enregistrements_[i]; }
    R& Enregistrement(std::size_t i) { return enregistrements_[i]; }
    // The current record, or nullptr.
    R* Courant() { return courant_ < enregistrements_.size() ? &enregistrements_[courant_] : nullptr; }
    void DefinirCourant(std::size_t i) { courant_ = i; }
    void AucunCourant() { courant_ = static_cast<std::size_t>(-1); }
    std::size_t PositionCourante() const { return courant_; }
    // Index of the record with that number, or -1.
    long Chercher(std::uint32_t numero) const;

    void Abonner(const void* proprietaire, TypeNotifierChangement<R> f);
    // Removes the first subscription of that owner; the others keep their order.
    void Desabonner(const void* proprietaire);
    void Notifier(TypeGenreModif genre, std::uint32_t numero, const R* r) const;

    // Raw storage for the user base's own operations.
    std::vector<R>& Donnees() { return enregistrements_; }

private:
    std::vector<R> enregistrements_;
    std::size_t courant_ = static_cast<std::size_t>(-1);
    std::vector<std::pair<const void*, TypeNotifierChangement<R>>> abonnes_;
};

// Keeps a user table's current record across a lookup.
template <typename R>
class TPositionTableUtilisateurs {
public:
    explicit TPositionTableUtilisateurs(TTableUtilisateurs<R>& t) : table_(t), position_(t.PositionCourante()) {}
    ~TPositionTableUtilisateurs() { table_.DefinirCourant(position_); }
    TPositionTableUtilisateurs(const TPositionTableUtilisateurs&) = delete;
    TPositionTableUtilisateurs& operator=(const TPositionTableUtilisateurs&) = delete;

private:
    TTableUtilisateurs<R>& table_;
    std::size_t position_;
};

class TBaseUtilisateurs {
public:
    TTableUtilisateurs<TypeUtilisateur> Utilisateurs;
    TTableUtilisateurs<TypeGroupeUtilisateurs> Groupes;
    TTableUtilisateurs<TypeProfilServeur> ProfilsServeurs;
    TTableUtilisateurs<TypeAffectation> Affectations;

    // Code of the logged-in user (empty at start).
    std::string CodeUtilisateurConnecte;

    // --- Users. Insert/modify make the record current on success.
    bool InsererUtilisateur(const TypeUtilisateur& u);
    bool ModifierUtilisateur(const TypeUtilisateur& u);
    bool SupprimerUtilisateurCourant();
    bool TrouverUtilisateurParNumero(std::uint32_t n);
    bool TrouverUtilisateurParCode(const std::string& code);
    bool TrouverUtilisateurParNom(const std::string& nom);
    void SupprimerTousUtilisateurs(bool garderSuperviseur);

    // --- Groups.
    static TypeGroupeUtilisateurs PreparerNouveauGroupe();
    bool InsererGroupe(const TypeGroupeUtilisateurs& g);
    bool ModifierGroupe(const TypeGroupeUtilisateurs& g);
    bool SupprimerGroupeCourant();
    bool TrouverGroupeParNumero(std::uint32_t n);
    bool TrouverGroupeParNom(const std::string& nom);

    // --- Server profiles.
    static TypeProfilServeur PreparerNouveauProfilServeur();
    bool InsererProfilServeur(const TypeProfilServeur& p);
    bool ModifierProfilServeur(const TypeProfilServeur& p);
    bool SupprimerProfilServeurCourant();
    bool TrouverProfilServeurParNumero(std::uint32_t n);
    bool TrouverProfilServeurParNom(const std::string& nom);
    void RecreerProfilsServeurs();

    // --- Assignments: insertion and modification refused unless the group
    // and the user exist and, for an administration group, the user is
    // allowed to administer.
    bool InsererAffectation(const TypeAffectation& a);
    bool ModifierAffectation(const TypeAffectation& a);
    bool SupprimerAffectationCourante();
    bool TrouverAffectationParNumero(std::uint32_t n);
    bool TrouverAffectation(std::uint32_t profil, std::uint32_t utilisateur);

    // --- Refresh from the server.
    void MarquerNonRecus();
    void SupprimerNonRecus();

    // --- Queries on the current user record.
    bool EstSuperviseur();
    bool EstInvite();
    bool EstAdministrateurDuProfil(std::uint32_t profil);
    bool EstAffecteAuProfil(std::uint32_t profil);
    bool EstAdministrateurDUnProfil();
    bool EstAffecte();
    int TypeGroupeSurProfil(std::uint32_t profil);
    bool GroupeDeLAffectation(std::uint32_t profil);
    bool AffectationUtilisateur(std::uint32_t utilisateur, std::uint32_t profil);
    bool PremierGroupeAdministrateur();
    bool GroupeCourantAdministrateur();
    bool GroupeCourantInutilise();

    // Password check: resultat 1 unknown code, 2 wrong password, 0 accepted.
    // A user whose password stands for no password is accepted with any
    // password when accepterSansMotDePasse, else only with an empty one.
    // Case is ignored.
    bool VerifierMotDePasse(const std::string& code, const std::string& motDePasse, int& resultat,
                            bool accepterSansMotDePasse);
    // The coded password decodes to the pass phrase.
    static bool EstMotDePasseVide(const TMotDePasse& m);

    // Everything emptied (tests, shutdown).
    void Vider();

private:
    std::uint32_t premierGroupeAdmin_ = 0;
};

// The program's one user base.
TBaseUtilisateurs& BaseUtilisateurs();

// The stored form of a password: the pass phrase when it is empty.
std::string MotDePasseStocke(const std::string& motDePasse);
