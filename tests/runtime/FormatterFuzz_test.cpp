// Seeded random mutations of valid formatter streams, read back in every
// mode: a damaged stream must give either values or an exception of the
// program's own, never a crash, a leak or an out-of-bounds access (the
// sanitizer build checks the last three).
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/Serialisation.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// An object holding one value of every kind and a list of children.
class TEchantillon : public TCustomSerializable {
    // Owns its children through plain pointers. Serialiser and Deserialiser must name the same
    // fields in the same order, since the values are read back purely in sequence; a field added
    // to one has to be added to the other at the same place.
    QZ_CLASSE(TEchantillon)
    TEchantillon() = default;
    explicit TEchantillon(TVierge v) : TCustomSerializable(v) {}
    ~TEchantillon() override
    {
        // Also frees the children of an object whose reading stopped half-way, because each child
        // is put in the list as soon as it has been read.
        for (auto* e : enfants)
            delete e;
    }
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        f.EcrireBooleen(b);
        f.EcrireShortInt(i8);
        f.EcrireSmallInt(i16);
        f.EcrireInt64(i64);
        f.EcrireDouble(d);
        f.EcrireExtended(e);
        f.EcrireChaine(s);
        f.EcrireChaineWide(w);
        f.EcrireBuffer(bloc, sizeof bloc);
        // The count goes before the children, so that the reader knows how many to expect.
        f.EcrireInteger(static_cast<int32_t>(enfants.size()));
        for (auto* e : enfants)
            f.EcrireObjet(e, fmt);
    }
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        f.LireBooleen(b);
        f.LireShortInt(i8);
        f.LireSmallInt(i16);
        f.LireInt64(i64);
        f.LireDouble(d);
        f.LireExtended(e);
        f.LireChaine(s);
        f.LireChaineWide(w);
        f.LireBuffer(bloc, sizeof bloc);
        int32_t n = 0;
        f.LireInteger(n);
        // The count comes from a stream that may be damaged, so it is checked before it drives the
        // loop; a huge value would otherwise ask for that many children.
        VerifierNombreLu(f, n, 7);
        for (int32_t k = 0; k < n; ++k)
            enfants.push_back(LireObjetDe<TEchantillon>(f).release());
    }
    bool b = false;
    int8_t i8 = 0;
    int16_t i16 = 0;
    int64_t i64 = 0;
    double d = 0, e = 0;
    std::string s;
    std::u16string w;
    // The size is fixed on both sides and is not taken from the stream by this class.
    uint8_t bloc[6] = {};
    std::vector<TEchantillon*> enfants;
};
QZ_DEFINIR_CLASSE(TEchantillon, TCustomSerializable)

TEchantillon* echantillon(std::mt19937& rng, int profondeur)
{
    // Builds a random tree that the caller has to delete. Each object has 0 to 2 children and the
    // depth falls by one per level, so a depth of 3 gives at most 1 + 2 + 4 + 8 = 15 objects.
    auto* o = new TEchantillon;
    o->b = rng() & 1;
    o->i8 = static_cast<int8_t>(rng());
    o->i16 = static_cast<int16_t>(rng());
    // The shift takes the value beyond 32 bits, so that a reader that kept only the low half would
    // be noticed.
    o->i64 = static_cast<int64_t>(rng()) << 20;
    o->d = static_cast<double>(rng()) / 7.0;
    o->e = -o->d;
    o->s.assign(rng() % 12, static_cast<char>('a' + rng() % 26));
    o->w.assign(rng() % 5, static_cast<char16_t>(0x20AC));
    const int n = profondeur > 0 ? static_cast<int>(rng() % 3) : 0;
    for (int k = 0; k < n; ++k)
        o->enfants.push_back(echantillon(rng, profondeur - 1));
    return o;
}

// Works on its own copy, so the valid bytes stay intact, and applies 1 to 4 random changes in
// turn.
std::vector<uint8_t> muter(std::vector<uint8_t> o, std::mt19937& rng)
{
    const int nombre = 1 + static_cast<int>(rng() % 4);
    // The loop ends once a truncation or an erasure has left nothing: the modulo below would then
    // divide by zero.
    for (int k = 0; k < nombre && !o.empty(); ++k) {
        const size_t p = rng() % o.size();
        switch (rng() % 6) {
        case 0: o[p] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: o[p] = static_cast<uint8_t>(rng()); break;
        // p may be 0, so an empty stream is one of the possible results.
        case 2: o.resize(p); break;                                  // truncation
        case 3: o.insert(o.begin() + static_cast<std::ptrdiff_t>(p), static_cast<uint8_t>(rng())); break;
        case 4: o.erase(o.begin() + static_cast<std::ptrdiff_t>(p)); break;
        default: { // a length or count turned extreme
            // Read as signed 32-bit numbers, the first three are the largest value, the smallest
            // and -1.
            static const uint32_t extremes[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000000, 1000};
            const uint32_t v = extremes[rng() % 5];
            // Low byte first, as 0x80000000 becomes 00 00 00 80, and cut short at the end of the
            // stream.
            for (size_t i = 0; i < 4 && p + i < o.size(); ++i)
                o[p + i] = static_cast<uint8_t>(v >> (8 * i));
        }
        }
    }
    return o;
}

TEST(FormatterFuzz, DamagedStreamsRaiseOrReadButNeverCorrupt)
{
    // The reader finds the class of an object by its registered name, so this must come before any
    // reading.
    TGestionnaireNomsDeClasse::EnregistrerClasse(TEchantillon::Classe());
    // A fixed seed replays the same mutations on each run, which lets a failure be reproduced.
    std::mt19937 rng(20261212);
    int lus = 0, refuses = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        // Alternates between the two formats. The reader below has to be of the same kind as the
        // writer, otherwise the undamaged part would not be readable either.
        const bool avecTaille = iteration & 1;
        std::unique_ptr<TEchantillon> source(echantillon(rng, 3));
        std::unique_ptr<TCustomFormatter> ecrivain;
        if (avecTaille)
            ecrivain = std::make_unique<TBinaryFormatterWithSize>();
        else
            ecrivain = std::make_unique<TBinaryFormatter>();
        ecrivain->EcrireObjet(source.get());
        const auto& valide = static_cast<MemoryStream&>(ecrivain->GetStream()).Bytes();
        const auto abime = muter(valide, rng);
        // The same damaged bytes go through both modes, which makes 2 x 4000 = 8000 readings in
        // all.
        for (bool strict : {false, true}) {
            auto* flux = new MemoryStream;
            flux->Write(abime.data(), static_cast<int64_t>(abime.size()));
            // Writing leaves the position at the end, so the stream is rewound before it is read.
            flux->SetPosition(0);
            std::unique_ptr<TCustomFormatter> lecteur;
            // The true hands the stream over to the formatter, so nothing here deletes it.
            if (avecTaille)
                lecteur = std::make_unique<TBinaryFormatterWithSize>(flux, true);
            else
                lecteur = std::make_unique<TBinaryFormatter>(flux, true);
            lecteur->ModeStrict = strict;
            try {
                // The object read is freed at the end of this block, with all its children.
                auto objet = LireObjetDe<TEchantillon>(*lecteur);
                ++lus;
            } catch (const Exception&) {
                ++refuses;
            }
        }
    }
    // Both outcomes occur: the mutations are neither all harmless nor all fatal.
    EXPECT_GT(lus, 100);
    EXPECT_GT(refuses, 100);
}

} // namespace
