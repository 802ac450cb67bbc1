/*
 * Checks how a change to the base settings travels, with TServicesFactices recording the requests
 * sent (Requetes) and the codes stacked (CodesEmpiles). Outside exclusive mode a setter sends a
 * request and leaves the value alone until the server's order comes back through
 * TraiterModificationParametre or TraiterRequeteServeurReglages. In exclusive mode, selected by
 * passing true to the recorder, the change is applied at once. The settings are globals shared
 * between tests, so what a test moves has to be put back, and the EnApplication flag decides
 * whether a setter call is a change asked here or an order being applied.
 */
#include "model/settings/SupParametre.h"
#include "model/tables/SupJourFerie.h"

#include "HarnaisTable.h"
#include "../support/InterfaceEssai.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"

#include <gtest/gtest.h>

namespace {

class ParametreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParametresParDefaut();
        // False makes the setters behave as for a change asked by the user. The tests raise the
        // flag themselves when they need a value written directly.
        ParametresBase().SetEnApplication(false);
    }
    void TearDown() override
    {
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
    }
};

} // namespace

TEST_F(ParametreTest, SettingAValueToItselfSendsNothing)
{
    TServicesFactices s;
    TParametresBase& pb = ParametresBase();
    // The setters compare with the current value first and return false when there is nothing to
    // change, so neither a request nor a stacked code may appear.
    EXPECT_FALSE(pb.SetPremiereDate(pb.PremiereDate));
    EXPECT_FALSE(SetT3MinHSProfesseur(T3MinHSProfesseur, false));
    EXPECT_FALSE(SetNomEtablissement(NomEtablissement, false));
    EXPECT_FALSE(pb.SetClotureAutomatique(pb.ClotureAutomatique));
    EXPECT_TRUE(s.Requetes.empty());
    EXPECT_TRUE(s.CodesEmpiles.empty());
}

TEST_F(ParametreTest, RequestsOutsideExclusiveMode)
{
    TServicesFactices s;
    TParametresBase& pb = ParametresBase();
    const TDateTime avant = pb.PremiereDate;
    // True means the change was accepted for sending, not that the value moved: PremiereDate still
    // holds avant afterwards.
    EXPECT_TRUE(pb.SetPremiereDate(avant + 7));
    uint8_t date[8];
    // The date travels as eight bytes. The same buffer serves below as the payload of the server's
    // order.
    PoserR64(date, avant + 7);
    VerifierRequete(s, CM_MODIFIER_PREMIEREDATE, 0, std::vector<uint8_t>(date, date + 8));
    EXPECT_EQ(pb.PremiereDate, avant) << "changes when the server sends it back";

    // The value's place depends on the setting: 9 goes in the request's parameter with no data,
    // while 301 and the boolean below go in the data with the parameter at 0.
    EXPECT_TRUE(SetPlaceDemiJournee(9, false));
    VerifierRequete(s, 0x80010300, 9, {});
    EXPECT_TRUE(SetMaxHSSProfesseur(301, false));
    VerifierRequete(s, 0x8001020A, 0, Entier32(301));
    EXPECT_TRUE(SetGestionEffectif(true, false));
    VerifierRequete(s, 0x80010600, 0, Octets({1}));
    EXPECT_TRUE(SetNomEtablissement("LYCEE", false));
    // The name is sent as a fixed block of 256 bytes, a length byte followed by the characters, so
    // "LYCEE" gives 5 in the first byte whatever the size of the block.
    EXPECT_EQ(s.Requetes.back().Donnees.size(), 256u);
    EXPECT_EQ(s.Requetes.back().Donnees[0], 5);

    // The server's order comes back: applied locally, nothing sent.
    const auto n = s.Requetes.size();
    EXPECT_TRUE(TraiterModificationParametre(0x80010300, 9, nullptr, 0));
    EXPECT_EQ(PlaceDemiJournee, 9);
    EXPECT_TRUE(TraiterModificationParametre(CM_MODIFIER_PREMIEREDATE, 0, date, 8));
    EXPECT_EQ(pb.PremiereDate, avant + 7);
    // Only the first byte of the date buffer is passed, and only the acceptance of the code is
    // checked. The unknown code after it is refused although its data is well formed.
    EXPECT_TRUE(TraiterModificationParametre(CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES, 0, date, 1));
    EXPECT_FALSE(TraiterModificationParametre(0x80019999, 0, date, 8));
    EXPECT_EQ(s.Requetes.size(), n);
    // The flag must go up before the date is put back: with it down, the setter would only send
    // another request and the date would stay a week late.
    pb.SetEnApplication(true);
    pb.SetPremiereDate(avant);
}

TEST_F(ParametreTest, ExclusiveModeFirstDateEmptiesLockedWeeksNested)
{
    TServicesFactices s(true);
    TParametresBase& pb = ParametresBase();
    TypeDomaineHebdomadaire verrou;
    verrou.Inclure(3);
    ASSERT_TRUE(pb.SetDomaineVerrouillage(verrou));
    // Locking week 3 stacks a code of its own, which has to be cleared so that the comparison
    // below sees only what the first date causes.
    s.CodesEmpiles.clear();
    const TDateTime avant = pb.PremiereDate;
    EXPECT_TRUE(pb.SetPremiereDate(avant + 7));
    EXPECT_TRUE(pb.DomaineVerrouillage.EstVide());
    // The order matters: the code of the first date comes first, then that of the locked weeks
    // emptied as a consequence of it.
    EXPECT_EQ(s.CodesEmpiles, (std::vector<uint32_t>{CM_MODIFIER_PREMIEREDATE, CM_MODIFIER_DOMAINEVERROUILLAGE}));
    EXPECT_TRUE(s.Requetes.empty());
    pb.SetPremiereDate(avant);
}

// A first date changed here by a user other than the supervisor tells him
// with an information message; a change applied from the server, a request
// outside exclusive mode and the supervisor's own change show nothing.
TEST_F(ParametreTest, AChangedFirstDateInformsUsersOtherThanTheSupervisor)
{
    struct Cas {
        const char* Quoi;
        bool Exclusif;
        bool EnApplication;
        const char* Utilisateur;
        bool Message;
    } cas[] = {
        {"another user in exclusive mode", true, false, "ABC", true},
        {"no user connected", true, false, "", true},
        {"the supervisor", true, false, CODE_SUPERVISEUR, false},
        {"the supervisor, in lower case", true, false, "spr", false},
        {"applied from the server", false, true, "ABC", false},
        {"a request to the server", false, false, "ABC", false},
    };
    // The connected user is a global too, saved here and put back after the last case.
    const std::string code = BaseUtilisateurs().CodeUtilisateurConnecte;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        // The recorder and the interface are rebuilt for each case, so the mode is the one of the
        // case and messages from an earlier case are not counted.
        TServicesFactices s(c.Exclusif);
        qztest::InterfaceEssai ui;
        BaseUtilisateurs().CodeUtilisateurConnecte = c.Utilisateur;
        TParametresBase& pb = ParametresBase();
        const TDateTime avant = pb.PremiereDate;
        pb.SetEnApplication(c.EnApplication);
        EXPECT_TRUE(pb.SetPremiereDate(avant + 7));
        const auto messages = ui.de("message");
        // An assertion that stops the test, because messages[0] is read just below.
        ASSERT_EQ(messages.size(), c.Message ? 1u : 0u);
        if (c.Message) {
            EXPECT_EQ(messages[0].texte, TexteCle("SupParametrePremiereDateChangee"));
            EXPECT_EQ(messages[0].genreMessage, GMInformation);
        }
        // Putting the date back as an applied order shows no message and sends no request,
        // whatever the mode of the case.
        pb.SetEnApplication(true);
        pb.SetPremiereDate(avant);
        pb.SetEnApplication(false);
    }
    BaseUtilisateurs().CodeUtilisateurConnecte = code;
}

TEST_F(ParametreTest, NewFirstDateTrimsHolidaysInExclusiveModeOnly)
{
    TParametresBase& pb = ParametresBase();
    const TDateTime avant = pb.PremiereDate;
    // 364 days are 52 weeks, and l is the last day the trimming is expected to keep.
    const TDateTime f = avant + 7, l = f + 364;
    struct Cas {
        const char* nom;
        bool exclusif;
        bool applique; // the server's order applied, not a change asked here
        bool tronque;
        std::vector<uint32_t> codes;
    };
    const Cas cas[] = {
        {"exclusive mode", true, false, true, {CM_MODIFIER_PREMIEREDATE, CM_SUPPRIMER_JOURS_FERIES_HORS_DATES}},
        {"client mode, asked", false, false, false, {CM_MODIFIER_PREMIEREDATE}},
        {"client mode, applied from the server", false, true, false, {CM_MODIFIER_PREMIEREDATE}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The table is created afresh for each case and freed at its end, since the exclusive case
        // removes and shortens records.
        TableJourFerie().Declarer(Version(6, 0, 7), 3);
        CreerTableJourFerie();
        // One holiday for each position: 16 ends before f and goes, 32 straddles f and is cut from
        // f - 2 to f, 48 lies inside and is untouched, 64 starts after l and goes.
        for (const auto& [id, debut, fin] : {std::tuple{16, f - 10, f - 5}, std::tuple{32, f - 2, f + 3},
                                             std::tuple{48, f + 30, f + 34}, std::tuple{64, l + 1, l + 2}}) {
            TypeJourFerie& j = JourFerieCourant();
            // Insertion takes its values from the shared current record, so it is reset first to
            // keep fields of the previous holiday out.
            j = TypeJourFerie{};
            j.Identifiant = id;
            j.Debut = debut;
            j.Fin = fin;
            ASSERT_TRUE(XiInserer(TableJourFerie().Handle()));
        }
        TServicesFactices s(c.exclusif);
        pb.SetEnApplication(c.applique);
        EXPECT_TRUE(pb.SetPremiereDate(f));
        pb.SetEnApplication(false);
        EXPECT_EQ(s.CodesEmpiles, c.codes);
        std::vector<std::pair<double, double>> feries;
        for (bool ok = XiPremier(TableJourFerie().Handle(), 2); ok; ok = XiSuivant(TableJourFerie().Handle(), 2))
            feries.emplace_back(JourFerieCourant().Debut, JourFerieCourant().Fin);
        if (c.tronque) {
            EXPECT_EQ(feries, (std::vector<std::pair<double, double>>{{f, f + 3}, {f + 30, f + 34}}));
        } else {
            EXPECT_EQ(feries.size(), 4u) << "the server sends its own orders for the holidays";
        }
        // The trimming code may be stacked in exclusive mode, but it is never sent as a request in
        // any of the three cases.
        for (const auto& r : s.Requetes)
            EXPECT_NE(r.Code, CM_SUPPRIMER_JOURS_FERIES_HORS_DATES);
        pb.SetEnApplication(true);
        pb.SetPremiereDate(avant);
        pb.SetEnApplication(false);
        LibererTableJourFerie();
    }
}

// The default contribution is converted by a factor of 52 weeks: 10 a week becomes 520 a year.
// Going back, 521 / 52 is a little over 10 and gives the whole number 10.
TEST_F(ParametreTest, AnnualContributionConversion)
{
    TServicesFactices s(true);
    ApportProfesseurAnnuel = false;
    ApportProfesseurParDefaut = 10;
    EXPECT_TRUE(SetApportProfesseurAnnuel(true, false));
    EXPECT_EQ(ApportProfesseurParDefaut, 520);
    ApportProfesseurParDefaut = 521;
    EXPECT_TRUE(SetApportProfesseurAnnuel(false, false));
    EXPECT_EQ(ApportProfesseurParDefaut, 10);
}

TEST_F(ParametreTest, LockingElapsedWeeks)
{
    TServicesFactices s(true);
    TParametresBase& pb = ParametresBase();
    const TDateTime avant = pb.PremiereDate;
    pb.EnApplication = true;
    pb.SetPremiereDate(Date());
    pb.EnApplication = false;
    // With the first date today, the current week already counts as elapsed, so week 0 alone is
    // locked.
    pb.VerrouillerSemainesEcoulees();
    TypeDomaineHebdomadaire un;
    un.Inclure(0);
    EXPECT_EQ(pb.DomaineVerrouillage, un);
    pb.EnApplication = true;
    // Sixty weeks back would lead past the end of the year; the locked range stops at week 52.
    pb.SetPremiereDate(Date() - 60 * 7);
    pb.EnApplication = false;
    pb.VerrouillerSemainesEcoulees();
    EXPECT_EQ(pb.DomaineVerrouillage, TypeDomaineHebdomadaire::Intervalle(0, 52));
    pb.EnApplication = true;
    pb.SetPremiereDate(avant);
}

TEST_F(ParametreTest, ServerEchoesAreDispatchedByFamily)
{
    TServicesFactices s;
    // 62 is 2 + 4 + 8 + 16 + 32, bits 1 to 5, hence the five days expected in NbJours.
    const uint8_t jours[1] = {62};
    EXPECT_TRUE(TraiterRequeteServeurReglages(0x80020000, 0, jours, 1));
    EXPECT_EQ(ParametresBase().JoursOuvres(), 62);
    EXPECT_EQ(NbJours, 5u);
    EXPECT_TRUE(TraiterRequeteServeurReglages(0x80010301, 4, nullptr, 0));
    EXPECT_EQ(EspacementMinimumClasse, 4);
    EXPECT_TRUE(TraiterRequeteServeurReglages(0x80030002, 13, nullptr, 0));
    EXPECT_EQ(FinDemiPension, 13u);
    // Sixteen bytes: two little-endian integers, 0 and 1, that pick the entry [0][1], then the
    // length 5, the text "09h15" and two bytes of padding.
    const auto libelle = Octets({0, 0, 0, 0, 1, 0, 0, 0, 5, '0', '9', 'h', '1', '5', 0, 0});
    EXPECT_TRUE(TraiterRequeteServeurReglages(0x80040000, 0, libelle.data(), 16));
    EXPECT_EQ(LibellesHeures()[0][1].Libelle.Texte(), "09h15");
    EXPECT_FALSE(TraiterRequeteServeurReglages(0x80290001, 0, nullptr, 0));
    EXPECT_FALSE(TraiterRequeteServeurReglages(0x80040000, 0, libelle.data(), 3)) << "short data";
    EXPECT_TRUE(s.Requetes.empty());
    // These globals were changed by the orders above and are put back by hand, the working days
    // under the flag so that no request is sent.
    ParametresBase().SetEnApplication(true);
    ParametresBase().SetJoursOuvres(126);
    ParametresBase().SetEnApplication(false);
    FinDemiPension = 12;
    InitialiserLibellesHeures();
    InitialiserGrille();
}
