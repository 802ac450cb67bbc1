// Settings of the client/server protocol that used to be constants built into
// the program: the pass phrase that stands for "no password" in the login
// keys and the user base, the two default keys of the string scrambler, and
// the time limits of the waits on the data server.
//
// The defaults are the historic values, so that the bytes on the wire stay
// those the data server expects. They are read once from the settings store
// (machine scope, then user scope) under
//   "Software\Ostral Logiciels\QUARZEL\ClientServeur"
// with the values "PhraseSansMotDePasse", "CleCodageDefaut",
// "CleCodageLogin" (texts, Windows-1252), "DelaiRequeteSynchrone",
// "DelaiStream" and "DelaiConnexion" (milliseconds, read as every time
// limit is: TRegistre::LireDelaiCle). A value that is missing or unusable
// (an empty text; a delay that is zero, negative or beyond an hour) keeps
// its default: no stored value switches the limit off.
//
// These values are secrets of the protocol: never trace them.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace ParametresClientServeur {

inline constexpr const char* CLE_REGISTRE = "Software\\Ostral Logiciels\\QUARZEL\\ClientServeur";

// The 12-byte pass phrase (Windows-1252) used in place of an empty password.
const std::string& PhraseSansMotDePasse();
// Default scrambler keys: the one of passwords and generic coded values, the
// one of logins.
const std::string& CleCodageDefaut();
const std::string& CleCodageLogin();
// Time limit of a synchronous request or order, in milliseconds. Default
// 300000 (five minutes): generous, but a hung server no longer
// freezes a caller for ever.
std::int32_t DelaiRequeteSynchrone();
// The longest wait for a stream asked of the data server (the base, the
// user information) without a sign of it: its announcement, then each of
// its blocks. Default 300000 (five minutes), as the request's.
std::int32_t DelaiStream();
// The longest wait for each step of a connection before the login is
// complete: the TCP connection, the server's connection identifier and
// host record, and the answers of the identification, the authentication
// and the login. Default 60000 (a minute): a server answers these at once.
std::int32_t DelaiConnexion();

// Tests: one awaited step with a limit of its own, whatever its kind. The
// module that follows the steps of a connection names the step it awaits,
// as its log's waiting line does ("login (0x40001)"). The first wait for
// the step named by the text "Etape" of the store has the limit
// "DelaiEtape" (milliseconds, read as the others are): while it lasts,
// each limit above is that one. A test whose data server leaves a step
// unanswered the first time gives that wait alone a short limit; every
// other step, and the same step on a later connection, keeps the limit of
// its kind. Without both values nothing changes.
// Names the step awaited now (empty: none) and returns its own limit, 0
// when it has none.
std::int32_t DefinirEtapeAttendue(const std::string& etape);

// Tests: the first synchronous request of one operation with a limit of its
// own. The first wait for the request whose code is the text "Requete" of
// the store (C notation: "0x800E0100") has the limit "DelaiRequete"
// (milliseconds, read as the others are); every other wait, that request's
// later ones included, has DelaiRequeteSynchrone(). A test whose data
// server answers one request late gives that wait alone a short limit.
// Returns the limit of a wait for the request `code`, about to begin.
std::int32_t DelaiRequete(std::uint32_t code);

// Reads the settings store again (start-up, tests).
void Recharger();
// Test hooks: set values directly (until the next Recharger); a delay of 0
// lifts the limit, which only a test may do.
void DefinirDelaiRequeteSynchrone(std::int32_t millisecondes);

} // namespace ParametresClientServeur
