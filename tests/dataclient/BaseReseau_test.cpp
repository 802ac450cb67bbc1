// Network base of the object database: declaration taken over by another
// base, interlocutor types and the transactions forwarded to them.
#include "Support.h"

#include "dataclient/BaseReseau.h"

namespace {

class TTypeEssai : public TTypeInterlocuteur {
    QZ_CLASSE(TTypeEssai)
    TTypeEssai() = default;
    explicit TTypeEssai(TVierge v) : TTypeInterlocuteur(v) {}
    void DebuterTransaction() override { journal().push_back("debut"); }
    void TerminerTransaction() override { journal().push_back("fin"); }
    TErreur* ValiderTransaction() override { return echec ? new TErreur("refus") : nullptr; }
    static std::vector<std::string>& journal()
    {
        static std::vector<std::string> j;
        return j;
    }
    static inline bool echec = false;
};
QZ_DEFINIR_CLASSE(TTypeEssai, TTypeInterlocuteur)

struct BasesReseau : nbtest::Environnement {
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        InitialiserObjetReseau();
        InitialiserBaseReseau();
    }
};

TEST_F(BasesReseau, DeclarationTakenOverByAnotherBase)
{
    TBaseReseau a("Base QZ"), b("Base QZ");
    EXPECT_FALSE(a.GetIdent() == b.GetIdent());
    TDeclarationObjetsReseau liste;
    a.DeclarerObjet(liste);
    ASSERT_EQ(1, liste.NombreDeclarations());
    auto* d = dynamic_cast<TInfoDeclarationBaseReseau*>(liste.Declaration(0));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ("Base QZ", d->Nom);
    EXPECT_EQ(0u, d->NombreTables);

    // Through a stream, as between the two sides.
    MemoryStream m;
    {
        TBinaryFormatter f(&m);
        liste.Serialiser(f, nullptr);
    }
    m.SetPosition(0);
    TDeclarationObjetsReseau recue;
    TBinaryFormatter f(&m);
    recue.Deserialiser(f, nullptr);
    b.AppliquerDeclaration(recue);
    EXPECT_TRUE(a.GetIdent() == b.GetIdent());
    EXPECT_EQ(0, recue.NombreDeclarations());
    EXPECT_EQ(&b, TGestionnaireIdentificationReseau::ObjetParIdentifiant(b.GetIdent()));
}

TEST_F(BasesReseau, TransactionsGoToTheListedTypes)
{
    TBaseReseau base("B");
    EXPECT_EQ(nullptr, base.ValiderTransaction());
    EXPECT_EQ(nullptr, base.TypeInterlocuteur(TTypeEssai::Classe()));
    TTypeInterlocuteur* t = base.AjouterTypeInterlocuteur(TTypeEssai::Classe());
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t, base.AjouterTypeInterlocuteur(TTypeEssai::Classe()));
    EXPECT_EQ(1u, base.TypesInterlocuteur().size());
    EXPECT_EQ(t, base.TypeInterlocuteur(TTypeEssai::Classe()));

    TTypeEssai::journal().clear();
    base.DebuterTransaction();
    EXPECT_TRUE(base.EnTransaction());
    base.TerminerTransaction();
    EXPECT_FALSE(base.EnTransaction());
    EXPECT_EQ((std::vector<std::string>{"debut", "fin"}), TTypeEssai::journal());

    TTypeEssai::echec = true;
    TErreur* e = base.ValiderTransaction();
    EXPECT_EQ("TBaseReseau : ValiderTransaction[refus]", nbtest::Arbre(e));
    nbtest::Liberer(e);
    TTypeEssai::echec = false;
}

} // namespace
