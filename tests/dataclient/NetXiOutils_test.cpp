// Helpers of the table units: declaration in the current base, change
// signals, identifier buffers and the sorted pointer set.
#include "Support.h"
#include "TableEssai.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetXiOutils.h"

#include <cstring>

namespace {

// Supplies the plain TNetBase that table declaration needs: DeclarerTableNetXi is handed no base,
// it joins the current one.
class ApplicationVide : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return std::make_unique<TNetBase>(); }
};

struct Outils : nbtest::Environnement {
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        app = std::make_unique<ApplicationVide>();
        // The current base index is shared state; index 0 must be chosen before the declaration so
        // that the table lands in the base that BaseReseauParIndex(0) returns below.
        IndiceBaseCourante() = 0;
        TypeProceduresNetXi p;
        // The lambda reads the handle when it runs, so it can be set before XiCreer has filled
        // that variable. It searches index 1, the one keyed on the identifier.
        p.SelectionParId = [this](int32_t id) { return SelectionnerIdentifiantParIndex(handle, 1, id); };
        p.ModificationSignalee = [this](uint8_t g, int32_t n) { signaux.emplace_back(g, n); };
        numero = DeclarerTableNetXi(&handle, 36, ".TST", std::move(p));
        XiCreer(handle, 0, sizeof(nbtest::Article), 1);
        XiDefinirIndex(handle, 1, 1, true);
        // Index 1 has one segment, the 4 bytes at offset 0, which hold the identifier; it must
        // exist before the first insertion.
        XiDefinirSegmentDecalage(handle, 1, 1, 0, 4, ComparerEntiers32);
        // Records are numbered from 1 in insertion order: identifier 36 is record 1, 108 is record
        // 3 and 180 is record 5. The work buffer is cleared first so that nothing of the previous
        // record is carried over.
        for (int32_t id : {36, 72, 108, 144, 180}) {
            std::memset(XiTravail(handle), 0, sizeof(nbtest::Article));
            std::memcpy(XiTravail(handle), &id, 4);
            XiInserer(handle);
        }
    }
    void TearDown() override
    {
        app.reset();
        nbtest::Environnement::TearDown();
    }
    // Copies each value in host byte order; the little-endian test spells out its bytes instead of
    // using this.
    static std::vector<uint8_t> octets(std::initializer_list<int32_t> v)
    {
        std::vector<uint8_t> b;
        for (int32_t x : v) {
            uint8_t o[4];
            std::memcpy(o, &x, 4);
            b.insert(b.end(), o, o + 4);
        }
        return b;
    }
    std::unique_ptr<ApplicationVide> app;
    TypeHandleXi handle = nullptr;
    int32_t numero = -1;
    std::vector<std::pair<uint8_t, int32_t>> signaux;
};

TEST_F(Outils, DeclaredTableJoinsTheCurrentBase)
{
    EXPECT_EQ(0, numero);
    auto* t = dynamic_cast<TNetXi*>(BaseReseauParIndex(0)->TableParNumero(0));
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(".TST", t->Nom());
    EXPECT_FALSE(t->NumerotationAuto());
    // The declared table number 0 reaches ModificationSignalee with its kind, while number 9
    // leaves no trace, hence a single pair in the list.
    MarquerArticleModifie(GM_Suppression, numero);
    MarquerArticleModifie(GM_Creation, 9); // unknown table: ignored
    EXPECT_EQ((std::vector<std::pair<uint8_t, int32_t>>{{GM_Suppression, 0}}), signaux);
}

TEST_F(Outils, IdentifierBufferSkipsFreeNumbersAndKeepsTheCurrentRecord)
{
    // Record 3 goes and record 2 becomes current. Of the requested 5 and 3, record 5 alone still
    // has an identifier, so the count written is 1, not the set's 2.
    XiAllerA(handle, 3);
    XiSupprimer(handle);
    XiAllerA(handle, 2);
    TypeEnsembleTrie e{};
    EnsembleAjouter(5, e);
    EnsembleAjouter(3, e);
    EXPECT_EQ(octets({1, 180}), ConstruireBufferIdentifiants(e, handle));
    EXPECT_EQ(2u, XiNumeroCourant(handle));
    // A null handle still yields a well-formed buffer: a zero count and nothing after it.
    EXPECT_EQ(octets({0}), ConstruireBufferIdentifiants(e, nullptr));
    EnsembleVider(e);
}

TEST_F(Outils, ModificationBufferIsDataThenIdentifiers)
{
    TypeEnsembleTrie vide{};
    const uint8_t donnees[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight data bytes, then a 4-byte count of 0 for the empty set: 12 bytes.
    auto b = ConstruireBufferModification(handle, donnees, 8, vide);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}), b);
}

TEST_F(Outils, DecodingKeepsBufferOrderAndDropsUnknownIdentifiers)
{
    TypeEnsembleTrie e{};
    // Announces three identifiers: 144 is record 4, 36 is record 1 and 99 matches none. The set is
    // read from position 1 and gives 4 before 1, so it is not sorted here.
    auto b = octets({3, 144, 36, 99});
    EXPECT_TRUE(DecoderBufferIdentifiants(b.data(), static_cast<int32_t>(b.size()), numero, e));
    ASSERT_EQ(2, e.Nombre);
    EXPECT_EQ(4u, e[1]);
    EXPECT_EQ(1u, e[2]);
    EnsembleVider(e);

    // A count beyond the buffer decodes nothing.
    auto faux = octets({1000, 36});
    // A count of 1000 would need 4 + 4000 bytes, and the buffer has 8.
    EXPECT_FALSE(DecoderBufferIdentifiants(faux.data(), static_cast<int32_t>(faux.size()), numero, e));
    EXPECT_EQ(0, e.Nombre);
}

// The buffers are little-endian whatever the host: bytes written one by one.
TEST_F(Outils, IdentifierBuffersAreLittleEndian)
{
    TypeEnsembleTrie e{};
    EnsembleAjouter(5, e);
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 180, 0, 0, 0}), ConstruireBufferIdentifiants(e, handle));
    EnsembleVider(e);

    const std::vector<uint8_t> deux = {2, 0, 0, 0, 144, 0, 0, 0, 36, 0, 0, 0};
    EXPECT_TRUE(DecoderBufferIdentifiants(deux.data(), static_cast<int32_t>(deux.size()), numero, e));
    ASSERT_EQ(2, e.Nombre);
    EXPECT_EQ(4u, e[1]);
    EXPECT_EQ(1u, e[2]);
    EnsembleVider(e);

    // Read in host order on a big-endian machine this count would be 2.
    const std::vector<uint8_t> grand = {0, 0, 0, 2, 144, 0, 0, 0, 36, 0, 0, 0};
    // Read as little-endian the count is 0x02000000, or 33554432, far more than the two
    // identifiers that follow.
    EXPECT_FALSE(DecoderBufferIdentifiants(grand.data(), static_cast<int32_t>(grand.size()), numero, e));
    EXPECT_EQ(0, e.Nombre);
    EXPECT_FALSE(DecoderBufferIdentifiants(deux.data(), -4, numero, e));
    EXPECT_FALSE(DecoderBufferIdentifiants(nullptr, 12, numero, e));
}

TEST(EnsemblePointeurs, AddElementAndRange)
{
    TEnsemblePointeurs e;
    EXPECT_TRUE(EnsemblePointeursAjouter(e, 7));
    EXPECT_TRUE(EnsemblePointeursAjouter(e, 3));
    EXPECT_FALSE(EnsemblePointeursAjouter(e, 7));
    EXPECT_EQ(2, e.Nombre);
    // Storage grows in steps of 21: two values take 21 places, 42 fill 42 exactly, and the 43rd
    // brings 63.
    EXPECT_EQ(21u, e.Valeurs.size());
    EXPECT_EQ(3u, EnsemblePointeursElement(e, 0));
    // A negative position counts from the end, -1 being the last. With two values the valid range
    // is -2 to 1, so 2 and -3 both throw.
    EXPECT_EQ(7u, EnsemblePointeursElement(e, -1));
    EXPECT_THROW(EnsemblePointeursElement(e, 2), ERangeError);
    EXPECT_THROW(EnsemblePointeursElement(e, -3), ERangeError);
    // Adds the 40 values from 100 down to 61, each one going in before the larger ones; with 3 and
    // 7 that makes 42, and 61 ends at position 2.
    for (uint32_t v = 100; v > 60; --v)
        EnsemblePointeursAjouter(e, v);
    EXPECT_EQ(42, e.Nombre);
    EXPECT_EQ(42u, e.Valeurs.size());
    EnsemblePointeursAjouter(e, 1000);
    EXPECT_EQ(63u, e.Valeurs.size());
    EXPECT_EQ(61u, EnsemblePointeursElement(e, 2));
    EnsemblePointeursVider(e);
    EXPECT_EQ(0, e.Nombre);
    EXPECT_TRUE(e.Valeurs.empty());
}

} // namespace
