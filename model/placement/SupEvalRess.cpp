/*
 * Scores a start place by how a course there would cut up one resource's free time. Preparer lays
 * out empty days, then both adding methods go through Ajouter, which updates the per-place records
 * outward from the blocked span. Evaluer reads those records through EtatPlace and turns run
 * lengths and gaps into a bounded score. Preparer must come first for each resource, or the
 * records still describe the previous one. The last result sits in one cache shared by the
 * evaluators.
 */
#include "model/placement/SupEvalRess.h"

#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"

#include <algorithm>
#include <cstring>

namespace {

using D = TypeDomaineHebdomadaire;

// The last evaluation. Its key holds everything the result was computed
// from: the place and duration, the A and B bits and X, Y, Z of the week at
// the place, the Y and Z of the course's last place when they were read,
// and the weights and kind factor used.
struct CleEval {
    int32_t Place = -1, Duree = 0;
    bool A = false, B = false;
    int32_t X = 0, Y = 0, Z = 0;
    int32_t YFin = -1, ZFin = -1;
    int32_t K = 0, P2 = 0, P6 = 0;
    bool operator==(const CleEval&) const = default;
};

struct CacheEval {
    bool Valide = false;
    CleEval Cle;
    int16_t Resultat = 0;
    TypeStatistiquesCacheEval Statistiques;
};

CacheEval Cache;

int16_t Borner(int64_t s)
{
    // Clamps while still in 64 bits, because casting first would wrap: 40000 gives 32766, not
    // -25536.
    return static_cast<int16_t>(std::clamp<int64_t>(s, -32766, 32766));
}

} // namespace

TEvalOldRess::TEvalOldRess(int32_t nombrePlaces, int32_t placesParJour, const std::vector<int32_t>& limites)
    : nombrePlaces_(std::max(nombrePlaces, 0)), placesParJour_(std::max(placesParJour, 1)),
      places_(static_cast<std::size_t>(nombrePlaces_))
{
    segments_.push_back(0);
    // A limit not above the previous one or not inside the day is dropped, so no segment is empty:
    // with 10 places per day, limits 4, 4 and 12 leave 0, 4, 10.
    for (int32_t v : limites)
        if (v > segments_.back() && v < placesParJour_)
            segments_.push_back(v);
    segments_.push_back(placesParJour_);
    for (std::size_t i = 1; i < segments_.size(); ++i)
        plusLong_ = std::max(plusLong_, segments_[i] - segments_[i - 1]);
}

void TEvalOldRess::Preparer(uint8_t genre)
{
    genre_ = genre;
    std::fill(places_.begin(), places_.end(), Enregistrement{});
    const int32_t premierJour = std::min(placesParJour_, nombrePlaces_);
    for (std::size_t i = 1; i < segments_.size(); ++i) {
        const int32_t s = segments_[i - 1], t = segments_[i];
        for (int32_t r = s; r < t && r < premierJour; ++r) {
            Enregistrement& e = places_[static_cast<std::size_t>(r)];
            // In a segment running from 4 to 10, rank 6 gets Y = 2 (ranks 4 and 5) and Z = 3
            // (ranks 7 to 9).
            std::memset(e.Y, r - s, sizeof e.Y);
            std::memset(e.Z, t - 1 - r, sizeof e.Z);
        }
    }
    for (int32_t p = premierJour; p < nombrePlaces_; ++p)
        places_[static_cast<std::size_t>(p)] = places_[static_cast<std::size_t>(p % placesParJour_)];
}

void TEvalOldRess::AjouterIndisponibilite(const TypeDomaineHebdomadaire& semaines, int32_t premiere,
                                          int32_t derniere)
{
    if (premiere < 0 || premiere >= nombrePlaces_)
        return;
    // An unavailability stops at the end of its first day: with 10 places per day, 12 to 25
    // becomes 12 to 19.
    const int32_t finJour = premiere - premiere % placesParJour_ + placesParJour_ - 1;
    Ajouter(semaines, premiere, std::min(derniere, finJour), false);
}

void TEvalOldRess::AjouterOccupation(const TypeDomaineHebdomadaire& semaines, int32_t place, int32_t duree)
{
    if (place < 0 || place >= nombrePlaces_ || duree < 1)
        return;
    Ajouter(semaines, place, place + duree - 1, true);
}

void TEvalOldRess::Ajouter(const TypeDomaineHebdomadaire& semaines, int32_t debut, int32_t fin, bool occupation)
{
    const D w = semaines * D::Tout();
    if (w.EstVide() || fin < debut)
        return;
    const int32_t longueur = fin - debut + 1;
    const auto enr = [this](int32_t p) -> Enregistrement& { return places_[static_cast<std::size_t>(p)]; };
    const auto reduire = [longueur](uint8_t& x) { x = static_cast<uint8_t>(std::max(0, x - longueur)); };

    // Left of the span, back to the start of its day.
    {
        D zs = w, xs = w, bs = w;
        const int32_t debutJour = debut - debut % placesParJour_;
        for (int32_t p = debut - 1; p >= debutJour; --p) {
            Enregistrement& e = enr(p);
            for (int32_t k = 1; k <= 52; ++k) {
                if (!zs.Contient(k))
                    continue;
                // Z is tested before it is written, so a 0 met here is an older run end (a segment
                // limit or a blocked place), and the week stops there.
                if (e.Z[k - 1] != 0)
                    e.Z[k - 1] = static_cast<uint8_t>(debut - p - 1);
                else
                    zs.Exclure(k);
            }
            // Weeks with an occupied place before p leave the walk: X serves places with courses
            // on one side only, and a span to the right cannot shorten a gap on the left.
            xs = xs - e.A;
            for (int32_t k = 1; k <= 52; ++k)
                if (xs.Contient(k)) {
                    // An occupation writes the distance outright, while an unavailability takes
                    // its length off the stored X, so the order of the calls affects X. With an
                    // occupation at 8, place 2 has X = 5; blocking 4 and 5 afterwards makes it 3.
                    if (occupation)
                        e.X[k - 1] = static_cast<uint8_t>(debut - p - 1);
                    else
                        reduire(e.X[k - 1]);
                }
            if (occupation) {
                bs = bs - e.B;
                e.B = e.B + bs;
            }
            if (zs.EstVide() && xs.EstVide() && (!occupation || bs.EstVide()))
                break;
        }
    }
    // The span itself (an occupation may run past the grid's end).
    for (int32_t p = debut; p <= fin && p < nombrePlaces_; ++p) {
        Enregistrement& e = enr(p);
        for (int32_t k = 1; k <= 52; ++k)
            if (w.Contient(k))
                e.Y[k - 1] = e.Z[k - 1] = 0;
        // Occupied places get both marks, like a free place between two courses, and Evaluer
        // scores the two alike.
        if (occupation) {
            e.A = e.A + w;
            e.B = e.B + w;
        }
    }
    // Right of the span, up to the end of its last place's day.
    {
        // Mirror of the left walk, with Y in the role of Z and A in the role of B.
        D ys = w, xs = w, as = w;
        const int32_t finJour = std::min(fin - fin % placesParJour_ + placesParJour_ - 1, nombrePlaces_ - 1);
        for (int32_t p = fin + 1; p <= finJour; ++p) {
            Enregistrement& e = enr(p);
            for (int32_t k = 1; k <= 52; ++k) {
                if (!ys.Contient(k))
                    continue;
                if (e.Y[k - 1] != 0)
                    e.Y[k - 1] = static_cast<uint8_t>(p - fin - 1);
                else
                    ys.Exclure(k);
            }
            xs = xs - e.B;
            for (int32_t k = 1; k <= 52; ++k)
                if (xs.Contient(k)) {
                    if (occupation)
                        e.X[k - 1] = static_cast<uint8_t>(p - fin - 1);
                    else
                        reduire(e.X[k - 1]);
                }
            if (occupation) {
                as = as - e.A;
                e.A = e.A + as;
            }
            if (ys.EstVide() && xs.EstVide() && (!occupation || as.EstVide()))
                break;
        }
    }
}

TEvalOldRess::Etat TEvalOldRess::EtatPlace(int32_t place, int32_t semaine) const
{
    if (place < 0 || place >= nombrePlaces_ || semaine < 1 || semaine > 52)
        return {};
    const Enregistrement& e = places_[static_cast<std::size_t>(place)];
    return {e.A.Contient(semaine), e.B.Contient(semaine), e.X[semaine - 1], e.Y[semaine - 1], e.Z[semaine - 1]};
}

int16_t TEvalOldRess::Evaluer(int32_t place, int32_t semaine, const TypePoidsPlacement& poids, int32_t duree)
{
    if (place < 0 || place >= nombrePlaces_ || semaine < 1 || semaine > 52)
        return 0;
    const Etat a = EtatPlace(place, semaine);
    CleEval cle{place, duree, a.A, a.B, a.X, a.Y, a.Z};
    cle.K = genre_ == 0 ? poids.P(3) : poids.P(4);
    cle.P2 = poids.P(2);
    cle.P6 = poids.P(6);
    const int64_t G = a.Y + a.Z + 1;
    int64_t F = a.Z - duree + 1, H = 0;
    // The course overruns its free run, so F and H come from the run of its last place, held
    // inside the grid. With courses on both sides the score uses neither.
    if (!(a.A && a.B) && F < 0) {
        const Etat fin = EtatPlace(std::min(place + duree - 1, nombrePlaces_ - 1), semaine);
        cle.YFin = fin.Y;
        cle.ZFin = fin.Z;
        F = fin.Z;
        H = fin.Y + fin.Z + 1;
    }
    if (Cache.Valide && Cache.Cle == cle) {
        ++Cache.Statistiques.Trouvees;
        return Cache.Resultat;
    }
    ++Cache.Statistiques.Calculees;

    const int64_t K = cle.K, P2 = cle.P2, Y = a.Y, X = a.X, d = duree;
    int64_t S = (place % placesParJour_) % 2 == 1 && duree % 2 == 0 ? cle.P6 : 0;
    // Between courses only the length counts: K = -10 and 2 places give +20. With a course on one
    // side, K weighs the gap left: X after it, X - d + 1 before it. With none, the squares favour
    // keeping free time whole: in a run of 6 with P2 = 30, 2 places at its start give (16 - 36 -
    // 100) * 30 / 100 = -36, at its third place (4 + 4 - 36 - 100) * 30 / 100 = -38.
    if (a.A && a.B)
        S -= K * d;
    else if (a.A)
        S += (F * F - G * G - H * H) * P2 / 100 + K * X;
    else if (a.B)
        S += (Y * Y - G * G - H * H) * P2 / 100 + (X - d + 1) * K;
    else
        S += (Y * Y + F * F - G * G - H * H - 100) * P2 / 100;

    Cache.Valide = true;
    Cache.Cle = cle;
    Cache.Resultat = Borner(S);
    return Cache.Resultat;
}

std::unique_ptr<TEvalRess> CreerEvalRess()
{
    std::vector<int32_t> limites;
    if (ActivationDemiPension) {
        // An active lunch break replaces the half-day limit by its two ends. The settings are read
        // once, so a change to them needs a new evaluator.
        limites.push_back(static_cast<int32_t>(DebutDemiPension));
        limites.push_back(static_cast<int32_t>(FinDemiPension));
    } else {
        limites.push_back(PlaceDemiJournee);
    }
    return std::make_unique<TEvalOldRess>(static_cast<int32_t>(NbPlaces), static_cast<int32_t>(PlacesParJour),
                                          limites);
}

TypeStatistiquesCacheEval StatistiquesCacheEval()
{
    return Cache.Statistiques;
}

void ViderCacheEval()
{
    Cache = {};
}
