// The paged arrays: slots spread over pages of ElementsParPage slots, the
// operations that walk them, and the stream form a paged array travels in.
#include "runtime/ArrayInstances.h"
#include "runtime/ArrayOfInteger.h"
#include "runtime/ArrayOfString.h"
#include "runtime/Erreur.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/Serialisation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tableau_pagine {

using Octets = std::vector<uint8_t>;

// Builds expected bytes without the code under test. The shifts work on the unsigned value so that
// negative numbers are well defined: -1 gives FF four times.
Octets entier(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// The length goes first as four bytes, then the characters with no terminator, so "NIL" takes 7
// bytes.
Octets chaine(const std::string& s)
{
    Octets r = entier(static_cast<int32_t>(s.size()));
    r.insert(r.end(), s.begin(), s.end());
    return r;
}

Octets concat(std::initializer_list<Octets> parts)
{
    Octets r;
    for (const auto& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

Octets ecrireObjet(TObject& o)
{
    TBinaryFormatter f;
    f.EcrireObjet(&o);
    // The cast is unchecked and relies on a formatter built without arguments writing to a
    // MemoryStream.
    return static_cast<MemoryStream&>(f.GetStream()).Bytes();
}

std::unique_ptr<TObject> lireObjet(const Octets& octets)
{
    MemoryStream flux;
    flux.Write(octets.data(), static_cast<int64_t>(octets.size()));
    // Writing leaves the position at the end, so the stream must be rewound before the formatter
    // can read it. The caller owns the object that comes back.
    flux.SetPosition(0);
    TBinaryFormatter f(&flux, false);
    return std::unique_ptr<TObject>(f.LireObjet());
}

// Slot by slot: the value, or -1 for an empty slot.
std::vector<int32_t> cases(const TPagedArrayOfInteger& t)
{
    // An element equal to -1 would look like an empty slot, so the tests store no negative values.
    std::vector<int32_t> r;
    for (int32_t p = 0; p < t.GetNombreTotalElements(); ++p)
        r.push_back(t.CaseVide(p) ? -1 : t.GetElementPhysique(p));
    return r;
}

// Part A of a paged array of 4 per page, dynamic, not owning.
Octets partieAPagine()
{
    // Twenty bytes in all. The slot count at offset 1 is 0 because the slots travel inside the
    // pages, and the page size is at offset 7; the malformed stream test overwrites both by those
    // offsets.
    return concat({{0x00}, entier(0), {0x01, 0x00}, entier(4), {0x01}, entier(0), entier(0x7FFFFFFF)});
}

} // namespace tableau_pagine

TEST(PagedArray, SlotsLieInPagesAndEmptyPagesGoWhenTrimmed)
{
    using namespace tableau_pagine;
    TPagedArrayOfInteger t(4, true, false, false);
    t.SetElementPhysique(10, 0);
    t.SetElementPhysique(12, 2);
    // Slot 9 with four slots per page lies in the third page (9 / 4 = 2), so the array grows to 12
    // slots although the second page holds nothing.
    t.SetElementPhysique(19, 9);
    EXPECT_EQ(t.NombrePages(), 3);
    EXPECT_EQ(t.GetNombreTotalElements(), 12);
    EXPECT_EQ(t.GetNombreElements(), 3);
    EXPECT_EQ(cases(t), (std::vector<int32_t>{10, -1, 12, -1, -1, -1, -1, -1, -1, 19, -1, -1}));

    EXPECT_EQ(t.IndicePhysique(0), 0);
    // A logical index counts elements and skips holes; a physical index counts slots. The third
    // element, logical 2, therefore sits in slot 9, and logical 3 does not exist.
    EXPECT_EQ(t.IndicePhysique(2), 9);
    EXPECT_EQ(t.IndicePhysique(3), -1);
    EXPECT_EQ(t.IndiceLogique(9), 2);
    // Slot 5 is empty, so the answer is the index of the last element before it: 12, in slot 2,
    // has logical index 1.
    EXPECT_EQ(t.IndiceLogique(5), 1);
    EXPECT_EQ(t.GetElement(1), 12);
    EXPECT_EQ(t.PremiereCaseVide(), 1);
    EXPECT_EQ(t.CaseVideSuivante(2), 3);
    // The search starts after the given slot. Slot 8 is empty itself but does not count, and slot
    // 9 is used, which leaves 10.
    EXPECT_EQ(t.CaseVideSuivante(8), 10);

    // The last element's page empties: it goes, and so does the empty one
    // before it.
    t.Supprimer(9, true);
    EXPECT_EQ(t.NombrePages(), 1);
    EXPECT_EQ(cases(t), (std::vector<int32_t>{10, -1, 12, -1}));

    // A page that still holds an element stays whole.
    t.Supprimer(2, true);
    EXPECT_EQ(t.NombrePages(), 1);
    EXPECT_EQ(t.GetPage(0).GetNombreTotalElements(), 4);
    t.Vider();
    EXPECT_EQ(t.NombrePages(), 0);
    EXPECT_EQ(t.GetNombreElements(), 0);
    EXPECT_EQ(t.IndicePhysique(0), -1);
}

TEST(PagedArray, AdditionsFillHolesAndShiftsCrossPages)
{
    using namespace tableau_pagine;
    // This array is not dynamic. It still gains pages when elements need them, but the page that
    // empties further down is kept, unlike in the test above.
    TPagedArrayOfInteger t(2, false, false, false);
    for (int32_t v : {1, 2, 3, 4, 5})
        t.Ajouter(v);
    EXPECT_EQ(cases(t), (std::vector<int32_t>{1, 2, 3, 4, 5, -1}));

    // The elements from slot 1 onwards move up by one, across the page boundaries, until the hole
    // in slot 5 absorbs the shift, so no page is added.
    t.Inserer(9, 1, true);
    EXPECT_EQ(cases(t), (std::vector<int32_t>{1, 9, 2, 3, 4, 5}));
    // The last slot is used: the insertion grows the array by a page first.
    t.Inserer(8, 0, false);
    EXPECT_EQ(cases(t), (std::vector<int32_t>{8, 1, 9, 2, 3, 4, 5, -1}));

    EXPECT_TRUE(t.SupprimerEtDecaler(2, false));
    EXPECT_EQ(cases(t), (std::vector<int32_t>{8, 1, 2, 3, 4, 5, -1, -1}));
    t.Supprimer(1, true);
    // The addition takes the first hole, slot 1, just emptied by the deletion, and returns that
    // slot instead of appending after the 5.
    EXPECT_EQ(t.Ajouter(7), 1);
    EXPECT_TRUE(t.Retirer(3));
    EXPECT_FALSE(t.Retirer(42));
    EXPECT_EQ(cases(t), (std::vector<int32_t>{8, 7, 2, -1, 4, 5, -1, -1}));

    TPagedArrayOfInteger sansDoublons(2, true, false, false);
    sansDoublons.SetAvecDoublons(false);
    EXPECT_EQ(sansDoublons.Ajouter(4), 0);
    // With duplicates off, a value already present is refused with -1 and the count stays at one.
    EXPECT_EQ(sansDoublons.Ajouter(4), -1);
    EXPECT_EQ(sansDoublons.GetNombreElements(), 1);
}

TEST(PagedArray, WholeArrayOperations)
{
    using namespace tableau_pagine;
    // The page sizes differ on purpose: comparison goes by the elements in order, so 1 to 4
    // compare equal whether they lie in pages of three or of five.
    TPagedArrayOfInteger a(3, true, false, false), b(5, true, false, false);
    for (int32_t v : {1, 2, 3, 4})
        a.Ajouter(v);
    b.AjouterTableau(a);
    EXPECT_EQ(b.Comparer(a), 0);
    b.Ajouter(5);
    // When one array begins with all the elements of the other, the longer one is the greater.
    EXPECT_EQ(b.Comparer(a), 1);
    EXPECT_EQ(a.Comparer(b), -1);
    b.RetirerTableau(a);
    EXPECT_EQ(b.GetNombreElements(), 1);
    EXPECT_EQ(b.GetElement(0), 5);

    TArrayOfInteger plain;
    EXPECT_THROW(a.Comparer(plain), EInvalidCast);
}

TEST(PagedArray, StreamFramesEachPageAndReadsBack)
{
    using namespace tableau_pagine;
    // Registration comes first because lireObjet has to create the object from the class name
    // found in the stream.
    EnregistrerClassesTableaux();
    TPagedArrayOfInteger t(4, true, false, false);
    t.SetElementPhysique(7, 1);
    // Slot 6 falls in the second page as its slot 2, since 6 = 4 + 2. The expected stream
    // therefore numbers slots within their page: 1 for the value 7 and 2 for the value 5.
    t.SetElementPhysique(5, 6);

    // Each page is the plain array's stream of one page of slots.
    auto pageAvec = [](int32_t slot, int32_t valeur) {
        // One byte per slot of the page, 01 where the slot is used.
        Octets occupation(4, 0x00);
        occupation[static_cast<std::size_t>(slot)] = 0x01;
        Octets a = concat({{0x00}, entier(4), {0x01, 0x00}, entier(4), {0x01}, entier(0), entier(0x7FFFFFFF)});
        return concat({chaine("_ARRAY_CLASS_"), chaine("NIL"), a, entier(1), occupation, entier(slot),
                       entier(valeur)});
    };
    const Octets attendu = concat({chaine("TPagedArrayOfInteger"), chaine("NIL"), partieAPagine(),
                                   entier(2), pageAvec(1, 7), pageAvec(2, 5)});
    const Octets octets = ecrireObjet(t);
    EXPECT_EQ(octets, attendu);
    // The name written for a page belongs to no registered class, so it serves as a fixed marker
    // that the reader expects, not as a class to look up.
    EXPECT_EQ(TGestionnaireNomsDeClasse::ClasseDuNom("_ARRAY_CLASS_"), nullptr);

    std::unique_ptr<TObject> o = lireObjet(octets);
    auto* lu = dynamic_cast<TPagedArrayOfInteger*>(o.get());
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(cases(*lu), cases(t));
    EXPECT_EQ(lu->GetElementsParPage(), 4);
    // Writing the array that was read gives the same bytes again, which also covers the settings
    // that the slot comparison does not show.
    EXPECT_EQ(ecrireObjet(*lu), octets);

    TPagedArrayOfString s(2, true, false, false);
    s.Ajouter("un");
    s.Ajouter("deux");
    s.Ajouter("trois");
    std::unique_ptr<TObject> so = lireObjet(ecrireObjet(s));
    auto* sl = dynamic_cast<TPagedArrayOfString*>(so.get());
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ(sl->NombrePages(), 2);
    EXPECT_EQ(sl->GetElement(2), "trois");
}

TEST(PagedArray, MalformedStreamsRaiseAndLeaveTheArrayAlone)
{
    using namespace tableau_pagine;
    EnregistrerClassesTableaux();
    TPagedArrayOfInteger source(4, true, false, false);
    source.SetElementPhysique(7, 1);
    TBinaryFormatter f;
    // Serialiser is called directly, so the stream lacks the two leading names that EcrireObjet
    // writes, and Part A starts at offset 0.
    source.Serialiser(f, nullptr);
    const Octets bon = static_cast<MemoryStream&>(f.GetStream()).Bytes();
    // Offsets in the stream of one page: Part A (20), the page count (4), the
    // page's two names (17 + 7), then the page's own Part A.
    const std::size_t page = 24, pageA = page + 24;
    struct Cas {
        const char* quoi;
        std::size_t offset;
        Octets valeur;
    };
    const Cas casMauvais[] = {
        {"slot count not zero", 1, entier(4)},
        {"page size zero", 7, entier(0)},
        {"page count beyond the bytes", 20, entier(1000)},
        {"negative page count", 20, entier(-1)},
        {"page under another name", page + 4, {'X'}},
        {"page of another page size", pageA + 7, entier(8)},
    };
    for (const Cas& c : casMauvais) {
        Octets o = bon;
        // Each case overwrites bytes in place and keeps the length, so the altered field alone
        // causes the failure. For the page name, page + 4 skips the length and changes the first
        // letter.
        std::copy(c.valeur.begin(), c.valeur.end(), o.begin() + static_cast<std::ptrdiff_t>(c.offset));
        TPagedArrayOfInteger t(4, true, false, false);
        // The array already holds an element, so the check after the exception can show that a
        // failed read changes nothing, not even when the fault lies in a page deep in the stream.
        t.SetElementPhysique(3, 0);
        MemoryStream flux;
        flux.Write(o.data(), static_cast<int64_t>(o.size()));
        flux.SetPosition(0);
        TBinaryFormatter lecteur(&flux, false);
        EXPECT_THROW(t.Deserialiser(lecteur, nullptr), EReadError) << c.quoi;
        EXPECT_EQ(cases(t), (std::vector<int32_t>{3, -1, -1, -1})) << c.quoi;
    }
    // Cut short anywhere.
    for (std::size_t n = 0; n < bon.size(); ++n) {
        Octets o(bon.begin(), bon.begin() + static_cast<std::ptrdiff_t>(n));
        TPagedArrayOfInteger t(4, true, false, false);
        MemoryStream flux;
        if (!o.empty())
            flux.Write(o.data(), static_cast<int64_t>(o.size()));
        flux.SetPosition(0);
        TBinaryFormatter lecteur(&flux, false);
        EXPECT_THROW(t.Deserialiser(lecteur, nullptr), EReadError) << n;
    }
}

// The same operations on a paged array and on the plain array of the same
// page size leave the same elements in the same order: the plain array is
// the reference of every operation's meaning. (Where holes lie may differ:
// a shift in a paged array stops at the first hole, which it fills, where
// the plain array moves its whole block.)
TEST(PagedArray, EveryOperationLeavesTheElementsThePlainArrayLeaves)
{
    using namespace tableau_pagine;
    // Reads by logical index, which skips holes, so the two kinds of array can be compared even
    // where their holes differ. The generic parameter lets it accept both.
    auto elements = [](const auto& t) {
        std::vector<int32_t> r;
        for (int32_t n = 0; n < t.GetNombreElements(); ++n)
            r.push_back(t.GetElement(n));
        return r;
    };
    for (bool dynamique : {true, false}) {
        TPagedArrayOfInteger pagine(3, dynamique, false, false);
        TArrayOfInteger plain(3, dynamique, false, false);
        // The macro below writes the same statements into two lambdas, one per array type, each
        // naming its argument t. It is variadic because commas inside braces, as in {9, 4, 7},
        // would otherwise split the macro's argument.
        const struct {
            const char* quoi;
            std::function<void(TPagedArrayOfInteger&)> surPagine;
            std::function<void(TArrayOfInteger&)> surPlain;
        } etapes[] = {
#define QZ_LES_DEUX(quoi, ...) {quoi, [](TPagedArrayOfInteger& t) { __VA_ARGS__; }, [](TArrayOfInteger& t) { __VA_ARGS__; }}
            QZ_LES_DEUX("additions", for (int32_t v : {9, 4, 7, 1, 8, 2, 6}) t.Ajouter(v)),
            QZ_LES_DEUX("holes", t.Supprimer(1, true); t.Supprimer(4, true)),
            QZ_LES_DEUX("exchange over a hole", t.Echanger(0, 1, true)),
            QZ_LES_DEUX("logical exchange", t.Echanger(0, 3, false)),
            QZ_LES_DEUX("move forward", t.Deplacer(0, 5, true)),
            QZ_LES_DEUX("move back", t.Deplacer(4, 1, false)),
            QZ_LES_DEUX("sort between", t.TrierEntre(1, 3)),
            QZ_LES_DEUX("packed", t.Tasser()),
            QZ_LES_DEUX("inserted", t.Inserer(5, 2, false)),
            QZ_LES_DEUX("kept sorted", t.SetToujoursTrie(true)),
            QZ_LES_DEUX("sorted additions", for (int32_t v : {3, 10, 0, 7}) t.Ajouter(v)),
            QZ_LES_DEUX("descending", t.SetTriInverse(true)),
            QZ_LES_DEUX("removals", t.Retirer(7); t.Retirer(42); t.Supprimer(0, false)),
            QZ_LES_DEUX("no duplicates", t.SetAvecDoublons(false); t.Ajouter(4); t.Ajouter(11)),
            QZ_LES_DEUX("shifting deletion", t.SupprimerEtDecaler(2, false)),
#undef QZ_LES_DEUX
        };
        // The steps build on one another: each starts from what the previous one left, so their
        // order is part of the test. A failed step ends the test, since later comparisons would
        // mean nothing.
        for (const auto& e : etapes) {
            try {
                e.surPlain(plain);
            } catch (const std::exception& x) {
                FAIL() << e.quoi << ", plain array: " << x.what();
            }
            try {
                e.surPagine(pagine);
            } catch (const std::exception& x) {
                FAIL() << e.quoi << ", paged array: " << x.what();
            }
            ASSERT_EQ(elements(pagine), elements(plain)) << e.quoi << (dynamique ? " (dynamic)" : "");
            ASSERT_EQ(pagine.GetAvecDoublons(), plain.GetAvecDoublons()) << e.quoi;
        }
        // Searches agree where the kept-sorted array has no hole. (With holes,
        // a plain array stops calling itself sorted at the first store below
        // its count; a paged array's pages keep no such flag.)
        if (!dynamique)
            continue;
        // 0 and 11 are the smallest and largest values ever added and 12 was never added, so the
        // searches cover both ends of the order and a missing value.
        for (int32_t v : {0, 4, 5, 11, 12}) {
            // All four positions start from the same value, so they also agree if a search leaves
            // its output untouched when nothing is found.
            int32_t a = -9, b = -9, c = -9, d = -9;
            EXPECT_EQ(pagine.Rechercher(v, a), plain.Rechercher(v, b)) << v;
            EXPECT_EQ(a, b) << v;
            EXPECT_EQ(pagine.RechercherDernier(v, c), plain.RechercherDernier(v, d)) << v;
            EXPECT_EQ(c, d) << v;
            EXPECT_EQ(pagine.ComparerA(v, 1, false), plain.ComparerA(v, 1, false)) << v;
        }
    }
}

TEST(PagedArray, CopyKeepsTheHolesAndTheTraceNamesTheElements)
{
    using namespace tableau_pagine;
    TPagedArrayOfInteger source(2, false, false, false);
    source.SetElementPhysique(4, 0);
    source.SetElementPhysique(6, 3);
    // The copy starts with another page size and the other dynamic setting. Copier must take over
    // the source's page size of 2, otherwise 4 and 6 could not keep slots 0 and 3 of a four-slot
    // array.
    TPagedArrayOfInteger copie(5, true, false, false);
    copie.Copier(source);
    EXPECT_EQ(cases(copie), cases(source));
    EXPECT_EQ(copie.GetElementsParPage(), 2);
    EXPECT_EQ(copie.Comparer(source), 0);

    // The trace is searched for the class name, a field name and the element type instead of being
    // compared whole, so its layout may change without breaking the test.
    const std::string trace = source.TexteTrace(true);
    EXPECT_NE(trace.find("TPagedArrayOfInteger"), std::string::npos) << trace;
    EXPECT_NE(trace.find("NombreTotalElements"), std::string::npos) << trace;
    EXPECT_NE(trace.find("INTEGER"), std::string::npos) << trace;
}
