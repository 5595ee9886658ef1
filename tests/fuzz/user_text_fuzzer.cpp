// Dates, validators and name capitalisation over any text the user or the server may hand them.
// The input is read as UTF-8 text. Properties:
// - a text that reads as "yyyy-MM-dd HH:mm:ss" is written back unchanged with that pattern, and
//   with "dd/MM/yyyy HH:mm" as the same fields; it reads exactly when its prefix has that shape
//   in ASCII digits and names a real date and time;
// - getDateTime says "Hoy" at the instant itself, "Ayer" one day later within the month, and
//   writes the full date and time when "now" is a year away;
// - a date pattern without field letters or quotes is written as it is;
// - isPhoneNumber is exactly "8 ASCII digits, the first 2-9", isValidId is "8 characters or more";
//   a final newline never passes a validator (the strict "$");
// - capitalisation changes only the first character of each piece, and keeps the pieces;
// - strictRegExp leaves a pattern without "\", "[", "$" or "." unchanged.
// Local time is UTC here, so every wall-clock time exists exactly once.
#include "fuzz_check.h"
#include "resources/utils.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <cstddef>
#include <cstdint>

namespace {

const QString kFullPattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text's prefix of the shape "dddd-dd-dd dd:dd" (and ":dd" when withSeconds) as a date and
// time, or an invalid QDateTime.
QDateTime readPrefix(const QString& text, bool withSeconds) {
    const QString shape =
        withSeconds ? QStringLiteral("dddd-dd-dd dd:dd:dd") : QStringLiteral("dddd-dd-dd dd:dd");
    if (text.size() < shape.size())
        return {};
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const bool digit = shape[i] == QLatin1Char('d');
        if (digit ? !isAsciiDigit(text[i]) : text[i] != shape[i])
            return {};
    }
    const auto number = [&text](int from, int length) { return text.mid(from, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), withSeconds ? number(17, 2) : 0);
    // QDateTime would take an invalid time as midnight.
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

void checkDates(const QString& text) {
    const QDateTime full = readPrefix(text, true);
    const std::optional<QString> same = Utils::changeDateFormat(text, kFullPattern);
    FUZZ_CHECK(same.has_value() == full.isValid());
    if (same)
        FUZZ_CHECK(*same == text.left(19));
    const std::optional<QString> shown =
        Utils::changeDateFormat(text, QStringLiteral("dd/MM/yyyy HH:mm"));
    FUZZ_CHECK(shown.has_value() == full.isValid());
    if (shown)
        FUZZ_CHECK(*shown == text.mid(8, 2) + '/' + text.mid(5, 2) + '/' + text.left(4) + ' ' +
                                 text.mid(11, 5));

    const QDateTime date = readPrefix(text, false);
    const QDateTime now = QDateTime::currentDateTime();
    FUZZ_CHECK(Utils::getDateTime(text, now).has_value() == date.isValid());
    if (!date.isValid())
        return;
    const QString time = text.mid(11, 5);
    FUZZ_CHECK(Utils::getDateTime(text, date) == QStringLiteral("Hoy ") + time);
    const QDateTime nextDay = date.addDays(1);
    if (nextDay.isValid() && nextDay.date().day() == date.date().day() + 1)
        FUZZ_CHECK(Utils::getDateTime(text, nextDay) == QStringLiteral("Ayer ") + time);
    const QString written = text.mid(8, 2) + '/' + text.mid(5, 2) + '/' + text.left(4) + ' ' + time;
    for (const QDateTime& far : {date.addYears(1), date.addYears(-1)}) {
        if (far.isValid())
            FUZZ_CHECK(Utils::getDateTime(text, far) == written);
    }
}

void checkPattern(const QString& pattern) {
    static const QDateTime fixed(QDate(2024, 3, 5), QTime(14, 7, 9));
    static const QString fieldLetters = QStringLiteral("GyMkSEahKHcLQdDmsvzZ'");
    const QString written = Utils::formatDateTime(fixed, pattern);
    for (const QChar c : pattern) {
        if (fieldLetters.contains(c))
            return;
    }
    FUZZ_CHECK(written == pattern);
}

void checkValidators(const QString& text) {
    bool phone = text.size() == 8 && text[0] >= QLatin1Char('2') && text[0] <= QLatin1Char('9');
    for (const QChar c : text)
        phone = phone && isAsciiDigit(c);
    FUZZ_CHECK(Utils::isPhoneNumber(text) == phone);
    FUZZ_CHECK(Utils::isValidId(text) == (text.size() >= 8));
    if (Utils::isEmail(text))
        FUZZ_CHECK(text.contains(QLatin1Char('@')));
    if (Utils::isValidUrl(text))
        FUZZ_CHECK(text.contains(QLatin1String("http")) && text.contains(QLatin1String("://")));
    const QString withNewline = text + QLatin1Char('\n');
    FUZZ_CHECK(!Utils::isEmail(withNewline));
    FUZZ_CHECK(!Utils::isPhoneNumber(withNewline));
}

void checkCapitalisation(const QString& text) {
    FUZZ_CHECK(Utils::isNotEmpty(text) == !text.trimmed().isEmpty());
    const QString capital = Utils::capitalize(text);
    const qsizetype first =
        text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    FUZZ_CHECK(text.isEmpty() ? capital.isEmpty() : capital.endsWith(text.mid(first)));
    if (!text.isEmpty())
        FUZZ_CHECK(capital.chopped(text.size() - first) == text.left(first).toUpper());

    const QString title = Utils::convertToTitleCase(text);
    if (text.size() < 2) {
        FUZZ_CHECK(title == text.toUpper());
        return;
    }
    const QStringList pieces = text.split(QLatin1Char(' '));
    QStringList expected;
    for (const QString& piece : pieces)
        expected << Utils::capitalize(piece);
    FUZZ_CHECK(title == expected.join(QLatin1Char(' ')));
}

void checkStrictRegExp(const QString& pattern) {
    const QRegularExpression strict = Utils::strictRegExp(pattern);
    for (const QChar c : QStringLiteral("\\[$.")) {
        if (pattern.contains(c))
            return;
    }
    FUZZ_CHECK(strict.pattern() == pattern);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("TZ", "UTC");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    checkDates(text);
    checkPattern(text);
    checkValidators(text);
    checkCapitalisation(text);
    checkStrictRegExp(text);
    return 0;
}
