// The four documents the HTTP front end serves: the WSDL (generated from
// the table of operations, RPC style with SOAP encoding, and its literal
// variant derived from it), the home page, the manual and the list of
// calls (generated from the same table).
//
// All are Windows-1252 texts made safe for "iso-8859-1": a character that
// Latin-1 lacks is written as a numeric character reference. The WSDL
// keeps its "{RequestHost}" marks (11, the service addresses) for the
// front end to replace at each GET.
#pragma once

#include "webservice/TypesSoap.h"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DocumentsSvcW {
    std::string PageAppels;          // "/appels"
    std::string PageAccueil;         // any other path
    std::string PageManuel;          // "/manuel", served as stored
    std::string DocumentWsdlEncode;  // "/wsdl" with encoded messages
    std::string DocumentWsdlLiteral; // "/wsdl" with literal messages
};

// Builds the documents once: the pages from the program's resources, the
// WSDL and the list of calls from `table`; the first "{DateCopyright}" of
// the list of calls, the home page and the WSDL is removed.
DocumentsSvcW ChargerDocumentsSvcW(const TableOperationsSoap& table);

// The WSDL 1.1 document of the table, encoded form, as stored (with its
// "{DateCopyright}" and "{RequestHost}" marks). Lines end with CR LF; each
// soap:body is written over three lines, its encodingStyle attribute
// ending the first and the second starting with 19 blanks.
std::string GenererDocumentWsdl(const TableOperationsSoap& table);

// The literal form: every encodingStyle attribute with the line break and
// 19 blanks after it removed, then use="encoded" made use="literal".
std::string DeriverWsdlLitteral(std::string_view wsdlEncode);

// The list-of-calls page (with its "{DateCopyright}").
std::string GenererPageAppels(const TableOperationsSoap& table);

// Removes the first occurrence of "{DateCopyright}".
std::string RetirerDateCopyright(std::string texte);

// The WSDL as served: every "{RequestHost}" replaced by the request's host.
// The texts are kept per host and form, the most recently served first, at
// most `capacite` of them (the host is the caller's choice: an unbounded
// store would let callers fill the memory); each is shared, never changed,
// with the answers that send it. The marks of each form are found once, so
// that a host not kept costs one copy of the document, nothing more.
class TCacheWsdl {
public:
    static constexpr std::size_t CapaciteParDefaut = 4;
    explicit TCacheWsdl(std::size_t capacite = CapaciteParDefaut) : capacite_(capacite ? capacite : 1) {}

    // The document for `hote` in the form given; `source` gives the text
    // with its marks (asked once per form until Vider).
    std::shared_ptr<const std::string> Document(std::string_view hote, bool literal,
                                                const std::function<std::string()>& source);
    // Forgets every text (the documents changed or the server restarts).
    void Vider();
    std::size_t Taille() const { return rendus_.size(); }

private:
    struct Rendu {
        std::string Hote;
        bool Literal = false;
        std::shared_ptr<const std::string> Texte;
    };
    // The text of a form cut at its marks.
    struct Morceaux {
        bool Faits = false;
        std::vector<std::string> Parties; // marks between consecutive parts
    };
    std::size_t capacite_;
    std::list<Rendu> rendus_; // the most recently served first
    Morceaux formes_[2];       // encoded, literal
};
