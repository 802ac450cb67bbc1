// The TCP client transport against a raw loopback peer (tests/messaging/PairTcp.h).
#include "localisation/Traduction.h"
#include "messaging/CommunicationTcp.h"

#include "messaging/ParametresClientServeur.h"
#include "runtime/Journal.h"
#include "runtime/SysUtils.h"
#include "platform/Fiber.h"
#include "platform/MessageLoop.h"
#include "platform/TcpSocket.h"
#include "tests/messaging/PairTcp.h"
#include "tests/support/InterfaceEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using qztest::attendreQue;
using qztest::PairTcp;

namespace {

// Payload of an identification message: a in the first four bytes, b in the next four.
TOctets ident(std::int32_t a, std::int32_t b)
{
    TOctets p(8);
    PoserU32(p.data(), static_cast<std::uint32_t>(a));
    PoserU32(p.data() + 4, static_cast<std::uint32_t>(b));
    return p;
}

TOctets version(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    TypeVersion v;
    v.Nom = "serveur";
    v.Parties = {a, b, c, d};
    const std::string s = VersionEnOctets(v);
    return TOctets(s.begin(), s.end());
}

// Joins a client to a raw peer within one process and counts the client's events. pair is declared
// before tcp and therefore destroyed after it, so the client never outlives its peer.
struct Connexion : ::testing::Test {
    PairTcp pair;
    TCommunicationTcpClient tcp;
    int connexions = 0, deconnexions = 0, desactivations = 0;

    void SetUp() override
    {
        qztest::ensureCoreApplication();
        // The peer listens on a port known only once it exists, and the client takes its port as
        // text.
        tcp.PortServeur = std::to_string(pair.port());
        tcp.SurConnexion = [this](TCommunicationTcp&, std::int32_t) { ++connexions; };
        tcp.SurDeconnexion = [this](TCommunicationTcp&, std::int32_t) { ++deconnexions; };
        tcp.SurDesactivation = [this](TCommunicationIp&) { ++desactivations; };
    }
    // Activer only starts the connection; its completion arrives through the event loop, so both
    // ends are awaited. Waiting for exactly one connection makes this fit for a test's first
    // connection only; later ones wait for 2 themselves.
    void connecter()
    {
        ASSERT_TRUE(tcp.Activer());
        ASSERT_TRUE(attendreQue([&] { return connexions == 1 && pair.accepte(); }));
    }
    // Returns once everything sent before has been handled on both sides:
    // the peer asks for the host record and waits for the answer, marked so
    // that no other host record is taken for it. The marked answer is not
    // kept in pair.recus.
    bool synchroniser()
    {
        // Copied, since the member is replaced on the next line and the wrapper still has to call
        // the test's own handler.
        const auto remplir = tcp.RemplirHost;
        tcp.RemplirHost = [remplir](TCommunicationIp& c, std::int32_t id, TypeHostClient& h) {
            if (remplir)
                remplir(c, id, h);
            // Set after the test's handler has run, so that handler cannot overwrite the mark.
            h[303] = 0xA5;
        };
        // Only messages received from now on are searched. As TCP keeps the order, the marked
        // answer can arrive only after what was sent earlier.
        const std::size_t depuis = pair.recus.size();
        pair.envoyer(CM_DEMANDER_HOST);
        const bool ok = attendreQue([&] {
            for (std::size_t i = depuis; i < pair.recus.size(); ++i)
                if (pair.recus[i].code == CM_ENVOYER_HOST && pair.recus[i].donnees.size() > 303 &&
                    pair.recus[i].donnees[303] == 0xA5) {
                    // Removing the record keeps the tests' counts of host messages right. The loop
                    // must end here, because the erase shifts the indices.
                    pair.recus.erase(pair.recus.begin() + static_cast<std::ptrdiff_t>(i));
                    return true;
                }
            return false;
        });
        tcp.RemplirHost = remplir;
        return ok;
    }
};

} // namespace

TEST_F(Connexion, NewIdentifierSendsTheHostRecordAndAsksTheVersion)
{
    // Marks the first and last bytes of the 305-byte record, so a shifted or shortened copy would
    // show.
    tcp.RemplirHost = [](TCommunicationIp&, std::int32_t id, TypeHostClient& h) {
        h[0] = GP_ServiceWeb;
        h[304] = static_cast<std::uint8_t>(id);
    };
    TypeVersion vue;
    int verifications = 0;
    tcp.VerificationVersion = [&](TCommunicationTcpClient&, const TypeVersion& v) {
        vue = v;
        ++verifications;
        return true;
    };
    std::vector<std::pair<int, int>> idents;
    tcp.SurIdentConnexion = [&](std::int32_t a, std::int32_t b) { idents.emplace_back(a, b); };
    // The peer answers the version request from inside its own message event; this must be in
    // place before the identifier is sent, as that is what sets off the request.
    pair.surMessage = [&](const qztest::MessagePair& m) {
        if (m.code == CM_DEMANDER_INFOS_VERSION)
            pair.envoyer(CM_ENVOYER_INFOS_VERSION, version(6, 0, 7, 2), {7, GP_Serveur});
    };
    connecter();

    // The identifier is taken from the addressee field, not from B.
    pair.envoyer(CM_ENVOYER_IDENT_CONNEXION, ident(0, 99), {7, GP_Serveur});
    // The version check comes last in the exchange, so once it has run the identifier and the host
    // record can be examined.
    ASSERT_TRUE(attendreQue([&] { return verifications == 1; }));
    EXPECT_EQ(tcp.IdConnexion(), 7);
    const auto host = pair.attendre(CM_ENVOYER_HOST);
    ASSERT_TRUE(host);
    ASSERT_EQ(host->donnees.size(), 305u);
    EXPECT_EQ(host->donnees[0], GP_ServiceWeb);
    EXPECT_EQ(host->donnees[304], 7);
    EXPECT_EQ(host->destinataire, (TypeInfosEchange{7, GP_Serveur}));
    EXPECT_EQ(pair.compter(CM_DEMANDER_INFOS_VERSION), 1u);
    EXPECT_EQ(vue.Parties, (std::array<std::uint32_t, 4>{6, 0, 7, 2}));
    EXPECT_EQ(idents, (std::vector<std::pair<int, int>>{{0, 99}}));

    // A = 0 with B equal to the current identifier: nothing at all.
    pair.envoyer(CM_ENVOYER_IDENT_CONNEXION, ident(0, 7), {7, GP_Serveur});
    pair.envoyer(CM_REPONSE_HTTP_VIDE);
    // The absence of a reaction can be checked only once the client has read both messages;
    // without this wait the counts below would pass too early.
    ASSERT_TRUE(synchroniser());
    EXPECT_EQ(idents.size(), 1u);
    // Still the first record: synchroniser removes its own marked answer from the list.
    EXPECT_EQ(pair.compter(CM_ENVOYER_HOST), 1u);
    EXPECT_EQ(verifications, 2 - 1);
}

TEST_F(Connexion, UnansweredVersionGivesZerosAndARefusalDisconnects)
{
    // The peer of this test never answers the version request, so the wait must run out; 60 ms
    // keeps that short.
    tcp.DefinirDelaiVersion(60);
    TypeVersion vue;
    // Filled with ones beforehand, so the zeros seen below can only come from the callback.
    vue.Parties = {1, 1, 1, 1};
    tcp.VerificationVersion = [&](TCommunicationTcpClient&, const TypeVersion& v) {
        vue = v;
        return false;
    };
    connecter();
    pair.envoyer(CM_ENVOYER_IDENT_CONNEXION, ident(0, 5), {5, GP_Serveur});
    ASSERT_TRUE(attendreQue([&] { return !tcp.Actif(); }));
    EXPECT_EQ(vue.Parties, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
    // The refusal reached the peer before the socket closed.
    const auto d = pair.attendre(CM_DECONNEXION);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->donnees.size(), 16u);
    EXPECT_EQ(d->donnees[0], MDA_VersionsIncompatibles);
    EXPECT_TRUE(attendreQue([&] { return pair.ferme(); }));
    // The identifier received (5) goes with the connection.
    EXPECT_EQ(tcp.IdConnexion(), 0);
    EXPECT_EQ(desactivations, 1);
}

TEST_F(Connexion, PiecesOf1024AndARefusedPieceThatNothingOvertakes)
{
    connecter();
    std::vector<std::pair<std::size_t, std::size_t>> offres;
    // The window makes the socket take at most 1024 bytes before it refuses, so a full send buffer
    // can be had at will.
    tcp.Socket().setSendWindow(1024);
    tcp.Socket().onSendObserved = [&](std::size_t offert, std::size_t pris) { offres.emplace_back(offert, pris); };

    TOctets a(2000), b(100, 0xBB);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<std::uint8_t>(i * 13);
    tcp.EcrireOctets(a.data(), a.size());
    // 2000 bytes are offered as 1024, which is taken, and then 976, which is refused. The refused
    // piece waits whole, hence 976 in the queue.
    EXPECT_EQ(offres, (std::vector<std::pair<std::size_t, std::size_t>>{{1024, 1024}, {976, 0}}));
    EXPECT_EQ(tcp.OctetsEnAttente(), 976u);

    // Queued behind, not offered ahead.
    tcp.EcrireOctets(b.data(), b.size());
    // No third offer: the queue was not empty, so b joins it (976 + 100 = 1076). Offering b
    // directly could put it ahead of the end of a.
    EXPECT_EQ(offres.size(), 2u);
    EXPECT_EQ(tcp.OctetsEnAttente(), 1076u);

    // The queue empties from the event loop, which runs only inside this wait.
    ASSERT_TRUE(attendreQue([&] { return pair.octets.size() == 2100; }));
    TOctets attendu = a;
    attendu.insert(attendu.end(), b.begin(), b.end());
    EXPECT_EQ(pair.octets, attendu);
    EXPECT_EQ(tcp.OctetsEnAttente(), 0u);
}

TEST_F(Connexion, TooManyUnsentBytesCloseTheConnection)
{
    connecter();
    tcp.Socket().setSendWindow(1024);
    // Only unsent bytes count: the socket takes 1024 of the first block and 1976 stay. No events
    // run between the three writes, so the queue cannot shrink and the sums are exact.
    tcp.DefinirLimiteFileEnvoi(5000);
    const TOctets bloc(3000, 0x11);
    tcp.EcrireOctets(bloc.data(), bloc.size());   // 1976 wait
    tcp.EcrireOctets(bloc.data(), bloc.size());   // 4976 wait: still open
    EXPECT_TRUE(tcp.Actif());
    tcp.EcrireOctets(bloc.data(), bloc.size());   // 7976: the peer is not reading
    EXPECT_FALSE(tcp.Actif());
    // The close comes from inside a write, and each closing event must still fire just once.
    EXPECT_EQ(desactivations, 1);
    EXPECT_EQ(deconnexions, 1);
    EXPECT_TRUE(attendreQue([&] { return pair.ferme(); }));
}

TEST_F(Connexion, OneKeepAlivePerIdleInterval)
{
    using Horloge = std::chrono::steady_clock;
    tcp.KeepSocketTcpAlive = true;
    // The gaps are checked against 100 ms and not 120, which leaves some room for the coarseness
    // of timers and of the clock.
    tcp.DefinirDelaiKeepAlive(120);
    connecter();
    // On an idle connection every write is a keep-alive (one small frame):
    // its moments are taken where it is written.
    std::vector<Horloge::time_point> envois;
    tcp.Socket().onSendObserved = [&](std::size_t, std::size_t) { envois.push_back(Horloge::now()); };
    ASSERT_TRUE(attendreQue([&] { return envois.size() >= 4; }));
    // Never two in one interval (a lower bound only: a slow machine only
    // makes the gaps longer).
    for (std::size_t i = 1; i < envois.size(); ++i)
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(envois[i] - envois[i - 1]).count(), 100);
    ASSERT_TRUE(attendreQue([&] { return pair.recus.size() >= 4; }));
    // A keep-alive is code 0 without data. Its addressee has identifier 0 because the peer never
    // sent one in this test.
    for (const auto& m : pair.recus) {
        EXPECT_EQ(m.code, 0u);
        EXPECT_TRUE(m.donnees.empty());
        EXPECT_EQ(m.destinataire, (TypeInfosEchange{0, GP_Serveur}));
    }
}

TEST_F(Connexion, ActivationAndDeactivationRules)
{
    int activations = 0;
    tcp.SurActivation = [&](TCommunicationIp&) { ++activations; };
    connecter();
    EXPECT_FALSE(tcp.Activer());   // already active: nothing fired
    EXPECT_EQ(activations, 1);

    bool accepter = false;
    // Reads accepter by reference, so the same handler refuses now and agrees later.
    tcp.SurRequeteDesactivation = [&](TCommunicationIp&) { return accepter; };
    EXPECT_FALSE(tcp.Desactiver(MDA_DeconnexionParAdministrateur));
    EXPECT_TRUE(tcp.Actif());

    // Ciphered modes and an identifier are forgotten with the connection.
    pair.envoyer(CM_ENVOYER_IDENT_CONNEXION, ident(0, 3), {3, GP_Serveur});
    ASSERT_TRUE(attendreQue([&] { return tcp.IdConnexion() == 3; }));
    // The modes are set directly, without a key exchange. The peer's receive mode has to follow,
    // or it could not read the disconnection message.
    tcp.DefinirModesEchange({2, "cle-de-session-16"}, {2, "cle-de-session-16"});
    pair.modeReception = {2, "cle-de-session-16"};
    accepter = true;
    EXPECT_TRUE(tcp.Desactiver(MDA_DeconnexionParAdministrateur));
    EXPECT_FALSE(tcp.Desactiver(MDA_DeconnexionParAdministrateur));   // inactive: false at once
    // Mode 1 without a key is the plain state.
    EXPECT_EQ(tcp.ModeEnvoi().Mode, 1);
    EXPECT_TRUE(tcp.ModeEnvoi().Cle.empty());
    EXPECT_EQ(tcp.ModeReception().Mode, 1);
    EXPECT_EQ(tcp.IdConnexion(), 0);
    // The cause reached the peer, still in the session's mode.
    const auto d = pair.attendre(CM_DECONNEXION);
    ASSERT_TRUE(d);
    // Mode 2 in the last frame proves the order: the cause is sent first and the modes are reset
    // afterwards. The other way round would send it in plain.
    EXPECT_EQ(d->modeTrame, 2);
    EXPECT_EQ(d->donnees[0], MDA_DeconnexionParAdministrateur);
    EXPECT_TRUE(attendreQue([&] { return pair.ferme(); }));

    // The next connection starts plain.
    PairTcp autre;
    // The same client object is used again with a new peer, so anything kept from the first
    // connection would show here.
    tcp.PortServeur = std::to_string(autre.port());
    ASSERT_TRUE(tcp.Activer());
    ASSERT_TRUE(attendreQue([&] { return connexions == 2 && autre.accepte(); }));
    tcp.EnvoyerOrdre(tcp.DestinationParDefaut(), CM_DEMANDER_HOST);
    const auto h = autre.attendre(CM_DEMANDER_HOST);
    ASSERT_TRUE(h);
    // Plain again, and with identifier 0: neither the session key nor identifier 3 crossed over.
    EXPECT_EQ(h->modeTrame, 1);
    EXPECT_EQ(h->destinataire, (TypeInfosEchange{0, GP_Serveur}));
}

TEST_F(Connexion, CauseNoneSendsNothingAnyOtherCauseIsSentFirst)
{
    for (auto cause : {MDA_Aucun, MDA_ArretFonctionServeur}) {
        // Each cause gets its own peer and client, so the message counts start from zero.
        PairTcp p;
        TCommunicationTcpClient c;
        c.PortServeur = std::to_string(p.port());
        bool connecte = false;
        c.SurConnexion = [&](TCommunicationTcp&, std::int32_t) { connecte = true; };
        ASSERT_TRUE(c.Activer());
        ASSERT_TRUE(attendreQue([&] { return connecte && p.accepte(); }));
        EXPECT_TRUE(c.Desactiver(cause));
        // The peer sees the close after the bytes sent before it, so from here on its list of
        // messages is complete.
        ASSERT_TRUE(attendreQue([&] { return p.ferme(); }));
        if (cause == MDA_Aucun) {
            EXPECT_EQ(p.compter(CM_DECONNEXION), 0u);
        } else {
            ASSERT_EQ(p.recus.size(), 1u);
            EXPECT_EQ(p.recus[0].code, CM_DECONNEXION);
            // Cause 3 in the first byte, and zeros for the rest.
            EXPECT_EQ(p.recus[0].donnees, (TOctets{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        }
    }
}

TEST_F(Connexion, FramesAreCipheredInMode2AndReadInTheReceiveMode)
{
    const TypeModeEchange session{2, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16)};
    std::vector<std::uint32_t> reponses;
    tcp.OnReceptionReponseRequete = [&](std::int32_t, const std::uint8_t* p, std::uint32_t n) {
        // An empty answer would give 0xFFFF, a value no single byte can have, and p is not read in
        // that case.
        reponses.push_back(n ? p[0] : 0xFFFF);
    };
    connecter();
    tcp.DefinirModesEchange(session, session);
    // Both ends need the same mode and key; the peer otherwise cannot decode the request checked
    // next.
    pair.modeReception = session;
    tcp.EnvoyerRequete(tcp.DestinationParDefaut(), 0x80010000, 5, 3, "abc");
    const auto r = pair.attendre(CM_ENVOYER_REQUETE);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->modeTrame, 2);
    // 19 fixed bytes and the three of "abc". The code stands at 2, the value at 11 and the length
    // at 15.
    ASSERT_EQ(r->donnees.size(), 22u);
    EXPECT_EQ(LireU32(r->donnees.data() + 2), 0x80010000u);
    EXPECT_EQ(LireU32(r->donnees.data() + 11), 5u);
    EXPECT_EQ(LireU32(r->donnees.data() + 15), 3u);

    // Plain and ciphered answers are both read; a ciphered one under another key is dropped.
    pair.envoyer(CM_REPONDRE_REQUETE, {1});
    // From here the peer ciphers what it sends. The answer before it went out in plain while the
    // client was already in mode 2, and it must be accepted as well.
    pair.modeEnvoi = session;
    pair.envoyer(CM_REPONDRE_REQUETE, {2});
    pair.modeEnvoi = {2, "autre cle"};
    pair.envoyer(CM_REPONDRE_REQUETE, {3});
    pair.modeEnvoi = {};
    pair.envoyer(CM_REPONDRE_REQUETE, {4});
    // Answer 4 is sent after the undecodable 3, so its arrival shows that 3 was dropped without
    // closing the connection or upsetting the frames behind it.
    ASSERT_TRUE(attendreQue([&] { return reponses.size() == 3; }));
    EXPECT_EQ(reponses, (std::vector<std::uint32_t>{1, 2, 4}));
}

TEST_F(Connexion, RequestsAndOrdersFromTheServerReachTheirEvents)
{
    std::vector<std::string> vus;
    tcp.ExecuterRequete = [&](TCommunicationTcp&, std::int32_t id, std::uint32_t code, std::uint32_t valeur,
                              const std::uint8_t* d, std::uint32_t n) {
        // Writes each event as one line of text, so a single comparison covers order, fields and
        // data length.
        vus.push_back(Format("R %d %x %d %s", {id, code, valeur, std::string(d, d + n)}));
    };
    tcp.ExecuterOrdreReseau = [&](TCommunicationTcp&, const TypeInfosEchange& dest, const std::string& classe,
                                  const std::uint8_t* d, std::uint32_t n) {
        vus.push_back(Format("O %d %s %s", {dest.IdConnexion, classe, std::string(d, d + n)}));
    };
    tcp.OnReceptionReponseOrdre = [&](const TypeInfosEchange&, const std::string& classe, const std::uint8_t* d,
                                      std::uint32_t n) { vus.push_back("A " + classe + " " + std::string(d, d + n)); };
    connecter();
    const std::uint8_t xyz[] = {'x', 'y', 'z'};
    pair.envoyer(CM_ENVOYER_REQUETE, ConstruireRequete(0x800B0000, {7, GP_Client}, 9, xyz, 3));
    // Only two of the three bytes are sent, so "xy" in the result shows that the length is
    // respected.
    pair.envoyer(CM_ENVOYER_OrdreReseau, ConstruireOrdreReseau({7, GP_Client}, "TOrdreX", xyz, 2));
    pair.envoyer(CM_REPONDRE_OrdreReseau, ConstruireReponseOrdreReseau("TOrdreY", xyz, 1));
    // A length field beyond the payload is a bad message: ignored.
    TOctets faux = ConstruireRequete(0x800B0000, {7, GP_Client}, 9, xyz, 3);
    // Offset 15 is the request's length field: it now announces 4 bytes where 3 follow.
    PoserU32(faux.data() + 15, 4);
    pair.envoyer(CM_ENVOYER_REQUETE, faux);
    // An ordinary request behind the bad one. Once it has arrived, the bad one is known to have
    // been handled and ignored; with no data its line ends in a space.
    pair.envoyer(CM_ENVOYER_REQUETE, ConstruireRequete(0x1, {7, GP_Client}, 0, nullptr, 0));
    ASSERT_TRUE(attendreQue([&] { return vus.size() == 4; }));
    EXPECT_EQ(vus, (std::vector<std::string>{"R 7 800B0000 9 xyz", "O 7 TOrdreX xy", "A TOrdreY x", "R 7 1 0 "}));
}

TEST_F(Connexion, AdministrationWaitsEndOnTheAnswerOrTheDrop)
{
    // The peer plays the data server: the first byte of an answer says success or failure and the
    // next four carry a value, low byte first. It closes the connection instead of answering
    // CM_SIGNALER_FERMETURE_BASE.
    pair.surMessage = [&](const qztest::MessagePair& m) {
        if (m.code == CM_CREER_UTILISATEUR)
            pair.envoyer(CM_REPONDRE_ORDRE_UTIL, {1, 42, 0, 0, 0});
        if (m.code == CM_SUPPRIMER_UTILISATEUR)
            pair.envoyer(CM_REPONDRE_ORDRE_UTIL, {0, 0, 0, 0, 0});
        if (m.code == CM_SIGNALER_FERMETURE_BASE)
            pair.fermer();
    };
    connecter();
    std::int32_t valeur = -1;
    // The literal is cut after \x03 because A, B and C are hexadecimal digits and would join the
    // escape.
    EXPECT_TRUE(tcp.EnvoyerAdministration(CM_CREER_UTILISATEUR, "\x03" "ABC", 4, true, &valeur));
    EXPECT_EQ(valeur, 42);
    // The length is passed separately since the data holds zero bytes, at which a C string would
    // end.
    EXPECT_FALSE(tcp.EnvoyerAdministration(CM_SUPPRIMER_UTILISATEUR, "\x01\0\0\0", 4, true, &valeur));
    // With waiting turned off the call returns true as soon as the message is sent. The peer never
    // answers this code, and valeur is set to 0 instead of keeping the earlier 42.
    EXPECT_TRUE(tcp.EnvoyerAdministration(CM_MODIFIER_UTILISATEUR, "x", 1, false, &valeur));
    EXPECT_EQ(valeur, 0);
    const std::uint8_t un = 1;
    // The wait must end when the connection drops, without running to its time limit.
    EXPECT_FALSE(tcp.EnvoyerAdministration(CM_SIGNALER_FERMETURE_BASE, &un, 1, true));
    EXPECT_FALSE(tcp.Actif());
    // Not connected any more: false at once, nothing waits.
    EXPECT_FALSE(tcp.EnvoyerAdministration(CM_CREER_UTILISATEUR, "\x03" "ABC", 4, true, &valeur));
    EXPECT_FALSE(tcp.EnvoyerOrdreSynchrone(tcp.DestinationParDefaut(), CM_DEMANDER_PROFILS_SRV, 0));
}

// Administration requests of two fibers, the first sending another one as
// soon as its first answer came: each waits until the request before it
// has taken its answer, so the data server gets them in the order asked
// and each takes its own answer.
TEST_F(Connexion, AdministrationWaitsOfFibersGoInTurnAndEachTakesItsOwnAnswer)
{
    std::vector<std::uint32_t> recus;
    pair.surMessage = [&](const qztest::MessagePair& m) {
        // A different value for each kind of request, so an answer handed to the wrong waiter
        // shows in the three results. Other codes give 0 and get no answer.
        const std::uint8_t valeur = m.code == CM_CREER_UTILISATEUR       ? 10
                                    : m.code == CM_MODIFIER_UTILISATEUR  ? 20
                                    : m.code == CM_SUPPRIMER_UTILISATEUR ? 30
                                                                         : 0;
        if (valeur == 0)
            return;
        recus.push_back(m.code);
        pair.envoyer(CM_REPONDRE_ORDRE_UTIL, {1, valeur, 0, 0, 0});
    };
    connecter();
    std::int32_t creation = -1, modification = -1, suppression = -1;
    int finis = 0;
    platform::FiberGroup groupe;
    // Each call suspends only its own fiber, so the second one can start while this one is still
    // waiting.
    groupe.start([&] {
        tcp.EnvoyerAdministration(CM_CREER_UTILISATEUR, "\x03" "ABC", 4, true, &creation);
        tcp.EnvoyerAdministration(CM_MODIFIER_UTILISATEUR, "x", 1, true, &modification);
        ++finis;
    });
    groupe.start([&] {
        tcp.EnvoyerAdministration(CM_SUPPRIMER_UTILISATEUR, "\x01\0\0\0", 4, true, &suppression);
        ++finis;
    });
    // Both fibers finish through the event loop; the results are filled in only then.
    ASSERT_TRUE(attendreQue([&] { return finis == 2; }));
    EXPECT_EQ(creation, 10);
    EXPECT_EQ(modification, 20);
    EXPECT_EQ(suppression, 30);
    // The request of the second fiber goes last, after both of the first. Answers carry no mark of
    // the request they belong to, so two requests under way at once could not be told apart.
    EXPECT_EQ(recus, (std::vector<std::uint32_t>{CM_CREER_UTILISATEUR, CM_MODIFIER_UTILISATEUR,
                                                 CM_SUPPRIMER_UTILISATEUR}));
}

// An administration message left unanswered past the time limit: the wait
// fails, the log says so, and the connection is closed (a late answer names
// no message and would end the next wait).
TEST_F(Connexion, AnAdministrationWaitPastItsLimitClosesTheConnection)
{
    std::vector<std::string> journal;
    // Captures the log in a local list; the output is reset at the end, since it would otherwise
    // keep a reference to a dead variable.
    DefinirSortieJournal([&](NiveauJournal, const std::string& t) { journal.push_back(t); });
    // The limit is global to the process, so the old value is kept and put back for the other
    // tests.
    const std::int32_t delai = ParametresClientServeur::DelaiRequeteSynchrone();
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(150);
    connecter();
    std::int32_t valeur = -1;
    EXPECT_FALSE(tcp.EnvoyerAdministration(CM_CREER_UTILISATEUR, "\x03" "ABC", 4, true, &valeur));
    // Tells a limit that ran out from a refusal or a dropped connection, since
    // EnvoyerAdministration returns false for all three.
    EXPECT_TRUE(tcp.DelaiDepasse());
    // A failed wait leaves 0 here, not the -1 it started with.
    EXPECT_EQ(valeur, 0);
    EXPECT_FALSE(tcp.Actif()) << "the connection that may still bring the answer is closed";
    // The time measured, never less than the limit.
    EXPECT_GE(qztest::attenteDansLigne(journal,
                                       Format("Message d'administration 0x%x : pas de r\xE9ponse du serveur de "
                                              "donn\xE9" "es apr\xE8s ",
                                              {static_cast<std::int64_t>(CM_CREER_UTILISATEUR)}),
                                       " ms (limite 150 ms) ; la connexion est ferm\xE9" "e, l'issue de la demande "
                                       "est inconnue."),
              150)
        << (journal.empty() ? std::string() : journal.back());
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(delai);
    DefinirSortieJournal({});
}

// Another wait ran inside the administration wait past the limit (its
// event came while the loop was pumped): the line says how much of the
// time measured went to it.
TEST_F(Connexion, ATimeOutLineSaysWhenAnotherWaitRanInsideIt)
{
    std::vector<std::string> journal;
    DefinirSortieJournal([&](NiveauJournal, const std::string& t) { journal.push_back(t); });
    const std::int32_t delai = ParametresClientServeur::DelaiRequeteSynchrone();
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(150);
    std::int64_t dureeInterieure = -1;
    pair.surMessage = [&](const qztest::MessagePair& m) {
        // The peer answers nothing to this message; the code below runs inside the outer wait,
        // whose own event loop delivered it.
        if (m.code != CM_SIGNALER_FERMETURE_BASE)
            return;
        // Until the outer wait's limit has struck.
        TMesureAttente interieure;
        // A second loop inside the first. The outer wait cannot return before this one ends, so
        // its measured time includes the whole inner wait.
        platform::MessageLoop::pumpUntil([&] { return tcp.ReponseArrivee(); });
        interieure.Terminer();
        dureeInterieure = interieure.Duree();
    };
    connecter();
    const std::uint8_t un = 1;
    EXPECT_FALSE(tcp.EnvoyerAdministration(CM_SIGNALER_FERMETURE_BASE, &un, 1, true));
    EXPECT_TRUE(tcp.DelaiDepasse());
    // Compared exactly: both figures come from the same inner measurement, so no margin is needed.
    EXPECT_EQ(tcp.DureeImbriqueeDerniereAttente(), dureeInterieure);
    ASSERT_FALSE(journal.empty());
    EXPECT_NE(journal.back().find(Format(" ms (limite 150 ms), dont %d ms d'une autre attente du serveur de donn\xE9" "es "
                                         "men\xE9" "e pendant celle-ci ; la connexion est ferm\xE9" "e",
                                         {dureeInterieure})),
              std::string::npos)
        << journal.back();
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(delai);
    DefinirSortieJournal({});
}

TEST_F(Connexion, AnnouncedStateChanges)
{
    std::vector<std::string> ev;
    // Each line holds a letter, the new state and the number of the process kind. "X13" is
    // exclusive mode on for GP_Client and "V12" the lock set for GP_Serveur.
    tcp.OnChangementModeExclusif = [&](TCommunicationTcp&, bool m, TypeGenreProcess g, std::int32_t, std::uint8_t,
                                       TypeActionExclusive, std::int32_t, const std::string& infos) {
        ev.push_back(Format("X%d%d ", {int(m), int(g)}) + infos);
    };
    tcp.OnChangementVerrouModeExclusif = [&](TCommunicationTcp&, bool v, TypeGenreProcess g, std::int32_t) {
        ev.push_back(Format("V%d%d", {int(v), int(g)}));
    };
    tcp.OnChangementTraitementLongEnCours = [&](TCommunicationTcp&, bool a, TypeGenreProcess g, std::int32_t) {
        ev.push_back(Format("L%d%d", {int(a), int(g)}));
    };
    // Set before the change, because the event passes this text on as its last argument.
    tcp.DetailsExclusif.InfosDemandeur = "poste 4";
    tcp.ChangerModeExclusif(true, GP_Client, 0);
    tcp.ChangerModeExclusif(true, GP_Client, 0);      // unchanged: once
    tcp.ChangerModeExclusif(true, GP_Relais, 0);      // other kinds: nothing
    // The lock behaves like the mode above: the repeated call on the next line changes nothing and
    // raises no event.
    tcp.ChangerVerrouModeExclusif(true, GP_Serveur, 0);
    tcp.ChangerVerrouModeExclusif(true, GP_Serveur, 0);
    EXPECT_TRUE(tcp.ModeExclusifClient());
    EXPECT_FALSE(tcp.ModeExclusifServeur());
    EXPECT_TRUE(tcp.VerrouServeur());

    connecter();
    // An announcement is valid only at 202 bytes; byte 0 is the new state.
    TOctets annonce(202, 0);
    annonce[0] = 1;
    pair.envoyer(CM_TRAITEMENT_LONG_MODIFIE, annonce);
    pair.envoyer(CM_TRAITEMENT_LONG_MODIFIE, annonce);   // same value: fires again
    pair.envoyer(CM_TRAITEMENT_LONG_MODIFIE, TOctets(201, 1));   // wrong size: ignored
    pair.envoyer(CM_TRAITEMENT_LONG_MODIFIE, annonce);   // seen: the wrong one was handled before
    // One event for the mode, one for the lock and three announcements. The fourth message sent
    // being counted shows that the 201-byte one was read and left out.
    ASSERT_TRUE(attendreQue([&] { return ev.size() == 5; }));
    EXPECT_EQ(ev, (std::vector<std::string>{"X13 poste 4", "V12", "L12", "L12", "L12"}));
    EXPECT_TRUE(tcp.TraitementLongServeur());
}

TEST(CommunicationTcpServeur, ARefusedConnectionEndsInactive)
{
    qztest::ensureCoreApplication();
    // Finds a port where nobody listens: port 0 lets the system choose one, and the server is gone
    // at the end of the block, so connecting there is refused.
    std::uint16_t libre = 0;
    {
        platform::TcpServer s;
        ASSERT_TRUE(s.listen("127.0.0.1", 0));
        libre = s.port();
    }
    TCommunicationTcpClient tcp;
    tcp.PortServeur = std::to_string(libre);
    qztest::InterfaceEssai ui;
    int deconnexions = 0;
    tcp.SurDeconnexion = [&](TCommunicationTcp&, std::int32_t) { ++deconnexions; };
    // True even though nobody listens, because the refusal comes later through the event loop.
    ASSERT_TRUE(tcp.Activer());
    EXPECT_TRUE(attendreQue([&] { return !tcp.Actif(); }));
    // The event fires although no connection was ever established, so a caller can rely on it
    // after a failed start too.
    EXPECT_EQ(deconnexions, 1);
    // The socket error is shown for 5 s by the user-interface service.
    ASSERT_EQ(ui.appels.size(), 1u);
    EXPECT_EQ(ui.appels[0].genre, "delai");
    EXPECT_EQ(ui.appels[0].valeur, 5000);
    EXPECT_NE(ui.appels[0].texte.find(TexteCle("VclCommTcpErreurConnexion")), std::string::npos) << ui.appels[0].texte;
    EXPECT_EQ(tcp.ErreurEvenement, static_cast<int>(platform::TcpSocket::ErrorKind::Connect));
}

TEST_F(Connexion, ThePeersLastMessageArrivesBeforeItsClose)
{
    qztest::InterfaceEssai ui;
    std::vector<int> causes;
    // Deactivates from inside the event, as an application would. MDA_Aucun sends nothing back to
    // a peer that is already leaving.
    tcp.OnDeconnexionApplicatif = [&](TCommunicationTcp& c, std::int32_t, TypeModeDeconnexionApplicatif cause,
                                      double) {
        causes.push_back(cause);
        c.Desactiver(MDA_Aucun);
    };
    connecter();
    TOctets d(16, 0);
    d[0] = MDA_DeconnexionParAdministrateur;
    pair.envoyer(CM_DECONNEXION, d);
    // Closes right behind the message, so the client may find both at once and has to deliver the
    // message first.
    pair.fermer();
    ASSERT_TRUE(attendreQue([&] { return deconnexions == 1; }));
    // The cause was read once, and the close that followed raised no second round of events.
    EXPECT_EQ(causes, (std::vector<int>{MDA_DeconnexionParAdministrateur}));
    EXPECT_FALSE(tcp.Actif());
    EXPECT_EQ(desactivations, 1);
    EXPECT_TRUE(ui.appels.empty());   // a closed connection is not an error to show
}

TEST_F(Connexion, BytesLeftFromAnEarlierConnectionNeverReachTheNextPeer)
{
    connecter();
    tcp.Socket().setSendWindow(1024);
    const TOctets ancien(3000, 0xEE);
    tcp.EcrireOctets(ancien.data(), ancien.size());
    // Makes sure the case is real: with a window of 1024, 1976 of the 3000 bytes are still unsent
    // when the connection ends.
    ASSERT_GT(tcp.OctetsEnAttente(), 0u);
    tcp.Desactiver(MDA_Aucun);

    PairTcp autre;
    tcp.PortServeur = std::to_string(autre.port());
    ASSERT_TRUE(tcp.Activer());
    ASSERT_TRUE(attendreQue([&] { return connexions == 2 && autre.accepte(); }));
    // Checked before anything is written, so the queue must have been emptied by the deactivation
    // or by the new start.
    EXPECT_EQ(tcp.OctetsEnAttente(), 0u);
    const TOctets nouveau{'x', 'y', 'z'};
    tcp.EcrireOctets(nouveau.data(), nouveau.size());
    // A byte written after them comes next: nothing older was queued.
    tcp.EcrireOctets(reinterpret_cast<const std::uint8_t*>("w"), 1);
    ASSERT_TRUE(attendreQue([&] { return autre.octets.size() >= 4; }));
    // Exact equality: a single 0xEE from the earlier connection, in front or in between, would
    // fail here.
    EXPECT_EQ(autre.octets, (TOctets{'x', 'y', 'z', 'w'}));
}
