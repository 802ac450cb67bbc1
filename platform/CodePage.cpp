/*
 * Converts text between 8-bit code pages, UTF-16 and UTF-8. toUtf16 and fromUtf16 first fold the
 * system code-page numbers into Windows-1252, then convert four code pages with code of their own
 * and send the others to iconv through a descriptor pair cached per thread. The cached descriptors
 * carry shift state from one call to the next, so each iconv run starts with a reset. The
 * Windows-1252 helpers share a single table for 0x80..0x9F, read by index in one direction and
 * searched in the other. Bad input is replaced and the conversion goes on; it does not end the
 * call.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same value.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Runs before each switch and cache lookup, so 0, 3 and 1252 take the same direct path and iconv
// is not asked for code page 0.
int normalise(int codePage)
{
    if (codePage == 0 || codePage == 3) // system and thread code page
        return kCodePageWindows1252;
    return codePage;
}

// Maps a code-page number to the name iconv knows. An empty result means there is no name to try,
// which converters() treats as no converter.
std::string iconvName(int codePage)
{
    switch (codePage) {
    case 1: return "CP850";   // OEM code page of a French system
    case 2: return "MACINTOSH";
    // The byte order is spelled out because glibc's plain "UTF-16" writes a byte order mark when
    // encoding.
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 10000: return "MACINTOSH";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 50220: return "ISO-2022-JP";
    case 51932: return "EUC-JP";
    case 54936: return "GB18030";
    case 65000: return "UTF-7";
    default:
        // The ISO-8859 parts follow the number: 28592 - 28590 gives ISO-8859-2, and 28605 gives
        // ISO-8859-15.
        if (codePage >= 28592 && codePage <= 28605)
            return "ISO-8859-" + std::to_string(codePage - 28590);
        // 932 becomes "CP932". Whether such a converter exists is settled only by iconv_open.
        // Negative numbers and those above 65535 fall through to the empty name.
        if (codePage > 0 && codePage < 65536)
            return "CP" + std::to_string(codePage);
        return {};
    }
}

// Owns both descriptors and closes them. A copy would close them twice, so a pair is held only
// through unique_ptr. Unopened is -1, the value iconv_open returns on failure, not null.
struct IconvPair {
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);
    iconv_t fromWide = reinterpret_cast<iconv_t>(-1);
    ~IconvPair()
    {
        if (toWide != reinterpret_cast<iconv_t>(-1))
            iconv_close(toWide);
        if (fromWide != reinterpret_cast<iconv_t>(-1))
            iconv_close(fromWide);
    }
    bool ok() const
    {
        return toWide != reinterpret_cast<iconv_t>(-1) && fromWide != reinterpret_cast<iconv_t>(-1);
    }
};

// One pair of descriptors per code page and thread; nullptr when iconv
// has no converter for the code page.
IconvPair* converters(int codePage)
{
    // Being per thread, the map needs no lock, and no two threads share a descriptor's conversion
    // state. The returned pointer stays valid until the thread ends, since entries are never
    // erased.
    thread_local std::map<int, std::unique_ptr<IconvPair>> cache;
    auto it = cache.find(codePage);
    if (it != cache.end())
        return it->second.get();
    std::unique_ptr<IconvPair> p;
    std::string name = iconvName(codePage);
    if (!name.empty()) {
        p = std::make_unique<IconvPair>();
        p->toWide = iconv_open("UTF-16LE", name.c_str());
        p->fromWide = iconv_open(name.c_str(), "UTF-16LE");
        // Both directions must open. If just one did, the reset destroys the pair and so closes
        // that one.
        if (!p->ok())
            p.reset();
    }
    IconvPair* raw = p.get();
    // A null entry is stored too, so an unknown code page costs the failing iconv_open calls only
    // once per thread.
    cache.emplace(codePage, std::move(p));
    return raw;
}

// Joins a little-endian byte pair, matching the "UTF-16LE" the descriptors were opened with: AC 20
// gives 0x20AC. The casts to unsigned char stop bytes from 0x80 up being sign-extended into the
// high half.
void appendUnit(std::u16string& out, const char* p)
{
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                        (static_cast<unsigned char>(p[1]) << 8)));
}

CodePageResult iconvToWide(iconv_t cd, std::string_view in, std::u16string& out, std::string* error)
{
    // Puts the cached descriptor back in its initial state; otherwise a shift sequence from an
    // earlier text would change how this one is read.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Units are taken before the result is looked at, because iconv may have converted part of
        // the input before it reports an error.
        for (char* q = buf; q + 1 < dst; q += 2)
            appendUnit(out, q);
        if (r == static_cast<size_t>(-1)) {
            // Only the buffer was full. iconv has already advanced src and srcLeft, so the next
            // round goes on from there with an empty buffer.
            if (errno == E2BIG)
                continue;
            if (errno == EILSEQ || errno == EINVAL) {
                // An undefined byte or a truncated sequence: one replacement
                // character, and go on after the byte.
                out.push_back(kReplacement);
                // Stepping over one byte guarantees progress, so the loop ends even on input that
                // is invalid throughout. A sequence cut off at the end gives one U+FFFD for each
                // leftover byte that cannot be decoded.
                ++src;
                --srcLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            if (error)
                *error = std::strerror(errno);
            return CodePageResult::Failed;
        }
    }
    return CodePageResult::Ok;
}

// The mirror of iconvToWide, except that the input is first laid out as little-endian bytes, so
// the result does not depend on the byte order of the machine.
CodePageResult iconvFromWide(iconv_t cd, std::u16string_view in, std::string& out, std::string* error)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    std::string le;
    le.reserve(in.size() * 2);
    for (char16_t c : in) {
        le.push_back(static_cast<char>(c & 0xFF));
        le.push_back(static_cast<char>(c >> 8));
    }
    char* src = le.data();
    size_t srcLeft = le.size();
    char buf[1024];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            if (errno == EILSEQ || errno == EINVAL) {
                // A character the code page cannot hold (or a lone surrogate):
                // the default character, and go on after the code unit (or
                // the surrogate pair).
                out.push_back('?');
                size_t skip = 2;
                // Looks for a full surrogate pair at the stopping point. D83D DE00 is one
                // character, so both units are skipped and a single '?' stands for it; a lone
                // surrogate skips two bytes.
                if (srcLeft >= 4) {
                    char16_t hi = static_cast<char16_t>(static_cast<unsigned char>(src[0]) |
                                                        (static_cast<unsigned char>(src[1]) << 8));
                    char16_t lo = static_cast<char16_t>(static_cast<unsigned char>(src[2]) |
                                                        (static_cast<unsigned char>(src[3]) << 8));
                    if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000)
                        skip = 4;
                }
                if (skip > srcLeft)
                    skip = srcLeft;
                src += skip;
                srcLeft -= skip;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            if (error)
                *error = std::strerror(errno);
            return CodePageResult::Failed;
        }
    }
    // Flush any shift state (stateful encodings).
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    // For ISO-2022-JP text that ends in kanji, this writes the escape sequence back to ASCII, so
    // that whatever is appended later is not read as kanji.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, dst - buf);
    return CodePageResult::Ok;
}

} // namespace

char16_t windows1252ToUnicode(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kHigh1252[b - 0x80];
    return b;
}

// Outside 0x80..0x9F byte and code unit are equal. The rest is a search of the table: U+20AC is
// found at index 0 and gives 0x80, U+0081 at index 1 gives 0x81, while U+0080 is not in the table
// and gives -1.
int unicodeToWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == c)
            return 0x80 + i;
    return -1;
}

bool codePageAvailable(int codePage)
{
    codePage = normalise(codePage);
    if (codePage == kCodePageUtf8 || codePage == kCodePageUsAscii ||
        codePage == kCodePageWindows1252 || codePage == kCodePageLatin1)
        return true;
    // Asking opens and caches the descriptors, so a conversion that follows on the same thread
    // reuses them.
    return converters(codePage) != nullptr;
}

std::u16string utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields
    // two.
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < n) {
        unsigned char b = byte(i);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        char32_t min;
        // The lead byte gives the length, the first payload bits and the smallest value that
        // length may encode. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
        if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
        else { out.push_back(kReplacement); ++i; continue; }
        int k = 1;
        for (; k < len && i + k < n && (byte(i + k) & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        // Rejects cut-off sequences, overlong forms (C0 AF would be 0x2F, below min 0x80), values
        // past U+10FFFF and encoded surrogates. Only the k bytes read are skipped: E2 82 41 gives
        // one U+FFFD and then 'A'.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600; its upper bits 0x3D give D83D and its lower ten bits 0x200
            // give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view w)
{
    std::string out;
    out.reserve(w.size() * 2);
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t cp = w[i];
        // The bounds test comes before w[i + 1] is read, so a high surrogate at the end falls to
        // the next branch and becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Replaces what out held, except for UnknownCodePage, which leaves it untouched. After Failed, out
// holds the part converted so far. error is written only with Failed.
CodePageResult toUtf16(int codePage, std::string_view bytes, std::u16string& out, std::string* error)
{
    codePage = normalise(codePage);
    switch (codePage) {
    case kCodePageUtf8:
        out = utf8ToUtf16(bytes);
        return CodePageResult::Ok;
    case kCodePageUsAscii:
        out.clear();
        // Here a byte from 0x80 up becomes '?', unlike the iconv path, which gives U+FFFD.
        for (char c : bytes)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
        return CodePageResult::Ok;
    case kCodePageWindows1252:
        out.clear();
        for (char c : bytes)
            out.push_back(windows1252ToUnicode(static_cast<unsigned char>(c)));
        return CodePageResult::Ok;
    case kCodePageLatin1:
        out.clear();
        for (char c : bytes)
            out.push_back(static_cast<unsigned char>(c));
        return CodePageResult::Ok;
    default:
        break;
    }
    IconvPair* cv = converters(codePage);
    if (!cv)
        return CodePageResult::UnknownCodePage;
    return iconvToWide(cv->toWide, bytes, out, error);
}

// Same contract for out and error as toUtf16. The direct loops work per code unit, so in
// Windows-1252 and Latin-1 a surrogate pair gives two '?', where the iconv path gives one.
CodePageResult fromUtf16(int codePage, std::u16string_view text, std::string& out, std::string* error)
{
    codePage = normalise(codePage);
    switch (codePage) {
    case kCodePageUtf8:
        out = utf16ToUtf8(text);
        return CodePageResult::Ok;
    case kCodePageUsAscii:
        out.clear();
        for (char16_t c : text)
            out.push_back(usAsciiBestFit(c));
        return CodePageResult::Ok;
    case kCodePageWindows1252:
        out.clear();
        for (char16_t c : text) {
            int b = unicodeToWindows1252(c);
            out.push_back(b < 0 ? '?' : static_cast<char>(b));
        }
        return CodePageResult::Ok;
    case kCodePageLatin1:
        out.clear();
        for (char16_t c : text)
            out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
        return CodePageResult::Ok;
    default:
        break;
    }
    IconvPair* cv = converters(codePage);
    if (!cv)
        return CodePageResult::UnknownCodePage;
    return iconvFromWide(cv->fromWide, text, out, error);
}

std::string windows1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        char16_t u = windows1252ToUnicode(b);
        // A high byte grows to two or three bytes: E9 becomes C3 A9, and 80 becomes E2 82 AC.
        out += utf16ToUtf8(std::u16string_view(&u, 1));
    }
    return out;
}

std::string utf8ToWindows1252(std::string_view utf8, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    std::u16string w = utf8ToUtf16(utf8);
    for (size_t i = 0; i < w.size(); ++i) {
        char16_t c = w[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000)
            ++i; // one character outside the BMP: one replacement
        // For a pair, c is still the high surrogate, which has no byte, so replacement is written.
        // U+FFFD from invalid UTF-8 ends the same way.
        int b = unicodeToWindows1252(c);
        out.push_back(b < 0 ? replacement : static_cast<char>(b));
    }
    return out;
}

std::string windows1252ToLatin1WithReferences(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0) {
            char16_t u = kHigh1252[b - 0x80];
            // The five bytes that map to themselves are below 0x100 and are copied as they are.
            if (u >= 0x100) {
                out += "&#" + std::to_string(static_cast<unsigned>(u)) + ";";
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string latin1ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            size_t j = i + 2;
            bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
            if (hex)
                ++j;
            unsigned long v = 0;
            size_t digits = 0;
            // Eight digits at most keep v within 32 bits even in hex. A longer number stops before
            // its ';' and so stays as text.
            while (j < text.size() && digits < 8) {
                char d = text[j];
                int dv;
                if (d >= '0' && d <= '9') dv = d - '0';
                else if (hex && d >= 'a' && d <= 'f') dv = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F') dv = d - 'A' + 10;
                else break;
                v = v * (hex ? 16 : 10) + dv;
                ++digits;
                ++j;
            }
            // The lower bound leaves references such as "&#38;" encoded, so no markup character
            // appears that was escaped before. "&#8364;" gives 0x20AC and then byte 0x80.
            if (digits > 0 && j < text.size() && text[j] == ';' && v >= 0x100 && v <= 0xFFFF) {
                int cp = unicodeToWindows1252(static_cast<char16_t>(v));
                if (cp >= 0) {
                    out.push_back(static_cast<char>(cp));
                    // Leaves i on the ';', which the loop's own increment steps over. A reference
                    // that is not decoded falls through, and its characters are copied one by one.
                    i = j;
                    continue;
                }
            }
        }
        if (b >= 0x80 && b < 0xA0) {
            // A C1 control: Windows-1252 keeps only the five it leaves unused.
            out.push_back(kHigh1252[b - 0x80] == b ? static_cast<char>(b) : '?');
            continue;
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

} // namespace platform
