/*
 * Checks how scalars, strings, buffers, streams and whole objects become bytes and come back.
 * Tests either compare a memory stream's raw bytes with literal ones, or rewind to 0 and read
 * values in the order they were written, since writing and reading share one position. Damaged
 * input comes from hand-built byte vectors. Object tests add a frame of class name, format name or
 * "NIL", then the fields; names are looked up in a registry, which the Objets fixture fills before
 * each test. The last tests hold a view of a stream's bytes against the copy it replaces.
 */
#include "runtime/ChainesRessources.h"
#include "runtime/Extended80.h"
#include "runtime/Serialisation.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Octets = std::vector<uint8_t>;

// Gives all bytes written so far, wherever the position is. The cast is unchecked, so the
// formatter must be working on a MemoryStream, not on a file.
Octets octetsDe(TCustomFormatter& f)
{
    return static_cast<MemoryStream&>(f.GetStream()).Bytes();
}

// A memory stream holding the given bytes, positioned at 0.
MemoryStream* fluxDe(const Octets& o)
{
    auto* m = new MemoryStream;
    m->Write(o.data(), static_cast<int64_t>(o.size()));
    // Writing leaves the position at the end, where a reader would find nothing.
    m->SetPosition(0);
    return m;
}

// One row of the table: a label for failure messages, the calls to make and the exact bytes they
// must produce.
struct CasEcriture {
    const char* nom;
    std::function<void(IFormatter&)> ecrire;
    Octets attendu;
};

TEST(Formatter, ScalarsAndStringsHaveTheDocumentedBytes)
{
    // Numbers are stored low byte first. An Extended is a 64-bit mantissa with its leading 1
    // written out, then sign and exponent: -2.5 is -1.25 * 2^1, so the mantissa ends in 0xA0 and
    // the exponent 16384 with the sign bit gives 0x00, 0xC0. Strings start with a four-byte count,
    // in characters for wide ones: two characters, then four bytes.
    const CasEcriture cas[] = {
        {"Integer -2", [](IFormatter& f) { f.EcrireInteger(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"Word A1B2", [](IFormatter& f) { f.EcrireWord(0xA1B2); }, {0xB2, 0xA1}},
        {"Double 1.0", [](IFormatter& f) { f.EcrireDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"Extended 1.0", [](IFormatter& f) { f.EcrireExtended(1.0); }, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {"Extended -2.5", [](IFormatter& f) { f.EcrireExtended(-2.5); }, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
        {"wide e-acute euro", [](IFormatter& f) { f.EcrireChaineWide(u"\u00E9\u20AC"); },
         {0x02, 0, 0, 0, 0xE9, 0x00, 0xAC, 0x20}},
        {"empty string", [](IFormatter& f) { f.EcrireChaine(""); }, {0, 0, 0, 0}},
        {"NIL", [](IFormatter& f) { f.EcrireChaine("NIL"); }, {3, 0, 0, 0, 'N', 'I', 'L'}},
        {"Boolean", [](IFormatter& f) { f.EcrireBooleen(true); f.EcrireBooleen(false); }, {1, 0}},
        {"ShortInt -1, SmallInt -2", [](IFormatter& f) { f.EcrireShortInt(-1); f.EcrireSmallInt(-2); },
         {0xFF, 0xFE, 0xFF}},
        {"Int64", [](IFormatter& f) { f.EcrireInt64(-2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"Cardinal", [](IFormatter& f) { f.EcrireCardinal(0x80000001u); }, {1, 0, 0, 0x80}},
        {"Byte Char", [](IFormatter& f) { f.EcrireByte(0xE9); f.EcrireChar('\xE9'); }, {0xE9, 0xE9}},
        {"Extensions write nothing", [](IFormatter& f) { EXPECT_EQ(0, f.Extension1() + f.Extension2() + f.Extension3()); }, {}},
    };
    for (const auto& c : cas) {
        // Each row runs through both formatters, because scalars and strings must look the same in
        // either; a size header is added only to buffers and streams.
        for (int avecTaille = 0; avecTaille < 2; ++avecTaille) {
            std::unique_ptr<TCustomFormatter> f;
            if (avecTaille)
                f = std::make_unique<TBinaryFormatterWithSize>();
            else
                f = std::make_unique<TBinaryFormatter>();
            c.ecrire(*f);
            EXPECT_EQ(c.attendu, octetsDe(*f)) << c.nom << (avecTaille ? " (with size)" : "");
        }
    }
}

TEST(Formatter, ValuesReadBackAsWritten)
{
    TBinaryFormatter f;
    f.EcrireBooleen(true);
    f.EcrireChar('x');
    f.EcrireShortInt(-128);
    f.EcrireSmallInt(-32768);
    // Extreme values show a wrong width or a lost sign that small numbers would hide.
    f.EcrireInteger(std::numeric_limits<int32_t>::min());
    f.EcrireInt64(std::numeric_limits<int64_t>::max());
    f.EcrireByte(255);
    f.EcrireWord(65535);
    f.EcrireCardinal(0xFFFFFFFFu);
    f.EcrireDouble(-0.1);
    // The 64-bit mantissa has room for all 53 bits of a double, so even 1/3 comes back exactly.
    f.EcrireExtended(1.0 / 3.0);
    f.EcrireChaine("\xC9t\xE9");
    f.EcrireChaineWide(u"\u20AC");
    f.SetPosition(0);

    // Each variable starts with a value other than the one written, so a read that fills nothing
    // is noticed.
    bool b = false;
    char c = 0;
    int8_t si = 0;
    int16_t sm = 0;
    int32_t i = 0;
    int64_t i64 = 0;
    uint8_t by = 0;
    uint16_t w = 0;
    uint32_t ca = 0;
    double d = 0, e = 0;
    std::string s;
    std::u16string ws;
    EXPECT_EQ(1, f.LireBooleen(b));
    f.LireChar(c);
    f.LireShortInt(si);
    f.LireSmallInt(sm);
    EXPECT_EQ(4, f.LireInteger(i));
    f.LireInt64(i64);
    f.LireByte(by);
    f.LireWord(w);
    f.LireCardinal(ca);
    EXPECT_EQ(8, f.LireDouble(d));
    EXPECT_EQ(10, f.LireExtended(e));
    EXPECT_EQ(3, f.LireChaine(s));
    // The count is in bytes, not characters: one euro sign gives 2. The length prefix is not
    // included.
    EXPECT_EQ(2, f.LireChaineWide(ws));
    EXPECT_TRUE(b);
    EXPECT_EQ('x', c);
    EXPECT_EQ(-128, si);
    EXPECT_EQ(-32768, sm);
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), i);
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), i64);
    EXPECT_EQ(255, by);
    EXPECT_EQ(65535, w);
    EXPECT_EQ(0xFFFFFFFFu, ca);
    EXPECT_EQ(-0.1, d);
    EXPECT_EQ(1.0 / 3.0, e);
    EXPECT_EQ("\xC9t\xE9", s);
    EXPECT_EQ(u"\u20AC", ws);
    EXPECT_FALSE(f.GetLectureIncomplete());
}

TEST(Extended80, ConvertsSpecialAndBoundaryValues)
{
    // The list includes doubles below the normal range, such as 5e-320. Extended has a wider
    // exponent, so these must be shifted to a full mantissa on the way out and back again on the
    // way in.
    const double valeurs[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1e308, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                              5e-320, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double v : valeurs) {
        uint8_t o[10];
        DoubleEnExtended(v, o);
        const double r = ExtendedEnDouble(o);
        // -0.0 == 0.0 is true, so only the sign bit shows that a negative zero survived.
        EXPECT_EQ(std::signbit(v), std::signbit(r)) << v;
        EXPECT_EQ(v, r) << v;
    }
    uint8_t o[10];
    DoubleEnExtended(std::nan(""), o);
    // NaN is unequal even to itself, so it cannot go through the table above.
    EXPECT_TRUE(std::isnan(ExtendedEnDouble(o)));

    // Values beyond double: 2^16000 is infinite, 2^-16000 is zero.
    const uint8_t grand[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, static_cast<uint8_t>((16383 + 16000) & 0xFF),
                               static_cast<uint8_t>((16383 + 16000) >> 8)};
    // The exponent is stored with 16383 added, so this one stands for 2^16000, far above the
    // 2^1024 where double overflows.
    EXPECT_EQ(std::numeric_limits<double>::infinity(), ExtendedEnDouble(grand));
    const uint8_t petit[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, static_cast<uint8_t>((16383 - 16000) & 0xFF),
                               static_cast<uint8_t>((16383 - 16000) >> 8)};
    EXPECT_EQ(0.0, ExtendedEnDouble(petit));
    // 1 + 2^-53 (a tie) rounds to even: 1.0; 1 + 3*2^-54 rounds up.
    const uint8_t egalite[10] = {0, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    // The leading 1 is bit 63 of the mantissa, so 0x04 in the second byte is bit 10, worth 2^-53.
    // That is exactly half of double's last step at 1.0, and the tie goes to the even neighbour.
    EXPECT_EQ(1.0, ExtendedEnDouble(egalite));
    const uint8_t auDessus[10] = {0, 0x06, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    // 0x06 also sets bit 9, worth 2^-54, which takes the value past the half and up to the next
    // double.
    EXPECT_EQ(1.0 + std::ldexp(1.0, -52), ExtendedEnDouble(auDessus));
}

TEST(Formatter, ShortScalarReadKeepsTheVariableOrRaisesInStrictMode)
{
    TBinaryFormatter f;
    bool b = true;
    // Nothing to read gives 0 and no exception, so the returned count and the flag are what tell
    // the caller that b is not from the stream.
    EXPECT_EQ(0, f.LireBooleen(b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(f.GetLectureIncomplete());

    // Two bytes left for an Integer: only the low two bytes are replaced.
    TBinaryFormatter g(fluxDe({0x34, 0x12}), true);
    int32_t i = 0x7F7F7F7F;
    EXPECT_EQ(2, g.LireInteger(i));
    // The result mixes new low bytes with old high ones, so after a short read the variable is not
    // a usable value.
    EXPECT_EQ(0x7F7F1234, i);

    TBinaryFormatter strict;
    // Strict mode turns the same short read into an exception.
    strict.ModeStrict = true;
    try {
        strict.LireBooleen(b);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ("Erreur de lecture du flux", e.message());
    }
}

TEST(Formatter, ErrorTextsComeThroughTheResourceStringHook)
{
    // Replaces the text of SReadError alone: the text of SWriteError, loaded at the end, is still
    // its own.
    TRemplacementChaineRessource remplacement(SReadError, "Stream read error");
    TBinaryFormatter f;
    f.ModeStrict = true;
    int32_t i = 0;
    try {
        f.LireInteger(i);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ("Stream read error", e.message());
    }
    EXPECT_EQ("Erreur d'\xE9" "criture dans le flux", LoadResString(SWriteError));
}

TEST(Formatter, SizedBufferReadTakesTheStoredSize)
{
    // Builds a sized buffer holding 1, 2, 3 and so on, so a byte's value tells its place. Only the
    // low byte of the size is filled in, so taille must stay below 256.
    auto stocke = [](int32_t taille) {
        Octets o = {static_cast<uint8_t>(taille), 0, 0, 0};
        for (int k = 0; k < taille; ++k)
            o.push_back(static_cast<uint8_t>(k + 1));
        o.push_back(0xEE); // the value that follows the buffer
        return o;
    };
    for (bool strict : {false, true}) {
        // Stored 20, asked 16: 16 read, 4 skipped, result 20 (strict: raises after the skip).
        TBinaryFormatterWithSize f(fluxDe(stocke(20)), true);
        f.ModeStrict = strict;
        uint8_t bloc[16] = {};
        if (strict) {
            EXPECT_THROW(f.LireBuffer(bloc, 16), EReadError);
        } else {
            EXPECT_EQ(20, f.LireBuffer(bloc, 16));
        }
        EXPECT_EQ(16, bloc[15]);
        // Four bytes of size plus 20 stored. The position is right even after the exception, so
        // the next value can still be read.
        EXPECT_EQ(24, f.GetPosition());
        uint8_t suivant = 0;
        f.LireByte(suivant);
        EXPECT_EQ(0xEE, suivant);

        // Stored 8, asked 16: the first 8 filled, the rest untouched, result 8.
        TBinaryFormatterWithSize g(fluxDe(stocke(8)), true);
        g.ModeStrict = strict;
        uint8_t bloc2[16];
        // Marks the block, so bytes the read must not touch can be recognised.
        std::fill(std::begin(bloc2), std::end(bloc2), 0xAA);
        if (strict) {
            EXPECT_THROW(g.LireBuffer(bloc2, 16), EReadError);
        } else {
            EXPECT_EQ(8, g.LireBuffer(bloc2, 16));
        }
        EXPECT_EQ(8, bloc2[7]);
        EXPECT_EQ(0xAA, bloc2[8]);
        // Four bytes of size plus the 8 stored: the read stops there although 16 were asked, and
        // does not swallow the 0xEE that follows.
        EXPECT_EQ(12, g.GetPosition());
    }
    // Equal sizes read normally, also in strict mode.
    TBinaryFormatterWithSize h(fluxDe(stocke(4)), true);
    h.ModeStrict = true;
    uint8_t bloc3[4];
    EXPECT_EQ(4, h.LireBuffer(bloc3, 4));
    EXPECT_EQ(4, bloc3[3]);
}

TEST(Formatter, SizedAndPlainBuffersDifferOnTheStream)
{
    const uint8_t donnees[3] = {7, 8, 9};
    TBinaryFormatter simple;
    TBinaryFormatterWithSize avecTaille;
    EXPECT_EQ(3, simple.EcrireBuffer(donnees, 3));
    // The result counts the data alone: 3 here too, although seven bytes reach the stream.
    EXPECT_EQ(3, avecTaille.EcrireBuffer(donnees, 3));
    EXPECT_EQ((Octets{7, 8, 9}), octetsDe(simple));
    EXPECT_EQ((Octets{3, 0, 0, 0, 7, 8, 9}), octetsDe(avecTaille));
    // EcrireBrut never has a size.
    TBinaryFormatterWithSize brut;
    // Raw bytes carry nothing that tells their length, so a reader has to know it beforehand.
    brut.EcrireBrut(donnees, 3);
    EXPECT_EQ((Octets{7, 8, 9}), octetsDe(brut));
    EXPECT_EQ(4, avecTaille.TailleEnTete());
    EXPECT_EQ(0, simple.TailleEnTete());
}

TEST(Formatter, StreamsAreCopiedWholeOrSized)
{
    MemoryStream source;
    source.Write("abc", 3);
    source.SetPosition(2); // the copy starts at 0 whatever the position

    TBinaryFormatter f;
    f.EcrireInteger(1);
    EXPECT_EQ(3, f.EcrireStream(source));
    EXPECT_EQ((Octets{1, 0, 0, 0, 'a', 'b', 'c'}), octetsDe(f));
    // LireStream copies the formatter's whole stream from its first byte.
    f.SetPosition(5);
    MemoryStream dest;
    // Four bytes of Integer plus "abc". A plain formatter stores no size, so it cannot tell where
    // the copied stream began.
    EXPECT_EQ(7, f.LireStream(dest));
    EXPECT_EQ(7, dest.Size());
    EXPECT_EQ(7, f.GetPosition());

    TBinaryFormatterWithSize g;
    // The first copy has already used source, yet the whole content is written again.
    EXPECT_EQ(3, g.EcrireStream(source));
    EXPECT_EQ((Octets{3, 0, 0, 0, 'a', 'b', 'c'}), octetsDe(g));
    g.SetPosition(0);
    MemoryStream dest2;
    // With a stored size, only the stream's own three bytes come back, unlike the seven above.
    EXPECT_EQ(3, g.LireStream(dest2));
    EXPECT_EQ((Octets{'a', 'b', 'c'}), dest2.Bytes());
}

TEST(Formatter, OwnsItsStreamOnlyWhenAsked)
{
    // A caller's stream stays alive (checked by the sanitizer build).
    MemoryStream flux;
    {
        TBinaryFormatter f(&flux, false);
        f.EcrireInteger(5);
    }
    EXPECT_EQ(4, flux.Size());
    TBinaryFormatter g(nullptr, false); // its own memory stream, freed with it
    g.EcrireInteger(5);
    EXPECT_NE(nullptr, g.GetMemoire());
    // The low byte of the Integer comes first, so the 5 is at index 0.
    EXPECT_EQ(5, g.GetMemoire()[0]);
}

TEST(Formatter, FileFormatterCreatesAMissingFile)
{
    qztest::TempDir dir;
    const std::string nom = (dir.path() / "donnees.bin").string();
    {
        TBinaryFormatter f(nom, fmOpenReadWrite | fmShareDenyWrite);
        EXPECT_TRUE(std::filesystem::exists(nom));
        // A file's bytes are not held in memory, so there is no pointer to give.
        EXPECT_EQ(nullptr, f.GetMemoire());
        f.EcrireChaine("abc");
    }
    // Four bytes of length plus "abc". The formatter above is already destroyed, so its file is
    // closed before it is measured and reopened.
    EXPECT_EQ(7u, std::filesystem::file_size(nom));
    TBinaryFormatter g(nom, fmOpenRead);
    std::string s;
    g.LireChaine(s);
    EXPECT_EQ("abc", s);
    EXPECT_THROW(TBinaryFormatter((dir.path() / "absent" / "x.bin").string(), fmOpenRead), EStreamError);
}

// Malformed strings and streams: nothing beyond the bytes left is allocated.
TEST(Formatter, MalformedLengthsNeverAllocateTheAnnouncedSize)
{
    // Length 0x7FFFFFFF with 3 bytes behind it.
    const Octets enorme = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'};
    {
        TBinaryFormatter f(fluxDe(enorme), true);
        std::string s;
        // The length is cut down to the three bytes left; they are kept, and the flag reports that
        // the string is incomplete.
        EXPECT_EQ(3, f.LireChaine(s));
        EXPECT_EQ("abc", s);
        EXPECT_TRUE(f.GetLectureIncomplete());
    }
    {
        TBinaryFormatter f(fluxDe(enorme), true);
        std::u16string s;
        // Three bytes hold one whole 16-bit character and half of another. The result counts all
        // three, but the string gets only the whole one.
        EXPECT_EQ(3, f.LireChaineWide(s));
        EXPECT_EQ(1u, s.size());
        EXPECT_TRUE(f.GetLectureIncomplete());
    }
    for (int avecTaille = 0; avecTaille < 2; ++avecTaille) {
        std::unique_ptr<TCustomFormatter> f;
        if (avecTaille)
            f = std::make_unique<TBinaryFormatterWithSize>(fluxDe(enorme), true);
        else
            f = std::make_unique<TBinaryFormatter>(fluxDe(enorme), true);
        f->ModeStrict = true;
        std::string s;
        EXPECT_THROW(f->LireChaine(s), EReadError);
    }
    // A sized stream announcing more than is there, or a negative size,
    // raises in every mode.
    for (const Octets& o : {Octets{0xFF, 0xFF, 0xFF, 0x7F, 1}, Octets{0xFE, 0xFF, 0xFF, 0xFF, 1}}) {
        TBinaryFormatterWithSize f(fluxDe(o), true);
        MemoryStream dest;
        EXPECT_THROW(f.LireStream(dest), EReadError);
        // The size is refused before anything is copied, so the destination stays empty.
        EXPECT_EQ(0, dest.Size());
    }
    // A truncated length gives -1 and leaves the string alone.
    TBinaryFormatter f(fluxDe({5, 0}), true);
    std::string s = "avant";
    // -1 keeps a missing length apart from 0, which an empty string gives.
    EXPECT_EQ(-1, f.LireChaine(s));
    EXPECT_EQ("avant", s);
    // A negative length in the sized formatter empties the string and reads nothing.
    TBinaryFormatterWithSize g(fluxDe({0xFE, 0xFF, 0xFF, 0xFF, 'x'}), true);
    EXPECT_EQ(0, g.LireChaine(s));
    EXPECT_EQ("", s);
    EXPECT_TRUE(g.GetLectureIncomplete());
    // Only the length was consumed; the "x" behind it is still there to read.
    EXPECT_EQ(4, g.GetPosition());
}

} // namespace

// ---------------------------------------------------------------------------
// Object framing

#include "runtime/GestionnaireNomsDeClasse.h"

namespace {

// A small serialisable class whose suivant member makes chains, used to test nested objects.
// Serialiser and Deserialiser must handle the fields in the same order, since the stream holds no
// field names.
class TPoint : public TCustomSerializable {
    QZ_CLASSE(TPoint)
    TPoint(int32_t x, std::string nom) : x(x), nom(std::move(nom)) {}
    // Makes the blank object that the reader then fills; a field the stream does not supply keeps
    // its default.
    explicit TPoint(TVierge v) : TCustomSerializable(v) {}
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        TCustomSerializable::Serialiser(f, fmt);
        f.EcrireInteger(x);
        f.EcrireChaine(nom);
        // A null suivant is written as "NIL", which is what ends the chain when it is read back.
        f.EcrireObjet(suivant.get(), fmt);
    }
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        TCustomSerializable::Deserialiser(f, fmt);
        // Outside strict mode a short read does not throw, so the count is checked here. Refusing
        // a negative x lets a test make a read fail at a chosen object.
        if (f.LireInteger(x) < 4 || x < 0)
            throw EReadError("x");
        f.LireChaine(nom);
        // Reads the next object recursively, one level deeper for each link. If it throws, what
        // was already read is still owned and gets freed.
        suivant = LireObjetDe<TPoint>(f);
    }
    // Records that the reader ran this step.
    void AfterConstruction() override { fini = true; }
    int32_t x = 0;
    std::string nom;
    std::unique_ptr<TPoint> suivant;
    bool fini = false;
    // Neither written nor read, so after a read it shows what a blank object starts with.
    int32_t jamaisLu = 0;
};
QZ_DEFINIR_CLASSE(TPoint, TCustomSerializable)

// A format that writes only x.
class TFormatX : public TCustomFormatSerialisation {
    QZ_CLASSE(TFormatX)
    TFormatX() = default;
    explicit TFormatX(TVierge v) : TCustomFormatSerialisation(v) {}
    // The cast is unchecked: this format may be used with a TPoint only.
    void Serialiser(TObject* o, IFormatter& f) const override { f.EcrireInteger(static_cast<TPoint*>(o)->x); }
    void Deserialiser(TObject* o, IFormatter& f) const override { f.LireInteger(static_cast<TPoint*>(o)->x); }
    TObject* CreerObjet(const TClasse* c, IFormatter& f) const override
    {
        // Creates the blank object, fills it, then finishes it, in that order. Until release()
        // hands it to the caller, the unique_ptr frees it if reading throws.
        std::unique_ptr<TObject> o(c->CreerVierge());
        Deserialiser(o.get(), f);
        o->AfterConstruction();
        return o.release();
    }
};
QZ_DEFINIR_CLASSE(TFormatX, TCustomFormatSerialisation)

class TNonSerialisable : public TObjetInterfacable {
    // Is a registered class but not a TCustomSerializable, to show that a known name alone does
    // not make an object readable or writable.
    QZ_CLASSE(TNonSerialisable)
    TNonSerialisable() = default;
    explicit TNonSerialisable(TVierge v) : TObjetInterfacable(v) {}
};
QZ_DEFINIR_CLASSE(TNonSerialisable, TObjetInterfacable)

struct Objets : ::testing::Test {
    void SetUp() override
    {
        // Reading finds classes by name, so they must be registered before a test reads them.
        InitialiserSerialisation();
        EnregistrerClasseSerializable(TPoint::Classe());
        EnregistrerClasseSerializable(TFormatX::Classe());
        EnregistrerClasseSerializable(TNonSerialisable::Classe());
    }
};

// Builds a string as the formatter writes it: "TPoint" gives 6, 0, 0, 0 and its six letters. Only
// the low byte of the length is filled in, so the text must stay under 256 bytes.
Octets chaine(const std::string& s)
{
    Octets o = {static_cast<uint8_t>(s.size()), 0, 0, 0};
    o.insert(o.end(), s.begin(), s.end());
    return o;
}

// Takes the left side by value, so frames can be chained together without changing their parts.
Octets operator+(Octets a, const Octets& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Objets, NilAndFramedObjectBytes)
{
    TBinaryFormatter f;
    f.EcrireObjet(nullptr);
    EXPECT_EQ((Octets{3, 0, 0, 0, 'N', 'I', 'L'}), octetsDe(f));

    TBinaryFormatter g;
    TPoint p(7, "a");
    p.EcrireDans(g, nullptr);
    // The first "NIL" means that no format class was used; the last one is the null suivant.
    EXPECT_EQ((chaine("TPoint") + chaine("NIL") + Octets{7, 0, 0, 0} + chaine("a") + chaine("NIL")), octetsDe(g));

    // With a format class: its name in place of "NIL", then what it writes.
    TBinaryFormatter h;
    TFormatX format;
    h.EcrireObjet(&p, &format);
    EXPECT_EQ((chaine("TPoint") + chaine("TFormatX") + Octets{7, 0, 0, 0}), octetsDe(h));
    h.SetPosition(0);
    // The caller passes no format: the reader finds TFormatX by the name in the frame and lets it
    // create the object.
    auto lu = LireObjetDe<TPoint>(h);
    ASSERT_TRUE(lu);
    EXPECT_EQ(7, lu->x);
    EXPECT_TRUE(lu->fini);

    // An object that is not serialisable writes nothing.
    TBinaryFormatter vide;
    TNonSerialisable n;
    vide.EcrireObjet(&n);
    EXPECT_EQ(0, vide.GetTaille());
}

TEST_F(Objets, ObjectsRoundTripBlankAndFinished)
{
    TPoint p(1, "un");
    p.suivant = std::make_unique<TPoint>(2, "deux");
    p.jamaisLu = 99;
    TBinaryFormatterWithSize f;
    f.EcrireObjet(&p);
    // A null right after the object; it reads back as null only if the first read stopped exactly
    // at its own end.
    f.EcrireObjet(nullptr);
    f.SetPosition(0);
    auto lu = LireObjetDe<TPoint>(f);
    ASSERT_TRUE(lu);
    EXPECT_EQ(1, lu->x);
    EXPECT_EQ("un", lu->nom);
    // The original holds 99, so a 0 here shows that the value came from the blank object.
    EXPECT_EQ(0, lu->jamaisLu); // not read: zero
    EXPECT_TRUE(lu->fini);
    ASSERT_TRUE(lu->suivant);
    EXPECT_EQ("deux", lu->suivant->nom);
    EXPECT_EQ(nullptr, f.LireObjet());
}

TEST_F(Objets, ClassNamesAreCaseSensitiveAndMustBeRegistered)
{
    // Each frame breaks one rule: wrong case, unknown class, unknown format, a class that is not a
    // format, a registered class that cannot be serialised, and "nil" in lower case, which is
    // taken for a class name and not for the null marker.
    for (const Octets& o : {chaine("tpoint") + chaine("NIL"), chaine("TInexistant") + chaine("NIL"),
                            chaine("TPoint") + chaine("TInexistant"), chaine("TPoint") + chaine("TPoint"),
                            chaine("TNonSerialisable") + chaine("NIL"), chaine("nil")}) {
        TBinaryFormatter f(fluxDe(o), true);
        // The delete is there for the case where an object comes back after all, so a failing test
        // does not leak it.
        EXPECT_THROW(delete f.LireObjet(), EReadError);
    }
}

TEST_F(Objets, WrongClassOrFailedReadLeavesNothingBehind)
{
    // A TPoint where a TFormatX... is expected: freed, EInvalidCast.
    TBinaryFormatter f;
    TPoint p(1, "x");
    f.EcrireObjet(&p);
    f.SetPosition(0);
    EXPECT_THROW(LireObjetDe<TFormatX>(f), EInvalidCast);

    // The nested object fails to read (negative x): both objects are freed
    // (the sanitizer build checks for leaks).
    const Octets o = chaine("TPoint") + chaine("NIL") + Octets{1, 0, 0, 0} + chaine("a") + chaine("TPoint") +
                     chaine("NIL") + Octets{0xFF, 0xFF, 0xFF, 0xFF};
    // The outer object has a valid x of 1; the inner one has -1, so the failure comes when the
    // outer object is already partly filled.
    TBinaryFormatter g(fluxDe(o), true);
    EXPECT_THROW(LireObjetDe<TPoint>(g), EReadError);

    // A truncated class name.
    TBinaryFormatter h(fluxDe({6, 0, 0, 0, 'T', 'P'}), true);
    // The length says 6 but only "TP" follows, and half a class name must not be looked up.
    EXPECT_THROW(delete h.LireObjet(), EReadError);
}

TEST_F(Objets, DeepNestingIsRefused)
{
    Octets o;
    // Each turn adds a TPoint without its suivant, so the next one is read as nested inside it.
    // The chain goes five levels past the limit, which keeps a stream from driving the recursion
    // ever deeper.
    for (int i = 0; i < ProfondeurMaximaleObjets + 5; ++i)
        o = o + chaine("TPoint") + chaine("NIL") + Octets{1, 0, 0, 0} + chaine("");
    TBinaryFormatter f(fluxDe(o), true);
    EXPECT_THROW(LireObjetDe<TPoint>(f), EReadError);
}

// Left out of the fixture's registrations, so its name is still unknown when the test that uses it
// begins.
class TJamaisEnregistre : public TCustomSerializable {
    QZ_CLASSE(TJamaisEnregistre)
    TJamaisEnregistre() = default;
    explicit TJamaisEnregistre(TVierge v) : TCustomSerializable(v) {}
};
QZ_DEFINIR_CLASSE(TJamaisEnregistre, TCustomSerializable)

TEST_F(Objets, WritingRegistersTheClass)
{
    // Has to come before the write, which is what adds the name.
    EXPECT_EQ(nullptr, TGestionnaireNomsDeClasse::ClasseDuNom("TJamaisEnregistre"));
    TBinaryFormatter f;
    TJamaisEnregistre o;
    f.EcrireObjet(&o);
    EXPECT_EQ(TJamaisEnregistre::Classe(), TGestionnaireNomsDeClasse::ClasseDuNom("TJamaisEnregistre"));
    f.SetPosition(0);
    EXPECT_TRUE(LireObjetDe<TJamaisEnregistre>(f));
}

// A sized stream read in place gives the bytes a copy would get, and leaves
// the formatter where the copy leaves it; what the copy refuses, it refuses.
TEST(FormatterStreamEnPlace, WhatACopyWouldReadWithoutTheCopy)
{
    // Three sized streams of 3, 0 and 2 bytes, then a lone 9 that shows where each reader ended
    // up.
    const Octets deuxFlux = {3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 2, 0, 0, 0, 'x', 'y', 9};
    TBinaryFormatterWithSize copie(fluxDe(deuxFlux), true);
    TBinaryFormatterWithSize enPlace(fluxDe(deuxFlux), true);
    for (int i = 0; i < 3; ++i) {
        MemoryStream dest;
        const int32_t lus = copie.LireStream(dest);
        std::span<const uint8_t> vue;
        // The empty stream in the middle must also give true, with an empty view: false means that
        // the caller has to copy, not that there is nothing to read.
        ASSERT_TRUE(enPlace.LireStreamEnPlace(vue)) << i;
        EXPECT_EQ(static_cast<std::size_t>(lus), vue.size()) << i;
        EXPECT_EQ(dest.Bytes(), Octets(vue.begin(), vue.end())) << i;
    }
    uint8_t apresCopie = 0, apresVue = 0;
    EXPECT_EQ(1, copie.LireByte(apresCopie));
    EXPECT_EQ(1, enPlace.LireByte(apresVue));
    EXPECT_EQ(9, apresVue);
    EXPECT_EQ(apresCopie, apresVue);

    // The same two bad sizes that LireStream refuses. They must throw and not return false, which
    // would send the caller on to the copy.
    for (const Octets& o : {Octets{0xFF, 0xFF, 0xFF, 0x7F, 1}, Octets{0xFE, 0xFF, 0xFF, 0xFF, 1}}) {
        TBinaryFormatterWithSize f(fluxDe(o), true);
        std::span<const uint8_t> vue;
        EXPECT_THROW(f.LireStreamEnPlace(vue), EReadError);
    }
    // No size to read, or bytes not held in memory: nothing read, the copy
    // is the caller's road.
    TBinaryFormatterWithSize court(fluxDe({3, 0}), true);
    std::span<const uint8_t> vue;
    // Only two of the four size bytes are there, so no view can be given.
    EXPECT_FALSE(court.LireStreamEnPlace(vue));
    // A stream of another kind (here one that hands its bytes out through
    // Read only).
    struct FluxSequentiel : Stream {
        // Does the real work, but it is hidden behind another type, so the formatter cannot reach
        // its bytes directly.
        ByteViewStream dessous;
        FluxSequentiel(const uint8_t* p, int64_t n) : dessous(p, n) {}
        int64_t Read(void* b, int64_t n) override { return dessous.Read(b, n); }
        int64_t Write(const void*, int64_t) override { return 0; }
        int64_t Seek(int64_t o, SeekOrigin d) override { return dessous.Seek(o, d); }
        int64_t Size() override { return dessous.Size(); }
        void SetSize(int64_t) override {}
    };
    const uint8_t octets[] = {1, 0, 0, 0, 'z'};
    TBinaryFormatterWithSize ailleurs(new FluxSequentiel(octets, sizeof octets), true);
    EXPECT_FALSE(ailleurs.LireStreamEnPlace(vue));
    MemoryStream dest;
    // The refused attempt did not consume the size, so the ordinary copy can still start from it.
    EXPECT_EQ(1, ailleurs.LireStream(dest));
}

// The received base reaches the files' reader as a view of its bytes: the
// files are shown where they lie in it, not copied.
TEST(FormatterStreamEnPlace, OverAViewOfBytesToo)
{
    const uint8_t octets[] = {2, 0, 0, 0, 'a', 'b', 7};
    // The stream shows octets without copying them, so the array must outlive both the formatter
    // and the view.
    TBinaryFormatterWithSize f(new ByteViewStream(octets, sizeof octets), true);
    std::span<const uint8_t> vue;
    ASSERT_TRUE(f.LireStreamEnPlace(vue));
    // The view starts at the address just past the four size bytes, which a copy could not do.
    EXPECT_EQ(vue.data(), octets + 4);
    EXPECT_EQ(vue.size(), 2u);
    uint8_t suite = 0;
    EXPECT_EQ(1, f.LireByte(suite));
    // The position moved past the size and the two bytes shown, so reading goes on at index 6.
    EXPECT_EQ(7, suite);
}

} // namespace
