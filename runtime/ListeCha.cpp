/*
 * Keeps the forward links, the backward links and the header's two ends in step as nodes are
 * added, moved out and freed. Insertion and extraction find their place by walking from Premier,
 * and removal first walks the list to prove membership, so these operations take time proportional
 * to the length. An empty list has both Premier and Dernier at nullptr.
 */
#include "runtime/ListeCha.h"

#include "runtime/Memoire.h"

TypeListeCha* ListeChaCreer() { return static_cast<TypeListeCha*>(AllouerMemoire(sizeof(TypeListeCha))); }

TypeNoeudCha* ListeChaCreerNoeud() { return static_cast<TypeNoeudCha*>(AllouerMemoire(sizeof(TypeNoeudCha))); }

void ListeChaInserer(TypeNoeudCha* noeud, int32_t k, TypeListeCha* liste)
{
    if (liste->Premier == nullptr) {
        noeud->Suivant = noeud->Precedent = nullptr;
        liste->Premier = liste->Dernier = noeud;
        return;
    }
    // Zero and negative positions also insert at the head.
    if (k <= 1) {
        noeud->Precedent = nullptr;
        noeud->Suivant = liste->Premier;
        liste->Premier->Precedent = noeud;
        liste->Premier = noeud;
        return;
    }
    // With A, B, C and k = 2, place is B and the node lands between A and B; with k = 4 the walk
    // runs off the end and the node is appended after C.
    TypeNoeudCha* place = ListeChaNoeud(k, liste);
    if (place == nullptr) {
        noeud->Suivant = nullptr;
        noeud->Precedent = liste->Dernier;
        liste->Dernier->Suivant = noeud;
        liste->Dernier = noeud;
        return;
    }
    noeud->Suivant = place;
    noeud->Precedent = place->Precedent;
    // Must run before place->Precedent is overwritten, since it reaches the left neighbour through
    // that link.
    place->Precedent->Suivant = noeud; // k > 1, so there is a node before
    place->Precedent = noeud;
}

void ListeChaRetirer(TypeNoeudCha* noeud, TypeListeCha* liste)
{
    // The membership walk keeps a node of another list from altering this header: a node without
    // Precedent would otherwise overwrite Premier.
    if (noeud == nullptr || !ListeChaContient(noeud, liste))
        return;
    if (noeud->Precedent)
        noeud->Precedent->Suivant = noeud->Suivant;
    else
        liste->Premier = noeud->Suivant;
    if (noeud->Suivant)
        noeud->Suivant->Precedent = noeud->Precedent;
    else
        liste->Dernier = noeud->Precedent;
    noeud->Suivant = noeud->Precedent = nullptr;
}

TypeNoeudCha* ListeChaExtraire(int32_t position, TypeListeCha* liste)
{
    // Needed because ListeChaNoeud answers the first node for positions below 1.
    if (position < 1)
        return nullptr;
    TypeNoeudCha* n = ListeChaNoeud(position, liste);
    if (n != nullptr)
        ListeChaRetirer(n, liste);
    return n;
}

void ListeChaLibererNoeud(TypeNoeudCha* noeud, TypeListeCha* liste)
{
    if (noeud == nullptr)
        return;
    ListeChaRetirer(noeud, liste);
    // Frees the node even when it was not in the list. The pointer is passed by value, so the
    // caller's own variable still holds the old address.
    LibererMemoireDe(noeud);
}

void ListeChaLiberer(TypeListeCha*& liste)
{
    if (liste == nullptr)
        return;
    for (TypeNoeudCha* n = liste->Premier; n != nullptr;) {
        // The next link is read first because the node's memory is gone after the release, which
        // also sets n to nullptr.
        TypeNoeudCha* suivant = n->Suivant;
        LibererMemoireDe(n);
        n = suivant;
    }
    LibererMemoireDe(liste);
}

bool ListeChaContient(const TypeNoeudCha* noeud, const TypeListeCha* liste) { return ListeChaPosition(noeud, liste) != 0; }

int32_t ListeChaPosition(const TypeNoeudCha* noeud, const TypeListeCha* liste)
{
    if (liste == nullptr)
        return 0;
    int32_t p = 1;
    for (const TypeNoeudCha* n = liste->Premier; n != nullptr; n = n->Suivant, ++p)
        if (n == noeud)
            return p;
    return 0;
}

TypeNoeudCha* ListeChaNoeud(int32_t position, const TypeListeCha* liste)
{
    if (liste == nullptr)
        return nullptr;
    TypeNoeudCha* n = liste->Premier;
    for (int32_t p = 1; n != nullptr && p < position; ++p)
        n = n->Suivant;
    return n;
}

int32_t ListeChaNombre(const TypeListeCha* liste)
{
    int32_t c = 0;
    if (liste != nullptr)
        for (const TypeNoeudCha* n = liste->Premier; n != nullptr; n = n->Suivant)
            ++c;
    return c;
}
