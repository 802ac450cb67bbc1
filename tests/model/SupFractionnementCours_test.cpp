// Lesson modes and the splitting of a course: which modes a course may
// take, the checks made before anything is sent, the request blocks, and
// the split made locally in exclusive mode.
#include "model/placement/SupFractionnementCours.h"

#include "BaseModeleEssai.h"
#include "HarnaisTable.h"

#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRessource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace {

using D = TypeDomaineHebdomadaire;

// The default is a simple, placed course with fixed place and fixed lessons, 10 of them over weeks
// 1..10. Cases state only what departs from it, in declaration order.
struct Cours {
    uint8_t genre = 2, etat = 1;
    D domaine = D::Intervalle(1, 10), potentiel = D::Intervalle(1, 10);
    int32_t semaines = 10;
    uint8_t mobile = 0, placeVariable = 0;
};

class FractionnementCours : public BaseModeleEssai {
protected:
    // A course of identifier 102 x its record number; its record number.
    static uint32_t UnCours(const Cours& k) { return CoursDecrit(k); }
    // The operations under test take no course argument and act on the current one, so a test
    // moves here before calling them. A failed ASSERT ends this helper but not the test.
    static void Aller(uint32_t n) { ASSERT_TRUE(TableCours().AllerA(n)); }
    // Reads the record from the table into a local copy, leaving the current-record buffer alone.
    // Comparing two images byte by byte shows a change in any field.
    static std::vector<uint8_t> Image(uint32_t n)
    {
        TypeCours c{};
        XiLire(TableCours().Handle(), n, &c);
        std::vector<uint8_t> v(sizeof c);
        std::memcpy(v.data(), &c, sizeof c);
        return v;
    }
};

// The seven bytes a week set takes in a request block. Week w is bit w % 8 of byte w / 8, so weeks
// 3..6 give 0x78 in the first byte.
std::vector<uint8_t> SemainesFractionnementCours(const D& d)
{
    return std::vector<uint8_t>(d.octets, d.octets + 7);
}

} // namespace

TEST_F(FractionnementCours, LessonPlacementsOfTheServiceMapToAVariablePlaceAndALessonMode)
{
    // Five valid pairs: a fixed place goes with modes 0 and 1, a variable one with modes 0, 1 and
    // 2. The table is used in both directions, from ordinal to pair and back.
    const struct {
        uint32_t ordinal;
        bool variable;
        uint8_t mode;
    } cas[] = {{0, false, 0}, {1, false, 1}, {2, true, 0}, {3, true, 1}, {4, true, 2}};
    for (const auto& k : cas) {
        SCOPED_TRACE(k.ordinal);
        // The outputs start with values that are wrong for the case, so a function that returned
        // true without writing them would be caught.
        bool variable = !k.variable;
        uint8_t mode = 9;
        ASSERT_TRUE(ModeDuPlacementSeances(k.ordinal, variable, mode));
        EXPECT_EQ(variable, k.variable);
        EXPECT_EQ(mode, k.mode);
        EXPECT_EQ(OrdinalPlacementSeances(k.variable, k.mode), static_cast<int32_t>(k.ordinal));
    }
    bool variable = false;
    uint8_t mode = 0;
    // Ordinals stop at 4, and the first one beyond is refused instead of being mapped to a nearby
    // mode.
    EXPECT_FALSE(ModeDuPlacementSeances(5, variable, mode));
    EXPECT_EQ(OrdinalPlacementSeances(false, 2), -1) << "cumulable lessons need a variable place";

    // On the record, cumulable lessons are PlaceVariable 2. The two readers split that single
    // field into a variable place and mode 2.
    Aller(UnCours({.mobile = 1, .placeVariable = 2}));
    EXPECT_TRUE(PlaceVariableCours());
    EXPECT_EQ(ModeSeancesCours(), 2);
}

TEST_F(FractionnementCours, AllowedLessonModes)
{
    const D dix = D::Intervalle(1, 10), douze = D::Intervalle(1, 12), huit = D::Intervalle(1, 8);
    const struct {
        const char* nom;
        Cours cours;
        // One bit for each mode: bit 0 for fixed lessons, bit 1 for mobile, bit 2 for cumulable.
        // The mode the course already has is absent from each result here, so 0b110 offers mobile
        // and cumulable to a course with fixed lessons.
        uint8_t modes;
    } cas[] = {
        {"fixed place, fixed lessons", {}, 0b010},
        {"variable place, fixed lessons", {.placeVariable = 1}, 0b110},
        {"fixed place, mobile lessons over as many weeks as lessons", {.mobile = 1}, 0b001},
        {"mobile over more weeks than lessons: no fixed lessons",
         {.etat = 3, .domaine = {}, .potentiel = douze, .mobile = 1, .placeVariable = 1},
         0b100},
        {"cumulable over enough weeks", {.potentiel = dix, .mobile = 1, .placeVariable = 2}, 0b011},
        {"cumulable over more weeks than lessons", {.potentiel = douze, .mobile = 1, .placeVariable = 2}, 0b010},
        {"cumulable over too few weeks: none", {.domaine = huit, .potentiel = huit, .mobile = 1, .placeVariable = 2},
         0b000},
    };
    // With 10 lessons in every case, the potential decides: 10 weeks allow fixed lessons, 12 weeks
    // do not fix which ones are used, and 8 weeks cannot hold them all, so a cumulable course can
    // leave its mode only when there are enough.
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        Aller(UnCours(k.cours));
        EXPECT_EQ(ModesSeancesPossibles(), k.modes);
    }
}

TEST_F(FractionnementCours, AParentsChildrenDecideItsModes)
{
    // A cumulable parent whose two placed children share week 5: no mode.
    const uint32_t cumulable = UnCours({.genre = 0, .mobile = 1, .placeVariable = 2});
    Lier(cumulable, UnCours({.genre = 1, .domaine = D::Intervalle(1, 5), .semaines = 5, .mobile = 1,
                              .placeVariable = 2}));
    // Weeks 5..9 against the sibling's 1..5: the single common week 5 is enough to block the
    // parent, since only cumulable lessons may share a week.
    const uint32_t second = UnCours({.genre = 1, .domaine = D::Intervalle(5, 9), .semaines = 5, .mobile = 1,
                                     .placeVariable = 2});
    Lier(cumulable, second);
    Aller(cumulable);
    EXPECT_EQ(ModesSeancesPossibles(), 0);
    EXPECT_FALSE(PlacementSeancesPossible(true, 1));
    // The placement the parent already has is accepted, although ModesSeancesPossibles offers no
    // mode to change to.
    EXPECT_TRUE(PlacementSeancesPossible(true, 2));
    // Once they no longer share a week, fixed and mobile lessons come back.
    Aller(second);
    // Moving from 5..9 to 6..10 ends the overlap and keeps five weeks, so the two children cover
    // the parent's ten weeks exactly.
    CoursCourant().Domaine = D::Intervalle(6, 10);
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    Aller(cumulable);
    EXPECT_EQ(ModesSeancesPossibles(), 0b011);
    EXPECT_TRUE(PlacementSeancesPossible(true, 1));

    // An unplaced mobile parent with two unplaced children cannot take
    // fixed lessons; a parent keeps its variable place.
    const uint32_t mobile = UnCours({.genre = 0, .etat = 3, .mobile = 1, .placeVariable = 1});
    for (int i = 0; i < 2; ++i)
        Lier(mobile, UnCours({.genre = 1, .etat = 3, .semaines = 5, .mobile = 1, .placeVariable = 1}));
    Aller(mobile);
    // Only cumulable lessons remain: mobile is the mode it already has, and fixed lessons would
    // need its unplaced children to have their weeks.
    EXPECT_EQ(ModesSeancesPossibles(), 0b100);
    EXPECT_FALSE(PlacementSeancesPossible(false, 0)) << "mcPlaceFixe for a parent";
    EXPECT_FALSE(PlacementSeancesPossible(false, 2));
    Aller(UnCours({.placeVariable = 1}));
    EXPECT_TRUE(PlacementSeancesPossible(false, 0)) << "a simple course may lose its variable place";
}

TEST_F(FractionnementCours, ChangesGoToTheServerWithTheCourseIdentifierAndTheirBlock)
{
    const uint32_t cours = UnCours({});
    const int32_t id = static_cast<int32_t>(cours) * TailleReseauCours;
    TServicesFactices services(false);
    // Answers are queued in the order of the calls below: three empty ones for the changes, then
    // eight bytes holding the identifiers of the two courses made by the split.
    services.Reponses.push_back({});
    services.Reponses.push_back({});
    services.Reponses.push_back({});
    services.Reponses.push_back({true, Entier32(7 * 102) + Entier32(8 * 102), {}});
    Aller(cours);
    EXPECT_TRUE(ModifierPlaceVariableCours(true));
    EXPECT_TRUE(ModifierMobiliteCours(1));
    EXPECT_TRUE(ModifierPlacementSeances(true, 1));
    TypeResultatFractionnement paire;
    // Weeks 3..6 and 30 asked: week 30 is not one of the course's.
    D semaines = D::Intervalle(3, 6);
    // Added to show the cut: the request must carry weeks 3..6 alone, as the course runs over
    // 1..10.
    semaines.Inclure(30);
    // The count given is 2, but the course is fixed, so the block below carries 4, the number of
    // weeks left after the cut.
    EXPECT_TRUE(FractionnerCours(semaines, 2, D::Intervalle(40, 41), paire));
    EXPECT_EQ(paire.Cours, 7 * 102);
    EXPECT_EQ(paire.Second, 8 * 102);

    // The small blocks hold the new values, one byte each. The split block is 20 bytes: seven for
    // the weeks separated (0x78 is weeks 3..6), a zero, the count 4 as a little-endian 32-bit
    // integer, seven for the second week set, and a zero. Its answer is 8 bytes, two 32-bit
    // identifiers.
    const struct {
        uint32_t code;
        std::vector<uint8_t> donnees;
        uint32_t reponse;
    } attendues[] = {
        {0x80190207u, Octets({1}), 0},
        {0x80190214u, Octets({1}), 0},
        {0x8019021Bu, Octets({1, 1}), 0},
        {0x80190402u,
         Octets({0x78, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}) + SemainesFractionnementCours(D::Intervalle(40, 41)) +
             Octets({0}),
         8},
    };
    // Checked with ASSERT because the loop below indexes the captured requests by the same
    // positions.
    ASSERT_EQ(services.Requetes.size(), std::size(attendues));
    for (std::size_t i = 0; i < std::size(attendues); ++i) {
        SCOPED_TRACE(i);
        const TRequeteCapturee& r = services.Requetes[i];
        EXPECT_EQ(r.Code, attendues[i].code);
        EXPECT_EQ(r.TraitementCourant, attendues[i].code);
        EXPECT_EQ(r.Parametre, id);
        EXPECT_EQ(r.Donnees, attendues[i].donnees);
        EXPECT_EQ(r.TailleReponse, attendues[i].reponse);
    }
    // Whatever the calls put on the services' stack has to be taken off again by the time they
    // return.
    EXPECT_TRUE(services.Pile.empty());
}

TEST_F(FractionnementCours, RefusedChangesSendNothing)
{
    const uint32_t parent = UnCours({.genre = 0, .placeVariable = 1});
    const uint32_t fils = UnCours({.genre = 1, .placeVariable = 1});
    Lier(parent, fils);
    const uint32_t simple = UnCours({});
    TServicesFactices services(false);
    // Each operation is kept as a function and run only after the move to its course, because it
    // acts on whichever course is current at that time.
    const struct {
        const char* nom;
        uint32_t cours;
        std::function<bool()> operation;
    } cas[] = {
        {"a child's variable place", fils, [] { return ModifierPlaceVariableCours(false); }},
        {"a child's mobility", fils, [] { return ModifierMobiliteCours(1); }},
        {"a child's placement", fils, [] { return ModifierPlacementSeances(true, 1); }},
        {"an unchanged variable place", simple, [] { return ModifierPlaceVariableCours(false); }},
        {"the course's own mode", simple, [] { return ModifierMobiliteCours(0); }},
        {"a mode out of range", simple, [] { return ModifierMobiliteCours(3); }},
        {"the course's own placement", simple, [] { return ModifierPlacementSeances(false, 0); }},
        {"mcPlaceFixe for a parent", parent, [] { return ModifierPlacementSeances(false, 0); }},
        {"cumulable lessons without variable place", simple, [] { return ModifierPlacementSeances(false, 2); }},
        {"a split over weeks the course does not have", simple,
         [] {
             TypeResultatFractionnement p;
             return FractionnerCours(D::Intervalle(20, 30), 2, {}, p);
         }},
        {"a split of every week", simple,
         [] {
             TypeResultatFractionnement p;
             return FractionnerCours(D::Intervalle(1, 10), 5, {}, p);
         }},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        Aller(k.cours);
        EXPECT_FALSE(k.operation());
    }
    // One check after the loop covers all the cases: a request sent by any of them would still be
    // in the list.
    EXPECT_TRUE(services.Requetes.empty());

    // Without the right to modify courses.
    BaseUtilisateurs().CodeUtilisateurConnecte = "NUL";
    // Confirms that the right is really missing before the refusal is tested. The same change on
    // an identical course is accepted in the test above, so the right alone makes the difference.
    ASSERT_FALSE(DroitModifierCours());
    Aller(simple);
    EXPECT_FALSE(ModifierPlacementSeances(true, 1));
    EXPECT_TRUE(services.Requetes.empty());
}

TEST_F(FractionnementCours, InExclusiveModeASplitIsMadeLocally)
{
    const uint32_t cours = UnCours({});
    // Taken before the first attempt, so the refused split can be shown to leave the record
    // unchanged byte for byte.
    const auto avant = Image(cours);
    TServicesFactices services(true);
    Aller(cours);
    TypeResultatFractionnement paire;
    // (The changes of variable place and lesson mode made locally:
    // tests/model/PlacementCoursSuite_test.cpp.)
    // A split that is not possible over weeks of the course: the course
    // itself is the first of the pair.
    EXPECT_FALSE(FractionnerCours(D::Intervalle(1, 10), 10, {}, paire));
    EXPECT_EQ(paire.Cours, static_cast<int32_t>(cours));
    EXPECT_TRUE(services.Marques.empty());
    EXPECT_EQ(Image(cours), avant);
    EXPECT_EQ(TableCours().Nombre(), 1u);
    // A possible one makes the course a parent of two children locally.
    Aller(cours);
    // Four weeks out of ten are separated. The table goes from one record to three, and the first
    // of the pair is one of the new children, not the original course.
    EXPECT_TRUE(FractionnerCours(D::Intervalle(3, 6), 4, {}, paire));
    EXPECT_NE(paire.Cours, 0);
    EXPECT_NE(paire.Cours, static_cast<int32_t>(cours));
    EXPECT_EQ(TableCours().Nombre(), 3u);
    EXPECT_TRUE(services.Requetes.empty());
}

TEST_F(FractionnementCours, WhenACourseMayBeSplit)
{
    const D tout = D::Intervalle(1, 10);
    // The count must be above zero and below the course's lessons, and the weeks must meet the
    // course's weeks without covering them. Which weeks are meant depends on the course: an
    // unplaced mobile one is judged on its potential, so 15..18 is fine within 1..20, while a
    // placed one is judged on its domain 1..4 and the same weeks are refused. Cumulable lessons
    // can be split by count alone.
    const struct {
        const char* nom;
        Cours cours;
        D semaines;
        int32_t nombre;
        bool possible;
    } cas[] = {
        {"4 of 10 weeks", {}, D::Intervalle(3, 6), 4, true},
        {"as many weeks as the course has", {}, D::Intervalle(3, 6), 10, false},
        {"no week", {}, D::Intervalle(3, 6), 0, false},
        {"a negative count", {}, D::Intervalle(3, 6), -2, false},
        {"no weeks given", {}, {}, 2, false},
        {"weeks the course does not have", {}, D::Intervalle(20, 25), 2, false},
        {"every week of the course", {}, tout, 5, false},
        {"an unplaced mobile course: its potential weeks",
         {.etat = 3, .domaine = {}, .potentiel = D::Intervalle(1, 20), .mobile = 1}, D::Intervalle(15, 18), 4, true},
        {"a placed mobile course: its weeks",
         {.domaine = D::Intervalle(1, 4), .potentiel = D::Intervalle(1, 20), .semaines = 4, .mobile = 1},
         D::Intervalle(15, 18), 2, false},
        {"cumulable lessons, no weeks given", {.mobile = 1, .placeVariable = 2}, {}, 3, true},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        Aller(UnCours(k.cours));
        EXPECT_EQ(FractionnementPossible(k.semaines, k.nombre), k.possible);
    }
}

TEST_F(FractionnementCours, TheWeeksSeparatedAreCutToTheCoursesWeeks)
{
    TServicesFactices services(false);
    // separees and envoye are what must reach the server. For the fixed course, 8..14 cut to 1..10
    // gives 8..10 and the count becomes 3 whatever was asked. A mobile course keeps its count up
    // to the number of weeks left: 2 stays 2 out of the six weeks 15..20, while 5 drops to 2 for
    // weeks 19..20.
    const struct {
        const char* nom;
        Cours cours;
        D semaines;
        int32_t nombre;
        D separees;
        int32_t envoye;
    } cas[] = {
        {"a fixed course: its potential weeks, their number", {}, D::Intervalle(8, 14), 1, D::Intervalle(8, 10), 3},
        {"an unplaced mobile course: the number given",
         {.etat = 3, .domaine = {}, .potentiel = D::Intervalle(1, 20), .mobile = 1}, D::Intervalle(15, 30), 2,
         D::Intervalle(15, 20), 2},
        {"an unplaced mobile course: no more than the weeks",
         {.etat = 3, .domaine = {}, .potentiel = D::Intervalle(1, 20), .mobile = 1}, D::Intervalle(19, 30), 5,
         D::Intervalle(19, 20), 2},
        {"a placed mobile course: its weeks",
         {.domaine = D::Intervalle(1, 6), .potentiel = D::Intervalle(1, 20), .semaines = 6, .mobile = 1},
         D::Intervalle(5, 15), 9, D::Intervalle(5, 6), 2},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        // Emptied for each case, so that exactly one request is expected and it is always at index
        // 0.
        services.Requetes.clear();
        Aller(UnCours(k.cours));
        TypeResultatFractionnement p;
        EXPECT_TRUE(FractionnerCours(k.semaines, k.nombre, {}, p));
        ASSERT_EQ(services.Requetes.size(), 1u);
        // The same 20-byte layout as a full split request, here with an empty second week set.
        EXPECT_EQ(services.Requetes[0].Donnees, SemainesFractionnementCours(k.separees) + Octets({0}) +
                                                    Entier32(k.envoye) + SemainesFractionnementCours({}) + Octets({0}));
    }
}

// A fixed child split locally keeps the weeks separated; each of its
// relations is cut to them, and one with none of them left goes.
TEST_F(FractionnementCours, AChildSplitLocallyLosesTheRelationsOfTheWeeksItGivesAway)
{
    TServicesFactices services(true);
    // Adds a teacher and returns its record number. The identifier and creation number are worked
    // out from the number of records before insertion, hence the + 1.
    const auto ressource = [](const char* code) {
        TTableModele& t = TableRessource();
        t.Initialiser();
        TypeRessource& r = RessourceCourant();
        r.Identifiant = static_cast<int32_t>(t.Nombre() + 1) * TailleReseauRessource;
        r.Genre = GenreProfesseur;
        r.Code.Affecter(code);
        r.NumeroCreation = t.Nombre() + 1;
        EXPECT_TRUE(XiInserer(t.Handle()));
        return t.NumeroCourant();
    };
    const uint32_t toutes = ressource("TOU"), apres = ressource("APR"), dedans = ressource("DED");
    const uint32_t parent = UnCours({.genre = 0});
    const uint32_t fils = UnCours({.genre = 1});
    Lier(parent, fils);
    int32_t id = 0;
    // Three relations against the weeks 3..6 to be separated: one covers them and more, one
    // (7..10) lies wholly outside, and one (3..4) lies inside. They must be cut, removed and left
    // as they are, in that order.
    for (const auto& [r, w] : {std::pair{toutes, D::Intervalle(1, 10)}, std::pair{apres, D::Intervalle(7, 10)},
                               std::pair{dedans, D::Intervalle(3, 4)}}) {
        InitialiserRelationCours();
        TypeRelationCours& rel = RelationCoursCourant();
        // A running identifier, one network record size further each time, keeps the three
        // relations distinct.
        rel.IdentifiantRelation = id += TailleReseauRelationCours;
        rel.RessourceRelation = r;
        rel.CoursRelation = fils;
        rel.GenreRessourceRelation = GenreProfesseur;
        rel.SemainesRelation = w;
        ASSERT_TRUE(XiInserer(TableRelationCours().Handle()));
    }

    Aller(fils);
    TypeResultatFractionnement paire;
    ASSERT_TRUE(FractionnerCours(D::Intervalle(3, 6), 4, {}, paire));
    // A child that is split stays a child and is itself the first of the pair, whereas a simple
    // course becomes the parent of two new ones.
    ASSERT_EQ(paire.Cours, static_cast<int32_t>(fils));
    std::map<uint32_t, D> semaines;
    // Returning false makes the walk go on to the next relation, so the map collects all that
    // remain, keyed by resource.
    ParcourirRelationsDuCours(fils, [&] {
        semaines[RelationCoursCourant().RessourceRelation] = RelationCoursCourant().SemainesRelation;
        return false;
    });
    // 1..10 is cut to 3..6 and 3..4 is unchanged. The resource of weeks 7..10 has no entry,
    // because its relation to this child was removed and not left with an empty week set.
    EXPECT_EQ(semaines, (std::map<uint32_t, D>{{toutes, D::Intervalle(3, 6)}, {dedans, D::Intervalle(3, 4)}}));
    // No relation of the family is left without a week.
    ASSERT_EQ(TableCours().Nombre(), 3u);
    // Record numbers start at 1, so this visits the parent, the original child and the child just
    // created.
    for (uint32_t cours = 1; cours <= 3; ++cours)
        ParcourirRelationsDuCours(cours, [&] {
            const TypeRelationCours& r = RelationCoursCourant();
            EXPECT_FALSE(r.SemainesRelation.EstVide()) << "resource " << r.RessourceRelation << ", course " << cours;
            return false;
        });
}
