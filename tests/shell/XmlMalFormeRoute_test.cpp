// A subject's creation whose request is not well-formed XML, on the whole
// road (the service and the loopback data server as processes, raw HTTP):
// a SOAP Client fault that names the cause, on both readers of the body
// (a small body, and one large enough to be read straight from its text),
// and nothing sent to the data server nor created; well-formed bodies that
// look like them create their subject.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/ClientHttpBrut.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace routesvcw;

class XmlMalFormeRoute : public RouteSvcW {
protected:
    // CreerMatiere as raw HTTP with ABC's credentials; `parametres` are the
    // call's elements, `apres` follows the envelope. Large: an unknown
    // element among the parameters makes the body one read straight from
    // its text.
    static std::string requete(const std::string& parametres, bool grand, const std::string& apres = {})
    {
        const std::string bourrage =
            grand ? "<Bourrage>" + std::string(TailleLectureSoapEnFlux, 'b') + "</Bourrage>" : std::string();
        const std::string corps = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
                                  "<m:CreerMatiere xmlns:m=\"urn:QzSvcWDonnees-PortMatieres\">" +
                                  bourrage + parametres + "</m:CreerMatiere></E:Body></E:Envelope>" + apres;
        return "POST /Matieres HTTP/1.1\r\nHost: h\r\nAuthorization: Basic QUJDOlNFQ1JFVA==\r\n"
               "Content-Type: text/xml\r\nSOAPAction: \"urn:QzSvcWDonnees-PortMatieres#CreerMatiere\"\r\n"
               "Content-Length: " +
               std::to_string(corps.size()) + "\r\n\r\n" + corps;
    }

    // The answer to one request on its own connection.
    std::string echanger(const std::string& texte)
    {
        qztest::RawHttpClient http(portHttp);
        EXPECT_TRUE(http.send(texte));
        EXPECT_TRUE(http.waitClosed());
        return http.received();
    }

    std::size_t matieres()
    {
        const auto t = sonde.lister(".MAT");
        EXPECT_TRUE(t) << sonde.journal();
        return t ? t->size() : 0;
    }
};

} // namespace

TEST_F(XmlMalFormeRoute, UneCreationMalFormeeEstUneFauteClientEtNeCreeRien)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());
    const std::size_t avant = matieres();
    const int recues = serveur->requetes();

    const std::string interdite = "r\xE9" "f\xE9rence \xE0 un caract\xE8re interdit : ";
    const std::string nonDeclare = "pr\xE9" "fixe non d\xE9" "clar\xE9 : ";
    const auto libelle = [](const std::string& xml) { return "<ALibelle>" + xml + "</ALibelle><ACode>XML</ACode>"; };
    struct Cas {
        const char* Nom;
        std::string Parametres, Apres;
        std::string Cause;
    } cas[] = {
        {"reference nulle", libelle("A&#0;B"), "", interdite + "&#0;"},
        {"reference a U+0001", libelle("A&#1;B"), "", interdite + "&#1;"},
        {"reference a U+FFFE", libelle("A&#xFFFE;B"), "", interdite + "&#xFFFE;"},
        {"reference a une moitie de paire", libelle("A&#xD800;B"), "", interdite + "&#xD800;"},
        {"caractere 0x01", libelle("A\x01" "B"), "", "caract\xE8re interdit U+0001"},
        {"caractere 0x1F", libelle("A\x1F" "B"), "", "caract\xE8re interdit U+001F"},
        {"entite non definie", libelle("Caf&eacute;"), "", "entit\xE9 non d\xE9" "finie : &eacute;"},
        {"autre entite non definie", libelle("A&foo;B"), "", "entit\xE9 non d\xE9" "finie : &foo;"},
        {"attribut en double", "<ALibelle a=\"1\" a=\"2\">AB</ALibelle><ACode>XML</ACode>", "",
         "attribut en double dans l'\xE9l\xE9ment ALibelle : a"},
        {"< dans un attribut", "<ALibelle a=\"<\">AB</ALibelle><ACode>XML</ACode>", "",
         "caract\xE8re < dans la valeur de l'attribut a"},
        {"]]> dans un texte", libelle("A]]>B"), "", "]]> hors d'une section CDATA"},
        {"prefixe d'element non declare", "<q:ALibelle>AB</q:ALibelle><ACode>XML</ACode>", "",
         nonDeclare + "q (\xE9l\xE9ment q:ALibelle)"},
        {"prefixe d'attribut non declare", "<ALibelle q:a=\"1\">AB</ALibelle><ACode>XML</ACode>", "",
         nonDeclare + "q (attribut q:a)"},
        {"element apres l'enveloppe", libelle("AB"), "<E:Envelope/>",
         "\xE9l\xE9ment apr\xE8s la fin de l'\xE9l\xE9ment racine"},
        {"texte apres l'enveloppe", libelle("AB"), "fin", "texte apr\xE8s la fin de l'\xE9l\xE9ment racine"},
    };
    for (const Cas& c : cas)
        for (const bool grand : {false, true}) {
            SCOPED_TRACE(std::string(c.Nom) + (grand ? ", grand corps" : ""));
            const std::string reponse = echanger(requete(c.Parametres, grand, c.Apres));
            EXPECT_TRUE(reponse.starts_with("HTTP/1.1 ")) << reponse;
            EXPECT_NE(reponse.find("<faultcode>SOAP-ENV:Client</faultcode><faultstring>" +
                                   TexteXmlLatin1("XML mal form\xE9 : " + c.Cause) + "</faultstring>"),
                      std::string::npos)
                << reponse;
        }
    // Nothing went to the data server.
    EXPECT_EQ(serveur->requetes(), recues) << serveur->sortie.substr(serveur->sortie.size() - 2000);

    // Well-formed look-alikes create their subject, on both readers: the
    // predefined entities, character references, "]]" and a comment after
    // the envelope.
    for (const bool grand : {false, true}) {
        SCOPED_TRACE(grand ? "grand corps" : "petit corps");
        const std::string code = grand ? "XMLG" : "XMLP";
        const std::string reponse = echanger(requete(
            "<ALibelle>A&amp;B&lt;&#233;&#x20AC;]]</ALibelle><ACode>" + code + "</ACode>", grand, "<!-- fin -->\n"));
        EXPECT_NE(reponse.find("<return"), std::string::npos) << reponse;
        EXPECT_EQ(reponse.find("faultcode"), std::string::npos) << reponse;
    }
    EXPECT_TRUE(sonde.attendreTable(".MAT", [&](const std::vector<qztest::EnregistrementSonde>& t) {
        return t.size() == avant + 2;
    })) << sonde.journal();
    EXPECT_EQ(matieres(), avant + 2);
    // Those two reached the data server where the malformed ones did not.
    EXPECT_GT(serveur->requetes(), recues);
}
