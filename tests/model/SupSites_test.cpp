/*
 * Checks the table of sites, the table of travels between them and the sets of used sites worked
 * out from both. Tests put records in directly, as if the server had sent them, or go through the
 * creation functions and setters with a fake services object that records the requests and pushed
 * codes. A travel in memory refers to its sites by record number, while its network form uses
 * their site numbers, so travels can be read only once the sites are there. The later tests build
 * sets of used sites by week, then use the travels to widen weeks or find conflicts. Most of this
 * rests on global settings, which the fixture saves and puts back around each test.
 */
#include "model/placement/SupSites.h"

#include "HarnaisTable.h"

#include "localisation/Traduction.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/SupPreferences.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupTrajetSite.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

using Semaines = TypeDomaineHebdomadaire;

// Gives each test empty tables, zeroed number counters and a known translator. The settings saved
// in SetUp are globals that tests overwrite freely, so a global newly changed by a test needs
// saving and restoring here too.
class SitesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        placesParHeure_ = PlacesParHeure;
        placesParJour_ = PlacesParJour;
        options_ = OptionsSites;
        derniers_ = DerniersIdentifiants;
        // With the counters at zero, the first site or travel created gets number 1, which the
        // numbering checks rely on.
        DerniersIdentifiants.fill(0);
        // DefinirTraducteurCle returns the translator it replaces. TearDown hands that one back.
        traducteur_ = DefinirTraducteurCle(Textes);
        // The counters read in the tests sit one below the number declared here: index 15 for
        // sites, index 16 for travels.
        TableSite().Declarer(Version(6, 0, 7), 16);
        TableTrajet().Declarer(Version(6, 0, 7), 17);
        InstanceSites().CreerTables();
    }
    void TearDown() override
    {
        InstanceSites().LibererTables();
        DefinirTraducteurCle(traducteur_);
        PlacesParHeure = placesParHeure_;
        PlacesParJour = placesParJour_;
        OptionsSites = options_;
        DerniersIdentifiants = derniers_;
    }
    // Only the name of the default site has a text; another key yields an empty string. The
    // default site is recognised by this name, so the tests spell it out in their records.
    static std::string Textes(std::string_view cle)
    {
        return cle == "SupEtatNomSiteDefaut" ? "Site principal" : std::string();
    }
    // A site as it arrives from the server.
    static uint32_t Recu(int32_t id, uint32_t numero, const char* nom)
    {
        // The shared current record is reset, filled in and then inserted. This goes round
        // CreerSite, so no travel is added and no site counter is relied on. The value returned is
        // the record number, which is neither the identifier nor the site number.
        InitialiserSite();
        TypeSite& s = SiteCourant();
        s.Identifiant = id;
        s.Numero = numero;
        s.Nom.Affecter(nom);
        // A fatal ASSERT is not possible here, because Google Test allows it only in functions
        // returning void.
        EXPECT_TRUE(XiInserer(TableSite().Handle()));
        return TableSite().NumeroCourant();
    }
    static uint32_t TrajetRecu(int32_t id, uint32_t numero, uint32_t a, uint32_t b, int32_t valeur)
    {
        InitialiserTrajet();
        // The fields follow the order of the structure: identifier, travel number, two sites,
        // value. Both sites are record numbers, and they may name a record that does not exist,
        // which one test uses on purpose.
        TrajetCourant() = {id, numero, a, b, valeur};
        EXPECT_TRUE(XiInserer(TableTrajet().Handle()));
        return TableTrajet().NumeroCourant();
    }
    static const TypeSite& Site(const void* p) { return *static_cast<const TypeSite*>(p); }
    static const TypeTrajetSite& Trajet(const void* p) { return *static_cast<const TypeTrajetSite*>(p); }

    uint32_t placesParHeure_ = 0, placesParJour_ = 0;
    std::vector<uint8_t> options_;
    std::array<uint32_t, NombreTablesModele> derniers_{};
    TypeTraducteurCle traducteur_{};
};

// The network form of a site takes 40 bytes: 4 for the number, 31 for the name with its length
// byte, 1 zero byte and 4 for the colour.
std::vector<uint8_t> EnregistrementSite(uint32_t numero, const char* nom, int32_t couleur)
{
    return Entier32(static_cast<int32_t>(numero)) + ChaineCourte(nom, 30) + Octets({0}) + Entier32(couleur);
}

} // namespace

TEST_F(SitesTest, NetworkLayouts)
{
    // Starting at 9, above the 4 in the record read below, shows that reading never lowers the
    // counter.
    DerniersIdentifiants[15] = 9;
    VerifierDispositions(TableSite(), {
                                          {Version(6, 0, 7), 40, EnregistrementSite(4, "Annexe", 0x00336699),
                                           [](const void* p) {
                                               EXPECT_EQ(Site(p).Numero, 4u);
                                               EXPECT_EQ(Site(p).Nom.Texte(), "Annexe");
                                               EXPECT_EQ(Site(p).Couleur, 0x00336699);
                                           }},
                                      });
    EXPECT_EQ(DerniersIdentifiants[15], 9u) << "a smaller number leaves the last site number";
    std::string erreur;
    // An image opens with a block as long as one record, 40 bytes of 0xFF here, so the first site
    // read becomes record 1. The two sites stay in the table, because the travels below need them.
    ASSERT_TRUE(TableSite().LireImage(std::vector<uint8_t>(40, 0xFF) + EnregistrementSite(12, "Nord", 1) +
                                          EnregistrementSite(7, "Sud", 2),
                                      erreur))
        << erreur;
    EXPECT_EQ(DerniersIdentifiants[15], 12u) << "reading raises the last site number";

    // Travels name their sites by site number: 12 is record 1, 7 record 2.
    DerniersIdentifiants[16] = 2;
    // The travel on the wire goes from site number 7 to 12; once read, it holds records 2 and 1.
    // The counter set to 2 must also rise to 5, the number of the travel.
    VerifierDispositions(TableTrajet(), {
                                            {Version(6, 0, 7), 16,
                                             Entier32(5) + Entier32(7) + Entier32(12) + Entier32(-2147483645),
                                             [](const void* p) {
                                                 EXPECT_EQ(Trajet(p).Numero, 5u);
                                                 EXPECT_EQ(Trajet(p).SiteA, 2u);
                                                 EXPECT_EQ(Trajet(p).SiteB, 1u);
                                                 EXPECT_EQ(Trajet(p).Valeur, TrajetInterdit4Semaines);
                                             }},
                                        });
    EXPECT_EQ(DerniersIdentifiants[16], 5u);

    // A site number that no site holds: the travel is not read.
    const auto entete = std::vector<uint8_t>(16, 0xFF);
    // Site 7 exists and 99 does not, so a single unknown end is enough to make the whole read fail
    // and leave the table empty.
    EXPECT_FALSE(TableTrajet().LireImage(entete + Entier32(6) + Entier32(7) + Entier32(99) + Entier32(10), erreur));
    EXPECT_EQ(TableTrajet().Nombre(), 0u);

    // A travel whose site is gone is written with site number 0.
    TrajetRecu(16, 1, 2, 9, 30);
    // Record 2 is written as its site number 7. Record 9 does not exist, so its end becomes 0 and
    // the writing still goes through.
    const auto image = TableTrajet().EcrireImage();
    EXPECT_EQ(image, entete + Entier32(1) + Entier32(7) + Entier32(0) + Entier32(30));
}

TEST_F(SitesTest, CommonUnitChecksOfSites)
{
    TCasUnite c;
    // The name is longer than the 30 characters a site can hold. The request must carry it cut
    // after "bat", and the record received below has the same cut name.
    c.Creer = [] { return CreerSite("Site de la rue des Ecoles, batiment B", 0x123456); };
    c.CodeCreation = CM_CREER_SITE;
    c.Requete = ChaineCourte("Site de la rue des Ecoles, bat", 30) + Octets({0}) + Entier32(0x123456);
    // 31 bytes of name, 1 zero byte and 4 of colour make 36. A creation request does not carry a
    // site number.
    ASSERT_EQ(c.Requete.size(), 36u);
    c.Identifiant = 80;
    c.Recevoir = [](int32_t id) { Recu(id, 1, "Site de la rue des Ecoles, bat"); };
    c.Defauts = [] { CreerSitesParDefaut(); };
    c.CodeDefauts = CM_CREER_SITES_PAR_DEFAUT;
    VerifierUnite(TableSite(), c);
}

TEST_F(SitesTest, CommonUnitChecksOfTravels)
{
    Recu(40, 3, "Nord");
    Recu(80, 8, "Sud");
    TCasUnite c;
    // CreerTrajet takes record numbers 1 and 2, whereas the request must name the same sites by
    // their numbers, 3 and 8.
    c.Creer = [] { return CreerTrajet(1, 2, 15); };
    c.CodeCreation = CM_CREER_TRAJETSITE;
    c.Requete = Entier32(3) + Entier32(8) + Entier32(15);
    c.Identifiant = 32;
    c.Recevoir = [](int32_t id) { TrajetRecu(id, 1, 1, 2, 15); };
    c.Defauts = [] { CreerTrajetsSiteParDefaut(); };
    c.CodeDefauts = CM_CREER_TRAJETSSITE_PAR_DEFAUT;
    VerifierUnite(TableTrajet(), c);
}

TEST_F(SitesTest, ALocalSiteBringsZeroTravelsWithEveryOtherSite)
{
    // In exclusive mode changes are made in the local tables at once, so the effects can be read
    // straight after each call.
    TServicesFactices s(true);
    CreerSitesParDefaut();
    ASSERT_EQ(TableSite().Nombre(), 1u);
    EXPECT_EQ(TableSite().NumeroCourant(), 0u) << "no site current after the defaults";
    EXPECT_EQ(TableTrajet().Nombre(), 0u);
    CreerSitesParDefaut();
    EXPECT_EQ(TableSite().Nombre(), 1u) << "the default site exists";

    s.CodesEmpiles.clear();
    ASSERT_TRUE(CreerSite("Annexe", 7));
    EXPECT_EQ(NomSiteCourant(), "Annexe") << "the new site stays current";
    // Travels are directed, so n sites need n x (n - 1) of them: 2 for two sites, 6 for three.
    EXPECT_EQ(TableTrajet().Nombre(), 2u);
    // The site's code is pushed first, then one code for each direction between the new site and
    // the existing one.
    EXPECT_EQ(s.CodesEmpiles, (std::vector<uint32_t>{CM_CREER_SITE, CM_CREER_TRAJETSITE, CM_CREER_TRAJETSITE}));
    ASSERT_TRUE(CreerSite("Gymnase", 7));
    EXPECT_EQ(TableTrajet().Nombre(), 6u);
    EXPECT_EQ(DerniersIdentifiants[15], 3u);
    EXPECT_EQ(DerniersIdentifiants[16], 6u);
    EXPECT_FALSE(CreerSite("GYMNASE", 1)) << "a name taken without regard to case";
    // A refused creation must not use up a site number.
    EXPECT_EQ(DerniersIdentifiants[15], 3u);

    // Every ordered pair once, with a duration of 0, numbered 1 to 6.
    std::set<std::pair<uint32_t, uint32_t>> paires;
    // The record number and the travel number agree here because the table started empty and the
    // counter at zero.
    for (uint32_t n = 1; n <= 6; ++n) {
        ASSERT_TRUE(TableTrajet().AllerA(n));
        const TypeTrajetSite& t = TrajetCourant();
        EXPECT_EQ(t.Valeur, 0);
        EXPECT_EQ(t.Numero, n);
        EXPECT_NE(t.SiteA, t.SiteB);
        paires.insert({t.SiteA, t.SiteB});
    }
    EXPECT_EQ(paires.size(), 6u);

    // A travel between dead sites pushes nothing; a pair twice is refused.
    s.CodesEmpiles.clear();
    EXPECT_FALSE(CreerTrajet(1, 9, 5));
    EXPECT_TRUE(s.CodesEmpiles.empty());
    EXPECT_FALSE(CreerTrajet(1, 2, 5));
    EXPECT_EQ(TableTrajet().Nombre(), 6u);
}

TEST_F(SitesTest, TheDefaultSiteAndSiteNumbers)
{
    // The second name differs from the translated default name only in case. The default site must
    // be found all the same.
    const uint32_t nord = Recu(40, 3, "Nord");
    const uint32_t principal = Recu(80, 8, "site PRINCIPAL");
    // The search for the default site goes through the table, so a different record is made
    // current first to prove that the position is restored.
    TableSite().AllerA(nord);
    TSites& sites = InstanceSites();
    EXPECT_EQ(sites.SiteParDefaut(0), principal);
    EXPECT_EQ(sites.SiteParDefaut(1), 0u) << "kind 1 has no default site";
    EXPECT_EQ(TableSite().NumeroCourant(), nord) << "the position is kept";
    EXPECT_FALSE(EstSiteParDefaut());
    TableSite().AllerA(principal);
    EXPECT_TRUE(EstSiteParDefaut());
    EXPECT_EQ(sites.NumeroDuSite(nord), 3u);
    EXPECT_EQ(sites.NumeroDuSite(7), 0u);
    uint32_t site = 99;
    EXPECT_TRUE(sites.ChercherSiteParNumero(3, site, 5));
    EXPECT_EQ(site, nord);
    // The third argument decides what a failed search leaves in site: with 5 it is the default
    // site, with 1 it is 0. The result is false both times, so a caller must not take a non-zero
    // site as proof that the number was found.
    EXPECT_FALSE(sites.ChercherSiteParNumero(4, site, 5));
    EXPECT_EQ(site, principal);
    EXPECT_FALSE(sites.ChercherSiteParNumero(4, site, 1));
    EXPECT_EQ(site, 0u);
    EXPECT_TRUE(SelectionnerSiteParNumero(8));
    EXPECT_EQ(TableSite().NumeroCourant(), principal);
}

TEST_F(SitesTest, OptionsAndTheirDefaults)
{
    TSites& sites = InstanceSites();
    // For N places per day the default pauses are at 1, N / 2 and N - 1. With 20 places that gives
    // 1, 10 and 19, and with 6 it gives 1, 3 and 5.
    for (auto [n, p1, p2, p3] : {std::array<uint32_t, 4>{20, 1, 10, 19}, std::array<uint32_t, 4>{6, 1, 3, 5}}) {
        PlacesParJour = n;
        sites.OptionsParDefaut();
        EXPECT_EQ(sites.PositionPause(1), static_cast<int32_t>(p1));
        EXPECT_EQ(sites.PositionPause(2), static_cast<int32_t>(p2));
        EXPECT_EQ(sites.PositionPause(3), static_cast<int32_t>(p3));
    }
    // PlacesParJour is still 6 from the last pass of the loop, hence the 5 here and the 6 expected
    // below.
    EXPECT_EQ(sites.PositionPause(4), 5) << "N - 1 outside 1..3";
    EXPECT_FALSE(sites.ActivationPause(0));
    EXPECT_EQ(sites.MaxChangementsSite(0), 3);
    EXPECT_EQ(sites.MaxChangementsSite(4), 3);
    EXPECT_EQ(sites.MaxChangementsSite(5), 6) << "the places per day";
    EXPECT_FALSE(sites.SitesGeres());
    EXPECT_EQ(sites.EcrireOptions().size(), 36u);
}

TEST_F(SitesTest, OptionSetters)
{
    // With 20 places the default third pause is at 19, the value that the "position 3" case passes
    // as unchanged.
    PlacesParJour = 20;
    TSites& sites = InstanceSites();
    // One row for each setter, so that the same sequence of refusal, request, application and
    // immediate change runs on them all.
    struct Cas {
        const char* nom;
        std::function<bool(bool force)> changer; // to the new value
        std::function<bool()> inchange;          // the same value again
        uint32_t code;
        int32_t parametre;
        std::vector<uint8_t> donnees;
        std::function<bool()> change; // the new value is stored
    };
    // The mode and the pause activation travel as one data byte with parameter 0. The position and
    // the maxima travel in the parameter with no data.
    const std::vector<Cas> cas = {
        {"mode", [&](bool f) { return sites.ModifierModeSites(2, f); }, [&] { return sites.ModifierModeSites(0, false); },
         CM_MODIFIER_ACTIVATIONSITE, 0, Octets({2}), [&] { return sites.AvecPausesDeSite(); }},
        {"pause 2", [&](bool f) { return sites.ModifierActivationPause(2, true, f); },
         [&] { return sites.ModifierActivationPause(2, false, false); }, CM_MODIFIER_ACTIVATIONPAUSESITE2, 0,
         Octets({1}), [&] { return sites.ActivationPause(2); }},
        {"position 3", [&](bool f) { return sites.ModifierPositionPause(3, 12, f); },
         [&] { return sites.ModifierPositionPause(3, 19, false); }, CM_MODIFIER_POSITIONPAUSESITE3, 12, {},
         [&] { return sites.PositionPause(3) == 12; }},
        {"teachers", [&](bool f) { return sites.ModifierMaxChangementsProfs(1, f); },
         [&] { return sites.ModifierMaxChangementsProfs(3, false); }, CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, 1, {},
         [&] { return sites.MaxChangementsSite(0) == 1; }},
        {"students", [&](bool f) { return sites.ModifierMaxChangementsEleves(2, f); },
         [&] { return sites.ModifierMaxChangementsEleves(3, false); }, CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, 2, {},
         [&] { return sites.MaxChangementsSite(3) == 2; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        {
            // Each pass starts again from the defaults, otherwise the new value would already be
            // stored and the setter would see no change.
            sites.OptionsParDefaut();
            TServicesFactices s;
            EXPECT_FALSE(c.inchange()) << "an unchanged value";
            EXPECT_TRUE(s.CodesEmpiles.empty());
            // True means only that the server accepted the request. The stored option changes when
            // the order comes back, as the check on c.change shows.
            EXPECT_TRUE(c.changer(false));
            VerifierRequete(s, c.code, c.parametre, c.donnees);
            EXPECT_FALSE(c.change()) << "the value waits for the server";
            s.Reponses.push_back({false, {}, {}});
            EXPECT_FALSE(c.changer(false)) << "a refusal";
            // The server sends the request back.
            const auto& r = s.Requetes.back();
            // The recorded request is replayed as a server order. The reference into Requetes
            // stays valid because applying it adds no request; the count stays at 2, one accepted
            // and one refused.
            EXPECT_TRUE(TraiterRequeteServeurReglages(r.Code, r.Parametre, r.Donnees.data(),
                                                      static_cast<uint32_t>(r.Donnees.size())));
            EXPECT_TRUE(c.change());
            EXPECT_EQ(s.Requetes.size(), 2u) << "applying sends nothing";
        }
        // There are two ways to change an option at once: forced outside exclusive mode, or
        // unforced inside it. Both must store the value and push the code without asking the
        // server.
        for (bool exclusif : {false, true}) {
            sites.OptionsParDefaut();
            TServicesFactices s(exclusif);
            EXPECT_TRUE(c.changer(!exclusif));
            EXPECT_TRUE(c.change());
            EXPECT_TRUE(s.Requetes.empty());
            EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{c.code});
        }
    }
    TServicesFactices s;
    EXPECT_FALSE(sites.ModifierActivationPause(4, true, false));
    // Pause numbers run from 1 to 3. One outside that range is refused even when forced, and
    // nothing is pushed.
    EXPECT_FALSE(sites.ModifierPositionPause(0, 3, true));
    EXPECT_TRUE(s.CodesEmpiles.empty());
    EXPECT_FALSE(sites.AppliquerRequete(CM_MODIFIER_ACTIVATIONSITE, 0, nullptr, 0)) << "the mode byte is missing";
    EXPECT_FALSE(sites.AppliquerRequete(0x80320200u, 0, nullptr, 0));
}

TEST_F(SitesTest, TravelObjects)
{
    // Durations become places by rounding down: 45 minutes at 2 places per hour is 1.5, so 1, and
    // at 4 per hour it is 3. Negative values forbid the travel for that many days, so -8 means 8
    // days, except the named constants, which count in weeks.
    struct Cas {
        int32_t valeur;
        uint32_t placesParHeure;
        bool interdit;
        int32_t places, jours, semaines;
    } cas[] = {
        {45, 2, false, 1, 0, 0},  {45, 4, false, 3, 0, 0}, {0, 4, false, 0, 0, 0},
        {-1, 4, true, 0, 1, 0},   {-8, 4, true, 0, 8, 0},  {TrajetInterdit1Semaine, 4, true, 0, 0, 1},
        {TrajetInterdit2Semaines, 4, true, 0, 0, 2}, {TrajetInterdit4Semaines, 4, true, 0, 0, 4},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur);
        PlacesParHeure = c.placesParHeure;
        std::unique_ptr<TUsedTrajetSite> t;
        if (c.interdit)
            t = std::make_unique<TUsedTrajetSiteInterdit>(1, 2, c.valeur);
        else
            t = std::make_unique<TUsedTrajetSiteDuree>(1, 2, c.valeur);
        EXPECT_EQ(t->EstInterdit(), c.interdit);
        EXPECT_EQ(t->NombrePlaces(), c.places);
        // Starting from -1 shows that Intervalle writes both results even when it returns false.
        int32_t jours = -1, semaines = -1;
        EXPECT_EQ(t->Intervalle(jours, semaines), c.interdit);
        EXPECT_EQ(jours, c.jours);
        EXPECT_EQ(semaines, c.semaines);
    }
}

TEST_F(SitesTest, ForbiddenTravelsWidenTheWeeks)
{
    const uint32_t a = Recu(40, 1, "A");
    const uint32_t b = Recu(80, 2, "B");
    // A ban of d days reaches over (d - 1) / 7 weeks, rounded up: -8 gives 1 and -1 gives 0. The
    // four-week ban gives 3 more weeks. A plain duration widens nothing.
    struct Cas {
        int32_t valeur;
        int32_t etendue; // weeks after the run (the used site is A)
        Semaines attendu;
    } cas[] = {
        {TrajetInterdit4Semaines, 3, Semaines::Intervalle(10, 15)},
        {-8, 1, Semaines::Intervalle(10, 13)},
        {-1, 0, Semaines::Intervalle(10, 12)},
        {45, 0, Semaines::Intervalle(10, 12)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur);
        // The table is made anew so that the travel of this case is the only one in it.
        CreerTableTrajet();
        TrajetRecu(16, 1, a, b, c.valeur);
        TUsedSites utilises(InstanceSites(), std::nullopt, Semaines::Tout());
        utilises.Ajouter(a, Semaines::Intervalle(1, 52));
        TUsedTrajetsSites trajets(InstanceSites(), utilises);
        EXPECT_EQ(trajets.Etendue(1), c.etendue);
        EXPECT_EQ(trajets.Etendue(0), 0) << "no travel reaches A";
        // Index 1 counts forbidden travels and index 0 those with a duration.
        EXPECT_EQ(trajets.NombreTrajets(c.valeur < 0 ? 1 : 0), 1);
        EXPECT_EQ(trajets.NombreTrajets(c.valeur < 0 ? 0 : 1), 0);
        ASSERT_NE(trajets.TrajetEntre(c.valeur < 0 ? 1 : 0, 1, a, b), nullptr);
        Semaines r;
        // Only A is used and the travel leaves from it, so the weeks grow at the end alone. With
        // an extent of 3, weeks 10 to 12 become 10 to 15.
        const bool change = trajets.ElargirDomaine(Semaines::Intervalle(10, 12), r);
        EXPECT_EQ(r, c.attendu);
        EXPECT_EQ(change, c.etendue != 0);
        EXPECT_FALSE(trajets.ElargirDomaine(Semaines::Tout(), r)) << "a full set is not widened";
        EXPECT_EQ(r, Semaines::Tout());
    }
    // Both sites used: the travel A -> B counts once from each end.
    CreerTableTrajet();
    TrajetRecu(16, 1, a, b, -15);
    TUsedSites utilises(InstanceSites(), std::nullopt, Semaines::Tout());
    utilises.Ajouter(a, Semaines::Intervalle(1, 4));
    utilises.Ajouter(b, Semaines::Intervalle(5, 8));
    TUsedTrajetsSites trajets(InstanceSites(), utilises);
    EXPECT_EQ(trajets.NombreTrajets(1), 2);
    EXPECT_EQ(trajets.Etendue(0), 2) << "ceil(14 / 7)";
    EXPECT_EQ(trajets.Etendue(1), 2);
    // Direction 0 is the travel seen from its arrival, so the used site B comes first and the
    // departure A second.
    EXPECT_NE(trajets.TrajetEntre(1, 0, b, a), nullptr);
    Semaines r;
    // Etendue(0) widens before the run and Etendue(1) after it. With 2 on both sides, week 10
    // becomes weeks 8 to 12.
    EXPECT_TRUE(trajets.ElargirDomaine(Semaines::Intervalle(10, 10), r));
    EXPECT_EQ(r, Semaines::Intervalle(8, 12));
}

TEST_F(SitesTest, UsedSites)
{
    const uint32_t principal = Recu(40, 1, "Site principal");
    // Kind 0 has the set look up the default site, which then stands in for site 0 in Ajouter. The
    // set accepts weeks 1 to 20 only.
    TUsedSites u(InstanceSites(), 0u, Semaines::Intervalle(1, 20));
    EXPECT_EQ(u.SiteParDefaut, principal);
    uint32_t site = 9;
    Semaines s;
    bool disjoints = false;
    // An empty set counts as having a unique site, reported as 0. Callers need to tell that apart
    // from a real site.
    EXPECT_TRUE(u.SiteUnique(site, s, disjoints));
    EXPECT_EQ(site, 0u);
    EXPECT_TRUE(disjoints);

    u.Ajouter(0, Semaines::Intervalle(1, 4)); // the substitute: the default site
    u.Ajouter(7, Semaines::Intervalle(30, 40)); // outside the set's weeks: nothing
    EXPECT_EQ(u.NombreSites(), 1);
    EXPECT_TRUE(u.SiteUnique(site, s, disjoints));
    EXPECT_EQ(site, principal);
    EXPECT_EQ(s, Semaines::Intervalle(1, 4));

    u.Ajouter(7, Semaines::Intervalle(5, 8));
    // Weeks 21 to 25 are dropped, being outside the weeks of the set, so site 9 keeps 15 to 20.
    u.Ajouter(9, Semaines::Intervalle(15, 25));
    EXPECT_FALSE(u.SiteUnique(site, s, disjoints));
    EXPECT_EQ(site, 0u);
    EXPECT_TRUE(disjoints);
    u.Ajouter(9, Semaines::Intervalle(3, 3)); // meets the default site, not its neighbour
    // When sites overlap, s receives the shared weeks instead of the weeks of a single site.
    // Comparing only adjacent entries would miss this clash, because site 7 lies between the two.
    EXPECT_FALSE(u.SiteUnique(site, s, disjoints));
    EXPECT_FALSE(disjoints);
    EXPECT_EQ(s, Semaines::Intervalle(3, 3));

    std::unique_ptr<TUsedSites> conflit;
    // The conflict set keeps only the sites that clash and the weeks in which they do: the default
    // site and site 9, in week 3.
    EXPECT_TRUE(u.SitesEnConflit(Semaines::Intervalle(1, 10), conflit));
    EXPECT_EQ(conflit->NombreSites(), 2);
    EXPECT_EQ(conflit->Semaines, Semaines::Intervalle(3, 3));
    EXPECT_FALSE(u.SitesEnConflit(Semaines::Intervalle(5, 8), conflit));

    Semaines reunion;
    u.UnionDesSemaines(reunion);
    EXPECT_EQ(reunion, Semaines::Intervalle(1, 8) + Semaines::Intervalle(15, 20));
    // Restricting also narrows the set's own weeks to those still used: 5 to 8 and 15 to 16, not
    // the whole of 5 to 16.
    u.Restreindre(Semaines::Intervalle(5, 16), reunion);
    EXPECT_EQ(u.NombreSites(), 2) << "the default site is left with no week";
    EXPECT_EQ(u.Semaines, Semaines::Intervalle(5, 8) + Semaines::Intervalle(15, 16));

    // Superposing: the other set's entries, and this one's weeks the other
    // does not use.
    TUsedSites autre(InstanceSites(), std::nullopt, Semaines::Tout());
    autre.Ajouter(9, Semaines::Intervalle(7, 7));
    // Week 7 goes to the other set's site 9, so site 7 loses it and keeps 5, 6 and 8. Site 9 gains
    // week 7 and keeps 15 and 16.
    const auto sup = u.Superposer(autre);
    EXPECT_EQ(sup->Site(7)->Semaines, Semaines::Intervalle(5, 6) + Semaines::Intervalle(8, 8));
    EXPECT_EQ(sup->Site(9)->Semaines, Semaines::Intervalle(7, 7) + Semaines::Intervalle(15, 16));
    const auto fusion = u.Fusionner(autre, true);
    EXPECT_EQ(fusion->Site(9)->Semaines, Semaines::Intervalle(7, 7) + Semaines::Intervalle(15, 16));
    EXPECT_EQ(u.Site(9)->Semaines, Semaines::Intervalle(15, 16)) << "into a new set: this one is unchanged";
}

TEST_F(SitesTest, UsedSitesWithUsers)
{
    TUsedSitesAvecUtilisateurs u(InstanceSites(), std::nullopt, Semaines::Tout());
    // Adding the same site twice keeps one entry: the weeks are united, but each pair of users is
    // held separately with its own weeks.
    u.Ajouter(3, Semaines::Intervalle(1, 2), 11, 21);
    u.Ajouter(3, Semaines::Intervalle(5, 6), 12, 22);
    const TUsedSite* e = u.Site(3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Semaines, Semaines::Intervalle(1, 2) + Semaines::Intervalle(5, 6));
    EXPECT_EQ(e->NombreUtilisateurs(), 2);
    // The position starts at 0 and is advanced by each call. Users come back in the order they
    // were added.
    int32_t position = 0;
    TUsedSiteAvecUtilisateur x;
    ASSERT_TRUE(e->UtilisateurSuivant(position, x));
    ASSERT_TRUE(e->UtilisateurSuivant(position, x));
    EXPECT_EQ(x.Utilisateur1, 12u);
    EXPECT_EQ(x.Utilisateur2, 22u);
    EXPECT_FALSE(e->UtilisateurSuivant(position, x));

    // Merged into a set with users, each user comes along.
    TUsedSitesAvecUtilisateurs v(InstanceSites(), std::nullopt, Semaines::Intervalle(1, 5));
    // With false the merge is made in v itself. The weeks of the second user, 5 and 6, meet those
    // of v in week 5, so that user is kept until the restriction below.
    v.Fusionner(u, false);
    EXPECT_EQ(v.Site(3)->NombreUtilisateurs(), 2);
    Semaines reunion;
    v.Restreindre(Semaines::Intervalle(1, 2), reunion);
    EXPECT_EQ(v.Site(3)->NombreUtilisateurs(), 1) << "a user left with no week goes";

    std::unique_ptr<TUsedSites> calcules;
    EXPECT_TRUE(InstanceSites().CalculerSitesDuCours(calcules, Semaines::Tout(), true, false));
    // The caller receives the variant with users even though no site was found.
    EXPECT_NE(dynamic_cast<TUsedSitesAvecUtilisateurs*>(calcules.get()), nullptr);
    EXPECT_EQ(calcules->NombreSites(), 0);
}
