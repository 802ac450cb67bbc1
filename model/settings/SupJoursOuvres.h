// The week grid of the timetable: its dimensions, the working days, the hour
// labels of the places of a day, the lunch break, and date arithmetic on
// weekdays (1 Monday .. 7 Sunday).
//
// Process-wide state, main thread only. The dimensions and labels come from
// the preferences block of the base (model/SupPreferences.h); changes of the
// working days (0x8002....), the lunch break (0x8003....) and the labels
// (0x8004....) go to the data server as requests outside exclusive mode.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "datastore/Xi.h"
#include "runtime/SysUtils.h"

#include <array>
#include <cstdint>
#include <string>

// ---- Day grid (start-up values in brackets) ----------------------------------
extern uint32_t PlacesParJour;            // [20]
extern uint32_t IndexDernierePlaceJour;   // PlacesParJour - 1
extern uint32_t NbJours;                  // [1]
extern uint32_t IndexDernierJour;         // NbJours - 1
extern uint32_t NbPlaces;                 // [20] PlacesParJour x NbJours
extern uint32_t IndexDernierePlace;       // NbPlaces - 1
extern uint32_t HeuresParJour;            // [10]
extern uint32_t PlacesParHeure;           // [2]
extern uint32_t PlacesParHeureGrille;     // [2]
extern uint32_t MotsEnsemblePlaces;       // NbPlaces div 32 + 1
extern uint32_t DernierMotEnsemblePlaces; // NbPlaces div 32

// The most places a day may have (the label lists hold one more entry).
inline constexpr uint32_t MaxPlacesParJour = 144;

// Back to the start-up values.
void InitialiserGrille();
// NbPlaces and the values derived from PlacesParJour, NbJours, PlacesParHeure.
void CalculerGrilleDerivee();

// ---- Working days --------------------------------------------------------------
class TJoursOuvres {
public:
    explicit TJoursOuvres(bool avecRequetes) : AvecRequetes(avecRequetes) {}

    bool Modifie = false;
    bool EnApplication = true;
    bool AvecRequetes;
    uint8_t Jours = 126; // bit d for weekday d (1..7)

    // 0x80020000 with the days byte; false for any other code.
    bool TraiterModification(uint32_t code, const uint8_t* donnees, uint32_t taille);
    void SetModifie(bool v) { Modifie = v; }
    void SetEnApplication(bool v) { EnApplication = v; }
    // Request outside exclusive mode (with requests and not applying),
    // else stored. False when unchanged or the request failed.
    bool SetJours(uint8_t jours);

    int NombreJours() const;
    int PremierJour() const;
    int DernierJour() const;
    int JourDeRang(int rang) const;
    int RangJour(int jour, int premier) const;
    bool EstJourOuvre(TDateTime date) const;
    bool EstJourOuvreNumero(int jour) const;
    // The weekday of the place's grid column: JourDeRang(place div PlacesParJour).
    int JourDeLaPlace(uint32_t place) const;
    bool PlageJoursOuvres(int premier, int dernier, int base, int& rangPremier, int& rangDernier) const;
    bool FenetreJoursOuvres(int nombre, bool enAvant, int jour, int& rangPremier, int& rangDernier) const;
};

// The working days without requests (created with the base parameters).
TJoursOuvres& JoursOuvresCourants();

class TJourQZ {
public:
    static int JourDeLaDate(TDateTime date); // 1 Monday .. 7 Sunday
    static int IndiceJour(int jour) { return jour - 1; }
    static TDateTime DateDuJour(int jour, TDateTime date);
    static TDateTime DateDuJourEnSemaine(int jour, int semaine, TDateTime date);
    static int DecalerJour(int jour, int decalage, int premierJour, int& decalageApplique);
};

// ---- Hour labels ---------------------------------------------------------------
struct TypeLibelleHeure {
    TypeChaineCourte<6> Libelle;
    uint8_t Ecran;
    uint8_t Impression;
};
static_assert(sizeof(TypeLibelleHeure) == 9);

// List 0: start labels, list 1: end labels; entries 0..144.
using TypeBlocLibellesHeures = std::array<std::array<TypeLibelleHeure, MaxPlacesParJour + 1>, 2>;
TypeBlocLibellesHeures& LibellesHeures();

// The separator between hours and minutes in a label (the dictionary's
// "SupConstH"; "h" until the dictionary gives another).
const std::string& SeparateurHeureLibelles();
void DefinirSeparateurHeure(std::string separateur);

bool SetLibelleHeure(int liste, int index, const std::string& libelle, bool force);
bool SetVisibleEcranLibelleHeure(int liste, int index, bool visible, bool force);
bool SetVisibleImpressionLibelleHeure(int liste, int index, bool visible, bool force);
bool TraiterModificationLibelleHeure(uint32_t code, const uint8_t* donnees, uint32_t taille);
void InitialiserLibellesHeures();
void GenererLibellesHeures(uint32_t debut, const std::string& libelle);
void AlignerVisibiliteLibellesFin();
bool LibelleHeureValide(const std::string& libelle);
void DecomposerLibelleHeure(const std::string& libelle, int& heures, int& minutes);
std::string FormaterLibelleHeure(int heures, int minutes, char remplissage);

// ---- Lunch break ---------------------------------------------------------------
extern bool ActivationDemiPension;
extern uint32_t DebutDemiPension;
extern uint32_t FinDemiPension;
extern uint32_t DureeServiceDemiPension;
extern uint8_t GenresRessourcesDemiPension;

bool SetActivationDemiPension(bool v, bool force);
bool SetDebutDemiPension(uint32_t v, bool force);
bool SetFinDemiPension(uint32_t v, bool force);
bool SetDureeServiceDemiPension(uint32_t v, bool force);
bool SetGenresRessourcesDemiPension(uint8_t v, bool force);
bool TraiterModificationDemiPension(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille);
void ValiderDemiPension(bool garder);
