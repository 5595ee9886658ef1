/*
 * Turns numbers, dates and text into what the screens show, and reads typed or received text back
 * into values. Numbers go from their shortest decimal digits through formatGrouped, which does the
 * rounding for prices, amounts, quantities and roundAsShown. Text becomes a number only through
 * parseDecimal, whose empty result passes on to its callers. Dates are read by parseDateTimePrefix
 * and written by formatPattern, which hands each run of field letters to formatField. Validators
 * with a pattern compile it once, through strictRegExp. The functions share no changing state, so
 * they may be called in any order.
 */
#include "utils.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// "₡", the colón sign.
QString colonSign() {
    return QStringLiteral("\u20A1");
}
constexpr int kMaxDecimals = 20;
constexpr qint64 kMsecsPerDay = 24LL * 60 * 60 * 1000;

// ---------------------------------------------------------------------------------------------
// Numbers

// The shortest decimal digits of |value| (finite) and the position of the decimal point:
// |value| == 0.d1d2d3... * 10^point.
struct DecimalDigits {
    // No leading zeros, except that the value 0 is the single digit "0" with point 1.
    std::string digits;
    // May be negative: 1234.5 is "12345" with point 4, and 0.05 is "5" with point -1.
    int point = 0;
};

// Works on the shortest digits that read back as the same double, not on its exact binary
// expansion. So 1.005, stored slightly below that, still gives "1005" and rounds as a person
// reading it expects.
DecimalDigits shortestDigits(double value) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string text(buf, res.ptr); // "d.ddde+XX" or "de-XX"
    const auto e = text.find('e');
    DecimalDigits out;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            out.digits.push_back(text[i]);
    }
    int exponent = 0;
    // The exponent's plus sign is stepped over because from_chars would stop at it and leave 0; a
    // minus sign it reads itself.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    // Scientific form has one digit before the point, DecimalDigits has none, hence the one added.
    out.point = exponent + 1;
    return out;
}

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits) {
    // A 9 turns into 0 and carries to the left; the first other digit takes the carry and ends the
    // walk, as in "199" to "200".
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached when every digit was 9 ("99" becomes "100") or when there were none: an empty string
    // becomes "1", which formatGrouped needs to round 0.5 up to 1.
    digits.insert(digits.begin(), '1');
}

QString groupThousands(const std::string& integerDigits) {
    QString out;
    const int n = int(integerDigits.size());
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        // A comma goes where the digits still to come are a multiple of three: for "1234567",
        // before the 2 and the 5. The test on i keeps "123" from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(QLatin1Char(integerDigits[std::size_t(i)]));
    }
    return out;
}

// "#,##0" followed by exactly `decimals` decimals, rounded half away from zero (see utils.h).
QString formatGrouped(double value, int decimals) {
    // NaN and infinity must leave here: to_chars writes them without an exponent, and
    // shortestDigits relies on finding one.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("\u221E") : QStringLiteral("-\u221E");
    // From here on decimals is between 0 and 20, so the casts to size_t below cannot wrap.
    decimals = std::clamp(decimals, 0, kMaxDecimals);

    const DecimalDigits d = shortestDigits(value);
    // The digits of round(|value| * 10^decimals).
    const long long keep = static_cast<long long>(d.point) + decimals;
    std::string scaled;
    // keep counts the leading digits that survive. When it is negative the value is less than a
    // tenth of the last shown place, so nothing is kept and the result is zero: 0.0001 with two
    // decimals has keep -1.
    if (keep >= 0) {
        const auto k = std::size_t(keep);
        scaled = d.digits.substr(0, std::min(k, d.digits.size()));
        // The shortest digits may end before the wanted place: 5 with two decimals is "5", filled
        // up to "500".
        if (scaled.size() < k)
            scaled.append(k - scaled.size(), '0');
        // The first dropped digit alone decides, and the sign plays no part, which gives half away
        // from zero. For 1.005 with two decimals, keep is 3, "100" is kept, the next digit is 5,
        // and "101" becomes 1.01.
        if (k < d.digits.size() && d.digits[k] >= '5')
            incrementDigits(scaled);
    }
    const auto firstNonZero = scaled.find_first_not_of('0');
    const bool isZero = firstNonZero == std::string::npos;
    scaled = isZero ? std::string() : scaled.substr(firstNonZero);
    // Guarantees one digit before the point: 0.05 with two decimals arrives as "5" and becomes
    // "005", later split into "0" and "05".
    if (scaled.size() < std::size_t(decimals) + 1)
        scaled.insert(0, std::size_t(decimals) + 1 - scaled.size(), '0');

    const std::string integerPart = scaled.substr(0, scaled.size() - std::size_t(decimals));
    QString out;
    // The sign is decided after rounding, so -0.001 with two decimals shows as "0.00", not
    // "-0.00".
    if (value < 0 && !isZero)
        out.append(QLatin1Char('-'));
    out.append(groupThousands(integerPart));
    if (decimals > 0) {
        out.append(QLatin1Char('.'));
        out.append(QLatin1String(scaled.data() + integerPart.size(), decimals));
    }
    return out;
}

// |value| rounded to 15 significant digits, all of them written (trailing zeros included):
// exponent form ("1.23400000000000e-7") when the decimal exponent is below -6 or at least 15,
// fixed form ("0.300000000000000") otherwise. formatWithoutTrailingZero trims the result.
QString fifteenSignificantDigits(double value) {
    constexpr int precision = 15;
    char buf[64];
    // In scientific form the precision counts the digits after the point, so one less than the
    // significant digits wanted. The exponent read below already includes any carry from this
    // rounding.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::scientific, precision - 1);
    const std::string text(buf, res.ptr); // "d.ddddddddddddddde+XX"
    const auto e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);

    std::string out = value < 0 ? "-" : "";
    if (exponent < -6 || exponent >= precision) {
        out.append(digits, 0, 1).append(1, '.').append(digits, 1);
        // The exponent is rebuilt from its number to lose the zero padding of to_chars: "e-07"
        // becomes "e-7".
        out.append(exponent < 0 ? "e-" : "e+").append(std::to_string(std::abs(exponent)));
    } else if (exponent < 0) {
        out += "0.";
        // For 0.05 the exponent is -2, so one zero goes between "0." and the digits.
        out.append(std::size_t(-exponent - 1), '0');
        out += digits;
    } else {
        const auto intDigits = std::size_t(exponent) + 1;
        out.append(digits, 0, intDigits);
        // With exponent 14 all fifteen digits are before the point, and no "." is written.
        if (intDigits < digits.size())
            out.append(1, '.').append(digits, intDigits);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// ---------------------------------------------------------------------------------------------
// Dates

const QLocale& english() {
    // A fixed locale, so month and day names do not change with the settings of the machine.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Only widens, never cuts: 2024 with width 1 stays "2024". Meant for values of zero or more, since
// a minus sign would count as a character and end up behind the zeros.
QString padNumber(qint64 value, int width) {
    QString text = QString::number(value);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}

// The letters formatPattern treats as fields. Each needs its case in formatField; a letter absent
// from here is copied to the output as it stands.
bool isFieldLetter(QChar c) {
    return QStringView(u"GyMkSEahKHcLQdDmsvzZ").contains(c);
}

// n is how many times the letter was repeated, and it selects the form: a width for numbers, a
// name length for months and days. The caller has already made sure that dt is valid.
QString formatField(const QDateTime& dt, QChar letter, int n) {
    const QDate date = dt.date();
    const QTime time = dt.time();
    const QLocale& en = english();
    switch (letter.unicode()) {
    case 'G': {
        const bool ad = date.year() > 0;
        if (n >= 4)
            return ad ? QStringLiteral("Anno Domini") : QStringLiteral("Before Christ");
        return ad ? QStringLiteral("AD") : QStringLiteral("BC");
    }
    case 'y': {
        // Years before the common era are negative in QDate; the sign is dropped because the era
        // has its own field, G.
        const int year = std::abs(date.year());
        return n == 2 ? padNumber(year % 100, 2) : padNumber(year, n);
    }
    case 'M':
    case 'L': {
        const bool standalone = letter == QLatin1Char('L');
        const auto name = [&](QLocale::FormatType type) {
            return standalone ? en.standaloneMonthName(date.month(), type)
                              : en.monthName(date.month(), type);
        };
        if (n == 5)
            return name(QLocale::NarrowFormat);
        if (n == 4)
            return name(QLocale::LongFormat);
        if (n == 3)
            return name(QLocale::ShortFormat);
        return padNumber(date.month(), n);
    }
    case 'd':
        return padNumber(date.day(), n);
    case 'D':
        return padNumber(date.dayOfYear(), n);
    case 'E':
        return en.dayName(date.dayOfWeek(), n >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
    case 'c':
        if (n == 5)
            return en.standaloneDayName(date.dayOfWeek(), QLocale::NarrowFormat);
        if (n == 4)
            return en.standaloneDayName(date.dayOfWeek(), QLocale::LongFormat);
        if (n == 3)
            return en.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat);
        return padNumber(date.day(), 1);
    case 'a':
        return time.hour() >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
    case 'h': {
        // Midnight and noon both give 0 here and are shown as 12, while 13 becomes 1.
        const int h = time.hour() % 12;
        return padNumber(h == 0 ? 12 : h, n);
    }
    case 'H':
        return padNumber(time.hour(), n);
    case 'K':
        // The K hours run from 0 to 11 and, just below, the k hours from 1 to 24, with midnight as
        // 24.
        return padNumber(time.hour() % 12, n);
    case 'k':
        return padNumber(time.hour() == 0 ? 24 : time.hour(), n);
    case 'm':
        return padNumber(time.minute(), n);
    case 's':
        return padNumber(time.second(), n);
    case 'S': {
        // Milliseconds are a fraction, so they are cut or extended on the right and never rounded:
        // 7 ms is "007", giving "00" for SS and "0070" for SSSS.
        const QString ms = padNumber(time.msec(), 3);
        return n > 3 ? ms + QString(n - 3, QLatin1Char('0')) : ms.left(n);
    }
    case 'Q': {
        const int quarter = (date.month() - 1) / 3 + 1;
        if (n == 4) {
            static const char* const names[] = {"1st quarter", "2nd quarter", "3rd quarter",
                                                "4th quarter"};
            return QString::fromLatin1(names[quarter - 1]);
        }
        if (n == 3)
            return QStringLiteral("Q%1").arg(quarter);
        return padNumber(quarter, n);
    }
    case 'z':
    case 'v':
        return dt.timeZoneAbbreviation();
    case 'Z': {
        // Minutes east of UTC. The sign is written apart and both parts use the absolute value, so
        // -210 gives "-0330".
        const int offset = dt.offsetFromUtc() / 60;
        return (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
               padNumber(std::abs(offset) / 60, 2) + padNumber(std::abs(offset) % 60, 2);
    }
    default:
        return QString(n, letter);
    }
}

// Scans the pattern once, left to right, taking a quoted literal, a run of one field letter or a
// single plain character at each step. An invalid date gives an empty string.
QString formatPattern(const QDateTime& dt, const QString& pattern) {
    if (!dt.isValid())
        return {};
    QString out;
    const qsizetype size = pattern.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Has to come before the quoted case, which would take the first quote as an opening
            // one.
            if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) { // '' -> '
                out.append(c);
                i += 2;
                continue;
            }
            ++i; // quoted literal up to the closing quote; '' inside is one quote
            // A quote that is never closed makes the rest of the pattern literal.
            while (i < size) {
                if (pattern.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('\'')) {
                        out.append(QLatin1Char('\''));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.append(pattern.at(i));
                ++i;
            }
        } else if (isFieldLetter(c)) {
            qsizetype j = i;
            // Only a run of the same letter forms a field, so "yyyyMMdd" splits into three fields
            // without separators.
            while (j < size && pattern.at(j) == c)
                ++j;
            out.append(formatField(dt, c, int(j - i)));
            i = j;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

// Reads "yyyy-MM-dd HH:mm" (and ":ss" when withSeconds) from the start of the text; whatever
// follows is ignored. Fields have exactly their pattern's width and ASCII digits.
std::optional<QDateTime> parseDateTimePrefix(const QString& text, bool withSeconds) {
    // In this shape "d" stands for a digit, and other characters must match exactly.
    const QString shape =
        withSeconds ? QStringLiteral("dddd-dd-dd dd:dd:dd") : QStringLiteral("dddd-dd-dd dd:dd");
    // Keeps the indexing below within the text.
    if (text.size() < shape.size())
        return std::nullopt;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QChar want = shape.at(i);
        const QChar got = text.at(i);
        if (want == QLatin1Char('d')) {
            // Compares with '0' and '9' because QChar::isDigit also accepts the digits of other
            // scripts, which the subtraction in num would turn into wrong numbers.
            if (got < QLatin1Char('0') || got > QLatin1Char('9'))
                return std::nullopt;
        } else if (got != want) {
            return std::nullopt;
        }
    }
    const auto num = [&](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i)
            v = v * 10 + (text.at(i).unicode() - '0');
        return v;
    };
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    const QTime time(num(11, 2), num(14, 2), withSeconds ? num(17, 2) : 0);
    // The shape alone lets through a month 13 or an hour 25; these are refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The text carries no zone and is taken as local time.
    const QDateTime dt(date, time);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

// Whole days of (now - date), truncated toward zero; nothing when either is invalid.
std::optional<qint64> dayCount(const QDateTime& date, const QDateTime& now) {
    if (!date.isValid() || !now.isValid())
        return std::nullopt;
    // Anything less than 24 hours away, before or after, counts as 0. That is why callers compare
    // the local day as well.
    return date.msecsTo(now) / kMsecsPerDay;
}

// Converts first, so that a date held in UTC is compared by the day it has on the local calendar.
int localDay(const QDateTime& dt) {
    return dt.toLocalTime().date().day();
}

// ---------------------------------------------------------------------------------------------
// Regular expressions

// The Unicode spaces "\s" stands for in strictRegExp (not only the ASCII ones), written as
// the inside of a character class.
QString unicodeWhiteSpace() {
    // Kept without brackets so that strictRegExp can put it inside an existing class or wrap it
    // itself. The vertical tab is written by its code because \v means a whole set of characters
    // in PCRE.
    return QStringLiteral(
        "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
        "\\x{205F}\\x{3000}\\x{FEFF}");
}

} // namespace

// ---- money and quantities ----

QString Utils::priceFormat(double value) {
    return formatGrouped(value, 2);
}

QString Utils::priceFormatNoDecimals(double value) {
    return formatGrouped(value, 0);
}

QString Utils::currencyFormat(double value) {
    // The minus sign follows the currency sign: -1234.5 gives the colón sign and then "-1,234.50".
    return colonSign() + formatGrouped(value, 2);
}

std::optional<QString> Utils::getAmount(const QString& text, int digits) {
    // Blank, malformed or too large text gives no amount at all, so the caller can tell it from a
    // real zero.
    const auto value = parseDecimal(text);
    if (!value)
        return std::nullopt;
    return colonSign() + formatGrouped(*value, digits);
}

std::optional<QString> Utils::getQuantity(const QString& text, int digits) {
    const auto value = parseDecimal(text);
    if (!value)
        return std::nullopt;
    return formatGrouped(*value, digits);
}

double Utils::roundAsShown(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    // The grouping commas must go, or from_chars would stop at the first one and read "1,234.50"
    // as 1.
    const QByteArray text = formatGrouped(value, decimals).remove(QLatin1Char(',')).toLatin1();
    double rounded = value;
    std::from_chars(text.constData(), text.constData() + text.size(), rounded);
    return rounded;
}

QString Utils::formatWithoutTrailingZero(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double integerPart = std::trunc(value);
    // A fraction below 1e-9 counts as arithmetic noise and is dropped. Others are rounded to
    // fifteen digits, so 0.1 + 0.2 prints as "0.3".
    if (std::fabs(value - integerPart) >= 1e-9) {
        QString text = fifteenSignificantDigits(value);
        // Drop the trailing zeros, then a "." left bare. Only a fixed-form text with a "." is
        // touched: an integer-looking text ("100000000000000") would otherwise lose real zeros,
        // and the exponent form keeps all its digits.
        if (text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
            qsizetype end = text.size();
            while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
                --end;
            // Rounding can leave nothing but zeros after the point: 2.9999999999999996 becomes
            // "3.00000000000000", then "3." and here "3".
            if (end < text.size() && end > 0 && text.at(end - 1) == QLatin1Char('.'))
                --end;
            text.truncate(end);
        }
        return text;
    }
    if (integerPart == 0)
        return QStringLiteral("0"); // also for -0.0 and tiny negatives
    char buf[400];                  // the largest double has 309 integer digits
    // Fixed form writes every integer digit, so 1e21 appears in full and without an exponent.
    const auto res = std::to_chars(buf, buf + sizeof buf, integerPart, std::chars_format::fixed, 0);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// ---- dates ----

QString Utils::formatDateTime(const QDateTime& date, const QString& pattern) {
    return formatPattern(date, pattern);
}

std::optional<QString> Utils::changeDateFormat(const QString& text, const QString& pattern) {
    // Seconds are required here, so a text that ends at the minutes gives nothing.
    const auto date = parseDateTimePrefix(text, true);
    if (!date)
        return std::nullopt;
    return formatPattern(*date, pattern);
}

std::optional<QString> Utils::getDateTime(const QString& text) {
    return getDateTime(text, QDateTime::currentDateTime());
}

std::optional<QString> Utils::getDateTime(const QString& text, const QDateTime& now) {
    const auto date = parseDateTimePrefix(text, false);
    if (!date)
        return std::nullopt;
    // Seconds are not needed and not shown. The three near days share this time text; a date that
    // none of the tests accepts is written in full.
    const QString time = formatPattern(*date, QStringLiteral("HH:mm"));
    if (isToday(*date, now))
        return QStringLiteral("Hoy ") + time;
    if (isYesterday(*date, now))
        return QStringLiteral("Ayer ") + time;
    if (isTomorrow(*date, now))
        return QStringLiteral("Ma\u00F1ana ") + time;
    return formatPattern(*date, QStringLiteral("dd/MM/yyyy HH:mm"));
}

bool Utils::isToday(const QDateTime& date) {
    return isToday(date, QDateTime::currentDateTime());
}

bool Utils::isToday(const QDateTime& date, const QDateTime& now) {
    const auto days = dayCount(date, now);
    // Both tests are needed: 23:30 last night is less than a day before 09:00 but has another day
    // number, and the same day number a month ago fails the count.
    return days && *days == 0 && localDay(now) == localDay(date);
}

bool Utils::isYesterday(const QDateTime& date) {
    return isYesterday(date, QDateTime::currentDateTime());
}

bool Utils::isYesterday(const QDateTime& date, const QDateTime& now) {
    const auto days = dayCount(date, now);
    return days && (*days == 0 || *days == 1) && localDay(now) - localDay(date) == 1;
}

bool Utils::isTomorrow(const QDateTime& date) {
    return isTomorrow(date, QDateTime::currentDateTime());
}

bool Utils::isTomorrow(const QDateTime& date, const QDateTime& now) {
    const auto days = dayCount(date, now);
    return days && (*days == 0 || *days == 1) && localDay(date) - localDay(now) == 1;
}

QString Utils::getAuthorizationHash() {
    return getAuthorizationHash(QDateTime::currentDateTime());
}

QString Utils::getAuthorizationHash(const QDateTime& now) {
    // The braces are left out so that the first eight characters are hexadecimal digits. Two calls
    // within the same second differ only in this random part.
    return formatPattern(now, QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// ---- text ----

QString Utils::capitalize(const QString& text) {
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two QChars; cutting between them would leave two
    // broken halves.
    const qsizetype first =
        text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

QString Utils::convertToTitleCase(const QString& text) {
    if (text.size() < 2)
        return text.toUpper();
    // Empty pieces are kept so that joining restores repeated, leading and trailing spaces
    // exactly. Only the space separates words; a tab does not.
    QStringList pieces = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (QString& piece : pieces)
        piece = capitalize(piece);
    return pieces.join(QLatin1Char(' '));
}

bool Utils::isNotEmpty(const std::optional<QString>& text) {
    return text.has_value() && !text->trimmed().isEmpty();
}

bool Utils::isNumeric(const QString& text) {
    return parseDecimal(text).has_value();
}

// Accepts ASCII decimals with optional sign and exponent, such as "5.", ".5" and "1e3", with white
// space around them. Refuses grouping commas, words such as "inf", and values too large for a
// double; values too small become a signed zero.
std::optional<double> Utils::parseDecimal(const QString& text) {
    // Captures the sign, the mantissa and the exponent. The possessive quantifiers keep a long run
    // of digits from being tried again in shorter pieces when the match fails.
    static const QRegularExpression syntax(QStringLiteral(
        R"(^([+-]?)((?:[0-9]++(?:\.[0-9]*+)?|\.[0-9]++))(?:[eE]([+-]?[0-9]++))?\z)"));
    const QString trimmed = text.trimmed();
    const auto match = syntax.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    // from_chars takes no leading '+'.
    const QByteArray latin =
        (match.captured(1) == QLatin1String("-") ? QByteArray("-") : QByteArray()) +
        trimmed.mid(match.capturedStart(2)).toLatin1();
    double value = 0;
    const auto res = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // The error does not say in which direction the range was left, and value is not set, so the
    // text itself has to tell.
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: estimate the decimal magnitude from mantissa and exponent.
        const QString mantissa = match.captured(2);
        const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
        const QString intDigits = dot < 0 ? mantissa : mantissa.left(dot);
        const QString fracDigits = dot < 0 ? QString() : mantissa.mid(dot + 1);
        const auto firstNonZero = [](const QString& digits) -> qsizetype {
            for (qsizetype i = 0; i < digits.size(); ++i) {
                if (digits.at(i) != QLatin1Char('0'))
                    return i;
            }
            return -1;
        };
        qint64 magnitude = 0; // position of the first non-zero digit, relative to the point
        if (const qsizetype i = firstNonZero(intDigits); i >= 0) {
            // Leading zeros do not count: "00123" gives 5 - 2 = 3, since 123 is 0.123 * 10^3.
            magnitude = intDigits.size() - i;
        } else {
            const qsizetype f = firstNonZero(fracDigits);
            // Zeros after the point lower the magnitude: "0.004" gives -2, since it is 0.4 *
            // 10^-2.
            magnitude = f < 0 ? 0 : -f;
        }
        const QString expText = match.captured(3);
        qint64 exponent = 0;
        if (!expText.isEmpty()) {
            bool ok = false;
            exponent = expText.toLongLong(&ok);
            // More digits than fit: far beyond the double range either way, so only the sign
            // matters; the bound below stands for it.
            if (!ok)
                exponent = expText.startsWith(QLatin1Char('-')) ? -1000000000000 : 1000000000000;
            // The bound also keeps the sum below from overflowing.
            exponent = std::clamp<qint64>(exponent, -1000000000000, 1000000000000);
        }
        // The number is already known to be out of range, so the sign of the sum settles it:
        // "1e400" gives 1 + 400 and is refused, "1e-400" gives 1 - 400 and becomes zero.
        if (magnitude + exponent > 0)
            return std::nullopt; // beyond the double range
        return match.captured(1) == QLatin1String("-") ? -0.0 : 0.0;
    }
    if (res.ec != std::errc() || res.ptr != latin.constData() + latin.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---- validators ----

bool Utils::isEmail(const QString& text) {
    static const QRegularExpression re = strictRegExp(QStringLiteral(
        R"re(^(([^<>()[\]\\.,;:\s@\"]+(\.[^<>()[\]\\.,;:\s@\"]+)*)|(\".+\"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)re"));
    return re.match(text).hasMatch();
}

bool Utils::isPhoneNumber(const QString& text) {
    // Exactly eight digits, the first from 2 to 9, with no separators or country prefix.
    static const QRegularExpression re = strictRegExp(QStringLiteral(R"re(^[2-9]\d{7}$)re"));
    return re.match(text).hasMatch();
}

bool Utils::isValidId(const QString& text) {
    return text.size() >= 8;
}

bool Utils::isValidUrl(const QString& text) {
    static const QRegularExpression re = strictRegExp(QStringLiteral(
        R"re((http|https)://[\w-]+(\.[\w-]+)+([\w.,@?^=%&amp;:/~+#-]*[\w@?^=%&amp;/~+#-])?)re"));
    return !text.isEmpty() && re.match(text).hasMatch();
}

// Rewrites \s, \S, "$" and "." where PCRE would read them differently, and copies the rest. It
// does not check the pattern: a malformed one yields an invalid QRegularExpression, which matches
// nothing.
QRegularExpression Utils::strictRegExp(const QString& pattern) {
    QString out;
    out.reserve(pattern.size() + 16);
    bool inClass = false;
    qsizetype classStart = -1; // index just after "[" or "[^"
    const qsizetype size = pattern.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = pattern.at(i);
        // An escape is consumed as a pair, so an escaped dot, dollar or bracket is not mistaken
        // for the bare character below.
        if (c == QLatin1Char('\\') && i + 1 < size) {
            const QChar next = pattern.at(i + 1);
            if (next == QLatin1Char('s'))
                out.append(inClass ? unicodeWhiteSpace()
                                   : QLatin1Char('[') + unicodeWhiteSpace() + QLatin1Char(']'));
            else if (next == QLatin1Char('S') && !inClass)
                out.append(QStringLiteral("[^") + unicodeWhiteSpace() + QLatin1Char(']'));
            else
                out.append(c).append(next);
            ++i;
            continue;
        }
        // Inside a class "." and "$" are plain characters and must not be rewritten.
        if (inClass) {
            // A "]" in first place is a member of the class, not its end.
            if (c == QLatin1Char(']') && i != classStart)
                inClass = false;
            out.append(c);
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out.append(c);
            classStart = i + 1;
            if (i + 1 < size && pattern.at(i + 1) == QLatin1Char('^')) {
                out.append(pattern.at(i + 1));
                ++i;
                // Moves past the "^", so that in "[^]" too the bracket counts as being in first
                // place.
                classStart = i + 1;
            }
        } else if (c == QLatin1Char('$')) {
            // In PCRE "$" also matches before a final line feed, which would let "22223333\n" pass
            // as a phone number.
            out.append(QStringLiteral("\\z"));
        } else if (c == QLatin1Char('.')) {
            // PCRE's own dot leaves out only the line feed by default; this one also stops at a
            // carriage return and the two Unicode line separators.
            out.append(QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]"));
        } else {
            out.append(c);
        }
    }
    return QRegularExpression(out);
}

QString Utils::decimalText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Fixed notation with the fewest digits that read back as the same double.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number still gets a fraction, so 5 is written "5.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
