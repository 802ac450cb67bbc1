/*
 * Checks the weighting table: its 4-byte record, the rescaling of values read from old bases, the
 * shared request checks, and the creation of the thirteen default values. Most tests work on the
 * table made by the fixture, while the scale test declares it again for each version through Lues.
 * The last test runs in one sequence, where each step depends on the records left by the one
 * before.
 */
#include "model/tables/SupPonderation.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

class PonderationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TablePonderation().Declarer(Version(6, 0, 7), 1);
        CreerTablePonderation();
    }
    void TearDown() override { LibererTablePonderation(); }
    static void Recue(int32_t id, uint32_t valeur)
    {
        TypePonderation& p = PonderationCourant();
        p.Identifiant = id;
        p.Valeur = valeur;
        ASSERT_TRUE(XiInserer(TablePonderation().Handle()));
    }
    // The values of the records read from an image of these values (the
    // header record first), in identifier order.
    static std::vector<uint32_t> Lues(const TypeVersion& version, const std::vector<int32_t>& valeurs)
    {
        // Declaring the table again replaces the version set by SetUp and drops a scale found in
        // an earlier image.
        TablePonderation().Declarer(version, 1);
        CreerTablePonderation();
        std::vector<uint8_t> image = Entier32(-1);
        for (int32_t v : valeurs)
            image = image + Entier32(v);
        std::string erreur;
        EXPECT_TRUE(TablePonderation().LireImage(image, erreur)) << erreur;
        std::vector<uint32_t> r;
        // Identifiers are byte offsets into the image: 4-byte records behind a 4-byte header give
        // 4, 8 and 12 for three values. 0xDEAD stands for a record that was not found, so the
        // result keeps its length and the order of the others.
        for (int32_t id = 4; id <= static_cast<int32_t>(valeurs.size()) * 4; id += 4)
            r.push_back(SelectionnerPonderation(id) ? PonderationCourant().Valeur : 0xDEAD);
        return r;
    }
};

} // namespace

TEST_F(PonderationTest, NetworkLayoutRoundTrip)
{
    // Builds a checker for one expected value, captured by copy because the checker runs after
    // this call has returned.
    auto valeur = [](uint32_t attendue) {
        return [attendue](const void* p) { EXPECT_EQ(static_cast<const TypePonderation*>(p)->Valeur, attendue); };
    };
    // The last row is 0x80000000 with its low byte first. It lies above the int32_t range, so it
    // shows that the value is read as unsigned.
    VerifierDispositions(TablePonderation(), {{Version(3, 0, 19), 4, Entier32(18000), valeur(18000)},
                                              {Version(3, 0, 20), 4, Entier32(27000), valeur(27000)},
                                              {Version(6, 0, 7), 4, Entier32(48000), valeur(48000)},
                                              {Version(6, 0, 7), 4, Octets({0, 0, 0, 0x80}), valeur(0x80000000u)}});
}

TEST_F(PonderationTest, TheScaleOfAnOldBaseIsFoundOnItsFirstRecord)
{
    struct Cas {
        TypeVersion version;
        std::vector<int32_t> valeurs;
        std::vector<uint32_t> attendues;
    } cas[] = {
        {Version(3, 0, 19), {1296000, 648000, 432000}, {36000, 18000, 12000}},
        {Version(3, 0, 20), {1000, 500, 0}, {36000, 18000, 0}},
        {Version(3, 0, 20), {36000, 1296000}, {36000, 1296000}}, // only the record of identifier 4 tells
        {Version(3, 0, 21), {1296000, 648000}, {1296000, 648000}},
        {Version(3, 0, 19), {36000, 18000}, {36000, 18000}},   // declared again: the scale is forgotten
    };
    // In 3.0.19 a first value of 1296000 sets a division by 36, so 648000 gives 18000. In 3.0.20 a
    // first value of 1000 sets a multiplication by 36, so 500 gives 18000. A first value of 36000
    // leaves the numbers as they are.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.version.Parties[2]);
        EXPECT_EQ(Lues(c.version, c.valeurs), c.attendues);
    }
}

TEST_F(PonderationTest, CommonUnitChecks)
{
    TCasUnite c;
    c.Creer = [] { return CreerPonderation(30000); };
    c.CodeCreation = CM_CREER_PONDERATION;
    c.Requete = Entier32(30000);
    c.Identifiant = 52;
    c.Recevoir = [](int32_t id) { Recue(id, 30000); };
    c.Defauts = [] { CreerPonderationsParDefaut(); };
    c.CodeDefauts = CM_CREER_PONDERATIONS_PAR_DEFAUT;
    VerifierUnite(TablePonderation(), c);
}

TEST_F(PonderationTest, DefaultsOnAnEmptyTableOnlyAndTheUnitWeighting)
{
    TServicesFactices s(true);
    EXPECT_EQ(PonderationUnite(), 0u);
    CreerPonderationsParDefaut();
    ASSERT_EQ(TablePonderation().Nombre(), 13u);
    EXPECT_EQ(s.Marques.size(), 13u);
    // The order is that of the positions in the table: 36000 comes first, then the others in
    // rising order.
    const uint32_t attendues[] = {36000, 0, 9000, 12000, 18000, 24000, 27000, 45000, 48000, 54000, 60000, 63000, 72000};
    for (uint32_t n = 1; n <= 13; ++n) {
        ASSERT_TRUE(TablePonderation().AllerA(n));
        EXPECT_EQ(PonderationCourant().Valeur, attendues[n - 1]);
    }
    TablePonderation().AllerA(5);
    EXPECT_EQ(PonderationUnite(), 1u);
    EXPECT_EQ(TablePonderation().NumeroCourant(), 5u) << "the position is kept";
    EXPECT_FALSE(CreerPonderation(18000)) << "a value already held";

    // Removes the 36000 record, so the search for the unit weighting then gives 0.
    ASSERT_TRUE(ChercherPonderationUnite());
    ASSERT_TRUE(XiSupprimer(TablePonderation().Handle()));
    EXPECT_EQ(PonderationUnite(), 0u);
    CreerPonderationsParDefaut();
    EXPECT_EQ(TablePonderation().Nombre(), 12u) << "a table that holds any weighting gets none";

    // Creating the table again empties it, so the single value 5 is enough to hold back the
    // defaults.
    CreerTablePonderation();
    ASSERT_TRUE(CreerPonderation(5));
    CreerPonderationsParDefaut();
    EXPECT_EQ(TablePonderation().Nombre(), 1u);
}
