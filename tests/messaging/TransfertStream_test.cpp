// Stream transfer over the TCP client transport, with a raw peer playing the
// other side: blocks pulled 4096 bytes at a time, both directions.
#include "messaging/CommunicationTcp.h"

#include "platform/TcpSocket.h"
#include "runtime/Stream.h"
#include "tests/messaging/PairTcp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>

using qztest::attendreQue;
using qztest::MessagePair;
using qztest::PairTcp;

namespace {

// Drives a TCommunicationTcpClient against a PairTcp whose answers each test scripts. The fixture
// connects the two and turns the client's callbacks into short strings in `ev`, so a test checks
// which events came and in what order with one comparison. To receive, a test sets `source`,
// installs a handler in `pair.surMessage`, then announces a size, and the client's own requests
// pull the blocks; the handler has to be in place before the announcement. To send, the peer asks
// for a kind and pulls it the same way. Sizes and positions on the wire count compressed bytes,
// while the handlers see plain content.
TOctets comprimer(const TOctets& c)
{
    // `n` goes in as the capacity of `z`, the worst case for this input, and comes back as the
    // length written, hence the resize afterwards.
    uLongf n = compressBound(static_cast<uLong>(c.size()));
    TOctets z(n);
    compress2(z.data(), &n, c.data(), static_cast<uLong>(c.size()), Z_DEFAULT_COMPRESSION);
    z.resize(n);
    return z;
}

TOctets decomprimer(const TOctets& z)
{
    // Room for 1 MiB of plain content. Anything larger makes uncompress fail and gives the same
    // empty result as damaged data, so a test must compare with content that is neither empty nor
    // larger than that.
    TOctets c(1 << 20);
    uLongf n = c.size();
    if (uncompress(c.data(), &n, z.data(), static_cast<uLong>(z.size())) != Z_OK)
        return {};
    c.resize(n);
    return c;
}

// Random content whose compressed form has exactly `taille` bytes.
TOctets contenuComprimeA(std::size_t taille)
{
    // A fixed seed repeats the same bytes on each run. The generator is not reseeded between
    // tries, so each length gets new bytes.
    std::mt19937 g(1234);
    // Random bytes do not shrink, and zlib adds a few bytes around them, so the right length lies
    // just under the target: for 4096, lengths 4032 to 4096 are tried. Targets of 64 or less start
    // at 0, which keeps the unsigned subtraction from wrapping.
    for (std::size_t n = taille > 64 ? taille - 64 : 0; n <= taille; ++n) {
        TOctets c(n);
        for (auto& x : c)
            x = static_cast<std::uint8_t>(g());
        if (comprimer(c).size() == taille)
            return c;
    }
    // Marks the test failed but lets it go on with empty content.
    ADD_FAILURE() << "no content compresses to " << taille;
    return {};
}

// Builds a message body from its leading bytes, padded with zeros up to `taille`. charge({1}, 12),
// for instance, puts the kind in byte 0 and leaves bytes 4 and 8 free for two PoserU32 calls. A
// head longer than `taille` would be cut.
TOctets charge(std::initializer_list<std::uint8_t> tete, std::size_t taille)
{
    TOctets p(tete);
    p.resize(taille, 0);
    return p;
}

// Codes in `ev`: P is progress as kind:position/total, R a refusal, L a content read, each with
// its kind number; H and F are orders held and released; + and - are the changes of the count of
// streams being sent. A test that replaces one of these callbacks loses the matching code.
struct Transfert : ::testing::Test {
    PairTcp pair;
    TCommunicationTcpClient tcp;
    std::vector<std::string> ev;
    std::vector<TOctets> lus;
    TOctets source;   // what the peer serves, compressed

    void SetUp() override
    {
        qztest::ensureCoreApplication();
        tcp.PortServeur = std::to_string(pair.port());
        tcp.DeclarerMessagesStream();
        tcp.SurProgressionStream = [this](TCommunicationTcpClient&, TypeGenreStream g, std::int64_t p,
                                          std::int64_t t) {
            ev.push_back("P" + std::to_string(g) + ":" + std::to_string(p) + "/" + std::to_string(t));
        };
        tcp.SurStreamRefuse = [this](TCommunicationTcpClient&, TypeGenreStream g, const std::string&) {
            ev.push_back("R" + std::to_string(g));
        };
        // Copies the content out during the callback, so the checks never depend on how long the
        // Stream lives.
        tcp.SurLireStream = [this](TCommunicationTcpClient&, Stream& f, TypeGenreStream g, const std::string&) {
            TOctets b(static_cast<std::size_t>(f.Size()));
            f.Read(b.data(), f.Size());
            lus.push_back(b);
            ev.push_back("L" + std::to_string(g));
        };
        tcp.SurRetenirOrdresModif = [this](TCommunicationTcpClient&) { ev.push_back("H"); };
        tcp.SurLibererOrdresModif = [this](TCommunicationTcpClient&) { ev.push_back("F"); };
        tcp.CompterStream = [this](int d) { ev.push_back(d > 0 ? "+" : "-"); };
        bool connecte = false;
        tcp.SurConnexion = [&](TCommunicationTcp&, std::int32_t) { connecte = true; };
        ASSERT_TRUE(tcp.Activer());
        // Both ends must report the connection, since tests send from the peer as well as from the
        // client.
        ASSERT_TRUE(attendreQue([&] { return connecte && pair.accepte(); }));
        // The handler holds a reference to the local `connecte`, which dies when SetUp returns, so
        // it has to be removed here.
        tcp.SurConnexion = nullptr;
    }

    // The peer serves `source` block by block when asked.
    void servir()
    {
        // A request carries the position at offset 4 and the number of bytes wanted at offset 8.
        // `source` is read at the time of each request, so it must not change while a transfer
        // runs.
        pair.surMessage = [this](const MessagePair& m) {
            if (m.code != CM_DEMANDER_STREAM_SUIVANT)
                return;
            const std::size_t pos = LireU32(m.donnees.data() + 4);
            // The last block is short: for 10000 bytes asked at 8192, min(4096, 1808) gives 1808.
            // The position must not go past the end of `source`, or the unsigned difference wraps.
            const std::size_t n = std::min<std::size_t>(LireU32(m.donnees.data() + 8), source.size() - pos);
            // A block always has 4108 bytes, however few are used: kind at 0, count at 4, then a
            // data area of 4100 bytes from offset 8.
            TOctets bloc = charge({m.donnees[0]}, 4108);
            PoserU32(bloc.data() + 4, static_cast<std::uint32_t>(n));
            std::copy(source.begin() + pos, source.begin() + pos + n, bloc.begin() + 8);
            pair.envoyer(CM_ENVOYER_STREAM, bloc);
        };
    }
    void annoncer(std::uint8_t genre, std::int32_t taille)
    {
        // The size is signed so that a test can announce a negative one; -1 travels as 0xFFFFFFFF.
        TOctets p = charge({genre}, 8);
        PoserU32(p.data() + 4, static_cast<std::uint32_t>(taille));
        pair.envoyer(CM_STREAM_PRET, p);
    }
    // Gives the positions in order of arrival, over everything in `pair.recus`; clear that list
    // first to look at one transfer alone. Each request is also checked to be 12 bytes long and to
    // ask for 4096.
    std::vector<std::uint32_t> positionsDemandees() const
    {
        std::vector<std::uint32_t> r;
        for (const auto& m : pair.recus)
            if (m.code == CM_DEMANDER_STREAM_SUIVANT) {
                EXPECT_EQ(m.donnees.size(), 12u);
                EXPECT_EQ(LireU32(m.donnees.data() + 8), 4096u);
                r.push_back(LireU32(m.donnees.data() + 4));
            }
        return r;
    }
};

} // namespace

TEST_F(Transfert, BlocksNeededByCompressedSize)
{
    struct Cas {
        std::size_t taille;
        std::vector<std::uint32_t> positions;
    };
    // The sizes sit around the block limit: 4096 fits in one block, 4097 needs a second one for a
    // single byte, and 10000 takes 4096 + 4096 + 1808.
    for (const Cas& k : {Cas{4096, {0}}, Cas{4097, {0, 4096}}, Cas{10000, {0, 4096, 8192}}}) {
        pair.recus.clear();
        ev.clear();
        lus.clear();
        const TOctets contenu = contenuComprimeA(k.taille);
        source = comprimer(contenu);
        ASSERT_EQ(source.size(), k.taille);
        servir();
        annoncer(StreamInfosUtilisateur, static_cast<std::int32_t>(k.taille));
        ASSERT_TRUE(attendreQue([&] { return !lus.empty(); })) << k.taille;
        EXPECT_EQ(positionsDemandees(), k.positions) << k.taille;
        EXPECT_EQ(lus[0], contenu);
        // The client ends a successful transfer with an acknowledgement whose only byte is the
        // kind.
        const auto fin = pair.attendre(CM_STREAM_BIEN_RECU);
        ASSERT_TRUE(fin);
        EXPECT_EQ(fin->donnees, TOctets{1});
        // Progress at 0, then once per block; the user information releases
        // the held orders after it has been read.
        std::vector<std::string> attendu{"P1:0/" + std::to_string(k.taille)};
        // For 10000 bytes the positions reported are 0, 4096, 8192 and 10000; the min cuts the
        // last step to the total.
        for (std::size_t i = 0; i < k.positions.size(); ++i)
            attendu.push_back("P1:" + std::to_string(std::min<std::size_t>((i + 1) * 4096, k.taille)) + "/" +
                              std::to_string(k.taille));
        attendu.push_back("L1");
        attendu.push_back("F");
        EXPECT_EQ(ev, attendu);
    }
}

TEST_F(Transfert, AnEmptyBlockAsksTheSamePositionAgain)
{
    // One repeated letter compresses to far less than a block, so a single non-empty answer
    // completes the transfer.
    const TOctets contenu(3000, 'q');
    source = comprimer(contenu);
    bool vide = true;
    // The first answer has a count of 0 and the second carries the whole compressed content;
    // `vide` switches between them.
    pair.surMessage = [&](const MessagePair& m) {
        if (m.code != CM_DEMANDER_STREAM_SUIVANT)
            return;
        TOctets bloc = charge({0}, 4108);
        if (!vide) {
            PoserU32(bloc.data() + 4, static_cast<std::uint32_t>(source.size()));
            std::copy(source.begin(), source.end(), bloc.begin() + 8);
        }
        vide = false;
        pair.envoyer(CM_ENVOYER_STREAM, bloc);
    };
    annoncer(StreamBase, static_cast<std::int32_t>(source.size()));
    ASSERT_TRUE(attendreQue([&] { return !lus.empty(); }));
    // Position 0 twice: the empty block neither moved the position nor ended the transfer.
    EXPECT_EQ(positionsDemandees(), (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(lus[0], contenu);
    // One progress event at 0 and one for the non-empty block only.
    EXPECT_EQ(ev, (std::vector<std::string>{"P0:0/" + std::to_string(source.size()),
                                            "P0:" + std::to_string(source.size()) + "/" + std::to_string(source.size()),
                                            "L0"}));
}

// The content is inflated into room sized from the compressed size (about
// sixteen times it) and grown when it inflates more: whatever its ratio, it
// reaches the handler whole, in memory (read where it lies).
TEST_F(Transfert, ContentOfAnyRatioArrivesWholeAndInMemory)
{
    bool enMemoire = false;
    tcp.SurLireStream = [&](TCommunicationTcpClient&, Stream& f, TypeGenreStream, const std::string&) {
        enMemoire = f.OctetsEnMemoire() != nullptr;
        TOctets b(static_cast<std::size_t>(f.Size()));
        f.Read(b.data(), f.Size());
        lus.push_back(b);
    };
    // Repeats a run of `periode` bytes, so the compression ratio rises with the length and with a
    // shorter period. Multiplying by 7 keeps the values within a run distinct even after the cut
    // to 8 bits.
    auto motif = [](std::size_t n, std::size_t periode) {
        TOctets c(n);
        for (std::size_t i = 0; i < n; ++i)
            c[i] = static_cast<std::uint8_t>(i % periode * 7);
        return c;
    };
    const struct {
        const char* nom;
        TOctets contenu;
    } cas[] = {
        {"barely compressible", contenuComprimeA(9000)},
        {"a few times its compressed size", motif(20000, 251)},
        {"hundreds of times, past a large page", motif(3 << 20, 64)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // The wait below ends as soon as `lus` holds something, so a content left from the
        // previous round would end it too early.
        lus.clear();
        enMemoire = false;
        source = comprimer(c.contenu);
        servir();
        annoncer(StreamBase, static_cast<std::int32_t>(source.size()));
        ASSERT_TRUE(attendreQue([&] { return !lus.empty(); }));
        EXPECT_TRUE(lus[0] == c.contenu) << lus[0].size() << " bytes for " << c.contenu.size();
        EXPECT_TRUE(enMemoire);
    }
}

TEST_F(Transfert, BadSizesAndBlocksGiveUpTheTransfer)
{
    const TOctets bon = comprimer(TOctets(5000, 'z'));
    struct Cas {
        const char* nom;
        std::int32_t annonce;
        std::int32_t n;          // count field of the first block
        TOctets contenu;         // what the peer serves
    };
    // The first two cases use a count of 0 because an empty block only makes the client ask again:
    // the refusal has to come from the announced size. 4101 is one more than the data area, while
    // 11 fits there but exceeds the 10 announced. The last case drops two of the four checksum
    // bytes that end a zlib stream, so the data is there but the stream never finishes.
    const std::vector<Cas> cas = {
        {"negative size", -1, 0, bon},
        {"size beyond the limit", 0x7FFFFFFF, 0, bon},
        {"count above the data area", static_cast<std::int32_t>(bon.size()), 4101, bon},
        {"count beyond the announced size", 10, 11, bon},
        {"not a zlib stream", 6, 6, TOctets{1, 2, 3, 4, 5, 6}},
        {"compressed stream cut short", static_cast<std::int32_t>(bon.size() - 2),
         static_cast<std::int32_t>(bon.size() - 2), bon},
    };
    for (const auto& k : cas) {
        ev.clear();
        pair.surMessage = [&](const MessagePair& m) {
            if (m.code != CM_DEMANDER_STREAM_SUIVANT)
                return;
            TOctets bloc = charge({1}, 4108);
            PoserU32(bloc.data() + 4, static_cast<std::uint32_t>(k.n));
            // Copies at most the 4100 bytes of the data area whatever `k.n` claims, so the false
            // count stays in the message and does not overrun `bloc`.
            std::copy(k.contenu.begin(), k.contenu.begin() + std::min<std::size_t>(k.contenu.size(), 4100),
                      bloc.begin() + 8);
            pair.envoyer(CM_ENVOYER_STREAM, bloc);
        };
        annoncer(StreamInfosUtilisateur, k.annonce);
        // Only the last event is compared, since progress may be reported before the transfer is
        // given up. `lus` is not cleared between rounds, so it must stay empty through all of
        // them.
        ASSERT_TRUE(attendreQue([&] { return !ev.empty() && ev.back() == "R1"; })) << k.nom;
        EXPECT_TRUE(lus.empty()) << k.nom;
    }
    // A block nobody asked for is ignored.
    ev.clear();
    // The first block has the right length and a count that is not zero; the second is one byte
    // short of 4108.
    pair.envoyer(CM_ENVOYER_STREAM, charge({1, 0, 0, 0, 4}, 4108));
    pair.envoyer(CM_ENVOYER_STREAM, charge({1}, 4107));
    // A message behind them marks that they were handled.
    tcp.SurDebutRequete = [&](TCommunicationTcpClient&, std::int32_t) { ev.push_back("D"); };
    pair.envoyer(CM_DEBUT_REQUETE);
    ASSERT_TRUE(attendreQue([&] { return !ev.empty(); }));
    EXPECT_EQ(ev, std::vector<std::string>{"D"});
}

TEST_F(Transfert, ServedToThePeerWhenAvailable)
{
    TOctets contenu(10000);
    for (std::size_t i = 0; i < contenu.size(); ++i)
        contenu[i] = static_cast<std::uint8_t>((i * i) >> 3);
    // Only the user information is on offer, so the request for the base is refused without a size
    // being announced.
    tcp.StreamDisponible = [](TypeGenreStream g) { return g == StreamInfosUtilisateur; };
    tcp.SurPreparerStream = [&](TCommunicationTcpClient&, Stream& f, TypeGenreStream, const std::string&) {
        f.Write(contenu.data(), static_cast<std::int64_t>(contenu.size()));
        return true;
    };
    // Refused kind: only the refusal.
    pair.envoyer(CM_DEMANDER_STREAM, {StreamBase});
    const auto refus = pair.attendre(CM_STREAM_REFUSE);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->donnees, (TOctets{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pair.compter(CM_STREAM_PRET), 0u);

    // Served kind: announced, then pulled by the peer.
    TOctets recu;
    std::uint32_t taille = 0;
    // The announcement gives the total and each block adds its `n` bytes; both then reach the test
    // below, which asks for the next position, equal to what has been received so far, or
    // acknowledges once all is there.
    pair.surMessage = [&](const MessagePair& m) {
        if (m.code == CM_STREAM_PRET) {
            taille = LireU32(m.donnees.data() + 4);
        } else if (m.code != CM_ENVOYER_STREAM) {
            return;
        } else {
            EXPECT_EQ(m.donnees.size(), 4108u);
            const std::uint32_t n = LireU32(m.donnees.data() + 4);
            recu.insert(recu.end(), m.donnees.begin() + 8, m.donnees.begin() + 8 + n);
        }
        if (recu.size() < taille) {
            TOctets d = charge({1}, 12);
            PoserU32(d.data() + 4, static_cast<std::uint32_t>(recu.size()));
            PoserU32(d.data() + 8, 4096);
            pair.envoyer(CM_DEMANDER_STREAM_SUIVANT, d);
        } else {
            pair.envoyer(CM_STREAM_BIEN_RECU, {1});
        }
    };
    pair.envoyer(CM_DEMANDER_STREAM, {StreamInfosUtilisateur});
    // Waits until the count raised for the sending has been lowered again.
    ASSERT_TRUE(attendreQue([&] { return ev.size() == 2; }));
    EXPECT_EQ(decomprimer(recu), contenu);
    EXPECT_EQ(ev, (std::vector<std::string>{"+", "-"}));
    const auto pret = pair.attendre(CM_STREAM_PRET);
    EXPECT_EQ(pret->donnees[0], StreamInfosUtilisateur);
}

// The peer waits for an answer to each request: whenever no content can be
// prepared it gets the refusal with the kind asked, never silence, and
// nothing is counted as being sent.
TEST_F(Transfert, RefusedWhenNothingCanBePrepared)
{
    struct Cas {
        const char* nom;
        TypeGenreStream genre;
        std::function<bool(TCommunicationTcpClient&, Stream&, TypeGenreStream, const std::string&)> preparer;
    };
    const Cas cas[] = {
        {"the preparer answers false", StreamBase,
         [](TCommunicationTcpClient&, Stream& f, TypeGenreStream, const std::string&) {
             // Bytes written before the false answer must not lead to an announcement.
             f.Write("abc", 3);
             return false;
         }},
        {"the preparer raises", StreamInfosUtilisateur,
         [](TCommunicationTcpClient&, Stream&, TypeGenreStream, const std::string&) -> bool {
             throw std::runtime_error("base illisible");
         }},
    };
    int comptes = 0;
    tcp.CompterStream = [&](int delta) { comptes += delta; };
    tcp.StreamDisponible = [](TypeGenreStream) { return true; };
    for (const Cas& c : cas) {
        tcp.SurPreparerStream = c.preparer;
        // Refusals from earlier rounds stay in `pair.recus`, so the wait is for one more than
        // before, and the search below runs from the end to find the newest.
        const std::size_t avant = pair.compter(CM_STREAM_REFUSE);
        pair.envoyer(CM_DEMANDER_STREAM, {c.genre});
        ASSERT_TRUE(attendreQue([&] { return pair.compter(CM_STREAM_REFUSE) == avant + 1; })) << c.nom;
        const auto dernier = std::find_if(pair.recus.rbegin(), pair.recus.rend(),
                                          [](const MessagePair& m) { return m.code == CM_STREAM_REFUSE; });
        ASSERT_NE(dernier, pair.recus.rend());
        EXPECT_EQ(dernier->donnees, (TOctets{c.genre, 0, 0, 0, 0, 0, 0, 0})) << c.nom;
    }
    EXPECT_EQ(pair.compter(CM_STREAM_PRET), 0u);
    EXPECT_EQ(comptes, 0);
}

TEST_F(Transfert, AskingTheBaseHoldsOrdersAndARequestDuringTheReleaseWaits)
{
    std::vector<std::size_t> offres;
    // Counts the sends on the client's side, so the checks below need not wait for the peer.
    tcp.Socket().onSendObserved = [&](std::size_t o, std::size_t) { offres.push_back(o); };
    tcp.DemanderStream(tcp.DestinationParDefaut(), StreamBase);
    EXPECT_TRUE(tcp.RetenueOrdresModif());
    EXPECT_EQ(ev, (std::vector<std::string>{"H"}));
    EXPECT_EQ(offres.size(), 1u);

    std::size_t pendantLiberation = 0;
    // Asks for another stream from inside the release, and notes how many sends had taken place by
    // then.
    tcp.SurLibererOrdresModif = [&](TCommunicationTcpClient& c) {
        c.DemanderStream(c.DestinationParDefaut(), StreamInfosUtilisateur);
        pendantLiberation = offres.size();
    };
    tcp.LibererOrdresModif();
    EXPECT_FALSE(tcp.RetenueOrdresModif());
    EXPECT_EQ(pendantLiberation, 1u);   // not sent from within the release
    EXPECT_EQ(offres.size(), 2u);       // sent once it finished
    ASSERT_TRUE(attendreQue([&] { return pair.compter(CM_DEMANDER_STREAM) == 2; }));
    EXPECT_EQ(pair.recus[0].donnees, TOctets{StreamBase});
    EXPECT_EQ(pair.recus[1].donnees, TOctets{StreamInfosUtilisateur});
}
