/*
 * Turns pump dispenses and cart products into document lines, or into a Spanish sentence saying
 * why an entry was refused. Both builders run their checks in order, stop at the first failure,
 * and fill the line only once all have passed, so the conversions that follow can rely on them.
 * The other public functions work from a finished line and the cart, to decide whether its
 * quantity is in litres and how to show it.
 */
#include "bloc/sale_lines.h"

#include "bloc/quantity_rule.h"
#include "resources/id_text.h"
#include "resources/utils.h"

#include <algorithm>

namespace {

// Compared exactly and with regard to case, so "l" does not count as litres. The line builder and
// isSoldByLitre() both use it and must agree on it.
const QString kLitre = QStringLiteral("L");
// Decimals kept of quantity × price: enough for any price and quantity the station uses, few
// enough to drop the binary noise of the product (2.01 × 50.3 is 101.103, not
// 101.10299999999998).
constexpr int kLineTotalDigits = 8;

// A number text that may be blank (read as 0 by the invoice rule) but, when present, must be
// a number of at least zero.
bool isBlankOrAmount(const std::optional<QString>& text) {
    if (!Utils::isNotEmpty(text))
        return true;
    const std::optional<double> value = Utils::parseDecimal(*text);
    return value && *value >= 0;
}

// A product id that is present must be an integer; an absent one is sent as null.
bool readsAsProductId(const std::optional<QString>& id) {
    return !id || IdText::toInteger(id->trimmed()).has_value();
}

// Gives nothing both for an absent id and for one that does not read; the builders call
// readsAsProductId() first, so by then nothing can only mean absent.
std::optional<qint64> productIdOf(const std::optional<QString>& id) {
    return id ? IdText::toInteger(id->trimmed()) : std::nullopt;
}

// The code stands in only when the name is absent, not when it is blank.
QString nameOf(const std::optional<QString>& name, const std::optional<QString>& code) {
    return name.value_or(code.value_or(QString())).trimmed();
}

// A dispense named "Diesel" with quantity "0" reads: "No se agregó el despacho de Diesel: cantidad
// no válida." The reason lands in mid-sentence, which is why callers lower the case of the
// QuantityRule messages.
SaleLines::Built refused(const QString& what, const QString& name, const QString& reason) {
    return SaleLines::Built{std::nullopt,
                            QStringLiteral("No se agregó %1 %2: %3.").arg(what, name, reason)};
}

} // namespace

SaleLines::Built SaleLines::fromTransaction(const Transaction& transaction) {
    const QString what = QStringLiteral("el despacho de");
    const QString name = nameOf(transaction.productName, transaction.productCode);
    const QString quantityProblem = QuantityRule::problemOf(transaction.finalQuantity);
    if (!quantityProblem.isEmpty())
        return refused(what, name, quantityProblem.toLower());
    if (!isBlankOrAmount(transaction.finalAmount))
        return refused(what, name, QStringLiteral("monto no válido"));
    if (!isBlankOrAmount(transaction.finalUnitPrice))
        return refused(what, name, QStringLiteral("precio no válido"));
    if (!readsAsProductId(transaction.idProduct))
        return refused(what, name, QStringLiteral("código de producto no válido"));

    OrderItem line;
    line.authorizationHash = transaction.authorizationHash;
    line.idGasAuthorization = transaction.idGasAuthorization;
    line.idActivityEconomic = transaction.idEconomicActivity;
    line.idProduct = productIdOf(transaction.idProduct);
    line.productCode = transaction.productCode;
    line.productName = transaction.productName;
    // The dereference depends on the quantity check above having passed, so that check has to stay
    // ahead of it.
    line.quantity = *transaction.finalQuantity;
    line.totalLine = transaction.finalAmount;
    // Only an absent price becomes "0.0"; a blank one gets through the check above and is copied
    // as it stands.
    line.unitPrice = transaction.finalUnitPrice.value_or(QStringLiteral("0.0"));
    return Built{line, QString()};
}

SaleLines::Built SaleLines::fromCartProduct(const Product& product) {
    const QString what = QStringLiteral("el producto");
    const QString name = nameOf(product.productName, product.productCode);
    // A product without a cart quantity counts as 0 and is therefore refused by the next check.
    const double quantity = product.cartQuantity.value_or(0.0);
    // Of the two messages, 100000 gets the one naming the maximum, while 0, a negative number or
    // NaN gets the general one, since none of them compares greater than the maximum.
    if (!QuantityRule::isSellable(quantity))
        return refused(what, name,
                       (quantity > QuantityRule::kMaxQuantity ? QuantityRule::tooLargeMessage()
                                                              : QuantityRule::invalidMessage())
                           .toLower());
    if (!isBlankOrAmount(product.unitPrice))
        return refused(what, name, QStringLiteral("precio no válido"));
    if (!isBlankOrAmount(product.porcentTax))
        return refused(what, name, QStringLiteral("impuesto no válido"));
    if (!readsAsProductId(product.idProduct))
        return refused(what, name, QStringLiteral("código de producto no válido"));

    OrderItem line;
    line.idActivityEconomic = product.idEconomicActivity;
    line.idProduct = productIdOf(product.idProduct);
    line.productCode = product.productCode;
    line.productName = product.productName;
    line.quantity = Utils::decimalText(quantity);
    line.unitPrice = product.unitPrice.value_or(QStringLiteral("0.0"));
    // Other products leave totalLine unset, so their amount has to be worked out from quantity and
    // unit price when the line is priced. For litres, an absent or blank price counts as 0 here:
    // the earlier check let it through, and a total must still be written.
    if (product.unitMeasurementCode == kLitre) {
        const double price =
            Utils::parseDecimal(product.unitPrice.value_or(QString())).value_or(0.0);
        line.totalLine =
            Utils::decimalText(Utils::roundAsShown(quantity * price, kLineTotalDigits));
    }
    line.porcentTax = product.porcentTax;
    return Built{line, QString()};
}

bool SaleLines::isSoldByLitre(const OrderItem& line, const QList<Product>& cart) {
    // An authorization id is copied only by fromTransaction(), so its presence marks a dispense
    // and the cart need not be searched.
    if (Utils::isNotEmpty(line.idGasAuthorization))
        return true;
    // Without a product id the line cannot be matched to a cart entry, so it is taken as not sold
    // by the litre.
    if (!line.idProduct)
        return false;
    const QString id = QString::number(*line.idProduct);
    return std::any_of(cart.begin(), cart.end(), [&id](const Product& product) {
        return product.idProduct == id && product.unitMeasurementCode == kLitre;
    });
}

QString SaleLines::quantityText(const OrderItem& line, const QList<Product>& cart) {
    const std::optional<double> quantity = Utils::parseDecimal(line.quantity);
    // A dispense line with "12.50" is shown as "12.5 Lts"; a text that does not parse is shown
    // unchanged rather than hidden.
    const QString shown = quantity ? Utils::formatWithoutTrailingZero(*quantity) : line.quantity;
    return isSoldByLitre(line, cart) ? shown + QStringLiteral(" Lts") : shown;
}
