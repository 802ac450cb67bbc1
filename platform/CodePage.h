// Code-page conversions: 8-bit Windows code pages <-> UTF-16 <-> UTF-8.
//
// The program keeps its texts as bytes in Windows-1252 and converts them
// only at the edges. Windows-1252, ISO-8859-1, US-ASCII (20127, with its
// best-fit table) and UTF-8 (65001) are converted here directly; every other
// Windows code page goes through glibc iconv ("CP<n>" and a few aliases).
//
// Behaviour follows the system conversions the program was written against,
// called without flags: a character that a code page cannot hold becomes
// '?' (after the best-fit table for 20127), a byte that a code page does not
// define becomes U+FFFD (Windows-1252 maps its five unused bytes to the C1
// control of the same value, as the system did).
//
// No function here throws; failures are reported by the result.
// Thread-safe: iconv descriptors are per thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class CodePageResult {
    Ok,
    UnknownCodePage, // no converter for this code page
    Failed,          // the converter stopped (message in `error`)
};

constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageUsAscii = 20127;
constexpr int kCodePageWindows1252 = 1252;
constexpr int kCodePageLatin1 = 28591;

// True when texts in this code page can be converted.
bool codePageAvailable(int codePage);

// 8-bit text in `codePage` -> UTF-16. Code page 0 (and 3) mean the system
// code page, Windows-1252.
CodePageResult toUtf16(int codePage, std::string_view bytes, std::u16string& out,
                       std::string* error = nullptr);
// UTF-16 -> 8-bit text in `codePage`; unrepresentable characters become '?'.
CodePageResult fromUtf16(int codePage, std::u16string_view text, std::string& out,
                         std::string* error = nullptr);

// UTF-8 <-> UTF-16. Invalid UTF-8 sequences decode to U+FFFD; lone
// surrogates encode as U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view text);

// The US-ASCII best-fit table: the byte that UTF-16 code unit `c` becomes
// in code page 20127.
char usAsciiBestFit(char16_t c);

// Windows-1252 helpers used everywhere at the edges (Qt, XML, SOAP, file
// names).
std::string windows1252ToUtf8(std::string_view text);
// Characters that Windows-1252 lacks become `replacement`.
std::string utf8ToWindows1252(std::string_view utf8, char replacement = '?');
char16_t windows1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code unit, or -1 when 1252 has none.
int unicodeToWindows1252(char16_t c);

// Windows-1252 -> ISO-8859-1. The characters of 0x80..0x9F that Latin-1
// lacks (euro sign, typographic quotes, ...) become numeric character
// references "&#8364;". Markup characters are not touched: escape them first.
std::string windows1252ToLatin1WithReferences(std::string_view text);
// ISO-8859-1 -> Windows-1252. Decodes numeric character references
// ("&#8364;", "&#x20AC;") of characters that Windows-1252 holds and Latin-1
// lacks; other references stay as they are. C1 controls that Windows-1252
// uses for other characters become '?'.
std::string latin1ToWindows1252(std::string_view text);

} // namespace platform
