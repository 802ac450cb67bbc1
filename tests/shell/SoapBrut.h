// SOAP calls as raw HTTP for the route tests that need calls to wait in
// the service at once (a SOAP client library sends one call at a time):
// the request of a call, the body of an answer, and the texts of the
// service's log as it writes them.
#pragma once

#include "tests/support/ClientHttpBrut.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace soapbrut {

// A SOAP call as raw HTTP (encoded form, ABC's credentials unless
// `autorisation` gives another Authorization value); `parametres` are the
// call's elements.
inline std::string postSoap(const std::string& port, const std::string& operation, const std::string& parametres = {},
                            const std::string& autorisation = "Basic QUJDOlNFQ1JFVA==")
{
    const std::string ns = (port == "PortAdmin" ? "urn:QzSvcWAdmin-" : "urn:QzSvcWDonnees-") + port;
    const std::string corps = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body><" +
                              operation + " xmlns=\"" + ns + "\">" + parametres + "</" + operation +
                              "></E:Body></E:Envelope>";
    return "POST /" + port + " HTTP/1.1\r\nHost: h\r\nAuthorization: " + autorisation +
           "\r\nContent-Type: text/xml\r\nSOAPAction: \"" + ns + "#" + operation + "\"\r\n"
           "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
}

// The Authorization value of SPR, without a password.
inline const std::string Spr = "Basic U1BSOg==";

// The route tests' write, a subject's creation (the call the data server
// is made to hold), and their read, the subjects' count, with the
// credentials given (ABC's when none).
inline std::string creationTenue(const std::string& autorisation = "Basic QUJDOlNFQ1JFVA==")
{
    return postSoap("PortMatieres", "CreerMatiere", "<ALibelle>Tenue</ALibelle><ACode>TENUE</ACode>", autorisation);
}
inline std::string nombreMatieres(const std::string& autorisation = "Basic QUJDOlNFQ1JFVA==")
{
    return postSoap("PortMatieres", "NombreMatieres", {}, autorisation);
}

// The body of an HTTP answer.
inline std::string corps(const std::string& reponse)
{
    const auto p = reponse.find("\r\n\r\n");
    return p == std::string::npos ? std::string() : reponse.substr(p + 4);
}

// The text of the return element of an answer's body ("" when none: a
// call without result, or a fault).
inline std::string valeurRetour(const std::string& corpsReponse)
{
    const auto operation = corpsReponse.find("Response");
    if (operation == std::string::npos || corpsReponse.find("Fault>") != std::string::npos)
        return {};
    const auto ouvrante = corpsReponse.find('<', corpsReponse.find('>', operation));
    const auto debut = corpsReponse.find('>', ouvrante);
    if (ouvrante == std::string::npos || debut == std::string::npos || corpsReponse[ouvrante + 1] == '/' ||
        corpsReponse[debut - 1] == '/')
        return {};
    const auto fin = corpsReponse.find('<', debut);
    return fin == std::string::npos ? std::string() : corpsReponse.substr(debut + 1, fin - debut - 1);
}

// Every request the service on `port` received before this returns is
// read: a document asked for on a new connection, and answered.
inline void barriere(std::uint16_t port)
{
    for (int i = 0; i < 2; ++i) {
        qztest::RawHttpClient document(port);
        ASSERT_TRUE(document.send("GET /wsdl HTTP/1.1\r\nHost: h\r\n\r\n"));
        ASSERT_TRUE(document.waitClosed(qztest::DelaiGardeMs));
        ASSERT_TRUE(document.received().starts_with("HTTP/1.1 200 OK")) << document.received();
    }
}

// A text of the service's log as it writes it (UTF-8).
inline std::string enUtf8(const std::string& texte)
{
    std::string r;
    for (unsigned char o : texte) {
        if (o < 0x80) {
            r += static_cast<char>(o);
        } else {
            r += static_cast<char>(0xC0 | (o >> 6));
            r += static_cast<char>(0x80 | (o & 0x3F));
        }
    }
    return r;
}

} // namespace soapbrut
