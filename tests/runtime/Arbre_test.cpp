#include "runtime/Arbre.h"
#include "runtime/GestionnaireNomsDeClasse.h"

#include <gtest/gtest.h>

namespace {

// A plain object that is a node of an interface tree.
class Noeud : public INoeud {
public:
    explicit Noeud(std::string n) : nom(std::move(n)) {}
    INoeud* GetPere() override { return d.GetPere(); }
    void SetPere(INoeud* p) override { d.SetPere(p); }
    std::vector<INoeud*> Ancetres() override { return d.Ancetres(); }
    INoeud* Racine() override { return d.Racine(); }
    std::vector<INoeud*> Fils() override { return d.Fils(); }
    std::vector<INoeud*> Descendants() override { return d.Descendants(); }
    std::vector<INoeud*> Feuilles() override { return d.Feuilles(); }
    int32_t NombreFils() override { return d.NombreFils(); }
    INoeud* FilsNumero(int32_t i) override { return d.FilsNumero(i); }
    void AjouterFils(INoeud* f) override { d.AjouterFils(f); }
    void RetirerFils(INoeud* f) override { d.RetirerFils(f); }
    std::string nom;
    TDelegueNoeud d{this};
};

std::string noms(const std::vector<INoeud*>& v)
{
    std::string s;
    for (INoeud* n : v)
        s += static_cast<Noeud*>(n)->nom;
    return s;
}

TEST(Noeud, LinksWalksAndDetachment)
{
    Noeud a("a"), b("b"), c("c"), d("d");
    b.SetPere(&a);
    a.AjouterFils(&c);
    d.SetPere(&b);
    EXPECT_EQ("bc", noms(a.Fils()));
    EXPECT_EQ("bdc", noms(a.Descendants()));
    EXPECT_EQ("dc", noms(a.Feuilles()));
    EXPECT_EQ("d", noms(d.Feuilles()));
    EXPECT_EQ("ba", noms(d.Ancetres()));
    EXPECT_EQ("", noms(a.Ancetres()));
    EXPECT_EQ(&a, d.Racine());
    EXPECT_EQ(&a, a.Racine());
    EXPECT_EQ(&c, a.FilsNumero(1));
    EXPECT_THROW(a.FilsNumero(2), EListError);

    // Setting the same parent again adds nothing.
    b.SetPere(&a);
    EXPECT_EQ(2, a.NombreFils());
    // Moving a node.
    c.SetPere(&b);
    EXPECT_EQ("b", noms(a.Fils()));
    EXPECT_EQ("dc", noms(b.Fils()));
    a.RetirerFils(&b);
    EXPECT_EQ(nullptr, b.GetPere());
    EXPECT_EQ(0, a.NombreFils());
    {
        Noeud e("e");
        e.SetPere(&b);
        Noeud f("f");
        f.SetPere(&e);
    } // f then e destroyed: e left b, and f left e
    EXPECT_EQ("dc", noms(b.Fils()));
}

TEST(Noeud, DestroyedParentDetachesItsChildren)
{
    Noeud enfant("x");
    {
        Noeud parent("p");
        enfant.SetPere(&parent);
    }
    EXPECT_EQ(nullptr, enfant.GetPere());
}

struct Arbres : ::testing::Test {
    void SetUp() override { InitialiserArbre(); }
};

TEST_F(Arbres, AddMoveAndRemove)
{
    TArbre racine;
    auto* a = new TArbre;
    auto* b = new TArbre;
    EXPECT_EQ(0, racine.AjouterFils(a));
    EXPECT_EQ(-1, racine.AjouterFils(a));
    EXPECT_EQ(-1, racine.AjouterFils(nullptr));
    EXPECT_EQ(-1, racine.AjouterFils(&racine));
    EXPECT_EQ(0, a->AjouterFils(b));
    // b moves from a to the root.
    EXPECT_EQ(1, racine.AjouterFils(b));
    EXPECT_EQ(0, a->NombreFils());
    EXPECT_EQ(&racine, b->Pere());

    // With a the parent of b, adding a under b makes b the parent of a, and
    // b takes a's place under the root.
    racine.RetirerFils(b);
    a->AjouterFils(b);
    EXPECT_EQ(0, b->AjouterFils(a));
    EXPECT_EQ(b, a->Pere());
    EXPECT_EQ(&racine, b->Pere());
    EXPECT_EQ(1, racine.NombreFils());
    EXPECT_EQ(b, racine.FilsNumero(0));

    // Removing a grandchild detaches it; an unrelated node gives False.
    EXPECT_TRUE(racine.RetirerFils(a));
    EXPECT_EQ(nullptr, a->Pere());
    EXPECT_EQ(0, b->NombreFils());
    TArbre autre;
    EXPECT_FALSE(racine.RetirerFils(&autre));
    delete a; // detached: the caller owns it
}

TEST_F(Arbres, RoundTripAndTrace)
{
    TArbre racine;
    auto* a = new TArbre;
    racine.AjouterFils(a);
    a->AjouterFils(new TArbre);
    racine.AjouterFils(new TArbre);
    TBinaryFormatter f;
    f.EcrireObjet(&racine);
    f.SetPosition(0);
    auto lu = LireObjetDe<TArbre>(f);
    ASSERT_TRUE(lu);
    ASSERT_EQ(2, lu->NombreFils());
    EXPECT_EQ(lu.get(), lu->FilsNumero(0)->Pere());
    EXPECT_EQ(1, lu->FilsNumero(0)->NombreFils());
    EXPECT_EQ(0, lu->FilsNumero(1)->NombreFils());

    TCustomTraceur t;
    EXPECT_EQ("TArbre\r\n  TArbre\r\n    TArbre\r\n  TArbre\r\n", lu->Tracer(false, &t));
    lu->SetTraceActive(false);
    EXPECT_EQ("", lu->TexteTrace());
}

TEST_F(Arbres, MalformedChildrenAreRefused)
{
    // A child count far beyond the bytes left.
    TBinaryFormatter f;
    f.EcrireChaine("TArbre");
    f.EcrireChaine("NIL");
    f.EcrireInteger(0x7FFFFFFF);
    f.SetPosition(0);
    EXPECT_THROW(delete f.LireObjet(), EReadError);
    // A child that is not a tree.
    TBinaryFormatter g;
    g.EcrireChaine("TArbre");
    g.EcrireChaine("NIL");
    g.EcrireInteger(1);
    TCustomSerializable pas;
    EnregistrerClasseSerializable(TCustomSerializable::Classe());
    g.EcrireObjet(&pas);
    g.SetPosition(0);
    EXPECT_THROW(delete g.LireObjet(), EInvalidCast);
}

} // namespace
