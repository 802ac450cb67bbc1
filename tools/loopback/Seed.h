// The seed of the loopback data server: its planning, server profiles, user
// groups, users and assignments, read from a small declarative text file.
//
// One record per line; '#' starts a comment; fields are key=value pairs
// separated by blanks; a value with blanks is written in double quotes.
// Texts are UTF-8 in the file and Windows-1252 in memory.
//
//   planning   name=DEMO.SMP number=1 port=49300
//   profile    number=1 name=DEMO port=49300 base=DEMO.SMP
//              (base: the path of the planning's base; by default the
//              planning's name for the profile of the planning's number)
//   group      number=1 name=Administration type=0 rights=1-33,50-54
//   user       number=2 code=ABC password=SECRET display="Alice B." admin=1
//   assignment number=1 profile=1 group=1 user=2
//   base       establishment="Lycée Démo" places=20 hours=10 days=5 workdays=62 start=8
//   base       students=1   (the base manages students; off unless given)
//   place      name=Paris country=0
//   civility   title=M.
//   admission  name="Voie scolaire"
//   country    code=FRA name=France nationality=Francaise
//   grouping   code=LV1
//   holiday    start=01/11/2026 end=01/11/2026
//   weighting  value=18000
//   coursetype name=TD colour=0xFF00000F duration=2 kind=2
//   status     name=PEG quotity=143500 t1=84000 t2fixed=18450 default=1
//   site       number=1 name=Nord colour=-16777201
//   travel     number=1 from=1 to=2 value=15
//   subject    code=MATHS label="Mathématiques" name="Mathématiques"
//              identifier=MAT-01 coefficient=400 mhj=0 mhh=0 owner=ABC
//   subjectlink a=ANG b=ESP
//   curriculum label="CAP Cuisine" code=CAP-CUI
//   module     label="Hygiène alimentaire" code=M-HYG
//   curriculum-module curriculum=CAP-CUI module=M-HYG
//   family     kind=0 label=CFA
//   subfamily  family=15 name=T1
//   familyrelation element=228 family=15 subfamily=20
//   resource   kind=teacher code=DUR name=DURAND firstname=Claire status=PEG
//              (teachers, groupings, diplomas, TD, options and rooms:
//              tools/loopback/ResourceRequests.h)
//   memo       number=1 text="Apporter les blouses"
//   course     subject=228 type=56 weighting=4 place=22 duration=2 weeks=1-52 memo=1
//   calendar   name=Semestres period1=1-26 period2=27-52 period3= period4=
//   unavailability resource=560 type=1 first=0 last=3 weeks=1-52
//   contribution subject=228 kind=0 element=52 type=84 duration=300
//   periodcontribution resource=1120 contribution=20 calendar=131 period=1 ticked=1
//   resourcerelation a=G1 b=TLE
//   courserelation resource=DUR course=102 weeks=1-26
//   classlabel resource=TLE label="Terminale generale"
//   roomlabel  resource=S101 label="Salle de sciences"
//   record     table=.JRF data=0000000000a0e6400000000000a0e640
//   partition  diploma=1120 name=Langues
//   student    name=DUPONT firstname=Lea birth=12/03/2010
//   enrolment  student=536 resource=1120
//   partlink   a=1680 b=2240 obligatory=1
//              (partitions, students, enrolments and part links:
//              tools/loopback/StudentRequests.h)
//
// The base lines describe the whole-base stream the server sends
// (tools/loopback/BaseStream.h). Each table line adds one record, whose
// identifier is its rank in its table times the table's record size (the
// first place is 36, the second 72; the first family 15, the first
// sub-family 20); a place's country, a sub-family's family and the three
// identifiers of a family relation are such identifiers. A family's kind
// is 0 subjects, 1 teachers, 2 diplomas, 3 students, 4 rooms, 5 curricula,
// 6 modules.
//
// A holiday's dates are dd/mm/yyyy; `end` left out is the start. A
// weighting's value is in 1/36000 (36000 a factor of 1). A course type
// takes 1 to 13 characters of name, `colour` 0xFF00000F, `duration` the
// grid's places per hour (of the `base` line above it) and `kind` 1
// (0 none, 1 course, 2 tutorial or practical, 3 option) unless given. A
// teacher status takes 1 to 30 characters of name and, in hundredths of an
// hour, `quotity`, `t1`, `t3`, `t2fixed` (0 unless given), `weekly` (3500),
// `maxt1week`, `maxt1cycle` (0); `default=1` makes it the default one;
// `weeks` as ranges "1-41,44" (weeks 1 to 41 unless given). Sites and
// travels carry numbers of their own: a travel names its sites by their site
// numbers (from, to), its value is a duration in minutes or a negative code
// of a forbidden travel; a site's colour is 0xFF00000F unless given.
// A curriculum-module line names a curriculum and a module of lines above
// by their codes.
//
// A subject is numbered by its rank and related to itself unless it is the
// empty subject (no code, no label) or labelled "Réservation de salles" or
// "Matière à preciser"; a subject link relates the first subjects of two
// codes given before it, in both directions.
// A calendar takes 0 to 30 characters of name (none: the default
// calendar) and the weeks of its `year` and of `period1` to `period4` as
// ranges, those of a new calendar unless given (1-52; 1-13, 14-26, 27-39,
// 40-52); its period data are zero. An unavailability names its resource
// by identifier (`resource`, 0 none, the first resource is 560), `type` 1
// (0 the second kind), the `first` and `last` place of its range in the
// weekly grid and its `weeks` (1-52 unless given).
//
// A memo takes its number (1 and up, unique) and 1 to 255 characters of
// text. A course is a simple one (`kind` 2; 0 parent, 1 child) of the
// current layout: `place` (unplaced, the grid's places per week, unless
// given), `state` (1 when placed, else 3), `duration` in places (2),
// `weeks` and `potential` as ranges (weeks 1 to 52), the identifiers of its
// `subject` (0), `weighting` and `weighting2` (4, the first weighting),
// `type` (28, the first course type) and `grouping` (0), its `memo` by
// number (0 none), its `site` by site number (0 none), `owner` (a user
// code) and `protected` (0).
//
// A contribution names its `subject`, its `element` (a curriculum for
// `kind` 0, the default, or a module for 2) and its course `type` (0 none,
// the default) by identifier, with its `duration` in hundredths of an hour
// (300 is 3 h). A contribution per period names its `resource` (a diploma,
// TD or option) and its `contribution` by identifier, and may name a
// `calendar` (0 none) with a `period` 1 to 4 and be `ticked` (0 or 1).
// A resource relation names its container (`a`) and member (`b`), a course
// relation its resource, a class or room label its resource, each by the
// code of a resource line above it, or by identifier with the key followed
// by "id" (`aid=1680`, for TD and options, whose codes are empty unless they
// belong to a partition); a course relation names its course by
// identifier (the first course is 102) and takes its `weeks` (1-52 unless
// given) as they are.
//
// `record` gives the network record of any table in its current
// layout, as hexadecimal digits of exactly the table's record size; a table
// with a kind of its own may also take `record` lines, added after the lines
// of its kind.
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

// A record of any table: its slot (0..41) and its network record.
struct SeedRecord {
    int slot = 0;
    std::vector<std::uint8_t> record;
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
    bool studentManagement = false;    // the preferences' student-management option
    std::vector<SeedPlace> places;
    std::vector<SeedRecord> records;   // the other tables' lines, in seed order
};

// Where each table's records stand among a seed's records: per slot, their
// positions in seed order (the rank of a record in its table is its place
// in its slot's list plus one).
using SeedPositions = std::vector<std::vector<std::size_t>>;

// Parses a seed text; false with a message naming the line on error.
bool parseSeed(const std::string& text, Seed& seed, std::string& error);
// Reads a seed file (UTF-8 path).
bool loadSeed(const std::string& path, Seed& seed, std::string& error);
// A small built-in seed: planning DEMO.SMP number 1, profile 1, an
// administration group, supervisor "SPR" without password and user "ABC"
// with password "SECRET" assigned to profile 1.
Seed demoSeed();

} // namespace loopback
