/*
 * Closes in the occupancy table the starts that the current course cannot take because it and the
 * other courses of its resources are held on different sites. CreerContraintesSites captures the
 * current course, since the later walks make other courses current, and at once closes the weeks
 * in which the course's own sites conflict. AppliquerRessource then handles the current resource:
 * it walks the resource's other placed courses, writes the pause and travel prohibitions as each
 * one is met, and records their sites by place. The limit on site changes per day is applied after
 * that walk, because it needs the complete chain of the day's courses.
 */
#include "model/placement/SupContraintesSites.h"

#include "model/placement/SupContraintes.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRessource.h"
#include "model/placement/SupSites.h"
#include "model/placement/SupTraiterRessource.h"
#include "model/placement/SupValPlaces.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

namespace contraintessites {

// Signed, because the place arithmetic subtracts durations: a start that falls before the grid
// must come out negative, to be clipped later, and not wrap round.
int32_t PlacesParJourSites()
{
    return static_cast<int32_t>(PlacesParJour);
}

int32_t DernierJour()
{
    return static_cast<int32_t>(NbJours) - 1;
}

// The kinds of resource that the site rules follow. The same test decides whether the rules are
// created at all, which resources AppliquerRessource accepts and which ones receive the conflict
// prohibition.
bool GenreSuivi(uint8_t genre)
{
    return genre == GenreProfesseur || genre == GenreDiplome || genre == GenreTD || genre == GenreOption;
}

// ---- Working days of the week window -------------------------------------------

bool Ouvre(int jour)
{
    // The range test comes first because callers count on from the first day of the week and can
    // pass numbers above 7.
    return jour >= 1 && jour <= 7 && JoursOuvresBase().EstJourOuvreNumero(jour);
}

// The grid columns of the first working day from weekday a and of the last
// one up to weekday e (weekdays above 7 are never working days).
bool ColonnesJoursOuvresEntre(int a, int e, int& premiere, int& derniere)
{
    const int f = JoursOuvresBase().PremierJour();
    int d = a;
    // The first loop may find no working day, hence the test after it. The second cannot pass d,
    // which is a working day. With 6 and 7 not worked, 4 to 7 is reduced to 4 to 5.
    while (d <= e && !Ouvre(d))
        ++d;
    if (d > e)
        return false;
    int l = e;
    while (l >= d && !Ouvre(l))
        --l;
    premiere = JoursOuvresBase().RangJour(d, f);
    derniere = JoursOuvresBase().RangJour(l, f);
    return derniere >= premiere;
}

// The columns of the first (au debut) or last n days of the week window.
bool ColonnesJoursOuvresEnBordDeSemaine(int n, bool auDebut, int& premiere, int& derniere)
{
    if (n <= 0)
        return false;
    const int f = JoursOuvresBase().PremierJour();
    // At most one whole week. With a first day of 1 and n = 2, the start of the week gives
    // weekdays 1 to 2 and the end gives 6 to 7.
    const int k = std::min(n, 7) - 1;
    return auDebut ? ColonnesJoursOuvresEntre(f, f + k, premiere, derniere)
                   : ColonnesJoursOuvresEntre(f + 6 - k, f + 6, premiere, derniere);
}

// The working days within n calendar days before (n < 0) or after grid day
// c in its week window; `utilises` the calendar days used.
bool JoursVoisinsDansLaSemaine(int32_t c, int32_t n, int& premiere, int& derniere, int32_t& utilises)
{
    const int f = JoursOuvresBase().PremierJour();
    const int wc = JoursOuvresBase().JourDeLaPlace(static_cast<uint32_t>(c * PlacesParJourSites()));
    int de = 0, a = 0;
    // The days stop at the edge of the week. With a first day of 1, weekday 3 and n = -4, the
    // range is 1 to 2 and `utilises` is 2, so the caller still has 2 days to carry into the
    // neighbouring weeks.
    if (n < 0) {
        de = std::max(wc + n, f);
        a = wc - 1;
        utilises = wc - de;
    } else {
        de = wc + 1;
        a = std::min(wc + n, f + 6);
        utilises = std::min(n, f + 6 - wc);
    }
    return utilises > 0 && ColonnesJoursOuvresEntre(de, a, premiere, derniere);
}

// ---- Site-change counts ------------------------------------------------------------

// Weeks with their number of site changes; the week sets are disjoint.
using TChangements = std::vector<std::pair<D, int32_t>>;

// Adds one change in the weeks c, splitting entries so that the week sets stay disjoint. Weeks
// 1-10 with 2 changes, plus c = 5-12, give 5-10 with 3, 1-4 with 2 and 11-12 with 1.
void AjouterChangement(TChangements& liste, D c)
{
    const std::size_t n = liste.size();
    // n is fixed before the loop: the entries appended on the way hold weeks outside c and need no
    // visit. Entries are reached by index because push_back may move them.
    for (std::size_t k = 0; k < n && !c.EstVide(); ++k) {
        const D i = liste[k].first * c;
        if (i.EstVide())
            continue;
        const D autres = liste[k].first - i;
        if (!autres.EstVide())
            liste.push_back({autres, liste[k].second});
        liste[k].first = i;
        ++liste[k].second;
        c = c - i;
    }
    if (!c.EstVide())
        liste.push_back({c, 1});
}

// Adds the counts of the other list week by week. Weeks 1-10 with 2 changes, merged with 5-12 with
// 1, give 1-4 with 2, 5-10 with 3 and 11-12 with 1.
void FusionnerChangements(TChangements& liste, const TChangements& autre)
{
    for (const auto& [semaines, t] : autre) {
        D f = semaines;
        const std::size_t n = liste.size();
        for (std::size_t k = 0; k < n && !f.EstVide(); ++k) {
            const D i = liste[k].first * f;
            if (i.EstVide())
                continue;
            const D autres = liste[k].first - i;
            if (!autres.EstVide()) {
                liste.push_back({i, liste[k].second + t});
                liste[k].first = autres;
            } else {
                liste[k].second += t;
            }
            f = f - i;
        }
        if (!f.EstVide())
            liste.push_back({f, t});
    }
}

// A chain of the courses of a day on one side of a place: the site changes
// counted along it, and the sites of the courses nearest to the place.
struct TChangementsSites {
    TChangements Changements;
    std::unique_ptr<TUsedSites> Derniers;
};

// Adds one change in the weeks where a site of `sites` differs from a site
// of `autres` that is used in the same weeks.
void CompterChangements(TChangements& liste, const TUsedSites& sites, const TUsedSites& autres)
{
    // Every pair of different sites sharing weeks counts, so a course facing two other sites in
    // the same week adds two changes there.
    sites.ParcourirSites([&](const TUsedSite& y) {
        autres.ParcourirSites([&](const TUsedSite& x) {
            if (x.Site != y.Site) {
                const D c = x.Semaines * y.Semaines;
                if (!c.EstVide())
                    AjouterChangement(liste, c);
            }
            return false;
        });
        return false;
    });
}

// Counts the site changes of each day if the current course were placed at each start. Call
// Reinitialiser for a resource, then EnregistrerCoursVoisin for each of its other courses, and
// AppliquerMaxChangements last, since the chains are built from all the recorded courses.
class TContrainteMaxChangement {
public:
    explicit TContrainteMaxChangement(TSites& sites) : sites_(sites) {}

    void Reinitialiser(int32_t maximum)
    {
        Maximum = maximum;
        const auto n = static_cast<std::size_t>(NbPlaces);
        // These vectors hold plain pointers into fusionnes_ and chaines_, so they are cleared
        // along with the merged sites; otherwise the next resource would read freed entries.
        debutSuivant_.assign(n, nullptr);
        finPrecedente_.assign(n, nullptr);
        avant_.assign(n, nullptr);
        apres_.assign(n, nullptr);
        fusionnes_.clear();
        coursParJour_.fill(0);
    }

    // Another course of the resource, at `place` for `duree` places, on
    // sites `u`.
    void EnregistrerCoursVoisin(const TUsedSites& u, int32_t place, int32_t duree, int32_t dureeCourant)
    {
        // Filed under the place just before the course, the last one the current course can occupy
        // ahead of it. A course opening the day has nothing before it and is not filed here.
        const int32_t r = place % PlacesParJourSites();
        if (r > 0)
            Fusionner(debutSuivant_, place - 1, u);
        // Filed under the first place after the course, and only if the current course still fits
        // there. With 10 places per day, a course at 4 for 2 and a current duration of 2, 6 <= 8
        // holds and it is filed at 6.
        if (r + duree <= PlacesParJourSites() - dureeCourant)
            Fusionner(finPrecedente_, place + duree, u);
        const int32_t jour = place / PlacesParJourSites();
        if (jour >= 0 && jour < 7)
            ++coursParJour_[static_cast<std::size_t>(jour)];
    }

    // Forbids the starts of the current course on each of its sites that
    // would bring the day's site changes beyond the maximum.
    void AppliquerMaxChangements(const TUsedSites& sitesCours, int32_t duree,
                                 const std::function<void(int32_t, const D&)>& interdire)
    {
        for (int32_t x = 0; x <= DernierJour(); ++x) {
            // With no other course on the day, the current one cannot cause a site change there.
            if (coursParJour_[static_cast<std::size_t>(x)] == 0)
                continue;
            ConstruireChainesDuJour(x, duree);
            sitesCours.ParcourirSites([&](const TUsedSite& y) {
                const TChangementsSites* avant = nullptr;
                const TChangementsSites* apres = nullptr;
                bool calcule = false;
                TChangements comptes;
                for (int32_t i = x * PlacesParJourSites(); i <= x * PlacesParJourSites() + PlacesParJourSites() - duree;
                     ++i) {
                    // A start i occupies i to i + duree - 1, so the chain before is read at its
                    // first place and the chain after at its last. Both are null where no recorded
                    // course lies on either side.
                    const TChangementsSites* a = avant_[static_cast<std::size_t>(i)];
                    const TChangementsSites* b = apres_[static_cast<std::size_t>(i + duree - 1)];
                    if (a == nullptr && b == nullptr)
                        continue;
                    // Neighbouring starts usually share the same two chains, so the counts are
                    // recomputed only when one of the pointers changes.
                    if (!calcule || a != avant || b != apres) {
                        comptes = Combiner(a, b, y);
                        avant = a;
                        apres = b;
                        calcule = true;
                    }
                    // Only the weeks above the maximum are closed, and only those in which the
                    // course uses this site; a count equal to the maximum is allowed.
                    for (const auto& [semaines, n] : comptes)
                        if (n > Maximum)
                            interdire(i, y.Semaines * semaines);
                }
                return false;
            });
            // The chains belong to one day. The pointers left in avant_ and apres_ for that day
            // are invalid from here on; the next day fills its own cells before reading them.
            chaines_.clear();
        }
    }

    int32_t Maximum = 0;

private:
    // Courses filed under the same place, for example in different weeks, share one merged set of
    // sites, owned by fusionnes_.
    void Fusionner(std::vector<TUsedSites*>& entrees, int32_t place, const TUsedSites& u)
    {
        if (place < 0 || place >= static_cast<int32_t>(entrees.size()))
            return;
        auto& e = entrees[static_cast<std::size_t>(place)];
        if (e == nullptr) {
            fusionnes_.push_back(std::make_unique<TUsedSites>(sites_, std::nullopt, D{}));
            e = fusionnes_.back().get();
        }
        e->Fusionner(u, false);
    }

    // Builds a new chain instead of changing the previous one, because places already passed still
    // point to that one. The first course of a chain brings no change; each later one is compared
    // with the nearest sites so far.
    const TChangementsSites* Etendre(const TChangementsSites* precedente, const TUsedSites& nouveaux)
    {
        auto c = std::make_unique<TChangementsSites>();
        if (precedente != nullptr) {
            c->Changements = precedente->Changements;
            CompterChangements(c->Changements, nouveaux, *precedente->Derniers);
            c->Derniers = precedente->Derniers->Superposer(nouveaux);
        } else {
            c->Derniers = std::make_unique<TUsedSites>(sites_, std::nullopt, D{});
            c->Derniers->Fusionner(nouveaux, false);
        }
        chaines_.push_back(std::move(c));
        return chaines_.back().get();
    }

    // Walks towards the place from each end of the day, so the last course added is the nearest.
    // With 10 places per day and a course at 4 for 2, apres_ is set for places 0 to 3 and avant_
    // from place 6 on.
    void ConstruireChainesDuJour(int32_t x, int32_t duree)
    {
        const TChangementsSites* chaine = nullptr;
        for (int32_t p = x * PlacesParJourSites() + PlacesParJourSites() - 1; p >= x * PlacesParJourSites(); --p) {
            if (const TUsedSites* n = debutSuivant_[static_cast<std::size_t>(p)])
                chaine = Etendre(chaine, *n);
            apres_[static_cast<std::size_t>(p)] = chaine;
        }
        chaine = nullptr;
        for (int32_t p = x * PlacesParJourSites(); p <= x * PlacesParJourSites() + PlacesParJourSites() - duree; ++p) {
            if (const TUsedSites* n = finPrecedente_[static_cast<std::size_t>(p)])
                chaine = Etendre(chaine, *n);
            avant_[static_cast<std::size_t>(p)] = chaine;
        }
    }

    // Total for the day with the current course on site y: the changes inside the chain before,
    // those between y and the nearest sites on each side, and those inside the chain after. One
    // course on another site before and one after give 0 + 1 + 1 + 0 = 2.
    static TChangements Combiner(const TChangementsSites* avant, const TChangementsSites* apres, const TUsedSite& y)
    {
        TChangements comptes;
        if (avant != nullptr)
            comptes = avant->Changements;
        const auto contre = [&](const TChangementsSites* chaine) {
            if (chaine == nullptr)
                return;
            chaine->Derniers->ParcourirSites([&](const TUsedSite& x) {
                if (x.Site != y.Site) {
                    const D c = x.Semaines * y.Semaines;
                    if (!c.EstVide())
                        AjouterChangement(comptes, c);
                }
                return false;
            });
        };
        contre(avant);
        contre(apres);
        if (apres != nullptr)
            FusionnerChangements(comptes, apres->Changements);
        return comptes;
    }

    TSites& sites_;
    std::vector<TUsedSites*> debutSuivant_, finPrecedente_;
    std::vector<const TChangementsSites*> avant_, apres_;
    std::vector<std::unique_ptr<TUsedSites>> fusionnes_;
    std::vector<std::unique_ptr<TChangementsSites>> chaines_;
    std::array<int32_t, 7> coursParJour_{};
};

// The other course under examination.
struct TParamCousin {
    int32_t Place = 0;
    int32_t Duree = 0;
    // Points to sites owned by CoursVoisin, valid only while that call runs.
    const TUsedSites* Sites = nullptr;
    D Semaines;
};

// The starts kept open around the other course on its day: those that
// overlap it.
struct TPlagePlaceEnleveCousin {
    // For another course at 24 lasting 2 and a current duration of 2, the range is 23 to 25.
    int32_t Premiere = 0;
    int32_t Derniere = 0;
    int32_t Jour() const { return Premiere / PlacesParJourSites(); }
};

class TContraintesSitesRessource : public TContraintesSites {
public:
    TContraintesSitesRessource(TSites& sites, TValPlaces& table, const D& semaines, uint8_t etatsFixes,
                               bool semainesTelles, std::unique_ptr<TUsedSites> sitesCours)
        : sites_(sites), table_(table), semaines_(semaines), semainesTelles_(semainesTelles),
          etatsFixes_(etatsFixes), sitesCours_(std::move(sitesCours)), maxChangement_(sites)
    {
        // The course is read here, while it is current; during the walks CoursCourant is one of
        // the resource's other courses.
        const TypeCours& c = CoursCourant();
        cours_ = TableCours().NumeroCourant();
        // At least 1, so that a course without duration still occupies its starting place in the
        // range computations.
        duree_ = std::max(c.Duree, 1);
        parent_ = c.GenreCours == 0;
        // Pauses are read in order up to the first inactive one, three at most.
        if (sites.AvecPausesDeSite())
            for (int n = 1; n <= 3 && sites.ActivationPause(n); ++n)
                pauses_.push_back(sites.PositionPause(n));
        // Must use the member: the parameter of the constructor has been moved from.
        trajets_ = std::make_unique<TUsedTrajetsSites>(sites, *sitesCours_);
    }

    void SallesSurPlusieursSites();
    void AppliquerRessource(const D& semaines) override;

private:
    void Interdire(int32_t de, int32_t a, const D& semaines, uint8_t raison, uint32_t ressource, uint32_t relation)
    {
        // Callers may pass ranges that are empty or run off the grid: the ends are clipped, and an
        // inverted range or an empty week set writes nothing.
        de = std::max(de, 0);
        a = std::min(a, static_cast<int32_t>(NbPlaces) - 1);
        if (a < de || semaines.EstVide())
            return;
        for (int32_t p = de; p <= a; ++p)
            table_.Interdire(p, semaines, raison, true, ressource, relation);
    }
    void Interdire(int32_t de, int32_t a, const D& semaines, uint8_t raison)
    {
        Interdire(de, a, semaines, raison, ressource_, relation_);
    }
    // The last pause at or before x, or 0, the start of the day, if there is none. Without site
    // pauses it returns x itself, which makes the pause range in MemeJour empty.
    int32_t DernierePause(int32_t x) const
    {
        if (!sites_.AvecPausesDeSite())
            return x;
        int32_t r = 0;
        for (int32_t p : pauses_)
            if (p <= x)
                r = std::max(r, p);
        return r;
    }
    // Mirror of DernierePause: the first pause at or after x, or the end of the day if there is
    // none.
    int32_t PremierePause(int32_t x) const
    {
        if (!sites_.AvecPausesDeSite())
            return x;
        int32_t r = PlacesParJourSites();
        for (int32_t p : pauses_)
            if (p >= x)
                r = std::min(r, p);
        return r;
    }
    bool CoursVoisin();
    void MemeJour(const TUsedSite& x, const TUsedSite& y, const D& u);
    void TrajetPlusieursJours(const TUsedSite& x, const TUsedSite& y, const D& w);
    void InterdireJours(int32_t premier, int32_t dernier, const D& semaines,
                        const std::optional<TPlagePlaceEnleveCousin>& plage);
    void InterdireSemainesVoisines(int direction, int32_t n, const std::optional<TPlagePlaceEnleveCousin>& plage,
                                   const D& w, const D& s);
    void JoursDeTrajet(int direction, int32_t jour, const TPlagePlaceEnleveCousin& plage, const D& w, const D& o,
                       int32_t e);

    TSites& sites_;
    std::vector<int32_t> pauses_;
    TValPlaces& table_;
    D semaines_;
    bool semainesTelles_;
    uint8_t etatsFixes_;
    uint32_t cours_ = 0;
    int32_t duree_ = 1;
    bool parent_ = false;
    std::unique_ptr<TUsedSites> sitesCours_;
    // v_ holds the weeks to be ruled on; vPlus_ is v_ widened by the travel rules, used to find
    // courses in other weeks that still matter.
    D v_, vPlus_;
    uint8_t genre_ = 0;
    uint32_t ressource_ = 0;
    uint32_t relation_ = 0;
    TParamCousin cousin_;
    std::unique_ptr<TUsedTrajetsSites> trajets_;
    bool interdits_ = false;
    TContrainteMaxChangement maxChangement_;
};

// Closes the whole grid in the weeks in which the course uses two different sites. Site A in weeks
// 1-10 and site B in 8-20 close weeks 8-10. The prohibitions are recorded against the users of the
// conflicting sites, then against the followed resources of the course.
void TContraintesSitesRessource::SallesSurPlusieursSites()
{
    const D w = semaines_;
    std::vector<uint32_t> enConflit;
    D k;
    sitesCours_->ParcourirSites([&](const TUsedSite& i) {
        const D wi = w * i.Semaines;
        if (wi.EstVide())
            return false;
        sitesCours_->ParcourirSites([&](const TUsedSite& j) {
            const D commun = wi * j.Semaines;
            if (j.Site != i.Site && !commun.EstVide()) {
                // Each pair is met in both orders, so both of its sites end up in the list, once
                // each.
                if (std::find(enConflit.begin(), enConflit.end(), j.Site) == enConflit.end())
                    enConflit.push_back(j.Site);
                k = k + commun;
            }
            return false;
        });
        return false;
    });
    if (enConflit.empty())
        return;
    const int32_t derniere = static_cast<int32_t>(NbPlaces) - 1;
    for (uint32_t site : enConflit) {
        const TUsedSite* s = sitesCours_->Site(site);
        if (s == nullptr)
            continue;
        int32_t position = 0;
        TUsedSiteAvecUtilisateur u;
        while (s->UtilisateurSuivant(position, u))
            Interdire(0, derniere, k * s->Semaines * u.Semaines, RaisonSallesSurPlusieursSites, u.Utilisateur1,
                      u.Utilisateur2);
    }
    const D potentiel = CoursCourant().DomainePotentiel;
    ParcourirRessourcesDuCours(
        [&] {
            if (!GenreSuivi(RessourceCourant().Genre))
                return false;
            D relation = RelationCoursCourant().SemainesRelation;
            // The weeks outside the course's potential domain are added to the relation. With a
            // potential of 1-40 and a relation of 1-10, the prohibition may cover 1-10 and 41-52.
            if (semainesTelles_)
                relation = relation + (D::Intervalle(1, 52) - potentiel);
            Interdire(0, derniere, w * k * relation, RaisonSallesSurPlusieursSites, TableRessource().NumeroCourant(),
                      TableRelationCours().NumeroCourant());
            return false;
        },
        false, potentiel, false);
}

void TContraintesSitesRessource::AppliquerRessource(const D& semaines)
{
    const uint8_t genre = RessourceCourant().Genre;
    if (!GenreSuivi(genre))
        return;
    v_ = semaines;
    genre_ = genre;
    interdits_ = trajets_->NombreTrajets(1) > 0;
    trajets_->ElargirDomaine(v_, vPlus_);
    // Taken before the walk, so that every prohibition names the resource being ruled on and its
    // relation to the current course.
    ressource_ = TableRessource().NumeroCourant();
    relation_ = TableRelationCours().NumeroCourant();
    maxChangement_.Reinitialiser(sites_.MaxChangementsSite(genre));
    // The change counter must be reset before this walk, which fills it, and applied after it.
    TraiterRessource(genre != GenreProfesseur, true, [this] {
        ParcourirCoursDeRessource([this] { return CoursVoisin(); }, true, vPlus_, false, false);
        return false;
    });
    maxChangement_.AppliquerMaxChangements(*sitesCours_, duree_, [this](int32_t i, const D& w) {
        Interdire(i, i, w, RaisonChangementsSite);
    });
}

bool TContraintesSitesRessource::CoursVoisin()
{
    const TypeCours& o = CoursCourant();
    const uint32_t numero = TableCours().NumeroCourant();
    // Only placed courses with a duration count; the current course itself and those with
    // GenreCours 0 are passed over.
    if (o.GenreCours == 0 || !EtatPlace(o.EtatPlacement) || numero == cours_ || o.Duree == 0)
        return false;
    const int32_t a = o.Place;
    const int32_t b = o.Duree;
    const uint8_t etat = o.EtatPlacement;
    const D domaine = o.Domaine;
    std::unique_ptr<TUsedSites> sitesAutre;
    sites_.CalculerSitesDuCours(sitesAutre, vPlus_, false, false);
    if (sitesAutre->NombreSites() == 0)
        return false;
    // When the current course is the parent of this one, the child counts only in state 1 or 5,
    // and with semainesTelles_ only if its state is marked fixed. An etatsFixes_ of 32 has bit 5
    // alone: state 5 counts, state 1 does not.
    if (parent_ && CoursParentDuCoursCourant() == cours_ && numero != cours_) {
        if (etat != 1 && etat != 5)
            return false;
        if (semainesTelles_ && ((etatsFixes_ >> etat) & 1) == 0)
            return false;
    }
    const D wo = domaine * RelationCoursCourant().SemainesRelation;
    D woPlus;
    // Both week sets are widened before the test, so a course in another week is kept when a
    // travel of several days could reach it.
    trajets_->ElargirDomaine(wo, woPlus);
    if ((woPlus * vPlus_).EstVide())
        return false;
    cousin_ = {a, b, sitesAutre.get(), wo};
    sitesCours_->ParcourirSites([&](const TUsedSite& x) {
        const D w = x.Semaines * v_;
        sitesAutre->ParcourirSites([&](const TUsedSite& y) {
            // Runs even if the two courses share no week, because a long travel closes days in
            // neighbouring weeks. The same-day rule below needs common weeks.
            if (interdits_)
                TrajetPlusieursJours(x, y, w);
            const D u = y.Semaines * wo * w;
            if (!u.EstVide())
                MemeJour(x, y, u);
            return false;
        });
        return false;
    });
    // Done after the walk above because Restreindre cuts sitesAutre down to the weeks shared with
    // the current course, while the travel rules need all its weeks.
    if (!(wo * v_).EstVide()) {
        D cours;
        sitesCours_->UnionDesSemaines(cours);
        D reste;
        sitesAutre->Restreindre(wo * v_ * cours, reste);
        if (sitesAutre->NombreSites() > 0)
            maxChangement_.EnregistrerCoursVoisin(*sitesAutre, a, b, duree_);
    }
    // sitesAutre is freed on return, so the pointer must not outlive this call.
    cousin_.Sites = nullptr;
    return false;
}

// Closes starts on the other course's day, first those before it, then those after it. x is a site
// of the current course, y one of the other course; the second argument of TrajetEntre is 1 when
// the current course comes first.
void TContraintesSitesRessource::MemeJour(const TUsedSite& x, const TUsedSite& y, const D& u)
{
    const int32_t a = cousin_.Place, b = cousin_.Duree, r = a % PlacesParJourSites(), s = a - r, d = duree_;
    if (r > 0) {
        if (const TUsedTrajetSite* t = trajets_->TrajetEntre(0, 1, x.Site, y.Site)) {
            const int32_t e = t->NombrePlaces();
            // The current course must end by the last pause before the other one. With the other
            // at place 6, a pause at 4 and a duration of 2, starts 3 and 4 are closed and 2 stays
            // open.
            Interdire(std::max(s, DernierePause(r) + s - d + 1), a - d, u, RaisonPauseSite);
            // Leaves e free places before the other course. With a = 6, d = 2 and e = 1, only
            // start 4 is closed; start 3 ends with place 5 free. The min with r keeps the range
            // within the day.
            Interdire(a - std::min(e + d - 1, r), a - d, u, RaisonTrajetSite);
        }
    }
    if (r + b < PlacesParJourSites()) {
        if (const TUsedTrajetSite* t = trajets_->TrajetEntre(0, 0, x.Site, y.Site)) {
            const int32_t e = t->NombrePlaces();
            Interdire(a + b, std::min(s + PremierePause(r + b) - 1, s + PlacesParJourSites() - d), u, RaisonPauseSite);
            Interdire(a + b, a + b + std::min(e, PlacesParJourSites() - r - d) - 1, u, RaisonTrajetSite);
        }
    }
}

// Handles travels counted in days (k) or weeks (m). Direction 1 means that the current course
// comes before the other, direction 0 after it. o holds the other course's weeks on site y, c
// those it shares with the current course.
void TContraintesSitesRessource::TrajetPlusieursJours(const TUsedSite& x, const TUsedSite& y, const D& w)
{
    const D o = cousin_.Semaines * y.Semaines;
    const D c = w * o;
    const TUsedTrajetSite* trajets[2] = {trajets_->TrajetEntre(1, 0, x.Site, y.Site),
                                         trajets_->TrajetEntre(1, 1, x.Site, y.Site)};
    if (trajets[0] == nullptr && trajets[1] == nullptr)
        return;
    const int32_t a = cousin_.Place, b = cousin_.Duree, s = a - a % PlacesParJourSites(),
                  jour = a / PlacesParJourSites(), d = duree_;
    const TPlagePlaceEnleveCousin plage{a - d + 1, a + b - 1};
    for (int direction : {0, 1}) {
        const TUsedTrajetSite* t = trajets[direction];
        int32_t k = 0, m = 0;
        if (t == nullptr || !t->Intervalle(k, m))
            continue;
        // Whatever the length, the rest of the other course's day on the travel side is closed in
        // the common weeks.
        if (direction == 1)
            Interdire(s, a - d, c, RaisonTrajetPlusieursJours);
        else
            Interdire(a + b, s + PlacesParJourSites() - d, c, RaisonTrajetPlusieursJours);
        if (k == 1)
            continue;
        // That day counts as the first of the k, so k - 1 days remain to be closed.
        if (k > 1) {
            JoursDeTrajet(direction, jour, plage, w, o, k - 1);
        } else if (m > 0) {
            // In weeks, the first one is the remainder of the common week on the travel side; the
            // m - 1 others are taken from the neighbouring weeks.
            if (direction == 1)
                InterdireJours(0, jour - 1, c, std::nullopt);
            else
                InterdireJours(jour + 1, DernierJour(), c, std::nullopt);
            if (m - 1 > 0) {
                InterdireSemainesVoisines(direction, m - 1, plage, w, c);
                InterdireSemainesVoisines(direction, m - 1, std::nullopt, w, o - c);
            }
        }
    }
}

void TContraintesSitesRessource::InterdireJours(int32_t premier, int32_t dernier, const D& semaines,
                                                const std::optional<TPlagePlaceEnleveCousin>& plage)
{
    premier = std::max(premier, 0);
    dernier = std::min(dernier, DernierJour());
    if (dernier < premier || semaines.EstVide())
        return;
    for (int32_t x = premier; x <= dernier; ++x) {
        // On the day of the range, the starts inside it are left untouched. With 10 places per
        // day, a range of 23 to 25 and a duration of 2, starts 20 to 22 and 26 to 28 are closed.
        if (plage && plage->Jour() == x) {
            Interdire(x * PlacesParJourSites(), plage->Premiere - 1, semaines, RaisonTrajetPlusieursJours);
            Interdire(plage->Derniere + 1, x * PlacesParJourSites() + PlacesParJourSites() - duree_, semaines,
                      RaisonTrajetPlusieursJours);
        } else {
            Interdire(x * PlacesParJourSites(), x * PlacesParJourSites() + PlacesParJourSites() - duree_, semaines,
                      RaisonTrajetPlusieursJours);
        }
    }
}

void TContraintesSitesRessource::InterdireSemainesVoisines(int direction, int32_t n,
                                                           const std::optional<TPlagePlaceEnleveCousin>& plage,
                                                           const D& w, const D& s)
{
    if (s.EstVide())
        return;
    D etendu;
    TMethodesDomaine::Etendre(direction == 1 ? static_cast<uint32_t>(n) : 0u,
                              direction == 1 ? 0u : static_cast<uint32_t>(n), s, etendu);
    // The week at the far edge of s has no further occurrence of the other course to travel to or
    // from, so it is removed. In direction 1 with n = 1, weeks 10-12 become 9-12, then 9-11.
    etendu.Exclure(direction == 1 ? TMethodesDomaine::DerniereSemaine(s) : TMethodesDomaine::PremiereSemaine(s));
    InterdireJours(0, DernierJour(), etendu * w, plage);
}

// Closes e calendar days next to the other course's day: first in the common week, then in whole
// neighbouring weeks, and last in a partial week at its edge. In direction 1, from weekday 3 in
// week 10 with a first day of 1, e = 12 takes 2 days of week 10, all of week 9 and the last 3 days
// of week 8.
void TContraintesSitesRessource::JoursDeTrajet(int direction, int32_t jour, const TPlagePlaceEnleveCousin& plage,
                                               const D& w, const D& o, int32_t e)
{
    D c = o * w;
    int premiere = 0, derniere = 0;
    int32_t utilises = 0;
    if (JoursVoisinsDansLaSemaine(jour, direction == 1 ? -e : e, premiere, derniere, utilises))
        InterdireJours(premiere, derniere, c, std::nullopt);
    // The days used are deducted even if none of them was a working day, because the travel is
    // counted in calendar days.
    e -= std::max(utilises, 0);
    if (e <= 0)
        return;
    // z gathers the weeks that the partial step must not close: the edge week of o, then the whole
    // weeks reached from it.
    const int32_t bord = direction == 1 ? TMethodesDomaine::DerniereSemaine(o) : TMethodesDomaine::PremiereSemaine(o);
    D z;
    z.Inclure(bord);
    const int32_t n = e / 7;
    const auto etendre = [direction](const D& d, int32_t k) {
        D r;
        TMethodesDomaine::Etendre(direction == 1 ? static_cast<uint32_t>(k) : 0u,
                                  direction == 1 ? 0u : static_cast<uint32_t>(k), d, r);
        return r;
    };
    if (n > 0) {
        InterdireSemainesVoisines(direction, n, plage, w, c);
        InterdireSemainesVoisines(direction, n, std::nullopt, w, o - c);
        e -= 7 * n;
        if (e <= 0)
            return;
        z = etendre(z, n);
    }
    // One week further than the whole weeks, minus z. For o = week 10 and n = 1 in direction 1,
    // weeks 8-10 minus 9-10 leave week 8.
    const D oPrime = etendre(o, n + 1) - z;
    D cPrime = etendre(c, n + 1) - z;
    // The remaining days lie at the end of the earlier week when the current course comes first,
    // and at the start of the later week otherwise.
    if (!ColonnesJoursOuvresEnBordDeSemaine(e, direction == 0, premiere, derniere))
        return;
    const D r2 = oPrime * w;
    cPrime = cPrime * w;
    const int32_t jourPlage = plage.Jour();
    // If the kept range falls on one of these days, that day is handled apart: closed around the
    // range in the weeks derived from the common ones, and entirely in the others.
    if (jourPlage >= premiere && jourPlage <= derniere && !cPrime.EstVide()) {
        InterdireJours(premiere, jourPlage - 1, r2, std::nullopt);
        InterdireJours(jourPlage + 1, derniere, r2, std::nullopt);
        InterdireJours(jourPlage, jourPlage, cPrime, plage);
        InterdireJours(jourPlage, jourPlage, r2 - cPrime, std::nullopt);
    } else {
        InterdireJours(premiere, derniere, r2, std::nullopt);
    }
}

} // namespace contraintessites
} // namespace

// Must be called with the course to be placed current. Returns null when there is nothing to rule
// on: sites not managed, no current course, no followed resource, or no site used by the course.
// The object keeps a reference to the table, which must outlive it.
std::unique_ptr<TContraintesSites> CreerContraintesSites(TValPlaces& table, const D& semaines, uint8_t etatsFixes,
                                                         bool semainesTelles)
{
    using namespace contraintessites;
    TSites& sites = InstanceSites();
    if (!sites.SitesGeres() || !TableCours().Existe() || TableCours().NumeroCourant() == 0)
        return nullptr;
    const D potentiel = CoursCourant().DomainePotentiel;
    // The callback returns true at the first followed resource, which ends the walk.
    const bool suivie = ParcourirRessourcesDuCours([] { return GenreSuivi(RessourceCourant().Genre); }, false,
                                                   potentiel, false);
    if (!suivie)
        return nullptr;
    std::unique_ptr<TUsedSites> sitesCours;
    const bool unique = sites.CalculerSitesDuCours(sitesCours, semaines, true, true);
    if (sitesCours->NombreSites() == 0)
        return nullptr;
    auto c = std::make_unique<TContraintesSitesRessource>(sites, table, semaines, etatsFixes, semainesTelles,
                                                          std::move(sitesCours));
    // This rule does not depend on a resource's other courses, so it is written now, before any
    // call to AppliquerRessource.
    if (!unique)
        c->SallesSurPlusieursSites();
    return c;
}
