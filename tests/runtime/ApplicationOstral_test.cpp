// The application object: run mode from the command line, Initialize and
// Finalize depth, Run's failure handling, the order of idle work.
#include "runtime/ApplicationOstral.h"
#include "runtime/ServiceOstral.h"
#include "platform/MessageLoop.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The test application, the services and the idle handlers all append here, so one vector shows
// how their calls interleave. SetUp empties it, which keeps each test's expected sequence free of
// earlier entries.
std::vector<std::string> journal;

class TApplicationTest : public TApplicationOstral {
public:
    std::string nom;
    std::string libelle;
    bool echecInitialize = false;
    int initialisations = 0;
    int finalisations = 0;
    int boucles = 0;

    // The base class calls this hook to learn the service's name and label. The values are read
    // from the fields at that moment, so a test must fill nom and libelle before
    // AfterConstruction.
    void DefinirService() override
    {
        SetNomService(nom);
        SetLibelleService(libelle);
    }
    void Initialize() override
    {
        // The base call comes first and the throw last. The count and the journal entry therefore
        // exist even when start-up fails, and the base has already done its part, which Finalize
        // must then undo.
        TApplicationOstral::Initialize();
        ++initialisations;
        journal.push_back("Initialize");
        if (echecInitialize)
            throw std::runtime_error("initialisation impossible");
    }
    void Finalize() override
    {
        ++finalisations;
        journal.push_back("Finalize");
        TApplicationOstral::Finalize();
    }
    void BoucleMessages() override
    {
        ++boucles;
        journal.push_back("Boucle");
        TApplicationOstral::BoucleMessages();
    }
};

class TServiceJournal : public TServiceOstral {
public:
    explicit TServiceJournal(std::string nom) : TServiceOstral(std::move(nom), nullptr) {}

protected:
    // Leaves one journal entry per execution, so the number and place of a service's name in the
    // journal are its runs.
    TObject* Traiter() override
    {
        journal.push_back(GetNom());
        return nullptr;
    }
};

struct ApplicationTest : ::testing::Test {
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        // The quit request outlives a test, so it is reset here. Leftover posted events are
        // delivered before the journal is cleared; in the opposite order, anything they wrote
        // would show up in the next test.
        platform::MessageLoop::resetQuit();
        QCoreApplication::sendPostedEvents();
        journal.clear();
    }
    void TearDown() override
    {
        // The application objects local to a test body are already destroyed here, so an idle
        // handler left installed could reach a dead object. The command line and the registered
        // classes are shared state too, and are put back for the next test.
        platform::MessageLoop::setIdleHandler(nullptr);
        platform::MessageLoop::resetQuit();
        TInstanceApplicationOstral::DefinirLigneCommande({});
        TClasseFinalisable::FinaliserClasses();
    }
};

TEST_F(ApplicationTest, RunModeFromTheSwitchAndTheServiceNames)
{
    struct Cas {
        std::vector<std::string> ligne;
        std::string nom, libelle;
        bool service;
    };
    // The switch counts only as a whole argument after the program path, with either prefix and in
    // either letter case. It also needs a service name or a label: "-svc" with both empty stays an
    // ordinary application.
    const Cas cas[] = {
        {{"/opt/ostral/serveur.bin", "-SVC"}, "SrvWeb", "", true},
        {{"serveur", "/svc"}, "SrvWeb", "", true},
        {{"serveur", "-sVc"}, "", "Serveur web", true},
        {{"serveur", "param", "-svc", "autre"}, "SrvWeb", "", true},
        {{"serveur", "--svc"}, "SrvWeb", "", false},
        {{"serveur", "-svcx"}, "SrvWeb", "", false},
        {{"serveur", "svc"}, "SrvWeb", "", false},
        {{"serveur"}, "SrvWeb", "", false},
        {{"serveur", "-svc"}, "", "", false},
        {{"-svc"}, "SrvWeb", "", false}, // the program path is not a switch
    };
    for (const Cas& c : cas) {
        TInstanceApplicationOstral::DefinirLigneCommande(c.ligne);
        TApplicationTest a;
        a.nom = c.nom;
        a.libelle = c.libelle;
        a.AfterConstruction();
        EXPECT_EQ(a.EstService(), c.service) << c.ligne.back() << " " << c.nom << c.libelle;
    }
    // The plain base class, with no name supplied, takes Nom from the program path without folder
    // or extension: "/opt/ostral/serveur.bin" gives "serveur".
    TInstanceApplicationOstral::DefinirLigneCommande({"/opt/ostral/serveur.bin"});
    TApplicationOstral a;
    a.AfterConstruction();
    EXPECT_EQ(a.Nom, "serveur");
    EXPECT_FALSE(a.EstService());
}

TEST_F(ApplicationTest, InitializeThrowingStillRunsTheLoopAndFinalizeOnce)
{
    TApplicationTest a;
    a.AfterConstruction();
    a.echecInitialize = true;
    bool evenement = false;
    // A queued call runs only when events are processed. The flag turning true thus proves that
    // the loop handled pending work although the end had already been requested.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { evenement = true; }, Qt::QueuedConnection);
    a.Run(); // returns: the failed start-up asked the loop to end
    EXPECT_TRUE(evenement); // pending events were still processed
    EXPECT_EQ(a.initialisations, 1);
    EXPECT_EQ(a.boucles, 1);
    EXPECT_EQ(a.finalisations, 1);
    EXPECT_EQ(a.ProfondeurInitialisation(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"Initialize", "Boucle", "Finalize"}));
}

TEST_F(ApplicationTest, OnlyTheOutermostInitializeAndFinalizeDoTheWork)
{
    TApplicationOstral a;
    a.AfterConstruction();
    int appels = 0;
    a.GestionnaireInactivite = [&](TObject* emetteur, bool&) {
        EXPECT_EQ(emetteur, &a);
        ++appels;
    };
    a.Initialize();
    a.Initialize();
    EXPECT_EQ(a.ProfondeurInitialisation(), 2);
    a.Finalize(); // depth 2: the idle handler stays installed
    EXPECT_TRUE(platform::MessageLoop::runUntil([&] { return appels > 0; }, qztest::DelaiGardeMs));
    a.Finalize(); // depth 1: removed
    EXPECT_EQ(a.ProfondeurInitialisation(), 0);
    // The count is reset because the first wait already raised it. The second wait must then run
    // out its 20 ms with no call at all.
    appels = 0;
    EXPECT_FALSE(platform::MessageLoop::runUntil([&] { return appels > 0; }, 20));
}

TEST_F(ApplicationTest, IdleWorkOrderAndTheEndOfTheLoop)
{
    TServiceJournal k0("k0"), k1("k1");
    TServicesApplication::Enregistrer(&k0, 0, 1, true);
    TServicesApplication::Enregistrer(&k1, 1, 1, true);
    TApplicationOstral a;
    a.AfterConstruction();
    int passes = 0;
    // The first pass clears termine to get a second pass, and the second ends the loop. Each pass
    // gives k0, h, k1, so two passes and the closing kind-0 run make seven entries.
    a.GestionnaireInactivite = [&](TObject*, bool& termine) {
        journal.push_back("h");
        ++passes;
        if (passes == 1)
            termine = false; // another pass at once
        else if (passes == 2)
            a.Terminer();
    };
    a.Run();
    // Two passes, then the kind-0 services once more after the loop.
    EXPECT_EQ(journal, (std::vector<std::string>{"k0", "h", "k1", "k0", "h", "k1", "k0"}));
    EXPECT_FALSE(k0.GetActif());
    EXPECT_FALSE(k1.GetActif());
}

TEST_F(ApplicationTest, NestedWaitsRunTheIdleHandlerButNotTheKindZeroServices)
{
    TServiceJournal k0("k0"), k1("k1");
    TServicesApplication::Enregistrer(&k0, 0, 1, true);
    TServicesApplication::Enregistrer(&k1, 1, 1, true);
    TApplicationOstral a;
    a.AfterConstruction();
    a.Initialize();
    bool repondu = false;
    // The short delay leaves the wait time for idle passes before the condition holds.
    QTimer::singleShot(5, [&] { repondu = true; });
    EXPECT_TRUE(platform::MessageLoop::runUntil([&] { return repondu; }, qztest::DelaiGardeMs));
    a.Finalize();
    // Without this check, an empty journal would let the loop below succeed without testing
    // anything. The number of passes depends on timing, so only the names are compared.
    ASSERT_FALSE(journal.empty());
    for (const std::string& j : journal)
        EXPECT_EQ(j, "k1");
}

TEST_F(ApplicationTest, TheApplicationObjectIsMadeOnceAndFreedInTheEndPass)
{
    // A static can be used by the lambda without a capture. It is set back to 0 on the next line
    // so that repeating the test in one process still counts from zero.
    static int faites = 0;
    faites = 0;
    TInstanceApplicationOstral::DefinirClasse([]() -> TApplicationOstral* {
        ++faites;
        auto* a = new TApplicationTest();
        // The name is set inside the factory because the test gets the object only after its run
        // mode is decided.
        a->nom = "SrvWeb";
        return a;
    });
    TInstanceApplicationOstral::DefinirLigneCommande({"serveur", "/SVC"});
    TApplicationOstral* a = GetApplicationOstral();
    EXPECT_EQ(GetApplicationOstral(), a);
    EXPECT_EQ(faites, 1);
    EXPECT_TRUE(a->EstService()); // DefinirService ran before the run mode was decided
    EXPECT_TRUE(TClasseFinalisable::EstEnregistree(&TInstanceApplicationOstral::Finaliser));
    // The end pass calls the registered Finaliser, which frees the application, so the pointer a
    // must not be used after this line.
    TClasseFinalisable::FinaliserClasses();
    EXPECT_FALSE(TInstanceApplicationOstral::Existe());
    // Removes the factory so that later tests do not build this test's application.
    TInstanceApplicationOstral::DefinirClasse(nullptr);
}

TEST_F(ApplicationTest, InServiceModeSigtermEndsRunAndFinalizeStopsTheServiceOnce)
{
    TInstanceApplicationOstral::DefinirLigneCommande({"serveur", "-svc"});
    TApplicationTest a;
    a.nom = "QzServiceWeb";
    a.AfterConstruction();
    ASSERT_TRUE(a.EstService());
    bool delaiDepasse = false;
    // The zero-delay timer holds the signal back until events are processed inside Run.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    // If the signal does not end the loop, this timer does so after 5 seconds, and the test fails
    // instead of hanging. It is declared after the objects its lambda refers to, so it is
    // destroyed before them.
    QTimer garde; // stopped with the test
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [&] {
        delaiDepasse = true;
        a.Terminer();
    });
    garde.start(5000);
    a.Run();
    EXPECT_FALSE(delaiDepasse);
    EXPECT_EQ(a.finalisations, 1);
    EXPECT_TRUE(a.ServiceNT()->Arrete);
    EXPECT_EQ(a.ServiceNT()->Statut().EtatCourant, SERVICE_STOPPED);
}

} // namespace
