/*
 * Holds the limit of a dispense as two linked values, money and litres, and derives one from the
 * other through the unit price. The key presses each compute a new value, refuse it when it
 * exceeds the maximum, and otherwise pass it to setEdited, which updates both sides together.
 * Changing the kind or the product resets the two values.
 */
#include "bloc/dispense_limit.h"

#include "resources/utils.h"

#include <array>
#include <cmath>

namespace {

// The two tables must keep the same length: pressQuick and quickButtons take their bounds from the
// amounts but use the same index for the litres.
constexpr std::array<double, 6> kQuickAmounts{500, 1'000, 2'000, 5'000, 10'000, 20'000};
constexpr std::array<double, 6> kQuickLitres{1, 5, 10, 15, 20, 25};

std::optional<double> positivePrice(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const std::optional<double> price = Utils::parseDecimal(*text);
    // Written as a negated comparison so that NaN is refused along with zero and negative prices.
    // The divisions in setEdited rely on a price above zero.
    if (!price || !(*price > 0.0))
        return std::nullopt;
    return price;
}

// A derived value that would not be a finite number (an absurd price) counts as none.
double roundTo(double value, double scale) {
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? rounded : 0.0;
}

} // namespace

DispenseLimit::DispenseLimit(bool canSum, const std::optional<QString>& unitPrice)
    : canSum_(canSum), unitPrice_(positivePrice(unitPrice)) {}

void DispenseLimit::chooseKind(Kind kind) {
    // Choosing the current kind again keeps what was entered.
    if (kind == kind_)
        return;
    kind_ = kind;
    // A full tank is marked by -1 in both values; the other kinds start from 0.
    const double value = kind == Kind::fullTank ? -1.0 : 0.0;
    amount_ = value;
    quantity_ = value;
}

void DispenseLimit::selectProduct(const std::optional<QString>& unitPrice) {
    unitPrice_ = positivePrice(unitPrice);
    amount_ = 0.0;
    quantity_ = 0.0;
}

// At a price of 650, 10 litres give 6500 in money, and an amount of 1000 gives 1.538 litres,
// rounded to three decimals. Without a price the derived side is 0.
void DispenseLimit::setEdited(double value) {
    if (isLitres()) {
        quantity_ = value;
        // Money to the céntimo: a price with decimals must not send binary noise.
        amount_ = unitPrice_ ? roundTo(value * *unitPrice_, 100.0) : 0.0;
    } else {
        amount_ = value;
        quantity_ = unitPrice_ ? roundTo(value / *unitPrice_, 1'000.0) : 0.0;
    }
}

bool DispenseLimit::pressDigit(int digit) {
    if (!isEntryEnabled() || digit < 0 || digit > 9)
        return false;
    // The digit is appended on the right: 12 followed by 5 gives 125. Truncating first drops any
    // fraction, which would otherwise be shifted into the whole number.
    const double value = std::trunc(edited()) * 10.0 + digit;
    if (value > maximum())
        return false;
    setEdited(value);
    return true;
}

bool DispenseLimit::pressBack() {
    if (!isEntryEnabled())
        return false;
    // Drops the last whole digit: 125 becomes 12, and 5 becomes 0.
    setEdited(std::trunc(std::trunc(edited()) / 10.0));
    return true;
}

bool DispenseLimit::pressQuick(int index) {
    if (!isEntryEnabled() || index < 0 || index >= int(kQuickAmounts.size()))
        return false;
    const double step =
        isLitres() ? kQuickLitres[std::size_t(index)] : kQuickAmounts[std::size_t(index)];
    // With 1000 entered, the 500 button gives 1500 when sums are allowed and 500 when they are
    // not.
    const double value = canSum_ ? edited() + step : step;
    if (value > maximum())
        return false;
    setEdited(value);
    return true;
}

QString DispenseLimit::limitText(const QString& codeSymbol) const {
    switch (kind_) {
    case Kind::byLitres:
        return Utils::priceFormatNoDecimals(quantity_) +
               (quantity_ == 1.0 ? QStringLiteral(" LT") : QStringLiteral(" LTS"));
    case Kind::byAmount:
        return codeSymbol + Utils::priceFormat(amount_);
    case Kind::fullTank:
        // Leaving the switch instead of returning here lets the final return serve the full tank
        // and still give the function a result on every path.
        break;
    }
    return QStringLiteral("LLENO");
}

QString DispenseLimit::kindCaption() const {
    switch (kind_) {
    case Kind::byAmount:
        return QStringLiteral("POR MONTO");
    case Kind::byLitres:
        return QStringLiteral("POR LITROS");
    case Kind::fullTank:
        break;
    }
    return QStringLiteral("LLENO");
}

// The position of a button in this list is the index pressQuick expects, so the order must stay
// that of the tables.
QList<DispenseLimit::QuickButton> DispenseLimit::quickButtons(const QString& codeSymbol) const {
    QList<QuickButton> buttons;
    for (std::size_t i = 0; i < kQuickAmounts.size(); ++i) {
        if (isLitres()) {
            const double litres = kQuickLitres[i];
            buttons.append({litres == 1.0
                                ? QStringLiteral("1 LT")
                                : Utils::priceFormatNoDecimals(litres) + QStringLiteral(" LTS"),
                            litres});
        } else {
            const double amount = kQuickAmounts[i];
            buttons.append({codeSymbol + Utils::priceFormatNoDecimals(amount), amount});
        }
    }
    return buttons;
}
