// Placing courses, compacting their families, and the changes that need
// both, over small hand-made bases in exclusive mode (the duration change
// also in client mode, where only its request goes out).
#include "ContraintesPlacement.h"

#include "model/placement/SupCompactageCours.h"
#include "model/placement/SupEvalRess.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/placement/SupPlacementCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "runtime/MethodesMathematique.h"

#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

// Courses of one teacher, Durand, are built over chosen weeks and places, then evaluated, placed,
// split, lengthened or compacted, and the records are read back. Evaluer and Poser wrap the two
// engine calls that work on the current course, each moving to its course first. Poser does not
// evaluate beforehand, so a test decides whether the engine holds a fresh evaluation of the
// course, and this changes how a conflict is settled. A place is ten times the day plus the rank,
// which makes 12 the rank 2 of Tuesday.
class PlacementCours : public ContraintesPlacement {
protected:
    void TearDown() override
    {
        // One test changes this setting case by case and ends with it on, so it is put back here
        // for the next one.
        PlacementInteractif = 0;
        ContraintesPlacement::TearDown();
    }

    // A parent of Durand with children over those weeks (one child a set).
    static uint32_t Famille(int32_t id, int32_t duree, const std::vector<D>& enfants, bool mobile = false)
    {
        D tout;
        for (const D& d : enfants)
            tout = tout + d;
        // Parent and children are all given to Durand, so the children have the same resource and
        // stay mergeable unless a test makes them differ.
        const uint32_t p = CoursDe(Durand, id, duree, tout);
        Changer(p, [&](TypeCours& k) {
            k.GenreCours = 0;
            k.Mobile = mobile ? 1 : 0;
            k.PlaceVariable = 1;
        });
        int32_t n = id;
        for (const D& d : enfants) {
            // Children take the numbers after the parent's, so a family of two uses three numbers
            // in a row.
            const uint32_t f = CoursDe(Durand, ++n, duree, d);
            Changer(f, [&](TypeCours& k) {
                k.GenreCours = 1;
                k.Mobile = mobile ? 1 : 0;
                k.PlaceVariable = 1;
            });
            EXPECT_TRUE(CreerRelationParenteCours(p, f));
        }
        return p;
    }
    // The weeks are those asked for; the engine may keep fewer. Taking a course off is done with
    // state 3 and NbPlaces as its place.
    static bool Poser(uint32_t cours, uint8_t etat, const D& semaines, int32_t place, bool deplacer = false,
                      uint8_t etatsFixes = 0)
    {
        EXPECT_TRUE(TableCours().AllerA(cours));
        return PoserCoursCourant(etat, Annee(), TypePoidsPlacement{}, 0, etatsFixes, false, semaines, place, nullptr,
                                 deplacer);
    }
    // Leaves its course current, and its evaluation as the engine's latest.
    static void Evaluer(uint32_t cours)
    {
        ASSERT_TRUE(TableCours().AllerA(cours));
        EvaluerCours(false, true, false, Annee(), TypePoidsPlacement{}, 0, 0, false);
    }
};

// In these rows 1 accepts, 2 means too long, 0 that the course must first be split or cannot be
// judged as it stands, 15 a duration that does not exist, 16 an unknown course and 17 no connected
// user.
TEST_F(PlacementCours, TheDurationTestAnswersItsCodesInOrder)
{
    TServicesFactices s(true);
    // Durand: the course of 2 places on Monday at rank 3 in weeks 1 to 10,
    // another course at rank 6 in weeks 5 and 6.
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    CoursDe(Durand, 11, 1, Semaines({5, 6}), 6);
    const uint32_t libre = CoursDe(Durand, 12, 2, D::Intervalle(1, 10));
    const uint32_t cumulable = CoursDe(Durand, 13, 2, D::Intervalle(1, 10));
    Changer(cumulable, [](TypeCours& k) { k.PlaceVariable = 2; });
    // The course c fills ranks 3 and 4. Lengthened forward, three places end at rank 5 and four
    // reach rank 6, taken in weeks 5 and 6. Keeping its end at rank 4, five places start at rank 0
    // and six would start before the day.
    const struct {
        uint32_t cours;
        int32_t duree;
        bool garderFin;
        D semaines;
        int32_t code;
    } cas[] = {
        {999, 3, false, D::Intervalle(1, 10), 16},
        {c, 0, false, D::Intervalle(1, 10), 15},
        {c, 11, false, D::Intervalle(1, 10), 15},
        {c, 3, false, D::Intervalle(1, 10), 1},   // rank 5 is free after it
        {c, 4, false, D::Intervalle(1, 10), 2},   // rank 6 is not
        {c, 5, true, D::Intervalle(1, 10), 1},    // ranks 0 to 2 before it
        {c, 6, true, D::Intervalle(1, 10), 2},
        {c, 3, false, D::Intervalle(1, 4), 0},    // part of its weeks: separated first
        {c, 3, false, D::Intervalle(11, 20), 2},  // weeks it does not hold: its own duration
        {libre, 10, false, D::Intervalle(1, 10), 1},
        {libre, 10, false, D::Intervalle(1, 4), 0},
        {cumulable, 4, false, D::Intervalle(1, 10), 0},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << "course " << k.cours << " duration " << k.duree);
        EXPECT_EQ(TesterModificationDuree(k.cours, k.duree, k.garderFin, k.semaines, false), k.code);
    }
    // Measured by the diagnostics, the other course is an occupied place all the same.
    EXPECT_EQ(TesterModificationDuree(c, 4, false, D::Intervalle(1, 10), true), 2);
    // Three places still fit, so the diagnostic flag changes neither answer.
    EXPECT_EQ(TesterModificationDuree(c, 3, false, D::Intervalle(1, 10), true), 1);

    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    // Without a connected user the request that was accepted above now gives 17, but an unknown
    // course still gives 16, so the course is looked up first.
    EXPECT_EQ(TesterModificationDuree(c, 3, false, D::Intervalle(1, 10), false), 17);
    EXPECT_EQ(TesterModificationDuree(999, 3, false, D::Intervalle(1, 10), false), 16);
}

// The same base is used in both modes: the client part must leave the record as it was, because
// the exclusive part starts from a duration of 2.
TEST_F(PlacementCours, ADurationChangeGoesToTheServerInClientModeAndIsAppliedInExclusiveMode)
{
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    CoursDe(Durand, 11, 1, Semaines({5, 6}), 6);
    {
        // The inner block ends the client services before the exclusive ones are created.
        TServicesFactices s(false);
        // The answer must be queued before the call, which sends its request and reads the reply
        // at once.
        s.Reponses.push_back({true, Entier32(10)});
        ASSERT_TRUE(TableCours().AllerA(c));
        ASSERT_TRUE(ModifierDureeCours(3, false, false, D::Intervalle(1, 10)));
        const D semaines = D::Intervalle(1, 10);
        // The body is the duration, two zero octets, the seven octets of the week set and three
        // zero octets, in that order.
        VerifierRequete(s, 0x80190211u, 10,
                        Entier32(3) + Octets({0, 0}) + std::vector<uint8_t>(semaines.octets, semaines.octets + 7) +
                            Octets({0, 0, 0}));
        // Too long for the free places: refused before anything is sent.
        ASSERT_TRUE(TableCours().AllerA(c));
        EXPECT_FALSE(ModifierDureeCours(4, false, false, D::Intervalle(1, 10)));
        // Still one request: the duration of four places was refused locally. The first one was
        // accepted and yet the local record keeps 2, since in this mode the change is left to the
        // server.
        EXPECT_EQ(s.Requetes.size(), 1u);
        EXPECT_EQ(Lire(c).Duree, 2);
    }
    TServicesFactices s(true);
    ASSERT_TRUE(TableCours().AllerA(c));
    EXPECT_FALSE(ModifierDureeCours(4, false, false, D::Intervalle(1, 10)));
    EXPECT_EQ(Lire(c).Duree, 2);
    // Keeping its end, the course starts one place earlier.
    ASSERT_TRUE(TableCours().AllerA(c));
    // The course ended at rank 4, so three places now cover ranks 2 to 4 and stay clear of the
    // other course at rank 6.
    ASSERT_TRUE(ModifierDureeCours(3, true, false, D::Intervalle(1, 10)));
    EXPECT_EQ(Lire(c).Duree, 3);
    EXPECT_EQ(Lire(c).Place, 2);
    EXPECT_TRUE(s.Requetes.empty());
    EXPECT_GT(s.Session, 0);
}

// The original record becomes the parent, and two children share its weeks: one keeps the old
// duration and the other takes the new one.
TEST_F(PlacementCours, ADurationChangeOverPartOfTheWeeksSplitsTheCourseFirst)
{
    TServicesFactices s(true);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    ASSERT_TRUE(TableCours().AllerA(c));
    ASSERT_TRUE(ModifierDureeCours(3, false, false, D::Intervalle(1, 4)));
    const TypeCours parent = Lire(c);
    EXPECT_EQ(parent.GenreCours, 0);
    const std::vector<uint32_t> fils = Fils(c);
    ASSERT_EQ(fils.size(), 2u);
    // The first child holds the weeks left over, 5 to 10, and the second the weeks changed.
    EXPECT_EQ(Lire(fils[0]).Domaine, D::Intervalle(5, 10));
    EXPECT_EQ(Lire(fils[0]).Duree, 2);
    EXPECT_EQ(Lire(fils[1]).Domaine, D::Intervalle(1, 4));
    EXPECT_EQ(Lire(fils[1]).Duree, 3);
    EXPECT_EQ(Lire(fils[1]).Place, 3);
    EXPECT_EQ(Lire(fils[0]).OptionsCours, 6) << "the children differ by their duration";
}

// Separating 4 weeks out of 10 leaves 6, and both children keep the placed state of the original
// course.
TEST_F(PlacementCours, SplittingTenWeeksOnFourGivesAParentWithChildrenOfFourAndSix)
{
    TServicesFactices s(true);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10), 3);
    ASSERT_TRUE(TableCours().AllerA(c));
    TypeResultatFractionnement r;
    ASSERT_TRUE(FractionnerCours(D::Intervalle(1, 4), 4, {}, r));
    // Read straight after the split, before the reads below, to record the position that
    // FractionnerCours itself left.
    const uint32_t courant = TableCours().NumeroCourant();
    EXPECT_EQ(Lire(c).GenreCours, 0);
    const std::vector<uint32_t> fils = Fils(c);
    ASSERT_EQ(fils.size(), 2u);
    // Cours names the child with the separated weeks and Second the one with the rest.
    EXPECT_EQ(r.Cours, static_cast<int32_t>(fils[1]));
    EXPECT_EQ(r.Second, static_cast<int32_t>(fils[0]));
    EXPECT_EQ(courant, fils[1]) << "the course carrying the weeks separated";
    const struct {
        uint32_t cours;
        int32_t nombre;
        D semaines;
    } attendus[] = {{fils[0], 6, D::Intervalle(5, 10)}, {fils[1], 4, D::Intervalle(1, 4)}};
    for (const auto& a : attendus) {
        const TypeCours k = Lire(a.cours);
        EXPECT_EQ(k.GenreCours, 1);
        EXPECT_EQ(k.NombreSemaines, a.nombre);
        EXPECT_EQ(k.Domaine, a.semaines);
        EXPECT_EQ(k.DomainePotentiel, a.semaines);
        EXPECT_EQ(k.EtatPlacement, 2);
    }
    // A child split again gives a third child.
    ASSERT_TRUE(TableCours().AllerA(fils[0]));
    // Split again, the child's own record keeps the separated week 5, and the third child is a new
    // record.
    ASSERT_TRUE(FractionnerCours(Semaines({5}), 1, {}, r));
    EXPECT_EQ(Fils(c).size(), 3u);
    EXPECT_EQ(Lire(fils[0]).Domaine, Semaines({5}));
    EXPECT_EQ(Lire(fils[0]).NombreSemaines, 1);
    // A count equal to the week count is refused.
    ASSERT_TRUE(TableCours().AllerA(fils[1]));
    // This child has exactly four weeks; separating all four would leave nothing for the other
    // part.
    EXPECT_FALSE(FractionnerCours(D::Intervalle(1, 4), 4, {}, r));
}

TEST_F(PlacementCours, PlacingACourseTakesItsWeeksUpToItsWeekCount)
{
    TServicesFactices s(true);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10));
    // Ten weeks are possible but only four are wanted, so the placement has to choose.
    Changer(c, [](TypeCours& k) { k.NombreSemaines = 4; });
    Evaluer(c);
    // The first four free weeks are taken, which gives 1 to 4.
    ASSERT_TRUE(Poser(c, 2, D::Intervalle(1, 10), 12));
    const TypeCours k = Lire(c);
    EXPECT_EQ(k.EtatPlacement, 2);
    EXPECT_EQ(k.Place, 12);
    EXPECT_EQ(k.Domaine, D::Intervalle(1, 4));
    EXPECT_EQ(k.IndicateurFiche & 0x20, 0x20) << "moved";
    EXPECT_FALSE(s.Marques.empty());
    // Asked again at the same place over the same weeks, it did not move.
    ASSERT_TRUE(Poser(c, 2, D::Intervalle(1, 4), 12));
    // The moved bit describes the latest placement only, so it is cleared when the place and the
    // weeks stay the same.
    EXPECT_EQ(Lire(c).IndicateurFiche & 0x20, 0);
    // Taking it off keeps the weeks that were its own.
    ASSERT_TRUE(Poser(c, 3, Annee(), static_cast<int32_t>(NbPlaces)));
    EXPECT_EQ(Lire(c).EtatPlacement, 3);
    EXPECT_EQ(Lire(c).Domaine, D::Intervalle(1, 4));
    // Unplaced to unplaced in the same state: nothing to do.
    EXPECT_FALSE(Poser(c, 3, D::Intervalle(1, 10), static_cast<int32_t>(NbPlaces)));
}

// A course in state 2 gives way. One in state 1 stays, unless placement is interactive and the
// mask of fixed states does not hold it.
TEST_F(PlacementCours, ACourseInTheWayIsDisplacedUnlessItIsFixed)
{
    const struct {
        uint8_t etatAutre;
        uint8_t interactif;
        uint8_t etatsFixes;
        bool place;
    } cas[] = {{2, 0, 0, true}, {1, 0, 0, false}, {1, 1, 0x02, false}, {1, 1, 0, true}};
    int32_t id = 100;
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << "state " << int(k.etatAutre) << " interactive " << int(k.interactif));
        TServicesFactices s(true);
        PlacementInteractif = k.interactif;
        const uint32_t autre = CoursDe(Durand, id++, 1, D::Intervalle(1, 10), 12, k.etatAutre);
        // Two places from 11 cover 11 and 12, so the other course at 12 is in the way.
        const uint32_t c = CoursDe(Durand, id++, 2, D::Intervalle(1, 10));
        ASSERT_TRUE(TableCours().AllerA(c));
        // The evaluation gets the same mask as the placement that follows, so both treat the same
        // states as fixed.
        EvaluerCours(false, true, false, Annee(), TypePoidsPlacement{}, 0, k.etatsFixes, false);
        EXPECT_EQ(Poser(c, 2, D::Intervalle(1, 10), 11, false, k.etatsFixes), k.place);
        EXPECT_EQ(Lire(c).EtatPlacement, k.place ? 2 : 3);
        EXPECT_EQ(Lire(autre).EtatPlacement, k.place ? 3 : k.etatAutre);
        // The displaced bit is set only in interactive mode; in the first case the other course is
        // taken off without it.
        EXPECT_EQ(Lire(autre).IndicateurFiche & 0x40, k.place && k.interactif ? 0x40 : 0) << "displaced";
        // Both courses go before the next case, which uses the same places for the same teacher.
        Retirer(c);
        Retirer(autre);
    }
}

// The places are those of the previous test, but c has not been evaluated. The conflict is
// therefore found during the placement itself, and refuses it unless displacing was asked for.
TEST_F(PlacementCours, ForbiddenWeeksFoundOnlyByTheReEvaluationRefuseThePlacement)
{
    TServicesFactices s(true);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10));
    const uint32_t autre = CoursDe(Durand, 11, 1, D::Intervalle(1, 10), 12);
    Evaluer(autre); // the last evaluation is another course's
    EXPECT_FALSE(Poser(c, 2, D::Intervalle(1, 10), 11));
    EXPECT_EQ(Lire(autre).EtatPlacement, 2);
    // Asked to displace, it does.
    EXPECT_TRUE(Poser(c, 2, D::Intervalle(1, 10), 11, true));
    EXPECT_EQ(Lire(autre).EtatPlacement, 3);
}

TEST_F(PlacementCours, TheDifficultyFigureWithoutASecondPlace)
{
    TServicesFactices s(true);
    // A whole-day course whose teacher is taken on Tuesday to Friday: Monday
    // is its only place.
    for (int32_t jour = 1; jour < 5; ++jour)
        CoursDe(Durand, 50 + jour, 1, Annee(), jour * 10 + 5);
    // Ten places fill a whole day. Durand is taken at rank 5 of each of the four other days, which
    // leaves place 0 alone.
    const uint32_t c = CoursDe(Durand, 10, 10, D::Intervalle(1, 10));
    Evaluer(c);
    const TypeCours k = Lire(c);
    EXPECT_EQ(k.PlaceMemorisee, 0);
    EXPECT_EQ(k.DomaineMemorise, D::Intervalle(1, 10));
    const TypePoidsPlacement poids;
    // One resource, one place with enough weeks, 10 weeks.
    EXPECT_EQ(k.OrdrePlacement, -10 * (31 * 10 + 1) * poids.P(1) + 10 * 1 * 1 + 10 * (52 - 10));
}

// The weeks asked for are shared out child by child, each taking as many as its own count from
// those still free.
TEST_F(PlacementCours, MobileChildrenTakeTheFirstFreeWeeksInTurn)
{
    TServicesFactices s(true);
    const uint32_t p = Famille(10, 2, {D::Intervalle(1, 10), D::Intervalle(1, 10)}, true);
    const std::vector<uint32_t> fils = Fils(p);
    ASSERT_EQ(fils.size(), 2u);
    // Different durations keep them apart.
    Changer(fils[1], [](TypeCours& k) { k.Duree = 1; });
    Changer(fils[0], [](TypeCours& k) { k.NombreSemaines = 3; });
    Changer(fils[1], [](TypeCours& k) { k.NombreSemaines = 2; });
    // The weeks given by Famille are emptied, so that what the children hold afterwards comes only
    // from the placement.
    for (uint32_t f : fils)
        Changer(f, [](TypeCours& k) { k.Domaine = D{}; });
    // The parent's count is the sum of its children's, 3 and 2.
    Changer(p, [](TypeCours& k) {
        k.EtatPlacement = 3;
        k.Domaine = D{};
        k.NombreSemaines = 5;
    });
    EXPECT_FALSE(Poser(p, 2, D::Intervalle(1, 10), 12)) << "a parent answers false once its children are placed";
    EXPECT_EQ(Lire(fils[0]).EtatPlacement, 2);
    // The first child takes 1 to 3. The second, for the same teacher at the same place, can start
    // only at week 4 and takes 4 to 5.
    EXPECT_EQ(Lire(fils[0]).Domaine, D::Intervalle(1, 3));
    EXPECT_EQ(Lire(fils[1]).EtatPlacement, 2);
    EXPECT_EQ(Lire(fils[1]).Domaine, D::Intervalle(4, 5));
}

TEST_F(PlacementCours, CompactionMergesIdenticalChildrenAndFoldsASingleChild)
{
    TServicesFactices s(true);
    const struct {
        const char* nom;
        // Receives the two children and makes them differ; it runs after both have been placed
        // alike, so what it sets is what remains.
        std::function<void(uint32_t, uint32_t)> preparer;
        bool fusion;
        uint8_t options;
    } cas[] = {
        {"identical but for their weeks", [](uint32_t, uint32_t) {}, true, 0},
        {"different durations", [](uint32_t, uint32_t b) { Changer(b, [](TypeCours& k) { k.Duree = 3; }); }, false,
         6},
        {"different places",
         [](uint32_t, uint32_t b) {
             Changer(b, [](TypeCours& k) {
                 k.EtatPlacement = 2;
                 k.Place = 20;
             });
         },
         false, 0},
    };
    // Steps of ten keep the families apart, each using three numbers.
    int32_t id = 100;
    for (const auto& k : cas) {
        SCOPED_TRACE(k.nom);
        const uint32_t p = Famille(id, 2, {D::Intervalle(1, 4), D::Intervalle(5, 10)});
        id += 10;
        const std::vector<uint32_t> fils = Fils(p);
        ASSERT_EQ(fils.size(), 2u);
        for (uint32_t f : fils)
            Changer(f, [](TypeCours& c) {
                c.EtatPlacement = 2;
                c.Place = 12;
            });
        k.preparer(fils[0], fils[1]);
        // Compaction is started from a child here, and still treats the whole family.
        ASSERT_TRUE(TableCours().AllerA(fils[1]));
        EXPECT_EQ(CompacterCours(), k.fusion);
        if (k.fusion) {
            // The two children merge into one, and a single child is then folded into the parent,
            // so neither record is left.
            EXPECT_FALSE(Vivant(fils[0]));
            EXPECT_FALSE(Vivant(fils[1]));
            const TypeCours c = Lire(p);
            EXPECT_EQ(c.GenreCours, 2);
            EXPECT_EQ(c.Domaine, D::Intervalle(1, 10));
            EXPECT_EQ(c.NombreSemaines, 10);
            EXPECT_EQ(c.Place, 12);
            EXPECT_EQ(c.EtatPlacement, 2);
            EXPECT_EQ(c.OptionsCours, 0);
        } else {
            EXPECT_EQ(Lire(p).GenreCours, 0);
            for (uint32_t f : fils)
                EXPECT_EQ(Lire(f).OptionsCours, k.options);
        }
    }
}

TEST_F(PlacementCours, WhileCompactionIsSuspendedNothingChanges)
{
    TServicesFactices s(true);
    const uint32_t p = Famille(10, 2, {D::Intervalle(1, 4), D::Intervalle(5, 10)});
    const std::vector<uint32_t> fils = Fils(p);
    SuspendreCompactage();
    ASSERT_TRUE(TableCours().AllerA(fils[0]));
    // The answer is true although nothing was merged, so a caller cannot take it as proof of a
    // merge.
    EXPECT_TRUE(CompacterCours());
    EXPECT_TRUE(Vivant(fils[1]));
    ReprendreCompactage();
    // One resume too many must not go below zero, or a later suspension would not take effect.
    ReprendreCompactage(); // never below 0
    EXPECT_FALSE(CompactageSuspendu());
    ASSERT_TRUE(TableCours().AllerA(fils[0]));
    EXPECT_TRUE(CompacterCours());
    EXPECT_FALSE(Vivant(fils[1]));
}

TEST_F(PlacementCours, CompactionInClientModeIsTheServers)
{
    TServicesFactices s(false);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10));
    s.Reponses.push_back({true, Entier32(10)});
    // The answer queued above is used up by this call; the request names the course by its
    // identifier, 10, and has an empty body.
    ASSERT_TRUE(TableCours().AllerA(c));
    EXPECT_TRUE(CompacterCours());
    VerifierRequete(s, 0x80190400u, 10, {});
}

} // namespace

namespace {

TEST_F(PlacementCours, ThePlacementOperationInExclusiveModeChecksThePlaceUnlessForced)
{
    TServicesFactices s(true);
    const uint32_t autre = CoursDe(Durand, 11, 1, D::Intervalle(1, 10), 12);
    const uint32_t c = CoursDe(Durand, 10, 2, D::Intervalle(1, 10));
    // The fourth argument does not lift the check: with 0 or 1, places 11 and 12 run into the
    // course at 12.
    for (uint8_t p4 : {0, 1}) {
        ASSERT_TRUE(TableCours().AllerA(c));
        EXPECT_FALSE(PlacerCours(11, 2, D::Intervalle(1, 10), p4, 0, 0, 0, 0, Annee())) << int(p4);
    }
    EXPECT_EQ(Lire(c).EtatPlacement, 3);
    ASSERT_TRUE(TableCours().AllerA(c));
    // Places 13 and 14 are free, so no forcing is needed.
    ASSERT_TRUE(PlacerCours(13, 2, D::Intervalle(1, 10), 0, 0, 0, 0, 0, Annee()));
    EXPECT_EQ(Lire(c).Place, 13);
    // Forced, it displaces the other course.
    ASSERT_TRUE(TableCours().AllerA(c));
    // The fifth argument forces the placement. The course moves from 13 to 11, and the one at 12
    // is taken off and flagged as displaced.
    ASSERT_TRUE(PlacerCours(11, 2, D::Intervalle(1, 10), 0, 1, 0, 0, 0, Annee()));
    EXPECT_EQ(Lire(c).Place, 11);
    EXPECT_EQ(Lire(autre).EtatPlacement, 3);
    EXPECT_EQ(Lire(autre).IndicateurFiche & 0x40, 0x40);
    EXPECT_TRUE(s.Requetes.empty());
}

} // namespace
