/*
 * Formats and parses numbers, dates and text, with French messages and single-byte accented
 * letters. Format walks a pattern and hands its arguments to the same float and hex helpers that
 * FloatToStr, FloatToStrF and IntToHex expose. Parsing is done in Try functions that return false
 * on bad input; the plain versions wrap them and throw EConvertError or use a default. A date is a
 * count of days from 1899-12-30 with the time as a fraction of a day.
 */
#include "runtime/SysUtils.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

[[noreturn]] void invalidFormat(std::string_view fmt)
{
    throw EConvertError("Le format '" + std::string(fmt) + "' est incorrect ou incompatible avec l'argument");
}

[[noreturn]] void missingArgument(std::string_view fmt)
{
    throw EConvertError("Aucun argument pour le format '" + std::string(fmt) + "'");
}

// Widths count bytes, and a longer text is returned whole, never cut. A width of 0 or -1 (none
// given) changes nothing.
std::string pad(std::string s, int width, bool left)
{
    if (width > 0 && static_cast<int>(s.size()) < width) {
        if (left)
            s.append(width - s.size(), ' ');
        else
            s.insert(0, width - s.size(), ' ');
    }
    return s;
}

std::string withDecimalSeparator(std::string s)
{
    for (char& c : s)
        if (c == '.')
            c = DecimalSeparator;
    return s;
}

// A separator goes before each digit, except the first, that has a multiple of 3 digits from it to
// the end of the integer part. For -1234567 the sign is set aside and the 7 digits break at i = 1
// and i = 4, giving 1, 234 and 567.
std::string groupThousands(const std::string& fixed)
{
    // fixed: optional '-', digits, optional ',' and decimals
    size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    size_t end = fixed.find(DecimalSeparator);
    if (end == std::string::npos)
        end = fixed.size();
    std::string out = fixed.substr(0, start);
    std::string intPart = fixed.substr(start, end - start);
    for (size_t i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            out += ThousandSeparator;
        out += intPart[i];
    }
    out += fixed.substr(end);
    return out;
}

// Digits and decimal exponent of v rounded to `precision` significant
// digits: v = 0.d1d2d3... * 10^exponent. Trailing zeros removed.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Lets snprintf do the rounding, then takes its text apart. 1234.5 at precision 15 prints as
// 1.23450000000000e+03, which leaves the digits 12345. The exponent is one more than the printed
// one, here 4, because the value is read as 0.12345 * 10^4. v must be finite, which generalFloat
// checks first.
DecimalDigits decimalDigits(double v, int precision)
{
    DecimalDigits r;
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    const char* p = buf;
    if (*p == '-') {
        r.negative = true;
        ++p;
    }
    std::string mant;
    while (*p && *p != 'e') {
        if (*p != '.')
            mant += *p;
        ++p;
    }
    int e = 0;
    if (*p == 'e')
        e = std::atoi(p + 1);
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    // Negative zero loses its sign here, and generalFloat tests for this single 0.
    if (mant == "0") {
        r.negative = false;
        r.digits = "0";
        r.exponent = 0;
        return r;
    }
    r.digits = mant;
    r.exponent = e + 1;
    return r;
}

std::string specialFloat(double v)
{
    if (std::isnan(v))
        return "NAN";
    return v > 0 ? "INF" : "-INF";
}

// General format: fixed when the exponent is within the precision and the
// value is above 1E-5, scientific otherwise, shortest form (1E-5 itself is
// scientific, as the original printed it).
std::string generalFloat(double v, int precision)
{
    if (!std::isfinite(v))
        return specialFloat(v);
    DecimalDigits d = decimalDigits(v, precision);
    if (d.digits == "0")
        return "0";
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    // 0.0001 has exponent -3 and stays fixed; 0.00005 has exponent -4 and becomes 5E-5. At the
    // other end, precision 15 allows 15 integer digits before the scientific form takes over.
    if (d.exponent > precision || d.exponent < -3) {
        out += d.digits[0];
        if (n > 1) {
            out += DecimalSeparator;
            out += d.digits.substr(1);
        }
        out += 'E';
        int e = d.exponent - 1;
        if (e < 0) {
            out += '-';
            e = -e;
        }
        out += std::to_string(e);
        return out;
    }
    // Exponent 0 or less: zeros follow the separator, one of them for 0.05 (digits 5, exponent
    // -1). Exponent at least n: an integer gets back the zeros decimalDigits removed, so 1200 is
    // 12 plus two zeros. Otherwise the separator falls inside: 1234.5 is split after 4 digits.
    if (d.exponent <= 0) {
        out += '0';
        out += DecimalSeparator;
        out.append(-d.exponent, '0');
        out += d.digits;
    } else if (d.exponent >= n) {
        out += d.digits;
        out.append(d.exponent - n, '0');
    } else {
        out += d.digits.substr(0, d.exponent);
        out += DecimalSeparator;
        out += d.digits.substr(d.exponent);
    }
    return out;
}

// Scientific "-d,ddd...E+ddd" with `precision` digits in all.
std::string scientificFloat(double v, int precision)
{
    if (!std::isfinite(v))
        return specialFloat(v);
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, v);
    std::string s = buf;
    size_t e = s.find('E');
    std::string mant = withDecimalSeparator(s.substr(0, e));
    char sign = s[e + 1];
    std::string exp = s.substr(e + 2);
    // printf writes at least two exponent digits and this form at least three: 1500 at precision 3
    // goes from E+03 to E+003.
    while (exp.size() < 3)
        exp.insert(0, "0");
    while (exp.size() > 3 && exp[0] == '0')
        exp.erase(0, 1);
    return mant + "E" + sign + exp;
}

std::string fixedFloat(double v, int decimals)
{
    if (!std::isfinite(v))
        return specialFloat(v);
    if (decimals < 0)
        decimals = 0;
    // The cap also bounds the text: a double has at most 309 integer digits, so with sign, point,
    // 18 decimals and the final zero byte it needs 330 of the 400 bytes.
    if (decimals > 18)
        decimals = 18;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = withDecimalSeparator(buf);
    // no "-0,00"
    if (s[0] == '-' && s.find_first_not_of("0,", 1) == std::string::npos)
        s.erase(0, 1);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args)
{
    // A specifier reads %[index:][-][width][.precision]type. next is the argument to use: each
    // specifier takes one and moves on, a * takes one more beforehand, and an index sets it, so
    // "%1:s %s" prints arguments 1 and 2, counted from 0. A pattern that ends inside a specifier
    // or an argument of the wrong kind throws EConvertError.
    const FormatArg* argv = args.begin();
    const size_t argc = args.size();
    size_t next = 0;
    std::string out;
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= fmt.size())
            invalidFormat(fmt);
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Reads digits, or * for the next argument. When neither is there it returns false and
        // leaves value alone, which keeps -1 as the mark of "not given". The limit is tested after
        // each digit, so a long run of digits cannot overflow n.
        auto readNumber = [&](int& value) -> bool {
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (next >= argc)
                    missingArgument(fmt);
                const FormatArg& a = argv[next++];
                if (a.kind() != FormatArg::Kind::Integer && a.kind() != FormatArg::Kind::Unsigned)
                    invalidFormat(fmt);
                long long n = a.kind() == FormatArg::Kind::Integer ? a.integer()
                                                                    : static_cast<long long>(a.unsignedValue());
                if (n < 0 || n > 100000)
                    invalidFormat(fmt);
                value = static_cast<int>(n);
                return true;
            }
            bool any = false;
            long long n = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                n = n * 10 + (fmt[i] - '0');
                if (n > 100000)
                    invalidFormat(fmt);
                ++i;
                any = true;
            }
            if (any)
                value = static_cast<int>(n);
            return any;
        };

        // The first number is an index or a width, and only the character after it tells. In
        // "%1:5d" the colon makes 1 the index and 5 is read later as the width; in "%5d" the 5 is
        // the width. An index past the end is caught when an argument is fetched.
        int first = -1;
        bool hasFirst = readNumber(first);
        if (hasFirst && i < fmt.size() && fmt[i] == ':') {
            ++i;
            next = static_cast<size_t>(first);
            hasFirst = false;
            first = -1;
        }
        bool left = false;
        // The minus must come before the width: in "%5-d" it would be taken as the type letter and
        // refused.
        if (!hasFirst && i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int width = -1;
        if (hasFirst)
            width = first;
        else
            readNumber(width);
        int precision = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A point without digits means precision 0, not the default: "%.f" prints no decimals
            // where "%f" prints two.
            precision = 0;
            readNumber(precision);
        }
        if (i >= fmt.size())
            invalidFormat(fmt);
        char type = fmt[i++];
        if (type >= 'A' && type <= 'Z')
            type = static_cast<char>(type - 'A' + 'a');
        if (next >= argc)
            missingArgument(fmt);
        const FormatArg& a = argv[next++];
        std::string piece;
        switch (type) {
        case 'd':
        case 'u': {
            std::string digits;
            bool negative = false;
            if (a.kind() == FormatArg::Kind::Integer) {
                long long v = a.integer();
                // A negative value under u is reduced to 32 bits, so -1 prints 4294967295.
                if (type == 'u' && v < 0) {
                    digits = std::to_string(static_cast<unsigned long long>(static_cast<unsigned int>(v)));
                } else {
                    // The sign is kept apart so that zeros go after it: -5 under "%.3d" gives
                    // -005. Cutting it from the text, instead of negating v, avoids an overflow on
                    // the lowest 64-bit value.
                    negative = v < 0;
                    digits = negative ? std::to_string(v).substr(1) : std::to_string(v);
                }
            } else if (a.kind() == FormatArg::Kind::Unsigned) {
                digits = std::to_string(a.unsignedValue());
            } else {
                invalidFormat(fmt);
            }
            if (precision > 0 && static_cast<int>(digits.size()) < precision)
                digits.insert(0, precision - digits.size(), '0');
            piece = (negative ? "-" : "") + digits;
            break;
        }
        case 'x': {
            unsigned long long v;
            if (a.kind() == FormatArg::Kind::Integer) {
                long long s = a.integer();
                // negative 32-bit values print as their two's complement
                v = (s < 0 && s >= INT32_MIN) ? static_cast<unsigned long long>(static_cast<uint32_t>(s))
                                             : static_cast<unsigned long long>(s);
            } else if (a.kind() == FormatArg::Kind::Unsigned) {
                v = a.unsignedValue();
            } else {
                invalidFormat(fmt);
            }
            piece = IntToHex(v, precision > 0 ? precision : 0);
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            // Integer arguments are refused too, not converted. Without a precision, e and g take
            // 15 significant digits, and f, n and m two decimals. m is n followed by a space and
            // byte 0x80, the euro sign in Windows-1252; NAN and INF get neither grouping nor that
            // suffix.
            if (a.kind() != FormatArg::Kind::Float)
                invalidFormat(fmt);
            double v = a.floating();
            if (type == 'e')
                piece = scientificFloat(v, precision < 0 ? 15 : precision);
            else if (type == 'g')
                piece = generalFloat(v, precision < 0 ? 15 : precision);
            else if (type == 'f')
                piece = fixedFloat(v, precision < 0 ? 2 : precision);
            else if (type == 'n')
                piece = std::isfinite(v) ? groupThousands(fixedFloat(v, precision < 0 ? 2 : precision))
                                         : specialFloat(v);
            else
                piece = std::isfinite(v) ? groupThousands(fixedFloat(v, precision < 0 ? 2 : precision)) + " \x80"
                                         : specialFloat(v);
            break;
        }
        case 's': {
            if (a.kind() != FormatArg::Kind::Text)
                invalidFormat(fmt);
            std::string_view s = a.text();
            // Precision cuts the text to that many bytes; the width is applied afterwards.
            if (precision >= 0 && static_cast<size_t>(precision) < s.size())
                s = s.substr(0, precision);
            piece = std::string(s);
            break;
        }
        case 'p': {
            if (a.kind() != FormatArg::Kind::Pointer)
                invalidFormat(fmt);
            piece = IntToHex(reinterpret_cast<uintptr_t>(a.pointer()), 8);
            break;
        }
        default:
            invalidFormat(fmt);
        }
        out += pad(std::move(piece), width, left);
    }
    return out;
}

// ---------------------------------------------------------------------------

std::string IntToStr(long long v) { return std::to_string(v); }

std::string IntToHex(unsigned long long v, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    // The test comes after the first digit so that 0 gives "0" and not an empty text.
    do {
        s.insert(s.begin(), hex[v & 15]);
        v >>= 4;
    } while (v != 0);
    if (digits > 64)
        digits = 64;
    if (static_cast<int>(s.size()) < digits)
        s.insert(0, digits - s.size(), '0');
    return s;
}

// Accepts surrounding blanks, one sign, then decimal digits, or hexadecimal ones after $ or 0x:
// "-$10" gives -16. out is written only on success.
bool TryStrToInt64(std::string_view s, long long& out)
{
    std::string t = Trim(s);
    if (t.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < t.size(); ++i) {
        int d;
        char c = t[i];
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Tests v * base + d against the limit without computing it, since the product could wrap.
        // For a positive number with v = 922337203685477580, a final 7 passes and an 8 is refused.
        if (v > (limit - d) / base)
            return false;
        v = v * base + d;
    }
    // Negated while unsigned, because the magnitude 2^63 does not fit a positive long long.
    out = negative ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return true;
}

bool TryStrToInt(std::string_view s, int& out)
{
    long long v;
    if (!TryStrToInt64(s, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

long long StrToInt64(std::string_view s)
{
    long long v;
    if (!TryStrToInt64(s, v))
        throw EConvertError("'" + std::string(s) + "' n'est pas une valeur enti\xE8re correcte");
    return v;
}

int StrToInt(std::string_view s)
{
    int v;
    if (!TryStrToInt(s, v))
        throw EConvertError("'" + std::string(s) + "' n'est pas une valeur enti\xE8re correcte");
    return v;
}

int StrToIntDef(std::string_view s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

std::string FloatToStr(double v) { return generalFloat(v, 15); }

std::string FloatToStrF(double v, int decimals) { return fixedFloat(v, decimals); }

// Only digits, signs, points, e and E reach strtod, so its words for infinity and not-a-number and
// its hexadecimal form are refused. A plain point is accepted as well as DecimalSeparator.
bool TryStrToFloat(std::string_view s, double& out)
{
    std::string t = Trim(s);
    if (t.empty() || t.size() > 300)
        return false;
    for (char& c : t) {
        if (c == DecimalSeparator)
            c = '.';
        else if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return false;
    }
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    // strtod must have used the whole text, which refuses "1-2" and "1.2.3"; ERANGE refuses values
    // out of range, such as 1e999.
    if (end != t.c_str() + t.size() || errno == ERANGE)
        return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view s)
{
    double v;
    if (!TryStrToFloat(s, v))
        throw EConvertError("'" + std::string(s) + "' n'est pas une valeur en virgule flottante correcte");
    return v;
}

// ---------------------------------------------------------------------------
// Dates

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years run from March, so January and February belong to the year before and a leap day comes
    // last. An era is 400 such years, 146097 days. For 1970-01-01: y = 1969, era = 4, yoe = 369,
    // doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    // Taking off 146096 makes the division round down for negative z, so doe stays within 0 to
    // 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days so that 365 divides evenly into years: doe = 135080 gives
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, for which the year
    // goes up by one again below.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const long long kEpochOffset = 25569; // days from 1899-12-30 to 1970-01-01

// The split literals matter: a hex escape takes every hex digit that follows, so without the split
// \xE9 would swallow the "ce" of "cembre".
const char* const kMonthNames[] = {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet",
                                   "ao\xFBt", "septembre", "octobre", "novembre", ("d\xE9" "cembre")};
const char* const kMonthShort[] = {"janv.", "f\xE9vr.", "mars", "avr.", "mai", "juin", "juil.",
                                   "ao\xFBt", "sept.", "oct.", "nov.", ("d\xE9" "c.")};
const char* const kDayNames[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
const char* const kDayShort[] = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};

} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // Day 0 is 1899-12-30, so 1970-01-01 gives 0 + 25569.
    out = static_cast<double>(daysFromCivil(year, month, day) + kEpochOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError("Argument de date incorrect");
    return d;
}

// The result is at least 0 and below 1, so adding it to an EncodeDate value stays within that day:
// 6:00 gives 0.25.
TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        throw EConvertError("Argument d'heure incorrect");
    return (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime d, int& year, int& month, int& day)
{
    long long days = static_cast<long long>(std::floor(d));
    civilFromDays(days - kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime d, int& hour, int& min, int& sec, int& msec)
{
    double frac = std::fabs(d - std::trunc(d));
    long long ms = std::llround(frac * 86400000.0);
    // Rounding can reach a full day: 0.999999999 gives 86400000. DecodeDate works on its own and
    // would not move to the next day, so the time is held at 23:59:59.999.
    if (ms >= 86400000)
        ms = 86399999;
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime d)
{
    // Adding 7 keeps the remainder positive for days before day 0, and 6 puts day 0 on Saturday.
    // 1970-01-01 is day 25569: (5 + 7 + 6) % 7 = 4, returned as 5, a Thursday.
    long long days = static_cast<long long>(std::floor(d));
    // 1899-12-30 was a Saturday (7)
    long long w = ((days % 7) + 7 + 6) % 7; // 0 = Sunday
    return static_cast<int>(w) + 1;
}

TDateTime Now()
{
    using namespace std::chrono;
    // One clock reading serves both the calendar fields and the milliseconds; two could fall on
    // either side of a second.
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // localtime_r may give second 60 for a leap second, which EncodeTime refuses, so it is held at
    // 59.
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ms));
}

TDateTime Date() { return std::floor(Now()); }

std::string DateToStr(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

std::string TimeToStr(TDateTime d) { return FormatDateTime("hh:nn:ss", d); }

std::string DateTimeToStr(TDateTime d)
{
    int h, m, s, ms;
    DecodeTime(d, h, m, s, ms);
    if (h == 0 && m == 0 && s == 0 && ms == 0)
        return DateToStr(d);
    return DateToStr(d) + " " + TimeToStr(d);
}

// Walks the pattern by runs of one letter, in either case; the run's length chooses the form.
// After an hour, one or two m mean minutes: "hh:mm" gives hours and minutes, "dd/mm" day and
// month. Separators, quoted text and z leave lastWasHour as it is; the other fields set or clear
// it.
std::string FormatDateTime(std::string_view pattern, TDateTime d)
{
    int year, month, day, hour, min, sec, msec;
    DecodeDate(d, year, month, day);
    DecodeTime(d, hour, min, sec, msec);
    auto two = [](int v) {
        char b[8];
        std::snprintf(b, sizeof b, "%02d", v);
        return std::string(b);
    };
    std::string out;
    size_t i = 0;
    bool lastWasHour = false;
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] == c || pattern[i + n] == c - 'a' + 'A'))
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        char c = pattern[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        // Quoted text is copied without its quotes and its letters are not read as fields; with no
        // closing quote it runs to the end of the pattern.
        if (c == '\'' || c == '"') {
            size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos)
                end = pattern.size();
            out += pattern.substr(i + 1, end - i - 1);
            i = end < pattern.size() ? end + 1 : end;
            continue;
        }
        size_t n;
        switch (lc) {
        case 'y':
            n = count('y');
            out += n <= 2 ? two(year % 100) : std::to_string(year);
            i += n;
            lastWasHour = false;
            break;
        case 'm':
            n = count('m');
            if (lastWasHour && n <= 2) {
                out += n == 1 ? std::to_string(min) : two(min);
            } else if (n == 1) {
                out += std::to_string(month);
            } else if (n == 2) {
                out += two(month);
            } else if (n == 3) {
                out += kMonthShort[month - 1];
            } else {
                out += kMonthNames[month - 1];
            }
            i += n;
            lastWasHour = false;
            break;
        case 'd': {
            n = count('d');
            int w = DayOfWeek(d) - 1;
            if (n == 1)
                out += std::to_string(day);
            else if (n == 2)
                out += two(day);
            else if (n == 3)
                out += kDayShort[w];
            else
                out += kDayNames[w];
            i += n;
            lastWasHour = false;
            break;
        }
        case 'h':
            n = count('h');
            out += n == 1 ? std::to_string(hour) : two(hour);
            i += n;
            lastWasHour = true;
            break;
        case 'n':
            n = count('n');
            out += n == 1 ? std::to_string(min) : two(min);
            i += n;
            lastWasHour = false;
            break;
        case 's':
            n = count('s');
            out += n == 1 ? std::to_string(sec) : two(sec);
            i += n;
            lastWasHour = false;
            break;
        case 'z': {
            n = count('z');
            char b[8];
            if (n >= 3)
                std::snprintf(b, sizeof b, "%03d", msec);
            else
                std::snprintf(b, sizeof b, "%d", msec);
            out += b;
            i += n;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Case and blanks

std::string UpperCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Folds ASCII letters to capitals and compares bytes as unsigned, so accented letters sort after
// ASCII ones and differ by case. A text that begins the other sorts first: "ab" before "ABC".
int CompareText(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int CompareStr(std::string_view a, std::string_view b)
{
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Works on one Windows-1252 byte. Lower-case letters from 0xE0 to 0xFE sit 32 above their
// capitals, except 0xF7, the division sign; four letters outside that range are mapped singly.
char AnsiUpperChar(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char>(c - 32);
    switch (c) {
    case 0x9A: return '\x8A'; // š
    case 0x9C: return '\x8C'; // œ
    case 0x9E: return '\x8E'; // ž
    case 0xFF: return '\x9F'; // ÿ
    default: return ch;
    }
}

// The reverse of AnsiUpperChar; here 0xD7, the multiplication sign, is the exception.
char AnsiLowerChar(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char>(c + 32);
    switch (c) {
    case 0x8A: return '\x9A';
    case 0x8C: return '\x9C';
    case 0x8E: return '\x9E';
    case 0x9F: return '\xFF';
    default: return ch;
    }
}

// Changes each byte on its own, so the text must be single-byte; in UTF-8, part of a character
// could be altered.
std::string AnsiUpperCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = AnsiUpperChar(c);
    return r;
}

std::string AnsiLowerCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = AnsiLowerChar(c);
    return r;
}

namespace {
// Covers the space and the control bytes below it, tab and line ends included. The unsigned cast
// keeps accented bytes, negative where char is signed, from counting as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
} // namespace

// The result points into the caller's text and is valid only as long as that text; Trim makes a
// copy.
std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    // An empty from would be found at pos again and again without pos moving, and the loop would
    // not end.
    if (from.empty())
        return std::string(s);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t f = s.find(from, pos);
        if (f == std::string_view::npos) {
            out += s.substr(pos);
            break;
        }
        out += s.substr(pos, f - pos);
        out += to;
        // The search resumes after the match in s, so replacements are not searched again: "aaa"
        // with "aa" to "b" gives "ba".
        pos = f + from.size();
    }
    return out;
}

bool StartsText(std::string_view prefix, std::string_view s)
{
    // An empty prefix matches any text, and case is ignored for ASCII letters only.
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}
