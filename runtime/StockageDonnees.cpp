/*
 * Implements the lists that services fill and the stores that give each thread its own list.
 * GetDonnees finds or creates the calling thread's entry, tagged with a flag that the thread's
 * exit sets. Nettoyer later pulls out the entries whose flag is set and passes their data to
 * RecupererDonnees, which frees it, after merging the objects into the caller's list when the
 * store owns them. The store's lock guards the entries, not the contents of the lists.
 */
#include "runtime/StockageDonnees.h"

#include <algorithm>

QZ_DEFINIR_CLASSE_ABSTRAITE(TListeObjets, TObject)
QZ_DEFINIR_CLASSE_ABSTRAITE(TListeInterfaces, TObject)
QZ_DEFINIR_CLASSE_ABSTRAITE(TStockageDonnees, TObject)
QZ_DEFINIR_CLASSE_ABSTRAITE(TStockageInterfaces, TStockageDonnees)
QZ_DEFINIR_CLASSE_ABSTRAITE(TStockageParThread, TStockageDonnees)
QZ_DEFINIR_CLASSE_ABSTRAITE(TStockageObjetsParThread, TStockageParThread)
QZ_DEFINIR_CLASSE_ABSTRAITE(TStockageInterfacesParThread, TStockageParThread)

// ---------------------------------------------------------------------------

TListeObjets::~TListeObjets()
{
    if (!possede_)
        return;
    // Each object leaves the list before it is deleted, newest first, so a destructor that calls
    // Retirer on this list finds itself already absent.
    while (TObject* o = ExtraireDernier())
        delete o;
}

bool TListeObjets::Ajouter(TObject* o)
{
    if (!o || positions_.count(o))
        return false;
    positions_.emplace(o, base_ + items_.size());
    items_.push_back(o);
    return true;
}

bool TListeObjets::Retirer(TObject* o)
{
    auto it = positions_.find(o);
    if (it == positions_.end())
        return false;
    // A hole is left instead of erasing, so the positions recorded for later objects stay valid.
    items_[it->second - base_] = nullptr;
    positions_.erase(it);
    // Trimming the holes at the end keeps the last slot occupied, so the next Ajouter reuses those
    // positions.
    while (!items_.empty() && !items_.back())
        items_.pop_back();
    // With 100 slots, compaction waits until 49 objects are left; lists of 64 slots or fewer keep
    // their holes.
    if (items_.size() > 64 && positions_.size() < items_.size() / 2)
        compacter();
    return true;
}

int32_t TListeObjets::IndexDe(const TObject* o) const
{
    auto it = positions_.find(o);
    return it == positions_.end() ? -1 : static_cast<int32_t>(it->second - base_);
}

TObject* TListeObjets::ExtraireDernier()
{
    while (!items_.empty() && !items_.back())
        items_.pop_back();
    if (items_.empty())
        return nullptr;
    TObject* o = items_.back();
    items_.pop_back();
    positions_.erase(o);
    while (!items_.empty() && !items_.back())
        items_.pop_back();
    return o;
}

std::vector<TObject*> TListeObjets::Elements() const
{
    std::vector<TObject*> r;
    r.reserve(positions_.size());
    for (TObject* o : items_)
        if (o)
            r.push_back(o);
    return r;
}

void TListeObjets::compacter()
{
    std::vector<TObject*> dense;
    dense.reserve(positions_.size());
    for (TObject* o : items_)
        if (o)
            dense.push_back(o);
    base_ = 0;
    items_.swap(dense);
    // positions_ holds the same objects as items_, so this rewrites existing keys and adds none.
    for (size_t i = 0; i < items_.size(); ++i)
        positions_[items_[i]] = i;
}

// ---------------------------------------------------------------------------

bool TListeInterfaces::Ajouter(TObject* o)
{
    // Both the look-up and the stored pointer go through RepondantInterfaces, so two objects with
    // the same answering object count as one entry.
    if (!o || IndexDe(o) >= 0)
        return false;
    items_.push_back(RepondantInterfaces(o));
    return true;
}

bool TListeInterfaces::Retirer(TObject* o)
{
    int32_t i = IndexDe(o);
    if (i < 0)
        return false;
    items_.erase(items_.begin() + i);
    return true;
}

int32_t TListeInterfaces::IndexDe(TObject* o) const
{
    if (!o)
        return -1;
    auto it = std::find(items_.begin(), items_.end(), RepondantInterfaces(o));
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

// ---------------------------------------------------------------------------

namespace {
struct SentinelleThread {
    // Shared with the store entries, so the flag can still be read after the thread and this
    // sentinel are gone.
    std::shared_ptr<std::atomic<bool>> termine = std::make_shared<std::atomic<bool>>(false);
    ~SentinelleThread() { termine->store(true); }
};
} // namespace

std::shared_ptr<const std::atomic<bool>> EtatThreadCourant()
{
    thread_local SentinelleThread sentinelle;
    return sentinelle.termine;
}

TStockageParThread::~TStockageParThread()
{
    Vider();
}

// LibererDonnees is virtual, and during destruction it resolves to the class whose destructor is
// running; that is why derived stores call this first. The base destructor's own call then finds
// no entries. The lock is held while data is freed, so destructors run from here must not call
// back into this store.
void TStockageParThread::Vider()
{
    std::lock_guard<std::mutex> verrou(verrou_);
    const auto moi = std::this_thread::get_id();
    std::vector<TObjetDeThread> entrees;
    entrees.swap(entrees_);
    for (auto& e : entrees)
        LibererDonnees(e.Donnees, e.Thread == moi, e.Termine->load());
}

TObject* TStockageParThread::GetDonnees()
{
    std::lock_guard<std::mutex> verrou(verrou_);
    const auto moi = std::this_thread::get_id();
    // A thread id can be reused once its thread has ended, so an entry marked ended is skipped
    // even when the id matches; the new thread gets its own entry and the old one waits for
    // Nettoyer.
    for (auto& e : entrees_)
        if (e.Thread == moi && !e.Termine->load() && e.Donnees)
            return e.Donnees;
    TObjetDeThread e;
    e.Thread = moi;
    e.Termine = EtatThreadCourant();
    e.Donnees = CreerDonnees();
    entrees_.push_back(e);
    return e.Donnees;
}

void TStockageParThread::Nettoyer()
{
    std::vector<TObject*> recuperees;
    {
        std::lock_guard<std::mutex> verrou(verrou_);
        auto fin = std::remove_if(entrees_.begin(), entrees_.end(), [&](const TObjetDeThread& e) {
            if (!e.Termine->load())
                return false;
            recuperees.push_back(e.Donnees);
            return true;
        });
        entrees_.erase(fin, entrees_.end());
    }
    // The lock is released by now because an owning store calls GetDonnees from RecupererDonnees,
    // and locking the same mutex twice would deadlock.
    if (!recuperees.empty())
        RecupererDonnees(recuperees);
}

int32_t TStockageParThread::NombreThreads()
{
    std::lock_guard<std::mutex> verrou(verrou_);
    return static_cast<int32_t>(entrees_.size());
}

void TStockageParThread::LibererDonnees(TObject* donnees, bool, bool)
{
    delete donnees;
}

void TStockageParThread::RecupererDonnees(std::vector<TObject*>& donnees)
{
    for (TObject* d : donnees)
        LibererDonnees(d, false, true);
    donnees.clear();
}

// ---------------------------------------------------------------------------

TStockageObjetsParThread::~TStockageObjetsParThread()
{
    Vider();
}

TObject* TStockageObjetsParThread::CreerDonnees()
{
    return new TListeObjets(possedeObjets_);
}

void TStockageObjetsParThread::LibererDonnees(TObject* donnees, bool courant, bool termine)
{
    if (!courant && !termine)
        if (auto* l = dynamic_cast<TListeObjets*>(donnees))
            l->SetOwnsObjects(false);
    delete donnees;
}

void TStockageObjetsParThread::RecupererDonnees(std::vector<TObject*>& donnees)
{
    if (possedeObjets_ && !donnees.empty()) {
        auto* ici = static_cast<TListeObjets*>(GetDonnees());
        for (TObject* d : donnees) {
            auto* source = static_cast<TListeObjets*>(d);
            // Ajouter refuses duplicates, so an object listed by two ended threads arrives once.
            for (TObject* o : source->Elements())
                ici->Ajouter(o);
            // The base version frees these lists as those of ended threads, which leaves ownership
            // on; without this line the objects just moved would be deleted with their old list.
            source->SetOwnsObjects(false);
        }
    }
    TStockageParThread::RecupererDonnees(donnees);
}

TStockageInterfacesParThread::~TStockageInterfacesParThread()
{
    Vider();
}
