/*
 * Checks how the preferences block is written and read back, for the current version and for
 * blocks of versions 2.0.80, 3.0.0 and 4.0.6 built by hand. The helpers assemble a block piece by
 * piece: a 64-byte header, then numbers, dates, hour labels and the table of last identifiers.
 * Reading and writing work on global settings, so the fixture puts these back after each test.
 * Other tests feed broken headers, truncated bodies and values that reading has to repair.
 */
#include "model/SupPreferences.h"

#include "model/settings/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"

#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include <gtest/gtest.h>

namespace {

// Header of a block of version a.b.c with a grid of 2 places a day, 1 hour.
std::vector<uint8_t> Entete(uint16_t a, uint16_t b, uint16_t c, uint16_t jours = 0, uint16_t heures = 1)
{
    // The first three words are the version, offset 6 holds the places in a day, offset 10 the
    // hours in a day and offset 12 the mask of working days. The tests on broken grids change the
    // words at 6 and 10.
    std::vector<uint8_t> h(64, 0);
    PoserU16(&h[0], a);
    PoserU16(&h[2], b);
    PoserU16(&h[4], c);
    PoserU16(&h[6], 2);
    PoserU16(&h[8], 6);
    PoserU16(&h[10], heures);
    PoserU16(&h[12], jours);
    return h;
}

std::vector<uint8_t> Reel(double v)
{
    std::vector<uint8_t> r(8);
    PoserR64(r.data(), v);
    return r;
}

std::vector<uint8_t> ZerosPreferences(std::size_t n, uint8_t v = 0)
{
    // Despite its name it fills with v: the 2.0.80 test passes 0xAA so that a field read from the
    // filler would show.
    return std::vector<uint8_t>(n, v);
}

std::vector<uint8_t> Libelle9(const char* texte)
{
    // Nine bytes: a length byte, six characters and two flags. A block holds two such labels for
    // each place of the day, one for its start and one for its end.
    return ChaineCourte(texte, 6) + Octets({1, 1});
}

class PreferencesTest : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        // The base is built last, once the environment, the hour separator and the EnApplication
        // flag are in place.
        nbtest::Environnement::SetUp();
        DefinirSeparateurHeure("h");
        ParametresBase().SetEnApplication(false);
        base = std::make_unique<TSupNetBase>();
    }
    void TearDown() override
    {
        // The base goes before the environment it was built in. The grid, labels, parameters and
        // identifiers are globals that outlive the fixture, so they are reset here for the next
        // test.
        base.reset();
        nbtest::Environnement::TearDown();
        InitialiserGrille();
        InitialiserLibellesHeures();
        ParametresParDefaut();
        DerniersIdentifiants.fill(0);
        ParametresBase().SetEnApplication(true);
    }
    // As a member it is built before SetUp and lives through the whole test, so requests sent
    // while reading would be recorded in it.
    TServicesFactices services;
    std::unique_ptr<TSupNetBase> base;
};

} // namespace

TEST_F(PreferencesTest, CurrentLayoutRoundTrip)
{
    TParametresBase& pb = ParametresBase();
    pb.SetEnApplication(true);
    // The grid has to agree with itself: 2 hours of 2 places make the 4 places of the day.
    PlacesParJour = 4;
    HeuresParJour = 2;
    PlacesParHeure = 2;
    PlaceDemiJournee = 2; // whatever an earlier test left, within the day
    // 62 is 111110 in binary, bits 1 to 5, hence the 5 days expected after reading and 5 x 4 = 20
    // places.
    pb.SetJoursOuvres(62);
    pb.SetPremiereDate(46000);
    TypeDomaineHebdomadaire v;
    v.Inclure(5);
    pb.SetDomaineVerrouillage(v);
    InitialiserLibellesHeures();
    SetLibelleHeure(0, 1, "07h15", true);
    ApportProfesseurParDefaut = 777;
    T3MinHSProfesseur = 1234;
    NomEtablissement = "LYCEE DU PARC";
    DerniersIdentifiants[11] = 42;
    DerniersIdentifiants[41] = 7;
    pb.ParametresSauvegardeServeur.Dossier = "  /srv/sauvegardes ";
    pb.ParametresExportAuto.Fichier = "export.xml";
    pb.FichierHTML = "/srv/html/index.htm";
    pb.ParametresExportAuto.Periode = 3;
    pb.SetActivationCFA(1);
    ValiderDemiPension(false);
    DebutDemiPension = 1;
    FinDemiPension = 3;
    DureeServiceDemiPension = 1;
    pb.SetEnApplication(false);

    const auto bloc = EcrirePreferences();
    EXPECT_EQ(LireU16(&bloc[0]), 6);
    EXPECT_EQ(LireU16(&bloc[4]), 7);
    EXPECT_EQ(LireU16(&bloc[22]), 2);
    // The block ends with an int32 of 4 that counts the short string behind it: one length byte
    // and the three letters of FIN.
    EXPECT_EQ(std::vector<uint8_t>(bloc.end() - 8, bloc.end()), Octets({4, 0, 0, 0, 3, 'F', 'I', 'N'}));
    EXPECT_EQ(pb.ParametresSauvegardeServeur.Dossier, "/srv/sauvegardes") << "trimmed on writing";

    // Everything back to other values, then read.
    ParametresParDefaut();
    DerniersIdentifiants.fill(0);
    // Each value set here differs from the one in the block, so a field that reading skipped could
    // not pass by chance.
    PlacesParJour = 20;
    pb.SetEnApplication(true);
    pb.SetActivationCFA(0);
    pb.SetPremiereDate(1);
    pb.SetJoursOuvres(126);
    pb.SetEnApplication(false);
    // Reading returns the offset where the body ends, just ahead of the 8-byte trailer. The older
    // blocks below have no trailer, so they return their full size.
    EXPECT_EQ(LirePreferences(bloc), bloc.size() - 8);
    EXPECT_EQ(PlacesParJour, 4u);
    EXPECT_EQ(NbJours, 5u);
    EXPECT_EQ(NbPlaces, 20u);
    EXPECT_EQ(pb.JoursOuvres(), 62);
    EXPECT_EQ(pb.PremiereDate, 46000);
    EXPECT_EQ(pb.DomaineVerrouillage, v);
    EXPECT_EQ(LibellesHeures()[0][1].Libelle.Texte(), "07h15");
    EXPECT_EQ(ApportProfesseurParDefaut, 777);
    EXPECT_EQ(T3MinHSProfesseur, 1234);
    EXPECT_EQ(NomEtablissement, "LYCEE DU PARC");
    EXPECT_EQ(DerniersIdentifiants[11], 42u);
    EXPECT_EQ(DerniersIdentifiants[41], 7u);
    EXPECT_EQ(pb.ParametresExportAuto.Fichier, "export.xml");
    EXPECT_EQ(pb.ParametresExportAuto.Periode, 3);
    EXPECT_EQ(pb.ActivationCFA, 1);
    EXPECT_EQ(DebutDemiPension, 1u);
    EXPECT_FALSE(base->ContientEtat(EtatFichierAbsentPermis));
    EXPECT_FALSE(pb.EnApplication);
    EXPECT_TRUE(services.Requetes.empty()) << "reading sends nothing";
    EXPECT_EQ(EcrirePreferences(), bloc) << "written again identically";
}

TEST_F(PreferencesTest, Version3BlockConvertsWorkingDaysAndRemapsIdentifiers)
{
    // Each identifier tells its place in the old table: 100 + k stands at index k. Finding 105 at
    // index 8 therefore means that old entry 5 moved to 8, and old entries 16 and 17 land at 26
    // and 25.
    std::vector<uint8_t> ids(100, 0);
    for (int k = 0; k < 25; ++k)
        PoserU32(&ids[4 * k], 100 + k);
    const auto bloc = Entete(3, 0, 0, 63) + Entier32(15) + ZerosPreferences(4) + Entier32(1) + Entier32(2) +
                      Entier32(3) + Entier32(4) + Entier32(5) + Entier32(6) + Entier32(7) + Entier32(8) + Reel(45000) +
                      ZerosPreferences(7) + ZerosPreferences(14) + Libelle9(" 8h00") + Libelle9("09h00") +
                      Libelle9("09h00") + Libelle9("10h00") + ids;
    EXPECT_EQ(LirePreferences(bloc), bloc.size());
    // The old mask counts days from bit 0 and the current one from bit 1: 63, bits 0 to 5, becomes
    // 126, bits 1 to 6.
    EXPECT_EQ(ParametresBase().JoursOuvres(), 126);
    EXPECT_EQ(NbJours, 6u);
    EXPECT_EQ(ApportProfesseurParDefaut, 15);
    EXPECT_EQ(AncienMaxT1Semaine, 5);
    EXPECT_EQ(CycleT1Professeur, 7);
    EXPECT_EQ(T3MinHSProfesseur, 8);
    EXPECT_EQ(ParametresBase().PremiereDate, 45000);
    EXPECT_EQ(LibellesHeures()[0][0].Libelle.Texte(), "08h00") << "a leading space reads as 0";
    EXPECT_EQ(DerniersIdentifiants[8], 105u);
    EXPECT_EQ(DerniersIdentifiants[26], 116u);
    EXPECT_EQ(DerniersIdentifiants[25], 117u);
    EXPECT_EQ(DerniersIdentifiants[4], 0u);
    EXPECT_EQ(GenresRessourcesDemiPension, 29);
    EXPECT_EQ(NomEtablissement, NomEtablissementParDefaut);
    EXPECT_TRUE(base->ContientEtat(EtatFichierAbsentPermis));

    const auto bloc4099 = Entete(4, 0, 99, 126);
    EXPECT_EQ(ConvertirJoursOuvres(63), 126);
    // The result stays within one byte: the top bit is lost and bit 0 becomes clear.
    EXPECT_EQ(ConvertirJoursOuvres(0xFF), 0xFE);
}

TEST_F(PreferencesTest, Version2080BlockReadsNoInt32Item)
{
    auto h = Entete(2, 0, 80, 10);
    // Labels of this version are 7 bytes without the two flags. The two dates lie 14 days apart,
    // which gives the two weeks 1 and 2 in the locking domain.
    const auto bloc = h + ZerosPreferences(172, 0xAA) + Reel(44000) + Reel(44000 + 14) + ZerosPreferences(14) +
                      ChaineCourte("08h00", 6) + ChaineCourte("09h00", 6) + ChaineCourte("09h00", 6) +
                      ChaineCourte("10h00", 6);
    EXPECT_EQ(LirePreferences(bloc), bloc.size());
    EXPECT_EQ(ApportProfesseurParDefaut, 520);
    EXPECT_EQ(ParametresBase().PremiereDate, 44000);
    TypeDomaineHebdomadaire deux;
    deux.Inclure(1);
    deux.Inclure(2);
    EXPECT_EQ(ParametresBase().DomaineVerrouillage, deux);
    EXPECT_EQ(LibellesHeures()[0][1].Libelle.Texte(), "09h00");
    EXPECT_EQ(LibellesHeures()[1][1].Ecran, 1) << "the last end label is shown";
}

TEST_F(PreferencesTest, Version406IdentifierRemap)
{
    // Here the table has 36 entries, and 1000 + k marks old index k: 1009 at index 8 comes from
    // old entry 9.
    std::vector<uint8_t> ids(144, 0);
    for (int k = 0; k < 36; ++k)
        PoserU32(&ids[4 * k], 1000 + k);
    const auto bloc = Entete(4, 0, 6, 63) + Entier32(0) + ZerosPreferences(4 * 6) + Reel(45000) + ZerosPreferences(7) +
                      ZerosPreferences(7) + ZerosPreferences(14) + ZerosPreferences(20) + Libelle9("08h00") +
                      Libelle9("09h00") + Libelle9("09h00") + Libelle9("10h00") + ids + Octets({29}) + Entier32(0) +
                      ChaineCourte("NOM", 255) + Octets({1}) + Entier32(0) + Entier32(0) + Reel(0) + Octets({1}) +
                      Reel(0) + Entier32(15) + Entier32(0) + Reel(0) + Octets({0, 0}) + Entier32(5);
    EXPECT_EQ(LirePreferences(bloc), bloc.size());
    for (int i : {0, 7, 14, 17, 20, 22, 30, 32, 38})
        EXPECT_NE(DerniersIdentifiants[i], 0u) << i;
    // These places have no counterpart in the old table and must be 0 after reading.
    for (int i : {15, 16, 21, 31, 39, 40, 41})
        EXPECT_EQ(DerniersIdentifiants[i], 0u) << i;
    EXPECT_EQ(DerniersIdentifiants[8], 1009u);
    EXPECT_EQ(ParametresBase().ParametresSauvegardeServeur.Intervalle, 1) << "interval 0 reads as 1";
    EXPECT_EQ(NomEtablissement, "NOM");
    EXPECT_EQ(ParametresBase().JoursOuvres(), 126);
}

TEST_F(PreferencesTest, BrokenGridsAndShortBlocksAreRefused)
{
    struct Cas {
        const char* nom;
        std::vector<uint8_t> bloc;
    } cas[] = {
        {"zero hours a day", Entete(6, 0, 7, 126, 0) + ZerosPreferences(400)},
        {"more hours than places", Entete(6, 0, 7, 126, 3) + ZerosPreferences(400)},
        {"short header", ZerosPreferences(40)},
        {"truncated body", Entete(6, 0, 7, 126, 1) + ZerosPreferences(20)},
    };
    // The bad hours are 0 and 3 for a day of 2 places, the short header has 40 bytes instead of
    // 64, and the last body stops after 20 bytes. In each case the flag EnApplication must be
    // false once the exception has left the reader.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_THROW(LirePreferences(c.bloc), EPreferences);
        EXPECT_FALSE(ParametresBase().EnApplication);
    }
    const uint32_t avant = PlacesParJour;
    auto trop = Entete(6, 0, 7, 126, 1);
    // One above 144, the largest number of places that the size test below writes.
    PoserU16(&trop[6], 145);
    EXPECT_THROW(LirePreferences(trop + ZerosPreferences(400)), EPreferences);
    EXPECT_EQ(PlacesParJour, avant) << "a refused header applies nothing of it";
}

TEST_F(PreferencesTest, BlockSizeWithEmptyTexts)
{
    TParametresBase& pb = ParametresBase();
    pb.FichierHTML.clear();
    pb.ParametresSauvegardeServeur.Dossier.clear();
    pb.ParametresArchivageServeur.Dossier.clear();
    pb.ParametresExportAuto.Fichier.clear();
    // Each place costs 18 bytes, two labels of 9: 20 places give 688 + 360 = 1048 bytes.
    for (uint32_t p : {20u, 1u, 144u}) {
        PlacesParJour = p;
        EXPECT_EQ(EcrirePreferences().size(), 688u + 18u * p) << p << " places";
    }
}

TEST_F(PreferencesTest, ValuesRepairedOnReading)
{
    TParametresBase& pb = ParametresBase();
    // Three values that reading must repair: a half day beyond the end of the day, an HTML root
    // made of spaces and an interval of 0.
    PlaceDemiJournee = 30;
    pb.FichierHTML = "   ";
    pb.ParametresSauvegardeServeur.Intervalle = 0;
    auto bloc = EcrirePreferences();
    // Folders with surrounding spaces, as another writer may leave them: the
    // backup folder is the str after the backup interval.
    const std::size_t dossier = 64 + 28 + 8 + 7 + 20 + 18 * PlacesParJour + 168 + 1 + 4 + 3 + 1 + 256 + 1 + 4;
    // An empty text is just its int32 length, so a 0 here confirms the offset before the block is
    // cut.
    ASSERT_EQ(LireI32(&bloc[dossier]), 0);
    const std::vector<uint8_t> texte = Entier32(7) + Octets({' ', '/', 's', 'r', 'v', ' ', ' '});
    // The 4 bytes of the empty length make way for 11: the length 7 and its seven characters.
    bloc.erase(bloc.begin() + static_cast<long>(dossier), bloc.begin() + static_cast<long>(dossier) + 4);
    bloc.insert(bloc.begin() + static_cast<long>(dossier), texte.begin(), texte.end());

    LirePreferences(bloc);
    EXPECT_EQ(PlaceDemiJournee, 10) << "beyond the places of a day: half of them";
    EXPECT_EQ(pb.FichierHTML, NomParDefautHTML(base->NomCourt())) << "a root of spaces";
    EXPECT_NE(pb.FichierHTML.find("Dossier_HTML/"), std::string::npos);
    EXPECT_EQ(pb.ParametresSauvegardeServeur.Intervalle, 1);
    EXPECT_EQ(pb.ParametresSauvegardeServeur.Dossier, "/srv");
}
