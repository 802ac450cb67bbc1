/*
 * Exercises the SOAP layer from request to answer: a body is read into typed arguments, the
 * operation found in the table is run, and its result or a fault is written as XML. Most requests
 * are strings built around one operation, Echo, whose twelve parameters cover scalars and arrays.
 * A body can be read on two roads that must agree: straight from its text, tried first for large
 * bodies, or through an XML document, used for small bodies and for those the first road gives up.
 * Decoded texts are held in Windows-1252 while pugixml hands out UTF-8, so expected values exist
 * in both forms. The test table keeps the arguments its handler got in Recus, which is cleared
 * before a call whose effect is to be observed.
 */
#include "TableEssai.h"

#include "webservice/Soap.h"
#include "webservice/TypesSoap.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

using ScalaireSoap = TypeScalaireSoap;

// A std::string, so that it can be joined with + to the literals of the envelopes below.
const std::string kSvc(NamespaceServiceSvcW);

// "œ’€ été" in UTF-8, and in Windows-1252.
const std::string kTexteUtf8 = "\xC5\x93\xE2\x80\x99\xE2\x82\xAC \xC3\xA9t\xC3\xA9";
// The same seven characters take 14 bytes in UTF-8 and 7 here. The first three lie between 0x80
// and 0x9F, where Latin-1 has control characters, so a mix-up of Latin-1 and Windows-1252 cannot
// go unseen.
const std::string kTexte1252 = "\x9C\x92\x80 \xE9t\xE9";

// Echo's arguments in the order the operation declares them, which is the order of
// RequeteSoap::Arguments whatever the order in the body. A date is a number of days from
// 1899-12-30: 2008-01-01 is 39448 and noon adds 0.5. The placement mcPlaceVariable is held as the
// number 2. The largest 32-bit key, an empty string and an infinity stand among the array items,
// so that a narrowed or dropped item shows.
ArgumentsSoap ArgumentsAttendus()
{
    return {
        ValeurSoap(kTexte1252),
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

// The same call written the way three kinds of client write it.
struct Style {
    // Shown by SCOPED_TRACE, to tell which style a failure belongs to.
    const char* Nom;
    // May be empty: the operation is then found from the body alone.
    std::string Action;
    std::string Corps;
};

// The four styles must decode to ArgumentsAttendus. Other tests pick them by position, so the
// order counts: the first two are bodies that the road straight from the text takes, the last two
// are bodies it gives up.
std::vector<Style> Styles()
{
    std::vector<Style> styles;
    // No xsi:type, no encodingStyle, arrays without arrayType, UTF-8,
    // default-less prefixes.
    styles.push_back(
        {"sans types", "urn:QzSvcWEssai-PortEssai#Echo",
         "<?xml version='1.0' encoding='utf-8'?>\n"
         "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap-env:Body>"
         "<ns0:Echo xmlns:ns0=\"urn:QzSvcWEssai-PortEssai\"><ATexte>" +
             kTexteUtf8 +
             "</ATexte><AVrai>true</AVrai><ANombre>42</ANombre><AMatiere>7</AMatiere><ASemaine>52</ASemaine>"
             "<ADuree>1.5</ADuree><APlacement>mcPlaceVariable</APlacement><ADate>2008-01-01</ADate>"
             "<AInstant>2008-01-01T12:00:00</AInstant><ATableau><item>5</item><item>4294967295</item></ATableau>"
             "<ATextes><item>a</item><item/></ATextes><ADurees><item>INF</item><item>-0.25</item></ADurees>"
             "</ns0:Echo></soap-env:Body></soap-env:Envelope>"});
    // xsi:type everywhere, SOAP-ENC arrays, a Body prefix other than the
    // Envelope's, an empty Header, parameters in another order.
    styles.push_back(
        {"types et tableaux encodes", "",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<SOAP-ENV:Envelope xmlns:ns3=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns0=\"urn:QzSvcWEssai-PortEssai\" "
         "xmlns:ns1=\"" +
             kSvc +
             "\" xmlns:ns2=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Header/>"
             "<ns2:Body><ns0:Echo>"
             "<ATableau xsi:type=\"ns1:ArrayOfTQzSvcWCleMatiere\" SOAP-ENC:arrayType=\"ns1:TQzSvcWCleMatiere[2]\">"
             "<item xsi:type=\"ns1:TQzSvcWCleMatiere\">5</item><item xsi:type=\"ns1:TQzSvcWCleMatiere\">4294967295</item>"
             "</ATableau>"
             "<ATexte xsi:type=\"ns3:string\">" +
             kTexteUtf8 +
             "</ATexte><AVrai xsi:type=\"ns3:boolean\">1</AVrai><ANombre xsi:type=\"ns3:unsignedInt\"> 42 </ANombre>"
             "<AMatiere xsi:type=\"ns1:TQzSvcWCleMatiere\">7</AMatiere>"
             "<ASemaine xsi:type=\"ns1:TQzSvcWSemaine\">52</ASemaine>"
             "<ADuree xsi:type=\"ns1:TQzSvcWDuree\">1.5E0</ADuree>"
             "<APlacement xsi:type=\"ns1:TQzSvcWPlacementSeances\">mcPlaceVariable</APlacement>"
             "<ADate xsi:type=\"ns3:date\">2008-01-01</ADate>"
             "<AInstant xsi:type=\"ns3:dateTime\">2008-01-01T12:00:00.000+01:00</AInstant>"
             "<ATextes xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns3:string[2]\">"
             "<item xsi:type=\"ns3:string\">a</item><item xsi:type=\"ns3:string\"></item></ATextes>"
             "<ADurees xsi:type=\"ns1:ArrayOfTQzSvcWDuree\" SOAP-ENC:arrayType=\"ns1:TQzSvcWDuree[2]\">"
             "<item>INF</item><item>-.25</item></ADurees>"
             "</ns0:Echo></ns2:Body></SOAP-ENV:Envelope>"});
    // ISO-8859-1 with character references, arrays with sizes, multi-references
    // (href/id) placed after the call, a default namespace on the call.
    styles.push_back(
        {"latin-1 et multi-references", "urn:QzSvcWEssai-PortEssai#Echo",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:ns2=\"" +
             kSvc +
             "\">\n <SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n"
             "  <Echo xmlns=\"urn:QzSvcWEssai-PortEssai\">\n"
             "   <ATexte href=\"#_1\"/>\n"
             "   <AVrai xsi:type=\"xsd:boolean\">true</AVrai>\n"
             "   <ANombre xsi:type=\"xsd:unsignedInt\">42</ANombre>\n"
             "   <AMatiere xsi:type=\"ns2:TQzSvcWCleMatiere\">7</AMatiere>\n"
             "   <ASemaine xsi:type=\"ns2:TQzSvcWSemaine\">52</ASemaine>\n"
             "   <ADuree xsi:type=\"xsd:double\">1.5</ADuree>\n"
             "   <APlacement xsi:type=\"ns2:TQzSvcWPlacementSeances\">mcPlaceVariable</APlacement>\n"
             "   <ADate xsi:type=\"xsd:date\">2008-01-01Z</ADate>\n"
             "   <AInstant xsi:type=\"xsd:dateTime\">2008-01-01T12:00:00Z</AInstant>\n"
             "   <ATableau href=\"#_2\"/>\n"
             "   <ATextes xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[2]\">"
             "<item href=\"#_3\"/><item xsi:type=\"xsd:string\"/></ATextes>\n"
             "   <ADurees xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns2:TQzSvcWDuree[2]\">"
             "<item>INF</item><item>-0.25</item></ADurees>\n"
             "  </Echo>\n"
             "  <id id=\"_1\" xsi:type=\"xsd:string\">&#339;&#8217;&#x20AC; \xE9t\xE9</id>\n"
             "  <SOAP-ENC:Array id=\"_2\" SOAP-ENC:arrayType=\"ns2:TQzSvcWCleMatiere[2]\">"
             "<item>5</item><item href=\"#_4\"/></SOAP-ENC:Array>\n"
             "  <id id=\"_3\" xsi:type=\"xsd:string\">a</id>\n"
             "  <id id=\"_4\" xsi:type=\"ns2:TQzSvcWCleMatiere\">4294967295</id>\n"
             " </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n"});
    // The same in Windows-1252, its own characters written as bytes.
    Style w = styles.back();
    w.Nom = "windows-1252";
    // The copy differs from the Latin-1 style in its declared encoding and in three characters;
    // the accented letters are the same bytes in both encodings. 10 and 21 are the lengths of the
    // replaced strings. Should the style above lose one of them, find would give npos and replace
    // would throw std::out_of_range.
    w.Corps.replace(w.Corps.find("ISO-8859-1"), 10, "windows-1252");
    w.Corps.replace(w.Corps.find("&#339;&#8217;&#x20AC;"), 21, "\x9C\x92\x80");
    styles.push_back(w);
    return styles;
}

// The styles differ in element order, typing, references and encoding, and must give one list of
// values. The zone of a time is not applied: 12:00:00.000+01:00 in the second style and 12:00:00Z
// in the third both give 39448.5. Likewise " 42 " and 1.5E0 are read as 42 and 1.5.
TEST(SoapLecture, TheThreeStylesOfClientDecodeToTheSameArguments)
{
    essai::TableEssai e = essai::CreerTableEssai();
    for (const Style& s : Styles()) {
        SCOPED_TRACE(s.Nom);
        RequeteSoap r;
        // When the reading throws, the message holds the answer InvoquerSoap writes for the same
        // body, whose fault text says why.
        ASSERT_NO_THROW(r = LireRequeteSoap(e.Table, s.Action, s.Corps))
            << InvoquerSoap(e.Table, FormeMessagesSoap::Encodee, s.Action, s.Corps);
        // A fatal check, because the pointer is followed on the next line.
        ASSERT_NE(r.Operation, nullptr);
        EXPECT_EQ(r.Operation->Nom, "Echo");
        ArgumentsSoap attendus = ArgumentsAttendus();
        // The sizes are compared first, so that the loop below stays within both lists.
        ASSERT_EQ(r.Arguments.size(), attendus.size());
        for (size_t i = 0; i < attendus.size(); ++i)
            EXPECT_EQ(r.Arguments[i], attendus[i]) << "parametre " << essai::ParametresEcho()[i].Nom;
    }
}

// The cuts run from the empty body to the body less its last byte. An answer is allowed as well as
// a fault because a cut may take away nothing that matters: the Latin-1 style ends with a line
// feed after the envelope, and without it the request is still whole.
TEST(SoapLecture, EveryTruncationOfARequestGivesAnAnswerOrAFault)
{
    essai::TableEssai e = essai::CreerTableEssai();
    for (const Style& s : Styles())
        for (size_t n = 0; n < s.Corps.size(); ++n) {
            std::string r = InvoquerSoap(e.Table, FormeMessagesSoap::Encodee, s.Action, s.Corps.substr(0, n));
            pugi::xml_document doc;
            // A broken request must not give a broken answer: what comes back has to parse and to
            // have the envelope as its root.
            ASSERT_TRUE(doc.load_buffer(r.data(), r.size())) << s.Nom << " " << n;
            ASSERT_STREQ(doc.document_element().name(), "SOAP-ENV:Envelope");
        }
}

TEST(SoapLecture, NilValuesAreEmptyValues)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // Two kinds of emptiness stand side by side: ATexte and ATableau are marked nil, once with
    // "true" and once with "1", while ATextes and ADurees are plain empty elements. The scalars
    // are at their lowest values, with minus infinity for the duration and the first placement.
    std::string corps =
        "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><e:Body><p:Echo xmlns:p=\"urn:QzSvcWEssai-PortEssai\">"
        "<ATexte i:nil=\"true\"/><AVrai>0</AVrai><ANombre>0</ANombre><AMatiere>0</AMatiere><ASemaine>0</ASemaine>"
        "<ADuree>-INF</ADuree><APlacement>mcPlaceFixe</APlacement><ADate>1899-12-30</ADate>"
        "<AInstant>1899-12-30T00:00:00</AInstant><ATableau i:nil=\"1\"/><ATextes/><ADurees/></p:Echo></e:Body>"
        "</e:Envelope>";
    RequeteSoap r = LireRequeteSoap(e.Table, "", corps);
    EXPECT_EQ(r.Arguments[0], ValeurSoap(std::string()));
    EXPECT_EQ(r.Arguments[5], ValeurSoap(-HUGE_VAL));
    // 1899-12-30 is the day from which dates are counted, so it is 0.
    EXPECT_EQ(r.Arguments[7], ValeurSoap(0.0));
    // The index is the parameter's rank in Echo: 9 is ATableau, marked nil, and 10 is ATextes, an
    // element without content. Both give an array without items and not an error.
    EXPECT_EQ(r.Arguments[9], ValeurSoap(std::vector<uint32_t>{}));
    EXPECT_EQ(r.Arguments[10], ValeurSoap(std::vector<std::string>{}));
}

// An envelope calling Echo whose parameter `nom` is replaced by `xml`.
std::string EchoAvec(const std::string& nom, const std::string& xml)
{
    // A std::map yields its entries sorted by name, so the parameters are sent as ADate, ADuree,
    // ADurees and so on, not in their declared order. Tests that use this helper therefore also
    // rely on parameters being matched by name. The envelope declares the prefixes xsi and xsd; a
    // test that needs SOAP-ENC has to declare it in the XML it passes.
    std::map<std::string, std::string> p = {
        {"ATexte", "<ATexte>x</ATexte>"},
        {"AVrai", "<AVrai>true</AVrai>"},
        {"ANombre", "<ANombre>1</ANombre>"},
        {"AMatiere", "<AMatiere>1</AMatiere>"},
        {"ASemaine", "<ASemaine>1</ASemaine>"},
        {"ADuree", "<ADuree>1</ADuree>"},
        {"APlacement", "<APlacement>mcPlaceFixe</APlacement>"},
        {"ADate", "<ADate>2008-01-01</ADate>"},
        {"AInstant", "<AInstant>2008-01-01T00:00:00</AInstant>"},
        {"ATableau", "<ATableau/>"},
        {"ATextes", "<ATextes/>"},
        {"ADurees", "<ADurees/>"},
    };
    // The XML takes the parameter's place as it is: an empty string leaves the parameter out, and
    // several sibling elements can be passed at once.
    p[nom] = xml;
    std::string corps = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><E:Body>"
                        "<m:Echo xmlns:m=\"urn:QzSvcWEssai-PortEssai\">";
    for (const auto& [n, v] : p)
        corps += v;
    return corps + "</m:Echo></E:Body></E:Envelope>";
}

TEST(SoapLecture, AnArrayLeftOutIsEmptyAScalarLeftOutIsAFault)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // An empty replacement removes the element altogether, which is not the same request as the
    // empty <ATableau/> the helper writes by default.
    RequeteSoap r = LireRequeteSoap(e.Table, "", EchoAvec("ATableau", ""));
    EXPECT_EQ(r.Arguments[9], ValeurSoap(std::vector<uint32_t>{}));
    // A missing key does not become 0: the reading throws, so the operation cannot run on a value
    // that the client did not send.
    EXPECT_THROW(LireRequeteSoap(e.Table, "", EchoAvec("AMatiere", "")), EFauteSoap);
}

// A simple value's text in pieces (text, comment, CDATA) is joined; a text
// beside an element is refused, in a simple value as in an array, wherever
// the text stands.
TEST(SoapLecture, TextsInPiecesAreJoinedAndTextBesideElementsIsRefused)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // The first row shows the joining: the comment is dropped, the CDATA section is taken as
    // written and &amp; is decoded, so a, b, <c> and d& give "ab<c>d&". In an array, blanks
    // between items are layout and are skipped, whereas one other character there, even in a CDATA
    // section, makes a fault.
    struct Cas {
        const char* parametre;
        std::string xml;
        std::optional<ValeurSoap> attendu; // none: a client fault
    } cas[] = {
        {"ATexte", "<ATexte>a<!-- c -->b<![CDATA[<c>]]>d&amp;</ATexte>", ValeurSoap(std::string("ab<c>d&"))},
        {"ATexte", "<ATexte><![CDATA[x]]>y</ATexte>", ValeurSoap(std::string("xy"))},
        {"ATexte", "<ATexte>  </ATexte>", ValeurSoap(std::string())}, // blanks alone are no text
        {"ATexte", "<ATexte>a<b/></ATexte>", std::nullopt},
        {"ATexte", "<ATexte><b/>a</ATexte>", std::nullopt},
        {"ATableau", "<ATableau> <item>1</item>\n <item> 2 </item> </ATableau>",
         ValeurSoap(std::vector<uint32_t>{1, 2})},
        {"ATableau", "<ATableau>x<item>1</item></ATableau>", std::nullopt},
        {"ATableau", "<ATableau><item>1</item>x</ATableau>", std::nullopt},
        {"ATableau", "<ATableau><![CDATA[x]]><item>1</item></ATableau>", std::nullopt},
        {"ATableau", "<ATableau>x</ATableau>", std::nullopt},
        {"ATextes", "<ATextes><item>a<![CDATA[b]]></item><item/></ATextes>",
         ValeurSoap(std::vector<std::string>{"ab", ""})},
    };
    // Arguments are found by rank and not by name. A row that expects a value must name one of
    // these parameters, since at() throws for another name.
    const std::map<std::string, std::size_t> rang = {{"ATexte", 0}, {"ATableau", 9}, {"ATextes", 10}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.xml);
        if (!c.attendu) {
            EXPECT_THROW(LireRequeteSoap(e.Table, "", EchoAvec(c.parametre, c.xml)), EFauteSoap);
            continue;
        }
        RequeteSoap r = LireRequeteSoap(e.Table, "", EchoAvec(c.parametre, c.xml));
        EXPECT_EQ(r.Arguments.at(rang.at(c.parametre)), *c.attendu);
    }
}

// A large text and large arrays arrive whole from a body given up (parsed
// in its own memory), and the handler gets them.
TEST(SoapLecture, ALargeTextAndLargeArraysArriveWholeFromABodyGivenUp)
{
    // The values are built next to the XML, so that the expected side is worked out without the
    // decoder under test.
    essai::TableEssai e = essai::CreerTableEssai();
    std::string texteXml, texte1252;
    for (int i = 0; i < 60000; ++i) {
        const std::string n = std::to_string(i);
        // The two strings grow in step: the reference &amp; becomes one byte, and the euro sign
        // goes from three bytes to the single byte 0x80.
        texteXml += "ligne " + n + " &amp; \xE2\x82\xAC \xC3\xA9t\xC3\xA9\n"; // "€ été" in UTF-8
        texte1252 += "ligne " + n + " & \x80 \xE9t\xE9\n";
    }
    std::string cles = "<ATableau>";
    std::vector<uint32_t> clesAttendues;
    std::string textes = "<ATextes>";
    std::vector<std::string> textesAttendus;
    for (uint32_t i = 0; i < 200000; ++i) {
        // The product wraps modulo 2 to the power 32, which is defined for unsigned integers. Keys
        // 0, 1 and 2 are thus 0, 2654435761 and 1013904226: they jump about the 32-bit range, so
        // two items swapped or lost would not compare equal.
        const uint32_t cle = i * 2654435761u;
        cles += "\n <item xsi:type=\"xsd:unsignedInt\">" + std::to_string(cle) + "</item>";
        clesAttendues.push_back(cle);
        // Odd items hold an escaped character and even items are empty elements. An empty element
        // must still give an empty string, or the items after it would move up.
        if (i % 2) {
            textes += "<item>t" + std::to_string(i) + "&lt;</item>";
            textesAttendus.push_back("t" + std::to_string(i) + "<");
        } else {
            textes += "<item/>";
            textesAttendus.emplace_back();
        }
    }
    std::string corps = EchoAvec("ATexte", "<ATexte>" + texteXml + "</ATexte>");
    // The helper wrote these two arrays as empty elements of 11 and 10 characters, which are
    // replaced by the large ones.
    corps.replace(corps.find("<ATableau/>"), 11, cles + "</ATableau>");
    corps.replace(corps.find("<ATextes/>"), 10, textes + "</ATextes>");
    // Checks the test's own body: were it to become small, the large-body road would no longer be
    // the one exercised.
    ASSERT_GT(corps.size(), 7'000'000u);

    std::string reponse;
    // A copy is handed over, because the body is read a second time below.
    InvoquerSoap(e.Table, FormeMessagesSoap::Litterale, "", std::string(corps), reponse);
    // Twelve recorded arguments mean that the handler ran. When it did not, the start of the
    // answer is printed, where the fault stands.
    ASSERT_EQ(e.Recus->size(), 12u) << reponse.substr(0, 500);
    EXPECT_EQ(std::get<std::string>((*e.Recus)[0]), texte1252);
    EXPECT_EQ(std::get<std::vector<uint32_t>>((*e.Recus)[9]), clesAttendues);
    EXPECT_EQ(std::get<std::vector<std::string>>((*e.Recus)[10]), textesAttendus);
    // The last of the 60000 lines is looked for in the answer, which shows that the text came back
    // to its end. The answer is in Latin-1: the euro sign, which that encoding lacks, goes out as
    // a reference and the accented letters as single bytes.
    EXPECT_NE(reponse.find("ligne 59999 &amp; &#8364; \xE9t\xE9"), std::string::npos);

    // The reading alone, ahead of the call, then the call: the same.
    LectureSoap lecture = LireRequeteSoapOuFaute(e.Table, "", std::move(corps));
    ASSERT_FALSE(lecture.EnFaute) << lecture.MessageFaute;
    // Looked at before the call, since lecture is then moved into ExecuterRequeteSoap and its
    // arguments can no longer be relied on.
    EXPECT_EQ(std::get<std::string>(lecture.Requete.Arguments[0]), texte1252);
    e.Recus->clear();
    std::string reponse2;
    ExecuterRequeteSoap(e.Table, FormeMessagesSoap::Litterale, std::move(lecture), reponse2);
    // Reading and running in two steps must give the same bytes as InvoquerSoap in one.
    EXPECT_EQ(reponse2, reponse);
    // A fault of the reading is written when the call would run.
    LectureSoap faute = LireRequeteSoapOuFaute(e.Table, "", std::string("<pas du soap"));
    // The faulty reading does not throw: the fault travels inside the LectureSoap, and
    // ExecuterRequeteSoap turns it into an answer in place of a result.
    EXPECT_TRUE(faute.EnFaute);
    ExecuterRequeteSoap(e.Table, FormeMessagesSoap::Litterale, std::move(faute), reponse2);
    EXPECT_NE(reponse2.find("<faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos) << reponse2;
}

// One faulty request and the class of fault it must get. The names are for SCOPED_TRACE.
struct CasFaute {
    const char* Nom;
    std::string Action;
    std::string Corps;
    CodeFauteSoap Code;
};

TEST(SoapLecture, FaultyRequestsGetTheirFault)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // The two halves of an envelope for bodies that do not call Echo. A case puts its own
    // operation, or nothing, between them.
    const std::string env = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>";
    const std::string fin = "</E:Body></E:Envelope>";
    // The numeric cases sit one step outside their range: 4294967296 is one past the largest
    // 32-bit key and 65536 one past the largest 16-bit week. The character written as C4 81 is
    // U+0101, valid in UTF-8 but without a place in Windows-1252, while a lone C3 is not UTF-8 at
    // all. The circular reference is an element whose href names its own id. Two rows expect
    // another class than Client: the envelope of SOAP 1.2 and the header marked mustUnderstand.
    const CasFaute cas[] = {
        {"XML mal forme", "", env + "<Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\">" + fin, CodeFauteSoap::Client},
        {"corps vide", "", "", CodeFauteSoap::Client},
        {"operation inconnue", "", env + "<Inconnue xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/>" + fin,
         CodeFauteSoap::Client},
        {"espace de noms d'un autre port", "", env + "<Version xmlns=\"urn:QzSvcWEssai-PortEssai\"/>" + fin,
         CodeFauteSoap::Client},
        {"operation sans espace de noms", "", env + "<Version/>" + fin, CodeFauteSoap::Client},
        {"action incoherente", "urn:QzSvcWAdmin-PortAdmin#Autre", env + "<Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/>" + fin,
         CodeFauteSoap::Client},
        {"corps sans operation", "", env + fin, CodeFauteSoap::Client},
        {"pas une enveloppe", "", "<Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/>", CodeFauteSoap::Client},
        {"enveloppe SOAP 1.2", "",
         "<E:Envelope xmlns:E=\"http://www.w3.org/2003/05/soap-envelope\"><E:Body/></E:Envelope>",
         CodeFauteSoap::VersionMismatch},
        {"en-tete a comprendre", "",
         "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Header><h:T xmlns:h=\"urn:h\" "
         "E:mustUnderstand=\"1\"/></E:Header><E:Body><Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/></E:Body></E:Envelope>",
         CodeFauteSoap::MustUnderstand},
        {"prefixe non declare", "", env + "<q:Version/>" + fin, CodeFauteSoap::Client},
        {"DTD", "",
         "<!DOCTYPE E:Envelope [<!ENTITY a \"aaaa\">]>" + env + "<Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/>" + fin,
         CodeFauteSoap::Client},
        {"encodage inconnu", "", "<?xml version=\"1.0\" encoding=\"ebcdic-fr\"?>" + env + fin, CodeFauteSoap::Client},
        {"parametre absent", "", EchoAvec("ATexte", ""), CodeFauteSoap::Client},
        {"entier negatif", "", EchoAvec("ANombre", "<ANombre>-1</ANombre>"), CodeFauteSoap::Client},
        {"entier trop grand", "", EchoAvec("AMatiere", "<AMatiere>4294967296</AMatiere>"), CodeFauteSoap::Client},
        {"semaine trop grande", "", EchoAvec("ASemaine", "<ASemaine>65536</ASemaine>"), CodeFauteSoap::Client},
        {"booleen mal forme", "", EchoAvec("AVrai", "<AVrai>oui</AVrai>"), CodeFauteSoap::Client},
        {"nombre mal forme", "", EchoAvec("ADuree", "<ADuree>1,5</ADuree>"), CodeFauteSoap::Client},
        {"date invalide", "", EchoAvec("ADate", "<ADate>2008-02-30</ADate>"), CodeFauteSoap::Client},
        {"placement inconnu", "", EchoAvec("APlacement", "<APlacement>mcAutre</APlacement>"), CodeFauteSoap::Client},
        {"type incompatible", "", EchoAvec("ANombre", "<ANombre xsi:type=\"xsd:string\">1</ANombre>"),
         CodeFauteSoap::Client},
        {"tableau pour un scalaire", "", EchoAvec("ANombre", "<ANombre><item>1</item></ANombre>"),
         CodeFauteSoap::Client},
        {"scalaire pour un tableau", "", EchoAvec("ATableau", "<ATableau>1</ATableau>"), CodeFauteSoap::Client},
        {"reference introuvable", "", EchoAvec("ATexte", "<ATexte href=\"#z\"/>"), CodeFauteSoap::Client},
        {"reference circulaire", "", EchoAvec("ATexte", "<ATexte href=\"#b\" id=\"b\"/>"), CodeFauteSoap::Client},
        {"caractere hors de Windows-1252", "", EchoAvec("ATexte", "<ATexte>\xC4\x81</ATexte>"), CodeFauteSoap::Client},
        {"UTF-8 mal forme", "", EchoAvec("ATexte", "<ATexte>\xC3</ATexte>"), CodeFauteSoap::Client},
    };
    for (const CasFaute& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A try block and not EXPECT_THROW, because the caught fault's code and text are checked
        // as well.
        try {
            LireRequeteSoap(e.Table, c.Action, c.Corps);
            // Reached when the reading threw nothing.
            ADD_FAILURE() << "aucune faute";
        } catch (const EFauteSoap& f) {
            EXPECT_EQ(f.Code(), c.Code) << f.message();
            EXPECT_FALSE(f.message().empty());
        }
    }
}

// ---------------------------------------------------------------------------
// The road of large bodies: read straight from the text, without a document

// Both roads over one body (small: LireRequeteSoap reads it as a
// document). Whatever the road straight from the text gives is what the
// document gives; true when that road took the body.
bool MemeLectureQueLeDocument(const TableOperationsSoap& table, const std::string& action, const std::string& corps)
{
    // The limit matters: from that size on, LireRequeteSoapOuFaute would itself begin with the
    // text's road, and the comparison would set that road against itself.
    EXPECT_LT(corps.size(), TailleLectureSoapEnFlux);
    std::optional<RequeteSoap> flux = LireRequeteSoapEnFlux(table, action, corps);
    // Giving up is a normal outcome and not a failure. The document is not read in that case, so
    // false says nothing about what it would have given.
    if (!flux)
        return false;
    LectureSoap document = LireRequeteSoapOuFaute(table, action, std::string(corps));
    // A body taken from the text but refused by the document would mean that the outcome depends
    // on the body's size.
    EXPECT_FALSE(document.EnFaute) << "taken from the text, refused as a document: " << document.MessageFaute;
    // Compares pointers: both roads look the operation up in the same table, so they must give the
    // same entry.
    EXPECT_EQ(flux->Operation, document.Requete.Operation);
    EXPECT_EQ(flux->Arguments, document.Requete.Arguments);
    return true;
}

// A body behind an XML declaration naming its encoding.
std::string Declare(const std::string& encodage, const std::string& corps)
{
    return "<?xml version=\"1.0\" encoding=\"" + encodage + "\"?>" + corps;
}

// An envelope calling Echo whose parameters `nom` are replaced by `xml`,
// any other parameter as EchoAvec writes it.
std::string EchoAvecTous(const std::map<std::string, std::string>& remplaces)
{
    // EchoAvec places ATexte, then the other replacements take the place of the empty array
    // elements it wrote.
    std::string corps = EchoAvec("ATexte", remplaces.count("ATexte") ? remplaces.at("ATexte") : "<ATexte>x</ATexte>");
    for (const auto& [nom, xml] : remplaces) {
        if (nom == "ATexte")
            continue;
        // Besides ATexte, the three arrays can be replaced. Another name gets an empty default
        // here, which the expectation below reports.
        const std::string defaut = nom == "ATableau" ? "<ATableau/>"
                                   : nom == "ATextes" ? "<ATextes/>"
                                   : nom == "ADurees" ? "<ADurees/>"
                                                      : "";
        EXPECT_FALSE(defaut.empty()) << nom;
        // The first occurrence is the one replaced, so the XML given for one array should not
        // itself contain the empty element of an array that comes after it in the map.
        corps.replace(corps.find(defaut), defaut.size(), xml);
    }
    return corps;
}

TEST(SoapLectureEnFlux, TakesTheUsualShapesWithTheDocumentsValuesAndGivesUpOnTheRest)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // The attributes of an encoded array. SOAP-ENC is declared on the element itself because the
    // envelope of EchoAvec does not declare it; the size 3 matches the three items of the case
    // that uses it.
    const std::string cles = "xsi:type=\"SOAP-ENC:Array\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                             "SOAP-ENC:arrayType=\"xsd:unsignedInt[3]\"";
    struct Cas {
        const char* Nom;
        std::string Action;
        std::string Corps;
        bool EnFlux; // taken straight from the text
    };
    const std::vector<Style> styles = Styles();
    // A row marked true must be taken and give the document's values; a row marked false must be
    // given up, whether the document would accept it or not. A comment between items, for
    // instance, is valid XML and still given up. Note the pair "tableau absent" and "scalaire
    // absent": a missing array is an empty value and can be taken, whereas a missing scalar is a
    // fault, which is left to the document to word. Items are taken whatever their element is
    // called, as the one named cle shows.
    std::vector<Cas> cas = {
        {"client sans types", styles[0].Action, styles[0].Corps, true},
        {"client encode, en-tete vide", styles[1].Action, styles[1].Corps, true},
        {"multi-references", styles[2].Action, styles[2].Corps, false},
        {"windows-1252", styles[3].Action, styles[3].Corps, false},
        {"cles typees", "urn:QzSvcWEssai-PortEssai#Echo",
         EchoAvec("ATableau", "<ATableau " + cles + "><item xsi:type=\"xsd:unsignedInt\">5</item>"
                                                   "<item xsi:type=\"xsd:int\">0</item>"
                                                   "<item xsi:type='xsd:unsignedInt'>4294967295</item></ATableau>"),
         true},
        {"cles nues, blancs et fins de ligne entre elles", "",
         EchoAvec("ATableau", "<ATableau>\r\n <item>1</item>\t<cle> 2 </cle>\r\n<item>+3</item>\n</ATableau>"), true},
        {"balises espacees", "",
         EchoAvec("ATableau", "<ATableau ><item  xsi:type = \"xsd:unsignedInt\" >7</item ></ATableau\n>"), true},
        {"tableau vide", "", EchoAvec("ATableau", "<ATableau></ATableau>"), true},
        {"tableau absent", "", EchoAvec("ATableau", ""), true},
        {"tableau nil", "", EchoAvec("ATableau", "<ATableau xsi:nil=\"true\"><item>1</item></ATableau>"), true},
        {"nil a faux", "", EchoAvec("ATableau", "<ATableau xsi:nil=\"false\"><item>1</item></ATableau>"), true},
        {"null de 1999", "",
         EchoAvec("ATableau", "<ATableau xmlns:x9=\"http://www.w3.org/1999/XMLSchema-instance\"><item>4</item>"
                              "<item x9:null=\"1\"/></ATableau>"),
         true},
        {"items nil", "",
         EchoAvecTous({{"ATableau", "<ATableau><item xsi:nil=\"true\">9</item><item>1</item></ATableau>"},
                       {"ATextes", "<ATextes><item xsi:nil=\"1\"/><item>a</item></ATextes>"}}),
         true},
        {"textes: echappements et references", "",
         EchoAvec("ATextes", "<ATextes><item>a&amp;b&lt;&gt;&quot;&apos;</item>"
                             "<item>&#233;&#xE9;&#8364;&#x20ac;\xC3\xA9</item><item>&#65;&#x41;</item></ATextes>"),
         true},
        {"textes: fins de ligne et blancs", "",
         EchoAvec("ATextes", "<ATextes><item>a\r\nb\rc\nd</item><item>  </item><item> a </item>"
                             "<item>\r\n</item><item></item><item/></ATextes>"),
         true},
        {"texte simple: echappements, references, fin de ligne", "",
         EchoAvec("ATexte", "<ATexte>&lt;x&gt; &#8217;\r\n&amp;</ATexte>"), true},
        {"nombre par reference", "", EchoAvec("ANombre", "<ANombre>&#52;2</ANombre>"), true},
        {"reels", "",
         EchoAvec("ADurees", "<ADurees><item>1.5E0</item><item> -INF </item><item>-.25</item></ADurees>"), true},
        {"parametre en double: le premier", "",
         EchoAvec("ATableau", "<ATableau><item>1</item></ATableau><ATableau><item>2</item></ATableau>"), true},
        {"element inconnu parmi les parametres", "",
         EchoAvec("ATableau", "<Autre a=\"1\"><x><y/>t</x></Autre><ATableau><item>1</item></ATableau>"), true},
        {"parametre prefixe", "",
         EchoAvec("ATableau", "<q:ATableau xmlns:q=\"urn:q\"><item>1</item></q:ATableau>"), true},
        {"prefixe non declare", "", EchoAvec("ATableau", "<q:ATableau><item>1</item></q:ATableau>"), false},
        {"operation sous un espace de noms par defaut", "",
         "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
         "<Echo xmlns=\"urn:QzSvcWEssai-PortEssai\"><ATexte>a</ATexte><AVrai>1</AVrai><ANombre>1</ANombre>"
         "<AMatiere>1</AMatiere><ASemaine>1</ASemaine><ADuree>1</ADuree><APlacement>mcPlaceFixe</APlacement>"
         "<ADate>2008-01-01</ADate><AInstant>2008-01-01T00:00:00</AInstant><ATableau><item>3</item></ATableau>"
         "</Echo></E:Body></E:Envelope>\n\n",
         true},
        {"elements avant le corps", "",
         "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><x:Autre xmlns:x=\"urn:x\"><y/></x:Autre>"
         "<E:Header> </E:Header><E:Body><Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/></E:Body></E:Envelope>",
         true},
        // Given up: the document reads them, or gives their fault.
        {"commentaire entre les items", "",
         EchoAvec("ATableau", "<ATableau><item>1</item><!-- c --><item>2</item></ATableau>"), false},
        {"CDATA", "", EchoAvec("ATextes", "<ATextes><item><![CDATA[<a>]]></item></ATextes>"), false},
        {"entite inconnue", "", EchoAvec("ATextes", "<ATextes><item>&eacute;</item></ATextes>"), false},
        {"reference en X majuscule", "", EchoAvec("ATextes", "<ATextes><item>&#X41;</item></ATextes>"), false},
        {"reference nulle", "", EchoAvec("ATextes", "<ATextes><item>a&#0;b</item></ATextes>"), false},
        {"caractere hors de Windows-1252", "", EchoAvec("ATextes", "<ATextes><item>&#256;</item></ATextes>"),
         false},
        {"UTF-8 mal forme", "", EchoAvec("ATextes", "<ATextes><item>\xC3</item></ATextes>"), false},
        {"item mal forme", "", EchoAvec("ATableau", "<ATableau><item>1</item><item>x</item></ATableau>"), false},
        {"item hors limites", "", EchoAvec("ATableau", "<ATableau><item>4294967296</item></ATableau>"), false},
        {"item compose", "", EchoAvec("ATableau", "<ATableau><item><b/></item></ATableau>"), false},
        {"texte entre les items", "", EchoAvec("ATableau", "<ATableau><item>1</item>x</ATableau>"), false},
        {"item par reference", "",
         EchoAvec("ATableau", "<ATableau><item href=\"#a\"/></ATableau><z id=\"a\">1</z>"), false},
        {"type d'item incompatible", "",
         EchoAvec("ATableau", "<ATableau><item xsi:type=\"xsd:string\">1</item></ATableau>"), false},
        {"prefixe de type non declare", "",
         EchoAvec("ATableau", "<ATableau><item xsi:type=\"q:unsignedInt\">1</item></ATableau>"), false},
        {"attribut echappe", "", EchoAvec("ATableau", "<ATableau a=\"&amp;\"><item>1</item></ATableau>"), false},
        {"attribut en double", "", EchoAvec("ATableau", "<ATableau a=\"1\" a=\"2\"><item>1</item></ATableau>"),
         false},
        {"entree d'en-tete", "",
         "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Header><h:T xmlns:h=\"urn:h\"/>"
         "</E:Header><E:Body><Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/></E:Body></E:Envelope>",
         false},
        {"texte apres la racine", "", EchoAvec("ATableau", "") + "x", false},
        {"commentaire avant la racine", "", "<!-- c -->" + EchoAvec("ATableau", ""), false},
        {"BOM UTF-8", "", "\xEF\xBB\xBF" + EchoAvec("ATableau", ""), false},
        {"corps tronque", "", EchoAvec("ATableau", "<ATableau><item>1</item>"), false},
        {"action incoherente", "urn:QzSvcWEssai-PortEssai#Refuser", EchoAvec("ATableau", ""), false},
        {"scalaire absent", "", EchoAvec("ANombre", ""), false},
        {"operation inconnue", "",
         "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body><Inconnue "
         "xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/></E:Body></E:Envelope>",
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(MemeLectureQueLeDocument(e.Table, c.Action, c.Corps), c.EnFlux);
    }
}

// Every cut of the bodies, and every byte deleted or one of a set of bytes
// that change the markup put before it: what the text's road takes, the
// document reads the same.
TEST(SoapLectureEnFlux, EveryCutOrChangedByteIsGivenUpOrReadAsTheDocumentReadsIt)
{
    essai::TableEssai e = essai::CreerTableEssai();
    std::vector<Style> corps = Styles();
    // Keeps the two styles whose whole body the text's road takes; the multi-reference and
    // Windows-1252 styles would be given up before a change was made.
    corps.resize(2); // those the road takes
    // Adds what the two styles lack: escapes, character references, a CR LF pair and a nil item in
    // an array.
    corps.push_back({"echappements", "",
                     EchoAvecTous({{"ATexte", "<ATexte>a&amp;&#233;\r\nb</ATexte>"},
                                   {"ATableau", "<ATableau><item>1</item> <item xsi:nil=\"1\"/></ATableau>"},
                                   {"ATextes", "<ATextes><item>&lt;&#x20AC;</item><item/></ATextes>"}})});
    // Mostly characters with a role in XML markup or references. The last one, 0x80, is a UTF-8
    // continuation byte, which is invalid where no lead byte announces it.
    const char inseres[] = {'<', '>', '/', '&', ';', '"', '\'', '=', ' ', '\r', 'x', ':', '#', '!', '?', '\x80'};
    for (const Style& s : corps) {
        SCOPED_TRACE(s.Nom);
        // The unchanged body has to be taken, or the count below would be about something else.
        ASSERT_TRUE(MemeLectureQueLeDocument(e.Table, s.Action, s.Corps));
        // Counts the changed bodies that the text's road took, to prove that the loop compares
        // values and does not just see body after body given up.
        size_t pris = 0;
        for (size_t i = 0; i < s.Corps.size(); ++i) {
            // For a position i there are eighteen bodies: the text cut before i, the text without
            // byte i, and one with each of the sixteen characters put before i.
            pris += MemeLectureQueLeDocument(e.Table, s.Action, s.Corps.substr(0, i));
            pris += MemeLectureQueLeDocument(e.Table, s.Action, std::string(s.Corps).erase(i, 1));
            for (char c : inseres)
                pris += MemeLectureQueLeDocument(e.Table, s.Action, std::string(s.Corps).insert(i, 1, c));
            // Stops at the first position that fails. Going on would repeat much the same failure
            // at a great many positions and bury the useful one.
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "at byte " << i;
                return;
            }
        }
        // Blanks and texts changed: still taken. Of the XML declaration,
        // only what leaves it a declaration of XML 1.0.
        const size_t declaration = s.Corps.starts_with("<?xml") ? s.Corps.find("?>") + 2 : 0;
        // The length of the XML declaration is taken off, 0 when there is none, because few
        // changes inside it leave it acceptable. For the rest, more than one body per byte must
        // have been taken on average.
        EXPECT_GT(pris, s.Corps.size() - declaration);
    }
}

// A large body goes the text's road; given up, it goes the document's,
// whose values or fault it gets, the fault's text naming the item.
TEST(SoapLectureEnFlux, ALargeBodyTakesTheTextsRoadAndGivenUpTheDocumentsWithItsFault)
{
    essai::TableEssai e = essai::CreerTableEssai();
    std::string items;
    std::vector<uint32_t> attendus;
    for (uint32_t i = 0; i < 20000; ++i) {
        // Multiples of 7, so that an item's value differs from its index, except for the first.
        items += "<item xsi:type=\"xsd:unsignedInt\">" + std::to_string(i * 7u) + "</item>";
        attendus.push_back(i * 7u);
    }
    // Reads an Echo whose ATableau holds the given items, by the function that chooses the road
    // itself.
    const auto lire = [&](const std::string& tableau) {
        return LireRequeteSoapOuFaute(e.Table, "", EchoAvec("ATableau", "<ATableau>" + tableau + "</ATableau>"));
    };
    const std::string corps = EchoAvec("ATableau", "<ATableau>" + items + "</ATableau>");
    // Both conditions are needed for the reading below to go by the text: the body is large enough
    // for that road to be tried, and the road takes it.
    ASSERT_GE(corps.size(), TailleLectureSoapEnFlux);
    ASSERT_TRUE(LireRequeteSoapEnFlux(e.Table, "", corps));
    LectureSoap lue = lire(items);
    ASSERT_FALSE(lue.EnFaute) << lue.MessageFaute;
    EXPECT_EQ(lue.Requete.Arguments.at(9), ValeurSoap(attendus));

    // A comment among the items: the document reads them.
    std::string commente = items;
    // Looks for the first item that starts in the second half, so that the comment falls between
    // two items and not inside a tag or a number. By then the text's road has read thousands of
    // items, and the document still has to give the full list.
    commente.insert(commente.find("<item", commente.size() / 2), "<!-- milieu -->");
    ASSERT_FALSE(LireRequeteSoapEnFlux(e.Table, "", EchoAvec("ATableau", "<ATableau>" + commente + "</ATableau>")));
    lue = lire(commente);
    ASSERT_FALSE(lue.EnFaute) << lue.MessageFaute;
    EXPECT_EQ(lue.Requete.Arguments.at(9), ValeurSoap(attendus));

    // A bad last item: the document's fault, naming it.
    lue = lire(items + "<item>x</item>");
    EXPECT_TRUE(lue.EnFaute);
    EXPECT_EQ(lue.Code, CodeFauteSoap::Client);
    // Items are counted from 0: the 20000 good ones are 0 to 19999, so the bad one added after
    // them is number 20000.
    EXPECT_EQ(lue.MessageFaute, "Entier attendu pour ATableau[20000]");
    // A body cut short.
    lue = LireRequeteSoapOuFaute(e.Table, "", corps.substr(0, corps.size() - 20));
    // The closing tags of Echo, the body and the envelope take 31 bytes, so 20 bytes fewer leaves
    // the parameters and the end of Echo in place and cuts inside the end tag of the body. A fault
    // is due even though the arguments could be read.
    EXPECT_TRUE(lue.EnFaute);
    EXPECT_NE(lue.MessageFaute.find("XML mal form\xE9"), std::string::npos) << lue.MessageFaute;
}

// A text that makes up most of a large body is decoded over the body:
// the same value as the document's, or the document's fault, the body
// left whole for the document when the text is refused. So in every
// single-byte encoding the service reads.
TEST(SoapLectureEnFlux, ALargeTextReadOverItsBodyIsTheDocumentsText)
{
    // A small body made of one piece is read first and serves as the model; the large body, the
    // same piece repeated, must give that piece's value repeated, or the same fault.
    essai::TableEssai e = essai::CreerTableEssai();
    struct Cas {
        const char* Nom;
        // Pieces are joined end to end and their values compared the same way, so a piece must
        // decode alike alone and next to its neighbour. One that ended with CR and began with LF
        // would break this, the two making a single line end once joined.
        std::string Morceau;       // repeated up to a large text
        // Puts the faulty characters at the very end, so that a refusal comes after the rest of
        // the text has already been decoded over the body.
        std::string Fin;           // after the repeats
        std::string Encodage = {}; // declared (none: UTF-8)
    } cas[] = {
        {"ASCII", "abcdefghij klmnop\n", ""},
        {"echappements et references", "a&amp;b&lt;&gt;&quot;&apos;&#233;&#xE9;&#8364;x", ""},
        {"UTF-8 et fins de ligne", "\xC5\x93\xE2\x80\x99\xE2\x82\xAC \xC3\xA9t\xC3\xA9\r\nl\rm", ""},
        {"caractere hors de Windows-1252 a la fin", "abc ", "\xC4\x81"},
        {"UTF-8 mal forme a la fin", "abc ", "\xC3"},
        {"entite inconnue a la fin", "abc ", "&eacute;"},
        {"latin-1", "Mati\xE9re \xC0 &#8364;&amp;\r\n", "", "ISO-8859-1"},
        {"latin-1, les octets que Windows-1252 laisse", "a\x81\x8D\x8F\x90\x9D", "", "latin1"},
        {"latin-1, U+0080 a la fin", "abc ", "\x80", "ISO-8859-1"},
        {"latin-1, reference hors de Windows-1252 a la fin", "abc ", "&#256;", "ISO-8859-1"},
        {"US-ASCII", "Matiere &#233;\r", "", "us-ascii"},
        {"US-ASCII, octet 0xE9 a la fin", "abc ", "\xE9", "us-ascii"},
        {"windows-1252", "\x80 \xE9t\xE9 \x9C &#8364;", "", "windows-1252"},
        {"windows-1252, reference hors de Windows-1252 a la fin", "abc ", "&#256;", "windows-1252"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::string texte;
        size_t repetitions = 0;
        // Twice the size from which a body counts as large, so the text alone makes the body
        // large. The count of pieces serves to build the expected value.
        for (; texte.size() < 2 * TailleLectureSoapEnFlux; ++repetitions)
            texte += c.Morceau;
        texte += c.Fin;
        // Sets the text between an array of keys and an array of strings: EchoAvec sorts by name,
        // so ATableau stands before ATexte and ATextes after it.
        const auto corps = [&](const std::string& t) {
            const std::string enveloppe =
                EchoAvecTous({{"ATexte", "<ATexte>" + t + "</ATexte>"},
                              {"ATableau", "<ATableau><item>1</item><item>2</item></ATableau>"},
                              {"ATextes", "<ATextes><item>z&amp;</item></ATextes>"}});
            return c.Encodage.empty() ? enveloppe : Declare(c.Encodage, enveloppe);
        };
        // What the document makes of one piece, and of the end.
        LectureSoap morceau = LireRequeteSoapOuFaute(e.Table, "", corps(c.Morceau + c.Fin));
        // The large body is read twice, once by the function that chooses the road and once by the
        // text's road alone, to know which of the two roads gave the result.
        LectureSoap lue = LireRequeteSoapOuFaute(e.Table, "", corps(texte));
        const std::optional<RequeteSoap> flux = LireRequeteSoapEnFlux(e.Table, "", corps(texte));
        // One piece and a great many must agree on whether there is a fault at all.
        ASSERT_EQ(lue.EnFaute, morceau.EnFaute) << lue.MessageFaute;
        if (lue.EnFaute) {
            // The fault is worded by the document, after the text's road has written over part of
            // the buffer and given up. The same wording as for the small body shows that the
            // document still found the original text.
            EXPECT_EQ(lue.MessageFaute, morceau.MessageFaute);
            EXPECT_FALSE(flux);
            continue;
        }
        // The text's road took it, with the document's values.
        ASSERT_TRUE(flux);
        EXPECT_EQ(flux->Arguments, lue.Requete.Arguments);
        // The value of one piece without the end, as the small-body road gives it.
        const std::string un =
            std::get<std::string>(LireRequeteSoapOuFaute(e.Table, "", corps(c.Morceau)).Requete.Arguments.at(0));
        std::string attendu;
        // Starts at 1 because the last piece comes with the end, from morceau: for n repetitions
        // the text is n - 1 pieces followed by one piece and its end.
        for (size_t i = 1; i < repetitions; ++i)
            attendu += un;
        attendu += std::get<std::string>(morceau.Requete.Arguments.at(0));
        EXPECT_EQ(std::get<std::string>(lue.Requete.Arguments.at(0)), attendu);
        // The neighbours of the text: decoding over the buffer must not have touched the keys
        // before it or the strings after it.
        EXPECT_EQ(lue.Requete.Arguments.at(9), ValeurSoap(std::vector<uint32_t>{1, 2}));
        EXPECT_EQ(lue.Requete.Arguments.at(10), ValeurSoap(std::vector<std::string>{"z&"}));
    }
}

// ---------------------------------------------------------------------------
// Bodies that are not well-formed XML

// The same body read by both roads: as it is (a small body: the document),
// and with a large unknown element among the parameters (a large body: the
// text's road first, the document when it gives up).
std::string Agrandi(std::string corps)
{
    // The start tag exactly as EchoAvec writes it. A body without it cannot be enlarged, which the
    // expectation reports.
    const std::string appel = "<m:Echo xmlns:m=\"urn:QzSvcWEssai-PortEssai\">";
    const size_t p = corps.find(appel);
    EXPECT_NE(p, std::string::npos);
    // The filler alone is as long as the limit, so the result is past it. It sits in an element
    // that is no parameter of Echo and is skipped, which leaves the arguments as they were.
    corps.insert(p + appel.size(), "<Bourrage>" + std::string(TailleLectureSoapEnFlux, 'b') + "</Bourrage>");
    return corps;
}

std::string EchoTexte(const std::string& xml) { return EchoAvec("ATexte", "<ATexte>" + xml + "</ATexte>"); }

// A body that is not well-formed XML is a client fault that names the
// cause, the same on both roads, and the operation is not called; the
// text's road takes none of them.
TEST(SoapBienForme, ABodyThatIsNotWellFormedIsAClientFaultOnBothRoadsAndNothingIsCalled)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // Ten declarations on the envelope: prefixes are looked up through an
    // index past eight.
    std::string declarations;
    for (int i = 0; i < 10; ++i)
        declarations += " xmlns:n" + std::to_string(i) + "=\"urn:n\"";
    // Inserts the declarations before the first > of the body. That is the end of the envelope's
    // start tag, since a body from EchoAvec begins there, without an XML declaration.
    const auto avecDeclarations = [&](const std::string& xml) {
        std::string corps = EchoAvec("ATexte", xml);
        corps.insert(corps.find(">"), declarations);
        return corps;
    };
    // Beginnings of the expected fault texts, in Windows-1252. Literals are split after an escape
    // such as \xE9 when the next letter is a hexadecimal digit: in "\xE9fixe" unsplit, the
    // compiler would take the f as part of the number.
    const std::string refInterdite = "r\xE9" "f\xE9rence \xE0 un caract\xE8re interdit : ";
    const std::string interdit = "caract\xE8re interdit U+";
    const std::string nonDeclare = "pr\xE9" "fixe non d\xE9" "clar\xE9 : ";
    const std::string enDouble = "attribut en double dans l'\xE9l\xE9ment ATexte : ";
    const std::string horsAscii = " hors de l'encodage d\xE9" "clar\xE9 (US-ASCII) ";
    const std::string invalide = "s\xE9quence UTF-8 invalide (octet 0x";
    const std::string ailleurs = "d\xE9" "claration XML ailleurs qu'au d\xE9" "but du texte";
    // The cases go from references and characters that XML forbids, through attributes, prefixes
    // and what surrounds the root, to the encoding and to namespace and XML declarations. Some
    // numbers are limits: &#1114112; is U+110000, one past the last code point, and C0 AF is a
    // two-byte form of a character that one byte can hold. A fault about a byte also says where
    // the byte stands: in an element, in a tag or outside the root.
    struct Cas {
        const char* Nom;
        std::string Corps;
        std::string Cause; // the fault's text after "XML mal formé : "; empty: the parser's own
    } cas[] = {
        {"reference nulle", EchoTexte("A&#0;B"), refInterdite + "&#0;"},
        {"reference a U+0001", EchoTexte("A&#1;B"), refInterdite + "&#1;"},
        {"reference a U+001F en hexadecimal", EchoTexte("&#x1F;"), refInterdite + "&#x1F;"},
        {"reference a U+FFFE", EchoTexte("&#xFFFE;"), refInterdite + "&#xFFFE;"},
        {"reference a une moitie de paire", EchoTexte("&#xD800;"), refInterdite + "&#xD800;"},
        {"reference au-dela de U+10FFFF", EchoTexte("&#1114112;"), refInterdite + "&#1114112;"},
        {"reference demesuree", EchoTexte("&#99999999999999999999;"), refInterdite + "&#99999999999999999999;"},
        {"reference nulle dans un attribut", EchoAvec("ATexte", "<ATexte a=\"&#0;\">x</ATexte>"),
         refInterdite + "&#0;"},
        {"caractere 0x01", EchoTexte("A\x01" "B"), interdit + "0001"},
        {"caractere 0x1F", EchoTexte("A\x1F" "B"), interdit + "001F"},
        {"caractere NUL", EchoTexte(std::string("A\0B", 3)), ""}, // the end of the text for the parser
        {"caractere 0x01 dans un attribut", EchoAvec("ATexte", "<ATexte a=\"\x01\">x</ATexte>"), interdit + "0001"},
        {"caractere 0x01 dans un commentaire", EchoTexte("<!-- \x01 -->x"), interdit + "0001"},
        {"caractere U+FFFF ecrit", EchoTexte("\xEF\xBF\xBF"), interdit + "FFFF"},
        {"entite non definie", EchoTexte("caf&eacute;"), "entit\xE9 non d\xE9" "finie : &eacute;"},
        {"autre entite non definie", EchoTexte("&foo;"), "entit\xE9 non d\xE9" "finie : &foo;"},
        {"& isole", EchoTexte("A & B"), "caract\xE8re & hors d'une r\xE9" "f\xE9rence (\xE0 \xE9" "crire &amp;)"},
        {"entite sans point-virgule", EchoTexte("&amp B"), "r\xE9" "f\xE9rence mal form\xE9" "e : &amp"},
        {"reference en X majuscule", EchoTexte("&#X41;"),
         "r\xE9" "f\xE9rence de caract\xE8re mal form\xE9" "e : &#X41;"},
        {"reference sans chiffres", EchoTexte("&#;"), "r\xE9" "f\xE9rence de caract\xE8re mal form\xE9" "e : &#;"},
        {"attribut en double", EchoAvec("ATexte", "<ATexte a=\"1\" a=\"2\">x</ATexte>"), enDouble + "a"},
        {"attribut en double parmi plus de huit", EchoAvec("ATexte", "<ATexte a=\"1\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" "
                                                                     "g=\"\" h=\"\" i=\"\" b=\"2\">x</ATexte>"),
         enDouble + "b"},
        {"attribut en double par son espace de noms",
         EchoAvec("ATexte", "<ATexte xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:a=\"1\" q:a=\"2\">x</ATexte>"),
         enDouble + "a deux fois dans l'espace de noms urn:p"},
        {"< dans la valeur d'un attribut", EchoAvec("ATexte", "<ATexte a=\"<\">x</ATexte>"),
         "caract\xE8re < dans la valeur de l'attribut a"},
        {"]]> dans un texte", EchoTexte("a]]>b"), "]]> hors d'une section CDATA"},
        {"prefixe d'element non declare", EchoAvec("ATexte", "<q:ATexte>x</q:ATexte>"),
         nonDeclare + "q (\xE9l\xE9ment q:ATexte)"},
        {"prefixe d'attribut non declare", EchoAvec("ATexte", "<ATexte q:a=\"1\">x</ATexte>"),
         nonDeclare + "q (attribut q:a)"},
        {"prefixe declare sur un voisin", EchoAvec("ATexte", "<p:A xmlns:p=\"urn:p\"/><p:B/><ATexte>x</ATexte>"),
         nonDeclare + "p (\xE9l\xE9ment p:B)"},
        {"prefixe declare sur un voisin, plus de huit declarations",
         avecDeclarations("<p:A xmlns:p=\"urn:p\"/><p:B/><ATexte>x</ATexte>"), nonDeclare + "p (\xE9l\xE9ment p:B)"},
        {"prefixe non declare, plus de huit declarations", avecDeclarations("<ATexte q:a=\"1\">x</ATexte>"),
         nonDeclare + "q (attribut q:a)"},
        {"nom a deux prefixes", EchoAvec("ATexte", "<ATexte m:a:b=\"1\">x</ATexte>"),
         "nom qualifi\xE9 mal form\xE9 : m:a:b"},
        {"element apres l'enveloppe", EchoTexte("x") + "<E:Envelope/>",
         "\xE9l\xE9ment apr\xE8s la fin de l'\xE9l\xE9ment racine"},
        {"texte apres l'enveloppe", EchoTexte("x") + "\nfin", "texte apr\xE8s la fin de l'\xE9l\xE9ment racine"},
        {"texte avant l'enveloppe", "debut" + EchoTexte("x"), "texte avant l'\xE9l\xE9ment racine"},
        {"-- dans un commentaire", EchoTexte("x<!-- a -- b -->"), "-- dans un commentaire"},
        // Bytes the declared encoding does not have, wherever they stand.
        {"US-ASCII, lettre accentuee en Latin-1", Declare("us-ascii", EchoTexte("Mati\xE9re A1")),
         "octet 0xE9" + horsAscii + "dans l'\xE9l\xE9ment ATexte"},
        {"US-ASCII, lettre accentuee en UTF-8", Declare("US-ASCII", EchoTexte("Mati\xC3\xA9re A1")),
         "octet 0xC3" + horsAscii + "dans l'\xE9l\xE9ment ATexte"},
        {"ASCII, octet dans un commentaire", Declare("ascii", EchoTexte("x<!-- \xE9 -->")),
         "octet 0xE9" + horsAscii + "dans l'\xE9l\xE9ment ATexte"},
        {"US-ASCII, octet dans un nom", Declare("us-ascii", EchoAvec("ATexte", "<ATexte a\xE9=\"1\">x</ATexte>")),
         "octet 0xE9" + horsAscii + "dans la balise de l'\xE9l\xE9ment ATexte"},
        {"UTF-8 invalide dans un commentaire", EchoTexte("x<!-- \xC3 -->"), invalide + "C3) dans l'\xE9l\xE9ment ATexte"},
        {"UTF-8 invalide dans un element ignore", EchoAvec("ATexte", "<Ignore>\xFF</Ignore><ATexte>x</ATexte>"),
         invalide + "FF) dans l'\xE9l\xE9ment Ignore"},
        {"UTF-8 invalide dans un attribut", EchoAvec("ATexte", "<ATexte a=\"\xC3(\">x</ATexte>"),
         invalide + "C3) dans la balise de l'\xE9l\xE9ment ATexte"},
        {"UTF-8 invalide dans un nom", EchoAvec("ATexte", "<ATexte>x</ATexte><I\xE9/>"),
         invalide + "E9) dans l'\xE9l\xE9ment m:Echo"},
        {"UTF-8 invalide apres l'enveloppe", EchoTexte("x") + "<!-- \x80 -->",
         invalide + "80) hors de l'\xE9l\xE9ment racine"},
        {"UTF-8 en forme longue", EchoTexte("x<!-- \xC0\xAF -->"), invalide + "C0) dans l'\xE9l\xE9ment ATexte"},
        {"UTF-8 d'une moitie de paire", EchoTexte("x<!-- \xED\xA0\x80 -->"),
         invalide + "ED) dans l'\xE9l\xE9ment ATexte"},
        {"UTF-8 au-dela de U+10FFFF", EchoTexte("x<!-- \xF4\x90\x80\x80 -->"),
         invalide + "F4) dans l'\xE9l\xE9ment ATexte"},
        {"UTF-8 coupe avant une balise", EchoAvec("ATexte", "<Ignore>\xE2\x82</Ignore><ATexte>x</ATexte>"),
         invalide + "E2) dans l'\xE9l\xE9ment Ignore"},
        {"U+FFFE ecrit dans un nom", EchoAvec("ATexte", "<ATexte>x</ATexte><I\xEF\xBF\xBE/>"), interdit + "FFFE"},
        // Namespace declarations that bind what cannot be bound.
        {"prefixe declare vide", EchoAvec("ATexte", "<ATexte xmlns:p=\"\">x</ATexte>"),
         "espace de noms vide pour le pr\xE9" "fixe p (xmlns:p=\"\")"},
        {"prefixe xml lie a un autre espace de noms", EchoAvec("ATexte", "<ATexte xmlns:xml=\"urn:x\">x</ATexte>"),
         "le pr\xE9" "fixe xml li\xE9 \xE0 un autre espace de noms que http://www.w3.org/XML/1998/namespace"},
        {"autre prefixe lie a l'espace de noms de xml",
         EchoAvec("ATexte", "<ATexte xmlns:p=\"http://www.w3.org/XML/1998/namespace\">x</ATexte>"),
         "l'espace de noms http://www.w3.org/XML/1998/namespace li\xE9 \xE0 un autre pr\xE9" "fixe que xml "
         "(xmlns:p)"},
        {"prefixe xmlns declare", EchoAvec("ATexte", "<ATexte xmlns:xmlns=\"urn:x\">x</ATexte>"),
         "le pr\xE9" "fixe xmlns ne peut pas \xEAtre d\xE9" "clar\xE9"},
        {"espace de noms de xmlns par defaut",
         EchoAvec("ATexte", "<ATexte xmlns=\"http://www.w3.org/2000/xmlns/\">x</ATexte>"),
         "l'espace de noms http://www.w3.org/2000/xmlns/ li\xE9 \xE0 un pr\xE9" "fixe (xmlns)"},
        // The XML declaration elsewhere than at the very start.
        {"declaration apres des blancs", " \r\n" + Declare("ISO-8859-1", EchoTexte("x")), ailleurs},
        {"declaration deux fois", Declare("UTF-8", Declare("ISO-8859-1", EchoTexte("x"))), ailleurs},
        {"declaration apres un commentaire", "<!-- c -->" + Declare("UTF-8", EchoTexte("x")), ailleurs},
        {"instruction nommee xml", EchoTexte("x<?xml a?>"), ailleurs},
        {"instruction nommee XmL", EchoTexte("x") + "<?XmL a?>",
         "nom d'instruction de traitement r\xE9serv\xE9 : XmL"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The cause must read the same for the small body and for the enlarged one, so the wording
        // cannot depend on the road that met the fault.
        for (const std::string& corps : {c.Corps, Agrandi(c.Corps)}) {
            SCOPED_TRACE(corps.size() < TailleLectureSoapEnFlux ? "document" : "texte");
            const LectureSoap lue = LireRequeteSoapOuFaute(e.Table, "", std::string(corps));
            EXPECT_TRUE(lue.EnFaute);
            EXPECT_EQ(lue.Code, CodeFauteSoap::Client);
            // With no cause given, the message is compared with itself, and the test of its
            // beginning on the next line is the one that counts.
            const std::string attendu = c.Cause.empty() ? lue.MessageFaute : "XML mal form\xE9 : " + c.Cause;
            EXPECT_TRUE(lue.MessageFaute.starts_with("XML mal form\xE9 ")) << lue.MessageFaute;
            EXPECT_EQ(lue.MessageFaute, attendu);
            // Asked directly, and for both sizes: the text's road must hand such a body over and
            // not return arguments from it.
            EXPECT_FALSE(LireRequeteSoapEnFlux(e.Table, "", corps));
            // Emptied before the call, so that an empty list afterwards proves that the handler
            // was not reached.
            e.Recus->clear();
            const std::string reponse = InvoquerSoap(e.Table, FormeMessagesSoap::Encodee, "", corps);
            // The cause is escaped here as in the answer, because several causes quote markup,
            // such as &#0; or a < character.
            EXPECT_NE(reponse.find("<faultcode>SOAP-ENV:Client</faultcode><faultstring>" +
                                   TexteXmlLatin1(attendu) + "</faultstring>"),
                      std::string::npos)
                << reponse;
            EXPECT_TRUE(e.Recus->empty()) << "the operation was called";
        }
    }
    // Well-formed, the large body is the text's road's.
    EXPECT_TRUE(LireRequeteSoapEnFlux(e.Table, "", Agrandi(EchoTexte("AB"))));
}

// Well-formed bodies that look like those above are read as they always
// were, on both roads.
TEST(SoapBienForme, WellFormedLookAlikesAreReadAsBeforeOnBothRoads)
{
    essai::TableEssai e = essai::CreerTableEssai();
    std::string declarations;
    for (int i = 0; i < 10; ++i)
        declarations += " xmlns:n" + std::to_string(i) + "=\"urn:n\"";
    // n9 is bound to urn:autre on the element itself, though the envelope binds it to urn:n like
    // n0. The attributes n9:a and n0:a are therefore distinct; if the inner declaration were
    // ignored, they would be one name written twice and the body would be refused. The prefix p,
    // declared on two siblings with different namespaces, checks that a binding ends with its
    // element.
    std::string avecDeclarations = EchoAvec("ATexte", "<n0:ATexte xmlns:n9=\"urn:autre\" n9:a=\"1\" n0:a=\"2\">x"
                                                      "</n0:ATexte><p:A xmlns:p=\"urn:p\"/><p:B xmlns:p=\"urn:q\"/>");
    avecDeclarations.insert(avecDeclarations.find(">"), declarations);
    // Neighbours of the refused bodies that XML allows. Line ends show the rule for text: in
    // "c\rd\r\ne" the lone CR and the CR LF pair each become one LF. An instruction name that
    // merely begins with xml is accepted, and so is ]] without the > that would follow.
    struct Cas {
        const char* Nom;
        std::string Corps;
        std::string Texte; // ATexte as read
    } cas[] = {
        {"entites predefinies", EchoTexte("&amp;&lt;&gt;&quot;&apos;"), "&<>\"'"},
        {"references", EchoTexte("&#233;&#xE9;&#x20AC;&#65;&#9;"), "\xE9\xE9\x80" "A\t"},
        {"TAB, LF et CR ecrits", EchoTexte("a\tb\nc\rd\r\ne"), "a\tb\nc\nd\ne"},
        {"]] sans >", EchoTexte("a]]b]"), "a]]b]"},
        {"> seul", EchoTexte("a>b"), "a>b"},
        {"section CDATA tenant ]]", EchoTexte("<![CDATA[a]]b<&]]>"), "a]]b<&"},
        {"commentaire et instruction apres l'enveloppe", EchoTexte("x") + "<!-- fin --><?fin a?>", "x"},
        {"blancs apres l'enveloppe", EchoTexte("x") + " \r\n\t", "x"},
        {"commentaire avant l'enveloppe", "<?xml version=\"1.0\"?>\n<!-- debut -->" + EchoTexte("x"), "x"},
        {"BOM UTF-8", "\xEF\xBB\xBF" + EchoTexte("x"), "x"},
        {"prefixe declare sur l'element meme", EchoAvec("ATexte", "<q:ATexte xmlns:q=\"urn:q\">x</q:ATexte>"), "x"},
        {"prefixe xml", EchoAvec("ATexte", "<ATexte xml:lang=\"fr\">x</ATexte>"), "x"},
        {"meme nom local dans deux espaces de noms",
         EchoAvec("ATexte", "<ATexte xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" p:a=\"1\" q:a=\"2\" a=\"3\">x</ATexte>"), "x"},
        {"guillemets de l'autre sorte et > dans une valeur", EchoAvec("ATexte", "<ATexte a='\"' b=\"'>\">x</ATexte>"),
         "x"},
        {"plus de huit declarations, redeclarations", avecDeclarations, "x"},
        {"espace de noms par defaut annule", EchoAvec("ATexte", "<ATexte xmlns=\"\">x</ATexte>"), "x"},
        {"prefixe xml declare a son espace de noms",
         EchoAvec("ATexte", "<ATexte xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xml:lang=\"fr\">x</ATexte>"),
         "x"},
        {"instructions dont le nom commence par xml", EchoTexte("x") + "<?xml-stylesheet a?><?xmlfoo?>", "x"},
        {"BOM UTF-8 et declaration", "\xEF\xBB\xBF" + Declare("UTF-8", EchoTexte("x")), "x"},
        {"UTF-8 dans un nom, un attribut, un commentaire",
         EchoAvec("ATexte", "<Ignor\xC3\xA9 \xC3\xA9=\"\xF0\x9F\x98\x80\"><!-- \xE2\x82\xAC --></Ignor\xC3\xA9>"
                            "<ATexte>x</ATexte>"),
         "x"},
        {"US-ASCII et references", Declare("us-ascii", EchoTexte("Matiere &#233;")), "Matiere \xE9"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        for (const std::string& corps : {c.Corps, Agrandi(c.Corps)}) {
            SCOPED_TRACE(corps.size() < TailleLectureSoapEnFlux ? "document" : "texte");
            const LectureSoap lue = LireRequeteSoapOuFaute(e.Table, "", std::string(corps));
            // Fatal, since a faulty reading need not hold the argument that the next line reads.
            ASSERT_FALSE(lue.EnFaute) << lue.MessageFaute;
            EXPECT_EQ(lue.Requete.Arguments.at(0), ValeurSoap(c.Texte));
        }
    }
    // A character outside Windows-1252 is refused as it always was, by
    // the conversion and not as XML, written or referenced.
    for (const std::string& texte : {std::string("&#x1F600;"), std::string("\xF0\x9F\x98\x80")})
        for (const std::string& corps : {EchoTexte(texte), Agrandi(EchoTexte(texte))}) {
            // U+1F600 is a legal XML character, so the fault does not begin like those for
            // malformed XML. It names the code point in the same form whether the character was
            // written or referenced, and the parameter where it stood.
            const LectureSoap lue = LireRequeteSoapOuFaute(e.Table, "", std::string(corps));
            EXPECT_TRUE(lue.EnFaute);
            EXPECT_EQ(lue.Code, CodeFauteSoap::Client);
            EXPECT_EQ(lue.MessageFaute, "Caract\xE8re U+1F600 impossible \xE0 repr\xE9senter dans ATexte");
        }
}

// The parser's own faults (it stops before the check) say why in the
// words of the others, with the byte it stopped at, on both roads.
TEST(SoapBienForme, TheParsersOwnFaultsSayWhyInOneLanguage)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // Faults that stop the parser itself, before the check that words the causes of the test
    // above.
    const struct {
        const char* Nom;
        std::string Corps;
        std::string Cause;
    } cas[] = {
        {"balise de fin differente", EchoAvec("ATexte", "<ATexte>x</ATexteZ>"),
         "balise de fin diff\xE9rente de la balise de d\xE9" "but"},
        {"balise de fin mal formee", EchoAvec("ATexte", "<ATexte>x</ATexte"), "balise de fin mal form\xE9" "e"},
        {"commentaire mal forme", EchoTexte("x<!- c -->"), "commentaire mal form\xE9"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        for (const std::string& corps : {c.Corps, Agrandi(c.Corps)}) {
            const LectureSoap lue = LireRequeteSoapOuFaute(e.Table, "", std::string(corps));
            EXPECT_TRUE(lue.EnFaute);
            EXPECT_EQ(lue.Code, CodeFauteSoap::Client);
            // The place differs between the small and the enlarged body, so the message is
            // compared up to the number, and what follows is checked to be digits alone.
            const std::string debut = "XML mal form\xE9 (" + c.Cause + ") \xE0 l'octet ";
            EXPECT_TRUE(lue.MessageFaute.starts_with(debut)) << lue.MessageFaute;
            // std::min keeps substr within the message when it is shorter than the expected
            // beginning. substr would otherwise throw and hide the failure already reported.
            const std::string octet = lue.MessageFaute.substr(std::min(debut.size(), lue.MessageFaute.size()));
            EXPECT_FALSE(octet.empty());
            EXPECT_EQ(octet.find_first_not_of("0123456789"), std::string::npos) << lue.MessageFaute;
        }
    }
}

// A UTF-8 text of ASCII and characters below U+10000 in UTF-16 (or
// UTF-32), with its byte order mark.
std::string EnUnicode(const std::string& utf8, size_t taille, bool grosBoutiste)
{
    // The byte order mark is the first code point, so the loop that writes the others also gives
    // it the right byte order. taille is the number of bytes per character, 2 or 4.
    std::vector<uint32_t> points{0xFEFF};
    // Decodes sequences of one to three bytes without checking them: the input must be valid UTF-8
    // and stay below U+10000, as a four-byte sequence would be misread.
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            points.push_back(b);
            i += 1;
        } else if ((b & 0xE0) == 0xC0) {
            // The lead byte gives five bits and the next one six: C3 A9 is 3 times 64 plus 0x29,
            // that is U+00E9.
            points.push_back(((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu));
            i += 2;
        } else {
            // Four bits, then six and six: E2 82 AC gives 0x2000, 0x80 and 0x2C, that is U+20AC,
            // the euro sign.
            points.push_back(((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                             (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu));
            i += 3;
        }
    }
    std::string r;
    for (uint32_t p : points)
        for (size_t k = 0; k < taille; ++k) {
            // Chooses which byte goes out first. For the mark FEFF on two bytes, big-endian shifts
            // by 8 and then 0 and gives FE FF; little-endian shifts by 0 and then 8 and gives FF
            // FE.
            const size_t decalage = 8 * (grosBoutiste ? taille - 1 - k : k);
            r += static_cast<char>((p >> decalage) & 0xFF);
        }
    return r;
}

// The check applies whatever the body's encoding: Latin-1 and
// Windows-1252 named by the declaration, UTF-16 and UTF-32 told by their
// byte order mark, whose malformed sequences are faults of their own.
TEST(SoapBienForme, EveryEncodingIsCheckedAndReadAsBefore)
{
    essai::TableEssai e = essai::CreerTableEssai();
    const auto declare = [](const std::string& encodage, const std::string& corps) {
        return "<?xml version=\"1.0\" encoding=\"" + encodage + "\"?>" + corps;
    };
    const std::string nulle = "XML mal form\xE9 : r\xE9" "f\xE9rence \xE0 un caract\xE8re interdit : &#0;";
    // A thousand euro signs, 3000 bytes in UTF-8 but 2000 in UTF-16. A conversion to UTF-8 over
    // the same buffer thus needs more room than it has read.
    std::string euros;
    for (int i = 0; i < 1000; ++i)
        euros += "\xE2\x82\xAC";
    struct Cas {
        const char* Nom;
        // Some rows alter the converted bytes. In UTF-16, position 4 comes after the mark and the
        // first character, and the bytes 00 D8 put there are half of a surrogate pair. In UTF-32
        // it comes just after the mark, and the four bytes make U+110000. The lengths are passed
        // because the inserted bytes contain zeros. substr(2) and substr(4) remove the mark from
        // UTF-16 and from UTF-32.
        std::string Corps;
        std::optional<std::string> Texte; // ATexte as read, or
        std::string Faute;                // the fault
        // Empty when the sender named none. The charset decides just when the body has neither a
        // mark nor a declaration: the bytes C3 A9 are two characters under iso-8859-1, though they
        // would also be a valid UTF-8 é. Names that write ASCII as ASCII are accepted for a body
        // of ASCII bytes, even when the service does not otherwise read that encoding.
        std::string Jeu = {};             // the Content-Type's charset
    } cas[] = {
        {"latin-1", declare("ISO-8859-1", EchoTexte("\xE9t\xE9 &#8364;")), "\xE9t\xE9 \x80", ""},
        {"latin-1, reference nulle", declare("ISO-8859-1", EchoTexte("A&#0;B")), std::nullopt, nulle},
        {"latin-1, caractere 0x01", declare("ISO-8859-1", EchoTexte("A\x01")), std::nullopt,
         "XML mal form\xE9 : caract\xE8re interdit U+0001"},
        {"windows-1252", declare("windows-1252", EchoTexte("\x80 \xE9t\xE9")), "\x80 \xE9t\xE9", ""},
        {"windows-1252, entite non definie", declare("windows-1252", EchoTexte("&eacute;")), std::nullopt,
         "XML mal form\xE9 : entit\xE9 non d\xE9" "finie : &eacute;"},
        {"UTF-16LE", EnUnicode(EchoTexte("\xE2\x82\xAC \xC3\xA9t\xC3\xA9"), 2, false), "\x80 \xE9t\xE9", ""},
        {"UTF-16BE", EnUnicode(EchoTexte("\xE2\x82\xAC \xC3\xA9t\xC3\xA9"), 2, true), "\x80 \xE9t\xE9", ""},
        {"UTF-32LE", EnUnicode(EchoTexte("\xE2\x82\xAC \xC3\xA9t\xC3\xA9"), 4, false), "\x80 \xE9t\xE9", ""},
        {"UTF-16LE, reference nulle", EnUnicode(EchoTexte("A&#0;B"), 2, false), std::nullopt, nulle},
        {"UTF-16BE, caractere 0x01", EnUnicode(EchoTexte("A\x01"), 2, true), std::nullopt,
         "XML mal form\xE9 : caract\xE8re interdit U+0001"},
        {"UTF-16LE, moitie de paire seule", EnUnicode(EchoTexte("A"), 2, false).insert(4, "\x00\xD8", 2), std::nullopt,
         "Texte UTF-16 mal form\xE9"},
        {"UTF-16LE, longueur impaire", EnUnicode(EchoTexte("A"), 2, false) + "x", std::nullopt,
         "Texte UTF-16 mal form\xE9"},
        {"UTF-32LE, au-dela de U+10FFFF", EnUnicode(EchoTexte("A"), 4, false).insert(4, "\x00\x00\x11\x00", 4),
         std::nullopt, "Texte UTF-32 mal form\xE9"},
        // Written in UTF-8 over the body until it would overtake what is
        // left to read (a run of euro signs: three bytes for two), then
        // apart; a large body in place.
        {"UTF-16LE, des euros en tete", EnUnicode(EchoTexte(euros) + "<!--" + euros + "-->", 2, false),
         std::string(1000, '\x80'), ""},
        {"UTF-16BE, grand corps", EnUnicode(Agrandi(EchoTexte("\xE2\x82\xAC \xC3\xA9t\xC3\xA9")), 2, true),
         "\x80 \xE9t\xE9", ""},
        {"UTF-32LE, grand corps", EnUnicode(Agrandi(EchoTexte(euros)), 4, false), std::string(1000, '\x80'), ""},
        {"UTF-32BE", EnUnicode(EchoTexte("\xE2\x82\xAC \xC3\xA9t\xC3\xA9"), 4, true), "\x80 \xE9t\xE9", ""},
        {"UTF-32BE, declare", EnUnicode(declare("UTF-32", EchoTexte("\xC3\xA9t\xC3\xA9")), 4, true), "\xE9t\xE9", ""},
        {"UTF-32BE, grand corps", EnUnicode(Agrandi(EchoTexte(euros)), 4, true), std::string(1000, '\x80'), ""},
        {"UTF-32BE, au-dela de U+10FFFF", EnUnicode(EchoTexte("A"), 4, true).insert(4, "\x00\x11\x00\x00", 4),
         std::nullopt, "Texte UTF-32 mal form\xE9"},
        // Without their byte order mark, told by how the first character,
        // "<", is written, as the parser tells them.
        {"UTF-16LE sans marque", EnUnicode(EchoTexte("\xC3\xA9t\xC3\xA9"), 2, false).substr(2), "\xE9t\xE9", ""},
        {"UTF-16BE sans marque", EnUnicode(declare("UTF-16BE", EchoTexte("\xC3\xA9t\xC3\xA9")), 2, true).substr(2),
         "\xE9t\xE9", ""},
        {"UTF-32LE sans marque", EnUnicode(EchoTexte("\xC3\xA9t\xC3\xA9"), 4, false).substr(4), "\xE9t\xE9", ""},
        {"UTF-32BE sans marque", EnUnicode(EchoTexte("\xC3\xA9t\xC3\xA9"), 4, true).substr(4), "\xE9t\xE9", ""},
        {"UTF-16BE sans marque, grand corps", EnUnicode(Agrandi(EchoTexte(euros)), 2, true).substr(2),
         std::string(1000, '\x80'), ""},
        // UTF-8 told by its mark, with or without a declaration.
        {"UTF-8 marque", "\xEF\xBB\xBF" + EchoTexte("\xC3\xA9t\xC3\xA9"), "\xE9t\xE9", ""},
        {"UTF-8 marque, declare", "\xEF\xBB\xBF" + declare("UTF-8", EchoTexte("\xC3\xA9t\xC3\xA9")), "\xE9t\xE9",
         ""},
        {"UTF-8 marque, grand corps", "\xEF\xBB\xBF" + Agrandi(EchoTexte(euros)), std::string(1000, '\x80'), ""},
        // The mark tells the encoding, whatever the declaration names (as
        // before, and as the parser's own detection).
        {"UTF-8 marque, declare latin-1", "\xEF\xBB\xBF" + declare("ISO-8859-1", EchoTexte("\xC3\xA9t\xC3\xA9")),
         "\xE9t\xE9", ""},
        {"UTF-32BE, declare UTF-8", EnUnicode(declare("UTF-8", EchoTexte("\xC3\xA9t\xC3\xA9")), 4, true),
         "\xE9t\xE9", ""},
        // A body that declares no encoding is in the charset its sender
        // named; a mark or a declaration tells it before the charset.
        {"latin-1 par le charset", EchoTexte("\xE9t\xE9"), "\xE9t\xE9", "", "iso-8859-1"},
        {"latin-1 par le charset, des octets qui feraient de l'UTF-8", EchoTexte("\xC3\xA9"), "\xC3\xA9", "",
         "iso-8859-1"},
        {"latin-1 par le charset, grand corps", Agrandi(EchoTexte("\xE9t\xE9")), "\xE9t\xE9", "", "iso-8859-1"},
        {"windows-1252 par le charset", EchoTexte("\x80 \xE9"), "\x80 \xE9", "", "windows-1252"},
        {"UTF-8 par le charset", EchoTexte("\xC3\xA9t\xC3\xA9"), "\xE9t\xE9", "", "utf-8"},
        {"la declaration avant le charset", declare("ISO-8859-1", EchoTexte("\xE9")), "\xE9", "", "utf-8"},
        {"la marque avant le charset", EnUnicode(EchoTexte("\xC3\xA9"), 2, false), "\xE9", "", "iso-8859-1"},
        {"UTF-16 sans marque, par le charset", EnUnicode(EchoTexte("\xC3\xA9"), 2, true).substr(2), "\xE9", "",
         "utf-16be"},
        // The names of the encodings read, as their senders spell them.
        {"latin-1 par un alias du charset", EchoTexte("\xE9t\xE9"), "\xE9t\xE9", "", "latin-1"},
        {"latin-1 par un autre alias", EchoTexte("\xE9t\xE9"), "\xE9t\xE9", "", "iso8859-1"},
        {"latin-1 par cp819", EchoTexte("\xE9t\xE9"), "\xE9t\xE9", "", "cp819"},
        {"latin-1 par iso_8859-1:1987", EchoTexte("\xE9t\xE9"), "\xE9t\xE9", "", "iso_8859-1:1987"},
        {"US-ASCII par ansi_x3.4-1968", EchoTexte("x"), "x", "", "ansi_x3.4-1968"},
        {"windows-1252 par cp1252", EchoTexte("\x80 \xE9"), "\x80 \xE9", "", "cp1252"},
        {"UTF-8 par utf8", EchoTexte("\xC3\xA9"), "\xE9", "", "utf8"},
        {"latin-1 declare par un alias", declare("Latin-1", EchoTexte("\xE9")), "\xE9", "", ""},
        // A body of ASCII bytes alone reads the same in every encoding
        // that writes ASCII as ASCII; any other byte would be a guess.
        {"charset ecrivant l'ASCII, corps ASCII", EchoTexte("x"), "x", "", "koi8-r"},
        {"encodage declare ecrivant l'ASCII, corps ASCII", declare("ISO-8859-2", EchoTexte("x")), "x", ""},
        {"charset ecrivant l'ASCII, corps ASCII, grand corps", Agrandi(EchoTexte("x")), "x", "", "koi8-r"},
        {"charset ecrivant l'ASCII, octet au-dela", EchoTexte("\xE9"), std::nullopt,
         "Encodage non pris en charge : koi8-r", "koi8-r"},
        {"charset EBCDIC, corps ASCII", EchoTexte("x"), std::nullopt, "Encodage non pris en charge : ibm037",
         "ibm037"},
        {"charset UTF-7, corps ASCII", EchoTexte("x"), std::nullopt, "Encodage non pris en charge : utf-7", "utf-7"},
        {"charset inconnu, corps ASCII", EchoTexte("x"), std::nullopt, "Encodage non pris en charge : x-inconnu",
         "x-inconnu"},
        {"charset avec des options de conversion", EchoTexte("x"), std::nullopt,
         "Encodage non pris en charge : utf-8//translit", "utf-8//translit"},
        {"charset UTF-16, corps sur un octet", EchoTexte("x"), std::nullopt,
         "Corps illisible dans l'encodage annonc\xE9 : utf-16", "utf-16"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const LectureSoap lue = LireRequeteSoapOuFaute(e.Table, "", std::string(c.Corps), c.Jeu);
        // A row with a text must be read without fault and is compared with the argument; a row
        // without one must give exactly its fault text.
        if (c.Texte) {
            ASSERT_FALSE(lue.EnFaute) << lue.MessageFaute;
            EXPECT_EQ(lue.Requete.Arguments.at(0), ValeurSoap(*c.Texte));
        } else {
            EXPECT_TRUE(lue.EnFaute);
            EXPECT_EQ(lue.Code, CodeFauteSoap::Client);
            EXPECT_EQ(lue.MessageFaute, c.Faute);
        }
    }
}

// The charset of a Content-Type: its parameter wherever it stands, the
// name in any case, the value quoted or not, in lower case.
TEST(SoapBienForme, TheCharsetIsTakenFromTheContentType)
{
    // A Content-Type without a charset and one whose charset has no value both give an empty
    // string, which the reading takes as no charset named. The blanks around the equals sign and
    // after the value are dropped, and quotes are removed.
    const std::pair<const char*, const char*> cas[] = {
        {"text/xml; charset=ISO-8859-1", "iso-8859-1"},
        {"text/xml;charset=\"utf-8\"", "utf-8"},
        {"application/soap+xml; action=\"urn:a\"; Charset = Windows-1252 ", "windows-1252"},
        {"text/xml", ""},
        {"text/xml; charset=", ""},
        {"", ""},
    };
    for (const auto& [type, jeu] : cas)
        EXPECT_EQ(JeuCaracteresContenu(type), jeu) << type;
}

// Every prefix used in element and attribute names, and in the QName
// values of xsi:type and SOAP-ENC:arrayType, is declared in scope.
void VerifierPrefixesDeclares(const std::string& xml)
{
    // The document is parsed without a namespace check, as pugixml treats a prefix as part of the
    // name. The scope of the prefixes is therefore followed by hand here.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size())) << xml;
    // A std::function, because the lambda has to call itself by name. The set of prefixes is
    // passed by value: what an element declares reaches its descendants through the copies but not
    // its siblings.
    std::function<void(pugi::xml_node, std::set<std::string>)> visiter = [&](pugi::xml_node n,
                                                                             std::set<std::string> portee) {
        // Declarations are collected before names are checked, since an element may use a prefix
        // that it declares itself, whatever the order of its attributes.
        for (pugi::xml_attribute a : n.attributes()) {
            std::string nom = a.name();
            if (nom.rfind("xmlns:", 0) == 0)
                portee.insert(nom.substr(6));
        }
        auto verifier = [&](std::string_view qname) {
            auto p = qname.find(':');
            // A name without a colon needs no declaration and passes.
            if (p != std::string_view::npos) {
                EXPECT_TRUE(portee.count(std::string(qname.substr(0, p))))
                    << "prefixe non declare dans " << qname << "\n" << xml;
            }
        };
        verifier(n.name());
        for (pugi::xml_attribute a : n.attributes()) {
            std::string nom = a.name();
            // Declarations are not checked as names: xmlns itself is declared nowhere.
            if (nom.rfind("xmlns", 0) == 0)
                continue;
            verifier(nom);
            // The values of these attributes are qualified names too, which an XML parser does not
            // check. In NS2:TQzSvcWCleMatiereType[2] the part before the colon is looked up, so
            // the size in brackets does no harm.
            if (nom.find(":type") != std::string::npos || nom.find(":arrayType") != std::string::npos)
                verifier(a.value());
        }
        for (pugi::xml_node c : n.children())
            if (c.type() == pugi::node_element)
                visiter(c, portee);
    };
    // Starts with no prefix known, so what the envelope uses has to be declared on the envelope.
    visiter(doc.document_element(), {});
}

TEST(SoapEcriture, EncodedAnswerOfVersion)
{
    essai::TableEssai e = essai::CreerTableEssai();
    const OperationSoap* op = e.Table.Chercher("Version");
    std::string r = EcrireReponseSoap(e.Table, *op, std::string("Service web QUARZEL 2008 - 0.7.2"),
                                      FormeMessagesSoap::Encodee);
    // The whole answer is compared byte by byte, which fixes details that a client may depend on:
    // the declared encoding, the order of the namespace declarations, and encodingStyle on the
    // response element and not on the envelope.
    EXPECT_EQ(r, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"
                 "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                 "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:NS2=\"" +
                     kSvc +
                     "\"><SOAP-ENV:Body><NS1:VersionResponse xmlns:NS1=\"urn:QzSvcWAdmin-PortAdmin\" "
                     "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                     "<return xsi:type=\"xsd:string\">Service web QUARZEL 2008 - 0.7.2</return>"
                     "</NS1:VersionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

TEST(SoapEcriture, EveryTypeIsTypedInEncodedFormAndUntypedInLiteralForm)
{
    essai::TableEssai e = essai::CreerTableEssai();
    struct Cas {
        TypeSoap Type;
        const char* Encode;
    };
    // The values come from essai::ValeurExemple, so these fragments must follow it. Plain types
    // are named in the XML Schema namespace and the service's own in NS2. An array has its item
    // type and size on the array element, and the type again on the items.
    const Cas cas[] = {
        {Scalaire(ScalaireSoap::Chaine), "<return xsi:type=\"xsd:string\">&#339;&#8217;&#8364; \xE9t\xE9</return>"},
        {Scalaire(ScalaireSoap::Booleen), "<return xsi:type=\"xsd:boolean\">true</return>"},
        {Scalaire(ScalaireSoap::Cardinal), "<return xsi:type=\"xsd:unsignedInt\">7</return>"},
        {Scalaire(ScalaireSoap::CleMatiere), "<return xsi:type=\"NS2:TQzSvcWCleMatiere\">7</return>"},
        {Scalaire(ScalaireSoap::Semaine), "<return xsi:type=\"NS2:TQzSvcWSemaine\">52</return>"},
        {Scalaire(ScalaireSoap::Duree), "<return xsi:type=\"NS2:TQzSvcWDuree\">1.5</return>"},
        {Scalaire(ScalaireSoap::PlacementSeances),
         "<return xsi:type=\"NS2:TQzSvcWPlacementSeances\">mcPlaceVariable</return>"},
        {Scalaire(ScalaireSoap::Date), "<return xsi:type=\"xsd:date\">2008-01-01</return>"},
        {Scalaire(ScalaireSoap::DateHeure), "<return xsi:type=\"xsd:dateTime\">2008-01-01T12:00:00</return>"},
        {TableauDe(ScalaireSoap::CleMatiereType),
         "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TQzSvcWCleMatiereType[2]\">"
         "<item xsi:type=\"NS2:TQzSvcWCleMatiereType\">5</item>"
         "<item xsi:type=\"NS2:TQzSvcWCleMatiereType\">4294967295</item></return>"},
        {TableauDe(ScalaireSoap::Chaine), "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[2]\">"
                                          "<item xsi:type=\"xsd:string\">&#339;&#8217;&#8364;</item>"
                                          "<item xsi:type=\"xsd:string\">a&lt;b&amp;c</item></return>"},
        {TableauDe(ScalaireSoap::Duree),
         "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TQzSvcWDuree[2]\">"
         "<item xsi:type=\"NS2:TQzSvcWDuree\">1.5</item>"
         "<item xsi:type=\"NS2:TQzSvcWDuree\">-2</item></return>"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(NomXmlType(c.Type));
        // The test table has one operation per type, named after the type's XML name, whose result
        // is of that type.
        const OperationSoap* op = e.Table.Chercher("Rendre" + NomXmlType(c.Type));
        ASSERT_NE(op, nullptr);
        std::string enc = EcrireReponseSoap(e.Table, *op, essai::ValeurExemple(c.Type), FormeMessagesSoap::Encodee);
        // The fragment is searched for, as the envelope around it has its own test; the prefixes
        // are then checked over the whole answer.
        EXPECT_NE(enc.find(c.Encode), std::string::npos) << enc;
        VerifierPrefixesDeclares(enc);
        std::string lit = EcrireReponseSoap(e.Table, *op, essai::ValeurExemple(c.Type), FormeMessagesSoap::Litterale);
        // Literal form carries no typing: one leftover attribute of these three kinds would be
        // enough to fail.
        EXPECT_EQ(lit.find("xsi:type"), std::string::npos) << lit;
        EXPECT_EQ(lit.find("encodingStyle"), std::string::npos) << lit;
        EXPECT_EQ(lit.find("arrayType"), std::string::npos) << lit;
        VerifierPrefixesDeclares(lit);
    }
}

TEST(SoapEcriture, ArraysOfKeysAreWrittenWholeForEveryDigitCountAndLength)
{
    essai::TableEssai e = essai::CreerTableEssai();
    const OperationSoap* op = e.Table.Chercher("Rendre" + NomXmlType(TableauDe(ScalaireSoap::CleMatiereType)));
    ASSERT_NE(op, nullptr);
    // Starts with the two ends of the 32-bit range; the loop adds the values around the powers of
    // ten, where the number of digits changes, such as 9, 10, 11 and 99, 100, 101.
    std::vector<uint32_t> limites = {0u, 4294967295u};
    for (uint32_t p = 1; p <= 1000000000u; p *= 10) {
        limites.push_back(p - 1);
        limites.push_back(p);
        limites.push_back(p + 1);
        // Leaves before p is multiplied once more, as ten times 1000000000 does not fit in 32 bits
        // and would wrap.
        if (p == 1000000000u)
            break;
    }
    std::vector<uint32_t> beaucoup; // several blocks of items, of every digit count
    // Runs through the limits again and again, changing the lowest bits by 0 to 6. Keys of
    // different lengths therefore follow one another, and a given length falls at varying places
    // in a block.
    for (uint32_t i = 0; i < 3000; ++i)
        beaucoup.push_back(limites[i % limites.size()] ^ (i % 7));
    // The empty list is one of the lengths: it gives a size of [0] and an opening and a closing
    // tag with nothing between them.
    for (const std::vector<uint32_t>& cles : {std::vector<uint32_t>{}, limites, beaucoup})
        for (const bool encodee : {true, false}) {
            SCOPED_TRACE(std::to_string(cles.size()) + (encodee ? " encoded" : " literal"));
            const std::string type = "NS2:TQzSvcWCleMatiereType";
            // The expected text is built item by item with std::to_string, independently of the
            // writer under test.
            std::string attendu = encodee ? "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"" + type + "[" +
                                                std::to_string(cles.size()) + "]\">"
                                          : "<return>";
            for (const uint32_t c : cles)
                attendu += (encodee ? "<item xsi:type=\"" + type + "\">" : std::string("<item>")) + std::to_string(c) +
                           "</item>";
            attendu += "</return>";
            const std::string r = EcrireReponseSoap(
                e.Table, *op, cles, encodee ? FormeMessagesSoap::Encodee : FormeMessagesSoap::Litterale);
            const std::size_t debut = r.find("<return");
            ASSERT_NE(debut, std::string::npos) << r;
            // Cuts the answer from the start of the return element to its end, 9 being the length
            // of the closing tag.
            EXPECT_EQ(r.substr(debut, r.find("</return>") + 9 - debut), attendu);
        }
}

TEST(SoapEcriture, SimpleTypesRewriteLeavesNoUndeclaredPrefix)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // Walks the enumeration by number, so its values must run without gaps from 0. The test table
    // must have an operation for each of them, as scalar and as array, because the pointer found
    // is followed at once.
    for (int i = 0; i < NombreTypesScalairesSoap; ++i)
        for (bool tableau : {false, true}) {
            TypeSoap t{static_cast<ScalaireSoap>(i), tableau};
            SCOPED_TRACE(NomXmlType(t));
            const OperationSoap* op = e.Table.Chercher("Rendre" + NomXmlType(t));
            std::string r = SimplifierTypesReponse(
                EcrireReponseSoap(e.Table, *op, essai::ValeurExemple(t), FormeMessagesSoap::Encodee));
            // Neither a type name nor the declaration of NS2 may be left, since a name kept
            // without its declaration would be a prefix that nothing declares.
            EXPECT_EQ(r.find("NS2"), std::string::npos) << r;
            VerifierPrefixesDeclares(r);
        }
}

TEST(SoapEcriture, SimpleTypesRewriteFollowsItsTable)
{
    // The key type whose name extends another one's is replaced whole.
    std::string r = SimplifierTypesReponse(
        "<a xmlns:NS2=\"" + kSvc +
        "\"><b t=\"NS2:TQzSvcWCleMatiereType\"/><c t=\"NS2:TQzSvcWCleMatiere\"/>"
        "<d t=\"NS2:TQzSvcWCleRubrique[3]\"/><e t=\"NS2:TQzSvcWPlacementSeances\"/><f t=\"NS2:TQzSvcWDuree\"/>"
        "<g t=\"NS2:TQzSvcWSemaine\"/><h t=\"NS2:ArrayOfTQzSvcWCleMatiere\"/></a>");
    // TQzSvcWCleMatiere is the beginning of TQzSvcWCleMatiereType: replacing the shorter name
    // first would leave xsd:unsignedIntType in b. The array size after a name is kept, as in
    // xsd:unsignedInt[3], and a name outside the table, like ArrayOfTQzSvcWCleMatiere, is left as
    // it is.
    EXPECT_EQ(r, "<a><b t=\"xsd:unsignedInt\"/><c t=\"xsd:unsignedInt\"/><d t=\"xsd:unsignedInt[3]\"/>"
                 "<e t=\"xsd:NMTOKEN\"/><f t=\"xsd:double\"/><g t=\"xsd:unsignedShort\"/>"
                 "<h t=\"NS2:ArrayOfTQzSvcWCleMatiere\"/></a>");
}

// Takes the text of a fault out of an answer and, when asked, its code. If the answer is not a
// fault, the failure is reported and the result is empty, because pugixml lets a missing node be
// read as an empty one.
std::string TexteFaute(const std::string& xml, std::string* code = nullptr)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_latin1)) << xml;
    // From the envelope to its first child, the body, and to the body's first child, which must be
    // the fault.
    pugi::xml_node f = doc.document_element().first_child().first_child();
    EXPECT_STREQ(f.name(), "SOAP-ENV:Fault") << xml;
    if (code)
        *code = f.child("faultcode").text().get();
    return f.child("faultstring").text().get();
}

TEST(SoapInvocation, ARefusalBecomesAFaultWhoseTextSurvivesEscapingAndLineBreaks)
{
    essai::TableEssai e = essai::CreerTableEssai();
    // The text tries to break the answer: unescaped, it would close the faultstring element early.
    // The carriage return is sent as a reference because a CR written as such would be turned into
    // a line feed on reading.
    std::string corps = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
                        "<Refuser xmlns=\"urn:QzSvcWEssai-PortEssai\"><ATexte>&lt;/faultstring&gt; &amp; "
                        "\xC5\x93&#13;\nfin</ATexte></Refuser></E:Body></E:Envelope>";
    std::string r = InvoquerSoap(e.Table, FormeMessagesSoap::Encodee, "", corps);
    std::string code;
    // pugixml hands the text out in UTF-8.
    EXPECT_EQ(TexteFaute(r, &code), "</faultstring> & \xC5\x93\r\nfin");
    // The handler refused, so the fault is the server's; a request that cannot be read gives a
    // client fault instead.
    EXPECT_EQ(code, "SOAP-ENV:Server");
    // In the raw answer the CR is a reference again, so that the client's parser keeps it, while
    // the LF is written as it is. The œ is a reference too, being absent from Latin-1.
    EXPECT_NE(r.find("&#339;&#13;\n"), std::string::npos) << r;
}

TEST(SoapInvocation, RunTimeFaultsAndResults)
{
    essai::TableEssai e = essai::CreerTableEssai();
    std::string code;
    // A body cut inside its first tag: the reading fails, and the fault still has a text.
    EXPECT_FALSE(TexteFaute(InvoquerSoap(e.Table, FormeMessagesSoap::Encodee, "", "<a"), &code).empty());
    EXPECT_EQ(code, "SOAP-ENV:Client");

    // The action names the same operation as the body here; the other calls of this test leave it
    // empty.
    std::string r = InvoquerSoap(e.Table, FormeMessagesSoap::Encodee, "urn:QzSvcWAdmin-PortAdmin#Version",
                                 "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"><E:Body>"
                                 "<Version xmlns=\"urn:QzSvcWAdmin-PortAdmin\"/></E:Body></E:Envelope>");
    // The end of the text is checked together with the closing tags that follow it, so nothing may
    // stand between them.
    EXPECT_NE(r.find("QUARZEL 2008 - 0.7.2</return></NS1:VersionResponse>"), std::string::npos) << r;

    // "œ’€" through a whole call and back.
    std::string echo = InvoquerSoap(e.Table, FormeMessagesSoap::Encodee, "", Styles()[0].Corps);
    EXPECT_NE(echo.find("<return xsi:type=\"xsd:string\">&#339;&#8217;&#8364; \xE9t\xE9</return>"),
              std::string::npos)
        << echo;
    pugi::xml_document doc;
    // Parsed without naming the encoding: pugixml takes it from the declaration of the answer, as
    // a client would. The value comes out in UTF-8 and is thus compared with the UTF-8 form of the
    // text.
    ASSERT_TRUE(doc.load_buffer(echo.data(), echo.size()));
    EXPECT_EQ(std::string(doc.document_element().first_child().first_child().child("return").text().get()),
              kTexteUtf8);
}

TEST(SoapTable, NamesAreUniqueAndOperationsStayGroupedByPort)
{
    TableOperationsSoap t;
    PortSoap a, b;
    a.Namespace = "urn:a";
    b.Namespace = "urn:b";
    // AjouterPort returns the port's index, which an operation then carries in its Port field.
    size_t pa = t.AjouterPort(a), pb = t.AjouterPort(b);
    OperationSoap o;
    // B1 belongs to the second port but is added first, so the operations of the first port have
    // to be inserted before it. The same variable o serves for several additions, so the table
    // must keep its own copies.
    o.Port = pb;
    o.Nom = "B1";
    t.AjouterOperation(o);
    o.Port = pa;
    o.Nom = "A1";
    t.AjouterOperation(o);
    o.Nom = "A2";
    t.AjouterOperation(o);
    // o still holds the name A2, which is already in the table.
    EXPECT_THROW(t.AjouterOperation(o), EInvalidOperation);
    // Just two ports exist, so index 7 names none.
    o.Port = 7;
    o.Nom = "X";
    EXPECT_THROW(t.AjouterOperation(o), EInvalidOperation);
    // The two refused operations must not have been added. The last check of the test looks at the
    // name index in the same way: X is not found.
    ASSERT_EQ(t.Operations().size(), 3u);
    EXPECT_EQ(t.Operations()[0].Nom, "A1");
    EXPECT_EQ(t.Operations()[1].Nom, "A2");
    EXPECT_EQ(t.Operations()[2].Nom, "B1");
    // The action is the port's namespace, a # and the operation's name.
    EXPECT_EQ(ActionSoap(t, t.Operations()[2]), "urn:b#B1");
    // The name index follows the operations moved by an insertion before them.
    for (const char* nom : {"A1", "A2", "B1"}) {
        const OperationSoap* op = t.Chercher(nom);
        ASSERT_NE(op, nullptr) << nom;
        EXPECT_EQ(op->Nom, nom);
    }
    EXPECT_EQ(t.Chercher("B1")->Port, pb);
    EXPECT_EQ(t.Chercher("X"), nullptr);
}

// Whatever the order of the declarations, the operations end up grouped by
// port in declaration order, and every name finds its own operation.
TEST(SoapTable, AnyDeclarationOrderGivesPortOrderAndAnExactNameIndex)
{
    struct Cas {
        const char* nom;
        std::vector<size_t> ports; // the port of each declaration, in order
    };
    // The orders range from ports already in sequence, where additions go at the end, to ports
    // backwards and interleaved, where later additions push earlier operations along. The row with
    // one port leaves the first and third ports without operations.
    const Cas cas[] = {
        {"port after port", {0, 0, 1, 1, 1, 2}},
        {"ports backwards", {2, 2, 1, 0, 0}},
        {"interleaved", {1, 0, 2, 0, 1, 2, 0, 1}},
        {"one port", {1, 1, 1}},
        {"last port first then the first", {2, 0, 2, 0}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TableOperationsSoap t;
        for (const char* ns : {"urn:a", "urn:b", "urn:c"}) {
            PortSoap p;
            p.Namespace = ns;
            t.AjouterPort(p);
        }
        // One list of names per port, filled in declaration order. Joined, the lists give the
        // order that the table must have.
        std::vector<std::vector<std::string>> attendus(3);
        for (size_t i = 0; i < c.ports.size(); ++i) {
            OperationSoap o;
            o.Port = c.ports[i];
            // The name carries the position of the declaration, which keeps it unique. For the
            // interleaved row, port 0 gets Op1, Op3 and Op6, port 1 gets Op0, Op4 and Op7, and
            // port 2 gets Op2 and Op5.
            o.Nom = "Op" + std::to_string(i);
            attendus[o.Port].push_back(o.Nom);
            t.AjouterOperation(o);
        }
        std::vector<std::string> ordre;
        for (const auto& noms : attendus)
            ordre.insert(ordre.end(), noms.begin(), noms.end());
        // Fatal, as the loop below indexes the table with the positions of ordre.
        ASSERT_EQ(t.Operations().size(), ordre.size());
        for (size_t i = 0; i < ordre.size(); ++i) {
            EXPECT_EQ(t.Operations()[i].Nom, ordre[i]) << i;
            const OperationSoap* op = t.Chercher(ordre[i]);
            ASSERT_NE(op, nullptr) << ordre[i];
            // Compares addresses and not just names: the index has to lead to the entry at its
            // present place, after the moves made by later insertions.
            EXPECT_EQ(op, &t.Operations()[i]) << ordre[i];
        }
        // The view by port must agree with the overall order, and a port without operations must
        // give an empty list.
        for (size_t port = 0; port < 3; ++port) {
            std::vector<std::string> noms;
            for (const OperationSoap* op : t.OperationsDuPort(port))
                noms.push_back(op->Nom);
            EXPECT_EQ(noms, attendus[port]) << port;
        }
    }
}

} // namespace
