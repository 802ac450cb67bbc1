// Room groups on the real road: the rooms put into a group, taken out of it
// and let go by this data client reach a second client as the resource
// relations the server creates and deletes.
#include "model/placement/SupGroupeDeSalles.h"
#include "model/placement/SupMAJRessource.h"
#include "model/tables/SupRessource.h"

#include "ModeleLoopback.h"
#include "runtime/Octets.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Rooms 101 (560), 102 (1120), 103 (1680), the group G3 of 3 rooms (2240),
// the room resource S1 of one room (2800); 103 is in G3 from the start.
struct GraineGroupes {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=room code=101 name=101\n"
                                          "resource kind=room code=102 name=102\n"
                                          "resource kind=room code=103 name=103\n"
                                          "resource kind=room code=G3 name=G3 rooms=3\n"
                                          "resource kind=room code=S1 name=S1\n"
                                          "resourcerelation a=G3 b=103\n");
    }
};
using GroupesSallesLoopback = qzmodele::ModeleLoopbackSur<GraineGroupes>;

constexpr int32_t s101 = 560, s102 = 1120, s103 = 1680, g3 = 2240, s1 = 2800;

// The network record of a relation (group, room) as the probe lists it.
std::string relation(int32_t groupe, int32_t salle)
{
    std::vector<uint8_t> o;
    AjouterI32(o, groupe);
    AjouterI32(o, salle);
    AjouterI32(o, 0);
    return qztest::hexaMajuscules(o);
}

uint32_t numero(int32_t id)
{
    EmpilerRessource();
    const uint32_t n = SelectionnerRessourceDeCleEtGenre(id, GenreSalle) ? TableRessource().NumeroCourant() : 0;
    DepilerRessource();
    return n;
}

testing::AssertionResult relationsLa(qztest::SondeDonnees& autre, const std::set<std::string>& attendues)
{
    std::set<std::string> la;
    if (autre.attendreTable(".RLR", [&](const std::vector<qztest::EnregistrementSonde>& liste) {
            la.clear();
            for (const auto& e : liste)
                la.insert(e.reseau);
            return la == attendues;
        }))
        return testing::AssertionSuccess();
    std::string s;
    for (const auto& r : la)
        s += " " + r;
    return testing::AssertionFailure() << "the other client holds:" << s << "\n" << autre.journal();
}

} // namespace

TEST_F(GroupesSallesLoopback, ARoomGroupMadeHereReachesASecondClient)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    ASSERT_TRUE(relationsLa(autre, {relation(g3, s103)}));

    TypeEnsembleTrie salles{};
    for (int32_t id : {s101, s102, s103})
        EnsembleAjouter(numero(id), salles);
    ASSERT_TRUE(AffecterSallesAuGroupe(salles, numero(g3)));
    EXPECT_EQ(salles.Nombre, 3) << "the server's answer names the three rooms";
    EnsembleVider(salles);
    EXPECT_TRUE(relationsLa(autre, {relation(g3, s101), relation(g3, s102), relation(g3, s103)}));

    ASSERT_TRUE(SelectionnerRessourceDeCleEtGenre(s102, GenreSalle));
    ASSERT_TRUE(AffecterGroupeASalle(0));
    EXPECT_TRUE(relationsLa(autre, {relation(g3, s101), relation(g3, s103)}));

    // Refused here: nothing reaches the server.
    const std::size_t requetes = server->requestLog().size();
    ASSERT_TRUE(SelectionnerRessourceDeCleEtGenre(s101, GenreSalle));
    EXPECT_FALSE(AffecterGroupeASalle(numero(s1)));
    EXPECT_EQ(server->requestLog().size(), requetes);

    ASSERT_TRUE(SelectionnerRessourceDeCleEtGenre(g3, GenreSalle));
    ASSERT_TRUE(DissocierSallesDuGroupe());
    EXPECT_TRUE(relationsLa(autre, {}));
    EXPECT_TRUE(qztest::attendreQue([&] { return server->store().records(21).empty(); }));
    EXPECT_EQ(autre.arreter(), 0);
}

// An unavailability of a room pushed by the server marks the room for its
// occupation values, and its deletion marks it again once computed.
TEST_F(GroupesSallesLoopback, APushedUnavailabilityMarksItsResource)
{
    ReinitialiserMiseAJour();
    std::vector<uint32_t> calcules;
    DefinirRecalculRessource([&] { calcules.push_back(TableRessource().NumeroCourant()); });
    std::vector<uint8_t> irs(24, 0);
    PoserI32(irs.data(), s102);
    irs[4] = 1;
    PoserI32(irs.data() + 8, 50);
    PoserI32(irs.data() + 12, 59);
    const auto semaines = TypeDomaineHebdomadaire::Tout();
    std::copy(semaines.octets, semaines.octets + 7, irs.begin() + 16);
    const int32_t id = server->store().records(30).empty() ? 24 : server->store().records(30).rbegin()->first + 24;
    server->pushOrders({loopback::modificationOrder(0, 30, id, irs)});
    const uint32_t salle = numero(s102);
    ASSERT_TRUE(qztest::attendreQue([&] { return EnsembleContient(MiseAJourRessource().Ensemble, salle); }));
    ASSERT_TRUE(TableRessource().AllerA(salle));
    MettreAJourRessourceCourante();
    MettreAJourRessourceCourante();
    EXPECT_EQ(calcules, std::vector<uint32_t>{salle});

    server->pushOrders({loopback::modificationOrder(2, 30, id)});
    EXPECT_TRUE(qztest::attendreQue([&] { return EnsembleContient(MiseAJourRessource().Ensemble, salle); }));
    DefinirRecalculRessource({});
    ViderMiseAJour();
}
