/*
 * Checks the walks between courses and resources and what rests on them: room counts, the match of
 * groupings with classes, the occupation grid, update marks and overlaps. The code under test
 * mostly works on the current record of the course or resource table, so a test inserts its data,
 * moves the table with AllerA and then calls. A walk hands control to a callback that reads those
 * current records and answers false to go on or true to stop. GroupeDeSallesEnCours is shared with
 * the callbacks and tells them whether the visited resource came as a room group.
 */
#include "model/placement/SupParcours.h"

#include "RelationsTest.h"

#include "model/placement/SupDispo.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupMAJRessource.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;
// Covers weeks 1 to 52, so a relation given this domain is limited by the potential weeks of its
// course alone.
const D AnneeParcours = D::Intervalle(1, 52);

D Semaine(int32_t s) { return D::Intervalle(s, s); }

// The rooms group SCI (3 rooms) holds S101 and S102; the grouping G1 holds
// Terminale, G2 (same composition) Terminale too, G3 Premiere.
class ParcoursTest : public RelationsTest {
protected:
    // The base set-up runs first because the relations below join its resources to g2 and g3,
    // which must exist before they are linked. The service object ends with SetUp, so a test that
    // counts requests builds its own.
    void SetUp() override
    {
        RelationsTest::SetUp();
        g2 = Ressource(GenreRegroupement, "G2", "Groupe 2", 0, 0);
        g3 = Ressource(GenreRegroupement, "G3", "Groupe 3", 0, 0);
        TServicesFactices local(true);
        // The first element spells out its pair type because a nested brace list gives nothing to
        // deduce from; the others are converted to that type.
        for (auto [a, b] : {std::pair{uint32_t(Salles), uint32_t(S101)}, {Salles, S102}, {Groupement, Terminale},
                            {g2, Terminale}, {g3, Premiere}})
            ASSERT_TRUE(CreerRelationRessource(a, b));
    }
    // A course over `potentiel`; its record number.
    static uint32_t UnCours(int32_t id, const D& potentiel = AnneeParcours, uint8_t genre = 2)
    {
        // Relies on Cours leaving the new record current: the fields are changed in CoursCourant()
        // and reach the table through XiModifier. Moving the table in between would change another
        // course.
        const uint32_t n = Cours(id, potentiel);
        CoursCourant().DomainePotentiel = potentiel;
        CoursCourant().GenreCours = genre;
        EXPECT_TRUE(XiModifier(TableCours().Handle()));
        return n;
    }
    // A course placed at `place` for two places over `semaines`.
    static uint32_t CoursPlace(int32_t id, int32_t place, const D& semaines)
    {
        // Writes the course a second time, again through the current record. With Duree 2, a
        // course at place 10 holds places 10 and 11.
        const uint32_t n = UnCours(id, semaines);
        CoursCourant().Place = place;
        CoursCourant().Duree = 2;
        EXPECT_TRUE(XiModifier(TableCours().Handle()));
        return n;
    }
    // A course relation as the server's order brings it; its record number.
    static uint32_t Relation(uint32_t ressource, uint32_t cours, const D& semaines)
    {
        return RelationCours(ressource, cours, semaines);
    }
    // The resources a walk of the current course visits, and whether each
    // came as a room group.
    static std::vector<std::pair<uint32_t, bool>> Ressources(bool chaque, const D& semaines, bool toutes)
    {
        std::vector<std::pair<uint32_t, bool>> v;
        // Answers false at each visit so that the walk runs to its end. The order of the result is
        // therefore the order of the visits, duplicates included.
        ParcourirRessourcesDuCours(
            [&] {
                v.push_back({TableRessource().NumeroCourant(), GroupeDeSallesEnCours});
                // The relation must be current along with its resource, as callbacks may read the
                // weeks of the occurrence being visited.
                EXPECT_EQ(RelationCoursCourant().RessourceRelation, TableRessource().NumeroCourant());
                return false;
            },
            chaque, semaines, toutes);
        return v;
    }
    static std::vector<uint32_t> CoursDe(uint32_t ressource, bool chaque, const D& semaines, bool auMoinsUne,
                                         bool toutes)
    {
        std::vector<uint32_t> v;
        // The walk starts from the current resource, so the position has to be set before it.
        EXPECT_TRUE(TableRessource().AllerA(ressource));
        // The comma expression records the course and then yields false, which keeps the walk
        // going.
        ParcourirCoursDeRessource([&] { return v.push_back(TableCours().NumeroCourant()), false; }, chaque, semaines,
                                  auMoinsUne, toutes);
        return v;
    }
    uint32_t g2 = 0, g3 = 0;
};

using Visites = std::vector<std::pair<uint32_t, bool>>;

} // namespace

TEST_F(ParcoursTest, AGroupUsedTwiceIsVisitedOnceOrForEachOccurrence)
{
    const uint32_t c = UnCours(102);
    // The group is linked first but expected last, which shows that the visits follow the kind of
    // resource and not the order of insertion.
    Relation(Salles, c, AnneeParcours);
    Relation(Durand, c, AnneeParcours);
    Relation(TD1, c, D::Intervalle(1, 26));
    Relation(Salles, c, D::Intervalle(1, 20));
    ASSERT_TRUE(TableCours().AllerA(c));
    // Starts on a resource the course does not use, so that a walk that left its own position
    // behind would be noticed below.
    ASSERT_TRUE(TableRessource().AllerA(Premiere));
    GroupeDeSallesEnCours = false;

    EXPECT_EQ(Ressources(false, {}, true), (Visites{{Durand, false}, {TD1, false}, {Salles, true}}))
        << "kind order, the group once";
    EXPECT_EQ(Ressources(true, {}, true), (Visites{{Durand, false}, {TD1, false}, {Salles, true}, {Salles, true}}));
    // Week 30 drops TD1, linked for weeks 1 to 26, and keeps the group through its first
    // occurrence, which runs over the whole year.
    EXPECT_EQ(Ressources(false, Semaine(30), false), (Visites{{Durand, false}, {Salles, true}}));
    EXPECT_EQ(Ressources(true, Semaine(30), false), (Visites{{Durand, false}, {Salles, true}}))
        << "the second occurrence holds no week 30";
    // With the last argument false the week set acts as a filter, so an empty one matches no
    // relation; with true, as above, the same empty set is ignored.
    EXPECT_TRUE(Ressources(true, {}, false).empty()) << "an empty week set visits nothing";

    EXPECT_FALSE(GroupeDeSallesEnCours) << "restored";
    EXPECT_EQ(TableCours().NumeroCourant(), c);
    EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(Premiere)) << "positions restored";

    // A nested walk leaves its caller's value; a true answer stops the walk.
    int32_t appels = 0;
    // Durand and TD1 answer false, and the first occurrence of the group answers true. That makes
    // three calls, and the second occurrence is not reached.
    EXPECT_TRUE(ParcourirRessourcesDuCours(
        [&] {
            ++appels;
            if (!GroupeDeSallesEnCours)
                return false;
            // The inner walk ends on its own group visit. It must put back true, the value of the
            // outer visit, and not simply clear the flag.
            Ressources(false, {}, true);
            EXPECT_TRUE(GroupeDeSallesEnCours);
            return true;
        },
        true, {}, true));
    EXPECT_EQ(appels, 3);
    // Counts relations and not distinct resources: Durand, TD1 and the group twice.
    EXPECT_EQ(NombreRessourcesDuCours(), 4);

    std::vector<bool> parGenre;
    // This walk gives the callback the group flag as an argument. The group comes once although
    // the course holds it twice.
    ParcourirRessourcesDuCoursParGenre(GenreSalle, [&](bool groupe) { return parGenre.push_back(groupe), false; }, true,
                                       {});
    EXPECT_EQ(parGenre, std::vector<bool>{true});
}

TEST_F(ParcoursTest, TheCoursesOfAGroupUniteTheWeeksOfItsOccurrences)
{
    // Course b may run in weeks 1 to 30 but takes the group in weeks 25 to 40, so only weeks 25 to
    // 30 count for it.
    const uint32_t a = UnCours(102), b = UnCours(204, D::Intervalle(1, 30));
    Relation(Salles, a, D::Intervalle(1, 10));
    Relation(Salles, a, D::Intervalle(11, 20));
    Relation(Salles, b, D::Intervalle(25, 40));
    Relation(Durand, b, AnneeParcours);

    struct Cas {
        const char* quoi;
        bool chaque;
        D semaines;
        bool auMoinsUne, toutes;
        std::vector<uint32_t> attendus;
    };
    // Week 35 lies in b's relation but not in its potential weeks, so b is left out, while week 28
    // lies in both. The last case shows that auMoinsUne accepts a course having some week, even
    // though the set passed is empty.
    const std::vector<Cas> cas = {
        {"all weeks", false, {}, false, true, {a, b}},
        {"each occurrence", true, {}, false, true, {a, a, b}},
        {"week 15: the second occurrence", false, Semaine(15), false, false, {a}},
        {"week 35: outside b's potential weeks", false, Semaine(35), false, false, {}},
        {"week 28", false, Semaine(28), false, false, {b}},
        {"no week", false, {}, false, false, {}},
        {"any week", false, {}, true, false, {a, b}},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        EXPECT_EQ(CoursDe(Salles, k.chaque, k.semaines, k.auMoinsUne, k.toutes), k.attendus);
    }
    EXPECT_EQ(CoursDe(Durand, false, {}, false, true), std::vector<uint32_t>{b});

    // The room's walk goes through its group too.
    std::vector<uint32_t> v;
    // No course is linked to S101 itself here. Both are found through its group, and the current
    // resource must be the room again afterwards.
    ASSERT_TRUE(TableRessource().AllerA(S101));
    ParcourirCoursDeSalleEtGroupe([&] { return v.push_back(TableCours().NumeroCourant()), false; }, false, {}, false,
                                  true);
    EXPECT_EQ(v, (std::vector<uint32_t>{a, b}));
    EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(S101));
}

TEST_F(ParcoursTest, RoomsRequiredByAGroupAreNeverFewerThanItsRooms)
{
    ASSERT_TRUE(TableRessource().AllerA(Salles));
    std::vector<uint32_t> salles;
    ParcourirSallesDuGroupe([&] { return salles.push_back(TableRessource().NumeroCourant()), false; });
    EXPECT_EQ(salles, (std::vector<uint32_t>{S101, S102}));
    // With no course to raise the figure, the number of member rooms is the lower bound.
    EXPECT_EQ(NombreSallesRequisesGroupe(), 2) << "its two rooms, no course";

    // A course takes the group twice over weeks 5..10, and room 101.
    const uint32_t c = UnCours(102);
    Relation(Salles, c, D::Intervalle(1, 10));
    Relation(Salles, c, D::Intervalle(5, 20));
    Relation(S101, c, AnneeParcours);
    ASSERT_TRUE(TableCours().AllerA(c));
    // Adds the member room S101 to the two occurrences of the group, whatever their weeks.
    EXPECT_EQ(NombreSallesDuGroupeDansCours(Salles), 3);
    // Counts the group's own occurrences in one week: two in weeks 5 to 10. Over weeks 11 to 52
    // just the second one remains, up to week 20, which gives 1 below.
    EXPECT_EQ(MaxOccurrencesGroupeDansCours(Salles, AnneeParcours), 2);
    EXPECT_EQ(MaxOccurrencesGroupeDansCours(Salles, D::Intervalle(11, 52)), 1);
    std::array<int32_t, 52> parSemaine{};
    // The array is indexed by week minus one and the return value is its peak. Week 1 has the
    // first occurrence and S101, so 2; week 31 has S101 alone, so 1.
    EXPECT_EQ(OccurrencesSalleDansCours(Salles, AnneeParcours, parSemaine), 3);
    EXPECT_EQ(parSemaine[0], 2);
    EXPECT_EQ(parSemaine[6], 3) << "week 7: both occurrences and room 101";
    EXPECT_EQ(parSemaine[30], 1);
    ASSERT_TRUE(TableRessource().AllerA(Salles));
    // The three rooms needed in week 7 exceed the two members, so the course decides the answer.
    EXPECT_EQ(NombreSallesRequisesGroupe(), 3);
    // Gives 2 and not 3 because room S101, taken by itself, is not an occurrence of the group.
    EXPECT_EQ(MaxOccurrencesDansUnCours(), 2);
}

TEST_F(ParcoursTest, ResourcesAreCountedWithoutThePlaceholder)
{
    EXPECT_EQ(NombreRessources(GenreProfesseur, 0), 1);
    // A resource with empty names stands as the placeholder of its kind; it is a real record but
    // must not change the count.
    Ressource(GenreProfesseur, "", "", 0, 0);
    EXPECT_EQ(NombreRessources(GenreProfesseur, 0), 1) << "the empty teacher is not counted";
    EXPECT_EQ(NombreRessources(GenreSalle, 0), 3);
    EXPECT_EQ(NombreRessources(GenreRegroupement, 9), 0);
    int32_t n = 0;
    // Meant to serve as a walk callback: it adds one to the counter and answers false so that the
    // walk goes on.
    EXPECT_FALSE(CompterAppelParco(n));
    EXPECT_EQ(n, 1);
}

TEST_F(ParcoursTest, AGroupingMustMatchTheClassesOfItsCourse)
{
    // Groupement and g2 both hold Terminale alone, so they are interchangeable; g3 holds Premiere.
    EXPECT_TRUE(MemeComposition(Groupement, g2));
    EXPECT_FALSE(MemeComposition(Groupement, g3));
    ASSERT_TRUE(TableRessource().AllerA(Terminale));
    EXPECT_TRUE(EstMembreDuRegroupement(g2));
    EXPECT_FALSE(EstMembreDuRegroupement(g3));

    struct Lien {
        uint32_t ressource;
        D semaines;
    };
    struct Cas {
        const char* quoi;
        std::vector<Lien> liens;
        uint8_t genre;
        bool attendu;
        std::vector<uint32_t> codes; // sent with apply
        // Left empty when no week change is expected, which skips the byte comparison at the end
        // of the loop.
        std::vector<uint8_t> semaines; // the weeks sent by a week change
        D potentiel = AnneeParcours;
    };
    const D s1 = D::Intervalle(1, 26);
    // Result for the last case. Its potential weeks are 1 to 26 and the class has 1 to 20, so the
    // grouping loses 21 to 26 and keeps 27 to 52, which are not compared.
    const D hors = D::Intervalle(1, 20) + D::Intervalle(27, 52);
    // Two groupings are both removed even though one of them matches the class. A composition
    // mismatch also removes the grouping, whereas a matching one with too many weeks is cut back
    // to those of the class. Genre 0 is left alone even with the wrong grouping.
    const std::vector<Cas> cas = {
        {"no grouping", {{Terminale, AnneeParcours}}, 2, false, {}, {}},
        {"two groupings", {{Groupement, AnneeParcours}, {g3, AnneeParcours}, {Terminale, AnneeParcours}}, 2, true,
         {CM_RETIRER_RESSOURCE_DU_COURS, CM_RETIRER_RESSOURCE_DU_COURS}, {}},
        {"a grouping without class", {{Groupement, AnneeParcours}, {Durand, AnneeParcours}}, 2, true, {CM_RETIRER_RESSOURCE_DU_COURS}, {}},
        {"another composition", {{g3, AnneeParcours}, {Terminale, AnneeParcours}}, 2, true, {CM_RETIRER_RESSOURCE_DU_COURS}, {}},
        {"no grouping of these classes", {{Groupement, AnneeParcours}, {Terminale, AnneeParcours}, {Premiere, AnneeParcours}}, 2, true,
         {CM_RETIRER_RESSOURCE_DU_COURS}, {}},
        {"the same composition", {{g2, AnneeParcours}, {Terminale, AnneeParcours}}, 2, false, {}, {}},
        {"the grouping's weeks beyond its classes'", {{Groupement, AnneeParcours}, {Terminale, s1}}, 2, true,
         {CM_MODIFIER_DOMAINE_RELATION_COURS}, std::vector<uint8_t>(s1.octets, s1.octets + 7)},
        {"the grouping within its classes' weeks", {{Groupement, s1}, {Terminale, AnneeParcours}}, 2, false, {}, {}},
        {"a parent", {{g3, AnneeParcours}, {Terminale, AnneeParcours}}, 0, false, {}, {}},
        {"weeks outside the potential ones are not compared", {{Groupement, AnneeParcours}, {Terminale, s1}}, 2, false, {}, {},
         s1},
        {"weeks outside the potential ones are kept", {{Groupement, AnneeParcours}, {Terminale, D::Intervalle(1, 20)}}, 2, true,
         {CM_MODIFIER_DOMAINE_RELATION_COURS}, std::vector<uint8_t>(hors.octets, hors.octets + 7), s1},
    };
    int32_t id = 1000;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        const uint32_t c = UnCours(id += 102, k.potentiel, k.genre);
        for (const Lien& l : k.liens)
            Relation(l.ressource, c, l.semaines);
        ASSERT_TRUE(TableCours().AllerA(c));
        // Built after the course and its relations, so the recorded requests come from the check
        // alone.
        TServicesFactices s;
        // Without apply the verdict is the same but nothing is sent; the empty request list must
        // be tested before the applying call fills it.
        EXPECT_EQ(VerifierRegroupementCours(false), k.attendu);
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_EQ(VerifierRegroupementCours(true), k.attendu);
        std::vector<uint32_t> codes;
        for (const auto& r : s.Requetes)
            codes.push_back(r.Code);
        EXPECT_EQ(codes, k.codes);
        if (!k.semaines.empty() && !s.Requetes.empty()) {
            EXPECT_EQ(s.Requetes.back().Donnees, k.semaines);
        }
    }
}

TEST_F(ParcoursTest, ThreeCoursesInAGroupOfThreeRoomsAtOnePlaceMakeAFullWeek)
{
    // The assertions below read places up to index 12.
    ASSERT_GE(NbPlaces, 13u);
    // Three courses take the group at places 10-11 in week 5, a fourth in week 6.
    for (int32_t id : {102, 204, 306})
        Relation(Salles, CoursPlace(id, 10, D::Intervalle(5, 5)), AnneeParcours);
    const uint32_t seul = CoursPlace(408, 10, D::Intervalle(6, 6));
    Relation(Salles, seul, AnneeParcours);
    Relation(Durand, seul, AnneeParcours);
    // The group is unavailable at places 0-1 every week, at 4-5 in weeks
    // 1..10, and of the second kind at 8 every week.
    for (auto [genre, premiere, derniere, semaines] : {std::tuple{GenreIndisponibilite, 0, 1, AnneeParcours},
                                                       {GenreIndisponibilite, 4, 5, D::Intervalle(1, 10)},
                                                       {GenreSecondaire, 8, 8, AnneeParcours}}) {
        // The same current record is filled on each pass, so it is cleared first to keep values of
        // the previous range out.
        TypeIndisponibilite& i = IndisponibiliteCourant();
        i = {};
        i.Genre = genre;
        i.Ressource = Salles;
        i.PremierePlace = premiere;
        i.DernierePlace = derniere;
        i.Semaines = semaines;
        ASSERT_TRUE(XiInserer(TableIndisponibilite().Handle()));
    }

    ASSERT_TRUE(TableRessource().AllerA(Salles));
    RemplirGrilleDispoRessource(true, AnneeParcours);
    const TGrilleSemaines& g = *GrilleDispo();
    // Week 5 has three courses for a group of three rooms, so it is full; week 6 has one.
    EXPECT_EQ(g.SemainesPleines, Semaine(5));
    // The first index is the week and the second the place; row 0 is the summary over the weeks.
    // For the group, a word holds the number of courses there.
    EXPECT_EQ(g.Places[5][10], 3u);
    EXPECT_EQ(g.Places[5][11], 3u);
    EXPECT_EQ(g.Places[5][12], 0u);
    EXPECT_EQ(g.Places[6][10], 1u);
    EXPECT_EQ(g.Places[0][10], 3u) << "the summary keeps the highest count";
    EXPECT_EQ(g.Places[7][1], CoderPlace(true, true, false, false, 0));
    EXPECT_EQ(g.Places[7][4], CoderPlace(true, false, false, false, 0)) << "weeks 1..10 only";
    EXPECT_EQ(g.Places[11][4], 0u);
    struct Cas {
        int32_t place;
        bool indisponible, toutes, secondaire, secondaireToutes;
    };
    for (const Cas& k : {Cas{0, true, true, false, false}, {4, true, false, false, false}, {8, false, false, true, true}}) {
        SCOPED_TRACE(k.place);
        TypePlaceDecodee resume;
        // In the summary, the "all weeks" flags tell a range covering the whole grid from one
        // covering part of it: places 0 and 8 have theirs set, place 4 does not.
        DecoderPlace(g.Places[0][static_cast<std::size_t>(k.place)], resume);
        EXPECT_EQ(resume.Indisponible, k.indisponible);
        EXPECT_EQ(resume.ToutesSemaines, k.toutes);
        EXPECT_EQ(resume.Secondaire, k.secondaire);
        EXPECT_EQ(resume.SecondaireToutesSemaines, k.secondaireToutes);
        EXPECT_EQ(resume.Valeur, 0u);
    }

    // Over weeks 1..10 the second range covers every week of the grid.
    RemplirGrilleDispoRessource(true, D::Intervalle(1, 10));
    EXPECT_EQ(GrilleDispo()->SemainesPleines, Semaine(5));
    // The range of weeks 1 to 10 now covers all the grid's weeks, 6 to 10, so place 4 gains the
    // "all weeks" flag it lacked over the year. Week 5 leaves the grid and with it the full week.
    RemplirGrilleDispoRessource(true, D::Intervalle(6, 10));
    EXPECT_TRUE(GrilleDispo()->SemainesPleines.EstVide());
    EXPECT_EQ(GrilleDispo()->Places[7][4], CoderPlace(true, true, false, false, 0));
    EXPECT_EQ(GrilleDispo()->Places[5][10], 0u) << "outside the grid's weeks";

    // A teacher's words hold the course's record number.
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    RemplirGrilleDispoRessource(true, AnneeParcours);
    // Place 11 is the second place of the course that starts at 10, so the number is repeated over
    // its whole length.
    EXPECT_EQ(GrilleDispo()->Places[6][11], seul);
    EXPECT_TRUE(GrilleDispo()->SemainesPleines.EstVide());

    // The group keeps two rooms but is used three times at once.
    ASSERT_TRUE(TableRessource().AllerA(Salles));
    // The peak comes from week 5; with week 6 alone, the single course there gives 1.
    EXPECT_EQ(OccupationMaxPlaces(AnneeParcours), 3);
    EXPECT_EQ(OccupationMaxPlaces(Semaine(6)), 1);
    EXPECT_EQ(NombreSallesRequisesGroupe(), 3);
    // Comes last because g refers to the grid, which must not be read once released.
    LibererGrilleDispo();
}

TEST_F(ParcoursTest, AWalkMarksARoomAndItsGroupForTheirOccupationValues)
{
    const uint32_t c = UnCours(102);
    Relation(S101, c, AnneeParcours);
    Relation(Durand, c, AnneeParcours);
    // Starts from an empty set, so that the marks of the relations just created do not mix with
    // those of the walk.
    ReinitialiserMiseAJour();
    ASSERT_TRUE(TableCours().AllerA(c));
    // The marking function is passed directly as the callback. Reaching S101 also marks its group,
    // which the course does not use itself.
    ParcourirRessourcesDuCours(AjouterRessourceEtGroupeDeSalles, false, {}, true);
    const TypeEnsembleTrie& e = MiseAJourRessource().Ensemble;
    std::vector<uint32_t> marques(e.Valeurs, e.Valeurs + e.Nombre);
    EXPECT_EQ(marques, (std::vector<uint32_t>{Salles, S101, Durand}));
    ViderMiseAJour();
}

TEST_F(ParcoursTest, CoursesOfAResourceOverlapWhenTheyShareAWeekAtAPlace)
{
    struct Cas {
        const char* quoi;
        int32_t placeB;
        D semainesB;
        uint8_t genreB;
        bool attendu;
    };
    // Course a holds places 10 and 11 in weeks 1 to 6. From place 11, b shares place 11 with it,
    // and weeks 5 and 6 when its own are 5 to 6; from place 12 they share no place.
    const std::vector<Cas> cas = {
        {"same place, same week", 11, D::Intervalle(5, 6), 2, true},
        {"same place, other weeks", 11, D::Intervalle(7, 52), 2, false},
        {"other places", 12, D::Intervalle(5, 6), 2, false},
        {"a parent is not counted", 11, D::Intervalle(5, 6), 0, false},
    };
    int32_t id = 1000;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        const uint32_t a = CoursPlace(id += 102, 10, D::Intervalle(1, 6));
        const uint32_t b = CoursPlace(id += 102, k.placeB, k.semainesB);
        ASSERT_TRUE(TableCours().AllerA(b));
        // UnCours gives genre 2, so the genre of the case is written afterwards, on b made current
        // again.
        CoursCourant().GenreCours = k.genreB;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        // A new teacher for each case keeps the courses of earlier cases out of the result.
        const uint32_t r = Ressource(GenreProfesseur, "P" + std::to_string(id), "P", 0, 0);
        Relation(r, a, AnneeParcours);
        Relation(r, b, AnneeParcours);
        ASSERT_TRUE(TableRessource().AllerA(r));
        EXPECT_EQ(CoursSeChevauchent(), k.attendu);
    }
    // One course taking a group twice in the same weeks does not overlap itself.
    const uint32_t c = CoursPlace(id += 102, 10, AnneeParcours);
    // Both relations lead to the same course at the same places, so a comparison of occurrences
    // instead of courses would report a false overlap.
    Relation(Salles, c, AnneeParcours);
    Relation(Salles, c, AnneeParcours);
    ASSERT_TRUE(TableRessource().AllerA(Salles));
    EXPECT_FALSE(CoursSeChevauchent());
}
