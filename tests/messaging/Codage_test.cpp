/*
 * Checks the reversible coding of logins and passwords, and the settings that supply its keys and
 * the waiting limits. TEncryption leaves the first bytes readable and scrambles the rest with
 * values from TNombreAleatoire, a generator that repeats its sequence for a given seed. TLogin and
 * TMotDePasse build fixed-length codes on this, which TCustomCodage decodes without being given a
 * key. The settings tests point SettingsStore at a temporary folder, write values and call
 * Recharger to make them count. Folders and loaded values are global, so those tests put both back
 * at their end.
 */
#include "messaging/Codage.h"
#include "messaging/ParametresClientServeur.h"

#include "platform/SettingsStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Codage, ChiffrerIsItsOwnInverseAndKeepsTheKey)
{
    // The texts cover empty, even and odd lengths. The explicit length of 10 is needed to keep
    // what follows the embedded zero byte; it takes in the literal's closing zero as well.
    for (const std::string& t : {std::string(), std::string("ab"), std::string("abcd"), std::string("abcde"),
                                std::string("1234\x00\xFFxyz", 10), std::string(301, 'q')}) {
        // n is the count of leading bytes left as they are. With "ab" and n = 4 the whole text
        // falls under it and comes back unchanged, hence the min below.
        for (std::size_t n : {0u, 1u, 4u}) {
            const std::string c = TEncryption::Chiffrer(t, n);
            ASSERT_EQ(c.size(), t.size());
            EXPECT_EQ(c.substr(0, std::min(n, t.size())), t.substr(0, std::min(n, t.size())));
            // The second call sees the same leading bytes as the first, which is why it can undo
            // it.
            EXPECT_EQ(TEncryption::Chiffrer(c, n), t);
        }
    }
    // The scrambled part really changes.
    EXPECT_NE(TEncryption::Chiffrer("KEY!plain text", 4).substr(4), "plain text");
}

TEST(Codage, GeneratorIsDeterministicPerSeed)
{
    // The generator is static state shared by its users; seeding restarts the sequence, so a
    // second run with one seed must give the same 20 values.
    TNombreAleatoire::Initialiser("5718");
    std::vector<std::uint16_t> a;
    for (int i = 0; i < 20; ++i)
        a.push_back(TNombreAleatoire::Suivant());
    TNombreAleatoire::Initialiser("5718");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(TNombreAleatoire::Suivant(), a[i]);
    TNombreAleatoire::Initialiser("9163");
    std::vector<std::uint16_t> b;
    for (int i = 0; i < 20; ++i)
        b.push_back(TNombreAleatoire::Suivant());
    EXPECT_NE(a, b);
}

TEST(Codage, OddLengthScramblesTheLastByteOnly)
{
    // "ab" + "c": the odd last byte is the low byte of a last word.
    std::string s3 = "abc", s2 = "ab";
    // Traiter works in place and has to restart its sequence at each call. If it carried on from
    // s3, the "ab" in s2 would meet other values and the comparison would fail.
    TZoneEncryption z("k");
    z.Traiter(s3);
    z.Traiter(s2);
    // The first word gets the same generator value in both.
    EXPECT_EQ(s3.substr(0, 2), s2);
}

TEST(Codage, CodedValuesHaveFixedLengthAndRoundTrip)
{
    TMotDePasse m("secret");
    // A six-letter password gives 16 bytes and a three-letter login 36: the length depends on the
    // type and not on the value, which lets records reserve fixed room.
    EXPECT_EQ(m.Code().size(), 16u);
    EXPECT_EQ(m.ValeurEnClair(), "secret");
    TLogin l("ABC");
    EXPECT_EQ(l.Code().size(), 36u);
    EXPECT_EQ(l.ValeurEnClair(), "ABC");
    // Even an empty login fills its 36 bytes, unlike the default-made password in the
    // serialisation test, which has no code at all.
    TLogin vide("");
    EXPECT_EQ(vide.Code().size(), 36u);
    EXPECT_EQ(vide.ValeurEnClair(), "");
    // Decoding needs no key: a coded string decodes on its own.
    EXPECT_EQ(TCustomCodage().Decoder(l.Code()), "ABC");
    // No code decodes to no text, so an empty field needs no special case.
    EXPECT_EQ(TCustomCodage().Decoder(""), "");
}

TEST(Codage, TwoCodingsOfOneValueDifferAndDecodeEqual)
{
    // The salt comes from the clock: a later coding differs.
    qztest::ensureCoreApplication();
    const TMotDePasse premier("motdepasse");
    std::string autre;
    // Two codings made within one clock step may be equal, so the value is coded again until the
    // result changes instead of being compared once.
    EXPECT_TRUE(qztest::attendreQue([&] {
        autre = TMotDePasse("motdepasse").Code();
        return autre != premier.Code();
    }));
    EXPECT_EQ(TCustomCodage().Decoder(premier.Code()), "motdepasse");
    EXPECT_EQ(TCustomCodage().Decoder(autre), "motdepasse");
}

TEST(Codage, TooLongValuesAreCut)
{
    // A login keeps 32 characters and a password 12, each 4 less than its coded length (36 and
    // 16). Longer values lose their end without any error.
    TLogin l(std::string(40, 'x'));
    EXPECT_EQ(l.ValeurEnClair(), std::string(32, 'x'));
    TMotDePasse m("0123456789ABCDEF");
    EXPECT_EQ(m.ValeurEnClair(), "0123456789AB");
}

TEST(Codage, SerialisationIsALengthPrefixedString)
{
    TMotDePasse m("pw");
    MemoryStream flux;
    {
        // The block ends the writer's life before the stream's bytes are looked at.
        TBinaryFormatter f(&flux, false);
        m.Serialiser(f, nullptr);
    }
    const auto& o = flux.Bytes();
    // Four bytes of length, low byte first (16, then 0), followed by the 16 coded bytes.
    ASSERT_EQ(o.size(), 4u + 16u);
    EXPECT_EQ(o[0], 16);
    EXPECT_EQ(o[1], 0);
    // Writing left the position at the end; reading starts from the beginning.
    flux.SetPosition(0);
    TMotDePasse lu;
    TBinaryFormatter f(&flux, false);
    lu.Deserialiser(f, nullptr);
    EXPECT_EQ(lu.Code(), m.Code());

    MemoryStream vide;
    {
        TBinaryFormatter g(&vide, false);
        // Nothing was ever coded here, so only a zero length is written.
        TMotDePasse().Serialiser(g, nullptr);
    }
    EXPECT_EQ(vide.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(Codage, DefaultsAreTheHistoricValuesAndSettingsReplaceThem)
{
    qztest::TempDir dir;
    // Empty folders make sure that the values read next are the built-in ones and not settings of
    // the machine running the test.
    platform::SettingsStore::setFolders((dir.path() / "u").string(), (dir.path() / "m").string());
    ParametresClientServeur::Recharger();
    // The literal is cut after \xE8 because a hexadecimal escape would otherwise swallow the
    // digits 52. The accented letter is one byte, which gives 12 in total.
    EXPECT_EQ(ParametresClientServeur::PhraseSansMotDePasse(), "@paluken\xE8" "52#");
    EXPECT_EQ(ParametresClientServeur::PhraseSansMotDePasse().size(), 12u);
    EXPECT_EQ(ParametresClientServeur::CleCodageDefaut(), "5718");
    EXPECT_EQ(ParametresClientServeur::CleCodageLogin(), "9163");
    EXPECT_GT(ParametresClientServeur::DelaiRequeteSynchrone(), 0);
    EXPECT_EQ(ParametresClientServeur::DelaiStream(), 300000);
    EXPECT_EQ(ParametresClientServeur::DelaiConnexion(), 60000);

    ASSERT_EQ(platform::SettingsStatus::Ok,
              platform::SettingsStore::writeString(platform::SettingsScope::User, ParametresClientServeur::CLE_REGISTRE,
                                                   "CleCodageLogin", "4242"));
    ASSERT_EQ(platform::SettingsStatus::Ok, platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                                                  ParametresClientServeur::CLE_REGISTRE,
                                                                                  "DelaiRequeteSynchrone", 1500));
    ASSERT_EQ(platform::SettingsStatus::Ok, platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                                                  ParametresClientServeur::CLE_REGISTRE,
                                                                                  "DelaiStream", 2500));
    ASSERT_EQ(platform::SettingsStatus::Ok, platform::SettingsStore::writeInteger(platform::SettingsScope::User,
                                                                                  ParametresClientServeur::CLE_REGISTRE,
                                                                                  "DelaiConnexion", 3500));
    // Written values count only from here: the parameters stay as loaded until Recharger reads the
    // store again.
    ParametresClientServeur::Recharger();
    EXPECT_EQ(ParametresClientServeur::CleCodageLogin(), "4242");
    EXPECT_EQ(ParametresClientServeur::DelaiRequeteSynchrone(), 1500);
    EXPECT_EQ(ParametresClientServeur::DelaiStream(), 2500);
    EXPECT_EQ(ParametresClientServeur::DelaiConnexion(), 3500);
    // A login must still decode after its key has been replaced by "4242".
    EXPECT_EQ(TLogin("abc").ValeurEnClair(), "abc");

    // No stored value lifts the time limit: zero, negative or absurd values
    // keep the default, in either scope.
    for (auto portee : {platform::SettingsScope::User, platform::SettingsScope::Machine})
        for (std::int32_t stocke : {0, -1, 2147483647}) {
            // During the machine round the user scope still holds 2147483647 from its own last
            // turn, so both scopes then carry a refused value and the default must still win.
            for (const char* nom : {"DelaiRequeteSynchrone", "DelaiStream", "DelaiConnexion"})
                ASSERT_EQ(platform::SettingsStatus::Ok,
                          platform::SettingsStore::writeInteger(portee, ParametresClientServeur::CLE_REGISTRE, nom,
                                                                stocke));
            ParametresClientServeur::Recharger();
            EXPECT_EQ(ParametresClientServeur::DelaiRequeteSynchrone(), 300000) << stocke;
            EXPECT_EQ(ParametresClientServeur::DelaiStream(), 300000) << stocke;
            EXPECT_EQ(ParametresClientServeur::DelaiConnexion(), 60000) << stocke;
        }
    // Gives the following tests the usual folders; the reload drops the values read from the
    // temporary one.
    platform::SettingsStore::setFolders("", "");
    ParametresClientServeur::Recharger();
}

// Tests give the first wait for one step a limit of its own, whatever the
// step's kind; every other step, and that step's later waits, keep theirs.
TEST(Codage, TheFirstWaitForTheNamedStepAloneHasItsOwnLimit)
{
    namespace P = ParametresClientServeur;
    qztest::TempDir dir;
    platform::SettingsStore::setFolders((dir.path() / "u").string(), (dir.path() / "m").string());
    // An ASSERT inside a lambda leaves only the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test itself.
    const auto ecrire = [](const char* nom, std::int32_t valeur) {
        ASSERT_EQ(platform::SettingsStatus::Ok,
                  platform::SettingsStore::writeInteger(platform::SettingsScope::User, P::CLE_REGISTRE, nom, valeur));
    };
    ASSERT_NO_FATAL_FAILURE(ecrire("DelaiConnexion", 3500));
    ASSERT_EQ(platform::SettingsStatus::Ok, platform::SettingsStore::writeString(platform::SettingsScope::User,
                                                                                 P::CLE_REGISTRE, "Etape",
                                                                                 "login (0x40001)"));
    // The step's name alone changes nothing.
    P::Recharger();
    // Returns the step's own limit, or 0 when it has none, as here where DelaiEtape is not yet
    // stored.
    EXPECT_EQ(P::DefinirEtapeAttendue("login (0x40001)"), 0);
    EXPECT_EQ(P::DelaiConnexion(), 3500);
    // An empty name ends the wait for the current step.
    P::DefinirEtapeAttendue({});

    ASSERT_NO_FATAL_FAILURE(ecrire("DelaiEtape", 1500));
    P::Recharger();
    // Another step's name gives 0 and must not use up the special limit, which is still there two
    // lines below.
    EXPECT_EQ(P::DefinirEtapeAttendue("identification (0x40101)"), 0);
    EXPECT_EQ(P::DelaiConnexion(), 3500);
    EXPECT_EQ(P::DefinirEtapeAttendue("login (0x40001)"), 1500);
    // While it is awaited, whatever kind of limit its exchange reads.
    EXPECT_EQ(P::DelaiConnexion(), 1500);
    EXPECT_EQ(P::DelaiRequeteSynchrone(), 1500);
    EXPECT_EQ(P::DelaiStream(), 1500);
    // Naming the step again during the same wait does not count as a second wait.
    EXPECT_EQ(P::DefinirEtapeAttendue("login (0x40001)"), 1500) << "named again while awaited";
    // Ending the wait is what uses up the first-time limit; the usual ones return at once.
    EXPECT_EQ(P::DefinirEtapeAttendue({}), 0);
    EXPECT_EQ(P::DelaiConnexion(), 3500);
    // No DelaiStream was stored in this test, so this is the default again.
    EXPECT_EQ(P::DelaiStream(), 300000);
    // Its next wait (a later connection) has the limit of its kind.
    EXPECT_EQ(P::DefinirEtapeAttendue("login (0x40001)"), 0);
    EXPECT_EQ(P::DelaiConnexion(), 3500);
    P::DefinirEtapeAttendue({});

    platform::SettingsStore::setFolders("", "");
    P::Recharger();
}

// Tests give the first wait for one request a limit of its own; the other
// requests, and that request's later waits, keep the limit of a request.
TEST(Codage, TheFirstWaitForTheNamedRequestAloneHasItsOwnLimit)
{
    namespace P = ParametresClientServeur;
    qztest::TempDir dir;
    platform::SettingsStore::setFolders((dir.path() / "u").string(), (dir.path() / "m").string());
    using platform::SettingsScope;
    using platform::SettingsStore;
    // 40000 differs from both the default 300000 and the special 1500, so each result shows which
    // limit was applied.
    ASSERT_EQ(platform::SettingsStatus::Ok,
              SettingsStore::writeInteger(SettingsScope::User, P::CLE_REGISTRE, "DelaiRequeteSynchrone", 40000));
    // The code is stored as hexadecimal text and must match the number passed to DelaiRequete.
    ASSERT_EQ(platform::SettingsStatus::Ok,
              SettingsStore::writeString(SettingsScope::User, P::CLE_REGISTRE, "Requete", "0x800E0100"));
    // The request's code alone changes nothing.
    P::Recharger();
    EXPECT_EQ(P::DelaiRequete(0x800E0100u), 40000);

    ASSERT_EQ(platform::SettingsStatus::Ok,
              SettingsStore::writeInteger(SettingsScope::User, P::CLE_REGISTRE, "DelaiRequete", 1500));
    P::Recharger();
    // Asked first on purpose: another request must not consume the limit meant for 0x800E0100.
    EXPECT_EQ(P::DelaiRequete(0x800E0200u), 40000);
    // Reading the limit is enough to use it up; the same call gives 40000 two lines below.
    EXPECT_EQ(P::DelaiRequete(0x800E0100u), 1500);
    EXPECT_EQ(P::DelaiRequeteSynchrone(), 40000) << "the other waits keep theirs";
    EXPECT_EQ(P::DelaiRequete(0x800E0100u), 40000) << "its next wait";

    platform::SettingsStore::setFolders("", "");
    P::Recharger();
}
