/*
 * Checks null tests, ordering and numbering of article references, the text forms of small
 * enumerations and field sets, and the streaming of a reference parameter. The first two tests
 * call pure functions on literal values. The last one runs under the Datastore fixture and does a
 * round trip: it writes a parameter, rewinds the same stream and reads a second object from it, so
 * its final checks show what was stored and not what the first object held in memory.
 */
#include "datastore/TypesBase.h"
#include "datastore/ParametreReferenceArticle.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

namespace {

TEST(TypesBase, ReferencesAndNumbering)
{
    // No table lives at these addresses, so the functions under test may compare them but must not
    // dereference them. t1 is the lower address, which the ordering checks rely on.
    auto* t1 = reinterpret_cast<TCustomTable*>(0x1000);
    auto* t2 = reinterpret_cast<TCustomTable*>(0x2000);
    EXPECT_TRUE(ReferenceArticleEstNulle(ReferenceArticleNulle));
    // Either half missing makes the reference null. Index 0 with a table is a real article.
    EXPECT_TRUE(ReferenceArticleEstNulle({AucunArticle, t1}));
    EXPECT_TRUE(ReferenceArticleEstNulle({3, nullptr}));
    EXPECT_FALSE(ReferenceArticleEstNulle({0, t1}));

    EXPECT_EQ(0, ComparerReferencesArticle({5, t1}, {5, t1}));
    // The table decides before the index: {9, t1} comes before {0, t2} because 0x1000 is below
    // 0x2000, although 9 is greater than 0.
    EXPECT_EQ(-1, ComparerReferencesArticle({9, t1}, {0, t2}));
    EXPECT_EQ(1, ComparerReferencesArticle({0, t2}, {9, t1}));
    EXPECT_EQ(-1, ComparerReferencesArticle({1, t1}, {0x80000000u, t1})); // unsigned indexes
    EXPECT_TRUE((TypeReferenceArticle{5, t1} == TypeReferenceArticle{5, t1}));

    // A number is the index plus one. AucunArticle must map to itself both ways instead of being
    // shifted.
    EXPECT_EQ(AucunArticle, NumeroDeIndice(AucunArticle));
    EXPECT_EQ(1u, NumeroDeIndice(0));
    EXPECT_EQ(AucunArticle, IndiceDeNumero(AucunArticle));
    EXPECT_EQ(0u, IndiceDeNumero(1));
}

TEST(TypesBase, Texts)
{
    EXPECT_EQ("EI_Valide", TChaineType::TexteEtat(0));
    EXPECT_EQ("EI_EnChargement", TChaineType::TexteEtat(1));
    EXPECT_EQ("EI_Detruite", TChaineType::TexteEtat(2));
    EXPECT_EQ("ruiCleUniqueSiNonNulle", TChaineType::TexteRegleUnicite(2));
    EXPECT_EQ("RSR_SuppressionInterdite", TChaineType::TexteRegleSuppressionReference(1));
    // 3 is just past the last named value and 255 is the top of the byte range.
    for (uint8_t inconnu : {uint8_t(3), uint8_t(255)}) {
        EXPECT_EQ("Inconnu", TChaineType::TexteEtat(inconnu));
        EXPECT_EQ("Inconnu", TChaineType::TexteRegleUnicite(inconnu));
        EXPECT_EQ("Inconnu", TChaineType::TexteRegleSuppressionReference(inconnu));
    }
    EXPECT_EQ("[]", TChaineType::TexteEnsembleChamps({}));
    // Consecutive fields are joined as first..last, even when there are just two of them.
    EXPECT_EQ("[0..2,5]", TChaineType::TexteEnsembleChamps({0, 1, 2, 5}));
    EXPECT_EQ("[3..4]", TChaineType::TexteEnsembleChamps({3, 4}));
    EXPECT_EQ("[254..255]", TChaineType::TexteEnsembleChamps({254, 255}));
    // Fields above 255 are dropped, not wrapped: 256 cut to a byte would show up as field 0.
    EXPECT_EQ("[255]", TChaineType::TexteEnsembleChamps({255, 256, 1000}));
    EXPECT_EQ("[0..255]", TChaineType::TexteEnsembleChamps(TypeEnsembleChamps::Tous()));
}

} // namespace

// ---------------------------------------------------------------------------
// The parameter of an article reference writes no value.

using ParametreReferenceArticle = qztest::Modules<qztest::Couche::Datastore>;

TEST_F(ParametreReferenceArticle, WritesOnlyItsHeaderAndReadsTheNullReference)
{
    TParametreReferenceArticle p;
    p.Nom = "Ref";
    TypeReferenceArticle r;
    r.IndiceArticle = 4;
    r.Table = reinterpret_cast<TCustomTable*>(&p); // never dereferenced here
    p.SetValeur(r);
    TBinaryFormatter f;
    f.EcrireObjet(&p);
    const auto& octets = static_cast<MemoryStream&>(f.GetStream()).Bytes();
    // framing, then the name, Reserve and flag only
    const std::vector<uint8_t> queue = {3, 0, 0, 0, 'R', 'e', 'f', 0, 0, 0, 0, 0};
    // The comparison below steps back 12 bytes from the end, so a shorter stream must stop the
    // test here.
    ASSERT_GE(octets.size(), queue.size());
    EXPECT_EQ(std::vector<uint8_t>(octets.end() - 12, octets.end()), queue);
    f.SetPosition(0);
    auto lu = LireObjetDe<TParametreReferenceArticle>(f);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->Nom, "Ref");
    // The parameter written held index 4 and a table. Reading back a null reference proves that
    // neither went into the stream.
    EXPECT_TRUE(ReferenceArticleEstNulle(lu->GetValeur()));
    EXPECT_EQ(lu->GetValeur().IndiceArticle, AucunArticle);
    // The null reference traces no Table or IndiceArticle line.
    TCustomTraceur t;
    const std::string trace = lu->Tracer(false, &t);
    EXPECT_EQ(trace.find("IndiceArticle"), std::string::npos);
    EXPECT_NE(trace.find("TypeReferenceArticle"), std::string::npos);
}
