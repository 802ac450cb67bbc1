// Doubly linked lists of nodes. A list is referred to by a pointer to its
// header; headers and nodes are zero-filled blocks (runtime/Memoire.h). The
// data a node points to is set and owned by the caller and never freed here.
//
// Positions are 1-based and the caller's to keep in range.
#pragma once

#include <cstdint>

struct TypeNoeudCha {
    void* Donnee;
    TypeNoeudCha* Suivant;
    TypeNoeudCha* Precedent;
};

struct TypeListeCha {
    TypeNoeudCha* Premier;
    TypeNoeudCha* Dernier;
};

// A new empty header.
TypeListeCha* ListeChaCreer();
// A new zeroed node.
TypeNoeudCha* ListeChaCreerNoeud();
// k = 1 or an empty list: the node becomes the first; otherwise it goes
// before the node at position k, or after the last node when k is past the end.
void ListeChaInserer(TypeNoeudCha* noeud, int32_t k, TypeListeCha* liste);
// Unlinks the node when it belongs to the list (its links become nullptr); a
// node not in the list is left alone.
void ListeChaRetirer(TypeNoeudCha* noeud, TypeListeCha* liste);
// Unlinks and returns the node at that position, nullptr when there is none.
TypeNoeudCha* ListeChaExtraire(int32_t position, TypeListeCha* liste);
// Unlinks the node (when in the list) and frees it; nullptr is ignored.
void ListeChaLibererNoeud(TypeNoeudCha* noeud, TypeListeCha* liste);
// Frees every node and the header and sets the variable to nullptr;
// nullptr is ignored.
void ListeChaLiberer(TypeListeCha*& liste);
bool ListeChaContient(const TypeNoeudCha* noeud, const TypeListeCha* liste);
// 1-based position, 0 when absent.
int32_t ListeChaPosition(const TypeNoeudCha* noeud, const TypeListeCha* liste);
// The node at that position (0 or 1: the first), nullptr past the end.
TypeNoeudCha* ListeChaNoeud(int32_t position, const TypeListeCha* liste);
int32_t ListeChaNombre(const TypeListeCha* liste);
