// Fuzz target over the SOAP request reader: the envelope in any declared
// encoding, the operation found by namespace and name, the parameters
// decoded by their declared types (xsi:type or not, arrays, href/id
// references), then the answer or fault written back. The first input byte
// chooses the message form (bit 0: literal) and the SOAPAction (bits 1..7:
// 0 none, k the action of the table's operation k - 1, modulo their
// number); the rest is the request body.
// Any request is acceptable; a crash, an exception other than the run
// time's own, or an answer that is not well-formed ISO-8859-1 XML naming
// the operation or a fault is not. Nor is a body that the reading straight
// from the text takes and the document refuses or reads otherwise.
#include "fuzz/TableFuzz.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <variant>
#include <vector>

namespace {

void verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "soap_fuzz: %s\n", quoi);
        std::abort();
    }
}

// Values compared as their bits for reals (a NaN read is the same NaN).
bool memeValeur(const ValeurSoap& a, const ValeurSoap& b)
{
    const auto memeReel = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    if (const auto* x = std::get_if<double>(&a)) {
        const auto* y = std::get_if<double>(&b);
        return y && memeReel(*x, *y);
    }
    if (const auto* x = std::get_if<std::vector<double>>(&a)) {
        const auto* y = std::get_if<std::vector<double>>(&b);
        if (!y || x->size() != y->size())
            return false;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!memeReel((*x)[i], (*y)[i]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const TableOperationsSoap table = fuzz::CreerTableFuzz();
    const FormeMessagesSoap forme = (data[0] & 1) ? FormeMessagesSoap::Litterale : FormeMessagesSoap::Encodee;
    const std::size_t choix = data[0] >> 1;
    std::string action;
    if (choix > 0)
        action = ActionSoap(table, table.Operations()[(choix - 1) % table.Operations().size()]);
    const std::string_view corps(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string reponse = InvoquerSoap(table, forme, action, corps);

    // What the reading straight from the text gives, the document gives.
    if (const std::optional<RequeteSoap> flux = LireRequeteSoapEnFlux(table, action, corps)) {
        const LectureSoap document = LireRequeteSoapOuFaute(table, action, std::string(corps));
        verifier(!document.EnFaute, "taken from the text, refused as a document");
        verifier(flux->Operation == document.Requete.Operation, "another operation read from the text");
        verifier(flux->Arguments.size() == document.Requete.Arguments.size(), "other arguments read from the text");
        for (std::size_t i = 0; i < flux->Arguments.size(); ++i)
            verifier(memeValeur(flux->Arguments[i], document.Requete.Arguments[i]),
                     "another value read from the text");
    }

    // The answer is ISO-8859-1 as declared: the characters Latin-1 lacks
    // and CR go out as references, and no control character XML cannot
    // carry is written.
    for (const char c : reponse) {
        const unsigned char b = static_cast<unsigned char>(c);
        verifier(!(b >= 0x80 && b < 0xA0), "C1 byte in an ISO-8859-1 answer");
        verifier(b >= 0x20 || b == '\t' || b == '\n', "control character in the answer");
    }
    // The answer is well-formed XML: an answer to a known operation or a
    // fault, whatever the request held.
    pugi::xml_document doc;
    const pugi::xml_parse_result lu = doc.load_buffer(reponse.data(), reponse.size());
    verifier(bool(lu), "answer is not well-formed XML");
    const pugi::xml_node corpsReponse = doc.child("SOAP-ENV:Envelope").child("SOAP-ENV:Body");
    verifier(bool(corpsReponse), "answer without envelope body");
    const pugi::xml_node premier = corpsReponse.first_child();
    const std::string nom = premier.name();
    if (nom != "SOAP-ENV:Fault") {
        verifier(nom.size() > 12 && nom.rfind("NS1:", 0) == 0 && nom.substr(nom.size() - 8) == "Response",
                 "answer neither a response nor a fault");
        verifier(table.Chercher(nom.substr(4, nom.size() - 12)) != nullptr, "response to an unknown operation");
    } else {
        verifier(std::strlen(premier.child_value("faultcode")) > 0, "fault without code");
    }
    return 0;
}
