/*
 * Checks the admission mode table: its one-field network layout, the creation and default requests
 * through the shared unit checks, and lookups by record number or identifier. Records are inserted
 * directly through the table buffer, as if received from the server.
 */
#include "model/tables/SupModaliteAdmission.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

class ModaliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableModaliteAdmission().Declarer(Version(6, 0, 7), 4);
        CreerTableModaliteAdmission();
    }
    void TearDown() override { LibererTableModaliteAdmission(); }
    // Clears the shared buffer first so nothing from the previous record leaks into the new one. A
    // failed assertion here leaves only this helper, not the calling test.
    static void Recue(int32_t id, const std::string& nom)
    {
        TypeModaliteAdmission& m = ModaliteAdmissionCourant();
        m = TypeModaliteAdmission{};
        m.Identifiant = id;
        m.Nom.Affecter(nom);
        ASSERT_TRUE(XiInserer(TableModaliteAdmission().Handle()));
    }
};

} // namespace

TEST_F(ModaliteTest, NetworkLayoutRoundTrip)
{
    VerifierDispositions(TableModaliteAdmission(),
                         {{Version(6, 0, 7), 61, ChaineCourte("Sur dossier", 60), [](const void* p) {
                               EXPECT_EQ(static_cast<const TypeModaliteAdmission*>(p)->Nom.Texte(), "Sur dossier");
                           }}});
}

TEST_F(ModaliteTest, CommonUnitChecks)
{
    const std::string long70(70, 'c');
    TCasUnite c;
    // The name is 70 characters long but the field holds 60, so the expected request carries the
    // first 60 only.
    c.Creer = [&] { return CreerModaliteAdmission(long70); };
    c.CodeCreation = CM_CREER_MODALITE;
    c.Requete = ChaineCourte(std::string(60, 'c'), 60);
    // The first record's identifier equals the record size, 1 length byte + 60 characters = 61.
    c.Identifiant = 61;
    c.Recevoir = [](int32_t id) { Recue(id, std::string(60, 'c')); };
    c.Defauts = [] { CreerModalitesAdmissionParDefaut(); };
    c.CodeDefauts = CM_CREER_MODALITE_PAR_DEFAUT;
    VerifierUnite(TableModaliteAdmission(), c);
}

TEST_F(ModaliteTest, NamesByRecordNumber)
{
    Recue(61, "Concours");
    Recue(122, "Dossier");
    EXPECT_EQ(NomModaliteAdmission(2), "Dossier");
    EXPECT_EQ(NomModaliteAdmission(3), "");
    EXPECT_EQ(IdentifiantModaliteAdmission(1), 61);
    EXPECT_EQ(IdentifiantModaliteAdmission(3), 0);
    ASSERT_TRUE(SelectionnerModaliteAdmission(61));
    EXPECT_EQ(NomModaliteAdmissionCourante(), "Concours");
    // Record 0 holds no admission mode, so moving there leaves no current name to return.
    TableModaliteAdmission().AllerA(0);
    EXPECT_EQ(NomModaliteAdmissionCourante(), "");
}
