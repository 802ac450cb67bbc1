/*
 * Checks the documents a SOAP service builds from its table of operations: the WSDL in encoded and
 * literal form, the home page, the list of calls and the manual. The table is the reference:
 * VerifierWsdl parses a WSDL and compares its messages, bindings and addresses with it, while
 * other tests count fragments of the raw text where the layout matters. The last tests cover the
 * cache that puts a host in place of {RequestHost}, keeps a bounded number of rendered texts and
 * asks for its source text only when it lacks it.
 */
#include "TableEssai.h"

#include "runtime/SysUtils.h"
#include "webservice/DocumentsSvcW.h"
#include "webservice/PortsSvcW.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>

namespace {

// Counts matches that do not overlap, since the search resumes after the whole motif. The motif
// must not be empty, or p would never advance.
size_t Compter(const std::string& texte, std::string_view motif)
{
    size_t n = 0;
    for (size_t p = 0; (p = texte.find(motif, p)) != std::string::npos; p += motif.size())
        ++n;
    return n;
}

// Gathers the children of that name in document order, so that they can be indexed beside the
// table. The nodes are handles into the parsed document and are usable only while it lives.
std::vector<pugi::xml_node> Enfants(pugi::xml_node n, const char* nom)
{
    std::vector<pugi::xml_node> v;
    for (pugi::xml_node c : n.children(nom))
        v.push_back(c);
    return v;
}

TEST(PortsSvcW, PortsInRegistrationOrderAndOperationCountsAsServicesFill)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    // The order is part of the contract: a port's position is also the PortSvcW value used as an
    // index, as for Admin further down.
    const char* mots[] = {"Matieres", "ModulesCursus", "Enseignants", "Diplomes", "TDOptions", "Etudiants",
                          "Regroupements", "Salles", "Cours", "Familles", "Admin"};
    // Stops the test on a mismatch, because the loop indexes both lists up to NombrePortsSvcW.
    ASSERT_EQ(t.Ports().size(), NombrePortsSvcW);
    size_t total = 0;
    for (size_t i = 0; i < NombrePortsSvcW; ++i) {
        const PortSoap& p = t.Ports()[i];
        EXPECT_EQ(p.Mot, mots[i]);
        EXPECT_EQ(p.Interface, std::string("IQzSvcW") + mots[i]);
        EXPECT_EQ(p.Classe, std::string("TSvcW") + mots[i]);
        // Admin, at index 10, has a namespace of its own; the others share a stem, as in
        // "urn:QzSvcWDonnees-PortMatieres".
        EXPECT_EQ(p.Namespace, i == 10 ? std::string("urn:QzSvcWAdmin-PortAdmin")
                                       : std::string("urn:QzSvcWDonnees-Port") + mots[i]);
        size_t n = t.OperationsDuPort(i).size();
        // A port is either not built yet or complete.
        EXPECT_TRUE(n == 0 || n == NombreOperationsPrevuesSvcW[i]) << p.Mot << " : " << n;
        total += n;
    }
    EXPECT_EQ(t.OperationsDuPort(static_cast<size_t>(PortSvcW::Admin)).size(), 1u);
    // The two totals below hold only for the full table, so they are skipped while some port has
    // no operations.
    if (total == 675) {
        size_t sansParametre = 0, sansResultat = 0;
        for (const OperationSoap& op : t.Operations()) {
            // A bool adds 0 or 1, so each sum counts the operations that meet the condition.
            sansParametre += op.Parametres.empty();
            sansResultat += !op.AvecResultat;
        }
        EXPECT_EQ(sansParametre, 38u);
        EXPECT_EQ(sansResultat, 177u);
    }
    const OperationSoap* version = t.Chercher("Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(ActionSoap(t, *version), "urn:QzSvcWAdmin-PortAdmin#Version");
}

// Checks the structure of a generated WSDL against its table.
void VerifierWsdl(const TableOperationsSoap& table, const std::string& wsdl, bool litteral)
{
    pugi::xml_document doc;
    // An ASSERT leaves only this function, not the test that called it, which goes on with its
    // next check.
    ASSERT_TRUE(doc.load_buffer(wsdl.data(), wsdl.size())) << wsdl.substr(0, 400);
    // pugixml does not resolve namespaces, so elements are looked up by their written name, prefix
    // included.
    pugi::xml_node def = doc.child("wsdl:definitions");
    ASSERT_TRUE(def);
    EXPECT_STREQ(def.attribute("name").value(), "QzSvcWFR");
    EXPECT_EQ(std::string_view(def.attribute("targetNamespace").value()), NamespaceServiceSvcW);
    for (const char* prefixe : {"wsdl", "soap", "http", "mime", "soapenc", "soapenv", "xsi", "xsd"})
        EXPECT_TRUE(def.attribute((std::string("xmlns:") + prefixe).c_str())) << prefixe;

    // Types: 14 keys, the enumeration, the duration, the week, 22 arrays.
    pugi::xml_node schema = def.child("wsdl:types").child("xsd:schema");
    // Collects the names of the simple types, then of the arrays; the message parts are later
    // looked up in it. Being a set, it counts distinct names.
    std::set<std::string> declares;
    for (pugi::xml_node s : schema.children("xsd:simpleType"))
        declares.insert(s.attribute("name").value());
    EXPECT_EQ(declares.size(), 17u);
    EXPECT_EQ(schema.find_child_by_attribute("xsd:simpleType", "name", "TQzSvcWSemaine")
                  .child("xsd:restriction")
                  .child("xsd:maxInclusive")
                  .attribute("value")
                  .as_int(),
              52);
    size_t tableaux = 0;
    for (pugi::xml_node c : schema.children("xsd:complexType")) {
        declares.insert(c.attribute("name").value());
        pugi::xml_node r = c.child("xsd:complexContent").child("xsd:restriction");
        EXPECT_STREQ(r.attribute("base").value(), "soapenc:Array");
        std::string at = r.child("xsd:attribute").attribute("wsdl:arrayType").value();
        EXPECT_EQ(at.substr(at.size() - 2), "[]");
        // Takes the element type out of the array type: for "tns:TQzSvcWCleMatiere[]" the colon is
        // at 3 and the size is 23, so 17 characters are taken from position 4 and the expected
        // name is "ArrayOfTQzSvcWCleMatiere".
        EXPECT_EQ("ArrayOf" + at.substr(at.find(':') + 1, at.size() - 3 - at.find(':')),
                  c.attribute("name").value());
        ++tableaux;
    }
    EXPECT_EQ(tableaux, 22u);

    // Messages: two per operation, parts typed with declared types.
    auto messages = Enfants(def, "wsdl:message");
    // Must hold before the loop, which reads messages[m] without another check.
    ASSERT_EQ(messages.size(), 2 * table.Operations().size());
    // Runs over all ports without a reset: the request of an operation is directly followed by its
    // response, so operation k, counted from 0, has messages 2k and 2k + 1.
    size_t m = 0;
    for (size_t p = 0; p < table.Ports().size(); ++p)
        for (const OperationSoap* op : table.OperationsDuPort(p)) {
            EXPECT_EQ(std::string(messages[m].attribute("name").value()), "Requete" + op->Nom);
            auto parts = Enfants(messages[m], "wsdl:part");
            ASSERT_EQ(parts.size(), op->Parametres.size());
            for (size_t k = 0; k < parts.size(); ++k) {
                EXPECT_EQ(parts[k].attribute("name").value(), op->Parametres[k].Nom);
                std::string type = parts[k].attribute("type").value();
                // A type of the service's own must be among those declared in the schema; any
                // other must be an XML Schema type.
                if (type.rfind("tns:", 0) == 0)
                    EXPECT_TRUE(declares.count(type.substr(4))) << type;
                else
                    EXPECT_EQ(type.rfind("xsd:", 0), 0u) << type;
            }
            ++m;
            EXPECT_EQ(std::string(messages[m].attribute("name").value()), "Reponse" + op->Nom);
            auto ret = Enfants(messages[m], "wsdl:part");
            // An operation without a result still has its response message, which then has no
            // part.
            ASSERT_EQ(ret.size(), op->AvecResultat ? 1u : 0u);
            if (op->AvecResultat) {
                EXPECT_STREQ(ret[0].attribute("name").value(), "return");
            }
            ++m;
        }

    // Port types, bindings and services in port order.
    auto portTypes = Enfants(def, "wsdl:portType");
    auto bindings = Enfants(def, "wsdl:binding");
    // Both sizes are checked first because the loop reads the two lists at the table's index.
    ASSERT_EQ(portTypes.size(), table.Ports().size());
    ASSERT_EQ(bindings.size(), table.Ports().size());
    for (size_t p = 0; p < table.Ports().size(); ++p) {
        const PortSoap& port = table.Ports()[p];
        EXPECT_EQ(portTypes[p].attribute("name").value(), port.Interface);
        EXPECT_EQ(bindings[p].attribute("name").value(), "Binding" + port.Mot);
        EXPECT_EQ(bindings[p].attribute("type").value(), "tns:" + port.Interface);
        EXPECT_STREQ(bindings[p].child("soap:binding").attribute("style").value(), "rpc");
        auto ops = table.OperationsDuPort(p);
        auto opsBinding = Enfants(bindings[p], "wsdl:operation");
        // Guards the indexing of opsBinding by k below.
        ASSERT_EQ(opsBinding.size(), ops.size());
        ASSERT_EQ(Enfants(portTypes[p], "wsdl:operation").size(), ops.size());
        for (size_t k = 0; k < ops.size(); ++k) {
            EXPECT_EQ(opsBinding[k].attribute("name").value(), ops[k]->Nom);
            EXPECT_EQ(opsBinding[k].child("soap:operation").attribute("soapAction").value(),
                      port.Namespace + "#" + ops[k]->Nom);
            for (const char* sens : {"wsdl:input", "wsdl:output"}) {
                pugi::xml_node body = opsBinding[k].child(sens).child("soap:body");
                EXPECT_EQ(body.attribute("namespace").value(), port.Namespace);
                EXPECT_STREQ(body.attribute("use").value(), litteral ? "literal" : "encoded");
                // The encodingStyle attribute must be there in the encoded form and absent from
                // the literal one.
                EXPECT_EQ(body.attribute("encodingStyle").empty(), litteral);
            }
        }
    }
    auto services = Enfants(def, "wsdl:service");
    ASSERT_EQ(services.size(), 2u);
    EXPECT_STREQ(services[0].attribute("name").value(), "QzSvcWDonnees");
    EXPECT_STREQ(services[1].attribute("name").value(), "QzSvcWAdmin");
    size_t adresses = 0;
    for (pugi::xml_node s : services)
        for (pugi::xml_node port : s.children("wsdl:port")) {
            // Drops the four characters before the port's word; the rest must match both the
            // binding name and the end of the address.
            std::string mot = std::string(port.attribute("name").value()).substr(4);
            EXPECT_EQ(port.attribute("binding").value(), "tns:Binding" + mot);
            EXPECT_EQ(port.child("soap:address").attribute("location").value(), "http://{RequestHost}/" + mot);
            ++adresses;
        }
    EXPECT_EQ(adresses, table.Ports().size());
    // As many marks as ports in the whole text, so the host mark stands in the addresses and
    // nowhere else.
    EXPECT_EQ(Compter(wsdl, "{RequestHost}"), table.Ports().size());
}

TEST(DocumentsSvcW, BothWsdlVariantsFollowTheTable)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    DocumentsSvcW d = ChargerDocumentsSvcW(t);
    VerifierWsdl(t, d.DocumentWsdlEncode, false);
    VerifierWsdl(t, d.DocumentWsdlLiteral, true);
    // The table of the tests holds every wire type.
    essai::TableEssai e = essai::CreerTableEssai();
    std::string wsdlEssai = GenererDocumentWsdl(e.Table);
    VerifierWsdl(e.Table, wsdlEssai, false);
    // The literal form is derived from the encoded text rather than generated from the table, so
    // it goes through the same structural checks.
    VerifierWsdl(e.Table, DeriverWsdlLitteral(wsdlEssai), true);
}

TEST(DocumentsSvcW, TextLayoutOfTheStoredWsdlAndOfItsLiteralForm)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    std::string stocke = GenererDocumentWsdl(t);
    EXPECT_EQ(stocke.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<!--", 0), 0u);
    EXPECT_EQ(Compter(stocke, "{DateCopyright}"), 1u);
    EXPECT_LT(stocke.find("{DateCopyright}"), stocke.find("-->"));
    // As many line feeds as CR LF pairs, so no line ends with a bare line feed.
    EXPECT_EQ(Compter(stocke, "\n"), Compter(stocke, "\r\n"));
    // An operation has one soap:body for its input and one for its output; the Admin port, with
    // one operation, therefore has two.
    const size_t corps = 2 * t.Operations().size();
    // The 19 spaces are part of the expected text: the attribute, the line break and the
    // indentation must match exactly, once for each body.
    EXPECT_EQ(Compter(stocke, "encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"\r\n" + std::string(19, ' ') +
                                  "namespace=\""),
              corps);

    DocumentsSvcW d = ChargerDocumentsSvcW(t);
    EXPECT_EQ(Compter(d.DocumentWsdlEncode, "{DateCopyright}"), 0u);
    // "{DateCopyright}" is 15 characters long, so loading removes the mark, puts nothing in its
    // place and leaves the length otherwise unchanged.
    EXPECT_EQ(d.DocumentWsdlEncode.size() + 15, stocke.size());
    const std::string& lit = d.DocumentWsdlLiteral;
    EXPECT_EQ(Compter(lit, "encodingStyle"), 0u);
    EXPECT_EQ(Compter(lit, "use=\"encoded\""), 0u);
    // The namespace attribute now ends the soap:body's first line.
    EXPECT_EQ(Compter(lit, "<soap:body use=\"literal\" namespace=\"urn:QzSvcWAdmin-PortAdmin\"\r\n"), 2u);
    EXPECT_EQ(Compter(lit, "<soap:body use=\"literal\" namespace=\""), corps);
}

TEST(DocumentsSvcW, PagesOfTheFrontEnd)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    DocumentsSvcW d = ChargerDocumentsSvcW(t);
    for (const std::string* page : {&d.PageAccueil, &d.PageAppels, &d.PageManuel}) {
        EXPECT_EQ(Compter(*page, "{DateCopyright}"), 0u);
        EXPECT_EQ(Compter(*page, "{RequestHost}"), 0u);
        // Bytes 0x80 to 0x9F are control codes in ISO-8859-1 but mostly printable characters, such
        // as curly quotes, in Windows-1252, so none may be left in a page. The cast is needed
        // because char may be signed.
        for (char c : *page)
            EXPECT_FALSE(static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0);
    }
    // The generator still writes the mark; it is ChargerDocumentsSvcW that removes it, as the loop
    // above checks.
    EXPECT_EQ(Compter(GenererPageAppels(t), "{DateCopyright}"), 1u);
    for (const char* lien : {"href=\"/appels\" target=\"_blank\"", "href=\"/wsdl\" target=\"_blank\"",
                             "href=\"/manuel\"", "QUARZEL Vozevod are", "#dd6620", "#FFF0E0"})
        EXPECT_NE(d.PageAccueil.find(lien), std::string::npos) << lien;
    // The port's word is the link target, while the title shown may differ: the anchor Admin is
    // titled "Administration".
    for (const PortSoap& p : t.Ports())
        EXPECT_NE(d.PageAppels.find("<a href=\"#" + p.Mot + "\">"), std::string::npos) << p.Mot;
    EXPECT_NE(d.PageAppels.find("<a name=\"Admin\">Administration</a>"), std::string::npos);
    EXPECT_NE(d.PageAppels.find("<b>Version</b><br>\r\n=&gt; <i>string</i><br>"), std::string::npos);
    // One line per parameter.
    essai::TableEssai e = essai::CreerTableEssai();
    std::string appelsEssai = GenererPageAppels(e.Table);
    EXPECT_NE(appelsEssai.find("&nbsp;&nbsp;&gt; ATableau : ArrayOfTQzSvcWCleMatiere<br>"), std::string::npos);
    // The manual: 15 numbered sections, each with its anchor.
    size_t sections = 0;
    // Looks for the number right after the end of a tag, so "1. " is not found inside "11. ". The
    // count of anchors below then rules out extra sections.
    for (int i = 1; i <= 15; ++i)
        sections += d.PageManuel.find("\">" + std::to_string(i) + ". ") != std::string::npos;
    EXPECT_EQ(sections, 15u);
    EXPECT_EQ(Compter(d.PageManuel, "<h2><a name=\""), 15u);
}

// Every operation built (the subjects' 47 and the administration's one, and
// those of the ports added since) appears in both WSDL forms and in the list
// of calls, once per place.
TEST(DocumentsSvcW, WsdlAndListOfCallsShowEveryOperationBuilt)
{
    const TableOperationsSoap& t = TableOperationsSvcW();
    EXPECT_EQ(t.OperationsDuPort(static_cast<size_t>(PortSvcW::Matieres)).size(), 47u);
    EXPECT_EQ(t.OperationsDuPort(static_cast<size_t>(PortSvcW::Admin)).size(), 1u);
    const size_t n = t.Operations().size();
    const std::string wsdl = GenererDocumentWsdl(t);
    const std::string litteral = DeriverWsdlLitteral(wsdl);
    const std::string appels = GenererPageAppels(t);
    EXPECT_EQ(Compter(wsdl, "<wsdl:operation name=\""), 2 * n);
    EXPECT_EQ(Compter(litteral, "<wsdl:operation name=\""), 2 * n);
    EXPECT_EQ(Compter(appels, "</b><br>"), n);
    // The totals above could still agree with one operation missing and another written twice, so
    // each name is counted by itself. The closing quote or tag keeps a name from matching a longer
    // one that begins with it. This also requires names to be unique across all ports.
    for (const OperationSoap& op : t.Operations()) {
        // portType and binding
        EXPECT_EQ(Compter(wsdl, "<wsdl:operation name=\"" + op.Nom + "\">"), 2u) << op.Nom;
        EXPECT_EQ(Compter(appels, "<b>" + op.Nom + "</b><br>"), 1u) << op.Nom;
    }
    EXPECT_NE(appels.find("<b>MHJMatiere</b><br>"), std::string::npos);
}

} // namespace

// The WSDL served from the store of rendered texts is, for every host and
// form, the text with its marks replaced as a fresh rendering would.
TEST(CacheWsdl, EachHostAndFormGetsTheFreshRenderingAndTheSourceIsAskedOncePerForm)
{
    const DocumentsSvcW d = ChargerDocumentsSvcW(TableOperationsSvcW());
    // One source text for each form: the real documents first, then short texts with marks that
    // touch, are absent, cut short or set among extra braces.
    struct Cas {
        std::string encode, literal;
    } sources[] = {
        {d.DocumentWsdlEncode, d.DocumentWsdlLiteral},
        {"{RequestHost}a{RequestHost}{RequestHost}", "b{RequestHost}"}, // marks at either end, side by side
        {"sans marque", ""},
        {"{RequestHost", "{RequestHost}}{{RequestHost}"},
    };
    // The empty host makes the marks vanish, and the last host is the mark itself, so text just
    // inserted must not be searched again.
    const char* hotes[] = {"svc.example:8080", "[::1]:81", "10.0.0.1:8080", "h", "", "{RequestHost}"};
    for (const Cas& source : sources) {
        int demandes[2] = {0, 0};
        // Six hosts in two forms make 12 renderings for 3 places, so texts are pushed out all the
        // time and the second round has to render again.
        TCacheWsdl cache(3);
        for (int tour = 0; tour < 2; ++tour)
            for (bool literal : {false, true})
                for (const char* h : hotes) {
                    SCOPED_TRACE(std::string(h) + (literal ? " literal" : " encoded"));
                    const std::string& texte = literal ? source.literal : source.encode;
                    auto rendu = cache.Document(h, literal, [&] {
                        // Counts the requests for the source by form: false is index 0, true is
                        // index 1.
                        ++demandes[literal];
                        return texte;
                    });
                    ASSERT_TRUE(rendu);
                    EXPECT_EQ(*rendu, StringReplaceAll(texte, "{RequestHost}", h));
                    EXPECT_LE(cache.Taille(), 3u);
                }
        // Twelve calls were made for each form, yet the source was asked once: it is kept apart
        // from the renderings and survives their removal.
        EXPECT_EQ(demandes[0], 1);
        EXPECT_EQ(demandes[1], 1);
    }
}

TEST(CacheWsdl, OnlyTheLastHostsServedAreKeptAndAnAnswerKeepsItsTextAfterward)
{
    const std::string source = "<a href=\"http://{RequestHost}/Admin\"/>";
    int demandes = 0;
    auto texte = [&] {
        ++demandes;
        return source;
    };
    TCacheWsdl cache(2);
    const auto a = cache.Document("a", false, texte);
    const auto b = cache.Document("b", false, texte);
    // Compares the pointers, not the texts. This call also makes "a" the most recent, which leaves
    // "b" as the one to go when "c" arrives.
    EXPECT_EQ(cache.Document("a", false, texte), a) << "kept: the same bytes, shared";
    const auto c = cache.Document("c", false, texte); // "b" was served least recently
    EXPECT_EQ(cache.Taille(), 2u);
    // Refreshes "a" again, so "c" is now the oldest and makes room for "b" on the next line.
    EXPECT_EQ(cache.Document("a", false, texte), a);
    const auto b2 = cache.Document("b", false, texte);
    // The variable b still holds the first text, so the new rendering cannot have the same
    // address; the next line checks that the contents agree.
    EXPECT_NE(b2, b);
    EXPECT_EQ(*b2, *b);
    EXPECT_EQ(*b, "<a href=\"http://b/Admin\"/>") << "a text given out outlives its place in the store";
    EXPECT_NE(cache.Document("c", false, texte), c) << "taken out by \"b\"";
    // The form is part of the key; a host name differing by case is another host.
    EXPECT_NE(cache.Document("a", true, texte), cache.Document("a", false, texte));
    EXPECT_EQ(*cache.Document("A", false, texte), "<a href=\"http://A/Admin\"/>");
    // One request for the encoded form and one for the literal form, whatever was rendered again
    // in between.
    EXPECT_EQ(demandes, 2);
    // Emptying drops the kept source texts as well as the renderings, hence the third request
    // below.
    cache.Vider();
    EXPECT_EQ(cache.Taille(), 0u);
    cache.Document("a", false, texte);
    EXPECT_EQ(demandes, 3) << "the source is asked again once emptied";
}
