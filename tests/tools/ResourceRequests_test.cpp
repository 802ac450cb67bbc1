// The resources on the loopback data server: seed lines written as the
// 560-byte record of the layout, and the requests of the resource family
// applied to the store as the client's own local path would.
#include "tools/loopback/DefaultRecords.h"
#include "tools/loopback/ResourceRequests.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"
#include "runtime/Domaine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using loopback::Bytes;

// The identifiers in these tests are a record's rank times the size of its table's records, so the
// third resource is 3 x 560 = 1680. Partitions go by 44 and labels by 80 in the same way.
constexpr int kResResource = loopback::kResourceSlot;

// The capacity is the longest text, and the slot takes one byte more: the name at 81 with a
// capacity of 30 ends where the code begins, at 112. A first byte of 0 means an empty text.
std::string texteResource(const Bytes& r, std::size_t at, std::size_t capacite)
{
    return LireChaineCourte(r.data() + at, capacite);
}

// The civilities and statuses come before the caller's lines, so a teacher's line can name them.
// They get fixed identifiers that the tests rely on: 6, 12 and 18 for the civilities, 72 for PEG
// and 144 for PLP.
loopback::Seed graineResource(const std::string& lignes)
{
    loopback::Seed s;
    std::string erreur;
    EXPECT_TRUE(loopback::parseSeed("civility title=\n"
                                    "civility title=M.\n"
                                    "civility title=Mme\n"
                                    "status name=PEG quotity=143500 t1=84000 t2fixed=18450 default=1 maxt1week=2800\n"
                                    "status name=PLP quotity=100000 t1=60000 t2fixed=1000\n" +
                                        lignes,
                                    s, erreur))
        << erreur;
    return s;
}

// 92-byte creation record.
Bytes creationResource(std::uint8_t genre, const std::string& code, const std::string& nom, const std::string& prenom,
                       std::int32_t partition = 0, std::int32_t effectif = 0)
{
    // Each text slot is its capacity plus one byte, which places the fields: name at 1, first name
    // at 32, code at 63, then the partition's identifier at 80 and the count at 84. The bytes left
    // over stay 0.
    Bytes d(92, 0);
    d[0] = genre;
    PoserChaineCourte(d.data() + 1, nom, 30);
    PoserChaineCourte(d.data() + 32, prenom, 30);
    PoserChaineCourte(d.data() + 63, code, 16);
    PoserI32(d.data() + 80, partition);
    PoserI32(d.data() + 84, effectif);
    // This flag asks for the optional part links of a TD; a test that wants none overwrites the
    // byte.
    d[88] = 1;
    return d;
}

Bytes texteCourt(const std::string& t, std::size_t capacite)
{
    // A text change carries the full slot of capacity + 1 bytes whatever the text's length, so the
    // capacity passed must be that of the field: 30 for a name, 16 for a code, 80 for an
    // identifier.
    Bytes b(capacite + 1, 0);
    PoserChaineCourte(b.data(), t, capacite);
    return b;
}

Bytes entier(std::int32_t v)
{
    Bytes b(4, 0);
    PoserI32(b.data(), v);
    return b;
}

loopback::RequestResult appliquerResource(loopback::Store& store, std::uint32_t code, std::uint32_t valeur,
                                          const Bytes& d)
{
    // The flag must come back true, so a request code that no handler takes is reported in
    // hexadecimal, apart from the result the caller checks.
    bool connu = false;
    const auto r = loopback::applyTableRequest(store, {1, code, valeur, d}, connu);
    EXPECT_TRUE(connu) << std::hex << code;
    return r;
}

// The table of a modification order (kind, table, identifier, record).
int tableDe(const Bytes& ordre)
{
    // The order's kind fills byte 0, so the table number starts at the unaligned offset 1.
    return LireI32(ordre.data() + 1);
}

std::vector<int> tablesDe(const loopback::RequestResult& r)
{
    // The sequence is kept, so comparing the list checks the order of the pushes as well as their
    // number.
    std::vector<int> t;
    for (const Bytes& o : r.orders)
        t.push_back(tableDe(o));
    return t;
}

// A resource relation's network record: A, B, exchange flag 0.
Bytes le(std::int32_t a, std::int32_t b)
{
    Bytes r = entier(a);
    for (const Bytes& x : {entier(b), entier(0)})
        r.insert(r.end(), x.begin(), x.end());
    return r;
}

// Partitions, resource relations, class labels, part links, quotas, room labels.
constexpr int kPrtResource = 19, kRlr = 21, kLcl = 24, kLpp = 22, kApp = 35, kLsl = 37;

} // namespace

TEST(LoopbackResources, SeedLinesAreWrittenAsTheNetworkRecord)
{
    const loopback::Seed s = graineResource(
        "resource kind=teacher code=DUR name=DURAND firstname=Claire civility=Mme status=PLP quota=90000 "
        "email=c.durand@lycee.fr identifier=P-01\n"
        "resource kind=teacher code=MAR name=MARTIN firstname=Julien\n"
        "resource kind=room code=A101 name=\"Salle A101\" firstname=Ignored count=35 rooms=2 site=4\n"
        "resource kind=diploma code=2A name=\"Seconde A\" count=34\n");
    const loopback::Store store(s);
    ASSERT_EQ(store.records(kResResource).size(), 4u);
    const Bytes& p = *store.find(kResResource, 560);
    EXPECT_EQ(texteResource(p, 0, 80), "P-01");
    EXPECT_EQ(texteResource(p, 81, 30), "DURAND");
    EXPECT_EQ(texteResource(p, 112, 16), "DUR");
    EXPECT_EQ(p[152], 1) << "exchange flag";
    EXPECT_EQ(Bytes(p.begin() + 164, p.begin() + 171), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}))
        << "weeks 1 to 52";
    EXPECT_EQ(LireU32(p.data() + 176), 1u) << "creation number: the rank";
    EXPECT_EQ(p[180], 0);
    EXPECT_EQ(LireI32(p.data() + 184), 90000) << "quota";
    EXPECT_EQ(LireI32(p.data() + 188), 60000) << "T1 of PLP";
    // PLP leaves 100000 - 60000 - 1000 = 39000 for T2. T1 and T2 are not scaled down to the quota
    // of 90000, so the rest taken by T3 is -9000.
    EXPECT_EQ(LireI32(p.data() + 200), 39000) << "T2 in the proportion of PLP";
    EXPECT_EQ(LireI32(p.data() + 204), 90000 - 60000 - 39000) << "T3 the rest";
    EXPECT_EQ(LireI32(p.data() + 208), 12) << "months";
    // Civilities go by steps of 6, so the third, Mme, is 18.
    EXPECT_EQ(LireI32(p.data() + 220), 18) << "identifier of the third civility";
    EXPECT_EQ(LireI32(p.data() + 224), 144) << "identifier of the second status";
    EXPECT_EQ(texteResource(p, 228, 30), "DURAND") << "password";
    EXPECT_EQ(texteResource(p, 259, 30), "Claire");
    EXPECT_EQ(texteResource(p, 290, 50), "c.durand@lycee.fr");

    const Bytes& m = *store.find(kResResource, 1120);
    // This teacher's line names no status, so the one marked default=1 applies, PEG, and brings
    // its quotity and weekly maximum along.
    EXPECT_EQ(LireI32(m.data() + 224), 72) << "the default status";
    EXPECT_EQ(LireI32(m.data() + 184), 143500) << "its quotity as quota";
    EXPECT_EQ(LireI32(m.data() + 192), 2800) << "its T1 weekly maximum";
    EXPECT_EQ(LireI32(m.data() + 220), 0) << "no civility";

    const Bytes& salle = *store.find(kResResource, 1680);
    EXPECT_EQ(salle[180], 5);
    EXPECT_EQ(LireI32(salle.data() + 140), 35) << "capacity";
    // The meaning of the bytes from 184 on depends on the kind at byte 180. Here 184 holds the
    // number of rooms where a teacher has the quota, and 192 the site where a teacher has a weekly
    // maximum and a diploma the links flag.
    EXPECT_EQ(LireI32(salle.data() + 184), 2) << "number of rooms";
    EXPECT_EQ(LireU32(salle.data() + 192), 4u) << "site number";
    EXPECT_EQ(salle[259], 0) << "no first name but a teacher's";
    const Bytes& d = *store.find(kResResource, 2240);
    EXPECT_EQ(LireI32(d.data() + 140), 34);
    EXPECT_EQ(d[192], 1) << "links by students";
}

TEST(LoopbackResources, SeedRefusesBadResourceLines)
{
    for (const char* ligne : {"resource kind=chair name=X\n", "resource kind=teacher name=X status=Inconnu\n",
                              "resource kind=teacher name=X civility=Dr\n", "resource kind=room name=X rooms=0\n",
                              "resource kind=room name=1234567890123456789012345678901\n",
                              "resource kind=diploma name=X count=-1\n"}) {
        SCOPED_TRACE(ligne);
        loopback::Seed s;
        std::string erreur;
        EXPECT_FALSE(loopback::parseSeed(ligne, s, erreur));
        EXPECT_NE(erreur.find("line 1"), std::string::npos) << erreur;
    }
}

TEST(LoopbackResources, CreationsAndChangesFollowTheTablesRules)
{
    loopback::Store store(graineResource("resource kind=teacher code=DUR name=DURAND firstname=Claire\n"
                                         "resource kind=room code=A101 name=A101 count=35\n"
                                         "resource kind=diploma code=2A name=\"Seconde A\" identifier=D-2A\n"));
    // The seed used 560, 1120 and 1680, so the new room gets 2240. The first name is given on
    // purpose, to see it dropped for a room.
    const auto r = appliquerResource(store, 0x80110100u, 0, creationResource(5, "B2", "Salle B2", "Jean", 0, 28));
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.answer, entier(2240));
    EXPECT_EQ(tablesDe(r), (std::vector<int>{kResResource, kLsl, kRlr})) << "the room, its label, its marker";
    const Bytes& salle = *store.find(kResResource, 2240);
    EXPECT_EQ(LireU32(salle.data() + 176), 4u) << "the next creation number";
    EXPECT_EQ(LireI32(salle.data() + 140), 28);
    EXPECT_EQ(LireI32(salle.data() + 184), 1) << "one room";
    EXPECT_EQ(salle[259], 0) << "a room keeps no first name";

    struct Cas {
        const char* quoi;
        std::uint32_t code;
        std::uint32_t valeur;
        Bytes donnees;
        std::uint8_t attendu;
        // The list is compared when the request is accepted; a refused one must push no order,
        // whatever stands here.
        std::vector<int> tables = {kResResource}; // of the orders pushed, when accepted
    };
    // The cases share one store and run in order, each building on the ones before. The accepted
    // creations make the teacher 2800 and the empty TD 3360, which later cases use. Room 2240 may
    // take the name a101 while its code is still B2; taking the code A101 as well would make it
    // the same as room 1120, letter case aside, so that step is refused.
    const std::vector<Cas> cas = {
        {"the same teacher, letter case aside", 0x80110100u, 0, creationResource(0, "dur", "durand", "CLAIRE"), 0},
        {"another first name: with his quota and marker", 0x80110100u, 0, creationResource(0, "DUR", "DURAND", "Marc"), 1,
         {kResResource, kApp, kRlr}},
        {"a TD without partition with a name", 0x80110100u, 0, creationResource(3, "", "TD1", ""), 0},
        {"a TD without partition, empty: nothing more", 0x80110100u, 0, creationResource(3, "", "", ""), 1},
        {"under a partition (no partition table)", 0x80110100u, 0, creationResource(4, "O", "Option", "", 44), 0},
        {"a kind outside 0..5", 0x80110100u, 0, creationResource(6, "X", "X", ""), 0},
        {"a wrong size", 0x80110100u, 0, Bytes(91, 0), 0},
        {"a teacher's e-mail", 0x80110218u, 560, texteCourt("c@l.fr", 50), 1},
        {"a room's e-mail", 0x80110218u, 1120, texteCourt("c@l.fr", 50), 0},
        {"a room's number of rooms", 0x80110214u, 1120, entier(3), 1},
        {"no room", 0x80110214u, 1120, entier(0), 0},
        {"a teacher's number of rooms", 0x80110214u, 560, entier(2), 0},
        {"a diploma's cursus", 0x80110212u, 1680, entier(0), 1},
        {"a room renamed as another", 0x80110201u, 2240, texteCourt("a101", 30), 1},
        {"then recoded as it", 0x80110202u, 2240, texteCourt("A101", 16), 0},
        {"the diploma's identifier to the room", 0x8011022Fu, 1120, texteCourt("D-2A", 80), 1},
        {"to a TD: diplomas, TD and options share them", 0x8011022Fu, 3360, texteCourt("d-2a", 80), 0},
        {"an unknown record", 0x80110201u, 9999, texteCourt("X", 30), 0},
        {"a deletion, its marker and label first", 0x80110300u, 2240, {}, 1, {kRlr, kLsl, kResResource}},
        {"a placeholder is never deleted", 0x80110300u, 3360, {}, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const std::size_t avant = store.records(kResResource).size();
        // A creation passes 0 and one case passes 9999, so the pointer can be null. After the
        // request it is tested for null but not read, since a deletion may have freed the record.
        const Bytes* enregistrement = store.find(kResResource, static_cast<std::int32_t>(c.valeur));
        // The bytes are copied before the request; a comparison through the pointer would set the
        // record against itself.
        const Bytes copie = enregistrement ? *enregistrement : Bytes();
        const auto res = appliquerResource(store, c.code, c.valeur, c.donnees);
        EXPECT_EQ(res.result, c.attendu);
        EXPECT_EQ(tablesDe(res), c.attendu ? c.tables : std::vector<int>{});
        if (!c.attendu) {
            EXPECT_EQ(store.records(kResResource).size(), avant) << "nothing created or deleted";
            if (enregistrement) {
                EXPECT_EQ(*store.find(kResResource, static_cast<std::int32_t>(c.valeur)), copie) << "nothing changed";
            }
        }
    }
}

TEST(LoopbackResources, DefaultRecordsAreThePlaceholdersEachKindMisses)
{
    loopback::Store store(graineResource("resource kind=teacher code=DUR name=DURAND\n"
                                         "resource kind=room\n"));
    const auto premiere = loopback::createDefaultRecords(store, {1, 0x80110000u, 0, {}}, {});
    EXPECT_EQ(premiere.result, 1);
    // The unnamed room already stands for kind 5, so kinds 0 to 4 are created. DURAND has a name
    // and does not count as the teachers' placeholder.
    ASSERT_EQ(premiere.orders.size(), 5u) << "the room's placeholder is there";
    std::vector<int> genres;
    for (const auto& [id, r] : store.records(kResResource))
        genres.push_back(r[180]);
    // The records come in identifier order: the two seeded ones, then the five new ones by kind.
    EXPECT_EQ(genres, (std::vector<int>{0, 5, 0, 1, 2, 3, 4}));
    // A second run finds a placeholder for each kind and creates nothing, so the request can be
    // repeated.
    const auto seconde = loopback::createDefaultRecords(store, {1, 0x80110000u, 0, {}}, {});
    EXPECT_TRUE(seconde.orders.empty());
    EXPECT_EQ(store.records(kResResource).size(), 7u);
}

TEST(LoopbackResources, QuotaWeeksLinksAndTheUnavailabilitiesThatFollowAResource)
{
    // Resources 560 (teacher placeholder), 1120 (diploma), 1680 (room), 2240 (teacher).
    loopback::Store store(graineResource("resource kind=teacher\n"
                                         "resource kind=diploma code=2A name=\"Seconde A\"\n"
                                         "resource kind=room code=A101 name=A101\n"
                                         "resource kind=teacher code=DUR name=DURAND\n"
                                         "unavailability resource=560 first=0 last=3\n"
                                         "unavailability resource=2240 first=8 last=9\n"
                                         "unavailability resource=1680 first=4 last=5\n"));
    constexpr int kIrs = 30;
    auto semaines = [](std::uint8_t ajouter, std::initializer_list<int> s) {
        TypeDomaineHebdomadaire d{};
        for (int k : s)
            d.Inclure(k);
        // One byte, 1 to add or 0 to remove, comes before the seven bytes of weeks. The request is
        // therefore eight bytes long, and the buffer of seven further down is refused.
        Bytes b = {ajouter};
        b.insert(b.end(), std::begin(d.octets), std::end(d.octets));
        return b;
    };
    auto semainesDe = [&](std::int32_t id) {
        TypeDomaineHebdomadaire d{};
        // The weeks are read from the store at each call, so every check sees the record as the
        // last request left it.
        std::copy_n(store.find(kResResource, id)->data() + 164, 7, d.octets);
        return d;
    };

    // A quota of 900 h through the status PEG (1435 h, T1 840 h, fixed 184.5 h):
    // T3 = 900 x 184.5 / 1435, T1 = (900 - T3 - 184.5) x 840 / (410.5 + 840), T2 = T1 x 410.5 / 840.
    auto q = appliquerResource(store, 0x80110208u, 2240, entier(90000));
    ASSERT_EQ(q.result, 1);
    const Bytes& dur = *store.find(kResResource, 2240);
    EXPECT_EQ(LireI32(dur.data() + 184), 90000);
    // In hundredths of an hour: T3 = 90000 x 18450 / 143500 = 11571.4, kept as 11571; T1 = (90000
    // - 11571 - 18450) x 84000 / 125050 = 40289.8, kept as 40290; T2 = 40290 x 41050 / 84000 =
    // 19689.3, kept as 19689. With the fixed 18450 they add up to the quota of 90000.
    EXPECT_EQ(LireI32(dur.data() + 204), 11571);
    EXPECT_EQ(LireI32(dur.data() + 188), 40290);
    EXPECT_EQ(LireI32(dur.data() + 200), 19689);

    // The modified weeks: removed, then added back; unchanged weeks push nothing.
    auto r = appliquerResource(store, 0x80110400u, 2240, semaines(0, {3, 40}));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.orders.size(), 1u);
    EXPECT_FALSE(semainesDe(2240).Contient(3));
    EXPECT_FALSE(semainesDe(2240).Contient(40));
    EXPECT_TRUE(semainesDe(2240).Contient(4));
    // Week 3 is already out, so the request is accepted but pushes no order; result 1 does not
    // imply a change.
    r = appliquerResource(store, 0x80110400u, 2240, semaines(0, {3}));
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.orders.empty()) << "nothing changes";
    r = appliquerResource(store, 0x80110400u, 2240, semaines(1, {3}));
    EXPECT_TRUE(semainesDe(2240).Contient(3));
    EXPECT_EQ(appliquerResource(store, 0x80110400u, 2240, Bytes(7, 0)).result, 0) << "a wrong size";
    EXPECT_EQ(appliquerResource(store, 0x80110400u, 9999, semaines(1, {3})).result, 0) << "no such resource";

    // Links by students: the diploma of the buffer takes the flag; the room is left out of the answer.
    Bytes liens = {0};
    // The count of identifiers, low byte first, opens the buffer that follows the flag.
    liens.insert(liens.end(), {2, 0, 0, 0});
    for (std::int32_t id : {1120, 1680}) {
        const Bytes e = entier(id);
        liens.insert(liens.end(), e.begin(), e.end());
    }
    // Three bytes close the request: the flag and these make 4, the count and two identifiers 12,
    // so 16 in all. Dropping one byte, as done below, breaks that sum and the request is refused.
    liens.insert(liens.end(), {0, 0, 0});
    r = appliquerResource(store, 0x80110401u, 0, liens);
    EXPECT_EQ(r.result, 1);
    ASSERT_EQ(r.orders.size(), 1u);
    EXPECT_EQ((*store.find(kResResource, 1120))[192], 0);
    // The answer has the size of the buffer sent, 12 bytes: the count falls to 1, the diploma
    // comes first and the place left by the room is 0.
    Bytes attendu = entier(1);
    for (const Bytes& b : {entier(1120), entier(0)})
        attendu.insert(attendu.end(), b.begin(), b.end());
    EXPECT_EQ(r.answer, attendu);
    liens.pop_back();
    EXPECT_EQ(appliquerResource(store, 0x80110401u, 0, liens).result, 0) << "a length that is not the buffer's + 4";

    // A named teacher takes the placeholder's unavailability; deleting it takes its own away.
    r = appliquerResource(store, 0x80110100u, 0, creationResource(0, "MAR", "MARTIN", ""));
    ASSERT_EQ(r.result, 1);
    const std::int32_t martin = LireI32(r.answer.data());
    EXPECT_EQ(tablesDe(r), (std::vector<int>{kResResource, kApp, kIrs, kRlr}));
    std::size_t siens = 0;
    // An unavailability starts with the identifier of its resource.
    for (const auto& [id, u] : store.records(kIrs))
        siens += LireI32(u.data()) == martin ? 1 : 0;
    EXPECT_EQ(siens, 1u);

    // The count is taken after MARTIN's creation added a record, so the deletion must lower it by
    // exactly one.
    const std::size_t avant = store.records(kIrs).size();
    r = appliquerResource(store, 0x80110300u, 2240, {});
    EXPECT_EQ(r.result, 1);
    // A teacher from the seed has no quota record and no marker, so there are fewer orders than
    // for one made by a request, whose deletion takes those too.
    ASSERT_EQ(r.orders.size(), 2u) << "its unavailability, then itself";
    EXPECT_EQ(tableDe(r.orders[0]), kIrs);
    EXPECT_EQ(r.orders[0][0], 2) << "a deletion";
    EXPECT_EQ(tableDe(r.orders[1]), kResResource);
    EXPECT_EQ(store.records(kIrs).size(), avant - 1);
    for (const auto& [id, u] : store.records(kIrs))
        EXPECT_NE(LireI32(u.data()), 2240);
}

// A named resource brings the records the client's own creation makes: a
// diploma its label, its unnamed partition and its marker; a TD or option
// of a partition its label, its marker and the diploma's relation to it,
// a TD with the flag optional part links with the TD of the diploma's
// other partitions, the partitions then recoloured; a grouping its marker
// alone. A teacher's quota goes with him.
TEST(LoopbackResources, ANamedResourceBringsItsDependentRecords)
{
    // Diploma 560 with the partitions "Langues" (44, number 1) and "Sport"
    // (88, number 2), the TD 1120 of the first and 1680 of the second.
    loopback::Store store(graineResource("resource kind=diploma code=TS name=Terminale\n"
                                         "partition diploma=560 name=Langues\n"
                                         "partition diploma=560 name=Sport\n"
                                         "resource kind=td code=L1 name=\"Langues 1\" partition=1\n"
                                         "resource kind=td code=S1 name=\"Sport 1\" partition=2\n"));
    // The code serves as the name as well, so an empty code makes a placeholder. The partition is
    // given by its identifier, 44 or 88, not by its number.
    auto creer = [&](std::uint8_t genre, const std::string& code, std::int32_t partition, std::uint8_t drapeau) {
        Bytes d = creationResource(genre, code, code, "", partition);
        d[88] = drapeau;
        const auto r = appliquerResource(store, 0x80110100u, 0, d);
        EXPECT_EQ(r.result, 1) << code;
        return r;
    };
    auto paire = [&](std::int32_t a, std::int32_t b) {
        for (const auto& [id, r] : store.records(kRlr))
            if (LireI32(r.data()) == a && LireI32(r.data() + 4) == b)
                return r;
        // An empty result means that no relation links a to b in that direction; one that is found
        // has 12 bytes.
        return Bytes();
    };
    // Links have a direction, so a mutual link needs two calls. False means either that there is
    // no link from a to b or that the first one found is not optional.
    auto lie = [&](std::int32_t a, std::int32_t b) {
        for (const auto& [id, l] : store.records(kLpp))
            if (LireI32(l.data()) == a && LireI32(l.data() + 4) == b)
                return l[8] == 0; // optional
        return false;
    };
    auto couleur = [&](std::int32_t p) { return LireI32(store.find(kPrtResource, p)->data() + 40); };

    // A TD of "Langues" with the flag: linked to the TD of "Sport", not to
    // the one of its own partition; the partitions in use take their colours.
    auto r = creer(3, "L2", 44, 1);
    const std::int32_t l2 = LireI32(r.answer.data());
    // The two relations are the marker and the diploma's relation to the TD; the two links join it
    // with 1680, one in each direction; the last two orders are the partitions whose colours
    // changed.
    EXPECT_EQ(tablesDe(r), (std::vector<int>{kResResource, kLcl, kRlr, kRlr, kLpp, kLpp, kPrtResource, kPrtResource}));
    // The request gave the partition's identifier 44, and the record keeps its number, 1.
    EXPECT_EQ(LireI32(store.find(kResResource, l2)->data() + 132), 1) << "the partition's number";
    EXPECT_EQ(paire(l2, l2), le(l2, l2)) << "its marker";
    EXPECT_EQ(paire(560, l2), le(560, l2)) << "the diploma holds it";
    EXPECT_TRUE(lie(l2, 1680) && lie(1680, l2));
    EXPECT_FALSE(lie(l2, 1120));
    EXPECT_EQ(couleur(44), 0x808000);
    EXPECT_EQ(couleur(88), 0x800080);

    // Without the flag no link; colours unchanged push nothing.
    r = creer(3, "S2", 88, 0);
    // S2 is a TD like L2, but its flag is 0, so the links are missing here. The colours set by the
    // previous creation still hold, so no partition is pushed.
    EXPECT_EQ(tablesDe(r), (std::vector<int>{kResResource, kLcl, kRlr, kRlr}));

    // A diploma: its label, its unnamed partition (the next number), its marker.
    r = creer(2, "TL", 0, 1);
    const std::int32_t tl = LireI32(r.answer.data());
    EXPECT_EQ(tablesDe(r), (std::vector<int>{kResResource, kLcl, kPrtResource, kRlr}));
    // Two partitions came from the seed, so the diploma's own is the third: identifier 3 x 44 =
    // 132, number 3.
    const Bytes& sansNom = *store.find(kPrtResource, 132);
    EXPECT_EQ(sansNom[0], 0) << "no name";
    EXPECT_EQ(LireI32(sansNom.data() + 32), 3);
    EXPECT_EQ(LireI32(sansNom.data() + 36), tl);
    EXPECT_EQ(LireI32(sansNom.data() + 40), 0xFFFF);
    // L2 and S2 took the labels 80 and 160, while the seeded resources brought none, so this one
    // is 240.
    EXPECT_EQ(LireI32(store.find(kLcl, 80 * 3)->data()), tl) << "the third label: an empty one of its own";

    // An option of that unnamed partition: no part link (TD only).
    r = creer(4, "OPT", 132, 1);
    EXPECT_EQ(tablesDe(r), (std::vector<int>{kResResource, kLcl, kRlr, kRlr}));
    // The size tells a relation that was found from the empty result of paire.
    EXPECT_EQ(paire(tl, LireI32(r.answer.data())).size(), 12u);

    // A grouping: its marker alone; a placeholder nothing.
    EXPECT_EQ(tablesDe(creer(1, "GR", 0, 1)), (std::vector<int>{kResResource, kRlr}));
    EXPECT_EQ(tablesDe(creer(1, "", 0, 1)), (std::vector<int>{kResResource}));

    // A teacher's quota goes with him, his marker too.
    r = creer(0, "PROF", 0, 1);
    const std::int32_t prof = LireI32(r.answer.data());
    ASSERT_EQ(tablesDe(r), (std::vector<int>{kResResource, kApp, kRlr}));
    // The records that depend on the teacher go before him, in the reverse of the order in which
    // his creation pushed them.
    EXPECT_EQ(tablesDe(appliquerResource(store, 0x80110300u, static_cast<std::uint32_t>(prof), {})),
              (std::vector<int>{kRlr, kApp, kResResource}));
    // He was the one teacher created in this store, so the table of quotas ends up empty.
    EXPECT_TRUE(store.records(kApp).empty());
}
