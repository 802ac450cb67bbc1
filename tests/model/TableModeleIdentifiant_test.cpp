#include "model/frame/TableModele.h"

#include "runtime/Comparai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Rec {
    int32_t Identifiant;
    int32_t Valeur;
};

// A table read from an image of 8-byte records: the identifiers 8, 16, 24
// ... are the records' places in the image.
TDefinitionTable Definition(bool (*selection)(TTableModele&, int32_t) = nullptr)
{
    TDefinitionTable d;
    d.Nom = ".TST";
    d.Slot = 5;
    d.TailleLocale = sizeof(Rec);
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}, {{{4, 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, 8, nullptr, nullptr, {ChampOctets(0, 8, 0)}}};
    d.SelectionParIdentifiant = selection;
    return d;
}

void Ajouter(TTableModele& t, int32_t identifiant, int32_t valeur)
{
    *static_cast<Rec*>(t.Travail()) = Rec{identifiant, valeur};
    ASSERT_TRUE(XiInserer(t.Handle()));
}

// What a selection by identifier finds, the position saved and restored
// around it.
uint32_t ParSelection(TTableModele& t, int32_t identifiant)
{
    t.Empiler();
    const uint32_t n = t.Selectionner(identifiant) ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

// A table read whole, then changed: a record deleted (the places after it
// are no longer the positions), one created locally (identifier 0) and
// one pushed with an identifier past the others and one before them.
void Remplir(TTableModele& t)
{
    t.CreerTable();
    for (int32_t i = 1; i <= 6; ++i)
        Ajouter(t, 8 * i, 100 + i);
    ASSERT_TRUE(XiAllerA(t.Handle(), 2));
    ASSERT_TRUE(XiSupprimer(t.Handle()));
    Ajouter(t, 0, 200);
    Ajouter(t, 400, 201);
    Ajouter(t, 4, 202);
}

} // namespace

TEST(TableModeleIdentifiant, TheNumberOfAnIdentifierIsTheSelectionsAndKeepsTheCurrentRecord)
{
    TTableModele t(Definition());
    Remplir(t);
    ASSERT_TRUE(XiAllerA(t.Handle(), 5));
    static_cast<Rec*>(t.Travail())->Valeur = -1; // an edit not written
    for (int32_t id : {0, 4, 8, 16, 24, 40, 48, 56, 400, 401, -8}) {
        SCOPED_TRACE(id);
        const uint32_t n = t.NumeroDeIdentifiant(id);
        EXPECT_EQ(t.NumeroCourant(), 5u);
        EXPECT_EQ(static_cast<Rec*>(t.Travail())->Valeur, -1);
        EXPECT_EQ(n, ParSelection(t, id));
        static_cast<Rec*>(t.Travail())->Valeur = -1;
    }
    EXPECT_EQ(t.NumeroDeIdentifiant(16), 0u);
    EXPECT_EQ(t.NumeroDeIdentifiant(0), 0u) << "0 names no record, not the one made without identifier";
    EXPECT_EQ(t.NumeroDeIdentifiant(24), 3u);
    EXPECT_EQ(t.NumeroDeIdentifiant(4), 8u);
}

// A table with a selection of its own: the number is the one it finds.
TEST(TableModeleIdentifiant, ATableWithASelectionOfItsOwnRunsIt)
{
    // Finds the record whose value is the identifier.
    auto parValeur = [](TTableModele& t, int32_t identifiant) {
        static_cast<Rec*>(t.Travail())->Valeur = identifiant;
        return XiChercher(t.Handle(), 2) != 0 && XiStatut() == 1;
    };
    TTableModele t(Definition(parValeur));
    Remplir(t);
    ASSERT_TRUE(XiAllerA(t.Handle(), 3));
    EXPECT_EQ(t.NumeroDeIdentifiant(104), 4u);
    EXPECT_EQ(t.NumeroDeIdentifiant(8), 0u);
    EXPECT_EQ(t.NumeroCourant(), 3u);
}
