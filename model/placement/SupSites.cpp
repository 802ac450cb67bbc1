/*
 * Works out which sites a course's own site or its rooms use in which weeks, which travels touch
 * those sites, and how the site options are read and changed. A set of used sites maps a site
 * record number to an entry of weeks; additions go through one routine that cuts them to the set's
 * own weeks, so the order of widening and adding matters. Merging, overlaying and conflict search
 * build their new sets through virtual factories, so a set with users yields sets with users.
 * Travels are then loaded from the sites of such a set and give the week spans used to widen a
 * domain. The options live in one shared 36-byte block, and a change returned by the server passes
 * through the same setters with the forced flag.
 */
#include "model/placement/SupSites.h"

#include "dataclient/CodesTraitement.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/AppelsDesReglages.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupParcours.h"
#include "model/SupPreferences.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupTrajetSite.h"
#include "runtime/Octets.h"

#include <algorithm>

namespace {

// Indexed by pause number minus 1: pause 2 has its flag at byte 12 and its position at byte 16. A
// flag is read and written as a single byte, a position as an int32.
constexpr int32_t DecalageActivation[] = {4, 12, 20};
constexpr int32_t DecalagePosition[] = {8, 16, 24};
constexpr int32_t DecalageMaxProfs = 28;
constexpr int32_t DecalageMaxEleves = 32;

// Brings the shared block to 36 bytes before handing out its address, so that every offset above
// stays inside it; missing bytes become zero and present ones are kept. The const getters use it
// too, so even a read may resize the block. The pointer should not be kept across another change
// of the block.
uint8_t* Options()
{
    if (OptionsSites.size() != 36)
        OptionsSites.resize(36, 0);
    return OptionsSites.data();
}

int32_t Lire(int32_t decalage)
{
    return LireI32(Options() + decalage);
}

bool EstDomaineComplet(const TypeDomaineHebdomadaire& d)
{
    return TMethodesDomaine::NombreSemaines(d) == 52;
}

} // namespace

// ---- Used sites ----------------------------------------------------------------

void TUsedSite::Ajouter(const TypeDomaineHebdomadaire& semaines, uint32_t, uint32_t)
{
    // On week sets, + is the union and * the intersection. The users are dropped here.
    Semaines = Semaines + semaines;
}

bool TUsedSite::UtilisateurSuivant(int32_t&, TUsedSiteAvecUtilisateur&) const
{
    return false;
}

void TUsedSite::Restreindre(const TypeDomaineHebdomadaire& semaines)
{
    Semaines = Semaines * semaines;
}

void TUsedSiteAvecUtilisateurs::Ajouter(const TypeDomaineHebdomadaire& semaines, uint32_t utilisateur1,
                                        uint32_t utilisateur2)
{
    TUsedSite::Ajouter(semaines, utilisateur1, utilisateur2);
    // The user is recorded with the weeks of this addition, not with those of the whole entry.
    // Nothing merges duplicates: the same room added twice gives two users.
    Utilisateurs.push_back({Site, semaines, utilisateur1, utilisateur2});
}

uint32_t TUsedSiteAvecUtilisateurs::PremiereValeurUtilisateur() const
{
    // 0 also stands for an entry without users, so it does not prove that a user numbered 0
    // exists.
    return Utilisateurs.empty() ? 0 : Utilisateurs.front().Utilisateur1;
}

uint32_t TUsedSiteAvecUtilisateurs::SecondeValeurUtilisateur() const
{
    return Utilisateurs.empty() ? 0 : Utilisateurs.front().Utilisateur2;
}

bool TUsedSiteAvecUtilisateurs::UtilisateurSuivant(int32_t& position, TUsedSiteAvecUtilisateur& entree) const
{
    // `position` is a cursor that moves only on success; at the end both it and `entree` are left
    // unchanged.
    if (position < 0 || position >= static_cast<int32_t>(Utilisateurs.size()))
        return false;
    entree = Utilisateurs[static_cast<std::size_t>(position++)];
    return true;
}

void TUsedSiteAvecUtilisateurs::Restreindre(const TypeDomaineHebdomadaire& semaines)
{
    TUsedSite::Restreindre(semaines);
    TListeUsedSite gardes;
    // Iterates over copies so that each user's weeks can be cut before it is kept. A user left
    // without weeks is dropped, which keeps the list in step with the entry's own weeks.
    for (TUsedSiteAvecUtilisateur u : Utilisateurs) {
        u.Semaines = u.Semaines * semaines;
        if (!u.Semaines.EstVide())
            gardes.push_back(u);
    }
    Utilisateurs = std::move(gardes);
}

// The default site is looked up once, here, and is not followed if it changes later; a set made by
// Nouveau looks it up again. The owner is held by reference and must outlive the set.
TUsedSites::TUsedSites(TSites& proprietaire, std::optional<uint32_t> substitut,
                       const TypeDomaineHebdomadaire& semaines)
    : Proprietaire(proprietaire), SiteParDefaut(proprietaire.SiteParDefaut(0)), Substitut(substitut),
      Semaines(semaines)
{
}

// The entry starts without weeks; Ajouter fills it right after creating it.
std::unique_ptr<TUsedSite> TUsedSites::NouvelleEntree(uint32_t site) const
{
    return std::make_unique<TUsedSite>(site, TypeDomaineHebdomadaire{});
}

std::unique_ptr<TUsedSite> TUsedSitesAvecUtilisateurs::NouvelleEntree(uint32_t site) const
{
    return std::make_unique<TUsedSiteAvecUtilisateurs>(site, TypeDomaineHebdomadaire{});
}

// Virtual so that Fusionner, Superposer and SitesEnConflit, written once in this class, produce a
// set of the caller's own kind.
std::unique_ptr<TUsedSites> TUsedSites::Nouveau(const TypeDomaineHebdomadaire& semaines) const
{
    return std::make_unique<TUsedSites>(Proprietaire, Substitut, semaines);
}

std::unique_ptr<TUsedSites> TUsedSitesAvecUtilisateurs::Nouveau(const TypeDomaineHebdomadaire& semaines) const
{
    return std::make_unique<TUsedSitesAvecUtilisateurs>(Proprietaire, Substitut, semaines);
}

void TUsedSites::AjouterEntree(const TUsedSite& e)
{
    Ajouter(e.Site, e.Semaines);
}

// Replays the entry user by user, so each keeps its own weeks and is cut separately to this set's
// weeks.
void TUsedSitesAvecUtilisateurs::AjouterEntree(const TUsedSite& e)
{
    int32_t position = 0;
    TUsedSiteAvecUtilisateur u;
    bool aucun = true;
    while (e.UtilisateurSuivant(position, u)) {
        aucun = false;
        Ajouter(e.Site, u.Semaines, u.Utilisateur1, u.Utilisateur2);
    }
    // An entry without a user list yields nothing in the loop and its site would be lost; it is
    // added whole instead, as one user with values 0 and 0.
    if (aucun)
        Ajouter(e.Site, e.Semaines);
}

void TUsedSites::Ajouter(uint32_t site, const TypeDomaineHebdomadaire& semaines, uint32_t utilisateur1,
                         uint32_t utilisateur2)
{
    // Replaced before the lookup, so that the substitute and the default site share one entry.
    if (Substitut && site == *Substitut)
        site = SiteParDefaut;
    // With a set over weeks 1 to 10, adding weeks 8 to 12 records 8 to 10. Returning before the
    // map is touched means no entry is created without weeks.
    const TypeDomaineHebdomadaire s = semaines * Semaines;
    if (s.EstVide())
        return;
    // The lookup inserts a null pointer for a new site. It must be filled at once, since the other
    // methods dereference the entries without testing them.
    auto& entree = sites_[site];
    if (!entree)
        entree = NouvelleEntree(site);
    entree->Ajouter(s, utilisateur1, utilisateur2);
}

std::unique_ptr<TUsedSites> TUsedSites::Fusionner(const TUsedSites& autre, bool dansNouveau)
{
    std::unique_ptr<TUsedSites> nouveau;
    TUsedSites* cible = this;
    if (dansNouveau) {
        nouveau = Nouveau(Semaines);
        // Entries are cloned with their users rather than added again, which leaves this set
        // untouched.
        for (const auto& [site, e] : sites_)
            nouveau->sites_[site] = e->Copie();
        cible = nouveau.get();
    }
    // Widened before the entries are added, because Ajouter cuts to the target's weeks. Merging a
    // set over 5 to 20 into one over 1 to 10 would otherwise lose weeks 11 to 20.
    cible->Semaines = cible->Semaines + autre.Semaines;
    for (const auto& [site, e] : autre.sites_)
        cible->AjouterEntree(*e);
    return nouveau;
}

// The other set wins week by week, whatever the site. If it uses weeks 5 to 8 and this set has a
// site in 1 to 10, that site keeps 1 to 4 and 9 to 10.
std::unique_ptr<TUsedSites> TUsedSites::Superposer(const TUsedSites& autre) const
{
    TypeDomaineHebdomadaire utilisees;
    autre.UnionDesSemaines(utilisees);
    // The new set covers both groups of weeks from the start, so the additions below are not cut.
    std::unique_ptr<TUsedSites> nouveau = Nouveau(Semaines + utilisees);
    for (const auto& [site, e] : autre.sites_)
        nouveau->AjouterEntree(*e);
    for (const auto& [site, e] : sites_) {
        // Works on a copy because Restreindre changes the entry, and this set must stay as it is.
        std::unique_ptr<TUsedSite> reste = e->Copie();
        reste->Restreindre(TypeDomaineHebdomadaire::Tout() - utilisees);
        if (!reste->Semaines.EstVide())
            nouveau->AjouterEntree(*reste);
    }
    return nouveau;
}

void TUsedSites::Restreindre(const TypeDomaineHebdomadaire& semaines, TypeDomaineHebdomadaire& reunion)
{
    for (auto it = sites_.begin(); it != sites_.end();) {
        it->second->Restreindre(semaines);
        // erase returns the next iterator; advancing the erased one would be invalid.
        if (it->second->Semaines.EstVide())
            it = sites_.erase(it);
        else
            ++it;
    }
    UnionDesSemaines(reunion);
    // The set's weeks shrink to those still used, so a later Ajouter cannot bring back a week that
    // no remaining site uses. When nothing remains, nothing can be added until Fusionner widens
    // the weeks again.
    Semaines = reunion;
}

void TUsedSites::UnionDesSemaines(TypeDomaineHebdomadaire& reunion) const
{
    reunion = TypeDomaineHebdomadaire{};
    for (const auto& [site, e] : sites_)
        reunion = reunion + e->Semaines;
}

// `semaines` is written only for a single site or when an overlap is found; with no site, or with
// several disjoint ones, it keeps the caller's value.
bool TUsedSites::SiteUnique(uint32_t& site, TypeDomaineHebdomadaire& semaines, bool& disjoints) const
{
    site = 0;
    disjoints = true;
    if (sites_.empty())
        return true;
    if (sites_.size() == 1) {
        site = sites_.begin()->first;
        semaines = sites_.begin()->second->Semaines;
        return true;
    }
    std::vector<const TUsedSite*> e;
    for (const auto& [n, u] : sites_)
        e.push_back(u.get());
    auto comparer = [&](std::size_t i, std::size_t j) {
        const TypeDomaineHebdomadaire commun = e[i]->Semaines * e[j]->Semaines;
        if (commun.EstVide())
            return;
        // `disjoints` also serves as the guard that lets only the first overlap be stored.
        if (disjoints)
            semaines = commun;
        disjoints = false;
    };
    // Neighbours in site order are compared first, then the remaining pairs, which start two
    // apart. With four sites the order is 0-1, 1-2, 2-3, then 0-2, 0-3, 1-3; this decides which
    // overlap is reported.
    for (std::size_t i = 1; i < e.size(); ++i)
        comparer(i - 1, i);
    for (std::size_t i = 0; i < e.size(); ++i)
        for (std::size_t j = i + 2; j < e.size(); ++j)
            comparer(i, j);
    return false;
}

bool TUsedSites::SitesEnConflit(const TypeDomaineHebdomadaire& semaines, std::unique_ptr<TUsedSites>& nouveau) const
{
    // Starts with no weeks and gathers the overlaps. For A in weeks 1 to 4, B in 3 to 6 and C in 8
    // to 9, examined over 1 to 10, the result covers 3 to 4 and holds A and B only.
    nouveau = Nouveau(TypeDomaineHebdomadaire{});
    std::vector<const TUsedSite*> retenus;
    for (const auto& [s, e] : sites_) {
        const TypeDomaineHebdomadaire es = e->Semaines * semaines;
        if (es.EstVide())
            continue;
        // Each site of an overlapping pair is retained during the other's turn, so both end up in
        // the list; the search in `retenus` keeps a site from being added twice.
        for (const auto& [t, f] : sites_) {
            const TypeDomaineHebdomadaire commun = f->Semaines * es;
            if (t == s || commun.EstVide())
                continue;
            nouveau->Semaines = nouveau->Semaines + commun;
            if (std::find(retenus.begin(), retenus.end(), f.get()) == retenus.end())
                retenus.push_back(f.get());
        }
    }
    // Entries are added only once all overlaps are known: Ajouter cuts to the set's weeks, which
    // are incomplete during the loops above.
    for (const TUsedSite* f : retenus)
        nouveau->AjouterEntree(*f);
    return nouveau->NombreSites() > 0;
}

bool TUsedSites::ParcourirSites(const std::function<bool(const TUsedSite&)>& routine) const
{
    for (const auto& [s, e] : sites_)
        if (routine(*e))
            return true;
    return false;
}

// One line per site, with the site's whole weeks but only its first user. Use UtilisateurSuivant
// to reach the others.
TListeUsedSite TUsedSites::ListeSites() const
{
    TListeUsedSite l;
    for (const auto& [s, e] : sites_)
        l.push_back({s, e->Semaines, e->PremiereValeurUtilisateur(), e->SecondeValeurUtilisateur()});
    return l;
}

const TUsedSite* TUsedSites::Site(uint32_t site) const
{
    const auto it = sites_.find(site);
    return it == sites_.end() ? nullptr : it->second.get();
}

// ---- Travels between used sites --------------------------------------------------

bool TUsedTrajetSite::Intervalle(int32_t& jours, int32_t& semaines) const
{
    jours = 0;
    semaines = 0;
    return false;
}

int32_t TUsedTrajetSiteDuree::NombrePlaces() const
{
    if (Valeur < 0)
        return 0;
    // The product is computed in 64 bits so that a large duration cannot overflow, and the
    // division drops any remainder: at 4 places per hour, 20 minutes give 80 / 60 = 1 place.
    return static_cast<int32_t>(static_cast<int64_t>(Valeur) * PlacesParHeure / 60);
}

// The week codes lie at the bottom of the int32 range and are tested first; any other negative
// value above them is a number of days, so -3 gives 3 days and the negation cannot overflow. The
// result is true even when both spans stay 0.
bool TUsedTrajetSiteInterdit::Intervalle(int32_t& jours, int32_t& semaines) const
{
    jours = 0;
    semaines = 0;
    if (Valeur == TrajetInterdit1Semaine)
        semaines = 1;
    else if (Valeur == TrajetInterdit2Semaines)
        semaines = 2;
    else if (Valeur == TrajetInterdit4Semaines)
        semaines = 4;
    else if (Valeur < 0 && Valeur > TrajetInterdit4Semaines)
        jours = -Valeur;
    return true;
}

// Loads the travels of each used site, whether or not the site at the other end is used. A travel
// joining two used sites is met from both ends, and so gives two objects, one per direction.
// Without a travel table everything stays empty and the spans stay 0.
TUsedTrajetsSites::TUsedTrajetsSites(TSites& proprietaire, const TUsedSites& sites) : Proprietaire(proprietaire)
{
    TTableModele& t = TableTrajet();
    if (!t.Existe())
        return;
    // Index 3 is (A, B), index 4 (B, A): the used site as A gives direction 1,
    // as B direction 0.
    for (const TUsedSiteAvecUtilisateur& u : sites.ListeSites()) {
        for (int direction : {1, 0}) {
            TypeTrajetSite cle{};
            (direction == 1 ? cle.SiteA : cle.SiteB) = u.Site;
            t.Parcourir(direction == 1 ? 3 : 4, 1, &cle, [&] {
                const TypeTrajetSite& r = TrajetCourant();
                std::unique_ptr<TUsedTrajetSite> o;
                // The sign chooses the class: zero or more is a duration, a negative value a
                // prohibition.
                if (r.Valeur >= 0)
                    o = std::make_unique<TUsedTrajetSiteDuree>(r.SiteA, r.SiteB, r.Valeur);
                else
                    o = std::make_unique<TUsedTrajetSiteInterdit>(r.SiteA, r.SiteB, r.Valeur);
                Enregistrer(std::move(o), direction, u.Site, direction == 1 ? r.SiteB : r.SiteA);
                return false;
            });
        }
    }
}

void TUsedTrajetsSites::Enregistrer(std::unique_ptr<TUsedTrajetSite> trajet, int direction, uint32_t site,
                                    uint32_t autre)
{
    const int kind = trajet->EstInterdit() ? 1 : 0;
    ++compteurs_[kind][direction];
    int32_t jours = 0, semaines = 0;
    // Durations return false here, so only forbidden travels widen the spans. Each direction keeps
    // its largest span.
    if (trajet->Intervalle(jours, semaines)) {
        if (semaines > 0)
            etendues_[direction] = std::max(etendues_[direction], semaines - 1);
        else if (jours > 1)
            etendues_[direction] = std::max(etendues_[direction], (jours - 1 + 6) / 7);
    }
    // The raw pointer must be taken before the move, which empties `trajet`. It stays valid as
    // `trajets_` grows, because the vector moves the owners and not the travels themselves.
    associations_[kind][direction][site][autre] = trajet.get();
    trajets_.push_back(std::move(trajet));
}

const TUsedTrajetSite* TUsedTrajetsSites::TrajetEntre(int kind, int direction, uint32_t site, uint32_t autre) const
{
    // Both values index a fixed array and are checked first. The travel returned belongs to this
    // object and must not outlive it.
    if (kind < 0 || kind > 1 || direction < 0 || direction > 1)
        return nullptr;
    const auto& a = associations_[kind][direction];
    const auto it = a.find(site);
    if (it == a.end())
        return nullptr;
    const auto jt = it->second.find(autre);
    return jt == it->second.end() ? nullptr : jt->second;
}

int32_t TUsedTrajetsSites::NombreTrajets(int kind) const
{
    if (kind < 0 || kind > 1)
        return 0;
    // Counts both directions, so a travel between two used sites counts twice.
    return compteurs_[kind][0] + compteurs_[kind][1];
}

bool TUsedTrajetsSites::ElargirDomaine(const TypeDomaineHebdomadaire& semaines,
                                       TypeDomaineHebdomadaire& resultat) const
{
    // Copied first, so that the early return still leaves a usable result. With a span of 1 before
    // and 0 after, weeks 10 to 12 become 9 to 12.
    resultat = semaines;
    if ((etendues_[0] == 0 && etendues_[1] == 0) || TMethodesDomaine::NombreSemaines(semaines) == 0 ||
        EstDomaineComplet(semaines))
        return false;
    return TMethodesDomaine::Etendre(static_cast<uint32_t>(etendues_[0]), static_cast<uint32_t>(etendues_[1]),
                                     semaines, resultat);
}

// ---- TSites ------------------------------------------------------------------------

TSites& TSites::InstanceSites()
{
    static TSites instance;
    return instance;
}

void TSites::CreerTables()
{
    CreerTableSite();
    CreerTableTrajet();
}

void TSites::LibererTables()
{
    LibererTableSite();
    LibererTableTrajet();
}

void TSites::EmpilerTables()
{
    EmpilerSite();
    EmpilerTrajet();
}

void TSites::DepilerTables()
{
    DepilerSite();
    DepilerTrajet();
}

void TSites::LireOptions(std::span<const uint8_t> bloc)
{
    // A shorter block is ignored and the current options stay; without this test the copy would
    // read past its end. Bytes beyond the 36th are dropped.
    if (bloc.size() < 36)
        return;
    OptionsSites.assign(bloc.begin(), bloc.begin() + 36);
}

std::vector<uint8_t> TSites::EcrireOptions() const
{
    // Called only for its effect: it gives the block its full length before it is copied out.
    Options();
    return OptionsSites;
}

void TSites::OptionsParDefaut()
{
    OptionsSitesParDefaut();
}

uint8_t TSites::ModeSites() const
{
    return Options()[0];
}

bool TSites::ActivationPause(int n) const
{
    // The range test comes first and short-circuits, so the offset table is not read out of
    // bounds.
    return n >= 1 && n <= 3 && Options()[DecalageActivation[n - 1]] != 0;
}

int32_t TSites::PositionPause(int n) const
{
    if (n < 1 || n > 3)
        return static_cast<int32_t>(PlacesParJour) - 1;
    return Lire(DecalagePosition[n - 1]);
}

int32_t TSites::MaxChangementsSite(int genre) const
{
    if (genre == 0)
        return Lire(DecalageMaxProfs);
    if (genre >= 1 && genre <= 4)
        return Lire(DecalageMaxEleves);
    return static_cast<int32_t>(PlacesParJour);
}

// The mode travels as one data byte with a parameter of 0, which is the form AppliquerRequete
// reads back; positions and maxima travel in the parameter with no data.
bool TSites::ModifierModeSites(uint8_t mode, bool force)
{
    const uint8_t d[1] = {mode};
    return ChangerReglage(mode == ModeSites(), force, CM_MODIFIER_ACTIVATIONSITE, 0, d, false,
                          [&] { Options()[0] = mode; });
}

bool TSites::ModifierActivationPause(int n, bool actif, bool force)
{
    // Checked before n is used, since n selects both the code and the offset: n = 2 gives the
    // first pause code plus 1, and byte 12.
    if (n < 1 || n > 3)
        return false;
    const uint8_t d[1] = {static_cast<uint8_t>(actif ? 1 : 0)};
    return ChangerReglage(actif == ActivationPause(n), force, CM_MODIFIER_ACTIVATIONPAUSESITE1 + (n - 1), 0, d,
                          false, [&] { Options()[DecalageActivation[n - 1]] = d[0]; });
}

bool TSites::ModifierPositionPause(int n, int32_t position, bool force)
{
    if (n < 1 || n > 3)
        return false;
    return ChangerReglage(position == PositionPause(n), force, CM_MODIFIER_POSITIONPAUSESITE1 + (n - 1), position,
                          {}, false, [&] { PoserI32(Options() + DecalagePosition[n - 1], position); });
}

bool TSites::ModifierMaxChangementsProfs(int32_t valeur, bool force)
{
    return ChangerReglage(valeur == Lire(DecalageMaxProfs), force, CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, valeur, {},
                          false, [&] { PoserI32(Options() + DecalageMaxProfs, valeur); });
}

bool TSites::ModifierMaxChangementsEleves(int32_t valeur, bool force)
{
    return ChangerReglage(valeur == Lire(DecalageMaxEleves), force, CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, valeur,
                          {}, false, [&] { PoserI32(Options() + DecalageMaxEleves, valeur); });
}

// The result says whether the request was recognised and complete, not whether a value changed.
// The setters return false for an unchanged value, which is why their results are discarded. The
// forced flag makes them store the value; otherwise the change could be sent to the server again.
bool TSites::AppliquerRequete(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille)
{
    const bool octet = donnees != nullptr && taille >= 1;
    switch (code) {
    case CM_MODIFIER_ACTIVATIONSITE:
        if (!octet)
            return false;
        static_cast<void>(ModifierModeSites(donnees[0], true));
        return true;
    case CM_MODIFIER_ACTIVATIONPAUSESITE1:
    case CM_MODIFIER_ACTIVATIONPAUSESITE2:
    case CM_MODIFIER_ACTIVATIONPAUSESITE3:
        if (!octet)
            return false;
        // Relies on the three codes being consecutive: the third minus the first is 2, hence pause
        // 3.
        static_cast<void>(ModifierActivationPause(static_cast<int>(code - CM_MODIFIER_ACTIVATIONPAUSESITE1) + 1,
                                                  donnees[0] != 0, true));
        return true;
    case CM_MODIFIER_POSITIONPAUSESITE1:
    case CM_MODIFIER_POSITIONPAUSESITE2:
    case CM_MODIFIER_POSITIONPAUSESITE3:
        static_cast<void>(
            ModifierPositionPause(static_cast<int>(code - CM_MODIFIER_POSITIONPAUSESITE1) + 1, parametre, true));
        return true;
    case CM_MODIFIER_MAXCHANGEMENTSPROFSSITE:
        static_cast<void>(ModifierMaxChangementsProfs(parametre, true));
        return true;
    case CM_MODIFIER_MAXCHANGEMENTSELEVESSITE:
        static_cast<void>(ModifierMaxChangementsEleves(parametre, true));
        return true;
    default:
        return false;
    }
}

bool AppliquerRequeteSites(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille)
{
    return InstanceSites().AppliquerRequete(code, parametre, donnees, taille);
}

uint32_t TSites::SiteParDefaut(int genre)
{
    TTableModele& t = TableSite();
    if (genre == 1 || !t.Existe())
        return 0;
    t.Empiler();
    // The record number must be read before Depiler, which restores the caller's current site.
    const uint32_t n = ChercherSiteParDefaut() ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

uint32_t TSites::NumeroDuSite(uint32_t site)
{
    TTableModele& t = TableSite();
    TypeSite s{};
    // Reads into a local record; a missing table, a site of 0 and a failed read all give 0.
    return t.Existe() && site != 0 && XiLire(t.Handle(), site, &s) ? s.Numero : 0;
}

bool TSites::ChercherSiteParNumero(uint32_t numero, uint32_t& site, int genre)
{
    TTableModele& t = TableSite();
    if (t.Existe()) {
        t.Empiler();
        const bool trouve = SelectionnerSiteParNumero(numero);
        // Taken while the found record is still current, and used only if the search succeeded.
        const uint32_t n = t.NumeroCourant();
        t.Depiler();
        if (trouve) {
            site = n;
            return true;
        }
    }
    site = SiteParDefaut(genre);
    return false;
}

// `sites` is replaced in every case. No substitute is passed, so a site value is filed exactly as
// it is read. Without a current course the set stays empty and the result is true.
bool TSites::CalculerSitesDuCours(std::unique_ptr<TUsedSites>& sites, const TypeDomaineHebdomadaire& semaines,
                                  bool avecUtilisateurs, bool potentiel)
{
    if (avecUtilisateurs)
        sites = std::make_unique<TUsedSitesAvecUtilisateurs>(*this, std::nullopt, semaines);
    else
        sites = std::make_unique<TUsedSites>(*this, std::nullopt, semaines);
    if (TableCours().Existe() && TableCours().NumeroCourant() != 0) {
        const TypeCours& c = CoursCourant();
        if (c.Site != 0) {
            // The weeks are still cut to `semaines`, so the set may be empty although the result
            // is true. This use is recorded with user values 0 and 0.
            sites->Ajouter(static_cast<uint32_t>(c.Site), potentiel ? c.DomainePotentiel : c.Domaine);
            return true;
        }
        // Without a site of its own, the course is where its rooms are.
        TUsedSites& s = *sites;
        ParcourirRessourcesDuCoursParGenre(
            GenreSalle,
            [&](bool) {
                // Relies on the traversal making each room and its relation current. Rooms with
                // the same site value share one entry, whose weeks are the union of theirs.
                s.Ajouter(static_cast<uint32_t>(RessourceCourant().ValeurC), RelationCoursCourant().SemainesRelation,
                          TableRessource().NumeroCourant(), TableRelationCours().NumeroCourant());
                return false;
            },
            false, semaines);
    }
    uint32_t site = 0;
    TypeDomaineHebdomadaire unique;
    bool disjoints = true;
    // Only the yes or no is used. Two sites give false even when their weeks are disjoint; a
    // caller that needs this distinction can call SiteUnique on the set.
    return sites->SiteUnique(site, unique, disjoints);
}
