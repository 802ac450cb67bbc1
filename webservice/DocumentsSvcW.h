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

#include <string>
#include <string_view>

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
