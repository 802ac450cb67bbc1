/*
 * Checks the length-prefixed blocks of TOLStream, then the folder rule and the change events of
 * TFichier. A block is a four-byte length, low byte first, followed by its data; a reader asking
 * for another length gets false, but the stream still moves past the whole block so that the next
 * read stays in step. The tests write to a MemoryStream and rewind it before reading, since reads
 * go on from the current position.
 */
#include "ui/Fichier.h"
#include "ui/base/OLStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> octets(MemoryStream& m)
{
    std::vector<uint8_t> v(static_cast<size_t>(m.Size()));
    m.SetPosition(0);
    m.Read(v.data(), m.Size());
    return v;
}

} // namespace

TEST(OLStream, EcrireBlocEcritLaLongueurPuisLesDonnees)
{
    MemoryStream m;
    const char donnees[12] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
    ASSERT_TRUE(TOLStream::EcrireBloc(m, donnees, 12));
    const auto v = octets(m);
    // 4 bytes of length and 12 of data; the ASSERT protects the fixed offsets used below.
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 4), (std::vector<uint8_t>{0x0C, 0, 0, 0}));
    EXPECT_EQ(0, std::memcmp(v.data() + 4, donnees, 12));
}

TEST(OLStream, LireBlocDUneAutreLongueurConsommeLeBlocEntier)
{
    MemoryStream m;
    const char douze[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const char huit[8] = {21, 22, 23, 24, 25, 26, 27, 28};
    TOLStream::EcrireBloc(m, douze, 12);
    TOLStream::EcrireBloc(m, huit, 8);
    TOLStream::EcrireBloc(m, douze, 12);
    // The blocks start at bytes 0, 16 and 28, and the last one ends at 44.
    m.SetPosition(0);

    // 8 asked of a block of 12: 8 bytes filled, 4 skipped, false.
    char tampon8[8] = {};
    EXPECT_FALSE(TOLStream::LireBloc(m, tampon8, 8));
    EXPECT_EQ(0, std::memcmp(tampon8, douze, 8));
    // The next block is read in its place.
    char suivant[8] = {};
    EXPECT_TRUE(TOLStream::LireBloc(m, suivant, 8));
    EXPECT_EQ(0, std::memcmp(suivant, huit, 8));
    // 16 asked of a block of 12: 12 filled, the rest untouched, false.
    char tampon16[16];
    // A value absent from the data, so that a write past the 12 bytes would show.
    std::memset(tampon16, 0x7F, sizeof tampon16);
    EXPECT_FALSE(TOLStream::LireBloc(m, tampon16, 16));
    EXPECT_EQ(0, std::memcmp(tampon16, douze, 12));
    EXPECT_EQ(0x7F, tampon16[12]);
    EXPECT_EQ(m.Position(), m.Size());
}

TEST(OLStream, FluxTronqueOuLongueurNegative)
{
    struct Cas {
        std::vector<uint8_t> flux;
        const char* quoi;
    };
    // Two of the four length bytes; a length of 4 with 2 bytes behind it; and 0xFFFFFFFF, which is
    // -1 as a signed 32-bit number.
    const std::vector<Cas> cas = {
        {{0x04, 0x00}, "fin dans la longueur"},
        {{0x04, 0x00, 0x00, 0x00, 1, 2}, "fin dans les donnees"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, "longueur negative"},
    };
    for (const auto& c : cas) {
        MemoryStream m;
        m.Write(c.flux.data(), static_cast<int64_t>(c.flux.size()));
        m.SetPosition(0);
        char tampon[4] = {};
        EXPECT_FALSE(TOLStream::LireBloc(m, tampon, 4)) << c.quoi;
    }
}

TEST(Fichier, NormaliserRepertoire)
{
    EXPECT_EQ(NormaliserRepertoire(""), "");
    // A drive root keeps its backslash: on Windows, C: alone means the current folder of that
    // drive.
    EXPECT_EQ(NormaliserRepertoire("C:\\"), "C:\\");
    EXPECT_EQ(NormaliserRepertoire("C:\\Donnees\\"), "C:\\Donnees");
    EXPECT_EQ(NormaliserRepertoire("/srv/donnees"), "/srv/donnees");
}

TEST(Fichier, EvenementsSurChangementSeulement)
{
    TFichier f;
    std::string journal;
    f.OnNomFichier = [&](TFichier&) { journal += "N"; };
    f.OnCharge = [&](TFichier&) { journal += "C"; };
    f.OnModifie = [&](TFichier&) { journal += "M"; };
    f.SurChangementActif = [&](TFichier&, bool a) { journal += a ? "A" : "a"; };

    f.SetRepertoire("C:\\Donnees\\");
    EXPECT_EQ(f.Repertoire(), "C:\\Donnees");
    f.SetRepertoire("C:\\Donnees");   // same folder: nothing
    f.SetNomFichier("base.qz");
    f.SetNomFichier("base.qz");
    f.SetActive(true);
    f.SetActive(true);
    // One N for the folder, one for the file name and one A for the activation; the repeated
    // values add nothing.
    EXPECT_EQ(journal, "NNA");

    journal.clear();
    f.SetCharge(true);
    f.SetModifie(true);
    f.SetCharge(false);   // loaded and modified: OnCharge, then OnModifie
    EXPECT_EQ(journal, "CMCM");
    // Unloading also clears the modified flag, hence the second M.
    EXPECT_FALSE(f.Modifie());
}
