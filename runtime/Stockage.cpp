/*
 * Keeps the pointers packed from index 0 in an array with room for exactly blocs_ x 10 entries, so
 * the next free slot is entrees_[nombre_]. Stack and queue append there alike and differ only in
 * the end that Retirer takes from.
 */
#include "runtime/Stockage.h"

#include "runtime/Memoire.h"

#include <cstring>

namespace {
constexpr int32_t TailleBloc = 10;
}

TStockage::TStockage(bool lifo) : lifo_(lifo) {}

TStockage::~TStockage() { LibererMemoireDe(entrees_); }

void TStockage::Ajouter(void* p)
{
    if (nombre_ + 1 > blocs_ * TailleBloc) {
        RedimensionnerMemoireDe(entrees_, static_cast<std::size_t>(blocs_ * TailleBloc),
                                static_cast<std::size_t>((blocs_ + 1) * TailleBloc));
        ++blocs_;
    }
    entrees_[nombre_++] = p;
}

void TStockage::AjouterTout(const TStockage* autre)
{
    if (autre == nullptr)
        return;
    const int32_t n = autre->nombre_; // the other store may be this one
    for (int32_t i = 0; i < n; ++i)
        Ajouter(autre->entrees_[i]);
}

void* TStockage::Retirer()
{
    if (nombre_ == 0)
        return nullptr;
    void* p = nullptr;
    if (lifo_) {
        p = entrees_[--nombre_];
    } else {
        p = entrees_[0];
        --nombre_;
        // nombre_ is already lowered, so it counts the entries that slide down one slot; the
        // ranges overlap, hence memmove.
        std::memmove(entrees_, entrees_ + 1, static_cast<std::size_t>(nombre_) * sizeof(void*));
    }
    entrees_[nombre_] = nullptr;
    // Going from 11 entries to 10 gives back the second block, and from 1 to 0 the last one.
    if ((blocs_ - 1) * TailleBloc >= nombre_) {
        RedimensionnerMemoireDe(entrees_, static_cast<std::size_t>(blocs_ * TailleBloc),
                                static_cast<std::size_t>((blocs_ - 1) * TailleBloc));
        --blocs_;
    }
    return p;
}
