// Amounts and quantities as the user types them and as the terminal writes them. The input is
// read as UTF-8 text; its first eight bytes are also taken as the bits of a double, so every
// value (NaN, infinities, subnormals, huge and tiny numbers) reaches the formats. Properties:
// - isNumeric agrees with parseDecimal, which agrees with the C library's reading of the same
//   text when the text has the documented syntax, and refuses everything else;
// - decimalText reads back to the same double, in fixed notation with a fractional part;
// - the grouped formats have the shape "-#,##0.00" (with the asked number of decimals, a sign
//   only for a value that does not round to zero), lie within half a unit of the last decimal of
//   the value, read back as roundAsShown says, and re-read to themselves when they hold at most
//   15 significant digits (what a double carries exactly);
// - formatWithoutTrailingZero keeps 15 significant digits and drops trailing zeros;
// - the amount field's filter accepts exactly digits with at most one "." and two decimals, and
//   what it accepts reads as the number typed.
// The process default locale is German, as in the unit tests: no format may follow it.
#include "fuzz_check.h"
#include "resources/decimal_text_input_formatter.h"
#include "resources/utils.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const QString kColon = QStringLiteral("\u20A1");

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The documented syntax of a decimal number (after trimming): sign, digits with at most one
// ".", at least one digit, an optional exponent.
bool hasDecimalSyntax(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && isAsciiDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        const qsizetype start = i;
        while (i < n && isAsciiDigit(text[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == n;
}

void checkParsing(const QString& text) {
    const std::optional<double> value = Utils::parseDecimal(text);
    FUZZ_CHECK(Utils::isNumeric(text) == value.has_value());
    const QString trimmed = text.trimmed();
    if (!hasDecimalSyntax(trimmed)) {
        FUZZ_CHECK(!value);
        return;
    }
    const double reference = std::strtod(trimmed.toLatin1().constData(), nullptr);
    if (!std::isfinite(reference)) {
        FUZZ_CHECK(!value);
        return;
    }
    FUZZ_CHECK(value.has_value());
    // Below the smallest subnormal the C library may round to it or to zero; both mean zero.
    if (std::fabs(reference) > std::numeric_limits<double>::denorm_min())
        FUZZ_CHECK(*value == reference);
    else
        FUZZ_CHECK(std::fabs(*value) <= std::numeric_limits<double>::denorm_min());
    FUZZ_CHECK(std::signbit(*value) == std::signbit(reference));
}

void checkDecimalText(double value) {
    const QString text = Utils::decimalText(value);
    if (!std::isfinite(value))
        return;
    FUZZ_CHECK(text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')));
    // The same number: a negative zero may come back as zero, which is what a request means.
    const std::optional<double> reread = Utils::parseDecimal(text);
    FUZZ_CHECK(reread && *reread == value);
}

bool allDigits(const QString& text) {
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// Checks the shape "-#,##0" with exactly `decimals` decimals; tells whether it starts with a
// sign and whether any of its digits is not zero.
void checkGroupedShape(const QString& text, int decimals, bool& negative, bool& nonZero) {
    negative = text.startsWith(QLatin1Char('-'));
    const qsizetype sign = negative ? 1 : 0;
    const qsizetype point = decimals > 0 ? text.size() - decimals - 1 : text.size();
    FUZZ_CHECK(point > sign);
    const QString fraction = decimals > 0 ? text.mid(point + 1) : QString();
    FUZZ_CHECK(decimals == 0 || (text[point] == QLatin1Char('.') && allDigits(fraction)));
    const QStringList groups = text.mid(sign, point - sign).split(QLatin1Char(','));
    FUZZ_CHECK(!groups.first().isEmpty() && groups.first().size() <= 3);
    // No leading zero except a lone "0".
    FUZZ_CHECK(groups.first() == QLatin1String("0") || groups.first()[0] != QLatin1Char('0'));
    FUZZ_CHECK(groups.size() == 1 || groups.first() != QLatin1String("0"));
    for (qsizetype k = 0; k < groups.size(); ++k)
        FUZZ_CHECK(allDigits(groups[k]) && (k == 0 || groups[k].size() == 3));
    nonZero =
        groups.first() != QLatin1String("0") || fraction.count(QLatin1Char('0')) != fraction.size();
}

int significantDigits(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    qsizetype last = digits.size();
    while (last > first && digits[last - 1] == QLatin1Char('0'))
        --last;
    return int(last - first);
}

double ulp(double value) {
    const double magnitude = std::fabs(value);
    return std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
}

void checkGrouped(double value, const QString& text, int decimals) {
    if (std::isnan(value)) {
        FUZZ_CHECK(text == QLatin1String("NaN"));
        return;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(text == (value > 0 ? QStringLiteral("\u221E") : QStringLiteral("-\u221E")));
        return;
    }
    bool negative = false;
    bool nonZero = false;
    checkGroupedShape(text, decimals, negative, nonZero);
    FUZZ_CHECK(negative == (value < 0 && nonZero));

    QString plain = text;
    plain.remove(QLatin1Char(','));
    const std::optional<double> shown = Utils::parseDecimal(plain);
    FUZZ_CHECK(shown.has_value());
    FUZZ_CHECK(*shown == Utils::roundAsShown(value, decimals));
    const double halfUnit = 0.5 * std::pow(10.0, -decimals);
    FUZZ_CHECK(std::fabs(*shown - value) <=
               halfUnit + 4 * std::max(ulp(value), ulp(*shown)) + halfUnit * 1e-9);
    if (significantDigits(text) <= 15)
        FUZZ_CHECK(Utils::getQuantity(plain, decimals) == text);
}

void checkFormats(double value) {
    checkDecimalText(value);
    checkGrouped(value, Utils::priceFormat(value), 2);
    checkGrouped(value, Utils::priceFormatNoDecimals(value), 0);
    FUZZ_CHECK(Utils::currencyFormat(value) == kColon + Utils::priceFormat(value));

    const QString compact = Utils::formatWithoutTrailingZero(value);
    if (!std::isfinite(value))
        return;
    const std::optional<double> reread = Utils::parseDecimal(compact);
    FUZZ_CHECK(reread.has_value());
    const double whole = std::trunc(value);
    if (std::fabs(value - whole) < 1e-9) {
        FUZZ_CHECK(*reread == whole && !compact.contains(QLatin1Char('.')));
        return;
    }
    FUZZ_CHECK(std::fabs(*reread - value) <= std::fabs(value) * 1e-14);
    // Trailing zeros go only from a fraction: the zeros of an integer part are real.
    FUZZ_CHECK(!compact.endsWith(QLatin1Char('.')));
    if (compact.contains(QLatin1Char('.')) && !compact.contains(QLatin1Char('e')))
        FUZZ_CHECK(!compact.endsWith(QLatin1Char('0')));
}

void checkTextFormats(const QString& text) {
    const std::optional<double> value = Utils::parseDecimal(text);
    // No decimals, the money format's two, and a count from 0 to 20 drawn from the text's length.
    for (const int decimals : {0, 2, int(text.size() % 21)}) {
        const std::optional<QString> quantity = Utils::getQuantity(text, decimals);
        const std::optional<QString> amount = Utils::getAmount(text, decimals);
        FUZZ_CHECK(quantity.has_value() == value.has_value());
        if (!value)
            continue;
        FUZZ_CHECK(amount == kColon + *quantity);
        checkGrouped(*value, *quantity, decimals);
    }
    // Decimals outside 0..20 are clamped.
    FUZZ_CHECK(Utils::getQuantity(text, -5) == Utils::getQuantity(text, 0));
    FUZZ_CHECK(Utils::getQuantity(text, 99) == Utils::getQuantity(text, 20));
}

bool isAmountText(const QString& text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i != point && !isAsciiDigit(text[i]))
            return false;
    }
    return point < 0 || text.size() - point - 1 <= 2;
}

void checkAmountFilter(const QString& text) {
    const DecimalTextInputFormatter formatter = DecimalTextInputFormatter::decimalAmount();
    const bool accepted = formatter.accepts(text);
    FUZZ_CHECK(accepted == isAmountText(text));
    const TextEditingValue before{QStringLiteral("12.5"), 4};
    const TextEditingValue typed{text, int(text.size())};
    FUZZ_CHECK(formatter.formatEditUpdate(before, typed) == (accepted ? typed : before));
    // What the field lets through is a number (up to the double range) shown as typed.
    if (!accepted || text.isEmpty() || text == QLatin1String(".") || text.size() > 300)
        return;
    const std::optional<double> value = Utils::parseDecimal(text);
    FUZZ_CHECK(value.has_value());
    QString shown = Utils::getQuantity(text, 2).value();
    shown.remove(QLatin1Char(','));
    FUZZ_CHECK(Utils::parseDecimal(shown) == value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    checkParsing(text);
    checkTextFormats(text);
    checkAmountFilter(text);
    if (const std::optional<double> value = Utils::parseDecimal(text))
        checkFormats(*value);
    if (size >= sizeof(double)) {
        double bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        checkFormats(bits);
    }
    return 0;
}
