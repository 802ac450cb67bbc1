/*
 * Checks the conversion between a local record and its network bytes, driven by rows that each
 * describe one field. Most tests feed bytes through ChampsVersLocal, look at the local fields,
 * then send the same record back through ChampsVersReseau and compare the bytes. Reference rows
 * find their target through the table installed at a slot, so the fixture puts a small table there
 * and restores the slot afterwards. The remaining tests cover rows that do not fit their record, a
 * table with two layouts, and the check of a whole definition.
 */
#include "model/frame/ChampsReseau.h"

#include "model/frame/UniteTable.h"

#include "HarnaisTable.h"

#include "runtime/Comparai.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// Holds a field for each width and kind the rows convert. The identifier comes first because the
// index of the two-layout table below reads its 4-byte key at offset 0.
struct Local {
    int32_t Identifiant;
    // A local record number, whereas the network carries the identifier of that record: 132 on the
    // wire is 2 here.
    uint32_t Reference;
    TypeChaineCourte<10> Nom;
    uint8_t Octet;
    int16_t Court;
    int32_t Entier;
    uint32_t Cardinal;
    double Reel;
    uint8_t Brut[3];
    // Shorter than the network text of its case, so that reading has to cut: "abcde" becomes
    // "abc".
    TypeChaineCourte<3> Court3;
};
// The local bound given to every check and conversion; a row reaching past it must be refused.
constexpr int32_t TailleLocal = sizeof(Local);

// A referenced table at the countries' slot: records 1 and 2 hold the
// identifiers 66 and 132.
struct Ref {
    int32_t Identifiant;
};
constexpr int32_t SlotRef = 5;

TDefinitionTable DefinitionRef()
{
    TDefinitionTable d;
    d.Nom = ".PAY";
    d.Slot = SlotRef;
    d.TailleLocale = sizeof(Ref);
    // The single index orders records by the signed 32-bit identifier at offset 0, which is the
    // key a reference is looked up by.
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, 4, nullptr, nullptr, {ChampOctets(0, 4, 0)}}};
    return d;
}

class ChampsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        avant = TableDuSlot(SlotRef);
        ref.CreerTable();
        DefinirTableDuSlot(SlotRef, &ref);
        // Record numbers follow the order of insertion, so 66 becomes record 1 and 132 record 2.
        // The expected values of the reference cases depend on this order.
        for (int32_t id : {66, 132}) {
            static_cast<Ref*>(ref.Travail())->Identifiant = id;
            ASSERT_TRUE(XiInserer(ref.Handle()));
        }
    }
    // The slot must be restored before the fixture is destroyed, because ref is a member and the
    // slot would otherwise point to a dead table.
    void TearDown() override { DefinirTableDuSlot(SlotRef, avant); }
    TTableModele ref{DefinitionRef()};
    TTableReseau* avant = nullptr;
};

// One row and the bytes it reads and writes.
struct CasChamp {
    const char* nom;
    TChampReseau champ;
    int32_t taille;                 // network record size
    std::vector<uint8_t> reseau;    // read from
    // Left empty when the zeroed record is a good enough start; the reference cases use it to see
    // whether a failed lookup touches the field.
    std::function<void(Local&)> avant; // the local record before reading
    std::function<void(const Local&)> verifier;
    // May differ from the bytes read, since cut texts, uncovered bytes and unresolved references
    // do not come back as they were.
    std::vector<uint8_t> ecrit;     // written back from the local record read
};

} // namespace

TEST_F(ChampsTest, EachKindReadsAndWritesItsBytes)
{
    // Integers are little-endian: FE FF is 0xFFFE, so -2 when sign-extended and 65534 when not. A
    // length byte of 200 in a text of capacity 2 is brought down to 2, giving "xy". Identifier 999
    // matches no record, so the local field stays: a previous 1 is written back as 66, while a
    // previous 7 names no record and is written as 0.
    const CasChamp cas[] = {
        {"text", ChampTexte(0, 5, offsetof(Local, Nom)), 6, ChaineCourte("abc", 5), {},
         [](const Local& l) { EXPECT_EQ(l.Nom.Texte(), "abc"); }, ChaineCourte("abc", 5)},
        {"text cut to the local capacity", ChampTexte(0, 5, offsetof(Local, Court3), 3), 6, ChaineCourte("abcde", 5), {},
         [](const Local& l) { EXPECT_EQ(l.Court3.Texte(), "abc"); }, ChaineCourte("abc", 5)},
        {"text with a length byte beyond its capacity", ChampTexte(0, 2, offsetof(Local, Nom)), 3,
         Octets({200, 'x', 'y'}), {}, [](const Local& l) { EXPECT_EQ(l.Nom.Texte(), "xy"); }, Octets({2, 'x', 'y'})},
        {"signed 16 into 32", ChampEntier(1, 2, offsetof(Local, Entier), 4), 4, Octets({9, 0xFE, 0xFF, 9}), {},
         [](const Local& l) { EXPECT_EQ(l.Entier, -2); }, Octets({0, 0xFE, 0xFF, 0})},
        {"unsigned 16 into 32", ChampCardinal(0, 2, offsetof(Local, Cardinal), 4), 2, Octets({0xFE, 0xFF}), {},
         [](const Local& l) { EXPECT_EQ(l.Cardinal, 65534u); }, Octets({0xFE, 0xFF})},
        {"signed 16", ChampEntier(0, 2, offsetof(Local, Court)), 2, Octets({0x00, 0x80}), {},
         [](const Local& l) { EXPECT_EQ(l.Court, -32768); }, Octets({0x00, 0x80})},
        {"signed 32", ChampEntier(0, 4, offsetof(Local, Entier)), 4, Entier32(-123456), {},
         [](const Local& l) { EXPECT_EQ(l.Entier, -123456); }, Entier32(-123456)},
        {"byte", ChampOctet(0, offsetof(Local, Octet)), 1, Octets({0xC8}), {},
         [](const Local& l) { EXPECT_EQ(l.Octet, 200); }, Octets({0xC8})},
        {"byte into an unsigned 32", ChampOctet(0, offsetof(Local, Cardinal), 4), 1, Octets({0xC8}), {},
         [](const Local& l) { EXPECT_EQ(l.Cardinal, 200u); }, Octets({0xC8})},
        {"double (46000.5)", ChampReel(0, offsetof(Local, Reel)), 8,
         Octets({0x00, 0x00, 0x00, 0x00, 0x10, 0x76, 0xE6, 0x40}), {},
         [](const Local& l) { EXPECT_EQ(l.Reel, 46000.5); }, Octets({0x00, 0x00, 0x00, 0x00, 0x10, 0x76, 0xE6, 0x40})},
        {"reference found", ChampReference(0, SlotRef, offsetof(Local, Reference)), 4, Entier32(132), {},
         [](const Local& l) { EXPECT_EQ(l.Reference, 2u); }, Entier32(132)},
        {"reference to no record keeps the local field", ChampReference(0, SlotRef, offsetof(Local, Reference)), 4,
         Entier32(999), [](Local& l) { l.Reference = 1; }, [](const Local& l) { EXPECT_EQ(l.Reference, 1u); },
         Entier32(66)},
        {"reference to no live record writes 0", ChampReference(0, SlotRef, offsetof(Local, Reference)), 4,
         Entier32(999), [](Local& l) { l.Reference = 7; }, [](const Local& l) { EXPECT_EQ(l.Reference, 7u); },
         Entier32(0)},
        {"zero fill", ChampZero(1, 2), 4, Octets({0, 0x55, 0x55, 0}), {}, [](const Local&) {}, Octets({0, 0, 0, 0})},
        {"raw bytes", ChampOctets(1, 3, offsetof(Local, Brut)), 4, Octets({0, 1, 2, 0xFF}), {},
         [](const Local& l) { EXPECT_EQ(l.Brut[2], 0xFF); }, Octets({0, 1, 2, 0xFF})},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Local l{};
        if (c.avant)
            c.avant(l);
        const TChampReseau rangee[] = {c.champ};
        // An empty string means the rows were accepted; otherwise it holds a message.
        ASSERT_EQ(ControlerChamps(rangee, c.taille, TailleLocal), "");
        ASSERT_TRUE(ChampsVersLocal(rangee, c.reseau.data(), c.taille, &l, TailleLocal));
        c.verifier(l);
        // The filler makes untouched bytes visible: the 9s around the signed 16 must come back as
        // 0, not as 0xAA.
        std::vector<uint8_t> ecrit(static_cast<std::size_t>(c.taille), 0xAA);
        ASSERT_TRUE(ChampsVersReseau(rangee, &l, TailleLocal, ecrit.data(), c.taille));
        EXPECT_EQ(ecrit, c.ecrit);
    }
}

TEST_F(ChampsTest, GoldenRecordOfSeveralRows)
{
    // 24 bytes: name string[10] at 0, a zero byte at 11, a reference at 12,
    // a signed 16 at 16, a byte at 18, a zero byte at 19, an unsigned 32 at 20.
    const std::vector<TChampReseau> rangees = {
        ChampTexte(0, 10, offsetof(Local, Nom)),           ChampZero(11, 1),
        ChampReference(12, SlotRef, offsetof(Local, Reference)), ChampEntier(16, 2, offsetof(Local, Court)),
        ChampOctet(18, offsetof(Local, Octet)),            ChampCardinal(20, 4, offsetof(Local, Cardinal)),
    };
    // Identifier 0x42 is 66, hence record 1, and 9C FF is 0xFF9C, hence -100. Byte 19 has no row
    // at all, unlike byte 11 with its zero row, so it shows that gaps are cleared too.
    const std::vector<uint8_t> golden = Octets({4, 'L', 'y', 'o', 'n', 0, 0, 0, 0, 0, 0, 0,  // name
                                                0x42, 0, 0, 0,                              // reference 66
                                                0x9C, 0xFF,                                 // -100
                                                7, 0,                                       // byte, zero
                                                0x78, 0x56, 0x34, 0x12});
    Local l{};
    ASSERT_TRUE(ChampsVersLocal(rangees, golden.data(), 24, &l, TailleLocal));
    EXPECT_EQ(l.Nom.Texte(), "Lyon");
    EXPECT_EQ(l.Reference, 1u);
    EXPECT_EQ(l.Court, -100);
    EXPECT_EQ(l.Octet, 7);
    EXPECT_EQ(l.Cardinal, 0x12345678u);
    std::vector<uint8_t> ecrit(24, 0xAA);
    ASSERT_TRUE(ChampsVersReseau(rangees, &l, TailleLocal, ecrit.data(), 24));
    EXPECT_EQ(ecrit, golden) << "bytes no row covers are written as zero";
}

TEST_F(ChampsTest, RowsBeyondTheirRecordAreRefusedBeforeAnythingIsWritten)
{
    // The first row is valid and the second ends at 6 + 4 = 10, beyond the 8 bytes. A conversion
    // that checked row by row would already have written the first one.
    const TChampReseau hors[] = {ChampEntier(0, 4, offsetof(Local, Entier)), ChampEntier(6, 4, offsetof(Local, Entier))};
    EXPECT_NE(ControlerChamps(hors, 8, TailleLocal), "");
    // Longer than the 8 bytes announced, so a write as far as byte 10 would be seen without
    // leaving the buffer.
    std::vector<uint8_t> tampon(12, 0xAA);
    Local l{};
    l.Entier = 5;
    EXPECT_FALSE(ChampsVersReseau(hors, &l, TailleLocal, tampon.data(), 8));
    EXPECT_EQ(tampon, std::vector<uint8_t>(12, 0xAA)) << "nothing written, not even the zero fill";
    // Were the first row read, Entier would become 0xAAAAAAAA instead of staying 5.
    EXPECT_FALSE(ChampsVersLocal(hors, tampon.data(), 8, &l, TailleLocal));
    EXPECT_EQ(l.Entier, 5);

    // The rows given as plain values set combinations directly, such as a byte field 2 bytes wide
    // or a reference whose slot is -1. The first row starts 2 bytes before the end of the local
    // record and needs 4.
    struct Mauvais {
        const char* nom;
        TChampReseau champ;
    } mauvais[] = {
        {"local beyond", ChampOctets(0, 4, TailleLocal - 2)},
        {"integer width 3", ChampEntier(0, 3, 0)},
        {"byte of 2 bytes", {0, 2, TGenreChamp::Octet, 0, 1, -1}},
        {"reference without slot", {0, 4, TGenreChamp::Reference, 4, 4, -1}},
        {"text of one byte", {0, 1, TGenreChamp::Texte, 8, 11, -1}},
        {"negative offset", ChampZero(-1, 2)},
    };
    for (const auto& m : mauvais) {
        // Each row is checked alone, so one refusal cannot hide the acceptance of another.
        const TChampReseau r[] = {m.champ};
        EXPECT_NE(ControlerChamps(r, 8, TailleLocal), "") << m.nom;
    }
}

namespace {

// A table with an older layout of 8 bytes and a current one of 16.
TDefinitionTable DefinitionDeuxDispositions()
{
    TDefinitionTable d;
    d.Nom = ".ESS";
    d.Slot = 40;
    d.TailleLocale = TailleLocal;
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    // The older layout fills its 8 bytes with a length byte, 6 characters and a byte at 7. The
    // current one puts the text at 0 to 10, leaves 11 without a row and ends with an integer at 12
    // to 15. Neither has a row for the identifier.
    d.Dispositions = {
        {true, {3, 0, 0}, 8, nullptr, nullptr, {ChampTexte(0, 6, offsetof(Local, Nom)), ChampOctet(7, offsetof(Local, Octet))}},
        {false, {}, 16, nullptr, nullptr,
         {ChampTexte(0, 10, offsetof(Local, Nom)), ChampEntier(12, 4, offsetof(Local, Entier))}},
    };
    return d;
}

} // namespace

TEST_F(ChampsTest, AnOlderLayoutNeverWritesBeyondItsSize)
{
    TTableModele t(DefinitionDeuxDispositions());
    Local l{};
    l.Nom.Affecter("Grenoble");
    l.Octet = 3;
    l.Entier = -1;
    // Sized for the larger layout, so bytes 8 to 15 show whether the older one, its zero fill
    // included, stops at 8.
    std::vector<uint8_t> tampon(16, 0xAA);
    ASSERT_TRUE(t.VersReseau(t.Definition().Dispositions[0], &l, tampon.data(), 0, 1));
    EXPECT_EQ(tampon, Octets({6, 'G', 'r', 'e', 'n', 'o', 'b', 3}) + std::vector<uint8_t>(8, 0xAA));
    // The same buffer is reused, so the 0xAA left at byte 11 must be cleared by the conversion
    // itself.
    ASSERT_TRUE(t.VersReseau(t.Definition().Dispositions[1], &l, tampon.data(), 0, 1));
    EXPECT_EQ(tampon, ChaineCourte("Grenoble", 10) + Octets({0}) + Entier32(-1));

    // Reading the older layout, the identifier goes to field 0.
    const auto ancien = Octets({6, 'G', 'r', 'e', 'n', 'o', 'b', 3});
    Local lu{};
    // The identifier 48 is passed as an argument because the bytes do not contain it.
    ASSERT_TRUE(t.VersLocal(t.Definition().Dispositions[0], ancien.data(), &lu, 48, 0));
    EXPECT_EQ(lu.Identifiant, 48);
    EXPECT_EQ(lu.Nom.Texte(), "Grenob");
    EXPECT_EQ(lu.Octet, 3);
}

TEST_F(ChampsTest, AUnitDefinitionIsCheckedAgainstItsRecord)
{
    EXPECT_NO_THROW(DefinitionControlee<Local>(DefinitionDeuxDispositions()));
    // The definition announces the size of Local, which does not match the 4 bytes of Ref.
    EXPECT_THROW(DefinitionControlee<Ref>(DefinitionDeuxDispositions()), std::logic_error) << "record size";
    auto d = DefinitionDeuxDispositions();
    // This row covers bytes 6 to 9 of a layout that has 8.
    d.Dispositions[0].Champs.push_back(ChampZero(6, 4));
    EXPECT_THROW(DefinitionControlee<Local>(d), std::logic_error) << "a row beyond the older layout";
    // A fresh definition is taken so that the faulty row added above cannot be what makes the next
    // check throw.
    d = DefinitionDeuxDispositions();
    // A name of capacity 10 takes 11 bytes with its length byte, but only 4 remain from this
    // offset.
    d.ChampNom = TailleLocal - 4;
    d.CapaciteNom = 10;
    EXPECT_THROW(DefinitionControlee<Local>(d), std::logic_error) << "name field beyond the record";
}
