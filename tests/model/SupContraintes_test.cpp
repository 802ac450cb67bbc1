// The placement rules over small hand-made bases: what each rule forbids
// or scores in the occupancy table for the course being examined.
#include "ContraintesPlacement.h"

#include "model/tables/SupDisponibiliteCours.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupJourFerie.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRelationParenteCours.h"

#include <vector>

namespace {

using Contraintes = ContraintesPlacement;
using D = TypeDomaineHebdomadaire;

} // namespace

// On a day of 10 places a course of 3 may start at rank 7 (7 + 3 = 10) but not at rank 8. A course
// of 10 fits at rank 0 alone.
TEST_F(Contraintes, ACourseNeverRunsPastTheEndOfItsDay)
{
    const struct {
        int32_t duree;
        std::vector<int32_t> interdits; // ranks, every day
    } cas[] = {{1, {}}, {3, {8, 9}}, {10, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.duree);
        const uint32_t c = UnCours(100 + k.duree, k.duree, Annee());
        Relation(Durand, c);
        Calculer(c, Annee(), true);
        for (int32_t jour = 0; jour < 5; ++jour)
            for (int32_t r = 0; r < 10; ++r) {
                const bool attendu = std::find(k.interdits.begin(), k.interdits.end(), r) != k.interdits.end();
                EXPECT_EQ(Interdites(jour * 10 + r) == Annee(), attendu) << "day " << jour << " rank " << r;
                // Raisons gives one bit per reason. Comparing the whole value, and not one bit,
                // also shows that no other rule spoke.
                EXPECT_EQ(Raisons(jour * 10 + r, 7) == (1u << RaisonFinDeJournee), attendu);
            }
    }
}

TEST_F(Contraintes, AnotherCourseOfTheTeacherForbidsTheStartsThatCoverIt)
{
    // The other course: one place at Tuesday rank 2 (place 12) in weeks 1
    // to 10; the reason follows its state with diagnostics.
    const struct {
        uint8_t etat;
        bool diagnostics;
        bool interdit;
        uint8_t raison;
    } cas[] = {
        {2, true, true, RaisonOccupee},         {1, true, true, RaisonGroupePleinEtat1},
        {5, true, true, RaisonGroupePleinEtat5}, {2, false, true, RaisonAucune},
        {3, true, false, RaisonAucune},
    };
    int32_t id = 200;
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << "state " << int(k.etat) << " diagnostics " << k.diagnostics);
        const uint32_t autre = UnCours(id++, 1, D::Intervalle(1, 10), 12, k.etat);
        Relation(Durand, autre);
        const uint32_t c = UnCours(id++, 2, Annee());
        Relation(Durand, c);
        Relation(Premiere, c);
        EXPECT_EQ(Calculer(c, Annee(), k.diagnostics), 2);
        // The course examined lasts 2 places: started at 11 it covers 11 and 12, started at 12 it
        // covers 12 and 13, and both touch the other course at 12. Starts at 10 and 13 miss it, as
        // checked below.
        for (int32_t p : {11, 12}) {
            EXPECT_EQ(Interdite(p, 5), k.interdit) << p;
            EXPECT_FALSE(Interdite(p, 11)) << "a week the other course does not hold";
            if (k.diagnostics && k.interdit) {
                EXPECT_EQ(Raisons(p, 5), 1u << k.raison) << p;
            }
        }
        EXPECT_FALSE(Interdite(10, 5));
        EXPECT_FALSE(Interdite(13, 5));
        Retirer(autre);
    }
}

TEST_F(Contraintes, ARoomGroupOfTwoTakesTwoOtherCoursesBesideTheCourseItself)
{
    const uint32_t groupe = Ressource(GenreSalle, "LAB", "Laboratoires", 30, 0, 2);
    const uint32_t l1 = Ressource(GenreSalle, "L1", "Labo 1", 15, 0, 1);
    const uint32_t l2 = Ressource(GenreSalle, "L2", "Labo 2", 15, 0, 1);
    // The group is entered among its own contents along with its two rooms. The last argument of
    // Ressource gave it room for 2 courses at once.
    for (uint32_t b : {groupe, l1, l2})
        Contient(groupe, b);
    const uint32_t c = UnCours(300, 1, Annee());
    Relation(groupe, c);

    const uint32_t a = UnCours(301, 1, Annee(), 5);
    Relation(groupe, a);
    Calculer(c);
    EXPECT_TRUE(Interdites(5).EstVide()) << "one other course: a room is left";

    // The group now has a, b and the course examined, which makes three for two rooms, but only in
    // weeks 1 to 20 where b runs. In the other weeks a and the course examined still fit.
    const uint32_t b = UnCours(302, 1, D::Intervalle(1, 20), 5);
    Relation(groupe, b);
    Calculer(c, Annee(), true);
    EXPECT_EQ(Interdites(5), D::Intervalle(1, 20)) << "the second fills the group where it runs";
    EXPECT_EQ(Raisons(5, 3), (1u << RaisonOccupee) | (1u << RaisonSallesDuCours));

    // A course in one of the group's rooms uses the group as well.
    Retirer(b);
    // The room L1 is taken, not the group, yet the result is the same as with b: use of a room
    // counts against the group containing it.
    const uint32_t dansL1 = UnCours(303, 1, D::Intervalle(1, 20), 5);
    Relation(l1, dansL1);
    Calculer(c);
    EXPECT_EQ(Interdites(5), D::Intervalle(1, 20));

    // A course that uses the group twice leaves no room for another.
    const uint32_t deux = UnCours(304, 1, Annee());
    Relation(groupe, deux);
    Relation(groupe, deux);
    Calculer(deux);
    EXPECT_EQ(Interdites(5), Annee());
    EXPECT_TRUE(Interdites(6).EstVide());
}

TEST_F(Contraintes, ASubjectLimitedPerDayForbidsTheDayAndLowersItsNeighbours)
{
    // The last argument is the limit of the subject per day. The other course takes 1 place and
    // the one examined 2, and 1 + 2 = 3 exceeds the limit of 2, so the whole day is closed.
    const uint32_t maths = Matiere(11, "MATHS", 2);
    const struct {
        int32_t jour; // of the course already placed
        std::vector<int32_t> baisses; // days whose places lose 10
    } cas[] = {{1, {0, 2}}, {0, {1}}, {4, {3}}};
    // The days next to the closed one lose 10. Nothing wraps around the week: a course on Monday
    // lowers Tuesday alone, and one on Friday lowers Thursday alone.
    int32_t id = 400;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.jour);
        const uint32_t autre = UnCours(id++, 1, Annee(), k.jour * 10 + 3, 2, maths);
        Relation(Terminale, autre);
        const uint32_t c = UnCours(id++, 2, Annee(), -1, 2, maths);
        Relation(Terminale, c);
        Calculer(c);
        for (int32_t p = 0; p < 50; ++p) {
            const int32_t jour = p / 10;
            // A course of 2 places cannot start at the last rank, which is forbidden by the end of
            // the day whatever the subject rule says.
            if (p % 10 == 9)
                continue; // the end of the day
            const bool baisse = std::find(k.baisses.begin(), k.baisses.end(), jour) != k.baisses.end();
            if (jour == k.jour) {
                EXPECT_EQ(Interdites(p), Annee()) << p;
                continue;
            }
            EXPECT_TRUE(Interdites(p).EstVide()) << p;
            EXPECT_EQ(ValPlaces().Compteur(p, 7), baisse ? -10 : 0) << p;
        }
        Retirer(autre);
    }

    // The weight is the placement's weight 9, times the other course's
    // duration.
    const uint32_t physique = Matiere(12, "PHYS", 3);
    const uint32_t autre = UnCours(490, 2, Annee(), 13, 2, physique);
    Relation(Terminale, autre);
    const uint32_t c = UnCours(491, 1, Annee(), -1, 2, physique);
    Relation(Terminale, c);
    TypeParametresPlacement p;
    // The array counts from 0, so index 8 is weight 9. A neighbouring day gets -7 * 2 = -14, and
    // the day of the other course eight times as much, -112.
    p.Poids.Poids[8] = -7;
    // CalculerValPlaces works on the current course, so the table must be placed on it first.
    ASSERT_TRUE(TableCours().AllerA(c));
    CalculerValPlaces(Annee(), false, false, p, 0, false, false);
    EXPECT_EQ(ValPlaces().Compteur(2, 1), -14);
    EXPECT_EQ(ValPlaces().Compteur(11, 1), -8 * 14) << "the same day, where the course still fits";
    EXPECT_TRUE(Interdites(11).EstVide());
}

TEST_F(Contraintes, MinimumSpacingBetweenTwoCoursesOfATeacher)
{
    // With spacing s and duration d, the starts from 5 - s - d + 1 to 5 + s are forbidden. For s =
    // 1 and d = 2 that is 3 to 6; rank 9 is added by the end of the day, since 2 places do not fit
    // there.
    const struct {
        int32_t espacement, duree;
        std::vector<int32_t> interdits; // places of Monday, the other course at rank 5
    } cas[] = {
        {0, 1, {5}},
        {1, 1, {4, 5, 6}},
        {2, 1, {3, 4, 5, 6, 7}},
        {1, 2, {3, 4, 5, 6, 9}},
    };
    int32_t id = 500;
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << "spacing " << k.espacement << " duration " << k.duree);
        EspacementMinimumProfesseur = k.espacement;
        const uint32_t autre = UnCours(id++, 1, Annee(), 5);
        Relation(Durand, autre);
        const uint32_t c = UnCours(id++, k.duree, Annee());
        Relation(Durand, c);
        Calculer(c, Annee(), true);
        for (int32_t p = 0; p < 10; ++p) {
            const bool attendu = std::find(k.interdits.begin(), k.interdits.end(), p) != k.interdits.end();
            EXPECT_EQ(Interdite(p, 1), attendu) << p;
        }
        // Rank 6 lies just after the other course and does not overlap it, so the spacing has to
        // be among its reasons. Without spacing that rank is open.
        if (k.espacement > 0) {
            EXPECT_TRUE(Raisons(6, 1) & (1u << RaisonEspacement));
        }
        Retirer(autre);
    }
    // Courses at the edges of their day forbid nothing across the day.
    EspacementMinimumProfesseur = 3;
    const uint32_t premier = UnCours(590, 1, Annee(), 10);
    Relation(Durand, premier);
    const uint32_t dernier = UnCours(591, 1, Annee(), 29);
    Relation(Durand, dernier);
    const uint32_t c = UnCours(592, 1, Annee());
    Relation(Durand, c);
    Calculer(c);
    EXPECT_FALSE(Interdite(9, 1));
    EXPECT_FALSE(Interdite(30, 1));
    EXPECT_TRUE(Interdite(13, 1));
    EXPECT_TRUE(Interdite(26, 1));
}

TEST_F(Contraintes, TheLunchBreakKeepsAServiceFree)
{
    // Lunch from rank 4 to rank 7 (exclusive), service of 1 place.
    ActivationDemiPension = true;
    // The end is excluded, so the window is ranks 4, 5 and 6. Courses at 4 and 5 leave rank 6 as
    // the one place for the service, and a course started there would take it.
    DebutDemiPension = 4;
    FinDemiPension = 7;
    DureeServiceDemiPension = 1;
    // One bit per kind of resource: 29 is 1 + 4 + 8 + 16. The class falls under it, but not under
    // 1, which is used further down.
    GenresRessourcesDemiPension = 29;
    const uint32_t a = UnCours(600, 1, D::Intervalle(1, 10), 4);
    const uint32_t b = UnCours(601, 1, D::Intervalle(1, 10), 5);
    Relation(Terminale, a);
    Relation(Terminale, b);
    const uint32_t c = UnCours(602, 1, Annee());
    Relation(Terminale, c);
    // In weeks 1 to 10 the lunch rule alone must forbid rank 6, as neither a nor b covers it. Rank
    // 3 stays open because it lies before the window.
    Calculer(c, Annee(), true);
    EXPECT_TRUE(Interdite(6, 3));
    EXPECT_EQ(Raisons(6, 3), 1u << RaisonDemiPension);
    EXPECT_FALSE(Interdite(3, 3));
    EXPECT_FALSE(Interdite(6, 20)) << "a week without the other courses";
    EXPECT_FALSE(Interdite(16, 3)) << "another day";

    // In weeks 11 to 20 the class has a course at rank 4 and one of two
    // places from rank 5: a start at rank 6 overlaps the second, whose
    // places then count as free, so only the occupation forbids it.
    const uint32_t a2 = UnCours(603, 1, D::Intervalle(11, 20), 4);
    const uint32_t b2 = UnCours(604, 2, D::Intervalle(11, 20), 5);
    Relation(Terminale, a2);
    Relation(Terminale, b2);
    Calculer(c, Annee(), true);
    EXPECT_EQ(Raisons(6, 15), 1u << RaisonOccupee);
    EXPECT_EQ(Raisons(6, 3), 1u << RaisonDemiPension);

    // Kinds outside the lunch kinds and a switched-off break forbid nothing.
    GenresRessourcesDemiPension = 1; // teachers only
    Calculer(c);
    EXPECT_FALSE(Interdite(6, 3));
    // The kinds are put back first, so that the next result can be due only to the break being
    // switched off.
    GenresRessourcesDemiPension = 29;
    ActivationDemiPension = false;
    Calculer(c);
    EXPECT_FALSE(Interdite(6, 3));
}

TEST_F(Contraintes, BankHolidaysForbidTheirDayOfTheGridInTheirWeek)
{
    // Dates count in days from here: week w starts at 7 * (w - 1), and adding 1 gives the Tuesday.
    // So lundi + 7 + 1 is Tuesday of week 2.
    const TDateTime lundi = ParametresBase().PremiereDate; // Monday of week 1
    int32_t id = 1;
    const auto ferie = [&](TDateTime debut, TDateTime fin) {
        TableJourFerie().Initialiser();
        TypeJourFerie& j = JourFerieCourant();
        j.Identifiant = id++;
        j.Debut = debut;
        j.Fin = fin;
        ASSERT_TRUE(XiInserer(TableJourFerie().Handle()));
    };
    ferie(lundi + 7 + 1, lundi + 7 + 1);   // Tuesday of week 2
    ferie(lundi + 14 + 5, lundi + 14 + 5); // Saturday of week 3: not on a 5-day grid
    // This holiday runs over a weekend. On the grid it gives Thursday and Friday of week 5 and
    // Monday of week 6; the Tuesday after it is open again.
    ferie(lundi + 28 + 3, lundi + 28 + 7); // Thursday of week 5 to Monday of week 6
    const uint32_t c = UnCours(700, 1, Annee());
    Relation(Durand, c);

    // Places 10 to 19 are Tuesday. The cases take both ends of the day, its two neighbours, and
    // the same day one week before and after.
    const struct {
        int32_t place, semaine;
        bool interdit;
    } cas[] = {
        {10, 2, true}, {19, 2, true}, {10, 1, false}, {10, 3, false}, {0, 2, false},
        {20, 2, false}, {30, 5, true}, {40, 5, true}, {0, 6, true},  {10, 6, false},
    };
    Calculer(c, Annee(), true);
    for (const auto& k : cas)
        EXPECT_EQ(Interdite(k.place, k.semaine), k.interdit) << k.place << " week " << k.semaine;
    EXPECT_EQ(Raisons(15, 2), 1u << RaisonJourFerie);
    for (int32_t p = 0; p < 50; ++p)
        EXPECT_FALSE(Interdite(p, 3)) << "the Saturday holiday, place " << p;

    // The last argument sets the holidays aside. The same places as before must then all be open.
    Calculer(c, Annee(), false, true);
    for (const auto& k : cas)
        EXPECT_FALSE(Interdite(k.place, k.semaine)) << "ignored: " << k.place;

    // Only the examined weeks are forbidden.
    Calculer(c, D::Intervalle(3, 52));
    EXPECT_FALSE(Interdite(10, 2));
    EXPECT_TRUE(Interdite(30, 5));
}

TEST_F(Contraintes, AvailabilityRecordsOfTheCourseAndOfItsResources)
{
    const uint32_t c = UnCours(800, 2, Annee());
    Relation(TD1, c);
    ModifierRessource(TD1, [](TypeRessource& r) { r.NumeroPartition = 0; });
    Contient(Terminale, TD1);
    // Adds an availability record of the course. Kind 1 forbids its places, kind 0 only makes them
    // cost more. Both ends of the range belong to it.
    const auto dispoCours = [&](int32_t id, uint8_t genre, int32_t de, int32_t a, const D& semaines) {
        TableDisponibiliteCours().Initialiser();
        TypeDisponibiliteCours& r = DisponibiliteCoursCourant();
        r.Identifiant = id;
        r.Genre = genre;
        r.Cours = c;
        r.PremierePlace = de;
        r.DernierePlace = a;
        r.Semaines = semaines;
        ASSERT_TRUE(XiInserer(TableDisponibiliteCours().Handle()));
    };
    // The same for a resource, with the weeks fixed at 1 to 4. Week 5 is thus clear of the records
    // of both sorts.
    const auto indispo = [&](int32_t id, uint32_t ressource, uint8_t genre, int32_t de, int32_t a) {
        TableIndisponibilite().Initialiser();
        TypeIndisponibilite& r = IndisponibiliteCourant();
        r.Identifiant = id;
        r.Genre = genre;
        r.Ressource = ressource;
        r.PremierePlace = de;
        r.DernierePlace = a;
        r.Semaines = D::Intervalle(1, 4);
        ASSERT_TRUE(XiInserer(TableIndisponibilite().Handle()));
    };
    dispoCours(1, 1, 2, 3, D::Intervalle(1, 4)); // blocking, Monday ranks 2-3
    dispoCours(2, 0, 12, 13, D::Intervalle(1, 4)); // soft, Tuesday ranks 2-3
    indispo(3, Terminale, 1, 22, 22);  // the TD's diploma, blocking
    indispo(4, Terminale, 0, 32, 33);  // soft
    // Place 42 would be forbidden if this record counted. The starts 41 and 42 are expected open
    // and at 0, since the TD follows its diploma.
    indispo(5, TD1, 1, 42, 42);        // the TD's own records are not read

    Calculer(c, Annee(), true);
    // The course covers two places, so a start just before a record is touched too. A blocking
    // record on 2 and 3 forbids 1, 2 and 3. A soft record of the course adds 50 for each place
    // covered: start 12 covers 12 and 13 and gets 100, while 11 and 13 touch one place and get 50.
    // For a resource it is 15 a place, hence 30 at 32.
    const struct {
        int32_t place;
        bool interdit;
        int32_t compteur; // week 1
    } cas[] = {
        {0, false, 0},   {1, true, 0},    {2, true, 0},   {3, true, 0},     {4, false, 0},
        {11, false, 50}, {12, false, 100}, {13, false, 50}, {14, false, 0},
        {20, false, 0},  {21, true, 0},   {22, true, 0},  {23, false, 0},
        {31, false, 15}, {32, false, 30}, {33, false, 15}, {41, false, 0},  {42, false, 0},
    };
    for (const auto& k : cas) {
        EXPECT_EQ(Interdite(k.place, 1), k.interdit) << k.place;
        EXPECT_FALSE(Interdite(k.place, 5)) << k.place;
        // The counter is compared only at starts left open; where a start is forbidden, the 0 in
        // the table stands for nothing.
        if (!k.interdit) {
            EXPECT_EQ(ValPlaces().Compteur(k.place, 1), k.compteur) << k.place;
        }
    }
    EXPECT_EQ(Raisons(2, 1), 1u << RaisonDispoCours);
    EXPECT_EQ(Raisons(22, 1), 1u << RaisonDispoRessource);
    EXPECT_EQ(Raisons(12, 1), 1u << RaisonDispoCoursSouple);
    EXPECT_EQ(Raisons(32, 1), 1u << RaisonDispoRessourceSouple);
}

TEST_F(Contraintes, MaximaOfAResourcePerDayAndPerWeek)
{
    // A maximum of 0 sets no limit. The other course takes 2 places on Tuesday, so 2 more make 4:
    // too many for 3 a day, which closes Tuesday but not Wednesday, and too many for 3 a week,
    // which closes both. A maximum of 4 a week is reached but not exceeded.
    const struct {
        int32_t parJour, parSemaine, duree;
        std::vector<int32_t> libres; // of Tuesday and Wednesday, the other course at Tuesday rank 0 for 2 places
    } cas[] = {
        {0, 0, 1, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {3, 0, 1, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}}, // 2 + 1 fits
        {3, 0, 2, {20, 21}},                                  // 2 + 2 does not
        {0, 4, 2, {12, 13, 14, 15, 16, 17, 18, 20, 21}},
        {0, 3, 2, {}},
    };
    int32_t id = 900;
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << k.parJour << "/" << k.parSemaine << " duration " << k.duree);
        ModifierRessource(Durand, [&](TypeRessource& r) {
            r.MaxHeuresJour = k.parJour;
            r.MaxHeuresHebdo = k.parSemaine;
        });
        const uint32_t autre = UnCours(id++, 2, Annee(), 10);
        Relation(Durand, autre);
        const uint32_t c = UnCours(id++, k.duree, Annee());
        Relation(Durand, c);
        Calculer(c, Annee(), true);
        // Place 19 is left out, because a course of 2 places cannot start there and the duration
        // changes from case to case.
        for (int32_t p : {12, 13, 14, 15, 16, 17, 18, 20, 21}) {
            const bool libre = std::find(k.libres.begin(), k.libres.end(), p) != k.libres.end();
            EXPECT_EQ(Interdite(p, 1), !libre) << p;
        }
        if (k.parJour == 3 && k.duree == 2) {
            // Place 14 is well clear of the other course at 10 and 11, so the daily maximum is the
            // single reason.
            EXPECT_EQ(Raisons(14, 1), 1u << RaisonRessourceParJour);
        }
        if (k.parSemaine == 3) {
            EXPECT_EQ(Raisons(25, 1), 1u << RaisonRessourceParSemaine);
        }
        Retirer(autre);
    }
}

TEST_F(Contraintes, TheOtherGroupsOfAPartitionDrawCoursesOfTheSameDurationToTheirPlaces)
{
    TablePartition().Initialiser();
    PartitionCourant().Identifiant = 1;
    // The TDs refer to the partition by this number, 4, and not by the identifier 1.
    PartitionCourant().Numero = 4;
    PartitionCourant().Nom.Affecter("Langues");
    PartitionCourant().Diplome = Terminale;
    ASSERT_TRUE(XiInserer(TablePartition().Handle()));
    const uint32_t td2 = Ressource(GenreTD, "TD2", "TD allemand", 12, 0);
    for (uint32_t td : {uint32_t(TD1), td2})
        ModifierRessource(td, [](TypeRessource& r) { r.NumeroPartition = 4; });
    // Only the course of the same duration draws, with 500 points at its place 7. The one at 23
    // lasts 1 place instead of 2 and gives nothing, and the third has no place to draw to.
    const uint32_t memeDuree = UnCours(1000, 2, Annee(), 7);
    const uint32_t autreDuree = UnCours(1001, 1, Annee(), 23);
    const uint32_t nonPlace = UnCours(1002, 2, Annee());
    for (uint32_t o : {memeDuree, autreDuree, nonPlace})
        Relation(td2, o);
    const uint32_t c = UnCours(1003, 2, Annee());
    Relation(TD1, c);
    Calculer(c);
    EXPECT_EQ(ValPlaces().Compteur(7, 1), 500);
    EXPECT_EQ(ValPlaces().Compteur(23, 1), 0);
    EXPECT_TRUE(Interdites(7).EstVide()) << "another group's course does not occupy this one";

    // A teacher is not drawn.
    const uint32_t p = UnCours(1004, 2, Annee());
    Relation(Durand, p);
    Calculer(p);
    EXPECT_EQ(ValPlaces().Compteur(7, 1), 0);
}

TEST_F(Contraintes, ChildrenOfTheParentExaminedCountOnlyWhenFixed)
{
    // When the weeks are not taken as given, children in states 1 and 5 count and state 2 does
    // not, even with an empty mask. When they are, the mask decides, with one bit per state: 1u <<
    // 1 lets state 1 count and leaves state 5 out.
    const struct {
        uint8_t etat;
        bool semainesTelles;
        uint8_t etatsFixes;
        bool compte;
    } cas[] = {
        {2, false, 0, false},      {1, false, 0, true},        {5, false, 0, true},
        {1, true, 0, false},       {1, true, 1u << 1, true},   {5, true, 1u << 1, false},
    };
    int32_t id = 1100;
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << "state " << int(k.etat) << " as given " << k.semainesTelles);
        const uint32_t parent = UnCours(id++, 1, Annee(), -1, 2, 0, 0);
        const uint32_t enfant = UnCours(id++, 1, D::Intervalle(1, 26), 5, k.etat, 0, 1);
        {
            // The services are needed to make the parent relation and end with this block, before
            // the calculation.
            TServicesFactices local(true);
            ASSERT_TRUE(CreerRelationParenteCours(parent, enfant));
        }
        // Parent and child share the teacher. Without that the child could not forbid anything to
        // the parent, whatever its state.
        Relation(Durand, parent);
        Relation(Durand, enfant, D::Intervalle(1, 26));
        ASSERT_TRUE(TableCours().AllerA(parent));
        CalculerValPlaces(Annee(), false, false, TypeParametresPlacement{}, k.etatsFixes, false, k.semainesTelles);
        EXPECT_EQ(Interdite(5, 3), k.compte);
        Retirer(enfant);
    }

    // Any other placed course of the teacher counts whatever its state.
    const uint32_t parent = UnCours(id++, 1, Annee(), -1, 2, 0, 0);
    Relation(Durand, parent);
    const uint32_t autre = UnCours(id++, 1, Annee(), 5, 2);
    Relation(Durand, autre);
    ASSERT_TRUE(TableCours().AllerA(parent));
    CalculerValPlaces(Annee(), false, false, TypeParametresPlacement{}, 0, false, true);
    EXPECT_TRUE(Interdite(5, 3));
}

TEST_F(Contraintes, DiagnosticsTellWhichCoursesFillARoomGroup)
{
    const uint32_t groupe = Ressource(GenreSalle, "LAB", "Laboratoires", 30, 0, 2);
    Contient(groupe, groupe);
    // The group has room for two, so a and b fill it and the course examined is one too many in
    // all four cases. The reason for state 1 or 5 is added only when both courses are in that
    // state; the mix of 1 and 5 gives the two general reasons alone.
    const struct {
        uint8_t etatA, etatB;
        uint32_t raisons;
    } cas[] = {
        {2, 2, (1u << RaisonOccupee) | (1u << RaisonSallesDuCours)},
        {1, 1, (1u << RaisonOccupee) | (1u << RaisonSallesDuCours) | (1u << RaisonGroupePleinEtat1)},
        {5, 5, (1u << RaisonOccupee) | (1u << RaisonSallesDuCours) | (1u << RaisonGroupePleinEtat5)},
        {1, 5, (1u << RaisonOccupee) | (1u << RaisonSallesDuCours)},
    };
    int32_t id = 1200;
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << int(k.etatA) << "," << int(k.etatB));
        const uint32_t a = UnCours(id++, 1, Annee(), 5, k.etatA);
        const uint32_t b = UnCours(id++, 1, Annee(), 5, k.etatB);
        Relation(groupe, a);
        Relation(groupe, b);
        const uint32_t c = UnCours(id++, 1, Annee());
        Relation(groupe, c);
        Calculer(c, Annee(), true);
        EXPECT_TRUE(Interdite(5, 1));
        EXPECT_EQ(Raisons(5, 1), k.raisons);
        // Both must go before the next case. One left at place 5 would add to the count of the
        // group and mix its state with the new ones.
        Retirer(a);
        Retirer(b);
    }
}
