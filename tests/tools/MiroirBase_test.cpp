// The program's copy of the base against the loopback data server, in
// process: the real data client, data-client module, state driver and
// timetable base. The server changes its base and pushes an order that the
// program's table refuses: the refusal is logged, the web service stops, the
// base is loaded again by the road of the start-up, and the copy then holds
// the server's change.
#include "dataclient/ApplicationNetlib.h"
#include "model/tables/SupLieu.h"
#include "model/SupNetBase.h"
#include "platform/SettingsStore.h"
#include "runtime/Journal.h"
#include "runtime/SysUtils.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/NetClient.h"
#include "shell/PiloteEtatClient.h"
#include "shell/Registre.h"
#include "tests/support/Modules.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/BaseStream.h"
#include "tools/loopback/Server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ApplicationModele : public TApplicationNetlib {
protected:
    std::unique_ptr<TNetBase> CreerBase() override { return CreerSupNetBase(); }
};

struct ServiceWebNote : IServiceWebPilote {
    int demarrages = 0, arrets = 0;
    std::string NomPlanning() override { return "DEMO"; }
    void SetDemanderLogin(bool) override {}
    bool GetDemanderLogin() override { return false; }
    void DemarrerServeurHttp() override { ++demarrages; }
    void ArreterServeurHttp() override { ++arrets; }
    void TraiterRequetesDifferees(bool&) override {}
};

loopback::Seed graine(const std::vector<std::string>& lieux)
{
    loopback::Seed s = loopback::demoSeed();
    s.places.clear();
    for (const auto& l : lieux)
        s.places.push_back({l, 0});
    return s;
}

class MiroirBase : public qztest::Modules<qztest::Couche::Model> {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
        qztest::Modules<qztest::Couche::Model>::SetUp();
        DefinirSortieJournal([this](NiveauJournal, const std::string& t) { journal.push_back(t); });
        application = std::make_unique<ApplicationModele>();
        IndiceBaseCourante() = 0;

        lieux = {"Paris", "Nantes"};
        server.setBaseImage([this] { return loopback::seededBaseImage(graine(lieux)); });
        ASSERT_TRUE(server.listen(0));

        client = CreerClientDonneesProgramme();
        net = std::make_unique<TFicheNetClient>(session, *client, base, serviceWeb, registres);
        net->Parametres.AdresseIpServeur = "127.0.0.1";
        net->Parametres.PortTcpServeur = std::to_string(server.port());
        net->Parametres.ModeConnexion = 2;
        LierClientDonneesProgramme(*net, *client);
        pilote = std::make_unique<TPiloteEtatClient>(session, *net, serviceWeb);
        session.CodeUtilisateur = "ABC";
        session.MotDePasse = "SECRET";
        session.SetEtatClient(DeconnecteDuControleur);
    }
    void TearDown() override
    {
        if (client) {
            DelierClientDonneesProgramme(*client);
            client->Desactiver();
        }
        pilote.reset();
        net.reset();
        client.reset();
        server.close();
        DefinirBaseChargee(false);
        application.reset();
        DefinirSortieJournal({});
        qztest::Modules<qztest::Couche::Model>::TearDown();
        platform::SettingsStore::setFolders("", "");
    }

    // Runs the loop and the state driver's idle step until the condition
    // holds (false after a generous limit: only a broken road reaches it).
    bool avancer(const std::function<bool()>& condition, int limiteMs = qztest::DelaiGardeMs)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > limiteMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            bool done = true;
            pilote->TraiterInactivite(done);
        }
        return true;
    }
    int compter(const std::string& debut) const
    {
        return static_cast<int>(std::count_if(journal.begin(), journal.end(),
                                              [&](const std::string& l) { return l.rfind(debut, 0) == 0; }));
    }
    std::string journalEntier() const
    {
        std::string s;
        for (const auto& l : journal)
            s += l + "\n";
        return s;
    }

    qztest::TempDir dossier;
    std::vector<std::string> journal;
    std::vector<std::string> lieux;
    loopback::Server server;
    std::unique_ptr<ApplicationModele> application;
    TSessionClient session;
    TBaseServiceWebModele base;
    ServiceWebNote serviceWeb;
    TRegistre registres;
    std::unique_ptr<IClientDonneesNet> client;
    std::unique_ptr<TFicheNetClient> net;
    std::unique_ptr<TPiloteEtatClient> pilote;
};

} // namespace

TEST_F(MiroirBase, UnOrdreRefuseRechargeLaBaseDuServeur)
{
    ASSERT_TRUE(avancer([this] { return session.EtatClient() == EnEdition; })) << journalEntier();
    ASSERT_EQ(TableLieu().Nombre(), 2u);
    ASSERT_EQ(serviceWeb.demarrages, 1);

    // The server applies a change (a third place, identifier 3 x 36) that
    // reaches this client as an order its table refuses (an unknown kind).
    lieux.push_back("Lyon");
    server.pushOrders({loopback::modificationOrder(7, NumerosTables[SlotLieu], 108)});

    ASSERT_TRUE(avancer([this] { return serviceWeb.demarrages == 2 && session.EtatClient() == EnEdition; }))
        << journalEntier();
    // The log says what was refused and that the base is loaded again.
    const std::string refus = Format("Ordre de modification refus\xE9 : table %d (.LIE), genre 7, identifiant 108 : ",
                                     {NumerosTables[SlotLieu]});
    EXPECT_EQ(compter(refus), 1) << journalEntier();
    EXPECT_EQ(compter("La base ne correspond plus \xE0 celle du serveur"), 1) << journalEntier();
    EXPECT_EQ(compter("Base charg\xE9" "e"), 2) << journalEntier();
    // The drifted copy was never served: the web service stopped before the
    // reload and started again after it.
    EXPECT_EQ(serviceWeb.arrets, 1);
    // The copy now matches the server's.
    ASSERT_EQ(TableLieu().Nombre(), 3u);
    ASSERT_TRUE(SelectionnerLieu(108));
    EXPECT_EQ(NomLieuCourant(), "Lyon");

    // Orders that apply go on being applied, with no reload.
    server.pushOrders({loopback::modificationOrder(2, NumerosTables[SlotLieu], 36)});
    ASSERT_TRUE(avancer([] { return TableLieu().Nombre() == 2u; })) << journalEntier();
    EXPECT_EQ(compter("La base ne correspond plus"), 1);
    EXPECT_EQ(session.EtatClient(), EnEdition);
}
