/*
 * Checks the table of course groupings: its network layout, its default creation and its stack of
 * saved selections. The fixture creates the table before each test and frees it afterwards, with
 * no base around it. Records are inserted directly, and fake services capture what would go to the
 * server.
 */
#include "model/tables/SupRegroupementCours.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

class RegroupementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is declared with its version and slot before it is created.
        TableRegroupementCours().Declarer(Version(6, 0, 7), 25);
        CreerTableRegroupementCours();
    }
    void TearDown() override { LibererTableRegroupementCours(); }
    static void Recu(int32_t id, const char* code)
    {
        TypeRegroupementCours& r = RegroupementCoursCourant();
        // Clears the fields left in the current record by the previous insertion.
        r = TypeRegroupementCours{};
        r.Identifiant = id;
        r.Code.Affecter(code);
        ASSERT_TRUE(XiInserer(TableRegroupementCours().Handle()));
    }
};

} // namespace

TEST_F(RegroupementTest, NetworkLayoutRoundTrip)
{
    VerifierDispositions(TableRegroupementCours(),
                         {{Version(6, 0, 7), 9, ChaineCourte("TP-2NDE", 8), [](const void* p) {
                               EXPECT_EQ(static_cast<const TypeRegroupementCours*>(p)->Code.Texte(), "TP-2NDE");
                           }}});
}

TEST_F(RegroupementTest, DefaultsAskTheServerAndCreateNothingLocally)
{
    {
        TServicesFactices s;
        CreerRegroupementsCoursParDefaut();
        CreerRegroupementsCoursParDefaut();
        ASSERT_EQ(s.Requetes.size(), 2u);
        VerifierRequete(s, CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT, 0, {});
    }
    TServicesFactices s(true);
    CreerRegroupementsCoursParDefaut();
    CreerRegroupementsCoursParDefaut();
    EXPECT_EQ(TableRegroupementCours().Nombre(), 0u);
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(RegroupementTest, TheUnitsOwnStack)
{
    Recu(9, "G1");
    Recu(18, "G2");
    ASSERT_TRUE(SelectionnerRegroupementCours(9));
    EmpilerRegroupementCours();
    ASSERT_TRUE(SelectionnerRegroupementCours(18));
    EmpilerRegroupementCours();
    // Deselects first, so that 18 can only come from the stack.
    TableRegroupementCours().AllerA(0);
    DepilerRegroupementCours();
    EXPECT_EQ(TableRegroupementCours().IdentifiantCourant(), 18);
    DepilerRegroupementCours();
    EXPECT_EQ(TableRegroupementCours().IdentifiantCourant(), 9);
    DepilerRegroupementCours(); // an empty stack changes nothing
    EXPECT_EQ(TableRegroupementCours().IdentifiantCourant(), 9);
    LibererTableRegroupementCours();
    // Had this push saved something, the pop after the table is created again would select it; the
    // current number stays 0 instead.
    EmpilerRegroupementCours(); // no table: nothing saved
    CreerTableRegroupementCours();
    DepilerRegroupementCours();
    EXPECT_EQ(TableRegroupementCours().NumeroCourant(), 0u);
}
