/*
 * Exercises a doubly linked list of nodes and a pointer store that serves as queue or stack,
 * through their public calls alone. Noeuds copies a list's nodes into a vector and checks the
 * backward walk on the way, so each order comparison also verifies both link directions. The
 * store's test uses addresses of array slots as distinct values and follows the block count while
 * items go in and out.
 */
#include "runtime/ListeCha.h"
#include "runtime/Stockage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TypeNoeudCha*> Noeuds(const TypeListeCha* l)
{
    std::vector<TypeNoeudCha*> r;
    for (TypeNoeudCha* n = l->Premier; n; n = n->Suivant)
        r.push_back(n);
    // The backward links agree.
    std::vector<TypeNoeudCha*> arriere;
    for (TypeNoeudCha* n = l->Dernier; n; n = n->Precedent)
        arriere.insert(arriere.begin(), n);
    EXPECT_EQ(r, arriere);
    return r;
}

TEST(ListeCha, InsertExtractAndPositions)
{
    TypeListeCha* l = ListeChaCreer();
    TypeNoeudCha *a = ListeChaCreerNoeud(), *b = ListeChaCreerNoeud(), *c = ListeChaCreerNoeud(), *d = ListeChaCreerNoeud();
    ListeChaInserer(a, 1, l);
    ListeChaInserer(b, 3, l); // past the end: appended
    EXPECT_EQ(Noeuds(l), (std::vector<TypeNoeudCha*>{a, b}));
    ListeChaInserer(c, 2, l);
    ListeChaInserer(d, 1, l);
    EXPECT_EQ(Noeuds(l), (std::vector<TypeNoeudCha*>{d, a, c, b}));
    EXPECT_EQ(ListeChaNombre(l), 4);
    EXPECT_EQ(ListeChaPosition(c, l), 3);
    // Positions count from 1, as c in third place shows. Position 0 still yields the first node,
    // while 5, past the four nodes, yields null.
    EXPECT_EQ(ListeChaNoeud(0, l), d);
    EXPECT_EQ(ListeChaNoeud(5, l), nullptr);
    EXPECT_EQ(ListeChaExtraire(5, l), nullptr);
    EXPECT_EQ(ListeChaExtraire(4, l), b);
    EXPECT_EQ(Noeuds(l), (std::vector<TypeNoeudCha*>{d, a, c}));
    EXPECT_FALSE(ListeChaContient(b, l));
    ListeChaRetirer(b, l); // not in the list: left alone
    // b was extracted above, so releasing it must not disturb the list. d is still linked, and its
    // release unlinks it, leaving a and c.
    ListeChaLibererNoeud(b, l);
    ListeChaLibererNoeud(nullptr, l);
    ListeChaLibererNoeud(d, l);
    EXPECT_EQ(Noeuds(l), (std::vector<TypeNoeudCha*>{a, c}));
    ListeChaLiberer(l);
    // The release sets the caller's pointer to null, so the next call runs on a null list.
    EXPECT_EQ(l, nullptr);
    ListeChaLiberer(l);
}

TEST(Stockage, QueueAndStackOrderAndBlockGrowth)
{
    int v[25];
    TStockage file(false);
    EXPECT_EQ(file.Retirer(), nullptr);
    file.Ajouter(&v[0]);
    EXPECT_EQ(file.Blocs(), 1);
    for (int i = 1; i < 10; ++i)
        file.Ajouter(&v[i]);
    EXPECT_EQ(file.Blocs(), 1);
    // Ten pointers share one block: the eleventh opens a second and the twenty-first a third.
    file.Ajouter(&v[10]);
    EXPECT_EQ(file.Blocs(), 2);
    for (int i = 11; i < 21; ++i)
        file.Ajouter(&v[i]);
    EXPECT_EQ(file.Blocs(), 3);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(file.Retirer(), &v[i]);
    EXPECT_FALSE(file.NonVide());
    EXPECT_EQ(file.Blocs(), 0);

    TPile pile;
    for (int i = 0; i < 3; ++i)
        pile.Ajouter(&v[i]);
    TStockage copie(true);
    // Copying must leave pile as it was and keep its order, since both are emptied side by side
    // below.
    copie.AjouterTout(&pile);
    copie.AjouterTout(nullptr);
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(pile.Retirer(), &v[i]);
        EXPECT_EQ(copie.Retirer(), &v[i]);
    }
    EXPECT_EQ(pile.Retirer(), nullptr);
}

} // namespace
