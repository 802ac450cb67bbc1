#include "webservice/DocumentsSvcW.h"

#include "runtime/SysUtils.h"
#include "webservice/Soap.h"

namespace qzembed {
extern const std::string_view PageAccueilSvcW; // resource "SvcWPageDAccueil"
extern const std::string_view AideEnLigneSvcW; // resource "SvcWAideEnLigne"
} // namespace qzembed

namespace {

// Ends each line of the WSDL and also forms part of the text DeriverWsdlLitteral looks for, so
// both must use this one value.
constexpr std::string_view kNL = "\r\n";
constexpr std::string_view kMarqueCopyright = "{DateCopyright}";
constexpr std::string_view kMarqueHote = "{RequestHost}";

using S = TypeScalaireSoap;

// Reference to a type in the WSDL: "tns:" for the service namespace
// (arrays always), "xsd:" for XML Schema scalars.
std::string RefType(TypeSoap t)
{
    // An array is named in the service namespace even when its elements are plain XML Schema
    // scalars, because the array types are declared by EcrireTypes.
    if (t.Tableau || EstTypeService(t.Scalaire))
        return "tns:" + NomXmlType(t);
    return "xsd:" + std::string(NomXmlScalaire(t.Scalaire));
}

class Redacteur {
public:
    // The text goes in as it stands, so callers escape what needs it. A negative indent would turn
    // into a huge size_t and make the append throw.
    void Ligne(int retrait, std::string_view texte)
    {
        out_.append(static_cast<size_t>(retrait), ' ');
        out_ += texte;
        out_ += kNL;
    }
    std::string& Texte() { return out_; }

private:
    std::string out_;
};

void EcrireTypes(Redacteur& r)
{
    r.Ligne(2, "<!-- Types -->");
    r.Ligne(2, "<wsdl:types>");
    r.Ligne(4, "<xsd:schema targetNamespace=\"" + std::string(NamespaceServiceSvcW) + "\">");
    r.Ligne(6, "<xsd:import namespace=\"" + std::string(NamespaceSoapEncodage) + "\"/>");
    // The literal is split after the last \xE9 because a hexadecimal escape takes in every hex
    // digit that follows, and the next letter, e, is one.
    r.Ligne(6, "<!-- Cl\xE9s : num\xE9ros d'enregistrement des articles de la base charg\xE9" "e -->");
    // Walks the scalar enumeration from CleMatiere to its end, so the key types must stay together
    // and last: a scalar added after them would be declared here as an unsigned key.
    for (int i = static_cast<int>(S::CleMatiere); i < NombreTypesScalairesSoap; ++i) {
        r.Ligne(6, "<xsd:simpleType name=\"" + std::string(NomXmlScalaire(static_cast<S>(i))) + "\">");
        r.Ligne(8, "<xsd:restriction base=\"xsd:unsignedInt\"/>");
        r.Ligne(6, "</xsd:simpleType>");
    }
    r.Ligne(6, "<xsd:simpleType name=\"TQzSvcWPlacementSeances\">");
    r.Ligne(8, "<xsd:restriction base=\"xsd:NMTOKEN\">");
    for (const char* v : NomsPlacementSeances)
        r.Ligne(10, "<xsd:enumeration value=\"" + std::string(v) + "\"/>");
    r.Ligne(8, "</xsd:restriction>");
    r.Ligne(6, "</xsd:simpleType>");
    r.Ligne(6, "<xsd:simpleType name=\"TQzSvcWDuree\">");
    r.Ligne(8, "<xsd:restriction base=\"xsd:double\"/>");
    r.Ligne(6, "</xsd:simpleType>");
    // Both bounds are inclusive: weeks 1 and 52 pass, 0 and 53 do not, though the unsignedShort
    // base alone would take them.
    r.Ligne(6, "<xsd:simpleType name=\"TQzSvcWSemaine\">");
    r.Ligne(8, "<xsd:restriction base=\"xsd:unsignedShort\">");
    r.Ligne(10, "<xsd:minInclusive value=\"1\"/>");
    r.Ligne(10, "<xsd:maxInclusive value=\"52\"/>");
    r.Ligne(8, "</xsd:restriction>");
    r.Ligne(6, "</xsd:simpleType>");
    r.Ligne(6, "<!-- Tableaux -->");
    // Lists the scalars that get an array type: the keys, then the ones named below. An operation
    // using an array of a scalar left out would refer to a tns: type that the schema does not
    // declare.
    std::vector<S> elements;
    for (int i = static_cast<int>(S::CleMatiere); i < NombreTypesScalairesSoap; ++i)
        elements.push_back(static_cast<S>(i));
    for (S s : {S::PlacementSeances, S::Duree, S::Semaine, S::Chaine, S::Booleen, S::Cardinal, S::Date, S::DateHeure})
        elements.push_back(s);
    for (S s : elements) {
        r.Ligne(6, "<xsd:complexType name=\"" + NomXmlType(TableauDe(s)) + "\">");
        r.Ligne(8, "<xsd:complexContent>");
        r.Ligne(10, "<xsd:restriction base=\"soapenc:Array\">");
        r.Ligne(12, "<xsd:attribute ref=\"soapenc:arrayType\" wsdl:arrayType=\"" + RefType(Scalaire(s)) + "[]\"/>");
        r.Ligne(10, "</xsd:restriction>");
        r.Ligne(8, "</xsd:complexContent>");
        r.Ligne(6, "</xsd:complexType>");
    }
    r.Ligne(4, "</xsd:schema>");
    r.Ligne(2, "</wsdl:types>");
}

// Each operation gets a request and a response message, written even when empty because the port
// types name both. The message name holds no port, so operation names must be unique over the
// whole table.
void EcrireMessages(Redacteur& r, const TableOperationsSoap& table)
{
    r.Ligne(2, "<!-- Messages -->");
    for (size_t p = 0; p < table.Ports().size(); ++p)
        for (const OperationSoap* op : table.OperationsDuPort(p)) {
            if (op->Parametres.empty())
                r.Ligne(2, "<wsdl:message name=\"Requete" + op->Nom + "\"/>");
            else {
                r.Ligne(2, "<wsdl:message name=\"Requete" + op->Nom + "\">");
                for (const ParametreSoap& pa : op->Parametres)
                    r.Ligne(4, "<wsdl:part name=\"" + pa.Nom + "\" type=\"" + RefType(pa.Type) + "\"/>");
                r.Ligne(2, "</wsdl:message>");
            }
            if (!op->AvecResultat)
                r.Ligne(2, "<wsdl:message name=\"Reponse" + op->Nom + "\"/>");
            else {
                r.Ligne(2, "<wsdl:message name=\"Reponse" + op->Nom + "\">");
                r.Ligne(4, "<wsdl:part name=\"return\" type=\"" + RefType(op->Resultat) + "\"/>");
                r.Ligne(2, "</wsdl:message>");
            }
        }
}

void EcrirePortTypes(Redacteur& r, const TableOperationsSoap& table)
{
    r.Ligne(2, "<!-- Interfaces -->");
    for (size_t p = 0; p < table.Ports().size(); ++p) {
        r.Ligne(2, "<wsdl:portType name=\"" + table.Ports()[p].Interface + "\">");
        for (const OperationSoap* op : table.OperationsDuPort(p)) {
            r.Ligne(4, "<wsdl:operation name=\"" + op->Nom + "\">");
            // Only the remark goes through TexteXmlLatin1; interface and operation names are
            // written raw and must already be valid inside an XML attribute.
            if (!op->Remarque.empty())
                r.Ligne(6, "<wsdl:documentation>" + TexteXmlLatin1(op->Remarque) + "</wsdl:documentation>");
            r.Ligne(6, "<wsdl:input message=\"tns:Requete" + op->Nom + "\"/>");
            r.Ligne(6, "<wsdl:output message=\"tns:Reponse" + op->Nom + "\"/>");
            r.Ligne(4, "</wsdl:operation>");
        }
        r.Ligne(2, "</wsdl:portType>");
    }
}

void EcrireCorpsSoap(Redacteur& r, const PortSoap& port)
{
    // Three lines; the literal form removes the encodingStyle attribute
    // together with the line break and the 19 blanks that follow it.
    r.Ligne(8, "<soap:body use=\"encoded\" encodingStyle=\"" + std::string(NamespaceSoapEncodage) + "\"");
    // The 19 blanks must equal the count in DeriverWsdlLitteral, otherwise its search finds
    // nothing and the literal form keeps the encodingStyle attribute.
    r.Ligne(19, "namespace=\"" + port.Namespace + "\"");
    r.Ligne(8, "/>");
}

void EcrireBindings(Redacteur& r, const TableOperationsSoap& table)
{
    r.Ligne(2, "<!-- Liaisons -->");
    for (size_t p = 0; p < table.Ports().size(); ++p) {
        const PortSoap& port = table.Ports()[p];
        r.Ligne(2, "<wsdl:binding name=\"Binding" + port.Mot + "\" type=\"tns:" + port.Interface + "\">");
        r.Ligne(4, "<soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>");
        for (const OperationSoap* op : table.OperationsDuPort(p)) {
            r.Ligne(4, "<wsdl:operation name=\"" + op->Nom + "\">");
            r.Ligne(6, "<soap:operation soapAction=\"" + ActionSoap(table, *op) + "\" style=\"rpc\"/>");
            r.Ligne(6, "<wsdl:input>");
            EcrireCorpsSoap(r, port);
            r.Ligne(6, "</wsdl:input>");
            r.Ligne(6, "<wsdl:output>");
            EcrireCorpsSoap(r, port);
            r.Ligne(6, "</wsdl:output>");
            r.Ligne(4, "</wsdl:operation>");
        }
        r.Ligne(2, "</wsdl:binding>");
    }
}

void EcrireServices(Redacteur& r, const TableOperationsSoap& table)
{
    r.Ligne(2, "<!-- Services -->");
    for (ServiceSvcW service : {ServiceSvcW::Donnees, ServiceSvcW::Admin}) {
        r.Ligne(2, service == ServiceSvcW::Donnees ? "<wsdl:service name=\"QzSvcWDonnees\">"
                                                   : "<wsdl:service name=\"QzSvcWAdmin\">");
        for (const PortSoap& port : table.Ports()) {
            if (port.Service != service)
                continue;
            r.Ligne(4, "<wsdl:port name=\"Port" + port.Mot + "\" binding=\"tns:Binding" + port.Mot + "\">");
            // The host stays a mark, one per port, because it is known only when a request comes
            // in; TCacheWsdl fills it in.
            r.Ligne(6, "<soap:address location=\"http://{RequestHost}/" + port.Mot + "\"/>");
            r.Ligne(4, "</wsdl:port>");
        }
        r.Ligne(2, "</wsdl:service>");
    }
}



} // namespace

std::string GenererDocumentWsdl(const TableOperationsSoap& table)
{
    Redacteur r;
    r.Ligne(0, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    r.Ligne(0, "<!-- QUARZEL Vozevod are : description des services web. Ostral Logiciels{DateCopyright} -->");
    r.Ligne(0, "<wsdl:definitions name=\"QzSvcWFR\" targetNamespace=\"" + std::string(NamespaceServiceSvcW) + "\"");
    r.Ligne(2, "xmlns:tns=\"" + std::string(NamespaceServiceSvcW) + "\"");
    r.Ligne(2, "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\"");
    r.Ligne(2, "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"");
    r.Ligne(2, "xmlns:http=\"http://schemas.xmlsoap.org/wsdl/http/\"");
    r.Ligne(2, "xmlns:mime=\"http://schemas.xmlsoap.org/wsdl/mime/\"");
    r.Ligne(2, "xmlns:soapenc=\"" + std::string(NamespaceSoapEncodage) + "\"");
    r.Ligne(2, "xmlns:soapenv=\"" + std::string(NamespaceSoapEnveloppe) + "\"");
    r.Ligne(2, "xmlns:xsi=\"" + std::string(NamespaceXsi) + "\"");
    r.Ligne(2, "xmlns:xsd=\"" + std::string(NamespaceXsd) + "\">");
    EcrireTypes(r);
    EcrireMessages(r, table);
    EcrirePortTypes(r, table);
    EcrireBindings(r, table);
    EcrireServices(r, table);
    r.Ligne(0, "</wsdl:definitions>");
    return std::move(r.Texte());
}

std::string DeriverWsdlLitteral(std::string_view wsdlEncode)
{
    // Built to match what EcrireCorpsSoap writes. A body with use="encoded" encodingStyle="...", a
    // line break, 19 blanks and namespace="..." becomes use="literal" namespace="..." on one line.
    // With bare LF line ends the mark would not match, yet the use attribute would still change.
    std::string marque = "encodingStyle=\"" + std::string(NamespaceSoapEncodage) + "\"" + std::string(kNL) +
                         std::string(19, ' ');
    return StringReplaceAll(StringReplaceAll(wsdlEncode, marque, ""), "use=\"encoded\"", "use=\"literal\"");
}

std::string GenererPageAppels(const TableOperationsSoap& table)
{
    std::string h;
    auto L = [&](std::string_view t) {
        h += t;
        h += kNL;
    };
    L("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
    L("<html>");
    L("<head>");
    L("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
    L("<title>QUARZEL Vozevod are - Liste des appels</title>");
    L("<style type=\"text/css\">");
    L("body { font-family: Verdana, Arial, sans-serif; font-size: 10pt; margin: 0; }");
    L(".bandeau { background-color: #dd6620; border: 3px double #ffffff; color: #ffffff; font-size: 20pt; "
      "font-weight: bold; padding: 8px; }");
    L(".contenu { padding: 8px; }");
    L("h1 { color: #dd6620; font-size: 14pt; }");
    L("</style>");
    L("</head>");
    L("<body>");
    L("<div class=\"bandeau\">QUARZEL Vozevod are</div>");
    L("<div class=\"contenu\">");
    L("<p><b>Sommaire</b></p>");
    L("<ul>");
    for (const PortSoap& port : table.Ports())
        L("<li><a href=\"#" + port.Mot + "\">" + TexteXmlLatin1(port.TitreFrancais) + "</a></li>");
    L("</ul>");
    L("<p>Pour chaque op&eacute;ration&nbsp;: son nom en gras, une ligne &laquo;&nbsp;&gt; param&egrave;tre : "
      "type&nbsp;&raquo; par param&egrave;tre, puis &laquo;&nbsp;=&gt; type&nbsp;&raquo; du r&eacute;sultat.</p>");
    for (size_t p = 0; p < table.Ports().size(); ++p) {
        const PortSoap& port = table.Ports()[p];
        // These names repeat those in EcrireServices and must stay in step with them; anything
        // other than Admin is shown as Donnees.
        const char* service = port.Service == ServiceSvcW::Admin ? "QzSvcWAdmin" : "QzSvcWDonnees";
        L("<h1><a name=\"" + port.Mot + "\">" + TexteXmlLatin1(port.TitreFrancais) + "</a></h1>");
        L("<p><small>Service " + std::string(service) + ", liaison Binding" + port.Mot + ", port Port" + port.Mot +
          "</small></p>");
        for (const OperationSoap* op : table.OperationsDuPort(p)) {
            L("<hr>");
            L("<b>" + op->Nom + "</b><br>");
            for (const ParametreSoap& pa : op->Parametres)
                L("&nbsp;&nbsp;&gt; " + pa.Nom + " : " + NomXmlType(pa.Type) + "<br>");
            if (op->AvecResultat)
                L("=&gt; <i>" + NomXmlType(op->Resultat) + "</i><br>");
        }
    }
    L("<hr>");
    L("</div>");
    L("<p><small>Ostral Logiciels{DateCopyright}</small></p>");
    L("</body>");
    L("</html>");
    return h;
}

std::string RetirerDateCopyright(std::string texte)
{
    // The first mark only.
    if (const size_t p = texte.find(kMarqueCopyright); p != std::string::npos)
        texte.erase(p, kMarqueCopyright.size());
    return texte;
}

DocumentsSvcW ChargerDocumentsSvcW(const TableOperationsSoap& table)
{
    DocumentsSvcW d;
    d.PageAccueil = RetirerDateCopyright(std::string(qzembed::PageAccueilSvcW));
    d.PageManuel = std::string(qzembed::AideEnLigneSvcW);
    d.PageAppels = RetirerDateCopyright(GenererPageAppels(table));
    d.DocumentWsdlEncode = RetirerDateCopyright(GenererDocumentWsdl(table));
    d.DocumentWsdlLiteral = DeriverWsdlLitteral(d.DocumentWsdlEncode);
    return d;
}

// Looks for a kept text, and failing that joins the form's parts around the host and keeps the
// result. A hit reorders the list as well, so calls must not overlap.
std::shared_ptr<const std::string> TCacheWsdl::Document(std::string_view hote, bool literal,
                                                        const std::function<std::string()>& source)
{
    // The host is compared byte for byte, so two spellings of one host, such as one in capitals,
    // take two entries.
    for (auto it = rendus_.begin(); it != rendus_.end(); ++it)
        if (it->Literal == literal && it->Hote == hote) {
            if (it != rendus_.begin())
                rendus_.splice(rendus_.begin(), rendus_, it);
            return rendus_.front().Texte;
        }
    Morceaux& forme = formes_[literal ? 1 : 0];
    if (!forme.Faits) {
        // Cut as a replacement of every mark, from the left, would read it;
        // cut aside, so that a cut that fails half-way (memory) leaves no
        // parts for the next request to add its own to.
        const std::string texte = source ? source() : std::string();
        std::vector<std::string> parties;
        std::size_t debut = 0;
        // Cuts a{RequestHost}b{RequestHost} into "a", "b" and "": the marks are at 1 and 15, each
        // 13 long, so the last search starts at 28, the end of the text.
        for (std::size_t p; (p = texte.find(kMarqueHote, debut)) != std::string::npos; debut = p + kMarqueHote.size())
            parties.push_back(texte.substr(debut, p - debut));
        parties.push_back(texte.substr(debut));
        forme.Parties = std::move(parties);
        forme.Faits = true;
    }
    auto texte = std::make_shared<std::string>();
    std::size_t taille = 0;
    for (const std::string& partie : forme.Parties)
        taille += partie.size();
    // The last part is added even when empty, so there is at least one and the subtraction cannot
    // wrap. With parts "a", "b", "" and host "h1" this reserves 2 + 2 * 2 = 6 bytes.
    texte->reserve(taille + (forme.Parties.size() - 1) * hote.size());
    for (std::size_t i = 0; i < forme.Parties.size(); ++i) {
        if (i > 0)
            *texte += hote;
        *texte += forme.Parties[i];
    }
    // Runs after the new text is built, so a failure there loses no kept text. The capacity is at
    // least 1, so the list is not empty when popped.
    if (rendus_.size() >= capacite_)
        rendus_.pop_back(); // the least recently served
    rendus_.push_front(Rendu{std::string(hote), literal, std::move(texte)});
    return rendus_.front().Texte;
}

// Must be called when the documents change, or the old parts keep being served. Texts already
// handed out live on through their shared pointers.
void TCacheWsdl::Vider()
{
    rendus_.clear();
    for (Morceaux& forme : formes_)
        forme = Morceaux();
}
