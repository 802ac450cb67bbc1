// The web service driven end to end by real SOAP clients (the Python
// libraries zeep and suds), through the HTTP front end on the loopback.
#include "TableEssai.h"

#include "../support/ClientHttpBrut.h"
#include "../support/AppelsSoap.h"
#include "../support/TestSupport.h"
#include "localisation/Traduction.h"
#include "platform/SettingsStore.h"
#include "webservice/ControlesHttp.h"
#include "webservice/PortsSvcW.h"
#include "webservice/SvcWAdmin.h"
#include "webservice/Soap.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qztest::AppelSoap;

// Pure ASCII with its own quotes, so it can be inserted as a complete JSON value. Where only the
// end is needed, kTexteJson + 1 skips the opening quote.
const char* const kTexteJson = R"("\u0153\u2019\u20ac \u00e9t\u00e9")";

// A JSON text literal of a Latin-1 text without quotes or controls, as the
// clients' runner writes it (ASCII, \u escapes).
std::string Latin1EnJson(const std::string& texte)
{
    static const char hex[] = "0123456789abcdef";
    std::string r = "\"";
    for (unsigned char c : texte) {
        if (c < 0x80)
            r += static_cast<char>(c);
        else
            r += std::string("\\u00") + hex[c >> 4] + hex[c & 15];
    }
    return r + "\"";
}

std::vector<AppelSoap> AppelsVersion() { return {{"PortAdmin", "Version"}}; }

// Echo with one value of each type, then the Rendre... operations, then a refusal.
std::vector<AppelSoap> AppelsEcho()
{
    // The arguments travel as a JSON list of pairs, name and value. Objects such as {"date": ...}
    // and {"float": "inf"} carry what JSON has no literal for. The values must stay in step with
    // ArgumentsEcho, which holds what the service should receive.
    std::vector<AppelSoap> a{{"PortEssai", "Echo",
                              std::string(R"([["ATexte", )") + kTexteJson +
                                  R"(], ["AVrai", true], ["ANombre", 42], ["AMatiere", 7], ["ASemaine", 52],
                                  ["ADuree", 1.5], ["APlacement", "mcPlaceVariable"], ["ADate", {"date": "2008-01-01"}],
                                  ["AInstant", {"datetime": "2008-01-01T12:00:00"}], ["ATableau", [5, 4294967295]],
                                  ["ATextes", ["a", ""]], ["ADurees", [{"float": "inf"}, -0.25]]])"}};
    for (const char* op : {"Rendrestring", "RendreArrayOfstring", "RendreTQzSvcWCleMatiere",
                           "RendreArrayOfTQzSvcWCleMatiere", "RendreTQzSvcWDuree", "RendreArrayOfTQzSvcWDuree",
                           "RendreTQzSvcWPlacementSeances", "Rendreboolean", "Rendredate"})
        a.push_back({"PortEssai", op});
    // The refusal text contains <, & and >, which must survive XML escaping on the way in and
    // again inside the fault.
    a.push_back({"PortEssai", "Refuser", std::string(R"([["ATexte", "refus <&> )") + (kTexteJson + 1) + "]]"});
    return a;
}

// Echo with empty texts and arrays.
std::vector<AppelSoap> AppelsVides()
{
    // Only texts and arrays can be empty; the other parameters still need a valid value, so they
    // get zero, false or a fixed date.
    return {{"PortEssai", "Echo",
             R"([["ATexte", ""], ["AVrai", false], ["ANombre", 0], ["AMatiere", 0], ["ASemaine", 0], ["ADuree", 0.0],
                 ["APlacement", "mcPlaceFixe"], ["ADate", {"date": "2008-01-01"}],
                 ["AInstant", {"datetime": "2008-01-01T00:00:00"}], ["ATableau", []], ["ATextes", []],
                 ["ADurees", []]])"}};
}

// Runs an HTTP server inside the test and lets outside clients or raw requests call it. A test
// calls Demarrer, then Appeler or Echanger, then ArreterServeurHttp before starting again with
// another message form. The port is known only once the server has started.
class ClientsSoap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also skips the test body, but TearDown still runs, with both pointers null.
        if (!qztest::ClientsSoapDisponibles())
            GTEST_SKIP() << "python3 with zeep and suds is not installed (scripts/install-deps)";
        qztest::ensureCoreApplication();
        // Settings go to a temporary folder, so the tests neither read nor change those of the
        // user.
        platform::SettingsStore::setFolders((dossier.path() / "u").string(), (dossier.path() / "m").string());
    }
    void TearDown() override
    {
        // The module holds a plain pointer to the processor, so it goes first.
        module.reset();
        traitement.reset();
        platform::SettingsStore::setFolders("", "");
    }

    void Demarrer(const TableOperationsSoap& table, bool literal, bool typesSimples = false)
    {
        // Module and processor are made on the first call and kept: a later call changes only the
        // two message settings and ignores its table. One test must therefore use one table
        // throughout.
        if (!traitement) {
            traitement = std::make_unique<TTraitementSvcW>(table);
            module = std::make_unique<TFicheSvcWPrincipal>(traitement.get());
            module->Journal = [](const std::string&) {};
            // The value is compared with the Authorization header, so it has that header's form.
            // It matches the user "ABC" and the default password of Appeler.
            module->IdentifiantsHttp = [] { return "Basic " + EncoderBase64("ABC:secret"); };
            module->Parametres.AdresseIp = "127.0.0.1";
            // Port 0 lets the system pick a free one; PortEcoute then tells which.
            module->Parametres.PortIp = 0;
            module->Parametres.DiffererTraitementSoap = false;
        }
        module->Parametres.RPCLiteral = literal;
        module->Parametres.UniquementTypesSimples = typesSimples;
        ASSERT_TRUE(module->DemarrerServeurHttp());
    }

    qztest::SortieAppelsSoap Appeler(const std::string& client, const std::vector<AppelSoap>& appels,
                                     const std::string& motDePasse = "secret")
    {
        return qztest::AppelerSoap(client, module->PortEcoute(), "ABC", motDePasse, appels);
    }

    // Sends the bytes as they are and returns what arrived until the connection closed, headers
    // included. It is for checks that a SOAP library would hide, such as the attributes in the
    // answer.
    std::string Echanger(const std::string& requete)
    {
        qztest::RawHttpClient c(module->PortEcoute());
        EXPECT_TRUE(c.send(requete));
        c.waitClosed();
        return c.received();
    }

    qztest::TempDir dossier;
    std::unique_ptr<TTraitementSvcW> traitement;
    std::unique_ptr<TFicheSvcWPrincipal> module;
};

TEST_F(ClientsSoap, BothClientsLoadBothWsdlFormsAndCallVersionWithBasicAuthentication)
{
    const std::string attendu = "\"" + TraduireCleTexte("SupVersionServiceWeb") + " QUARZEL 2008 - 0.7.2\"";
    // The expected refusal is built from the dictionary's template for a single key, with 0 in
    // place of $1, since 0 is the one invalid key sent below.
    const std::string invalide = StringReplaceAll(TraduireCleTexte("SupSvcWMatieresUneMatiereInvalide"), "$1", "0");
    const std::string faute = "{\"fault\": " + Latin1EnJson(invalide) + "}";
    // Encoded, then stopped and restarted literal, then encoded again.
    for (bool literal : {false, true, false}) {
        Demarrer(TableOperationsSvcW(), literal);
        // The message form follows the setting of the last start.
        const std::string corps = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
                                  "<Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/></E:Body></E:Envelope>";
        const std::string reponse = Echanger("POST /Admin HTTP/1.1\r\nHost: h\r\nAuthorization: Basic " +
                                             EncoderBase64("ABC:secret") +
                                             "\r\nSOAPAction: \"urn:QzSvcWAdmin-PortAdmin#Version\"\r\n"
                                             "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps);
        EXPECT_NE(reponse.find("QUARZEL 2008 - 0.7.2</return>"), std::string::npos) << reponse;
        // Element types are written in the encoded form and left out of the literal one, so their
        // absence must equal the flag.
        EXPECT_EQ(reponse.find("xsi:type") == std::string::npos, literal) << reponse;
        // The service description is given without credentials. Its address comes from the Host
        // header, here h:1, and not from the port listened on.
        const std::string wsdl = Echanger("GET /wsdl HTTP/1.1\r\nHost: h:1\r\n\r\n");
        EXPECT_EQ(wsdl.find("use=\"literal\"") != std::string::npos, literal);
        EXPECT_EQ(wsdl.find("use=\"encoded\"") != std::string::npos, !literal);
        EXPECT_NE(wsdl.find("location=\"http://h:1/Admin\""), std::string::npos);
        for (const char* client : {"zeep", "suds"}) {
            SCOPED_TRACE(std::string(client) + (literal ? " literal" : " encode"));
            // The subjects port's bindings too (no base loaded here: no valid
            // key). suds cannot write an array in the literal form.
            const bool tableaux = !literal || std::string(client) == "zeep";
            // The order of the calls fixes the indexes read below: 0 for the version, 1 for the
            // key, 2 for the count and, when arrays can be written, 3 for the refusal.
            std::vector<AppelSoap> appels = AppelsVersion();
            appels.push_back({"PortMatieres", "CleMatiereEstValide", R"([["AMatiere", 3]])"});
            appels.push_back({"PortMatieres", "NombreMatieres"});
            if (tableaux)
                appels.push_back(
                    {"PortMatieres", "MHJTableauDeMatieres", R"([["ATableau", [0]], ["ASeparateur", ":"]])"});
            qztest::SortieAppelsSoap s = Appeler(client, appels);
            ASSERT_EQ(s.Code, 0) << s.Erreurs;
            // The number of lines is asserted before any is indexed, since a client that stopped
            // early would leave fewer.
            ASSERT_EQ(s.Lignes.size(), appels.size()) << s.Erreurs;
            EXPECT_EQ(s.Lignes[0], attendu);
            EXPECT_EQ(s.Lignes[1], "false");
            EXPECT_EQ(s.Lignes[2], "0");
            if (tableaux) {
                EXPECT_EQ(s.Lignes[3], faute);
            }
        }
        // The next turn changes the message form, which takes effect on a start, so the server is
        // stopped first.
        module->ArreterServeurHttp();
    }
}

TEST_F(ClientsSoap, WrongPasswordIsRefused)
{
    Demarrer(TableOperationsSvcW(), false);
    for (const char* client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        qztest::SortieAppelsSoap s = Appeler(client, AppelsVersion(), "faux");
        // The password is refused at the HTTP level, so the client ends with an error code and the
        // status 403 in its error output rather than with a SOAP fault.
        EXPECT_NE(s.Code, 0);
        EXPECT_NE(s.Erreurs.find("403"), std::string::npos) << s.Erreurs;
    }
}

} // namespace

namespace {

// What the Echo operation must receive from either client.
ArgumentsSoap ArgumentsEcho()
{
    // Texts arrive in Windows-1252, one byte per character, where the clients sent Unicode. Dates
    // are days counted from 30 December 1899, so 2008-01-01 is 39448 and noon adds 0.5. The
    // placement arrives as its number, and 4294967295 is the largest unsigned 32-bit value.
    return {
        ValeurSoap(std::string("\x9C\x92\x80 \xE9t\xE9")),
        ValeurSoap(true),
        ValeurSoap(uint32_t{42}),
        ValeurSoap(uint32_t{7}),
        ValeurSoap(uint32_t{52}),
        ValeurSoap(1.5),
        ValeurSoap(uint32_t{2}),
        ValeurSoap(39448.0),
        ValeurSoap(39448.5),
        ValeurSoap(std::vector<uint32_t>{5, 4294967295u}),
        ValeurSoap(std::vector<std::string>{"a", ""}),
        ValeurSoap(std::vector<double>{HUGE_VAL, -0.25}),
    };
}

TEST_F(ClientsSoap, ValuesOfEveryKindRoundTripThroughBothClients)
{
    const std::string texte = "\"\\u0153\\u2019\\u20ac \\u00e9t\\u00e9\"";
    struct Cas {
        const char* Client;
        bool Literal;
        bool TypesSimples;
    };
    // suds cannot write SOAP-encoded array types in literal messages: it
    // is exercised in the encoded form only (and with Version above).
    const Cas cas[] = {{"zeep", false, false}, {"suds", false, false}, {"zeep", true, false},
                       {"zeep", false, true},  {"suds", false, true}};
    essai::TableEssai e = essai::CreerTableEssai();
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.Client) + (c.Literal ? " literal" : " encode") +
                     (c.TypesSimples ? " types simples" : ""));
        Demarrer(e.Table, c.Literal, c.TypesSimples);
        // Emptied before each case, otherwise values left by the previous client could pass for
        // this one's.
        e.Recus->clear();
        qztest::SortieAppelsSoap s = Appeler(c.Client, AppelsEcho());
        // Stopped before the assertions: a fatal one leaves the test at once and would skip a stop
        // placed after it.
        module->ArreterServeurHttp();
        ASSERT_EQ(s.Code, 0) << s.Erreurs;
        ArgumentsSoap attendus = ArgumentsEcho();
        ASSERT_EQ(e.Recus->size(), attendus.size());
        for (size_t i = 0; i < attendus.size(); ++i)
            EXPECT_EQ((*e.Recus)[i], attendus[i]) << essai::ParametresEcho()[i].Nom;
        // One line for each call: Echo, the nine Rendre operations and the refusal.
        ASSERT_EQ(s.Lignes.size(), 11u) << s.Erreurs;
        EXPECT_EQ(s.Lignes[0], texte);  // Echo's answer
        EXPECT_EQ(s.Lignes[1], texte);  // Rendrestring
        EXPECT_EQ(s.Lignes[2], "[\"\\u0153\\u2019\\u20ac\", \"a<b&c\"]");
        // suds gives the values of the service's own simple types as texts.
        bool textes = std::string(c.Client) == "suds" && !c.TypesSimples;
        EXPECT_EQ(s.Lignes[3], textes ? "\"7\"" : "7");
        EXPECT_EQ(s.Lignes[4], textes ? "[\"5\", \"4294967295\"]" : "[5, 4294967295]");
        EXPECT_EQ(s.Lignes[5], textes ? "\"1.5\"" : "1.5");
        EXPECT_EQ(s.Lignes[7], "\"mcPlaceVariable\"");
        EXPECT_EQ(s.Lignes[8], "true");
        EXPECT_EQ(s.Lignes[9], "\"2008-01-01\"");
        EXPECT_EQ(s.Lignes[10], "{\"fault\": \"refus <&> \\u0153\\u2019\\u20ac \\u00e9t\\u00e9\"}");
    }
}

TEST_F(ClientsSoap, EmptyTextsAndArraysFromBothClients)
{
    essai::TableEssai e = essai::CreerTableEssai();
    for (bool literal : {false, true})
        for (const char* client : {"zeep", "suds"}) {
            if (literal && std::string(client) == "suds")
                continue; // see above
            SCOPED_TRACE(std::string(client) + (literal ? " literal" : " encode"));
            Demarrer(e.Table, literal);
            e.Recus->clear();
            qztest::SortieAppelsSoap s = Appeler(client, AppelsVides());
            module->ArreterServeurHttp();
            ASSERT_EQ(s.Code, 0) << s.Erreurs;
            ASSERT_EQ(e.Recus->size(), 12u);
            // Empty values must arrive as empty values of their own type, in their own place, and
            // not be dropped: the count of 12 above and the element types below check both.
            EXPECT_EQ((*e.Recus)[0], ValeurSoap(std::string()));
            EXPECT_EQ((*e.Recus)[9], ValeurSoap(std::vector<uint32_t>{}));
            EXPECT_EQ((*e.Recus)[10], ValeurSoap(std::vector<std::string>{}));
            EXPECT_EQ((*e.Recus)[11], ValeurSoap(std::vector<double>{}));
        }
}

// Large arrays (well above the size read ahead of its turn and read
// straight from the text) as each client writes them, through the HTTP
// front end: the handler gets them whole, the answer comes back.
TEST_F(ClientsSoap, LargeArraysFromBothClientsArriveWhole)
{
    std::vector<uint32_t> cles;
    std::vector<std::string> textes;
    std::vector<double> durees;
    // The JSON text and the expected vectors grow in the same loops, so that they cannot drift
    // apart.
    std::string json = R"([["ATexte", "grand"], ["AVrai", true], ["ANombre", 1], ["AMatiere", 1], ["ASemaine", 1],
                           ["ADuree", 1.0], ["APlacement", "mcPlaceFixe"], ["ADate", {"date": "2008-01-01"}],
                           ["AInstant", {"datetime": "2008-01-01T00:00:00"}], ["ATableau", [)";
    for (uint32_t i = 0; i < 12000; ++i) {
        // The product wraps modulo 2 to the 32nd: 1 gives 2654435761 and 2 gives 1013904226. The
        // multiplier is odd, so no key repeats, and the keys spread over the whole range with
        // varying numbers of digits.
        cles.push_back(i * 2654435761u);
        json += (i ? ", " : "") + std::to_string(cles.back());
    }
    json += R"(]], ["ATextes", [)";
    for (int i = 0; i < 1500; ++i) {
        textes.push_back("t" + std::to_string(i) + " <&> \xE9");
        json += (i ? ", \"t" : "\"t") + std::to_string(i) + " <&> \\u00e9\"";
    }
    json += R"(]], ["ADurees", [)";
    for (int i = 0; i < 1500; ++i) {
        // Quarters are exact in binary and in the six decimals of to_string, 0.25 being written
        // 0.250000, so the values can be compared for equality after the trip.
        durees.push_back(i / 4.0);
        json += (i ? ", " : "") + std::to_string(i / 4.0);
    }
    json += "]]]";
    struct Cas {
        const char* Client;
        bool Literal;
    };
    essai::TableEssai e = essai::CreerTableEssai();
    for (const Cas& c : {Cas{"zeep", false}, Cas{"suds", false}, Cas{"zeep", true}}) {
        SCOPED_TRACE(std::string(c.Client) + (c.Literal ? " literal" : " encode"));
        Demarrer(e.Table, c.Literal);
        e.Recus->clear();
        qztest::SortieAppelsSoap s = Appeler(c.Client, {{"PortEssai", "Echo", json}});
        module->ArreterServeurHttp();
        ASSERT_EQ(s.Code, 0) << s.Erreurs;
        ASSERT_EQ(s.Lignes.size(), 1u) << s.Erreurs;
        EXPECT_EQ(s.Lignes[0], "\"grand\"");
        ASSERT_EQ(e.Recus->size(), 12u);
        EXPECT_EQ((*e.Recus)[9], ValeurSoap(cles));
        EXPECT_EQ((*e.Recus)[10], ValeurSoap(textes));
        EXPECT_EQ((*e.Recus)[11], ValeurSoap(durees));
    }

    // The same over a raw request, a body the text's road takes.
    std::string corps = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><E:Body>"
                        "<m:Echo xmlns:m=\"urn:QzSvcWEssai-PortEssai\"><ATexte>a&amp;b</ATexte><AVrai>1</AVrai>"
                        "<ANombre>1</ANombre><AMatiere>1</AMatiere><ASemaine>1</ASemaine><ADuree>1</ADuree>"
                        "<APlacement>mcPlaceFixe</APlacement><ADate>2008-01-01</ADate>"
                        "<AInstant>2008-01-01T00:00:00</AInstant><ATableau>";
    for (uint32_t cle : cles)
        corps += "<item xsi:type=\"xsd:unsignedInt\">" + std::to_string(cle) + "</item>";
    corps += "</ATableau></m:Echo></E:Body></E:Envelope>";
    // Two guards on the path taken: the body must exceed the read-ahead threshold, and the
    // streaming reader must accept it. Without them, a change of either could send the request
    // down another path and the test would still pass.
    ASSERT_GT(corps.size(), TFicheSvcWPrincipal::SeuilLectureAnticipee);
    ASSERT_TRUE(LireRequeteSoapEnFlux(e.Table, "urn:QzSvcWEssai-PortEssai#Echo", corps));
    Demarrer(e.Table, false);
    e.Recus->clear();
    const std::string reponse = Echanger("POST /Essai HTTP/1.1\r\nHost: h\r\nAuthorization: Basic " +
                                         EncoderBase64("ABC:secret") +
                                         "\r\nSOAPAction: \"urn:QzSvcWEssai-PortEssai#Echo\"\r\n"
                                         "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps);
    module->ArreterServeurHttp();
    // The entity was decoded for the handler and is escaped again in the answer. The type
    // attribute is there because this start uses the encoded form.
    EXPECT_NE(reponse.find("<return xsi:type=\"xsd:string\">a&amp;b</return>"), std::string::npos)
        << reponse.substr(0, 1000);
    // The body names ten parameters and leaves out ATextes and ADurees, yet the handler receives
    // twelve: a missing array comes as an empty one.
    ASSERT_EQ(e.Recus->size(), 12u);
    EXPECT_EQ((*e.Recus)[9], ValeurSoap(cles));
    EXPECT_EQ((*e.Recus)[10], ValeurSoap(std::vector<std::string>{}));
}

} // namespace
