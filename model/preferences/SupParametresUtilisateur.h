// The personal settings of the connected user: his weeks, his range of
// days, the option bytes of the course treatments, the occupation flags,
// his visibility filter, his calendar, his colours and many option values
// that this program only keeps (the ReglageNN fields) and writes back.
//
// The data server stores them per user as the user-parameter stream
// (model/preferences/SupParametreUtilisateur.h), which recreates the object at every
// reading. No setter sends anything: the values reach the server only
// inside that stream. A setter records in Modifie whether it changed the
// value; the kept fields' setters are called by the stream reader alone.
//
// Main thread only. The objects are replaced while a stream is read: keep
// no reference to them across a reading.
#pragma once

#include "model/tables/AppelsVersPreferences.h"
#include "runtime/Domaine.h"
#include "runtime/Proprietes.h"
#include "runtime/Stream.h"
#include "runtime/SysUtils.h"
#include "runtime/Version.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One date range: first and last date.
struct TypePeriodeDates {
    TDateTime Debut = 0;
    TDateTime Fin = 0;
    bool operator==(const TypePeriodeDates&) const = default;
};
using TypePeriodesDates = std::array<TypePeriodeDates, 4>;
using TypeTableauParametresPlacement = std::array<int32_t, 9>;
using TypeCouleursPersonnalisees = std::array<int32_t, 16>;

// The default placement parameters of the course placement.
inline constexpr TypeTableauParametresPlacement ParametresPlacementParDefaut = {10, 30, -10, -10, 50, 0, 15, 50, -10};

// Option bytes of the course treatments.
inline constexpr uint8_t OptionsTraitementUnCoursParDefaut = 0;
inline constexpr uint8_t OptionsTraitementPlusieursCoursParDefaut = 34;

class TParametresUtilisateur {
public:
    // Defaults; the day range comes from the base's working days.
    TParametresUtilisateur();
    TParametresUtilisateur(const TParametresUtilisateur&) = delete;
    TParametresUtilisateur& operator=(const TParametresUtilisateur&) = delete;

    bool Modifie = false;
    TypeDomaineHebdomadaire Domaine = TypeDomaineHebdomadaire::Tout();
    uint8_t OptionPlacement3 = 0;
    uint8_t PremierJourUtilisateur;
    uint8_t DernierJourUtilisateur;
    int32_t NombreJoursUtilisateur;
    uint8_t Reglage01 = 0;
    uint8_t Reglage02 = 1;
    uint8_t Reglage03 = 1;
    uint8_t Reglage04 = 0;
    uint8_t Reglage05 = 0;
    uint8_t Reglage06 = 1;
    uint8_t OptionUtilisateur = 0;
    uint8_t Reglage07 = 1;
    uint8_t Reglage08 = 1;
    uint8_t Reglage09 = 0;
    uint8_t Reglage10 = 0;
    uint8_t Reglage11 = 1;
    int32_t Reglage12 = 0;
    uint8_t PeriodeControleCFA = 1;
    uint8_t Reglage13 = 0;
    uint8_t Reglage14 = 0;
    int32_t Reglage15 = 255;
    int32_t Reglage16 = 7;
    uint8_t Reglage17 = 0;
    uint8_t Reglage18 = 1;
    uint8_t Reglage19 = 15;
    uint8_t AvecDureeSurFeries = 0;
    uint8_t Reglage20 = 1;
    uint8_t Reglage21 = 0;
    uint8_t Reglage22 = 0;
    uint8_t Reglage23 = 1;
    uint8_t Reglage24 = 0;
    uint8_t OptionSyntheseMatieres = 1;
    TypePeriodesDates PeriodesDates{};
    uint8_t OptionsTraitementUnCours = OptionsTraitementUnCoursParDefaut;
    uint8_t OptionsTraitementPlusieursCours = OptionsTraitementPlusieursCoursParDefaut;
    uint8_t Reglage25 = 2;
    uint8_t Reglage26 = 0;
    uint8_t OptionPlacement1 = 0;
    uint8_t Reglage27 = 0;
    TypeTableauParametresPlacement ParametresPlacement = ParametresPlacementParDefaut;
    int32_t Reglage28 = 2;
    int32_t Reglage29 = 3;
    int32_t Reglage30 = 2;
    int32_t Reglage31 = 1;
    int32_t Reglage32 = 1;
    uint8_t Reglage33 = 1;
    int32_t Reglage34 = 3;
    uint8_t Reglage35 = 0;
    uint8_t Reglage36 = 0;
    uint8_t Reglage37 = 1;
    int32_t Reglage38 = 0;
    uint8_t Reglage39 = 1;
    uint8_t Reglage40 = 1;
    std::string NomEtablissementUtilisateurStocke; // the field (empty = the base's name)
    uint8_t Reglage41 = 0;
    uint8_t FeriesNonDeduits = 0;
    uint8_t CompterTousLesCours = 1;
    uint8_t TauxSansIndisponibilites = 1;
    uint8_t Reglage42 = 0;
    uint8_t Reglage43 = 1;
    uint8_t Reglage44 = 0;
    uint8_t Reglage45 = 1;
    uint8_t Reglage46 = 1;
    uint8_t Reglage47 = 1;
    uint8_t OptionSitesStockee = 0; // the field; OptionSites() applies the sites rule
    uint32_t CalendrierCourant = 0;
    uint8_t FiltrageVisibilite = 0;
    int32_t Reglage48 = 1;
    uint8_t Reglage49 = 0;
    uint8_t Reglage50 = 1;
    uint8_t Reglage51 = 0;
    std::string TexteUtilisateur1Stocke = "MATIERES";
    std::string TexteUtilisateur2Stocke = "LISTE";
    TypeCouleursPersonnalisees CouleursPersonnalisees{};
    int32_t CouleurUtilisateur = 0xF0F0F0;
    uint8_t Reglage52 = 0;
    TProprietes Proprietes;
    uint8_t Reglage53 = 0;

    void SetModifie(bool v) { Modifie = v; }

    // Keeps weeks 1..52 only, then moves the four date ranges to the first
    // and last weeks of the new set, each keeping its weekdays.
    void SetDomaine(const TypeDomaineHebdomadaire& v);
    // Nothing unless the day is at most 7 and a working day of the base.
    void SetPremierJourUtilisateur(uint8_t jour);
    void SetDernierJourUtilisateur(uint8_t jour);
    // Stores min (n, number of working days).
    void SetNombreJoursUtilisateur(int32_t n);
    void SetParametresPlacement(const TypeTableauParametresPlacement& v);
    void SetNomEtablissementUtilisateur(const std::string& v);
    void SetTexteUtilisateur1(const std::string& v);
    void SetTexteUtilisateur2(const std::string& v);
    // These mark the object changed whatever the value.
    void SetPeriodesDates(const TypePeriodesDates& v);
    void SetCouleursPersonnalisees(const TypeCouleursPersonnalisees& v);
    void SetCouleurUtilisateur(int32_t v);
    void SetReglage52(uint8_t v);
    void SetReglage53(uint8_t v);
    void SetOptionSites(uint8_t v) { Changer(OptionSitesStockee, v); }

    // Plain setters: Modifie or (new value differs), then stored.
    void SetOptionPlacement3(uint8_t v) { Changer(OptionPlacement3, v); }
    void SetOptionPlacement1(uint8_t v) { Changer(OptionPlacement1, v); }
    void SetOptionUtilisateur(uint8_t v) { Changer(OptionUtilisateur, v); }
    void SetPeriodeControleCFA(uint8_t v) { Changer(PeriodeControleCFA, v); }
    void SetAvecDureeSurFeries(uint8_t v) { Changer(AvecDureeSurFeries, v); }
    void SetOptionSyntheseMatieres(uint8_t v) { Changer(OptionSyntheseMatieres, v); }
    void SetOptionsTraitementUnCours(uint8_t v) { Changer(OptionsTraitementUnCours, v); }
    void SetOptionsTraitementPlusieursCours(uint8_t v) { Changer(OptionsTraitementPlusieursCours, v); }
    void SetFeriesNonDeduits(uint8_t v) { Changer(FeriesNonDeduits, v); }
    void SetCompterTousLesCours(uint8_t v) { Changer(CompterTousLesCours, v); }
    void SetTauxSansIndisponibilites(uint8_t v) { Changer(TauxSansIndisponibilites, v); }
    void SetCalendrierCourant(uint32_t v) { Changer(CalendrierCourant, v); }
    void SetFiltrageVisibilite(uint8_t v) { Changer(FiltrageVisibilite, v); }
    // Setter of a kept value (ReglageNN): the field itself is given.
    template <typename T, typename V>
    void SetReglage(T& champ, V v)
    {
        Changer(champ, static_cast<T>(v));
    }

    // The field when not empty, else the base's establishment name.
    std::string NomEtablissementUtilisateur() const;
    // 0 for a stored 2 while the base does not manage sites.
    uint8_t OptionSites() const;
    // The option byte of the placing or removing of one course (true) or
    // of several courses (false).
    uint8_t OptionsTraitementCours(bool unCours) const
    {
        return unCours ? OptionsTraitementUnCours : OptionsTraitementPlusieursCours;
    }
    std::string TexteUtilisateur1() const { return TexteUtilisateur1Stocke; }
    std::string TexteUtilisateur2() const { return TexteUtilisateur2Stocke; }

    // Replaces Proprietes by the TLV block at the stream's position; the
    // number of unknown tags.
    int LireProprietes(Stream& flux);
    void EcrireProprietes(Stream& flux) const;

private:
    template <typename T>
    void Changer(T& champ, T v)
    {
        Modifie = Modifie || v != champ;
        champ = v;
    }
};

// The parameters of the treatment in progress: their own week set (empty
// unless set) and the weeks a treatment applies to.
class TParametresTraitement {
public:
    TypeDomaineHebdomadaire Domaine;

    // Mode 1 with a non-empty own set: that set; otherwise the user's
    // weeks; in both cases minus the base's locked weeks.
    TypeDomaineHebdomadaire DomaineTraitement(uint8_t mode) const;
};

// The two instances (created on first use with their defaults).
TParametresUtilisateur& ParametresUtilisateur();
TParametresTraitement& ParametresTraitement();
// Free and create again, with their defaults.
void RecreerParametresUtilisateur();
void RecreerParametresTraitement();

// The version of the last user-parameter stream read (all zero at start);
// the readers of the stream's parts compare against it.
TypeVersion& VersionParametresUtilisateur();

// ---- What other units read ----------------------------------------------------
// The occupation figures (ReglagesTauxOccupationUtilisateur) and the
// current calendar, which placement and the calendars read: in
// model/tables/AppelsVersPreferences.h.
// The option byte the course placing and removing requests carry.
uint8_t OptionsTraitementCoursUtilisateur(bool unCours);
