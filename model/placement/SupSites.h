// The sites of the base as one object: the site and travel tables
// (model/tables/SupSite.h, model/tables/SupTrajetSite.h), the site options, and the
// structures with which placement works out which sites a course or a
// resource uses in which weeks and which travels lie between them.
//
// Site options (36 bytes, stored in the preferences block as they are,
// OptionsSites of model/SupPreferences.h):
//   0  mode (0 sites not managed, 1 managed, 2 managed with pauses between
//      sites)                 4  pause 1 active     8  pause 1 position
//   12 pause 2 active        16  pause 2 position  20  pause 3 active
//   24 pause 3 position      28  maximum site changes of teachers
//   32 maximum site changes of students (int32 positions and maxima; the
//   other bytes are unused and zero).
// A setter returns false when the value does not change; otherwise, under
// its code, it stores the value when forced or in exclusive mode (true),
// else it sends the request and returns its result: the value changes when
// the server sends the request back (AppliquerRequete).
//
// Main thread only.
#pragma once

#include "runtime/Domaine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TSites;

// One use of a site by one user (for the rooms of a course: the room's
// resource record number and the course-relation record number).
struct TUsedSiteAvecUtilisateur {
    uint32_t Site = 0;
    TypeDomaineHebdomadaire Semaines;
    uint32_t Utilisateur1 = 0;
    uint32_t Utilisateur2 = 0;
};
using TListeUsedSite = std::vector<TUsedSiteAvecUtilisateur>;

// A site used in a set of weeks.
class TUsedSite {
public:
    TUsedSite(uint32_t site, const TypeDomaineHebdomadaire& semaines) : Site(site), Semaines(semaines) {}
    virtual ~TUsedSite() = default;

    // Adds the weeks (the users are kept by the variant with users).
    virtual void Ajouter(const TypeDomaineHebdomadaire& semaines, uint32_t utilisateur1, uint32_t utilisateur2);
    virtual int32_t NombreUtilisateurs() const { return 0; }
    virtual uint32_t PremiereValeurUtilisateur() const { return 0; }
    virtual uint32_t SecondeValeurUtilisateur() const { return 0; }
    // The user after `position` (start at 0) into `entree`; false when none.
    virtual bool UtilisateurSuivant(int32_t& position, TUsedSiteAvecUtilisateur& entree) const;
    // Keeps only these weeks (the users' too).
    virtual void Restreindre(const TypeDomaineHebdomadaire& semaines);
    virtual std::unique_ptr<TUsedSite> Copie() const { return std::make_unique<TUsedSite>(*this); }

    uint32_t Site;
    TypeDomaineHebdomadaire Semaines;
};

// A site used in a set of weeks, with the list of its users.
class TUsedSiteAvecUtilisateurs : public TUsedSite {
public:
    using TUsedSite::TUsedSite;
    void Ajouter(const TypeDomaineHebdomadaire& semaines, uint32_t utilisateur1, uint32_t utilisateur2) override;
    int32_t NombreUtilisateurs() const override { return static_cast<int32_t>(Utilisateurs.size()); }
    uint32_t PremiereValeurUtilisateur() const override;
    uint32_t SecondeValeurUtilisateur() const override;
    bool UtilisateurSuivant(int32_t& position, TUsedSiteAvecUtilisateur& entree) const override;
    void Restreindre(const TypeDomaineHebdomadaire& semaines) override;
    std::unique_ptr<TUsedSite> Copie() const override { return std::make_unique<TUsedSiteAvecUtilisateurs>(*this); }

    TListeUsedSite Utilisateurs;
};

// A set of used sites, by site record number, over a set of weeks.
class TUsedSites {
public:
    // `substitut`: a site value that callers use to mean the default site
    // (an entry added under it is filed under the default site).
    TUsedSites(TSites& proprietaire, std::optional<uint32_t> substitut, const TypeDomaineHebdomadaire& semaines);
    virtual ~TUsedSites() = default;
    TUsedSites(const TUsedSites&) = delete;
    TUsedSites& operator=(const TUsedSites&) = delete;

    // Adds an entry's site and weeks (the variant with users: each of its
    // users).
    virtual void AjouterEntree(const TUsedSite& entree);
    // A new empty set of the same class, owner and substitute.
    virtual std::unique_ptr<TUsedSites> Nouveau(const TypeDomaineHebdomadaire& semaines) const;
    // Adds a site for weeks: the substitute becomes the default site; the
    // weeks are cut to the set's; none left adds nothing.
    void Ajouter(uint32_t site, const TypeDomaineHebdomadaire& semaines, uint32_t utilisateur1 = 0,
                 uint32_t utilisateur2 = 0);
    // Adds the other set's weeks and entries into a new set (returned) or
    // into this one (nullptr returned).
    std::unique_ptr<TUsedSites> Fusionner(const TUsedSites& autre, bool dansNouveau);
    // A new set: this one's weeks and every week the other uses; all the
    // other's entries, and this one's in the weeks the other does not use.
    std::unique_ptr<TUsedSites> Superposer(const TUsedSites& autre) const;
    // Keeps only these weeks in each entry, drops the empty ones; the set's
    // weeks become (and `reunion` receives) the union of what remains.
    void Restreindre(const TypeDomaineHebdomadaire& semaines, TypeDomaineHebdomadaire& reunion);
    void UnionDesSemaines(TypeDomaineHebdomadaire& reunion) const;
    // No site or one: true (site none or that site, with its weeks), disjoint.
    // Two or more: false, site none; disjoint when the sites' week sets are
    // pairwise disjoint, `semaines` then the first overlap found.
    bool SiteUnique(uint32_t& site, TypeDomaineHebdomadaire& semaines, bool& disjoints) const;
    // The sites that are used together in some of these weeks, into a new
    // set whose weeks are those overlaps; true when it holds a site.
    bool SitesEnConflit(const TypeDomaineHebdomadaire& semaines, std::unique_ptr<TUsedSites>& nouveau) const;
    int32_t NombreSites() const { return static_cast<int32_t>(sites_.size()); }
    // Calls the routine with each entry in site order until it returns true.
    bool ParcourirSites(const std::function<bool(const TUsedSite&)>& routine) const;
    TListeUsedSite ListeSites() const;
    const TUsedSite* Site(uint32_t site) const;

    TSites& Proprietaire;
    uint32_t SiteParDefaut;
    std::optional<uint32_t> Substitut;
    TypeDomaineHebdomadaire Semaines;

protected:
    virtual std::unique_ptr<TUsedSite> NouvelleEntree(uint32_t site) const;

private:
    std::map<uint32_t, std::unique_ptr<TUsedSite>> sites_;
};

// The same, whose entries keep their users.
class TUsedSitesAvecUtilisateurs : public TUsedSites {
public:
    using TUsedSites::TUsedSites;
    void AjouterEntree(const TUsedSite& entree) override;
    std::unique_ptr<TUsedSites> Nouveau(const TypeDomaineHebdomadaire& semaines) const override;

protected:
    std::unique_ptr<TUsedSite> NouvelleEntree(uint32_t site) const override;
};

// A travel between two used sites.
class TUsedTrajetSite {
public:
    TUsedTrajetSite(uint32_t siteA, uint32_t siteB, int32_t valeur) : SiteA(siteA), SiteB(siteB), Valeur(valeur) {}
    virtual ~TUsedTrajetSite() = default;
    virtual bool EstInterdit() const = 0;
    // Places of the day grid the travel takes.
    virtual int32_t NombrePlaces() const { return 0; }
    // The days and weeks within which both sites may not be used; false
    // (0, 0) for a duration.
    virtual bool Intervalle(int32_t& jours, int32_t& semaines) const;

    uint32_t SiteA, SiteB;
    int32_t Valeur;
};

class TUsedTrajetSiteDuree : public TUsedTrajetSite {
public:
    using TUsedTrajetSite::TUsedTrajetSite;
    bool EstInterdit() const override { return false; }
    // Minutes x places per hour div 60; 0 for a negative value.
    int32_t NombrePlaces() const override;
};

class TUsedTrajetSiteInterdit : public TUsedTrajetSite {
public:
    using TUsedTrajetSite::TUsedTrajetSite;
    bool EstInterdit() const override { return true; }
    // -n: n days; 0x80000001, 0x80000002, 0x80000003: 1, 2, 4 weeks.
    bool Intervalle(int32_t& jours, int32_t& semaines) const override;
};

// The travels that leave or reach the sites of a set, by kind (0 duration,
// 1 forbidden) and direction (1: the used site is site A, 0: site B).
class TUsedTrajetsSites {
public:
    TUsedTrajetsSites(TSites& proprietaire, const TUsedSites& sites);

    // The travel filed under (site, other site), nullptr when none.
    const TUsedTrajetSite* TrajetEntre(int kind, int direction, uint32_t site, uint32_t autre) const;
    int32_t NombreTrajets(int kind) const;
    // The weeks widened by the span of direction 0 before each run and of
    // direction 1 after it (within 1..52): the widening's result; false (a
    // plain copy) when both spans are 0 or the set is empty or full.
    bool ElargirDomaine(const TypeDomaineHebdomadaire& semaines, TypeDomaineHebdomadaire& resultat) const;
    int32_t Etendue(int direction) const { return etendues_[direction]; }

    TSites& Proprietaire;

private:
    void Enregistrer(std::unique_ptr<TUsedTrajetSite> trajet, int direction, uint32_t site, uint32_t autre);

    std::vector<std::unique_ptr<TUsedTrajetSite>> trajets_;
    std::map<uint32_t, std::map<uint32_t, const TUsedTrajetSite*>> associations_[2][2];
    int32_t compteurs_[2][2] = {{0, 0}, {0, 0}};
    int32_t etendues_[2] = {0, 0};
};

class TSites {
public:
    // The one instance, made on first use.
    static TSites& InstanceSites();

    void CreerTables();
    void LibererTables();
    void EmpilerTables();
    void DepilerTables();

    // The 36-byte options block.
    void LireOptions(std::span<const uint8_t> bloc);
    std::vector<uint8_t> EcrireOptions() const;
    void OptionsParDefaut();

    uint8_t ModeSites() const;
    bool SitesGeres() const { return ModeSites() != 0; }
    bool AvecPausesDeSite() const { return ModeSites() == 2; }
    // False for n outside 1..3.
    bool ActivationPause(int n) const;
    // N - 1 (N the places per day) for n outside 1..3.
    int32_t PositionPause(int n) const;
    // Kind 0 (teachers) the teachers' maximum, 1 to 4 the students', other
    // kinds the places per day.
    int32_t MaxChangementsSite(int genre) const;

    [[nodiscard]] bool ModifierModeSites(uint8_t mode, bool force);
    [[nodiscard]] bool ModifierActivationPause(int n, bool actif, bool force);
    [[nodiscard]] bool ModifierPositionPause(int n, int32_t position, bool force);
    [[nodiscard]] bool ModifierMaxChangementsProfs(int32_t valeur, bool force);
    [[nodiscard]] bool ModifierMaxChangementsEleves(int32_t valeur, bool force);
    // A site-options change sent back by the server (family 0x32), applied
    // with the forced flag; false for another code or missing data.
    [[nodiscard]] bool AppliquerRequete(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille);

    // The default site's record number; 0 for kind 1 and when it is missing.
    uint32_t SiteParDefaut(int genre);
    // The site number of a site record number, 0 when absent.
    uint32_t NumeroDuSite(uint32_t site);
    // Found: the site's record number, true; otherwise the default site of
    // the kind and false.
    bool ChercherSiteParNumero(uint32_t numero, uint32_t& site, int genre);
    // The sites used by the current course: its own site over its domain
    // (its potential domain with `potentiel`), true; without one, the sites
    // of its rooms over the weeks of their relations within `semaines`
    // (with users: each room and its relation), true when one site alone
    // (or none) is used.
    bool CalculerSitesDuCours(std::unique_ptr<TUsedSites>& sites, const TypeDomaineHebdomadaire& semaines,
                              bool avecUtilisateurs, bool potentiel);

private:
    TSites() = default;
};

inline TSites& InstanceSites()
{
    return TSites::InstanceSites();
}
