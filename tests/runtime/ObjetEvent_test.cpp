#include "runtime/ObjetEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<TypeEventId>;

// A subscriber that records the events it receives and can run an action.
class TTemoin : public TObjetAbonne {
public:
    TTemoin(std::string nom, std::vector<std::string>* journal) : nom_(std::move(nom)), journal_(journal) {}
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) override
    {
        journal_->push_back(nom_ + ":" + std::to_string(event));
        dernierEmetteur = emetteur;
        dernierParametre = parametre;
        if (action)
            action();
        return continuer;
    }
    std::function<void()> action;
    bool continuer = true;
    TObject* dernierEmetteur = nullptr;
    TObject* dernierParametre = nullptr;

private:
    std::string nom_;
    std::vector<std::string>* journal_;
};

} // namespace

TEST(ObjetEvent, ListOperations)
{
    struct Cas {
        Ids a, b;
        bool egales, incluse, strictement;
    };
    const Cas cas[] = {
        {{1, 1}, {1, 2}, true, true, false},
        {{1, 2}, {2, 1}, true, true, false},
        {{}, {3}, false, true, true},
        {{3}, {3, 4}, false, true, true},
        {{5}, {3, 4}, false, false, false},
    };
    for (const Cas& c : cas) {
        TypeListeEventId a(c.a), b(c.b);
        EXPECT_EQ(EgalesListesEventId(a, b), c.egales);
        EXPECT_EQ(DifferentesListesEventId(a, b), !c.egales);
        EXPECT_EQ(IncluseListeEventId(a, b), c.incluse);
        EXPECT_EQ(StrictementIncluseListeEventId(a, b), c.strictement);
    }
    EXPECT_EQ(UnionListesEventId({3, 5}, {5, 7, 7}).Ids, (Ids{3, 5, 7}));
    EXPECT_EQ(ListeEventIds({4, 4, 2}).Ids, (Ids{4, 4, 2}));
    EXPECT_EQ(NombreEventIds(ListeUnEventId(9)), 1);
    EXPECT_TRUE(ContientEventId({1, 9}, 9));
}

TEST(ObjetEvent, IdsAreAllocatedInOrderFromOne)
{
    // Each test runs in a process of its own, so this is the run's first id.
    TypeEventId premier = TObjetAbonnant::NouvelEventId();
    EXPECT_GE(premier, 1);
    EXPECT_EQ(TObjetAbonnant::NouvelEventId(), premier + 1);
}

TEST(ObjetEvent, SubscriptionLists)
{
    std::vector<std::string> j;
    TObjetAbonnant source;
    TTemoin a("a", &j), b("b", &j), c("c", &j);

    a.SAbonner(&source, {3, 5});
    a.SAbonner(&source, {5, 7});
    EXPECT_EQ(source.ListeAbonne(&a).Ids, (Ids{3, 5, 7}));

    b.SAbonner(&source, {EventTous});
    b.SAbonner(&source, {4});
    EXPECT_EQ(source.ListeAbonne(&b).Ids, (Ids{4})); // all events replaced by exactly [4]

    c.SAbonner(&source, {4});
    c.SAbonner(&source, {EventTous});
    EXPECT_EQ(source.ListeAbonne(&c).Ids, (Ids{4, -1})); // not the all-events list

    source.Notifier(6, nullptr);
    EXPECT_TRUE(j.empty());
    source.Notifier(4, nullptr);
    EXPECT_EQ(j, (std::vector<std::string>{"b:4", "c:4"}));

    a.SeDesabonner(&source);
    a.SeDesabonner(&source); // not subscribed: nothing
    j.clear();
    source.Notifier(3, nullptr);
    EXPECT_TRUE(j.empty());
    a.SAbonner(&source, {8});
    EXPECT_EQ(source.ListeAbonne(&a).Ids, (Ids{8})); // starts from an empty list
}

TEST(ObjetEvent, DispatchInSubscriptionOrderStopsOnFalse)
{
    std::vector<std::string> j;
    TObjetAbonnant source;
    TObjetAbonnant sansAbonnes;
    sansAbonnes.Notifier(1, nullptr);

    TTemoin a("a", &j), b("b", &j), c("c", &j);
    c.SAbonner(&source, {EventTous});
    a.SAbonner(&source, {2});
    b.SAbonner(&source, {2});
    TObjetAbonne parametre;
    source.Notifier(2, &parametre);
    EXPECT_EQ(j, (std::vector<std::string>{"c:2", "a:2", "b:2"}));
    EXPECT_EQ(b.dernierEmetteur, &source);
    EXPECT_EQ(b.dernierParametre, &parametre);

    j.clear();
    a.continuer = false;
    source.Notifier(2, nullptr);
    EXPECT_EQ(j, (std::vector<std::string>{"c:2", "a:2"}));
}

TEST(ObjetEvent, HandlersThatChangeSubscriptionsDuringDispatch)
{
    std::vector<std::string> j;
    TObjetAbonnant source;
    TTemoin a("a", &j), c("c", &j), d("d", &j);
    auto* b = new TTemoin("b", &j);
    a.SAbonner(&source, {1});
    b->SAbonner(&source, {1});
    c.SAbonner(&source, {1});

    // a unsubscribes and frees b, subscribes d, and unsubscribes itself: c
    // is still called once, b is not, d waits for the next dispatch.
    a.action = [&] {
        b->SeDesabonner(&source);
        delete b;
        b = nullptr;
        d.SAbonner(&source, {1});
        a.SeDesabonner(&source);
    };
    source.Notifier(1, nullptr);
    EXPECT_EQ(j, (std::vector<std::string>{"a:1", "c:1"}));

    // A handler that notifies the same source again: the nested dispatch has
    // its own walk, and the outer one goes on where it was.
    j.clear();
    a.action = nullptr;
    int profondeur = 0;
    c.action = [&] {
        if (profondeur++ == 0)
            source.Notifier(2, nullptr);
    };
    c.SAbonner(&source, {2});
    d.SAbonner(&source, {2});
    source.Notifier(1, nullptr);
    EXPECT_EQ(j, (std::vector<std::string>{"c:1", "c:2", "d:2", "d:1"}));
}

TEST(ObjetEvent, SourceDestroyedByAHandlerEndsTheDispatch)
{
    std::vector<std::string> j;
    auto* source = new TObjetEvent;
    TTemoin a("a", &j), b("b", &j);
    a.SAbonner(source, {1});
    b.SAbonner(source, {1});
    a.action = [&] { delete source; };
    source->Notifier(1, nullptr);
    EXPECT_EQ(j, (std::vector<std::string>{"a:1"}));
}
