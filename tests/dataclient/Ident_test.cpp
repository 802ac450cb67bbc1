// Identifiers of network articles: unsigned order and text, stream form of
// the array and of the parameter.
#include "Support.h"

#include "dataclient/Ident.h"

using Identifiants = nbtest::Environnement;

TEST_F(Identifiants, UnsignedOrderTextAndStreamForm)
{
    // 4294967295 has all 32 bits set and would compare as -1 in signed arithmetic, which would put
    // it ahead of 0. The order 0, 1, 4294967295 holds only if Trier compares unsigned values.
    TArrayOfIdent t;
    t.Ajouter(4294967295u);
    t.Ajouter(1);
    t.Ajouter(0);
    t.Trier();
    EXPECT_EQ(0u, t.GetElement(0));
    EXPECT_EQ(1u, t.GetElement(1));
    EXPECT_EQ(4294967295u, t.GetElement(2));
    EXPECT_EQ("4294967295", TMethodesIdent::TexteValeur(4294967295u));

    MemoryStream m;
    {
        TBinaryFormatter f(&m);
        t.Serialiser(f, nullptr);
    }
    // Writing left the position at the end, so reading back needs the rewind.
    m.SetPosition(0);
    TArrayOfIdent relu;
    TBinaryFormatter f(&m);
    relu.Deserialiser(f, nullptr);
    ASSERT_EQ(3, relu.GetNombreElements());
    EXPECT_EQ(4294967295u, relu.GetElement(2));
}

TEST_F(Identifiants, ParameterOfTheTypeName)
{
    EXPECT_EQ(TParametreIdent::Classe(), ClasseParametrePourType("TYPEIDENT"));
    TParametreIdent a, b;
    a.Nom = "Ident";
    // 4000000000 exceeds 2147483647, so a signed step in the copy would show.
    a.SetValeur(4000000000u);
    b.Assigner(a);
    EXPECT_EQ(4000000000u, b.GetValeur());
    EXPECT_EQ(0u, TParametreIdent().GetValeur());
}
