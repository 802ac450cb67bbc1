/*
 * Checks the table of teacher statuses: its network layouts, the requests that create a status,
 * the volumes worked out from the current one and the choice of a single default. Old layouts lack
 * several fields, which reading fills in from defaults and global maxima. Volume functions work on
 * the current record, so tests fill it directly without inserting it. The default flag is a byte
 * in each status, and moving it takes two separate changes, made in the table in exclusive mode
 * and requested from the server otherwise.
 */
#include "model/tables/SupStatut.h"

#include "HarnaisTable.h"

#include "model/SupPreferences.h"

#include <gtest/gtest.h>

namespace {

// The layout must be declared before the table is created, so each test starts with an empty table
// of the declared version.
class StatutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableStatut().Declarer(Version(6, 0, 7), 15);
        CreerTableStatut();
    }
    void TearDown() override { LibererTableStatut(); }
    // Inserts a status as if the server had sent it, without a request. The function returns void,
    // as ASSERT_TRUE requires, and a failed insertion ends this helper but not the calling test.
    static void Recu(int32_t id, const char* nom, int32_t quotite, int32_t t1, int32_t t2Forfait, uint8_t defaut = 0)
    {
        InitialiserStatut();
        TypeStatut& s = StatutCourant();
        s.Identifiant = id;
        s.Nom.Affecter(nom);
        s.Quotite = quotite;
        s.T1 = t1;
        s.T2Forfait = t2Forfait;
        s.Defaut = defaut;
        ASSERT_TRUE(XiInserer(TableStatut().Handle()));
    }
    static const TypeStatut& Statut(const void* p) { return *static_cast<const TypeStatut*>(p); }
    // The names of the statuses whose default byte is 1.
    static std::vector<std::string> ParDefaut()
    {
        std::vector<std::string> r;
        // Returning false from the callback lets the walk go on, so a second status wrongly
        // flagged as default would show up too.
        ParcourirStatuts([&] {
            if (StatutCourant().Defaut == 1)
                r.emplace_back(StatutCourant().Nom.Texte());
            return false;
        });
        return r;
    }
};

// The older record takes 48 bytes: 32 for the name and its zero byte, 12 for three amounts and 4
// for the default byte with three fillers. The fillers are not zero, to show that reading ignores
// them.
const auto Ancien = ChaineCourte("PEG", 30) + Octets({0}) + Entier32(143500) + Entier32(84000) + Entier32(18450) +
                    Octets({1, 0xAA, 0xBB, 0xCC});

} // namespace

TEST_F(StatutTest, NetworkLayoutsByVersion)
{
    const int32_t semaine = AncienMaxT1Semaine, cycle = AncienMaxT1Cycle;
    // The older layouts carry no T1 maxima, so the reader takes them from these globals.
    // Distinctive values prove where they came from, and the former ones are put back after the
    // check.
    AncienMaxT1Semaine = 1800;
    AncienMaxT1Cycle = 3600;
    auto ancien = [](const void* p) {
        const TypeStatut& s = Statut(p);
        EXPECT_EQ(s.Nom.Texte(), "PEG");
        EXPECT_EQ(s.Quotite, 143500);
        EXPECT_EQ(s.T1, 84000);
        EXPECT_EQ(s.T2Forfait, 18450);
        EXPECT_EQ(s.Defaut, 1);
        EXPECT_EQ(s.T3, 0);
        // The older record has no weekly amount either; the 3500 expected equals 143500 / 41, for
        // weeks 1 to 41.
        EXPECT_EQ(s.QuotiteHebdomadaire, 3500);
        EXPECT_EQ(s.Semaines, TypeDomaineHebdomadaire::Intervalle(1, 41));
        EXPECT_EQ(s.MaxT1Semaine, 1800) << "the former maxima of the preferences block";
        EXPECT_EQ(s.MaxT1Cycle, 3600);
    };
    // Week w is bit w % 8 of byte w / 8. So 0x06 in the first byte holds weeks 1 and 2, and 0x10
    // in the seventh holds week 6 x 8 + 4 = 52.
    const auto semaines = Octets({0x06, 0, 0, 0, 0, 0, 0x10});
    // Version 5.0.2 only adds 20 bytes that are ignored. From 5.0.3 the record has its own amounts
    // and weeks, and T3 comes before T2Forfait, so the two would be swapped if read in the wrong
    // order.
    VerifierDispositions(TableStatut(),
                         {{Version(3, 1, 5), 48, Ancien, ancien},
                          {Version(5, 0, 2), 68, Ancien + std::vector<uint8_t>(20, 0x5A), ancien},
                          {Version(5, 0, 3), 72,
                           ChaineCourte("PLP", 30) + Octets({0}) + Entier32(100000) + Entier32(60000) + Entier32(1000) +
                               Entier32(2000) + Octets({0, 0, 0, 0}) + Entier32(2800) + Entier32(2000) +
                               Entier32(5000) + semaines + Octets({0}),
                           [](const void* p) {
                               const TypeStatut& s = Statut(p);
                               EXPECT_EQ(s.Nom.Texte(), "PLP");
                               EXPECT_EQ(s.Quotite, 100000);
                               EXPECT_EQ(s.T1, 60000);
                               EXPECT_EQ(s.T3, 1000);
                               EXPECT_EQ(s.T2Forfait, 2000);
                               EXPECT_EQ(s.Defaut, 0);
                               EXPECT_EQ(s.QuotiteHebdomadaire, 2800);
                               EXPECT_EQ(s.MaxT1Semaine, 2000);
                               EXPECT_EQ(s.MaxT1Cycle, 5000);
                               TypeDomaineHebdomadaire w;
                               w.Inclure(1);
                               w.Inclure(2);
                               w.Inclure(52);
                               EXPECT_EQ(s.Semaines, w);
                           }}});
    AncienMaxT1Semaine = semaine;
    AncienMaxT1Cycle = cycle;

    // The current layout with no week: weeks 1 to 41.
    const auto vide = std::vector<uint8_t>(72, 0xFF) + ChaineCourte("PLP", 30) + std::vector<uint8_t>(41, 0);
    std::string erreur;
    // The 41 zero bytes after the name complete one 72-byte record, with amounts and weeks empty.
    // Only the weeks get a default.
    ASSERT_TRUE(TableStatut().LireImage(vide, erreur)) << erreur;
    ASSERT_TRUE(TableStatut().AllerA(1));
    EXPECT_EQ(StatutCourant().Semaines, SemainesStatutDefaut());
    EXPECT_EQ(StatutCourant().QuotiteHebdomadaire, 0) << "a current record is copied as it is";
}

TEST_F(StatutTest, CommonUnitChecks)
{
    TCasUnite c;
    // The 35 characters are cut to 30 in the request, which then takes 32 + 3 x 4 = 44 bytes.
    c.Creer = [] { return CreerStatut(std::string(35, 'x'), 143500, 84000, 18450); };
    c.CodeCreation = CM_CREER_STATUT_PROFESSEUR;
    c.Requete =
        ChaineCourte(std::string(30, 'x'), 30) + Octets({0}) + Entier32(143500) + Entier32(84000) + Entier32(18450);
    ASSERT_EQ(c.Requete.size(), 44u);
    c.Identifiant = 144;
    c.Recevoir = [](int32_t id) { Recu(id, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 143500, 84000, 18450); };
    VerifierUnite(TableStatut(), c);
    // Outside exclusive mode the result is the request's, whatever the selection gives.
    TServicesFactices s;
    // The reply names identifier 999, which no status has, and creation still reports success.
    s.Reponses.push_back({true, Entier32(999), {}});
    EXPECT_TRUE(CreerStatut("Autre", 1, 2, 3));
}

TEST_F(StatutTest, VolumesOfTheCurrentStatus)
{
    // What remains for T2 is quotite - t1 - t3 - t2Forfait, and the share due follows volume / t1.
    // For "PEG" that is 143500 - 84000 - 18450 = 41050, and 42000 is half of 84000, so 20525. A T1
    // of zero or less gives 0, which avoids dividing by it.
    const struct {
        int32_t quotite, t1, t3, t2Forfait, volume;
        int32_t restant, t2;
    } cas[] = {
        {143500, 84000, 0, 18450, 42000, 41050, 20525}, // "PEG"
        {143500, 0, 0, 18450, 42000, 125050, 0},        // no T1: proportion 0
        {143500, -5, 0, 0, 42000, 143505, 0},
        {300, 200, 0, 0, 5, 100, 2},                    // 2.5: ties to even
        {300, 200, 0, 0, 7, 100, 4},                    // 3.5
        {300, 200, 50, 20, 100, 30, 15},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.t1) + " " + std::to_string(c.volume));
        TypeStatut& s = StatutCourant();
        s.Quotite = c.quotite;
        s.T1 = c.t1;
        s.T3 = c.t3;
        s.T2Forfait = c.t2Forfait;
        EXPECT_EQ(T2RestantStatut(), c.restant);
        EXPECT_EQ(T2DuStatutPourT1(c.volume), c.t2);
    }
    // TearDown frees the table again, so LibererTableStatut has to accept a second call.
    LibererTableStatut();
    EXPECT_EQ(T2DuStatutPourT1(42000), 0) << "no table";
}

TEST_F(StatutTest, DefaultStatusesMakePegTheDefault)
{
    TServicesFactices s(true);
    CreerStatutsParDefaut();
    CreerStatutsParDefaut();
    ASSERT_EQ(TableStatut().Nombre(), 6u) << "created once";
    EXPECT_EQ(ParDefaut(), std::vector<std::string>{"PEG"});
    // The names are held in a single-byte encoding, where \xE9 is an accented e. A UTF-8 literal
    // would not match.
    EXPECT_EQ(NomStatut(3), "PEPTP \xE9lectricit\xE9");
    ASSERT_TRUE(TableStatut().AllerA(6));
    EXPECT_EQ(NomStatutCourant(), "Educateur sportif");
    EXPECT_EQ(StatutCourant().QuotiteHebdomadaire, 3500);
    EXPECT_EQ(StatutCourant().Semaines, TypeDomaineHebdomadaire::Intervalle(1, 41));
    EXPECT_EQ(ChercherStatutSelonRapport(4887), 1u) << "the first of two at the same distance";
    EXPECT_EQ(ChercherStatutSelonRapport(4178.0), 3u);
    EXPECT_EQ(ChercherStatutSelonRapport(0), 0u) << "none nearer than the target";

    // Another default: exactly one status holds the byte.
    ASSERT_TRUE(TableStatut().AllerA(4));
    const auto marques = s.Marques.size();
    EXPECT_TRUE(DefinirStatutParDefaut(5));
    EXPECT_EQ(ParDefaut(), std::vector<std::string>{"Formateur EPS"});
    EXPECT_EQ(TableStatut().NumeroCourant(), 4u) << "the position is kept";
    // Two marks: one for clearing the old default, one for setting the new one.
    EXPECT_EQ(s.Marques.size(), marques + 2);
    EXPECT_FALSE(DefinirStatutParDefaut(0));
    EXPECT_FALSE(DefinirStatutParDefaut(9));
    // Clearing comes first, so a wrong number leaves no default at all. Callers should make sure
    // that the status exists beforehand.
    EXPECT_TRUE(ParDefaut().empty()) << "the old default was cleared before the number was found missing";
    EXPECT_TRUE(ModifierDefautStatut(5, 1));
    EXPECT_TRUE(ModifierDefautStatut(5, 1));
    // The three marks since the last count are one for the default cleared by the failed attempts
    // and two for writing the same byte twice.
    EXPECT_EQ(s.Marques.size(), marques + 5) << "the byte is written even when unchanged";
    EXPECT_FALSE(ModifierDefautStatut(9, 1));
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(StatutTest, DefaultStatusesOutsideExclusiveModeAskForTheSixWhateverTheTableHolds)
{
    Recu(76, "PEG", 143500, 84000, 18450, 1);
    TServicesFactices s;
    // The local table already holds "PEG", yet all six creations are requested; the check for
    // existing statuses seen in exclusive mode does not apply here.
    CreerStatutsParDefaut();
    ASSERT_EQ(s.Requetes.size(), 6u);
    for (const auto& r : s.Requetes)
        EXPECT_EQ(r.Code, CM_CREER_STATUT_PROFESSEUR);
    EXPECT_EQ(s.Requetes[0].Donnees,
              ChaineCourte("PEG", 30) + Octets({0}) + Entier32(143500) + Entier32(84000) + Entier32(18450));
    // Byte 0 is the length of the name, so byte 1 is its first letter.
    EXPECT_EQ(s.Requetes[2].Donnees[1], 'P');
    EXPECT_EQ(TableStatut().Nombre(), 1u);

    // A new default: the old one's byte cleared, the new one's set, each
    // request naming its status by identifier.
    Recu(152, "PLP", 100000, 60000, 0);
    s.Requetes.clear();
    // Record 2 goes out as identifier 152. The clearing of 76 is sent first, the same order as in
    // exclusive mode.
    EXPECT_TRUE(DefinirStatutParDefaut(2));
    ASSERT_EQ(s.Requetes.size(), 2u);
    EXPECT_EQ(s.Requetes[0].Code, CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR);
    EXPECT_EQ(s.Requetes[0].Parametre, 76);
    EXPECT_EQ(s.Requetes[0].Donnees, Octets({0}));
    EXPECT_EQ(s.Requetes[1].Parametre, 152);
    EXPECT_EQ(s.Requetes[1].Donnees, Octets({1}));
    EXPECT_EQ(s.Requetes[1].TraitementCourant, CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR);
    EXPECT_EQ(ParDefaut(), std::vector<std::string>{"PEG"}) << "the server's orders change the table";
    // The processing code is in place while each request is sent, as TraitementCourant shows, and
    // is taken off the stack afterwards.
    EXPECT_TRUE(s.Pile.empty());
}
