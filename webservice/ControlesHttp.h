// Checks the HTTP front end makes on what a client sends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes of the standard base64 text (RFC 4648 alphabet, padding
// required, nothing else allowed); nullopt when the text is not that.
std::optional<std::string> DecoderBase64(std::string_view texte);
std::string EncoderBase64(std::string_view octets);

// An "Authorization" value against the expected one ("Basic " followed by
// the base64 of code:password). Both are read as the Basic scheme (name
// without regard to case, then blanks, then the base64 text, blanks around
// the whole ignored) and their decoded credentials are compared in a time
// that does not depend on where they differ. False when either is not a
// well-formed Basic value or the expected one is empty.
bool AutorisationBasicValide(std::string_view recue, std::string_view attendue);

// A "Host" value that may go into a document: a host name, an IPv4
// address or a bracketed IPv6 address (with a link-local zone after "%25"
// or "%": letters, digits, "-", "." and "_"), optionally ":" and a port
// from 0 to 65535.
bool HoteHttpValide(std::string_view hote);
