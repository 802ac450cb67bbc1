// The settings of the timetable base as a whole: TParametresBase (first
// date, locked weeks, server backup/archive/export schedules, activation
// flags, working days) and the process-wide teachers' defaults, spacing,
// management and journal settings.
//
// Every change goes through its operation code of family 0x01: outside
// exclusive mode it is sent to the data server and the value changes when
// the server sends it back (TraiterModificationParametre); in exclusive mode,
// or while applying a change from outside (EnApplication / forced), it is
// stored locally. Setting a value to itself sends and pushes nothing.
// Main thread only.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/settings/SupJoursOuvres.h"
#include "runtime/Domaine.h"
#include "runtime/SysUtils.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TypeParametresSauvegardeServeur { // 272 bytes on the wire
    bool Actif = true;
    int32_t Intervalle = 4; // hours
    std::string Dossier;    // at most 255
    TDateTime Prochaine = 0;
    bool operator==(const TypeParametresSauvegardeServeur&) const = default;
    std::vector<uint8_t> Octets() const;
};

struct TypeParametresArchivageServeur { // 288 bytes on the wire
    bool Actif = true;
    TDateTime Heure = 8.0 / 24;
    int32_t JoursConserves = 15;
    std::string Dossier;
    TDateTime Prochaine = 0;
    bool operator==(const TypeParametresArchivageServeur&) const = default;
    std::vector<uint8_t> Octets() const;
};

struct TypeParametresExportAuto { // 280 bytes on the wire
    std::string Fichier;
    uint8_t Actif = 0;
    uint8_t Option2 = 0;
    TDateTime Heure = 18.0 / 24;
    int32_t Periode = 12;
    uint8_t Option3 = 1;
    bool operator==(const TypeParametresExportAuto&) const = default;
    std::vector<uint8_t> Octets() const;
};

TypeParametresSauvegardeServeur SauvegardeDepuisOctets(const uint8_t* p);  // 272 bytes
TypeParametresArchivageServeur ArchivageDepuisOctets(const uint8_t* p);    // 288 bytes
TypeParametresExportAuto ExportDepuisOctets(const uint8_t* p);             // 280 bytes

class TParametresBase {
public:
    TParametresBase();

    bool Modifie = false;
    bool EnApplication = true;
    TDateTime PremiereDate;
    TypeDomaineHebdomadaire DomaineVerrouillage;
    uint8_t ClotureAutomatique = 0;
    uint8_t LienSelonAutresClasses = 0;
    TypeParametresSauvegardeServeur ParametresSauvegardeServeur;
    TypeParametresArchivageServeur ParametresArchivageServeur;
    TJoursOuvres JoursOuvresParametres{true};
    std::string FichierHTML;
    TypeParametresExportAuto ParametresExportAuto;
    uint8_t ActivationModulesEtCursus = 0;
    uint8_t ActivationCFA = 0;
    uint8_t OptionAffichageHTML = 0;

    bool SetPremiereDate(TDateTime v);
    bool SetDomaineVerrouillage(const TypeDomaineHebdomadaire& v);
    bool SetClotureAutomatique(uint8_t v);
    bool SetLienSelonAutresClasses(uint8_t v);
    bool SetParametresSauvegardeServeur(const TypeParametresSauvegardeServeur& v);
    bool SetParametresArchivageServeur(const TypeParametresArchivageServeur& v);
    bool SetParametresExportAuto(const TypeParametresExportAuto& v);
    bool SetActivationModulesEtCursus(uint8_t v);
    bool SetActivationCFA(uint8_t v);
    bool SetOptionAffichageHTML(uint8_t v);

    bool TraiterModification(uint32_t code, const uint8_t* donnees, uint32_t taille);
    bool TraiterModificationJoursOuvres(uint32_t code, const uint8_t* donnees, uint32_t taille)
    {
        return JoursOuvresParametres.TraiterModification(code, donnees, taille);
    }
    void SetModifie(bool v);
    void SetEnApplication(bool v);
    TDateTime DerniereDate() const { return PremiereDate + 364; }
    void VerrouillerSemainesEcoulees();

    uint8_t JoursOuvres() const { return JoursOuvresParametres.Jours; }
    // Also sets the grid's day count from the number of working days.
    bool SetJoursOuvres(uint8_t jours);
};

// The one instance (created on first use).
TParametresBase& ParametresBase();
// The working days of the base's week (ParametresBase().JoursOuvresParametres).
const TJoursOuvres& JoursOuvresBase();

// ---- Process-wide settings ---------------------------------------------------
extern std::string NomEtablissement; // at most 255
extern bool ApportProfesseurAnnuel;
extern int32_t ApportProfesseurParDefaut;
extern int32_t NbMoisProfesseurParDefaut;
extern int32_t T3MinHSProfesseur;
extern int32_t CycleT1Professeur;
extern int32_t SeuilHSSProfesseur;
extern int32_t MaxHSSProfesseur;
extern int32_t SeuilHSAProfesseur;
extern int32_t MaxHSAProfesseur;
extern int32_t PlaceDemiJournee;
extern int32_t EspacementMinimumClasse;
extern int32_t EspacementMinimumProfesseur;
extern bool RegroupementAutourDP;
extern bool GestionParEleves;
extern bool GestionEffectif;
extern bool ConserverTrace;
extern int32_t JoursConservationJournal;
// The test values carried by the preferences block (two 8-byte values, two
// 16-bit values, 20 bytes as stored).
extern std::array<uint8_t, 20> ValeursTests;
// An optional setting only kept with the user's parameters; -1: absent
// (0 at start).
extern int32_t ReglageParametreOptionnel;

extern const char* const NomEtablissementParDefaut;

bool SetNomEtablissement(const std::string& v, bool force);
bool SetApportProfesseurAnnuel(bool v, bool force);
bool SetApportProfesseurParDefaut(int32_t v, bool force);
bool SetNbMoisProfesseurParDefaut(int32_t v, bool force);
bool SetT3MinHSProfesseur(int32_t v, bool force);
bool SetCycleT1Professeur(int32_t v, bool force);
bool SetSeuilHSSProfesseur(int32_t v, bool force);
bool SetMaxHSSProfesseur(int32_t v, bool force);
bool SetSeuilHSAProfesseur(int32_t v, bool force);
bool SetMaxHSAProfesseur(int32_t v, bool force);
bool SetPlaceDemiJournee(int32_t v, bool force);
bool SetEspacementMinimumClasse(int32_t v, bool force);
bool SetEspacementMinimumProfesseur(int32_t v, bool force);
bool SetRegroupementAutourDP(bool v, bool force);
bool SetGestionParEleves(bool v, bool force);
bool SetGestionEffectif(bool v, bool force);
bool SetConserverTrace(bool v, bool force);
bool SetJoursConservationJournal(int32_t v, bool force);
bool SetFichierRacineHTML(const std::string& v, bool force);
// An order to the server that keeps nothing locally.
[[nodiscard]] bool SupprimerJournauxInutiles(uint8_t valeur);

// A change of family 0x0001 pushed by the server; false for other codes.
bool TraiterModificationParametre(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille);
// Defaults of the process-wide settings except PlaceDemiJournee,
// GestionParEleves and GestionEffectif.
void ParametresParDefaut();

// A settings change that the data server sends to every client (the echo of
// an accepted request): dispatched by family, 0x01 base parameters, 0x02
// working days, 0x03 lunch break, 0x04 hour labels, 0x32 site options; applied locally, nothing
// sent. False for another family or an unknown code.
bool TraiterRequeteServeurReglages(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille);
