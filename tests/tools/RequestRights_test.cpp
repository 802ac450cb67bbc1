// The loopback data server refuses a request its sender's rights forbid,
// whatever the client checked: the demo sample's LEC may change subjects
// and courses but not delete them.
#include "tools/loopback/RequestRights.h"
#include "tools/loopback/Seed.h"
#include "tools/loopback/Server.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Utilisateurs {
    std::vector<TypeUtilisateur> users;
    std::vector<TypeGroupeUtilisateurs> groups;
    std::vector<TypeAffectation> assignments;
};

// The users of the demo sample as the server holds them.
Utilisateurs demo()
{
    loopback::Seed seed;
    std::string erreur;
    EXPECT_TRUE(loopback::loadSeed((qztest::sourceDir() / "tools/loopback/demo.seed").string(), seed, erreur))
        << erreur;
    qztest::ensureCoreApplication();
    loopback::Server server(seed);
    return {server.users(), server.groups(), server.assignments()};
}

bool accepte(const Utilisateurs& u, std::uint32_t utilisateur, std::uint32_t code, loopback::Bytes data = {})
{
    loopback::Request r;
    r.code = code;
    r.data = std::move(data);
    const int droit = loopback::rightNeeded(r);
    return droit < 0 || loopback::holdsRight(u.users, u.groups, u.assignments, utilisateur, 1, droit);
}

} // namespace

TEST(LoopbackRequestRights, ARequestIsRefusedWhenItsSendersGroupLacksTheRight)
{
    const Utilisateurs u = demo();
    // SPR (1) and ABC (2) hold every right; LEC (3) none of the deletions.
    const struct {
        std::uint32_t code;
        bool spr, abc, lec;
    } cas[] = {
        {0x800E0300u, true, true, false}, // a subject
        {0x800E0302u, true, true, false}, // a set of subjects
        {0x80190300u, true, true, false}, // a course
        {0x80190301u, true, true, false}, // a set of courses
        {0x802A0302u, true, true, false}, // a set of students
        {0x80100300u, true, true, false}, // a curriculum
        {0x800E0202u, true, true, true},  // a subject's label
        {0x80190213u, true, true, true},  // a course's place
        {0x80190100u, true, true, true},  // a course's creation
        {0x80290001u, true, true, true},  // a place: no right asked
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.code));
        EXPECT_EQ(accepte(u, 1, c.code), c.spr);
        EXPECT_EQ(accepte(u, 2, c.code), c.abc);
        EXPECT_EQ(accepte(u, 3, c.code), c.lec);
        EXPECT_EQ(accepte(u, 9, c.code), loopback::rightNeeded({0, c.code, 0, {}}) < 0) << "unknown user";
    }
    // A forced subject creation (the built-in subjects) asks for no right.
    loopback::Bytes creation(49, 0);
    EXPECT_GE(loopback::rightNeeded({0, 0x800E0100u, 0, creation}), 0);
    creation[48] = 1;
    EXPECT_LT(loopback::rightNeeded({0, 0x800E0100u, 0, creation}), 0);

    // A user of a consultation group, or assigned to another profile, holds
    // no right of change.
    Utilisateurs v = u;
    for (auto& g : v.groups)
        if (g.Numero == 1)
            g.Type = TG_Consultation;
    EXPECT_FALSE(accepte(v, 2, 0x800E0202u));
    for (auto& a : v.assignments)
        a.Profil = 2;
    EXPECT_FALSE(accepte(v, 3, 0x800E0202u));
}
