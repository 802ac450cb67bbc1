// Typed parameters and published-parameter lists: the byte forms, the
// type-name registry, copies, traces, round trips and damaged streams.
#include "runtime/ArrayInstances.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/CustomParametre.h"
#include "runtime/Erreur.h"
#include "runtime/FormateurDuree.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/ServiceOstral.h"
#include "runtime/Serialisation.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using Octets = std::vector<uint8_t>;

// The cast is unchecked, so f must be writing to a MemoryStream, as the default-built formatters
// in these tests do. The bytes are returned by value and stay valid after the formatter is gone.
Octets octetsDe(IFormatter& f)
{
    return static_cast<MemoryStream&>(f.GetStream()).Bytes();
}

// Builds the four bytes by shifts, lowest first, so the expected data does not depend on the
// host's byte order. Going through uint32_t keeps negative values well defined: -7 gives F9 FF FF
// FF, and 32 gives 20 00 00 00.
Octets entier(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// The length counts bytes and no terminator follows: "X" becomes 01 00 00 00 58, and an empty
// string is just four zero bytes.
Octets chaine(const std::string& s)
{
    Octets o = entier(static_cast<int32_t>(s.size()));
    o.insert(o.end(), s.begin(), s.end());
    return o;
}

// The left operand is taken by value and extended, so a chain of + lists the expected fields in
// stream order.
Octets operator+(Octets a, const Octets& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rebuilds an object from raw bytes, its class being found from the name in the stream. Exceptions
// from LireObjet pass through to the caller, which the damaged-stream tests rely on.
std::unique_ptr<TObject> relire(const Octets& octets)
{
    auto* flux = new MemoryStream();
    flux->Write(octets.data(), static_cast<int64_t>(octets.size()));
    // Writing leaves the position at the end; without the rewind the reader would find nothing to
    // read.
    flux->SetPosition(0);
    // The stream is not deleted here: the true argument leaves it to the formatter.
    TBinaryFormatter f(flux, true);
    return std::unique_ptr<TObject>(f.LireObjet());
}

// A serialisable object with published properties of several types.
class TObjetPublie : public TSerializable {
    QZ_CLASSE(TObjetPublie)
    TObjetPublie() : TSerializable(false, nullptr, TObjetPublie::Classe()) {}
    explicit TObjetPublie(TVierge v) : TSerializable(v) {}
};
QZ_DEFINIR_CLASSE(TObjetPublie, TSerializable)

class TObjetIdent : public TSerializable {
    QZ_CLASSE(TObjetIdent)
    TObjetIdent() : TSerializable(false, nullptr, TObjetIdent::Classe()) {}
    explicit TObjetIdent(TVierge v) : TSerializable(v) {}
};
QZ_DEFINIR_CLASSE(TObjetIdent, TSerializable)

// Classes only described, never made.
class TSansProprietes : public TObject {
    QZ_CLASSE(TSansProprietes)
};
QZ_DEFINIR_CLASSE_ABSTRAITE(TSansProprietes, TObject)
class TIndexDeux : public TObject {
    QZ_CLASSE(TIndexDeux)
};
QZ_DEFINIR_CLASSE_ABSTRAITE(TIndexDeux, TObject)
class TTypeInconnu : public TObject {
    QZ_CLASSE(TTypeInconnu)
};
QZ_DEFINIR_CLASSE_ABSTRAITE(TTypeInconnu, TObject)

struct Parametres : qztest::Modules<qztest::Couche::Runtime> {
    void SetUp() override
    {
        Modules::SetUp();
        // Streams carry class names, so both classes must be known by name before relire can make
        // objects of them.
        TGestionnaireNomsDeClasse::EnregistrerClasse(TObjetPublie::Classe());
        TGestionnaireNomsDeClasse::EnregistrerClasse(TObjetIdent::Classe());
        // A row gives the property's name, type name, kind, class, index and stored flag. The
        // index is the position later passed to accessors such as GetParametreInteger(0).
        TInfoTypes::DeclarerProprietes(TObjetIdent::Classe(), {{"Ident", "Integer", tkInteger, nullptr, 0, true}});
        // The indexes run from 0 to 5 without a gap, which a published list requires. Numero and
        // Ident share the kind tkInteger but get different parameter classes, because the class is
        // chosen from the type name.
        TInfoTypes::DeclarerProprietes(TObjetPublie::Classe(),
                                       {{"Numero", "Cardinal", tkInteger, nullptr, 0, true},
                                        {"Ident", "Integer", tkInteger, nullptr, 1, true},
                                        {"Actif", "Boolean", tkEnumeration, nullptr, 2, true},
                                        {"LeMessage", "string", tkLString, nullptr, 3, true},
                                        {"Date", "TDateTime", tkFloat, nullptr, 4, true},
                                        {"Erreur", "TObject", tkClass, TErreur::Classe(), 5, true}});
        TInfoTypes::DeclarerProprietes(TSansProprietes::Classe(), {});
        // The lone property sits at index 2, so positions 0 and 1 have no description of their
        // own.
        TInfoTypes::DeclarerProprietes(TIndexDeux::Classe(), {{"Troisieme", "Integer", tkInteger, nullptr, 2, true}});
        // TTRUC has no registered parameter class, which makes this description unusable for a
        // published list.
        TInfoTypes::DeclarerProprietes(TTypeInconnu::Classe(), {{"Bizarre", "TTruc", tkRecord, nullptr, 0, true}});
    }
    void TearDown() override
    {
        // The collector is run before the base class takes the modules down, so that objects still
        // waiting in it are freed while the runtime layer is up.
        TSingletonRamasseMiettes::Executer();
        Modules::TearDown();
    }
};

TEST_F(Parametres, TypeNamesAreLookedUpUpperCased)
{
    EXPECT_EQ(ClasseParametrePourType("INTEGER"), TParametreInteger::Classe());
    EXPECT_EQ(ClasseParametrePourType("LONGINT"), TParametreInteger::Classe());
    // The lookup does not fold case: the caller must pass the name in upper case. Registration
    // does the folding, as the "LongInt" entry found under LONGINT shows.
    EXPECT_EQ(ClasseParametrePourType("Integer"), nullptr);
    EXPECT_EQ(ClasseParametrePourType("UINT32"), TParametreCardinal::Classe());
    EXPECT_EQ(ClasseParametrePourType("DOUBLE"), TParametreDouble::Classe());
    EXPECT_EQ(ClasseParametrePourType("TYPEDUREESTOCKEE"), TParametreDuree::Classe());
    EXPECT_EQ(ClasseParametrePourType("TOBJECT"), TParametreObject::Classe());
    EXPECT_EQ(ClasseParametrePourType("TTRUC"), nullptr);
    // A later registration under the same name replaces the class.
    TCustomParametre::EnregistrerPourType(TParametreInt64::Classe(), "LongInt");
    EXPECT_EQ(ClasseParametrePourType("LONGINT"), TParametreInt64::Classe());
}

TEST_F(Parametres, BooleanNamedActifBytes)
{
    std::unique_ptr<TCustomParametre> p(TCustomParametre::CreerNomme(TParametreBooleen::Classe(), "Actif", false));
    dynamic_cast<TParametreBooleen&>(*p).SetValeur(true);
    TBinaryFormatter f;
    p->Serialiser(f, nullptr);
    // The layout is the length-prefixed name, a four-byte integer and one byte, both zero here,
    // then the value. The boolean takes a single byte.
    EXPECT_EQ(octetsDe(f), (Octets{5, 0, 0, 0, 'A', 'c', 't', 'i', 'f', 0, 0, 0, 0, 0, 1}));
}

TEST_F(Parametres, SingleAndNilObjectBytes)
{
    TParametreSingle s;
    s.SetValeur(0.1f);
    TBinaryFormatter f;
    s.Serialiser(f, nullptr);
    // A single is written as a double, so the expected bits are those of 0.1f widened. The double
    // literal 0.1 has other bits and would not match.
    const double large = static_cast<double>(0.1f);
    Octets attendu = chaine("") + entier(0) + Octets{0};
    uint64_t bits = 0;
    std::memcpy(&bits, &large, 8);
    for (int i = 0; i < 8; ++i)
        attendu.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    EXPECT_EQ(octetsDe(f), attendu);
    f.SetPosition(0);
    TParametreSingle relu;
    relu.Deserialiser(f, nullptr);
    // Exact equality is right here: widening a float to double and narrowing it again loses
    // nothing.
    EXPECT_EQ(relu.GetValeur(), 0.1f);

    TParametreObject o;
    o.Nom = "X";
    TBinaryFormatter g;
    o.Serialiser(g, nullptr);
    // A null object is written as the string NIL in the place where an object's class name would
    // stand.
    EXPECT_EQ(octetsDe(g), chaine("X") + entier(0) + Octets{0} + chaine("NIL"));
}

TEST_F(Parametres, EveryTypeRoundTripsFramed)
{
    // Each case pairs a setter with a check, both taking the base type, so one loop can drive
    // parameter classes whose SetValeur and GetValeur differ in type.
    struct Cas {
        const TClasse* classe;
        std::function<void(TCustomParametre&)> poser;
        std::function<void(TCustomParametre&)> verifier;
    };
    // The values are picked to expose a wrong width or sign: 4294967295 does not fit a signed
    // 32-bit integer, and -(1 << 40) needs more than 32 bits. The strings hold characters outside
    // ASCII. The interface case is the exception to the round trip: it is set to a live pointer
    // and must read back as null.
    const Cas cas[] = {
        {TParametreBooleen::Classe(), [](auto& p) { dynamic_cast<TParametreBooleen&>(p).SetValeur(true); },
         [](auto& p) { EXPECT_TRUE(dynamic_cast<TParametreBooleen&>(p).GetValeur()); }},
        {TParametreCardinal::Classe(), [](auto& p) { dynamic_cast<TParametreCardinal&>(p).SetValeur(4294967295u); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreCardinal&>(p).GetValeur(), 4294967295u); }},
        {TParametreDouble::Classe(), [](auto& p) { dynamic_cast<TParametreDouble&>(p).SetValeur(-2.5); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreDouble&>(p).GetValeur(), -2.5); }},
        {TParametreDuree::Classe(),
         [](auto& p) { dynamic_cast<TParametreDuree&>(p).SetValeur(ConvertirEnDureeStockee(1.5)); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreDuree&>(p).GetValeur().Duree, 1.5); }},
        {TParametreInt64::Classe(), [](auto& p) { dynamic_cast<TParametreInt64&>(p).SetValeur(-(int64_t(1) << 40)); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreInt64&>(p).GetValeur(), -(int64_t(1) << 40)); }},
        {TParametreInteger::Classe(), [](auto& p) { dynamic_cast<TParametreInteger&>(p).SetValeur(-7); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreInteger&>(p).GetValeur(), -7); }},
        {TParametreReal::Classe(), [](auto& p) { dynamic_cast<TParametreReal&>(p).SetValeur(1e300); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreReal&>(p).GetValeur(), 1e300); }},
        {TParametreString::Classe(), [](auto& p) { dynamic_cast<TParametreString&>(p).SetValeur("\xE9t\xE9"); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreString&>(p).GetValeur(), "\xE9t\xE9"); }},
        {TParametreTDateTime::Classe(), [](auto& p) { dynamic_cast<TParametreTDateTime&>(p).SetValeur(45000.25); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreTDateTime&>(p).GetValeur(), 45000.25); }},
        {TParametreWideString::Classe(), [](auto& p) { dynamic_cast<TParametreWideString&>(p).SetValeur(u"\u00e9\u20ac"); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreWideString&>(p).GetValeur(), u"\u00e9\u20ac"); }},
        {TParametreInterface::Classe(), [](auto& p) { dynamic_cast<TParametreInterface&>(p).SetValeur(&p); },
         [](auto& p) { EXPECT_EQ(dynamic_cast<TParametreInterface&>(p).GetValeur(), nullptr); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.classe->ClassName());
        std::unique_ptr<TCustomParametre> p(TCustomParametre::CreerNomme(c.classe, "Nom", false));
        // A value other than the default, so that a field dropped or read out of order shows up in
        // the check on Reserve.
        p->Reserve = 12;
        c.poser(*p);
        TBinaryFormatterWithSize f;
        f.EcrireObjet(p.get());
        f.SetPosition(0);
        // The reader is given only the base type; the concrete class has to come from the stream,
        // which the ClassType check confirms.
        auto lu = LireObjetDe<TCustomParametre>(f);
        ASSERT_TRUE(lu);
        EXPECT_EQ(lu->ClassType(), c.classe);
        EXPECT_EQ(lu->Nom, "Nom");
        EXPECT_EQ(lu->Reserve, 12);
        EXPECT_FALSE(lu->Temporaire);
        c.verifier(*lu);
        // Ending exactly at the stream's size shows that the read neither left bytes behind nor
        // stopped short of the frame's end.
        EXPECT_EQ(f.GetPosition(), f.GetTaille());
    }
}

TEST_F(Parametres, ObjectsReadBackGoToTheCollector)
{
    auto* erreur = new TErreur("panne");
    // Made permanent so that the collector leaves the object to the explicit delete below.
    erreur->RendrePermanent();
    TParametreObject p;
    p.SetValeur(erreur);
    TBinaryFormatter f;
    p.Serialiser(f, nullptr);
    // The source goes before the read, so the object found afterwards must be a new one. The
    // parameter p still holds the old pointer but does not own it; if it did, the object would be
    // freed twice.
    delete erreur;
    f.SetPosition(0);
    TParametreObject relu;
    relu.Deserialiser(f, nullptr);
    auto* e = dynamic_cast<TErreur*>(relu.GetValeur());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->LeMessage(), "panne");
    // An index of 0 or more means the collector holds the object. The test must therefore not
    // delete it; the run in TearDown frees it.
    EXPECT_GE(TSingletonRamasseMiettes::IndexDe(e), 0); // freed at the next idle pass
}

TEST_F(Parametres, AssignerCopiesWithinOneTypeOnly)
{
    TParametreInteger a, b;
    a.Nom = "A";
    a.SetValeur(5);
    b.Assigner(a);
    EXPECT_EQ(b.Nom, "A");
    EXPECT_EQ(b.GetValeur(), 5);

    TParametreCardinal c;
    c.SetValeur(9);
    // Copying an Integer into a Cardinal is refused even though 5 would fit: the classes have to
    // match, not just the values.
    EXPECT_THROW(c.Assigner(a), EInvalidCast);
    // A failed Assigner is not undone. The target keeps its own value, 9, but already bears the
    // source's name.
    EXPECT_EQ(c.Nom, "A"); // the name is copied first
    EXPECT_EQ(c.GetValeur(), 9u);
}

TEST_F(Parametres, TraceShowsTypeAndValueButNotTheName)
{
    TParametreInteger p;
    p.Nom = "Secret";
    p.SetValeur(5);
    TCustomTraceur t;
    const std::string trace = p.Tracer(false, &t);
    // The nesting is shown by two more spaces per level and lines end in CR LF. The middle line is
    // the registered type name in upper case.
    EXPECT_EQ(trace, "TParametreInteger\r\n"
                     "  INTEGER\r\n"
                     "    Valeur = 5\r\n");
    // With tracing off the text is empty, without even the class name.
    p.SetTraceActive(false);
    EXPECT_EQ(p.TexteTrace(), "");
}

TEST_F(Parametres, TemporaryParametersLeaveTheCollectorWhenFreed)
{
    auto* a = new TParametreInteger(true);
    EXPECT_TRUE(a->EstTemporaire());
    // The destructor has to withdraw the object from the collector, otherwise the run at the end
    // of this test would free it again.
    delete a; // freed by its owner first: not freed again
    auto* b = new TParametreString();
    // Being temporary for the collector and the Temporaire field are two separate things: this
    // call enters the object in the collector and leaves the field alone.
    b->RendreTemporaire(); // through the interface: Temporaire stays false
    EXPECT_FALSE(b->Temporaire);
    delete b;
    // This run is the real check: a stale entry for a or b would make it free memory that is
    // already gone.
    TSingletonRamasseMiettes::Executer();
}

// ---------------------------------------------------------------------------
// Published lists

TEST_F(Parametres, IdentSevenBytes)
{
    TObjetIdent o;
    o.SetParametreInteger(0, 7);
    TBinaryFormatter f;
    f.EcrireObjet(&o);
    // These 32 bytes match the first integer of partieA. The empty list tested further down has 0
    // there and writes no such bytes. The first byte is 1 because position 0 is filled.
    Octets occupation(32, 0);
    occupation[0] = 1;
    const Octets partieA = Octets{0x00} + entier(32) + Octets{0x01, 0x00} + entier(32) + Octets{0x01} + entier(0) +
                           entier(0x7FFFFFFF);
    // The parameter is a complete object inside the element, with its own class name. The property
    // name therefore appears twice: once in the element and once here.
    const Octets parametre = chaine("TParametreInteger") + chaine("NIL") + chaine("Ident") + entier(0) + Octets{0} +
                             entier(7);
    // The element describes the property before its value: described class, name, upper-cased type
    // name and kind, the 1 being tkInteger.
    const Octets element = chaine("TParametrePublie") + chaine("NIL") + chaine("TObjetIdent") + chaine("Ident") +
                           chaine("INTEGER") + entier(1) + parametre;
    // The element count comes between the array header and the occupation bytes. After the
    // elements the list closes with two class names, the class described and the class of the
    // elements.
    const Octets liste = chaine("TListeParametresPublies") + chaine("NIL") + partieA + entier(1) + occupation +
                         entier(0) + element + chaine("TObjetIdent") + chaine("TParametrePublie");
    EXPECT_EQ(octetsDe(f), chaine("TObjetIdent") + chaine("NIL") + Octets{0} + liste);

    // Reading the same bytes back shows that the reader agrees with the layout spelled out above,
    // not only the writer.
    auto lu = relire(octetsDe(f));
    auto* relu = dynamic_cast<TObjetIdent*>(lu.get());
    ASSERT_NE(relu, nullptr);
    EXPECT_EQ(relu->GetParametreInteger(0), 7);
}

TEST_F(Parametres, PositionsFollowTheIndexes)
{
    TObjetPublie o;
    auto& liste = dynamic_cast<TListeParametresPublies&>(*o.Publies());
    ASSERT_EQ(liste.NombreParametres(), 6);
    // This value is above the signed 32-bit maximum, so a slot treated as an Integer would not
    // give it back.
    o.SetParametreCardinal(0, 3000000000u);
    o.SetParametreInteger(1, -4);
    o.SetParametreBooleen(2, true);
    o.SetParametreChaine(3, "message");
    o.SetParametreTDateTime(4, 2.5);
    EXPECT_EQ(liste.Parametre(1)->Nom, "Ident");
    EXPECT_EQ(liste.Item(5)->ClassePropriete, TErreur::Classe());
    EXPECT_EQ(liste.Item(5)->NomDuType, "TOBJECT");
    // The typed accessors check the parameter class at that position. The shared kind tkInteger is
    // not enough to read a Cardinal as an Integer.
    EXPECT_THROW(o.GetParametreInteger(0), EInvalidCast); // a Cardinal there
    // Six properties fill positions 0 to 5, so 6 is the first one out of range.
    EXPECT_THROW(o.GetParametreInteger(6), EListError);

    TBinaryFormatter f;
    f.EcrireObjet(&o);
    auto lu = relire(octetsDe(f));
    auto& r = dynamic_cast<TObjetPublie&>(*lu);
    EXPECT_EQ(r.GetParametreCardinal(0), 3000000000u);
    EXPECT_EQ(r.GetParametreInteger(1), -4);
    EXPECT_TRUE(r.GetParametreBooleen(2));
    EXPECT_EQ(r.GetParametreChaine(3), "message");
    EXPECT_EQ(r.GetParametreTDateTime(4), 2.5);
    // Position 5 was not set, so this covers a null object inside a published list.
    EXPECT_EQ(r.GetParametreObjet(5), nullptr);
}

TEST_F(Parametres, PlaceholdersFillTheGapsBeforeAnIndex)
{
    TListeProprietesPubliees l(TIndexDeux::Classe(), nullptr);
    // The count follows the highest index, not the number of properties: one property at index 2
    // gives three items.
    ASSERT_EQ(l.GetNombreElements(), 3);
    for (int i : {0, 1}) {
        EXPECT_EQ(l.Item(i)->Libelle, "");
        EXPECT_EQ(l.Item(i)->Type, tkUnknown);
        EXPECT_FALSE(l.Item(i)->Stocke);
    }
    EXPECT_EQ(l.Item(2)->Libelle, "Troisieme");
    for (int i = 0; i < 3; ++i)
        delete l.Item(i); // the plain list does not own its items

    // A published list cannot fill gaps (no parameter for an empty type),
    // nor hold a type without a parameter class.
    EXPECT_THROW(TListeParametresPublies(TIndexDeux::Classe()), EInvalidOperation);
    // Here the index is fine and it is the type name that fails: TTRUC has no parameter class to
    // create.
    EXPECT_THROW(TListeParametresPublies(TTypeInconnu::Classe()), EInvalidOperation);
}

TEST_F(Parametres, EmptyClassGivesTheEmptyArrayAndTheTwoNames)
{
    TListeParametresPublies l(TSansProprietes::Classe());
    EXPECT_EQ(l.NombreParametres(), 0);
    TBinaryFormatter f;
    l.Serialiser(f, nullptr);
    // Compared with the header of the one-element list, only the first integer differs: 0 instead
    // of 32. The other settings are written even when there is nothing to hold.
    const Octets partieA = Octets{0x00} + entier(0) + Octets{0x01, 0x00} + entier(32) + Octets{0x01} + entier(0) +
                           entier(0x7FFFFFFF);
    // With no elements the count is followed directly by the two closing names, so a reader still
    // learns the described class and the element class.
    EXPECT_EQ(octetsDe(f), partieA + entier(0) + chaine("TSansProprietes") + chaine("TParametrePublie"));
}

TEST_F(Parametres, DescriptionTraces)
{
    TListeParametresPublies l(TObjetPublie::Classe());
    TCustomTraceur t;
    // This local string hides the helper function of the same name for the rest of the test.
    const std::string entier = l.Item(1)->TracerAttributs(t);
    EXPECT_NE(entier.find("Libelle = Ident"), std::string::npos);
    EXPECT_NE(entier.find("NomDuType = INTEGER"), std::string::npos);
    EXPECT_NE(entier.find("Type = tkInteger"), std::string::npos);
    // The class line appears just for a property that has a class, such as position 5, and is left
    // out here rather than printed empty.
    EXPECT_EQ(entier.find("Classe ="), std::string::npos);
    EXPECT_NE(l.Item(5)->TracerAttributs(t).find("Classe = TErreur"), std::string::npos);
    // The static form accepts a null description and gives a fixed text.
    EXPECT_EQ(TProprietePubliee::TexteTrace(nullptr), "NULL");
}

TEST_F(Parametres, DamagedListsAreRefused)
{
    TObjetIdent o;
    o.SetParametreInteger(0, 7);
    TBinaryFormatter f;
    f.EcrireObjet(&o);
    const Octets bon = octetsDe(f);
    // Replaces the name together with its length prefix, so the rest of the stream stays aligned
    // and the failure comes from the wrong class, not from a shifted read. Only the first match
    // changes: for TParametrePublie that is the element, while the closing element class name
    // stays.
    auto remplacer = [&](const std::string& de, const std::string& par) {
        Octets r = bon;
        const Octets a = chaine(de), b = chaine(par);
        auto it = std::search(r.begin(), r.end(), a.begin(), a.end());
        EXPECT_NE(it, r.end());
        // The position is kept as an offset because erase invalidates the iterators from that
        // point on.
        const auto pos = it - r.begin();
        r.erase(it, it + static_cast<long>(a.size()));
        r.insert(r.begin() + pos, b.begin(), b.end());
        return r;
    };
    // The list's element is a parameter, not a published parameter.
    EXPECT_THROW(relire(remplacer("TParametrePublie", "TProprietePubliee")), EReadError);
    // The published parameter holds a result, not a parameter.
    EXPECT_THROW(relire(remplacer("TParametreInteger", "TErreur")), Exception);
    // Cut anywhere: an error or what could be read (plain reads of scalars
    // do not raise outside strict mode), never a crash or a leak.
    int erreurs = 0;
    // Tries each proper prefix, from the empty stream up to one byte short of the whole.
    for (size_t n = 0; n < bon.size(); ++n) {
        try {
            // The object, if one comes back, is dropped at once, so its destructor also runs on
            // partly read data.
            relire(Octets(bon.begin(), bon.begin() + static_cast<long>(n)));
        } catch (const Exception&) {
            ++erreurs;
        }
    }
    EXPECT_GT(erreurs, 0);
}

TEST_F(Parametres, ErrorsKeepTheirMessageThroughTheRealList)
{
    TErreur e("disque plein");
    // The object lives on the stack, so the collector must not be left holding it: it would try to
    // delete it.
    e.RendrePermanent();
    TBinaryFormatter f;
    f.EcrireObjet(&e);
    auto lu = relire(octetsDe(f));
    EXPECT_EQ(dynamic_cast<TErreur&>(*lu).LeMessage(), "disque plein");
}

// Seeded random mutations of valid streams of published objects and result
// trees: an error of the program's own or a readable object, never a crash,
// a leak or an out-of-bounds access (the sanitizer build checks those).
TEST_F(Parametres, MutatedPublishedStreamsNeverMisbehave)
{
    // A fixed seed gives the same mutations on each run, so a failing iteration can be reproduced.
    std::mt19937 rng(1212);
    std::vector<Octets> valides;
    {
        TObjetPublie o;
        o.SetParametreCardinal(0, 7);
        o.SetParametreChaine(3, "texte");
        auto* e = new TErreur("fille");
        e->RendrePermanent();
        o.SetParametreObjet(5, e);
        TBinaryFormatter f;
        f.EcrireObjet(&o);
        valides.push_back(octetsDe(f));
        // Deleted here because it was made permanent and the published object does not own it. The
        // bytes were already copied out, so the saved stream is unaffected.
        delete e;
    }
    {
        TErreur racine("racine");
        racine.RendrePermanent();
        auto* fille = new TErreur("fille");
        // The children are handed over to the tree and are not deleted by the test; only the root
        // on the stack is made permanent.
        fille->AjouterResultat(new TErreur("petite-fille"));
        racine.AjouterResultat(fille);
        TBinaryFormatterWithSize f;
        f.EcrireObjet(&racine);
        valides.push_back(octetsDe(f));
    }
    int lus = 0, refuses = 0;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        // Even iterations take the plain stream and odd ones the framed stream. The reader below
        // is picked by the same remainder, so that an intact framing is not refused merely for
        // being given to the wrong formatter.
        Octets o = valides[static_cast<size_t>(iteration) % valides.size()];
        const int n = 1 + static_cast<int>(rng() % 3);
        // A cut at position 0 empties the data; the loop must then stop, since rng() % 0 is
        // undefined.
        for (int k = 0; k < n && !o.empty(); ++k) {
            const size_t p = rng() % o.size();
            switch (rng() % 4) {
            case 0: o[p] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 1: o.resize(p); break;
            case 2: o.erase(o.begin() + static_cast<std::ptrdiff_t>(p)); break;
            default:
                // Overwrites up to four bytes with FF FF FF 7F, the little-endian 0x7FFFFFFF.
                // Landing on a length or a count, it announces far more data than the stream
                // holds.
                for (size_t i = 0; i < 4 && p + i < o.size(); ++i)
                    o[p + i] = static_cast<uint8_t>(0x7FFFFFFFu >> (8 * i));
            }
        }
        auto* flux = new MemoryStream();
        flux->Write(o.data(), static_cast<int64_t>(o.size()));
        flux->SetPosition(0);
        std::unique_ptr<TCustomFormatter> lecteur;
        if (iteration % valides.size() == 1)
            lecteur = std::make_unique<TBinaryFormatterWithSize>(flux, true);
        else
            lecteur = std::make_unique<TBinaryFormatter>(flux, true);
        // Strict mode is drawn at random because it changes which short reads raise.
        lecteur->ModeStrict = rng() & 1;
        try {
            std::unique_ptr<TObject> objet(lecteur->LireObjet());
            if (auto* s = dynamic_cast<TSerializable*>(objet.get())) {
                // The unique_ptr owns the object, so it must leave the collector first; otherwise
                // the run at the end of the iteration could free it a second time.
                s->RendrePermanent();
                // Building the trace makes the test use what was read, so bad contents show up
                // here and not just at destruction.
                s->TexteTrace();
            }
            ++lus;
        } catch (const Exception&) {
            ++refuses;
        }
        // Frees the objects that reads leave to the collector, iteration by iteration, including
        // those from reads that ended in an exception.
        TSingletonRamasseMiettes::Executer();
    }
    // Both outcomes must occur; if the mutations were all refused or all harmless, the loop would
    // exercise just one path.
    EXPECT_GT(lus, 0);
    EXPECT_GT(refuses, 0);
}

} // namespace
