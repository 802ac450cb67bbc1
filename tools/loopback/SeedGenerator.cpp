#include "tools/loopback/SeedGenerator.h"

#include "runtime/SysUtils.h"
#include "tools/loopback/Store.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

namespace loopback {

namespace {
namespace seed_generator {

// splitmix64: a whole state step per number, the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0..n-1 (n >= 1), by multiplying the high 32 bits: no modulo bias
    // worth a thought for the small ranges used here.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32); }
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        return low + static_cast<std::int64_t>(below(static_cast<std::uint32_t>(high - low + 1)));
    }

private:
    std::uint64_t state_;
};

// The grid of the generated base (the base line of the header).
constexpr int kPlacesPerDay = 20, kHoursPerDay = 10;
constexpr double kFirstDate = 46272;   // Monday 7 September 2026
constexpr int kYearDays = 364;

const char* const kSyllables[] = {
    "ba", "be", "bo", "bra", "ca", "ce", "cha", "cli", "da", "de", "di", "dor", "fa", "fe", "fon", "ga",
    "gi", "gre", "la", "le", "li", "lo", "lu", "ma", "me", "mi", "mo", "mon", "na", "ne", "ni", "no",
    "pa", "pe", "pi", "pra", "ri", "ro", "ru", "sa", "se", "si", "sou", "ta", "te", "ti", "to", "tre",
    "va", "ve", "vi", "vo", "lan", "ville", "val", "bourg", "gny", "ac", "ieu", "on", "ier", "court",
};

struct Context;
using Emit = std::string (*)(Context&, std::size_t rank, std::size_t count);

// One generator row per seed kind: the table it fills, its weight in the
// spread, the most records it can take, and the routine that writes the
// line of its record of rank `rank` (0-based) out of `count`.
// A row's cap may depend on the counts of the rows before it (a link
// between two subjects needs two subjects). A square row (the sites) takes
// the root of its share, for the row after it (the travels) is derived: one
// record per ordered pair of its records. Square and derived rows keep
// their first count.
//
// Under a base-size profile a row takes `sized` of the profile's size
// (capped as above; a derived row stays derived) and nothing is spread. A
// row without `sized` gets no record under a profile.
using Counts = std::vector<std::size_t>;
using Cap = std::size_t (*)(const Counts&);
using Sized = std::size_t (*)(const BaseSize&);
enum class Spread { Share, Square, Pairs };

// The resource kinds in the order of their seed lines and of the kind
// numbers: teacher, grouping, diploma, tutorial group, option, room.
constexpr int kResourceKinds = 6;
using ResourceMix = std::array<std::size_t, kResourceKinds>;
enum ResourceKind { kTeachers, kGroupings, kDiplomas, kTDs, kOptions, kRooms };

// The resources of each kind a cap may count on: a profile's own (exact),
// or in the spread the least the resource row's count gives each kind
// (every kind's share only grows with that count; the resources written
// have at least as many of each kind).
struct Mix {
    ResourceMix kinds{};
    bool exact = false;
};
// The cap of a row that relates resources: a function of the counts of
// the rows before it and of the resources.
using MixCap = std::size_t (*)(const Counts&, const Mix&);

struct Row {
    const char* table;
    unsigned weight;
    Cap cap;
    Emit emit;
    Sized sized = nullptr;
    Spread spread = Spread::Share;
    MixCap mixCap = nullptr;   // in place of `cap` when set
};

ResourceMix resourceMix(const BaseSize& b)
{
    return {b.teachers, b.diplomas / 5 + 1, b.diplomas, 2 * b.diplomas, b.diplomas / 4 + 1, b.rooms};
}

// The resources after the placeholders of a spread seed of `resources`
// resources, split as a school's: one of each kind once there are six,
// the rest in the school's proportions, rounded down; what rounding leaves
// goes to the teachers unless `least`.
ResourceMix spreadMix(std::size_t resources, bool least)
{
    const ResourceMix school = resourceMix(baseSizeOf(BaseProfile::School));
    std::size_t total = 0;
    for (std::size_t k : school)
        total += k;
    const std::size_t rest = resources - std::min<std::size_t>(resources, kResourceKinds);
    const std::size_t spread = rest - std::min<std::size_t>(rest, kResourceKinds);
    ResourceMix m{};
    std::size_t given = 0;
    for (int k = 0; k < kResourceKinds; ++k)
        given += m[k] = (rest >= kResourceKinds ? 1 : 0) + spread * school[k] / total;
    if (!least)
        m[kTeachers] += rest - given;
    return m;
}

// Room groups: the last rooms, one in twenty (one once there are four
// rooms), each gathering three of the first rooms.
std::size_t roomGroups(const ResourceMix& m)
{
    return m[kRooms] >= 4 ? std::max<std::size_t>(m[kRooms] / 20, 1) : 0;
}
// A TD belongs to a diploma, two by two; an option too. The diplomas that
// hold options are the first ones.
std::size_t diplomaOfPair(const ResourceMix& m, std::size_t k) { return (k / 2) % m[kDiplomas]; }
std::size_t diplomasWithOptions(const ResourceMix& m)
{
    return m[kDiplomas] ? std::min(m[kDiplomas], (m[kOptions] + 1) / 2) : 0;
}
// The diploma of student `s` out of `students`: the students in blocks.
std::size_t diplomaOfStudent(const ResourceMix& m, std::size_t s, std::size_t students)
{
    return s * m[kDiplomas] / students;
}
// The students of a diploma holding options: those of the first diplomas.
std::size_t studentsWithOptions(const ResourceMix& m, std::size_t students)
{
    std::size_t n = 0;
    while (n < students && diplomaOfStudent(m, n, students) < diplomasWithOptions(m))
        ++n;
    return n;
}

struct Context {
    explicit Context(std::uint64_t seed) : random(seed) {}
    Random random;
    // Unique values taken so far, upper-cased, one set per kind and field
    // ("country.name").
    std::map<std::string, std::set<std::string>> taken;
    std::size_t countries = 0;   // countries generated before the places
    Counts counts;               // the lines of every row, in row order
    std::vector<std::string> subjectCodes, curriculumCodes, moduleCodes;
    std::set<std::pair<std::size_t, std::size_t>> pairs;   // the links of the row being written
    std::pair<std::size_t, std::size_t> cursor{0, 0};      // where the search for a free link goes on
    std::map<std::pair<std::size_t, std::size_t>, std::int64_t> travels;   // minutes, by {lower, higher} site
    // The resources after the placeholders, per kind; the rank of the first
    // teacher in the table.
    ResourceMix resources{};
    std::size_t placeholders = 0;
    std::vector<std::uint32_t> groupSites;   // the site of each room group and of its rooms
    std::vector<std::string> courseWeeks;    // the weeks of each course
    // The teacher, class and room of each course (0 for a kind the base has
    // none of), chosen with its place, written by the course relations.
    std::vector<std::array<std::int64_t, 3>> courseResources;
    // By resource identifier, the weeks (bits 1 to 52) in which each place
    // of the week is taken by a course placed so far.
    std::map<std::int64_t, std::vector<std::uint64_t>> occupied;
};

std::size_t countOf(const Counts& counts, const char* table);

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A capitalised word of `syllables` syllables, at most `limit` characters.
std::string word(Random& r, int syllables, std::size_t limit)
{
    std::string w;
    for (int i = 0; i < syllables; ++i) {
        const std::string s = kSyllables[r.below(sizeof kSyllables / sizeof *kSyllables)];
        if (w.size() + s.size() > limit)
            break;
        w += s;
    }
    if (w.empty())
        w = "a";
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

// A text unique among `taken` without regard to case and at most `limit`
// characters: a few tries of `natural` (made of letters and blanks), then
// the natural text cut short, a blank and the rank plus one, which no other
// rank's text can equal.
template <typename Natural>
std::string unique(std::set<std::string>& taken, std::size_t limit, std::size_t rank, Natural natural)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string t = natural();
        if (t.size() <= limit && taken.insert(upper(t)).second)
            return t;
    }
    const std::string number = std::to_string(rank + 1);
    std::string t = natural();
    t.resize(std::min(t.size(), limit - std::min(limit, number.size() + 1)));
    t = t.empty() ? number : t + " " + number;
    taken.insert(upper(t));
    return t;
}

std::string quoted(const std::string& v)
{
    return v.empty() || v.find(' ') == std::string::npos ? v : "\"" + v + "\"";
}

// A day number as dd/mm/yyyy.
std::string dateText(double day)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    char t[16];
    std::snprintf(t, sizeof t, "%02d/%02d/%04d", d, m, y);
    return t;
}

std::string civility(Context& c, std::size_t rank, std::size_t)
{
    static const char* const titles[] = {"", "M.", "Mme", "Mlle", "Dr", "Pr", "Me", "Mgr"};
    constexpr std::size_t known = sizeof titles / sizeof *titles;
    std::string t;
    if (rank < known) {
        t = titles[rank];
        c.taken["civility.title"].insert(upper(t));
    } else {
        t = unique(c.taken["civility.title"], 5, rank, [&] { return word(c.random, 1, 3) + "."; });
    }
    return "civility   title=" + quoted(t);
}

std::string admission(Context& c, std::size_t rank, std::size_t)
{
    static const char* const ways[] = {"Voie scolaire", "Apprentissage", "Formation continue", "Alternance"};
    const std::string t = unique(c.taken["admission.name"], 60, rank, [&] {
        return std::string(ways[c.random.below(4)]) + " " + word(c.random, 2 + static_cast<int>(c.random.below(3)), 20);
    });
    return "admission  name=" + quoted(t);
}

std::string country(Context& c, std::size_t rank, std::size_t)
{
    std::string code(3, 'A');
    for (char& ch : code)
        ch = static_cast<char>('A' + c.random.below(26));
    // The nationality is the name with a suffix: unique names make unique
    // nationalities while the name leaves room for the suffix.
    const std::string name = unique(c.taken["country.name"], 26, rank, [&] {
        return word(c.random, 2 + static_cast<int>(c.random.below(3)), 26);
    });
    std::string nationality = name + (c.random.below(2) ? "ien" : "ais");
    if (!c.taken["country.nationality"].insert(upper(nationality)).second)
        nationality = unique(c.taken["country.nationality"], 30, rank, [&] { return word(c.random, 3, 26) + "ois"; });
    ++c.countries;
    return "country    code=" + code + " name=" + quoted(name) + " nationality=" + quoted(nationality);
}

std::string grouping(Context& c, std::size_t rank, std::size_t)
{
    static const char* const stems[] = {"LV", "OPT", "GR", "SPE", "ATL", "SEC"};
    const std::string t = unique(c.taken["grouping.code"], 8, rank, [&] {
        std::string s = stems[c.random.below(6)];
        s += static_cast<char>('A' + c.random.below(26));
        s += static_cast<char>('A' + c.random.below(26));
        return s;
    });
    return "grouping   code=" + quoted(t);
}

std::string place(Context& c, std::size_t rank, std::size_t)
{
    static const char* const joins[] = {"", "", "", " sur ", " les ", " en "};
    const std::string name = unique(c.taken["place.name"], 30, rank, [&] {
        std::string s = word(c.random, 2 + static_cast<int>(c.random.below(2)), 14);
        const char* j = joins[c.random.below(6)];
        if (*j)
            s += j + word(c.random, 2, 10);
        return s;
    });
    // One place in twenty has no country; the others name a generated one.
    std::int64_t countryId = 0;
    if (c.countries > 0 && c.random.below(20) != 0)
        countryId = static_cast<std::int64_t>(1 + c.random.below(static_cast<std::uint32_t>(c.countries))) *
                    Store::recordSize(Store::slotOf(".PAY"));
    return "place      name=" + quoted(name) + " country=" + std::to_string(countryId);
}

// Holidays: the year cut into `count` spans, one holiday of one to three
// days inside each, so that no two start on the same day.
std::string holiday(Context& c, std::size_t rank, std::size_t count)
{
    const int span = kYearDays / static_cast<int>(count);
    const int first = static_cast<int>(rank) * span;
    const int start = first + static_cast<int>(c.random.below(static_cast<std::uint32_t>(span)));
    const int last = std::min(first + span - 1, start + static_cast<int>(c.random.below(3)));
    return "holiday    start=" + dateText(kFirstDate + start) + " end=" + dateText(kFirstDate + last);
}

// Weightings: the usual factors first, then distinct values up to a factor
// of 100 (1/36000 units).
std::string weighting(Context& c, std::size_t rank, std::size_t)
{
    static const std::uint32_t usual[] = {36000, 18000, 12000, 9000, 72000, 54000, 24000, 27000};
    std::string t;
    if (rank < sizeof usual / sizeof *usual) {
        t = std::to_string(usual[rank]);
        c.taken["weighting.value"].insert(t);
    } else {
        do
            t = std::to_string(c.random.between(1, 3600000));
        while (!c.taken["weighting.value"].insert(t).second);
    }
    return "weighting  value=" + t;
}

// Course types: the five built in, then others of random kind, colour and
// duration (up to four hours of the grid).
std::string courseType(Context& c, std::size_t rank, std::size_t)
{
    static const char* const builtIn[] = {"Aucun", "Cours", "TD", "TP", "Option"};
    static const int builtInKinds[] = {0, 1, 2, 2, 3};
    std::string name;
    int kind = 0;
    if (rank < 5) {
        name = builtIn[rank];
        kind = builtInKinds[rank];
        c.taken["coursetype.name"].insert(upper(name));
    } else {
        name = unique(c.taken["coursetype.name"], 13, rank, [&] {
            return word(c.random, 2 + static_cast<int>(c.random.below(2)), 13);
        });
        kind = static_cast<int>(c.random.below(4));
    }
    const std::uint32_t colour = c.random.below(0x1000000);
    const std::int64_t duration = c.random.between(1, 4 * kPlacesPerDay / kHoursPerDay);
    return "coursetype name=" + quoted(name) + " colour=" + std::to_string(colour) +
           " duration=" + std::to_string(duration) + " kind=" + std::to_string(kind);
}

// Teacher statuses: the first is the default; volumes in hundredths of an
// hour, weeks an interval of the year.
std::string status(Context& c, std::size_t rank, std::size_t)
{
    static const char* const usual[] = {"PEG", "PETT", "PEPTP autre", "Formateur EPS", "Educateur sportif",
                                        "Vacataire"};
    std::string name;
    if (rank < sizeof usual / sizeof *usual) {
        name = usual[rank];
        c.taken["status.name"].insert(upper(name));
    } else {
        name = unique(c.taken["status.name"], 30, rank, [&] {
            return word(c.random, 2 + static_cast<int>(c.random.below(2)), 14) + " " + word(c.random, 2, 14);
        });
    }
    const std::int64_t quotity = c.random.between(1200, 1600) * 100;
    const std::int64_t t1 = quotity / 100 * c.random.between(50, 70);
    const std::int64_t t3 = quotity / 100 * c.random.below(6);
    const std::int64_t t2fixed = c.random.between(150, 200) * 100;
    const std::int64_t firstWeek = c.random.between(1, 5), lastWeek = c.random.between(36, 44);
    return "status     name=" + quoted(name) + " quotity=" + std::to_string(quotity) + " t1=" + std::to_string(t1) +
           " t3=" + std::to_string(t3) + " t2fixed=" + std::to_string(t2fixed) +
           " default=" + (rank == 0 ? "1" : "0") + " weekly=" + std::to_string(c.random.between(15, 20) * 100) +
           " maxt1week=" + std::to_string(c.random.between(20, 35) * 100) +
           " maxt1cycle=" + std::to_string(c.random.between(40, 70) * 100) + " weeks=" +
           std::to_string(firstWeek) + "-" + std::to_string(lastWeek);
}

// A pair not taken yet among n1 x n2 (a < b when `ordered`): a few random
// tries, then the first free pair from where the last search stopped. The
// row's cap keeps the count within the pairs there are.
std::pair<std::size_t, std::size_t> freePair(Context& c, std::size_t rank, std::size_t n1, std::size_t n2,
                                             bool ordered)
{
    if (rank == 0) {
        c.pairs.clear();
        c.cursor = {0, 0};
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::size_t a = c.random.below(static_cast<std::uint32_t>(n1)), b = c.random.below(static_cast<std::uint32_t>(n2));
        if (ordered && a == b)
            continue;
        if (ordered && a > b)
            std::swap(a, b);
        if (c.pairs.insert({a, b}).second)
            return {a, b};
    }
    auto& [a, b] = c.cursor;
    while (a < n1) {
        if ((!ordered || a < b) && c.pairs.insert({a, b}).second)
            return {a, b};
        if (++b >= n2) {
            ++a;
            b = 0;
        }
    }
    return {0, 0};
}

// Subjects: a code, a label and a name, unique; owned by "ABC". None is the
// empty subject or bears one of the labels that keep a subject from being
// related to itself.
std::string subject(Context& c, std::size_t rank, std::size_t)
{
    const std::string code = unique(c.taken["subject.code"], 16, rank, [&] {
        return upper(word(c.random, 2 + static_cast<int>(c.random.below(2)), 8));
    });
    c.subjectCodes.push_back(code);
    const std::string label = unique(c.taken["subject.label"], 30, rank, [&] {
        return word(c.random, 2 + static_cast<int>(c.random.below(2)), 14) + " " + word(c.random, 2, 14);
    });
    const std::string name = label + " " + word(c.random, 3, 20);
    const std::int64_t mhj = c.random.between(0, 4);
    return "subject    code=" + quoted(code) + " label=" + quoted(label) + " name=" + quoted(name) +
           " identifier=MAT-" + std::to_string(rank + 1) + " coefficient=" + std::to_string(c.random.between(1, 4) * 100) +
           " mhj=" + std::to_string(mhj) + " mhh=" + std::to_string(mhj + c.random.between(0, 6)) + " owner=ABC";
}

std::string subjectLink(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t n = c.subjectCodes.size();
    const auto [a, b] = freePair(c, rank, n, n, true);
    return "subjectlink a=" + quoted(c.subjectCodes[a]) + " b=" + quoted(c.subjectCodes[b]);
}

// Curricula and modules: a label and a code unique in their table.
std::string training(Context& c, std::size_t rank, bool curriculum)
{
    static const char* const curricula[] = {"CAP", "BP", "BTS", "Bac pro", "Titre pro", "CQP"};
    static const char* const modules[] = {"Atelier", "Techniques de", "Pratique de", "Bases de", "Gestion de"};
    const char* kind = curriculum ? "curriculum" : "module";
    const std::string label = unique(c.taken[std::string(kind) + ".label"], 30, rank, [&] {
        const std::string head = curriculum ? curricula[c.random.below(6)] : modules[c.random.below(5)];
        return head + " " + word(c.random, 2 + static_cast<int>(c.random.below(3)), 16);
    });
    const std::string code = unique(c.taken[std::string(kind) + ".code"], 20, rank, [&] {
        return (curriculum ? "C-" : "M-") + upper(word(c.random, 2 + static_cast<int>(c.random.below(2)), 10));
    });
    (curriculum ? c.curriculumCodes : c.moduleCodes).push_back(code);
    return std::string(curriculum ? "curriculum" : "module    ") + " label=" + quoted(label) + " code=" + quoted(code);
}

std::string curriculum(Context& c, std::size_t rank, std::size_t) { return training(c, rank, true); }
std::string module(Context& c, std::size_t rank, std::size_t) { return training(c, rank, false); }

std::string curriculumModule(Context& c, std::size_t rank, std::size_t)
{
    const auto [a, b] = freePair(c, rank, c.curriculumCodes.size(), c.moduleCodes.size(), false);
    return "curriculum-module curriculum=" + quoted(c.curriculumCodes[a]) + " module=" + quoted(c.moduleCodes[b]);
}

std::string site(Context& c, std::size_t rank, std::size_t)
{
    const std::string name = unique(c.taken["site.name"], 30, rank, [&] {
        return "Site " + word(c.random, 2 + static_cast<int>(c.random.below(2)), 14);
    });
    return "site       number=" + std::to_string(rank + 1) + " name=" + quoted(name) +
           " colour=" + std::to_string(c.random.below(0x1000000));
}

// Travels: one per ordered pair of sites, from the first site's to the
// last's, the same minutes both ways.
std::string travel(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t sites = countOf(c.counts, ".SIT");
    const std::size_t from = rank / (sites - 1), other = rank % (sites - 1);
    const std::size_t to = other < from ? other : other + 1;
    auto [it, added] = c.travels.try_emplace({std::min(from, to), std::max(from, to)}, 0);
    if (added)
        it->second = c.random.between(5, 45);
    return "travel     number=" + std::to_string(rank + 1) + " from=" + std::to_string(from + 1) +
           " to=" + std::to_string(to + 1) + " value=" + std::to_string(it->second);
}

// Families of subjects, curricula and modules in turn (the kinds whose
// elements are generated); sub-families spread over the families in turn.
constexpr int kFamilyKinds[] = {0, 5, 6};

std::size_t elementsOfKind(const Counts& n, int kind)
{
    return countOf(n, kind == 0 ? ".MAT" : kind == 5 ? ".CUR" : ".MDL");
}

std::string family(Context& c, std::size_t rank, std::size_t)
{
    const std::string label = unique(c.taken["family.label"], 13, rank, [&] {
        return word(c.random, 2 + static_cast<int>(c.random.below(2)), 13);
    });
    return "family     kind=" + std::to_string(kFamilyKinds[rank % 3]) + " label=" + quoted(label);
}

std::string subfamily(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t families = countOf(c.counts, ".FMR");
    const std::string name = unique(c.taken["subfamily.name"], 13, rank, [&] {
        return word(c.random, 2 + static_cast<int>(c.random.below(2)), 13);
    });
    return "subfamily  family=" + std::to_string((rank % families + 1) * Store::recordSize(Store::slotOf(".FMR"))) +
           " name=" + quoted(name);
}

// The families that have a sub-family: the first min(families,
// sub-families).
std::size_t familiesWithSubfamilies(const Counts& n) { return std::min(countOf(n, ".FMR"), countOf(n, ".SFM")); }

// Family relations: each element of a family's kind at most once in the
// family (so in one of its sub-families), family after family.
std::string familyRelation(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t families = countOf(c.counts, ".FMR"), subfamilies = countOf(c.counts, ".SFM");
    auto& [f, e] = c.cursor;
    if (rank == 0)
        c.cursor = {0, 0};
    while (e >= elementsOfKind(c.counts, kFamilyKinds[f % 3])) {
        ++f;
        e = 0;
    }
    const int kind = kFamilyKinds[f % 3];
    const char* table = kind == 0 ? ".MAT" : kind == 5 ? ".CUR" : ".MDL";
    // The sub-families of family f are f, f + families, ...
    const std::size_t own = (subfamilies - f + families - 1) / families;
    const std::size_t sub = f + families * c.random.below(static_cast<std::uint32_t>(own));
    const std::string line =
        "familyrelation element=" + std::to_string((e + 1) * Store::recordSize(Store::slotOf(table))) +
        " family=" + std::to_string((f + 1) * Store::recordSize(Store::slotOf(".FMR"))) +
        " subfamily=" + std::to_string((sub + 1) * Store::recordSize(Store::slotOf(".SFM")));
    ++e;
    return line;
}

// Calendars: the first is the default calendar (no name); the others split
// the year into four periods at random weeks.
std::string calendar(Context& c, std::size_t rank, std::size_t)
{
    if (rank == 0) {
        c.taken["calendar.name"].insert("");
        return "calendar   name=\"\"";
    }
    const std::string name = unique(c.taken["calendar.name"], 30, rank, [&] {
        return word(c.random, 2 + static_cast<int>(c.random.below(2)), 14) + " " + word(c.random, 2, 10);
    });
    const std::int64_t a = c.random.between(8, 18), b = c.random.between(a + 6, a + 18), d = c.random.between(b + 6, 46);
    return "calendar   name=" + quoted(name) + " period1=1-" + std::to_string(a) + " period2=" + std::to_string(a + 1) +
           "-" + std::to_string(b) + " period3=" + std::to_string(b + 1) + "-" + std::to_string(d) +
           " period4=" + std::to_string(d + 1) + "-52";
}

// The identifier of a resource of the row by its rank in the row.
std::int64_t resourceId(std::size_t rank) { return static_cast<std::int64_t>(rank + 1) * Store::recordSize(Store::slotOf(".RES")); }

// Unavailabilities: a range of places inside one day over an interval of
// weeks, mostly of the first kind, of the teachers in turn (of none when
// there is no teacher).
std::string unavailability(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t teachers = c.resources[0];
    const std::int64_t resource = teachers ? resourceId(c.placeholders + rank % teachers) : 0;
    const std::int64_t day = c.random.below(5);
    const std::int64_t first = day * kPlacesPerDay + c.random.below(kPlacesPerDay);
    const std::int64_t last = std::min<std::int64_t>(day * kPlacesPerDay + kPlacesPerDay - 1,
                                                     first + c.random.below(8));
    const std::int64_t firstWeek = c.random.between(1, 40), lastWeek = c.random.between(firstWeek, 52);
    return "unavailability resource=" + std::to_string(resource) + " type=" + std::string(c.random.below(10) ? "1" : "0") +
           " first=" + std::to_string(first) + " last=" + std::to_string(last) +
           " weeks=" + std::to_string(firstWeek) + "-" + std::to_string(lastWeek);
}

// Resources: the placeholder of each kind (empty code and name, as the
// server would create them at the first load), then each kind's share in
// kind order. Codes are unique within their kind; a teacher has a civility
// and one of the usual statuses when those rows hold them; a diploma's two
// tutorial groups bear its code; a room stands on a generated site.
std::string resource(Context& c, std::size_t rank, std::size_t)
{
    static const char* const kinds[] = {"teacher", "grouping", "diploma", "td", "option", "room"};
    static const char* const firstNames[] = {"Claire", "Julien", "Sophie", "Nicolas", "Isabelle", "Thomas", "Camille",
                                             "Hugo", "Lea", "Louis", "Manon", "Paul", "Chloe", "Lucas", "Emma", "Marc"};
    static const char* const statuses[] = {"PEG", "PETT", "PEPTP autre", "Formateur EPS", "Educateur sportif",
                                           "Vacataire"};
    static const char* const levels[] = {"Seconde", "Premiere", "Terminale", "Licence", "Master", "BTS", "CAP", "DUT"};
    if (rank < c.placeholders)
        return std::string("resource   kind=") + kinds[rank] + " code= name=";
    std::size_t k = rank - c.placeholders, kind = 0;
    while (kind + 1 < kResourceKinds && k >= c.resources[kind])
        k -= c.resources[kind++];
    std::string line = std::string("resource   kind=") + kinds[kind];
    const std::string key = std::string("resource.") + kinds[kind];
    switch (kind) {
    case 0: {
        const std::string code = unique(c.taken[key], 16, k, [&] {
            std::string t(3, 'A');
            for (char& ch : t)
                ch = static_cast<char>('A' + c.random.below(26));
            return t;
        });
        const std::string name = upper(word(c.random, 2 + static_cast<int>(c.random.below(2)), 14));
        const bool woman = c.random.below(2) != 0;
        line += " code=" + quoted(code) + " name=" + name + " firstname=" + firstNames[(c.random.below(16) & ~1u) | (woman ? 0u : 1u)];
        if (countOf(c.counts, ".CIV") >= 3)
            line += std::string(" civility=") + (woman ? "Mme" : "M.");
        const std::size_t known = std::min<std::size_t>(countOf(c.counts, ".STP"), 6);
        if (known > 0)
            line += " status=" + quoted(statuses[c.random.below(static_cast<std::uint32_t>(known))]);
        line += " email=" + std::string(1, static_cast<char>(code[0] - 'A' + 'a')) + "." + std::to_string(k + 1) +
                "@etab-genere.fr";
        break;
    }
    case 1:
        line += " code=REG" + std::to_string(k + 1) + " name=" + quoted("Regroupement " + std::to_string(k + 1));
        break;
    case 2:
        line += " code=D" + std::to_string(k + 1) + " name=" +
                quoted(std::string(levels[k % 8]) + " " + std::to_string(k / 8 + 1)) +
                " count=" + std::to_string(c.random.between(18, 36));
        break;
    case 3:
        line += " code=D" + std::to_string(k / 2 + 1) + "-G" + std::to_string(k % 2 + 1) + " name=" +
                quoted("Groupe " + std::to_string(k % 2 + 1) + " D" + std::to_string(k / 2 + 1)) +
                " count=" + std::to_string(c.random.between(9, 18));
        // In the half-groups partition of its diploma (partition number d + 1).
        if (c.resources[kDiplomas] && diplomaOfPair(c.resources, k) < countOf(c.counts, ".PRT"))
            line += " partition=" + std::to_string(diplomaOfPair(c.resources, k) + 1);
        break;
    case 4:
        line += " code=OPT" + std::to_string(k + 1) + " name=" + quoted("Option " + word(c.random, 2, 14));
        // In the options partition of its diploma, after the half-groups ones.
        if (c.resources[kDiplomas] &&
            c.resources[kDiplomas] + diplomaOfPair(c.resources, k) < countOf(c.counts, ".PRT"))
            line += " partition=" + std::to_string(c.resources[kDiplomas] + diplomaOfPair(c.resources, k) + 1);
        break;
    default: {
        const std::size_t sites = countOf(c.counts, ".SIT");
        const std::size_t groups = roomGroups(c.resources), first = c.resources[kRooms] - groups;
        const bool group = k >= first;
        line += " code=S" + std::to_string(k + 1) + " name=" +
                quoted((group ? "Groupe de salles " + std::to_string(k - first + 1) : "Salle " + std::to_string(k + 1))) +
                " count=" + std::to_string(c.random.between(12, 60) / 4 * 4);
        if (group)
            line += " rooms=3";
        if (sites > 0) {
            // The three rooms of a group and the group stand on one site.
            const std::size_t g = group ? k - first : k / 3;
            std::uint32_t site = 0;
            if (group || g >= groups || k % 3 != 0)
                site = group || g < groups ? c.groupSites[g] : 1 + c.random.below(static_cast<std::uint32_t>(sites));
            else
                c.groupSites.push_back(site = 1 + c.random.below(static_cast<std::uint32_t>(sites)));
            line += " site=" + std::to_string(site);
        }
        break;
    }
    }
    return line;
}

// The identifier of resource `k` of kind `kind` (0-based in its kind).
std::int64_t resourceOf(const Context& c, int kind, std::size_t k)
{
    std::size_t rank = c.placeholders + k;
    for (int j = 0; j < kind; ++j)
        rank += c.resources[j];
    return static_cast<std::int64_t>(rank + 1) * Store::recordSize(Store::slotOf(".RES"));
}

std::int64_t idOf(const char* table, std::size_t k)
{
    return static_cast<std::int64_t>(k + 1) * Store::recordSize(Store::slotOf(table));
}

// Resource relations, in this order: each resource's marker (its relation
// with itself), each diploma's TD and options, each grouping's diplomas
// (five in a row), each room group's three rooms.
std::size_t resourceRelations(const ResourceMix& m)
{
    std::size_t n = 0;
    for (std::size_t k : m)
        n += k;
    if (m[kDiplomas])
        n += m[kTDs] + m[kOptions];
    if (m[kGroupings])
        n += m[kDiplomas];
    return n + 3 * roomGroups(m);
}

std::string resourceRelation(Context& c, std::size_t rank, std::size_t)
{
    const ResourceMix& m = c.resources;
    auto line = [](std::int64_t a, std::int64_t b) {
        return "resourcerelation aid=" + std::to_string(a) + " bid=" + std::to_string(b);
    };
    std::size_t k = rank;
    for (int kind = 0; kind < kResourceKinds; ++kind) {
        if (k < m[kind])
            return line(resourceOf(c, kind, k), resourceOf(c, kind, k));
        k -= m[kind];
    }
    if (m[kDiplomas]) {
        for (int kind : {kTDs, kOptions}) {
            if (k < m[kind])
                return line(resourceOf(c, kDiplomas, diplomaOfPair(m, k)), resourceOf(c, kind, k));
            k -= m[kind];
        }
    }
    if (m[kGroupings]) {
        if (k < m[kDiplomas])
            return line(resourceOf(c, kGroupings, k / 5 % m[kGroupings]), resourceOf(c, kDiplomas, k));
        k -= m[kDiplomas];
    }
    const std::size_t groups = roomGroups(m);
    return line(resourceOf(c, kRooms, m[kRooms] - groups + k / 3), resourceOf(c, kRooms, k));
}

// Course relations: each course with the teacher, class and room chosen
// with it (course below), for the course's weeks; the kinds there are none
// of are left out.
std::size_t courseRelationsPerCourse(const ResourceMix& m)
{
    return (m[kTeachers] > 0) + (m[kDiplomas] > 0) + (m[kRooms] > roomGroups(m));
}

std::string courseRelation(Context& c, std::size_t rank, std::size_t)
{
    const ResourceMix& m = c.resources;
    const std::size_t per = courseRelationsPerCourse(m), course = rank / per;
    std::size_t slot = rank % per;
    // The kinds the base has, in the order teacher, class, room.
    const bool kinds[3] = {m[kTeachers] > 0, m[kDiplomas] > 0, m[kRooms] > roomGroups(m)};
    std::size_t k = 0;
    while (!kinds[k] || slot-- != 0)
        ++k;
    return "courserelation resourceid=" + std::to_string(c.courseResources[course][k]) +
           " course=" + std::to_string(idOf(".CRS", course)) + " weeks=" + c.courseWeeks[course];
}

// Long labels: of the diplomas in turn, of rooms in turn.
std::string classLabel(Context& c, std::size_t rank, std::size_t)
{
    static const char* const tracks[] = {"generale", "technologique", "professionnelle", "sciences", "lettres",
                                         "economie et gestion"};
    return "classlabel resourceid=" + std::to_string(resourceOf(c, kDiplomas, rank)) + " label=" +
           quoted("Classe " + std::to_string(rank + 1) + ", filiere " + tracks[c.random.below(6)] + " " +
                  word(c.random, 2, 14));
}

std::string roomLabel(Context& c, std::size_t rank, std::size_t)
{
    static const char* const uses[] = {"Salle de cours", "Laboratoire", "Salle informatique", "Atelier",
                                       "Amphitheatre", "Salle polyvalente"};
    return "roomlabel  resourceid=" + std::to_string(resourceOf(c, kRooms, rank)) + " label=" +
           quoted(std::string(uses[c.random.below(6)]) + " " + std::to_string(rank + 1) + ", batiment " +
                  word(c.random, 2, 12));
}

// Partitions: each diploma's half-groups (numbers 1 to the diplomas), then
// the options of the diplomas that have some.
std::string partition(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t diplomas = c.resources[kDiplomas];
    const bool halves = rank < diplomas;
    return "partition  diploma=" + std::to_string(resourceOf(c, kDiplomas, halves ? rank : rank - diplomas)) +
           " name=" + (halves ? "Demi-groupes" : "Options");
}

// Part links: in each diploma holding options, its first TD with its
// first option (optional, as a link with an option is).
std::size_t partLinks(const ResourceMix& m) { return std::min(diplomasWithOptions(m), (m[kTDs] + 1) / 2); }

std::string partLink(Context& c, std::size_t rank, std::size_t)
{
    return "partlink   a=" + std::to_string(resourceOf(c, kTDs, 2 * rank)) +
           " b=" + std::to_string(resourceOf(c, kOptions, 2 * rank)) + " obligatory=0";
}

// Students: a name, a first name and a birth date, the three together
// unique without regard to case.
std::string student(Context& c, std::size_t rank, std::size_t)
{
    static const char* const firstNames[] = {"Lea", "Lucas", "Emma", "Hugo", "Chloe", "Louis", "Manon", "Jules",
                                             "Camille", "Nathan", "Ines", "Adam", "Sarah", "Arthur", "Jade", "Tom"};
    std::string name, first, birth;
    for (int attempt = 0;; ++attempt) {
        name = upper(word(c.random, 2 + static_cast<int>(c.random.below(2)), 14));
        if (attempt >= 4)
            name += " " + std::to_string(rank + 1);
        first = firstNames[c.random.below(16)];
        birth = dateText(kFirstDate - 365 * c.random.between(15, 22) + c.random.below(365));
        if (c.taken["student"].insert(upper(name) + "|" + upper(first) + "|" + birth).second)
            break;
    }
    return "student    name=" + quoted(name) + " firstname=" + first + " birth=" + birth;
}

// Enrolments: each student in its diploma, then (with a profile) in one of
// the diploma's two TD, then the students of the diplomas holding options
// in one of them.
std::string enrolment(Context& c, std::size_t rank, std::size_t)
{
    const ResourceMix& m = c.resources;
    const std::size_t students = countOf(c.counts, ".ELE");
    const std::size_t s = rank % students, d = diplomaOfStudent(m, s, students);
    std::int64_t resource = resourceOf(c, kDiplomas, d);
    if (rank >= 2 * students)
        resource = resourceOf(c, kOptions, 2 * d + (2 * d + 1 < m[kOptions] ? s / 2 % 2 : 0));
    else if (rank >= students)
        resource = resourceOf(c, kTDs, 2 * d + s % 2);
    return "enrolment  student=" + std::to_string(idOf(".ELE", s)) + " resource=" + std::to_string(resource);
}

std::size_t enrolments(const Counts& n, const Mix& mix)
{
    const std::size_t students = countOf(n, ".ELE");
    if (!mix.kinds[kDiplomas])
        return 0;
    if (!mix.exact)
        return students;
    return 2 * students + studentsWithOptions(mix.kinds, students);
}

// Contributions per period: diplomas in turn, each with contributions
// taken apart; one in three without calendar, the others for a period of a
// named calendar.
std::string periodContribution(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t diplomas = c.resources[kDiplomas], contributions = countOf(c.counts, ".PAM");
    const std::size_t d = rank % diplomas, p = (rank / diplomas + 7 * d) % contributions;
    std::string line = "periodcontribution resource=" + std::to_string(resourceOf(c, kDiplomas, d)) +
                       " contribution=" + std::to_string(idOf(".PAM", p));
    const std::size_t calendars = countOf(c.counts, ".CAL");
    if (calendars > 1 && c.random.below(3) != 0)
        line += " calendar=" + std::to_string(idOf(".CAL", 1 + c.random.below(static_cast<std::uint32_t>(calendars - 1)))) +
                " period=" + std::to_string(c.random.between(1, 4));
    return line;
}

// Memos numbered 1, 2, 3 ...
std::string memo(Context& c, std::size_t rank, std::size_t)
{
    static const char* const texts[] = {"Apporter les blouses", "Salle informatique reservee", "Groupe en demi-classe",
                                        "Sortie pedagogique", "Examen blanc", "Prevoir un videoprojecteur"};
    return "memo       number=" + std::to_string(rank + 1) + " text=" +
           quoted(std::string(texts[c.random.below(6)]) + " " + word(c.random, 2, 14));
}

// Courses: simple courses of a generated subject, course type and
// weighting, now and then of a course grouping and a site; one in ten
// with a memo; their weeks are the year or one of its halves. Each has a
// teacher, a class (a diploma or, one in three, a TD of it) and one of the
// rooms outside the room groups, written by the course relations. Three in
// four are meant to be placed within one day of the grid, where none of
// their resources has another course in one of their weeks, as a data
// server keeps a timetable: a class there is the diploma with its TD and
// options, as the program's placement checks see it, and the room is any
// free one. A course that finds no such place after a few tries is left
// unplaced.
constexpr int kDays = 5, kPlacesPerWeek = kDays * kPlacesPerDay;

std::uint64_t weeksMask(const std::string& weeks)
{
    const auto dash = weeks.find('-');
    const int first = std::stoi(weeks.substr(0, dash)), last = std::stoi(weeks.substr(dash + 1));
    std::uint64_t mask = 0;
    for (int w = first; w <= last; ++w)
        mask |= std::uint64_t{1} << w;
    return mask;
}

// Whether `resource` is free at places [place, place + duration) in `weeks`.
bool freeAt(const Context& c, std::int64_t resource, int place, int duration, std::uint64_t weeks)
{
    const auto it = c.occupied.find(resource);
    if (it == c.occupied.end())
        return true;
    for (int p = place; p < place + duration; ++p)
        if (it->second[static_cast<std::size_t>(p)] & weeks)
            return false;
    return true;
}

void take(Context& c, std::int64_t resource, int place, int duration, std::uint64_t weeks)
{
    std::vector<std::uint64_t>& places = c.occupied[resource];
    places.resize(kPlacesPerWeek, 0);
    for (int p = place; p < place + duration; ++p)
        places[static_cast<std::size_t>(p)] |= weeks;
}

std::string course(Context& c, std::size_t, std::size_t)
{
    auto pick = [&](const char* table) -> std::int64_t {
        const std::size_t n = countOf(c.counts, table);
        return n ? static_cast<std::int64_t>(1 + c.random.below(static_cast<std::uint32_t>(n))) *
                       Store::recordSize(Store::slotOf(table))
                 : 0;
    };
    const ResourceMix& m = c.resources;
    static const char* const weeks[] = {"1-52", "1-52", "1-26", "27-52"};
    const std::int64_t duration = c.random.between(1, 3) * (kPlacesPerDay / kHoursPerDay);
    std::string line = "course     subject=" + std::to_string(pick(".MAT")) + " type=" + std::to_string(pick(".TYP"));
    // Most courses weigh a factor of 1, the first weighting.
    if (countOf(c.counts, ".PON") > 0)
        line += " weighting=" + std::to_string(c.random.below(8) ? Store::recordSize(Store::slotOf(".PON")) : pick(".PON"));
    line += " duration=" + std::to_string(duration);
    c.courseWeeks.push_back(weeks[c.random.below(4)]);
    const std::uint64_t mask = weeksMask(c.courseWeeks.back());

    // The teacher and the class; the resources whose courses the class's
    // courses must not meet.
    std::array<std::int64_t, 3> chosen{};
    std::vector<std::int64_t> checked;
    if (m[kTeachers] > 0) {
        chosen[0] = resourceOf(c, kTeachers, c.random.below(static_cast<std::uint32_t>(m[kTeachers])));
        checked.push_back(chosen[0]);
    }
    if (m[kDiplomas] > 0) {
        const std::size_t d = c.random.below(static_cast<std::uint32_t>(m[kDiplomas]));
        const std::int64_t diploma = resourceOf(c, kDiplomas, d);
        checked.push_back(diploma);
        if (m[kTDs] > 2 * d && c.random.below(3) == 0) {
            chosen[1] = resourceOf(c, kTDs, 2 * d + (m[kTDs] > 2 * d + 1 ? c.random.below(2) : 0));
            checked.push_back(chosen[1]);
        } else {
            chosen[1] = diploma;
            // Its TD and options: those of diplomaOfPair d.
            for (int kind : {kTDs, kOptions})
                for (std::size_t k = 2 * d; k < m[kind]; k += 2 * m[kDiplomas])
                    for (std::size_t pair = k; pair < std::min(k + 2, m[kind]); ++pair)
                        checked.push_back(resourceOf(c, kind, pair));
        }
    }
    const std::size_t rooms = m[kRooms] > roomGroups(m) ? m[kRooms] - roomGroups(m) : 0;
    const bool placed = c.random.below(4) != 0;
    int place = -1;
    if (placed) {
        for (int attempt = 0; attempt < 40 && place < 0; ++attempt) {
            const int at = static_cast<int>(c.random.below(kDays)) * kPlacesPerDay +
                           static_cast<int>(c.random.between(0, kPlacesPerDay - duration));
            if (!std::all_of(checked.begin(), checked.end(),
                             [&](std::int64_t r) { return freeAt(c, r, at, static_cast<int>(duration), mask); }))
                continue;
            if (rooms == 0) {
                place = at;
                break;
            }
            const std::size_t first = c.random.below(static_cast<std::uint32_t>(rooms));
            for (std::size_t k = 0; k < rooms; ++k) {
                const std::int64_t room = resourceOf(c, kRooms, (first + k) % rooms);
                if (freeAt(c, room, at, static_cast<int>(duration), mask)) {
                    chosen[2] = room;
                    place = at;
                    break;
                }
            }
        }
    }
    if (place >= 0) {
        line += " place=" + std::to_string(place);
        for (std::int64_t r : chosen)
            if (r != 0)
                take(c, r, place, static_cast<int>(duration), mask);
    } else if (rooms > 0) {
        chosen[2] = resourceOf(c, kRooms, c.random.below(static_cast<std::uint32_t>(rooms)));
    }
    c.courseResources.push_back(chosen);
    line += " weeks=" + c.courseWeeks.back();
    if (c.random.below(5) == 0)
        line += " grouping=" + std::to_string(pick(".RGC"));
    const std::size_t memos = countOf(c.counts, ".MCR");
    if (memos > 0 && c.random.below(10) == 0)
        line += " memo=" + std::to_string(1 + c.random.below(static_cast<std::uint32_t>(memos)));
    const std::size_t sites = countOf(c.counts, ".SIT");
    if (sites > 1)
        line += " site=" + std::to_string(1 + c.random.below(static_cast<std::uint32_t>(sites)));
    return line + " owner=ABC";
}

// Subject contributions: a curriculum or a module receives hours of a
// subject, each (element, subject) once, without course type or as
// "Cours" (the second course type).
std::string contribution(Context& c, std::size_t rank, std::size_t)
{
    const std::size_t curricula = countOf(c.counts, ".CUR"), modules = countOf(c.counts, ".MDL");
    const auto [e, s] = freePair(c, rank, curricula + modules, countOf(c.counts, ".MAT"), false);
    const bool ofModule = e >= curricula;
    const std::size_t element = (ofModule ? e - curricula : e) + 1;
    const bool typed = countOf(c.counts, ".TYP") >= 2 && c.random.below(2) == 0;
    return "contribution subject=" + std::to_string((s + 1) * Store::recordSize(Store::slotOf(".MAT"))) +
           " kind=" + (ofModule ? "2" : "0") + " element=" +
           std::to_string(element * Store::recordSize(Store::slotOf(ofModule ? ".MDL" : ".CUR"))) +
           " type=" + std::to_string(typed ? 2 * Store::recordSize(Store::slotOf(".TYP")) : 0) +
           " duration=" + std::to_string(50 * c.random.between(1, 12));
}

constexpr std::size_t kMany = 1000000;

// A text made unique by its rank plus one must fit its field: five
// characters of a civility's title hold 99,999 at most.
const Row kRows[] = {
    {".CIV", 1, [](const Counts&) -> std::size_t { return 99999; }, civility,
     [](const BaseSize&) -> std::size_t { return 8; }},
    {".PAY", 1, [](const Counts&) { return kMany; }, country,
     [](const BaseSize& b) { return 8 + b.diplomas / 10; }},
    {".MAD", 1, [](const Counts&) { return kMany; }, admission, [](const BaseSize&) -> std::size_t { return 4; }},
    {".RGC", 1, [](const Counts&) { return kMany; }, grouping, [](const BaseSize& b) { return 2 + b.courses / 60; }},
    {".LIE", 3, [](const Counts&) { return 10 * kMany; }, place, [](const BaseSize& b) { return 2 + b.teachers / 4; }},
    {".JRF", 1, [](const Counts&) -> std::size_t { return 100; }, holiday,
     [](const BaseSize&) -> std::size_t { return 10; }},
    {".PON", 1, [](const Counts&) { return kMany; }, weighting, [](const BaseSize&) -> std::size_t { return 13; }},
    {".TYP", 1, [](const Counts&) { return kMany; }, courseType, [](const BaseSize& b) { return 6 + b.courses / 2000; }},
    {".STP", 1, [](const Counts&) { return kMany; }, status, [](const BaseSize& b) { return 6 + b.teachers / 200; }},
    {".MAT", 3, [](const Counts&) { return kMany; }, subject, [](const BaseSize& b) { return 20 + b.courses / 15; }},
    {".RLM", 1,
     [](const Counts& n) {
         const std::size_t s = countOf(n, ".MAT");
         return std::min(kMany, s * (s - std::min<std::size_t>(s, 1)) / 2);
     },
     subjectLink, [](const BaseSize& b) { return (20 + b.courses / 15) / 4; }},
    {".CUR", 1, [](const Counts&) { return kMany; }, curriculum, [](const BaseSize& b) { return 2 + b.diplomas / 5; }},
    {".MDL", 1, [](const Counts&) { return kMany; }, module, [](const BaseSize& b) { return 6 + 3 * b.diplomas / 5; }},
    {".RCM", 1, [](const Counts& n) { return std::min(kMany, countOf(n, ".CUR") * countOf(n, ".MDL")); },
     curriculumModule, [](const BaseSize& b) { return 8 + 4 * b.diplomas / 5; }},
    {".SIT", 2, [](const Counts&) -> std::size_t { return 12; }, site, [](const BaseSize& b) { return 1 + b.rooms / 100; },
     Spread::Square},
    {".TSI", 0, [](const Counts&) -> std::size_t { return 12 * 11; }, travel, nullptr, Spread::Pairs},
    {".FMR", 1, [](const Counts&) { return kMany; }, family, [](const BaseSize& b) { return 3 + b.diplomas / 20; }},
    {".SFM", 1, [](const Counts& n) { return countOf(n, ".FMR") ? kMany : 0; }, subfamily,
     [](const BaseSize& b) { return 2 * (3 + b.diplomas / 20); }},
    {".RFM", 2,
     [](const Counts& n) {
         const std::size_t k = familiesWithSubfamilies(n);
         // families 0, 3, 6... hold subjects, 1, 4... curricula, 2, 5... modules
         return std::min(kMany, (k + 2) / 3 * countOf(n, ".MAT") + (k + 1) / 3 * countOf(n, ".CUR") +
                                    k / 3 * countOf(n, ".MDL"));
     },
     familyRelation, [](const BaseSize& b) { return (20 + b.courses / 15) / 2; }},
    // The rows of the timetable itself: resources (placeholders, then the
    // kinds' shares of resourceMix), memos, courses.
    {".RES", 3, [](const Counts&) { return kMany; }, resource,
     [](const BaseSize& b) {
         const ResourceMix m = resourceMix(b);
         std::size_t n = kResourceKinds;
         for (std::size_t k : m)
             n += k;
         return n;
     }},
    {".MCR", 1, [](const Counts&) { return kMany; }, memo, [](const BaseSize& b) { return 1 + b.courses / 20; }},
    {".CRS", 4, [](const Counts&) { return 10 * kMany; }, course, [](const BaseSize& b) { return b.courses; }},
    {".CAL", 1, [](const Counts&) { return kMany; }, calendar, [](const BaseSize&) -> std::size_t { return 3; }},
    {".IRS", 2, [](const Counts&) { return 10 * kMany; }, unavailability, [](const BaseSize& b) { return b.teachers; }},
    {".PAM", 1,
     [](const Counts& n) { return std::min(kMany, (countOf(n, ".CUR") + countOf(n, ".MDL")) * countOf(n, ".MAT")); },
     contribution, [](const BaseSize& b) { return 4 * (2 + b.diplomas / 5) + 2 * (6 + 3 * b.diplomas / 5); }},
    // The relations of the resources and courses above, labels,
    // partitions, students and their enrolments, contributions per period.
    {".RLR", 2, nullptr, resourceRelation, [](const BaseSize&) { return kMany; }, Spread::Share,
     [](const Counts&, const Mix& m) { return resourceRelations(m.kinds); }},
    {".RLC", 3, nullptr, courseRelation, [](const BaseSize&) { return kMany; }, Spread::Share,
     [](const Counts& n, const Mix& m) { return countOf(n, ".CRS") * courseRelationsPerCourse(m.kinds); }},
    {".LCL", 1, nullptr, classLabel, [](const BaseSize&) { return kMany; }, Spread::Share,
     [](const Counts&, const Mix& m) { return m.kinds[kDiplomas]; }},
    {".LSL", 1, nullptr, roomLabel, [](const BaseSize& b) { return b.rooms / 3 + 1; }, Spread::Share,
     [](const Counts&, const Mix& m) { return m.kinds[kRooms]; }},
    {".PRT", 1, nullptr, partition, [](const BaseSize&) { return kMany; }, Spread::Share,
     [](const Counts&, const Mix& m) { return m.kinds[kDiplomas] + diplomasWithOptions(m.kinds); }},
    {".LPP", 1, nullptr, partLink, [](const BaseSize&) { return kMany; }, Spread::Share,
     [](const Counts&, const Mix& m) { return partLinks(m.kinds); }},
    {".ELE", 3, [](const Counts&) { return kMany; }, student, [](const BaseSize& b) { return b.students; }},
    {".RRE", 3, nullptr, enrolment, [](const BaseSize&) { return kMany; }, Spread::Share, enrolments},
    {".RAP", 1, nullptr, periodContribution, [](const BaseSize& b) { return 2 * b.diplomas; }, Spread::Share,
     [](const Counts& n, const Mix& m) { return m.kinds[kDiplomas] * countOf(n, ".PAM"); }},
};
constexpr std::size_t kRowCount = sizeof kRows / sizeof *kRows;

std::size_t countOf(const Counts& counts, const char* table)
{
    for (std::size_t i = 0; i < kRowCount && i < counts.size(); ++i)
        if (std::string(kRows[i].table) == table)
            return counts[i];
    return 0;
}

std::size_t squareRoot(std::size_t n)
{
    std::size_t r = 0;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

std::size_t capOf(std::size_t i, const Counts& counts, const Mix& mix)
{
    return kRows[i].mixCap ? kRows[i].mixCap(counts, mix) : kRows[i].cap(counts);
}

// The least resources of each kind a spread with these counts writes.
Mix leastMix(const Counts& counts) { return {spreadMix(countOf(counts, ".RES"), true), false}; }

// The lines of each row: shares by weight, capped (a square row the root of
// its share, the derived row after it a record per ordered pair), what is
// left given one by one to the share rows in order that still have room.
// Under a profile: each row's size, capped; derived rows derived.
Counts sized(const BaseSize& size)
{
    Counts counts(kRowCount, 0);
    const Mix mix{resourceMix(size), true};
    for (std::size_t i = 0; i < kRowCount; ++i) {
        if (kRows[i].spread == Spread::Pairs)
            counts[i] = counts[i - 1] * (counts[i - 1] - std::min<std::size_t>(counts[i - 1], 1));
        else if (kRows[i].sized)
            counts[i] = std::min(capOf(i, counts, mix), kRows[i].sized(size));
    }
    return counts;
}

Counts spread(std::size_t records)
{
    Counts counts(kRowCount, 0);
    unsigned weights = 0;
    for (const Row& r : kRows)
        weights += r.weight;
    std::size_t given = 0;
    for (std::size_t i = 0; i < kRowCount; ++i) {
        const std::size_t share = records / weights * kRows[i].weight;
        switch (kRows[i].spread) {
        case Spread::Share: counts[i] = std::min(capOf(i, counts, leastMix(counts)), share); break;
        case Spread::Square: counts[i] = std::min(capOf(i, counts, leastMix(counts)), squareRoot(share)); break;
        case Spread::Pairs: counts[i] = counts[i - 1] * (counts[i - 1] - std::min<std::size_t>(counts[i - 1], 1)); break;
        }
        given += counts[i];
    }
    while (given < records) {
        bool room = false;
        for (std::size_t i = 0; i < kRowCount && given < records; ++i)
            if (kRows[i].spread == Spread::Share && counts[i] < capOf(i, counts, leastMix(counts))) {
                ++counts[i];
                ++given;
                room = true;
            }
        if (!room)
            break;
    }
    return counts;
}

const char kHeader[] =
    "planning   name=GEN.SMP number=1 port=49300\n"
    "profile    number=1 name=GEN port=49300\n"
    "group      number=1 name=Administration type=0 rights=1-33,50-54\n"
    "group      number=2 name=Saisie type=1 rights=1-33,50-54\n"
    "user       number=1 code=SPR password= display=Superviseur admin=1\n"
    "user       number=2 code=ABC password=SECRET display=\"Alice B.\" admin=1\n"
    "assignment number=1 profile=1 group=1 user=2\n"
    "base       establishment=\"Etablissement genere\" places=20 hours=10 days=5 workdays=62 start=8\n";

// The bases of a large school or university manage students, so that
// their students can be reached through the students port; the demo's
// and a spread's do not, as the sample.
bool managesStudents(BaseProfile profile)
{
    return profile == BaseProfile::School || profile == BaseProfile::University;
}

} // namespace seed_generator
} // namespace

std::size_t seedGeneratorCapacity()
{
    seed_generator::Counts counts(seed_generator::kRowCount, 0);
    std::size_t total = 0;
    for (std::size_t i = 0; i < seed_generator::kRowCount; ++i) {
        counts[i] = seed_generator::kRows[i].spread == seed_generator::Spread::Pairs
                        ? counts[i - 1] * (counts[i - 1] - 1)
                        : seed_generator::capOf(i, counts, seed_generator::leastMix(counts));
        total += counts[i];
    }
    return total;
}

BaseSize baseSizeOf(BaseProfile profile)
{
    switch (profile) {
    case BaseProfile::Demo: return {40, 12, 8, 6, 150};
    case BaseProfile::School: return {2000, 300, 150, 100, 3000};
    case BaseProfile::University: return {20000, 2000, 800, 600, 30000};
    case BaseProfile::None: break;
    }
    return {};
}

bool baseProfileByName(const std::string& name, BaseProfile& profile)
{
    static const std::pair<const char*, BaseProfile> names[] = {
        {"demo", BaseProfile::Demo}, {"school", BaseProfile::School}, {"university", BaseProfile::University}};
    for (const auto& [n, p] : names)
        if (name == n) {
            profile = p;
            return true;
        }
    return false;
}

GeneratedSeed generateSeed(const SeedGeneratorOptions& options)
{
    const bool profiled = options.profile != BaseProfile::None;
    const seed_generator::Counts counts =
        profiled ? seed_generator::sized(baseSizeOf(options.profile))
                 : seed_generator::spread(std::min(options.records, seedGeneratorCapacity()));
    std::size_t records = 0;
    for (std::size_t n : counts)
        records += n;
    seed_generator::Context c(options.randomSeed);
    c.counts = counts;
    // The resources after the placeholders: the profile's, or without one
    // the row's count split as a school's.
    const std::size_t resources = seed_generator::countOf(counts, ".RES");
    c.placeholders = std::min<std::size_t>(resources, seed_generator::kResourceKinds);
    c.resources = profiled ? seed_generator::resourceMix(baseSizeOf(options.profile))
                           : seed_generator::spreadMix(resources, false);
    static const char* const profileNames[] = {"", "the demo", "a large school", "a large university"};
    GeneratedSeed g;
    g.text = "# A generated seed: " +
             (profiled ? std::string(profileNames[static_cast<int>(options.profile)]) + ", " : std::string()) +
             std::to_string(records) + " records, random seed " + std::to_string(options.randomSeed) + ".\n";
    g.text += seed_generator::kHeader;
    if (seed_generator::managesStudents(options.profile))
        g.text += "base       students=1\n";
    for (std::size_t i = 0; i < seed_generator::kRowCount; ++i) {
        for (std::size_t k = 0; k < counts[i]; ++k) {
            g.text += seed_generator::kRows[i].emit(c, k, counts[i]);
            g.text += '\n';
        }
        std::size_t held = counts[i];
        // A subject comes with its relation to itself, a link (of subjects,
        // of parts) is stored both ways.
        if (std::string(seed_generator::kRows[i].table) == ".RLM")
            held = seed_generator::countOf(counts, ".MAT") + 2 * counts[i];
        if (std::string(seed_generator::kRows[i].table) == ".LPP")
            held = 2 * counts[i];
        g.tables.push_back({seed_generator::kRows[i].table, held, counts[i]});
    }
    return g;
}

} // namespace loopback
