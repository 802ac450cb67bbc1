/*
 * Checks how IPv4 addresses are read from text and printed back, and which bytes an address with
 * its port produces. Parse yields an empty result for bad text, while TryParse yields an error
 * whose text must equal that of TexteErreurParse. The endpoint is then checked in its socket form,
 * its serialised form and a full write and read back.
 */
#include "messaging/AdresseIP.h"

#include "runtime/Serialisation.h"
#include "runtime/Stream.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

#include <memory>

TEST(AdresseIP, ParseAndPrint)
{
    struct Cas {
        const char* texte;
        const char* attendu;   // nullptr: not an address
    };
    // Spaces around the parts are dropped. In 127.1 the last part fills the remaining three bytes;
    // octal 010 gives 8; 256 does not fit in a byte.
    const Cas cas[] = {
        {" 192. 168.0 .1 ", "192.168.0.1"},
        {"255.255.255.255", "255.255.255.255"},
        {"127.1", "127.0.0.1"},            // the classic shorter form
        {"0x7f.0.0.010", "127.0.0.8"},     // hexadecimal and octal parts
        {"10.0.0.256", nullptr},
        {"serveur.local", nullptr},
        {"", nullptr},
    };
    for (const auto& k : cas) {
        const auto a = TIPAddress::Parse(k.texte);
        if (!k.attendu) {
            EXPECT_FALSE(a) << k.texte;
            continue;
        }
        ASSERT_TRUE(a) << k.texte;
        EXPECT_EQ(a->ToString(), k.attendu);
    }
    EXPECT_TRUE(TIPAddress::Loopback().EstBouclage());
    EXPECT_TRUE(TIPAddress::Parse("127.200.3.4")->EstBouclage());
    EXPECT_FALSE(TIPAddress::Broadcast().EstBouclage());
    EXPECT_EQ(TIPAddress::Any().ToString(), "0.0.0.0");

    EXPECT_EQ(TIPAddress::TryParse("10.1.2.3").Erreur(), nullptr);
    // The accented letter is the single byte EE, not UTF-8.
    EXPECT_EQ(TIPAddress::TexteErreurParse("serveur.local"), "la cha\xEEne serveur.local n'est pas une adresse valide");
}

using PointsDAcces = qztest::Modules<qztest::Couche::Messaging>;

TEST_F(PointsDAcces, TryParseReportsWhatParseRefuses)
{
    for (const char* texte : {"10.0.0.256", "serveur.local", ""}) {
        const TErreurPossedee e = TIPAddress::TryParse(texte);
        ASSERT_TRUE(e.Echec()) << texte;
        EXPECT_EQ(TIPAddress::TexteErreurParse(texte), e.Texte());
    }
    EXPECT_TRUE(TIPAddress::TryParse(" 127.1 ").Reussite());
}

TEST_F(PointsDAcces, EndPointBytes)
{
    TIPEndPoint p(*TIPAddress::Parse("192.168.1.20"), 49300);
    // Family 2 comes low byte first, then port 49300 as C0 94, high byte first, the address and
    // eight zeros. The explicit length 16 keeps the zero bytes, which would otherwise end the
    // string.
    EXPECT_EQ(p.AdresseSocket(), std::string("\x02\x00\xC0\x94\xC0\xA8\x01\x14\0\0\0\0\0\0\0\0", 16));

    TBinaryFormatter f;
    p.Serialiser(f, nullptr);
    EXPECT_EQ(static_cast<MemoryStream&>(f.GetStream()).Bytes(),
              (std::vector<std::uint8_t>{0xC0, 0xA8, 1, 20, 0xC0, 0x94}));

    // Framed and read back as an object of the registered class.
    TBinaryFormatter g;
    p.EcrireDans(g, nullptr);
    // Writing leaves the position after the object, so rewind before reading.
    g.GetStream().SetPosition(0);
    std::unique_ptr<TIPEndPoint> lu = LireObjetDe<TIPEndPoint>(g, nullptr);
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->Adresse().ToString(), "192.168.1.20");
    EXPECT_EQ(lu->Port(), 49300);
}
