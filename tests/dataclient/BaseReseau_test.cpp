// Network tables and bases of the object database: declarations taken over
// by another base, articles numbered by their identifier column,
// interlocutor types and the transactions forwarded to them.
#include "dataclient/BaseReseau.h"
#include "datastore/Collectables.h"
#include "datastore/Referentiel.h"
#include "runtime/Erreur.h"
#include "runtime/InfoTypes.h"
#include "runtime/RamasseMiettes.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three classes that differ only by their identity, enough to see whether tables are matched by
// class.
class TArticleA : public TArticleReseau {
    QZ_CLASSE(TArticleA)
    explicit TArticleA(TVierge v) : TArticleReseau(v) {}
};
QZ_DEFINIR_CLASSE(TArticleA, TArticleReseau)

class TArticleB : public TArticleReseau {
    QZ_CLASSE(TArticleB)
    explicit TArticleB(TVierge v) : TArticleReseau(v) {}
};
QZ_DEFINIR_CLASSE(TArticleB, TArticleReseau)

class TArticleC : public TArticleReseau {
    QZ_CLASSE(TArticleC)
    explicit TArticleC(TVierge v) : TArticleReseau(v) {}
};
QZ_DEFINIR_CLASSE(TArticleC, TArticleReseau)

// A named article whose names are unique.
class TArticleNomme : public TArticleReseau {
    QZ_CLASSE(TArticleNomme)
    explicit TArticleNomme(TVierge v) : TArticleReseau(v) {}
};
QZ_DEFINIR_CLASSE(TArticleNomme, TArticleReseau)

class TCrochetsNomme : public TCrochetsArticleReseau {
public:
    // The inherited indexes are defined first, so "ParNom" comes after them and does not move
    // them. TArticleReseau::IndexParIdent() takes no table, so its position has to be the same
    // whatever a subclass adds. Column 1 is the "Nom" property declared in SetUp, and the unique
    // key is what makes a second "deux" fail.
    void DefinirIndex(TTable& t) const override
    {
        TCrochetsArticleReseau::DefinirIndex(t);
        t.AjouterIndex("ParNom", {{1, false, 0}}, ruiCleUnique);
    }
};

// The base creates the instance itself from the class, so the test reaches it through static
// members: the journal records the calls in order and `echec` chooses the answer to the
// validation. Both outlive a test and have to be reset by whoever uses them.
class TTypeEssai : public TTypeInterlocuteur {
    QZ_CLASSE(TTypeEssai)
    TTypeEssai() = default;
    explicit TTypeEssai(TVierge v) : TTypeInterlocuteur(v) {}
    void DebuterTransaction() override { journal().push_back("debut"); }
    void TerminerTransaction() override { journal().push_back("fin"); }
    // Null means accepted; a refusal hands the new error over to the caller with its ownership.
    TErreurPossedee ValiderTransaction() override { return echec ? TErreurPossedee(new TErreur("refus")) : nullptr; }
    static std::vector<std::string>& journal()
    {
        static std::vector<std::string> j;
        return j;
    }
    static inline bool echec = false;
};
QZ_DEFINIR_CLASSE(TTypeEssai, TTypeInterlocuteur)

class BasesReseau : public qztest::Modules<qztest::Couche::Dataclient> {
protected:
    void SetUp() override
    {
        Modules::SetUp();
        TInfoTypes::DeclarerProprietes(TArticleNomme::Classe(), {{"Nom", "string", tkLString, nullptr, 1, true}});
        // Static because the hooks are registered by address: a local object would be gone before
        // the first table is created.
        static TCrochetsNomme crochets;
        TArticle::DeclarerCrochets(TArticleNomme::Classe(), &crochets);
    }
    void TearDown() override
    {
        // The collector's result belongs to the caller, which deletes it. Both collections run
        // before the modules are taken down, as they need services that are still up.
        if (TResultat* r = TSingletonCollectables::Collecter())
            delete r;
        TSingletonRamasseMiettes::GetService()->Executer();
        Modules::TearDown();
    }
    // Creates one article from a transient one and returns the error, empty on success. An empty
    // name leaves the column unset.
    static TErreurPossedee creer(TTable& t, const std::string& nom = {})
    {
        auto* a = static_cast<TArticleReseau*>(TArticle::Transitoire(&t, AucunArticle));
        if (!nom.empty())
            a->SetString(1, nom);
        TErreurPossedee e = a->Creer(t);
        // Releases the transient article after a refusal as well as after a success; the error has
        // its own owner and survives it.
        a->Liberer();
        return e;
    }
};

TEST_F(BasesReseau, DeclarationsTakenOverByAnotherBase)
{
    // Both bases have the same name, but the second creates its tables in the opposite order and
    // has one more. Matching by position would pair A with B.
    TBaseReseau a("Base QZ");
    TTable* aA = a.CreerTable(TArticleA::Classe());
    TTable* aB = a.CreerTable(TArticleB::Classe());
    TBaseReseau b("Base QZ");
    TTable* bB = b.CreerTable(TArticleB::Classe());
    TTable* bA = b.CreerTable(TArticleA::Classe());
    TTable* bC = b.CreerTable(TArticleC::Classe());
    // Noted before the declaration is applied, to prove later that this table kept its own
    // identifier.
    const TGUID identC = Supports<IObjetReseau>(bC)->GetIdent();

    TDeclarationObjetsReseau liste;
    a.DeclarerObjet(liste);
    // Three declarations: the base itself, which comes first and announces two tables, then one
    // for each table.
    ASSERT_EQ(3, liste.NombreDeclarations());
    auto* base = dynamic_cast<TInfoDeclarationBaseReseau*>(liste.Declaration(0));
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(2u, base->NombreTables);

    // Through a stream, as between the two sides.
    MemoryStream m;
    {
        // The inner scope ends the writing formatter before the stream is read back.
        TBinaryFormatter f(&m);
        liste.Serialiser(f, nullptr);
    }
    // Writing left the position at the end; reading has to start from the beginning.
    m.SetPosition(0);
    TDeclarationObjetsReseau recue;
    TBinaryFormatter f(&m);
    recue.Deserialiser(f, nullptr);
    // `b` takes the identifiers of `a`, for itself and for the tables of the same class, and
    // empties the list it received.
    b.AppliquerDeclaration(recue);
    EXPECT_TRUE(a.GetIdent() == b.GetIdent());
    auto ident = [](TTable* t) { return Supports<IObjetReseau>(t)->GetIdent(); };
    EXPECT_TRUE(ident(aA) == ident(bA));
    EXPECT_TRUE(ident(aB) == ident(bB));
    EXPECT_TRUE(identC == ident(bC)) << "no declaration of its class: kept";
    EXPECT_EQ(0, recue.NombreDeclarations());
    // Both bases now carry the same identifier, and the lookup finds the one that took it over
    // last.
    EXPECT_EQ(&b, TGestionnaireIdentificationReseau::ObjetParIdentifiant(b.GetIdent()));
}

TEST_F(BasesReseau, ArticlesAreNumberedByTheTable)
{
    TBasePersistante base("B");
    TTable* t = base.CreerTable(TArticleNomme::Classe());
    ASSERT_NE(nullptr, dynamic_cast<TTablePersistante*>(t));
    for (const char* nom : {"un", "deux", "trois"})
        EXPECT_EQ(nullptr, creer(*t, nom).Erreur());
    // A refused creation (duplicate name) leaves the counter.
    auto e = creer(*t, "deux");
    EXPECT_NE(nullptr, e.Erreur());
    EXPECT_EQ(nullptr, creer(*t, "quatre").Erreur());
    std::vector<TypeIdent> idents;
    // Article numbers start at 1 and, with nothing deleted, run alongside the identifiers.
    for (uint32_t n = 1; n <= 4; ++n) {
        auto* a = static_cast<TArticleReseau*>(static_cast<TTable*>(t)->Article(n));
        ASSERT_NE(nullptr, a);
        idents.push_back(a->Ident());
    }
    EXPECT_EQ((std::vector<TypeIdent>{1, 2, 3, 4}), idents);
    EXPECT_EQ(4u, static_cast<TTableReseauBD*>(t)->DernierIdentifiant());
    EXPECT_EQ(1u, TArticleReseau::IndexParIdent());
}

TEST_F(BasesReseau, TransactionsGoToTheListedTypes)
{
    TBaseReseau base("B");
    // With no type listed there is nobody to refuse, so the validation succeeds.
    EXPECT_EQ(nullptr, base.ValiderTransaction().Erreur());
    EXPECT_EQ(nullptr, base.TypeInterlocuteur(TTypeEssai::Classe()));
    TTypeInterlocuteur* t = base.AjouterTypeInterlocuteur(TTypeEssai::Classe());
    ASSERT_NE(nullptr, t);
    // Adding a class already listed returns the existing instance, so a transaction is not
    // forwarded twice to the same type.
    EXPECT_EQ(t, base.AjouterTypeInterlocuteur(TTypeEssai::Classe()));
    EXPECT_EQ(1u, base.TypesInterlocuteur().size());
    EXPECT_EQ(t, base.TypeInterlocuteur(TTypeEssai::Classe()));

    // The journal is static and may hold entries from earlier calls.
    TTypeEssai::journal().clear();
    base.DebuterTransaction();
    EXPECT_TRUE(base.EnTransaction());
    base.TerminerTransaction();
    EXPECT_FALSE(base.EnTransaction());
    EXPECT_EQ((std::vector<std::string>{"debut", "fin"}), TTypeEssai::journal());

    TTypeEssai::echec = true;
    // The base does not return the type's error directly: it builds its own and attaches the
    // refusal as a child, here one child for the one type that refused.
    TErreurPossedee e = base.ValiderTransaction();
    ASSERT_NE(nullptr, e.Erreur());
    EXPECT_EQ("TBaseReseau : ValiderTransaction", e.Erreur()->GetTexte());
    EXPECT_EQ(1, e.Erreur()->NombreFils());
    // Static flag: left set, it would make later validations fail.
    TTypeEssai::echec = false;
}

} // namespace
