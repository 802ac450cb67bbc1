/*
 * Exercises the building and reading of protocol frames, from exact byte layouts to randomly
 * damaged streams. Small helpers build good or bad frames, and lireTrames queues them piece by
 * piece and reads until no further message comes out. A frame has a 6-byte head (marker, mode,
 * little-endian body length) followed by its body. A malformed frame costs everything queued
 * behind it, while a ciphered frame that cannot be read is dropped alone. The message size cap is
 * shared state, so the test that lowers it restores it.
 */
#include "messaging/Trames.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <vector>

namespace {

// Builds a well-formed frame whose payload repeats one byte. With code 0 and no payload it serves
// as a keep-alive. The check is an EXPECT because ASSERT cannot be used in a function that returns
// a value.
TOctets trame(std::uint32_t code, std::size_t taillePayload = 3, std::uint8_t octet = 0x61)
{
    TOctets p(taillePayload, octet);
    const TOctets m = ConstruireMessage(code, TypeInfosEchange{7, GP_Serveur}, p.data(), p.size());
    TOctets t;
    EXPECT_TRUE(ConstruireTrame(m.data(), m.size(), t));
    return t;
}

// Frames joined here reach the queue in a single read, which matters because an error discards the
// rest of that read.
TOctets concat(std::initializer_list<TOctets> l)
{
    TOctets r;
    for (const auto& x : l)
        r.insert(r.end(), x.begin(), x.end());
    return r;
}

// Writes the head by hand, so the announced length need not match the body that follows. With
// 0xA00001 and no body, the frame announces over ten megabytes but is 6 bytes long.
TOctets brute(std::uint8_t marqueur, std::uint8_t mode, std::uint32_t longueur, std::size_t corps)
{
    TOctets t{marqueur, mode, 0, 0, 0, 0};
    PoserU32(t.data() + 2, longueur);
    t.resize(6 + corps, 0);
    return t;
}

// Feeds the pieces one socket read at a time and reads every complete frame
// after each, as the transport does; collects the codes a dispatcher would
// see (code 0 is the keep-alive and dropped frames: never dispatched).
struct Lecture {
    std::vector<std::uint32_t> codes;
    std::vector<std::size_t> apresLecture;  // codes dispatched after each piece
    // Grows by at most one for each piece, since reading stops at the first error until more bytes
    // are added.
    int erreurs = 0;
    // Bytes still queued after the last piece, such as the start of an incomplete frame.
    std::size_t resteDansLaFile = 0;
};

Lecture lireTrames(const std::vector<TOctets>& morceaux, const TypeModeEchange& mode = {})
{
    Lecture r;
    // One queue serves all the pieces, so a frame cut between two reads is completed by the
    // second.
    TBufferDynamique file;
    for (const auto& m : morceaux) {
        file.Ajouter(m.data(), m.size());
        for (;;) {
            TypeMessageRecu msg;
            const auto e = LireTrame(file, mode, msg);
            if (e == TypeLectureTrame::Erreur)
                ++r.erreurs;
            // Both an incomplete frame and an error end this round; the next piece starts another.
            if (e != TypeLectureTrame::Message)
                break;
            if (msg.Code != 0)
                r.codes.push_back(msg.Code);
        }
        r.apresLecture.push_back(r.codes.size());
    }
    r.resteDansLaFile = file.TailleDisponible();
    return r;
}

} // namespace

TEST(Trames, LayoutOfAMessageAndItsFrame)
{
    const std::uint8_t p[] = {0xAA, 0xBB};
    const TOctets m = ConstruireMessage(0x70002, TypeInfosEchange{0x01020304, GP_Serveur}, p, 2);
    // After two lead bytes come the code 0x70002 as 02 00 07 00, the addressee number as 04 03 02
    // 01, its group in one byte, and the payload length 2 in four bytes. That head takes 15 bytes,
    // so the payload starts at offset 15.
    const TOctets attendu = {1, 0, 0x02, 0x00, 0x07, 0x00, 0x04, 0x03, 0x02, 0x01, 2, 2, 0, 0, 0, 0xAA, 0xBB};
    EXPECT_EQ(m, attendu);
    TOctets t;
    ASSERT_TRUE(ConstruireTrame(m.data(), m.size(), t));
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], 1);
    // The length counts the body only, not the 6 bytes of the head.
    EXPECT_EQ(LireU32(t.data() + 2), t.size() - 6);
    // The buffer has exactly the message's size, so a body that inflates to more would make
    // uncompress fail.
    TOctets inflated(m.size());
    uLongf n = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &n, t.data() + 6, t.size() - 6), Z_OK);
    EXPECT_EQ(inflated, m);
}

// The frames' compression state is kept from one frame to the next: each
// body must still be the bytes of a one-shot level-9 compression of its
// message alone, whatever frames (larger, smaller, failed to read) came
// before it on the same thread.
TEST(Trames, EachBodyIsTheOneShotCompressionOfItsMessageWhateverCameBefore)
{
    // The fixed seed gives the same messages on each run.
    std::mt19937 g(7);
    // Repeated text compresses strongly and random bytes hardly at all, so the compressor is
    // driven through very different states. The modulo 17 is the length of the text without its
    // final zero.
    auto message = [&g](std::size_t n, bool aleatoire) {
        TOctets p(n);
        for (std::size_t i = 0; i < n; ++i)
            p[i] = aleatoire ? static_cast<std::uint8_t>(g()) : static_cast<std::uint8_t>("cours 12 salle B "[i % 17]);
        return ConstruireMessage(0x70001, TypeInfosEchange{5, GP_Client}, p.data(), p.size());
    };
    // The order matters: small messages follow large ones and text follows random data, so
    // anything left over from the previous frame would change the next body.
    const std::vector<TOctets> messages = {
        message(0, false),      message(3, false),     message(300000, false), message(40, false),
        message(70000, true),   message(1, true),      message(5000, false),   message(200000, true),
        message(100, false),    message(2000, true),
    };
    // In the second round even the first, empty message has frames before it.
    for (int tour = 0; tour < 2; ++tour) {
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const TOctets& m = messages[i];
            // compressBound gives the worst-case size; compress2 then sets n to the real one, and
            // the buffer is cut to it.
            uLongf n = compressBound(static_cast<uLong>(m.size()));
            TOctets attendu(n);
            ASSERT_EQ(compress2(attendu.data(), &n, m.data(), static_cast<uLong>(m.size()), Z_BEST_COMPRESSION), Z_OK);
            attendu.resize(n);
            TOctets t;
            ASSERT_TRUE(ConstruireTrame(m.data(), m.size(), t));
            ASSERT_EQ(t.size(), 6 + attendu.size()) << "message " << i;
            EXPECT_TRUE(std::equal(attendu.begin(), attendu.end(), t.begin() + 6)) << "message " << i;
            // Read back, and a bad frame in between leaves the next ones whole.
            const Lecture r = lireTrames({t, brute(1, 1, 4, 4), t});
            EXPECT_EQ(r.codes.size(), 2u);
            EXPECT_EQ(r.erreurs, 1);
        }
    }
}

TEST(Trames, RequestAndOrderHeads)
{
    const std::uint8_t d[] = {9};
    const TypeInfosEchange dest{5, GP_Serveur};
    const TOctets r = ConstruireRequete(0x80020100, dest, 77, d, 1);
    // 20 is 2 lead bytes, 4 for the code, 5 for the addressee, 4 for the number 77, 4 for the
    // payload length and 1 of payload.
    ASSERT_EQ(r.size(), 20u);
    EXPECT_EQ(LireU32(r.data() + 2), 0x80020100u);
    EXPECT_EQ(LireInfosEchange(r.data() + 6), dest);
    EXPECT_EQ(LireU32(r.data() + 11), 77u);
    EXPECT_EQ(LireU32(r.data() + 15), 1u);
    EXPECT_EQ(r[19], 9);

    const std::string nom128(128, 'N');
    // The name field holds 128 bytes, so "XYZ" is cut off. The name's length is at offset 7, the
    // name fills 8 to 135, the payload length is at 136 and the payload starts at 140.
    const TOctets o = ConstruireOrdreReseau(dest, nom128 + "XYZ", d, 1);
    ASSERT_EQ(o.size(), 141u);
    EXPECT_EQ(o[7], 128);
    EXPECT_EQ(o[7 + 128], 'N');
    EXPECT_EQ(LireU32(o.data() + 136), 1u);
    const TOctets o2 = ConstruireOrdreReseau(dest, "TOrdre", nullptr, 0);
    ASSERT_EQ(o2.size(), 140u);
    EXPECT_EQ(o2[7], 6);
    // "TOrdre" fills offsets 8 to 13, so 14 is the first unused byte.
    EXPECT_EQ(o2[14], 0);  // unused name bytes are 0

    const TOctets rep = ConstruireReponseOrdreReseau("TOrdre", d, 1);
    // Here the payload length comes after 129 bytes, the size of the order's name field with its
    // length byte, without the 7 bytes that precede it in an order.
    ASSERT_EQ(rep.size(), 134u);
    EXPECT_EQ(LireU32(rep.data() + 129), 1u);
}

TEST(Trames, ReadingCases)
{
    const TOctets a = trame(0x10), b = trame(0x11), c = trame(0x12);
    // The third frame is cut after 4 bytes, inside its 6-byte head, so even its length is not yet
    // known.
    const TOctets deuxEtDemi = concat({a, b, TOctets(c.begin(), c.begin() + 4)});
    struct Cas {
        const char* nom;
        std::vector<TOctets> morceaux;
        std::vector<std::uint32_t> codes;
        // Running totals, one for each piece: {2, 3} means two codes after the first read and a
        // third after the second.
        std::vector<std::size_t> apresLecture;
        int erreurs;
    };
    std::vector<TOctets> unOctetParLecture;
    for (auto x : a)
        unOctetParLecture.push_back(TOctets{x});
    // Nothing may be dispatched before the very last byte, hence zeros everywhere but at the end.
    std::vector<std::size_t> attendusUnParUn(a.size(), 0);
    attendusUnParUn.back() = 1;

    // In the error cases a valid frame follows the bad one in the same piece, and the empty code
    // list shows that it is lost too. The last case puts another valid frame in a second piece,
    // which must be read normally.
    const std::vector<Cas> cas = {
        {"one frame split over two reads", {TOctets(a.begin(), a.begin() + 5), TOctets(a.begin() + 5, a.end())},
         {0x10}, {0, 1}, 0},
        {"one frame one byte at a time", unOctetParLecture, {0x10}, attendusUnParUn, 0},
        {"two and a half frames, then the rest", {deuxEtDemi, TOctets(c.begin() + 4, c.end())},
         {0x10, 0x11, 0x12}, {2, 3}, 0},
        {"keep-alive is not dispatched", {concat({trame(0, 0), a})}, {0x10}, {1}, 0},
        {"bad first byte empties the queue with a valid frame behind", {concat({TOctets{2}, a})}, {}, {0}, 1},
        {"mode above 2", {concat({brute(1, 3, 0, 0), a})}, {}, {0}, 1},
        {"length 0xA00001 empties the queue", {concat({brute(1, 1, 0xA00001, 0), a})}, {}, {0}, 1},
        {"negative length", {concat({brute(1, 1, 0x80000000u, 0), a})}, {}, {0}, 1},
        {"mode 1 with length 0 is a zlib error", {concat({brute(1, 1, 0, 0), a})}, {}, {0}, 1},
        {"zlib garbage", {concat({brute(1, 0, 4, 4), a})}, {}, {0}, 1},
        {"after a bad frame reading starts again", {concat({TOctets{9}, a}), b}, {0x11}, {0, 1}, 1},
    };
    for (const auto& k : cas) {
        const Lecture r = lireTrames(k.morceaux);
        EXPECT_EQ(r.codes, k.codes) << k.nom;
        EXPECT_EQ(r.apresLecture, k.apresLecture) << k.nom;
        EXPECT_EQ(r.erreurs, k.erreurs) << k.nom;
    }
}

TEST(Trames, LengthLimitIsInclusive)
{
    // A frame body of exactly 0xA00000 bytes passes the length check (it is
    // then a zlib error: the point is which message the reader gives).
    TBufferDynamique file;
    // The whole body is supplied: with fewer bytes the reader would wait for the rest and never
    // reach the decompression.
    const TOctets t = brute(1, 1, 0xA00000, 0xA00000);
    file.Ajouter(t.data(), t.size());
    TypeMessageRecu m;
    EXPECT_EQ(LireTrame(file, {}, m), TypeLectureTrame::Erreur);
    EXPECT_EQ(m.Erreur, "zlib");
    TBufferDynamique f2;
    // No body is needed here, because the length is refused from the head alone. The error text
    // tells this refusal from the zlib one above.
    const TOctets u = brute(1, 1, 0xA00001, 0);
    f2.Ajouter(u.data(), u.size());
    EXPECT_EQ(LireTrame(f2, {}, m), TypeLectureTrame::Erreur);
    EXPECT_EQ(m.Erreur, "Taille erron\xE9" "e !");
    EXPECT_EQ(f2.TailleDisponible(), 0u);
}

TEST(Trames, TruncatedAndOversizedMessages)
{
    // A message shorter than its head, and a payload length beyond the message.
    for (std::uint32_t declare : {0u, 100u}) {
        // The frame around each message is valid; only the message inside is wrong. Cutting to 10
        // bytes ends it within the 15-byte head, and writing 100 at offset 11 announces a payload
        // that is not there.
        TOctets m = ConstruireMessage(0x10, {}, nullptr, 0);
        if (declare == 0)
            m.resize(10);
        else
            PoserU32(m.data() + 11, declare);
        TOctets t;
        ASSERT_TRUE(ConstruireTrame(m.data(), m.size(), t));
        const Lecture r = lireTrames({concat({t, trame(0x11)})});
        // The valid frame 0x11 behind it is discarded with the bad one.
        EXPECT_TRUE(r.codes.empty());
        EXPECT_EQ(r.erreurs, 1);
    }
    // A message that inflates beyond the cap is a bad frame, whatever its body size.
    const std::size_t ancien = TailleMaxMessage();
    DefinirTailleMaxMessage(4096);
    // 10000 zero bytes compress to a small body, so the frame length passes and only the inflated
    // size exceeds 4096.
    const Lecture r = lireTrames({trame(0x10, 10000, 0)});
    EXPECT_EQ(r.erreurs, 1);
    DefinirTailleMaxMessage(ancien);
    // The same frame is accepted once the former cap is back, so the cap alone made it fail.
    EXPECT_EQ(lireTrames({trame(0x10, 10000, 0)}).codes.size(), 1u);
}

TEST(Trames, CipheredFramesFollowTheReceiveMode)
{
    const TypeModeEchange chiffre{2, "session-0123456789"};
    const TOctets c = AppliquerModeEnvoi(trame(0x20), chiffre);
    ASSERT_EQ(c[1], 2);
    // Ciphering replaces the body, and the length in the head must describe the new one.
    EXPECT_EQ(LireU32(c.data() + 2), c.size() - 6);
    const TOctets p = trame(0x21);

    // Plain connection: the ciphered frame is skipped, the next one read.
    EXPECT_EQ(lireTrames({concat({c, p})}).codes, (std::vector<std::uint32_t>{0x21}));
    // Ciphered connection: both, plain frames are always accepted.
    EXPECT_EQ(lireTrames({concat({c, p})}, chiffre).codes, (std::vector<std::uint32_t>{0x20, 0x21}));
    // Wrong key: digest fails, dropped, reading goes on.
    const Lecture r = lireTrames({concat({c, p})}, TypeModeEchange{2, "autre"});
    EXPECT_EQ(r.codes, (std::vector<std::uint32_t>{0x21}));
    // A failed digest is not counted as an error and does not empty the queue, unlike a malformed
    // frame.
    EXPECT_EQ(r.erreurs, 0);
    // Mode 1 send leaves the frame unchanged.
    EXPECT_EQ(AppliquerModeEnvoi(p, TypeModeEchange{}), p);
}

TEST(Trames, PayloadAndAddresseeComeBack)
{
    TOctets p(5000);
    // The factor 7 is odd, so the payload runs through all 256 byte values, zero included.
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>(i * 7);
    const TOctets m = ConstruireMessage(0x50005, TypeInfosEchange{-3, GP_Client}, p.data(), p.size());
    TOctets t;
    ASSERT_TRUE(ConstruireTrame(m.data(), m.size(), t));
    TBufferDynamique file;
    file.Ajouter(t.data(), t.size());
    TypeMessageRecu r;
    ASSERT_EQ(LireTrame(file, {}, r), TypeLectureTrame::Message);
    EXPECT_EQ(r.Code, 0x50005u);
    EXPECT_EQ(r.Destinataire, (TypeInfosEchange{-3, GP_Client}));
    EXPECT_EQ(r.Donnees, p);
    EXPECT_TRUE(file.EstVide());
    // Reading the last byte must also release the blocks, not just leave them consumed.
    EXPECT_EQ(file.NombreBlocs(), 0u);
}

TEST(BufferDynamique, MarkCancelValidate)
{
    TBufferDynamique f;
    f.Ajouter("abc", 3);
    f.Ajouter("", 0);
    f.Ajouter("defg", 4);
    // The empty addition creates no block.
    EXPECT_EQ(f.NombreBlocs(), 2u);
    char buf[8] = {};
    f.Marquer();
    // Five bytes cross the block boundary: "abc" from the first and "de" from the second.
    ASSERT_TRUE(f.Lire(buf, 5));
    EXPECT_EQ(std::string(buf, 5), "abcde");
    // Only "fg" is left, so a read of 3 is refused.
    EXPECT_FALSE(f.Lire(buf, 3));
    // Goes back to the mark, undoing the successful read of 5, so all 7 bytes are available again.
    f.Annuler();
    EXPECT_EQ(f.TailleDisponible(), 7u);
    f.Marquer();
    f.Lire(buf, 4);
    // Makes the read of "abcd" final. The first block is used up and released; the second still
    // holds "efg".
    f.Valider();
    EXPECT_EQ(f.NombreBlocs(), 1u);   // the first block is freed
    EXPECT_EQ(f.TailleDisponible(), 3u);
    f.Lire(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "efg");
    EXPECT_TRUE(f.EstVide());
    f.Vider();
    EXPECT_EQ(f.NombreBlocs(), 0u);
}

// Random mutations of streams of valid frames, fed in random pieces: the
// reader must never crash, over-read or dispatch a payload larger than its
// frame could carry; after everything it is either empty or waiting.
TEST(Trames, MutatedStreamsNeverMisbehave)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(11);
    const TypeModeEchange chiffre{2, "k"};
    for (int essai = 0; essai < 1500; ++essai) {
        TOctets flux;
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) {
            TOctets t = trame(0x100 + i, rng() % 300, static_cast<std::uint8_t>(rng()));
            // About half the frames are ciphered. The reader below has the same key, so both kinds
            // take the full decoding path unless a mutation spoils them.
            if (rng() % 2)
                t = AppliquerModeEnvoi(t, chiffre);
            flux.insert(flux.end(), t.begin(), t.end());
        }
        const int mutations = 1 + static_cast<int>(rng() % 3);
        // A truncation at position 0 leaves the stream empty; stopping then also avoids a modulo
        // by zero when the next position is drawn.
        for (int j = 0; j < mutations && !flux.empty(); ++j) {
            const std::size_t pos = rng() % flux.size();
            switch (rng() % 4) {
            case 0: flux[pos] = static_cast<std::uint8_t>(rng()); break;
            case 1: flux.resize(pos); break;
            case 2: flux.insert(flux.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<std::uint8_t>(rng())); break;
            default:
                // Overwrites four bytes at once, which can turn a length field into any value. It
                // is skipped when fewer than four bytes remain.
                if (pos + 4 <= flux.size())
                    PoserU32(flux.data() + pos, static_cast<std::uint32_t>(rng()));
            }
        }
        std::vector<TOctets> morceaux;
        for (std::size_t i = 0; i < flux.size();) {
            // Pieces have 1 to 200 bytes, or what is left of the stream, so cuts fall in heads as
            // well as in bodies.
            const std::size_t k = std::min<std::size_t>(flux.size() - i, 1 + rng() % 200);
            morceaux.emplace_back(flux.begin() + static_cast<std::ptrdiff_t>(i),
                                  flux.begin() + static_cast<std::ptrdiff_t>(i + k));
            i += k;
        }
        TBufferDynamique file;
        for (const auto& m : morceaux) {
            file.Ajouter(m.data(), m.size());
            for (;;) {
                TypeMessageRecu msg;
                // An error also ends the loop; the next piece then starts again, possibly in the
                // middle of a frame.
                if (LireTrame(file, chiffre, msg) != TypeLectureTrame::Message)
                    break;
                ASSERT_LE(msg.Donnees.size(), TailleMaxMessage());
            }
        }
        // The queue can never hold more than it was given.
        ASSERT_LE(file.TailleDisponible(), flux.size());
    }
}
