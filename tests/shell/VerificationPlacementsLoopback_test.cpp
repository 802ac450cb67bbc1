// The after-load placement check on a base read from the loopback data
// server: courses without a duration are repaired, and, when the base asks
// for it, the saved places of the placed courses are checked against the
// other courses of their resources, so that overlapping courses do not
// both keep their place.
#include "shell/VerificationPlacementsModele.h"

#include "../model/ModeleLoopback.h"

#include "datastore/Xi.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "tools/loopback/BaseStream.h"
#include "tools/loopback/SeedGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A teacher OVL and its courses (identifier 102 x rank):
//   102 places 0-1 weeks 1-10, 204 places 1-2 weeks 5-15 (over 102 at
//   place 1 in weeks 5-10), 306 places 4-5 weeks 1-10 (state 2), 408 a
//   parent course at place 10, 510 places 0-1 in weeks 20-30 (beside 102
//   in other weeks), 612 unplaced.
struct GrainePlacements {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=teacher code=OVL name=OVERLAP firstname=Anne\n"
                                          "course place=0 state=1 duration=2 weeks=1-10\n"
                                          "course place=1 state=1 duration=2 weeks=5-15\n"
                                          "course place=4 state=2 duration=2 weeks=1-10\n"
                                          "course kind=0 place=10 state=1 duration=2 weeks=1-10\n"
                                          "course place=0 state=1 duration=2 weeks=20-30\n"
                                          "course duration=2 weeks=1-10\n"
                                          "courserelation resource=OVL course=102 weeks=1-10\n"
                                          "courserelation resource=OVL course=204 weeks=5-15\n"
                                          "courserelation resource=OVL course=306 weeks=1-10\n"
                                          "courserelation resource=OVL course=510 weeks=20-30\n"
                                          "courserelation resource=OVL course=612 weeks=1-10\n");
    }
};

class VerificationPlacementsLoopback : public qzmodele::ModeleLoopbackSur<GrainePlacements> {
protected:
    static TypeCours Cours(int32_t identifiant)
    {
        TypeCours c{};
        const uint32_t n = qzmodele::Numero(TableCours(), identifiant);
        EXPECT_NE(n, 0u) << identifiant;
        XiLire(TableCours().Handle(), n, &c);
        return c;
    }
    // Changes the local record of a course.
    template <class F>
    static void Changer(int32_t identifiant, F changer)
    {
        ASSERT_TRUE(TableCours().AllerA(qzmodele::Numero(TableCours(), identifiant)));
        changer(CoursCourant());
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    // The places of an older grid kept as the saved place and weeks.
    static void GarderPlaces()
    {
        for (int32_t id = 102; id <= 612; id += 102)
            Changer(id, [](TypeCours& c) {
                c.PlaceMemorisee = c.Place;
                c.DomaineMemorise = c.Domaine;
            });
    }
};

} // namespace

TEST_F(VerificationPlacementsLoopback, WithoutTheBaseOptionOnlyMissingDurationsAreRepaired)
{
    Changer(612, [](TypeCours& c) { c.Duree = 0; });
    Changer(306, [](TypeCours& c) { c.Duree = 0; });
    const TypeCours avant = Cours(102);
    VerifierPlacementsModele(0);

    for (int32_t id : {306, 612}) {
        SCOPED_TRACE(id);
        const TypeCours c = Cours(id);
        EXPECT_EQ(c.Duree, static_cast<int32_t>(PlacesParJour));
        EXPECT_EQ(c.EtatPlacement, 0);
        EXPECT_EQ(c.Retenu, 1);
    }
    // The overlapping courses keep their place and state.
    for (int32_t id : {102, 204}) {
        const TypeCours c = Cours(id);
        EXPECT_EQ(c.EtatPlacement, 1) << id;
    }
    EXPECT_EQ(Cours(102).Place, avant.Place);
    EXPECT_EQ(Cours(204).Place, 1);
    EXPECT_EQ(Cours(408).Place, 10);
}

TEST_F(VerificationPlacementsLoopback, WithTheBaseOptionOverlappingCoursesAreRepaired)
{
    GarderPlaces();
    VerifierPlacementsModele(0x08);

    const int32_t sansPlace = static_cast<int32_t>(NbPlaces);
    const struct {
        int32_t id;
        uint8_t etat;
        int32_t place;
    } cas[] = {
        {102, 0, 0},         // its saved place meets 204: not placed any more
        {204, 1, 1},         // 102 is no longer placed: its place is free
        {306, 2, 4},         // alone at its places: kept with its state
        {408, 1, sansPlace}, // a parent course: no place, its state kept
        {510, 1, 0},         // beside 102 in other weeks
        {612, 3, sansPlace}, // unplaced: untouched
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.id);
        const TypeCours c = Cours(k.id);
        EXPECT_EQ(c.EtatPlacement, k.etat);
        EXPECT_EQ(c.Place, k.place);
        EXPECT_EQ(c.Domaine, c.DomaineMemorise);
    }
}

TEST_F(VerificationPlacementsLoopback, ASavedPlaceIsCheckedOverTheSavedWeeks)
{
    GarderPlaces();
    // 204 now stands at place 8 and was saved at place 0 in weeks 11-15,
    // where 102 has no week: it goes back there. 306 was saved at place 1
    // over 102's weeks: not placed any more.
    Changer(204, [](TypeCours& c) {
        c.Place = 8;
        c.PlaceMemorisee = 0;
        c.DomaineMemorise = TypeDomaineHebdomadaire::Intervalle(11, 15);
    });
    Changer(306, [](TypeCours& c) { c.PlaceMemorisee = 1; });
    VerifierPlacementsModele(0x08);
    EXPECT_EQ(Cours(102).EtatPlacement, 1);
    EXPECT_EQ(Cours(204).EtatPlacement, 1);
    EXPECT_EQ(Cours(204).Place, 0);
    EXPECT_EQ(Cours(204).Domaine, TypeDomaineHebdomadaire::Intervalle(11, 15));
    EXPECT_EQ(Cours(306).EtatPlacement, 0);
}

// The generated bases (tools/loopback/SeedGenerator.h) read as the program
// reads them: the program's own check finds each placed course free at its
// place, none meeting another course of its resources (a diploma with its
// TD and options).
class PlacementsBaseGeneree : public qzmodele::ModeleLoopback,
                              public testing::WithParamInterface<loopback::BaseProfile> {};

TEST_P(PlacementsBaseGeneree, NoPlacedCourseMeetsAnotherOfItsResources)
{
    loopback::SeedGeneratorOptions options;
    options.profile = GetParam();
    loopback::Seed graine;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed(loopback::generateSeed(options).text, graine, erreur)) << erreur;
    ASSERT_TRUE(base->OuvrirBase(loopback::seededBaseImage(graine), erreur)) << erreur;
    ASSERT_GT(TableCours().Nombre(), 0u);

    std::vector<uint32_t> numeros;
    for (bool encore = XiPremier(TableCours().Handle(), 0); encore; encore = XiSuivant(TableCours().Handle(), 0))
        numeros.push_back(TableCours().NumeroCourant());
    ASSERT_EQ(numeros.size(), TableCours().Nombre());
    std::size_t places = 0;
    std::vector<int32_t> enConflit;
    for (uint32_t n : numeros) {
        ASSERT_TRUE(TableCours().AllerA(n));
        const TypeCours& c = CoursCourant();
        if (!EtatPlace(c.EtatPlacement) || c.Place >= static_cast<int32_t>(NbPlaces))
            continue;
        ++places;
        // The course's place and weeks, as the check reads a saved place.
        TCoursPlacement p;
        p.Genre = c.GenreCours;
        p.Etat = c.EtatPlacement;
        p.Place = c.Place;
        p.Duree = c.Duree;
        p.PlaceSauvee = c.Place;
        std::memcpy(p.Semaines.data(), c.Domaine.octets, p.Semaines.size());
        p.SemainesSauvees = p.Semaines;
        const int32_t identifiant = c.Identifiant;
        if (!PlacementLibreCoursCourant(p))
            enConflit.push_back(identifiant);
    }
    EXPECT_GT(places, numeros.size() / 2);
    EXPECT_TRUE(enConflit.empty()) << enConflit.size() << " of " << places << " placed courses meet another, the first "
                                   << enConflit.front();
}

INSTANTIATE_TEST_SUITE_P(Profils, PlacementsBaseGeneree,
                         testing::Values(loopback::BaseProfile::School, loopback::BaseProfile::University));
