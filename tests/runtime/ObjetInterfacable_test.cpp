// Object model: class descriptors, interface queries through a controlling
// object, object lists, finalisable classes, the class-name registry and the
// generic comparison.
#include "runtime/ClasseFinalisable.h"
#include "runtime/Comparaison.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/ObjetInterfacable.h"
#include "runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class IVolant {
public:
    virtual int Voler() = 0;

protected:
    // Protected and not virtual: nobody can delete an object through an IVolant pointer, so its
    // lifetime stays with the class that implements the interface.
    ~IVolant() = default;
};

class TOiseau : public TObjetInterfacable, public IVolant {
    QZ_CLASSE(TOiseau)
    using TObjetInterfacable::TObjetInterfacable;
    // This constructor alone sets blanc to true, overriding the member's default of false. The
    // flag therefore tells a test whether an object was built as a blank instance or in the
    // ordinary way.
    explicit TOiseau(TVierge v) : TObjetInterfacable(v), blanc(true) {}
    int Voler() override { return 1; }
    bool blanc = false;
};
QZ_DEFINIR_CLASSE(TOiseau, TObjetInterfacable)

class TPie : public TOiseau {
    QZ_CLASSE(TPie)
    using TOiseau::TOiseau;
};
QZ_DEFINIR_CLASSE(TPie, TOiseau)

// A second class declaring the wire name "TOiseau".
namespace autre {
class TOiseau : public TObjetInterfacable {
    QZ_CLASSE(TOiseau)
    TOiseau() = default;
};
QZ_DEFINIR_CLASSE_ABSTRAITE(TOiseau, TObjetInterfacable)
} // namespace autre

class TSimple : public TObjetInterfacable {
    QZ_CLASSE(TSimple)
    using TObjetInterfacable::TObjetInterfacable;
};
// Defined with the abstract macro, so the descriptor refuses to create instances, although C++
// code can still declare a TSimple directly, as the tests below do.
QZ_DEFINIR_CLASSE_ABSTRAITE(TSimple, TObjetInterfacable)

struct ClassesFinalisables : ::testing::Test {
    // The list of registered classes is static and outlives a test. Running the pass before and
    // after each test keeps earlier registrations out of the counts and leaves none behind.
    void SetUp() override { TClasseFinalisable::FinaliserClasses(); }
    void TearDown() override { TClasseFinalisable::FinaliserClasses(); }
};

} // namespace

TEST(ObjetInterfacable, DescriptorsNameParentAndBlankInstances)
{
    EXPECT_EQ(TPie::Classe()->ClassName(), "TPie");
    EXPECT_EQ(TPie::Classe()->ClassParent(), TOiseau::Classe());
    EXPECT_TRUE(TPie::Classe()->InheritsFrom(TObject::Classe()));
    EXPECT_FALSE(TOiseau::Classe()->InheritsFrom(TPie::Classe()));

    TPie pie;
    TObject* o = &pie;
    EXPECT_EQ(o->ClassName(), "TPie");
    EXPECT_EQ(o->ClassType(), TPie::Classe());

    std::unique_ptr<TObject> blanc(TPie::Classe()->CreerVierge());
    ASSERT_TRUE(blanc);
    EXPECT_EQ(blanc->ClassType(), TPie::Classe());
    // The flag is true because CreerVierge went through the TVierge constructor, which TPie
    // inherits from TOiseau.
    EXPECT_TRUE(static_cast<TOiseau*>(blanc.get())->blanc);
    EXPECT_FALSE(TSimple::Classe()->EstCreable());
    EXPECT_EQ(TSimple::Classe()->CreerVierge(), nullptr);
}

TEST(ObjetInterfacable, ControllerAnswersEveryQuery)
{
    TSimple proprietaire;
    TOiseau seul;
    // An object built with a controlling object hands its interface queries to that object.
    // TSimple does not implement IVolant, so the query on delegue finds nothing although TOiseau
    // itself does.
    TOiseau delegue(&proprietaire);

    EXPECT_EQ(seul.QueryInterface<IVolant>(), static_cast<IVolant*>(&seul));
    // The delegate's own interfaces are invisible; its identity is the owner's.
    EXPECT_EQ(delegue.QueryInterface<IVolant>(), nullptr);
    EXPECT_EQ(RepondantInterfaces(&delegue), &proprietaire);

    TOiseau chef;
    // The reverse case: the delegate lacks the interface, its controller has it, and the answer
    // points into chef.
    TSimple delegueDuChef(&chef);
    EXPECT_EQ(Supports<IVolant>(&delegueDuChef), static_cast<IVolant*>(&chef));
    EXPECT_EQ(Supports<IVolant>(static_cast<TObject*>(nullptr)), nullptr);
}

TEST(ObjetInterfacable, ListFreesOnlyWhatItOwns)
{
    int detruits = 0;
    // Each destruction adds one to a counter outside the object, so the test can tell when the
    // list frees an item and when it leaves that to the caller.
    struct TCompte : TObject {
        int* n;
        explicit TCompte(int* c) : n(c) {}
        ~TCompte() override { ++*n; }
    };
    {
        TListeObjetsInterfacable liste(true);
        auto* a = new TCompte(&detruits);
        auto* b = new TCompte(&detruits);
        auto* c = new TCompte(&detruits);
        liste.Add(a);
        liste.Add(b);
        liste.Insert(0, c);
        EXPECT_EQ(liste.IndexOf(a), 1);
        // Extract hands the object back without freeing it, so the counter stays at 0 and the test
        // must delete b itself.
        EXPECT_EQ(liste.Extract(b), b);
        EXPECT_EQ(detruits, 0);
        delete b;
        // The result is the index a had, since the order was c, a. Remove frees a owned by the
        // list, which with b makes two destructions and leaves c alone at index 0.
        EXPECT_EQ(liste.Remove(a), 1);
        EXPECT_EQ(detruits, 2);
        EXPECT_THROW(liste.Items(1), EListError);
        EXPECT_THROW(liste.Insert(5, nullptr), EListError);
    }
    EXPECT_EQ(detruits, 3);

    // garde lives on the stack, so a list that freed it would be deleting memory that never came
    // from new. The counter must still be 3 after the borrowing list is cleared and destroyed.
    TCompte garde(&detruits);
    {
        TListeObjetsInterfacable emprunts(false);
        emprunts.Add(&garde);
        emprunts.Clear();
    }
    EXPECT_EQ(detruits, 3);
}

namespace {
std::vector<std::string> journalObjetInterfacable;
int rappelsC = 0;
struct TA : TClasseFinalisable { static void Finaliser() { journalObjetInterfacable.push_back("A"); } };
struct TB : TClasseFinalisable { static void Finaliser() { journalObjetInterfacable.push_back("B"); } };
struct TC : TClasseFinalisable {
    // Registers again while being finalised, a limited number of times.
    static void Finaliser()
    {
        journalObjetInterfacable.push_back("C");
        // The counter goes 1, 2, 3: the first two calls register the class again and the third
        // does not, so C is logged three times.
        if (++rappelsC < 3)
            Enregistrer<TC>();
    }
};
struct TToujours : TClasseFinalisable {
    static void Finaliser()
    {
        journalObjetInterfacable.push_back("T");
        Enregistrer<TToujours>();
    }
};
} // namespace

TEST_F(ClassesFinalisables, FinalisablePassOrderAndReRegistration)
{
    journalObjetInterfacable.clear();
    rappelsC = 0;
    TClasseFinalisable::Enregistrer<TA>();
    TClasseFinalisable::Enregistrer<TC>();
    TClasseFinalisable::Enregistrer<TB>();
    TClasseFinalisable::Enregistrer<TA>(); // keeps its place
    EXPECT_EQ(TClasseFinalisable::NombreEnregistrees(), 3);
    TClasseFinalisable::FinaliserClasses();
    // A class that registers again during the pass goes behind those still waiting: A, C, B run
    // first, then C twice more.
    EXPECT_EQ(journalObjetInterfacable, (std::vector<std::string>{"A", "C", "B", "C", "C"}));
    EXPECT_FALSE(TClasseFinalisable::ListeExiste());
}

TEST_F(ClassesFinalisables, FinalisablePassIsBoundedForAClassThatAlwaysReRegisters)
{
    journalObjetInterfacable.clear();
    TClasseFinalisable::Enregistrer<TA>();
    TClasseFinalisable::Enregistrer<TToujours>();
    TClasseFinalisable::Enregistrer<TB>();
    TClasseFinalisable::FinaliserClasses(); // N = 3: at most 104 calls
    // A and B run once each, so the other 102 calls are TToujours, which registers again every
    // time until the bound stops the pass.
    EXPECT_EQ(journalObjetInterfacable.size(), 104u);
    EXPECT_EQ(journalObjetInterfacable[0], "A");
    EXPECT_EQ(journalObjetInterfacable[2], "B");
    EXPECT_FALSE(TClasseFinalisable::ListeExiste());
    // A class registering after the pass starts a new list.
    TClasseFinalisable::Enregistrer<TA>();
    EXPECT_EQ(TClasseFinalisable::NombreEnregistrees(), 1);
}

TEST_F(ClassesFinalisables, ClassNameRegistry)
{
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("TOiseau"), nullptr); // nothing registered
    TGestionnaireNomsDeClasse::EnregistrerClasse<TOiseau>();
    TGestionnaireNomsDeClasse::EnregistrerClasse<TOiseau>();
    TGestionnaireNomsDeClasse::EnregistrerClasse<TPie>();
    // Registering a class name also enrols the registry's own Finaliser. That is why the pass
    // further down empties the registry and TPie can no longer be found.
    EXPECT_TRUE(TClasseFinalisable::EstEnregistree(&TGestionnaireNomsDeClasse::Finaliser));
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("TOiseau"), TOiseau::Classe());
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("toiseau"), nullptr); // case-sensitive
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("TMerle"), nullptr);
    // Another class with the same name replaces the first for later look-ups.
    TGestionnaireNomsDeClasse::EnregistrerClasse<autre::TOiseau>();
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("TOiseau"), autre::TOiseau::Classe());
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("TPie"), TPie::Classe());
    TClasseFinalisable::FinaliserClasses();
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("TPie"), nullptr);
}

namespace {
class TNombre : public TCustomComparable {
public:
    explicit TNombre(int v) : v_(v) {}
    int32_t ComparerAvec(TObject* autre, intptr_t parametre) override
    {
        // The cast is unchecked, so the other object must be a TNombre as well.
        int w = static_cast<TNombre*>(autre)->v_;
        // Parameter 1 reverses the order: for 1 against 2 the result is -1 with parameter 0 and 1
        // with parameter 1.
        return parametre == 1 ? w - v_ : v_ - w;
    }

private:
    int v_;
};
} // namespace

TEST(Comparaison, ComparableObjectsElseAddresses)
{
    TNombre un(1), deux(2);
    EXPECT_LT(TCustomComparable::Comparer(&un, &deux, 0), 0);
    EXPECT_GT(TCustomComparable::Comparer(&un, &deux, 1), 0); // parameter passed through
    EXPECT_EQ(TCustomComparable::Comparer(&un, &un, 0), 0);

    TSimple s;
    int32_t r = TCustomComparable::Comparer(&un, &s, 0);
    // TSimple is not comparable, so the addresses decide. Where the two locals lie is not known
    // beforehand, hence an expected sign computed here; swapping the arguments must flip it.
    EXPECT_EQ(r, &un < static_cast<TObject*>(&s) ? -1 : 1);
    EXPECT_EQ(TCustomComparable::Comparer(&s, &un, 0), -r);
    EXPECT_EQ(TCustomComparable::Comparer(&s, &s, 0), 0);
}
