// The loopback data server checked against the byte layouts of the protocol,
// with a scripted raw client: every expected byte below is written from the
// layouts, not taken from the project's data client.
#include "tests/tools/RawClient.h"
#include "tools/loopback/BaseStream.h"
#include "tools/loopback/DefaultRecords.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/TableRequests.h"

#include "messaging/Octets.h"
#include "platform/MessageLoop.h"
#include "platform/UdpSocket.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>

using qztest::Bytes;
using qztest::RawClient;
using qztest::RawMessage;

namespace {

// "$ABC:$" and "$ABC-SECRET:-@palukenè52#$" (Windows-1252 è = E8).
const std::string K1_ABC = "$ABC:$";
// The literal is cut after \xE8 because a hexadecimal escape takes as many hex digits as follow
// it. Joined, the 5 and the 2 would become part of the escape.
const std::string K2_ABC = std::string("$ABC-SECRET:-@paluken\xE8" "52#$");

// Ciphers a handshake field under a text key. The result is longer than the input: 16 bytes come
// out as 56, the size that login checks and cuts out of the answers.
Bytes block(const std::string& key, const Bytes& plain)
{
    const TOctets b = TClassCryptageClientServeur::Chiffrer(key, plain.data(), plain.size());
    return Bytes(b.begin(), b.end());
}

// Writes the low byte first by shifts, so the expected bytes do not depend on the host: 228 gives
// E4 00 00 00.
Bytes le32(std::uint32_t v) { return Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

// The fixture holds one server per test, since the framework builds a new fixture object for each
// test. Tests therefore start from the same built-in data and cannot see each other's changes. The
// helpers leave the client's identifier and session key in the RawClient, where later sends use
// them.
class LoopbackServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so parallel runs do not collide, and the real
    // number is then read from the server. A failed ASSERT in SetUp keeps the test body from
    // running.
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        ASSERT_TRUE(server.listen(0));
        ASSERT_NE(server.port(), 0);
    }

    // Connects and reads the connection identifier.
    void connect(RawClient& c)
    {
        // ASSERT leaves this helper but not the test that called it. A failed connection therefore
        // shows up again in the first check the caller makes.
        ASSERT_TRUE(c.connect(server.port()));
        RawMessage m = c.expect(0x110002);
        ASSERT_EQ(m.payload.size(), 8u);
        EXPECT_EQ(LireU32(m.payload.data()), 0u);   // A
        c.id = m.addressee.IdConnexion;               // taken from the addressee
        EXPECT_EQ(m.addressee.Genre, 2);
        // The identifier travels twice, in the addressee of the message and at offset 4 of its
        // payload, and both must agree. It is kept because each request has to carry it.
        EXPECT_EQ(LireI32(m.payload.data() + 4), c.id);
        EXPECT_GT(c.id, 0);
    }

    // Runs the handshake; returns the login answer.
    RawMessage login(RawClient& c, const std::string& k1, const std::string& k2, std::uint8_t access = 3)
    {
        // Positions 0..15 with some top bits set: the answer puts challenge
        // byte i at position (p[i] & 31).
        Bytes positions;
        // Multiples of 7 modulo 32 are distinct for these sixteen values, as 7 and 32 share no
        // factor, so no challenge byte overwrites another. For i = 5, 35 % 32 is 3 and the byte
        // sent is A3; masking with 31 gives 3 again. The top bits check that the server masks too.
        for (int i = 0; i < 16; ++i)
            positions.push_back(static_cast<std::uint8_t>(((i * 7) % 32) | (i % 2 ? 0xA0 : 0x40)));
        const Bytes b1 = block(k1, positions);
        EXPECT_EQ(b1.size(), 56u);
        c.send(0x40101, b1);
        RawMessage r = c.next();
        // A refusal comes in place of the expected step. It is handed back as it is, so that the
        // caller can check its code and payload.
        if (r.code != 0x40102)
            return r;
        EXPECT_EQ(r.frameMode, 1) << "identification answer in a plain frame";
        EXPECT_EQ(r.payload.size(), 95u);
        EXPECT_EQ(r.payload[36], 0);                        // status
        EXPECT_EQ(LireI32(r.payload.data() + 32), 2);       // extended id: the user number
        // Receives the 16 challenge bytes. The ciphered part starts at 37 and ends two bytes
        // before the end: 95 - 39 = 56 bytes, one block of 16 ciphered.
        TOctets challenge;
        // As the client does, the digest result is not used at this step: a
        // wrong password shows only in the server's next answer.
        TClassCryptageClientServeur::Dechiffrer(k2, r.payload.data() + 37, r.payload.size() - 39, challenge);
        EXPECT_EQ(challenge.size(), 16u);
        // The check above does not stop the function, so the size is forced to keep the loop below
        // inside the buffer whatever came out of the deciphering.
        challenge.resize(16);
        // Positions reach 31 at most, so the challenge is scattered over the first 32 bytes, and
        // the remaining ones keep the filler 5A.
        Bytes answer(48, 0x5A);
        for (int i = 0; i < 16; ++i)
            answer[positions[i] & 31] = challenge[i];
        c.send(0x40103, block(k2, answer));
        // The server decides on the answer to the challenge here. With a wrong password this
        // message is the refusal, and the function returns before a session key exists.
        r = c.next();
        if (r.code != 0x40104)
            return r;
        EXPECT_EQ(r.frameMode, 1);
        EXPECT_EQ(r.payload.size(), 112u);
        EXPECT_EQ(r.payload[0], 0);
        EXPECT_EQ(LireI32(r.payload.data() + 52), 56);
        TOctets key;
        // The answer is 112 bytes long: the block starts at 56 and the value at 52 gives its
        // length, 56. It deciphers under k2 to the 16-byte session key.
        EXPECT_TRUE(TClassCryptageClientServeur::Dechiffrer(k2, r.payload.data() + 56, 56, key));
        EXPECT_EQ(key.size(), 16u);
        const std::string session(key.begin(), key.end());
        // Both directions change to mode 2 with the session key before the login message is sent,
        // because that message and its answer are already ciphered. Switching later would send
        // 0x40001 in a plain frame.
        c.sendMode = TypeModeEchange{2, session};
        c.recvMode = TypeModeEchange{2, session};
        // The login message is 8 bytes: the server value, the access byte and three zeros.
        Bytes l = le32(1);   // server value from the host record
        l.push_back(access);
        l.insert(l.end(), {0, 0, 0});
        c.send(0x40001, l);
        return c.expect(0x40003);
    }

    loopback::Server server;
};

} // namespace

TEST_F(LoopbackServerTest, HostRecordAndVersion)
{
    RawClient c;
    connect(c);
    // The client's own host record is 305 bytes with the value 6 first, while the one that comes
    // back has 361.
    Bytes host(305, 0);
    host[0] = 6;
    c.send(6, host);
    RawMessage h = c.expect(6);
    ASSERT_EQ(h.payload.size(), 361u);
    EXPECT_EQ(LireChaineCourte(h.payload.data(), 50), "DEMO.SMP");
    EXPECT_EQ(h.payload[83], 0x94);   // 49300 = 0xC094, little-endian
    EXPECT_EQ(h.payload[84], 0xC0);
    // The block at 85 has the shape of the version answer checked below, with 6 at 256 and 7 at
    // 264. That answer is 272 bytes, and 85 + 272 = 357 is where the planning number starts; its
    // four bytes complete the 361.
    EXPECT_EQ(LireI32(h.payload.data() + 85 + 256), 6);
    EXPECT_EQ(LireI32(h.payload.data() + 85 + 260), 0);
    EXPECT_EQ(LireI32(h.payload.data() + 85 + 264), 7);
    EXPECT_EQ(LireI32(h.payload.data() + 357), 1);   // planning number, never 0

    c.send(0x100001);
    RawMessage v = c.expect(0x100002);
    ASSERT_EQ(v.payload.size(), 272u);
    EXPECT_EQ(LireI32(v.payload.data() + 256), 6);
    EXPECT_EQ(LireI32(v.payload.data() + 264), 7);
}

TEST_F(LoopbackServerTest, LoginThenUserInformationAndProfiles)
{
    RawClient c;
    connect(c);
    RawMessage r = login(c, K1_ABC, K2_ABC);
    ASSERT_EQ(r.code, 0x40003u);
    EXPECT_EQ(r.frameMode, 2) << "the login answer is ciphered";
    EXPECT_EQ(r.payload, (Bytes{0, 0}));   // AutoriseModif, LoginOk
    // The server's own view must follow the answer: the connection counts as logged in once
    // LoginOk has been sent.
    EXPECT_TRUE(server.loggedIn(c.id));

    c.send(0x10002);
    std::vector<std::uint32_t> codes;
    // Collects codes until the closing 0x10005. The ASSERT on 0xFFFFFFFF gets the test out of the
    // loop if the list stops before that.
    for (;;) {
        RawMessage m = c.next();
        ASSERT_NE(m.code, 0xFFFFFFFFu);
        codes.push_back(m.code);
        // Two messages of code 0x10004 arrive, and the number at 0 tells them apart. User 2 is the
        // one that the login identified; its text follows a length at offset 4.
        if (m.code == 0x10004 && LireU32(m.payload.data()) == 2) {
            // Coded user: number, then the display text as a 36-byte TLogin.
            EXPECT_EQ(LireU32(m.payload.data() + 4), 36u);
        }
        if (m.code == 0xF0002) {
            EXPECT_EQ(m.payload.size(), 20u);
        }
        if (m.code == 0x10005)
            break;
    }
    // Fixes the order and the number of the messages, so one sent twice or left out fails even
    // when its contents are right.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{0xE0004, 0xE0004, 0x10004, 0x10004, 0xF0002, 0x10005}));

    c.send(0xD0001);
    RawMessage p = c.expect(0xD0002);
    ASSERT_EQ(p.payload.size(), 664u);
    EXPECT_EQ(LireU32(p.payload.data()), 1u);
    EXPECT_EQ(LireChaineCourte(p.payload.data() + 4, 32), "DEMO");
    // The list of profiles is closed by a message of its own, so a client can read records until
    // it sees 0xD0003.
    EXPECT_EQ(c.next().code, 0xD0003u);
}

TEST_F(LoopbackServerTest, RefusalsOfUnknownCodeAndWrongPassword)
{
    // k1 covers the first step of the handshake and k2 the second. The first case spoils the one
    // and the second case the other, and the last byte of the refusal, 4 or 3, tells which was at
    // fault.
    struct Cas {
        std::string k1, k2;
        Bytes expected;
    } cas[] = {
        {"$ZZZ:$", K2_ABC, Bytes{6, 4}},                                      // unknown code
        {K1_ABC, std::string("$ABC-wrong:-@paluken\xE8" "52#$"), Bytes{6, 3}}, // wrong password
    };
    for (const auto& k : cas) {
        // Each case uses a new client: login returns early on a refusal, and a used connection
        // would carry the state of the broken handshake.
        RawClient c;
        connect(c);
        RawMessage r = login(c, k.k1, k.k2);
        ASSERT_EQ(r.code, 0x40003u);
        // Mode 1, because the session key is agreed in a step that a refused client does not
        // reach.
        EXPECT_EQ(r.frameMode, 1) << "refusals travel in plain frames";
        EXPECT_EQ(r.payload, k.expected);
        EXPECT_FALSE(server.loggedIn(c.id));
    }
}

TEST_F(LoopbackServerTest, RequestsAreBracketedAndAlwaysAnswered)
{
    // The handler takes the place of the store, so this test sees only the bracketing and the
    // order of messages. For other codes it returns a RequestResult as constructed, which reaches
    // the client as the single byte 0.
    server.setRequestHandler([](const loopback::Request& r) {
        loopback::RequestResult res;
        if (r.code == 0x80050100) {
            res.result = 1;
            res.answer = le32(228);
            res.orders.push_back(loopback::modificationOrder(0, 5, 228, Bytes(228, 0x11)));
        }
        return res;
    });
    RawClient c;
    connect(c);
    ASSERT_EQ(login(c, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));

    // Writes the request header by hand: 2 reserved bytes, 4 of code, 4 of connection, the kind 2,
    // 4 of parameter and 4 of data size, 19 in total before the data.
    auto request = [&](std::uint32_t code, const Bytes& data) {
        Bytes p{0, 0};
        const Bytes cd = le32(code);
        p.insert(p.end(), cd.begin(), cd.end());
        const Bytes dest = le32(static_cast<std::uint32_t>(c.id));
        p.insert(p.end(), dest.begin(), dest.end());
        p.push_back(2);
        const Bytes v = le32(0), n = le32(static_cast<std::uint32_t>(data.size()));
        p.insert(p.end(), v.begin(), v.end());
        p.insert(p.end(), n.begin(), n.end());
        p.insert(p.end(), data.begin(), data.end());
        EXPECT_EQ(p.size(), 19u + data.size());
        c.send(0x70001, p);
    };

    request(0x12345678, Bytes(3, 1));   // unknown to the handler
    // The messages 0x70010 and 0x70011 frame the processing of a request, and the answer follows
    // the closing one. This holds for an unknown code too, so a waiting client is released.
    EXPECT_EQ(c.next().code, 0x70010u);
    EXPECT_EQ(c.next().code, 0x70011u);
    RawMessage a = c.next();
    EXPECT_EQ(a.code, 0x70002u);
    EXPECT_EQ(a.payload, (Bytes{0}));

    request(0x80050100, Bytes(49, 2));
    EXPECT_EQ(c.next().code, 0x70010u);
    RawMessage o = c.next();
    ASSERT_EQ(o.code, 0x90001u) << "the order precedes the answer";
    // An order has a 9-byte head, one of kind, four of table and four of identifier, and then the
    // record of 228 bytes.
    ASSERT_EQ(o.payload.size(), 9u + 228u);
    EXPECT_EQ(o.payload[0], 0);
    EXPECT_EQ(LireI32(o.payload.data() + 1), 5);
    EXPECT_EQ(LireI32(o.payload.data() + 5), 228);
    EXPECT_EQ(c.next().code, 0x70011u);
    a = c.next();
    // The result byte is followed by the answer data, here 228 as four bytes.
    EXPECT_EQ(a.payload, (Bytes{1, 228, 0, 0, 0}));

    // A data length beyond the payload is refused, still answered.
    Bytes bad(19, 0);
    // The data size is the last field of the header, at 15. It announces 1000 bytes although the
    // payload ends at 19.
    PoserU32(bad.data() + 15, 1000);
    c.send(0x70001, bad);
    EXPECT_EQ(c.expect(0x70002).payload, (Bytes{0}));
}

TEST_F(LoopbackServerTest, BaseStreamInBlocks)
{
    // Random bytes hardly shrink under zlib, so the 9000 bytes stay above two blocks of 4096 and
    // the offsets are really exercised. The fixed seed gives the same image on each run.
    Bytes image(9000);
    std::mt19937 gen(7);
    for (auto& b : image)
        b = static_cast<std::uint8_t>(gen());
    // The image is captured by reference and is read when a client asks for the stream, so it must
    // stay alive until the last request below.
    server.setBaseImage([&] { return image; });
    RawClient c;
    connect(c);
    ASSERT_EQ(login(c, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    c.send(0x50001, Bytes{0});
    RawMessage ready = c.expect(0x50002);
    ASSERT_EQ(ready.payload.size(), 8u);
    EXPECT_EQ(ready.payload[0], 0);
    // This is the compressed size, not that of the image. The loop below counts compressed bytes
    // against it.
    const std::uint32_t size = LireU32(ready.payload.data() + 4);
    ASSERT_GT(size, 4096u) << "needs more than one block";
    Bytes compressed;
    // What has been received so far is also the offset of the next ask: 0, 4096, 8192. An ask is
    // 12 bytes, with the stream kind at 0, the offset at 4 and the length at 8.
    while (compressed.size() < size) {
        Bytes ask(12, 0);
        PoserU32(ask.data() + 4, static_cast<std::uint32_t>(compressed.size()));
        PoserU32(ask.data() + 8, 4096);
        c.send(0x50004, ask);
        RawMessage b = c.expect(0x50005);
        // A block message keeps its full size even when less is left. The count at 4 says how many
        // of the bytes from 8 onward are real, and the rest must not be appended.
        ASSERT_EQ(b.payload.size(), 4108u);
        const std::uint32_t n = LireU32(b.payload.data() + 4);
        ASSERT_LE(n, 4096u);
        // A block of zero bytes would leave the offset where it is and repeat the same ask without
        // end.
        ASSERT_GT(n, 0u);
        compressed.insert(compressed.end(), b.payload.begin() + 8, b.payload.begin() + 8 + n);
    }
    // Acknowledges the stream, with the stream's kind as payload.
    c.send(0x50006, Bytes{0});
    // Sixteen spare bytes let a stream that is slightly too long decompress, so that it shows as a
    // difference from the image and not as a zlib buffer error.
    uLongf out = image.size() + 16;
    Bytes plain(out);
    ASSERT_EQ(uncompress(plain.data(), &out, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    plain.resize(out);
    EXPECT_EQ(plain, image);

    // The user-information stream of a user who never sent one: size 0.
    c.send(0x50001, Bytes{1});
    ready = c.expect(0x50002);
    Bytes ask(12, 0);
    // Kind 1 selects the user information. Offset 0 and one length are enough, since the stream is
    // far smaller than a block.
    ask[0] = 1;
    PoserU32(ask.data() + 8, 4096);
    c.send(0x50004, ask);
    RawMessage b = c.expect(0x50005);
    const std::uint32_t n = LireU32(b.payload.data() + 4);
    out = 16;
    Bytes info(out);
    ASSERT_EQ(uncompress(info.data(), &out, b.payload.data() + 8, n), Z_OK);
    // Even without user information the stream is not empty: it holds a four-byte size, which is
    // zero.
    EXPECT_EQ(out, 4u);
    EXPECT_EQ(LireU32(info.data()), 0u);
}

TEST_F(LoopbackServerTest, AdministrationRequestsAndHooks)
{
    RawClient c;
    connect(c);
    ASSERT_EQ(login(c, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));

    // The payload is a short string: the length 3 and the three characters of the new user's code.
    c.send(0x10008, Bytes{3, 'X', 'Y', 'Z'});
    RawMessage o = c.next();
    ASSERT_EQ(o.code, 0x90003u) << "the new record precedes the answer";
    EXPECT_EQ(o.payload[0], 0);                 // creation
    EXPECT_EQ(LireI32(o.payload.data() + 1), 2); // user
    // The new user gets number 3, following the user 2 that logs in above, and the answer repeats
    // that number after the result byte.
    EXPECT_EQ(LireI32(o.payload.data() + 5), 3);
    RawMessage a = c.next();
    ASSERT_EQ(a.code, 0x90004u);
    EXPECT_EQ(a.payload, (Bytes{1, 3, 0, 0, 0}));
    c.send(0x10008, Bytes{3, 'X', 'Y', 'Z'});   // the code exists
    // A refusal keeps the five-byte form with number 0, so a client reads the same layout in both
    // cases.
    EXPECT_EQ(c.expect(0x90004).payload, (Bytes{0, 0, 0, 0, 0}));
    c.send(0x10010, le32(3));
    EXPECT_EQ(c.expect(0x90004).payload, (Bytes{1, 3, 0, 0, 0}));

    // With true as second argument the orders travel together in one message of code 0x90002,
    // where the other pushes in these tests arrive singly as 0x90001.
    server.pushOrders({loopback::modificationOrder(2, 4, 36), loopback::modificationOrder(1, 4, 72, Bytes(3, 9))},
                      true);
    RawMessage batch = c.expect(0x90002);
    // In a batch each order is preceded by its length. The deletion has no record and takes 9
    // bytes, and the change with 3 bytes of record takes 12.
    EXPECT_EQ(batch.payload.size(), 4u + 9u + 4u + 12u);
    EXPECT_EQ(LireU32(batch.payload.data()), 9u);

    server.announceExclusiveMode(c.id, 3, true, false, 0, 7, "moi");
    RawMessage x = c.expect(0x60005);
    // The text starts at 8 with room for 200 characters. With its length byte it ends at 209, and
    // the message is filled up to 212.
    ASSERT_EQ(x.payload.size(), 212u);
    EXPECT_EQ(x.payload[0], 3);
    EXPECT_EQ(x.payload[1], 1);
    EXPECT_EQ(LireI32(x.payload.data() + 4), 7);
    EXPECT_EQ(LireChaineCourte(x.payload.data() + 8, 200), "moi");
}

TEST_F(LoopbackServerTest, NothingServedBeforeLogin)
{
    RawClient c;
    connect(c);
    // This request must stay without a reply. To prove it, a second request follows at once: the
    // first message to come back has to be the answer to that one.
    c.send(0x10002);
    Bytes req(19, 0);
    c.send(0x70001, req);
    RawMessage m = c.next();
    // Reading with next shows that no 0x70010 comes first: before login a request is refused
    // without the bracketing messages.
    EXPECT_EQ(m.code, 0x70002u) << "user information is not sent before login";
    EXPECT_EQ(m.payload, (Bytes{0}));
    // The plannings are: a client picks its planning from them before it logs in.
    c.send(0xD0001);
    m = c.next();
    EXPECT_EQ(m.code, 0xD0002u);
    EXPECT_EQ(m.payload.size(), 664u);
    EXPECT_EQ(c.next().code, 0xD0003u);
}

TEST(LoopbackSeed, ParsesRecordsAndReportsBadLines)
{
    loopback::Seed s;
    std::string error;
    // The first line is a comment and is skipped. The quotes around the password keep its space,
    // and rights=1-3,54 mixes a range with a single number.
    ASSERT_TRUE(loopback::parseSeed("# demo\n"
                                    "planning name=X.SMP number=4 port=40000\n"
                                    "user number=5 code=QQ password=\"a b\" display=\"Q Q\"\n"
                                    "group number=1 name=G type=0 rights=1-3,54\n",
                                    s, error))
        << error;
    EXPECT_EQ(s.planningNumber, 4);
    EXPECT_EQ(s.tcpPort, 40000);
    ASSERT_EQ(s.users.size(), 1u);
    EXPECT_EQ(s.users[0].password, "a b");
    EXPECT_TRUE(s.groups[0].ADroit(54));
    // 4 is the number just past the range 1-3, so this fails if the range is read one too far.
    EXPECT_FALSE(s.groups[0].ADroit(4));
    EXPECT_FALSE(loopback::parseSeed("user code=ABCD number=1\n", s, error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
    // Zero is refused for a planning, in keeping with the host record, where the planning number
    // must not be 0.
    EXPECT_FALSE(loopback::parseSeed("planning number=0\n", s, error));
    EXPECT_FALSE(loopback::parseSeed("bogus x=1\n", s, error));
}

namespace {

// Gives the eight bytes of a double, low byte first. The bits are copied with memcpy, which is the
// defined way to read them as an integer; 1.0 gives six zeros, then F0 3F.
Bytes r64(double v)
{
    std::uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    Bytes b;
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return b;
}

} // namespace

// The kinds of holidays, weightings, course types and teacher statuses
// become network records of the current layout, in their table's image;
// bad lines name their line.
TEST(LoopbackSeed, KindsOfHolidaysWeightingsCourseTypesAndStatuses)
{
    // Writes a length byte, the characters and zeros up to the capacity: "TD" with capacity 13
    // gives 14 bytes, 02 54 44 and eleven zeros. The length is not checked against the capacity.
    auto text = [](const std::string& s, std::size_t capacity) {
        Bytes b{static_cast<std::uint8_t>(s.size())};
        b.insert(b.end(), s.begin(), s.end());
        b.resize(capacity + 1, 0);
        return b;
    };
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes b;
        for (const Bytes& p : parts)
            b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    // Weeks 1 to 41: bits 1..41 of 7 bytes.
    const Bytes weeks41{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00};
    // Dates are days counted from 30 December 1899, so 1 November 2026 is 46327, and a holiday
    // without an end lasts that one day. Weeks are bits, week n in byte n / 8: weeks 2 and 3 give
    // 0C in byte 0, and week 44 gives 10 in byte 5. A status record keeps T3 before the fixed T2,
    // whatever the order on the line.
    const struct {
        const char* line;
        int slot;
        Bytes record;
    } cases[] = {
        {"holiday start=01/11/2026", 3, cat({r64(46327), r64(46327)})},
        {"holiday start=25/12/2026 end=01/01/2027", 3, cat({r64(46381), r64(46388)})},
        {"weighting value=18000", 1, le32(18000)},
        {"coursetype name=TD duration=4 kind=2 colour=0x00FF00", 10,
         cat({text("TD", 13), Bytes{0, 0}, le32(0xFF00), le32(4), Bytes{2, 0, 0, 0}})},
        // Defaults: the colour, the grid's places per hour (20 / 10), kind 1.
        {"coursetype name=\"Cours commun\"", 10,
         cat({text("Cours commun", 13), Bytes{0, 0}, le32(0xFF00000F), le32(2), Bytes{1, 0, 0, 0}})},
        {"status name=PEG quotity=143500 t1=84000 t2fixed=18450 t3=100 default=1 weekly=3600 maxt1week=2000 "
         "maxt1cycle=4000 weeks=2-3,44",
         15,
         cat({text("PEG", 30), Bytes{0}, le32(143500), le32(84000), le32(100), le32(18450), Bytes{1, 0, 0, 0},
              le32(3600), le32(2000), le32(4000), Bytes{0x0C, 0, 0, 0, 0, 0x10, 0}, Bytes{0}})},
        {"status name=\"Formateur EPS\"", 15,
         cat({text("Formateur EPS", 30), Bytes{0}, le32(0), le32(0), le32(0), le32(0), Bytes{0, 0, 0, 0}, le32(3500),
              le32(0), le32(0), weeks41, Bytes{0}})},
    };
    // Each line is parsed alone into a new seed, so the single record found must come from that
    // line, and defaults cannot leak from one case to the next.
    for (const auto& c : cases) {
        loopback::Seed s;
        std::string error;
        ASSERT_TRUE(loopback::parseSeed(std::string(c.line) + "\n", s, error)) << c.line << ": " << error;
        ASSERT_EQ(s.records.size(), 1u) << c.line;
        EXPECT_EQ(s.records[0].slot, c.slot) << c.line;
        EXPECT_EQ(s.records[0].record, c.record) << c.line;
        // Served as the table's image: a header record of 0xFF, then the record.
        const Bytes image = loopback::Store(s).image(c.slot);
        EXPECT_EQ(image, cat({Bytes(c.record.size(), 0xFF), c.record})) << c.line;
    }

    // Each line breaks one rule: a day that does not exist, the wrong date form, an end before the
    // start, a missing start or value, a name too long, or a number out of range. "Quatorzelettre"
    // has 14 characters for a capacity of 13, and week 56 would need a bit beyond the seven bytes,
    // which hold 0 to 55.
    const char* bad[] = {
        "holiday start=31/02/2027",
        "holiday start=2026-11-01",
        "holiday start=02/11/2026 end=01/11/2026",
        "holiday end=01/11/2026",
        "weighting value=-1",
        "weighting",
        "coursetype name=",
        "coursetype name=Quatorzelettre",
        "coursetype name=TD kind=4",
        "status name=\"Un nom de plus de trente lettres\"",
        "status name=PEG default=2",
        "status name=PEG weeks=40-56",
        "status name=PEG quotity=beaucoup",
    };
    for (const char* line : bad) {
        loopback::Seed s;
        std::string error;
        EXPECT_FALSE(loopback::parseSeed(std::string("# sample\n") + line + "\n", s, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
    }
}

namespace {

// A plain frame written from the frame layout: marker 1, mode 1, length,
// zlib stream of the message (format 1, reserved 0, code, addressee 0/kind 3,
// empty payload).
Bytes udpFrame(std::uint32_t code)
{
    // The message comes to 15 bytes: 2 of head, 4 of code, 4 of addressee, the kind 3 and 4 of
    // payload size, which is zero.
    Bytes message{1, 0};
    const Bytes c = le32(code);
    message.insert(message.end(), c.begin(), c.end());
    message.insert(message.end(), {0, 0, 0, 0, 3, 0, 0, 0, 0});
    uLongf n = compressBound(static_cast<uLong>(message.size()));
    Bytes z(n);
    compress2(z.data(), &n, message.data(), static_cast<uLong>(message.size()), 9);
    // compressBound gives the worst case, and compress2 then stores the real length in n. The
    // buffer is cut to it, because the length in the frame must match the stream exactly.
    z.resize(n);
    Bytes frame{1, 1};
    const Bytes l = le32(static_cast<std::uint32_t>(z.size()));
    frame.insert(frame.end(), l.begin(), l.end());
    frame.insert(frame.end(), z.begin(), z.end());
    return frame;
}

// The message code and payload of the first frame of a datagram.
bool readFrame(const Bytes& d, std::uint32_t& code, Bytes& payload)
{
    // A frame starts with six bytes, marker, mode and length, and a shorter datagram cannot be
    // read. Here the mode has to be 1, the plain one.
    if (d.size() < 6 || d[0] != 1 || d[1] != 1)
        return false;
    const std::uint32_t len = LireU32(d.data() + 2);
    if (d.size() < 6 + len)
        return false;
    // Has room for 64 KiB once decompressed; a larger message makes uncompress fail and the
    // function return false. A message below its 15-byte head is turned away as well, before the
    // fields are read.
    Bytes out(1 << 16);
    uLongf n = out.size();
    if (uncompress(out.data(), &n, d.data() + 6, len) != Z_OK || n < 15)
        return false;
    code = LireU32(out.data() + 2);
    const std::uint32_t plen = LireU32(out.data() + 11);
    // The payload length comes from the message itself, so it is limited to what was really
    // decompressed after the 15-byte head. For a host record n is 376 and 361 bytes are copied.
    payload.assign(out.begin() + 15, out.begin() + 15 + std::min<std::size_t>(plen, n - 15));
    return true;
}

} // namespace

TEST_F(LoopbackServerTest, PresenceAndHostOnUdp)
{
    // TCP and UDP share one port number, so a client that knows the one can address the other.
    ASSERT_EQ(server.udpPort(), server.port());
    platform::UdpSocket udp;
    ASSERT_TRUE(udp.bind("127.0.0.1", 0));
    std::uint32_t loopback = 0;
    ASSERT_TRUE(platform::UdpSocket::parseIPv4("127.0.0.1", loopback));
    struct Cas {
        std::uint32_t demande, reponse;
        std::size_t taille;
    };
    // Code 1 is answered by code 2 with an empty payload, and code 3 by code 6 with the host
    // record, in the same 361 bytes as over TCP.
    for (const Cas& cas : {Cas{1, 2, 0}, Cas{3, 6, 361}}) {
        const Bytes f = udpFrame(cas.demande);
        ASSERT_GT(udp.sendTo(f.data(), f.size(), loopback, server.port()), 0);
        // The message loop runs while the test waits, up to the guard delay. Reading at once could
        // find the socket still empty, since UDP gives no sign that the answer is on its way.
        ASSERT_TRUE(platform::MessageLoop::runUntil([&] { return udp.hasPendingDatagram(); }, qztest::DelaiGardeMs));
        Bytes d(65536);
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        const long long n = udp.receiveFrom(d.data(), d.size(), from, fromPort);
        ASSERT_GT(n, 0);
        d.resize(static_cast<std::size_t>(n));
        // The answer must come from the port that was asked, so that a client can match it to the
        // server it addressed.
        EXPECT_EQ(fromPort, server.port());
        std::uint32_t code = 0;
        Bytes payload;
        ASSERT_TRUE(readFrame(d, code, payload));
        EXPECT_EQ(code, cas.reponse);
        EXPECT_EQ(payload.size(), cas.taille);
        if (cas.taille == 361) {
            EXPECT_EQ(LireChaineCourte(payload.data(), 50), "DEMO.SMP");
        }
    }
}

namespace {

// A request (0x70001) written from its layout: reserved, code, addressee,
// parameter, data size, data.
Bytes requestPayload(std::int32_t connection, std::uint32_t code, std::uint32_t value, const Bytes& data)
{
    // The same 19-byte head as the lambda of the bracketing test builds, with the parameter free.
    // Later tests use that parameter for the identifier of the record to change or delete.
    Bytes p{0, 0};
    for (const Bytes& part : {le32(code), le32(static_cast<std::uint32_t>(connection))})
        p.insert(p.end(), part.begin(), part.end());
    p.push_back(2);
    for (const Bytes& part : {le32(value), le32(static_cast<std::uint32_t>(data.size())), data})
        p.insert(p.end(), part.begin(), part.end());
    return p;
}

// A short string of capacity n: length, characters, zeros.
Bytes ss(const std::string& s, std::size_t n)
{
    // Like the text lambda of the seed test. The string must fit: a longer one would lose
    // characters in the resize while its length byte still counted them.
    Bytes b{static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    b.resize(n + 1, 0);
    return b;
}

// Joins two byte strings, so that the expected records below read as a sum of their fields. The
// left side is taken by value and returned, which lets several sums be chained without touching
// the operands.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A modification order: kind, table number, identifier, record.
Bytes order(std::uint8_t kind, std::int32_t table, std::int32_t identifier, const Bytes& record = {})
{
    // In these tests kind 0 is a creation, 1 a change and 2 a deletion. A deletion has no record
    // and is just the 9-byte head.
    return Bytes{kind} + le32(static_cast<std::uint32_t>(table)) + le32(static_cast<std::uint32_t>(identifier)) +
           record;
}

} // namespace

// The requests of the tables the client builds change the server's store;
// every change reaches both clients as a modification order, before the
// requester's answer; refusals and unknown codes push nothing; every
// request is in the log.
TEST_F(LoopbackServerTest, TableRequestsChangeTheStoreAndReachEveryClient)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    // Empties the log so that entry i belongs to case i in the comparison at the end.
    server.clearRequestLog();

    // The request gives the name alone, and the server adds a zero byte and a zero country: 31 + 1
    // + 4 = 36 bytes.
    const Bytes lyon = ss("Lyon", 30) + Bytes{0} + le32(0);
    // Identifiers are multiples of the record size: places of 36 bytes take 36 and 72 in the seed,
    // so Lyon gets 108, and a country of 4 + 31 + 31 bytes gets 66. The cases share one store and
    // depend on their order. Lyon is given country 66 one case before that country is created, so
    // accepting the number does not depend on the record.
    const struct {
        const char* what;
        std::uint32_t code, value;
        Bytes data;
        Bytes answer;  // result byte and answer data
        Bytes pushed;  // the order both clients receive; empty: none
    } cases[] = {
        {"civility created", 0x80060100, 0, ss("Mme", 5), Bytes{1, 6, 0, 0, 0}, order(0, 0, 6, ss("Mme", 5))},
        {"same title, case aside", 0x80060100, 0, ss("MME", 5), Bytes{0}, {}},
        {"civility renamed", 0x80060201, 6, ss("Mlle", 5), Bytes{1}, order(1, 0, 6, ss("Mlle", 5))},
        {"place created after the seed's two", 0x80290001, 0, ss("Lyon", 30), Bytes{1, 108, 0, 0, 0},
         order(0, 6, 108, lyon)},
        {"place name taken", 0x80290200, 108, ss("paris", 30), Bytes{0}, {}},
        {"place's country", 0x80290201, 108, le32(66), Bytes{1},
         order(1, 6, 108, ss("Lyon", 30) + Bytes{0} + le32(66))},
        {"country created", 0x80280100, 0, ss("FRA", 3) + ss("France", 30) + ss("Fran\xE7" "aise", 30),
         Bytes{1, 66, 0, 0, 0}, order(0, 5, 66, ss("FRA", 3) + ss("France", 30) + ss("Fran\xE7" "aise", 30))},
        {"admission mode created", 0x802E0100, 0, ss("Apprentissage", 60), Bytes{1, 61, 0, 0, 0},
         order(0, 4, 61, ss("Apprentissage", 60))},
        {"course grouping created", 0x80180100, 0, ss("LV1", 8), Bytes{1, 9, 0, 0, 0}, order(0, 25, 9, ss("LV1", 8))},
        {"creation of the wrong size", 0x80060100, 0, ss("M.", 4), Bytes{0}, {}},
        {"deletion of no record", 0x80060300, 12, {}, Bytes{0}, {}},
        {"civility deleted", 0x80060300, 6, {}, Bytes{1}, order(2, 0, 6)},
        {"default countries: none to create", 0x80280000, 0, {}, Bytes{1}, {}},
        {"code of no table built", 0x80110100, 0, Bytes(560, 0), Bytes{0}, {}},
    };
    for (const auto& c : cases) {
        a.send(0x70001, requestPayload(a.id, c.code, c.value, c.data));
        EXPECT_EQ(a.next().code, 0x70010u) << c.what;
        // The requester reads the order between the two brackets, and the other client reads the
        // same bytes with nothing around them.
        if (!c.pushed.empty()) {
            const RawMessage o = a.next();
            EXPECT_EQ(o.code, 0x90001u) << c.what << ": the order precedes the answer";
            EXPECT_EQ(o.payload, c.pushed) << c.what;
            const RawMessage other = b.next();
            EXPECT_EQ(other.code, 0x90001u) << c.what;
            EXPECT_EQ(other.payload, c.pushed) << c.what;
        }
        EXPECT_EQ(a.next().code, 0x70011u) << c.what;
        const RawMessage answer = a.next();
        EXPECT_EQ(answer.code, 0x70002u) << c.what;
        EXPECT_EQ(answer.payload, c.answer) << c.what;
    }
    // A marker pushed last comes next: nothing else reached the other client.
    server.pushOrders({order(2, 41, 20)});
    const RawMessage marker = b.next();
    EXPECT_EQ(marker.code, 0x90001u);
    EXPECT_EQ(marker.payload, order(2, 41, 20)) << "the other client received nothing else";

    // Refused requests and the code of no table are logged too, so the log has as many entries as
    // there are cases.
    ASSERT_EQ(server.requestLog().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(server.requestLog()[i].connection, a.id);
        EXPECT_EQ(server.requestLog()[i].code, cases[i].code);
        EXPECT_EQ(server.requestLog()[i].value, cases[i].value);
        EXPECT_EQ(server.requestLog()[i].size, cases[i].data.size());
    }
    // The store keeps the changes for the next client that loads the base.
    EXPECT_TRUE(server.store().records(0).empty());
    // ASSERT comes before the pointer is used on the next line: a missing record ends the test
    // instead of dereferencing null.
    ASSERT_NE(server.store().find(6, 108), nullptr);
    EXPECT_EQ(*server.store().find(6, 108), ss("Lyon", 30) + Bytes{0} + le32(66));
    // The two places of the seed and Lyon; the refused cases left nothing behind.
    EXPECT_EQ(server.store().records(6).size(), 3u);
}

namespace {

// A request sent by the first client and what it brings: the answer (result
// byte and data) and the orders both clients receive, in order, before it.
struct TableCase {
    const char* what;
    std::uint32_t code, value;
    Bytes data;
    Bytes answer;
    std::vector<Bytes> pushed;
};

// Sends one request from a and checks the messages around it in order. b is read once per pushed
// order and not otherwise, so a surplus order for b stays in its queue and is found by the next
// read. That is why the tests push a marker at the end. Changes stay in the store for the
// following case.
void play(RawClient& a, RawClient& b, const TableCase& c)
{
    a.send(0x70001, requestPayload(a.id, c.code, c.value, c.data));
    EXPECT_EQ(a.next().code, 0x70010u) << c.what;
    for (const Bytes& pushed : c.pushed) {
        const RawMessage o = a.next();
        EXPECT_EQ(o.code, 0x90001u) << c.what << ": the order precedes the answer";
        EXPECT_EQ(o.payload, pushed) << c.what;
        const RawMessage other = b.next();
        EXPECT_EQ(other.code, 0x90001u) << c.what;
        EXPECT_EQ(other.payload, pushed) << c.what;
    }
    EXPECT_EQ(a.next().code, 0x70011u) << c.what;
    const RawMessage answer = a.next();
    EXPECT_EQ(answer.code, 0x70002u) << c.what;
    EXPECT_EQ(answer.payload, c.answer) << c.what;
}

// A course type as the client asks it: its local record, name at 8, kind at 28.
Bytes courseTypeAsked(const std::string& name, std::uint8_t kind)
{
    // The client's form has 32 bytes: 8 zeros, 14 of name, 6 zeros, the kind at 28 and 3 zeros.
    // The network record is shorter, so the two cannot be exchanged.
    Bytes b = Bytes(8, 0) + ss(name, 13) + Bytes(6, 0);
    b.push_back(kind);
    return b + Bytes(3, 0);
}
Bytes courseType(const std::string& name, std::uint32_t colour, std::int32_t duration, std::uint8_t kind)
{
    // The record has 14 + 2 + 4 + 4 + 4 = 28 bytes, which is why course types get the identifiers
    // 28, 56 and 84.
    return ss(name, 13) + Bytes{0, 0} + le32(colour) + le32(static_cast<std::uint32_t>(duration)) +
           Bytes{kind, 0, 0, 0};
}
Bytes statusAsked(const std::string& name, std::int32_t quotity, std::int32_t t1, std::int32_t t2fixed)
{
    // The request has 31 + 1 + 12 = 44 bytes; the case with 43 shows that one byte less is
    // refused.
    return ss(name, 30) + Bytes{0} + le32(static_cast<std::uint32_t>(quotity)) + le32(static_cast<std::uint32_t>(t1)) +
           le32(static_cast<std::uint32_t>(t2fixed));
}
// A status as the client creates it: T3 0, weekly quotity 3500, maxima 0,
// weeks 1 to 41.
Bytes status(const std::string& name, std::int32_t quotity, std::int32_t t1, std::int32_t t3, std::int32_t t2fixed,
             std::uint8_t byDefault)
{
    // T3 stands before the fixed T2 here, although the request has no T3 and sends the fixed T2
    // right after T1. The whole record is 72 bytes, the first identifier of the table.
    return ss(name, 30) + Bytes{0} + le32(static_cast<std::uint32_t>(quotity)) + le32(static_cast<std::uint32_t>(t1)) +
           le32(static_cast<std::uint32_t>(t3)) + le32(static_cast<std::uint32_t>(t2fixed)) +
           Bytes{byDefault, 0, 0, 0} + le32(3500) + le32(0) + le32(0) + Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00} +
           Bytes{0};
}
// Two doubles, 16 bytes, so holidays are numbered 16, 32, 48 and on.
Bytes holiday(double start, double end) { return r64(start) + r64(end); }

} // namespace

// The requests of weightings, course types, teacher statuses and holidays
// change the store and reach both clients; refusals change and push
// nothing.
TEST_F(LoopbackServerTest, RequestsOfWeightingsCourseTypesStatusesAndHolidays)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    server.clearRequestLog();

    // The demo grid has 20 places for 10 hours: 2 places per hour.
    const double sep1 = 46266, sep5 = 46270, sep7 = 46272, sep10 = 46275, nov1 = 46327, dec25 = 46381,
                 dec29 = 46385, jan1 = 46388, jul14 = 46582, aug26 = 46260, aug28 = 46262;
    // Identifiers are not handed out twice: holidays 48 and 64 are deleted, and the next one still
    // gets 80. A new course type takes the duration of Aucun once that exists: 2 from the grid at
    // first, then 5 for Atelier after Aucun was changed. A value or name held by another record is
    // refused, names being compared without regard to case.
    const TableCase cases[] = {
        {"weighting created", 0x80070100, 0, le32(18000), Bytes{1, 4, 0, 0, 0}, {order(0, 1, 4, le32(18000))}},
        {"weighting value held", 0x80070100, 0, le32(18000), Bytes{0}, {}},
        {"weighting of 3 bytes", 0x80070100, 0, Bytes{1, 2, 3}, Bytes{0}, {}},
        {"weighting's value", 0x80070201, 4, le32(36000), Bytes{1}, {order(1, 1, 4, le32(36000))}},
        {"second weighting", 0x80070100, 0, le32(9000), Bytes{1, 8, 0, 0, 0}, {order(0, 1, 8, le32(9000))}},
        {"value of another", 0x80070201, 8, le32(36000), Bytes{0}, {}},
        {"weighting deleted", 0x80070300, 8, {}, Bytes{1}, {order(2, 1, 8)}},
        {"weighting of no record", 0x80070300, 8, {}, Bytes{0}, {}},

        {"built-in course type: the grid's places per hour", 0x800D0100, 0, courseTypeAsked("TD", 2),
         Bytes{1, 28, 0, 0, 0}, {order(0, 10, 28, courseType("TD", 0xFF00000F, 2, 2))}},
        {"course type name taken, case aside", 0x800D0100, 0, courseTypeAsked("td", 2), Bytes{0}, {}},
        {"course type without name", 0x800D0100, 0, courseTypeAsked("", 1), Bytes{0}, {}},
        {"course type asked as a network record", 0x800D0100, 0, courseType("TP", 0, 2, 2), Bytes{0}, {}},
        {"Aucun", 0x800D0100, 0, courseTypeAsked("Aucun", 0), Bytes{1, 56, 0, 0, 0},
         {order(0, 10, 56, courseType("Aucun", 0xFF00000F, 2, 0))}},
        {"duration of Aucun", 0x800D0202, 56, le32(5), Bytes{1}, {order(1, 10, 56, courseType("Aucun", 0xFF00000F, 5, 0))}},
        {"other type: the duration of Aucun", 0x800D0100, 0, courseTypeAsked("Atelier", 1), Bytes{1, 84, 0, 0, 0},
         {order(0, 10, 84, courseType("Atelier", 0xFF00000F, 5, 1))}},
        {"renamed to a name taken", 0x800D0201, 84, ss("AUCUN", 13), Bytes{0}, {}},
        {"renamed to no name", 0x800D0201, 84, ss("", 13), Bytes{0}, {}},
        {"kind", 0x800D0203, 84, Bytes{3}, Bytes{1}, {order(1, 10, 84, courseType("Atelier", 0xFF00000F, 5, 3))}},
        {"course type deleted", 0x800D0300, 28, {}, Bytes{1}, {order(2, 10, 28)}},

        {"status created with the client's defaults", 0x80250100, 0, statusAsked("PEG", 143500, 84000, 18450),
         Bytes{1, 72, 0, 0, 0}, {order(0, 15, 72, status("PEG", 143500, 84000, 0, 18450, 0))}},
        {"status name taken, case aside", 0x80250100, 0, statusAsked("peg", 1, 1, 1), Bytes{0}, {}},
        {"status of 43 bytes", 0x80250100, 0, Bytes(43, 0), Bytes{0}, {}},
        {"default byte", 0x80250205, 72, Bytes{1}, Bytes{1}, {order(1, 15, 72, status("PEG", 143500, 84000, 0, 18450, 1))}},
        {"default byte of 2 bytes", 0x80250205, 72, Bytes{1, 0}, Bytes{0}, {}},
        {"T3", 0x80250204, 72, le32(100), Bytes{1}, {order(1, 15, 72, status("PEG", 143500, 84000, 100, 18450, 1))}},
        {"default of no record", 0x80250205, 144, Bytes{1}, Bytes{0}, {}},

        {"holiday created", 0x80090100, 0, holiday(nov1, nov1), Bytes{1, 16, 0, 0, 0}, {order(0, 3, 16, holiday(nov1, nov1))}},
        {"holiday starting the same day", 0x80090100, 0, holiday(nov1, nov1 + 1), Bytes{0}, {}},
        {"holiday ending before it starts", 0x80090100, 0, holiday(jan1, dec25), Bytes{0}, {}},
        {"Christmas", 0x80090100, 0, holiday(dec25, jan1), Bytes{1, 32, 0, 0, 0}, {order(0, 3, 32, holiday(dec25, jan1))}},
        {"after the year", 0x80090100, 0, holiday(jul14, jul14), Bytes{1, 48, 0, 0, 0}, {order(0, 3, 48, holiday(jul14, jul14))}},
        {"before the year", 0x80090100, 0, holiday(aug26, aug28), Bytes{1, 64, 0, 0, 0}, {order(0, 3, 64, holiday(aug26, aug28))}},
        {"holidays brought inside the year", 0x80090500, 0, holiday(sep7, dec29), Bytes{1},
         {order(2, 3, 48), order(2, 3, 64), order(1, 3, 32, holiday(dec25, dec29))}},
        {"across the first date", 0x80090100, 0, holiday(sep5, sep10), Bytes{1, 80, 0, 0, 0}, {order(0, 3, 80, holiday(sep5, sep10))}},
        {"on the first date", 0x80090100, 0, holiday(sep7, sep7), Bytes{1, 96, 0, 0, 0}, {order(0, 3, 96, holiday(sep7, sep7))}},
        {"a cut start would be taken", 0x80090500, 0, holiday(sep7, dec29), Bytes{0}, {}},
        {"dates not a range", 0x80090500, 0, holiday(dec29, sep7), Bytes{0}, {}},
        {"holiday deleted", 0x80090300, 96, {}, Bytes{1}, {order(2, 3, 96)}},
        {"cut at the first date", 0x80090500, 0, holiday(sep7, dec29), Bytes{1}, {order(1, 3, 80, holiday(sep7, sep10))}},
        {"nothing outside", 0x80090500, 0, holiday(sep1, jan1), Bytes{1}, {}},
        {"every holiday deleted", 0x80090501, 0, {}, Bytes{1}, {order(2, 3, 16), order(2, 3, 32), order(2, 3, 80)}},
        {"code of the family not served", 0x80090101, 0, holiday(nov1, nov1), Bytes{0}, {}},
    };
    // The order matters most for the holidays. Bringing them into sep7 to dec29 deletes 48 and 64,
    // which lie outside, and cuts the end of 32. Holiday 80, from sep5 to sep10, would be cut to
    // start on sep7, the day that 96 holds, so the whole request is refused. Once 96 is deleted,
    // the same request succeeds and 80 runs from sep7 to sep10.
    for (const TableCase& c : cases)
        play(a, b, c);
    // A marker pushed last comes next: nothing else reached the other client.
    server.pushOrders({order(2, 41, 20)});
    const RawMessage marker = b.next();
    EXPECT_EQ(marker.code, 0x90001u);
    EXPECT_EQ(marker.payload, order(2, 41, 20)) << "the other client received nothing else";

    ASSERT_EQ(server.requestLog().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(server.requestLog()[i].code, cases[i].code);
        EXPECT_EQ(server.requestLog()[i].size, cases[i].data.size());
    }
    const loopback::Store& store = server.store();
    // Weighting 8 was deleted, and 4 holds the value it was changed to, since refused requests did
    // not alter it.
    ASSERT_EQ(store.records(1).size(), 1u);
    EXPECT_EQ(store.records(1).at(4), le32(36000));
    // Type 28 was deleted; Aucun at 56 and Atelier at 84 remain, the latter with the kind from its
    // last accepted change.
    ASSERT_EQ(store.records(10).size(), 2u);
    EXPECT_EQ(store.records(10).at(84), courseType("Atelier", 0xFF00000F, 5, 3));
    ASSERT_EQ(store.records(15).size(), 1u);
    EXPECT_EQ(store.records(15).at(72), status("PEG", 143500, 84000, 100, 18450, 1));
    EXPECT_TRUE(store.records(3).empty());
}

// A calendar's network record: name (short string of 30), the year's
// weeks, the four periods' weeks, 65 bytes of period data.
Bytes calendarRecord(const std::string& name, const Bytes& weeks, std::uint8_t data = 0)
{
    // The record is 31 bytes of name, five week sets of 7 and 65 of period data, 131 in total, the
    // first identifier of the calendars.
    return ss(name, 30) + weeks + Bytes(65, data);
}
// The five week sets of a new calendar: 1..52, 1..13, 14..26, 27..39, 40..52.
const Bytes kNewCalendarWeeks = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, // 1..52
                                 0xFE, 0x3F, 0, 0, 0, 0, 0,                // 1..13
                                 0, 0xC0, 0xFF, 0x07, 0, 0, 0,             // 14..26
                                 0, 0, 0, 0xF8, 0xFF, 0, 0,                // 27..39
                                 0, 0, 0, 0, 0, 0xFF, 0x1F};               // 40..52

TEST(LoopbackSeed, KindsOfCalendarsAndUnavailabilities)
{
    // Weeks 1 to 20 fill byte 0 from bit 1, byte 1, and byte 2 up to bit 4: FE FF 1F. Weeks 21 to
    // 40 take over at bit 5 of byte 2, E0, and end with week 40 as bit 0 of byte 5. The two empty
    // periods are 14 zeros, and the year keeps its default of 52 weeks.
    const Bytes semestres = Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F} + Bytes{0xFE, 0xFF, 0x1F, 0, 0, 0, 0} +
                            Bytes{0, 0, 0xE0, 0xFF, 0xFF, 0x01, 0} + Bytes(14, 0);
    // An unavailability takes 24 bytes: resource, type padded to four, first and last place, seven
    // bytes of weeks and one of padding. Without type and weeks on the line it is of type 1 and
    // covers weeks 1 to 52. Week 5 alone is bit 5 of byte 0, 20.
    const struct {
        const char* line;
        int slot;
        Bytes record;
    } cases[] = {
        {"calendar name=\"\"", 2, calendarRecord("", kNewCalendarWeeks)},
        {"calendar name=Semestres period1=1-20 period2=21-40 period3= period4=", 2,
         calendarRecord("Semestres", semestres)},
        {"unavailability resource=560 first=50 last=59", 30,
         le32(560) + Bytes{1, 0, 0, 0} + le32(50) + le32(59) + Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0}},
        {"unavailability resource=1120 type=0 first=0 last=0 weeks=5", 30,
         le32(1120) + Bytes{0, 0, 0, 0} + le32(0) + le32(0) + Bytes{0x20, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        loopback::Seed s;
        std::string error;
        ASSERT_TRUE(loopback::parseSeed(std::string(c.line) + "\n", s, error)) << c.line << ": " << error;
        ASSERT_EQ(s.records.size(), 1u) << c.line;
        EXPECT_EQ(s.records[0].slot, c.slot) << c.line;
        EXPECT_EQ(s.records[0].record, c.record) << c.line;
    }
    // Covers a name above 30 characters, a week beyond the year, a missing or earlier last place,
    // a negative resource and a line with type 2 and no resource. The equal places first=0 last=0
    // above are accepted, so the end may be the same as the start but not before it.
    const char* bad[] = {
        "calendar name=\"Un nom de plus de trente lettres\"",
        "calendar name=A period2=14-60",
        "unavailability resource=560 first=5",
        "unavailability resource=560 first=5 last=4",
        "unavailability resource=-1 first=0 last=1",
        "unavailability first=0 last=1 type=2",
    };
    for (const char* line : bad) {
        loopback::Seed s;
        std::string error;
        EXPECT_FALSE(loopback::parseSeed(std::string("# sample\n") + line + "\n", s, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
    }
}

TEST_F(LoopbackServerTest, RequestsOfCalendars)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    // The request's parameter is the model: 0 gives the default weeks, 131 copies that calendar,
    // and 393 names no record and is refused. The second identifier is 262, or 0x106, hence the
    // answer bytes 6 and 1. The name must come as the full 31 bytes.
    const TableCase cases[] = {
        {"a new calendar", 0x80080100, 0, ss("Semestres", 30), Bytes{1, 131, 0, 0, 0},
         {order(0, 2, 131, calendarRecord("Semestres", kNewCalendarWeeks))}},
        {"a copy of the first", 0x80080100, 131, ss("Copie", 30), Bytes{1, 6, 1, 0, 0},
         {order(0, 2, 262, calendarRecord("Copie", kNewCalendarWeeks))}},
        {"a name held, case aside", 0x80080100, 0, ss("COPIE", 30), Bytes{0}, {}},
        {"a model that is no calendar", 0x80080100, 393, ss("Autre", 30), Bytes{0}, {}},
        {"a name of 30 bytes", 0x80080100, 0, Bytes(30, 0), Bytes{0}, {}},
        {"no code to change a calendar", 0x80080200, 131, calendarRecord("Annuel", kNewCalendarWeeks), Bytes{0}, {}},
    };
    for (const TableCase& c : cases)
        play(a, b, c);
    server.pushOrders({order(2, 41, 20)});
    const RawMessage marker = b.next();
    EXPECT_EQ(marker.payload, order(2, 41, 20)) << "the other client received nothing else";
    // The two created calendars; neither the refused names nor the change request altered the
    // table.
    EXPECT_EQ(server.store().records(2).size(), 2u);
}

// A copy takes the model's weeks and period data under its own name.
TEST(LoopbackCalendars, ACopyKeepsTheWeeksAndDataOfItsModel)
{
    loopback::Seed seed;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed("calendar name=Semestres period1=1-20 period2=21-40 period3= period4=\n", seed,
                                    erreur))
        << erreur;
    loopback::Store store(seed);
    Bytes model = *store.find(2, 131);
    // The period data starts at 31 + 35 = 66. It is filled with a visible value because the seed
    // leaves zeros there, and a copy that forgot this part would otherwise look right.
    std::fill(model.begin() + 66, model.end(), 0x5A);
    ASSERT_TRUE(store.modify(2, 131, model));
    // The request is applied directly to the store, without a server or a connection, so the
    // orders are read from the result and not from a client.
    loopback::Request r;
    r.code = 0x80080100;
    r.value = 131;
    r.data = ss("Copie", 30);
    bool known = false;
    const loopback::RequestResult result = loopback::applyTableRequest(store, r, known);
    EXPECT_TRUE(known);
    ASSERT_EQ(result.result, 1);
    // The expected copy is the model with its first 31 bytes, the name, replaced.
    Bytes copy = model;
    std::copy_n(ss("Copie", 30).begin(), 31, copy.begin());
    ASSERT_NE(store.find(2, 262), nullptr);
    EXPECT_EQ(*store.find(2, 262), copy);
    EXPECT_EQ(result.orders, std::vector<Bytes>{order(0, 2, 262, copy)});
}

// The availability records of a resource copied to another resource, then
// deleted; owners that do not exist and wrong sizes change nothing.
TEST(LoopbackAvailabilities, CopiedToAnotherOwnerAndDeleted)
{
    loopback::Seed seed;
    std::string erreur;
    // A raw resource record of 560 zero bytes, written as two hexadecimal digits a byte. Used
    // twice, it creates resources 560 and 1120, so that the owners named below exist.
    const std::string resource = "record table=.RES data=" + std::string(2 * 560, '0') + "\n";
    ASSERT_TRUE(loopback::parseSeed(resource + resource +
                                        "unavailability resource=560 first=50 last=59\n"
                                        "unavailability resource=1120 first=0 last=3\n"
                                        "unavailability resource=560 type=0 first=80 last=99 weeks=2\n",
                                    seed, erreur))
        << erreur;
    loopback::Store store(seed);
    // Records of 24 bytes get identifiers 24, 48 and 72. The first and the third belong to 560,
    // and 48 belongs to 1120. They are copied here, before the cases change the table.
    const Bytes first = *store.find(30, 24), third = *store.find(30, 72);
    // The owner is the first field, so a copied record differs from its source in those four bytes
    // alone.
    auto owner = [](Bytes record, std::int32_t id) {
        std::copy_n(le32(static_cast<std::uint32_t>(id)).begin(), 4, record.begin());
        return record;
    };
    auto copy = [](std::uint8_t slot, std::int32_t from, std::int32_t to) {
        return Bytes{slot, 0, 0, 0} + le32(static_cast<std::uint32_t>(from)) + le32(static_cast<std::uint32_t>(to));
    };
    // Here the resource comes first and the table after it, the reverse of the copy request.
    auto removal = [](std::int32_t id, std::uint8_t slot) {
        return le32(static_cast<std::uint32_t>(id)) + Bytes{slot, 0, 0, 0};
    };
    // The copy adds 96 and 120 to what 1120 already had and does not replace it, so the later
    // deletion removes three records: 48, 96 and 120. The refusals between them check each field
    // in turn: an unknown target, an unknown source, the same resource twice, the wrong table and
    // a wrong size.
    const struct {
        const char* what;
        std::uint32_t code;
        Bytes data;
        int result;
        std::vector<Bytes> orders;
    } cases[] = {
        {"copied", 0x801F0101, copy(30, 560, 1120), 1,
         {order(0, 30, 96, owner(first, 1120)), order(0, 30, 120, owner(third, 1120))}},
        {"to no resource", 0x801F0101, copy(30, 560, 1680), 0, {}},
        {"from no resource", 0x801F0101, copy(30, 1680, 560), 0, {}},
        {"onto itself", 0x801F0101, copy(30, 560, 560), 0, {}},
        {"of another table", 0x801F0101, copy(29, 560, 1120), 0, {}},
        {"of 11 bytes", 0x801F0101, Bytes(11, 0), 0, {}},
        {"deleted", 0x801F0301, removal(1120, 30), 1, {order(2, 30, 48), order(2, 30, 96), order(2, 30, 120)}},
        {"deleted of no resource", 0x801F0301, removal(1680, 30), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loopback::Request r;
        r.code = c.code;
        r.data = c.data;
        bool known = false;
        const loopback::RequestResult result = loopback::applyTableRequest(store, r, known);
        EXPECT_TRUE(known);
        EXPECT_EQ(result.result, c.result);
        EXPECT_EQ(result.orders, c.orders);
    }
    // The two records of 560 are still there: copying did not move them, and the deletion touched
    // only the other owner.
    EXPECT_EQ(store.records(30).size(), 2u);
}

// A default-creation request creates, once, the defaults the table misses,
// as the client's exclusive-mode path would, each as a creation order.
TEST(LoopbackDefaults, TheMissingDefaultsAreCreatedOnce)
{
    // A built-in course type has the default colour and lasts one hour, so the duration to expect
    // is the number of places per hour.
    const auto typologie = [](const std::string& nom, std::uint8_t genre, std::uint32_t duree) {
        return ss(nom, 13) + Bytes{0, 0} + le32(0xFF00000Fu) + le32(duree) + Bytes{genre, 0, 0, 0};
    };
    // The empty subject numbered n: no text, the default colour, flag A.
    const auto matiereVide = [](std::uint32_t n) {
        // The texts, flags and numbers add up to 228 bytes. The seed's subject has identifier 228,
        // so the empty one is 456. Its number is the last field and is one more than that of the
        // subject already there.
        return ss("", 16) + ss("", 80) + ss("", 30) + ss("", 65) + Bytes{0} + le32(0xFF00000Fu) + le32(0) + le32(0) +
               le32(0) + le32(0) + Bytes{1, 0} + ss("", 3) + Bytes{0, 0} + le32(n);
    };
    // The thirteen default weightings in the order they are created. The identifier grows by the 4
    // bytes of a record, from 4 to 52.
    std::vector<Bytes> ponderations;
    std::int32_t id = 0;
    for (std::uint32_t v : {36000u, 0u, 9000u, 12000u, 18000u, 24000u, 27000u, 45000u, 48000u, 54000u, 60000u, 63000u,
                            72000u})
        ponderations.push_back(order(0, 1, id += 4, le32(v)));
    // Two rules appear. Civilities, course types and the empty subject are completed one by one,
    // so a held entry is left out and the others take the following identifiers. Weightings are
    // created only in an empty table, and one record stops them. A grid of 30 places for 10 hours
    // gives a duration of 3, and the default one of 20 gives 2.
    const struct {
        const char* what;
        const char* seed;
        std::uint32_t code;
        std::vector<Bytes> orders;
    } cases[] = {
        {"civilities, one title held case aside", "civility title=mme\n", 0x80060000,
         {order(0, 0, 12, ss("", 5)), order(0, 0, 18, ss("M.", 5)), order(0, 0, 24, ss("Mlle", 5))}},
        {"weightings on an empty table", "", 0x80070000, ponderations},
        {"weightings on a table that holds one", "record table=.PON data=10270000\n", 0x80070000, {}},
        {"course types, one hour of a grid of 3 places an hour", "base places=30 hours=10\n", 0x800D0000,
         {order(0, 10, 28, typologie("Aucun", 0, 3)), order(0, 10, 56, typologie("Cours", 1, 3)),
          order(0, 10, 84, typologie("TD", 2, 3)), order(0, 10, 112, typologie("TP", 2, 3)),
          order(0, 10, 140, typologie("Option", 3, 3))}},
        {"course types, one held", "record table=.TYP data=" "05" "434f555253" "0000000000000000" "0000"
                                   "0f0000ff" "04000000" "01000000\n",
         0x800D0000,
         {order(0, 10, 56, typologie("Aucun", 0, 2)), order(0, 10, 84, typologie("TD", 2, 2)),
          order(0, 10, 112, typologie("TP", 2, 2)), order(0, 10, 140, typologie("Option", 3, 2))}},
        {"countries: none built in", "", 0x80280000, {}},
        {"subjects: the empty one, with the next number and no relation", "subject code=MATHS label=Maths\n",
         0x800E0000, {order(0, 11, 456, matiereVide(2))}},
        {"subjects: the empty one held", "subject code= label=\n", 0x800E0000, {}},
        {"families: the old subject family renamed", "family kind=1 label=CCCA\nfamily kind=0 label=Ccca\n",
         0x800B0000, {order(1, 8, 30, Bytes{0} + ss("CFA", 13))}},
        {"families: none created while the apprenticeship is not managed", "", 0x800B0000, {}},
        {"the default calendar", "", 0x80080000, {order(0, 2, 131, calendarRecord("", kNewCalendarWeeks))}},
        {"the default calendar held", "calendar name=\"\" period1=1-52\n", 0x80080000, {}},
        {"unavailabilities: none built in", "", 0x801D0000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loopback::Seed seed;
        std::string erreur;
        ASSERT_TRUE(loopback::parseSeed(c.seed, seed, erreur)) << erreur;
        loopback::Store store(seed);
        loopback::Request r;
        r.code = c.code;
        ASSERT_TRUE(loopback::isDefaultCreation(r.code));
        const loopback::RequestResult first = loopback::createDefaultRecords(store, r, seed.grid);
        EXPECT_EQ(first.result, 1);
        EXPECT_TRUE(first.answer.empty());
        EXPECT_EQ(first.orders, c.orders);
        // The same request on the store just filled. It still succeeds with result 1, since
        // nothing to create is not a failure.
        const loopback::RequestResult second = loopback::createDefaultRecords(store, r, seed.grid);
        EXPECT_EQ(second.result, 1);
        EXPECT_TRUE(second.orders.empty()) << "nothing created twice";
    }
    // The code of an ordinary creation, ending in 0100, and one without the high byte 80 must both
    // be told apart from a default creation.
    EXPECT_FALSE(loopback::isDefaultCreation(0x80060100));
    EXPECT_FALSE(loopback::isDefaultCreation(0x00060000));
}

// Curricula, modules and their relation: a label and code pair unique
// together, a relation only between live records and once, a module in a
// curriculum kept, a curriculum deleted with its relations; every change
// reaches both clients before the answer.
TEST_F(LoopbackServerTest, CurriculaModulesAndTheirRelation)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));

    // A curriculum and a module share this layout of 31 + 21 = 52 bytes, so both tables number
    // from 52. Identifiers are counted per table, and rel(52, 52) joins two different records.
    auto lc = [](const char* libelle, const char* code) { return ss(libelle, 30) + ss(code, 20); };
    auto rel = [](std::uint32_t cursus, std::uint32_t module) { return le32(cursus) + le32(module); };
    // Record 104 differs from 52 only by its code, so changing that code to capcui would make the
    // same pair and is refused, while a new label is accepted. Module 52 cannot be deleted while a
    // relation names it; the last case deletes it once relation 24 has gone with curriculum 104.
    // Relations are removed before the record they name, so a client does not hold a relation to
    // nothing.
    const TableCase cases[] = {
        {"curriculum created", 0x80100100, 0, lc("CAP Cuisine", "CAPCUI"), Bytes{1, 52, 0, 0, 0},
         {order(0, 13, 52, lc("CAP Cuisine", "CAPCUI"))}},
        {"same label and code, case aside", 0x80100100, 0, lc("cap cuisine", "capcui"), Bytes{0}, {}},
        {"same label, another code", 0x80100100, 0, lc("CAP Cuisine", "CAPCUI2"), Bytes{1, 104, 0, 0, 0},
         {order(0, 13, 104, lc("CAP Cuisine", "CAPCUI2"))}},
        {"module created", 0x80340101, 0, lc("Hygiene", "HYG"), Bytes{1, 52, 0, 0, 0},
         {order(0, 14, 52, lc("Hygiene", "HYG"))}},
        {"code making a pair held", 0x80100202, 104, ss("capcui", 20), Bytes{0}, {}},
        {"label changed", 0x80100201, 104, ss("CAP Boulanger", 30), Bytes{1},
         {order(1, 13, 104, lc("CAP Boulanger", "CAPCUI2"))}},
        {"relation created", 0x80350100, 0, rel(52, 52), Bytes{1, 8, 0, 0, 0}, {order(0, 40, 8, rel(52, 52))}},
        {"the same pair again", 0x80350100, 0, rel(52, 52), Bytes{0}, {}},
        {"relation to no module", 0x80350100, 0, rel(52, 104), Bytes{0}, {}},
        {"relation of the wrong size", 0x80350100, 0, le32(52), Bytes{0}, {}},
        {"module in a curriculum", 0x80340300, 52, {}, Bytes{0}, {}},
        {"second relation", 0x80350100, 0, rel(104, 52), Bytes{1, 16, 0, 0, 0}, {order(0, 40, 16, rel(104, 52))}},
        {"relation deleted", 0x80350303, 16, {}, Bytes{1}, {order(2, 40, 16)}},
        {"relation deleted twice", 0x80350303, 16, {}, Bytes{0}, {}},
        {"relations of a curriculum", 0x80350301, 0, le32(52), Bytes{1}, {order(2, 40, 8)}},
        {"third relation", 0x80350100, 0, rel(104, 52), Bytes{1, 24, 0, 0, 0}, {order(0, 40, 24, rel(104, 52))}},
        {"curriculum deleted with its relations", 0x80100300, 104, {}, Bytes{1}, {order(2, 40, 24), order(2, 13, 104)}},
        {"default relations", 0x80350000, 0, {}, Bytes{1}, {}},
        {"module deleted", 0x80340300, 52, {}, Bytes{1}, {order(2, 14, 52)}},
    };
    for (const TableCase& c : cases)
        play(a, b, c);
    server.pushOrders({order(2, 41, 20)});
    EXPECT_EQ(b.next().payload, order(2, 41, 20)) << "the other client received nothing else";
    // Curriculum 52 is left: deleting its relations in a request of their own did not delete it.
    EXPECT_EQ(server.store().records(13).size(), 1u);
    EXPECT_TRUE(server.store().records(14).empty());
    EXPECT_TRUE(server.store().records(40).empty());
}

// Exclusive mode granted to one client from a test: the grant and the mode
// reach that client alone; meanwhile the store refuses changes; released, it
// takes them again.
TEST_F(LoopbackServerTest, ExclusiveModeGrantedOnRequest)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));

    ASSERT_TRUE(server.grantExclusiveMode(a.id));
    // The grant comes first and the mode itself after it, in two messages, though the client had
    // not asked for the mode.
    RawMessage m = a.next();
    EXPECT_EQ(m.code, 0x60002u) << "the answer to a demand";
    EXPECT_EQ(m.payload, (Bytes{1}));
    m = a.expect(0x60005);
    ASSERT_EQ(m.payload.size(), 212u);
    EXPECT_EQ(m.payload[0], 3) << "client";
    EXPECT_EQ(m.payload[1], 1) << "on";
    EXPECT_EQ(server.exclusiveHolder(), a.id);
    // A second holder is refused outright, and the first one keeps the mode.
    EXPECT_FALSE(server.grantExclusiveMode(b.id)) << "held by another";

    // An ordinary creation from the other client, one that succeeds when the mode is free, as the
    // end of this test shows.
    b.send(0x70001, requestPayload(b.id, 0x80060100, 0, ss("M.", 5)));
    EXPECT_EQ(b.expect(0x70002).payload, (Bytes{0}));
    EXPECT_TRUE(server.store().records(0).empty());

    // Only the connection that holds the mode can release it; the call for b changes nothing, and
    // the next line still succeeds for a.
    EXPECT_FALSE(server.releaseExclusiveMode(b.id));
    ASSERT_TRUE(server.releaseExclusiveMode(a.id));
    m = a.next();
    EXPECT_EQ(m.code, 0x60004u);
    EXPECT_EQ(m.payload, (Bytes{1}));
    m = a.expect(0x60005);
    EXPECT_EQ(m.payload[1], 0) << "off";
    EXPECT_EQ(server.exclusiveHolder(), 0);

    // The same request as before, now accepted. It gets identifier 6, the first of the table, so
    // the refused attempt used up no identifier.
    b.send(0x70001, requestPayload(b.id, 0x80060100, 0, ss("M.", 5)));
    EXPECT_EQ(b.expect(0x70002).payload, (Bytes{1, 6, 0, 0, 0}));
}

namespace {

// Plays the client's side of a stream the server asks of it: announces the
// content compressed, then sends each block asked; returns the first other
// message (the acknowledgement).
RawMessage serveStream(RawClient& c, std::uint8_t kind, const Bytes& content)
{
    // The content is compressed first because the announcement must give the compressed size,
    // which the server uses to plan its asks.
    uLongf n = compressBound(static_cast<uLong>(content.size()));
    Bytes z(n);
    compress2(z.data(), &n, content.data(), static_cast<uLong>(content.size()), Z_DEFAULT_COMPRESSION);
    z.resize(n);
    Bytes ready(8, 0);
    ready[0] = kind;
    PoserU32(ready.data() + 4, static_cast<std::uint32_t>(z.size()));
    c.send(0x50002, ready);
    for (;;) {
        RawMessage m = c.next();
        // Anything that is not a 12-byte ask ends the exchange and goes to the caller. This is how
        // the acknowledgement, or an unexpected message, gets out of the loop.
        if (m.code != 0x50004 || m.payload.size() != 12)
            return m;
        const std::uint32_t at = LireU32(m.payload.data() + 4);
        // Sends what was asked or what is left, whichever is smaller. An offset at or past the end
        // gives a count of 0, which also keeps the subtraction from wrapping.
        const std::uint32_t count = std::min<std::uint32_t>(
            LireU32(m.payload.data() + 8), at < z.size() ? static_cast<std::uint32_t>(z.size() - at) : 0);
        // The message has a fixed size with the data from 8 onward, which leaves room for 4100
        // bytes. An ask must stay within that for the copy below to fit.
        Bytes b(4108, 0);
        b[0] = kind;
        PoserU32(b.data() + 4, count);
        std::copy_n(z.begin() + at, count, b.begin() + 8);
        c.send(0x50005, b);
    }
}

} // namespace

// A client giving the exclusive mode up is asked for its base, then for its
// user information; the server keeps both, releases the mode and tells the
// other clients whether the base changed. A refused base keeps the
// server's own.
TEST_F(LoopbackServerTest, GivingExclusiveModeUpWritesTheClientsBaseBack)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    EXPECT_FALSE(server.giveUpExclusiveMode(a.id)) << "not held";

    ASSERT_TRUE(server.grantExclusiveMode(a.id));
    RawMessage m = b.expect(0x60005);
    ASSERT_EQ(m.payload.size(), 212u);
    EXPECT_EQ(m.payload[0], 2) << "the others learn that the server is in exclusive mode";
    EXPECT_EQ(m.payload[1], 1);
    EXPECT_EQ(LireI32(m.payload.data() + 4), a.id);

    // The client's base: the server's own with a place added and one gone.
    loopback::Store changed = server.store();
    // The new place becomes 108, after the two of the seed, and 36 is removed. One addition and
    // one removal show that the base is replaced and not merged. The store is a copy, so the
    // server's own does not change here.
    changed.create(6, ss("Nice", 30) + Bytes{0} + le32(66));
    ASSERT_TRUE(changed.remove(6, 36));
    // Giving up succeeds at once but only starts the process. The next call is refused because the
    // process is already under way, even though a still holds the mode.
    ASSERT_TRUE(server.giveUpExclusiveMode(a.id));
    EXPECT_FALSE(server.giveUpExclusiveMode(a.id)) << "given up already";
    EXPECT_EQ(a.expect(0x50001).payload, (Bytes{0})) << "the base first";
    EXPECT_EQ(server.exclusiveHolder(), a.id) << "held until the streams are in";
    // The image is built from the changed store. serveStream returns the acknowledgement, whose
    // payload repeats the stream's kind.
    m = serveStream(a, 0, loopback::baseImage(loopback::demoSeed(), changed));
    EXPECT_EQ(m.code, 0x50006u);
    EXPECT_EQ(m.payload, (Bytes{0}));
    EXPECT_EQ(a.next().payload, (Bytes{1})) << "then the user information";
    // The user information starts with its own size, 3, followed by as many bytes, the same form
    // as the empty one of size 0.
    const Bytes userInfo = le32(3) + Bytes{7, 8, 9};
    EXPECT_EQ(serveStream(a, 1, userInfo).code, 0x50006u);
    m = a.next();
    EXPECT_EQ(m.code, 0x60004u);
    m = a.expect(0x60005);
    EXPECT_EQ(m.payload[0], 3);
    EXPECT_EQ(m.payload[1], 0) << "released";
    EXPECT_EQ(server.exclusiveHolder(), 0);
    // The message to the others has byte 0 at 2 where the holder gets 3. Byte 2 tells them whether
    // the base they hold is out of date.
    m = b.expect(0x60005);
    EXPECT_EQ(m.payload[0], 2);
    EXPECT_EQ(m.payload[1], 0);
    EXPECT_EQ(m.payload[2], 1) << "the base changed";
    // Compares the tables one by one and prints the number of the one that differs.
    for (int slot = 0; slot < loopback::Store::kTables; ++slot)
        EXPECT_EQ(server.store().records(slot), changed.records(slot)) << slot;
    EXPECT_EQ(server.store().find(6, 36), nullptr);

    // The user information kept is what the user's next stream holds.
    b.send(0x50001, Bytes{1});
    // b is logged in as the same user as a, so it is given what a sent. The stream is below 4096
    // bytes, so one ask brings it whole, which the comparison of the count with this size
    // confirms.
    const std::uint32_t size = LireU32(b.expect(0x50002).payload.data() + 4);
    Bytes ask(12, 0);
    ask[0] = 1;
    PoserU32(ask.data() + 8, 4096);
    b.send(0x50004, ask);
    m = b.expect(0x50005);
    ASSERT_EQ(LireU32(m.payload.data() + 4), size);
    uLongf out = 64;
    Bytes plain(out);
    ASSERT_EQ(uncompress(plain.data(), &out, m.payload.data() + 8, size), Z_OK);
    plain.resize(out);
    EXPECT_EQ(plain, userInfo);

    // Refused: the server keeps its own base and says that nothing changed.
    ASSERT_TRUE(server.grantExclusiveMode(a.id));
    ASSERT_TRUE(server.giveUpExclusiveMode(a.id));
    EXPECT_EQ(a.expect(0x50001).payload, (Bytes{0}));
    // 0x50003 refuses a stream and has its kind in the first byte. The server goes on to ask for
    // the user information all the same, and the mode is released once that is refused too.
    a.send(0x50003, Bytes{0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(a.expect(0x50001).payload, (Bytes{1}));
    a.send(0x50003, Bytes{1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(a.expect(0x60004).payload, (Bytes{1}));
    EXPECT_EQ(server.exclusiveHolder(), 0);
    // Two messages wait for b: the first announces the second grant, the next its release. They
    // must be read in that order, as b had not read since the first round.
    m = b.expect(0x60005);
    EXPECT_EQ(m.payload[1], 1);
    m = b.expect(0x60005);
    EXPECT_EQ(m.payload[1], 0);
    EXPECT_EQ(m.payload[2], 0) << "nothing changed";
    for (int slot = 0; slot < loopback::Store::kTables; ++slot)
        EXPECT_EQ(server.store().records(slot), changed.records(slot)) << slot;
}

TEST(LoopbackSeed, SitesAndTravelsAsTheirNetworkRecords)
{
    loopback::Seed s;
    std::string error;
    // The travel's value is negative on purpose: -2147483645 is 0x80000003 as 32 bits, so the test
    // also covers a value with its top bit set.
    ASSERT_TRUE(loopback::parseSeed("site number=2 name=Nord\n"
                                    "travel number=5 from=2 to=1 value=-2147483645\n",
                                    s, error))
        << error;
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0].slot, 16);
    // A site takes 4 + 31 + 1 + 4 = 40 bytes, and without a colour on the line it gets the default
    // one.
    EXPECT_EQ(s.records[0].record, le32(2) + ss("Nord", 30) + Bytes{0} + le32(0xFF00000F));
    EXPECT_EQ(s.records[1].slot, 17);
    EXPECT_EQ(s.records[1].record, le32(5) + le32(2) + le32(1) + le32(0x80000003));
    EXPECT_FALSE(loopback::parseSeed("site name=Nord\n", s, error)) << "a site without number";
    EXPECT_FALSE(loopback::parseSeed("travel number=1 from=1 value=3\n", s, error));
}

// Sites: a new site takes the next site number and brings the travels of
// zero duration with every other site, both ways, pushed after it; a travel
// needs its two sites and a pair without travel; the site options go back
// to every client as the request itself.
TEST_F(LoopbackServerTest, SitesBringTheirTravelsAndSiteOptionsComeBack)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));

    // The stored site is the request with the site number put in front. The number counts 1, 2, 3,
    // while the identifier grows by 40.
    auto site = [](std::uint32_t number, const char* name, std::uint32_t colour) {
        return le32(number) + ss(name, 30) + Bytes{0} + le32(colour);
    };
    auto request = [](const char* name, std::uint32_t colour) { return ss(name, 30) + Bytes{0} + le32(colour); };
    auto travel = [](std::uint32_t number, std::uint32_t from, std::uint32_t to, std::uint32_t value) {
        return le32(number) + le32(from) + le32(to) + le32(value);
    };
    // A new site brings two travels for each site already there, first from the new one and then
    // towards it. The first brings none, the second two and the third four. Since these make a
    // travel for every pair, asking for one between sites 1 and 2 is refused as held. The option
    // requests change no table: they are marked echo and push no order.
    const struct {
        const char* what;
        std::uint32_t code, value;
        Bytes data;
        Bytes answer;
        std::vector<Bytes> pushed; // in order, to both clients
        bool echo = false;
    } cases[] = {
        {"first site", 0x80300100, 0, request("Nord", 7), Bytes{1, 40, 0, 0, 0}, {order(0, 16, 40, site(1, "Nord", 7))}},
        {"second site", 0x80300100, 0, request("Sud", 8), Bytes{1, 80, 0, 0, 0},
         {order(0, 16, 80, site(2, "Sud", 8)), order(0, 17, 16, travel(1, 2, 1, 0)),
          order(0, 17, 32, travel(2, 1, 2, 0))}},
        {"name taken, case aside", 0x80300100, 0, request("NORD", 9), Bytes{0}, {}},
        {"third site", 0x80300100, 0, request("Est", 9), Bytes{1, 120, 0, 0, 0},
         {order(0, 16, 120, site(3, "Est", 9)), order(0, 17, 48, travel(3, 3, 1, 0)),
          order(0, 17, 64, travel(4, 1, 3, 0)), order(0, 17, 80, travel(5, 3, 2, 0)),
          order(0, 17, 96, travel(6, 2, 3, 0))}},
        {"a pair with its travel", 0x80310100, 0, le32(1) + le32(2) + le32(15), Bytes{0}, {}},
        {"a site that does not exist", 0x80310100, 0, le32(1) + le32(9) + le32(15), Bytes{0}, {}},
        {"travel of the wrong size", 0x80310100, 0, le32(1) + le32(2), Bytes{0}, {}},
        {"pause 1 position", 0x80320205, 12, {}, Bytes{1}, {}, true},
        {"site mode", 0x80320201, 0, Bytes{2}, Bytes{1}, {}, true},
        {"students' maximum", 0x80320209, 5, {}, Bytes{1}, {}, true},
        {"site mode without its byte", 0x80320201, 0, {}, Bytes{0}, {}},
    };
    for (const auto& c : cases) {
        a.send(0x70001, requestPayload(a.id, c.code, c.value, c.data));
        EXPECT_EQ(a.next().code, 0x70010u) << c.what;
        for (const Bytes& pushed : c.pushed) {
            for (RawClient* x : {&a, &b}) {
                const RawMessage o = x->next();
                EXPECT_EQ(o.code, 0x90001u) << c.what;
                EXPECT_EQ(o.payload, pushed) << c.what;
            }
        }
        // The echo goes to both clients, the sender included, before the closing bracket. Code,
        // parameter and data are compared; the addressee between them is left out.
        if (c.echo) {
            for (RawClient* x : {&a, &b}) {
                const RawMessage e = x->next();
                ASSERT_EQ(e.code, 0x70001u) << c.what;
                ASSERT_GE(e.payload.size(), 19u);
                EXPECT_EQ(LireU32(e.payload.data() + 2), c.code) << c.what;
                EXPECT_EQ(LireU32(e.payload.data() + 11), c.value) << c.what;
                EXPECT_EQ(Bytes(e.payload.begin() + 19, e.payload.end()), c.data) << c.what;
            }
        }
        EXPECT_EQ(a.next().code, 0x70011u) << c.what;
        const RawMessage answer = a.next();
        EXPECT_EQ(answer.code, 0x70002u) << c.what;
        EXPECT_EQ(answer.payload, c.answer) << c.what;
    }
    EXPECT_EQ(server.store().records(16).size(), 3u);
    // Three sites make three pairs with a travel each way, six in all.
    EXPECT_EQ(server.store().records(17).size(), 6u);
    // The options kept for the next base stream.
    Bytes options(36, 0);
    // The three accepted options, each at its own place: the mode 2 at 0, the pause position 12 at
    // 8 and the students' maximum 5 at 32. The request without its byte was refused and left the
    // mode at 2.
    options[0] = 2;
    options[8] = 12;
    options[32] = 5;
    EXPECT_EQ(Bytes(server.store().siteOptions.begin(), server.store().siteOptions.end()), options);
}

namespace {

// The 560-byte record of a new resource as the client's own creation makes
// it (no status in the built-in seed): name at 81, code at 112, entered
// count at 140, exchange flag, weeks 1 to 52, creation number at 176, kind
// at 180; a teacher's first name at 259, months at 208 and his name as
// password at 228; a room's one room at 184; a diploma's links flag at 192.
Bytes newResource(std::uint8_t kind, const std::string& code, const std::string& name, const std::string& firstName,
                  std::int32_t count, std::uint32_t creation)
{
    // Starts from zeros and writes the fields that differ, so a byte not named here is expected to
    // be zero.
    Bytes r(560, 0);
    auto put = [&r](std::size_t at, const Bytes& b) { std::copy(b.begin(), b.end(), r.begin() + static_cast<long>(at)); };
    put(81, ss(name, 30));
    put(112, ss(code, 16));
    r[152] = 1;
    put(164, Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F});
    put(176, le32(creation));
    r[180] = kind;
    // The kinds have fields of their own: 0 is a teacher, 5 a room and 2 a diploma. The count is
    // written for the last two alone, and the first name for teachers alone, which is what the
    // room's request with a first name relies on.
    if (kind == 0) {
        put(208, le32(12));
        put(228, ss(name, 30));
        put(259, ss(firstName, 30));
    } else if (kind == 5) {
        put(140, le32(static_cast<std::uint32_t>(count)));
        put(184, le32(1));
    } else if (kind == 2) {
        put(140, le32(static_cast<std::uint32_t>(count)));
        r[192] = 1;
    }
    return r;
}
Bytes resourceAsked(std::uint8_t kind, const std::string& code, const std::string& name, const std::string& firstName,
                    std::int32_t count)
{
    // The client's form is much shorter than the record: kind, name, first name, code, a zero, the
    // count and four closing bytes, 92 in total.
    return Bytes{kind} + ss(name, 30) + ss(firstName, 30) + ss(code, 16) + le32(0) +
           le32(static_cast<std::uint32_t>(count)) + Bytes{1, 0, 0, 0};
}

} // namespace

// A teacher, a room and a diploma created by one client reach the other as
// their network record, each with the records it brings (a teacher's quota,
// a room's or a diploma's empty label, a diploma's unnamed partition, the
// marker relation of each); a change and a deletion too; refusals push
// nothing.
TEST_F(LoopbackServerTest, ResourcesCreatedByOneClientReachTheOther)
{
    RawClient a, b;
    connect(a);
    ASSERT_EQ(login(a, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    connect(b);
    ASSERT_EQ(login(b, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));

    // The last argument is the creation number. It runs on from 1 to 3 across the kinds and is not
    // counted per kind.
    Bytes teacher = newResource(0, "DUR", "DURAND", "Claire", 0, 1);
    const Bytes room = newResource(5, "S101", "Salle 101", "", 30, 2);
    const Bytes diploma = newResource(2, "TS1", "Terminale S1", "", 32, 3);
    Bytes mailed = teacher;
    // The e-mail follows the first name: 259 + 31 = 290. It has 50 characters and a length byte,
    // hence 51.
    std::copy_n(ss("claire@lycee.fr", 50).begin(), 51, mailed.begin() + 290);
    // A quota (teacher at 0, 52 weekly values), a label (resource at 0,
    // empty text), a partition (empty name, number at 32, diploma at 36,
    // colour at 40), a relation (A, B, exchange flag).
    const Bytes quota = le32(560) + Bytes(208, 0);
    auto label = [](std::uint32_t resource) { return le32(resource) + Bytes(76, 0); };
    const Bytes partition = Bytes(32, 0) + le32(1) + le32(1680) + le32(0xFFFF);
    auto relation = [](std::uint32_t a, std::uint32_t b) { return le32(a) + le32(b) + le32(0); };
    // The answer gives the identifier low byte first: 560 is 0x230, so 30 and 2. A creation pushes
    // the resource before the records that name it, and a deletion pushes the resource last, so
    // that no client holds a record whose owner it lacks. A teacher is compared without regard to
    // case.
    const TableCase cases[] = {
        {"a teacher", 0x80110100, 0, resourceAsked(0, "DUR", "DURAND", "Claire", 0), Bytes{1, 0x30, 2, 0, 0},
         {order(0, 18, 560, teacher), order(0, 35, 212, quota), order(0, 21, 12, relation(560, 560))}},
        {"a room, its first name dropped", 0x80110100, 0, resourceAsked(5, "S101", "Salle 101", "Jean", 30),
         Bytes{1, 0x60, 4, 0, 0},
         {order(0, 18, 1120, room), order(0, 37, 80, label(1120)), order(0, 21, 24, relation(1120, 1120))}},
        {"a diploma", 0x80110100, 0, resourceAsked(2, "TS1", "Terminale S1", "", 32), Bytes{1, 0x90, 6, 0, 0},
         {order(0, 18, 1680, diploma), order(0, 24, 80, label(1680)), order(0, 19, 44, partition),
          order(0, 21, 36, relation(1680, 1680))}},
        {"the same teacher, case aside", 0x80110100, 0, resourceAsked(0, "dur", "durand", "claire", 0), Bytes{0}, {}},
        {"a teacher's e-mail", 0x80110218, 560, ss("claire@lycee.fr", 50), Bytes{1}, {order(1, 18, 560, mailed)}},
        {"a room's e-mail", 0x80110218, 1120, ss("s@lycee.fr", 50), Bytes{0}, {}},
        {"the room deleted with its marker and label", 0x80110300, 1120, {}, Bytes{1},
         {order(2, 21, 24), order(2, 37, 80), order(2, 18, 1120)}},
    };
    for (const TableCase& c : cases)
        play(a, b, c);
    server.pushOrders({order(2, 41, 20)});
    const RawMessage marker = b.next();
    EXPECT_EQ(marker.payload, order(2, 41, 20)) << "the other client received nothing else";
    // The teacher and the diploma remain, as the room was deleted and the repeated teacher
    // refused.
    EXPECT_EQ(server.store().records(18).size(), 2u);
}

// The server refuses an assignment that no client's table would take, so
// that the server and its clients never hold different assignments.
TEST_F(LoopbackServerTest, AssignmentsRefusedAsTheClientsTablesWould)
{
    RawClient c;
    connect(c);
    ASSERT_EQ(login(c, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));
    c.send(0x10008, Bytes{3, 'X', 'Y', 'Z'}); // user 3, not allowed to administer
    ASSERT_EQ(c.expect(0x90004).payload, (Bytes{1, 3, 0, 0, 0}));

    // Sends one assignment and reads the result byte of the answer. The record is built with the
    // project's own type, since this test is about the rules and not the layout.
    const auto envoyer = [&](std::uint32_t code, std::uint32_t numero, std::uint32_t profil, std::uint32_t groupe,
                             std::uint32_t utilisateur) {
        TypeAffectation a;
        a.Numero = numero;
        a.Profil = profil;
        a.Groupe = groupe;
        a.Utilisateur = utilisateur;
        const auto octets = a.VersOctets();
        c.send(code, Bytes(octets.begin(), octets.end()));
        return c.expect(0x90004).payload[0] == 1;
    };
    // 0xF0004 creates an assignment and 0xF0005 changes the one whose number is given, so the
    // number is 0 for creations. The cases build on each other: user 3 first gets assignment 2,
    // and this is what makes the next two cases refusals.
    struct Cas {
        const char* quoi;
        std::uint32_t code, numero, profil, groupe, utilisateur;
        bool accepte;
    } const cas[] = {
        {"administration group, user not allowed to administer", 0xF0004, 0, 1, 1, 3, false},
        {"unknown profile", 0xF0004, 0, 9, 2, 3, false},
        {"unknown group", 0xF0004, 0, 1, 7, 3, false},
        {"entry group", 0xF0004, 0, 1, 2, 3, true},
        {"a second assignment of the user to the profile", 0xF0004, 0, 1, 2, 3, false},
        {"assignment 1 moved onto user 3, who has one", 0xF0005, 1, 1, 1, 3, false},
        {"user 3 moved to the administration group", 0xF0005, 2, 1, 1, 3, false},
        {"user 2 moved to the entry group", 0xF0005, 1, 1, 2, 2, true},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        const std::size_t avant = server.assignments().size();
        EXPECT_EQ(envoyer(k.code, k.numero, k.profil, k.groupe, k.utilisateur), k.accepte);
        // The list grows by one for an accepted creation; a change, accepted or not, and a refusal
        // leave its length as it was.
        EXPECT_EQ(server.assignments().size(), avant + (k.accepte && k.code == 0xF0004 ? 1 : 0));
    }
    // Both assignments now name group 2: the built-in one was moved there by the last case, and
    // the refused moves left no trace.
    ASSERT_EQ(server.assignments().size(), 2u);
    EXPECT_EQ(server.assignments()[0].Groupe, 2u);
    EXPECT_EQ(server.assignments()[1].Groupe, 2u);
    EXPECT_EQ(server.assignments()[1].Utilisateur, 3u);
}

// The test hooks a client's windows are tried with: the server's text
// message, the refusal of exclusive mode, the user information held.
TEST_F(LoopbackServerTest, ServerMessageExclusiveRefusalAndUserInformationHeld)
{
    RawClient c;
    connect(c);
    ASSERT_EQ(login(c, K1_ABC, K2_ABC).payload, (Bytes{0, 0}));

    // One text that fits and one of 300 characters, which must be cut to the 255 that a length
    // byte can count.
    for (const std::string& texte : {std::string("Sauvegarde \xE0 midi"), std::string(300, 'x')}) {
        server.sendMessage(c.id, texte);
        RawMessage m = c.expect(0x12);
        // The layout adds up to 296: 24 zeros, an 8-byte date at 24, the text with its length byte
        // from 32 to 287 and 8 zeros.
        ASSERT_EQ(m.payload.size(), 296u);
        EXPECT_EQ(LireChaineCourte(m.payload.data() + 32, 255), texte.substr(0, 255));
        EXPECT_EQ(m.payload[32], std::min<std::size_t>(texte.size(), 255));
        double jours = 0;
        // Copied rather than read through a cast pointer, since a position inside a byte buffer is
        // not a valid double object.
        std::memcpy(&jours, m.payload.data() + 24, sizeof jours);
        EXPECT_GT(jours, 45000.0); // after 2023
        EXPECT_TRUE(std::all_of(m.payload.begin(), m.payload.begin() + 24, [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(m.payload.begin() + 288, m.payload.end(), [](std::uint8_t b) { return b == 0; }));
    }

    server.refuseExclusiveMode(c.id);
    EXPECT_EQ(c.expect(0x60002).payload, Bytes{0});
    // A refusal must not leave the client marked as holder.
    EXPECT_EQ(server.exclusiveHolder(), 0);

    // Held: the version asked next is answered first; the list comes whole
    // once the server lets it go.
    server.setUserInformationDelay(-1);
    c.send(0x10002);
    c.send(0x100001);
    // The version was asked second and is answered first: holding one answer does not block the
    // connection.
    EXPECT_EQ(c.next().code, 0x100002u);
    server.answerHeld();
    std::vector<std::uint32_t> codes;
    // Stops at the closing code or at 0xFFFFFFFF. A list cut short ends the loop, and the
    // comparison below then shows which codes did arrive.
    for (RawMessage m = c.next(); m.code != 0xFFFFFFFFu; m = c.next()) {
        codes.push_back(m.code);
        if (m.code == 0x10005)
            break;
    }
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{0xE0004, 0xE0004, 0x10004, 0x10004, 0xF0002, 0x10005}));
}
