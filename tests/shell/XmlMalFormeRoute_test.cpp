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
    // its text. `avant` comes before the envelope (an XML declaration).
    static std::string requete(const std::string& parametres, bool grand, const std::string& apres = {},
                               const std::string& avant = {})
    {
        const std::string bourrage =
            grand ? "<Bourrage>" + std::string(TailleLectureSoapEnFlux, 'b') + "</Bourrage>" : std::string();
        const std::string corps = avant + "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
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
    const std::string horsAscii = " hors de l'encodage d\xE9" "clar\xE9 (US-ASCII) ";
    const std::string invalide = "s\xE9quence UTF-8 invalide (octet 0x";
    const std::string ailleurs = "d\xE9" "claration XML ailleurs qu'au d\xE9" "but du texte";
    const std::string ascii = "<?xml version=\"1.0\" encoding=\"us-ascii\"?>";
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    struct Cas {
        const char* Nom;
        std::string Parametres, Apres;
        std::string Cause;
        std::string Avant = {};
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
        // Bytes that are not characters of the body's encoding, where a
        // value is read or not.
        {"US-ASCII, lettre accentuee en Latin-1", libelle("Mati\xE9re A1"), "",
         "octet 0xE9" + horsAscii + "dans l'\xE9l\xE9ment ALibelle", ascii},
        {"US-ASCII, lettre accentuee en UTF-8", libelle("Mati\xC3\xA9re A1"), "",
         "octet 0xC3" + horsAscii + "dans l'\xE9l\xE9ment ALibelle", ascii},
        {"UTF-8 invalide dans un commentaire", libelle("AB<!-- \xC3 -->"), "",
         invalide + "C3) dans l'\xE9l\xE9ment ALibelle"},
        {"UTF-8 invalide dans un element ignore", "<Ignore>\xFF</Ignore>" + libelle("AB"), "",
         invalide + "FF) dans l'\xE9l\xE9ment Ignore"},
        {"UTF-8 invalide dans un attribut ignore", "<ALibelle a=\"\xE9\">AB</ALibelle><ACode>XML</ACode>", "",
         invalide + "E9) dans la balise de l'\xE9l\xE9ment ALibelle"},
        // Declarations that bind what cannot be bound.
        {"prefixe declare vide", "<ALibelle xmlns:p=\"\">AB</ALibelle><ACode>XML</ACode>", "",
         "espace de noms vide pour le pr\xE9" "fixe p (xmlns:p=\"\")"},
        {"prefixe xml lie a un autre espace de noms", "<ALibelle xmlns:xml=\"urn:x\">AB</ALibelle><ACode>XML</ACode>",
         "", "le pr\xE9" "fixe xml li\xE9 \xE0 un autre espace de noms que http://www.w3.org/XML/1998/namespace"},
        // The XML declaration elsewhere than at the very start.
        {"declaration apres des blancs", libelle("AB"), "", ailleurs, " \r\n" + latin1},
        {"declaration deux fois", libelle("AB"), "", ailleurs, latin1 + latin1},
        {"instruction nommee xml", libelle("AB"), "<?xml a?>", ailleurs},
        // A declaration of another version than XML 1.0's, or of none.
        {"version 2.0", libelle("AB"), "", "version XML non prise en charge : 2.0", "<?xml version=\"2.0\"?>"},
        {"declaration sans version", libelle("AB"), "", "d\xE9" "claration XML sans version",
         "<?xml encoding=\"ISO-8859-1\"?>"},
    };
    for (const Cas& c : cas)
        for (const bool grand : {false, true}) {
            SCOPED_TRACE(std::string(c.Nom) + (grand ? ", grand corps" : ""));
            const std::string reponse = echanger(requete(c.Parametres, grand, c.Apres, c.Avant));
            EXPECT_TRUE(reponse.starts_with("HTTP/1.1 ")) << reponse;
            EXPECT_NE(reponse.find("<faultcode>SOAP-ENV:Client</faultcode><faultstring>" +
                                   TexteXmlLatin1("XML mal form\xE9 : " + c.Cause) + "</faultstring>"),
                      std::string::npos)
                << reponse;
        }
    // An end tag that is not its start tag's: the parser's own fault,
    // which names the byte it stopped at, in the words of the others.
    for (const bool grand : {false, true}) {
        SCOPED_TRACE(grand ? "balise de fin differente, grand corps" : "balise de fin differente");
        const std::string reponse = echanger(requete("<ALibelle>AB</ALibelleZ><ACode>XML</ACode>", grand));
        EXPECT_NE(reponse.find("<faultcode>SOAP-ENV:Client</faultcode><faultstring>" +
                               TexteXmlLatin1("XML mal form\xE9 (balise de fin diff\xE9rente de la balise de "
                                              "d\xE9" "but) \xE0 l'octet ")),
                  std::string::npos)
            << reponse;
    }
    // Nothing went to the data server.
    EXPECT_EQ(serveur->requetes(), recues) << serveur->sortie.substr(serveur->sortie.size() - 2000);

    // Well-formed look-alikes create their subject, on both readers: the
    // predefined entities, character references, "]]" and a comment after
    // the envelope; an accented label in ISO-8859-1 and a pure one in
    // US-ASCII.
    for (const bool grand : {false, true}) {
        SCOPED_TRACE(grand ? "grand corps" : "petit corps");
        const std::string code = grand ? "XMLG" : "XMLP";
        std::string reponse = echanger(requete(
            "<ALibelle>A&amp;B&lt;&#233;&#x20AC;]]</ALibelle><ACode>" + code + "</ACode>", grand, "<!-- fin -->\n"));
        EXPECT_NE(reponse.find("<return"), std::string::npos) << reponse;
        EXPECT_EQ(reponse.find("faultcode"), std::string::npos) << reponse;
        reponse = echanger(requete("<ALibelle>Mati\xE9re A1</ALibelle><ACode>" + code + "L</ACode>", grand, "", latin1));
        EXPECT_NE(reponse.find("<return"), std::string::npos) << reponse;
        EXPECT_EQ(reponse.find("faultcode"), std::string::npos) << reponse;
        reponse = echanger(requete("<ALibelle>Matiere A1</ALibelle><ACode>" + code + "A</ACode>", grand, "", ascii));
        EXPECT_NE(reponse.find("<return"), std::string::npos) << reponse;
        EXPECT_EQ(reponse.find("faultcode"), std::string::npos) << reponse;
    }
    EXPECT_TRUE(sonde.attendreTable(".MAT", [&](const std::vector<qztest::EnregistrementSonde>& t) {
        return t.size() == avant + 6;
    })) << sonde.journal();
    EXPECT_EQ(matieres(), avant + 6);
    // Those reached the data server where the malformed ones did not.
    EXPECT_GT(serveur->requetes(), recues);
}
