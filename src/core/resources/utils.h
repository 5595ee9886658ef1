#pragma once

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

// Stateless formatting and validation helpers every screen uses.
//
// Numbers are always written with the "en" conventions ("," groups thousands, "." is the
// decimal mark), whatever the process locale. Rounding: a value is rounded from the shortest
// decimal text that reads back as the same double (what the user typed or sees), and a value
// exactly halfway rounds away from zero: 0.125 -> "0.13", 1.005 -> "1.01", 2.5 -> "3",
// -2.5 -> "-3". A value that rounds to zero carries no sign ("0.00", never "-0.00").
// NaN is written "NaN" and infinities "∞" / "-∞"; huge values are written in full.
//
// Date patterns are runs of field letters ("yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy h:mm a", ...),
// written with English names: y M L d D E c a h H k K m s S G Q, z/v (zone abbreviation),
// Z (offset "+hhmm"); the run length picks the width or name form. Text between single
// quotes is literal, '' is a quote; any other character is literal. 'a' gives "AM"/"PM",
// 'h' is the 12-hour clock.
//
// Operations that can fail on bad input return std::optional<QString>: nothing on failure,
// so a caller can never crash on bad input. No operation throws, crashes or hangs on any input.
// Every operation that depends on the current time has an overload taking `now`, for tests.
class Utils {
public:
    // ---- money and quantities ----

    // "#,##0.00": 12.5 -> "12.50", 1234.5 -> "1,234.50", 0 -> "0.00", -1234.5 -> "-1,234.50".
    static QString priceFormat(double value);
    // "#,###": grouped, no decimals, rounded: 1234.5 -> "1,235", 0 -> "0".
    static QString priceFormatNoDecimals(double value);
    // "₡" + "#,##0.00": 1234567.891 -> "₡1,234,567.89" (a negative gives "₡-1,234.50").
    static QString currencyFormat(double value);
    // "₡" + the text read as a decimal number, grouped, with exactly `digits` decimals
    // ("12.5", 2 -> "₡12.50"). Nothing when the text is not a decimal number (see isNumeric).
    // `digits` is clamped to 0..20.
    static std::optional<QString> getAmount(const QString& text, int digits);
    // Like getAmount without the currency sign ("1234.5", 3 -> "1,234.500").
    static std::optional<QString> getQuantity(const QString& text, int digits);

    // The value rounded to `decimals` decimals (clamped to 0..20) exactly as the formats above
    // round it: from its shortest decimal text, half away from zero. So a rounded value prints
    // as it was shown: 1.005, 2 -> 1.01; 1.0100000000000002, 2 -> 1.01; 0.5, 0 -> 1. NaN and
    // infinities come back unchanged.
    static double roundAsShown(double value, int decimals);

    // Compact text for a number shown to the user: a value with a fractional part of at least
    // 1e-9 is written with 15 significant digits and its trailing zeros (and a "." left bare)
    // removed (2.5 -> "2.5", 10.25 -> "10.25"); otherwise the integer part (3.0 -> "3",
    // 2.0000000001 -> "2"). Values below 1e-6 or from 1e15 up that have a fraction use the
    // exponent form with all 15 digits kept ("1.23400000000000e-7"). NaN gives "NaN",
    // infinities "Infinity" / "-Infinity".
    static QString formatWithoutTrailingZero(double value);

    // ---- dates (local time) ----

    // The date written with the pattern (see above); the empty text for an invalid date.
    static QString formatDateTime(const QDateTime& date,
                                  const QString& pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Reads the text as "yyyy-MM-dd HH:mm:ss" and writes it with the pattern. Nothing when the
    // text is shorter than that, does not match it, or names no real date/time. Characters
    // after the seconds are ignored.
    static std::optional<QString> changeDateFormat(const QString& text, const QString& pattern);
    // Reads the text as "yyyy-MM-dd HH:mm" (anything after is ignored) and gives "Hoy HH:mm",
    // "Ayer HH:mm", "Mañana HH:mm" (tested in that order against `now`) or "dd/MM/yyyy HH:mm".
    // Nothing when the text cannot be read.
    static std::optional<QString> getDateTime(const QString& text);
    static std::optional<QString> getDateTime(const QString& text, const QDateTime& now);

    // Day tests, with their day-of-month quirks kept on purpose: the day count is the whole
    // days of (now - date) truncated toward zero, and only day-of-month numbers are compared
    // (so month boundaries are not recognised, and more than 24 h ahead is never "tomorrow").
    // An invalid date or now gives false.
    static bool isToday(const QDateTime& date);
    static bool isToday(const QDateTime& date, const QDateTime& now);
    static bool isYesterday(const QDateTime& date);
    static bool isYesterday(const QDateTime& date, const QDateTime& now);
    static bool isTomorrow(const QDateTime& date);
    static bool isTomorrow(const QDateTime& date, const QDateTime& now);

    // "yyyyMMdd-HHmmss" of now, "-", and the first 8 lower-case hex characters of a new random
    // (version 4) UUID: 24 characters, e.g. "20240315-142501-3f2a9c1b".
    static QString getAuthorizationHash();
    static QString getAuthorizationHash(const QDateTime& now);

    // ---- text ----

    // The empty text unchanged; otherwise the first character (code point) in upper case and
    // the rest unchanged.
    static QString capitalize(const QString& text);
    // Shorter than 2 characters: the text in upper case. Otherwise every piece between single
    // spaces capitalised, pieces joined again with single spaces (so double spaces are kept).
    static QString convertToTitleCase(const QString& text);
    // True when there is a text and it is not empty after trimming surrounding white space.
    static bool isNotEmpty(const std::optional<QString>& text);
    // True when there is a list with at least one element.
    template <class T>
    static bool isListNotEmpty(const std::optional<QList<T>>& list) {
        return list.has_value() && !list->isEmpty();
    }
    // True when the text is a finite decimal number: surrounding white space allowed, an
    // optional sign, digits with at most one "." (".5" and "5." count), an optional exponent
    // ("1e3"). Not: "", ".", "1,5", "0x10", "NaN", "Infinity", or a value beyond the double
    // range ("1e400"; "1e-400" reads as 0).
    static bool isNumeric(const QString& text);
    // The value isNumeric accepts, or nothing.
    static std::optional<double> parseDecimal(const QString& text);
    // The number as a request's decimal text: the shortest decimal form that reads back as the
    // same double, always with a fractional part and never with an exponent: 12 -> "12.0",
    // 0 -> "0.0", 1.5 -> "1.5", -0.25 -> "-0.25", 1e21 -> "1000000000000000000000.0".
    // NaN is written "NaN" and infinities "Infinity" / "-Infinity".
    static QString decimalText(double value);

    // ---- validators (fixed expressions, compiled with strictRegExp) ----

    // The whole text is an e-mail address (local part, "@", dotted domain or [IPv4]).
    static bool isEmail(const QString& text);
    // Exactly 8 ASCII digits, the first from 2 to 9.
    static bool isPhoneNumber(const QString& text);
    // At least 8 characters (UTF-16 code units).
    static bool isValidId(const QString& text);
    // Not empty and contains, anywhere, an http(s) URL whose host has at least one dot.
    static bool isValidUrl(const QString& text);

    // Compiles a regular expression with the strict reading every validator and input filter
    // relies on: "$" outside a class matches only at the very end of the text, never before a
    // final "\n" (so "12\n" is not a valid amount); "." outside a class does not match the
    // line terminators \n \r U+2028 U+2029; "\s" covers the Unicode spaces, not only ASCII
    // ones (\t \n \v \f \r, space, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
    // U+205F, U+3000, U+FEFF), and "\S" outside a class is its complement. "\d", "\w" and "\b"
    // stay ASCII-only. Everything else is passed to QRegularExpression unchanged.
    static QRegularExpression strictRegExp(const QString& pattern);
};
