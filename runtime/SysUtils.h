// Text and value helpers shared by the whole program: the exception classes,
// checked Delphi-style formatting, number and date texts with the program's
// fixed French settings, and case helpers over Windows-1252.
//
// Every string here is a byte string in Windows-1252.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Exceptions

// Base of every exception the program raises itself. The message is in
// Windows-1252 and is what an operator or a SOAP fault shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& message() const noexcept { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

#define QZ_DECLARE_EXCEPTION(Name, Base)                          \
    class Name : public Base {                                    \
    public:                                                       \
        using Base::Base;                                         \
    };

QZ_DECLARE_EXCEPTION(EConvertError, Exception)      // bad text, bad format
QZ_DECLARE_EXCEPTION(EStreamError, Exception)       // stream failures
QZ_DECLARE_EXCEPTION(EReadError, EStreamError)      // malformed or short input
QZ_DECLARE_EXCEPTION(EWriteError, EStreamError)
QZ_DECLARE_EXCEPTION(EFOpenError, EStreamError)     // a file that cannot be opened
QZ_DECLARE_EXCEPTION(EListError, Exception)         // index out of range in a list
QZ_DECLARE_EXCEPTION(EInvalidCast, Exception)       // object of an unexpected class
QZ_DECLARE_EXCEPTION(EInvalidOperation, Exception)
QZ_DECLARE_EXCEPTION(ERangeError, Exception)
QZ_DECLARE_EXCEPTION(EAbort, Exception)             // silent abort of an operation

// ---------------------------------------------------------------------------
// Checked formatting

// One argument of Format. Integers, floating-point values, texts and
// pointers; the kind is checked against the conversion that uses it.
class FormatArg {
public:
    enum class Kind { Integer, Unsigned, Float, Text, Pointer };

    FormatArg(int v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(double v) : kind_(Kind::Float), f_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
    FormatArg(char c) : kind_(Kind::Text), s_(&c_, 1), c_(c) {}
    FormatArg(const void* p) : kind_(Kind::Pointer), p_(p) {}
    FormatArg(bool) = delete; // Format has no conversion for Boolean values

    FormatArg(const FormatArg& o) : kind_(o.kind_), i_(o.i_), u_(o.u_), f_(o.f_), s_(o.s_), c_(o.c_), p_(o.p_)
    {
        if (kind_ == Kind::Text && o.s_.data() == &o.c_)
            s_ = std::string_view(&c_, 1);
    }

    Kind kind() const { return kind_; }
    long long integer() const { return i_; }
    unsigned long long unsignedValue() const { return u_; }
    double floating() const { return f_; }
    std::string_view text() const { return s_; }
    const void* pointer() const { return p_; }

private:
    Kind kind_;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double f_ = 0;
    std::string_view s_;
    char c_ = 0;
    const void* p_ = nullptr;
};

// Delphi-style formatting: "%[index:][-][width][.precision]type" with the
// types d u x e f g n m p s and "%%". Width and precision may be "*" (taken
// from the next integer argument). An index ("%0:s") selects the argument and
// later conversions continue after it. A missing argument, an argument of the
// wrong kind or an unknown type raises EConvertError, never undefined
// behaviour: translated texts are used as format strings.
// Numbers use the program's fixed settings: decimal separator ",", thousands
// separator (for %n and %m) the no-break space 0xA0.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args = {});

// ---------------------------------------------------------------------------
// Numbers

constexpr char DecimalSeparator = ',';
constexpr char ThousandSeparator = '\xA0';

std::string IntToStr(long long v);
std::string IntToHex(unsigned long long v, int digits); // upper case, zero-padded to digits
// Decimal integer text with optional sign and surrounding blanks; "$" prefix
// for hexadecimal as the original accepted. Raises EConvertError
// ("'x' n'est pas une valeur entière correcte").
long long StrToInt64(std::string_view s);
int StrToInt(std::string_view s);
bool TryStrToInt64(std::string_view s, long long& out);
bool TryStrToInt(std::string_view s, int& out);
int StrToIntDef(std::string_view s, int def);

// General float text, 15 significant digits, decimal ",": 1.5 -> "1,5",
// 1e20 -> "1E20", 1e-6 -> "1E-6", 100 -> "100". NaN -> "NAN", infinities
// "INF" / "-INF".
std::string FloatToStr(double v);
// Fixed text with the given number of decimals, decimal ",".
std::string FloatToStrF(double v, int decimals);
// Accepts "," (and "." as well) as decimal separator, optional exponent.
bool TryStrToFloat(std::string_view s, double& out);
double StrToFloat(std::string_view s); // raises EConvertError

// ---------------------------------------------------------------------------
// Dates: TDateTime is a number of days since 1899-12-30; the fraction is the
// time of day.

using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day);            // raises EConvertError
TDateTime EncodeTime(int hour, int min, int sec, int msec);    // raises EConvertError
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
void DecodeDate(TDateTime d, int& year, int& month, int& day);
void DecodeTime(TDateTime d, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime d); // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
TDateTime Now();   // local time
TDateTime Date();  // today, local
// dd/mm/yyyy, hh:nn:ss, and both ("dd/mm/yyyy hh:nn:ss", time left out at
// midnight as the original did).
std::string DateToStr(TDateTime d);
std::string TimeToStr(TDateTime d);
std::string DateTimeToStr(TDateTime d);
// Pattern tokens: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz z,
// "/" and ":" separators, quoted literal text ('...' or "...").
std::string FormatDateTime(std::string_view pattern, TDateTime d);

// ---------------------------------------------------------------------------
// Case and blanks

// ASCII only (letters a-z / A-Z), as the original's plain variants.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
int CompareText(std::string_view a, std::string_view b); // <0, 0, >0, ASCII case ignored
bool SameText(std::string_view a, std::string_view b);
int CompareStr(std::string_view a, std::string_view b);  // byte order

// Windows-1252 letters, accented ones included (é <-> É, œ <-> Œ, ÿ <-> Ÿ).
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Removes characters up to and including the blank (control characters too).
std::string Trim(std::string_view s);
// The text between its blanks (bytes up to the space), where it lies: no copy.
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);
bool StartsText(std::string_view prefix, std::string_view s); // ASCII case ignored
