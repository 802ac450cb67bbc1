// Traces of arrays (options, counts, each element in its type's form) and
// the walk over a string array.
#include "runtime/ArrayOfBooleen.h"
#include "runtime/ArrayOfClasses.h"
#include "runtime/ArrayOfDomaine.h"
#include "runtime/ArrayOfInteger.h"
#include "runtime/ArrayOfInterface.h"
#include "runtime/ArrayOfObject.h"
#include "runtime/ArrayOfString.h"
#include "runtime/Trace.h"

#include <gtest/gtest.h>

namespace {

TEST(ArrayTrace, ElementForms)
{
    TCustomTraceur t;
    TArrayOfBooleen b;
    b.Ajouter(true);
    EXPECT_EQ(b.TracerContenu(false, t), "Booleen\r\n  Valeur = True\r\n");

    TArrayOfClasses c;
    c.Ajouter(TArrayOfInteger::Classe());
    EXPECT_EQ(c.TracerContenu(false, t), "TClass\r\n  Classe = TArrayOfInteger\r\n");

    TArrayOfIInterface i;
    // An interface element is traced by its tag alone, even though the object behind it can trace
    // itself.
    i.Ajouter(&b);
    EXPECT_EQ(i.TracerContenu(false, t), "IInterface\r\n");

    TArrayOfDomaine d;
    TypeDomaineHebdomadaire s;
    // Consecutive weeks are joined into a range, so 1, 2, 3 and 5 give [1..3,5].
    for (int w : {1, 2, 3, 5})
        s.Inclure(w);
    d.Ajouter(s);
    EXPECT_EQ(d.TracerContenu(false, t), "[1..3,5]\r\n");

    // An object element: the tag, then the object's own trace deeper.
    TArrayOfTObject o;
    o.Ajouter(&b);
    const std::string trace = o.TracerContenu(false, t);
    // rfind with position 0 matches only at the start of the string, so this is a prefix test; the
    // rest of the object's trace is left unchecked.
    EXPECT_EQ(trace.rfind("TObject\r\n  TArrayOfBooleen\r\n", 0), 0u) << trace;
}

TEST(ArrayTrace, WholeTraceAndSwitch)
{
    TCustomTraceur t;
    TArrayOfInteger a;
    a.Ajouter(7);
    a.Ajouter(5);
    // Slot 0 is emptied but not given up: the trace still reports 32 slots, with one element.
    a.Supprimer(0, true); // a hole: not traced
    EXPECT_EQ(a.Tracer(false, &t), "TArrayOfInteger\r\n"
                                   "  LibererElements = False\r\n"
                                   "  Dynamique = True\r\n"
                                   "  AvecDoublons = True\r\n"
                                   "  ToujoursTrie = False\r\n"
                                   "  TriInverse = False\r\n"
                                   "  ElementsParPage = 32\r\n"
                                   "  NombreTotalElements = 32\r\n"
                                   "  NombreElements = 1\r\n"
                                   "  INTEGER\r\n"
                                   "    Valeur = 5\r\n");
    EXPECT_EQ(a.TexteTrace(), "");          // through the interface
    EXPECT_NE(a.TexteTrace(true), "");
    // The switch belongs to the array and wins over both ways of asking, even the call with true
    // that gave text just before.
    a.SetTraceActive(false);
    EXPECT_EQ(a.Tracer(false, &t), "");
    EXPECT_EQ(a.TexteTrace(true), "");
}

TEST(ArrayTrace, StringWalkSeesElementsAddedOnTheWay)
{
    TArrayOfString vide;
    TIterateurArrayOfString it0(vide);
    // Reading before the first MoveNext gives an empty string, here even with no element at all.
    EXPECT_EQ(it0.GetCurrent(), "");
    EXPECT_FALSE(it0.MoveNext());

    TArrayOfString t;
    t.Ajouter("a");
    t.Ajouter("b");
    TIterateurArrayOfString it(t);
    std::string vus;
    while (it.MoveNext()) {
        vus += it.GetCurrent();
        // Only "a" triggers the addition, so the walk ends. "c" is seen because MoveNext goes by
        // the array's present contents; a count taken when the iterator was built would stop at
        // "ab".
        if (it.GetCurrent() == "a")
            t.Ajouter("c");
    }
    EXPECT_EQ(vus, "abc");
}

} // namespace
