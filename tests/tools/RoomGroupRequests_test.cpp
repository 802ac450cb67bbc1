// Room groups on the loopback data server: the requests of family 0x8024
// applied to the store's resource relations as the client's own local path
// would.
#include "tools/loopback/RoomGroupRequests.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using loopback::Bytes;

// Slots of the two tables the tests look at: resource records are found in 18, (container, member)
// relations in 21.
constexpr int kResRoomGroup = 18, kRlrRoomGroup = 21;
// Rooms 101 (560), 102 (1120), 103 (1680) on site 1, the group G3 (2240)
// on site 2, the room resource S1 of one room (2800), the teacher DUR
// (3360), the second group G2 (3920).
constexpr std::int32_t s101 = 560, s102 = 1120, s103 = 1680, g3 = 2240, s1 = 2800, dur = 3360, g2 = 3920;

// Ids follow the order of the resource lines in steps of 560, so 101 gets 560 and G2, the seventh,
// 3920; a line inserted among them would shift the constants. The caller's relation lines come
// after, once the codes they name exist. EXPECT rather than ASSERT, because a fatal assertion
// cannot be used in a function that returns a value.
loopback::Store magasinRoomGroup(const std::string& lignes = "")
{
    loopback::Seed s;
    std::string erreur;
    EXPECT_TRUE(loopback::parseSeed("resource kind=room code=101 name=101 site=1\n"
                                    "resource kind=room code=102 name=102 site=1\n"
                                    "resource kind=room code=103 name=103 site=1\n"
                                    "resource kind=room code=G3 name=G3 rooms=3 site=2\n"
                                    "resource kind=room code=S1 name=S1 site=1\n"
                                    "resource kind=teacher code=DUR name=DURAND\n"
                                    "resource kind=room code=G2 name=G2 rooms=2 site=1\n" +
                                        lignes,
                                    s, erreur))
        << erreur;
    return loopback::Store(s);
}

// The (group, room) pairs of the store's relations.
std::set<std::pair<std::int32_t, std::int32_t>> paires(const loopback::Store& st)
{
    // Relation ids are dropped: a room that leaves a group and joins another gets a new record,
    // and only who holds whom matters here.
    std::set<std::pair<std::int32_t, std::int32_t>> p;
    for (const auto& [id, r] : st.records(kRlrRoomGroup))
        p.insert({LireI32(r.data()), LireI32(r.data() + 4)});
    return p;
}

// Builds a request body or an expected answer from 32-bit integers laid end to end.
Bytes entiers(std::initializer_list<std::int32_t> v)
{
    Bytes b;
    for (std::int32_t x : v)
        AjouterI32(b, x);
    return b;
}

// The flag starts false and must come back true even for a refused request, which tells a refusal
// (result 0) from a code the server does not handle.
loopback::RequestResult appliquerRoomGroup(loopback::Store& st, std::uint32_t code, std::uint32_t valeur,
                                           const Bytes& d)
{
    bool connu = false;
    const auto r = loopback::applyTableRequest(st, {1, code, valeur, d}, connu);
    EXPECT_TRUE(connu);
    return r;
}

// Kind and table of each order pushed.
std::vector<std::pair<int, std::int32_t>> ordres(const loopback::RequestResult& r)
{
    // Byte 0 of an order is its kind, the next four bytes its table. In these tests kind 0 goes
    // with a record added, 1 with one changed and 2 with one removed.
    std::vector<std::pair<int, std::int32_t>> o;
    for (const Bytes& b : r.orders)
        o.push_back({b[0], LireI32(b.data() + 1)});
    return o;
}

} // namespace

TEST(LoopbackRoomGroups, RoomsMoveFromTheirGroupToTheNewOneAndTheAnswerNamesThem)
{
    loopback::Store st =
        magasinRoomGroup("resourcerelation a=G3 b=G3\nresourcerelation a=G2 b=101\nresourcerelation a=G3 b=103\n");
    // The body is the group, the count, then that many rooms. 103, already in G3 and not named,
    // must stay there.
    auto r = appliquerRoomGroup(st, 0x80240101u, 0, entiers({g3, 2, s101, s102}));
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.answer, entiers({2, s101, s102}));
    EXPECT_EQ(paires(st),
              (std::set<std::pair<std::int32_t, std::int32_t>>{{g3, g3}, {g3, s101}, {g3, s102}, {g3, s103}}));
    EXPECT_EQ(ordres(r),
              (std::vector<std::pair<int, std::int32_t>>{{2, kRlrRoomGroup}, {0, kRlrRoomGroup}, {0, kRlrRoomGroup}}))
        << "101 leaves G2, then joins G3; 102 joins G3";

    // Out of any group.
    r = appliquerRoomGroup(st, 0x80240101u, 0, entiers({0, 1, s103}));
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(paires(st), (std::set<std::pair<std::int32_t, std::int32_t>>{{g3, g3}, {g3, s101}, {g3, s102}}))
        << "the group's marker stays";
    // Here the group is the request's value and the body is empty. 101 and 102 leave, while the
    // relation of G3 to itself remains.
    r = appliquerRoomGroup(st, 0x80240500u, g3, {});
    EXPECT_EQ(paires(st), (std::set<std::pair<std::int32_t, std::int32_t>>{{g3, g3}}));
}

TEST(LoopbackRoomGroups, ARoomTakesItsNewGroupsSiteAndAGroupLetsItsRoomsGo)
{
    loopback::Store st = magasinRoomGroup("resourcerelation a=G2 b=101\n");
    // The single-room form: the room is the value and the body holds only the group.
    auto r = appliquerRoomGroup(st, 0x80240100u, s101, entiers({g3}));
    ASSERT_EQ(r.result, 1);
    // The site is the 32-bit field at offset 192; 101 was seeded on site 1 and G3 on site 2.
    EXPECT_EQ(LireU32(st.find(kResRoomGroup, s101)->data() + 192), 2u) << "the group's site";
    // The changed room comes first, then its removal from G2, then its entry into G3.
    EXPECT_EQ(ordres(r),
              (std::vector<std::pair<int, std::int32_t>>{{1, kResRoomGroup}, {2, kRlrRoomGroup}, {0, kRlrRoomGroup}}));
    appliquerRoomGroup(st, 0x80240100u, s102, entiers({g3}));
    EXPECT_EQ(paires(st), (std::set<std::pair<std::int32_t, std::int32_t>>{{g3, s101}, {g3, s102}}));

    r = appliquerRoomGroup(st, 0x80240500u, g3, {});
    ASSERT_EQ(r.result, 1);
    EXPECT_TRUE(paires(st).empty());
    // One removal for each of the two rooms; this store was seeded without a marker for G3, so no
    // pair is left.
    EXPECT_EQ(r.orders.size(), 2u);
}

TEST(LoopbackRoomGroups, RequestsAboutWhatIsNoRoomGroupAreRefusedAndChangeNothing)
{
    struct Cas {
        const char* quoi;
        std::uint32_t code;
        std::uint32_t valeur;
        Bytes donnees;
    };
    // Several cases mix valid and invalid parts: in the teacher case 101 alone would be accepted,
    // so the whole list has to be judged before the first room moves.
    const std::vector<Cas> cas = {
        {"rooms into a room of one room", 0x80240101u, 0, entiers({s1, 1, s101})},
        {"a teacher among the rooms", 0x80240101u, 0, entiers({g3, 2, s101, dur})},
        {"the group among its rooms", 0x80240101u, 0, entiers({g3, 1, g3})},
        {"a count beyond the data", 0x80240101u, 0, entiers({g3, 3, s101})},
        {"a room into a teacher", 0x80240100u, s102, entiers({dur})},
        {"a teacher into a group", 0x80240100u, dur, entiers({g3})},
        {"a room into itself", 0x80240100u, g3, entiers({g3})},
        {"a group's id without its 4 bytes", 0x80240100u, s102, {}},
        {"a room of one room let go", 0x80240500u, s1, {}},
        {"a teacher let go", 0x80240500u, dur, {}},
        {"data after a group let go", 0x80240500u, g3, entiers({0})},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // A fresh store per case, so that a change let through by one case cannot hide or cause a
        // failure in the next.
        loopback::Store st = magasinRoomGroup("resourcerelation a=G3 b=103\n");
        const auto r = appliquerRoomGroup(st, c.code, c.valeur, c.donnees);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.orders.empty());
        EXPECT_EQ(paires(st), (std::set<std::pair<std::int32_t, std::int32_t>>{{g3, s103}}));
        // 102 must keep site 1: a refused move may not leave the target's site behind.
        EXPECT_EQ(LireU32(st.find(kResRoomGroup, s102)->data() + 192), 1u);
    }
}
