// TStockage: a growable store of pointers used as a stack (LIFO) or a queue
// (FIFO); TPile is its stack form. The entry array grows and shrinks by
// blocks of 10 entries; an emptied store holds no array. The stored pointers
// are never freed by the store.
#pragma once

#include "runtime/Objet.h"

#include <cstdint>

class TStockage : public TObject {
public:
    explicit TStockage(bool lifo);
    ~TStockage() override;

    // Appends; the array grows by one block of 10 first when full.
    void Ajouter(void* p);
    // Appends every entry of the other store in its order; nothing when
    // `autre` is nullptr.
    void AjouterTout(const TStockage* autre);
    bool NonVide() const { return nombre_ > 0; }
    int32_t Nombre() const { return nombre_; }
    int32_t Blocs() const { return blocs_; }
    bool Lifo() const { return lifo_; }
    // Entry i (0-based) in the order added.
    void* Element(int32_t i) const { return entrees_[i]; }
    // Removes and returns the last entry (LIFO) or the first (FIFO);
    // nullptr when empty. The array then shrinks by one block when
    // (blocks - 1) x 10 >= count.
    void* Retirer();

private:
    int32_t nombre_ = 0;
    int32_t blocs_ = 0;
    void** entrees_ = nullptr;
    bool lifo_;
};

class TPile : public TStockage {
public:
    TPile() : TStockage(true) {}
};
