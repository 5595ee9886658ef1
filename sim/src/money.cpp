/*
 * Converts between amount texts and whole hundredths with integer arithmetic only. parseCents
 * accepts no sign, while decimal and colones also write negative amounts, with the minus in front.
 */
#include "money.h"

#include <QLocale>
#include <QRegularExpression>

namespace money {

namespace {

// Thirteen integer digits are ten trillion colones: far beyond any till, well inside qint64.
constexpr int kMaxIntegerDigits = 13;

} // namespace

std::optional<qint64> parseCents(const QString& text) {
    static const QRegularExpression amount(QStringLiteral("^([0-9]*)(?:\\.([0-9]{0,2}))?$"));
    const QRegularExpressionMatch match = amount.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(1);
    const QString fraction = match.captured(2);
    // The pattern also matches "" and ".", which hold no digits. Leading zeros count towards the
    // length limit.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > kMaxIntegerDigits)
        return std::nullopt;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong();
    // Padding on the right keeps the digit's place: "1234.5" captures "5", which becomes "50",
    // giving 123450.
    const qint64 cents =
        fraction.isEmpty() ? 0 : fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    return units * 100 + cents;
}

std::string decimal(qint64 cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    // % would keep the minus, so the sign comes off first: -5 gives "0" and "05", written "-0.05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (sign + QString::number(magnitude / 100) + QLatin1Char('.') +
            QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0')))
        .toStdString();
}

QString colones(qint64 cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return sign + QStringLiteral("₡") + QLocale(QLocale::English).toString(magnitude / 100) +
           QLatin1Char('.') + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
}

} // namespace money
