/*
 * Checks the binary form of the arrays: exact bytes, round trips, creation by class name and the
 * refusal of damaged input. ecrire and lire carry an array to and from a byte vector through a
 * TBinaryFormatter, while entier, concat, partieA and exemple72 build the expected bytes by hand,
 * so the format is tested independently of the writer. A stream holds the options, the element
 * count, one occupancy byte per slot, then a slot number and a value for each filled slot. The
 * last test covers the memory streams themselves.
 */
#include "runtime/ArrayInstances.h"
#include "runtime/ArrayOfBooleen.h"
#include "runtime/ArrayOfCardinal.h"
#include "runtime/ArrayOfDomaine.h"
#include "runtime/ArrayOfDouble.h"
#include "runtime/ArrayOfInt64.h"
#include "runtime/ArrayOfInteger.h"
#include "runtime/ArrayOfReal.h"
#include "runtime/ArrayOfSingle.h"
#include "runtime/ArrayOfString.h"
#include "runtime/ArrayOfTDateTime.h"
#include "runtime/ArrayOfWideString.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/Serialisation.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Octets = std::vector<uint8_t>;

// The cast relies on a formatter built without a stream writing into a MemoryStream. The bytes are
// returned as a separate vector, since the formatter ends with this function.
Octets ecrire(TCustomArray& t)
{
    TBinaryFormatter f;
    t.Serialiser(f, nullptr);
    return static_cast<MemoryStream&>(f.GetStream()).Bytes();
}

void lire(TCustomArray& t, const Octets& octets)
{
    MemoryStream flux;
    if (!octets.empty())
        flux.Write(octets.data(), static_cast<int64_t>(octets.size()));
    // Writing leaves the position at the end, so without this step the reader would find nothing.
    flux.SetPosition(0);
    TBinaryFormatter f(&flux, false);
    t.Deserialiser(f, nullptr);
}

Octets entier(int32_t v)
{
    // Integers are stored low byte first: 5 becomes 05 00 00 00. Going through unsigned keeps the
    // shifts well defined for negative values, and -1 gives four FF bytes.
    const auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

Octets concat(std::initializer_list<Octets> parts)
{
    Octets r;
    for (const auto& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Part A of an array built with (32, True, False, False) and nothing changed.
Octets partieA(int32_t total)
{
    // These are 20 bytes: the slot total lies at offset 1 and the page size at offset 7, and the
    // element count follows at offset 20. The damaged streams below depend on these offsets.
    return concat({{0x00}, entier(total), {0x01, 0x00}, entier(32), {0x01}, entier(0), entier(0x7FFFFFFF)});
}

// The example of the format page: 7 in slot 0, 5 in slot 2, slot 1 a hole.
Octets exemple72()
{
    Octets occupation(32, 0);
    occupation[0] = 1;
    occupation[2] = 1;
    return concat({partieA(32), entier(2), occupation, entier(0), entier(7), entier(2), entier(5)});
}

template <class A>
void allerRetour(A& source)
{
    const Octets octets = ecrire(source);
    // The copy starts as a blank object of the same class, so the options compared below must have
    // come from the stream.
    std::unique_ptr<TObject> vierge(A::Classe()->CreerVierge());
    auto* copie = dynamic_cast<A*>(vierge.get());
    ASSERT_NE(copie, nullptr);
    lire(*copie, octets);
    EXPECT_EQ(copie->GetNombreTotalElements(), source.GetNombreTotalElements());
    EXPECT_EQ(copie->GetNombreElements(), source.GetNombreElements());
    EXPECT_EQ(copie->GetElementsParPage(), source.GetElementsParPage());
    EXPECT_EQ(copie->GetToujoursTrie(), source.GetToujoursTrie());
    EXPECT_EQ(copie->GetAvecDoublons(), source.GetAvecDoublons());
    EXPECT_EQ(copie->GetMaximum(), source.GetMaximum());
    // Physical slots are compared, not just the sequence of elements, so a hole that moved or
    // closed up would be noticed.
    for (int32_t p = 0; p < source.GetNombreTotalElements(); ++p) {
        ASSERT_EQ(copie->CaseVide(p), source.CaseVide(p)) << p;
        EXPECT_TRUE(copie->GetElementPhysique(p) == source.GetElementPhysique(p)) << p;
    }
    // Writing the copy again must give identical bytes, which also covers state that the getters
    // above do not show.
    EXPECT_EQ(ecrire(*copie), octets);
}

// Needs at least two values, because slot 1 is emptied afterwards. With three values, slots 0 and
// 2 stay filled.
template <class A>
void remplir(A& t, std::initializer_list<typename A::Element> valeurs)
{
    for (const auto& v : valeurs)
        t.Ajouter(v);
    t.Supprimer(1, true); // a hole, which the stream keeps
}

} // namespace

TEST(ArrayStream, IntegerExampleIs72Bytes)
{
    TArrayOfInteger t(32, true, false, false);
    t.SetElementPhysique(7, 0);
    t.SetElementPhysique(5, 2);
    const Octets octets = ecrire(t);
    // The size is 20 bytes of options, 4 of count, 32 occupancy bytes and two filled slots of 8
    // bytes each: 72.
    EXPECT_EQ(octets.size(), 72u);
    EXPECT_EQ(octets, exemple72());

    std::unique_ptr<TObject> o(TArrayOfInteger::Classe()->CreerVierge());
    auto& relu = dynamic_cast<TArrayOfInteger&>(*o);
    lire(relu, exemple72());
    EXPECT_EQ(relu.GetNombreTotalElements(), 32);
    EXPECT_EQ(relu.GetNombreElements(), 2);
    EXPECT_TRUE(relu.CaseVide(1));
    EXPECT_EQ(relu.GetElementPhysique(2), 5);
    EXPECT_FALSE(relu.GetTriInverse());
    EXPECT_EQ(relu.GetParametreComparaison2(), 0);
    EXPECT_TRUE(relu.GetDynamique());
}

TEST(ArrayStream, EmptyArrayIs24Bytes)
{
    TArrayOfInteger t;
    // With no slots there are no occupancy bytes, which leaves 20 bytes of options and 4 of count.
    EXPECT_EQ(ecrire(t), concat({partieA(0), entier(0)}));
}

TEST(ArrayStream, WeekSetElement)
{
    TArrayOfDomaine t;
    TypeDomaineHebdomadaire d;
    d.Inclure(2);
    d.Inclure(5);
    t.Ajouter(d);
    t.Ajouter(TypeDomaineHebdomadaire{});
    const Octets octets = ecrire(t);
    // Part A, count, 32 occupancy bytes, then slot 0 and {2, 5}, slot 1 and {}.
    const Octets queue = concat({entier(0), entier(2), entier(2), entier(5), entier(1), entier(0)});
    // Guards the subtraction below: on a shorter stream the iterator would point before the start
    // of the vector.
    ASSERT_GE(octets.size(), queue.size());
    EXPECT_EQ(Octets(octets.end() - static_cast<long>(queue.size()), octets.end()), queue);
    TArrayOfDomaine relu;
    lire(relu, octets);
    EXPECT_TRUE(relu.GetElement(0) == d);
    EXPECT_TRUE(relu.GetElement(1).EstVide());
}

// The values include ends of the ranges, such as the largest cardinal and both int64 limits, as
// well as empty strings and bytes outside ASCII, which must come back unchanged.
TEST(ArrayStream, RoundTripsOfEveryElementType)
{
    EnregistrerClassesTableaux();
    { TArrayOfCardinal t; remplir(t, {1u, 2u, 4294967295u}); allerRetour(t); }
    { TArrayOfInteger t; remplir(t, {-5, 0, 2147483647}); allerRetour(t); }
    { TArrayOfBooleen t; remplir(t, {true, false, true}); allerRetour(t); }
    { TArrayOfDouble t; remplir(t, {1.5, -2.25, 1e300}); allerRetour(t); }
    { TArrayOfInt64 t; remplir(t, {INT64_MIN, 0, INT64_MAX}); allerRetour(t); }
    { TArrayOfReal t; remplir(t, {0.1, 0.2, 0.3}); allerRetour(t); }
    { TArrayOfSingle t; remplir(t, {0.1f, 2.5f, -3.0f}); allerRetour(t); }
    { TArrayOfString t; remplir(t, {"un", "", "\xE9t\xE9"}); allerRetour(t); }
    { TArrayOfTDateTime t; remplir(t, {45000.5, 1.0, -3.25}); allerRetour(t); }
    { TArrayOfWideString t; remplir(t, {u"\u00E9\u20AC", u"", u"z"}); allerRetour(t); }
    {
        TArrayOfDomaine t;
        remplir(t, {TypeDomaineHebdomadaire::Tout(), TypeDomaineHebdomadaire::Intervalle(3, 9),
                    TypeDomaineHebdomadaire{}});
        allerRetour(t);
    }
    {
        TFixedArrayOfInteger t(13);
        t.SetElementPhysique(12, 12);
        t.Supprimer(4, true);
        allerRetour(t);
    }
    {
        // Five strings do not fit in one page of 4 slots, so this case covers a sorted array that
        // spans several pages.
        TArrayOfString t(4, false, false, false);
        t.SetToujoursTrie(true);
        for (const char* s : {"b", "a", "c", "e", "d"})
            t.Ajouter(s);
        allerRetour(t);
    }
}

TEST(ArrayStream, ReadingRecreatesArraysByName)
{
    EnregistrerClassesTableaux();
    for (const char* nom : {"TArrayOfInteger", "TFixedArrayOfInteger", "TArrayOfDomaine",
                            "TFixedArrayOfTypeDomaine", "TArrayOfWideString", "TArrayOfCardinal",
                            "TPagedArrayOfInteger", "TPagedArrayOfTypeDomaine", "TPagedArrayOfString",
                            "TPagedArrayOfTObject"}) {
        const TClasse* c = TGestionnaireNomsDeClasse::ClasseDuNom(nom);
        ASSERT_NE(c, nullptr) << nom;
        std::unique_ptr<TObject> o(c->CreerVierge());
        EXPECT_EQ(o->ClassName(), nom);
        EXPECT_NE(dynamic_cast<TCustomArray*>(o.get()), nullptr);
    }
    // The pages' own class name is shared by every element type: never registered.
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("_ARRAY_CLASS_"), nullptr);
}

TEST(ArrayStream, MalformedStreamsRaiseAndLeaveTheArrayAlone)
{
    const Octets bon = exemple72();
    // Overwrites bytes in a copy of the valid example, so each case that uses it damages one field
    // only. The vector does not grow, so offset plus length must stay within 72. Offset 20 is the
    // count, 56 the first slot number and 64 the second.
    auto avec = [&](std::size_t offset, const Octets& valeur) {
        Octets o = bon;
        std::copy(valeur.begin(), valeur.end(), o.begin() + static_cast<long>(offset));
        return o;
    };
    const struct {
        const char* cas;
        Octets octets;
    } cas[] = {
        {"truncated in part A", Octets(bon.begin(), bon.begin() + 10)},
        {"truncated in the slots", Octets(bon.begin(), bon.end() - 1)},
        {"page size 0", avec(7, entier(0))},
        {"negative page size", avec(7, entier(-32))},
        {"huge page size", avec(7, entier(0x7FFFFFFF))},
        {"negative slot count", avec(1, entier(-1))},
        {"slot count beyond the stream", avec(1, entier(0x7FFFFFF0))},
        {"count above the slots", avec(20, entier(33))},
        {"count unlike the marks", avec(20, entier(1))},
        {"negative count", avec(20, entier(-1))},
        {"slot number beyond the slots", avec(56, entier(40))},
        {"slot number of an empty slot", avec(64, entier(1))},
        {"slot numbers out of order", avec(64, entier(0))},
        {"negative slot number", avec(56, entier(-1))},
        {"empty stream", Octets{}},
    };
    for (const auto& c : cas) {
        // The array already holds 42, so a read that changed it before finding the error would
        // show. One element and 32 slots must remain after each failure.
        TArrayOfInteger t;
        t.Ajouter(42);
        EXPECT_THROW(lire(t, c.octets), EReadError) << c.cas;
        EXPECT_EQ(t.GetNombreElements(), 1) << c.cas;
        EXPECT_EQ(t.GetElement(0), 42) << c.cas;
        EXPECT_EQ(t.GetNombreTotalElements(), 32) << c.cas;
    }

    // A week-set element announcing more weeks than the stream holds.
    TArrayOfDomaine d;
    TypeDomaineHebdomadaire s;
    s.Inclure(2);
    d.Ajouter(s);
    Octets o = ecrire(d);
    std::copy_n(entier(100000000).begin(), 4, o.end() - 12);
    TArrayOfDomaine relu;
    EXPECT_THROW(lire(relu, o), EReadError);
    EXPECT_EQ(relu.GetNombreTotalElements(), 0);

    // A string element announcing more bytes than the stream holds.
    TArrayOfString chaines;
    chaines.Ajouter("abc");
    o = ecrire(chaines);
    // The stream ends with the string's 4-byte length and its 3 characters, so the length starts 7
    // bytes before the end.
    std::copy_n(entier(0x40000000).begin(), 4, o.end() - 7);
    TArrayOfString chainesRelues;
    EXPECT_THROW(lire(chainesRelues, o), EReadError);
}

TEST(ArrayStream, MutatedStreamsNeverCrash)
{
    // Seeded mutations of valid streams: every outcome is either a consistent
    // array or EReadError, under the sanitizers.
    std::vector<Octets> graines;
    graines.push_back(exemple72());
    {
        TArrayOfString t(4, false, false, false);
        for (const char* s : {"alpha", "", "gamma", "delta"})
            t.Ajouter(s);
        t.Supprimer(1, true);
        graines.push_back(ecrire(t));
    }
    {
        TArrayOfDomaine t;
        t.Ajouter(TypeDomaineHebdomadaire::Intervalle(1, 30));
        t.Ajouter(TypeDomaineHebdomadaire::Intervalle(7, 8));
        graines.push_back(ecrire(t));
    }
    // The fixed seed gives the same mutations on each run, so a failure can be reproduced.
    std::mt19937 aleas(20261212);
    int erreurs = 0;
    int lus = 0;
    for (int essai = 0; essai < 6000; ++essai) {
        // The seeds are in the same order as the cases of the switch at the end of the loop:
        // integers, strings, week sets. Each array type thus reads damaged data of its own kind,
        // and adding a seed without a matching case would break this pairing.
        const Octets& graine = graines[static_cast<std::size_t>(essai) % graines.size()];
        Octets o = graine;
        const int mutations = 1 + static_cast<int>(aleas() % 4);
        // A truncation can leave no bytes, and the remainder by o.size() would then divide by
        // zero, hence the check for an empty vector.
        for (int m = 0; m < mutations && !o.empty(); ++m) {
            const std::size_t i = aleas() % o.size();
            // The mutations are a replaced byte, a flipped bit, a truncation, an inserted byte,
            // and a random integer written over up to four bytes, cut off at the end of the
            // stream.
            switch (aleas() % 5) {
            case 0: o[i] = static_cast<uint8_t>(aleas()); break;
            case 1: o[i] ^= static_cast<uint8_t>(1u << (aleas() % 8)); break;
            case 2: o.resize(i); break;
            case 3: o.insert(o.begin() + static_cast<long>(i), static_cast<uint8_t>(aleas())); break;
            default: {
                const Octets v = entier(static_cast<int32_t>(aleas()));
                for (std::size_t k = 0; k < 4 && i + k < o.size(); ++k)
                    o[i + k] = v[k];
            }
            }
        }
        // A read that succeeds must leave as many filled slots as the array reports, and the array
        // must be writable again. Only EReadError is caught: another exception leaves the lambda
        // and fails the test.
        auto essayer = [&](auto& t) {
            try {
                lire(t, o);
                ++lus;
                int32_t n = 0;
                for (int32_t p = 0; p < t.GetNombreTotalElements(); ++p)
                    n += t.CaseVide(p) ? 0 : 1;
                ASSERT_EQ(n, t.GetNombreElements());
                (void)ecrire(t);
            } catch (const EReadError&) {
                ++erreurs;
            }
        };
        switch (essai % 3) {
        case 0: { TArrayOfInteger t; essayer(t); break; }
        case 1: { TArrayOfString t; essayer(t); break; }
        default: { TArrayOfDomaine t; essayer(t); break; }
        }
    }
    // Both counts must be positive; otherwise the mutations would have exercised only the refusals
    // or only the successful reads.
    EXPECT_GT(erreurs, 0);
    EXPECT_GT(lus, 0);
}

// A stream read where its bytes lie: reads, seeks and the end as a memory
// stream has them, nothing written, no size change; a memory stream takes a
// block without copying it.
TEST(ByteViewStream, ReadsWhereTheBytesLieAndWritesNothing)
{
    const Octets octets = {1, 2, 3, 4, 5};
    ByteViewStream v(octets.data(), static_cast<int64_t>(octets.size()));
    uint8_t lu[8] = {};
    EXPECT_EQ(v.Size(), 5);
    EXPECT_EQ(v.Read(lu, 2), 2);
    EXPECT_EQ(lu[1], 2);
    EXPECT_EQ(v.Seek(-1, SeekOrigin::End), 4);
    EXPECT_EQ(v.Read(lu, 8), 1);
    EXPECT_EQ(lu[0], 5);
    EXPECT_EQ(v.Read(lu, 8), 0);
    // Moving past the end is allowed: reads then return 0 and Remaining stays at 0 instead of
    // going negative. Moving before the start raises EStreamError.
    v.SetPosition(9);
    EXPECT_EQ(v.Read(lu, 8), 0);
    EXPECT_EQ(v.Remaining(), 0);
    EXPECT_EQ(v.Write(lu, 2), 0);
    EXPECT_THROW(v.SetSize(2), EStreamError);
    EXPECT_THROW(v.Seek(-1, SeekOrigin::Begin), EStreamError);
    EXPECT_EQ(octets, (Octets{1, 2, 3, 4, 5}));

    Octets bloc = {7, 8, 9};
    // The address is noted before the move, so finding it again in the stream proves that the
    // block was taken over and not copied.
    const uint8_t* ou = bloc.data();
    MemoryStream m;
    // This byte gives the stream a content and a position, so the checks below show that Adopt
    // replaces the first and rewinds the second.
    m.Write(lu, 1);
    m.Adopt(std::move(bloc));
    EXPECT_EQ(m.Memory(), ou);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.Size(), 3);
}
