/*
 * Checks that a request's headers are found whatever their case, and that a response is turned
 * into the exact bytes expected, header order and length included.
 */
#include "webservice/RequeteHttp.h"

#include <gtest/gtest.h>

TEST(RequeteHttp, HeaderLookupIgnoresCaseAndTakesTheFirst)
{
    TRequeteHttp r;
    // One name stands twice, in spellings that both differ from the one asked for; the first entry
    // wins.
    r.Entetes = {{"Soapaction", "\"urn:a#b\""}, {"Host", "h:1"}, {"SOAPACTION", "second"}};
    EXPECT_EQ(r.Entete("SOAPAction"), std::optional<std::string>("\"urn:a#b\""));
    EXPECT_EQ(r.Entete("host"), std::optional<std::string>("h:1"));
    EXPECT_EQ(r.Entete("Authorization"), std::nullopt);
    // The whole name has to match: a prefix of "Host" finds nothing.
    EXPECT_EQ(r.Entete("Hos"), std::nullopt);
}

TEST(RequeteHttp, AnswerTextHasHeadersInOrderAndExactLength)
{
    TReponseHttp rep;
    rep.Statut = 401;
    rep.Raison = "Unauthorized";
    rep.TypeContenu = "text/plain; charset=iso-8859-1";
    // Six bytes, the accented letter being one, and the two of the line end make the
    // Content-Length of 8.
    rep.Corps = "Refus\xE9\r\n";
    rep.GarderConnexion = true;
    rep.EntetesSupplementaires = {{"Keep-Alive", "10"}, {"WWW-Authenticate", "Basic Realm=QzSvcW"}};
    EXPECT_EQ(TexteReponseHttp("HTTP/1.0", rep),
              "HTTP/1.0 401 Unauthorized\r\n"
              "Content-Type: text/plain; charset=iso-8859-1\r\n"
              "Content-Length: 8\r\n"
              "Connection: keep-alive\r\n"
              "Proxy-Connection: keep-alive\r\n"
              "Keep-Alive: 10\r\n"
              "WWW-Authenticate: Basic Realm=QzSvcW\r\n"
              "\r\n"
              "Refus\xE9\r\n");
    rep.GarderConnexion = false;
    rep.EntetesSupplementaires.clear();
    // The searched text ends with the empty line, which shows that no header follows once the
    // extra ones are cleared.
    EXPECT_NE(TexteReponseHttp("HTTP/1.1", rep).find("Connection: Close\r\nProxy-Connection: Close\r\n\r\n"),
              std::string::npos);
}
