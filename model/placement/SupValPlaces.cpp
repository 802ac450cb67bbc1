/*
 * Holds, per start place of the week grid, the forbidden weeks and a counter for each week, then
 * picks the best place and weeks from them. Callers first forbid weeks and add to or consume
 * counters; AjouterValeur, Consommer and AjouterEvaluation leave already forbidden weeks alone.
 * ChoisirPlace then walks the places, using ChoisirSemaines where more weeks are free than wanted,
 * and writes its findings back into the records. Methods serve both widths by testing which of
 * Place1 and Place2 gives a record. ValPlaces hands out the shared table, or the one a caller has
 * put in its place.
 */
#include "model/placement/SupValPlaces.h"

#include "model/placement/SupDiagnostic.h"
#include "model/placement/SupEvalRess.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "runtime/MethodesMathematique.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using D = TypeDomaineHebdomadaire;
using M = TMethodesMathematique;

// The table owned here; the pointer below is borrowed and, while not null, takes precedence over
// it.
std::unique_ptr<TValPlaces> ValPlacesPossedee;
TValPlaces* ValPlacesRemplacante = nullptr;

bool ToutesInterdites(const D& interdites)
{
    return (D::Tout() - interdites).EstVide();
}

} // namespace

std::array<uint8_t, 7> PlacesSuffisantesParJour{};
bool DiagnosticsActifs = false;

// One of the two vectors is filled, according to the width, and the other stays empty. A negative
// number of places gives an empty table.
TValPlaces::TValPlaces(int32_t nombrePlaces, int32_t largeur)
    : largeur_(largeur == 1 ? 1 : 2), nombrePlaces_(std::max(nombrePlaces, 0))
{
    if (largeur_ == 1)
        valeurs1_.resize(static_cast<std::size_t>(nombrePlaces_), Enregistrement1{});
    else
        valeurs2_.resize(static_cast<std::size_t>(nombrePlaces_), Enregistrement2{});
}

// Null for the other width as well as for a place outside the table, so one test in the callers
// settles both the layout and the bounds.
TValPlaces::Enregistrement1* TValPlaces::Place1(int32_t place)
{
    return largeur_ == 1 && Dedans(place) ? &valeurs1_[static_cast<std::size_t>(place)] : nullptr;
}

const TValPlaces::Enregistrement1* TValPlaces::Place1(int32_t place) const
{
    return const_cast<TValPlaces*>(this)->Place1(place);
}

TValPlaces::Enregistrement2* TValPlaces::Place2(int32_t place)
{
    return largeur_ == 2 && Dedans(place) ? &valeurs2_[static_cast<std::size_t>(place)] : nullptr;
}

const TValPlaces::Enregistrement2* TValPlaces::Place2(int32_t place) const
{
    return const_cast<TValPlaces*>(this)->Place2(place);
}

void TValPlaces::Initialiser(uint8_t valeur)
{
    // With width 2 and a non-zero value this fill is skipped: it would also overwrite Score,
    // SemainesChoisies and Suffisante, which must keep their contents.
    if (valeur == 0 || largeur_ == 1) {
        // Byte-wise fill of the plain records, as the block is filled.
        if (largeur_ == 1)
            std::memset(static_cast<void*>(valeurs1_.data()), valeur, valeurs1_.size() * sizeof(Enregistrement1));
        else
            std::memset(static_cast<void*>(valeurs2_.data()), valeur, valeurs2_.size() * sizeof(Enregistrement2));
    }
    if (valeur == 0)
        return;
    // With width 1 the byte fill has also written the value into Interdites, so it is emptied
    // here. The vector of the other width is empty and its loop does nothing.
    for (auto& e : valeurs1_)
        e.Interdites = {};
    for (auto& e : valeurs2_) {
        e.Interdites = {};
        std::fill(std::begin(e.Compteurs), std::end(e.Compteurs), static_cast<int16_t>(valeur));
    }
}

TypeDomaineHebdomadaire TValPlaces::Interdites(int32_t place) const
{
    if (const auto* e = Place1(place))
        return e->Interdites;
    if (const auto* e = Place2(place))
        return e->Interdites;
    return {};
}

TypeDomaineHebdomadaire TValPlaces::SemainesInterdites(int32_t place) const
{
    return Domaine * Interdites(place);
}

void TValPlaces::DupliquerPremierePlace()
{
    // Besides having nothing to copy, an empty table has no front() to read.
    if (nombrePlaces_ < 2)
        return;
    if (largeur_ == 1)
        std::fill(valeurs1_.begin() + 1, valeurs1_.end(), valeurs1_.front());
    else
        std::fill(valeurs2_.begin() + 1, valeurs2_.end(), valeurs2_.front());
}

void TValPlaces::Signaler(int32_t place, const TypeDomaineHebdomadaire& semaines, uint8_t raison, bool parRessource,
                          uint32_t ressource, uint32_t relation) const
{
    if (!DiagnosticsActifs)
        return;
    if (TDiagnostics* d = Diagnostics())
        d->AjouterDiagnostic(place, semaines, relation, ressource, parRessource, raison);
}

// A place outside the table returns before the report, so diagnostics receive nothing for it. The
// report carries the weeks as given, including those that were already forbidden.
void TValPlaces::Interdire(int32_t place, const TypeDomaineHebdomadaire& semaines, uint8_t raison, bool parRessource,
                           uint32_t ressource, uint32_t relation)
{
    if (auto* e = Place1(place))
        e->Interdites = e->Interdites + semaines;
    else if (auto* e2 = Place2(place))
        e2->Interdites = e2->Interdites + semaines;
    else
        return;
    Signaler(place, semaines, raison, parRessource, ressource, relation);
}

void TValPlaces::AjouterValeur(int32_t place, const TypeDomaineHebdomadaire& semaines, int32_t valeur, uint8_t raison,
                               bool parRessource, uint32_t ressource, uint32_t relation)
{
    // Width 1 wraps modulo 256 and forbids nothing: 250 plus 10 gives 4, and adding -1 to 5 adds
    // 255 and gives 4.
    if (auto* e = Place1(place)) {
        const D libres = semaines - e->Interdites;
        for (int32_t w = 1; w <= 52; ++w)
            if (libres.Contient(w))
                e->Compteurs[w - 1] = static_cast<uint8_t>(e->Compteurs[w - 1] + static_cast<uint8_t>(valeur));
        return;
    }
    auto* e = Place2(place);
    if (!e)
        return;
    const D libres = semaines - e->Interdites;
    if (libres.EstVide())
        return;
    // Keeps the low 16 bits as a signed number: 70000 becomes 4464 and 65535 becomes -1.
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(valeur));
    // Collects the weeks whose counter reaches minus infinity in this call, so that they are
    // forbidden together and reported once, without those forbidden earlier.
    D infinies;
    for (int32_t w = 1; w <= 52; ++w)
        if (libres.Contient(w) && M::AjouterBorne16(e->Compteurs[w - 1], v))
            infinies.Inclure(w);
    if (infinies.EstVide())
        return;
    e->Interdites = e->Interdites + infinies;
    Signaler(place, infinies, raison, parRessource, ressource, relation);
}

// Unlike AjouterValeur, this sends nothing to the diagnostics: the caller learns of the exhausted
// weeks from the result, which is empty for a place outside the table.
TypeDomaineHebdomadaire TValPlaces::Consommer(int32_t place, const TypeDomaineHebdomadaire& semaines, int32_t quantite)
{
    D epuisees;
    if (auto* e = Place1(place)) {
        const D libres = semaines - e->Interdites;
        // The quantity is cut to 8 bits, so 256 takes nothing away.
        const auto q = static_cast<uint8_t>(quantite);
        for (int32_t w = 1; w <= 52; ++w) {
            if (!libres.Contient(w))
                continue;
            uint8_t& c = e->Compteurs[w - 1];
            // Strictly less: a capacity of 5 less 3 leaves 2 and the week stays open, while 3 less
            // 3 leaves 0 and closes it. A quantity of 0 therefore closes a week whose counter is
            // already 0.
            if (q < c) {
                c = static_cast<uint8_t>(c - q);
            } else {
                c = 0;
                epuisees.Inclure(w);
            }
        }
        e->Interdites = e->Interdites + epuisees;
    } else if (auto* e2 = Place2(place)) {
        const D libres = semaines - e2->Interdites;
        // Width 2 adds the negated quantity, and zero is no limit here: 5 less 8 leaves -3 and the
        // week stays open until minus infinity is reached.
        const auto moins = static_cast<int16_t>(static_cast<uint16_t>(-quantite));
        for (int32_t w = 1; w <= 52; ++w)
            if (libres.Contient(w) && M::AjouterBorne16(e2->Compteurs[w - 1], moins))
                epuisees.Inclure(w);
        e2->Interdites = e2->Interdites + epuisees;
    }
    return epuisees;
}

void TValPlaces::FusionnerInterdictions(const TValPlaces& autre)
{
    // Limits the walk to the places both tables have. The other table is read through Interdites,
    // which accepts either width; counters are not merged and nothing is reported.
    const int32_t n = std::min(nombrePlaces_, autre.nombrePlaces_);
    for (int32_t p = 0; p < n; ++p) {
        const D d = autre.Interdites(p);
        if (auto* e = Place1(p))
            e->Interdites = e->Interdites + d;
        else if (auto* e2 = Place2(p))
            e2->Interdites = e2->Interdites + d;
    }
}

void TValPlaces::AjouterEvaluation(TEvalRess& evaluateur, const TypeDomaineHebdomadaire& semaines,
                                   const TypePoidsPlacement& poids, int32_t duree)
{
    // The last start still leaves room for the duration: with 10 places and a duration of 3, p
    // stops at 7. A duration longer than the table evaluates nothing.
    for (int32_t p = 0; p <= nombrePlaces_ - duree; ++p) {
        const D interdites = Interdites(p);
        // Spares the week loop and the evaluator calls where no week could receive a score.
        if (ToutesInterdites(interdites))
            continue;
        // Taken once before the loop; forbidding a week below cannot disturb it, since each week
        // is visited once.
        const D libres = semaines - interdites;
        for (int32_t w = 1; w <= 52; ++w) {
            if (!libres.Contient(w))
                continue;
            const int16_t score = evaluateur.Evaluer(p, w, poids, duree);
            if (auto* e = Place2(p)) {
                // The week is forbidden directly in the record, without a report to the
                // diagnostics.
                if (M::AjouterBorne16(e->Compteurs[w - 1], score))
                    e->Interdites.Inclure(w);
            } else if (auto* e1 = Place1(p)) {
                e1->Compteurs[w - 1] = static_cast<uint8_t>(e1->Compteurs[w - 1] + static_cast<uint8_t>(score));
            }
        }
    }
}

// Weeks count from 1 and the array from 0, so week 52 reads index 51. A week or place out of range
// reads as 0, which cannot be told from a real zero counter.
int32_t TValPlaces::Compteur(int32_t place, int32_t semaine) const
{
    if (semaine < 1 || semaine > 52)
        return 0;
    if (const auto* e = Place1(place))
        return e->Compteurs[semaine - 1];
    if (const auto* e = Place2(place))
        return e->Compteurs[semaine - 1];
    return 0;
}

// Writes the counter alone: setting it to minus infinity does not forbid the week, and a week
// already forbidden stays so.
void TValPlaces::DefinirCompteur(int32_t place, int32_t semaine, int32_t valeur)
{
    if (semaine < 1 || semaine > 52)
        return;
    if (auto* e = Place1(place))
        e->Compteurs[semaine - 1] = static_cast<uint8_t>(valeur);
    else if (auto* e2 = Place2(place))
        e2->Compteurs[semaine - 1] = static_cast<int16_t>(static_cast<uint16_t>(valeur));
}

TypeDomaineHebdomadaire TValPlaces::SemainesChoisies(int32_t place) const
{
    const auto* e = Place2(place);
    return e ? e->SemainesChoisies : D{};
}

int32_t TValPlaces::Score(int32_t place) const
{
    const auto* e = Place2(place);
    return e ? e->Score : 0;
}

bool TValPlaces::Suffisante(int32_t place) const
{
    const auto* e = Place2(place);
    return e && e->Suffisante != 0;
}

// ---- The shared table ---------------------------------------------------------

TValPlaces& ValPlaces()
{
    // A substitute is returned as it is, without comparing its size to NbPlaces.
    if (ValPlacesRemplacante)
        return *ValPlacesRemplacante;
    // Replacing the table destroys the former one, so a reference kept across a change of the
    // grid's size no longer refers to a live table. The new one starts zero-filled.
    if (!ValPlacesPossedee || ValPlacesPossedee->NombrePlaces() != static_cast<int32_t>(NbPlaces))
        ValPlacesPossedee = std::make_unique<TValPlaces>(static_cast<int32_t>(NbPlaces), 2);
    return *ValPlacesPossedee;
}

TValPlaces* RemplacerValPlaces(TValPlaces* temporaire)
{
    // The result can be handed back later to undo the substitution, including nested ones. It is
    // null when no table has been made yet, and handing null back returns to the shared table.
    TValPlaces* precedente = ValPlacesRemplacante ? ValPlacesRemplacante : ValPlacesPossedee.get();
    // Giving the owned table back clears the substitute instead of pointing at it, so that
    // ValPlaces checks its size again.
    ValPlacesRemplacante = temporaire == ValPlacesPossedee.get() ? nullptr : temporaire;
    return precedente;
}

// Destroys the owned table but merely forgets a substitute, which belongs to its caller. The next
// ValPlaces call makes a fresh table.
void LibererValPlaces()
{
    ValPlacesRemplacante = nullptr;
    ValPlacesPossedee.reset();
}

// ---- The choice -----------------------------------------------------------------

void ChoisirSemaines(TValPlaces& table, int32_t place, const TypeDomaineHebdomadaire& libres,
                     const TypeDomaineHebdomadaire& preferees, int32_t n, int32_t& nombrePreferees, int32_t& score,
                     TypeDomaineHebdomadaire& semainesChoisies)
{
    // Null for a width-1 table or an outside place: the weeks are still chosen, with counters read
    // as 0, but nothing is stored in the table.
    auto* e = table.Place2(place);
    D choisies;
    score = 0;
    int32_t prises = 0;
    const auto compteur = [e](int32_t w) -> int32_t { return e ? e->Compteurs[w - 1] : 0; };
    const auto prendre = [&](int32_t w) {
        choisies.Inclure(w);
        M::AjouterBorne(score, compteur(w));
        ++prises;
    };

    // More preferred weeks than needed narrow the pool to them; otherwise they are all taken
    // whatever their counters, and the rest comes from the free weeks. With n = 3, five preferred
    // weeks supply all three, while two are both taken and one other is added. Preferred weeks
    // must already lie within the free ones, as nothing here checks it.
    D reserve = libres;
    const int32_t b = TMethodesDomaine::NombreSemaines(preferees);
    if (b > n) {
        nombrePreferees = n;
        reserve = preferees;
    } else {
        nombrePreferees = b;
        for (int32_t w = 1; w <= 52; ++w)
            if (preferees.Contient(w))
                prendre(w);
    }

    // The weeks of the highest counter, group by group, while a whole group
    // fits; the group that does not fit is split below.
    D groupe;
    // Example with n = 4, weeks 1 and 2 at 10 and weeks 3 to 5 at 8: the first round takes 1 and
    // 2. The second group would make five weeks, so the loop stops and leaves it in `groupe` for
    // the passes below, which take 3, then 4.
    for (;;) {
        const D restantes = reserve - choisies;
        if (restantes.EstVide()) {
            groupe = {};
            break;
        }
        int32_t plusHaut = M::MoinsInfini16;
        for (int32_t w = 1; w <= 52; ++w)
            if (restantes.Contient(w))
                plusHaut = std::max(plusHaut, compteur(w));
        groupe = {};
        for (int32_t w = 1; w <= 52; ++w)
            if (restantes.Contient(w) && compteur(w) == plusHaut)
                groupe.Inclure(w);
        if (prises + TMethodesDomaine::NombreSemaines(groupe) > n)
            break;
        for (int32_t w = 1; w <= 52; ++w)
            if (groupe.Contient(w))
                prendre(w);
    }

    // The positions before week 1 and after week 52 count as chosen, so week 1 beside a chosen
    // week 2 is treated as a hole.
    const auto choisie = [&](int32_t w) { return w < 1 || w > 52 || choisies.Contient(w); };
    const auto passe = [&](auto accepte) {
        for (int32_t w = 1; w <= 52 && prises < n; ++w)
            if (groupe.Contient(w) && accepte(w)) {
                // Removed from the group so that a later pass cannot take it twice. Taking it also
                // changes the chosen weeks at once, so the next week of the same pass can count as
                // its neighbour.
                groupe.Exclure(w);
                prendre(w);
            }
    };
    if (prises < n && !choisies.EstVide()) {
        // Holes between chosen weeks first, then next to a chosen week.
        passe([&](int32_t w) { return choisie(w - 1) && choisie(w + 1); });
        passe([&](int32_t w) {
            return (w > 1 && choisies.Contient(w - 1)) || (w < 52 && choisies.Contient(w + 1));
        });
    }
    passe([](int32_t) { return true; });

    semainesChoisies = choisies;
    if (e)
        e->SemainesChoisies = choisies;
}

TypeChoixPlace ChoisirPlace(TValPlaces& table, const TypeDomaineHebdomadaire& voulues, int32_t n,
                            const TypeEnsembleTrie& placesPreferees, int32_t duree,
                            const TypeDomaineHebdomadaire& semainesPreferees)
{
    TypeChoixPlace r;
    // One past the last place means no place found; it stays so if no place becomes a candidate.
    r.MeilleurePlace = table.NombrePlaces();
    r.MeilleurScore = r.SecondScore = M::MoinsInfini;
    PlacesSuffisantesParJour.fill(0);
    int32_t meilleurNombre = 0, meilleuresPreferees = 0, secondesPreferees = 0;
    int32_t meilleureDistance = M::PlusInfini;
    const auto parJour = static_cast<int32_t>(PlacesParJour);

    for (int32_t p = 0; p < table.NombrePlaces(); ++p) {
        auto* e = table.Place2(p);
        // A width-1 table gives no such record, so the walk ends at once and no place is found.
        if (!e)
            break;
        const D libres = voulues - e->Interdites;
        const int32_t c = TMethodesDomaine::NombreSemaines(libres);
        // Without a free week a place cannot be a candidate, except when no week is asked for.
        if (c == 0 && n > 0)
            continue;
        int32_t score = 0;
        e->Suffisante = c >= n ? 1 : 0;
        if (c >= n) {
            ++r.NombreSuffisantes;
            const int32_t jour = parJour > 0 ? p / parJour : 0;
            if (jour >= 0 && jour < static_cast<int32_t>(PlacesSuffisantesParJour.size()))
                ++PlacesSuffisantesParJour[static_cast<std::size_t>(jour)];
        }
        const int32_t rang = parJour > 0 ? p % parJour : p;
        // Distance from the start of the day or, when grouping, from the half-day place to the
        // nearer end of the course. With that place at 8, a course of 3 starting at rank 5 ends at
        // 8 and has distance 0, like one starting at 8.
        int32_t distance = rang;
        if (RegroupementAutourDP)
            distance = std::min(std::abs(PlaceDemiJournee - rang), std::abs(PlaceDemiJournee - (rang + duree)));
        const bool preferee = placesPreferees.Valeurs && EnsembleContient(placesPreferees, static_cast<uint32_t>(p));

        if (c <= n) {
            // A place with fewer weeks than the best cannot win, so it is scored just when
            // diagnostics are on; otherwise its Score is written as 0.
            if (DiagnosticsActifs || c >= meilleurNombre) {
                if (c == n)
                    e->SemainesChoisies = libres;
                for (int32_t w = 1; w <= 52; ++w)
                    if (libres.Contient(w))
                        M::AjouterBorne(score, e->Compteurs[w - 1]);
                // The number of weeks outranks the score: 4 free weeks with a poor score beat 3
                // with a high one.
                const bool meilleure =
                    c > meilleurNombre || (c == meilleurNombre && r.MeilleurScore < score) ||
                    (c == meilleurNombre && score == r.MeilleurScore && (preferee || distance < meilleureDistance));
                if (meilleure) {
                    r.MeilleurePlace = p;
                    r.MeilleuresSemaines = libres;
                    // Recording 0 for a preferred place keeps a later place that is not preferred
                    // from winning a tie on distance.
                    meilleureDistance = preferee ? 0 : distance;
                    // A former best with fewer weeks is not comparable, so it does not become the
                    // runner-up.
                    r.SecondScore = c > meilleurNombre ? M::MoinsInfini : r.MeilleurScore;
                    r.MeilleurScore = score;
                    meilleurNombre = c;
                } else if (c == meilleurNombre && r.SecondScore < score) {
                    r.SecondScore = score;
                }
            }
        } else {
            int32_t nombrePreferees = 0;
            D choisies;
            ChoisirSemaines(table, p, libres, libres * semainesPreferees, n, nombrePreferees, score, choisies);
            const bool meilleure =
                meilleurNombre < n || meilleuresPreferees < nombrePreferees ||
                (meilleuresPreferees == nombrePreferees &&
                 (r.MeilleurScore < score ||
                  (score == r.MeilleurScore && (preferee || distance < meilleureDistance))));
            if (meilleure) {
                r.MeilleurePlace = p;
                r.MeilleuresSemaines = choisies;
                meilleureDistance = preferee ? 0 : distance;
                r.SecondScore = r.MeilleurScore;
                r.MeilleurScore = score;
                secondesPreferees = meilleuresPreferees;
                meilleuresPreferees = nombrePreferees;
            } else if (secondesPreferees < nombrePreferees ||
                       (secondesPreferees == nombrePreferees && r.SecondScore < score)) {
                r.SecondScore = score;
                secondesPreferees = nombrePreferees;
            }
            // Capped at n, so that having more free weeks than wanted gives no advantage by
            // itself: with n = 5, eight free weeks count as five.
            meilleurNombre = n;
        }
        e->Score = score;
    }
    // The place and its weeks stay in the result as the best partial answer; the scores alone tell
    // the caller that n weeks were not found.
    if (meilleurNombre < n)
        r.MeilleurScore = r.SecondScore = M::MoinsInfini;
    return r;
}
