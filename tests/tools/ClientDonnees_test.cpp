// The data client against the loopback data server, in process on an
// ephemeral port: login (right and wrong password, unknown code), user
// tables filled before success is reported, synchronous requests and their
// failures, pushed orders (split, held and released), exclusive mode, the
// user administration requests.
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/Identification.h"
#include "messaging/ParametresReseau.h"
#include "messaging/ParametresClientServeur.h"
#include "platform/Fiber.h"
#include "platform/MessageLoop.h"
#include "platform/SocketTimer.h"
#include "platform/TcpSocket.h"
#include "runtime/ArrayInstances.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/CustomParametre.h"
#include "runtime/ListeParametresPublies.h"
#include "runtime/Erreur.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/Journal.h"
#include "tests/support/Modules.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using loopback::Bytes;

// Pumps the loop until the condition holds (false after a generous limit:
// only a broken exchange ever reaches it).
struct Login {
    std::int32_t id = 0;
    std::uint32_t identEtendu = 0;
    TypeStatutConnection statut = NonAutorise;
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    // Read inside the login callback rather than once the wait is over: by then later events could
    // have filled the tables, and a result reported too early would go unnoticed.
    std::size_t utilisateursAuMoment = 0;
    bool abcConnuAuMoment = false;
};

// A command that counts its executions.
class TCommandeCompteur : public TCommandeReseau {
    QZ_CLASSE(TCommandeCompteur)
    using TCommandeReseau::TCommandeReseau;
    // Returning null means no error to the callers in this file; the only trace of a run is the
    // counter.
    TResultat* Traiter() override
    {
        ++executions;
        return nullptr;
    }
    // Static because the object that runs is rebuilt from serialized bytes and is not the one a
    // test created. The value lasts for the whole process, so a test sets it back to 0 or compares
    // it with a reading taken just before.
    static inline int executions = 0;
};
QZ_DEFINIR_CLASSE(TCommandeCompteur, TCommandeReseau)

// An order whose integer parameter travels both ways; Traiter doubles it,
// or raises for a negative value.
class TOrdreDouble : public TOrdreReseau {
    QZ_CLASSE(TOrdreDouble)
    using TOrdreReseau::TOrdreReseau;
    TObject* CreerParametresPublies(const TClasse* classe) const override
    {
        // The base class builds the list, and only the direction of parameter 0 is changed here.
        // When the list is null or of another type the cast fails and it is returned as built. The
        // round-trip test depends on this setting: 21 goes out and 42 must come back in the same
        // parameter.
        TObject* liste = TOrdreReseau::CreerParametresPublies(classe);
        if (auto* l = dynamic_cast<TListeParametresPubliesReseau*>(liste))
            l->ParametreReseau(0)->DefinirSens(3);
        return liste;
    }
    TResultat* Traiter() override
    {
        // The check comes before the write, so a negative value leaves the parameter as it was and
        // only the exception goes back. 21 becomes 42; -1 raises.
        const std::int32_t v = GetParametreInteger(0);
        if (v < 0)
            throw EConvertError("valeur n\xE9gative");
        SetParametreInteger(0, 2 * v);
        return nullptr;
    }
};
QZ_DEFINIR_CLASSE(TOrdreDouble, TOrdreReseau)

// Opens the reception of orders to the test.
class TClientOuvert : public TOlClientDonnees {
public:
    using TOlClient::RecevoirOrdre;
};

// Sits between the client and the loopback server, forwards every byte both
// ways and notes each frame the client sends: its mode and, for a plain
// frame, the message code (a ciphered frame cannot be read here).
class Relais {
public:
    struct Trame {
        std::uint8_t mode = 0;
        // Holds 0xFFFFFFFF in the recorded frames whose code was not read, so a search for a real
        // message code passes over the ciphered ones.
        std::uint32_t code = 0;
    };

    // Listening on port 0 lets the system choose a free port, which port() then returns for the
    // client's settings. The handlers installed here capture this, so the object has to stay where
    // it was built for as long as events can reach it.
    explicit Relais(std::uint16_t portServeur)
    {
        ecoute_.listen("127.0.0.1", 0);
        ecoute_.onNewConnection = [this, portServeur] {
            // The pending connection is taken before the test on client_, so a second caller is
            // removed from the queue and released when the local goes out of scope. One relay
            // serves one client connection in its lifetime.
            auto s = ecoute_.nextPendingConnection();
            if (!s || client_)
                return;
            client_ = std::move(s);
            serveur_ = std::make_unique<platform::TcpSocket>();
            // The client may talk before the server side is connected. Its bytes then wait in
            // versServeur_, and this handler sends them once the connection is up; onReadyWrite
            // does the same for what a partial send left behind.
            serveur_->onConnected = [this] { pousser(*serveur_, versServeur_); };
            serveur_->onReadyWrite = [this] { pousser(*serveur_, versServeur_); };
            serveur_->onReadyRead = [this] {
                lire(*serveur_, versClient_);
                pousser(*client_, versClient_);
            };
            client_->onReadyWrite = [this] { pousser(*client_, versClient_); };
            client_->onReadyRead = [this] { lireClient(); };
            serveur_->connectToHost("127.0.0.1", portServeur);
            // Read once by hand: bytes that came in before onReadyRead was installed might
            // otherwise sit there until the client sent something more.
            lireClient();
        };
    }
    std::uint16_t port() const { return ecoute_.port(); }

    std::vector<Trame> trames;

private:
    static void lire(platform::TcpSocket& s, Bytes& vers)
    {
        // Empties the socket into the queue. receive may return fewer bytes than were announced,
        // so only the first n are appended; zero or a negative result ends the reading and keeps
        // what was already taken.
        while (s.bytesAvailable() > 0) {
            Bytes b(s.bytesAvailable());
            const long long n = s.receive(b.data(), b.size());
            if (n <= 0)
                return;
            vers.insert(vers.end(), b.begin(), b.begin() + n);
        }
    }
    static void pousser(platform::TcpSocket& s, Bytes& file)
    {
        if (file.empty() || !s.isConnected())
            return;
        // send may accept only part of the queue. Just that part is erased, and the rest stays at
        // the front for the next onReadyWrite, so the byte order is kept. With an unconnected
        // socket nothing is touched.
        const std::size_t pris = s.send(file.data(), file.size());
        file.erase(file.begin(), file.begin() + static_cast<long>(pris));
    }
    void lireClient()
    {
        // versServeur_ can still hold bytes the server has not accepted. Noting its size first
        // means that only the newly read bytes are copied to analyse_; copying the whole queue
        // would record the same frames twice.
        const std::size_t avant = versServeur_.size();
        lire(*client_, versServeur_);
        analyse_.insert(analyse_.end(), versServeur_.begin() + static_cast<long>(avant), versServeur_.end());
        while (analyse_.size() >= 6) {
            // A frame has a 6-byte header: the mode at byte 1 and the body length in bytes 2 to 5,
            // lowest byte first. Length bytes 10 01 00 00 (hex) give 0x110 = 272, so the frame
            // takes 278 bytes. The last byte is widened before its shift, since a value of 0x80 or
            // more would otherwise run into the sign bit of an int.
            const std::size_t longueur = analyse_[2] | analyse_[3] << 8 | analyse_[4] << 16 |
                                         static_cast<std::size_t>(analyse_[5]) << 24;
            // A frame that has not fully arrived stays in analyse_ until a later read completes
            // it; TCP may cut the stream anywhere, even inside the header.
            if (analyse_.size() < 6 + longueur)
                break;
            Trame t{analyse_[1], 0xFFFFFFFF};
            if (t.mode != 2) {
                // The decoder gets a buffer of its own holding exactly one frame, with a default
                // exchange mode, so that reading it disturbs neither analyse_ nor the bytes being
                // forwarded. If it yields no message, the code keeps its 0xFFFFFFFF mark.
                TBufferDynamique file;
                file.Ajouter(analyse_.data(), 6 + longueur);
                TypeMessageRecu m;
                if (LireTrame(file, TypeModeEchange{}, m) == TypeLectureTrame::Message)
                    t.code = m.Code;
            }
            trames.push_back(t);
            analyse_.erase(analyse_.begin(), analyse_.begin() + static_cast<long>(6 + longueur));
        }
        // Forwarding works from its own queue and does not depend on the analysis: the bytes go on
        // unchanged even when they end in the middle of a frame.
        pousser(*serveur_, versServeur_);
    }

    platform::TcpServer ecoute_;
    std::unique_ptr<platform::TcpSocket> client_, serveur_;
    // The first two hold bytes waiting to be sent on each side. analyse_ is a second copy of the
    // client's bytes, kept only until they can be cut into whole frames.
    Bytes versServeur_, versClient_, analyse_;
};

// Each test gets a fresh server and client. The client's callbacks only record what happened in
// the members below, and the tests pump the loop with attendreQue until the expected record
// appears. A test that needs other behaviour replaces a callback after SetUp has installed the
// default one.
class ClientDonneesTest : public qztest::Modules<qztest::Couche::Messaging> {
protected:
    void SetUp() override
    {
        qztest::ensureCoreApplication();
        Modules::SetUp();
        // The settings and the user base are shared by the whole process, and some tests shorten
        // the synchronous time limit or fill the tables. Both are therefore reset before a test
        // and again after it.
        ParametresClientServeur::Recharger();
        BaseUtilisateurs().Vider();
        if (getenv("QZ_TRACE_LOOPBACK"))
            server.setLog([](const std::string& s) { fprintf(stderr, "srv: %s\n", s.c_str()); });
        // The server must be listening before the client is configured, because its port is chosen
        // by the system and is known only afterwards.
        ASSERT_TRUE(server.listen(0));
        client = std::make_unique<TClientOuvert>();
        client->DefinirGenreApplication(GP_ServiceWeb);
        client->DefinirAdresseIpServeur("127.0.0.1");
        client->DefinirPortTcpServeur(std::to_string(server.port()));
        client->VersionLocale.Parties = {6, 0, 7, 2};
        // The host record ends the connection phase, so this flag is what connecter() waits for.
        // Nothing here sets it back to false; a test that connects a second time must do that
        // itself.
        client->SurReceptionHostServeur = [this](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
            hostRecu = true;
            return true;
        };
        client->SurReponseLogin = [this](std::int32_t id, std::uint32_t etendu, TypeStatutConnection s,
                                         TypeResultatReponseLogin r) {
            // The table size and the search for ABC are evaluated during the callback, which makes
            // the snapshot show the state at the very moment the result is reported.
            Login l{id, etendu, s, r, BaseUtilisateurs().Utilisateurs.Nombre(), false};
            l.abcConnuAuMoment = BaseUtilisateurs().TrouverUtilisateurParCode("ABC");
            login = l;
        };
        client->TraiterOrdreModif = [this](TOlClient&, const std::uint8_t* p, std::uint32_t n) {
            // The bytes are copied, so that later comparisons do not depend on how long the client
            // keeps its receive buffer.
            ordres.emplace_back(p, p + n);
        };
        client->SurOrdreModifPerdu = [this](TOlClient&, const std::string& raison) { perdus.push_back(raison); };
    }

    // The order matters. The journal output goes first, because tests install ones that refer to
    // their own locals. The administration functions then lose their pointer to the client before
    // the client is destroyed, and the client goes before the server it talks to.
    void TearDown() override
    {
        DefinirSortieJournal({});
        ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
        client.reset();
        server.close();
        BaseUtilisateurs().Vider();
        ParametresClientServeur::Recharger();
        Modules::TearDown();
    }

    // True once the host record has come, false if the wait gives up. With hostRecu left true from
    // an earlier connection the wait would end at once, before the new connection is ready, which
    // is why reconnecting tests clear it first.
    bool connecter()
    {
        client->Activer();
        return qztest::attendreQue([this] { return hostRecu; });
    }

    // An empty result means that no host record or no login answer came in time. A refused login
    // is still an answer and is returned with its reason, so callers check resultat as well.
    std::optional<Login> seConnecter(const std::string& code, const std::string& motDePasse)
    {
        if (!connecter())
            return std::nullopt;
        // Clears the answer of an earlier attempt; otherwise the wait below would end immediately
        // on the old one.
        login.reset();
        client->EnvoyerIdentification(client->IdentConnexion(), code, "", "", motDePasse);
        if (!qztest::attendreQue([this] { return login.has_value(); }))
            return std::nullopt;
        return login;
    }

    // Returns void because the ASSERT macros need it. seConnecter has a result to give back, so it
    // reports failure through an empty optional and leaves the asserting to its caller.
    void connecterABC()
    {
        auto l = seConnecter("ABC", "SECRET");
        ASSERT_TRUE(l);
        ASSERT_EQ(LoginOk, l->resultat);
    }

    // Declared before the client and therefore destroyed after it. It also outlives the body of
    // each test, which matters for handlers set there: what they refer to must still exist
    // whenever the server calls them.
    loopback::Server server;
    std::unique_ptr<TClientOuvert> client;
    bool hostRecu = false;
    std::optional<Login> login;
    std::vector<Bytes> ordres;
    std::vector<std::string> perdus;
};

TEST_F(ClientDonneesTest, LoginSucceedsOnlyOnceTheUserTablesAreFilled)
{
    auto l = seConnecter("ABC", "SECRET");
    ASSERT_TRUE(l);
    EXPECT_EQ(LoginOk, l->resultat);
    EXPECT_EQ(AutoriseModif, l->statut);
    EXPECT_EQ(2u, l->identEtendu) << "the user number, as the loopback server gives it";
    // Both figures come from the snapshot taken in the callback. Reading the user base here
    // instead would only show that the tables were filled at some point before the wait ended.
    EXPECT_TRUE(l->abcConnuAuMoment);
    EXPECT_GE(l->utilisateursAuMoment, 2u);
    EXPECT_EQ(1, client->ValeurServeur()) << "planning number of the server's host record";
    EXPECT_EQ(2, client->Tcp().ModeEnvoi().Mode) << "frames are ciphered after the session key";
    EXPECT_EQ(2, client->Tcp().ModeReception().Mode);
    ASSERT_EQ(1u, server.connections().size());
    EXPECT_TRUE(server.loggedIn(server.connections()[0]));
    EXPECT_EQ("ABC", server.userOf(server.connections()[0]));
    EXPECT_GE(BaseUtilisateurs().Groupes.Nombre(), 1u);
    EXPECT_GE(BaseUtilisateurs().Affectations.Nombre(), 1u);
}

TEST_F(ClientDonneesTest, IdentificationAndAuthenticationTravelPlainAndTheLoginCiphered)
{
    Relais relais(server.port());
    // Replaces the port set in SetUp, before the first connection, so that the whole exchange
    // passes through the relay from its first byte.
    client->DefinirPortTcpServeur(std::to_string(relais.port()));
    auto l = seConnecter("ABC", "SECRET");
    ASSERT_TRUE(l);
    ASSERT_EQ(LoginOk, l->resultat);

    const auto& t = relais.trames;
    // Gives the index of the first plain frame with this code, or t.size() when there is none.
    // Below the size therefore means the code was seen, and equal to the size means it was not,
    // which is how the login's absence is checked further down.
    const auto position = [&](std::uint32_t code) {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].code == code)
                return i;
        return t.size();
    };
    const std::size_t ident = position(0x40101), authent = position(0x40103);
    ASSERT_LT(ident, t.size()) << "identification block sent in a plain frame";
    ASSERT_LT(authent, t.size()) << "authentication block sent in a plain frame";
    EXPECT_LT(ident, authent);
    EXPECT_EQ(t.size(), position(0x40001)) << "the login never travels in a plain frame";
    // Absence of a plain login alone would also hold if no login had been sent. Requiring a mode 2
    // frame after the authentication block covers the other half.
    bool chiffreApres = false;
    for (std::size_t i = authent + 1; i < t.size(); ++i)
        chiffreApres = chiffreApres || t[i].mode == 2;
    EXPECT_TRUE(chiffreApres) << "the login follows in a ciphered frame";
    for (std::size_t i = 0; i <= authent; ++i)
        EXPECT_NE(2, t[i].mode) << "frame " << i << " before the session key";
}

TEST_F(ClientDonneesTest, RefusedLoginsAreReportedWithoutUserInformation)
{
    const struct {
        const char* code;
        const char* motDePasse;
        TypeResultatReponseLogin attendu;
    } cas[] = {
        {"ABC", "faux", MotDePasseIncorrect},
        {"ZZZ", "SECRET", LoginInconnu},
    };
    // One client serves both rows. It is disconnected and hostRecu is cleared at the end of a
    // turn, so the second row makes a complete new connection instead of using what the first left
    // behind.
    for (const auto& c : cas) {
        auto l = seConnecter(c.code, c.motDePasse);
        ASSERT_TRUE(l) << c.code;
        EXPECT_EQ(c.attendu, l->resultat) << c.code;
        // A refusal must not bring the user tables with it: the base, emptied in SetUp, is still
        // empty when the result is reported.
        EXPECT_EQ(0u, l->utilisateursAuMoment) << c.code;
        EXPECT_EQ(1, client->Tcp().ModeEnvoi().Mode) << "still plain";
        client->Desactiver(MDA_Aucun);
        hostRecu = false;
    }
}

TEST_F(ClientDonneesTest, EmptyPasswordLogsInWithThePassPhrase)
{
    auto l = seConnecter("SPR", "");
    ASSERT_TRUE(l);
    EXPECT_EQ(LoginOk, l->resultat);
}

TEST_F(ClientDonneesTest, SynchronousRequestAnswers)
{
    connecterABC();
    // The request code selects the shape of the answer: result 1, result 0, no content at all, or
    // result 1 followed by a four-byte value. Only a result of 1 counts as success; an empty
    // answer is treated like a refusal.
    server.setRequestHandler([](const loopback::Request& r) {
        loopback::RequestResult res;
        switch (r.code) {
        case 0x80010000: res.result = 1; break;                              // {1}
        case 0x80010001: res.result = 0; break;                              // {0}
        case 0x80010002: res.emptyAnswer = true; break;                      // {}
        case 0x80010003: res.result = 1; res.answer = {0x2A, 0, 0, 0}; break; // {1, id}
        default: break;
        }
        return res;
    });
    bool afficher = false;
    EXPECT_TRUE(client->RequeteSynchrone(0x80010000, 0, 0, nullptr, afficher));
    EXPECT_FALSE(client->RequeteSynchrone(0x80010001, 0, 0, nullptr, afficher));
    EXPECT_FALSE(client->RequeteSynchrone(0x80010002, 0, 0, nullptr, afficher));

    std::uint8_t reponse[4] = {};
    EXPECT_TRUE(client->RequeteSynchrone(0x80010003, 0, 0, nullptr, afficher, reponse, 4));
    // The answer bytes 2A 00 00 00 are read lowest byte first, which gives 42.
    EXPECT_EQ(42, LireI32(reponse));
    // Filled with 0xEE so that even a partial copy would show. The four-byte answer does not fit
    // in two bytes, and the request must fail as a whole instead of delivering a cut value.
    std::uint8_t petit[2] = {0xEE, 0xEE};
    EXPECT_FALSE(client->RequeteSynchrone(0x80010003, 0, 0, nullptr, afficher, petit, 2))
        << "an answer longer than the caller's buffer fails the request";
    EXPECT_EQ(0xEE, petit[0]) << "and nothing is copied";
}

TEST_F(ClientDonneesTest, StrayOrderReplyDoesNotEndARequest)
{
    connecterABC();
    server.setRequestHandler([this](const loopback::Request& r) {
        // An order reply nobody waits for, sent before the answer.
        const TOctets reponse = ConstruireReponseOrdreReseau("TOrdreInconnu", nullptr, 0);
        // Sent on the same connection before the handler returns its result, so it reaches the
        // client first. The waiting request has to pass over it and end on the result 1 that
        // follows.
        server.sendRaw(r.connection, CM_REPONDRE_OrdreReseau, Bytes(reponse.begin(), reponse.end()));
        loopback::RequestResult res;
        res.result = 1;
        return res;
    });
    bool afficher = false;
    EXPECT_TRUE(client->RequeteSynchrone(0x80010000, 0, 0, nullptr, afficher));
}

TEST_F(ClientDonneesTest, NestedRequestFailsAndSendsNothing)
{
    connecterABC();
    int recues = 0;
    server.setRequestHandler([&](const loopback::Request&) {
        ++recues;
        loopback::RequestResult res;
        res.result = 1;
        // The order travels with the answer and is delivered while the outer request is still
        // waiting. That is what puts the nested call below in the middle of an open exchange.
        res.orders.push_back(loopback::modificationOrder(1, 3, 36, Bytes(36, 0)));
        return res;
    });
    // Optional so that three cases stay apart: the order handler never ran, the nested request was
    // accepted, or it was refused.
    std::optional<bool> imbriquee;
    client->TraiterOrdreModif = [&](TOlClient&, const std::uint8_t*, std::uint32_t) {
        bool afficher = false;
        imbriquee = client->RequeteSynchrone(0x80020000, 0, 0, nullptr, afficher);
    };
    int avant = 0, apres = 0;
    client->OnPreRequeteAuServeur = [&](TOlClient&, bool&) { ++avant; };
    client->OnPostRequeteAuServeur = [&](TOlClient&, bool&) { ++apres; };
    bool afficher = true;
    EXPECT_TRUE(client->RequeteSynchrone(0x80010000, 7, 0, nullptr, afficher));
    ASSERT_TRUE(imbriquee.has_value()) << "the pushed order is applied while the request waits";
    EXPECT_FALSE(*imbriquee);
    // Only the outer request reached the server. The nested one was turned down on the client's
    // side, before the events and before any sending.
    EXPECT_EQ(1, recues);
    EXPECT_EQ(1, avant) << "the refused nested request fires no event";
    EXPECT_EQ(1, apres);
}

// Each end also says what became of the request: not sent, or sent
// without an answer (its outcome unknown); an answer, a refusal included,
// is an answer.
TEST_F(ClientDonneesTest, TimeoutDisconnectionAndNoConnectionEndTheRequest)
{
    using Issue = TOlClientDonnees::IssueRequete;
    bool afficher = false;
    EXPECT_FALSE(client->RequeteSynchrone(0x80010000, 0, 0, nullptr, afficher)) << "not connected";
    EXPECT_EQ(client->IssueDerniereRequete(), Issue::NonEnvoyee);

    connecterABC();
    // The request's value chooses the ending: 1 is accepted, 2 is refused, and 0 is left without
    // an answer. The refusal still counts as Repondue, since the server did decide.
    server.setRequestHandler([](const loopback::Request& r) {
        loopback::RequestResult res;
        res.result = r.value == 1 ? 1 : 0;
        res.noAnswer = r.value == 0;
        return res;
    });
    EXPECT_TRUE(client->RequeteSynchrone(0x80010000, 1, 0, nullptr, afficher));
    EXPECT_EQ(client->IssueDerniereRequete(), Issue::Repondue);
    EXPECT_FALSE(client->RequeteSynchrone(0x80010000, 2, 0, nullptr, afficher)) << "refused";
    EXPECT_EQ(client->IssueDerniereRequete(), Issue::Repondue);

    ParametresClientServeur::DefinirDelaiRequeteSynchrone(100);
    EXPECT_FALSE(client->RequeteSynchrone(0x80010000, 0, 0, nullptr, afficher)) << "time limit";
    EXPECT_EQ(client->IssueDerniereRequete(), Issue::SansReponse);
    EXPECT_FALSE(client->Occupe());
    EXPECT_FALSE(client->TcpActif()) << "the time limit closes the connection";

    // Logged in again without a limit (its own requests are not the ones
    // tested), then none for the request: only the drop ends it.
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(0);
    hostRecu = false;
    connecterABC();
    // With no time limit, the request blocks this function, so the drop has to come from the event
    // loop. The single-shot timer fires after 20 ms, while the request is waiting, and closes the
    // server under it.
    platform::SocketTimer coupure;
    coupure.setSingleShot(true);
    coupure.setInterval(20);
    coupure.onTimeout = [this] { server.close(); };
    coupure.setEnabled(true);
    EXPECT_FALSE(client->RequeteSynchrone(0x80010000, 0, 0, nullptr, afficher)) << "connection dropped";
    EXPECT_EQ(client->IssueDerniereRequete(), Issue::SansReponse);
    EXPECT_FALSE(client->Occupe());
}

// A call's request waits suspended on its fiber; a request asked meanwhile
// from the program's own stack (the operator's) waits for that one's
// answer, then goes: one exchange at a time, each with its own answer.
TEST_F(ClientDonneesTest, ARequestWaitsBehindTheOneOfASuspendedCall)
{
    connecterABC();
    std::vector<std::uint32_t> vues;
    server.setRequestHandler([&](const loopback::Request& r) {
        vues.push_back(r.value);
        loopback::RequestResult res;
        // The value sent comes back as the result. Both 1 and 2 are therefore reported as success,
        // and the order of the values in vues shows which request arrived first.
        res.result = static_cast<std::uint8_t>(r.value);
        return res;
    });
    bool premier = false, premierFini = false, afficher = false;
    // start returns false when the function it launched is suspended instead of finished, so false
    // is the expected outcome here. The fiber writes to this body's locals by reference, and the
    // second request below does not return before the fiber has finished with them.
    EXPECT_FALSE(platform::Fiber::start([&] {
        bool a = false;
        premier = client->RequeteSynchrone(0x80010000, 1, 0, nullptr, a);
        premierFini = true;
    })) << "the request did not suspend its fiber";
    ASSERT_TRUE(client->Occupe());
    // Called from the program's own stack, where there is no fiber to suspend. It has to let
    // events run until the first request is answered, and only then sends its own.
    const bool second = client->RequeteSynchrone(0x80010000, 2, 0, nullptr, afficher);
    EXPECT_TRUE(premierFini) << "the second request went before the first was answered";
    EXPECT_TRUE(premier);
    EXPECT_TRUE(second) << "refused while the first waited";
    EXPECT_EQ(vues, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(client->Occupe());
}

// While an exchange awaits its answer (a change suspended on its fiber,
// or a deferred list), a deferred exchange asked meanwhile is refused:
// nothing is sent, its end never runs, and the open exchange takes its own
// answer. Sent, it would take the open exchange's answer as its own.
TEST_F(ClientDonneesTest, ADeferredExchangeIsRefusedWhileAnAnswerIsAwaited)
{
    enum class Ouvert { Modification, ListeDifferee };
    connecterABC();
    ClientBaseUtilisateur::DefinirClientDonnees(client.get());
    // Counts the profile requests in the server's log. Comparing the count before and after shows
    // whether the refused exchange sent anything, whatever other requests were logged meanwhile.
    const auto demandesProfils = [this] {
        std::size_t n = 0;
        for (const auto& r : server.requestLog())
            n += r.code == CM_DEMANDER_PROFILS_SRV;
        return n;
    };
    for (Ouvert ouvert : {Ouvert::Modification, Ouvert::ListeDifferee}) {
        SCOPED_TRACE(ouvert == Ouvert::Modification ? "a change awaits its answer" : "a deferred list awaits its end");
        std::optional<bool> premier;
        // Declared after premier, so it is destroyed first: a fiber still waiting when a check
        // leaves the loop early cannot outlive the variable it writes to.
        platform::FiberGroup groupe;
        if (ouvert == Ouvert::Modification) {
            // A delay of -1 holds the answer until answerHeld() is called, which keeps the change
            // open for as long as the test needs. The profile list has no such hold and is simply
            // given 100 ms.
            server.setAdministrationDelay(-1);
            ASSERT_TRUE(ChercherUtilisateurParCode("ABC"));
            TypeUtilisateur u = *BaseUtilisateurs().Utilisateurs.Courant();
            u.Affichage = "Alice D.";
            // The record is captured by value because u belongs to this branch, while the fiber
            // goes on waiting after the branch has ended. premier is declared outside it and can
            // be captured by reference.
            ASSERT_FALSE(groupe.start([&premier, u] { premier = ModifierUtilisateur(u); }))
                << "the change did not wait for its answer";
        } else {
            server.setProfilesDelay(100);
            ASSERT_TRUE(client->DemanderProfilsServeursDiffere([&premier](bool ok) { premier = ok; }));
        }
        const std::size_t avant = demandesProfils();
        bool secondeFinie = false;
        // Called directly on the TCP side, so it is this level that must refuse. False means
        // nothing was queued, and the end callback must then stay silent for good.
        EXPECT_FALSE(client->Tcp().EnvoyerOrdreDiffere(client->Tcp().DestinationParDefaut(), CM_DEMANDER_PROFILS_SRV,
                                                       0, [&](bool, bool) { secondeFinie = true; }))
            << "sent while an answer was awaited";
        EXPECT_EQ(demandesProfils(), avant);
        server.setAdministrationDelay(0);
        server.answerHeld();
        // Sent, the second would take the answer: the first would never
        // have one.
        ASSERT_TRUE(qztest::attendreQue([&] { return premier.has_value() || secondeFinie; }));
        // Ends whatever is still waiting in the group, so that the optional below has its final
        // state: without a value, the open exchange really lost its answer.
        groupe.end();
        ASSERT_TRUE(premier.has_value()) << "the open exchange lost its answer";
        EXPECT_TRUE(*premier);
        // Whatever its end would have been, it has had an event to run in.
        bool apres = false;
        // A timer with no delay fires on a turn of the event loop. Waiting for it gives any end
        // already queued for the refused exchange its chance to run before the test states that
        // none did.
        platform::SocketTimer tour;
        tour.setSingleShot(true);
        tour.setInterval(0);
        tour.onTimeout = [&apres] { apres = true; };
        tour.setEnabled(true);
        ASSERT_TRUE(qztest::attendreQue([&] { return apres; }));
        EXPECT_FALSE(secondeFinie);
        server.setProfilesDelay(0);
    }
    ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
}

// A change sent whose answer never comes may have been made by the data
// server or not: the journal names it and says so; the operator is told
// when the connection went, not when the program's end cut the wait (its
// fiber's group ended). Answered, nothing is said.
TEST_F(ClientDonneesTest, AChangeLeftWithoutItsAnswerIsNamedAndTold)
{
    enum class Fin { Reponse, Perte, Abandon };
    const std::string nom = "Modification de l'utilisateur ABC - ";
    // The three rows separate what is written from what is told. An answer causes neither, a lost
    // connection causes both, and an abandoned wait is written in the journal without being
    // signalled to the operator.
    const struct {
        Fin fin;
        std::string ligne; // the journal's line, empty: none
        bool signale;
    } cas[] = {
        {Fin::Reponse, "", false},
        {Fin::Perte, nom + TexteModificationConnexionPerdue, true},
        {Fin::Abandon, nom + TexteModificationSansReponse, false},
    };
    std::vector<std::string> journal, signales;
    DefinirSortieJournal([&](NiveauJournal, const std::string& t) { journal.push_back(t); });
    DefinirSignalementIssueInconnue([&](const std::string& m) { signales.push_back(m); });
    bool tenue = false;
    // The server's own log is the proof that the change has arrived and that its answer is being
    // held. Without waiting for it, the connection could be cut before the change was received,
    // which is a different case from the one tested.
    server.setLog([&](const std::string& l) { tenue = tenue || l.find("administration answer held") != std::string::npos; });
    for (const auto& c : cas) {
        SCOPED_TRACE(c.fin == Fin::Reponse ? "answered" : c.fin == Fin::Perte ? "connection lost" : "wait ended");
        // The lost-connection row leaves the client disconnected, so the next row has to log in
        // again. hostRecu is cleared because the new connection must wait for its own host record.
        if (!client->TcpActif()) {
            hostRecu = false;
            connecterABC();
        }
        ClientBaseUtilisateur::DefinirClientDonnees(client.get());
        journal.clear();
        signales.clear();
        tenue = false;
        server.setAdministrationDelay(-1);
        ASSERT_TRUE(ChercherUtilisateurParCode("ABC"));
        TypeUtilisateur u = *BaseUtilisateurs().Utilisateurs.Courant();
        u.Affichage = "Alice E.";
        std::optional<bool> resultat;
        platform::FiberGroup groupe;
        ASSERT_FALSE(groupe.start([&resultat, u] { resultat = ModifierUtilisateur(u); }));
        ASSERT_TRUE(qztest::attendreQue([&] { return tenue; }));
        // The change counts as pending from its sending until its fiber gets a result. It must be
        // back to 0 after each of the three endings, not only after an answer.
        EXPECT_EQ(ModificationsEnAttente(), 1u);
        switch (c.fin) {
        case Fin::Reponse: server.answerHeld(); break;
        case Fin::Perte: server.closeConnections(); break;
        case Fin::Abandon: groupe.end(); break;
        }
        ASSERT_TRUE(qztest::attendreQue([&] { return resultat.has_value(); }));
        EXPECT_EQ(*resultat, c.fin == Fin::Reponse);
        EXPECT_EQ(ModificationsEnAttente(), 0u);
        // Compares whole lines. In the answered row the expected line is empty and none must
        // match; the count below, which looks for a part of the text, also catches a message with
        // another wording or one written twice.
        const bool ecrite = std::find(journal.begin(), journal.end(), c.ligne) != journal.end();
        EXPECT_EQ(ecrite, !c.ligne.empty()) << c.ligne;
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const std::string& l) { return l.find("faite ou non") != std::string::npos; }),
                  c.ligne.empty() ? 0 : 1);
        EXPECT_EQ(signales, c.signale ? std::vector<std::string>{"Modification de l'utilisateur ABC"}
                                      : std::vector<std::string>{});
    }
    // Both callbacks refer to locals of this body and are removed before it ends, since the server
    // is still in use during the teardown.
    server.setLog({});
    DefinirSignalementIssueInconnue({});
    ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
}

// Once the program's end is asked (the service's stop cut a request's wait
// short), a change asked afterwards is not sent: nothing reaches the server
// that the caller could be told was not made.
TEST_F(ClientDonneesTest, NoRequestIsSentOnceTheProgramsEndIsAsked)
{
    using Issue = TOlClientDonnees::IssueRequete;
    connecterABC();
    int recues = 0;
    server.setRequestHandler([&](const loopback::Request&) {
        ++recues;
        loopback::RequestResult res;
        res.result = 1;
        return res;
    });
    bool afficher = false;
    // Raises the quit request without a loop running, the state a service is in while it stops. It
    // is process-wide, so resetQuit must follow before anything else waits on the loop.
    platform::MessageLoop::quit();
    const bool envoyee = client->RequeteSynchrone(0x80010000, 1, 0, nullptr, afficher);
    // Read straight away, because the next request replaces it.
    const Issue issue = client->IssueDerniereRequete();
    platform::MessageLoop::resetQuit();
    EXPECT_FALSE(envoyee);
    EXPECT_EQ(issue, Issue::NonEnvoyee);
    EXPECT_FALSE(client->Occupe());
    EXPECT_TRUE(client->RequeteSynchrone(0x80010000, 1, 0, nullptr, afficher)) << "the next program's run sends again";
    // Only the request made after the reset was received; the one refused during the stop left no
    // trace on the server.
    EXPECT_EQ(recues, 1);
}

// An answer names no request: the answer of a request whose time ran out,
// come late, must not be taken for the next one's. The first request is
// applied by the server but answered after the time limit; the second is
// never answered by the server (it would be refused).
TEST_F(ClientDonneesTest, ALateAnswerIsNeverTakenForTheNextRequest)
{
    std::vector<std::pair<NiveauJournal, std::string>> journal;
    DefinirSortieJournal([&](NiveauJournal n, const std::string& t) { journal.emplace_back(n, t); });
    connecterABC();
    server.setRequestHandler([](const loopback::Request& r) {
        loopback::RequestResult res;
        res.result = r.value == 1 ? 1 : 0;
        return res;
    });
    // (The server outlives the test's body: its log keeps what it needs.)
    auto tardiveDue = std::make_shared<bool>(false);
    // The flag is shared and captured by value, so the handler keeps it alive by itself. It turns
    // true when the server announces that the delayed answer is due, and stays true.
    server.setLog([tardiveDue](const std::string& s) { *tardiveDue = *tardiveDue || s.find("late answer due") != s.npos; });
    // Delays by value: 1 is answered after 400 ms, 2 never, anything else at once. With the limit
    // of 150 ms set below, the first request gives up about 250 ms before its answer is due.
    server.setAnswerDelay([](const loopback::Request& r) { return r.value == 1 ? 400 : r.value == 2 ? -1 : 0; });
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(150);
    bool afficher = false;

    EXPECT_FALSE(client->RequeteSynchrone(0x80010000, 1, 0, nullptr, afficher)) << "time limit";
    EXPECT_FALSE(client->TcpActif()) << "the connection that may still bring its answer is closed";
    std::vector<std::string> avertissements;
    // Keeps the warnings alone, so the search below also checks that the time limit is reported at
    // that level.
    for (const auto& [niveau, texte] : journal)
        if (niveau == NiveauJournal::Avertissement)
            avertissements.push_back(texte);
    // The time measured, never less than the limit.
    EXPECT_GE(qztest::attenteDansLigne(avertissements,
                                       "Requ\xEAte 0x80010000 : pas de r\xE9ponse du serveur de donn\xE9" "es apr\xE8s ",
                                       " ms (limite 150 ms) ; la connexion est ferm\xE9" "e, l'issue de la demande est "
                                       "inconnue."),
              150);

    // The next request cannot take the late answer: it is not even sent on
    // that connection.
    const std::size_t recues = server.requestLog().size();
    EXPECT_FALSE(client->RequeteSynchrone(0x80020000, 2, 0, nullptr, afficher));
    EXPECT_EQ(server.requestLog().size(), recues);

    // On a new connection, once the late answer is due, each request has
    // its own answer.
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(qztest::DelaiGardeMs);
    hostRecu = false;
    connecterABC();
    // Waits until the old answer has come due. Testing earlier would prove nothing, as there would
    // be no late answer to confuse with a new one.
    ASSERT_TRUE(qztest::attendreQue([&] { return *tardiveDue; }));
    // The late answer would have been a success, while the server refuses value 3. Getting false
    // therefore shows that this request received its own answer; the following one, with value 1,
    // must then succeed.
    EXPECT_FALSE(client->RequeteSynchrone(0x80020000, 3, 0, nullptr, afficher));
    EXPECT_TRUE(client->RequeteSynchrone(0x80020000, 1, 0, nullptr, afficher));
    DefinirSortieJournal({});
}

// The login's wait for the end of the server-profile list: when its time
// runs out, the log says so and the connection closes (the end, come late,
// would end the next wait, that of the user information).
TEST_F(ClientDonneesTest, TheProfileListsTimeLimitIsLoggedAndClosesTheConnection)
{
    std::vector<std::string> journal;
    DefinirSortieJournal([&](NiveauJournal, const std::string& t) { journal.push_back(t); });
    // Connected without logging in, so the list asked for below is the only exchange in progress.
    // It is delayed by 400 ms against a limit of 150 ms.
    ASSERT_TRUE(connecter());
    server.setProfilesDelay(400);
    ParametresClientServeur::DefinirDelaiRequeteSynchrone(150);
    EXPECT_FALSE(client->DemanderProfilsServeurs());
    EXPECT_FALSE(client->TcpActif());
    // The helper returns the time written between the two pieces of text, compared with the limit
    // of 150. The literals are cut after \xE9 because a hexadecimal escape takes in every hex
    // digit that follows it, and the letter e is one.
    EXPECT_GE(qztest::attenteDansLigne(journal,
                                       "Liste des profils serveur non re\xE7ue : pas de fin de liste du serveur de "
                                       "donn\xE9" "es apr\xE8s ",
                                       " ms (limite 150 ms) ; la connexion est ferm\xE9" "e."),
              150);

    // Without a connection it says so.
    journal.clear();
    EXPECT_FALSE(client->DemanderProfilsServeurs());
    EXPECT_EQ(journal, (std::vector<std::string>{"Liste des profils serveur non re\xE7ue : la connexion au serveur "
                                                 "de donn\xE9" "es est perdue."}));

    // The same wait as the program makes it, its end reported from the
    // event loop: the same limit, the same line. A list come late is not
    // taken: its end would come at 400 ms.
    journal.clear();
    hostRecu = false;
    ASSERT_TRUE(connecter());
    std::optional<bool> recue;
    // True only says that the request was sent. The outcome comes later through the callback:
    // false here, once the 150 ms have passed.
    ASSERT_TRUE(client->DemanderProfilsServeursDiffere([&](bool ok) { recue = ok; }));
    ASSERT_TRUE(qztest::attendreQue([&] { return recue.has_value(); }));
    EXPECT_FALSE(*recue);
    EXPECT_FALSE(client->TcpActif());
    EXPECT_GE(qztest::attenteDansLigne(journal,
                                       "Liste des profils serveur non re\xE7ue : pas de fin de liste du serveur de "
                                       "donn\xE9" "es apr\xE8s ",
                                       " ms (limite 150 ms) ; la connexion est ferm\xE9" "e."),
              150);
    DefinirSortieJournal({});
}

TEST_F(ClientDonneesTest, PushedOrdersAreSplitAndDeliveredInOrder)
{
    connecterABC();
    const Bytes a = loopback::modificationOrder(0, 1, 228, Bytes(4, 0xA1));
    const Bytes b = loopback::modificationOrder(2, 5, 456);
    server.pushOrders({a, b}, true);
    ASSERT_TRUE(qztest::attendreQue([this] { return ordres.size() == 2; }));
    EXPECT_EQ(a, ordres[0]);
    EXPECT_EQ(b, ordres[1]);

    // Items (4 bytes), (3 bytes), then one announcing more than is left.
    ordres.clear();
    // Each item is a four-byte length, lowest byte first, followed by its bytes: 4 gives 1 2 3 4,
    // and 3 gives 5 6 7. The last announces 9 with a single byte left, so its length field and
    // that byte make the 5 octets reported as ignored.
    const Bytes lot = {4, 0, 0, 0, 1, 2, 3, 4, 3, 0, 0, 0, 5, 6, 7, 9, 0, 0, 0, 8};
    server.sendRaw(server.connections()[0], CM_ENVOYER_ORDRES_MODIFS, lot);
    // A complete order sent behind the damaged batch. As the stream keeps its order, its arrival
    // shows that the batch has been handled in full, and that the damage did not spread to what
    // follows.
    server.pushOrders({a});
    ASSERT_TRUE(qztest::attendreQue([this] { return ordres.size() == 3; }));
    EXPECT_EQ((Bytes{1, 2, 3, 4}), ordres[0]);
    EXPECT_EQ((Bytes{5, 6, 7}), ordres[1]);
    EXPECT_EQ(a, ordres[2]) << "the truncated item was dropped";
    // ... and reported, as is a tail too short for a length.
    EXPECT_EQ(perdus, (std::vector<std::string>{
                          "TOlClient.RecevoirOrdresModifs : ordre tronqu\xE9, 5 octet(s) ignor\xE9(s)"}));
    // One whole item holding the byte 1, then two bytes, too few for a length. Together with the
    // marker order this brings the total from 3 to 5.
    server.sendRaw(server.connections()[0], CM_ENVOYER_ORDRES_MODIFS, {1, 0, 0, 0, 1, 2, 0});
    server.pushOrders({a});
    ASSERT_TRUE(qztest::attendreQue([this] { return ordres.size() == 5; }));
    ASSERT_EQ(2u, perdus.size());
    EXPECT_NE(perdus[1].find("2 octet(s)"), std::string::npos) << perdus[1];
}

TEST_F(ClientDonneesTest, HeldOrdersComeAfterTheReleaseInArrivalOrder)
{
    connecterABC();
    server.setBaseImage([] { return loopback::emptyBaseImage("DEMO.SMP"); });
    std::vector<TypeGenreStream> lus;
    // Starts at a value the test cannot reach, so that the 0 expected later must have been written
    // by the callback.
    std::size_t ordresALaLecture = 99;
    // Reading the base asks for the user information next, so two reads take place. The order
    // count is noted at each one, and the value left at the end belongs to the second.
    client->SurLireStream = [&](TOlClientServeur&, Stream&, TypeGenreStream genre) {
        lus.push_back(genre);
        ordresALaLecture = ordres.size();
        if (genre == StreamBase)
            client->DemanderStream(StreamInfosUtilisateur);
    };
    const Bytes a = loopback::modificationOrder(1, 2, 10, Bytes(3, 1));
    const Bytes b = loopback::modificationOrder(1, 2, 20, Bytes(3, 2));
    const Bytes c = loopback::modificationOrder(2, 2, 30);
    // Asking for the base starts the holding of orders, at once and before any answer. Orders
    // pushed from here on wait until the user information has been read.
    client->DemanderStream(StreamBase);
    EXPECT_TRUE(client->OrdresDifferes());
    server.pushOrders({a, b});
    server.pushOrders({c}, true);
    ASSERT_TRUE(qztest::attendreQue([&] { return lus.size() == 2; }));
    EXPECT_EQ(0u, ordresALaLecture) << "nothing delivered before the user information was read";
    ASSERT_EQ(3u, ordres.size());
    EXPECT_EQ(a, ordres[0]);
    EXPECT_EQ(b, ordres[1]);
    EXPECT_EQ(c, ordres[2]);
    EXPECT_FALSE(client->OrdresDifferes());

    // Holding again drops what was held and not released.
    client->DifererOrdresModif();
    server.pushOrders({a});
    ASSERT_TRUE(qztest::attendreQue([&] { return client->NombreOrdresEnAttente() == 1; }));
    // The held order is forgotten, not delivered. That is why the release below leaves the total
    // at 3, and why nothing is added to perdus: this drop is intended and is not reported as a
    // loss.
    client->DifererOrdresModif();
    EXPECT_EQ(0u, client->NombreOrdresEnAttente());
    client->LibererOrdresModif();
    EXPECT_EQ(3u, ordres.size());
    EXPECT_TRUE(perdus.empty());

    // An order beyond the held-order cap is dropped and reported; the held
    // ones still come.
    client->TailleMaxOrdresEnAttente = a.size() + c.size();
    client->DifererOrdresModif();
    // The cap is counted in bytes and has room for a and c. With a held, b would go past it and is
    // dropped; c comes later, still fits, and is kept in its place after a.
    server.pushOrders({a, b, c});
    ASSERT_TRUE(qztest::attendreQue([&] { return client->NombreOrdresEnAttente() == 2; }));
    EXPECT_EQ(perdus, (std::vector<std::string>{
                          "TOlClientDonnees.RecevoirOrdreModif : trop d'ordres en attente, ordre ignor\xE9"}));
    client->LibererOrdresModif();
    ASSERT_EQ(5u, ordres.size());
    EXPECT_EQ(a, ordres[3]);
    EXPECT_EQ(c, ordres[4]);
}

TEST_F(ClientDonneesTest, ExclusiveModeAnnouncedByTheServer)
{
    connecterABC();
    // Orders go through a default interlocutor whose behaviour decides how they are carried out.
    // It starts by sending requests to the server, and the exclusive-mode answers at the end of
    // the test are expected to switch it.
    auto* type = TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur<TTypeInterlocuteur>();
    auto* serveur = new TInterlocuteurReseau(type, client.get());
    serveur->DefinirComportement(TComportementEnvoiRequete::Instance());
    TGestionnaireTypesInterlocuteur::DefinirInterlocuteurParDefaut(serveur);

    int changements = 0;
    client->SurChangementModeExclusif = [&](TOlClientServeur&, bool, TypeGenreProcess, std::int32_t, std::uint8_t,
                                            TypeActionExclusive, std::int32_t, const std::string& infos) {
        ++changements;
        EXPECT_EQ("poste 7", infos);
    };
    const std::int32_t id = server.connections()[0];
    // The server's mode alone puts the client outside the exclusive mode. The announcement for
    // GP_Client that follows brings it inside, which is the second and last change counted.
    server.announceExclusiveMode(id, GP_Serveur, true, false, 1, 7, "poste 7");
    ASSERT_TRUE(qztest::attendreQue([&] { return client->Tcp().ModeExclusifServeur(); }));
    EXPECT_TRUE(client->HorsModeExclusif()) << "the server's own exclusive mode";
    server.announceExclusiveMode(id, GP_Client, true, false, 1, 7, "poste 7");
    ASSERT_TRUE(qztest::attendreQue([&] { return !client->HorsModeExclusif(); }));
    server.announceExclusiveMode(id, GP_Client, true, false, 1, 7, "poste 7");
    // The lock is sent after the repeated announcement, so once it shows on the client the
    // repetition has already been handled. Checking the count before that could miss a third
    // event.
    server.announceExclusiveLock(id, GP_Client, true);
    ASSERT_TRUE(qztest::attendreQue([&] { return client->Tcp().VerrouClient(); }));
    EXPECT_EQ(2, changements) << "repeating a state fires nothing";

    // Answers to demands switch the default interlocutor.
    server.sendRaw(id, CM_REPONDRE_DEM_MODE_EXCLUSIF, {1});
    // A positive answer to the demand makes the interlocutor work locally; the positive answer to
    // the release, sent next, puts it back to sending requests.
    ASSERT_TRUE(qztest::attendreQue([&] { return serveur->Comportement() == TComportementLocal::Instance(); }));
    server.sendRaw(id, CM_REPONDRE_LIB_MODE_EXCLUSIF, {1});
    ASSERT_TRUE(qztest::attendreQue([&] { return serveur->Comportement() == TComportementEnvoiRequete::Instance(); }));

    client->Deconnecter(0);
    EXPECT_TRUE(client->HorsModeExclusif()) << "logging out clears the exclusive flags";
}

TEST_F(ClientDonneesTest, AdministrationRequests)
{
    EXPECT_FALSE(CreerUtilisateur("XYZ")) << "no data client";
    connecterABC();
    ClientBaseUtilisateur::DefinirClientDonnees(client.get());
    int ordresUtil = 0;
    client->TraiterOrdreModifUtilisateur = [&](TOlClient&, const std::uint8_t*, std::uint32_t) { ++ordresUtil; };

    ASSERT_TRUE(CreerUtilisateur("XYZ"));
    TypeUtilisateur* u = BaseUtilisateurs().Utilisateurs.Courant();
    ASSERT_NE(nullptr, u);
    EXPECT_EQ("XYZ", u->Code);
    // Copied out because u points at the current record of the table, and the calls that follow
    // can change which record that is.
    const std::uint32_t numero = u->Numero;
    EXPECT_NE(0u, numero);
    EXPECT_GE(ordresUtil, 1);
    EXPECT_FALSE(CreerUtilisateur("XYZ")) << "the server refuses a duplicate code";

    ASSERT_TRUE(CreerGroupeUtilisateurs("Lecteurs"));
    ASSERT_NE(nullptr, BaseUtilisateurs().Groupes.Courant());
    const std::uint32_t groupe = BaseUtilisateurs().Groupes.Courant()->Numero;
    EXPECT_EQ("Lecteurs", BaseUtilisateurs().Groupes.Courant()->Nom);

    ASSERT_TRUE(AffecterUtilisateur(numero, groupe, 1));
    // The arguments are in another order than for AffecterUtilisateur: planning then user here,
    // against user, group, planning there.
    ASSERT_TRUE(BaseUtilisateurs().TrouverAffectation(1, numero));
    const std::size_t avant = server.assignments().size();
    EXPECT_TRUE(AffecterUtilisateur(numero, groupe, 1)) << "same group: nothing sent";
    EXPECT_EQ(avant, server.assignments().size());

    // The deletion takes no argument and acts on the current record, so the user has to be found
    // first. The calls above may have moved the table elsewhere.
    ASSERT_TRUE(ChercherUtilisateurParNumero(numero));
    ASSERT_TRUE(SupprimerUtilisateur());
    EXPECT_FALSE(BaseUtilisateurs().TrouverUtilisateurParNumero(numero));
}

TEST_F(ClientDonneesTest, AuthenticationAnswerMustHoldASixteenByteKey)
{
    ASSERT_TRUE(connecter());
    const std::int32_t id = server.connections()[0];
    // Gives the client its credentials without starting a login. The key computed on the next line
    // from the same values is then the one the client uses to open the blocks made by this test.
    client->DefinirIdentifiants(client->IdentConnexion(), "ABC", "", "", "SECRET");
    const std::string k2 = CleAuthentification("ABC", "SECRET", "", MotDePasseStocke(""));
    int messages = 0;
    client->SurReceptionMessage = [&](TOlClientServeur&, const std::string&, const std::uint8_t*) {
        ++messages;
        return true;
    };
    // Builds an answer carrying a key of the given size: 56 bytes of zeros with the length of the
    // ciphered block written at offset 52, then the block itself. It returns true once the client
    // has handled the answer, whether or not the key was accepted.
    const auto reponse = [&](std::size_t tailleCle) {
        const Bytes cle(tailleCle, 0x33);
        const TOctets bloc = TClassCryptageClientServeur::Chiffrer(k2, cle.data(), cle.size());
        Bytes p(56, 0);
        PoserU32(p.data() + 52, static_cast<std::uint32_t>(bloc.size()));
        p.insert(p.end(), bloc.begin(), bloc.end());
        server.sendRaw(id, CM_REPONDRE_AUTHENTIFICATION, p);
        // A text message behind it tells when the answer has been handled.
        server.sendRaw(id, CM_ENVOYER_MESSAGE, Bytes(TAILLE_MESSAGE_STR, 0));
        // Computed before the loop is pumped again, so the message just sent cannot have been
        // counted yet.
        const int attendu = messages + 1;
        return qztest::attendreQue([&] { return messages == attendu; });
    };
    // One byte either side of the accepted size. The same connection serves the three attempts: a
    // rejected key must leave it usable, since the correct one follows on it.
    for (std::size_t taille : {15u, 17u}) {
        ASSERT_TRUE(reponse(taille));
        EXPECT_EQ(1, client->Tcp().ModeEnvoi().Mode) << taille << " bytes: the handshake stops, frames stay plain";
        EXPECT_EQ(1, client->Tcp().ModeReception().Mode);
    }
    ASSERT_TRUE(reponse(16));
    EXPECT_EQ(2, client->Tcp().ModeEnvoi().Mode);
    EXPECT_EQ(std::string(16, '\x33'), client->Tcp().ModeEnvoi().Cle);
}

TEST_F(ClientDonneesTest, ReceivedOrdersFollowTheAddresseeKindRules)
{
    // No connection is made here. The bytes of one serialized command are handed directly to
    // RecevoirOrdre, so each row depends only on the identifier and kind it gives.
    TCommandeCompteur::executions = 0;
    TOrdresRecevables::Autoriser(TCommandeCompteur::Classe());
    auto* c = new TCommandeCompteur();
    TBinaryFormatter f;
    f.EcrireObjet(c, TFSModeRequete::Instance());
    const Bytes corps(f.GetMemoire(), f.GetMemoire() + f.GetTaille());
    const std::int32_t propre = client->IdentConnexion(); // 0: not connected
    // With kind 2 the order runs for the client's own identifier and not for 55; with kinds 3 and
    // 4 it is the reverse. The rows for kinds 5 and 6 expect nothing to run.
    const struct {
        std::int32_t id;
        std::uint8_t genre;
        bool execute;
    } cas[] = {
        {propre, 0, true}, {55, 1, true},       {propre, 2, true}, {55, 2, false},
        {propre, 3, false}, {55, 3, true},      {55, 4, true},     {propre, 4, false},
        {55, 5, false},     {propre, 6, false},
    };
    for (const auto& k : cas) {
        const int avant = TCommandeCompteur::executions;
        client->RecevoirOrdre(TypeInfosEchange{k.id, k.genre}, "TCommandeCompteur", corps.data(),
                              static_cast<std::uint32_t>(corps.size()));
        EXPECT_EQ(k.execute ? avant + 1 : avant, TCommandeCompteur::executions)
            << "id " << k.id << " kind " << int(k.genre);
    }

    // A registered class that is not on the allow-list is never executed.
    TCommandeCompteur::executions = 0;
    // Drops the registrations and starts the serialization again, then registers the class name
    // without the permission. The name can thus be resolved, and what stops the order is the
    // missing permission, not an unknown class.
    TClasseFinalisable::FinaliserClasses();
    InitialiserSerialisation();
    TGestionnaireNomsDeClasse::EnregistrerClasse(TCommandeCompteur::Classe());
    client->RecevoirOrdre(TypeInfosEchange{0, 0}, "TCommandeCompteur", corps.data(),
                          static_cast<std::uint32_t>(corps.size()));
    EXPECT_EQ(0, TCommandeCompteur::executions);
}

TEST_F(ClientDonneesTest, SecondSynchronousOrderDuringAWaitIsAnError)
{
    connecterABC();
    server.setRequestHandler([](const loopback::Request&) {
        loopback::RequestResult res;
        res.result = 1;
        res.orders.push_back(loopback::modificationOrder(1, 3, 36, Bytes(36, 0)));
        return res;
    });
    // Null is what a successful sending returns, so a separate flag is needed to tell that the
    // handler ran at all.
    TErreur* imbrique = nullptr;
    bool appele = false;
    client->TraiterOrdreModif = [&](TOlClient&, const std::uint8_t*, std::uint32_t) {
        auto* c = new TCommandeCompteur();
        // Sent while the outer request is waiting for its answer. Outside such a wait the same
        // kind of command returns null, as the end of the round-trip test shows; here an error
        // must come back.
        imbrique = client->EnvoyerOrdreReseauSynchrone(c, false);
        appele = true;
    };
    bool afficher = false;
    EXPECT_TRUE(client->RequeteSynchrone(0x80010000, 0, 0, nullptr, afficher));
    ASSERT_TRUE(appele);
    ASSERT_NE(nullptr, imbrique) << "never reported as success";
}

TEST_F(ClientDonneesTest, IncompatibleServerVersionClosesTheConnection)
{
    client->VersionLocale.Parties = {6, 0, 8, 0};
    bool desactive = false;
    client->SurDesactivationTcp = [&](TOlClientServeur&) { desactive = true; };
    client->Activer();
    // The refusal happens on the client's side: it closes the connection without passing the
    // record to the application, so hostRecu stays false and the server's planning number stays 0.
    ASSERT_TRUE(qztest::attendreQue([&] { return desactive; }));
    EXPECT_FALSE(hostRecu) << "the record is not handed on";
    EXPECT_EQ(0, client->ValeurServeur());

    // The application's own check decides when it is set.
    desactive = false;
    client->OnVerifierVersionServeur = [](const TypeVersion& v) { return v.Parties[0] == 6; };
    client->Activer();
    ASSERT_TRUE(qztest::attendreQue([&] { return hostRecu; }));
    EXPECT_FALSE(desactive);
}

TEST_F(ClientDonneesTest, DiscoveryConnectsOnlyToTheConfiguredAddress)
{
    loopback::Seed graine = loopback::demoSeed();
    graine.tcpPort = 0; // the host record announces the port listened on
    loopback::Server trouve(graine);
    ASSERT_TRUE(trouve.listen(0));
    ASSERT_NE(0, trouve.udpPort());

    const struct {
        const char* cas;
        const char* adresseConfiguree;
        bool connexionAutomatique;
    } cas[] = {
        {"server at the configured address", "127.0.0.1", true},
        {"another address: the event decides", "127.0.0.2", false},
    };
    for (const auto& c : cas) {
        auto udp = std::make_unique<TClientOuvert>();
        udp->VersionLocale.Parties = {6, 0, 7, 2};
        udp->DefinirAdresseIpServeur(c.adresseConfiguree);
        udp->DefinirPortTcpServeur("1"); // replaced by the host record's port when connecting
        udp->DefinirPortUdpServeur(std::to_string(trouve.udpPort()));
        // Sends the search to the local machine instead of the network, so the only server
        // expected to answer is the one started by this test.
        udp->Udp().AdresseDiffusion = "127.0.0.1";
        int hotes = 0, listes = 0;
        udp->SurReceptionHostServeur = [&](TOlClient&, std::int32_t, const TypeEnvoiHostServeur&) {
            ++hotes;
            return true;
        };
        udp->SurChangementServeursPresents = [&](TOlClient&) { ++listes; };
        ASSERT_TRUE(udp->Activer(COMPOSANT_UDP)) << c.cas;
        if (c.connexionAutomatique) {
            // Connected over TCP; the server's host record then comes over TCP.
            ASSERT_TRUE(qztest::attendreQue([&] { return udp->IdentConnexion() != 0 && hotes > 0; })) << c.cas;
            EXPECT_EQ(std::to_string(trouve.port()), udp->PortTcpServeur()) << c.cas;
            EXPECT_FALSE(udp->UdpActif()) << c.cas;
        } else {
            ASSERT_TRUE(qztest::attendreQue([&] { return hotes > 0; })) << c.cas;
            EXPECT_FALSE(udp->TcpActif()) << c.cas << ": no login to a server the settings did not name";
            EXPECT_TRUE(udp->UdpActif()) << c.cas;
            ASSERT_FALSE(udp->Udp().Serveurs().empty());
        }
        EXPECT_GE(listes, 1) << c.cas;
        EXPECT_EQ(1, udp->ValeurServeur()) << c.cas;
    }
}

TEST_F(ClientDonneesTest, ActivationOfBothComponents)
{
    client->DefinirPortUdpServeur(std::to_string(server.port()));
    client->Udp().AdresseDiffusion = "127.0.0.1";
    EXPECT_TRUE(client->Activer(COMPOSANT_UDP | COMPOSANT_TCP));
    EXPECT_TRUE(client->TcpActif());
    EXPECT_TRUE(client->UdpActif());
    // The mask limits the stop to UDP. Called without a mask, as below, Desactiver stops whatever
    // is still active.
    EXPECT_TRUE(client->Desactiver(MDA_Aucun, COMPOSANT_UDP));
    EXPECT_TRUE(client->TcpActif()) << "only the set asked";
    EXPECT_TRUE(client->Desactiver(MDA_Aucun));
    EXPECT_FALSE(client->TcpActif());
    EXPECT_FALSE(client->UdpActif());
}

TEST_F(ClientDonneesTest, ServerEndsTheSession)
{
    connecterABC();
    std::optional<TypeModeDeconnexionApplicatif> cause;
    // Starts as true, so the final check passes only if the event ran and found the connection
    // already closed.
    bool actifAuMoment = true;
    client->DeconnexionApplicatif = [&](TOlClientServeur&, std::int32_t, TypeModeDeconnexionApplicatif c, double) {
        cause = c;
        actifAuMoment = client->TcpActif();
    };
    Bytes p(TAILLE_DECONNEXION, 0);
    p[0] = MDA_DeconnexionParAdministrateur;
    server.sendRaw(server.connections()[0], CM_DECONNEXION, p);
    ASSERT_TRUE(qztest::attendreQue([&] { return cause.has_value(); }));
    EXPECT_EQ(MDA_DeconnexionParAdministrateur, *cause);
    EXPECT_FALSE(actifAuMoment) << "the connection is closed before the event";
    // The login had moved the frames to mode 2. The return to mode 1 matters for the next
    // connection, whose first exchanges travel plain before a new key is agreed.
    EXPECT_EQ(1, client->Tcp().ModeEnvoi().Mode);
}

TEST_F(ClientDonneesTest, SynchronousOrderRoundTrip)
{
    connecterABC();
    // Publishes the integer property that GetParametreInteger(0) refers to, and then allows the
    // class. The handler reads the order through the allow-list, so without the second call it
    // would get nothing and return false.
    TInfoTypes::DeclarerProprietes(TOrdreDouble::Classe(), {{"Valeur", "Integer", tkInteger, nullptr, 0, true}});
    TOrdresRecevables::Autoriser(TOrdreDouble::Classe());
    // The server side: reads the allowed order, runs it, answers its reply
    // part, or the exception it raised.
    server.setOrderHandler([](const std::string&, const Bytes& requete, std::string& classe, Bytes& reponse) {
        MemoryStream s;
        s.Write(requete.data(), static_cast<std::int64_t>(requete.size()));
        s.SetPosition(0);
        TBinaryFormatter lecteur(&s);
        // Gives null for an order that is not allowed; returning false then tells the server that
        // no reply was produced.
        auto ordre = LireOrdreRecevable(lecteur, TFSModeRequete::Instance());
        if (!ordre)
            return false;
        TBinaryFormatter w;
        try {
            ordre->Executer();
            // The same object is written back, this time in reply mode. Its class name goes along
            // in classe, since the reply may be of another class than the order when an exception
            // was raised.
            w.EcrireObjet(ordre.get(), TFSModeReponse::Instance());
            classe = ordre->ClassName();
        } catch (const std::exception& e) {
            // The exception is carried by an order of its own, which takes the place of the normal
            // reply. The client turns it back into the error whose text is checked below.
            TOrdreDeclencherException x(e);
            x.RendrePermanent();
            w.EcrireObjet(&x, TFSModeReponse::Instance());
            classe = x.ClassName();
        }
        reponse.assign(w.GetMemoire(), w.GetMemoire() + w.GetTaille());
        return true;
    });

    auto* type = TGestionnaireTypesInterlocuteur::ObtenirTypeInterlocuteur<TTypeInterlocuteur>();
    auto* serveur = new TInterlocuteurReseau(type, client.get());
    serveur->DefinirComportement(TComportementEnvoiRequete::Instance());
    TGestionnaireTypesInterlocuteur::DefinirInterlocuteurParDefaut(serveur);

    auto* o = new TOrdreDouble();
    o->SetParametreInteger(0, 21);
    EXPECT_EQ(nullptr, o->ExecuterSelonComportement(nullptr)) << "sent through the default interlocutor";
    EXPECT_EQ(42, o->GetParametreInteger(0)) << "reply part copied into the sent order";
    ASSERT_NE(nullptr, o->Resultat());
    EXPECT_EQ("TResultatOKOrdreReseau", o->Resultat()->ClassName());

    // The same order is sent a second time. The value -1 makes Traiter raise on the server's side,
    // and the text received joins the class name of the exception and its message.
    o->SetParametreInteger(0, -1);
    TErreur* e = o->ExecuterSelonComportement(nullptr);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ("EConvertError : valeur n\xE9gative", e->GetTexte());

    // A command is sent without waiting for any reply.
    auto* c = new TCommandeCompteur();
    EXPECT_EQ(nullptr, client->EnvoyerOrdreReseauSynchrone(c, false));
}

TEST_F(ClientDonneesTest, ProfileModificationKeepsWhatTheServerOwns)
{
    connecterABC();
    ClientBaseUtilisateur::DefinirClientDonnees(client.get());
    // The search below looks in the client's own table, so the list has to be asked for first.
    ASSERT_TRUE(client->DemanderProfilsServeurs());
    ASSERT_TRUE(BaseUtilisateurs().TrouverProfilServeurParNumero(1));
    const TypeProfilServeur stocke = *BaseUtilisateurs().ProfilsServeurs.Courant();

    TypeProfilServeur edite = stocke;
    edite.DefinirNom("RENOMME");
    // Bytes 380 to 647 are overwritten in the edited copy. If they were sent on as edited, the
    // server's record would hold 0xEE there; it must still match the copy taken before the edit.
    std::fill(edite.Octets.begin() + 380, edite.Octets.begin() + 648, 0xEE); // not the edit's to change
    edite.Octets[373] = 1; // flag B without text at 68: cleared on sending
    ASSERT_TRUE(ModifierProfilServeur(edite));
    ASSERT_FALSE(server.profiles().empty());
    const TypeProfilServeur& recu = server.profiles()[0];
    EXPECT_EQ("RENOMME", recu.Nom());
    EXPECT_TRUE(std::equal(stocke.Octets.begin() + 380, stocke.Octets.begin() + 648, recu.Octets.begin() + 380));
    EXPECT_EQ(0, recu.Octets[373]);
}

// A deleted user, group or planning takes its assignments along, on the
// server and in the client's table, and leaves the other records alone; a
// user created afterwards under the freed number inherits nothing.
TEST_F(ClientDonneesTest, DeletionsTakeTheirAssignmentsAlongOnBothSides)
{
    connecterABC();
    ClientBaseUtilisateur::DefinirClientDonnees(client.get());
    ASSERT_TRUE(client->DemanderProfilsServeurs());
    struct Cas {
        const char* quoi;
        std::int32_t genre; // 1 planning, 2 user, 3 group
    } const cas[] = {{"user", 2}, {"group", 3}, {"planning", 1}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        // The kind is part of the code, giving U2X, U3X and U1X, and of the port, 49602, 49603 and
        // 49601. Records left by one turn therefore never clash with those of the next.
        const std::string code = std::string("U") + std::to_string(k.genre) + "X";
        ASSERT_TRUE(CreerUtilisateur(code));
        const std::uint32_t utilisateur = BaseUtilisateurs().Utilisateurs.Courant()->Numero;
        ASSERT_TRUE(CreerGroupeUtilisateurs("Groupe " + code));
        const std::uint32_t groupe = BaseUtilisateurs().Groupes.Courant()->Numero;
        TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
        p.DefinirNom("PLANNING" + code);
        p.DefinirPort(std::to_string(49600 + k.genre));
        ASSERT_TRUE(CreerProfilServeur(p));
        ASSERT_TRUE(ChercherProfilServeurParNom("PLANNING" + code));
        const std::uint32_t profil = BaseUtilisateurs().ProfilsServeurs.Courant()->Numero();
        // Three assignments in one group: the deleted pair itself, the same user in another
        // planning, and another user in the same planning. Each deletion thus has a neighbour that
        // differs in one point only.
        ASSERT_TRUE(AffecterUtilisateur(utilisateur, groupe, profil));
        ASSERT_TRUE(AffecterUtilisateur(utilisateur, groupe, 1)) << "a second assignment of the same user";
        ASSERT_TRUE(AffecterUtilisateur(2, groupe, profil)) << "a second user in the same group and planning";

        // The deletions act on the current record, and the assignments above may have moved it, so
        // each branch looks its record up again just before.
        switch (k.genre) {
        case 2: ASSERT_TRUE(ChercherUtilisateurParNumero(utilisateur)); ASSERT_TRUE(SupprimerUtilisateur()); break;
        case 3: ASSERT_TRUE(ChercherGroupeParNumero(groupe)); ASSERT_TRUE(SupprimerGroupeUtilisateurs()); break;
        default: ASSERT_TRUE(ChercherProfilServeurParNumero(profil)); ASSERT_TRUE(SupprimerProfilServeur()); break;
        }

        // Every assignment below is in the deleted group.
        const auto gardee = [&](std::uint32_t pr, std::uint32_t u) {
            // Tells whether an assignment must survive. Deleting the user leaves only {profil, 2};
            // deleting the planning leaves only {1, utilisateur}; deleting the group leaves none
            // of the three.
            return !((k.genre == 2 && u == utilisateur) || k.genre == 3 || (k.genre == 1 && pr == profil));
        };
        const std::pair<std::uint32_t, std::uint32_t> affectations[] = {
            {profil, utilisateur}, {1, utilisateur}, {profil, 2}};
        for (const auto& [pr, u] : affectations) {
            SCOPED_TRACE("planning " + std::to_string(pr) + ", user " + std::to_string(u));
            EXPECT_EQ(gardee(pr, u), BaseUtilisateurs().TrouverAffectation(pr, u)) << "client";
            // The group is compared as well, so that an assignment made elsewhere for the same
            // planning and user does not count as one of the three created in this turn.
            const bool surServeur = std::any_of(server.assignments().begin(), server.assignments().end(),
                                                [&](const TypeAffectation& a) {
                                                    return a.Profil == pr && a.Utilisateur == u && a.Groupe == groupe;
                                                });
            EXPECT_EQ(gardee(pr, u), surServeur) << "server";
        }
        EXPECT_EQ(k.genre != 2, BaseUtilisateurs().TrouverUtilisateurParNumero(utilisateur));
        EXPECT_EQ(k.genre != 3, BaseUtilisateurs().TrouverGroupeParNumero(groupe));
        EXPECT_EQ(k.genre != 1, BaseUtilisateurs().TrouverProfilServeurParNumero(profil));
        // Equal totals catch what the three pairs cannot show, such as a record removed on one
        // side only.
        EXPECT_EQ(server.assignments().size(), BaseUtilisateurs().Affectations.Nombre());

        if (k.genre == 2) {
            ASSERT_TRUE(CreerUtilisateur("NEW"));
            const std::uint32_t nouveau = BaseUtilisateurs().Utilisateurs.Courant()->Numero;
            // The number has to be reused for the next checks to mean anything: with a fresh
            // number, the absence of assignments would prove nothing.
            EXPECT_EQ(utilisateur, nouveau) << "the freed number is taken again";
            EXPECT_FALSE(BaseUtilisateurs().TrouverAffectation(1, nouveau));
            for (const auto& a : server.assignments())
                EXPECT_NE(nouveau, a.Utilisateur);
        }
    }
}

TEST_F(ClientDonneesTest, TheRequestLogHoldsEachUserAdministrationRequestOnce)
{
    connecterABC();
    ClientBaseUtilisateur::DefinirClientDonnees(client.get());
    // Forgets the requests made by the login, so that the list compared at the end holds the
    // administration requests alone.
    server.clearRequestLog();
    ASSERT_TRUE(CreerUtilisateur("LOG"));
    TypeUtilisateur u = *BaseUtilisateurs().Utilisateurs.Courant();
    u.Affichage = "Journal";
    ASSERT_TRUE(ModifierUtilisateur(u));
    ASSERT_TRUE(CreerGroupeUtilisateurs("Journal"));
    TypeGroupeUtilisateurs g = *BaseUtilisateurs().Groupes.Courant();
    g.Valeur = 900;
    ASSERT_TRUE(ModifierGroupeUtilisateurs(g));
    // Works on the group just modified, which is still the current one. The user is looked up
    // again before its own deletion; such searches are local and must add nothing to the log.
    ASSERT_TRUE(SupprimerGroupeUtilisateurs());
    ASSERT_TRUE(ChercherUtilisateurParCode("LOG"));
    ASSERT_TRUE(SupprimerUtilisateur());
    std::vector<std::uint32_t> codes;
    for (const auto& r : server.requestLog())
        codes.push_back(r.code);
    // Comparing the whole list checks three things together: each request was sent, none was sent
    // twice, and they left in the order of the calls.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{CM_CREER_UTILISATEUR, CM_MODIFIER_UTILISATEUR, CM_CREER_GROUPE,
                                                 CM_MODIFIER_GROUPE, CM_SUPPRIMER_GROUPE, CM_SUPPRIMER_UTILISATEUR}));
    ClientBaseUtilisateur::DefinirClientDonnees(nullptr);
}

TEST_F(ClientDonneesTest, AdministrationMessagesAreLoggedOncePerRequest)
{
    connecterABC();
    ClientBaseUtilisateur::DefinirClientDonnees(client.get());
    ASSERT_TRUE(client->DemanderProfilsServeurs());
    TypeProfilServeur p = TBaseUtilisateurs::PreparerNouveauProfilServeur();
    p.DefinirNom("NOUVEAU");
    p.DefinirPort("49501");
    ASSERT_TRUE(CreerProfilServeur(p));
    ASSERT_TRUE(ChercherProfilServeurParNom("NOUVEAU"));
    ASSERT_TRUE(SupprimerProfilServeur());
    std::vector<std::uint32_t> codes;
    for (const auto& r : server.administrationLog())
        codes.push_back(r.code);
    // The creation and then the deletion, one entry each. Asking for the list and searching for
    // the profile leave nothing in this log.
    EXPECT_EQ((std::vector<std::uint32_t>{0xD0004, 0xD0006}), codes);
    ASSERT_EQ(2u, server.administrationLog().size());
    // The creation carries a complete profile record, even though only the name and the port were
    // filled in by the test.
    EXPECT_EQ(TAILLE_PROFIL_SERVEUR, server.administrationLog()[0].size);
    EXPECT_EQ(server.connections()[0], server.administrationLog()[0].connection);
}

} // namespace
