// Storage of the idle-time services: one data object shared by every thread,
// or one per thread.
//
// A per-thread store keys its entries by thread and knows when a thread has
// ended (a thread-exit hook marks it), so that Nettoyer can hand the data of
// ended threads over to the calling thread. Every look-up, creation, count and
// hand-over takes the store's lock.
#pragma once

#include "runtime/ObjetInterfacable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// An ordered list of distinct objects with constant-time membership: the data
// of the object services (and of the collector). When it owns its objects,
// destroying the list frees those still in it. Positions are in order of
// addition; removed entries leave a hole until the list compacts itself, so
// IndexDe gives an increasing position, not a dense index.
class TListeObjets : public TObject {
    QZ_CLASSE(TListeObjets)
    explicit TListeObjets(bool possedeObjets) : possede_(possedeObjets) {}
    ~TListeObjets() override;

    bool OwnsObjects() const { return possede_; }
    void SetOwnsObjects(bool v) { possede_ = v; }
    bool Ajouter(TObject* o);           // false when already there (or nullptr)
    bool Retirer(TObject* o);           // never frees; false when absent
    int32_t IndexDe(const TObject* o) const; // -1 when absent
    bool Contient(const TObject* o) const { return IndexDe(o) >= 0; }
    int32_t Count() const { return static_cast<int32_t>(positions_.size()); }
    // Takes the most recently added object out of the list (never frees it);
    // nullptr when empty.
    TObject* ExtraireDernier();
    // The objects in order.
    std::vector<TObject*> Elements() const;

private:
    void compacter();

    std::vector<TObject*> items_; // nullptr for a hole
    std::unordered_map<const TObject*, size_t> positions_;
    size_t base_ = 0; // positions are counted from here (moves on compaction)
    bool possede_;
};

// A list of objects held for their interfaces (by the identity of the object
// answering for them, see RepondantInterfaces); never owns them.
class TListeInterfaces : public TObject {
    QZ_CLASSE(TListeInterfaces)
    TListeInterfaces() = default;
    bool Ajouter(TObject* o);           // false when already there
    bool Retirer(TObject* o);           // false when absent
    int32_t IndexDe(TObject* o) const;
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TObject* Items(int32_t i) const { return items_.at(static_cast<size_t>(i)); }
    const std::vector<TObject*>& Elements() const { return items_; }

private:
    std::vector<TObject*> items_;
};

class TStockageDonnees : public TObject {
    QZ_CLASSE(TStockageDonnees)
    // `proprietaire`: the object that frees this storage (nullptr: none).
    explicit TStockageDonnees(TObject* proprietaire) : proprietaire_(proprietaire) {}
    TObject* Proprietaire() const { return proprietaire_; }
    // The data object for the calling thread (owned by the storage).
    virtual TObject* GetDonnees() = 0;
    virtual void Nettoyer() {}

private:
    TObject* proprietaire_;
};

// One TListeInterfaces shared by every thread.
class TStockageInterfaces : public TStockageDonnees {
    QZ_CLASSE(TStockageInterfaces)
    explicit TStockageInterfaces(TObject* proprietaire) : TStockageDonnees(proprietaire) {}
    TObject* GetDonnees() override { return &liste_; }

private:
    TListeInterfaces liste_;
};

// The entry of one thread in a per-thread store.
struct TObjetDeThread {
    std::thread::id Thread;
    std::shared_ptr<const std::atomic<bool>> Termine; // set when the thread has ended
    TObject* Donnees = nullptr;                        // owned by the store
};

class TStockageParThread : public TStockageDonnees {
    QZ_CLASSE(TStockageParThread)
    explicit TStockageParThread(TObject* proprietaire) : TStockageDonnees(proprietaire) {}
    // Releases every entry's data (LibererDonnees), under the lock. Derived
    // stores must call Vider() in their own destructor, since the release is
    // theirs.
    ~TStockageParThread() override;

    // The calling thread's data, created on its first look-up (CreerDonnees
    // runs under the lock).
    TObject* GetDonnees() override;
    // Takes the data of ended threads out of the store and passes it to
    // RecupererDonnees (outside the lock).
    void Nettoyer() override;
    int32_t NombreThreads();

protected:
    virtual TObject* CreerDonnees() = 0;
    // Frees one thread's data. `courant`: it is the calling thread's;
    // `termine`: that thread has ended.
    virtual void LibererDonnees(TObject* donnees, bool courant, bool termine);
    // Releases the data of ended threads (not the calling thread's, ended).
    virtual void RecupererDonnees(std::vector<TObject*>& donnees);
    void Vider();

    std::mutex verrou_;
    std::vector<TObjetDeThread> entrees_;
};

// Per-thread TListeObjets with the store's owns-objects flag.
class TStockageObjetsParThread : public TStockageParThread {
    QZ_CLASSE(TStockageObjetsParThread)
    TStockageObjetsParThread(TObject* proprietaire, bool possedeObjets)
        : TStockageParThread(proprietaire), possedeObjets_(possedeObjets) {}
    ~TStockageObjetsParThread() override;
    bool PossedeObjets() const { return possedeObjets_; }

protected:
    TObject* CreerDonnees() override;
    // The objects of a live thread other than the calling one may still be in
    // use: its list stops owning them before it is freed.
    void LibererDonnees(TObject* donnees, bool courant, bool termine) override;
    // An owning store moves the objects of ended threads into the calling
    // thread's list (unless already there), then frees the source lists.
    void RecupererDonnees(std::vector<TObject*>& donnees) override;

private:
    bool possedeObjets_;
};

// Per-thread TListeInterfaces.
class TStockageInterfacesParThread : public TStockageParThread {
    QZ_CLASSE(TStockageInterfacesParThread)
    explicit TStockageInterfacesParThread(TObject* proprietaire) : TStockageParThread(proprietaire) {}
    ~TStockageInterfacesParThread() override;

protected:
    TObject* CreerDonnees() override { return new TListeInterfaces; }
};

// Whether the calling thread's exit hook is in place; used by the stores.
std::shared_ptr<const std::atomic<bool>> EtatThreadCourant();
