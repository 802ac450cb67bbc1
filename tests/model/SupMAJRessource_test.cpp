/*
 * Checks the set of resources waiting to be recomputed. Marking adds a resource once, and updating
 * the current resource runs the installed routine if it is marked, then clears the mark. The
 * routine set here notes which resource was current at each call.
 */
#include "model/placement/SupMAJRessource.h"

#include "BaseRessources.h"

namespace {

class MiseAJourTest : public BaseRessources {
protected:
    void SetUp() override
    {
        BaseRessources::SetUp();
        ReinitialiserMiseAJour();
        a = Ressource(560, GenreProfesseur, "A", 1);
        b = Ressource(1120, GenreSalle, "B", 2);
        DefinirRecalculRessource([this] { calcules.push_back(TableRessource().NumeroCourant()); });
    }
    void TearDown() override
    {
        // The routine captures the fixture, so it is removed before the fixture is destroyed.
        DefinirRecalculRessource({});
        ViderMiseAJour();
        BaseRessources::TearDown();
    }
    uint32_t a = 0, b = 0;
    std::vector<uint32_t> calcules;
};

} // namespace

TEST_F(MiseAJourTest, AResourceMarkedTwiceIsComputedOnceWhenShownTwice)
{
    ASSERT_TRUE(TableRessource().AllerA(a));
    MarquerRessourceCourante();
    MarquerRessource(a);
    EXPECT_EQ(MiseAJourRessource().Ensemble.Nombre, 1);
    MettreAJourRessourceCourante();
    MettreAJourRessourceCourante();
    EXPECT_EQ(calcules, std::vector<uint32_t>{a});
    EXPECT_FALSE(RessourceCouranteAMettreAJour());

    // A resource never marked is not computed; marked again, it is.
    ASSERT_TRUE(TableRessource().AllerA(b));
    MettreAJourRessourceCourante();
    EXPECT_EQ(calcules.size(), 1u);
    MarquerRessource(b);
    ASSERT_TRUE(TableRessource().AllerA(a));
    MarquerRessourceCourante();
    MettreAJourRessourceCourante();
    EXPECT_EQ(calcules, (std::vector<uint32_t>{a, a}));
    EXPECT_EQ(MiseAJourRessource().Ensemble.Nombre, 1) << "b still waits";
}

TEST_F(MiseAJourTest, WithoutRoutineTheMarkStaysAndARemovedResourceIsNotComputed)
{
    // With no routine installed the update does nothing and keeps the mark, so the work can still
    // be done later.
    DefinirRecalculRessource({});
    ASSERT_TRUE(TableRessource().AllerA(a));
    MarquerRessourceCourante();
    MettreAJourRessourceCourante();
    EXPECT_TRUE(RessourceCouranteAMettreAJour());

    DefinirRecalculRessource([this] { calcules.push_back(TableRessource().NumeroCourant()); });
    // The mark from the first half is still set, so this removal alone explains why nothing is
    // computed.
    RetirerRessourceCourante();
    MettreAJourRessourceCourante();
    EXPECT_TRUE(calcules.empty());
    EXPECT_EQ(MiseAJourRessource().Nom, "mettre \xE0 jour");
}
