#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string>

// Cash amounts held in céntimos, so that counts, sums and differences are exact.
namespace money {

// "1234", "1234.5", "1234.50", "1234." or ".5": digits with at most two decimals, no sign, no
// exponent, no separators. nullopt for anything else, including texts too long to be an amount.
std::optional<qint64> parseCents(const QString& text);
// "1234.50", as the server writes amounts.
std::string decimal(qint64 cents);
// "₡1,234.50", as the terminal shows colones.
QString colones(qint64 cents);

} // namespace money
