/*
 * Checks how a course without a subject gets its visibility byte from the resources related to it,
 * their own visibility records and the weeks of the current treatment. The fixture sets the filter
 * and the week interval as shared settings, which the computation takes into account without
 * receiving them as arguments. A test inserts courses whose byte is the opposite of the expected
 * one, relates resources to them, makes one course current, runs CalculerVisibiliteCours and reads
 * the stored bytes back.
 */
#include "model/preferences/SupVisibiliteCours.h"

#include "RelationsTest.h"

#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/SupVisibiliteRessource.h"

#include <gtest/gtest.h>

namespace {

// Courses without a displayable subject, seen through their resources:
// DURAND visible, room S101 hidden, the treatment over weeks 1..10.
class VisibiliteCoursRessourcesTest : public RelationsTest {
protected:
    void SetUp() override
    {
        RelationsTest::SetUp();
        CreerTableVisibilite();
        services_ = std::make_unique<TServicesFactices>(true);
        ASSERT_TRUE(CreerVisibiliteRessource(Durand, true));
        ASSERT_TRUE(CreerVisibiliteRessource(S101, false));
        // The filter and the treatment's weeks outlive the fixture object, so TearDown has to undo
        // both for the tests that run afterwards.
        ParametresUtilisateur().SetFiltrageVisibilite(1);
        ParametresTraitement().Domaine = TypeDomaineHebdomadaire::Intervalle(1, 10);
    }
    void TearDown() override
    {
        RecreerParametresTraitement();
        ParametresUtilisateur().SetFiltrageVisibilite(0);
        services_.reset();
        LibererTableVisibilite();
        RelationsTest::TearDown();
    }
    // A course of kind `genre` whose subject is no subject, its visibility
    // byte `visible`; its record number.
    static uint32_t CoursSansMatiere(uint8_t genre, uint8_t visible)
    {
        TypeCours c{};
        InitialiserCours(c);
        // The next rank times the network record size: the first course gets 1 *
        // TailleReseauCours, the second twice that, so no two courses share an identifier.
        c.Identifiant = static_cast<int32_t>(TableCours().Nombre() + 1) * TailleReseauCours;
        c.GenreCours = genre;
        c.Matiere = 0;
        c.Visible = visible;
        c.Domaine = TypeDomaineHebdomadaire::Tout();
        CoursCourant() = c;
        // The insertion receives only the table's handle and takes its data from the current
        // record, hence the copy into CoursCourant() just before.
        EXPECT_TRUE(XiInserer(TableCours().Handle()));
        return TableCours().NumeroCourant();
    }
    static uint8_t Visible(uint32_t cours)
    {
        TypeCours c{};
        XiLire(TableCours().Handle(), cours, &c);
        return c.Visible;
    }
    std::unique_ptr<TServicesFactices> services_;
};

} // namespace

TEST_F(VisibiliteCoursRessourcesTest, ACourseIsVisibleThroughAVisibleResourceInTheTreatmentsWeeks)
{
    // Weeks 20 to 26 do not meet the treatment's 1 to 10, so DURAND does not count there; weeks 10
    // to 26 share week 10 with them, and one common week is enough.
    const struct {
        const char* quoi;
        std::vector<std::pair<uint32_t, TypeDomaineHebdomadaire>> relations;
        bool filtre;
        uint8_t visible;
    } cas[] = {
        {"no resource", {}, true, 0},
        {"a hidden room", {{S101, TypeDomaineHebdomadaire::Intervalle(1, 5)}}, true, 0},
        {"a visible teacher outside the weeks", {{Durand, TypeDomaineHebdomadaire::Intervalle(20, 26)}}, true, 0},
        {"a visible teacher in week 10",
         {{S101, TypeDomaineHebdomadaire::Intervalle(1, 5)}, {Durand, TypeDomaineHebdomadaire::Intervalle(10, 26)}},
         true,
         1},
        {"without the filter every resource is visible", {{S101, TypeDomaineHebdomadaire::Intervalle(1, 5)}}, false, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ParametresUtilisateur().SetFiltrageVisibilite(c.filtre ? 1 : 0);
        // An expected 0 starts from 1 and an expected 1 from 0, so a computation that writes
        // nothing fails the case.
        const uint8_t avant = c.visible == 0 ? 1 : 0;
        const uint32_t cours = CoursSansMatiere(2, avant);
        for (const auto& [ressource, semaines] : c.relations)
            RelationCours(ressource, cours, semaines);
        // The computation takes no argument: it works on the current course and must leave the
        // table positioned on it.
        ASSERT_TRUE(TableCours().AllerA(cours));
        CalculerVisibiliteCours();
        EXPECT_EQ(Visible(cours), c.visible);
        EXPECT_EQ(TableCours().NumeroCourant(), cours);
    }
}

// A parent is judged on its children: one child seen through a visible
// resource makes the parent and every child visible.
TEST_F(VisibiliteCoursRessourcesTest, AChildVisibleThroughItsResourceShowsItsParentAndSiblings)
{
    const uint32_t parent = CoursSansMatiere(0, 0);
    const uint32_t cache = CoursSansMatiere(1, 0);
    const uint32_t vu = CoursSansMatiere(1, 0);
    Lier(parent, cache);
    Lier(parent, vu);
    RelationCours(S101, cache, TypeDomaineHebdomadaire::Intervalle(1, 10));
    RelationCours(Durand, vu, TypeDomaineHebdomadaire::Intervalle(1, 10));
    // Starting from the hidden child makes the result go up to the parent and down to the sibling;
    // judged alone, this child would stay at 0.
    ASSERT_TRUE(TableCours().AllerA(cache));
    CalculerVisibiliteCours();
    EXPECT_EQ(Visible(parent), 1);
    EXPECT_EQ(Visible(cache), 1);
    EXPECT_EQ(Visible(vu), 1);
}
