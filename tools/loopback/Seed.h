// The seed of the loopback data server: its planning, server profiles, user
// groups, users and assignments, read from a small declarative text file.
//
// One record per line; '#' starts a comment; fields are key=value pairs
// separated by blanks; a value with blanks is written in double quotes.
// Texts are UTF-8 in the file and Windows-1252 in memory.
//
//   planning   name=DEMO.SMP number=1 port=49300
//   profile    number=1 name=DEMO port=49300
//   group      number=1 name=Administration type=0 rights=1-33,50-54
//   user       number=2 code=ABC password=secret display="Alice B." admin=1
//   assignment number=1 profile=1 group=1 user=2
//   base       establishment="Lycée Démo" places=20 hours=10 days=5 workdays=62 start=8
//   place      name=Paris country=0
//
// The base lines describe the whole-base stream the server sends
// (tools/loopback/BaseStream.h); later issues add lines for more tables.
#pragma once

#include "messaging/BaseUtilisateurs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace loopback {

struct SeedUser {
    std::uint32_t number = 0;
    std::string code;       // at most 3 characters
    std::string password;   // empty: no password
    std::string display;
    std::string name;
    bool admin = false;
    bool changeable = true;
};

// The day grid of the seeded base.
struct SeedGrid {
    std::uint16_t placesPerDay = 20;   // 1..144
    std::uint16_t hoursPerDay = 10;    // 1..placesPerDay
    std::uint16_t days = 5;
    std::uint16_t workingDays = 62;    // bit d for weekday d (1 Monday): Monday to Friday
    int startHour = 8;
    double firstDate = 46272;          // Monday 7 September 2026
};

// A record of the places table.
struct SeedPlace {
    std::string name;                  // at most 30 characters
    std::int32_t country = 0;
};

struct Seed {
    std::string planningName = "DEMO.SMP"; // the file name the host record carries
    std::int32_t planningNumber = 1;       // the server value; never 0
    std::uint16_t tcpPort = 49300;         // announced in the host record (0: the port listened on)
    std::vector<SeedUser> users;
    std::vector<TypeGroupeUtilisateurs> groups;
    std::vector<TypeProfilServeur> profiles;
    std::vector<TypeAffectation> assignments;
    std::string establishment = "Etablissement de d\xE9monstration";
    SeedGrid grid;
    std::vector<SeedPlace> places;
};

// Parses a seed text; false with a message naming the line on error.
bool parseSeed(const std::string& text, Seed& seed, std::string& error);
// Reads a seed file (UTF-8 path).
bool loadSeed(const std::string& path, Seed& seed, std::string& error);
// A small built-in seed: planning DEMO.SMP number 1, profile 1, an
// administration group, supervisor "SPR" without password and user "ABC"
// with password "secret" assigned to profile 1.
Seed demoSeed();

} // namespace loopback
