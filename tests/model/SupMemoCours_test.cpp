/*
 * Checks the memo table against a fake set of services: its network layout, numbering, selection,
 * and the two routes a change can take. When the fake is built with true, creation, change and
 * deletion act on the local table and leave marks; without it, the same calls only send requests
 * and the table stays as it was. Tests that need memos first load a three-record image, whose
 * highest number feeds a shared counter that the fixture resets around each test.
 */
#include "model/tables/SupMemoCours.h"

#include "HarnaisTable.h"
#include "model/SupNetBase.h"

#include <gtest/gtest.h>

namespace {

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableMemos().Declarer(Version(6, 0, 7), 26);
        CreerTableMemos();
        // The counter lives outside the table, so recreating the table does not clear it. A
        // leftover 12 would make the next test's first new memo number 13.
        DerniersIdentifiants[IndiceDernierMemo] = 0;
    }
    void TearDown() override
    {
        LibererTableMemos();
        DerniersIdentifiants[IndiceDernierMemo] = 0;
    }
    // Memos numbered 3, 12 and 5 as the server sends them.
    static std::vector<uint8_t> Image()
    {
        // These 264 bytes fill the place of record 0, so memos 3, 12 and 5 become records 1, 2 and
        // 3. Identifiers follow from position, record number times 264, giving 264, 528 and 792
        // although the image carries 0 in that field.
        std::vector<uint8_t> image(264, 0xFF);
        for (auto [n, t] : {std::pair{3, "Labo"}, {12, "Salle B"}, {5, "labo"}})
            image = image + Entier32(0) + Entier32(n) + ChaineCourte(t, 255);
        return image;
    }
};

} // namespace

TEST_F(MemoTest, NetworkLayoutRoundTrip)
{
    // A record takes 4 + 4 + 256 = 264 bytes: two integers, then a length byte and 255 characters,
    // the most one byte can count.
    const std::string long255(255, 'x');
    VerifierDispositions(TableMemos(),
                         {{Version(6, 0, 7), 264, Entier32(0) + Entier32(41) + ChaineCourte(long255, 255),
                           [&](const void* p) {
                               const auto& m = *static_cast<const TypeMemo*>(p);
                               EXPECT_EQ(m.NumeroMemo, 41u);
                               EXPECT_EQ(m.TexteMemo.Texte(), long255) << "a text of 255 characters survives";
                           }}});
}

TEST_F(MemoTest, ReadingRaisesTheNumberAndALocalMemoTakesTheNext)
{
    std::string erreur;
    ASSERT_TRUE(TableMemos().LireImage(Image(), erreur)) << erreur;
    EXPECT_EQ(DernierNumeroMemo(), 12u);
    EXPECT_EQ(TableMemos().Nombre(), 3u) << "two memos of the same text without regard to case";
    TServicesFactices s(true);
    ASSERT_TRUE(CreerMemo("Nouveau"));
    EXPECT_EQ(MemosCourant().NumeroMemo, 13u);
    EXPECT_EQ(MemosCourant().IdentifiantMemo, 0);
    EXPECT_EQ(DernierNumeroMemo(), 13u);
    EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{CM_CREER_MEMO});
    ASSERT_EQ(s.Marques.size(), 1u);
    // 26 is the value given to Declarer in SetUp. Creation puts 0 beside it, where deletion puts
    // 2.
    EXPECT_EQ(s.Marques[0], (std::pair<uint8_t, int32_t>{0, 26}));
    // The number index is unique: a memo of a number held is refused.
    TypeMemo& m = MemosCourant();
    // The buffer still holds memo 13, so changing its number to 5, already held by record 3, is
    // enough to make the insertion collide.
    m.NumeroMemo = 5;
    EXPECT_FALSE(XiInserer(TableMemos().Handle()));
}

TEST_F(MemoTest, SelectionByNumberAndByIdentifier)
{
    std::string erreur;
    ASSERT_TRUE(TableMemos().LireImage(Image(), erreur)) << erreur;
    ASSERT_TRUE(SelectionnerMemo(12));
    EXPECT_EQ(TableMemos().NumeroCourant(), 2u);
    EXPECT_FALSE(SelectionnerMemo(4));
    EXPECT_EQ(TableMemos().NumeroCourant(), 2u) << "the record current before stays";
    ASSERT_TRUE(SelectionnerMemoParIdentifiant(792));
    EXPECT_EQ(MemosCourant().NumeroMemo, 5u);
    EXPECT_EQ(TexteMemo(1), "Labo");
    EXPECT_EQ(TexteMemo(9), "");
}

TEST_F(MemoTest, RequestsOutsideExclusiveMode)
{
    std::string erreur;
    ASSERT_TRUE(TableMemos().LireImage(Image(), erreur)) << erreur;
    ASSERT_TRUE(SelectionnerMemo(12));
    TServicesFactices s;
    const std::string texte(255, 'y');
    struct Cas {
        const char* Quoi;
        std::function<bool()> Faire;
        uint32_t Code;
        int32_t Parametre;
        std::vector<uint8_t> Donnees;
    };
    // The cases share the selection of memo 12, which stays current because no request alters the
    // table. A change addresses the memo by identifier, 2 x 264 = 528, but a deletion by its
    // number, 12.
    const Cas cas[] = {
        {"creation: the text, no answer", [&] { return CreerMemo(texte); }, CM_CREER_MEMO, 0,
         ChaineCourte(texte, 255)},
        {"change: the text, the memo's identifier", [] { return ModifierMemo("Salle C"); }, CM_MODIFIER_MEMO, 528,
         ChaineCourte("Salle C", 255)},
        {"deletion: the memo's number", [] { return SupprimerMemo(); }, CM_SUPPRIMER_MEMO, 12, {}},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.Quoi);
        ASSERT_TRUE(k.Faire());
        VerifierRequete(s, k.Code, k.Parametre, k.Donnees);
        EXPECT_FALSE(s.Requetes.back().AvecReponse);
        EXPECT_TRUE(s.Pile.empty());
    }
    EXPECT_EQ(TableMemos().Nombre(), 3u) << "the changes come back as pushed orders";
    EXPECT_EQ(TexteMemo(2), "Salle B");
    EXPECT_TRUE(s.Marques.empty());
}

TEST_F(MemoTest, LocalChangeAndDeletion)
{
    std::string erreur;
    ASSERT_TRUE(TableMemos().LireImage(Image(), erreur)) << erreur;
    TServicesFactices s(true);
    ASSERT_TRUE(SelectionnerMemo(12));
    ASSERT_TRUE(ModifierMemo("Salle C"));
    EXPECT_EQ(TexteMemo(2), "Salle C");
    ASSERT_TRUE(SelectionnerMemo(3));
    EXPECT_TRUE(SupprimerMemoParNumeroArticle(2));
    EXPECT_EQ(TableMemos().NumeroCourant(), 1u) << "the position is kept";
    EXPECT_EQ(TableMemos().Nombre(), 2u);
    // Deletion leaves a gap instead of moving record 3 down, so record 2 is empty and cannot be
    // deleted again, although two memos remain.
    EXPECT_FALSE(SupprimerMemoParNumeroArticle(2));
    EXPECT_TRUE(s.Requetes.empty());
    ASSERT_EQ(s.Marques.size(), 2u);
    EXPECT_EQ(s.Marques[1].first, 2);
}

TEST_F(MemoTest, DefaultsAskTheServerAndCreateNothingLocally)
{
    {
        TServicesFactices s;
        ValeursParDefautMemos();
        ValeursParDefautMemos();
        // A repeated call is not merged with the first: each sends its own request.
        ASSERT_EQ(s.Requetes.size(), 2u);
        VerifierRequete(s, CM_CREER_MEMOS_PAR_DEFAUT, 0, {});
    }
    TServicesFactices s(true);
    ValeursParDefautMemos();
    EXPECT_EQ(TableMemos().Nombre(), 0u);
}
