// The partition rename on the loopback data server: a named partition takes
// a name that no other partition of its diploma has.
#include "tools/loopback/StudentRequests.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using loopback::Bytes;

// Slot of the partition records in the store, and the table number that a pushed order carries for
// them from byte 1.
constexpr int kPrt = 19;

// Diplomas BTS (560) and DUT (1120); BTS holds A, B and its unnamed
// partition, DUT holds A.
loopback::Store magasin()
{
    loopback::Seed s;
    std::string erreur;
    EXPECT_TRUE(loopback::parseSeed("resource kind=diploma code=BTS name=BTS\n"
                                    "resource kind=diploma code=DUT name=DUT\n"
                                    "partition diploma=560 name=A\n"
                                    "partition diploma=560 name=B\n"
                                    "partition diploma=560 name=\"\"\n"
                                    "partition diploma=1120 name=A\n",
                                    s, erreur))
        << erreur;
    return loopback::Store(s);
}

// Builds the name block of a request: a length byte, then 30 bytes of text padded with zeros, so a
// text must fit in 30. "Z" gives 1, 'Z' and 29 zeros; the empty name gives 31 zeros.
Bytes nom(const std::string& texte)
{
    Bytes b(31, 0);
    b[0] = static_cast<std::uint8_t>(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i)
        b[1 + i] = static_cast<std::uint8_t>(texte[i]);
    return b;
}

// The name of each partition by (diploma, rank).
std::vector<std::string> noms(const loopback::Store& st)
{
    std::vector<std::string> r;
    // A record holds the name's length at byte 0, its text from byte 1 and its diploma's
    // identifier at offset 36. BTS's A reads "560:A" and its unnamed partition "560:".
    for (const auto& [id, p] : st.records(kPrt))
        r.push_back(std::to_string(LireI32(p.data() + 36)) + ":" + std::string(p.begin() + 1, p.begin() + 1 + p[0]));
    return r;
}

} // namespace

// Sends each rename to a new store and checks the result, the names left in the whole store and
// the orders pushed, so a refusal that still altered a record would show.
TEST(LoopbackPartitions, ARenameKeepsTheNameUniqueInItsDiploma)
{
    loopback::Store base = magasin();
    std::vector<std::int32_t> ids;
    for (const auto& [id, p] : base.records(kPrt))
        ids.push_back(id);
    ASSERT_EQ(ids.size(), 4u);
    // Records come back in the order of the seed's partition lines, so the third is BTS's unnamed
    // partition and the fourth DUT's A.
    const std::int32_t a = ids[0], b = ids[1], sansNom = ids[2], a2 = ids[3];
    // C is free in BTS, so the cases that ask for it are refused for another reason: the target is
    // unnamed, 9999 names no record, or the block has 2 bytes against the 31 of nom. B may become
    // b because its own name does not count as taken.
    struct Cas {
        const char* Quoi;
        std::int32_t Partition;
        Bytes Donnees;
        int Resultat;
        std::vector<std::string> Noms;
    } cas[] = {
        {"a new name", a, nom("Z"), 1, {"560:Z", "560:B", "560:", "1120:A"}},
        {"a name of its diploma, case ignored", a, nom("b"), 0, {"560:A", "560:B", "560:", "1120:A"}},
        {"a name of another diploma", a2, nom("B"), 1, {"560:A", "560:B", "560:", "1120:B"}},
        {"its own name in another case", b, nom("b"), 1, {"560:A", "560:b", "560:", "1120:A"}},
        {"the unnamed partition", sansNom, nom("C"), 0, {"560:A", "560:B", "560:", "1120:A"}},
        {"to the empty name", a, nom(""), 0, {"560:A", "560:B", "560:", "1120:A"}},
        {"no partition", 9999, nom("C"), 0, {"560:A", "560:B", "560:", "1120:A"}},
        {"a short block", a, Bytes{1, 'C'}, 0, {"560:A", "560:B", "560:", "1120:A"}},
    };
    for (const Cas& c : cas) {
        // Each case starts from the seed again; the identifiers read from base hold here because
        // the same seed gives the same ones.
        loopback::Store st = magasin();
        bool connu = false;
        const loopback::RequestResult r =
            loopback::applyTableRequest(st, {1, 0x80120201u, static_cast<std::uint32_t>(c.Partition), c.Donnees}, connu);
        // connu tells that the request code was recognised, and is true for a refusal too;
        // r.result tells whether the rename was done.
        EXPECT_TRUE(connu) << c.Quoi;
        EXPECT_EQ(r.result, c.Resultat) << c.Quoi;
        EXPECT_EQ(noms(st), c.Noms) << c.Quoi;
        // An accepted rename is pushed as a change of the partition record
        // (then the colours its diploma's partitions take again, all
        // changes of partition records); a refused one pushes nothing.
        if (c.Resultat == 0)
            EXPECT_TRUE(r.orders.empty()) << c.Quoi;
        else
            ASSERT_FALSE(r.orders.empty()) << c.Quoi;
        // Byte 0 is the kind of order, 1 for a change; the table number follows at byte 1 and the
        // record's identifier at byte 5.
        for (const Bytes& o : r.orders) {
            EXPECT_EQ(o[0], 1) << c.Quoi;
            EXPECT_EQ(LireI32(o.data() + 1), kPrt) << c.Quoi;
        }
        if (!r.orders.empty()) {
            EXPECT_EQ(LireI32(r.orders[0].data() + 5), c.Partition) << c.Quoi;
        }
    }
}

// Deletes BTS's partition A, which holds the group TDA, and checks that the records naming TDA go
// too while the label of TDB, in partition B, stays.
TEST(LoopbackPartitions, ADeletedPartitionTakesWhatNamesItsGroups)
{
    // partition=1 and partition=2 count the partition lines from 1, so TDB belongs to B although
    // B's line comes after it.
    loopback::Seed s;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed("resource kind=diploma code=BTS name=BTS\n"
                                    "partition diploma=560 name=A\n"
                                    "resource kind=td code=TDA name=TDA partition=1\n"
                                    "resource kind=td code=TDB name=TDB partition=2\n"
                                    "partition diploma=560 name=B\n"
                                    "classlabel resource=TDA label=\"Groupe A\"\n"
                                    "classlabel resource=TDB label=\"Groupe B\"\n"
                                    "resourcerelation a=BTS b=TDA\n"
                                    "resourcerelation a=TDA b=TDA\n",
                                    s, erreur))
        << erreur;
    loopback::Store st(s);
    const std::int32_t a = st.records(kPrt).begin()->first;
    bool connu = false;
    const loopback::RequestResult r =
        loopback::applyTableRequest(st, {1, 0x80120300u, static_cast<std::uint32_t>(a), {}}, connu);
    EXPECT_EQ(r.result, 1);
    // TDA's label and relations went with it; TDB's label stays.
    EXPECT_EQ(st.records(24).size(), 1u);
    EXPECT_TRUE(st.records(21).empty());
    std::map<int, int> suppressions; // slot -> deletions pushed
    for (const Bytes& o : r.orders)
        if (o[0] == 2)
            ++suppressions[LireI32(o.data() + 1)];
    // One group in 18, the partition in 19, two relations in 21 (BTS with TDA, TDA with itself)
    // and one label in 24. The whole map is compared, so a deletion in another table fails too.
    EXPECT_EQ(suppressions, (std::map<int, int>{{18, 1}, {19, 1}, {21, 2}, {24, 1}}));
}

// After a partition is created, renamed or deleted, the named partitions of
// its diploma that hold a group take 0x808000 and 0x800080 in turn by name,
// the unnamed one 0xFFFF; another diploma's partitions keep theirs.
TEST(LoopbackPartitions, ACreationRenameOrDeletionRecoloursTheDiplomasPartitions)
{
    // DUT's A holds the group TDA and still keeps 0 in each case, which shows that the recolouring
    // stops at the diploma.
    loopback::Seed s;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed("resource kind=diploma code=BTS name=BTS\n"
                                    "resource kind=diploma code=DUT name=DUT\n"
                                    "partition diploma=560 name=B\n"
                                    "partition diploma=560 name=D\n"
                                    "partition diploma=560 name=\"\"\n"
                                    "partition diploma=1120 name=A\n"
                                    "resource kind=td code=TDB name=TDB partition=1\n"
                                    "resource kind=td code=TDD name=TDD partition=2\n"
                                    "resource kind=td code=TDA name=TDA partition=4\n",
                                    s, erreur))
        << erreur;
    std::vector<std::int32_t> ids;
    const loopback::Store graine(s);
    for (const auto& [id, p] : graine.records(kPrt))
        ids.push_back(id);
    ASSERT_EQ(ids.size(), 4u);
    const std::int32_t b = ids[0];

    // A creation sends the name block grown to 36 bytes, with the diploma's identifier at offset
    // 32, not at 36 as in the stored record.
    Bytes creation = nom("C");
    creation.resize(36, 0);
    PoserI32(creation.data() + 32, 560);
    struct Cas {
        const char* Quoi;
        std::uint32_t Code;
        std::int32_t Partition;
        Bytes Donnees;
        // C sorts between B and D but holds no group, so it takes no turn: B gets 0x808000, D
        // 0x800080 and C stays at 0. Once B is deleted, D comes first and gets 0x808000.
        std::map<std::string, std::int32_t> Couleurs; // "diploma:name" -> colour
    } cas[] = {
        {"B renamed E: D first by name", 0x80120201u, b, nom("E"),
         {{"560:E", 0x800080}, {"560:D", 0x808000}, {"560:", 0xFFFF}, {"1120:A", 0}}},
        {"C created, holding no group", 0x80120100u, 0, creation,
         {{"560:B", 0x808000}, {"560:D", 0x800080}, {"560:", 0xFFFF}, {"560:C", 0}, {"1120:A", 0}}},
        {"B deleted with its group", 0x80120300u, b, {},
         {{"560:D", 0x808000}, {"560:", 0xFFFF}, {"1120:A", 0}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        loopback::Store st(s);
        loopback::RequestResult r;
        ASSERT_TRUE(loopback::applyStudentRequest(st, {1, c.Code, static_cast<std::uint32_t>(c.Partition), c.Donnees}, r));
        EXPECT_EQ(r.result, 1);
        std::map<std::string, std::int32_t> couleurs;
        for (const auto& [id, p] : st.records(kPrt))
            couleurs[std::to_string(LireI32(p.data() + 36)) + ":" + std::string(p.begin() + 1, p.begin() + 1 + p[0])] =
                LireI32(p.data() + 40);
        EXPECT_EQ(couleurs, c.Couleurs);
        // Every colour changed is pushed.
        for (const auto& [id, p] : st.records(kPrt)) {
            // Colour 0 marks a partition the request did not recolour, so no change order is
            // required for it.
            if (LireI32(p.data() + 40) == 0)
                continue;
            bool pousse = false;
            for (const Bytes& o : r.orders)
                pousse = pousse || (o[0] == 1 && LireI32(o.data() + 1) == kPrt && LireI32(o.data() + 5) == id);
            EXPECT_TRUE(pousse) << id;
        }
    }
}
