/*
 * Checks a set of unsigned 32-bit numbers held as a sorted block, through free functions that work
 * on a plain structure. The tests follow the block as it grows and shrinks by steps of five, then
 * combine, compare, copy and sort sets, and finally write one to bytes and read it back. Positions
 * count from 1, while the Valeurs pointer is indexed from 0. A set has to be emptied by its owner,
 * which the small wrapper below does at the end of each scope; the bare structures are emptied by
 * hand.
 */
#include "runtime/EnsembleTrie.h"

#include "runtime/Memoire.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Owns a set for the length of a test.
struct Ensemble {
    // Use it as a local and hand on the member e: a copy of the wrapper would share the Valeurs
    // pointer, and both destructors would empty it.
    TypeEnsembleTrie e;
    Ensemble() { EnsembleInitialiser(e); }
    Ensemble(std::initializer_list<uint32_t> vs)
    {
        EnsembleInitialiser(e);
        for (uint32_t v : vs)
            EnsembleAjouter(v, e);
    }
    ~Ensemble() { EnsembleVider(e); }
    // Pointers do not convert to uint32_t, so the braces pick the vector's range constructor and
    // not a two-element list. An empty set gives an empty vector.
    std::vector<uint32_t> valeurs() const { return {e.Valeurs, e.Valeurs + e.Nombre}; }
};

using V = std::vector<uint32_t>;

TEST(EnsembleTrie, AddKeepsOrderWithoutDuplicatesAndGrowsByFive)
{
    Ensemble s;
    int32_t pos = 0;
    // A failed search still sets pos, to the place where the value would be inserted: 1 in an
    // empty set, and 3 for 8 in {3, 7, 9}.
    EXPECT_FALSE(EnsembleChercher(42, s.e, pos));
    EXPECT_EQ(pos, 1);
    EXPECT_TRUE(EnsembleAjouter(7, s.e));
    EXPECT_TRUE(EnsembleAjouter(3, s.e));
    EXPECT_TRUE(EnsembleAjouter(9, s.e));
    EXPECT_FALSE(EnsembleAjouter(3, s.e));
    EXPECT_EQ(s.valeurs(), (V{3, 7, 9}));
    EXPECT_TRUE(EnsembleChercher(7, s.e, pos));
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(EnsembleChercher(8, s.e, pos));
    EXPECT_EQ(pos, 3);
    // Beyond the last value the position is the count plus one.
    EXPECT_EQ(EnsemblePosition(10, s.e), 4);
    EnsembleAjouter(1, s.e);
    EnsembleAjouter(2, s.e);
    // Five values fill the first block exactly; it is the sixth that takes the capacity to 10.
    EXPECT_EQ(s.e.Capacite, 5);
    EnsembleAjouter(4, s.e);
    EXPECT_EQ(s.e.Capacite, 10);
    EXPECT_EQ(s.valeurs(), (V{1, 2, 3, 4, 7, 9}));
}

TEST(EnsembleTrie, RemovalShrinksByFiveDownToNoBlock)
{
    Ensemble s{1, 2, 3, 4, 5, 6};
    ASSERT_EQ(s.e.Capacite, 10);
    EXPECT_TRUE(EnsembleRetirer(6, s.e));
    // With 5 values left the second step of five is no longer needed, so it is given back at once.
    EXPECT_EQ(s.e.Capacite, 5);
    EXPECT_FALSE(EnsembleRetirer(6, s.e));
    for (uint32_t v : {1u, 2u, 3u, 4u})
        EnsembleRetirer(v, s.e);
    EXPECT_EQ(s.e.Capacite, 5);
    // This removes by position, not by value: position 1 holds the 5 that is left. The last
    // removal releases the block, and the next addition must be able to start again from a null
    // pointer.
    EnsembleSupprimerA(1, s.e);
    EXPECT_EQ(s.e.Capacite, 0);
    EXPECT_EQ(s.e.Valeurs, nullptr);
    EXPECT_TRUE(EnsembleAjouter(8, s.e));
    EXPECT_EQ(s.valeurs(), (V{8}));
    EXPECT_EQ(s.e.Capacite, 5);
}

TEST(EnsembleTrie, OrdersAsUnsigned)
{
    // Compared as signed numbers 0xFFFFFFFF would be -1 and come first.
    Ensemble s{0xFFFFFFFFu, 1};
    EXPECT_EQ(s.valeurs(), (V{1, 0xFFFFFFFFu}));
    EXPECT_TRUE(EnsembleContient(s.e, 0xFFFFFFFFu));
}

TEST(EnsembleTrie, UnionDifferenceIntersection)
{
    {
        Ensemble d{2, 5, 9}, src{1, 5};
        // The source comes first and the destination, which is changed, second; EnsembleDifference
        // has the same order.
        EnsembleUnion(src.e, d.e);
        EXPECT_EQ(d.valeurs(), (V{1, 2, 5, 9}));
    }
    {
        Ensemble d{1, 3}, src{0, 2, 4, 5, 6, 7, 8, 9};
        EnsembleUnion(src.e, d.e);
        EXPECT_EQ(d.valeurs(), (V{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Ten values fit exactly in two steps, so the union must not reserve for the sum of both
        // sets plus a margin.
        EXPECT_EQ(d.e.Capacite, 10);
    }
    {
        // An all-zero structure is a valid empty set without EnsembleInitialiser.
        TypeEnsembleTrie d{};
        Ensemble src{1, 5};
        EnsembleUnion(src.e, d);
        EXPECT_EQ(V(d.Valeurs, d.Valeurs + d.Nombre), (V{1, 5}));
        // The union must copy the values even into an empty set: with a shared block, both sets
        // would release it.
        EXPECT_NE(d.Valeurs, src.e.Valeurs);
        EnsembleVider(d);
    }
    {
        Ensemble d{1, 2, 3, 4}, src{2, 4, 7};
        EnsembleDifference(src.e, d.e);
        EXPECT_EQ(d.valeurs(), (V{1, 3}));
    }
    {
        Ensemble a{1, 2, 3}, b{2, 4};
        // Here it is the first set that is changed, and the result tells whether any value is
        // left.
        EXPECT_TRUE(EnsembleIntersection(a.e, b.e));
        EXPECT_EQ(a.valeurs(), (V{2}));
        Ensemble vide;
        EXPECT_FALSE(EnsembleIntersection(a.e, vide.e));
        EXPECT_EQ(a.e.Nombre, 0);
    }
    {
        // Capacity ends as removals one at a time would leave it.
        Ensemble a{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, b{3, 11};
        ASSERT_EQ(a.e.Capacite, 15);
        EXPECT_TRUE(EnsembleIntersection(a.e, b.e));
        EXPECT_EQ(a.valeurs(), (V{3, 11}));
        EXPECT_EQ(a.e.Capacite, 5);
    }
}

TEST(EnsembleTrie, CompareCopySort)
{
    Ensemble a{9}, b{1, 2}, c{1, 3};
    // The number of values decides first, so {9} comes before {1, 2}; the values only count
    // between sets of the same size.
    EXPECT_EQ(EnsembleComparer(a.e, b.e), -1);
    EXPECT_EQ(EnsembleComparer(c.e, b.e), 1);
    EXPECT_EQ(EnsembleComparer(b.e, b.e), 0);

    TypeEnsembleTrie copie{};
    EnsembleCopier(c.e, copie);
    EnsembleAjouter(2, copie);
    EXPECT_EQ(c.valeurs(), (V{1, 3}));
    EXPECT_EQ(EnsembleComparer(copie, c.e), 1);
    EnsembleVider(copie);

    // Appended unordered values, then sorted; a long sorted run must not
    // exhaust the stack.
    Ensemble s;
    // EnsembleAjouterEnFin neither orders nor looks for duplicates, and sorting keeps both 5s. The
    // block is a proper set again only if the values added were distinct.
    for (uint32_t v : {5u, 1u, 5u, 3u})
        EnsembleAjouterEnFin(v, s.e);
    EnsembleTrier(s.e);
    EXPECT_EQ(s.valeurs(), (V{1, 3, 5, 5}));
    Ensemble grand;
    for (uint32_t v = 0; v < 100000; ++v)
        EnsembleAjouterEnFin(v, grand.e);
    EnsembleTrier(grand.e);
    EXPECT_EQ(grand.e.Valeurs[99999], 99999u);
}

TEST(EnsembleTrie, BlockFormRoundTrips)
{
    Ensemble s{4, 8};
    int32_t taille = 0;
    void* bloc = nullptr;
    EnsembleVersBloc(s.e, taille, bloc);
    // 4 bytes for the count and 4 for each of the two values, all with the low byte first.
    ASSERT_EQ(taille, 12);
    const auto* b = static_cast<const unsigned char*>(bloc);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 12),
              (std::vector<unsigned char>{2, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0}));
    TypeEnsembleTrie relu{};
    // The reader returns the address just after what it has read, so that a caller can go on with
    // whatever follows.
    EXPECT_EQ(EnsembleDepuisBloc(bloc, relu), b + 12);
    EXPECT_EQ(EnsembleComparer(relu, s.e), 0);
    EnsembleVider(relu);
    // The block belongs to the caller, who has to give its size back when releasing it.
    LibererMemoire(bloc, 12);
}

} // namespace
