/*
 * Checks how unavailability records are read from the network, how their defaults are requested,
 * and how a place is packed into one 32-bit word. The fixture declares the table for a version and
 * creates it before each test, then frees it. The layout test feeds byte sequences for three
 * versions and inspects the resulting record. The word test needs no table: it encodes flags and a
 * value, then decodes the word again.
 */
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/placement/SupDispo.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

using D = TypeDomaineHebdomadaire;

// Copies the domain's bytes exactly as they lie in memory, for use as the weeks field of an
// expected network record.
std::vector<uint8_t> SemainesDisponibiliteRessource(const D& d)
{
    return std::vector<uint8_t>(std::begin(d.octets), std::end(d.octets));
}

class IndisponibiliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableIndisponibilite().Declarer(Version(6, 0, 7), 30);
        CreerTableIndisponibilite();
    }
    void TearDown() override { LibererTableIndisponibilite(); }
};

} // namespace

// The resource table is not loaded here: every resource identifier names
// no resource, and the record keeps none.
TEST_F(IndisponibiliteTest, NetworkLayoutsByVersion)
{
    // The returned checker captures by copy because it runs after this lambda has returned, when
    // its parameters no longer exist.
    auto attendu = [](uint8_t genre, int32_t premiere, int32_t derniere, D semaines) {
        return [=](const void* p) {
            const auto& i = *static_cast<const TypeIndisponibilite*>(p);
            EXPECT_EQ(i.Genre, genre);
            EXPECT_EQ(i.Ressource, 0u);
            EXPECT_EQ(i.PremierePlace, premiere);
            EXPECT_EQ(i.DernierePlace, derniere);
            EXPECT_EQ(i.Semaines, semaines);
        };
    };
    // The 20-byte layout carries no kind, and the record gets kind 1. From 3.0.0 on, a kind byte
    // and three filler bytes follow the resource, which accounts for the 24 bytes and lets kind 0
    // be read.
    VerifierDispositions(TableIndisponibilite(),
                         {{Version(2, 9, 99), 20,
                           Entier32(560) + Entier32(12) + Entier32(17) +
                               SemainesDisponibiliteRessource(D::Intervalle(1, 10)) + Octets({0}),
                           attendu(1, 12, 17, D::Intervalle(1, 10))},
                          {Version(3, 0, 0), 24,
                           Entier32(0) + Octets({0, 0, 0, 0}) + Entier32(3) + Entier32(40) +
                               SemainesDisponibiliteRessource(D::Tout()) + Octets({0}),
                           attendu(0, 3, 40, D::Tout())},
                          {Version(6, 0, 7), 24,
                           Entier32(0) + Octets({1, 0, 0, 0}) + Entier32(100) + Entier32(100) +
                               SemainesDisponibiliteRessource(D::Intervalle(5, 5)) + Octets({0}),
                           attendu(1, 100, 100, D::Intervalle(5, 5))}});
}

TEST_F(IndisponibiliteTest, DefaultRecordsAreTheServers)
{
    {
        TServicesFactices s;
        CreerIndisponibilitesParDefaut();
        VerifierRequete(s, 0x801D0000u, 0, {});
        EXPECT_FALSE(s.Requetes.back().AvecReponse);
        EXPECT_TRUE(s.Pile.empty());
    }
    // Built with true, the fake services collect the code in CodesEmpiles instead of recording a
    // request. In this mode too no record is made locally.
    TServicesFactices s(true);
    CreerIndisponibilitesParDefaut();
    EXPECT_TRUE(s.Requetes.empty());
    EXPECT_EQ(TableIndisponibilite().Nombre(), 0u);
    EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{0x801D0000u});
}

TEST(PlaceWord, CodingAndDecoding)
{
    // Bits 30 and 29 hold unavailable and its all-weeks flag, bits 28 and 27 the same pair for the
    // second kind, and the low 26 bits the value. So 0x60000007 is bits 30 and 29 with value 7,
    // and 0x0FFFFFFF is cut to 0x03FFFFFF.
    const struct {
        bool indisponible, toutes, secondaire, secondaireToutes;
        uint32_t valeur, mot;
        TypePlaceDecodee lu;
    } cas[] = {
        {false, false, false, false, 0, 0, {}},
        {false, false, false, false, 0x0FFFFFFF, 0x03FFFFFF, {0x03FFFFFF}},
        {true, false, false, false, 7, 0x40000007, {7, true}},
        {true, true, false, false, 7, 0x60000007, {7, true, true}},
        {false, true, false, false, 7, 7, {7}},            // all weeks without unavailable: no bit
        {false, false, true, false, 0, 0x10000000, {0, false, false, true}},
        {false, false, true, true, 0, 0x18000000, {0, false, false, true, true}},
        {false, false, false, true, 0, 0, {}},             // the second kind's all weeks alone: no bit
        {true, true, true, true, 3, 0x78000003, {3, true, true, true, true}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.mot);
        EXPECT_EQ(CoderPlace(c.indisponible, c.toutes, c.secondaire, c.secondaireToutes, c.valeur), c.mot);
        TypePlaceDecodee p;
        // The return value repeats the second kind's all-weeks flag, which is also stored in p.
        EXPECT_EQ(DecoderPlace(c.mot, p), c.lu.SecondaireToutesSemaines);
        EXPECT_EQ(p.Valeur, c.lu.Valeur);
        EXPECT_EQ(p.Indisponible, c.lu.Indisponible);
        EXPECT_EQ(p.ToutesSemaines, c.lu.ToutesSemaines);
        EXPECT_EQ(p.Secondaire, c.lu.Secondaire);
        EXPECT_EQ(p.SecondaireToutesSemaines, c.lu.SecondaireToutesSemaines);
    }
    TypePlaceDecodee p;
    // CoderPlace drops an all-weeks flag whose main flag is absent. The decoder applies the same
    // rule to a word where bits 29 and 27 stand alone.
    DecoderPlace(0x20000000 | 0x08000000, p);
    EXPECT_FALSE(p.ToutesSemaines) << "bit 29 without bit 30";
    EXPECT_FALSE(p.SecondaireToutesSemaines) << "bit 27 without bit 28";
}
