/*
 * Works out, for the current course, which starting places are forbidden in which weeks and what
 * soft values are added to places. CalculerValPlaces fills the shared Examen, applies the course
 * rules to the common table ValPlaces(), then walks the course's resources. For each resource that
 * is not a grouping, AppliquerContraintesRessource gathers the courses occupying it, then applies
 * the resource rules and the occupation rules. The rules are callbacks kept in Listes, and they
 * read Examen and the current table positions, so both must be set before a rule runs. Since
 * Examen is a single object, one examination must end before another starts.
 */
#include "model/placement/SupContraintes.h"

#include "model/placement/SupContraintesSites.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDiagnostic.h"
#include "model/tables/SupDisponibiliteCours.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupJourFerie.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationMatieres.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/placement/SupTraiterRessource.h"
#include "model/placement/SupValPlaces.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Holds for the length of one CalculerValPlaces, which puts the former value back at its end.
bool EvaluationActive = false;

namespace {

using D = TypeDomaineHebdomadaire;

namespace contraintes {

// The state of one examination, valid while CalculerValPlaces runs.
struct TypeExamen {
    uint32_t Cours = 0;
    // At least 1, so that the backward reach computed by Recul is never negative.
    int32_t Duree = 1;
    uint32_t Matiere = 0;
    bool Parent = false;
    D DomainePotentiel;
    // When set, weeks outside the course's potential weeks also count for a resource, although the
    // relation may not hold them.
    bool SemainesTelles = false;
    // One bit per placement state, read when a parent is examined with SemainesTelles: 0x22 (bits
    // 1 and 5) lets its children in states 1 and 5 count as occupants.
    uint8_t EtatsFixes = 0;
    bool IgnorerFeries = false;
    D Semaines;
    TypeParametresPlacement Parametres;

    uint32_t Ressource = 0;
    uint32_t Relation = 0;
    uint8_t Genre = 0;
    int32_t SallesDuGroupe = 0; // the resource's rooms when a room group, else 0
    // Zero means no limit, for the day as for the week; the rules concerned then do not apply.
    int32_t MaxJour = 0;
    int32_t MaxSemaine = 0;
    // The weeks in which the current resource matters; occupants are cut down to them, and the
    // rules of the resource work within them.
    D SemainesRessource;
    int32_t NombreRessources = 0;
    bool EvaluationRessource = false;
    // Borrowed, like Sites: CalculerValPlaces owns both objects and sets the pointers back to null
    // before destroying them.
    TEvalRess* Evaluateur = nullptr;
    TContraintesSites* Sites = nullptr;
    // The resource's collected courses, by relation record number.
    std::vector<TypeCoursOccupant> Occupants;
};

// Reset as a whole at the start of CalculerValPlaces, so nothing of the former course remains.
TypeExamen Examen;

struct TypeListes {
    std::vector<TContrainte> Cours, Ressource, Occupation;
};
// Built on first use and kept from one examination to the next. This works because the rules read
// Examen when they are called, not when they are built.
std::unique_ptr<TypeListes> Listes;

int32_t PlacesParJourContraintes()
{
    return static_cast<int32_t>(PlacesParJour);
}

int32_t Rang(int32_t place)
{
    // With 10 places a day, place 23 has rank 3 on day 2 (23 / 10).
    return place % PlacesParJourContraintes();
}

// The places before p from which the current course would cover p.
int32_t Recul(int32_t place)
{
    // Capped by the rank so that the reach stays within the day. For a course of 4 places, a place
    // of rank 7 is covered from up to 3 places before, one of rank 2 from up to 2.
    return std::min(Examen.Duree - 1, Rang(place));
}

void Interdire(TValPlaces& t, int32_t place, const D& semaines, uint8_t raison, bool parRessource)
{
    // A prohibition that does not come from a resource carries 0 as resource and relation.
    t.Interdire(place, semaines, raison, parRessource, parRessource ? Examen.Ressource : 0,
                parRessource ? Examen.Relation : 0);
}

void InterdirePlage(TValPlaces& t, int32_t de, int32_t a, const D& semaines, uint8_t raison, bool parRessource)
{
    // Callers may pass bounds outside the grid or crossed ones: the first are clipped, and a range
    // whose end lies before its start does nothing.
    de = std::max(de, 0);
    a = std::min(a, t.NombrePlaces() - 1);
    if (semaines.EstVide())
        return;
    for (int32_t p = de; p <= a; ++p)
        Interdire(t, p, semaines, raison, parRessource);
}

void Ajouter(TValPlaces& t, int32_t place, const D& semaines, int32_t valeur, uint8_t raison, bool parRessource)
{
    t.AjouterValeur(place, semaines, valeur, raison, parRessource, parRessource ? Examen.Ressource : 0,
                    parRessource ? Examen.Relation : 0);
}

// A report to the diagnostics of weeks that the table's own arithmetic does
// not report (soft records, capacities counted in a rule's own table).
void Signaler(int32_t place, const D& semaines, uint8_t raison, bool parRessource)
{
    // Quiet unless diagnostics are on, so rules can call it without testing first.
    if (!DiagnosticsActifs || semaines.EstVide() || Diagnostics() == nullptr)
        return;
    Diagnostics()->AjouterDiagnostic(place, semaines, parRessource ? Examen.Relation : 0,
                                     parRessource ? Examen.Ressource : 0, parRessource, raison);
}

bool EstClasse(uint8_t genre)
{
    return genre == GenreDiplome || genre == GenreTD || genre == GenreOption;
}

// An availability record over places premiere..derniere: a blocking one
// forbids every start that would cover one of its places, a soft one adds
// poids x the number of its places the course would cover.
void AppliquerDisponibilite(TValPlaces& t, int32_t premiere, int32_t derniere, const D& semaines, bool bloquante,
                            int32_t poids, uint8_t raisonBloquante, uint8_t raisonSouple, bool parRessource)
{
    if (semaines.EstVide())
        return;
    // Starts begin before the record, as far back as the course could reach into it. For 3 places
    // and a record over ranks 10 to 12, they are 8 to 12; a soft record counts 1 place at start 8,
    // 3 at start 10 and 1 at start 12.
    for (int32_t i = premiere - Recul(premiere); i <= derniere; ++i) {
        if (bloquante) {
            Interdire(t, i, semaines, raisonBloquante, parRessource);
            continue;
        }
        const int32_t couvertes =
            std::max<int32_t>(1, std::min(derniere, i + Examen.Duree - 1) - std::max(premiere, i) + 1);
        Ajouter(t, i, semaines, poids * couvertes, raisonSouple, parRessource);
        Signaler(i, semaines, raisonSouple, parRessource);
    }
}

// ---- Course rules ----------------------------------------------------------

void AppliquerDisponibilitesCours(TValPlaces& t, const D& semaines, const TypeParametresPlacement& parametres)
{
    TTableModele& dispo = TableDisponibiliteCours();
    if (!dispo.Existe())
        return;
    // The parent is looked up from the examined course, so that course is made current for the
    // lookup and the former position is then restored.
    TableCours().Empiler();
    TableCours().AllerA(Examen.Cours);
    const uint32_t parent = CoursParentDuCoursCourant();
    TableCours().Depiler();
    TypeDisponibiliteCours cle{};
    // A child course obeys the availability records of its parent; those under its own number are
    // not read.
    cle.Cours = parent != 0 ? parent : Examen.Cours;
    dispo.Parcourir(1, 1, &cle, [&] {
        const TypeDisponibiliteCours& r = DisponibiliteCoursCourant();
        // A record of kind 0 is soft and any other blocks. Its weeks are cut to those examined,
        // and a record left without weeks has no effect.
        AppliquerDisponibilite(t, r.PremierePlace, r.DernierePlace, r.Semaines * semaines, r.Genre != 0,
                               parametres.Poids.P(8), RaisonDispoCours, RaisonDispoCoursSouple, false);
        return false;
    });
}

void AppliquerJoursFeries(TValPlaces& t, const D& semaines)
{
    TTableModele& feries = TableJourFerie();
    if (!feries.Existe())
        return;
    // Rounding down drops any part of a day, so that differences count whole days.
    const int64_t premiere = static_cast<int64_t>(std::floor(ParametresBase().PremiereDate));
    const int32_t jours = static_cast<int32_t>(NbJours);
    feries.Parcourir(2, 0, nullptr, [&] {
        const TypeJourFerie& f = JourFerieCourant();
        const int64_t debut = static_cast<int64_t>(std::floor(f.Debut));
        const int64_t fin = static_cast<int64_t>(std::floor(f.Fin));
        for (int64_t jour = debut; jour <= fin; ++jour) {
            // Days before the first date must go before the division: it rounds towards zero, so a
            // difference of -3 would land in week 1.
            const int64_t ecart = jour - premiere;
            if (ecart < 0)
                continue;
            // A difference of 16 days gives week 3 (16 / 7 + 1) and day 2 (16 % 7).
            const int32_t semaine = static_cast<int32_t>(ecart / 7 + 1);
            const int32_t rang = static_cast<int32_t>(ecart % 7);
            // Weeks past 52 and days that the grid does not show are skipped; without the second
            // test, the range would run into the next day's places.
            if (semaine > 52 || !semaines.Contient(semaine) || rang >= jours)
                continue;
            D w;
            w.Inclure(semaine);
            // The whole day is closed, for that single week.
            InterdirePlage(t, rang * PlacesParJourContraintes(),
                           rang * PlacesParJourContraintes() + PlacesParJourContraintes() - 1, w, RaisonJourFerie,
                           false);
        }
        return false;
    });
}

// ---- Resource rules ----------------------------------------------------------

void AppliquerDisponibilitesRessource(TValPlaces& t, const D& semaines, const TypeParametresPlacement& parametres)
{
    TTableModele& dispo = TableIndisponibilite();
    if (!dispo.Existe())
        return;
    // A TD or an option follows the records of the first diploma found above it, and its own when
    // there is none. Prohibitions are still reported under the examined resource.
    uint32_t titulaire = Examen.Ressource;
    if (Examen.Genre == GenreTD || Examen.Genre == GenreOption) {
        ParcourirRessourcesParentes(Examen.Ressource, GenreDiplome, [&] {
            titulaire = RelationRessourceCourant().A;
            return true;
        });
    }
    TypeIndisponibilite cle{};
    cle.Ressource = titulaire;
    dispo.Parcourir(1, 1, &cle, [&] {
        const TypeIndisponibilite r = IndisponibiliteCourant();
        const D w = r.Semaines * semaines;
        if (w.EstVide())
            return false;
        AppliquerDisponibilite(t, r.PremierePlace, r.DernierePlace, w, r.Genre != 0, parametres.Poids.P(7),
                               RaisonDispoRessource, RaisonDispoRessourceSouple, true);
        // The evaluator gets the record's full weeks, not the part cut to the examination, and
        // blocking records alone.
        if (r.Genre != 0 && Examen.EvaluationRessource && Examen.Evaluateur != nullptr)
            Examen.Evaluateur->AjouterIndisponibilite(r.Semaines, r.PremierePlace, r.DernierePlace);
        return false;
    });
}

void AppliquerGroupesDePartition(TValPlaces& t, const D& semaines)
{
    // Reads the partition number of the current resource, so the resource position must be on the
    // TD examined.
    const uint32_t partition = PartitionDeNumero(RessourceCourant().NumeroPartition);
    if (partition == 0 || !TablePartition().Existe())
        return;
    TablePartition().Empiler();
    if (TablePartition().AllerA(partition)) {
        ParcourirGroupesDePartition([&] {
            ParcourirCoursDeRessource(
                [&] {
                    const TypeCours& c = CoursCourant();
                    // The value goes to places where another course of the same duration already
                    // starts for a group of the partition. It covers all the weeks examined,
                    // whichever weeks that other course has.
                    if (TableCours().NumeroCourant() != Examen.Cours && EtatPlace(c.EtatPlacement) &&
                        c.Duree == Examen.Duree)
                        Ajouter(t, c.Place, semaines, 500, RaisonAucune, true);
                    return false;
                },
                false, {}, false, true);
            return false;
        });
    }
    TablePartition().Depiler();
}

// The lunch break: a start is forbidden in a week when, with the course
// there, the window [debut, fin) of its day keeps no run of `service`
// places free of it and of the resource's other courses of that week (a
// course that the start overlaps does not count).
void AppliquerDemiPension(TValPlaces& t, const D& semaines)
{
    const int32_t debut = static_cast<int32_t>(DebutDemiPension);
    const int32_t fin = static_cast<int32_t>(FinDemiPension);
    const int32_t service = static_cast<int32_t>(DureeServiceDemiPension);
    const int32_t d = Examen.Duree;
    const int32_t jours = static_cast<int32_t>(NbJours);
    // The other courses that reach into the window, by day.
    struct Morceau {
        int32_t De, A; // ranks, both included, of the whole course
        D Semaines;
    };
    std::vector<std::vector<Morceau>> parJour(static_cast<std::size_t>(jours));
    for (const TypeCoursOccupant& o : Examen.Occupants) {
        const int32_t r = Rang(o.Place);
        const int32_t jour = o.Place / PlacesParJourContraintes();
        // Courses that do not touch the window cannot shorten a free run in it. The test on the
        // day also keeps the index into parJour valid.
        if (jour < 0 || jour >= jours || r >= fin || r + o.Duree <= debut)
            continue;
        parJour[static_cast<std::size_t>(jour)].push_back({r, r + o.Duree - 1, o.Semaines});
    }
    // Indexed by rank in the day; the ranks from debut to fin - 1 are the ones written and read.
    std::vector<uint8_t> libre(static_cast<std::size_t>(std::max(fin, 0)));
    for (int32_t semaine = 1; semaine <= 52; ++semaine) {
        if (!semaines.Contient(semaine))
            continue;
        D w;
        w.Inclure(semaine);
        for (int32_t jour = 0; jour < jours; ++jour) {
            const auto& morceaux = parJour[static_cast<std::size_t>(jour)];
            // Covers the starts that touch the window. With the window 4 to 8, a service of 2 and
            // a course of 3 places, they are ranks 2 to 7: start 3 leaves 6 and 7 free and passes,
            // start 4 leaves just 7 and is forbidden.
            for (int32_t s = std::max(0, debut - d + 1); s <= fin - 1; ++s) {
                // Rebuilt for each start, since the marks of the former start and of its
                // neighbours no longer hold.
                for (int32_t i = debut; i < fin; ++i)
                    libre[static_cast<std::size_t>(i)] = i < s || i > s + d - 1;
                for (const Morceau& m : morceaux) {
                    if (!m.Semaines.Contient(semaine) || (m.De <= s + d - 1 && m.A >= s))
                        continue;
                    for (int32_t i = std::max(m.De, debut); i <= std::min(m.A, fin - 1); ++i)
                        libre[static_cast<std::size_t>(i)] = 0;
                }
                // Looks for unbroken free places: an occupied one sets the count back to 0, so two
                // separate free places do not make a service of 2.
                int32_t suite = 0;
                bool trouve = false;
                for (int32_t i = debut; i < fin && !trouve; ++i) {
                    suite = libre[static_cast<std::size_t>(i)] ? suite + 1 : 0;
                    trouve = suite >= service;
                }
                if (!trouve)
                    Interdire(t, jour * PlacesParJourContraintes() + s, w, RaisonDemiPension, true);
            }
        }
    }
}

bool DemiPensionSApplique()
{
    const int32_t debut = static_cast<int32_t>(DebutDemiPension);
    const int32_t fin = static_cast<int32_t>(FinDemiPension);
    const int32_t service = static_cast<int32_t>(DureeServiceDemiPension);
    // The test on the kind precedes the shift, so the shift stays below 8. The last test drops
    // courses too long to leave a service: with 10 places a day, window 4 to 6 and service 2, a
    // course of 4 is examined (2 + 4 <= 6), one of 5 is not (7 is over both 6 and 10 - 4).
    return ActivationDemiPension && debut < fin && Examen.Genre < 8 &&
           ((GenresRessourcesDemiPension >> Examen.Genre) & 1) != 0 &&
           (service + Examen.Duree <= fin || service + Examen.Duree <= PlacesParJourContraintes() - debut);
}

// ---- Occupation rules ----------------------------------------------------------

// The places of the other course's day outside the starts that overlap it.
template <typename F>
void PourJourHorsCours(const TypeCoursOccupant& o, F&& f)
{
    // With 10 places a day and an examined course of 3, another course at place 13 for 2 places
    // excludes starts 11 to 14; f receives 10 and 15 to 19. The excluded starts are left to the
    // occupation rule.
    const int32_t debutJour = o.Place - Rang(o.Place);
    const int32_t de = o.Place - Recul(o.Place);
    const int32_t a = o.Place + o.Duree - 1;
    for (int32_t i = debutJour; i < debutJour + PlacesParJourContraintes(); ++i)
        if (i < de || i > a)
            f(i);
}

// The same exclusion as PourJourHorsCours but over every day of the grid, for limits counted by
// week.
template <typename F>
void PourGrilleHorsCours(TValPlaces& t, const TypeCoursOccupant& o, F&& f)
{
    const int32_t de = o.Place - Recul(o.Place);
    const int32_t a = o.Place + o.Duree - 1;
    for (int32_t i = 0; i < t.NombrePlaces(); ++i)
        if (i < de || i > a)
            f(i);
}

uint8_t CapaciteMax(int32_t maximum)
{
    // The capacity is what other courses may use, plus one, since a place closes when it is used
    // up. With a maximum of 8 and a course of 3, it is 6: others using 5 still fit (5 + 3 = 8), a
    // sixth closes the place. A maximum not above the duration gives 1, so a single other course
    // closes it. Capped at 255 to fit the return type.
    return static_cast<uint8_t>(maximum > Examen.Duree ? std::min(maximum - Examen.Duree + 1, 255) : 1);
}

bool GroupeDeSalles()
{
    // A count of 1 is a plain room, treated like any other single resource.
    return Examen.SallesDuGroupe > 1;
}

// The current course's own rooms that the room group holds use its
// capacity at every place.
void PreparerGroupe(TValPlaces& t)
{
    if (!GroupeDeSalles())
        return;
    const uint32_t groupe = Examen.Ressource;
    // The course's own relations are wanted, so the examined course is made current during this
    // walk.
    TableCours().Empiler();
    TableCours().AllerA(Examen.Cours);
    ParcourirRessourcesDuCours(
        [&] {
            const TypeRelationCours& r = RelationCoursCourant();
            if (r.GenreRessourceRelation == GenreSalle) {
                // The test looks into the resource relations, so their position is kept around it.
                TableRelationRessource().Empiler();
                const bool tenue = RelationRessourceExiste(groupe, r.RessourceRelation);
                TableRelationRessource().Depiler();
                if (tenue)
                    t.Consommer(0, r.SemainesRelation * Examen.SemainesRessource, 1);
            }
            return false;
        },
        true, {}, true);
    TableCours().Depiler();
    // The rooms were counted at place 0 alone, and this copies that count to the whole grid. It
    // must run before other courses are counted, as their use differs from place to place.
    t.DupliquerPremierePlace();
    if (DiagnosticsActifs) {
        const D epuisees = t.Interdites(0);
        for (int32_t p = 0; p < t.NombrePlaces(); ++p)
            Signaler(p, epuisees, RaisonSallesDuCours, true);
    }
}

uint8_t CapaciteOccupation()
{
    // For anything but a room group the capacity is 1, so the first course on a place uses it up.
    return static_cast<uint8_t>(GroupeDeSalles() ? std::min(Examen.SallesDuGroupe + 1, 255) : 1);
}

bool CoursProtegeCourant()
{
    // Reads the current course, not the occupant passed to the rule; AppliquerContrainteOccupation
    // makes the occupant current first.
    return CoursCourantProtege();
}

void AppliquerOccupation(TValPlaces& t, const D& semaines, const TypeCoursOccupant& o)
{
    for (int32_t p = o.Place; p < o.Place + o.Duree; ++p) {
        // Use is counted in the rule's own table. For a single resource the first course exhausts
        // the place; for a room group nothing is forbidden until the capacity is gone.
        const D epuisees = t.Consommer(p, semaines, 1);
        if (epuisees.EstVide())
            continue;
        // The reason serves the diagnostics alone. A room group keeps the general one, because its
        // detail rules report states 1 and 5 and protected courses separately.
        uint8_t raison = RaisonOccupee;
        if (!DiagnosticsActifs)
            raison = RaisonAucune;
        else if (GroupeDeSalles())
            raison = RaisonOccupee;
        else if (o.Etat == 1)
            raison = RaisonGroupePleinEtat1;
        else if (o.Etat == 5)
            raison = RaisonGroupePleinEtat5;
        else if (CoursProtegeCourant())
            raison = RaisonCoursProtege;
        // An exhausted place closes, in the common table, the starts that would cover it: with 10
        // places a day and a course of 3, place 13 closes 11 to 13.
        InterdirePlage(ValPlaces(), p - Recul(p), p, epuisees, raison, true);
        if (GroupeDeSalles())
            for (int32_t i = std::max(0, p - Recul(p)); i <= p; ++i)
                Signaler(i, epuisees, RaisonSallesDuCours, true);
    }
}

void AppliquerDetailGroupe(TValPlaces& t, const D& semaines, const TypeCoursOccupant& o, uint8_t raison)
{
    int32_t precedente = -1;
    for (int32_t p = o.Place; p < o.Place + o.Duree; ++p) {
        const D epuisees = t.Consommer(p, semaines, 1);
        // Starts just after the former place, so that one course does not forbid the same start
        // twice. With a course of 3 and an occupant on 13 and 14, the first turn takes 11 to 13
        // and the second just 14.
        InterdirePlage(ValPlaces(), std::max(precedente + 1, p - Recul(p)), p, epuisees, raison, true);
        precedente = p;
    }
}

void AppliquerEspacement(TValPlaces& t, const D& semaines, const TypeCoursOccupant& o)
{
    // SApplique lets in teachers and classes alone, so whatever is not a teacher here is a class.
    const int32_t b = Examen.Genre == GenreProfesseur ? EspacementMinimumProfesseur : EspacementMinimumClasse;
    if (b < 1)
        return;
    const int32_t r = Rang(o.Place);
    // With 10 places a day, spacing 2, a course of 3 and an occupant at 17, starts 13 and 14 are
    // closed: 13 ends at 15 and leaves one free place, while 12 leaves two. Near the start of the
    // day the range comes out empty when the course cannot fit before the occupant.
    if (r > 0)
        InterdirePlage(t, o.Place - std::min(b + Examen.Duree - 1, r), o.Place - Examen.Duree, semaines,
                       RaisonEspacement, true);
    // The spacing after the occupant stops at the end of the day: an occupant at rank 7 for 2
    // places, with spacing 2, closes rank 9 alone.
    if (r + o.Duree < PlacesParJourContraintes()) {
        const int32_t n = std::min(b, PlacesParJourContraintes() - r - o.Duree);
        InterdirePlage(t, o.Place + o.Duree, o.Place + o.Duree + n - 1, semaines, RaisonEspacement, true);
    }
}

int32_t MaximumMatiere(bool parJour)
{
    TTableModele& m = TableMatiere();
    // Answers 0, meaning no limit, when there is no subject table, no subject or no readable
    // record; the two subject rules then do not apply.
    if (!m.Existe() || Examen.Matiere == 0)
        return 0;
    TypeMatiere r{};
    if (!XiLire(m.Handle(), Examen.Matiere, &r))
        return 0;
    return parJour ? r.MHJ : r.MHH;
}

void AppliquerMatiereParJour(TValPlaces& t, const D& semaines, const TypeParametresPlacement& parametres,
                             const TypeCoursOccupant& o)
{
    const int16_t g = static_cast<int16_t>(o.Duree * parametres.Poids.P(9));
    // Two tables are in play: the soft value goes to the common one, while the hours are counted
    // in the rule's own, whose prohibitions are merged later.
    PourJourHorsCours(o, [&](int32_t i) {
        Ajouter(ValPlaces(), i, semaines, 8 * g, RaisonMatiereParJour, true);
        Signaler(i, t.Consommer(i, semaines, o.Duree), RaisonMatiereParJour, true);
    });
    const int32_t jour = o.Place / PlacesParJourContraintes();
    // The days on either side get an eighth of the value of the day itself: with g at 10, 80 on
    // the day and 10 on each neighbour. The first and last days have one neighbour.
    for (int32_t voisin : {jour - 1, jour + 1}) {
        if (voisin < 0 || voisin >= static_cast<int32_t>(NbJours))
            continue;
        for (int32_t i = voisin * PlacesParJourContraintes();
             i < voisin * PlacesParJourContraintes() + PlacesParJourContraintes(); ++i)
            Ajouter(ValPlaces(), i, semaines, g, RaisonMatiereParJour, true);
    }
}

void Consommer(TValPlaces& t, int32_t place, const D& semaines, int32_t quantite, uint8_t raison)
{
    // The count may close the place in the rule's own table, which the diagnostics do not see,
    // hence the report here.
    Signaler(place, t.Consommer(place, semaines, quantite), raison, true);
}

// The order of the occupation rules matters: AppliquerContraintesRessource runs ranks 1 to 4 again
// for a room's group, so the four occupancy rules must stay first. A rule added before them would
// shift that range.
TypeListes* Construire()
{
    auto l = std::make_unique<TypeListes>();
    const auto toujours = [](const TypeCoursOccupant&) { return true; };

    // Course rules.
    {
        // The fields that open a rule depend on its list: course rules are tested through Compte,
        // called with the examined course, resource rules through SApplique, and occupation rules
        // through SApplique once, then Compte for each occupant.
        TContrainte c1;
        c1.Compte = toujours;
        c1.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement& p, const TypeCoursOccupant*) {
            AppliquerDisponibilitesCours(t, w, p);
        };
        l->Cours.push_back(std::move(c1));
        TContrainte c2;
        c2.Compte = [](const TypeCoursOccupant&) { return !Examen.IgnorerFeries; };
        c2.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant*) {
            AppliquerJoursFeries(t, w);
        };
        l->Cours.push_back(std::move(c2));
    }

    // Resource rules.
    {
        TContrainte r1;
        r1.SApplique = [] { return true; };
        r1.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement& p, const TypeCoursOccupant*) {
            AppliquerDisponibilitesRessource(t, w, p);
        };
        l->Ressource.push_back(std::move(r1));
        TContrainte r2;
        r2.SApplique = [] { return Examen.Genre == GenreTD; };
        r2.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant*) {
            AppliquerGroupesDePartition(t, w);
        };
        l->Ressource.push_back(std::move(r2));
        TContrainte r3;
        r3.SApplique = DemiPensionSApplique;
        r3.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant*) {
            AppliquerDemiPension(t, w);
        };
        l->Ressource.push_back(std::move(r3));
    }

    // Occupation rules.
    const auto detailGroupe = [](auto compte, uint8_t raison) {
        // These rules count part of the occupants against the same capacity as the general
        // occupancy rule. They therefore close nothing that it leaves open, and serve to give the
        // diagnostics a more precise reason.
        TContrainte o;
        o.AvecTablePropre = true;
        o.SApplique = [] { return DiagnosticsActifs && GroupeDeSalles(); };
        o.Compte = compte;
        o.CapaciteInitiale = CapaciteOccupation;
        o.Preparer = PreparerGroupe;
        // The reason is captured by value because the callback outlives this call.
        o.Appliquer = [raison](TValPlaces& t, const D& w, const TypeParametresPlacement&,
                               const TypeCoursOccupant* c) { AppliquerDetailGroupe(t, w, *c, raison); };
        return o;
    };
    {
        // The general rule, which alone among the occupancy rules runs without diagnostics; each
        // occupant uses one unit of the places it covers.
        TContrainte o1;
        o1.AvecTablePropre = true;
        o1.SApplique = [] { return true; };
        o1.Compte = toujours;
        o1.CapaciteInitiale = CapaciteOccupation;
        o1.Preparer = PreparerGroupe;
        o1.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant* c) {
            AppliquerOccupation(t, w, *c);
        };
        l->Occupation.push_back(std::move(o1));
        l->Occupation.push_back(
            detailGroupe([](const TypeCoursOccupant& c) { return c.Etat == 1; }, RaisonGroupePleinEtat1));
        l->Occupation.push_back(
            detailGroupe([](const TypeCoursOccupant&) { return CoursProtegeCourant(); }, RaisonCoursProtege));
        l->Occupation.push_back(
            detailGroupe([](const TypeCoursOccupant& c) { return c.Etat == 5; }, RaisonGroupePleinEtat5));

        // Without a table of its own, this rule forbids directly in the common table: spacing
        // needs no counting.
        TContrainte o5;
        o5.SApplique = [] {
            return (Examen.Genre == GenreProfesseur && EspacementMinimumProfesseur != 0) ||
                   (EstClasse(Examen.Genre) && EspacementMinimumClasse != 0);
        };
        o5.Compte = toujours;
        o5.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant* c) {
            AppliquerEspacement(t, w, *c);
        };
        l->Occupation.push_back(std::move(o5));

        // A subject of 0 never gets as far as this comparison, since MaximumMatiere then answers 0
        // and closes both subject rules.
        const auto memeMatiere = [](const TypeCoursOccupant& c) { return c.Matiere == Examen.Matiere; };
        TContrainte o6;
        o6.AvecTablePropre = true;
        o6.SApplique = [] { return EstClasse(Examen.Genre) && MaximumMatiere(true) != 0; };
        o6.Compte = memeMatiere;
        o6.CapaciteInitiale = [] { return CapaciteMax(MaximumMatiere(true)); };
        o6.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement& p, const TypeCoursOccupant* c) {
            AppliquerMatiereParJour(t, w, p, *c);
        };
        l->Occupation.push_back(std::move(o6));

        TContrainte o7;
        o7.AvecTablePropre = true;
        o7.SApplique = [] { return EstClasse(Examen.Genre) && MaximumMatiere(false) != 0; };
        o7.Compte = memeMatiere;
        // The same capacity reckoning as for the day, with the weekly maximum; the use is then
        // spread over the whole grid instead of one day.
        o7.CapaciteInitiale = [] { return CapaciteMax(MaximumMatiere(false)); };
        o7.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant* c) {
            PourGrilleHorsCours(t, *c, [&](int32_t i) { Consommer(t, i, w, c->Duree, RaisonMatiereParSemaine); });
        };
        l->Occupation.push_back(std::move(o7));

        TContrainte o8;
        o8.AvecTablePropre = true;
        o8.SApplique = [] { return EstClasse(Examen.Genre); };
        o8.Compte = [](const TypeCoursOccupant& c) { return MatieresEnRelation(Examen.Matiere, c.Matiere); };
        // With a capacity of 1 and a use of 1, one course in a related subject is enough to close
        // the rest of its day.
        o8.CapaciteInitiale = [] { return uint8_t{1}; };
        o8.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant* c) {
            PourJourHorsCours(*c, [&](int32_t i) { Consommer(t, i, w, 1, RaisonMatiereEnRelation); });
        };
        l->Occupation.push_back(std::move(o8));

        // Copied into the callbacks below, which stay in the list after this local is gone.
        const auto ressourceSuivie = [] { return Examen.Genre == GenreProfesseur || EstClasse(Examen.Genre); };
        TContrainte o9;
        o9.AvecTablePropre = true;
        o9.SApplique = [ressourceSuivie] { return Examen.MaxJour != 0 && ressourceSuivie(); };
        o9.Compte = toujours;
        // With a daily maximum of 6 and a course of 2 the capacity is 5: another course of 3
        // leaves the day open, and one more of 2 closes it (3 + 2 + 2 = 7).
        o9.CapaciteInitiale = [] { return CapaciteMax(Examen.MaxJour); };
        o9.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant* c) {
            PourJourHorsCours(*c, [&](int32_t i) { Consommer(t, i, w, c->Duree, RaisonRessourceParJour); });
        };
        l->Occupation.push_back(std::move(o9));

        TContrainte o10;
        o10.AvecTablePropre = true;
        o10.SApplique = [ressourceSuivie] { return Examen.MaxSemaine != 0 && ressourceSuivie(); };
        o10.Compte = toujours;
        o10.CapaciteInitiale = [] { return CapaciteMax(Examen.MaxSemaine); };
        o10.Appliquer = [](TValPlaces& t, const D& w, const TypeParametresPlacement&, const TypeCoursOccupant* c) {
            PourGrilleHorsCours(t, *c, [&](int32_t i) { Consommer(t, i, w, c->Duree, RaisonRessourceParSemaine); });
        };
        l->Occupation.push_back(std::move(o10));
    }
    // Published once complete, so that a failure on the way leaves Listes empty and not half
    // filled.
    Listes = std::move(l);
    return Listes.get();
}

TypeListes& LesListes()
{
    return Listes ? *Listes : *Construire();
}

// Collects the courses of the current resource (and, for a room group of
// several rooms, of each of its rooms).
void CollecterRessourceCourante()
{
    ParcourirCoursDeRessource(CollecterCoursOccupants, true, Examen.SemainesRessource, false, false);
    const TypeRessource& r = RessourceCourant();
    // For a group, courses that hold one of its rooms directly use its capacity as much as those
    // that hold the group.
    if (r.Genre == GenreSalle && r.ReferenceA > 1)
        ParcourirSallesDuGroupe([] {
            ParcourirCoursDeRessource(CollecterCoursOccupants, true, Examen.SemainesRessource, false, false);
            return false;
        });
}

void CollecterOccupants(bool etendre)
{
    // Starts from an empty list, as the courses of the former resource would otherwise count for
    // this one.
    Examen.Occupants.clear();
    // With etendre, courses are gathered for each resource that TraiterRessource makes current,
    // otherwise for the current one alone. A relation met by several ways enters once, thanks to
    // the test in CollecterCoursOccupants.
    if (etendre)
        TraiterRessource(true, true, [] {
            CollecterRessourceCourante();
            return false;
        });
    else
        CollecterRessourceCourante();
}

// Makes the resource current the examination's current resource.
void NoterRessource()
{
    // Rules read these copies and not the current record, so this must be called again whenever
    // the examined resource changes. The room count is forced to 0 for other kinds.
    const TypeRessource& r = RessourceCourant();
    Examen.Ressource = TableRessource().NumeroCourant();
    Examen.Genre = r.Genre;
    Examen.SallesDuGroupe = r.Genre == GenreSalle ? r.ReferenceA : 0;
    Examen.MaxJour = r.MaxHeuresJour;
    Examen.MaxSemaine = r.MaxHeuresHebdo;
}

} // namespace contraintes
} // namespace

void InitialiserContraintes()
{
    if (!contraintes::Listes)
        contraintes::Construire();
}

void LibererContraintes()
{
    // References given out by the three list functions die here; the next use builds the lists
    // again.
    contraintes::Listes.reset();
}

const std::vector<TContrainte>& ContraintesCours()
{
    return contraintes::LesListes().Cours;
}

const std::vector<TContrainte>& ContraintesRessource()
{
    return contraintes::LesListes().Ressource;
}

const std::vector<TContrainte>& ContraintesOccupation()
{
    return contraintes::LesListes().Occupation;
}

bool CollecterCoursOccupants()
{
    using namespace contraintes;
    const TypeCours& c = CoursCourant();
    const uint32_t numero = TableCours().NumeroCourant();
    const TypeRelationCours& r = RelationCoursCourant();
    // Parents, the examined course itself and relations without a week in common are left out.
    // Every way out of this function answers false, so the walk reaches the last course.
    if (c.GenreCours == 0 || numero == Examen.Cours || (r.SemainesRelation * Examen.SemainesRessource).EstVide())
        return false;
    if (!EtatPlace(c.EtatPlacement))
        return false;
    // A parent under examination would clash with its own children, so they count just in states 1
    // and 5, and with SemainesTelles just when the caller's mask has the bit of their state.
    if (Examen.Parent && c.GenreCours == 1 && CoursParentDuCoursCourant() == Examen.Cours) {
        if (c.EtatPlacement != 1 && c.EtatPlacement != 5)
            return false;
        if (Examen.SemainesTelles && ((Examen.EtatsFixes >> c.EtatPlacement) & 1) == 0)
            return false;
    }
    const uint32_t relation = TableRelationCours().NumeroCourant();
    auto& v = Examen.Occupants;
    // The list stays sorted by relation number, which makes the search for a relation already
    // present a binary one and keeps it from using capacity twice.
    const auto pos = std::lower_bound(v.begin(), v.end(), relation,
                                      [](const TypeCoursOccupant& o, uint32_t n) { return o.Relation < n; });
    if (pos != v.end() && pos->Relation == relation)
        return false;
    TypeCoursOccupant o;
    o.Relation = relation;
    o.Cours = numero;
    o.Place = c.Place;
    o.Duree = c.Duree;
    o.Etat = c.EtatPlacement;
    o.Matiere = c.Matiere;
    // The course's own weeks were not part of the test above, so this can come out empty; such an
    // occupant stays in the list without closing anything.
    o.Semaines = c.Domaine * r.SemainesRelation * Examen.SemainesRessource;
    v.insert(pos, o);
    // The evaluator is fed after the duplicate test, so a relation reaches it once. Its weeks are
    // not cut to those of the resource.
    if (Examen.EvaluationRessource && EvaluationActive && Examen.Evaluateur != nullptr)
        Examen.Evaluateur->AjouterOccupation(c.Domaine * r.SemainesRelation, c.Place, c.Duree);
    return false;
}

void AppliquerContrainteOccupation(int32_t i, const TypeParametresPlacement& parametres)
{
    const std::vector<TContrainte>& liste = ContraintesOccupation();
    // Ranks start at 1, and a rank outside the list does nothing.
    if (i < 1 || i > static_cast<int32_t>(liste.size()))
        return;
    const TContrainte& c = liste[static_cast<std::size_t>(i - 1)];
    if (!c.SApplique())
        return;
    std::unique_ptr<TValPlaces> propre;
    TValPlaces* table = &ValPlaces();
    // A rule that counts gets a table of its own, freed on return, so that its use of a place does
    // not mix with that of another rule.
    if (c.AvecTablePropre) {
        propre = std::make_unique<TValPlaces>(ValPlaces().NombrePlaces(), 1);
        if (c.CapaciteInitiale)
            propre->Initialiser(c.CapaciteInitiale());
        // Preparer comes after the capacity is set, because it already consumes part of it.
        if (c.Preparer)
            c.Preparer(*propre);
        table = propre.get();
    }
    TableCours().Empiler();
    TableRelationCours().Empiler();
    for (const TypeCoursOccupant& o : contraintes::Examen.Occupants) {
        // Both positions go to the occupant before Compte and Appliquer, which may read the
        // current course, as the protection rule does.
        TableRelationCours().AllerA(o.Relation);
        TableCours().AllerA(o.Cours);
        if (!c.Compte(o))
            continue;
        c.Appliquer(*table, o.Semaines, parametres, &o);
    }
    TableRelationCours().Depiler();
    TableCours().Depiler();
    // Merged once all occupants are counted; before that, the capacity may still be partly unused.
    if (propre)
        ValPlaces().FusionnerInterdictions(*propre);
}

bool AppliquerContraintesRessource()
{
    using namespace contraintes;
    // Counted before groupings are turned away, so the total given by CalculerValPlaces includes
    // them.
    ++Examen.NombreRessources;
    const TypeRessource& ressource = RessourceCourant();
    if (ressource.Genre == GenreRegroupement)
        return false;
    NoterRessource();
    Examen.Relation = TableRelationCours().NumeroCourant();
    const TypeRelationCours& relation = RelationCoursCourant();
    // With weeks 1 to 10 asked, potential weeks 5 to 52 and a relation over 5 to 8, the result is
    // 5 to 8; with SemainesTelles, weeks 1 to 4, outside the potential, are added and it is 1 to
    // 8.
    Examen.SemainesRessource =
        Examen.SemainesTelles
            ? Examen.Semaines * (relation.SemainesRelation + (D::Intervalle(1, 52) - Examen.DomainePotentiel))
            : Examen.Semaines * relation.SemainesRelation;
    Examen.EvaluationRessource =
        EvaluationActive && (Examen.Genre == GenreProfesseur || Examen.Genre == GenreDiplome || Examen.Genre == GenreTD);
    // Prepared before the occupants are gathered, as the gathering already feeds it.
    if (Examen.EvaluationRessource && Examen.Evaluateur != nullptr)
        Examen.Evaluateur->Preparer(Examen.Genre);

    // Must come before the resource rules, since the lunch break rule reads the occupants.
    CollecterOccupants(true);
    for (const TContrainte& c : ContraintesRessource())
        if (c.SApplique())
            c.Appliquer(ValPlaces(), Examen.SemainesRessource, Examen.Parametres, nullptr);
    const auto nombre = static_cast<int32_t>(ContraintesOccupation().size());
    for (int32_t i = 1; i <= nombre; ++i)
        AppliquerContrainteOccupation(i, Examen.Parametres);
    if (Examen.Sites != nullptr)
        Examen.Sites->AppliquerRessource(Examen.SemainesRessource);

    // A room of one room inside a room group: the group's capacity too.
    if (Examen.Genre == GenreSalle && Examen.SallesDuGroupe == 1) {
        const uint32_t salle = Examen.Ressource;
        const uint32_t groupe = GroupeDeSallesDeSalle(salle);
        if (groupe != 0) {
            TableRessource().Empiler();
            if (TableRessource().AllerA(groupe)) {
                // The rules now take the group's number and room count, while the weeks and the
                // relation stay those of the room.
                NoterRessource();
                CollecterOccupants(false);
                // The four occupancy rules alone: spacing and hour limits are not run for the
                // group.
                for (int32_t i = 1; i <= 4; ++i)
                    AppliquerContrainteOccupation(i, Examen.Parametres);
            }
            TableRessource().Depiler();
            // Turns Examen back to the room, so that what follows does not work on the group.
            NoterRessource();
        }
    }
    // Comes last, when the prohibitions of this resource are in the table and the evaluator has
    // received its occupations and unavailabilities.
    if (Examen.EvaluationRessource && Examen.Evaluateur != nullptr)
        ValPlaces().AjouterEvaluation(*Examen.Evaluateur, Examen.SemainesRessource, Examen.Parametres.Poids,
                                      Examen.Duree);
    Examen.Occupants.clear();
    return false;
}

int32_t CalculerValPlaces(const D& semaines, bool diagnostics, bool evaluation, TypeParametresPlacement parametres,
                          uint8_t etatsFixes, bool ignorerFeries, bool semainesTelles)
{
    using namespace contraintes;
    InitialiserContraintes();
    // Both switches are global, so their former values are kept and put back at the end; a return
    // added in between would have to restore them too.
    const bool diagnosticsAvant = DiagnosticsActifs;
    const bool evaluationAvant = EvaluationActive;
    DiagnosticsActifs = diagnostics;
    EvaluationActive = evaluation;

    const TypeCours& cours = CoursCourant();
    Examen = TypeExamen{};
    Examen.Cours = TableCours().NumeroCourant();
    // A course without duration is examined as one of a single place.
    Examen.Duree = std::max(cours.Duree, 1);
    Examen.Matiere = cours.Matiere;
    Examen.Parent = cours.GenreCours == 0;
    Examen.DomainePotentiel = cours.DomainePotentiel;
    Examen.SemainesTelles = semainesTelles;
    Examen.EtatsFixes = etatsFixes;
    Examen.IgnorerFeries = ignorerFeries;
    Examen.Semaines = semaines;
    Examen.Parametres = parametres;

    // Done before the first prohibition, so that the reports of this examination start from a
    // fresh state.
    if (diagnostics && Diagnostics() != nullptr) {
        Diagnostics()->Reinitialiser(cours.GenreCours == 0 || cours.GenreCours == 1);
        Diagnostics()->FiltreA = cours.Domaine;
        Diagnostics()->FiltreB = cours.DomainePotentiel;
    }

    TValPlaces& t = ValPlaces();
    t.Initialiser(0);
    t.Domaine = cours.DomainePotentiel;

    const int32_t d = Examen.Duree;
    // Closes the starts that would run past the end of the day: with 10 places a day and 3 to
    // place, ranks 8 and 9. When the course is longer than the day, negative ranks are skipped and
    // the whole day is closed.
    for (int32_t jour = 0; jour < static_cast<int32_t>(NbJours); ++jour)
        for (int32_t r = PlacesParJourContraintes() - d + 1; r <= PlacesParJourContraintes() - 1; ++r)
            if (r >= 0)
                Interdire(t, jour * PlacesParJourContraintes() + r, semaines, RaisonFinDeJournee, false);

    // The examined course in the form of an occupant, with relation 0, because Compte expects one.
    const TypeCoursOccupant courant{0, Examen.Cours, cours.Place, cours.Duree, cours.EtatPlacement, cours.Matiere,
                                    cours.Domaine};
    for (const TContrainte& c : ContraintesCours())
        if (c.Compte(courant))
            c.Appliquer(t, semaines, parametres, nullptr);

    Examen.NombreRessources = 0;
    // Owned here and lent to Examen for the walk below.
    std::unique_ptr<TEvalRess> evaluateur = CreerEvalRess();
    Examen.Evaluateur = evaluateur.get();
    std::unique_ptr<TContraintesSites> sites =
        CreerContraintesSites(t, semaines, etatsFixes, semainesTelles);
    Examen.Sites = sites.get();

    // The callback works on each resource in turn and adds to the same common table, so
    // prohibitions accumulate over the resources.
    ParcourirRessourcesDuCours(AppliquerContraintesRessource, false, Examen.DomainePotentiel, false);

    // The pointers are cleared before the objects go, so Examen, which lives on, keeps none to a
    // destroyed object.
    Examen.Sites = nullptr;
    Examen.Evaluateur = nullptr;
    sites.reset();
    evaluateur.reset();
    const int32_t nombre = Examen.NombreRessources;
    DiagnosticsActifs = diagnosticsAvant;
    EvaluationActive = evaluationAvant;
    return nombre;
}
