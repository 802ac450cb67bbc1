// The debugging text of durations and its reading back; the arrays of
// durations, objects, classes and interface holders.
#include "runtime/ArrayInstances.h"
#include "runtime/ArrayOfClasses.h"
#include "runtime/ArrayOfDuree.h"
#include "runtime/ArrayOfInterface.h"
#include "runtime/ArrayOfObject.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/CustomParametre.h"
#include "runtime/FormateurDuree.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/RamasseMiettes.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Gives each test the runtime modules, and runs the collector before they are taken down.
struct Durees : qztest::Modules<qztest::Couche::Runtime> {
    void TearDown() override
    {
        TSingletonRamasseMiettes::Executer();
        Modules::TearDown();
    }
};

TEST_F(Durees, DebugTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The number comes first, to 15 significant digits, then the same duration in days and hours:
    // 1.5 is 1 day and 0.5 x 24 = 12 hours. 1e-13 is under the comparison tolerance and reads as
    // 0. The spacing after "soit" in the negative case is part of the expected text.
    const struct {
        double duree;
        const char* texte;
    } cas[] = {
        {std::nan(""), "NAN"},
        {inf, "+ infini"},
        {-inf, "- infini"},
        {0.0, "0"},
        {1e-13, "0"},
        {2.0, "2 soit 2 jours"},
        {1.5, "1.5 soit 1 jour 12 heures"},
        {-0.25, "-0.25 soit-  6 heures"},
        {1.0 / 24, "0.0416666666666667 soit 1 heure"},
    };
    TFormateurDureePourDebogage f;
    for (const auto& c : cas)
        EXPECT_EQ(f.DureeEnChaine(c.duree), c.texte) << c.duree;
}

TEST_F(Durees, ReadingTexts)
{
    TFormateurDureePourDebogage f;
    double d = 0;
    // A null result means success; only the number in front of "soit" is needed to find the value
    // again.
    EXPECT_EQ(f.ChaineEnDuree("1.5 soit 1 jour 12 heures", d), nullptr);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(f.ChaineEnDuree("+ infini", d), nullptr);
    EXPECT_EQ(d, std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.ChaineEnDuree("- infini", d), nullptr);
    EXPECT_EQ(d, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.ChaineEnDuree("NAN", d), nullptr);
    uint64_t bits = 0;
    // A NaN is not equal even to itself, so its bits are compared: the expected one is a quiet NaN
    // with the sign bit set.
    std::memcpy(&bits, &d, 8);
    EXPECT_EQ(bits, 0xFFF8000000000000ull);

    // Reading is strict: a decimal comma is refused, and so are "nan" and "INF", since only the
    // exact spelling "NAN" and the two "infini" texts are taken.
    for (const char* mauvais : {"1,5", "nan", "", "abc", "INF"}) {
        // Reset before each text, so that the NaN found afterwards comes from this call and not
        // from the one before.
        d = 0;
        // The caller owns the error returned, hence the unique_ptr.
        std::unique_ptr<TErreurChaineEnDuree> e(f.ChaineEnDuree(mauvais, d));
        ASSERT_NE(e, nullptr) << mauvais;
        EXPECT_TRUE(std::isnan(d));
        EXPECT_EQ(e->LeMessage(), std::string("Impossible de convertir en dur\xE9" "e la cha\xEEne \"") + mauvais +
                                      "\".");
    }
    // Every finite text reads back as its number (to its 15 digits).
    for (double v : {2.0, -0.25, 1.0 / 24, 123.456}) {
        EXPECT_EQ(f.ChaineEnDuree(f.DureeEnChaine(v), d), nullptr);
        // 1/24 is written as 0.0416666666666667 and comes back slightly different, so the tolerant
        // comparison is used instead of ==.
        EXPECT_EQ(ComparerDurees(d, v), 0) << v;
    }
}

// Writes the array, rewinds the same formatter and reads into a blank object made by the class
// itself. The final position must be the size of the stream: a reader that leaves bytes behind
// would put whatever follows it out of step.
template <class A>
std::unique_ptr<A> allerRetourFormateurDuree(A& source)
{
    TBinaryFormatter f;
    source.Serialiser(f, nullptr);
    f.SetPosition(0);
    std::unique_ptr<A> copie(static_cast<A*>(A::Classe()->CreerVierge()));
    copie->Deserialiser(f, nullptr);
    EXPECT_EQ(f.GetPosition(), f.GetTaille());
    return copie;
}

TEST_F(Durees, DurationArraysCompareWithTheTolerance)
{
    TArrayOfDuree t;
    t.Ajouter(ConvertirEnDureeStockee(1.0));
    t.Ajouter(ConvertirEnDureeStockee(1.0 + 5e-13));
    t.Ajouter(ConvertirEnDureeStockee(0.5));
    // 5e-13 apart is within the tolerance, so two elements that differ in their bits compare as
    // equal.
    EXPECT_EQ(TMethodesDuree::Comparer(t.GetElement(0), t.GetElement(1), 0, 0), 0);
    EXPECT_EQ(TMethodesDuree::Comparer(t.GetElement(2), t.GetElement(0), 0, 0), -1);
    auto copie = allerRetourFormateurDuree(t);
    EXPECT_EQ(copie->GetElement(2).Duree, 0.5);
}

TEST_F(Durees, ObjectArraysOwnTheirElementsWhenAsked)
{
    TArrayOfTObject t(32, true, true, false);
    auto* e = new TErreur("un");
    e->RendrePermanent();
    t.Ajouter(e);
    t.Ajouter(nullptr);
    auto copie = allerRetourFormateurDuree(t);
    ASSERT_EQ(copie->GetNombreElements(), 2);
    // The ownership flag travels with the elements: the copy frees the objects that were created
    // while reading, and the null element keeps its place.
    EXPECT_TRUE(copie->GetLibererElements());
    auto* relue = dynamic_cast<TErreur*>(copie->GetElement(0));
    ASSERT_NE(relue, nullptr);
    EXPECT_EQ(relue->LeMessage(), "un");
    // The copy now owns an object separate from the original, so it needs the same call as e had
    // above.
    relue->RendrePermanent();
    // Both arrays free their own objects; a fixed array never frees.
    TFixedArrayOfTObject fixe(1, true);
    // garde lives on the stack, so a delete by the array would be an error. It is also destroyed
    // before fixe, which is declared earlier, and Vider takes its address out of the array first.
    TErreur garde("garde");
    garde.RendrePermanent();
    fixe.SetElement(0, &garde);
    fixe.Vider();
}

TEST_F(Durees, ClassAndInterfaceArrays)
{
    TArrayOfClasses c;
    c.Ajouter(TErreur::Classe());
    // The class that is not registered comes back as a null element in its own place, not as an
    // error, so the count and the other positions do not shift.
    c.Ajouter(TCustomParametre::Classe()); // not registered by name
    EXPECT_EQ(TMethodesClasses::Comparer(TErreur::Classe(), TErreur::Classe(), 0, 0), 0);
    auto cc = allerRetourFormateurDuree(c);
    EXPECT_EQ(cc->GetElement(0), TErreur::Classe());
    EXPECT_EQ(cc->GetElement(1), nullptr);

    TArrayOfIInterface i;
    TErreur e("x");
    i.Ajouter(&e);
    i.Ajouter(&e);
    // Leaves an empty slot at index 0 rather than moving the second holder down. After reading,
    // the array has one element, its slot 0 is empty and the element is in physical slot 1.
    i.Supprimer(0, true);
    TBinaryFormatter f;
    i.Serialiser(f, nullptr);
    f.SetPosition(0);
    TArrayOfIInterface relu;
    relu.Deserialiser(f, nullptr);
    EXPECT_EQ(relu.GetNombreElements(), 1);
    EXPECT_TRUE(relu.CaseVide(0));
    // The slot is counted as an element, yet its pointer is null after reading: the interface
    // itself is not restored from the stream.
    EXPECT_EQ(relu.GetElementPhysique(1), nullptr);
}

} // namespace
