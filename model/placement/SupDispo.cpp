/*
 * Packs the state of a place into one 32-bit word and fills a grid of such words, by week and
 * place, for the current resource. RemplirGrilleDispoRessource resets the grid, writes the
 * unavailabilities, then either hands over to the caller's routine or adds the courses. For a
 * group of rooms the words count courses, and row 0 sums up the requested weeks. There is a single
 * grid, so each filling replaces the one before.
 */
#include "model/placement/SupDispo.h"

#include "model/tables/SupCours.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"

#include <algorithm>
#include <memory>

namespace {

constexpr uint32_t BitSecondaireToutes = 1u << 27;
constexpr uint32_t BitSecondaire = 1u << 28;
constexpr uint32_t BitToutes = 1u << 29;
constexpr uint32_t BitIndisponible = 1u << 30;

} // namespace

uint32_t CoderPlace(bool indisponible, bool toutesSemaines, bool secondaire, bool secondaireToutesSemaines,
                    uint32_t valeur)
{
    uint32_t mot = valeur & MasqueValeurPlace;
    // The all-weeks flag is written only along with its main flag: unavailable in all weeks with
    // value 0 gives 0x60000000, while all weeks without unavailable gives 0. A value wider than
    // the mask is cut.
    if (indisponible)
        mot |= toutesSemaines ? BitIndisponible | BitToutes : BitIndisponible;
    if (secondaire)
        mot |= secondaireToutesSemaines ? BitSecondaire | BitSecondaireToutes : BitSecondaire;
    return mot;
}

bool DecoderPlace(uint32_t mot, TypePlaceDecodee& place)
{
    place.Valeur = mot & MasqueValeurPlace;
    place.Indisponible = (mot & BitIndisponible) != 0;
    place.ToutesSemaines = (mot & (BitIndisponible | BitToutes)) == (BitIndisponible | BitToutes);
    place.Secondaire = (mot & BitSecondaire) != 0;
    place.SecondaireToutesSemaines = (mot & (BitSecondaire | BitSecondaireToutes)) == (BitSecondaire | BitSecondaireToutes);
    // The result is the last flag decoded, not a sign of success.
    return place.SecondaireToutesSemaines;
}

// ---- The week grid ---------------------------------------------------------------

namespace {

std::unique_ptr<TGrilleSemaines> grille;

// The word of a type-1 (or second-kind) record in the summary, its value
// kept.
uint32_t MarquerResume(uint32_t mot, bool indisponible, bool toutes)
{
    // Bits are only added, so a record covering part of the weeks does not clear the all-weeks bit
    // left by an earlier one.
    if (indisponible) {
        mot |= BitIndisponible;
        if (toutes)
            mot |= BitToutes;
    } else {
        mot |= BitSecondaire;
        if (toutes)
            mot |= BitSecondaireToutes;
    }
    return mot;
}

} // namespace

TGrilleSemaines* GrilleDispo() { return grille.get(); }

void PreparerGrilleDispo()
{
    // An existing grid is reused, so the pointer from GrilleDispo stays valid across fillings,
    // until LibererGrilleDispo; its contents do not.
    if (!grille)
        grille = std::make_unique<TGrilleSemaines>();
    grille->Semaines = {};
    grille->SemainesPleines = {};
    for (auto& semaine : grille->Places)
        semaine.assign(NbPlaces, 0);
}

void LibererGrilleDispo() { grille.reset(); }

void RemplirGrilleDispoRessource(bool avecIndisponibilites, const TypeDomaineHebdomadaire& semaines,
                                 const std::function<void(bool resultat)>& routine)
{
    PreparerGrilleDispo();
    TGrilleSemaines& g = *grille;
    g.Semaines = semaines;
    const TTableModele& ressources = TableRessource();
    // Without a current resource the grid stays at zero and the routine is not called.
    if (!ressources.Existe() || ressources.NumeroCourant() == 0)
        return;
    const bool comptage = EstGroupeDeSalles();
    const int32_t nombreSalles = RessourceCourant().ReferenceA;
    const auto derniere = static_cast<int32_t>(NbPlaces) - 1;
    bool resultat = false;
    if (avecIndisponibilites) {
        for (uint8_t genre : {GenreIndisponibilite, GenreSecondaire}) {
            resultat = ParcourirIndisponibilitesRessource(
                [&] {
                    const TypeIndisponibilite& i = IndisponibiliteCourant();
                    const TypeDomaineHebdomadaire v = i.Semaines * semaines;
                    // The comparison is with the requested weeks only: for a request of weeks 10
                    // to 20, a record covering 5 to 30 counts as all weeks.
                    const bool toutes = v == semaines;
                    const int32_t fin = std::min(i.DernierePlace, derniere);
                    for (int32_t s = 1; s <= 52; ++s) {
                        if (!v.Contient(s))
                            continue;
                        for (int32_t j = std::max(i.PremierePlace, 0); j <= fin; ++j) {
                            // The whole word is replaced, value included, so this pass must come
                            // before the courses. Both kinds are written alike here; only row 0
                            // tells them apart.
                            g.Places[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] =
                                CoderPlace(true, toutes, false, false, 0);
                            if (comptage) {
                                uint32_t& r = g.Places[0][static_cast<std::size_t>(j)];
                                r = MarquerResume(r, genre == GenreIndisponibilite, toutes);
                            }
                        }
                    }
                    return false;
                },
                genre, semaines, false);
        }
    }
    // The routine takes the place of the course pass, so the counts, the maxima of row 0 and the
    // full weeks are not computed. It receives the result of the second kind's pass, or false when
    // unavailabilities were not asked for.
    if (routine) {
        routine(resultat);
        return;
    }
    auto marquerCours = [&] {
        const TypeCours& c = CoursCourant();
        if (c.GenreCours == 0 || c.Place < 0 || static_cast<uint32_t>(c.Place) >= NbPlaces || c.Duree == 0 ||
            c.Reserve != 0)
            return false;
        // A course occupies a week only if its own weeks, the request and its relation all contain
        // it.
        const TypeDomaineHebdomadaire v = c.Domaine * semaines * RelationCoursCourant().SemainesRelation;
        const uint32_t numero = TableCours().NumeroCourant();
        // Place 10 with a duration of 4 fills places 10 to 13; a course running past the last
        // place is cut there.
        const int32_t fin = std::min(c.Place + c.Duree - 1, derniere);
        for (int32_t s = 1; s <= 52; ++s) {
            if (!v.Contient(s))
                continue;
            for (int32_t j = c.Place; j <= fin; ++j) {
                uint32_t& mot = g.Places[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)];
                // For a group, two courses on the same place and week give 2. Otherwise the word
                // holds the course's record number, and the last course visited replaces an
                // earlier one.
                const uint32_t valeur = comptage ? (mot & MasqueValeurPlace) + 1 : numero;
                mot = (mot & ~MasqueValeurPlace) | (valeur & MasqueValeurPlace);
            }
        }
        return false;
    };
    if (comptage)
        ParcourirCoursDeSalleEtGroupe(marquerCours, true, semaines, false, false);
    else
        ParcourirCoursDeRessource(marquerCours, false, semaines, false, false);
    if (!comptage)
        return;
    // Row 0 takes the highest count over the requested weeks, keeping its flags: counts 1, 3 and 2
    // give 3. In a group of 3 rooms the week with 3 is also marked full, a single such place being
    // enough; with a room number of 0 no week is marked.
    for (std::size_t j = 0; j < NbPlaces; ++j) {
        uint32_t plus = 0;
        for (int32_t s = 1; s <= 52; ++s) {
            if (!semaines.Contient(s))
                continue;
            const uint32_t valeur = g.Places[static_cast<std::size_t>(s)][j] & MasqueValeurPlace;
            plus = std::max(plus, valeur);
            if (nombreSalles > 0 && valeur == static_cast<uint32_t>(nombreSalles))
                g.SemainesPleines.Inclure(s);
        }
        g.Places[0][j] = (g.Places[0][j] & ~MasqueValeurPlace) | plus;
    }
}
