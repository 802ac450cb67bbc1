/*
 * Checks the text helpers of the HTTP side: strict Base64 in both directions, the comparison of a
 * received Basic authorization with the expected one, and the syntax of a Host value. Each test
 * runs a table of accepted and refused texts and prints the one that fails. The credentials test
 * builds its texts with the encoder, so it relies on what the Base64 test establishes.
 */
#include "webservice/ControlesHttp.h"

#include <gtest/gtest.h>

TEST(ControlesHttp, Base64IsStrict)
{
    EXPECT_EQ(EncoderBase64("ABC:secret"), "QUNVUxTaP2ZmmV==");
    EXPECT_EQ(EncoderBase64(""), "");
    EXPECT_EQ(DecoderBase64("QUNVUxTaP2ZmmV=="), std::optional<std::string>("ABC:secret"));
    EXPECT_EQ(DecoderBase64(EncoderBase64("\xE9\xFF\x01")), std::optional<std::string>("\xE9\xFF\x01"));
    // Besides missing, early or misplaced padding, "dB==" is refused: B is 1, which sets a bit
    // among the four left over after the last byte.
    for (const char* faux : {"QUJDOnNlY3JldA", "QUJD OnNl", "QUJDOnNlY3JldA=A", "QU=D", "QUJDOnNlY3JldB==", "****",
                             "QUJ\xC3", "QU-D", "QU_D"})
        EXPECT_EQ(DecoderBase64(faux), std::nullopt) << faux;
    // Every byte value, and a last group of three, two and one bytes.
    std::string octets;
    for (int b = 0; b < 256; ++b)
        octets += static_cast<char>(b);
    // 253 and 256 leave one byte over, 254 leaves two and 255 none.
    for (std::size_t n = 253; n <= 256; ++n) {
        const std::string debut = octets.substr(0, n);
        EXPECT_EQ(DecoderBase64(EncoderBase64(debut)), std::optional<std::string>(debut)) << n;
    }
}

TEST(ControlesHttp, BasicCredentials)
{
    const std::string attendue = "Basic " + EncoderBase64("ABC:secret");
    struct Cas {
        std::string recue;
        bool valide;
    } cas[] = {
        {attendue, true},
        {"  " + attendue + "\t", true},
        {"basic " + EncoderBase64("ABC:secret"), true},  // the scheme name ignores case
        {"BASIC   " + EncoderBase64("ABC:secret"), true},
        {"Basic " + EncoderBase64("ABC:secreT"), false},
        {"Basic " + EncoderBase64("ABC:secret "), false},
        {"Basic " + EncoderBase64("ABC:secre"), false},
        {"Basic" + EncoderBase64("ABC:secret"), false},
        {"Bearer " + EncoderBase64("ABC:secret"), false},
        {"Basic QUJDOnNlY3JldA", false},
        {"", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(AutorisationBasicValide(c.recue, attendue), c.valide) << c.recue;
    // Equality is not enough: an expected value without credentials accepts nothing, not even
    // itself.
    EXPECT_FALSE(AutorisationBasicValide("Basic ", "Basic "));
    EXPECT_FALSE(AutorisationBasicValide(attendue, ""));
}

TEST(ControlesHttp, HostValues)
{
    // Ports run from 0 to 65535, and a zone follows % or %25 inside the brackets.
    for (const char* bon : {"localhost", "svc.example.org:8080", "10.0.0.1", "10.0.0.1:0", "[::1]", "[fe80::1]:65535",
                            "my_host-1", "[fe80::1%25eth0]:81", "[fe80::1%eth0]", "[fe80::1%3]", "[fe80::1%br-x_1.2]"})
        EXPECT_TRUE(HoteHttpValide(bon)) << bon;
    for (const char* mauvais : {"", ":80", "h:", "h:65536", "h:8a", "h\"x", "h/x", "h x", "[::1", "[zz]", "[::1]x",
                                "a<b", "h:1:2", "[fe80::1%]", "[%eth0]", "[fe80::1%e~]", "[fe80::1%e%41]",
                                "[fe80::1%e\"]", "[fe80::1%e<b]", "[fe80::1%e:b]"})
        EXPECT_FALSE(HoteHttpValide(mauvais)) << mauvais;
}
