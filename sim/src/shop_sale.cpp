/*
 * Checks the shop part of a sales document and later takes what it sold out of the warehouse.
 * refusal() finds the article behind each line, lets lineRefusal() judge the line by itself, then
 * adds up the quantities per article and compares the sums with the stock. Quantities and prices
 * arrive as doubles and are turned into whole hundredths before they are compared. deliver()
 * repeats that conversion without a check, so it counts on refusal() having accepted the document.
 */
#include "shop_sale.h"

#include "money.h"
#include "shop_catalogue.h"

#include <QHash>
#include <QList>
#include <cmath>

namespace {

// No till sells a billion of anything or prices it above a trillion colones: such numbers are
// typing or encoding mistakes, and are refused before they are rounded.
constexpr double kMaxQuantity = 1e9;
constexpr double kMaxPrice = 1e12;

// A number as a count of hundredths, when it has no more than two decimals.
std::optional<qint64> hundredths(double value) {
    // The tolerance absorbs binary noise in the product, so 2.35 gives 235, while 2.355 gives
    // about 235.5, half a unit from a whole number, and is refused.
    const double scaled = value * 100;
    const double rounded = std::round(scaled);
    if (std::abs(scaled - rounded) > 1e-6)
        return std::nullopt;
    return qint64(rounded);
}

QString shown(const ShopArticle& article) {
    return QStringLiteral("%1 (%2)").arg(article.name, article.code);
}

// "3 Unid", "2.35 kg".
QString quantityText(qint64 hundredths, const ShopArticle& article) {
    const QString number = hundredths % 100 == 0
                               ? QString::number(hundredths / 100)
                               : QString::fromStdString(money::decimal(hundredths));
    return number + QLatin1Char(' ') + article.unitCode;
}

} // namespace

ShopSale::ShopSale(ShopCatalogue& catalogue, const QString& warehouseId)
    : catalogue_(catalogue), warehouseId_(warehouseId) {}

const ShopArticle* ShopSale::articleOf(const DocumentForm::Line& line) const {
    const bool billsDispense =
        !line.gasAuthorization.isEmpty() || !line.authorizationHash.isEmpty();
    return billsDispense ? nullptr : catalogue_.article(line.product);
}

QString ShopSale::refusal(const DocumentForm& form) const {
    QList<const ShopArticle*> sold; // in the order of the lines
    QHash<qint64, qint64> wanted;   // article id -> hundredths over every line
    for (const DocumentForm::Line& line : form.lines) {
        const ShopArticle* article = articleOf(line);
        if (!article)
            continue;
        const QString refusal =
            lineRefusal(*article, line.quantity, line.unitPrice, line.totalLine);
        if (!refusal.isNull())
            return refusal;
        if (!wanted.contains(article->id))
            sold << article;
        // lineRefusal() has just accepted this quantity, so the optional holds a value. Two lines
        // of 1.50 and 2.00 make 350, which is checked against the stock as one sum.
        wanted[article->id] += *hundredths(line.quantity);
    }
    for (const ShopArticle* article : std::as_const(sold)) {
        const qint64 left = catalogue_.stock(warehouseId_, *article);
        const qint64 asked = wanted.value(article->id);
        if (left == 0)
            return QStringLiteral("%1 está agotado").arg(shown(*article));
        if (asked > left)
            return QStringLiteral("Existencia insuficiente de %1: se venden %2 y quedan %3")
                .arg(shown(*article), quantityText(asked, *article), quantityText(left, *article));
    }
    return {};
}

QString ShopSale::lineRefusal(const ShopArticle& article, double quantity, double unitPrice,
                              const std::optional<double>& totalLine) const {
    // Written as negated comparisons so that NaN, for which each comparison is false, is refused
    // too.
    if (!(quantity > 0) || !(quantity <= kMaxQuantity))
        return QStringLiteral("La cantidad de %1 debe ser mayor que cero y razonable")
            .arg(shown(article));
    const std::optional<qint64> sold = hundredths(quantity);
    if (!sold)
        return QStringLiteral("La cantidad de %1 admite a lo sumo dos decimales")
            .arg(shown(article));
    if (!article.decimal && *sold % 100 != 0)
        return QStringLiteral("%1 se vende por unidades enteras").arg(shown(article));
    // A price above the cap becomes an empty optional, which never equals the article's price and
    // so ends in the same refusal.
    const std::optional<qint64> price =
        unitPrice <= kMaxPrice ? hundredths(unitPrice) : std::nullopt;
    if (price != article.priceCents)
        return QStringLiteral("El precio de %1 es %2")
            .arg(shown(article), money::colones(article.priceCents));
    // Hundredths times cents is a hundred times too large, hence the division: 235 × 150000 / 100
    // = 352500 cents for 2.35 kg at 1500.00. Both sides are rounded to a whole cent before they
    // are compared.
    if (totalLine && (!(*totalLine <= kMaxPrice) ||
                      std::llround(*totalLine * 100) !=
                          std::llround(double(*sold) * double(article.priceCents) / 100)))
        return QStringLiteral("El total de la línea de %1 no es la cantidad por el precio")
            .arg(shown(article));
    return {};
}

void ShopSale::deliver(const DocumentForm& form) {
    for (const DocumentForm::Line& line : form.lines) {
        if (const ShopArticle* article = articleOf(line))
            catalogue_.take(warehouseId_, *article, *hundredths(line.quantity));
    }
}
