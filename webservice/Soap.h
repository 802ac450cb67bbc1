// The SOAP 1.1 run time of the web service: request envelope reader, answer
// and fault writer, the invoker that runs one request through the table of
// operations, and the rewrite of answers to plain XML Schema types.
//
// Requests are read in the encoding their XML declaration names (UTF-8 when
// none; ISO-8859-1, US-ASCII and Windows-1252 also; UTF-16 and UTF-32 told
// by their byte order mark). A body that is not well-formed XML 1.0 with
// namespaces (webservice/XmlBienForme.h) is a client fault whichever road
// reads it, before any of its values is taken. Requests are RPC style,
// encoded or literal: the operation is the Body's first element, matched by its
// namespace URI (the port namespace) and local name, never by prefix; the
// parameters are its child elements matched by local name and decoded by
// their declared types, with or without xsi:type; SOAP-ENC arrays and
// href/id multi-references are followed. A missing scalar parameter is a
// fault; a missing array is the empty array. Texts become Windows-1252; a
// character that Windows-1252 cannot hold is refused with a fault.
//
// Answers are written in ISO-8859-1: characters of Windows-1252 that
// Latin-1 lacks go out as numeric character references ("&#8364;"), CR as
// "&#13;" so that CR LF survives. The service namespace is declared with the
// prefix "NS2" and the program's types are written "NS2:TQzSvcW..."; an
// array is typed "SOAP-ENC:Array" with its element type in
// SOAP-ENC:arrayType, never "NS2:ArrayOf...", so that the rewrite to plain
// types leaves no undeclared prefix. No multi-reference is ever written.
#pragma once

#include "runtime/SysUtils.h"
#include "webservice/TypesSoap.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The exception a service operation raises to refuse a call; its message
// (Windows-1252) becomes the fault string.
QZ_DECLARE_EXCEPTION(ERemotableException, Exception)

enum class CodeFauteSoap { VersionMismatch, MustUnderstand, Client, Server };

// A fault raised by the run time itself while reading a request.
class EFauteSoap : public Exception {
public:
    EFauteSoap(CodeFauteSoap code, std::string message) : Exception(std::move(message)), code_(code) {}
    CodeFauteSoap Code() const { return code_; }

private:
    CodeFauteSoap code_;
};

enum class FormeMessagesSoap { Encodee, Litterale };

struct RequeteSoap {
    const OperationSoap* Operation = nullptr; // points into the table
    ArgumentsSoap Arguments;                  // one per parameter, in parameter order
};

// Reads one request envelope. `action` is the SOAPAction header value
// without its quotes; when not empty it must be the operation's action.
// Raises EFauteSoap on any fault of the request.
//
// The body's encoding: UTF-16 or UTF-32 told by a byte order mark, or
// without one by how the first character ("<") is written; UTF-8 told by
// its mark; otherwise the encoding its XML declaration names; a body that
// declares none is in the charset of its Content-Type (`jeuCaracteres`,
// see JeuCaracteresContenu), or else UTF-8. An encoding named that the
// service does not read is a client fault.
RequeteSoap LireRequeteSoap(const TableOperationsSoap& table, std::string_view action, std::string_view corps);
// The same from a body given up: the document is parsed in its memory, and
// both are freed before the function returns (the arguments alone remain).
// A body of TailleLectureSoapEnFlux bytes or more is read first as
// LireRequeteSoapEnFlux reads it, the document built only when that gives
// up.
RequeteSoap LireRequeteSoap(const TableOperationsSoap& table, std::string_view action, std::string&& corps,
                            std::string_view jeuCaracteres = {});
// The charset a Content-Type header value names ("text/xml;
// charset=ISO-8859-1"), in lower case and without its quotes; empty when
// it names none.
std::string JeuCaracteresContenu(std::string_view typeContenu);

// A request read straight from its text, without a document: the arguments
// decoded where they lie, an array item by item, so that reading costs the
// body and the values alone. Only the usual shape is taken (UTF-8,
// ISO-8859-1, US-ASCII or Windows-1252, elements and attributes, texts with the five named escapes and character
// references, no header entries, no multi-references); anything else, and
// any fault of the request (a body that is not well-formed among them),
// gives no value, and the document road reads
// the body. A value given is the one the document road gives.
std::optional<RequeteSoap> LireRequeteSoapEnFlux(const TableOperationsSoap& table, std::string_view action,
                                                 std::string_view corps);
inline constexpr std::size_t TailleLectureSoapEnFlux = 64 * 1024;

// A request read, or the fault of reading it. Reading touches neither the
// model nor anything but the table (which must not change meanwhile): it
// may run on another thread, the call itself on the model's.
struct LectureSoap {
    RequeteSoap Requete;
    bool EnFaute = false;
    CodeFauteSoap Code = CodeFauteSoap::Client;
    std::string MessageFaute;
};
LectureSoap LireRequeteSoapOuFaute(const TableOperationsSoap& table, std::string_view action, std::string&& corps,
                                   std::string_view jeuCaracteres = {});
// Runs a request read: calls its handler with its arguments (given to the
// call, moved rather than copied) and writes the answer into `reponse`
// (emptied first), or the fault of its reading, as InvoquerSoap does.
void ExecuterRequeteSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, LectureSoap&& lecture,
                         std::string& reponse);

// The answer envelope of an operation with its result (ignored when the
// operation has none); the second form writes it at the end of `out`.
std::string EcrireReponseSoap(const TableOperationsSoap& table, const OperationSoap& op, const ValeurSoap& resultat,
                              FormeMessagesSoap forme);
void EcrireReponseSoap(const TableOperationsSoap& table, const OperationSoap& op, const ValeurSoap& resultat,
                       FormeMessagesSoap forme, std::string& out);

// A fault envelope; `message` is Windows-1252 text, escaped here.
std::string EcrireFauteSoap(CodeFauteSoap code, std::string_view message);

// Runs one request: read, call the handler, write the answer. Faults of
// the request and exceptions derived from Exception raised by the handler
// become fault envelopes; any other exception passes on.
std::string InvoquerSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, std::string_view action,
                         std::string_view corps);
// The same, the answer written into `reponse` (emptied first): a text whose
// memory is reused from one answer to the next.
void InvoquerSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, std::string_view action,
                  std::string_view corps, std::string& reponse);
// The same from a body given up (freed, with the document read from it,
// before the handler runs).
void InvoquerSoap(const TableOperationsSoap& table, FormeMessagesSoap forme, std::string_view action,
                  std::string&& corps, std::string& reponse, std::string_view jeuCaracteres = {});

// The rewrite of an answer to plain XML Schema types: the NS2 declaration
// removed, then every "NS2:TQzSvcW..." type name replaced by its XML Schema
// type, in a fixed order (the longer key name before its prefix).
std::string SimplifierTypesReponse(std::string_view reponse);

// The forms of a text escaped for XML. Every form escapes '&', '<' and
// '>', writes '?' for the control characters XML cannot carry and the
// characters of Windows-1252 that Latin-1 lacks as references.
enum class FormeTexteXml {
    // Element content: CR as "&#13;"; '"', '\'', LF and TAB as they are.
    Contenu,
    // An attribute value: as Contenu, and '"', LF and TAB as references.
    Attribut,
    // The text of the fault the HTTP layer writes when the service cannot
    // answer: '"' and '\'' as references too, CR, LF and TAB as they are,
    // and the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
    // 0x90, 0x9D) as they are.
    FauteDeSecours,
};

// Windows-1252 text escaped for XML in the form given and made ISO-8859-1
// safe as described above: the one XML escaper of the service.
std::string TexteXmlLatin1(std::string_view texte1252, FormeTexteXml forme = FormeTexteXml::Contenu);
