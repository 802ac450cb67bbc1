/*
 * Checks the settings of the time grid: the working days, the labels of the hours and the lunch
 * break. A setter called outside exclusive mode sends a request and leaves the value alone; the
 * value changes when the matching Traiter function applies the server's order, which must send
 * nothing back. The settings are shared state, so the fixture puts the defaults back after each
 * test.
 */
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

namespace {

class GrilleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitialiserGrille();
        // The labels are built and checked with this separator, so it is set before each test.
        DefinirSeparateurHeure("h");
    }
    void TearDown() override
    {
        InitialiserGrille();
        ValiderDemiPension(false);
        InitialiserLibellesHeures();
    }
};

} // namespace

TEST_F(GrilleTest, WorkingDays)
{
    TJoursOuvres j(false);
    // With no working day the first and last day both fall back to 1, so callers get a valid day;
    // the count of 0 is what tells the case apart.
    j.Jours = 0;
    EXPECT_EQ(j.PremierJour(), 1);
    EXPECT_EQ(j.DernierJour(), 1);
    EXPECT_EQ(j.NombreJours(), 0);
    EXPECT_EQ(j.JourDeRang(0), 1);
    // 126 sets bits 1 to 6, Monday to Saturday. Ranks start at 0, so day 3 has rank 2 and rank 5
    // is day 6.
    j.Jours = 126;
    EXPECT_EQ(j.RangJour(3, 1), 2);
    EXPECT_EQ(j.JourDeRang(5), 6);
    EXPECT_EQ(j.NombreJours(), 6);
    const TDateTime mercredi = EncodeDate(2026, 12, 9);
    EXPECT_EQ(TJourQZ::JourDeLaDate(mercredi), 3);
    // The date stays in the Monday to Sunday week of the given one: two days back for Monday, four
    // ahead for Sunday.
    EXPECT_EQ(TJourQZ::DateDuJour(1, mercredi), mercredi - 2);
    EXPECT_EQ(TJourQZ::DateDuJour(7, mercredi), mercredi + 4);
    // Ranges of working days across the week's end (Monday to Saturday).
    int r1 = -1, r2 = -1;
    // From Sunday to Tuesday: Sunday is not worked, so the range shrinks to Monday and Tuesday,
    // ranks 0 and 1.
    EXPECT_TRUE(j.PlageJoursOuvres(7, 2, 1, r1, r2));
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 1);
    EXPECT_FALSE(j.PlageJoursOuvres(7, 7, 1, r1, r2)) << "Sunday alone";
    EXPECT_TRUE(j.FenetreJoursOuvres(3, true, 2, r1, r2));
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 2);
    EXPECT_FALSE(j.FenetreJoursOuvres(0, true, 2, r1, r2));
    int applique = 0;
    // The shift stops at the ends of the week and reports what was applied: 3 + 9 stops at 7, a
    // shift of 4, and 3 - 5 stops at 1, a shift of -2.
    EXPECT_EQ(TJourQZ::DecalerJour(3, 9, 1, applique), 7);
    EXPECT_EQ(applique, 4);
    EXPECT_EQ(TJourQZ::DecalerJour(3, -5, 1, applique), 1);
    EXPECT_EQ(applique, -2);
}

TEST_F(GrilleTest, WorkingDaysChangeGoesToTheServerOutsideExclusiveMode)
{
    TJoursOuvres j(true);
    j.EnApplication = false;
    TServicesFactices s;
    EXPECT_FALSE(j.SetJours(126)) << "unchanged";
    EXPECT_TRUE(s.Requetes.empty());
    EXPECT_TRUE(j.SetJours(62));
    VerifierRequete(s, CM_MODIFIER_JOURSOUVRES, 0, Octets({62}));
    // The old value holds until the order comes back.
    EXPECT_EQ(j.Jours, 126);
    const uint8_t ordre[1] = {62};
    EXPECT_TRUE(j.TraiterModification(CM_MODIFIER_JOURSOUVRES, ordre, 1));
    EXPECT_EQ(j.Jours, 62);
    EXPECT_EQ(s.Requetes.size(), 1u);
}

TEST_F(GrilleTest, HourLabels)
{
    // Minutes carry into the hour and the hour wraps at midnight: 23h75 becomes 00h15, and -15
    // gives 23h45. The fill character applies to the hour only; minutes are padded with a zero.
    struct Cas {
        int h, m;
        char remplissage;
        const char* attendu;
    } cas[] = {{23, 75, '0', "00h15"}, {0, -15, '0', "23h45"}, {8, 5, ' ', " 8h05"}, {8, 0, '0', "08h00"}};
    for (const auto& c : cas)
        EXPECT_EQ(FormaterLibelleHeure(c.h, c.m, c.remplissage), c.attendu);

    InitialiserLibellesHeures();
    // Row 0 holds the labels where places start, row 1 where they end, half an hour later. That is
    // why the full hours fall on even entries in one row and odd ones in the other.
    const auto& b = LibellesHeures();
    const char* debuts[] = {"08h00", "08h30", "09h00", "09h30"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b[0][i].Libelle.Texte(), debuts[i]);
        EXPECT_EQ(b[0][i].Ecran, i % 2 == 0);
        EXPECT_EQ(b[1][i].Ecran, i % 2 == 1) << "end labels on the full hour";
    }
    EXPECT_EQ(b[1][0].Libelle.Texte(), "08h30");
    EXPECT_EQ(b[0][20].Libelle.Texte(), "18h00") << "the entry after the last place";

    EXPECT_TRUE(LibelleHeureValide("08h00"));
    EXPECT_TRUE(LibelleHeureValide(" 8h00"));
    EXPECT_FALSE(LibelleHeureValide("08:00"));
    EXPECT_FALSE(LibelleHeureValide(""));
    int h = 0, m = 0;
    // Spaces around the parts are accepted here, and a text without separator gives 0 minutes.
    DecomposerLibelleHeure(" 9 h 30", h, m);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(m, 30);
    DecomposerLibelleHeure("14", h, m);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(m, 0);
}

TEST_F(GrilleTest, HourLabelRequests)
{
    InitialiserLibellesHeures();
    TServicesFactices s;
    EXPECT_FALSE(SetLibelleHeure(0, 3, "09h30", false)) << "unchanged";
    // The label is cut to 6 characters before sending. The 16 bytes are the row, the entry, the
    // length, the 6 characters and one filler byte.
    EXPECT_TRUE(SetLibelleHeure(1, 3, "10h00xx", false));
    VerifierRequete(s, CM_MODIFIER_HORAIRELIBELLEHEURE, 0,
                    Octets({1, 0, 0, 0, 3, 0, 0, 0, 6, '1', '0', 'h', '0', '0', 'x', 0}));
    EXPECT_TRUE(SetVisibleImpressionLibelleHeure(0, 2, false, false));
    VerifierRequete(s, CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE, 0, Octets({0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    // The request's own bytes are played back as the server's order, so writing and reading must
    // agree on the layout.
    const auto ordre = s.Requetes[0].Donnees;
    EXPECT_TRUE(TraiterModificationLibelleHeure(CM_MODIFIER_HORAIRELIBELLEHEURE, ordre.data(),
                                                static_cast<uint32_t>(ordre.size())));
    EXPECT_EQ(LibellesHeures()[1][3].Libelle.Texte(), "10h00x");
    EXPECT_FALSE(TraiterModificationLibelleHeure(0x80040009, ordre.data(), 16));
    EXPECT_EQ(s.Requetes.size(), 2u);
}

TEST_F(GrilleTest, LunchBreak)
{
    ValiderDemiPension(false);
    EXPECT_EQ(DebutDemiPension, 8u);
    EXPECT_EQ(FinDemiPension, 12u);
    EXPECT_EQ(DureeServiceDemiPension, 2u);
    // These four values are the defaults that a call with false puts in place.
    EXPECT_EQ(GenresRessourcesDemiPension, 29);
    // Keeping repairs only what is invalid.
    DebutDemiPension = 6;
    FinDemiPension = 11;
    DureeServiceDemiPension = 3;
    ValiderDemiPension(true);
    EXPECT_EQ(DebutDemiPension, 6u);
    EXPECT_EQ(FinDemiPension, 11u);
    EXPECT_EQ(DureeServiceDemiPension, 3u);
    // The end and the duration are now invalid and go back to 12 and 2, while the valid start of 6
    // is kept.
    FinDemiPension = 25;
    DureeServiceDemiPension = 0;
    ValiderDemiPension(true);
    EXPECT_EQ(DebutDemiPension, 6u);
    EXPECT_EQ(FinDemiPension, 12u);
    EXPECT_EQ(DureeServiceDemiPension, 2u);

    TServicesFactices s;
    EXPECT_FALSE(SetDebutDemiPension(6, false));
    EXPECT_TRUE(SetDebutDemiPension(7, false));
    VerifierRequete(s, CM_MODIFIER_DEBUTDEMIPENSION, 7, {});
    EXPECT_EQ(DebutDemiPension, 6u);
    EXPECT_TRUE(TraiterModificationDemiPension(CM_MODIFIER_DEBUTDEMIPENSION, 7, nullptr, 0));
    EXPECT_EQ(DebutDemiPension, 7u);
    // A value of 0 for the kinds of resources also switches the lunch break off.
    const uint8_t genres[1] = {0};
    ActivationDemiPension = true;
    EXPECT_TRUE(TraiterModificationDemiPension(CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION, 0, genres, 1));
    EXPECT_FALSE(ActivationDemiPension);
}
