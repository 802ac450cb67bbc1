// The well-formedness check of a request body, shared by the two readers of
// the SOAP run time (the document and the text read straight): a body that
// is not well-formed XML 1.0 with namespaces is refused whole, with one
// fault text whichever reader meets it, before any value of it is taken.
// The readers' parser is lenient where this check is not: it cuts a text at
// "&#0;", leaves an unknown entity or a lone '&' as text, keeps a
// duplicated attribute, takes '<' in an attribute value, "]]>" in a text,
// an undeclared prefix and anything after the root element. Without the
// check, such a body would be stored changed and answered with success.
//
// One pass over the text, no copy of it; the memory used grows with the
// depth of the elements and the number of attributes of one element only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the bytes of the text stand for its characters.
enum class CodageXml {
    Utf8,   // UTF-8 (a byte order mark at the start is skipped)
    Latin1, // one byte a character, ISO-8859-1 (and Windows-1252)
    Ascii,  // one byte a character, below 0x80 (US-ASCII)
};

// Why `texte` is not a well-formed XML document: a Windows-1252 message
// that names the cause ("XML mal formé : ..."), or nothing when it is
// well-formed. What is checked:
// - characters: no control character but TAB, LF and CR, nor U+FFFE or
//   U+FFFF (written or referenced), no reference to a character XML 1.0
//   does not allow (NUL, surrogates ...); in UTF-8 every byte of 0x80 or
//   above is part of a well-formed sequence (no overlong form, surrogate
//   or code point beyond U+10FFFF), in US-ASCII there is none, wherever
//   it stands (a name, a comment, an element no reader takes);
// - the XML declaration: at the very start of the text alone (after the
//   byte order mark), with a version 1.x (read as XML 1.0), then an
//   encoding's name and standalone ("yes" or "no"), both optional, in that
//   order; no other processing instruction named "xml" in any case;
// - references: "&#" digits ";", "&#x" hexadecimal digits ";" or one of
//   the five predefined entities; there is no DTD to define another;
// - markup: tags, attributes (quoted, apart, each once per element, no
//   '<' in a value), end tags matching, comments without "--", processing
//   instructions and CDATA sections closed, no "]]>" in a text;
// - namespaces: every prefix of an element or attribute name declared in
//   scope ("xml" always is), names with at most one ':' between two
//   non-empty parts, no two attributes with the same namespace and local
//   name; no prefix declared empty (xmlns:p=""), "xml" bound to its own
//   namespace alone and no other prefix to it, "xmlns" never declared and
//   its namespace bound to nothing;
// - the document: one root element, only blanks, comments and processing
//   instructions around it; a DTD is refused (a SOAP request may not hold
//   one).
// Names are made of ASCII letters, digits, "_:.-" and any non-ASCII
// character, as the readers' parser takes them.
std::optional<std::string> FauteXmlMalForme(std::string_view texte, CodageXml codage);
