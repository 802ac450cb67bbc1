// The network base against the loopback data server, in process on an
// ephemeral port: the data client logs in and loads the whole-base stream
// into the base's tables (every table's subscribers notified), then a change
// pushed as if by another connection reaches the Xi table; bound to the base
// (TLiaisonClientDonnees), the client carries the model's requests and the
// orders that come with their answers.
#include "ConnexionLoopback.h"
#include "Support.h"
#include "TableEssai.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/LiaisonClientDonnees.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "messaging/ParametresReseau.h"
#include "runtime/ArrayInstances.h"
#include "runtime/CustomParametre.h"
#include "runtime/ListeParametresPublies.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"

#include <QCoreApplication>

namespace {

using nbtest::Image;
using nbtest::Reseau;
using nbtest::Vide;

// Supplies the test base in place of the usual one. The application owns it, so the fixture only
// keeps a plain pointer.
class ApplicationEssaiChargementServeur : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override
    {
        auto b = std::make_unique<nbtest::BaseEssai>();
        b->ChangerVersion(nbtest::Version(6, 0, 7, 0));
        return b;
    }
};

// Counts the notifications it receives.
struct EcouteurChargementServeur : TObjetAbonne {
    bool TraiterEvent(TObject*, TypeEventId, TObject*) override
    {
        ++lectures;
        return true;
    }
    int lectures = 0;
};

// Builds a base stream: a 256-byte header holding the length of the name, the name and zeros, then
// each image preceded by its size on four bytes, lowest first. "ECOLE.SMP" gives 9 in byte 0 and
// the letters in bytes 1 to 9; an image of 300 bytes would be announced by 2C 01 00 00. An empty
// image still writes its four zero bytes, which keeps the following ones in their place.
loopback::Bytes fluxChargementServeur(const std::vector<std::vector<uint8_t>>& images)
{
    loopback::Bytes f(256, 0);
    const std::string nom = "ECOLE.SMP";
    f[0] = static_cast<uint8_t>(nom.size());
    std::copy(nom.begin(), nom.end(), f.begin() + 1);
    for (const auto& i : images) {
        const auto n = static_cast<int32_t>(i.size());
        for (int k = 0; k < 4; ++k)
            f.push_back(static_cast<uint8_t>(n >> (8 * k)));
        f.insert(f.end(), i.begin(), i.end());
    }
    return f;
}

class ChargementServeur : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        nbtest::Environnement::SetUp();
        ParametresClientServeur::Recharger();
        // The users' base is shared between tests, so it is emptied both before and after.
        BaseUtilisateurs().Vider();
        app = std::make_unique<ApplicationEssaiChargementServeur>();
        IndiceBaseCourante() = 0;
        // The cast relies on CreerBase above, which builds a BaseEssai. The pointer is valid as
        // long as `app` lives.
        base = static_cast<nbtest::BaseEssai*>(BaseReseauParIndex(0));
        // The first image is empty; the second has one article followed by an empty slot. Loading
        // therefore yields one article, with identifier 36, and leaves 72 free.
        server.setBaseImage([] { return fluxChargementServeur({{}, Image({Reseau(1, 10, "A"), Vide()})}); });
        // Port 0 lets the system choose a free port, read back later through server.port().
        ASSERT_TRUE(server.listen(0));
        connexion = std::make_unique<nbtest::ConnexionLoopback>(*base);
        // One of the tests provokes a refusal on purpose; refusals are counted instead of failing
        // the test.
        connexion->refusEstUneErreur = false;
    }
    void TearDown() override
    {
        // The connection goes first because it keeps a reference to the base, which is destroyed
        // with the application.
        connexion.reset();
        server.close();
        app.reset();
        BaseUtilisateurs().Vider();
        ParametresClientServeur::Recharger();
        nbtest::Environnement::TearDown();
    }

    loopback::Server server;
    std::unique_ptr<nbtest::ConnexionLoopback> connexion;
    std::unique_ptr<ApplicationEssaiChargementServeur> app;
    nbtest::BaseEssai* base = nullptr;
};

TEST_F(ChargementServeur, LoadsTheBaseThenAppliesAPushedChange)
{
    EcouteurChargementServeur e;
    // Subscribed before the load, or its notification would be missed. The listener is a local
    // object while the base belongs to the fixture, so it is withdrawn at the end.
    base->table->AjouterAbonne(&e, ListeUnEventId(EventsNetDonnee().ApresLireDonnee));
    ASSERT_TRUE(connexion->seConnecter(server.port()));
    ASSERT_TRUE(connexion->charger());
    EXPECT_EQ("nil", nbtest::Arbre(connexion->erreurLecture()));
    EXPECT_EQ(1, e.lectures);
    ASSERT_EQ(1, base->table->NombreArticles());
    EXPECT_EQ((std::vector<uint32_t>{72}), base->table->IdentifiantsLibres().Valeurs());

    // The creation takes the free identifier 72, which empties the list of free ones; the
    // modification changes the value of article 36 from 10 to 11.
    server.pushOrders({loopback::modificationOrder(GM_Creation, 0, 72, Reseau(2, 20, "B")),
                       loopback::modificationOrder(GM_Modification, 0, 36, Reseau(1, 11, "A"))});
    // The orders arrive through the connection some time after the push. Each effect has its own
    // wait, since the creation may be visible before the modification is applied.
    ASSERT_TRUE(qztest::attendreQue([this] { return base->table->NombreArticles() == 2; }));
    ASSERT_TRUE(qztest::attendreQue([this] { return base->articles()[0].Valeur == 11; }));
    EXPECT_EQ("B", base->articles()[1].Nom.Texte());
    EXPECT_TRUE(base->table->IdentifiantsLibres().Valeurs().empty());
    EXPECT_EQ(0, connexion->ordresRefuses());
    base->table->RetirerAbonne(&e);
}

// A request says what became of it (not sent before the connection, then
// answered); the orders pushed before its answer reach the base first, one
// the base refuses is reported with its reason; unbound, the requests no
// longer go through the client.
TEST_F(ChargementServeur, TheBoundClientCarriesRequestsAndOrders)
{
    using Issue = TOlClientDonnees::IssueRequete;
    TLiaisonClientDonnees liaison(connexion->client());
    std::vector<Issue> issues;
    std::vector<std::string> refus;
    liaison.LierRequetes();
    liaison.SurIssueRequete = [&](Issue i) { issues.push_back(i); };
    liaison.LierOrdresModif([&](const std::string& raison) { refus.push_back(raison); });
    // Nothing is connected yet: the call returns false and the issue is reported all the same.
    EXPECT_FALSE(EnvoyerRequeteAuServeur(0x800E0100, 0, 0, nullptr, false));
    EXPECT_EQ(issues, std::vector<Issue>{Issue::NonEnvoyee});

    ASSERT_TRUE(connexion->seConnecter(server.port()));
    ASSERT_TRUE(connexion->charger());
    // The answer is 108 on four bytes, lowest first, which fills `identifiant`. Two orders come
    // with it: the first is valid, the second names table 9, which the base does not have.
    server.setRequestHandler([](const loopback::Request&) {
        loopback::RequestResult r;
        r.result = 1;
        r.answer = {108, 0, 0, 0};
        r.orders = {loopback::modificationOrder(GM_Creation, 0, 72, Reseau(2, 20, "B")),
                    loopback::modificationOrder(GM_Creation, 9, 73, Reseau(3, 30, "C"))};
        return r;
    });
    int32_t identifiant = 0;
    // The call returns once the answer has been handled, so the checks that follow need no wait:
    // the accepted order has already brought the table from one article to two.
    EXPECT_TRUE(EnvoyerRequeteAuServeur(0x800E0100, 0, 0, nullptr, false, &identifiant, 4));
    EXPECT_EQ(identifiant, 108);
    EXPECT_EQ(issues, (std::vector<Issue>{Issue::NonEnvoyee, Issue::Repondue}));
    EXPECT_EQ(base->table->NombreArticles(), 2);
    ASSERT_EQ(refus.size(), 1u);
    // The text is in a single-byte encoding, where E9 is the accented e.
    EXPECT_EQ(refus[0], "Ordre de modification refus\xE9 : table 9, genre 0, identifiant 73 : table inconnue");

    liaison.DelierOrdresModif();
    liaison.DelierRequetes();
    EXPECT_FALSE(ClientRequetesDefini());
    // Without a bound client the request fails like the first one, but no issue is reported: the
    // list stays at two.
    EXPECT_FALSE(EnvoyerRequeteAuServeur(0x800E0100, 0, 0, nullptr, false));
    EXPECT_EQ(issues.size(), 2u);
    // Unbinding leaves the handler empty; the one installed by ConnexionLoopback is not put back.
    EXPECT_FALSE(connexion->client().TraiterOrdreModif);
}

} // namespace
