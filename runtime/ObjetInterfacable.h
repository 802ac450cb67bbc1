// Objects that implement interfaces without reference counting.
//
// An interface is an abstract class (see Supports in runtime/Objet.h); holding
// a pointer to one never keeps the object alive and never frees it: whoever
// created the object frees it, and must make sure nobody still uses it.
//
// An object given a controlling object at construction passes every interface
// query to it: it then answers exactly as its controller does, and the
// interfaces of its own class are invisible. Delegates use this so that asking
// them for an interface gives their owner's.
#pragma once

#include "runtime/Objet.h"

#include <cstdint>
#include <vector>

class TObjetInterfacable : public TObject {
    QZ_CLASSE(TObjetInterfacable)

    // `controleur` (may be nullptr) must outlive this object; it is not owned.
    explicit TObjetInterfacable(TObject* controleur = nullptr) : controleur_(controleur) {}
    explicit TObjetInterfacable(TVierge) {}
    ~TObjetInterfacable() override;

    TObject* Controleur() const override { return controleur_; }

    // Interface I of the object that answers for this one, or nullptr.
    template <class I>
    I* QueryInterface() { return Supports<I>(static_cast<TObject*>(this)); }

private:
    TObject* controleur_ = nullptr;
};

// A list of objects with the same interface behaviour. When it owns its
// objects, removing, deleting or clearing an entry (and destroying the list)
// frees the object; Extract takes an entry out without freeing it. Indexes are
// 0-based and checked (EListError).
class TListeObjetsInterfacable : public TObject {
    QZ_CLASSE(TListeObjetsInterfacable)

    explicit TListeObjetsInterfacable(bool possedeObjets = true, TObject* controleur = nullptr)
        : possede_(possedeObjets), controleur_(controleur) {}
    explicit TListeObjetsInterfacable(TVierge) {}
    ~TListeObjetsInterfacable() override;

    TObject* Controleur() const override { return controleur_; }
    template <class I>
    I* QueryInterface() { return Supports<I>(static_cast<TObject*>(this)); }

    bool OwnsObjects() const { return possede_; }
    void SetOwnsObjects(bool v) { possede_ = v; }

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TObject* Items(int32_t i) const;
    TObject* operator[](int32_t i) const { return Items(i); }
    // Puts `o` in place of entry i; the old object is freed when owned (and
    // when it is not `o` itself).
    void SetItems(int32_t i, TObject* o);
    int32_t Add(TObject* o);                       // index of the new entry
    void Insert(int32_t i, TObject* o);
    void Delete(int32_t i);                        // frees when owned
    int32_t Remove(TObject* o);                    // first entry; index or -1; frees when owned
    TObject* Extract(TObject* o);                  // first entry, never freed; nullptr if absent
    int32_t IndexOf(const TObject* o) const;       // -1 when absent
    void Clear();                                  // frees every entry when owned
    const std::vector<TObject*>& Elements() const { return items_; }

private:
    void verifierIndice(int32_t i, int32_t max) const;

    std::vector<TObject*> items_;
    bool possede_ = false;
    TObject* controleur_ = nullptr;
};
