// The list columns: the constant lists, the flags and positions they start
// with, and their part of the user-parameter stream in its three record
// layouts.
#include "model/preferences/SupColon.h"

#include "HarnaisTable.h"

#include "runtime/Octets.h"
#include "runtime/Stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The column table is shared by the whole program, so it is rebuilt before each test and freed
// after it. A test may therefore change flags, widths or positions without the next one seeing
// them.
class ColonnesTest : public ::testing::Test {
protected:
    void SetUp() override { InitialiserColonnes(); }
    void TearDown() override { LibererTableColonne(); }

    // Selects the column, then returns a copy of the current one, so the values held stay as they
    // were when another column is selected or the lists are rebuilt. A failed selection is
    // reported but does not stop the test, and the copy is then of whatever column is current. To
    // change a column, go through ColonneCourant() itself.
    static TypeColonne Colonne(uint8_t genre, const std::string& id)
    {
        EXPECT_TRUE(SelectionnerColonne(genre, id)) << id;
        return ColonneCourant();
    }
    // A stored record of `taille` bytes (92, 96 or 108) for (genre, id).
    static std::vector<uint8_t> Stocke(int32_t taille, uint8_t genre, const char* id, uint8_t drapeaux,
                                       uint32_t position, std::initializer_list<int32_t> largeurs)
    {
        std::vector<uint8_t> r(static_cast<std::size_t>(taille), 0);
        // The kinds go in pairs, 2p and 2p + 1, and this byte is the place within the pair: kind
        // 14 gives 0, kind 15 gives 1.
        r[0] = genre % 2;
        r[1] = genre;
        EcrireChaineCourte(id, r.data() + 2, 30);
        r[33] = drapeaux;
        // The widths start 8 bytes after the position and fill the rest of the record. In 92 bytes
        // they start at 72 and in 96 bytes at 76, which leaves room for 5 widths either way; in
        // 108 bytes they start at 76 and there are 8. The caller must not give more than that.
        const int32_t pos = taille == 92 ? 64 : 68;
        PoserU32(r.data() + pos, position);
        int32_t o = pos + 8;
        for (int32_t l : largeurs) {
            PoserI32(r.data() + o, l);
            o += 4;
        }
        return r;
    }
    // Reads `records` as the column part of a stream of `version`.
    static bool Lire(const TypeVersion& version, int32_t taille, const std::vector<std::vector<uint8_t>>& records)
    {
        MemoryStream m;
        std::vector<uint8_t> d(8);
        // The header is 8 bytes, the number of records and then the size of one, with the records
        // packed behind it. LireColonnes has to choose the layout from that size.
        PoserI32(d.data(), static_cast<int32_t>(records.size()));
        PoserI32(d.data() + 4, taille);
        for (const auto& r : records)
            d.insert(d.end(), r.begin(), r.end());
        m.Write(d.data(), static_cast<int64_t>(d.size()));
        m.SetPosition(0);
        return LireColonnes(m, static_cast<int32_t>(records.size()), version);
    }
};

} // namespace

TEST_F(ColonnesTest, EveryListStartsWithItsColumnsInOrder)
{
    // One count per pair of kinds. It is added twice because both kinds of a pair hold the same
    // columns: the counts sum to 214, so the table holds 428 columns over kinds 0 to 23.
    const int attendues[12] = {14, 5, 65, 9, 22, 13, 19, 26, 10, 12, 10, 9};
    int total = 0;
    for (int paire = 0; paire < 12; ++paire)
        total += 2 * attendues[paire];
    EXPECT_EQ(TableColonne().Nombre(), static_cast<uint32_t>(total));

    const TypeColonne bidon = Colonne(14, "ColCoursBidon");
    EXPECT_EQ(bidon.Position, 0u) << "the placeholder";
    const TypeColonne periode = Colonne(15, "ColCoursPeriode");
    EXPECT_EQ(periode.Position, 5u);
    EXPECT_EQ(periode.Variante, 1);
    EXPECT_EQ(std::vector<int32_t>(std::begin(periode.Largeurs), std::end(periode.Largeurs)),
              (std::vector<int32_t>{70, 80, 90, 110, 110, 110, 110, 40}));
    EXPECT_EQ(std::string(Colonne(0, "ColMatiereCode").TitreLong.Texte()), "SupConstCode1")
        << "a key without text gives the key";
    EXPECT_EQ(std::string(Colonne(0, "ColMatiereCode").TitreCourt.Texte()), "SupConst") << "cut to 8";

    // The flags are compared whole, so a change to a single bit shows. 0x07 and 0x0F differ in bit
    // 0x08, 0x0F and 0x0D in bit 0x02.
    const struct {
        uint8_t genre;
        const char* id;
        uint8_t drapeaux;
    } cas[] = {
        {0, "ColMatiereLibelle", 0x07},    {1, "ColMatiereLibelle", 0x0F}, // optional cleared on kind 0 only
        {0, "ColMatiereCoeff", 0x0D},      {4, "ColProfT1", 0x0F},         {4, "ColProfEmail", 0x0D},
        {14, "ColCoursProf", 0x07},        {16, "ColDureeEnseigneeSM", 0x0D}, {17, "ColDureeEnseigneeSM", 0x05},
        {17, "ColFamilleSM", 0x05},        {20, "ColComposanteSC", 0x0D},  {21, "ColComposanteSC", 0x05},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Colonne(c.genre, c.id).Drapeaux, c.drapeaux) << int(c.genre) << " " << c.id;

    EXPECT_TRUE(ColonneConnue(5, "colprofnom")) << "without regard to case";
    EXPECT_FALSE(ColonneConnue(5, "ColSalleNom"));
    EXPECT_FALSE(ColonneConnue(24, "ColProfNom"));

    // With true the lists are built without positions, which leaves the numbering to
    // RenumeroterColonnes. Kind 14 has 26 columns: the placeholder stays at 0 and the other 25
    // take 1 to 25.
    InitialiserColonnes(true);
    EXPECT_EQ(Colonne(14, "ColCoursPeriode").Position, 0u);
    RenumeroterColonnes(14);
    EXPECT_EQ(Colonne(14, "ColCoursBidon").Position, 0u) << "never placed";
    EXPECT_EQ(Colonne(14, "ColCoursRegroupement").Position, 1u);
    EXPECT_EQ(Colonne(14, "ColCoursDerniereModif").Position, 25u);
}

TEST_F(ColonnesTest, OldRecordsMapTheirWidthsAndSummariesChangeNothing)
{
    // The five old widths spread over eight: the fourth, third and second come first, the first
    // fills the next four places and the fifth goes last. So 10, 20, 30, 40, 50 becomes 40, 30,
    // 20, 10, 10, 10, 10, 50.
    ASSERT_TRUE(Lire(Version(6, 0, 7), 92,
                     {Stocke(92, 14, "ColCoursMemo", 0x01, 3, {10, 20, 30, 40, 50}),
                      Stocke(92, 16, "ColMatiereSM", 0x00, 1, {1, 2, 3, 4, 5}),
                      Stocke(92, 14, "ColInconnue", 0x02, 4, {1, 2, 3, 4, 5})}));
    const TypeColonne memo = Colonne(14, "ColCoursMemo");
    EXPECT_EQ(std::vector<int32_t>(std::begin(memo.Largeurs), std::end(memo.Largeurs)),
              (std::vector<int32_t>{40, 30, 20, 10, 10, 10, 10, 50}));
    EXPECT_EQ(memo.Drapeaux & DrapeauColonneAffichee, 0) << "the stored shown bit";
    // An id that is not in the constant lists is passed over and adds no column, yet the read as a
    // whole still succeeds.
    EXPECT_FALSE(SelectionnerColonne(14, "ColInconnue"));
    const TypeColonne sm = Colonne(16, "ColMatiereSM");
    EXPECT_EQ(sm.Drapeaux, 0x05);
    EXPECT_EQ(sm.Largeurs[0], 60) << "a summary record is skipped";

    EXPECT_FALSE(Lire(Version(6, 0, 7), 100, {std::vector<uint8_t>(100, 0)})) << "an unknown record size";
}

TEST_F(ColonnesTest, WrittenColumnsReadBackTheSame)
{
    ModifierDrapeauColonne(4, "ColProfEmail", true, DrapeauColonneAffichee);
    ASSERT_TRUE(SelectionnerColonne(4, "ColProfEmail"));
    // This changes the current record alone; XiModifier has to write it back before EcrireColonnes
    // can find the 123 in the table.
    ColonneCourant().Largeurs[2] = 123;
    ASSERT_TRUE(XiModifier(TableColonne().Handle()));
    MemoryStream m;
    EcrireColonnes(m);
    EXPECT_EQ(m.Size(), 8 + static_cast<int64_t>(TableColonne().Nombre()) * TailleColonneFlux);

    // Puts the starting widths back, so that the 123 found after the read can only have come from
    // the stream.
    InitialiserColonnes();
    EXPECT_EQ(Colonne(4, "ColProfEmail").Largeurs[2], 60);
    m.SetPosition(0);
    // The count given is 0, yet the columns come back: for this version the number of records is
    // taken from the header of the stream.
    ASSERT_TRUE(LireColonnes(m, 0, Version(6, 0, 7)));
    EXPECT_EQ(m.Position(), m.Size());
    const TypeColonne email = Colonne(4, "ColProfEmail");
    EXPECT_EQ(email.Largeurs[2], 123);
    EXPECT_NE(email.Drapeaux & DrapeauColonneAffichee, 0);
}

TEST_F(ColonnesTest, BeforeThreeOneTheCodeTakesThePlaceOfTheName)
{
    // A stream of 3.0.11 (the first with a header), nothing stored: the
    // code of teachers comes where the name was, the name and what follows
    // move one place down.
    const uint32_t nom = Colonne(4, "ColProfNom").Position;
    const uint32_t prenom = Colonne(4, "ColProfPrenom").Position;
    // No record is stored, so the moves checked below follow from the version alone.
    ASSERT_TRUE(Lire(Version(3, 0, 11), 108, {}));
    EXPECT_EQ(Colonne(4, "ColProfCode").Position, nom);
    EXPECT_EQ(Colonne(4, "ColProfNom").Position, nom + 1);
    EXPECT_EQ(Colonne(4, "ColProfPrenom").Position, prenom + 1);
    EXPECT_EQ(Colonne(6, "ColGroupeCode").Position, 2u);
    // This read works on the positions left by the previous one, not on fresh lists, so a second
    // move would show here.
    ASSERT_TRUE(Lire(Version(3, 1, 0), 108, {}));
    EXPECT_EQ(Colonne(4, "ColProfCode").Position, nom) << "a stream of 3.1.0 moves nothing";
}
