// The tables on the real road: the data client logs in to the loopback data
// server in process, loads its base into the model, and the model's changes
// travel as requests, come back as pushed orders and land in the tables;
// in exclusive mode granted by the server nothing is sent. A second client,
// in a process of its own, sees the changes of the first.
#include "localisation/Traduction.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCalendrier.h"
#include "model/tables/SupCivilite.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupJourFerie.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLieu.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupMemoCours.h"
#include "model/tables/SupModule.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPays.h"
#include "model/tables/SupPonderation.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupRelationMatieres.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupSite.h"
#include "model/placement/SupSites.h"
#include "model/tables/SupSousFamille.h"
#include "model/tables/SupStatut.h"
#include "model/tables/SupTrajetSite.h"
#include "model/tables/SupTypologieCours.h"
#include "runtime/Octets.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/CodesTraitement.h"
#include "dataclient/NetXi.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "messaging/BaseUtilisateurs.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"
#include "ModeleLoopback.h"
#include "tools/loopback/Server.h"

#include "../dataclient/Support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qzmodele::graineDuTest;

struct GraineDuTest {
    static loopback::Seed graine() { return graineDuTest(); }
};
struct GraineDemo {
    static loopback::Seed graine() { return qzmodele::graineDemo(); }
};
// The test's seed with two resources (560, 1120) and an unavailability of
// the first.
struct GraineIndisponibilites {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=teacher code=DUR name=DURAND\n"
                                          "resource kind=teacher code=MAR name=MARTIN\n"
                                          "unavailability resource=560 first=50 last=59 weeks=1-10\n");
    }
};

using TablesLoopback = qzmodele::ModeleLoopbackSur<GraineDuTest>;
using TablesLoopbackDemo = qzmodele::ModeleLoopbackSur<GraineDemo>;
using TablesLoopbackIndisponibilites = qzmodele::ModeleLoopbackSur<GraineIndisponibilites>;

} // namespace

TEST_F(TablesLoopback, ChangesTravelThroughTheServerAndExclusiveModeSendsNothing)
{
    // The sample's places came with the base.
    ASSERT_EQ(TableLieu().Nombre(), 2u);
    ASSERT_TRUE(SelectionnerLieu(72));
    EXPECT_EQ(NomLieuCourant(), "Nantes");

    // A creation: the request, the order back before the answer, the answer's
    // identifier selected (after the four default civilities).
    ASSERT_TRUE(qztest::attendreQue([] { return TableCivilite().Nombre() == 4; }));
    server->clearRequestLog();
    ASSERT_TRUE(CreerCivilite("Dr"));
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 30);
    EXPECT_EQ(LireChaineCourte(&static_cast<TypeCivilite*>(TableCivilite().Travail())->Titre, 5), "Dr");
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].code, CM_CREER_CIVILITE);
    EXPECT_EQ(server->requestLog()[0].size, 6u);
    ASSERT_NE(server->store().find(0, 30), nullptr);

    ASSERT_TRUE(CreerLieu("Lyon"));
    EXPECT_EQ(TableLieu().IdentifiantCourant(), 108);
    EXPECT_EQ(TableLieu().Nombre(), 3u);
    EXPECT_FALSE(CreerLieu("LYON")) << "the server refuses the name taken";
    EXPECT_EQ(TableLieu().Nombre(), 3u);

    // Exclusive mode granted by the server: the model changes its own table
    // and sends nothing.
    ASSERT_TRUE(server->grantExclusiveMode(client->IdentConnexion()));
    ASSERT_TRUE(qztest::attendreQue([this] { return !client->HorsModeExclusif(); }));
    server->clearRequestLog();
    ASSERT_TRUE(CreerCivilite("Pr"));
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 0) << "a local record";
    EXPECT_EQ(TableCivilite().Nombre(), 6u);
    EXPECT_TRUE(server->requestLog().empty()) << "nothing sent";
    EXPECT_EQ(server->store().records(0).size(), 5u);
}

// Records made in exclusive mode keep identifier 0 until their base is
// written for the server; when the mode is taken back without that writing,
// 0 still names none of them: a place pushed without a country gets none
// (not the country made locally), and no request names the local place by
// identifier 0: its change and deletion fail here, nothing is sent, the
// record stays.
TEST_F(TablesLoopback, IdentifierZeroNamesNoRecordAfterExclusiveMode)
{
    ASSERT_TRUE(server->grantExclusiveMode(client->IdentConnexion()));
    ASSERT_TRUE(qztest::attendreQue([this] { return !client->HorsModeExclusif(); }));
    ASSERT_TRUE(CreerPays("Suisse", "Suisse", "CHE"));
    ASSERT_EQ(TablePays().IdentifiantCourant(), 0);
    ASSERT_TRUE(CreerLieu("Lyon"));
    ASSERT_EQ(TableLieu().IdentifiantCourant(), 0);
    const uint32_t lyon = TableLieu().NumeroCourant();
    ASSERT_TRUE(server->releaseExclusiveMode(client->IdentConnexion()));
    ASSERT_TRUE(qztest::attendreQue([this] { return client->HorsModeExclusif(); }));

    EXPECT_EQ(TablePays().NumeroDeIdentifiant(0), 0u);
    EXPECT_EQ(qzmodele::Numero(TableLieu(), 0), 0u);
    EXPECT_FALSE(SelectionnerLieu(0));

    std::vector<uint8_t> nice(TailleReseauLieu, 0);
    EcrireChaineCourte("Nice", nice.data(), 30);
    server->pushOrders({loopback::modificationOrder(0, SlotLieu, 5 * TailleReseauLieu, nice)});
    ASSERT_TRUE(qztest::attendreQue([] { return qzmodele::Numero(TableLieu(), 5 * TailleReseauLieu) != 0; }));
    EmpilerLieu();
    ASSERT_TRUE(SelectionnerLieu(5 * TailleReseauLieu));
    EXPECT_EQ(NomLieuCourant(), "Nice");
    EXPECT_EQ(LieuCourant().Pays, 0u) << "no country, not the one made locally";
    DepilerLieu();

    server->clearRequestLog();
    EmpilerLieu();
    ASSERT_TRUE(TableLieu().AllerA(lyon));
    uint8_t nom[31];
    EcrireChaineCourte("Lyon 2", nom, 30);
    EXPECT_FALSE(TableLieu().Modifier(CM_MODIFIER_LIBELLE_LIEU, nom, [](void*) { return true; }));
    ASSERT_TRUE(TableLieu().AllerA(lyon));
    EXPECT_FALSE(TableLieu().SupprimerCourant(CM_SUPPRIMER_LIEU));
    DepilerLieu();
    EXPECT_TRUE(server->requestLog().empty()) << "nothing sent";
    EXPECT_EQ(NomLieu(lyon), "Lyon") << "the record stays";
}

TEST_F(TablesLoopback, EachLoadAsksTheDefaultsOnceAndTheServerCreatesThemOnce)
{
    const auto demandes = [this](uint32_t code) {
        return std::count_if(server->requestLog().begin(), server->requestLog().end(),
                             [code](const loopback::LoggedRequest& r) { return r.code == code; });
    };
    // The server's base has no civility, one weighting and "Aucun": the
    // requests of the first load create the four civilities and the four
    // other built-in course types; weightings come only to an empty table.
    struct Table {
        uint32_t code;
        int slot;
        uint32_t nombre;
    };
    const Table tables[] = {
        {CM_CREER_CIVILITES_PAR_DEFAUT, SlotCivilite, 4},
        {CM_CREER_PONDERATIONS_PAR_DEFAUT, SlotPonderation, 1},
        {CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT, SlotTypologieCours, 5},
    };
    const auto verifier = [&](int chargements) {
        for (const Table& t : tables) {
            SCOPED_TRACE(t.slot);
            EXPECT_EQ(demandes(t.code), chargements) << "once per load";
            EXPECT_EQ(server->store().records(t.slot).size(), t.nombre);
            EXPECT_TRUE(qztest::attendreQue([&] { return TableDuSlot(t.slot)->Nombre() == t.nombre; }))
                << TableDuSlot(t.slot)->Nombre();
        }
        for (const auto& r : server->requestLog()) {
            if ((r.code & 0xFFFF) == 0) {
                EXPECT_EQ(r.size, 0u) << std::hex << r.code;
            }
        }
    };
    verifier(1);
    EXPECT_EQ(demandes(CM_CREER_LIEUX_PAR_DEFAUT), 1) << "a table without defaults asks too";
    EXPECT_EQ(server->store().records(SlotLieu).size(), 2u) << "and gets nothing";
    ASSERT_TRUE(SelectionnerCivilite(24));
    EXPECT_EQ(LireChaineCourte(&static_cast<TypeCivilite*>(TableCivilite().Travail())->Titre, 5), "Mme");
    ASSERT_TRUE(ChercherTypologieNommeeCours());
    EXPECT_EQ(TypologieCoursCourant().Genre, 1);
    EXPECT_EQ(TypologieCoursCourant().Duree, 2) << "one hour of the served grid";
    EXPECT_EQ(TypologieCoursCourant().Couleur, static_cast<int32_t>(CouleurTypologieCoursDefaut));

    // Loaded again: asked again, nothing more created.
    recharger();
    verifier(2);
}

// Each of the four tables: the model's change travels as a request, the
// server's store takes it, and the order it pushes back lands in the model's
// table; a change the server refuses leaves both as they were.
TEST_F(TablesLoopback, CourseTypeCreatedThroughTheServer)
{
    ASSERT_EQ(TableTypologieCours().Nombre(), 5u) << "the seed's Aucun and the other four built-in types";
    server->clearRequestLog();
    ASSERT_TRUE(CreerTypologieCours("Atelier", 2));
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].code, CM_CREER_TYPOLOGIE_COURS);
    EXPECT_EQ(server->requestLog()[0].size, 32u);
    const int32_t id = TableTypologieCours().IdentifiantCourant();
    ASSERT_NE(server->store().find(SlotTypologieCours, id), nullptr);
    const TypeTypologieCours& t = TypologieCoursCourant();
    EXPECT_EQ(t.Nom.Texte(), "Atelier");
    EXPECT_EQ(t.Genre, 2);
    EXPECT_EQ(t.Couleur, CouleurTypologieCoursDefaut);
    EXPECT_EQ(t.Duree, 3) << "the duration of Aucun";
    EXPECT_EQ(TableTypologieCours().Nombre(), 6u);

    EXPECT_FALSE(CreerTypologieCours("ATELIER", 1)) << "the server refuses the name taken";
    EXPECT_EQ(TableTypologieCours().Nombre(), 6u);
    EXPECT_EQ(server->store().records(SlotTypologieCours).size(), 6u);
}

TEST_F(TablesLoopback, WeightingCreatedThroughTheServer)
{
    ASSERT_EQ(TablePonderation().Nombre(), 1u);
    ASSERT_TRUE(CreerPonderation(45000));
    const int32_t id = TablePonderation().IdentifiantCourant();
    EXPECT_EQ(id, 8);
    EXPECT_EQ(PonderationCourant().Valeur, 45000u);
    const auto* r = server->store().find(SlotPonderation, id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(LireU32(r->data()), 45000u);

    EXPECT_FALSE(CreerPonderation(36000)) << "the server refuses a value held";
    EXPECT_EQ(TablePonderation().Nombre(), 2u);
}

TEST_F(TablesLoopback, StatusCreatedAndMadeDefaultThroughTheServer)
{
    ASSERT_TRUE(ChercherStatutParDefaut());
    EXPECT_EQ(NomStatutCourant(), "PEG");
    ASSERT_TRUE(CreerStatut("PLP", 145800, 82800, 18000));
    const int32_t id = TableStatut().IdentifiantCourant();
    ASSERT_NE(id, 0);
    EXPECT_EQ(StatutCourant().QuotiteHebdomadaire, QuotiteHebdomadaireStatutDefaut);
    EXPECT_EQ(StatutCourant().Semaines, SemainesStatutDefaut());
    EXPECT_EQ(StatutCourant().Defaut, 0);

    server->clearRequestLog();
    ASSERT_TRUE(ModifierDefautStatutCourant(1));
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].code, CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR);
    EXPECT_EQ(server->requestLog()[0].value, static_cast<uint32_t>(id));
    ASSERT_TRUE(SelectionnerStatut(id));
    EXPECT_EQ(StatutCourant().Defaut, 1) << "the pushed order came back";
    const auto* r = server->store().find(SlotStatut, id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[48], 1);
    EXPECT_EQ(LireChaineCourte(static_cast<const void*>(r->data()), 30), "PLP");
    EXPECT_EQ(LireI32(r->data() + 32), 145800);
}

TEST_F(TablesLoopback, HolidaysBroughtInsideTheYearByTheServer)
{
    ASSERT_EQ(TableJourFerie().Nombre(), 3u);
    const TDateTime premiere = EncodeDate(2026, 9, 7), derniere = EncodeDate(2026, 12, 29);
    EXPECT_TRUE(EstJourFerie(EncodeDate(2026, 12, 31)));
    server->clearRequestLog();
    ASSERT_TRUE(SupprimerJoursFeriesHorsDates(premiere, derniere));
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].code, CM_SUPPRIMER_JOURS_FERIES_HORS_DATES);
    EXPECT_EQ(server->requestLog()[0].size, 16u);

    EXPECT_EQ(TableJourFerie().Nombre(), 1u);
    EXPECT_EQ(server->store().records(SlotJourFerie).size(), 1u);
    ASSERT_TRUE(SelectionnerJourFerie(32));
    EXPECT_EQ(JourFerieCourant().Debut, EncodeDate(2026, 12, 25));
    EXPECT_EQ(JourFerieCourant().Fin, derniere);
    EXPECT_TRUE(EstJourFerie(derniere));
    EXPECT_FALSE(EstJourFerie(derniere + 1));
    EXPECT_FALSE(EstJourFerie(EncodeDate(2027, 7, 14)));
}

// The sample of scripts/run loads whole into the model, and a change made
// through the data client stays in the server's store, which is the base
// the next client loads during the run.
TEST_F(TablesLoopbackDemo, SampleLoadsAndKeepsTheChangesOfTheRun)
{
    EXPECT_EQ(TableCivilite().Nombre(), 4u);
    EXPECT_EQ(TableLieu().Nombre(), 2u);
    EXPECT_EQ(TableJourFerie().Nombre(), 10u);
    EXPECT_EQ(TablePonderation().Nombre(), 13u);
    EXPECT_EQ(TableTypologieCours().Nombre(), 6u);
    EXPECT_EQ(TableStatut().Nombre(), 7u);
    EXPECT_EQ(TableSite().Nombre(), 2u);
    EXPECT_EQ(TableTrajet().Nombre(), 2u);
    EXPECT_EQ(InstanceSites().SiteParDefaut(0), 1u);
    EXPECT_GE(TableMatiere().Nombre(), 100u);
    EXPECT_EQ(MatiereVide(), 1u);
    EXPECT_EQ(TableRelationMatieres().Nombre(), TableMatiere().Nombre() - 2 + 2 * 23)
        << "each subject with itself but two, and the links both ways";
    EXPECT_EQ(TableCursus().Nombre(), 20u);
    EXPECT_EQ(TableModule().Nombre(), 26u);
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 62u) << "every relation names a curriculum and a module held";
    ASSERT_TRUE(ChercherStatutParDefaut());
    EXPECT_EQ(NomStatutCourant(), "PEG");
    EXPECT_EQ(T2DuStatutPourT1(42000), 20525);
    EXPECT_TRUE(EstJourFerie(EncodeDate(2026, 12, 25)));
    EXPECT_TRUE(EstJourFerie(EncodeDate(2027, 5, 7)));
    EXPECT_FALSE(EstJourFerie(EncodeDate(2027, 5, 10)));
    ASSERT_TRUE(ChercherTypologieAucun());
    EXPECT_EQ(TypologieCoursCourant().Duree, 2);

    ASSERT_TRUE(CreerTypologieCours("Atelier", 2));
    const int32_t id = TableTypologieCours().IdentifiantCourant();
    const auto* r = server->store().find(SlotTypologieCours, id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(LireChaineCourte(static_cast<const void*>(r->data()), 13), "Atelier");
    const std::vector<uint8_t> image = server->store().image(SlotTypologieCours);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(id) + TailleReseauTypologieCours);
    EXPECT_TRUE(std::equal(r->begin(), r->end(), image.begin() + id)) << "in the next base stream";
    EXPECT_TRUE(qztest::attendreQue([] { return TableRessource().Nombre() == 22u + 6u; }))
        << "the sample's resources (the four groups of Seconde A and the room group among them) and the six "
           "placeholders: "
        << TableRessource().Nombre();
    uint32_t gymnase = 0;
    ParcourirRessourcesDuGenre(GenreSalle, [&] {
        if (RessourceCourant().Code.Texte() == "GYM")
            gymnase = static_cast<uint32_t>(RessourceCourant().ValeurC);
        return false;
    });
    EXPECT_EQ(InstanceSites().NumeroDuSite(gymnase), 2u) << "the room's site, resolved from its number";
}

// Resources on the real road: the server gives the placeholders on the first
// load; a teacher, a room and a diploma created through the model come back
// as pushed orders with their references resolved; the server refuses a
// second identical teacher.
TEST_F(TablesLoopback, ResourcesCreatedThroughTheServer)
{
    ASSERT_TRUE(qztest::attendreQue([] { return TableRessource().Nombre() == 6u; }));
    for (uint8_t g = GenreProfesseur; g <= GenreSalle; ++g)
        EXPECT_NE(RessourceVideDuGenre(g), 0u) << int(g);
    BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;

    server->clearRequestLog();
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "DUR", "DURAND", "Claire", 0, 1, 0));
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].code, CM_CREER_RESSOURCE);
    EXPECT_EQ(server->requestLog()[0].size, 92u);
    const int32_t professeur = TableRessource().IdentifiantCourant();
    EXPECT_EQ(professeur, 7 * TailleReseauRessource);
    EXPECT_EQ(RessourceCourant().Prenom.Texte(), "Claire");
    EXPECT_EQ(RessourceCourant().MotDePasse.Texte(), "DURAND");
    ASSERT_TRUE(ChercherStatutParDefaut());
    EXPECT_EQ(static_cast<uint32_t>(RessourceCourant().ReferenceB), TableStatut().NumeroCourant())
        << "the default status, resolved from its identifier";

    ASSERT_TRUE(CreerRessource(GenreSalle, "S101", "Salle 101", "", 0, 1, 30));
    EXPECT_EQ(RessourceCourant().EffectifSaisi, 30);
    EXPECT_EQ(RessourceCourant().ReferenceA, 1) << "one room";
    ASSERT_TRUE(CreerRessource(GenreDiplome, "TS1", "Terminale S1", "", 0, 1, 32));
    EXPECT_EQ(RessourceCourant().ReferenceA, 1) << "the default calendar";
    EXPECT_EQ(RessourceCourant().ValeurC, 1) << "links by students";
    EXPECT_EQ(TableRessource().Nombre(), 9u);
    EXPECT_EQ(server->store().records(SlotRessource).size(), 9u);

    EXPECT_FALSE(CreerRessource(GenreProfesseur, "dur", "Durand", "CLAIRE", 0, 1, 0))
        << "the server refuses the same teacher";
    EXPECT_EQ(TableRessource().Nombre(), 9u);
    const auto* r = server->store().find(SlotRessource, professeur);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(LireChaineCourte(static_cast<const void*>(r->data() + 259), 30), "Claire");
}

namespace {

// The current record of a table as it travels.
using qzmodele::reseauCourant;

std::vector<std::uint8_t> joursFerie(double debut, double fin)
{
    std::vector<std::uint8_t> d(16);
    PoserR64(d.data(), debut);
    PoserR64(d.data() + 8, fin);
    return d;
}

// A holiday the way a client adds one (the unit itself sends no creation):
// the two dates, answered with the new holiday's identifier.
int32_t AjouterJourFerie(double debut, double fin)
{
    TGardeTraitementModele garde(CM_AJOUTER_UN_JOUR_FERIE);
    std::vector<std::uint8_t> reponse;
    if (!ServicesModele().EnvoyerRequeteAuServeur(CM_AJOUTER_UN_JOUR_FERIE, 0, joursFerie(debut, fin), &reponse, 4,
                                                  false) ||
        reponse.size() != 4)
        return 0;
    return LireI32(reponse.data());
}

// The records of a table as (identifier, network record), by identifier.
using EnregistrementsReseau = std::vector<std::pair<int32_t, std::string>>;

EnregistrementsReseau enregistrementsIci(TTableModele& t)
{
    EnregistrementsReseau r;
    t.Parcourir(1, 0, nullptr, [&] {
        r.emplace_back(t.IdentifiantCourant(), reseauCourant(t));
        return false;
    });
    std::sort(r.begin(), r.end());
    return r;
}

EnregistrementsReseau enregistrementsLa(const std::vector<qztest::EnregistrementSonde>& liste)
{
    EnregistrementsReseau r;
    for (const qztest::EnregistrementSonde& e : liste)
        r.emplace_back(e.identifiant, e.reseau);
    std::sort(r.begin(), r.end());
    return r;
}

std::string texte(const EnregistrementsReseau& r)
{
    std::string s;
    for (const auto& [id, reseau] : r)
        s += "\n  " + std::to_string(id) + " " + reseau;
    return s.empty() ? " (none)" : s;
}

// Until the other client's table holds the records of this client's, with
// the same identifiers and network records.
testing::AssertionResult memeTableLa(qztest::SondeDonnees& autre, const char* nom, TTableModele& t)
{
    const EnregistrementsReseau ici = enregistrementsIci(t);
    EnregistrementsReseau la;
    if (autre.attendreTable(nom, [&](const std::vector<qztest::EnregistrementSonde>& liste) {
            la = enregistrementsLa(liste);
            return la == ici;
        }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << nom << " here:" << texte(ici) << "\nthere:" << texte(la) << "\n"
                                       << autre.journal();
}

} // namespace

TEST_F(TablesLoopback, AnotherClientSeesEachChangeAndNothingOfARefusedOne)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();

    struct Cas {
        const char* table;
        TTableModele& (*unite)();
        std::function<int32_t()> creer; // the new record's identifier, 0 when refused
        std::string nom;                // as the other client lists it
        uint32_t suppression;
    };
    const Cas cas[] = {
        {".CIV", TableCivilite, [] { return CreerCivilite("Pr") ? TableCivilite().IdentifiantCourant() : 0; }, "Pr",
         CM_SUPPRIMER_CIVILITE},
        {".JRF", TableJourFerie, [] { return AjouterJourFerie(46300, 46302); }, "", CM_SUPPRIMER_JOUR_FERIE},
        {".TYP", TableTypologieCours,
         [] { return CreerTypologieCours("Amphi", 1) ? TableTypologieCours().IdentifiantCourant() : 0; }, "Amphi",
         CM_SUPPRIMER_TYPOLOGIE_COURS},
        {".FMR", TableFamille,
         [] { return CreerFamille(GenreFamilleSalle, "Ateliers") ? TableFamille().IdentifiantCourant() : 0; },
         "Ateliers", CM_SUPPRIMER_FAMILLE},
        {".SFM", TableSousFamille,
         [] {
             return CreerFamille(GenreFamilleMatiere, "Options") &&
                            CreerSousFamille("Langues", TableFamille().NumeroCourant())
                        ? TableSousFamille().IdentifiantCourant()
                        : 0;
         },
         "Langues", CM_SUPPRIMER_SOUS_FAMILLE},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.table);
        const auto avant = autre.lister(c.table);
        ASSERT_TRUE(avant) << autre.journal();

        // Created here: the other client holds the same record under the
        // identifier the server gave.
        const int32_t id = c.creer();
        ASSERT_GT(id, 0);
        ASSERT_TRUE(c.unite().SelectionnerSurIndex(id));
        const std::string ici = reseauCourant(c.unite());
        const auto la = autre.attendreIdentifiant(c.table, id);
        ASSERT_TRUE(la) << autre.journal();
        EXPECT_EQ(la->nom, c.nom);
        EXPECT_EQ(la->reseau, ici);

        // Deleted here: gone there, the table as it was.
        ASSERT_TRUE(c.unite().SelectionnerSurIndex(id));
        ASSERT_TRUE(c.unite().SupprimerCourant(c.suppression));
        EXPECT_TRUE(autre.attendreAbsenceIdentifiant(c.table, id)) << autre.journal();
        const auto apres = autre.lister(c.table);
        ASSERT_TRUE(apres);
        EXPECT_EQ(apres->size(), avant->size());
    }

    // Changes the model refuses send nothing, and the other client's table
    // stays as it was: a course type without a name, and the name under
    // which "Cours" is shown once the table holds two types.
    struct Textes {
        TypeTraducteurCle avant = DefinirTraducteurCle([](std::string_view cle) {
            return cle == "SupAffTypologieCoursParDefaut" ? std::string("Magistral") : std::string();
        });
        ~Textes() { DefinirTraducteurCle(avant); }
    } textes;
    ASSERT_TRUE(CreerTypologieCours("Amphi", 1));
    ASSERT_TRUE(CreerTypologieCours("Atelier", 1));
    ASSERT_TRUE(autre.attendreEnregistrement(".TYP", "Atelier")) << autre.journal();
    const auto typesAvant = autre.lister(".TYP");
    ASSERT_TRUE(typesAvant);
    server->clearRequestLog();
    EXPECT_FALSE(CreerTypologieCours("", 1));
    EXPECT_FALSE(CreerTypologieCours("MAGISTRAL", 2));
    EXPECT_TRUE(server->requestLog().empty());
    // A change sent after them arrives after anything they could have sent.
    ASSERT_TRUE(CreerCivilite("Dr"));
    ASSERT_TRUE(autre.attendreEnregistrement(".CIV", "Dr")) << autre.journal();
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].code, CM_CREER_CIVILITE);
    const auto typesApres = autre.lister(".TYP");
    ASSERT_TRUE(typesApres);
    ASSERT_EQ(typesApres->size(), typesAvant->size());
    for (std::size_t i = 0; i < typesAvant->size(); ++i)
        EXPECT_EQ((*typesApres)[i].reseau, (*typesAvant)[i].reseau);

    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}

// A site created through the model reaches a second data client with the
// travels the server makes for it; the site options go to the server and
// change when it sends them back.
TEST_F(TablesLoopback, ASiteAndItsTravelsReachASecondClient)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    const std::size_t ordresAvant = autre.ordresAppliques();

    ASSERT_TRUE(CreerSite("Gymnase", 5));
    EXPECT_EQ(NomSiteCourant(), "Gymnase");
    const int32_t gymnase = TableSite().IdentifiantCourant();
    ASSERT_TRUE(CreerSite("Annexe", 6));
    EXPECT_EQ(NomSiteCourant(), "Annexe") << "the answer's identifier is current";
    const int32_t annexe = TableSite().IdentifiantCourant();
    EXPECT_EQ(TableSite().Nombre(), 2u);
    EXPECT_EQ(TableTrajet().Nombre(), 2u) << "the server's travels came back as orders";
    EXPECT_EQ(DerniersIdentifiants[15], 2u);
    EXPECT_EQ(DerniersIdentifiants[16], 2u);

    // The other client holds both sites and the two travels between them,
    // as this one does.
    const auto la = autre.attendreIdentifiant(".SIT", annexe);
    ASSERT_TRUE(la) << autre.journal();
    EXPECT_EQ(la->nom, "Annexe");
    const auto gymnaseLa = autre.attendreIdentifiant(".SIT", gymnase);
    ASSERT_TRUE(gymnaseLa) << autre.journal();
    EXPECT_EQ(gymnaseLa->nom, "Gymnase");
    EXPECT_TRUE(memeTableLa(autre, ".SIT", TableSite()));
    EXPECT_TRUE(memeTableLa(autre, ".TSI", TableTrajet()));
    const auto trajets = autre.lister(".TSI");
    ASSERT_TRUE(trajets) << autre.journal();
    EXPECT_EQ(trajets->size(), 2u);
    EXPECT_EQ(autre.ordresAppliques() - ordresAvant, 4u) << "two sites, two travels";
    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();

    // The server sends the option back to every client; the shell hands it
    // to the model by family.
    client->ExecuterRequete = [](TOlClientServeur&, std::int32_t, std::uint32_t code, std::uint32_t valeur,
                                 const std::uint8_t* donnees, std::uint32_t longueur) {
        TraiterRequeteServeurReglages(code, static_cast<int32_t>(valeur), donnees, longueur);
    };
    TSites& sites = InstanceSites();
    const int32_t position = sites.PositionPause(1) + 5;
    server->clearRequestLog();
    ASSERT_TRUE(sites.ModifierPositionPause(1, position, false));
    ASSERT_TRUE(qztest::attendreQue([&] { return sites.PositionPause(1) == position; }));
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].code, CM_MODIFIER_POSITIONPAUSESITE1);
    EXPECT_FALSE(sites.ModifierPositionPause(1, position, false)) << "unchanged now";
    EXPECT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(LireI32(server->store().siteOptions.data() + 8), position) << "kept for the next base stream";
}

// The sample's courses and memos load with their references; memos made,
// changed and deleted through the data client come back as pushed orders.
TEST_F(TablesLoopbackDemo, CoursesAndMemosOfTheSample)
{
    EXPECT_EQ(TableCours().Nombre(), 28u);
    EXPECT_EQ(TableMemos().Nombre(), 4u);
    EXPECT_EQ(DernierNumeroMemo(), 4u);
    // The fourth course is a physics TP of two hours on Monday at 15:00 in the LV1
    // grouping, with memo 1.
    ASSERT_TRUE(SelectionnerCours(4 * TailleReseauCours));
    const TypeCours c = CoursCourant();
    std::string type;
    NomTypologieCours(static_cast<uint32_t>(c.TypologieCours), type);
    EXPECT_EQ(type, "TP");
    EXPECT_EQ(IdentifiantMatiere(c.Matiere), 5472) << "physics";
    EXPECT_EQ(c.Place, 14);
    EXPECT_EQ(c.Duree, 4);
    EXPECT_EQ(c.RegroupementCours, 1);
    EXPECT_EQ(c.EtatPlacement, 1);
    EXPECT_EQ(c.Ponderation, static_cast<int32_t>(PonderationUnite()));
    EXPECT_EQ(TexteMemo(static_cast<uint32_t>(c.Memo)), "Apporter les blouses");
    EXPECT_EQ(NumeroDuSite(c.Site), 0);
    // The sixth course is given at the gymnasium.
    ASSERT_TRUE(SelectionnerCours(6 * TailleReseauCours));
    EXPECT_EQ(NomSite(static_cast<uint32_t>(CoursCourant().Site)), "Gymnase");
    // Unplaced courses stand at the grid's places per week.
    ASSERT_TRUE(SelectionnerCours(21 * TailleReseauCours));
    EXPECT_EQ(CoursCourant().Place, 100);
    EXPECT_EQ(CoursCourant().EtatPlacement, 3);

    server->clearRequestLog();
    ASSERT_TRUE(CreerMemo("Pr\xE9" "voir les calculatrices"));
    ASSERT_TRUE(qztest::attendreQue([] { return TableMemos().Nombre() == 5u; }));
    ASSERT_TRUE(SelectionnerMemo(5)) << "the next number";
    EXPECT_EQ(LireChaineCourte(&MemosCourant().TexteMemo, 255), "Pr\xE9" "voir les calculatrices");
    const int32_t id = TableMemos().IdentifiantCourant();
    EXPECT_EQ(id, 5 * TailleReseauMemo);
    EXPECT_EQ(DernierNumeroMemo(), 5u);

    ASSERT_TRUE(ModifierMemo("Calculatrices"));
    ASSERT_TRUE(qztest::attendreQue([] { return TexteMemo(5) == "Calculatrices"; }));
    ASSERT_TRUE(SelectionnerMemo(5));
    ASSERT_TRUE(SupprimerMemo());
    ASSERT_TRUE(qztest::attendreQue([] { return TableMemos().Nombre() == 4u; }));
    EXPECT_EQ(server->store().records(SlotMemo).size(), 4u);
    ASSERT_EQ(server->requestLog().size(), 3u);
    EXPECT_EQ(server->requestLog()[0].code, CM_CREER_MEMO);
    EXPECT_EQ(server->requestLog()[1].code, CM_MODIFIER_MEMO);
    EXPECT_EQ(server->requestLog()[1].value, static_cast<uint32_t>(id));
    EXPECT_EQ(server->requestLog()[2].code, CM_SUPPRIMER_MEMO);
    EXPECT_EQ(server->requestLog()[2].value, 5u);
    EXPECT_FALSE(SelectionnerMemo(5));
    server->clearRequestLog();
    EXPECT_TRUE(SelectionnerMemo(4));
    ASSERT_TRUE(SupprimerMemo());
    ASSERT_TRUE(qztest::attendreQue([] { return TableMemos().Nombre() == 3u; }));
    EXPECT_FALSE(SupprimerMemoParNumeroArticle(4)) << "gone";
}

TEST_F(TablesLoopback, FamiliesAndTheirHeadingsTravelAndAreDeletedTogether)
{
    server->clearRequestLog();
    ASSERT_TRUE(CreerFamille(GenreFamilleMatiere, "Options"));
    EXPECT_EQ(TableFamille().IdentifiantCourant(), 15);
    const uint32_t options = TableFamille().NumeroCourant();
    EXPECT_FALSE(CreerFamille(GenreFamilleMatiere, "OPTIONS")) << "the server refuses the label of the kind";
    ASSERT_TRUE(CreerFamille(GenreFamilleSalle, "Options"));
    ASSERT_TRUE(CreerSousFamille("Langues", options));
    EXPECT_EQ(TableSousFamille().IdentifiantCourant(), 20);
    EXPECT_EQ(NombreSousFamilles(options), 1);
    ASSERT_TRUE(TableFamille().AllerA(options));
    EXPECT_TRUE(ModifierNomFamille("Choix"));
    EXPECT_EQ(NomFamille(options), "Choix") << "the change came back as an order";

    // A number given twice and one of no family: one identifier is sent.
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    for (uint32_t n : {options, 99u, options})
        EnsembleAjouterEnFin(n, e);
    SupprimerTableauFamilles(e);
    EXPECT_EQ(e.Nombre, 0);
    EnsembleVider(e);
    EXPECT_EQ(TableFamille().Nombre(), 1u);
    EXPECT_EQ(TableSousFamille().Nombre(), 0u) << "the heading went with its family";
    ASSERT_FALSE(server->requestLog().empty());
    EXPECT_EQ(server->requestLog().back().code, CM_SUPPRIMER_TABLEAU_FAMILLES);
    EXPECT_EQ(server->requestLog().back().size, 8u);
    EXPECT_TRUE(server->store().records(SlotSousFamille).empty());
}

TEST_F(TablesLoopback, ASubjectCreatedComesBackWithItsRelationAndGoesWithIt)
{
    // The rights of the connected user: ABC is in the administration group
    // of profile 1.
    BaseUtilisateurs().CodeUtilisateurConnecte = "ABC";
    DefinirProfilServeurCourant(1);
    struct Profil {
        ~Profil() { DefinirProfilServeurCourant(0); }
    } profil;
    ASSERT_TRUE(DroitCreerMatiere());
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    // The load asked the server for the default subjects: the empty one.
    ASSERT_EQ(TableMatiere().Nombre(), 1u);
    EXPECT_EQ(MatiereVide(), 1u);
    EXPECT_EQ(TableRelationMatieres().Nombre(), 0u);
    server->clearRequestLog();
    ASSERT_TRUE(CreerMatiere("MATHS", "Math\xE9matiques", false));
    EXPECT_EQ(TableMatiere().IdentifiantCourant(), 456);
    const uint32_t maths = TableMatiere().NumeroCourant();
    const std::string mathsIci = reseauCourant(TableMatiere());
    EXPECT_EQ(MatiereCourant().Numero, 2u);
    EXPECT_EQ(MatiereCourant().Marque, 1);
    EXPECT_TRUE(MatieresEnRelation(maths, maths)) << "the server relates the new subject to itself";
    ASSERT_EQ(server->requestLog().size(), 1u);
    EXPECT_EQ(server->requestLog()[0].size, 49u);

    // The other client holds the subject and its relation to itself.
    const auto mathsLa = autre.attendreIdentifiant(".MAT", 456);
    ASSERT_TRUE(mathsLa) << autre.journal();
    EXPECT_EQ(mathsLa->reseau, mathsIci);
    EXPECT_TRUE(memeTableLa(autre, ".MAT", TableMatiere()));
    EXPECT_TRUE(memeTableLa(autre, ".RLM", TableRelationMatieres()));
    const auto relationsLa = autre.lister(".RLM");
    ASSERT_TRUE(relationsLa) << autre.journal();
    ASSERT_EQ(relationsLa->size(), 1u);
    EXPECT_EQ((*relationsLa)[0].reseau, "C8010000C8010000") << "456 with itself";

    ASSERT_TRUE(CreerMatiere("ANG", "Anglais", false));
    const uint32_t anglais = TableMatiere().NumeroCourant();
    const int32_t idAnglais = TableMatiere().IdentifiantCourant();
    ASSERT_TRUE(CreerRelationMatieres(maths, anglais));
    EXPECT_TRUE(MatieresEnRelation(anglais, maths)) << "both directions came back";
    EXPECT_EQ(TableRelationMatieres().Nombre(), 4u);
    EXPECT_FALSE(CreerMatiere("maths", "MATH\xC9MATIQUES", false)) << "refused by the server";

    // Both directions of the relation reach the other client.
    const std::vector<std::uint8_t> paire = {0xC8, 0x01, 0, 0};
    std::vector<std::uint8_t> ang(4);
    PoserI32(ang.data(), idAnglais);
    const std::string aVersB = qztest::hexaMajuscules(paire) + qztest::hexaMajuscules(ang);
    const std::string bVersA = qztest::hexaMajuscules(ang) + qztest::hexaMajuscules(paire);
    EXPECT_TRUE(autre.attendreTable(".RLM", [&](const std::vector<qztest::EnregistrementSonde>& liste) {
        const auto tient = [&](const std::string& r) {
            return std::any_of(liste.begin(), liste.end(),
                               [&](const qztest::EnregistrementSonde& e) { return e.reseau == r; });
        };
        return tient(aVersB) && tient(bVersA);
    })) << autre.journal();
    EXPECT_TRUE(memeTableLa(autre, ".MAT", TableMatiere()));
    EXPECT_TRUE(memeTableLa(autre, ".RLM", TableRelationMatieres()));

    ASSERT_TRUE(TableMatiere().AllerA(maths));
    ASSERT_TRUE(ModifierMHJMatiere(3));
    EXPECT_EQ(MatiereCourant().MHJ, 3);
    EXPECT_FALSE(MatieresEnRelation(maths, maths));
    EXPECT_TRUE(memeTableLa(autre, ".MAT", TableMatiere())) << "the maximum of hours travels";
    ASSERT_TRUE(TableMatiere().AllerA(maths));
    ASSERT_TRUE(SupprimerMatiere());
    EXPECT_EQ(TableMatiere().Nombre(), 2u);
    EXPECT_EQ(TableRelationMatieres().Nombre(), 1u) << "the relations of the subject went with it";
    EXPECT_TRUE(MatieresEnRelation(anglais, anglais));
    EXPECT_EQ(server->store().records(11).size(), 2u);

    // Gone from the other client too, with its relations.
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".MAT", 456)) << autre.journal();
    EXPECT_TRUE(memeTableLa(autre, ".MAT", TableMatiere()));
    EXPECT_TRUE(memeTableLa(autre, ".RLM", TableRelationMatieres()));

    ASSERT_TRUE(ChercherMatiereVide());
    EXPECT_FALSE(SupprimerMatiere()) << "the empty subject stays";
    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}

// A module put in a curriculum through the server comes back as pushed
// orders; a module in a curriculum is kept without a request; the server
// deletes a curriculum with its relations.
TEST_F(TablesLoopback, CurriculaAndModulesTravelThroughTheServer)
{
    // The rights on curricula of ABC's group on the planning served, as the
    // program's shell sets them after the login.
    BaseUtilisateurs().CodeUtilisateurConnecte = "ABC";
    DefinirProfilServeurCourant(1);
    struct Profil {
        ~Profil() { DefinirProfilServeurCourant(0); }
    } profil;
    ASSERT_TRUE(DroitCreerCursus());
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    server->clearRequestLog();
    ASSERT_TRUE(CreerCursus("CAP Cuisine", "CAP-CUI"));
    EXPECT_EQ(TableCursus().IdentifiantCourant(), 52);
    const uint32_t cursus = TableCursus().NumeroCourant();
    ASSERT_TRUE(CreerModule("Hygi\xE8ne alimentaire", "M-HYG"));
    EXPECT_EQ(NomModuleCourant(), "Hygi\xE8ne alimentaire");
    const uint32_t module = TableModule().NumeroCourant();
    ASSERT_TRUE(CreerRelationCursusModule(cursus, module));
    EXPECT_EQ(TableRelationCursusModule().IdentifiantCourant(), 8);
    EXPECT_EQ(RelationCursusModuleCourant().Cursus, cursus);
    EXPECT_EQ(RelationCursusModuleCourant().Module, module);
    EXPECT_FALSE(CreerRelationCursusModule(cursus, module)) << "the server refuses the pair held";
    ASSERT_EQ(server->requestLog().size(), 4u);
    EXPECT_EQ(server->requestLog()[2].code, CM_CREER_RELATIONCURSUSMODULE);
    EXPECT_EQ(server->requestLog()[2].size, 8u);

    // The other client has the curriculum, the module and their relation.
    EXPECT_TRUE(autre.attendreEnregistrement(".CUR", "CAP Cuisine")) << autre.journal();
    EXPECT_TRUE(autre.attendreEnregistrement(".MDL", "Hygi\xE8ne alimentaire")) << autre.journal();
    const auto relation = autre.attendreIdentifiant(".RCM", 8);
    ASSERT_TRUE(relation) << autre.journal();
    EXPECT_EQ(relation->reseau, "3400000034000000") << "the identifiers of the curriculum and the module";

    server->clearRequestLog();
    ASSERT_TRUE(TableModule().AllerA(module));
    EXPECT_FALSE(SupprimerModule());
    EXPECT_TRUE(server->requestLog().empty()) << "a module in a curriculum: nothing sent";

    ASSERT_TRUE(TableCursus().AllerA(cursus));
    EXPECT_TRUE(SupprimerCursus());
    EXPECT_EQ(TableCursus().Nombre(), 0u);
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 0u) << "the relation's deletion came back too";
    ASSERT_TRUE(TableModule().AllerA(module));
    EXPECT_TRUE(SupprimerModule());
    EXPECT_EQ(TableModule().Nombre(), 0u);
    EXPECT_TRUE(server->store().records(SlotCursus).empty());
    EXPECT_TRUE(server->store().records(SlotModule).empty());
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".RCM", 8)) << autre.journal();
    EXPECT_TRUE(autre.attendreAbsence(".CUR", "CAP Cuisine")) << autre.journal();
    EXPECT_TRUE(autre.attendreAbsence(".MDL", "Hygi\xE8ne alimentaire")) << autre.journal();
    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();

    // The next load asks the server for the default curricula, modules and
    // relations, once each; none is built in, and the server answers.
    server->clearRequestLog();
    recharger();
    for (uint32_t code : {CM_CREER_CURSUS_PAR_DEFAUT, CM_CREER_MODULE_PAR_DEFAUT,
                          CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(std::count_if(server->requestLog().begin(), server->requestLog().end(),
                                [code](const loopback::LoggedRequest& r) { return r.code == code && r.size == 0; }),
                  1);
    }
    EXPECT_EQ(TableCursus().Nombre(), 0u);
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 0u);
}

// A calendar and an unavailability made through this client reach a second
// one holding the same network record; a name the server refuses sends no
// order there.
TEST_F(TablesLoopbackIndisponibilites, AnotherClientSeesACalendarAndAnUnavailability)
{
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();

    // The default calendar came from the server's default records.
    ASSERT_TRUE(qztest::attendreQue([] { return TableCalendrier().Nombre() == 1; }));
    ASSERT_TRUE(CreerCalendrier("Semestres", 1));
    const int32_t calendrier = TableCalendrier().IdentifiantCourant();
    ASSERT_GT(calendrier, 0);
    const std::string ici = reseauCourant(TableCalendrier());
    const auto la = autre.attendreIdentifiant(".CAL", calendrier);
    ASSERT_TRUE(la) << autre.journal();
    EXPECT_EQ(la->nom, "Semestres");
    EXPECT_EQ(la->reseau, ici);
    EXPECT_EQ(CalendrierCourant().Periodes[3], TypeDomaineHebdomadaire::Intervalle(40, 52));

    EXPECT_FALSE(CreerCalendrier("SEMESTRES")) << "the server refuses the name held";
    EXPECT_EQ(NomCalendrierCourant(), "Semestres") << "the calendar current before";

    // The unavailabilities of the first resource copied to the second: the
    // copy reaches the other client.
    ASSERT_EQ(TableIndisponibilite().Nombre(), 1u);
    std::vector<std::uint8_t> copie(12, 0);
    copie[0] = SlotIndisponibilite;
    PoserI32(copie.data() + 4, 560);
    PoserI32(copie.data() + 8, 1120);
    {
        TGardeTraitementModele garde(0x801F0101u);
        ASSERT_TRUE(ServicesModele().EnvoyerRequeteAuServeur(0x801F0101u, 0, copie, nullptr, 0, false));
    }
    ASSERT_EQ(TableIndisponibilite().Nombre(), 2u) << "the order came back before the answer";
    ASSERT_TRUE(TableIndisponibilite().AllerA(2));
    const int32_t indisponibilite = TableIndisponibilite().IdentifiantCourant();
    EXPECT_EQ(IndisponibiliteCourant().PremierePlace, 50);
    EXPECT_EQ(IndisponibiliteCourant().DernierePlace, 59);
    EXPECT_EQ(IdentifiantDeReference(SlotRessourceIndisponibilite, IndisponibiliteCourant().Ressource), 1120)
        << "the copy names the second resource";
    const auto copieLa = autre.attendreIdentifiant(".IRS", indisponibilite);
    ASSERT_TRUE(copieLa) << autre.journal();
    EXPECT_EQ(copieLa->reseau, reseauCourant(TableIndisponibilite()));

    // A change sent after the refusal arrives after anything it could have
    // sent: the other client holds the default calendar and "Semestres".
    ASSERT_TRUE(CreerCalendrier("Trimestres"));
    ASSERT_TRUE(autre.attendreEnregistrement(".CAL", "Trimestres")) << autre.journal();
    const auto calendriers = autre.lister(".CAL");
    ASSERT_TRUE(calendriers);
    EXPECT_EQ(calendriers->size(), 3u);
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}
