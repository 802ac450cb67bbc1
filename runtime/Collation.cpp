/*
 * Orders Windows-1252 texts by turning each byte into weights looked up in a table built once.
 * Elements walks a text and yields a primary and an accent weight per element; compareLevel runs
 * two walks side by side for one level, and compare calls it for the primaries, then for the
 * accents, then settles the ties of the word sort. sortKey writes the same decisions out as bytes
 * through appendKey, so a change to the levels, the ignored set or the tie-breaks has to be made
 * on both paths.
 */
#include "runtime/Collation.h"

#include <array>
#include <cstdint>

namespace collation {
namespace {

// Accent weights (second level).
enum Accent : uint8_t {
    // The numeric values are the accent order, so inserting or moving a name changes the sort.
    // They must stay below 255, because appendKey stores the value plus one in a byte.
    None = 0,
    Acute,
    Grave,
    Circumflex,
    Diaeresis,
    Tilde,
    Ring,
    Cedilla,
    Caron,
    Stroke,
    Hook,
    Ligature,
    Superscript,
};

struct Weight {
    uint16_t primary = 0;   // never 0 once the table is built
    uint16_t expansion = 0; // second primary weight of a ligature, 0 if none
    uint8_t accent = None;
    bool wordIgnored = false;
};

// Each group of characters has its own range, so groups never mix: '!' gives 0x1021, '7' gives
// 0x2007 and 'c' gives 0x3002.
constexpr uint16_t controlWeight(unsigned c) { return static_cast<uint16_t>(0x0100 + c); }
constexpr uint16_t symbolWeight(unsigned c) { return static_cast<uint16_t>(0x1000 + c); }
constexpr uint16_t digitWeight(unsigned d) { return static_cast<uint16_t>(0x2000 + d); }
constexpr uint16_t letterWeight(char l) { return static_cast<uint16_t>(0x3000 + (l - 'a')); }
// One above 'z', which weighs 0x3019.
constexpr uint16_t thornWeight() { return static_cast<uint16_t>(0x3000 + 26); }

struct Table {
    std::array<Weight, 256> w{};

    // Later steps overwrite earlier ones, so their order matters: every byte first gets a control
    // or symbol weight, then digits, letters, ligatures and superscripts replace theirs. A byte
    // that no later step names, such as 0xD7, keeps its symbol weight 0x10D7.
    Table()
    {
        for (unsigned c = 0; c < 256; ++c)
            w[c].primary = c < 0x20 ? controlWeight(c) : symbolWeight(c);
        for (unsigned c = '0'; c <= '9'; ++c)
            w[c].primary = digitWeight(c - '0');
        for (char l = 'a'; l <= 'z'; ++l) {
            letter(static_cast<unsigned char>(l), l, None);
            letter(static_cast<unsigned char>(l - 'a' + 'A'), l, None);
        }
        // Letters of the upper half of Windows-1252, upper and lower case.
        struct Entry {
            unsigned char code;
            char base;
            Accent accent;
        };
        static constexpr Entry letters[] = {
            {0x83, 'f', Hook},        {0x8A, 's', Caron},       {0x8E, 'z', Caron},
            {0x9A, 's', Caron},       {0x9E, 'z', Caron},       {0x9F, 'y', Diaeresis},
            {0xAA, 'a', Superscript}, {0xBA, 'o', Superscript}, {0xC0, 'a', Grave},
            {0xC1, 'a', Acute},       {0xC2, 'a', Circumflex},  {0xC3, 'a', Tilde},
            {0xC4, 'a', Diaeresis},   {0xC5, 'a', Ring},        {0xC7, 'c', Cedilla},
            {0xC8, 'e', Grave},       {0xC9, 'e', Acute},       {0xCA, 'e', Circumflex},
            {0xCB, 'e', Diaeresis},   {0xCC, 'i', Grave},       {0xCD, 'i', Acute},
            {0xCE, 'i', Circumflex},  {0xCF, 'i', Diaeresis},   {0xD0, 'd', Stroke},
            {0xD1, 'n', Tilde},       {0xD2, 'o', Grave},       {0xD3, 'o', Acute},
            {0xD4, 'o', Circumflex},  {0xD5, 'o', Tilde},       {0xD6, 'o', Diaeresis},
            {0xD8, 'o', Stroke},      {0xD9, 'u', Grave},       {0xDA, 'u', Acute},
            {0xDB, 'u', Circumflex},  {0xDC, 'u', Diaeresis},   {0xDD, 'y', Acute},
        };
        for (const Entry& e : letters) {
            letter(e.code, e.base, e.accent);
            // The lower-case forms of 0xC0..0xDD sit 0x20 higher.
            if (e.code >= 0xC0)
                letter(static_cast<unsigned char>(e.code + 0x20), e.base, e.accent);
        }
        // The loop above cannot produce this one: 0x20 below it sits the sharp s, and the capital
        // form is at 0x9F.
        letter(0xFF, 'y', Diaeresis);
        w[0xDE] = Weight{thornWeight(), 0, None, false};
        w[0xFE] = Weight{thornWeight(), 0, None, false};
        ligature(0xC6, 'a', 'e');
        ligature(0xE6, 'a', 'e');
        ligature(0x8C, 'o', 'e');
        ligature(0x9C, 'o', 'e');
        ligature(0xDF, 's', 's');
        w[0xB2] = Weight{digitWeight(2), 0, Superscript, false};
        w[0xB3] = Weight{digitWeight(3), 0, Superscript, false};
        w[0xB9] = Weight{digitWeight(1), 0, Superscript, false};
        // Only the flag changes. The four bytes keep their symbol weights, 0x102D for the hyphen,
        // which String mode still compares.
        for (unsigned c : {0x2Du, 0x27u, 0x92u, 0xADu})
            w[c].wordIgnored = true;
    }

    void letter(unsigned char c, char base, Accent a) { w[c] = Weight{letterWeight(base), 0, a, false}; }
    void ligature(unsigned char c, char first, char second)
    {
        w[c] = Weight{letterWeight(first), letterWeight(second), Ligature, false};
    }
};

const Table& table()
{
    // Built on the first call; the language makes concurrent first calls wait until it is
    // complete.
    static const Table t;
    return t;
}

// Walks the collation elements of a text: one per character, two for a
// ligature, none for a character the mode ignores.
class Elements {
public:
    Elements(std::string_view s, Mode mode, const Table& t) : s_(s), word_(mode == Mode::Word), t_(t) {}

    // Next element; false at the end.
    bool next(uint16_t& primary, uint8_t& accent)
    {
        // The second half of a ligature goes out before another byte is read. For "œu" the walk
        // gives the weights of o, e and u, the first two with the Ligature accent.
        if (pending_ != 0) {
            primary = pending_;
            accent = Ligature;
            pending_ = 0;
            return true;
        }
        while (i_ < s_.size()) {
            // The cast keeps bytes from 0x80 up from becoming negative indexes where char is
            // signed.
            const Weight& w = t_.w[static_cast<unsigned char>(s_[i_++])];
            if (word_ && w.wordIgnored)
                continue;
            primary = w.primary;
            accent = w.accent;
            pending_ = w.expansion;
            return true;
        }
        return false;
    }

private:
    // A view, not a copy: the text must outlive the walk.
    std::string_view s_;
    bool word_;
    const Table& t_;
    std::size_t i_ = 0;
    uint16_t pending_ = 0;
};

int sign(int v) { return (v > 0) - (v < 0); }

// Stops at the first element whose chosen weights differ. The accent pass relies on the primary
// pass having returned 0, which means that both texts have the same number of elements and line up
// pairwise.
int compareLevel(std::string_view a, std::string_view b, Mode mode, bool accents)
{
    const Table& t = table();
    Elements ea(a, mode, t), eb(b, mode, t);
    for (;;) {
        uint16_t pa = 0, pb = 0;
        uint8_t aa = 0, ab = 0;
        const bool ha = ea.next(pa, aa);
        const bool hb = eb.next(pb, ab);
        // The text that ends first comes first: "ab" against "abc" gives 0 - 1 = -1. When both end
        // together the result is 0.
        if (!ha || !hb)
            return static_cast<int>(ha) - static_cast<int>(hb);
        const int d = accents ? int(aa) - int(ab) : int(pa) - int(pb);
        if (d != 0)
            return sign(d);
    }
}

std::size_t countIgnored(std::string_view s)
{
    const Table& t = table();
    std::size_t n = 0;
    for (char c : s)
        n += t.w[static_cast<unsigned char>(c)].wordIgnored ? 1 : 0;
    return n;
}

// Appends two bytes per primary weight, a zero pair, one byte per accent and a final zero. The
// high byte goes first so that byte order is numeric order. "é" in String mode gives 30 04 00 00
// 02 00.
void appendKey(std::string& key, std::string_view s, Mode mode)
{
    const Table& t = table();
    Elements primaries(s, mode, t);
    uint16_t p = 0;
    uint8_t a = 0;
    while (primaries.next(p, a)) {
        key.push_back(static_cast<char>(p >> 8));
        key.push_back(static_cast<char>(p & 0xFF));
    }
    // A primary weight is at least 0x0100, so the zero pair sorts below all of them and a text
    // comes before its own extensions.
    key.push_back('\0');
    key.push_back('\0');
    Elements accents(s, mode, t);
    // Adding one keeps the accent None apart from the zero that ends the list.
    while (accents.next(p, a))
        key.push_back(static_cast<char>(a + 1));
    key.push_back('\0');
}

} // namespace

int compare(std::string_view a, std::string_view b, Mode mode)
{
    // Equal leading bytes give equal collation elements at every level, so
    // only what follows them decides.
    std::size_t k = 0;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    while (k < n && a[k] == b[k])
        ++k;
    if (k == a.size() && k == b.size())
        return 0;
    // Ignored characters in the common prefix count equally on both sides, so the counts further
    // down can also be taken from the remainders.
    a.remove_prefix(k);
    b.remove_prefix(k);
    if (int r = compareLevel(a, b, mode, false))
        return r;
    if (int r = compareLevel(a, b, mode, true))
        return r;
    if (mode == Mode::String)
        return 0;
    const std::size_t ia = countIgnored(a), ib = countIgnored(b);
    if (ia != ib)
        return ia < ib ? -1 : 1;
    // Only Word mode gets here and the call uses String mode, so the recursion is one level deep.
    // For "a-b" against "a'b" the counts match, then the hyphen (0x102D) weighs more than the
    // apostrophe (0x1027) and the result is 1.
    return compare(a, b, Mode::String);
}

std::string sortKey(std::string_view s, Mode mode)
{
    std::string key;
    // In String mode a text without ligatures needs three bytes per character and three zeros; a
    // longer key simply grows.
    key.reserve(s.size() * 3 + 8);
    appendKey(key, s, mode);
    if (mode == Mode::Word) {
        // Tie-breaks of the word sort: fewer ignored characters first, then
        // the string sort of the whole text.
        const std::size_t n = countIgnored(s);
        // Four fixed bytes, highest first, make byte order follow the count: 00 00 00 01 for 1
        // comes before 00 00 01 00 for 256.
        for (int shift = 24; shift >= 0; shift -= 8)
            key.push_back(static_cast<char>((n >> shift) & 0xFF));
        appendKey(key, s, Mode::String);
    }
    return key;
}

} // namespace collation
