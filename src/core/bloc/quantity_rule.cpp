/*
 * Checks quantities by three routes that share one upper bound and the same refusal texts. A typed
 * text goes through the shape test, the count of decimals, parsing and the upper bound, and the
 * first step that fails supplies the message. A number or a text already stored is held to the
 * range above zero, without a limit on decimals. No state is kept between calls.
 */
#include "bloc/quantity_rule.h"

#include "resources/utils.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Digits with at most one decimal point, and at least one digit.
bool isPlainDecimal(const QString& text) {
    // The lookahead demands a digit at the start or right after a leading point, so ".5" and "5."
    // pass while "." alone does not.
    static const QRegularExpression shape(QStringLiteral(R"(^(?=\.?[0-9])[0-9]*\.?[0-9]*\z)"));
    return shape.match(text).hasMatch();
}

// The decimals the text really uses: "1.50" uses one.
int decimalsUsed(const QString& text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    // For "1.50" the end moves from 4 to 3 and 3 - 1 - 1 gives 1; for "5.00" it stops just after
    // the point and gives 0.
    qsizetype end = text.size();
    while (end > dot + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    return int(end - dot - 1);
}

} // namespace

QuantityRule::Reading QuantityRule::readTyped(const QString& text, int decimals) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Reading{0.0, QString()};
    if (!isPlainDecimal(trimmed))
        return Reading{std::nullopt, invalidMessage()};
    // A negative limit counts as 0, so "2.0" is still accepted and "2.5" is refused.
    if (decimalsUsed(trimmed) > std::max(decimals, 0))
        return Reading{std::nullopt, decimalsMessage(std::max(decimals, 0))};
    const std::optional<double> value = Utils::parseDecimal(trimmed);
    if (!value)
        return Reading{std::nullopt, invalidMessage()};
    if (*value > kMaxQuantity)
        return Reading{std::nullopt, tooLargeMessage()};
    return Reading{*value, QString()};
}

bool QuantityRule::isSellable(double quantity) {
    return std::isfinite(quantity) && quantity > 0 && quantity <= kMaxQuantity;
}

// Zero is a problem here although readTyped() accepts it: a blank cart row is meaningful, a
// document line with no quantity is not.
QString QuantityRule::problemOf(const std::optional<QString>& quantity) {
    const std::optional<double> value = Utils::parseDecimal(quantity.value_or(QString()));
    if (!value || *value <= 0)
        return invalidMessage();
    if (*value > kMaxQuantity)
        return tooLargeMessage();
    return QString();
}

QString QuantityRule::invalidMessage() {
    return QStringLiteral("Cantidad no válida");
}

QString QuantityRule::tooLargeMessage() {
    return QStringLiteral("La cantidad máxima es %1")
        .arg(Utils::priceFormatNoDecimals(kMaxQuantity));
}

QString QuantityRule::decimalsMessage(int decimals) {
    if (decimals <= 0)
        return QStringLiteral("Este producto no admite decimales");
    return QStringLiteral("Este producto admite como máximo %1 decimales").arg(decimals);
}
