// Copying a stream into a memory stream: the bytes, the size and the
// position come out as writing them one block at a time gave.
#include "runtime/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

std::vector<uint8_t> octetsStreamCopie(std::size_t n)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t(1));
    return v;
}

std::vector<uint8_t> contenuStreamCopie(MemoryStream& m)
{
    return m.Size() == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(m.Memory(), m.Memory() + m.Size());
}

} // namespace

TEST(StreamCopyFrom, IntoMemoryAsBlockWritesGave)
{
    const std::vector<uint8_t> source = octetsStreamCopie(200000); // several 64 kB blocks
    struct Cas {
        const char* nom;
        std::vector<uint8_t> avant;  // the destination's bytes before
        int64_t position;            // its position before
        int64_t depart;              // the source's position
        int64_t nombre;              // 0: the whole source from its start
    };
    const std::vector<Cas> cas = {
        {"whole source into an empty stream", {}, 0, 0, 0},
        {"whole source, from its start whatever its position", {}, 0, 5000, 0},
        {"a part, from the source's position", {}, 0, 1000, 70000},
        {"more than the source holds: short", {}, 0, 150000, 90000},
        {"over the middle of longer bytes", std::vector<uint8_t>(300000, 7), 100, 0, 70000},
        {"past the end: a gap of zeros", {9, 9, 9}, 10, 0, 5},
        {"nothing left in the source", {1, 2}, 1, 200000, 10},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // What a write per block gives.
        std::vector<uint8_t> attendu = c.avant;
        const int64_t debut = c.nombre == 0 ? 0 : c.depart;
        const int64_t voulu = c.nombre == 0 ? int64_t(source.size()) : c.nombre;
        const int64_t copie = std::max<int64_t>(0, std::min<int64_t>(voulu, int64_t(source.size()) - debut));
        if (copie > 0) {
            if (c.position + copie > int64_t(attendu.size()))
                attendu.resize(static_cast<std::size_t>(c.position + copie), 0);
            std::copy(source.begin() + debut, source.begin() + debut + copie, attendu.begin() + c.position);
        }

        ByteViewStream s(source.data(), int64_t(source.size()));
        s.SetPosition(c.depart);
        MemoryStream m;
        if (!c.avant.empty())
            m.Write(c.avant.data(), int64_t(c.avant.size()));
        m.SetPosition(c.position);
        EXPECT_EQ(copie, m.CopyFrom(s, c.nombre));
        EXPECT_EQ(attendu, contenuStreamCopie(m));
        EXPECT_EQ(c.position + copie, m.Position());
        EXPECT_EQ(debut + copie, s.Position());
    }
}
