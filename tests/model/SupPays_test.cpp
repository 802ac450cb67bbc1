/*
 * Checks the country table: the bytes of its network record, the request and reception checks
 * shared with other tables, the refusal of a duplicate name or nationality, and a default country
 * that stays 0. The fixture declares and creates the table before each test and releases it
 * afterwards. Records enter either through CreerPays, which applies the uniqueness rules, or
 * through Recu, which inserts one directly under a given identifier.
 */
#include "model/tables/SupPays.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

class PaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TablePays().Declarer(Version(6, 0, 7), 5);
        CreerTablePays();
    }
    void TearDown() override { LibererTablePays(); }
    // Fills the current record of the table in place and then inserts it. The reset to an empty
    // TypePays keeps fields of the previous record out of the new one. A failed ASSERT_TRUE
    // returns from Recu only, so the calling test goes on.
    static void Recu(int32_t id, const char* nom, const char* nationalite, const char* code)
    {
        TypePays& p = PaysCourant();
        p = TypePays{};
        p.Identifiant = id;
        p.Nom.Affecter(nom);
        p.Nationalite.Affecter(nationalite);
        p.Code.Affecter(code);
        ASSERT_TRUE(XiInserer(TablePays().Handle()));
    }
};

} // namespace

TEST_F(PaysTest, NetworkLayoutRoundTrip)
{
    // Each ChaineCourte puts one length byte ahead of its fixed width: 4 + 31 + 31 = 66 bytes.
    const auto golden = ChaineCourte("BEL", 3) + ChaineCourte("Belgique", 30) + ChaineCourte("Belge", 30);
    ASSERT_EQ(golden.size(), 66u);
    VerifierDispositions(TablePays(), {{Version(6, 0, 7), 66, golden, [](const void* v) {
                                            const auto* p = static_cast<const TypePays*>(v);
                                            EXPECT_EQ(p->Code.Texte(), "BEL");
                                            EXPECT_EQ(p->Nom.Texte(), "Belgique");
                                            EXPECT_EQ(p->Nationalite.Texte(), "Belge");
                                        }}});
}

TEST_F(PaysTest, CommonUnitChecks)
{
    TCasUnite c;
    // The request must carry the 40-letter name cut to 30 and FRANCE cut to FRA. The literal is
    // split after \xE7 because the a of aise would otherwise be read as a further hex digit.
    c.Creer = [] { return CreerPays(std::string(40, 'n'), "Fran\xE7" "aise", "FRANCE"); };
    c.CodeCreation = CM_CREER_PAYS;
    c.Requete = ChaineCourte("FRA", 3) + ChaineCourte(std::string(30, 'n'), 30) + ChaineCourte("Fran\xE7" "aise", 30);
    c.Identifiant = 132;
    c.Recevoir = [](int32_t id) { Recu(id, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "Fran\xE7" "aise", "FRA"); };
    c.Defauts = [] { CreerPaysParDefaut(); };
    c.CodeDefauts = CM_CREER_PAYS_PAR_DEFAUT;
    VerifierUnite(TablePays(), c);
    EXPECT_EQ(TablePays().Nombre(), 0u) << "no default country is created locally";
}

TEST_F(PaysTest, UniqueNamesAndNationalitiesButNotCodes)
{
    TServicesFactices s(true);
    struct Cas {
        const char* nom;
        const char* nationalite;
        const char* code;
        bool cree;
    } cas[] = {
        {"France", "Fran\xE7" "aise", "FR", true},
        {"Guyane", "Guyanaise", "FR", true},       // same code
        {"FRANCE", "Autre", "XX", false},          // same name without regard to case
        {"Autre", "FRAN\xC7" "AISE", "XX", false}, // same nationality
    };
    for (const auto& c : cas)
        EXPECT_EQ(CreerPays(c.nom, c.nationalite, c.code), c.cree) << c.nom;
    EXPECT_EQ(TablePays().Nombre(), 2u);
    EXPECT_EQ(NationalitePays(2), "Guyanaise");
    EXPECT_EQ(NationalitePays(7), "");
    ASSERT_TRUE(TablePays().AllerA(1));
    EXPECT_EQ(NationalitePaysCourant(), "Fran\xE7" "aise");
    // Asking for the default country must not move the table off record 1, selected just above.
    EXPECT_EQ(PaysParDefaut(), 0u);
    EXPECT_EQ(TablePays().NumeroCourant(), 1u);
}
