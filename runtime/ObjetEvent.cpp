/*
 * Keeps event subscriptions and dispatches events to them. Ids come from one counter, subscribers
 * gather them into lists, and AjouterAbonne merges each list into the source's entry for that
 * subscriber. Notifier picks the matching entries, then calls their TraiterEvent in turn. Handlers
 * may subscribe, unsubscribe or even destroy the source during the walk, so Notifier works from a
 * copy and watches a flag shared with the destructor.
 */
#include "runtime/ObjetEvent.h"

#include <algorithm>

QZ_DEFINIR_CLASSE(TObjetAbonnant, TObjetInterfacable)
QZ_DEFINIR_CLASSE(TObjetAbonne, TObjetInterfacable)
QZ_DEFINIR_CLASSE(TObjetEvent, TObjetAbonnant)

namespace {
TypeEventId compteurEvents = 0;
}

const TypeListeEventId& ListeTousEvents()
{
    static const TypeListeEventId tous{EventTous};
    return tous;
}

const TypeListeEventId& ListeVideEvents()
{
    static const TypeListeEventId vide;
    return vide;
}

TypeListeEventId ListeUnEventId(TypeEventId id)
{
    return TypeListeEventId{id};
}

TypeListeEventId ListeEventIds(std::initializer_list<TypeEventId> ids)
{
    return TypeListeEventId(ids);
}

bool ContientEventId(const TypeListeEventId& l, TypeEventId id)
{
    return std::find(l.Ids.begin(), l.Ids.end(), id) != l.Ids.end();
}

TypeListeEventId UnionListesEventId(const TypeListeEventId& a, const TypeListeEventId& b)
{
    TypeListeEventId r = a;
    for (TypeEventId id : b.Ids)
        if (!ContientEventId(r, id))
            r.Ids.push_back(id);
    return r;
}

// An empty `a` is included in every list. Duplicates in `a` count for nothing: [1, 1] is included
// in [1].
bool IncluseListeEventId(const TypeListeEventId& a, const TypeListeEventId& b)
{
    return std::all_of(a.Ids.begin(), a.Ids.end(), [&](TypeEventId id) { return ContientEventId(b, id); });
}

bool EgalesListesEventId(const TypeListeEventId& a, const TypeListeEventId& b)
{
    // Order is ignored, unlike operator==: [1, 2] equals [2, 1] here. With duplicates the argument
    // order matters, since only `a` is searched for in `b`.
    return a.Ids.size() == b.Ids.size() && IncluseListeEventId(a, b);
}

bool DifferentesListesEventId(const TypeListeEventId& a, const TypeListeEventId& b)
{
    return !EgalesListesEventId(a, b);
}

bool StrictementIncluseListeEventId(const TypeListeEventId& a, const TypeListeEventId& b)
{
    return IncluseListeEventId(a, b) && DifferentesListesEventId(a, b);
}

int32_t NombreEventIds(const TypeListeEventId& a)
{
    return static_cast<int32_t>(a.Ids.size());
}

// ---------------------------------------------------------------------------

TObjetAbonnant::~TObjetAbonnant()
{
    // Non-null only while a Notifier of this source is running; it points to a local of the
    // innermost one.
    if (detruit_)
        *detruit_ = true;
}

TypeEventId TObjetAbonnant::NouvelEventId()
{
    return ++compteurEvents;
}

void TObjetAbonnant::AjouterAbonne(TObject* abonne, const TypeListeEventId& ids)
{
    auto it = std::find_if(abonnes_.begin(), abonnes_.end(), [&](const auto& e) { return e.first == abonne; });
    if (it == abonnes_.end()) {
        // The union with the empty list drops duplicates: [4, 4, 7] is stored as [4, 7].
        TypeListeEventId l = UnionListesEventId(ListeVideEvents(), ids);
        if (!l.Ids.empty())
            abonnes_.emplace_back(abonne, std::move(l));
        return;
    }
    // Narrowing case: a subscriber holding [-1] that asks for [5] ends with [5], not [-1, 5].
    // Replacing with an empty list is the only way to reach the erase below.
    if (it->second == ListeTousEvents())
        it->second = ids;
    else
        it->second = UnionListesEventId(it->second, ids);
    if (it->second.Ids.empty())
        abonnes_.erase(it); // the empty list stands for "not subscribed"
}

void TObjetAbonnant::RetirerAbonne(TObject* abonne)
{
    auto it = std::find_if(abonnes_.begin(), abonnes_.end(), [&](const auto& e) { return e.first == abonne; });
    if (it != abonnes_.end())
        abonnes_.erase(it);
}

TypeListeEventId TObjetAbonnant::ListeAbonne(const TObject* abonne) const
{
    for (const auto& e : abonnes_)
        if (e.first == abonne)
            return e.second;
    return {};
}

void TObjetAbonnant::Notifier(TypeEventId event, TObject* parametre)
{
    if (abonnes_.empty())
        return;
    // Copied because handlers may change abonnes_, which would invalidate iterators over it.
    std::vector<TObject*> destinataires;
    for (const auto& e : abonnes_)
        if (ContientEventId(e.second, event) || e.second == ListeTousEvents())
            destinataires.push_back(e.first);

    bool detruit = false;
    bool* precedent = detruit_;
    detruit_ = &detruit;
    // Runs on every exit, exceptions included. While the source lives, it puts back the outer
    // dispatch's flag. Once the source is destroyed, `lien` refers to a dead member and must not
    // be touched, so the news goes to the outer dispatch's own local instead.
    struct Fin {
        bool& detruit;
        bool*& lien;
        bool* precedent;
        ~Fin()
        {
            if (!detruit)
                lien = precedent;
            else if (precedent)
                *precedent = true; // an outer dispatch of the same source must stop too
        }
    } fin{detruit, detruit_, precedent};

    // Membership is checked by address before the pointer is used, since a departed subscriber may
    // already be freed.
    for (TObject* abonne : destinataires) {
        // Skip a subscriber that left (and may be gone) since the dispatch began.
        if (std::none_of(abonnes_.begin(), abonnes_.end(), [&](const auto& e) { return e.first == abonne; }))
            continue;
        IAbonne* cible = Supports<IAbonne>(abonne);
        if (!cible)
            continue;
        if (!cible->TraiterEvent(this, event, parametre))
            return;
        // Must come before the next turn of the loop, which would read abonnes_ from a destroyed
        // source.
        if (detruit)
            return; // the source was destroyed by the handler
    }
}

// ---------------------------------------------------------------------------

void TObjetAbonne::SAbonner(IAbonnant* source, const TypeListeEventId& ids)
{
    if (source)
        source->AjouterAbonne(this, ids);
}

void TObjetAbonne::SeDesabonner(IAbonnant* source)
{
    if (source)
        source->RetirerAbonne(this);
}

bool TObjetAbonne::TraiterEvent(TObject*, TypeEventId, TObject*)
{
    return true;
}

void TObjetEvent::SAbonner(IAbonnant* source, const TypeListeEventId& ids)
{
    if (source)
        source->AjouterAbonne(this, ids);
}

void TObjetEvent::SeDesabonner(IAbonnant* source)
{
    if (source)
        source->RetirerAbonne(this);
}

bool TObjetEvent::TraiterEvent(TObject*, TypeEventId, TObject*)
{
    return true;
}
