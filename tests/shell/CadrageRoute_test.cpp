// Requests whose framing or body the service cannot read, on the whole road
// (the service and the loopback data server as processes, raw HTTP): a
// transfer coding it does not decode is refused and the connection closed
// before the credentials are looked at, so that no request hidden in the
// body runs; an HTTP/1.1 request names one host; a body of ASCII bytes
// without an XML declaration is read under the usual names of the
// encodings the service reads and under any charset that writes ASCII as
// ASCII.
#include "tests/shell/RouteSvcW.h"
#include "tests/shell/SoapBrut.h"
#include "tests/support/ClientHttpBrut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace routesvcw;
using namespace soapbrut;

const std::string Action = "SOAPAction: \"urn:QzSvcWDonnees-PortMatieres#CreerMatiere\"\r\n";

// The envelope of a subject's creation.
std::string creation(const std::string& libelle, const std::string& code)
{
    return "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
           "<m:CreerMatiere xmlns:m=\"urn:QzSvcWDonnees-PortMatieres\"><ALibelle>" +
           libelle + "</ALibelle><ACode>" + code + "</ACode></m:CreerMatiere></E:Body></E:Envelope>";
}

class CadrageRoute : public RouteSvcW {
protected:
    // What the service sent back on a connection that sent `texte`, once
    // it closed.
    std::string echanger(const std::string& texte)
    {
        qztest::RawHttpClient http(portHttp);
        EXPECT_TRUE(http.send(texte));
        EXPECT_TRUE(http.waitClosed());
        return http.received();
    }

    // The subjects of the server's base whose code is `code`.
    std::size_t matieres(const std::string& code)
    {
        const auto t = sonde.lister(".MAT");
        EXPECT_TRUE(t) << sonde.journal();
        return t ? avecCode(*t, code) : 0;
    }
    // Those of `t` (the code: string[16] at the start of the record).
    static std::size_t avecCode(const std::vector<qztest::EnregistrementSonde>& t, const std::string& code)
    {
        std::string hexa = qztest::hexaMajuscules({static_cast<std::uint8_t>(code.size())});
        for (const char c : code)
            hexa += qztest::hexaMajuscules({static_cast<std::uint8_t>(c)});
        std::size_t n = 0;
        for (const qztest::EnregistrementSonde& e : t)
            n += e.reseau.starts_with(hexa);
        return n;
    }
};

} // namespace

// A request of a transfer coding the service does not decode, the body
// framed by its length or by nothing, answered with its refusal and the
// connection closed: the request the body hides (a subject's creation, with
// credentials) never runs, where it ran behind a 401 kept alive. Chunked
// alone is framing the service reads: a call without a length, 411.
TEST_F(CadrageRoute, UnCodageDeTransfertNonLuEstRefuseEtRienDeCeQuIlCacheNeTourne)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());
    const int recues = serveur->requetes();
    const std::string cachee =
        postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Cache</ALibelle><ACode>CACHE</ACode>");
    const std::string mal = "400 Bad Request";
    const std::string inconnu = "501 Unimplemented";
    const struct {
        const char* Nom;
        const char* Version;
        std::string Champs, Corps, Statut;
    } cas[] = {
        {"gzip et une longueur", "1.1", "Transfer-Encoding: gzip\r\nContent-Length: 4\r\n", "abcd", mal},
        {"identity et une longueur", "1.1", "Transfer-Encoding: identity\r\nContent-Length: 4\r\n", "abcd", mal},
        {"chunked, gzip et une longueur", "1.1", "Transfer-Encoding: chunked, gzip\r\nContent-Length: 4\r\n", "abcd",
         mal},
        {"gzip sans longueur", "1.1", "Transfer-Encoding: gzip\r\n", "", mal},
        {"chunked, gzip sans longueur", "1.1", "Transfer-Encoding: chunked, gzip\r\n", "", mal},
        {"une longueur puis gzip", "1.1", "Content-Length: 4\r\nTransfer-Encoding: gzip\r\n", "abcd", mal},
        {"GZIP en capitales", "1.1", "Transfer-Encoding: GZIP\r\nContent-Length: 4\r\n", "abcd", mal},
        {"un codage vide", "1.1", "Transfer-Encoding: \r\nContent-Length: 4\r\n", "abcd", mal},
        {"gzip, chunked", "1.1", "Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n", inconnu},
        {"gzip puis chunked en deux champs", "1.1", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
         "0\r\n\r\n", inconnu},
        {"chunked et une longueur", "1.1", "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n", "abcd", mal},
        {"chunked en HTTP/1.0", "1.0", "Transfer-Encoding: chunked\r\n", "0\r\n\r\n", mal},
        {"chunked seul", "1.1", "Transfer-Encoding: chunked\r\n", "0\r\n\r\n", "411 Length Required"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const std::string version = std::string("HTTP/") + c.Version;
        const std::string reponse = echanger("POST /Matieres " + version + "\r\nHost: h\r\nContent-Type: text/xml\r\n" +
                                             Action + c.Champs + "\r\n" + c.Corps + cachee);
        EXPECT_TRUE(reponse.starts_with(version + " " + c.Statut + "\r\n")) << reponse;
        EXPECT_EQ(reponse.find("HTTP/", 1), std::string::npos) << "one answer: " << reponse;
    }
    ASSERT_NO_FATAL_FAILURE(barriere(portHttp));
    EXPECT_EQ(serveur->requetes(), recues) << serveur->sortie.substr(serveur->sortie.size() - 2000);
    EXPECT_EQ(matieres("CACHE"), 0u);
    // The same creation on its own connection runs.
    EXPECT_NE(echanger(cachee).find("<return"), std::string::npos);
    EXPECT_TRUE(sonde.attendreTable(".MAT", [](const std::vector<qztest::EnregistrementSonde>& t) {
        return avecCode(t, "CACHE") == 1;
    })) << sonde.journal();
}

// An HTTP/1.1 request without a Host field, or any with two, or with one
// that is no host, is refused before it runs; HTTP/1.0, which need not
// name its host, is served (the WSDL then names the service's own
// address). A target in absolute form reaches what its path does.
TEST_F(CadrageRoute, UneRequeteHttp11NommeUnHoteEtUnSeul)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());
    const std::string corps = creation("Sans hote", "HOTE");
    const std::string post = "Authorization: Basic QUJDOlNFQ1JFVA==\r\nContent-Type: text/xml\r\n" + Action +
                             "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
    const std::string adresse = "http://127.0.0.1:" + std::to_string(portHttp) + "/";
    const struct {
        const char* Nom;
        std::string Requete, Statut, Contenu;
    } cas[] = {
        {"GET en HTTP/1.1 sans Host", "GET /wsdl HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
        {"POST en HTTP/1.1 sans Host", "POST /Matieres HTTP/1.1\r\n" + post, "HTTP/1.1 400 Bad Request", ""},
        {"POST en HTTP/1.1 avec deux Host", "POST /Matieres HTTP/1.1\r\nHost: a\r\nHost: a\r\n" + post,
         "HTTP/1.1 400 Bad Request", ""},
        {"GET en HTTP/1.1 avec deux Host", "GET /wsdl HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n",
         "HTTP/1.1 400 Bad Request", ""},
        {"GET en HTTP/1.0 avec deux Host", "GET /wsdl HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n",
         "HTTP/1.0 400 Bad Request", ""},
        {"GET en HTTP/1.0 sans Host", "GET /wsdl HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK", adresse},
        {"GET en HTTP/1.1 avec un Host", "GET /wsdl HTTP/1.1\r\nHost: h:1\r\n\r\n", "HTTP/1.1 200 OK",
         "http://h:1/"},
        {"GET en HTTP/1.1 avec un Host qui n'est pas un hote", "GET /wsdl HTTP/1.1\r\nHost: h 1\r\n\r\n",
         "HTTP/1.1 400 Bad Request", ""},
        {"POST en HTTP/1.1 avec un Host qui n'est pas un hote", "POST /Matieres HTTP/1.1\r\nHost: u@h\r\n" + post,
         "HTTP/1.1 400 Bad Request", ""},
        // The target in absolute form: the WSDL, naming the target's host.
        {"GET en forme absolue", "GET " + adresse + "wsdl HTTP/1.1\r\nHost: h:1\r\n\r\n", "HTTP/1.1 200 OK",
         adresse},
        {"GET en forme absolue sans chemin", "GET " + adresse.substr(0, adresse.size() - 1) + " HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 200 OK", "<html"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const std::string reponse = echanger(c.Requete);
        EXPECT_TRUE(reponse.starts_with(c.Statut + "\r\n")) << reponse.substr(0, 300);
        EXPECT_NE(reponse.find(c.Contenu), std::string::npos) << reponse.substr(0, 300);
    }
    ASSERT_NO_FATAL_FAILURE(barriere(portHttp));
    EXPECT_EQ(matieres("HOTE"), 0u);
}

// A body of ASCII bytes without an XML declaration, under a Content-Type
// that names its charset by one of the usual names of Latin-1, US-ASCII
// or UTF-8, or names another charset that writes ASCII as ASCII: read,
// and its subject created. A charset that writes ASCII otherwise is still
// refused.
TEST_F(CadrageRoute, UnCorpsAsciiEstLuSousLesNomsUsuelsDesEncodages)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());
    const struct {
        const char* Charset;
        const char* Faute; // nullptr: created
    } cas[] = {
        {"latin-1", nullptr},
        {"ISO8859-1", nullptr},
        {"cp819", nullptr},
        {"\"ISO_8859-1:1987\"", nullptr},
        {"ANSI_X3.4-1968", nullptr},
        {"UTF8", nullptr},
        {"iso-8859-15", nullptr},
        {"KOI8-R", nullptr},
        {"IBM037", "Encodage non pris en charge : ibm037"},
        {"x-inconnu", "Encodage non pris en charge : x-inconnu"},
    };
    std::size_t crees = 0;
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        const auto& c = cas[i];
        SCOPED_TRACE(c.Charset);
        const std::string code = "ENC" + std::to_string(i);
        const std::string corps = creation("Ascii " + std::to_string(i), code);
        const std::string reponse = echanger(
            "POST /Matieres HTTP/1.1\r\nHost: h\r\nAuthorization: Basic QUJDOlNFQ1JFVA==\r\n"
            "Content-Type: text/xml; charset=" + std::string(c.Charset) + "\r\n" + Action +
            "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps);
        if (c.Faute) {
            EXPECT_NE(reponse.find("<faultcode>SOAP-ENV:Client</faultcode><faultstring>" + std::string(c.Faute) +
                                   "</faultstring>"),
                      std::string::npos)
                << reponse;
        } else {
            EXPECT_NE(reponse.find("<return"), std::string::npos) << reponse;
            ++crees;
        }
    }
    EXPECT_TRUE(sonde.attendreTable(".MAT", [&](const std::vector<qztest::EnregistrementSonde>& t) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < std::size(cas); ++i)
            n += avecCode(t, "ENC" + std::to_string(i));
        return n == crees;
    })) << sonde.journal();
    for (std::size_t i = 0; i < std::size(cas); ++i)
        EXPECT_EQ(matieres("ENC" + std::to_string(i)), cas[i].Faute ? 0u : 1u) << cas[i].Charset;
}
