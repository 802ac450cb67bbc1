// Idle-time services, per-thread storage and the collector of temporary
// objects, driven by hand (one call of TServicesApplication::Executer is one
// idle pass of the given kind).
#include "runtime/Collectable.h"
#include "runtime/ObjetTemporaire.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/ServiceOstral.h"
#include "runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Finalizes before and after each test, because registered services and the collector are global
// and would otherwise run in the next test's passes.
struct ServicesPropres : ::testing::Test {
    void SetUp() override { TClasseFinalisable::FinaliserClasses(); }
    void TearDown() override { TClasseFinalisable::FinaliserClasses(); }
};

// Names of the services in the order they ran, shared by the TServiceTest objects. A test that
// compares it clears it first.
std::vector<std::string> journal;

class TServiceTest : public TServiceOstral {
public:
    explicit TServiceTest(std::string nom) : TServiceOstral(std::move(nom), nullptr) {}
    std::function<void()> action;
    int executions = 0;

protected:
    // The run is recorded before the action starts, so it counts even when the action throws, and
    // a nested pass logs its entries after it.
    TObject* Traiter() override
    {
        ++executions;
        journal.push_back(GetNom());
        if (action)
            action();
        return nullptr;
    }
};

// Counts its destructions; may run an action while destroyed.
class TTemp : public TObjetTemporaire {
public:
    // The counter belongs to the test and must outlive the object, whose destructor writes to it.
    TTemp(int* n, bool temporaire) : TObjetTemporaire(temporaire), n_(n) {}
    ~TTemp() override
    {
        ++*n_;
        if (enMourant)
            enMourant();
    }
    // Called from the destructor, after the count, while the collector may be in the middle of a
    // pass.
    std::function<void()> enMourant;

private:
    int* n_;
};

} // namespace

TEST_F(ServicesPropres, RunByPriorityThenRegistrationOrder)
{
    journal.clear();
    TServiceTest a("a"), b("b"), c("c"), d("d"), inactif("inactif"), autreGenre("k1");
    // The arguments after the service are the kind of pass, the priority (lowest first) and
    // whether it is active. The result is true for a first registration and false when the service
    // was already there.
    EXPECT_TRUE(TServicesApplication::Enregistrer(&a, 0, 2, true));
    EXPECT_TRUE(TServicesApplication::Enregistrer(&b, 0, 0, true));
    EXPECT_TRUE(TServicesApplication::Enregistrer(&c, 0, 2, true));
    EXPECT_TRUE(TServicesApplication::Enregistrer(&d, 1, 1, true));
    TServicesApplication::Enregistrer(&inactif, 0, 1, false);
    TServicesApplication::Enregistrer(&autreGenre, 1, 0, true);
    // Registering again moves it.
    EXPECT_FALSE(TServicesApplication::Enregistrer(&d, 0, 1, true));
    // Kind 0 holds b at 0, d at 1 after its move, then a and c at 2 in the order they were
    // registered. The inactive service and the one of kind 1 are left out.
    TServicesApplication::Executer(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "d", "a", "c"}));
    // Kind 2 is refused with an exception.
    EXPECT_THROW(TServicesApplication::Enregistrer(&a, 2, 0, true), EInvalidOperation);

    TServicesApplication::DesactiverTout();
    EXPECT_FALSE(a.GetActif());
    EXPECT_FALSE(autreGenre.GetActif());
}

TEST_F(ServicesPropres, OneShotRunsOnceAndChangesAreNotified)
{
    journal.clear();
    TServiceTest s("s");
    s.SetUnCoup(true);

    // Records the events it receives. Declared after s, it is destroyed before the service it
    // listens to.
    class TEcoute : public TObjetAbonne {
    public:
        bool TraiterEvent(TObject*, TypeEventId e, TObject*) override
        {
            events.push_back(e);
            return true;
        }
        std::vector<TypeEventId> events;
    } ecoute;
    ecoute.SAbonner(&s, {EventServiceActifModifie});

    // Registering as active switches the service on, which is the first event. The first pass runs
    // it and switches it off, so the second pass finds nothing to do.
    TServicesApplication::Enregistrer(&s, 0, 0, true);
    TServicesApplication::Executer(0);
    TServicesApplication::Executer(0);
    EXPECT_EQ(s.executions, 1);
    EXPECT_FALSE(s.GetActif());
    // Switching it on again allows one more run, and no more.
    s.SetActif(true);
    TServicesApplication::Executer(0);
    TServicesApplication::Executer(0);
    EXPECT_EQ(s.executions, 2);
    EXPECT_EQ(ecoute.events.size(), 4u); // on, off, on, off
}

TEST_F(ServicesPropres, NestedPassSkipsTheRunningServiceAndAThrowingServiceRunsAgain)
{
    journal.clear();
    TServiceTest pompe("pompe"), autre("autre");
    // Lets only the first call start a nested pass.
    int profondeur = 0;
    pompe.action = [&] {
        // The action pumps messages: a nested idle pass runs.
        if (profondeur++ == 0)
            TServicesApplication::Executer(0);
    };
    TServicesApplication::Enregistrer(&pompe, 0, 0, true);
    TServicesApplication::Enregistrer(&autre, 0, 1, true);
    TServicesApplication::Executer(0);
    // The nested pass skips pompe, which is still running, and runs autre. The outer pass then
    // goes on and runs autre again.
    EXPECT_EQ(journal, (std::vector<std::string>{"pompe", "autre", "autre"}));

    journal.clear();
    bool lever = true;
    pompe.action = [&] {
        if (lever)
            throw std::runtime_error("panne");
    };
    EXPECT_THROW(TServicesApplication::Executer(0), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"pompe"})); // the rest of the pass is lost
    // The running mark must be cleared when the exception passes through, or later passes would
    // skip the service as still running.
    EXPECT_FALSE(pompe.EnCours());
    lever = false;
    TServicesApplication::Executer(0);
    // The first entry is from the pass that threw, since the journal was not cleared. The two
    // others show a full pass.
    EXPECT_EQ(journal, (std::vector<std::string>{"pompe", "pompe", "autre"}));
}

TEST_F(ServicesPropres, ServiceUnregisteredDuringThePassIsNotRun)
{
    journal.clear();
    TServiceTest a("a");
    // On the heap, so that the action of a can destroy it in the middle of the pass.
    auto* b = new TServiceTest("b");
    a.action = [&] { delete b; }; // its destructor unregisters it
    TServicesApplication::Enregistrer(&a, 0, 0, true);
    // Same priority as a, so registration order puts b second, and it is gone by the time its turn
    // comes. Calling it then would use freed memory.
    TServicesApplication::Enregistrer(b, 0, 0, true);
    TServicesApplication::Executer(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
}

TEST_F(ServicesPropres, TemporaryObjectsAreFreedAtTheNextPass)
{
    int detruits = 0;
    auto* t = new TTemp(&detruits, true);
    EXPECT_TRUE(t->EstTemporaire());
    // Already temporary since its construction. A second entry would make the pass free it twice.
    t->RendreTemporaire(); // one entry only
    auto* proprietaire = new TTemp(&detruits, true);
    delete proprietaire; // freed by its owner: leaves the collector
    EXPECT_EQ(detruits, 1);
    auto* garde = new TTemp(&detruits, true);
    garde->RendrePermanent();

    TServicesApplication::Executer(0);
    // Only t is freed here, on top of the one its owner deleted. garde left the collector and is
    // deleted by hand below.
    EXPECT_EQ(detruits, 2);
    TServicesApplication::Executer(0);
    EXPECT_EQ(detruits, 2);
    EXPECT_FALSE(garde->EstTemporaire());
    delete garde;
    EXPECT_EQ(detruits, 3);
}

TEST_F(ServicesPropres, ObjectsMadeTemporaryOrFreedDuringThePass)
{
    int detruits = 0;
    auto* a = new TTemp(&detruits, true);
    auto* b = new TTemp(&detruits, true);
    auto* c = new TTemp(&detruits, true); // freed first (last added)
    // c frees b itself and makes a new temporary object: the pass frees
    // that one too, and does not free b twice.
    c->enMourant = [&] {
        // The destructor of b takes it out of the list that the pass is emptying.
        delete b;
        new TTemp(&detruits, true);
    };
    (void)a;
    TServicesApplication::Executer(0);
    // Four in all: c, b deleted by c, the object made meanwhile, and a. The list must then be
    // empty.
    EXPECT_EQ(detruits, 4);
    EXPECT_EQ(static_cast<TListeObjets*>(
                  static_cast<TServiceOstral*>(dynamic_cast<TServiceRamasseMiettes*>(TSingletonRamasseMiettes::GetService()))
                      ->GetDonnees())
                  ->Count(),
              0);
}

namespace {
// The smallest collectable: only the active flag holds state, so the test can see it being
// switched off.
class TCollectableTest : public TObjetTemporaire, public ICollectable {
public:
    TypeOptionsCollecte GetOptions() override { return {}; }
    void SetOptions(TypeOptionsCollecte) override {}
    bool GetCollecteActive() override { return active; }
    void SetCollecteActive(bool a) override { active = a; }
    void AjouterOptions(TypeOptionsCollecte) override {}
    void RetirerOptions(TypeOptionsCollecte) override {}
    void Collecter(TypeOptionsCollecte, TResultat*&) override {}
    bool active = true;
};
} // namespace

TEST_F(ServicesPropres, CollectableMadeTemporaryStopsCollecting)
{
    auto* c = new TCollectableTest;
    // From here the collector owns c, and the pass at the end of the test frees it. The flag has
    // to be read before that.
    c->RendreTemporaire();
    EXPECT_FALSE(c->active);
    TServicesApplication::Executer(0);
}

TEST_F(ServicesPropres, ObjectsLeftByAnEndedThreadAreFreedByTheMainThread)
{
    int detruits = 0;
    // Sets the collector up from the main thread, before the worker makes its temporary object.
    TSingletonRamasseMiettes::Initialiser();
    // Joined at once, so the thread has ended before the pass, and its object is still alive.
    std::thread([&] { new TTemp(&detruits, true); }).join();
    EXPECT_EQ(detruits, 0);
    TServicesApplication::Executer(0); // takes the ended thread's objects over, frees them
    EXPECT_EQ(detruits, 1);
}

TEST_F(ServicesPropres, EndOfProgramPassFreesTheCollector)
{
    int detruits = 0;
    new TTemp(&detruits, true);
    // The fixture finalized everything beforehand, so this collector was created by the temporary
    // object above.
    EXPECT_TRUE(TSingletonRamasseMiettes::Existe());
    TClasseFinalisable::FinaliserClasses();
    EXPECT_EQ(detruits, 1);
    EXPECT_FALSE(TSingletonRamasseMiettes::Existe());
    // Asking for an index must still work with no collector, and answers "not found".
    EXPECT_EQ(TSingletonRamasseMiettes::IndexDe(nullptr), -1);
}

TEST(StockageDonnees, PerThreadDataAndHandOverOfEndedThreads)
{
    TStockageObjetsParThread stockage(nullptr, true);
    // The first call on a thread makes its list, and later calls on that thread return the same
    // one.
    TObject* ici = stockage.GetDonnees();
    EXPECT_EQ(stockage.GetDonnees(), ici);
    TObject* labas = nullptr;
    TObject* objet = new TObject;
    std::thread([&] {
        labas = stockage.GetDonnees();
        static_cast<TListeObjets*>(labas)->Ajouter(objet);
    }).join();
    EXPECT_NE(labas, ici);
    // An ended thread still counts until Nettoyer moves its objects to the calling thread's list
    // and drops its entry.
    EXPECT_EQ(stockage.NombreThreads(), 2);
    stockage.Nettoyer();
    EXPECT_EQ(stockage.NombreThreads(), 1);
    EXPECT_TRUE(static_cast<TListeObjets*>(ici)->Contient(objet)); // freed with the store
}

TEST(StockageDonnees, ObjectListKeepsOrderAndMembership)
{
    // Not an owner: the objects live in the vector below, so the list must not delete them.
    TListeObjets l(false);
    std::vector<TObject> objets(100);
    for (auto& o : objets)
        EXPECT_TRUE(l.Ajouter(&o));
    // A duplicate is refused and leaves the list as it was.
    EXPECT_FALSE(l.Ajouter(&objets[3]));
    for (size_t i = 0; i < 90; ++i)
        EXPECT_TRUE(l.Retirer(&objets[i]));
    EXPECT_FALSE(l.Retirer(&objets[0]));
    // Removing the first 90 of 100 leaves numbers 90 to 99, still in order: 99 comes out last and
    // 90 is in front.
    EXPECT_EQ(l.Count(), 10);
    EXPECT_GE(l.IndexDe(&objets[95]), 0);
    EXPECT_EQ(l.ExtraireDernier(), &objets[99]);
    EXPECT_EQ(l.Elements().front(), &objets[90]);
}
