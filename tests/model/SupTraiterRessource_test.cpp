// Applying a routine to a resource and to the resources it stands for or
// contains.
#include "model/placement/SupTraiterRessource.h"

#include "BaseEleves.h"

#include "model/tables/SupRelationRessource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A grouping G of diplomas D1 and D2. D1 holds TD1, TD2 (partitions P1,
// P2) and option OPT1 (P2); D2 holds TD3; option OPT of a third diploma D3
// is part-linked to both D1 and D2. TD1 is linked to TD2 (same diploma)
// and to TD3 (another one).
class TraiterRessourceTest : public BaseEleves {
protected:
    void SetUp() override
    {
        BaseEleves::SetUp();
        g = Ressource(GenreRegroupement, "G");
        d1 = Ressource(GenreDiplome, "D1");
        d2 = Ressource(GenreDiplome, "D2");
        d3 = Ressource(GenreDiplome, "D3");
        const uint32_t p1 = Partition(d1, "P1");
        const uint32_t p2 = Partition(d1, "P2");
        const uint32_t p3 = Partition(d2, "P3");
        const uint32_t p4 = Partition(d3, "P4");
        td1 = Ressource(GenreTD, "TD1", p1);
        td2 = Ressource(GenreTD, "TD2", p2);
        opt1 = Ressource(GenreOption, "OPT1", p2);
        td3 = Ressource(GenreTD, "TD3", p3);
        opt = Ressource(GenreOption, "OPT", p4);
        prof = Ressource(GenreProfesseur, "PROF");
        for (auto [a, b] : {std::pair{g, d1}, {g, d2}})
            EXPECT_TRUE(CreerRelationRessource(a, b));
        // A group is related to its diploma when it is created.
        for (auto [a, b] : {std::pair{d1, td1}, {d1, td2}, {d2, td3}})
            EXPECT_TRUE(RelationRessourceExiste(a, b));
        for (auto [a, b] : {std::pair{td1, td2}, {td1, td3}, {d1, opt}, {d2, opt}})
            EXPECT_TRUE(CreerLienPartie(a, b, 1));
    }
    // The code of the current resource.
    static std::string Nom() { return std::string(RessourceCourant().Code.Texte()); }
    // The names of the resources the routine ran on, in order.
    std::vector<std::string> Traces(uint32_t depart, bool etendre, bool profond)
    {
        std::vector<std::string> vus;
        EXPECT_TRUE(TableRessource().AllerA(depart));
        EXPECT_FALSE(TraiterRessource(etendre, profond, [&] {
            vus.push_back(Nom());
            return false;
        }));
        EXPECT_EQ(TableRessource().NumeroCourant(), depart) << "the resource position is kept";
        return vus;
    }
    using V = std::vector<std::string>;
    uint32_t g = 0, d1 = 0, d2 = 0, d3 = 0, td1 = 0, td2 = 0, opt1 = 0, td3 = 0, opt = 0, prof = 0;
};

} // namespace

TEST_F(TraiterRessourceTest, EachKindReachesItsResources)
{
    const struct {
        const char* cas;
        uint32_t depart;
        bool etendre, profond;
        V attendu;
    } cas[] = {
        {"a teacher alone", prof, true, true, {"PROF"}},
        {"a grouping alone without the expand flag", g, false, true, {"G"}},
        {"a TD: its diploma, then itself", td1, false, false, {"D1", "TD1"}},
        {"a TD expanded: its diploma, itself and the TD of its diploma linked to it",
         td1, true, false, {"D1", "TD1", "TD2"}},
        {"a TD expanded, deep: every resource linked to it", td1, true, true,
         {"D1", "TD1", "TD2", "TD3"}},
        {"a diploma: itself and its TD", d1, false, false, {"D1", "TD1", "TD2"}},
        {"a diploma, deep: then the resources of other diplomas linked to it", d1, false,
         true, {"D1", "TD1", "TD2", "OPT"}},
        {"a grouping expanded, deep: the option both diplomas share once", g, true, true,
         {"G", "D1", "TD1", "TD2", "OPT", "D2", "TD3"}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Traces(c.depart, c.etendre, c.profond), c.attendu) << c.cas;
}

TEST_F(TraiterRessourceTest, ATrueAnswerStopsTheWholeTraversal)
{
    ASSERT_TRUE(TableRessource().AllerA(g));
    V vus;
    EXPECT_TRUE(TraiterRessource(true, true, [&] {
        vus.push_back(Nom());
        return Nom() == "TD1";
    }));
    EXPECT_EQ(vus, (V{"G", "D1", "TD1"}));

    // A kind that is no resource kind: nothing runs.
    ASSERT_TRUE(TableRessource().AllerA(prof));
    RessourceCourant().Genre = 6;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    int appels = 0;
    EXPECT_FALSE(TraiterRessource(true, true, [&] { return ++appels, true; }));
    EXPECT_EQ(appels, 0);
}

TEST_F(TraiterRessourceTest, ANestedTraversalKeepsItsOwnVisits)
{
    // On TD1 the routine walks D1 again: that walk visits TD1 and TD2 for
    // itself, and the outer walk still visits TD2 afterwards.
    ASSERT_TRUE(TableRessource().AllerA(d1));
    V vus;
    bool dedans = false;
    EXPECT_FALSE(TraiterRessource(false, false, [&] {
        const std::string nom = Nom();
        vus.push_back((dedans ? "in:" : "") + nom);
        if (nom == "TD1" && !dedans) {
            dedans = true;
            EXPECT_TRUE(TableRessource().AllerA(d1));
            TraiterRessource(false, false, [&] { return vus.push_back("in:" + Nom()), false; });
            dedans = false;
        }
        return false;
    }));
    EXPECT_EQ(vus, (V{"D1", "TD1", "in:D1", "in:TD1", "in:TD2", "TD2"}));
}

TEST_F(TraiterRessourceTest, SharedStudentsOfTwoResources)
{
    const uint32_t e1 = Eleve("MARTIN");
    const uint32_t e2 = Eleve("DUPONT");
    for (auto [r, e] : {std::pair{td1, e1}, {td1, e2}, {td2, e1}, {d1, e2}})
        ASSERT_TRUE(CreerRelationRessourceEleve(r, e));
    TypeEnsembleTrie a{}, b{};
    EXPECT_TRUE(RessourcesPartagentEleves(td1, td2, a, b));
    ASSERT_EQ(a.Nombre, 2);
    ASSERT_EQ(b.Nombre, 1);
    EXPECT_EQ(b[1], e1);
    EXPECT_TRUE(RessourcesPartagentEleves(td1, d1, a, b)) << "each side with its own kind";
    EXPECT_FALSE(RessourcesPartagentEleves(td2, td3, a, b));
    EXPECT_EQ(a.Nombre, 1) << "the sets are filled anew";
    EXPECT_EQ(b.Nombre, 0);
    EnsembleVider(a);
    EnsembleVider(b);
}
