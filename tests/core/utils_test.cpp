// Formatting and validation utilities, DecimalTextInputFormatter and Pair.

#include "model/pair.h"
#include "resources/decimal_text_input_formatter.h"
#include "resources/text_editing_value.h"
#include "resources/utils.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <cmath>
#include <limits>

namespace {

// Prefix expected in front of each amount from currencyFormat and getAmount. The escape keeps the
// source plain ASCII, so the sign does not depend on how an editor saves the file.
const QString kColon = QStringLiteral("\u20A1");
// Word expected for the next day in getDateTime. It is kept here because it holds a non-ASCII
// letter, unlike "Hoy" and "Ayer", which are written out in the rows.
const QString kManana = QStringLiteral("Ma\u00F1ana");
constexpr double kInf = std::numeric_limits<double>::infinity();
// Used as input only. The expected side is text, so the rule that NaN is never equal to itself
// does not get in the way of the comparisons.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a QDateTime in the system's local time, with zero milliseconds. The hour distances named
// in the date rows hold as long as the local zone has no clock change between the two dates.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Stand-alone type whose only feature is a toString() member, used to show that Pair prints a
// value through its own toString() when there is one.
struct WithToString {
    QString toString() const { return QStringLiteral("W"); }
};

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase once before the
// others. A slot ending in _data is not a test: it runs just before the slot of the same name and
// fills a table, and that slot then runs once for each row. The two are tied by name alone, so
// renaming one means renaming the other.
class UtilsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt's default locale must not leak into any format: with a German default ("," decimal
    // mark, "." grouping) every text must still use the "en" conventions.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // ---- money ----
    void priceFormat_data();
    void priceFormat();
    void priceFormatNoDecimals_data();
    void priceFormatNoDecimals();
    void currencyFormat_data();
    void currencyFormat();
    void hugeNumbersStaySane();
    void getAmountAndQuantity_data();
    void getAmountAndQuantity();
    void isNumeric_data();
    void isNumeric();
    void formatWithoutTrailingZero_data();
    void formatWithoutTrailingZero();

    // ---- dates ----
    void getDateTime_data();
    void getDateTime();
    void dayTests_data();
    void dayTests();
    void changeDateFormat_data();
    void changeDateFormat();
    void formatDateTime();
    void authorizationHash();

    // ---- text ----
    void capitalize_data();
    void capitalize();
    void convertToTitleCase_data();
    void convertToTitleCase();
    void isNotEmpty();
    void isListNotEmpty();

    // ---- validators ----
    void isEmail_data();
    void isEmail();
    void isPhoneNumber_data();
    void isPhoneNumber();
    void isValidId_data();
    void isValidId();
    void isValidUrl_data();
    void isValidUrl();
    void regExpEndsOnlyAtTextEnd_data();
    void regExpEndsOnlyAtTextEnd();
    void hostileInputIsQuick();

    // ---- formatter and pair ----
    void decimalFormatter_data();
    void decimalFormatter();
    void formatterKeepsOldValueAndCursor();
    void formatterWithOtherExpressions();
    void pairToString();
};

// ---------------------------------------------------------------------------------------------
// Money

void UtilsTest::priceFormat_data() {
    // Column names and types must match the QFETCH calls in priceFormat(); a mismatch shows up
    // only when the test runs, not when it compiles. Plain literals streamed into a QString column
    // are converted from UTF-8.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0.00";
    // Negative zero compares equal to zero but carries a sign bit, which a plain number formatter
    // may print as "-0.00".
    QTest::newRow("negative zero") << -0.0 << "0.00";
    QTest::newRow("twelve and a half") << 12.5 << "12.50";
    QTest::newRow("integer") << 100.0 << "100.00";
    QTest::newRow("grouping starts at 1000") << 1000.0 << "1,000.00";
    QTest::newRow("999 not grouped") << 999.0 << "999.00";
    QTest::newRow("1234.5") << 1234.5 << "1,234.50";
    QTest::newRow("six digits") << 123456.0 << "123,456.00";
    QTest::newRow("rounds to two") << 1234567.891 << "1,234,567.89";
    // The sum is 0.30000000000000004 as a double; the excess must vanish in the rounding.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.30";
    QTest::newRow("below half a cent") << 0.004999 << "0.00";
    QTest::newRow("half a cent rounds up") << 0.005 << "0.01";
    // 0.125 is exact in binary, so this is a true tie. Half away from zero gives 0.13, while
    // round-half-to-even would give 0.12.
    QTest::newRow("exact binary half") << 0.125 << "0.13";
    // The nearest double to 1.005 is slightly below it (1.00499999...), so rounding the binary
    // value gives 1.00. Expecting 1.01 means the rounding has to work on the short decimal form of
    // the number. The same goes for 2.675 in the next row.
    QTest::newRow("decimal half 1.005") << 1.005 << "1.01";
    QTest::newRow("decimal half 2.675") << 2.675 << "2.68";
    // Rounding has to come before grouping: 999.995 has three integer digits and no comma, but the
    // rounded 1000.00 needs one.
    QTest::newRow("carry into new group") << 999.995 << "1,000.00";
    QTest::newRow("carry 999999.999") << 999999.999 << "1,000,000.00";
    QTest::newRow("negative") << -1234.5 << "-1,234.50";
    // Pins "away from zero" for negatives. Rounding a half towards plus infinity would give -0.12.
    QTest::newRow("negative half away from zero") << -0.125 << "-0.13";
    // The sign must be decided after rounding: -0.001 is negative, but the printed value is zero.
    QTest::newRow("tiny negative has no sign") << -0.001 << "0.00";
    QTest::newRow("tiny") << 1e-300 << "0.00";
    QTest::newRow("1e15") << 1e15 << "1,000,000,000,000,000.00";
    QTest::newRow("NaN") << kNaN << "NaN";
    // Infinity is shown as a symbol without decimals here, while formatWithoutTrailingZero spells
    // the word out.
    QTest::newRow("infinity") << kInf << "\u221E";
    QTest::newRow("-infinity") << -kInf << "-\u221E";
}

void UtilsTest::priceFormat() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Utils::priceFormat(value), expected);
}

void UtilsTest::priceFormatNoDecimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("0.4") << 0.4 << "0";
    QTest::newRow("0.5") << 0.5 << "1";
    // This row tells the rounding rules apart: half-to-even would give 2. For 3.5 below both rules
    // give 4.
    QTest::newRow("2.5 away from zero") << 2.5 << "3";
    QTest::newRow("3.5") << 3.5 << "4";
    QTest::newRow("-2.5") << -2.5 << "-3";
    QTest::newRow("-0.4 no sign") << -0.4 << "0";
    QTest::newRow("12") << 12.0 << "12";
    QTest::newRow("1234.5") << 1234.5 << "1,235";
    // Rounding must happen in one step. Going through one decimal first would turn 1234.49 into
    // 1234.5 and then into 1,235.
    QTest::newRow("1234.49") << 1234.49 << "1,234";
    QTest::newRow("carry") << 999999.5 << "1,000,000";
    QTest::newRow("-1234567") << -1234567.0 << "-1,234,567";
}

void UtilsTest::priceFormatNoDecimals() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Utils::priceFormatNoDecimals(value), expected);
}

void UtilsTest::currencyFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << kColon + "0.00";
    QTest::newRow("1234.5") << 1234.5 << kColon + "1,234.50";
    QTest::newRow("millions with cents") << 1234567.891 << kColon + "1,234,567.89";
    // The minus sign stays with the number, so it comes after the currency sign and not before it.
    QTest::newRow("negative: sign then number") << -1234.5 << kColon + "-1,234.50";
}

void UtilsTest::currencyFormat() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Utils::currencyFormat(value), expected);
}

// Values at both ends of the double range, where a fixed-size buffer or a conversion through a
// 64-bit integer would break down.
void UtilsTest::hugeNumbersStaySane() {
    const QString big = Utils::priceFormat(1e300);
    QVERIFY(big.startsWith(QStringLiteral("1,000,000,")));
    QVERIFY(big.endsWith(QStringLiteral(",000.00")));
    // 1e300 has 301 integer digits. With a comma after each three digits counted from the right,
    // that makes (301 - 1) / 3 = 100 commas, and ".00" adds three characters: 404 in total.
    QCOMPARE(big.size(), 301 + 100 + 3); // digits, commas, ".00"
    const QString max = Utils::priceFormatNoDecimals(std::numeric_limits<double>::max());
    // The largest double has 309 integer digits, a multiple of three, so the first group is full.
    // Only the first 17 digits are compared, which leaves the later ones open.
    QVERIFY(max.startsWith(QStringLiteral("179,769,313,486,231,57")));
    // The smallest positive double, about 4.9e-324, must round to zero and not be printed with an
    // exponent.
    QCOMPARE(Utils::priceFormat(std::numeric_limits<double>::denorm_min()), QStringLiteral("0.00"));
    // 309 characters means plain digits: no commas, no exponent and no decimals, even at the top
    // of the range.
    QCOMPARE(Utils::formatWithoutTrailingZero(std::numeric_limits<double>::max()).size(), 309);
}

// One table serves both getQuantity and getAmount. The quantity column holds the number without a
// currency sign, and the test adds the sign for the amount. Rows with ok = false leave the column
// empty, since it is not read then.
void UtilsTest::getAmountAndQuantity_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("quantity");

    QTest::newRow("12.5 / 2") << "12.5" << 2 << true << "12.50";
    QTest::newRow("1234.5 / 0") << "1234.5" << 0 << true << "1,235";
    QTest::newRow("1234.5 / 3") << "1234.5" << 3 << true << "1,234.500";
    QTest::newRow("more decimals") << "1234567.891" << 3 << true << "1,234,567.891";
    QTest::newRow("rounded") << "0.125" << 2 << true << "0.13";
    QTest::newRow("integer text") << "7" << 0 << true << "7";
    QTest::newRow("surrounding spaces") << " 12 " << 2 << true << "12.00";
    QTest::newRow("negative") << "-3" << 2 << true << "-3.00";
    // The plus sign is accepted on input but not carried over to the output.
    QTest::newRow("plus sign") << "+3" << 1 << true << "3.0";
    QTest::newRow("exponent") << "1e3" << 2 << true << "1,000.00";
    QTest::newRow("leading point") << ".5" << 1 << true << "0.5";
    QTest::newRow("trailing point") << "5." << 2 << true << "5.00";
    // A negative digit count is treated as 0, so 12.5 is rounded to a whole number, with the half
    // going up to 13.
    QTest::newRow("negative digits clamp to 0") << "12.5" << -1 << true << "13";
    // 25 digits are cut to 20. The expected zeros show that padding follows the decimal text: the
    // binary value of 0.1 would show ...00555 at that depth.
    QTest::newRow("many digits clamp to 20") << "0.1" << 25 << true << "0.10000000000000000000";
    // Too small for a double, yet a valid number: underflow becomes zero. Overflow is treated
    // differently, as the "1e400" row shows, because infinity is no usable amount.
    QTest::newRow("underflow reads as 0") << "1e-400" << 2 << true << "0.00";
    QTest::newRow("empty") << "" << 2 << false << "";
    QTest::newRow("spaces only") << "   " << 2 << false << "";
    QTest::newRow("letters") << "abc" << 2 << false << "";
    // With the German default locale set in initTestCase, a locale-aware parser would read this as
    // one and a half. Refusing it shows that the default locale has no influence on input either.
    QTest::newRow("comma decimal") << "1,5" << 2 << false << "";
    // The output format is not a valid input format: a text with grouping commas, such as
    // getQuantity itself returns, cannot be fed back in.
    QTest::newRow("grouped") << "1,234.50" << 2 << false << "";
    QTest::newRow("two points") << "12.5.3" << 2 << false << "";
    QTest::newRow("point only") << "." << 2 << false << "";
    QTest::newRow("sign only") << "-" << 2 << false << "";
    QTest::newRow("bare exponent") << "1e" << 2 << false << "";
    QTest::newRow("NaN") << "NaN" << 2 << false << "";
    QTest::newRow("Infinity") << "Infinity" << 2 << false << "";
    QTest::newRow("overflow") << "1e400" << 2 << false << "";
    // The exponent does not fit any built-in integer type. It has to count as overflow and must
    // not wrap round to a small value that would look valid.
    QTest::newRow("huge exponent") << "1e99999999999999999999999" << 2 << false << "";
    // This exponent is the largest signed 64-bit value, so it can be stored, but adding even one
    // to it while working out the scale would overflow.
    QTest::newRow("int64 exponent") << "1e9223372036854775807" << 2 << false << "";
    // The opposite case: a huge negative exponent underflows to zero, and the minus sign is
    // dropped because the rounded value is zero.
    QTest::newRow("huge negative exponent") << "-1e-99999999999999999999999" << 2 << true << "0.00";
    QTest::newRow("hex") << "0x10" << 2 << false << "";
    QTest::newRow("currency sign") << kColon + "12" << 2 << false << "";
}

// Both functions must agree on whether the text is a number. has_value() is compared first because
// QCOMPARE leaves the function on failure, so the optionals are dereferenced only when they hold a
// value.
void UtilsTest::getAmountAndQuantity() {
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(bool, ok);
    QFETCH(QString, quantity);
    const auto q = Utils::getQuantity(text, digits);
    const auto a = Utils::getAmount(text, digits);
    QCOMPARE(q.has_value(), ok);
    QCOMPARE(a.has_value(), ok);
    if (ok) {
        QCOMPARE(*q, quantity);
        QCOMPARE(*a, kColon + quantity);
    }
}

void UtilsTest::isNumeric_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("integer") << "12" << true;
    QTest::newRow("decimal") << "12.50" << true;
    QTest::newRow("negative") << "-0.5" << true;
    QTest::newRow("exponent") << "2.5E-3" << true;
    // White space around the number is ignored, tabs and line breaks included; white space inside
    // it is refused, as the "1 2" row shows.
    QTest::newRow("padded") << "\t42\n" << true;
    QTest::newRow("leading zeros") << "007" << true;
    // The digits alone would overflow, but the exponent brings the value down to about 1.1e9. The
    // range may therefore be judged only on the whole number, not while the digits are being read.
    QTest::newRow("long digits") << QString(5000, QLatin1Char('1')) + "e-4990" << true;
    QTest::newRow("tiny underflows to 0") << "0." + QString(1000, QLatin1Char('0')) + "1" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("text") << "doce" << false;
    QTest::newRow("inner space") << "1 2" << false;
    QTest::newRow("comma") << "1,5" << false;
    QTest::newRow("NaN") << "NaN" << false;
    QTest::newRow("inf") << "inf" << false;
    // 400 nines are close to 1e400, above the largest double of about 1.8e308, so well-formed text
    // can still be refused.
    QTest::newRow("overflow") << QString(400, QLatin1Char('9')) << false;
    // These characters are digits to Unicode, and QChar::isDigit() accepts them, so the check has
    // to be limited to ASCII 0-9.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false;
}

void UtilsTest::isNumeric() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Utils::isNumeric(text), expected);
}

void UtilsTest::formatWithoutTrailingZero_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2.5") << 2.5 << "2.5";
    QTest::newRow("3.0") << 3.0 << "3";
    QTest::newRow("10.25") << 10.25 << "10.25";
    // A difference of 1e-10 still counts as a whole number. The 15-digit form alone would not hide
    // it (2.00000000010000), so a tolerance is needed; the next row, 1e-9 off, must already lie
    // outside it.
    QTest::newRow("2.0000000001 is integer") << 2.0000000001 << "2";
    QTest::newRow("1.000000001 keeps its fraction") << 1.000000001 << "1.000000001";
    QTest::newRow("0") << 0.0 << "0";
    QTest::newRow("-0") << -0.0 << "0";
    QTest::newRow("0.1") << 0.1 << "0.1";
    // Fifteen significant digits turn 0.30000000000000004 into 0.300000000000000, and removing the
    // trailing zeros leaves 0.3.
    QTest::newRow("0.1+0.2 at 15 digits") << 0.1 + 0.2 << "0.3";
    QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("-2.5") << -2.5 << "-2.5";
    QTest::newRow("-3") << -3.0 << "-3";
    QTest::newRow("ten") << 10.0 << "10";
    QTest::newRow("100.5") << 100.5 << "100.5";
    // The fraction of 1e-7 is too large for the whole-number tolerance, but 15 digits give
    // 123456789.000000. After the zeros, the bare point has to go as well.
    QTest::newRow("fraction lost at 15 digits") << 123456789.0000001 << "123456789";
    // Fifteen digits use up the integer part, so the text has no point. Zeros may be stripped only
    // after a point; otherwise this value would shrink to 1.
    QTest::newRow("no point: zeros are real") << 100000000000000.5 << "100000000000000";
    // With 16 integer digits the 15-digit form switches to an exponent. Its zeros stay, because
    // stripping from the end of the text is not meant for this form.
    QTest::newRow("exponent form from 1e15") << 1000000000000000.5 << "1.00000000000000e+15";
    QTest::newRow("exponent form below 1e-6") << 1.234e-7 << "1.23400000000000e-7";
    QTest::newRow("small fixed") << 0.00001234 << "0.00001234";
    // Whole numbers do not pass through the 15-digit form: this one has 16 digits and must keep
    // them all.
    QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000";
    QTest::newRow("NaN") << kNaN << "NaN";
    QTest::newRow("infinity") << kInf << "Infinity";
    QTest::newRow("-infinity") << -kInf << "-Infinity";
}

void UtilsTest::formatWithoutTrailingZero() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Utils::formatWithoutTrailingZero(value), expected);
}

// ---------------------------------------------------------------------------------------------
// Dates

void UtilsTest::getDateTime_data() {
    // The reference time is a column of its own, passed on to getDateTime, so the result does not
    // depend on when the test runs.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    const QDateTime now = at(2024, 6, 15, 14, 30);
    QTest::newRow("earlier today") << now << "2024-06-15 09:05" << true << "Hoy 09:05";
    QTest::newRow("seconds ignored") << now << "2024-06-15 09:05:59" << true << "Hoy 09:05";
    // Nothing after the minutes is read, so a "Z" does not shift the time to another zone.
    QTest::newRow("any trailing text")
        << now << "2024-06-15 09:05Z whatever" << true << "Hoy 09:05";
    QTest::newRow("now itself") << now << "2024-06-15 14:30" << true << "Hoy 14:30";
    // The day decides, not the direction: a time still to come today is "Hoy" just like one that
    // has passed.
    QTest::newRow("later today") << now << "2024-06-15 23:59" << true << "Hoy 23:59";
    QTest::newRow("midnight today") << now << "2024-06-15 00:00" << true << "Hoy 00:00";
    QTest::newRow("18.5 h ago") << now << "2024-06-14 20:00" << true << "Ayer 20:00";
    QTest::newRow("30 h ago, day before") << now << "2024-06-14 08:30" << true << "Ayer 08:30";
    // From 00:00 on the 14th to 23:00 on the 15th is 47 hours, which makes 47 / 24 = 1 whole day.
    // The limit for yesterday is thus the number of whole days and not 24 hours.
    QTest::newRow("47 h ago still yesterday (day count 1)")
        << at(2024, 6, 15, 23, 0) << "2024-06-14 00:00" << true << "Ayer 00:00";
    QTest::newRow("50 h ago") << now << "2024-06-13 12:30" << true << "13/06/2024 12:30";
    QTest::newRow("10 h ahead, next day")
        << now << "2024-06-16 00:30" << true << kManana + " 00:30";
    // 23 hours and 59 minutes ahead, just inside the limit for the next day.
    QTest::newRow("just under 24 h ahead")
        << now << "2024-06-16 14:29" << true << kManana + " 14:29";
    // The next calendar day, but more than 24 hours away, so the full date is expected. Tomorrow
    // is narrower than yesterday, where 30 hours still count.
    QTest::newRow("30 h ahead") << now << "2024-06-16 20:30" << true << "16/06/2024 20:30";
    QTest::newRow("same day of another month")
        << now << "2024-05-15 10:00" << true << "15/05/2024 10:00";
    // Only 14 hours apart, yet the full date is expected. The relative words apply within one
    // month; the two rows that follow pin the same for the other direction and for the turn of the
    // year.
    QTest::newRow("month boundary: last day seen on the 1st")
        << at(2024, 7, 1, 10, 0) << "2024-06-30 20:00" << true << "30/06/2024 20:00";
    QTest::newRow("month boundary: the 1st seen on the last day")
        << at(2024, 6, 30, 22, 0) << "2024-07-01 08:00" << true << "01/07/2024 08:00";
    QTest::newRow("year boundary")
        << at(2025, 1, 1, 9, 0) << "2024-12-31 23:00" << true << "31/12/2024 23:00";

    QTest::newRow("empty") << now << "" << false << "";
    QTest::newRow("date only") << now << "2024-06-15" << false << "";
    QTest::newRow("one-digit hour") << now << "2024-06-15 9:05" << false << "";
    QTest::newRow("slashes") << now << "2024/06/15 09:05" << false << "";
    QTest::newRow("T separator") << now << "2024-06-15T09:05" << false << "";
    // Fields out of range must be refused, not carried over. A lenient parser would turn month 13
    // into January 2025 and 30 February into 1 March.
    QTest::newRow("month 13") << now << "2024-13-01 10:00" << false << "";
    QTest::newRow("30 February") << now << "2024-02-30 10:00" << false << "";
    QTest::newRow("hour 24") << now << "2024-06-15 24:00" << false << "";
    QTest::newRow("letters") << now << "abcd-ef-gh ij:kl" << false << "";
    // Full-width forms of 2024: digits to Unicode, but not the ASCII digits the format asks for.
    QTest::newRow("full-width digits")
        << now << QStringLiteral("\uFF12\uFF10\uFF12\uFF14-06-15 09:05") << false << "";
}

void UtilsTest::getDateTime() {
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    const auto result = Utils::getDateTime(text, now);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, expected);
}

// Each row gives the expected answer of all three day checks for the same pair of times, so a row
// also shows that the other two stay false.
void UtilsTest::dayTests_data() {
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("today");
    QTest::addColumn<bool>("yesterday");
    QTest::addColumn<bool>("tomorrow");

    const QDateTime now = at(2024, 6, 15, 12, 0);
    QTest::newRow("same instant") << now << now << true << false << false;
    QTest::newRow("start of day") << at(2024, 6, 15, 0, 0) << now << true << false << false;
    QTest::newRow("end of day") << at(2024, 6, 15, 23, 59, 59) << now << true << false << false;
    QTest::newRow("yesterday noon (exactly 1 day)")
        << at(2024, 6, 14, 12, 0) << now << false << true << false;
    // 36 hours back is one whole day, and the day number differs by one, so both conditions for
    // yesterday are met.
    QTest::newRow("yesterday 00:00 (36 h)")
        << at(2024, 6, 14, 0, 0) << now << false << true << false;
    // 37 hours back is also just one whole day, so elapsed time alone would call this yesterday.
    // The calendar day has to be compared too.
    QTest::newRow("two days ago") << at(2024, 6, 13, 23, 0) << now << false << false << false;
    QTest::newRow("tomorrow morning") << at(2024, 6, 16, 8, 0) << now << false << false << true;
    // One second past 24 hours is no longer tomorrow, although the calendar date is the next one.
    // This matches the "30 h ahead" row of getDateTime.
    QTest::newRow("tomorrow after 24 h")
        << at(2024, 6, 16, 12, 0, 1) << now << false << false << false;
    // Guards against comparing the day number alone: both dates fall on a 15th.
    QTest::newRow("a month ago, same day")
        << at(2024, 5, 15, 12, 0) << now << false << false << false;
    // An invalid date or an invalid reference time gives false in all three checks.
    QTest::newRow("invalid date") << QDateTime() << now << false << false << false;
    QTest::newRow("invalid now") << now << QDateTime() << false << false << false;
}

void UtilsTest::dayTests() {
    QFETCH(QDateTime, date);
    QFETCH(QDateTime, now);
    QFETCH(bool, today);
    QFETCH(bool, yesterday);
    QFETCH(bool, tomorrow);
    QCOMPARE(Utils::isToday(date, now), today);
    QCOMPARE(Utils::isYesterday(date, now), yesterday);
    QCOMPARE(Utils::isTomorrow(date, now), tomorrow);
}

void UtilsTest::changeDateFormat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    // The single-digit day, month, minute and second values show whether a pattern pads with
    // zeros.
    const QString t = QStringLiteral("2024-03-05 14:07:09");
    QTest::newRow("shift start date") << t << "dd/MM/yyyy h:mm a" << true << "05/03/2024 2:07 PM";
    // On the 12-hour clock hour 0 is written as 12 with AM, and noon as 12 with PM; hour % 12
    // alone would print 0 for both.
    QTest::newRow("midnight is 12 AM") << "2024-03-05 00:07:09"
                                       << "h:mm a" << true << "12:07 AM";
    QTest::newRow("noon is 12 PM") << "2024-03-05 12:00:00"
                                   << "hh:mm a" << true << "12:00 PM";
    QTest::newRow("same pattern") << t << "yyyy-MM-dd HH:mm:ss" << true << t;
    QTest::newRow("trailing millis ignored") << t + ".123"
                                             << "HH:mm:ss" << true << "14:07:09";
    // The names must be English although the default locale is German. The quotes keep "de" as
    // plain text; without them the d would be replaced by the day of the month.
    QTest::newRow("English names")
        << t << "EEEE d 'de' MMMM yyyy" << true << "Tuesday 5 de March 2024";
    QTest::newRow("short names, two-digit year")
        << t << "EEE, MMM d, yy" << true << "Tue, Mar 5, 24";
    // Two quotes in a row stand for one quote character, both inside quoted text (o'clock) and
    // outside it.
    QTest::newRow("quotes") << t << "'o''clock' '' H" << true << "o'clock ' 14";
    QTest::newRow("compact") << t << "yyyyMMdd-HHmmss" << true << "20240305-140709";
    // Three ways to count midnight: K runs from 0 to 11, k from 1 to 24 and H from 0 to 23.
    QTest::newRow("other clocks") << "2024-03-05 00:07:09"
                                  << "K k H" << true << "0 24 0";
    // 2024 is a leap year, so 5 March is day 31 + 29 + 5 = 65.
    QTest::newRow("day of year, quarter") << t << "D Q QQQ QQQQ" << true << "65 1 Q1 1st quarter";
    // The input must contain seconds even when the output pattern does not use them. getDateTime
    // is the one that takes text without seconds.
    QTest::newRow("without seconds fails") << "2024-03-05 14:07"
                                           << "HH:mm" << false << "";
    QTest::newRow("empty fails") << ""
                                 << "HH:mm" << false << "";
    QTest::newRow("garbage fails") << "not a date at all"
                                   << "HH:mm" << false << "";
    // A leap second is refused, not moved on to 14:08:00.
    QTest::newRow("second 60 fails") << "2024-03-05 14:07:60"
                                     << "HH:mm" << false << "";
}

void UtilsTest::changeDateFormat() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    const auto result = Utils::changeDateFormat(text, pattern);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, expected);
}

void UtilsTest::formatDateTime() {
    // The 7 milliseconds are there for the SSS pattern, which must pad them to 007; the default
    // pattern must leave them out.
    const QDateTime dt(QDate(2024, 3, 5), QTime(9, 4, 3, 7));
    QCOMPARE(Utils::formatDateTime(dt), QStringLiteral("2024-03-05 09:04:03"));
    QCOMPARE(Utils::formatDateTime(dt, QStringLiteral("dd/MM/yyyy HH:mm")),
             QStringLiteral("05/03/2024 09:04"));
    QCOMPARE(Utils::formatDateTime(dt, QStringLiteral("HH:mm:ss.SSS")),
             QStringLiteral("09:04:03.007"));
    // A quote that is never closed takes the rest of the pattern as plain text, so the letters are
    // not read as fields and the call does not fail.
    QCOMPARE(Utils::formatDateTime(dt, QStringLiteral("'unterminated")),
             QStringLiteral("unterminated"));
    QCOMPARE(Utils::formatDateTime(dt, QString()), QString());
    // An invalid date-time gives an empty text, not a text with made-up numbers.
    QCOMPARE(Utils::formatDateTime(QDateTime()), QString());
}

void UtilsTest::authorizationHash() {
    const QDateTime now = at(2024, 3, 5, 14, 7, 9);
    // The end is written as \z because $ would also match before a final line break and so let one
    // through.
    static const QRegularExpression shape(QStringLiteral(R"(^20240305-140709-[0-9a-f]{8}\z)"));
    // Both calls get the same time, so the first 16 characters are equal and only the hexadecimal
    // tail can make the results differ.
    const QString a = Utils::getAuthorizationHash(now);
    const QString b = Utils::getAuthorizationHash(now);
    // 8 date digits, a dash, 6 time digits, a dash and 8 hexadecimal digits: 24 characters.
    QCOMPARE(a.size(), 24);
    QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
    QVERIFY2(shape.match(b).hasMatch(), qPrintable(b));
    QVERIFY(a != b); // 32 random bits: a clash is a one-in-four-billion event

    // Without an argument the real clock is used, so only the length and the shape can be checked,
    // not the digits.
    const QString live = Utils::getAuthorizationHash();
    QCOMPARE(live.size(), 24);
    QVERIFY(
        QRegularExpression(QStringLiteral(R"(^\d{8}-\d{6}-[0-9a-f]{8}\z)")).match(live).hasMatch());
}

// ---------------------------------------------------------------------------------------------
// Text

void UtilsTest::capitalize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one letter") << "a"
                                << "A";
    QTest::newRow("sentence") << "hola mundo"
                              << "Hola mundo";
    // Only the first letter changes. A version that also lowered the rest would return "Hola".
    QTest::newRow("rest unchanged") << "hOLA"
                                    << "HOLA";
    QTest::newRow("already") << "Ya"
                             << "Ya";
    QTest::newRow("digit first") << "1abc"
                                 << "1abc";
    QTest::newRow("accented") << QStringLiteral("\u00F1and\u00FA")
                              << QStringLiteral("\u00D1and\u00FA");
    QTest::newRow("space first") << " a"
                                 << " a";
    // This letter takes two UTF-16 units. Upper-casing the first QChar alone would change nothing,
    // so the whole code point has to be converted.
    QTest::newRow("surrogate pair")
        << QStringLiteral("\U00010428x") << QStringLiteral("\U00010400x");
}

void UtilsTest::capitalize() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Utils::capitalize(text), expected);
}

void UtilsTest::convertToTitleCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("single letter") << "a"
                                   << "A";
    // Splitting a single space gives two empty words, so the code must not reach for the first
    // letter of a word without checking that there is one.
    QTest::newRow("single space") << " "
                                  << " ";
    QTest::newRow("two letters") << "ab"
                                 << "Ab";
    QTest::newRow("two words") << "hola mundo"
                               << "Hola Mundo";
    // The empty word between the two spaces must survive, or joining the words again would lose a
    // space.
    QTest::newRow("double space kept") << "hola  mundo"
                                       << "Hola  Mundo";
    QTest::newRow("leading space") << " hola"
                                   << " Hola";
    QTest::newRow("trailing space") << "hola "
                                    << "Hola ";
    QTest::newRow("rest unchanged") << "JUAN p\u00E9REZ"
                                    << "JUAN P\u00E9REZ";
    QTest::newRow("accented first letters")
        << QStringLiteral("\u00F1o \u00E9l") << QStringLiteral("\u00D1o \u00C9l");
    // Words are separated by the space character only; the b after the tab stays lower case.
    QTest::newRow("tab is not a separator") << "a\tb c"
                                            << "A\tb C";
}

void UtilsTest::convertToTitleCase() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Utils::convertToTitleCase(text), expected);
}

// Missing, empty and blank texts count as the same thing. Blank is judged after trimming, so text
// with spaces around it still counts as filled.
void UtilsTest::isNotEmpty() {
    QVERIFY(!Utils::isNotEmpty(std::nullopt));
    QVERIFY(!Utils::isNotEmpty(QString()));
    QVERIFY(!Utils::isNotEmpty(QStringLiteral("")));
    QVERIFY(!Utils::isNotEmpty(QStringLiteral("   ")));
    QVERIFY(!Utils::isNotEmpty(QStringLiteral("\t\n ")));
    QVERIFY(Utils::isNotEmpty(QStringLiteral(" a ")));
    QVERIFY(Utils::isNotEmpty(QStringLiteral("0")));
}

void UtilsTest::isListNotEmpty() {
    QVERIFY(!Utils::isListNotEmpty(std::optional<QList<int>>()));
    QVERIFY(!Utils::isListNotEmpty(std::optional<QList<int>>(QList<int>())));
    QVERIFY(Utils::isListNotEmpty(std::optional<QList<int>>(QList<int>{1})));
    // Only the number of elements matters: a list holding one empty string is not empty.
    QVERIFY(Utils::isListNotEmpty(std::optional<QList<QString>>(QList<QString>{QString()})));
}

// ---------------------------------------------------------------------------------------------
// Validators

void UtilsTest::isEmail_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << "juan@example.com" << true;
    QTest::newRow("dotted local, sub-domain") << "juan.perez@mail.example.co" << true;
    QTest::newRow("symbols") << "a_b+c-d@sub-domain.example.org" << true;
    // Quotes make a space legal in the local part; the same address without quotes is refused
    // further down.
    QTest::newRow("quoted local part") << "\"juan perez\"@example.com" << true;
    // An address in square brackets replaces the domain name and needs four parts; the row with
    // three parts is refused.
    QTest::newRow("IPv4 domain") << "a@[192.168.0.1]" << true;
    QTest::newRow("short") << "x@x.co" << true;
    // Earlier labels of the domain may be digits, but the last must be letters only and at least
    // two of them, which is why "c" and "c0m" fail below.
    QTest::newRow("digits in domain, letters last") << "a@1.2.ab" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at") << "juan" << false;
    QTest::newRow("no domain") << "juan@" << false;
    QTest::newRow("no local part") << "@example.com" << false;
    QTest::newRow("domain without dot") << "juan@example" << false;
    QTest::newRow("one-letter ending") << "juan@example.c" << false;
    QTest::newRow("digit ending") << "juan@example.c0m" << false;
    QTest::newRow("double dot") << "juan..perez@example.com" << false;
    QTest::newRow("leading dot") << ".juan@example.com" << false;
    QTest::newRow("space in local part") << "juan perez@example.com" << false;
    // The no-break space is not ASCII, so this row fails if the expression knows only the ASCII
    // white space.
    QTest::newRow("no-break space in local part") << "juan\u00A0p@example.com" << false;
    QTest::newRow("space in domain") << "juan@exa mple.com" << false;
    QTest::newRow("two ats") << "a@b@example.com" << false;
    // An ordinary $ would match before the final line break and accept this address. The
    // regExpEndsOnlyAtTextEnd rows test the rule behind this one on its own.
    QTest::newRow("trailing newline") << "juan@example.com\n" << false;
    QTest::newRow("trailing text") << "juan@example.com extra" << false;
    QTest::newRow("IPv4 with 3 parts") << "a@[1.2.3]" << false;
    QTest::newRow("newline in quotes") << "\"a\nb\"@example.com" << false;
    QTest::newRow("carriage return in quotes") << "\"a\rb\"@example.com" << false;
}

void UtilsTest::isEmail() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Utils::isEmail(text), expected);
}

// Exactly eight ASCII digits, and the first may not be 0 or 1. Nothing is cleaned up beforehand,
// so a dash, a space or a line break makes the number invalid.
void UtilsTest::isPhoneNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("starts with 2") << "22345678" << true;
    QTest::newRow("starts with 9") << "98765432" << true;
    QTest::newRow("starts with 8") << "88888888" << true;
    QTest::newRow("starts with 1") << "12345678" << false;
    QTest::newRow("starts with 0") << "02345678" << false;
    QTest::newRow("seven digits") << "2234567" << false;
    QTest::newRow("nine digits") << "223456789" << false;
    QTest::newRow("letter") << "2234567a" << false;
    QTest::newRow("dash") << "2234-5678" << false;
    QTest::newRow("leading space") << " 22345678" << false;
    QTest::newRow("trailing newline") << "22345678\n" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("arabic-indic digits")
        << QStringLiteral("\u0662\u0662\u0663\u0664\u0665\u0666\u0667\u0668") << false;
}

void UtilsTest::isPhoneNumber() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Utils::isPhoneNumber(text), expected);
}

void UtilsTest::isValidId_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("7 characters") << "1234567" << false;
    QTest::newRow("8 characters") << "12345678" << true;
    QTest::newRow("9 characters") << "abcdefghi" << true;
    QTest::newRow("empty") << "" << false;
    // Only the length counts, with a minimum of 8; the content is neither trimmed nor inspected.
    QTest::newRow("8 spaces") << "        " << true;
}

void UtilsTest::isValidId() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Utils::isValidId(text), expected);
}

void UtilsTest::isValidUrl_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("http") << "http://example.com" << true;
    QTest::newRow("https with path and query") << "https://www.example.com/a/b?q=1&x=2#top" << true;
    QTest::newRow("IP and port") << "http://192.168.0.10:8080/api" << true;
    // The address is searched for inside the text and the match is not tied to its start, so true
    // does not mean that the whole text is a URL.
    QTest::newRow("anywhere in the text") << "servidor: https://a.b" << true;
    // A dot is required after the scheme, so a bare host name fails even with a port.
    QTest::newRow("host without dot") << "http://localhost:8080" << false;
    QTest::newRow("ftp") << "ftp://example.com" << false;
    QTest::newRow("no scheme") << "example.com" << false;
    QTest::newRow("upper-case scheme") << "HTTP://EXAMPLE.COM" << false;
    QTest::newRow("one slash") << "http:/example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void UtilsTest::isValidUrl() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Utils::isValidUrl(text), expected);
}

// strictRegExp gives $, the dot and \s meanings that differ from the defaults of
// QRegularExpression. The rows pair each changed meaning with cases where the same character has
// to stay as it is.
void UtilsTest::regExpEndsOnlyAtTextEnd_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // By default $ also matches just before a final line break. Here it must match only at the
    // very end of the text.
    QTest::newRow("$ is the very end") << "^a$"
                                       << "a\n"
                                       << false;
    QTest::newRow("$ at end matches") << "^a$"
                                      << "a" << true;
    // Inside a class $ is an ordinary character, and so it is after a backslash in the next row.
    // Replacing each $ blindly would break both expressions.
    QTest::newRow("$ in a class is literal") << "^[$]\\z"
                                             << "$" << true;
    QTest::newRow("escaped $ is literal") << "^\\$$"
                                          << "$" << true;
    // The dot normally leaves out only the line feed. Here it must also refuse the carriage return
    // and, in the next row, the line separator U+2028.
    QTest::newRow("dot excludes CR") << "^a.c$"
                                     << "a\rc" << false;
    QTest::newRow("dot excludes U+2028") << "^a.c$"
                                         << "a\u2028c" << false;
    QTest::newRow("dot takes others") << "^a.c$"
                                      << "a-c" << true;
    QTest::newRow("dot in a class is literal") << "^[.]$"
                                               << "x" << false;
    // \s takes Unicode spaces while \d and \w stay ASCII, as the last rows show. Switching on
    // Unicode properties for the whole expression would change all three, so it cannot give this
    // mix.
    QTest::newRow("\\s is Unicode white space") << "^\\s$"
                                                << "\u00A0" << true;
    // Within a class the wider set for \s has to be added to the members of that class; brackets
    // of its own would change what the expression means. U+3000 is the ideographic space.
    QTest::newRow("\\s in a negated class") << "^[^\\s]$"
                                            << "\u3000" << false;
    // U+FEFF has no white space property in Unicode but counts as white space here, so \S must
    // refuse it.
    QTest::newRow("\\S") << "^\\S$"
                         << "\uFEFF" << false;
    QTest::newRow("\\d is ASCII") << "^\\d$"
                                  << "\u0663" << false;
    QTest::newRow("\\w is ASCII") << "^\\w$"
                                  << "\u00E9" << false;
}

void UtilsTest::regExpEndsOnlyAtTextEnd() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    const QRegularExpression re = Utils::strictRegExp(pattern);
    // Checked first because an invalid expression matches nothing, which would let the rows that
    // expect false pass for the wrong reason.
    QVERIFY2(re.isValid(), qPrintable(re.errorString()));
    QCOMPARE(re.match(text).hasMatch(), expected);
}

// Long inputs that fail only at or near their end, the worst case for an expression that
// backtracks. Work that grows with the square of the length would take about 4e10 steps for
// 200,000 characters and go far past the limit at the end.
void UtilsTest::hostileInputIsQuick() {
    QElapsedTimer timer;
    timer.start();
    const QString digits(200000, QLatin1Char('1'));
    QVERIFY(!Utils::isNumeric(digits + QLatin1Char('x')));
    QVERIFY(!Utils::getAmount(digits, 2).has_value()); // overflow
    QVERIFY(!Utils::isEmail(QString(100000, QLatin1Char('a')) + QStringLiteral("@b")));
    // The opening quote is never closed, so the search for its partner runs to the end of the text
    // and must then give up at once.
    QVERIFY(!Utils::isEmail(QLatin1Char('"') + QString(100000, QLatin1Char('a'))));
    // 20,000 short labels, 60,000 characters in total. The final "!" spoils the domain only after
    // all of them have matched, which tempts an expression into trying other ways to split them.
    QString dotted;
    for (int i = 0; i < 20000; ++i)
        dotted += QStringLiteral("ab.");
    QVERIFY(!Utils::isEmail(QStringLiteral("x@") + dotted + QStringLiteral("!")));
    QVERIFY(!Utils::isValidUrl(QStringLiteral("http://") + QString(100000, QLatin1Char('a'))));
    // 10,000 possible starting points, none followed by a dot. The search must not scan the rest
    // of the text again from each of them.
    QString urls;
    for (int i = 0; i < 10000; ++i)
        urls += QStringLiteral("http://aaaa ");
    QVERIFY(!Utils::isValidUrl(urls));
    QVERIFY(!Utils::getDateTime(QString(100000, QLatin1Char('9'))).has_value());
    // Two decimals would be accepted after the 200,000 digits; the third one makes the text fail
    // at its last character.
    QVERIFY(!DecimalTextInputFormatter::decimalAmount().accepts(digits + QStringLiteral(".123")));
    // A lone surrogate is not valid UTF-16: no crash, no match.
    const QString broken = QString(QChar(0xD800)) + QStringLiteral("22345678");
    QVERIFY(!Utils::isPhoneNumber(broken));
    QVERIFY(!Utils::isEmail(broken + QStringLiteral("@a.com")));
    // There is no code point to convert, so the lone unit comes back unchanged.
    QCOMPARE(Utils::capitalize(QString(QChar(0xD800))), QString(QChar(0xD800)));
    // One budget of two seconds for the whole function, in wall-clock time. On failure the elapsed
    // milliseconds are printed.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

// ---------------------------------------------------------------------------------------------
// Formatter and pair

void UtilsTest::decimalFormatter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Empty text must be accepted, or the user could not clear the field. Likewise "12." has to
    // pass, being a step on the way to "12.3".
    QTest::newRow("empty") << "" << true;
    QTest::newRow("12") << "12" << true;
    QTest::newRow("12.") << "12." << true;
    QTest::newRow("12.3") << "12.3" << true;
    QTest::newRow("12.34") << "12.34" << true;
    QTest::newRow(".5") << ".5" << true;
    // Accepted while typing, although getQuantity refuses a lone point. Text that passes the
    // formatter therefore still has to be checked as a number before use.
    QTest::newRow("point alone") << "." << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("12.345") << "12.345" << false;
    QTest::newRow("1,5") << "1,5" << false;
    QTest::newRow("-3") << "-3" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("letter") << "1a" << false;
    QTest::newRow("leading space") << " 12" << false;
    QTest::newRow("trailing newline") << "12\n" << false;
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false;
}

void UtilsTest::decimalFormatter() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const auto formatter = DecimalTextInputFormatter::decimalAmount();
    // The old text differs from the text of each row, so the comparisons below can tell the old
    // value from the new one.
    const TextEditingValue oldValue{QStringLiteral("7"), 1};
    // The cursor sits at the end, as after typing. The cast is needed where size() is wider than
    // int, because braces do not allow narrowing.
    const TextEditingValue newValue{text, int(text.size())};
    const TextEditingValue result = formatter.formatEditUpdate(oldValue, newValue);
    // Together the two comparisons say that the result is either the new value unchanged or the
    // old one unchanged, never a mixture or a corrected text.
    QCOMPARE(result == newValue, accepted);
    QCOMPARE(result == oldValue, !accepted);
    QCOMPARE(formatter.accepts(text), accepted);
}

void UtilsTest::formatterKeepsOldValueAndCursor() {
    const auto formatter = DecimalTextInputFormatter::decimalAmount();
    // The expression is compared letter for letter, so rewording it means changing this line even
    // if it accepts the same texts.
    QCOMPARE(formatter.pattern(), QStringLiteral("^([0-9]*([.][0-9]{0,2}){0,1}){0,1}$"));
    // The cursor stands in the middle, at 2, so that a refused edit can be seen to restore the old
    // position and not to take the new one (4) or jump to the end.
    const TextEditingValue oldValue{QStringLiteral("12.34"), 2};
    const TextEditingValue refused =
        formatter.formatEditUpdate(oldValue, {QStringLiteral("12.354"), 4});
    QCOMPARE(refused.text, QStringLiteral("12.34"));
    QCOMPARE(refused.cursor, 2);
    // An accepted edit keeps the cursor it came with, here 0, and does not move it to the end of
    // the text.
    const TextEditingValue kept = formatter.formatEditUpdate(oldValue, {QStringLiteral("1.34"), 0});
    QCOMPARE(kept.text, QStringLiteral("1.34"));
    QCOMPARE(kept.cursor, 0);
}

void UtilsTest::formatterWithOtherExpressions() {
    const TextEditingValue oldValue{QStringLiteral("old"), 3};
    // Unanchored: a match anywhere keeps the edit.
    const DecimalTextInputFormatter digit(QStringLiteral("[0-9]"));
    QCOMPARE(digit.formatEditUpdate(oldValue, {QStringLiteral("ab1"), 3}).text,
             QStringLiteral("ab1"));
    QCOMPARE(digit.formatEditUpdate(oldValue, {QStringLiteral("abc"), 3}).text,
             QStringLiteral("old"));
    // An invalid expression refuses everything instead of failing.
    const DecimalTextInputFormatter invalid(QStringLiteral("(["));
    QVERIFY(!invalid.regExp().isValid());
    // The decimal formatter accepts empty text, so the refusal here comes from the expression
    // being invalid and not from the text.
    QCOMPARE(invalid.formatEditUpdate(oldValue, {QString(), 0}), oldValue);
}

void UtilsTest::pairToString() {
    // The extra parentheses are needed because the preprocessor would otherwise take the commas
    // inside the angle brackets and braces as separators between macro arguments.
    QCOMPARE((Pair<int, QString>{1, QStringLiteral("x")}).toString(), QStringLiteral("Pair[1, x]"));
    QCOMPARE((Pair<double, bool>{2.5, true}).toString(), QStringLiteral("Pair[2.5, true]"));
    QCOMPARE((Pair<int, std::optional<QString>>{0, std::nullopt}).toString(),
             QStringLiteral("Pair[0, null]"));
    // Lists are printed in brackets with their elements separated by ", ", inside the brackets of
    // the pair itself.
    QCOMPARE((Pair<QList<int>, QList<QString>>{{1, 2}, {QStringLiteral("a")}}).toString(),
             QStringLiteral("Pair[[1, 2], [a]]"));
    QCOMPARE((Pair<int, WithToString>{3, {}}).toString(), QStringLiteral("Pair[3, W]"));
    // The empty braces select the first alternative of the variant, std::monostate, which is
    // printed as null like an empty optional.
    QCOMPARE((Pair<int, std::variant<std::monostate, int>>{3, {}}).toString(),
             QStringLiteral("Pair[3, null]"));
    QCOMPARE((Pair<int, QVariant>{4, QVariant(QStringLiteral("v"))}).toString(),
             QStringLiteral("Pair[4, v]"));

    const Pair<int, QString> a{1, QStringLiteral("x")};
    QCOMPARE(a.first, 1);
    QCOMPARE(a.second, QStringLiteral("x"));
    QVERIFY((a == Pair<int, QString>{1, QStringLiteral("x")}));
    QVERIFY(!(a == Pair<int, QString>{2, QStringLiteral("x")}));
}

// Provides main() with a QCoreApplication, so the tests run without a display. The moc output has
// to be included below because Q_OBJECT is used in a .cpp file, and it must come after the class
// it refers to.
QTEST_GUILESS_MAIN(UtilsTest)
#include "utils_test.moc"
