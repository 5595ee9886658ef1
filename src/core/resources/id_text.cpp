/*
 * Converts digit-only text to an integer, or gives nothing.
 */
#include "resources/id_text.h"

std::optional<qint64> IdText::toInteger(const std::optional<QString>& text) {
    // Eighteen nines stay below the qint64 maximum (about 9.22e18), so the loop cannot overflow.
    constexpr qsizetype kMaxDigits = 18;
    if (!text || text->isEmpty() || text->size() > kMaxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : *text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}
