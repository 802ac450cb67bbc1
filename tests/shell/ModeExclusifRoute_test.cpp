// Exclusive mode on the real road, in this process: the windowed program
// logged in to the loopback data server as the supervisor, the mode granted
// to it by the server. The web service's operations create, change and
// delete subjects and rooms in the program's own tables and send nothing;
// when the program gives the mode up, the server asks for its base and
// keeps it, so that the server's tables are then exactly the program's, and
// a second data client (the data probe, in a process of its own, loading
// the base from the start as a fresh service does) reads exactly those
// records. Taken back without its base, the program loads the server's base
// again: its copy is the server's once more.
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/SupParametre.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRessource.h"
#include "model/frame/TableModele.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/SessionClient.h"
#include "tests/model/ModeleLoopback.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "webservice/PortsSvcW.h"
#include "webservice/TypesSoap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Cles = std::vector<std::uint32_t>;
using Table = std::map<std::int32_t, std::string>; // identifier -> network record (hex)

bool attendre(const std::function<bool()>& condition, int ms = qztest::DelaiGardeMs)
{
    return qztest::attendreProgramme(condition, ms);
}

struct RouteModeExclusif : qztest::ProgrammeLoopback {
    std::int32_t connexion = 0;

    void SetUp() override
    {
        if (!demarrerFenetre())
            return;
        ASSERT_NO_FATAL_FAILURE(identifier("spr"));
        for (std::int32_t id : serveur->connections())
            if (serveur->loggedIn(id))
                connexion = id;
        ASSERT_NE(connexion, 0);
    }

    // A call as the SOAP processing makes it, straight to the operation.
    static ValeurSoap appeler(const std::string& nom, ArgumentsSoap arguments)
    {
        const OperationSoap* op = TableOperationsSvcW().Chercher(nom);
        if (!op)
            throw std::runtime_error("no operation " + nom);
        return op->Gestionnaire(arguments);
    }

    void accorder()
    {
        ASSERT_TRUE(serveur->grantExclusiveMode(connexion));
        ASSERT_TRUE(attendre([] { return !ServicesModele().HorsModeExclusif(); }));
    }

    // The table of `slot` as the program holds it.
    static Table copie(int slot)
    {
        auto* t = dynamic_cast<TTableModele*>(TableDuSlot(slot));
        Table m;
        if (t)
            t->Parcourir(0, 0, nullptr, [&] {
                m[t->IdentifiantCourant()] = qzmodele::reseauCourant(*t);
                return false;
            });
        return m;
    }
    Table tableServeur(int slot) const
    {
        Table m;
        for (const auto& [id, r] : serveur->store().records(slot))
            m[id] = qztest::hexaMajuscules(r);
        return m;
    }
    // The server's subjects by code, with their label.
    std::map<std::string, std::string> matieresServeur() const
    {
        std::map<std::string, std::string> m;
        for (const auto& [id, r] : serveur->store().records(SlotMatiere))
            m[LireChaineCourte(static_cast<const void*>(r.data()), 16)] =
                LireChaineCourte(static_cast<const void*>(r.data() + 98), 30);
        return m;
    }
};

} // namespace

TEST_F(RouteModeExclusif, ChangesMadeInExclusiveModeAreInTheServersBaseOnceGivenUp)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Two subjects made the ordinary way, through the server.
    const Cles matieres = {
        std::get<std::uint32_t>(appeler("CreerMatiere", {std::string("Physique"), std::string("PHY")})),
        std::get<std::uint32_t>(appeler("CreerMatiere", {std::string("Latin"), std::string("LAT")}))};
    const std::string modifiee = "PHY", supprimee = "LAT";
    ASSERT_TRUE(matieresServeur().count(supprimee));

    ASSERT_NO_FATAL_FAILURE(accorder());
    serveur->clearRequestLog();
    std::get<std::uint32_t>(appeler("CreerMatiere", {std::string("Chimie"), std::string("CHI")}));
    appeler("ModifierLibelleMatiere", {matieres[0], std::string("Maths appliquees")});
    appeler("SupprimerMatiere", {matieres[1]});
    const std::uint32_t labo =
        std::get<std::uint32_t>(appeler("CreerSalle", {std::string("Labo 2"), std::string("LAB2")}));
    appeler("ModifierLibelleLongSalle", {labo, std::string("Laboratoire de chimie")});
    EXPECT_TRUE(serveur->requestLog().empty()) << "nothing sent in exclusive mode";
    EXPECT_FALSE(matieresServeur().count("CHI"));

    // Given up: the server asks for the base, keeps it, then releases.
    ASSERT_TRUE(serveur->giveUpExclusiveMode(connexion));
    ASSERT_TRUE(attendre([&] { return serveur->exclusiveHolder() == 0 && ServicesModele().HorsModeExclusif(); }));
    const auto parCode = matieresServeur();
    ASSERT_TRUE(parCode.count("CHI"));
    EXPECT_EQ(parCode.at("CHI"), "Chimie");
    EXPECT_EQ(parCode.at(modifiee), "Maths appliquees");
    EXPECT_FALSE(parCode.count(supprimee));
    for (int slot : {SlotMatiere, SlotRessource}) {
        SCOPED_TRACE(slot);
        const Table programme = copie(slot);
        EXPECT_FALSE(programme.count(0)) << "every record has its identifier";
        EXPECT_EQ(programme, tableServeur(slot)) << "the program's copy is the server's";
    }
    EXPECT_EQ(application->Session().EtatClient(), EnEdition) << "nothing to load again";

    // A second client loads the server's base: exactly those records.
    qztest::SondeDonnees sonde;
    ASSERT_TRUE(sonde.demarrer(serveur->port(), "ABC", "SECRET")) << sonde.journal();
    for (const auto& [slot, nom] : {std::pair{SlotMatiere, ".MAT"}, std::pair{SlotRessource, ".RES"}}) {
        SCOPED_TRACE(nom);
        const auto lus = sonde.lister(nom);
        ASSERT_TRUE(lus) << sonde.journal();
        Table t;
        for (const qztest::EnregistrementSonde& e : *lus)
            t[e.identifiant] = e.reseau;
        EXPECT_EQ(t, tableServeur(slot));
    }
    EXPECT_EQ(sonde.arreter(), 0);
}

TEST_F(RouteModeExclusif, TakenBackWithoutItsBaseTheProgramLoadsTheServersBaseAgain)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    int basesLues = 0;
    serveur->setStreamAcknowledged([&](std::int32_t, std::uint8_t genre) { basesLues += genre == 0; });
    ASSERT_NO_FATAL_FAILURE(accorder());
    std::get<std::uint32_t>(appeler("CreerMatiere", {std::string("Chimie"), std::string("CHI")}));
    EXPECT_TRUE(copie(SlotMatiere).count(0)) << "a record made here, unknown to the server";

    ASSERT_TRUE(serveur->releaseExclusiveMode(connexion));
    ASSERT_TRUE(attendre([&] { return basesLues == 1 && application->Session().EtatClient() == EnEdition; }))
        << int(application->Session().EtatClient());
    EXPECT_FALSE(matieresServeur().count("CHI"));
    EXPECT_EQ(copie(SlotMatiere), tableServeur(SlotMatiere)) << "the server's copy again";
}

// A setting or a user parameter changed in exclusive mode is a change of
// this copy like a record's: taken back without its base, the program loads
// the server's base again, and the setting is the server's once more.
TEST_F(RouteModeExclusif, ASettingOrAUserParameterChangedInExclusiveModeIsNotKeptWithoutItsBase)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    int basesLues = 0;
    serveur->setStreamAcknowledged([&](std::int32_t, std::uint8_t genre) { basesLues += genre == 0; });
    const std::uint8_t duServeur = ParametresBase().ClotureAutomatique;
    const struct {
        const char* nom;
        std::function<bool()> changer;
    } cas[] = {
        {"setting", [&] { return ParametresBase().SetClotureAutomatique(duServeur == 0 ? 1 : 0); }},
        {"user parameter",
         [] {
             // The visibility preference of the first user group, turned over.
             TBaseUtilisateurs& b = BaseUtilisateurs();
             b.Groupes.DefinirCourant(0);
             if (!b.Groupes.Courant() || !SelectionnerPreferenceVisibilite(GenrePreferenceGroupe))
                 return false;
             ModifierPreferenceVisibilite(PreferenceVisibiliteCourante().Visible != 0 ? 0 : 1);
             return true;
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const int avant = basesLues;
        ASSERT_NO_FATAL_FAILURE(accorder());
        ASSERT_TRUE(c.changer());
        ASSERT_TRUE(serveur->releaseExclusiveMode(connexion));
        ASSERT_TRUE(attendre([&] {
            return basesLues == avant + 1 && ServicesModele().HorsModeExclusif() &&
                   application->Session().EtatClient() == EnEdition;
        })) << "bases read: " << basesLues << ", state " << int(application->Session().EtatClient());
        EXPECT_EQ(ParametresBase().ClotureAutomatique, duServeur) << "the server's setting";
    }
}
