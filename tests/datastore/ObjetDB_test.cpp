// Columns, tables, indexes, articles, transient copies, delete rules and the
// XML export of the object database.
#include "datastore/Article.h"
#include "datastore/Base.h"
#include "datastore/ChampReference.h"
#include "datastore/Champs.h"
#include "datastore/Collectables.h"
#include "datastore/ElementsBase.h"
#include "datastore/Referentiel.h"
#include "datastore/Table.h"
#include "datastore/TableTransitoire.h"
#include "datastore/Verification.h"
#include "runtime/Erreur.h"
#include "runtime/Arbre.h"
#include "runtime/FormatSerialisation.h"
#include "runtime/InfoTypes.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Stream.h"
#include "runtime/Trace.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

namespace {

// A person: name (string, column 0) and age (integer, column 1); a unique
// index on the name under "saufzero".
class TPersonne : public TArticle {
    QZ_CLASSE(TPersonne)
    explicit TPersonne(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TPersonne, TArticle)

int verificationsPersonne = 0;
class TCrochetsPersonne : public TCrochetsArticle {
public:
    TResultat* Verifier(TArticle&, uint8_t) const override
    {
        // Accepts every article and counts the calls, which lets a test see how many articles a
        // verification pass went through.
        ++verificationsPersonne;
        return nullptr;
    }
    // The key is column 0, ascending. This index comes second in the table, at position 1, after
    // the main index at 0; the rule lets articles with a null name share that key.
    void DefinirIndex(TTable& t) const override { t.AjouterIndex("ParNom", {{0, false, 0}}, ruiCleUniqueSiNonNulle); }
};

// A car: owner reference (column 0, delete rule set per test), plate (1).
class TVoiture : public TArticle {
    QZ_CLASSE(TVoiture)
    explicit TVoiture(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TVoiture, TArticle)

class TCrochetsVoiture : public TCrochetsArticle {
public:
    void AjusterChampsPublies(TListeChampsPublies& l) const override
    {
        // Deleting the owner deletes the car as well, unless something that refers to the car
        // forbids it.
        l.Champ(0)->RegleSuppressionReference = RSR_Suppression;
    }
};

// A bicycle keeps the default rule: its owner reference is reset.
class TVelo : public TArticle {
    QZ_CLASSE(TVelo)
    explicit TVelo(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TVelo, TArticle)

// A garage forbids deleting the car it holds.
class TGarage : public TArticle {
    QZ_CLASSE(TGarage)
    explicit TGarage(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TGarage, TArticle)
class TCrochetsGarage : public TCrochetsArticle {
public:
    void AjusterChampsPublies(TListeChampsPublies& l) const override
    {
        // While a garage refers to a car, the car cannot be deleted, nor can anything whose
        // deletion would cascade to that car.
        l.Champ(0)->RegleSuppressionReference = RSR_SuppressionInterdite;
    }
};

// Two classes that reference each other (cascade both ways).
class TNoeudA : public TArticle {
    QZ_CLASSE(TNoeudA)
    explicit TNoeudA(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TNoeudA, TArticle)
class TNoeudB : public TArticle {
    QZ_CLASSE(TNoeudB)
    explicit TNoeudB(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TNoeudB, TArticle)
class TCrochetsCascade : public TCrochetsArticle {
public:
    void AjusterChampsPublies(TListeChampsPublies& l) const override
    {
        // One hook object serves both node classes, since each keeps its reference to the other in
        // field 0.
        l.Champ(0)->RegleSuppressionReference = RSR_Suppression;
    }
};

// A bicycle whose second field is its owner's age, derived along a path.
class TVeloDerive : public TArticle {
    QZ_CLASSE(TVeloDerive)
    explicit TVeloDerive(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TVeloDerive, TArticle)
class TCrochetsVeloDerive : public TCrochetsArticle {
public:
    void AjusterChampsPublies(TListeChampsPublies& l) const override
    {
        // Each step names a class and a column: column 0 of the bicycle leads to the owner, and
        // column 1 of the owner is the age that the field shows.
        l.Champ(1)->SetInfosAcces(new TInfosAcces({{TVeloDerive::Classe(), 0, nullptr}, {TPersonne::Classe(), 1, nullptr}}));
    }
};

// Adds no fields of its own. It gives the referentiel a class below TPersonne, to see what happens
// when both get a table in the same base.
class TEtudiant : public TPersonne {
    QZ_CLASSE(TEtudiant)
    explicit TEtudiant(TVierge v) : TPersonne(v) {}
};
QZ_DEFINIR_CLASSE(TEtudiant, TPersonne)

// A derived integer whose path ends on a string field: incorrect.
class TCheminFaux : public TArticle {
    QZ_CLASSE(TCheminFaux)
    explicit TCheminFaux(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TCheminFaux, TArticle)
class TCrochetsCheminFaux : public TCrochetsArticle {
public:
    void AjusterChampsPublies(TListeChampsPublies& l) const override
    {
        // The last step stops on column 0, the name, while the field that takes the value is an
        // integer. Verification must report that last step.
        l.Champ(1)->SetInfosAcces(new TInfosAcces({{TCheminFaux::Classe(), 0, nullptr}, {TPersonne::Classe(), 0, nullptr}}));
    }
};

// Derived object fields: the bicycles reached (a list), and their owners'
// names (an array of strings).
class TObjDerive : public TArticle {
    QZ_CLASSE(TObjDerive)
    explicit TObjDerive(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TObjDerive, TArticle)
class TCrochetsObjDerive : public TCrochetsArticle {
public:
    void AjusterChampsPublies(TListeChampsPublies& l) const override
    {
        // A path of one step ends on the reference itself, so the field holds the articles reached
        // and not a value read from them.
        l.Champ(1)->SetInfosAcces(new TInfosAcces({{TObjDerive::Classe(), 0, nullptr}}));
        // Three steps: the object's bicycle, the bicycle's owner, the owner's name. The names
        // reached are gathered in an array of strings.
        l.Champ(2)->SetInfosAcces(new TInfosAcces(
            {{TObjDerive::Classe(), 0, nullptr}, {TVelo::Classe(), 0, nullptr}, {TPersonne::Classe(), 0, nullptr}}));
    }
};

// No properties are declared for this class, so its table has no columns and creation can be seen
// to fail.
class TVide : public TArticle {
    QZ_CLASSE(TVide)
    explicit TVide(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TVide, TArticle)

class TMalType : public TArticle {
    // Its field is declared below with a type name that no column class is registered for.
    QZ_CLASSE(TMalType)
    explicit TMalType(TVierge v) : TArticle(v) {}
};
QZ_DEFINIR_CLASSE(TMalType, TArticle)

void declarer()
{
    // Property lists and hooks are registered per class for the whole process, while the fixture
    // calls this before each test; the flag lets the registration run once.
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    // The fifth value of each entry is the column number, which the tests use everywhere to reach
    // the field: 0 for the name, 1 for the age.
    TInfoTypes::DeclarerProprietes(TPersonne::Classe(), {{"Nom", "string", tkLString, nullptr, 0, true},
                                                         {"Age", "Integer", tkInteger, nullptr, 1, true}});
    TInfoTypes::DeclarerProprietes(TVoiture::Classe(),
                                   {{"Proprietaire", "TPersonne", tkClass, TPersonne::Classe(), 0, true},
                                    {"Plaque", "string", tkLString, nullptr, 1, true}});
    TInfoTypes::DeclarerProprietes(TVelo::Classe(),
                                   {{"Proprietaire", "TPersonne", tkClass, TPersonne::Classe(), 0, true}});
    TInfoTypes::DeclarerProprietes(TVeloDerive::Classe(),
                                   {{"Proprietaire", "TPersonne", tkClass, TPersonne::Classe(), 0, true},
                                    {"AgeProprietaire", "Integer", tkInteger, nullptr, 1, true}});
    TInfoTypes::DeclarerProprietes(TCheminFaux::Classe(),
                                   {{"Personne", "TPersonne", tkClass, TPersonne::Classe(), 0, true},
                                    {"Age", "Integer", tkInteger, nullptr, 1, true}});
    // Hooks are registered by address, so the objects are static and stay valid for all the tests
    // that follow.
    static TCrochetsCheminFaux ccf;
    TArticle::DeclarerCrochets(TCheminFaux::Classe(), &ccf);
    TInfoTypes::DeclarerProprietes(TObjDerive::Classe(),
                                   {{"Velo", "TVelo", tkClass, TVelo::Classe(), 0, true},
                                    {"Velos", "TListeArticles", tkClass, TListeArticles::Classe(), 1, true},
                                    {"Noms", "TArrayOfString", tkClass, TArrayOfString::Classe(), 2, true}});
    static TCrochetsObjDerive cod;
    TArticle::DeclarerCrochets(TObjDerive::Classe(), &cod);
    static TCrochetsVeloDerive cvd;
    TArticle::DeclarerCrochets(TVeloDerive::Classe(), &cvd);
    TInfoTypes::DeclarerProprietes(TGarage::Classe(),
                                   {{"Voiture", "TVoiture", tkClass, TVoiture::Classe(), 0, true}});
    TInfoTypes::DeclarerProprietes(TNoeudA::Classe(), {{"B", "TNoeudB", tkClass, TNoeudB::Classe(), 0, true}});
    TInfoTypes::DeclarerProprietes(TNoeudB::Classe(), {{"A", "TNoeudA", tkClass, TNoeudA::Classe(), 0, true}});
    TInfoTypes::DeclarerProprietes(TMalType::Classe(), {{"Quoi", "LongInt", tkInteger, nullptr, 0, true}});
    static TCrochetsPersonne cp;
    static TCrochetsVoiture cv;
    static TCrochetsGarage cg;
    static TCrochetsCascade cc;
    TArticle::DeclarerCrochets(TPersonne::Classe(), &cp);
    TArticle::DeclarerCrochets(TVoiture::Classe(), &cv);
    TArticle::DeclarerCrochets(TGarage::Classe(), &cg);
    TArticle::DeclarerCrochets(TNoeudA::Classe(), &cc);
    TArticle::DeclarerCrochets(TNoeudB::Classe(), &cc);
}

// Frees every article object and temporary handed out so far.
void passe()
{
    // The order matters: collecting hands objects over to the garbage collector, and Executer then
    // frees them. A result from the collection belongs to the caller, who deletes it.
    if (TResultat* r = TSingletonCollectables::Collecter())
        delete r;
    TSingletonRamasseMiettes::GetService()->Executer();
}

class ObjetDB : public qztest::Modules<qztest::Couche::Datastore> {
protected:
    void SetUp() override
    {
        Modules::SetUp();
        declarer();
    }
    void TearDown() override
    {
        // Objects handed out during the test are freed while the modules are still up.
        passe();
        Modules::TearDown();
    }

    // A new article of a person table through a transient copy.
    static uint32_t creerPersonne(TTable& t, const std::string& nom, int32_t age)
    {
        // A transient article without an origin serves as a form to fill in: its values are set,
        // then Creer writes them into the table as a new article.
        TArticle* a = TArticle::Transitoire(&t, AucunArticle);
        a->SetString(0, nom);
        a->SetInteger(1, age);
        auto e = a->Creer(t);
        EXPECT_EQ(e.Erreur(), nullptr);
        // After Creer the reference designates the new article. The index returned counts from 0,
        // while Article and SupprimerArticleNumero take numbers from 1: the first person has index
        // 0 and number 1.
        const uint32_t n = a->Reference().IndiceArticle;
        a->Liberer();
        return n;
    }
};

// --- columns ---------------------------------------------------------------

TEST_F(ObjetDB, RegistryByTypeNameIgnoresCaseAndKeepsFirstClass)
{
    EXPECT_EQ(ClasseChampDuType("integer"), TChampInteger::Classe());
    EXPECT_EQ(ClasseChampDuType("Integer"), TChampInteger::Classe());
    EXPECT_EQ(ClasseChampDuType("INTEGER"), TChampInteger::Classe());
    // A type name that nobody registered gives null, not a default class.
    EXPECT_EQ(ClasseChampDuType("LONGINT"), nullptr);
    EXPECT_EQ(ClasseChampDuType("uint32"), TChampCardinal::Classe());
    // A second registration of "string" is ignored: the name keeps its first class, and lookup
    // finds it whatever the case.
    EnregistrerClasseChamp(TChampInteger::Classe(), nullptr, {"string"});
    EXPECT_EQ(ClasseChampDuType("STRING"), TChampString::Classe());
}

TEST_F(ObjetDB, NullVersusEmptyAndToleranceRules)
{
    TTable t(TPersonne::Classe(), nullptr);
    TChampDouble d("d", &t);
    TChampTDateTime dt("dt", &t);
    TChampReal r("r", &t);
    TChampString s("s", &t);
    // Initialising puts a zero in the slot: the value is null but the slot is not empty. Deleting
    // it empties the slot, which then no longer counts as null either.
    d.InitialiserValeur(0);
    EXPECT_TRUE(d.EstValeurNulle(0));
    EXPECT_FALSE(d.EstVide(0));
    EXPECT_TRUE(d.SupprimerValeur(0));
    EXPECT_TRUE(d.EstVide(0));
    EXPECT_FALSE(d.EstValeurNulle(0));
    EXPECT_FALSE(d.SupprimerValeur(0)); // nothing left, still notifies
    // An empty slot has no order relative to a value, so it gives -2, apart from the usual -1, 0
    // and 1.
    EXPECT_EQ(d.ComparerValeur(1.0, 0, 0, 0), -2);

    d.AffecterValeur(1, 1.0);
    dt.AffecterValeur(1, 1.0);
    // The double column treats a difference of 5e-10 as equality; the date column sees the same
    // difference and answers 1.
    EXPECT_EQ(d.ComparerValeur(1.0 + 5e-10, 1, 0, 0), 0);
    EXPECT_EQ(dt.ComparerValeur(1.0 + 5e-10, 1, 0, 0), 1);
    d.AffecterValeur(2, 5e-10);
    r.AffecterValeur(2, 5e-10);
    // The same tolerance applies to zero: 5e-10 is null for the double column but not for the real
    // one.
    EXPECT_TRUE(d.EstValeurNulle(2));
    EXPECT_FALSE(r.EstValeurNulle(2));
    s.AffecterValeur(0, "Dupont");
    // String columns compare without regard to case, and the unique name index relies on this when
    // it looks for duplicates.
    EXPECT_EQ(s.ComparerValeur("DUPONT", 0, 0, 0), 0);
    TChampBooleen b("b", &t);
    b.AffecterValeur(0, true);
    EXPECT_EQ(b.TexteValeur(0), "True");
    EXPECT_FALSE(b.EstValeurNulle(0));
    TChampObject o("o", &t);
    o.AffecterValeur(0, &t);
    EXPECT_EQ(o.TexteValeur(0), "objet");
}

TEST_F(ObjetDB, SearchingValuesSkipsEmptySlots)
{
    TTable t(TPersonne::Classe(), nullptr);
    TChampInteger c("c", &t);
    c.AffecterValeur(0, 7);
    c.AffecterValeur(2, 7);
    c.AffecterValeur(3, 0);
    c.AffecterValeur(4, 7);
    // Slots now hold 7 at 0, 0 at 3 and 7 at 4; slot 1 was never written and slot 2 has been
    // emptied.
    c.Supprimer(2);
    uint32_t n = 0;
    ASSERT_TRUE(c.RechercherValeur(7, n, AucunArticle));
    EXPECT_EQ(n, 0u);
    // The third argument is the slot after which the search resumes, so passing the last hit walks
    // through all matches: 0, then 4, then none. A failed search sets the result to AucunArticle.
    ASSERT_TRUE(c.RechercherValeur(7, n, n));
    EXPECT_EQ(n, 4u);
    EXPECT_FALSE(c.RechercherValeur(7, n, n));
    EXPECT_EQ(n, AucunArticle);
    EXPECT_FALSE(c.RechercherValeur(0, n, 3)); // slot 5.. holds nothing
    // This search starts from the end, so it meets slot 4 first.
    ASSERT_TRUE(c.RechercherDerniereValeur(7, n, AucunArticle));
    EXPECT_EQ(n, 4u);
}

TEST_F(ObjetDB, FieldTypeWithoutColumnClassFailsNamingClassAndField)
{
    try {
        // Columns are made in the table's constructor, so the missing column class shows up there,
        // as an exception that must name the class and the field at fault.
        TTable t(TMalType::Classe(), nullptr);
        FAIL() << "table made";
    } catch (const EInvalidOperation& e) {
        EXPECT_NE(std::string(e.what()).find("TMalType"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Quoi"), std::string::npos);
    }
}

// --- numbering --------------------------------------------------------------

TEST_F(ObjetDB, NumberingReusesFreedNumbersLastInFirstOut)
{
    TCustomTable t(TPersonne::Classe(), nullptr);
    uint32_t n = 0;
    for (uint32_t attendu : {0u, 1u, 2u}) {
        ASSERT_TRUE(t.CreerArticle(n));
        EXPECT_EQ(n, attendu);
    }
    // Deletion takes a number counted from 1, creation returns an index counted from 0. Deleting
    // numbers 2 then 1 frees indexes 1 then 0, and the last one freed, 0, is given out first.
    EXPECT_TRUE(t.SupprimerArticle(2));
    EXPECT_TRUE(t.SupprimerArticle(1));
    EXPECT_EQ(t.TexteErreur(), "");
    ASSERT_TRUE(t.CreerArticle(n));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(t.CreerArticle(n));
    EXPECT_EQ(n, 1u);
    // Zero is below the first number, 9 was never given out and AucunArticle stands for no
    // article; all three are refused with the same text.
    for (uint32_t numero1 : {0u, 9u, AucunArticle}) {
        EXPECT_FALSE(t.SupprimerArticle(numero1));
        EXPECT_EQ(t.TexteErreur(), "CustomTable : Article inexistant");
    }
    EXPECT_EQ(t.NombreArticles(), 3);
    ASSERT_TRUE(t.CreerArticle(n)); // a success keeps the old text
    EXPECT_EQ(t.TexteErreur(), "CustomTable : Article inexistant");
}

TEST_F(ObjetDB, TableTraceNamesClassAndCount)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    // The qualified call goes past the override in TTable, whose own text lists the articles
    // instead of counting them.
    EXPECT_EQ(t.TCustomTable::TexteTrace(), "Table de 'TPersonne' (1 \xE9l\xE9ment(s))");
    t.SetTraceActive(false);
    EXPECT_EQ(t.TCustomTable::TexteTrace(), "");
}

// --- sorted number arrays ---------------------------------------------------

TEST_F(ObjetDB, SortedNumberArraySetAndPages)
{
    // Places are added two at a time: 3 and 5 fill the first two, 9 brings the capacity to 4, and
    // 1 still fits.
    TTableauIndices t(2);
    EXPECT_TRUE(t.Inserer(5));
    EXPECT_TRUE(t.Inserer(3));
    EXPECT_EQ(t.NombreMaxElements(), 2);
    EXPECT_TRUE(t.Inserer(9));
    EXPECT_FALSE(t.Inserer(3));
    EXPECT_EQ(t.TexteElements(), "Elements = [3, 5, 9]");
    EXPECT_TRUE(t.Inserer(1));
    EXPECT_EQ(t.NombreMaxElements(), 4);
    EXPECT_FALSE(t.Retirer(7));
    // Removing 1 leaves three values, which still need 4 places. Removing 9 leaves two, and the
    // capacity falls back to 2.
    EXPECT_TRUE(t.Retirer(1));
    EXPECT_EQ(t.NombreMaxElements(), 4);
    EXPECT_TRUE(t.Retirer(9));
    EXPECT_EQ(t.NombreMaxElements(), 2);
    EXPECT_FALSE(t.InsererA(4, 0));
}

TEST_F(ObjetDB, SortedNumberArrayStreamAndBadCount)
{
    TTableauIndices t(16);
    t.Inserer(1);
    t.Inserer(2);
    MemoryStream m;
    {
        TBinaryFormatter f(&m, false);
        t.Serialiser(f, nullptr);
    }
    // The count 2, then the values 1 and 2, each as four little-endian bytes. The length 12 is
    // given because the literal contains zero bytes, which would otherwise end the string.
    const std::string attendu("\x02\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00", 12);
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), attendu);
    m.SetPosition(0);
    TTableauIndices lu(16);
    {
        TBinaryFormatter f(&m, false);
        lu.Deserialiser(f, nullptr);
    }
    EXPECT_EQ(lu.NombreElements(), 2);
    // The stream carries the count but not the capacity, which comes from the step of 16 given to
    // the constructor.
    EXPECT_EQ(lu.NombreMaxElements(), 16);
    MemoryStream court;
    {
        TBinaryFormatter f(&court, false);
        // The stream announces 1000 values and holds one, so reading must end with an exception
        // and not with a partly filled array.
        f.EcrireInteger(1000);
        f.EcrireInteger(1);
        court.SetPosition(0);
        EXPECT_THROW(lu.Deserialiser(f, nullptr), EReadError);
    }
}

// --- indexes and assignment -------------------------------------------------

TEST_F(ObjetDB, MainIndexOrdersByArticleIndexAndReusesPlaces)
{
    TTable t(TPersonne::Classe(), nullptr);
    for (const char* nom : {"c", "a", "b"})
        creerPersonne(t, nom, 0);
    // Number 1 was "c"; the next creation takes its place. The main index then gives 1, 2, 3, the
    // order of places, not that of names or of creation.
    ASSERT_TRUE(t.SupprimerArticleNumero(1));
    creerPersonne(t, "d", 0); // takes index 0 again
    std::vector<uint32_t> ordre;
    for (uint32_t p = 1; p <= 3; ++p)
        ordre.push_back(t.ArticleSelonIndex(p, 0));
    EXPECT_EQ(ordre, (std::vector<uint32_t>{1, 2, 3}));
    // Positions in an index start at 1, so position 0 designates nothing and sets the article
    // error code.
    EXPECT_EQ(t.ArticleSelonIndex(0, 0), AucunArticle);
    EXPECT_EQ(t.DerniereErreur(), ET_ArticleInexistant);
    // The table has the main index and the name index, so 5 is out of range and gives a null list.
    EXPECT_EQ(t.ListeArticlesIndex(5), nullptr);
    EXPECT_EQ(t.TexteErreur(), "Table : Index non existant");
}

TEST_F(ObjetDB, KeyOrderEqualKeysByIndexAndDescendingItems)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "x", 30);
    creerPersonne(t, "y", 20);
    creerPersonne(t, "z", 30);
    // The ages are 30, 20 and 30. Ascending order starts with article 2; articles 1 and 3 have
    // equal keys and follow by index.
    const uint32_t parAge = t.AjouterIndex("ParAge", {{1, false, 0}}, ruiSansRegle);
    // The second value of each key item asks for descending order. The two articles aged 30 come
    // first, and the name, ascending, puts "x" before "z".
    const uint32_t parAgeDesc = t.AjouterIndex("ParAgeDesc", {{1, true, 0}, {0, false, 0}}, ruiSansRegle);
    auto ordre = [&](uint32_t i) {
        std::vector<uint32_t> l;
        for (uint32_t p = 1; p <= 3; ++p)
            l.push_back(t.ArticleSelonIndex(p, static_cast<int32_t>(i)));
        return l;
    };
    EXPECT_EQ(ordre(parAge), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(ordre(parAgeDesc), (std::vector<uint32_t>{1, 3, 2}));

    TArticle* cherche = TArticle::Transitoire(&t, AucunArticle);
    cherche->SetInteger(1, 30);
    int trouve = -1;
    // In the order 2, 1, 3 the first article aged 30 is at position 2. The last argument tells how
    // it was found: 0 for an equal key.
    EXPECT_EQ(t.PositionDansIndex(*cherche, static_cast<int32_t>(parAge), trouve), 2u);
    EXPECT_EQ(trouve, 0);
    cherche->SetInteger(1, 25);
    // No article is aged 25: the answer is the position of the first greater key, again 2, with 1
    // to say that it is not equal.
    EXPECT_EQ(t.PositionDansIndex(*cherche, static_cast<int32_t>(parAge), trouve), 2u);
    EXPECT_EQ(trouve, 1);
    cherche->SetInteger(1, 99);
    // Nothing is equal to or greater than 99, so there is no position and the outcome is 2.
    EXPECT_EQ(t.PositionDansIndex(*cherche, static_cast<int32_t>(parAge), trouve), AucunArticle);
    EXPECT_EQ(trouve, 2);
}

// Counts the events before and after, for assignments and deletions alike; a test chooses which of
// them it receives when it subscribes.
struct Compteur : TObjetAbonne {
    int avant = 0, apres = 0;
    bool TraiterEvent(TObject*, TypeEventId e, TObject*) override
    {
        if (e == EvtAvantAssignation || e == EvtAvantSuppression)
            ++avant;
        if (e == EvtApresAssignation || e == EvtApresSuppression)
            ++apres;
        return true;
    }
};

TEST_F(ObjetDB, DuplicateRefusedWithoutEventOrChangeAndNullKeysPass)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "Dupont", 40);
    Compteur c;
    // Subscribes after the first creation, whose events are therefore not counted.
    c.SAbonner(&t, TypeListeEventId{EvtAvantAssignation, EvtApresAssignation});
    TArticle* a = TArticle::Transitoire(&t, AucunArticle);
    // Differs from the stored name in case alone, which the string comparison ignores, so the name
    // index sees a duplicate.
    a->SetString(0, "DUPONT");
    a->SetInteger(1, 1);
    auto e = a->Creer(t);
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(e.Erreur()->LeMessage(), "TPersonne.Creer : Impossible de cr\xE9" "er l'article");
    ASSERT_EQ(e.Erreur()->NombreFils(), 1);
    EXPECT_EQ(dynamic_cast<TErreur*>(e.Erreur()->FilsNumero(0))->LeMessage(), "Table : Cr\xE9" "ation d'un doublon");
    // The table tells which index refused the article: 1 is the name index.
    EXPECT_EQ(t.IndexDoublon(), 1u);
    EXPECT_EQ(t.NombreArticles(), 1);
    EXPECT_EQ(c.avant + c.apres, 0);
    // Two articles whose key is all null share it under "saufzero".
    creerPersonne(t, "", 1);
    creerPersonne(t, "", 2);
    EXPECT_EQ(t.NombreArticles(), 3);
    // Equal values: nothing written, no event.
    TArticle* copie = t.Article(1, 1);
    EXPECT_EQ(copie->Modifier().Erreur(), nullptr);
    // Two creations with one event before and one after each make 4. The modification with
    // unchanged values adds none.
    EXPECT_EQ(c.avant + c.apres, 2 * 2);
    c.SeDesabonner(&t);
}

TEST_F(ObjetDB, AssignmentRefusedAtReindexingLeavesTableAsBefore)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    creerPersonne(t, "b", 2);
    t.SetEtat(EI_EnChargement); // skips the check before writing
    // Modification into another article's key.
    TArticle* copie = t.Article(2, 1);
    // This key already belongs to article 1. With the earlier check skipped, the clash appears
    // when the index is updated, after the values were written, so they have to be put back.
    copie->SetString(0, "a");
    auto e = copie->Modifier();
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(t.TexteErreur(), "Table : Erreur sur indexation");
    EXPECT_EQ(dynamic_cast<TErreur*>(e.Erreur()->FilsNumero(0))->LeMessage(), "Table : Erreur sur indexation");
    EXPECT_EQ(t.Article(2)->GetString(0), "b");
    // Creation: the number allocated is given back.
    TArticle* nouveau = TArticle::Transitoire(&t, AucunArticle);
    nouveau->SetString(0, "b");
    auto e2 = nouveau->Creer(t);
    ASSERT_NE(e2.Erreur(), nullptr);
    EXPECT_EQ(t.NombreArticles(), 2);
    t.SetEtat(EI_Valide);
    // Index 2 is what the refused creation had received; getting it here shows that it was given
    // back.
    EXPECT_EQ(creerPersonne(t, "c", 3), 2u);
    EXPECT_EQ(t.ArticleSelonIndex(2, 1), 2u); // "b" still in its place of the name index
    // No article is left waiting to be placed, so the refused writes left no trace in the name
    // index.
    EXPECT_EQ(t.Index(1)->NombreATrier(), 0);
}

TEST_F(ObjetDB, AssigningIntoNumberNotInUseFails)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    TArticle* copie = t.Article(1, 1);
    // One article exists, so number 5 is not in use. Both this version and the inherited one must
    // refuse it without creating an article.
    EXPECT_FALSE(t.AffecterArticleNumero(5, *copie));
    EXPECT_EQ(t.DerniereErreur(), -1);
    EXPECT_FALSE(t.TCustomTable::AffecterArticleNumero(5, *copie));
    EXPECT_EQ(t.NombreArticles(), 1);
}

TEST_F(ObjetDB, ClassWithoutPublishedFieldsCannotCreate)
{
    TTable t(TVide::Classe(), nullptr);
    // The transient copy can be made, but a table without columns has nothing to store, and Creer
    // answers with an error.
    TArticle* a = TArticle::Transitoire(&t, AucunArticle);
    auto e = a->Creer(t);
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(t.NombreArticles(), 0);
}

// --- articles and the factory ------------------------------------------------

TEST_F(ObjetDB, FactorySameObjectWithinPassDetachesDeletedFreesAtCollection)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    creerPersonne(t, "b", 2);
    TArticle* a = t.Article(1);
    // Until the next collection the factory returns the same object for the same number.
    EXPECT_EQ(t.Article(1), a);
    TArticle* b = t.Article(2);
    ASSERT_TRUE(t.SupprimerArticleNumero(2));
    // Deletion detaches the objects already handed out: the pointer is still usable, but it no
    // longer designates an article.
    EXPECT_EQ(b->Numero(), AucunArticle);
    EXPECT_EQ(t.Article(2), nullptr);
    EXPECT_EQ(t.TexteErreur(), "CustomTable : Article inexistant");
    t.Article(1, 1); // a transient copy left unreleased
    // The warning counter runs over the whole process, so the difference is compared and not the
    // value itself.
    const int32_t avant = TFabriqueArticles::NombreAvertissements();
    passe();
    EXPECT_EQ(TFabriqueArticles::NombreAvertissements(), avant + 1);
    EXPECT_EQ(t.Fabrique()->NombreEnCache(), 0);
}

TEST_F(ObjetDB, TransientCopiesWriteBackAndLoseDeletedOrigin)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    TArticle* copie = t.Article(1, 1);
    EXPECT_EQ(copie->GetString(0), "a");
    // A copy lives in a table of its own, which remembers for each copy the number of the article
    // it came from. Modifier uses that link to write back.
    auto* tt = static_cast<TTableDeTransitoires*>(copie->Table());
    EXPECT_EQ(tt->NumeroOrigine(copie->Numero()), 1u);
    copie->SetInteger(1, 41);
    EXPECT_EQ(copie->Modifier().Erreur(), nullptr);
    EXPECT_EQ(t.Article(1)->GetInteger(1), 41);
    ASSERT_TRUE(t.SupprimerArticleNumero(1));
    // Deleting the original cuts the link, so the copy keeps its values but has nowhere to write
    // them.
    EXPECT_EQ(tt->NumeroOrigine(copie->Numero()), AucunArticle);
    auto e = copie->Modifier();
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(dynamic_cast<TErreur*>(e.Erreur()->FilsNumero(0))->LeMessage(), "TableDeTransitoires : Pas d'article original");
}

TEST_F(ObjetDB, EmptyTransientTableHandedToCollectorIsNeverGivenOut)
{
    TTableDeTransitoires* avant = TTableDeTransitoires::TableDeClasse(TGarage::Classe());
    ASSERT_EQ(avant->NombreArticles(), 0);
    // An empty transient table is handed to the garbage collector at this point and may be freed
    // at any later pass. The next request must therefore make a new one, which the collector does
    // not know yet (-1).
    TResultat* r = TSingletonCollectables::Collecter(); // hands it over
    delete r;
    TTableDeTransitoires* apres = TTableDeTransitoires::TableDeClasse(TGarage::Classe());
    EXPECT_NE(apres, avant);
    EXPECT_EQ(TSingletonRamasseMiettes::IndexDe(apres), -1);
}

// --- delete rules -------------------------------------------------------------

TEST_F(ObjetDB, DeleteRules)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    TTable* voitures = base.CreerTable(TVoiture::Classe());
    TTable* garages = base.CreerTable(TGarage::Classe());
    const uint32_t p = creerPersonne(*personnes, "p", 1);
    TArticle* v = TArticle::Transitoire(voitures, AucunArticle);
    // creerPersonne returned an index, and Article expects a number, hence the conversion from 0
    // to 1.
    v->SetReference(0, personnes->Article(NumeroDeIndice(p)));
    v->SetString(1, "AB-1");
    ASSERT_EQ(v->Creer(*voitures).Erreur(), nullptr);
    TArticle* g = TArticle::Transitoire(garages, AucunArticle);
    // The chain is now complete: the garage refers to the car and the car to its owner.
    g->SetReference(0, voitures->Article(1));
    ASSERT_EQ(g->Creer(*garages).Erreur(), nullptr);

    // The garage forbids deleting the car, so deleting the owner (cascading
    // to the car) is refused before any event, the refusal nested.
    Compteur c;
    c.SAbonner(personnes, TypeListeEventId{EvtAvantSuppression, EvtApresSuppression});
    // TesterSuppression gives the reasons for a refusal without deleting; SupprimerArticleNumero
    // below runs into the same refusal and reports it as a table error.
    auto e = personnes->Article(1)->TesterSuppression();
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(e.Erreur()->LeMessage(), "Suppression article Impossible : TPersonne");
    ASSERT_EQ(e.Erreur()->NombreFils(), 1);
    EXPECT_EQ(dynamic_cast<TErreur*>(e.Erreur()->FilsNumero(0))->LeMessage(), "Suppression article Impossible : TVoiture");
    EXPECT_FALSE(personnes->SupprimerArticleNumero(1));
    EXPECT_EQ(personnes->TexteErreur(), "CustomTable : Suppression article impossible");
    EXPECT_EQ(c.avant + c.apres, 0);
    EXPECT_EQ(voitures->NombreArticles(), 1);

    // Without the garage the cascade deletes the car with its owner.
    ASSERT_TRUE(garages->SupprimerArticleNumero(1));
    EXPECT_TRUE(personnes->SupprimerArticleNumero(1));
    EXPECT_EQ(voitures->NombreArticles(), 0);
    c.SeDesabonner(personnes);
}

TEST_F(ObjetDB, DefaultRuleResetsReferenceToNull)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    TTable* velos = base.CreerTable(TVelo::Classe());
    creerPersonne(*personnes, "p", 1);
    TArticle* v = TArticle::Transitoire(velos, AucunArticle);
    v->SetReference(0, personnes->Article(1));
    ASSERT_EQ(v->Creer(*velos).Erreur(), nullptr);
    EXPECT_FALSE(ReferenceArticleEstNulle(velos->Article(1)->GetReference(0)));
    // The bicycle outlives its owner; its reference is emptied, not left pointing at a place that
    // another person could take later.
    ASSERT_TRUE(personnes->SupprimerArticleNumero(1));
    EXPECT_EQ(velos->NombreArticles(), 1);
    EXPECT_TRUE(ReferenceArticleEstNulle(velos->Article(1)->GetReference(0)));
}

TEST_F(ObjetDB, CascadeThroughReferenceCycleTerminates)
{
    TBase base("B");
    TTable* as = base.CreerTable(TNoeudA::Classe());
    TTable* bs = base.CreerTable(TNoeudB::Classe());
    uint32_t na = 0, nb = 0;
    ASSERT_TRUE(as->CreerArticle(na));
    ASSERT_TRUE(bs->CreerArticle(nb));
    // The articles are created empty and linked afterwards, because each needs the other to exist.
    // The references are written straight into the columns, from index to index.
    static_cast<TChampReference*>(as->Champ(0))->AffecterReference(nb, bs, na);
    static_cast<TChampReference*>(bs->Champ(0))->AffecterReference(na, as, nb);
    // Deleting the first node cascades to the second, whose own rule leads back to the first. The
    // deletion must notice that it is already under way and stop there.
    EXPECT_TRUE(as->SupprimerArticleNumero(1));
    EXPECT_EQ(as->NombreArticles(), 0);
    EXPECT_EQ(bs->NombreArticles(), 0);
}

// --- bases and XML --------------------------------------------------------------

TEST_F(ObjetDB, BaseWriteReadAndCount)
{
    TBase b("Planning", true);
    EXPECT_EQ(b.NombreTables(), 0);
    EXPECT_EQ(b.TexteTrace(), "TBase contenant 0 tables(s)");
    MemoryStream m;
    {
        // The formatter lives in its own block, so that it is done with the stream before the
        // stream is rewound.
        TBinaryFormatter f(&m, false);
        b.Serialiser(f, nullptr);
    }
    m.SetPosition(0);
    // Built without a name or option, so both values checked below can have come from nowhere but
    // the stream.
    TBase lu;
    {
        TBinaryFormatter f(&m, false);
        lu.Deserialiser(f, nullptr);
    }
    EXPECT_EQ(lu.Nom(), "Planning");
    EXPECT_TRUE(lu.Option());
}

TEST_F(ObjetDB, XmlExportSectionsParseBack)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    creerPersonne(*personnes, "H\xe9l\xe8ne", 7); // Windows-1252
    pugi::xml_document doc;
    pugi::xml_node racine = doc.append_child("export");
    // The three bits ask for the three sections looked up below: the referentiel, the schema and
    // the data.
    TReferentiel::ExporterXML(racine, 1 | 2 | 4, &base);
    std::ostringstream texte;
    doc.save(texte);
    pugi::xml_document relu;
    // The document is written out as text and parsed again, so the checks bear on what a reader of
    // the export would get.
    ASSERT_TRUE(relu.load_string(texte.str().c_str()));
    pugi::xml_node e = relu.child("export");
    EXPECT_TRUE(e.child("referentiel").child("noeud").child("noeud"));
    pugi::xml_node schema = e.child("schema").child("base").child("table");
    EXPECT_STREQ(schema.attribute("classe").value(), "TPersonne");
    EXPECT_STREQ(schema.child("index").attribute("unicite").value(), "saufzero");
    EXPECT_STREQ(schema.child("index").child("champ").attribute("sens").value(), "croissant");
    // The schema describes columns and indexes without articles; the data section below holds
    // articles without indexes or field types.
    EXPECT_FALSE(schema.child("article"));
    pugi::xml_node article = e.child("data").child("base").child("table").child("article");
    EXPECT_STREQ(article.attribute("numero").value(), "1");
    // The names are converted to UTF-8 on export: the single byte E9 becomes C3 A9, and E8 becomes
    // C3 A8.
    EXPECT_STREQ(article.child("champ").child_value(), "H\xc3\xa9l\xc3\xa8ne");
    EXPECT_FALSE(article.child("champ").attribute("type"));
    EXPECT_FALSE(e.child("data").child("base").child("table").child("index"));
}

// --- referentiel and reference columns ----------------------------------------

TEST_F(ObjetDB, ReferentielDeclaresReferencedClassesFirstAndPassThroughEntries)
{
    // The article class itself is the root of the tree, so declaring it returns the existing root.
    EXPECT_EQ(TReferentiel::DeclarerClasse(TArticle::Classe()), TReferentiel::Racine());
    EXPECT_EQ(TReferentiel::Racine()->Adresse(), "0");
    // Declaring the garage is enough for the car and the person to have nodes: references are
    // followed, and the classes they lead to are declared first.
    TNoeudReferentiel* garage = TReferentiel::DeclarerClasse(TGarage::Classe());
    TNoeudReferentiel* voiture = TReferentiel::Noeud(TVoiture::Classe());
    TNoeudReferentiel* personne = TReferentiel::Noeud(TPersonne::Classe());
    ASSERT_TRUE(garage && voiture && personne);
    EXPECT_EQ(TReferentiel::DeclarerClasse(TGarage::Classe()), garage);
    // A referenced class has a lower rank than the class that refers to it: person, car, garage.
    EXPECT_LT(personne->Rang(), voiture->Rang());
    EXPECT_LT(voiture->Rang(), garage->Rang());
    // The comparison runs against the ranks: the car has the lower rank, and yet it sorts after
    // the garage.
    EXPECT_EQ(TNoeudReferentiel::Comparer(voiture, garage), 1);
    // Mutually referencing classes are declared without endless recursion.
    EXPECT_NE(TReferentiel::DeclarerClasse(TNoeudA::Classe()), nullptr);
    EXPECT_NE(TReferentiel::Noeud(TNoeudB::Classe()), nullptr);

    TBase b1("1"), b2("2");
    TTable* t1 = b1.CreerTable(TPersonne::Classe());
    {
        TTable* t2 = b2.CreerTable(TPersonne::Classe());
        // Each base with a table of the class has its entry in the class's node, here one for each
        // of the two bases.
        EXPECT_EQ(personne->Entrees().size(), 2u);
        EXPECT_NE(TReferentiel::Racine()->Entree(&b2), nullptr); // pass-through
        EXPECT_EQ(b2.Table(TPersonne::Classe()), t2);
        // Freeing the table removes its entry and also the pass-through entry at the root, since
        // nothing of that base is left below it.
        b2.LibererTable(t2);
    }
    EXPECT_EQ(TReferentiel::Racine()->Entree(&b2), nullptr);
    EXPECT_EQ(personne->Entrees().size(), 1u);
    EXPECT_EQ(b1.NombreTables(), 1);
    // A second table of the class in the same base is not registered.
    TTable doublon(TPersonne::Classe(), &b1);
    EXPECT_EQ(b1.Table(TPersonne::Classe()), t1);
}

TEST_F(ObjetDB, ReferenceColumnOperations)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    TTable* velos = base.CreerTable(TVelo::Classe());
    creerPersonne(*personnes, "p", 1);
    auto* champ = static_cast<TChampReference*>(velos->Champ(0));
    EXPECT_EQ(champ->NomType(), "TPersonne");
    ASSERT_NE(champ->Index(), nullptr);
    uint32_t n = 0;
    // All three bicycles refer to person index 0, so one key of the column's index holds three
    // articles.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(velos->CreerArticle(n));
        champ->AffecterReference(0, personnes, n);
    }
    // Without a table the reference is null whatever index is given: the 5 is not kept as a usable
    // target.
    champ->AffecterReference(5, nullptr, n);
    EXPECT_TRUE(ReferenceArticleEstNulle(champ->Valeur(n)));
    EXPECT_EQ(champ->Valeur(n).Table, nullptr);
    champ->AffecterReference(0, personnes, n);
    const TypeReferenceArticle r{0, personnes};
    // The list returned belongs to the caller, here and in the other calls to ArticlesReferencant.
    std::unique_ptr<TListeArticles> avecIndex(champ->ArticlesReferencant(r, nullptr));
    EXPECT_EQ(avecIndex->Nombre(), 3);
    // A reference is shown as the text of the article it designates, its fields separated by a
    // bar.
    EXPECT_EQ(champ->TexteValeur(0), "p | 1");
    // True means that at least one reference was reset; the second call finds none left and
    // answers false.
    EXPECT_TRUE(champ->AnnulerReferences(r));
    EXPECT_FALSE(champ->AnnulerReferences(r));
    std::unique_ptr<TListeArticles> apres(champ->ArticlesReferencant(r, nullptr));
    EXPECT_EQ(apres->Nombre(), 0);
    EXPECT_TRUE(champ->ReferenceAcceptable(ReferenceArticleNulle));
    // A column refusing null references keeps them out of its index.
    TChampReference strict("Strict", velos, TPersonne::Classe(), false, RSR_SuppressionInterdite, true);
    strict.AffecterValeur(0, ReferenceArticleNulle);
    EXPECT_FALSE(strict.PlacerDansIndex(0));
    EXPECT_FALSE(strict.ReferenceAcceptable(ReferenceArticleNulle));
    TChampReference parDefaut("Defaut", velos, TPersonne::Classe(), false, RSR_ValeurParDefaut, false);
    EXPECT_FALSE(parDefaut.ReferenceAcceptable(r)); // no default article
}

TEST_F(ObjetDB, ReferencingArticlesSameWithAndWithoutIndex)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    TTable* velos = base.CreerTable(TVelo::Classe());
    creerPersonne(*personnes, "p", 1);
    creerPersonne(*personnes, "q", 2);
    // A second column on the same table receives the same targets, so the two lists can differ
    // only through the way they are found.
    TChampReference sansIndex("SansIndex", velos, TPersonne::Classe(), true, RSR_ValeurParDefaut, false);
    auto* avecIndex = static_cast<TChampReference*>(velos->Champ(0));
    uint32_t n = 0;
    // Targets 1, 0, 1 and 1 go to bicycles 0 to 3, so the ones that refer to person 1 are 0, 2 and
    // 3, in that order in both lists.
    for (uint32_t cible : {1u, 0u, 1u, 1u}) {
        ASSERT_TRUE(velos->CreerArticle(n));
        avecIndex->AffecterReference(cible, personnes, n);
        sansIndex.AffecterValeur(n, TypeReferenceArticle{cible, personnes});
    }
    const TypeReferenceArticle r{1, personnes};
    std::unique_ptr<TListeArticles> a(avecIndex->ArticlesReferencant(r, nullptr));
    std::unique_ptr<TListeArticles> b(sansIndex.ArticlesReferencant(r, nullptr));
    auto numeros = [](const TListeArticles& l) {
        std::vector<uint32_t> v;
        for (const auto& e : l.Elements())
            v.push_back(e.IndiceArticle);
        return v;
    };
    EXPECT_EQ(numeros(*a), (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(numeros(*a), numeros(*b));
}

TEST_F(ObjetDB, UniqueIndexRefusesEqualKeysEvenNull)
{
    TTable t(TPersonne::Classe(), nullptr);
    // The stricter rule makes no exception for null keys, unlike the one on the name index.
    const uint32_t parAge = t.AjouterIndex("AgeUnique", {{1, false, 0}}, ruiCleUnique);
    creerPersonne(t, "a", 0);
    TArticle* b = TArticle::Transitoire(&t, AucunArticle);
    // The age is left unset, which gives the same null key as the age 0 of the first person.
    b->SetString(0, "b");
    auto e = b->Creer(t);
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(t.IndexDoublon(), parAge);
    // Changing only a column no unique index uses never checks.
    TArticle* copie = t.Article(1, 1);
    copie->SetString(0, "z");
    EXPECT_EQ(copie->Modifier().Erreur(), nullptr);
}

TEST_F(ObjetDB, ListWalkDropsDeletedAndDeletableArticles)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    TTable* voitures = base.CreerTable(TVoiture::Classe());
    TTable* garages = base.CreerTable(TGarage::Classe());
    for (int i = 0; i < 3; ++i) {
        TArticle* v = TArticle::Transitoire(voitures, AucunArticle);
        v->SetString(1, "V" + std::to_string(i));
        ASSERT_EQ(v->Creer(*voitures).Erreur(), nullptr);
    }
    TArticle* g = TArticle::Transitoire(garages, AucunArticle);
    // The garage holds car number 2, whose plate is V1, so that car cannot be deleted.
    g->SetReference(0, voitures->Article(2));
    ASSERT_EQ(g->Creer(*garages).Erreur(), nullptr);
    std::unique_ptr<TListeArticles> liste(voitures->ListeArticlesIndex(0));
    // Filters the list into a new one, owned by the caller: of three cars the one in the garage is
    // left out. The original list is not changed.
    std::unique_ptr<TListeArticles> supprimables(voitures->Article(1)->ArticlesSupprimables(*liste));
    EXPECT_EQ(supprimables->Nombre(), 2);
    // The list still names the deleted car. Walking through it is what drops the stale entry, so
    // the count is checked after Parcourir.
    ASSERT_TRUE(voitures->SupprimerArticleNumero(1));
    TTracerArticle traceur;
    liste->Parcourir(traceur);
    EXPECT_EQ(liste->Nombre(), 2);
    // The cars have no owner, so the text before the bar is empty.
    EXPECT_EQ(traceur.Texte, " | V1\r\n | V2");
    (void)personnes;
}

TEST_F(ObjetDB, BaseAssignmentCopiesTablesOrKeepsThem)
{
    TBase source("S", true);
    TTable* personnes = source.CreerTable(TPersonne::Classe());
    TTable* velos = source.CreerTable(TVelo::Classe());
    creerPersonne(*personnes, "p", 1);
    uint32_t n = 0;
    ASSERT_TRUE(velos->CreerArticle(n));
    static_cast<TChampReference*>(velos->Champ(0))->AffecterReference(0, personnes, n);
    TBase cible("C");
    // With true as second argument the name is copied and the tables are left alone; with false
    // the tables of the source are copied too.
    cible.Assigner(source, true);
    EXPECT_EQ(cible.Nom(), "S");
    EXPECT_EQ(cible.NombreTables(), 0);
    cible.Assigner(source, false);
    ASSERT_EQ(cible.NombreTables(), 2);
    auto* copie = static_cast<TTable*>(cible.Table(TPersonne::Classe()));
    ASSERT_NE(copie, nullptr);
    // The copy has its own table and articles, so later changes to one base do not reach the
    // other.
    EXPECT_NE(copie, personnes);
    EXPECT_EQ(copie->NombreArticles(), 1);
    EXPECT_EQ(copie->Article(1)->GetString(0), "p");
    TArticle* doublon = TArticle::Transitoire(copie, AucunArticle);
    doublon->SetString(0, "p");
    auto e = doublon->Creer(*copie); // its unique index came along
    EXPECT_NE(e.Erreur(), nullptr);
}

// --- derived columns -------------------------------------------------------------

TEST_F(ObjetDB, DerivedColumnComputedCachedAndInvalidatedByNotifiedChanges)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    TTable* velos = base.CreerTable(TVeloDerive::Classe());
    creerPersonne(*personnes, "p", 30);
    uint32_t v = 0, sansProprietaire = 0;
    ASSERT_TRUE(velos->CreerArticle(v));
    ASSERT_TRUE(velos->CreerArticle(sansProprietaire));
    static_cast<TChampReference*>(velos->Champ(0))->AffecterReference(0, personnes, v);
    auto* age = static_cast<TChampInteger*>(velos->Champ(1));
    ASSERT_TRUE(age->AvecInfosAcces());
    // The first read follows the path through the owner and keeps the result in the column.
    EXPECT_EQ(age->Valeur(v), 30);
    // A bicycle without an owner gives the null value of the column's type, not an error.
    EXPECT_EQ(age->Valeur(sansProprietaire), 0); // the path reaches nothing
    auto* source = static_cast<TChampInteger*>(personnes->Champ(1));
    source->AffecterValeur(0, 31); // not notified: the cache stands
    EXPECT_EQ(age->Valeur(v), 30);
    TArticle* copie = personnes->Article(1, 1);
    copie->SetInteger(1, 32);
    ASSERT_EQ(copie->Modifier().Erreur(), nullptr); // written through CopierValeur: notified
    EXPECT_EQ(age->Valeur(v), 32);
    // A transient copy reads its origin's derived value.
    EXPECT_EQ(velos->Article(1, 1)->GetInteger(1), 32);
}

TEST_F(ObjetDB, FreedHolderReceivesNoNotification)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    {
        TTable* velos = base.CreerTable(TVeloDerive::Classe());
        creerPersonne(*personnes, "p", 30);
        uint32_t v = 0;
        ASSERT_TRUE(velos->CreerArticle(v));
        static_cast<TChampReference*>(velos->Champ(0))->AffecterReference(0, personnes, v);
        EXPECT_EQ(static_cast<TChampInteger*>(velos->Champ(1))->Valeur(v), 30);
        // Computing the derived value has subscribed its holder to the age column, which is how a
        // change reaches the cache.
        EXPECT_EQ(personnes->Champ(1)->NombreAbonnes(), 1);
        base.LibererTable(velos);
    }
    // Freeing the bicycle table must end that subscription, otherwise the change made next would
    // notify an object that no longer exists.
    EXPECT_EQ(personnes->Champ(1)->NombreAbonnes(), 0);
    TArticle* copie = personnes->Article(1, 1);
    copie->SetInteger(1, 33);
    EXPECT_EQ(copie->Modifier().Erreur(), nullptr);
    // The other way round: the source goes first.
    TBase autre("A");
    TTable* p2 = autre.CreerTable(TPersonne::Classe());
    TTable* v2 = autre.CreerTable(TVeloDerive::Classe());
    creerPersonne(*p2, "q", 5);
    uint32_t n = 0;
    ASSERT_TRUE(v2->CreerArticle(n));
    static_cast<TChampReference*>(v2->Champ(0))->AffecterReference(0, p2, n);
    EXPECT_EQ(static_cast<TChampInteger*>(v2->Champ(1))->Valeur(n), 5);
    autre.LibererTable(p2);
    autre.LibererTable(v2); // its holder no longer touches the freed source
}

TEST_F(ObjetDB, ReferentielVerificationReportsMisplacedTables)
{
    TBase b("V");
    b.CreerTable(TPersonne::Classe());
    b.CreerTable(TEtudiant::Classe());
    EXPECT_EQ(b.NombreTables(), 1); // the class's table stands for its subtree
    // The two classes refer to each other, so no order of tables can put each one after the class
    // it refers to; one ordering error is expected.
    b.CreerTable(TNoeudA::Classe());
    b.CreerTable(TNoeudB::Classe());
    TCustomVerifiable* v = TReferentiel::Verificateur();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->GetVerificationActive()); // new nodes were declared
    TOptionsVerification o(OV_Globale, TypeOptionsVerification::Toutes(), false);
    auto e = v->Verifier(&o);
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(e.Erreur()->LeMessage(), "TVerifierReferentiel.Verifier");
    std::vector<std::string> messages;
    for (int32_t i = 0; i < e.Erreur()->NombreFils(); ++i)
        messages.push_back(dynamic_cast<TErreur*>(e.Erreur()->FilsNumero(i))->LeMessage());
    auto contient = [&](const std::string& debut) {
        // The search is limited to position 0, so the text has to begin the message; what follows
        // it may vary.
        for (const auto& m : messages)
            if (m.rfind(debut, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(contient("Un fils du noeud ne doit pas avoir la m\xEAme base : Classe = TPersonne"));
    EXPECT_TRUE(contient("Erreur d'ordonnancement des tables dans le r\xE9" "f\xE9rentiel : TNoeudB --> TNoeudA"));
    // A run switches the verification off, so the second call returns no error although the tables
    // are still misplaced. It takes a new declaration or SetVerificationActive to run it again.
    EXPECT_FALSE(v->GetVerificationActive());
    EXPECT_EQ(v->Verifier(&o).Erreur(), nullptr);
}

TEST_F(ObjetDB, XmlReferentielModeAndIndexOnlyInSchema)
{
    TBase vide("Vide");
    pugi::xml_document doc;
    pugi::xml_node racine = doc.append_child("r");
    // In this mode the base returns the node it was given and adds one section to it, even when
    // there is nothing to put inside.
    EXPECT_EQ(vide.EcrireXML(racine, MX_Referentiel), racine);
    ASSERT_EQ(std::distance(racine.children().begin(), racine.children().end()), 1);
    EXPECT_STREQ(racine.first_child().name(), "referentiel");
    EXPECT_FALSE(racine.first_child().first_child()); // no entry for the base
    TTable t(TPersonne::Classe(), nullptr);
    pugi::xml_node x = doc.append_child("x");
    // An index belongs to the schema; asked for data, it must leave the node as it was.
    t.Index(1)->EcrireXML(x, MX_Donnees);
    EXPECT_FALSE(x.first_child());
}

TEST_F(ObjetDB, PartialVerificationChecksOnlyNewArticles)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    creerPersonne(t, "b", 2);
    // The counter is reset after the creations, so that it shows the calls of the pass alone.
    verificationsPersonne = 0;
    EXPECT_EQ(t.VerifierArticles(OV_Partielle), nullptr);
    EXPECT_EQ(verificationsPersonne, 2);
    creerPersonne(t, "c", 3);
    creerPersonne(t, "d", 4);
    verificationsPersonne = 0;
    t.VerifierArticles(OV_Partielle);
    // The first pass has taken "a" and "b" off the list, so "c" and "d" are the two articles
    // checked.
    EXPECT_EQ(verificationsPersonne, 2);
    verificationsPersonne = 0;
    t.VerifierArticles(OV_Globale); // the partial list is checked once more, then dropped
    t.VerifierArticles(OV_Globale);
    // Four calls for four articles over the two global passes, and not eight.
    EXPECT_EQ(verificationsPersonne, 4);
}

TEST_F(ObjetDB, ElementComparisons)
{
    TTable t(TPersonne::Classe(), nullptr);
    TChampString a("Nom", &t), b("nom", &t);
    EXPECT_EQ(ComparerElementsChamp(&a, &b, 0), 0);
    // The names differ in case alone: mode 1 tells the two columns apart, while modes 0 and 2 find
    // them equal.
    EXPECT_NE(ComparerElementsChamp(&a, &b, 1), 0);
    EXPECT_EQ(ComparerElementsChamp(&a, &b, 2), 0);
    TBase x("X");
    // A null table on one side compares equal to a table of the same base, so a base alone can
    // serve to search for its entries.
    EXPECT_EQ(ComparerElementsBaseEtTable({&x, &t}, {&x, nullptr}), 0);

    // References: by table then index, or by a column's values.
    TTable autre(TPersonne::Classe(), nullptr);
    creerPersonne(t, "b", 20);
    creerPersonne(t, "a", 10);
    creerPersonne(autre, "z", 10);
    using R = TypeReferenceArticle;
    // Without a column parameter, two references into the same table are ordered by index: 3 comes
    // before 10.
    EXPECT_EQ(TMethodesReferenceArticle::Comparer(R{3, &t}, R{10, &t}, 0, 0), -1);
    TParametreInteger age;
    // The parameter object holds a column number, so references are compared by age from here on.
    age.SetValeur(1);
    // The parameter travels as an integer. The address is converted to TObject first, so that it
    // is the address of that base part when it is turned back into an object pointer.
    const auto p2 = reinterpret_cast<intptr_t>(static_cast<TObject*>(&age));
    // Index 0 has age 20 and index 1 has age 10, so the first is greater although its index is
    // lower.
    EXPECT_EQ(TMethodesReferenceArticle::Comparer(R{0, &t}, R{1, &t}, 0, p2), 1);
    EXPECT_EQ(TMethodesReferenceArticle::Comparer(R{1, &t}, R{0, &autre}, 0, p2), 0); // each in its own table
    TParametreString mauvais;
    // A parameter of another type is detected by its class and refused with an exception, not read
    // as a column number.
    EXPECT_THROW(TMethodesReferenceArticle::Comparer(R{1, &t}, R{0, &t}, 0,
                                                     reinterpret_cast<intptr_t>(static_cast<TObject*>(&mauvais))),
                 EInvalidCast);
    TArticle* p = t.Article(1);
    TArticle* q = t.Article(2);
    // Mode 1 orders by handle, whose values depend on the run, so the expected sign is worked out
    // from the handles themselves.
    EXPECT_EQ(ComparerElementsArticle(p, q, 1), p->Handle() < q->Handle() ? -1 : 1);
    EXPECT_EQ(ComparerElementsArticle(p, t.Article(1, 1), 0), 0); // a copy with equal values
    EXPECT_NE(ComparerElementsArticle(p, q, 0), 0);
}

TEST_F(ObjetDB, IndexTraceShowsRuleKeyAndLists)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "b", 1);
    creerPersonne(t, "a", 2);
    TCustomTraceur traceur;
    const std::string texte = t.Index(1)->Tracer(false, &traceur);
    // The elements are indexes in key order: "a" was created second and has index 1, so it comes
    // before 0. The empty list is that of the articles waiting to be placed.
    for (const char* attendu : {"Nom = ParNom", "Etat = EI_Valide", "Table de classe = TPersonne",
                                "RegleUnicite = ruiCleUniqueSiNonNulle", "NombreChamps = 1", "ChampsConcernes = [0]",
                                "Nombre articles tri\xE9s = 2", "Elements = [1, 0]", "Elements = []"})
        EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
    t.Index(1)->SetTraceActive(false);
    EXPECT_EQ(t.Index(1)->Tracer(false, &traceur), "");
}

TEST_F(ObjetDB, ManyWaitingArticlesPlacedInKeyThenIndexOrder)
{
    TTable t(TPersonne::Classe(), nullptr);
    std::vector<std::pair<int32_t, uint32_t>> attendu;
    for (int32_t i = 0; i < 150; ++i) {
        // Gives ages from 0 to 10 in a scattered order (0, 4, 8, 1, 5 and so on), so that 150
        // articles share 11 keys and equal keys are frequent.
        const int32_t age = (i * 37) % 11;
        const uint32_t n = creerPersonne(t, "n" + std::to_string(i), age);
        attendu.emplace_back(age, n);
        // The index is added over 21 existing articles and takes position 2, after the main index
        // and the name index.
        if (i == 20)
            t.AjouterIndex("ParAge", {{1, false, 0}}, ruiSansRegle);
        if (i == 40) {
            // The first article has age 0 and the lowest index, so it leads whatever else is
            // waiting.
            EXPECT_EQ(t.ArticleSelonIndex(1, 2), NumeroDeIndice(0)); // a read places the few waiting
        }
    }
    // Pairs sort by age and then by index, which is exactly the order the index must give for
    // equal keys.
    std::sort(attendu.begin(), attendu.end());
    for (uint32_t p = 1; p <= attendu.size(); ++p)
        ASSERT_EQ(t.ArticleSelonIndex(p, 2), NumeroDeIndice(attendu[p - 1].second)) << p;
}

TEST_F(ObjetDB, DerivedObjectColumnsHoldTheListOrAnArrayOfValues)
{
    TBase base("B");
    TTable* personnes = base.CreerTable(TPersonne::Classe());
    TTable* velos = base.CreerTable(TVelo::Classe());
    TTable* objets = base.CreerTable(TObjDerive::Classe());
    creerPersonne(*personnes, "p", 1);
    uint32_t v = 0, o = 0;
    ASSERT_TRUE(velos->CreerArticle(v));
    static_cast<TChampReference*>(velos->Champ(0))->AffecterReference(0, personnes, v);
    ASSERT_TRUE(objets->CreerArticle(o));
    static_cast<TChampReference*>(objets->Champ(0))->AffecterReference(v, velos, o);
    // The path ends on a reference, so the column builds a list of the articles reached and keeps
    // it.
    auto* liste = dynamic_cast<TListeArticles*>(static_cast<TChampObject*>(objets->Champ(1))->Valeur(o));
    ASSERT_NE(liste, nullptr);
    // A temporary list would be freed by the next collection while the column still pointed at it.
    EXPECT_FALSE(liste->EstTemporaire());
    ASSERT_EQ(liste->Nombre(), 1);
    EXPECT_EQ(liste->Element(0).Table, velos);
    auto* noms = dynamic_cast<TArrayOfString*>(static_cast<TChampObject*>(objets->Champ(2))->Valeur(o));
    ASSERT_NE(noms, nullptr);
    ASSERT_EQ(noms->GetNombreElements(), 1);
    EXPECT_EQ(noms->GetElement(0), "p");
    passe(); // the list is not the collector's
    EXPECT_EQ(liste->Nombre(), 1);
    // Makes an empty array of the element type that suits the column; the caller owns it and
    // deletes it.
    auto* creer0 = static_cast<TChampString*>(personnes->Champ(0))->CreerTableauValeurs(0);
    EXPECT_EQ(creer0->GetNombreElements(), 0);
    delete creer0;
}

TEST_F(ObjetDB, PublishedFieldTraceShowsReferenceOptions)
{
    // Published fields are read from the class's node, so the classes must be declared first,
    // whichever tests have run before.
    TReferentiel::DeclarerClasse(TVelo::Classe());
    TReferentiel::DeclarerClasse(TVeloDerive::Classe());
    std::vector<TChampPublie*> champs = TReferentiel::ChampsPublies(TVelo::Classe());
    ASSERT_EQ(champs.size(), 1u);
    TCustomTraceur traceur;
    const std::string texte = champs[0]->TracerAttributs(traceur);
    // A flag that is set is traced as -1. No hook adjusts this class, so these are the default
    // options of a reference field.
    for (const char* attendu : {"ReferenceIndexee = -1", "ReferenceNulle = -1",
                                "RegleSuppressionReference = RSR_ValeurParDefaut"})
        EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
    EXPECT_EQ(TReferentiel::InfosAcces(TVelo::Classe(), 0), nullptr);
    // An access path is present on the derived age and absent from the plain reference above.
    EXPECT_NE(TReferentiel::InfosAcces(TVeloDerive::Classe(), 1), nullptr);
}

TEST_F(ObjetDB, UniqueIndexOverDuplicatesPlacesAllButTheDuplicate)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    creerPersonne(t, "b", 1);
    creerPersonne(t, "c", 2);
    // The first two articles already share age 1 when the rule is added. The index is still
    // created: article 1 is placed, article 2 stays waiting, and article 3, aged 2, takes position
    // 2.
    const uint32_t u = t.AjouterIndex("AgeUnique", {{1, false, 0}}, ruiCleUnique);
    TIndex* index = t.Index(static_cast<int32_t>(u));
    EXPECT_TRUE(index->EchecPlacement());
    EXPECT_EQ(index->NombreTries(), 2);
    EXPECT_EQ(index->NombreATrier(), 1);
    EXPECT_EQ(t.ArticleSelonIndex(1, static_cast<int32_t>(u)), 1u);
    EXPECT_EQ(t.ArticleSelonIndex(2, static_cast<int32_t>(u)), 3u); // the one after the duplicate too
}

TEST_F(ObjetDB, CopiesOfAFreedTableLoseTheirOrigin)
{
    TArticle* copie = nullptr;
    {
        TTable t(TPersonne::Classe(), nullptr);
        creerPersonne(t, "a", 1);
        // The copy belongs to the transient table of its class, so it outlives the block that ends
        // the life of its original table.
        copie = t.Article(1, 1);
    }
    // The freed table has cut its copies loose, so writing back gives an ordinary error and does
    // not reach for the old table.
    auto e = copie->Modifier();
    ASSERT_NE(e.Erreur(), nullptr);
    EXPECT_EQ(dynamic_cast<TErreur*>(e.Erreur()->FilsNumero(0))->LeMessage(), "TableDeTransitoires : Pas d'article original");
}

TEST_F(ObjetDB, TableTraceWithArticles)
{
    TTable t(TPersonne::Classe(), nullptr);
    creerPersonne(t, "a", 1);
    creerPersonne(t, "b", 2);
    TCustomTraceur traceur;
    const std::string texte = t.Tracer(true, &traceur);
    for (const char* attendu : {"Nombre Articles = 2", "TTable (TPersonne)", "Nom = a", "Age = 2"})
        EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
    // The articles are listed in the order of their creation here, "a" before "b".
    EXPECT_LT(texte.find("Nom = a"), texte.find("Nom = b"));
    // Without the articles, the trace is reduced to the class and the count.
    EXPECT_EQ(t.Tracer(false, &traceur), "Table de 'TPersonne' (2 \xE9l\xE9ment(s))");
    EXPECT_EQ(t.TexteTrace(), "a | 1\r\nb | 2");
    // A number that is not in use gives an empty text and no error.
    EXPECT_EQ(t.TracerArticle(7, &traceur), "");
}

// Runs last: the incorrect path it declares stops later verification walks.
TEST_F(ObjetDB, ReferentielVerificationReportsIncorrectAccessPath)
{
    // A correct derived path is declared next to the faulty one, to show that it adds no message
    // of its own.
    TReferentiel::DeclarerClasse(TVeloDerive::Classe());
    TReferentiel::DeclarerClasse(TCheminFaux::Classe());
    TCustomVerifiable* v = TReferentiel::Verificateur();
    // An earlier run may have switched the verification off, so it is turned on again explicitly.
    v->SetVerificationActive(true);
    TOptionsVerification o(OV_Globale, TypeOptionsVerification::Toutes(), false);
    auto e = v->Verifier(&o);
    ASSERT_NE(e.Erreur(), nullptr);
    ASSERT_EQ(e.Erreur()->NombreFils(), 1); // the correct path of TVeloDerive passes
    // The message names the step at fault by class and column: column 0 of the person is a string,
    // where an integer is wanted.
    EXPECT_EQ(dynamic_cast<TErreur*>(e.Erreur()->FilsNumero(0))->LeMessage(), "L'\xE9l\xE9ment (TPersonne, 0) du chemin est incorrect");
}

} // namespace
