// Publish/subscribe by numbered event.
//
// A source (TObjetAbonnant) keeps, for each subscriber, the list of event ids
// it wants, and Notifier calls synchronously the TraiterEvent of every
// subscriber whose list holds the event (or that subscribed to all events), in
// subscription order, until one returns false. Event ids are allocated at run
// time by TObjetAbonnant::NouvelEventId (1, 2, 3 ...) from the explicit module
// initialisations, so their values depend on the start-up order.
//
// Subscriptions never own anything: a subscriber that is destroyed while
// subscribed must unsubscribe first; a source that is destroyed drops its
// subscriptions without notice. Main thread only.
#pragma once

#include "runtime/ObjetInterfacable.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

using TypeEventId = int32_t;

// The event ids of one subscription, in the order they were added. The list
// [-1] stands for every event.
struct TypeListeEventId {
    std::vector<TypeEventId> Ids;

    TypeListeEventId() = default;
    TypeListeEventId(std::initializer_list<TypeEventId> ids) : Ids(ids) {}
    explicit TypeListeEventId(std::vector<TypeEventId> ids) : Ids(std::move(ids)) {}
    bool operator==(const TypeListeEventId& o) const { return Ids == o.Ids; } // exact, same order
};

constexpr TypeEventId EventTous = -1;
// The all-events list [-1] and the empty list.
const TypeListeEventId& ListeTousEvents();
const TypeListeEventId& ListeVideEvents();

TypeListeEventId ListeUnEventId(TypeEventId id);
TypeListeEventId ListeEventIds(std::initializer_list<TypeEventId> ids); // order and duplicates kept
bool ContientEventId(const TypeListeEventId& l, TypeEventId id);
// a, then each id of b not yet in the result, in b's order.
TypeListeEventId UnionListesEventId(const TypeListeEventId& a, const TypeListeEventId& b);
bool IncluseListeEventId(const TypeListeEventId& a, const TypeListeEventId& b); // every id of a in b
// Same length and every id of a in b ([1, 1] and [1, 2] are "equal").
bool EgalesListesEventId(const TypeListeEventId& a, const TypeListeEventId& b);
bool DifferentesListesEventId(const TypeListeEventId& a, const TypeListeEventId& b);
bool StrictementIncluseListeEventId(const TypeListeEventId& a, const TypeListeEventId& b);
int32_t NombreEventIds(const TypeListeEventId& a);

// Source side.
class IAbonnant {
public:
    // `abonne` should implement IAbonne (others are skipped at dispatch).
    virtual void AjouterAbonne(TObject* abonne, const TypeListeEventId& ids) = 0;
    virtual void RetirerAbonne(TObject* abonne) = 0;
    // `parametre` may be nullptr and stays the caller's.
    virtual void Notifier(TypeEventId event, TObject* parametre) = 0;

protected:
    ~IAbonnant() = default;
};

// Subscriber side.
class IAbonne {
public:
    virtual void SAbonner(IAbonnant* source, const TypeListeEventId& ids) = 0;
    virtual void SeDesabonner(IAbonnant* source) = 0;
    // True lets the dispatch go on, false stops it.
    virtual bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) = 0;

protected:
    ~IAbonne() = default;
};

class TObjetAbonnant : public TObjetInterfacable, public IAbonnant {
    QZ_CLASSE(TObjetAbonnant)
    explicit TObjetAbonnant(TObject* controleur = nullptr) : TObjetInterfacable(controleur) {}
    explicit TObjetAbonnant(TVierge v) : TObjetInterfacable(v) {}
    ~TObjetAbonnant() override;

    // Next event id of the run: 1, 2, 3 ...
    static TypeEventId NouvelEventId();

    // Subscribes `abonne` to `ids`: the ids not yet held are appended to its
    // list; a subscriber that held exactly the all-events list [-1] gets
    // exactly `ids` instead. A new subscriber goes after the others.
    void AjouterAbonne(TObject* abonne, const TypeListeEventId& ids) override;
    // Removes the subscriber; nothing when it is not subscribed.
    void RetirerAbonne(TObject* abonne) override;
    // Calls, in subscription order, every subscriber whose list holds `event`
    // or is [-1], with this source as sender, until one returns false. The
    // dispatch goes over the subscriptions as they were when it began:
    // subscribers added meanwhile are not called, subscribers removed
    // meanwhile are skipped, and a nested Notifier has its own walk.
    void Notifier(TypeEventId event, TObject* parametre) override;

    // The list held for `abonne` (empty when not subscribed) and the number of
    // subscribers.
    TypeListeEventId ListeAbonne(const TObject* abonne) const;
    int32_t NombreAbonnes() const { return static_cast<int32_t>(abonnes_.size()); }

private:
    std::vector<std::pair<TObject*, TypeListeEventId>> abonnes_;
    bool* detruit_ = nullptr; // set by the destructor while a dispatch runs
};

// A subscriber; TraiterEvent returns true here.
class TObjetAbonne : public TObjetInterfacable, public IAbonne {
    QZ_CLASSE(TObjetAbonne)
    explicit TObjetAbonne(TObject* controleur = nullptr) : TObjetInterfacable(controleur) {}
    explicit TObjetAbonne(TVierge v) : TObjetInterfacable(v) {}

    void SAbonner(IAbonnant* source, const TypeListeEventId& ids) override;
    void SeDesabonner(IAbonnant* source) override;
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) override;
};

// Both source and subscriber.
class TObjetEvent : public TObjetAbonnant, public IAbonne {
    QZ_CLASSE(TObjetEvent)
    explicit TObjetEvent(TObject* controleur = nullptr) : TObjetAbonnant(controleur) {}
    explicit TObjetEvent(TVierge v) : TObjetAbonnant(v) {}

    void SAbonner(IAbonnant* source, const TypeListeEventId& ids) override;
    void SeDesabonner(IAbonnant* source) override;
    bool TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre) override;
};
