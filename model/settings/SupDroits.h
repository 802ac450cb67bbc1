// Rights of the connected user on the timetable base.
//
// A user group record of the user base holds a 256-bit rights set (bit n is
// bit n mod 8 of byte n div 8). A user gets the rights of the group that its
// assignment to the current server profile designates. TypeDroits is the
// same rights as 42 booleans; every guard recomputes it from the user base
// (nothing is cached), so a changed group or assignment counts at once.
//
// Who gets what:
//  - the supervisor "SPR": the group whose name is the supervisor group name
//    (empty), else TousLesDroits;
//  - a user assigned to the current server profile: its group's rights, at
//    most TousLesDroits for a group of kind 0 or 1, at most DroitsRestreints
//    for any other kind;
//  - no connected user code, a code unknown to the user base, or a user not
//    assigned to the current server profile: DroitsRestreints (per-object
//    access and consultation only: no create, modify or delete right, no
//    web service), so a missing or broken user record never opens the base.
//
// Main thread only: the computations move the current records of the user
// and group tables and restore them.
#pragma once

#include <array>
#include <cstdint>

struct TypeGroupeUtilisateurs;

// 256 bits, as stored in a user group record.
struct TypeEnsembleDroits {
    std::array<uint8_t, 32> Octets{};

    bool Contient(int bit) const { return bit >= 0 && bit < 256 && ((Octets[bit >> 3] >> (bit & 7)) & 1) != 0; }
    void Inclure(int bit)
    {
        if (bit >= 0 && bit < 256)
            Octets[bit >> 3] = static_cast<uint8_t>(Octets[bit >> 3] | (1u << (bit & 7)));
    }
    TypeEnsembleDroits operator*(const TypeEnsembleDroits& autre) const; // intersection
    friend bool operator==(const TypeEnsembleDroits&, const TypeEnsembleDroits&) = default;
};

// The 42 rights, one byte each (0 or 1), in this order.
struct TypeDroits {
    uint8_t ActivationUsageExclusif = 0;      // bit 1
    uint8_t CreationSuppressionCours = 0;     // bit 2
    uint8_t ReservationDeSalles = 0;          // bit 3
    uint8_t RechercheDeSalles = 0;            // bit 4
    uint8_t AccesSallesDesCoursProteges = 0;  // bit 5
    uint8_t ConsultationProfs = 0;            // bit 100
    uint8_t ConsultationOccProfs = 0;         // bit 102
    uint8_t ConsultationCours = 0;            // bit 101
    uint8_t ServicesMatieres = 0;             // bit 50
    uint8_t ServicesEnseignants = 0;          // bit 51
    uint8_t ServicesDiplomes = 0;             // bit 52
    uint8_t ServicesSalles = 0;               // bit 53
    uint8_t CreerMatiere = 0;                 // bit 6
    uint8_t SupprimerMatiere = 0;             // bit 7
    uint8_t ModifierMatiere = 0;              // bit 8
    uint8_t CreerProf = 0;                    // bit 9
    uint8_t SupprimerProf = 0;                // bit 10
    uint8_t ModifierProf = 0;                 // bit 11
    uint8_t CreerDiplome = 0;                 // bit 12
    uint8_t SupprimerDiplome = 0;             // bit 13
    uint8_t ModifierDiplome = 0;              // bit 14
    uint8_t CreerTD = 0;                      // bit 15
    uint8_t SupprimerTD = 0;                  // bit 16
    uint8_t ModifierTD = 0;                   // bit 17
    uint8_t CreerEleve = 0;                   // bit 18
    uint8_t SupprimerEleve = 0;               // bit 19
    uint8_t ModifierEleve = 0;                // bit 20
    uint8_t CreerSalle = 0;                   // bit 21
    uint8_t SupprimerSalle = 0;               // bit 22
    uint8_t ModifierSalle = 0;                // bit 23
    uint8_t CreerCours = 0;                   // bit 24
    uint8_t SupprimerCours = 0;               // bit 25
    uint8_t ModifierCours = 0;                // bit 26
    uint8_t PlacementAutomatique = 0;         // bit 27
    uint8_t RepartirSalles = 0;               // bit 33
    uint8_t ActivationServiceWeb = 0;         // bit 28
    uint8_t VisualisationReservationSalle = 0; // bit 103
    uint8_t ActivationEnvoiMails = 0;         // bit 29
    uint8_t CreerCursus = 0;                  // bit 30
    uint8_t SupprimerCursus = 0;              // bit 31
    uint8_t ModifierCursus = 0;               // bit 32
    uint8_t DroitsFormatActuel = 0;           // bit 54

    static constexpr int Nombre = 42;
    uint8_t& Champ(int index) { return reinterpret_cast<uint8_t*>(this)[index]; }
    uint8_t Champ(int index) const { return reinterpret_cast<const uint8_t*>(this)[index]; }
    friend bool operator==(const TypeDroits&, const TypeDroits&) = default;
};
static_assert(sizeof(TypeDroits) == 42);

// The bit of each field of TypeDroits, by field index.
extern const std::array<int, TypeDroits::Nombre> BitsDroits;

// Bits 1 to 33 and 50 to 54.
TypeEnsembleDroits TousLesDroits();
// Bits 50 to 54 and 100 to 103.
TypeEnsembleDroits DroitsRestreints();
// Bits 1 to 255.
TypeEnsembleDroits EnsembleCompletDroits();

TypeEnsembleDroits DroitsVersEnsemble(const TypeDroits& droits);
// A set without bit 54 is in the former format and is upgraded first: bits
// 6-23, 26, 30-32, 54 and 103 added; 27 and 33 when bit 1 is present; 24 and
// 25 when bit 2 is present.
TypeDroits EnsembleVersDroits(const TypeEnsembleDroits& ensemble);

// The current server profile (the planning number the data server announced
// at login): the user module's profile in use (NumeroProfilEnUtilisation).
void DefinirProfilServeurCourant(uint32_t profil);
uint32_t ProfilServeurCourant();

// Rights of the current record of the user group table (DroitsRestreints
// when no group is current).
TypeDroits DroitsGroupeCourant();
// Rights of the current record of the user table (DroitsRestreints when no
// user is current).
TypeDroits DroitsUtilisateurEnCours();
// Rights of the connected user (BaseUtilisateurs().CodeUtilisateurConnecte).
TypeDroits DroitsUtilisateurCourant();

bool DroitAccesSallesDesCoursProteges();
bool DroitCreerMatiere();
bool DroitSupprimerMatiere();
bool DroitModifierMatiere();
bool DroitCreerProf();
bool DroitSupprimerProf();
bool DroitModifierProf();
bool DroitCreerDiplome();
bool DroitSupprimerDiplome();
bool DroitModifierDiplome();
bool DroitCreerTD();
bool DroitSupprimerTD();
bool DroitModifierTD();
bool DroitCreerEleve();
bool DroitSupprimerEleve();
bool DroitModifierEleve();
bool DroitCreerSalle();
bool DroitSupprimerSalle();
bool DroitModifierSalle();
bool DroitCreerCours();
bool DroitSupprimerCours();
bool DroitModifierCours();
bool DroitCreerCursus();
bool DroitSupprimerCursus();
bool DroitModifierCursus();
// For the user made current in the user table (not the connected user): the
// front end makes the user to check current before starting the web service.
bool DroitActivationServiceWeb();

// How a changed user group record goes to the data server; returns the
// server's result. Without one installed: ModifierGroupeUtilisateurs of the
// user administration (false while no data client is connected).
using TypeEnvoiGroupe = bool (*)(const TypeGroupeUtilisateurs& groupe);
void DefinirEnvoiGroupe(TypeEnvoiGroupe envoi);

// Saves the rights edited on the profile screen: the set of `droits` is
// stored in the current user group record, which is sent to the server.
// False when no group is current, nothing can be sent, or the server
// refuses.
[[nodiscard]] bool EnregistrerDroitsProfil(const TypeDroits& droits);
