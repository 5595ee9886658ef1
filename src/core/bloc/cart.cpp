/*
 * Holds the chosen products, each carrying its own quantity in cartQuantity. Buttons and typed
 * text work out a new quantity and hand it to setQuantity, which passes a copy of the product to
 * update(), the place where entries are added, replaced or dropped. removeLineProduct() is the
 * exception and deletes directly. A product that is not in the cart counts as quantity 0.
 */
#include "bloc/cart.h"

#include "bloc/quantity_rule.h"
#include "resources/utils.h"

#include <algorithm>
#include <cmath>

qsizetype Cart::indexOf(const Product& product) const {
    return products_.indexOf(product);
}

double Cart::quantityOf(const Product& product) const {
    const qsizetype index = indexOf(product);
    return index < 0 ? 0.0 : products_.at(index).cartQuantity.value_or(0.0);
}

bool Cart::hasMore(const Product& product) const {
    return product.stock() - quantityOf(product) > 0;
}

// One unit of the last allowed decimal: 2 digits give 0.01, while 0 digits or a product sold whole
// give 1.
double Cart::step(const Product& product, int digits) {
    const int decimals = decimalsOf(product, digits);
    return decimals > 0 ? std::pow(10.0, -decimals) : 1.0;
}

int Cart::decimalsOf(const Product& product, int digits) {
    return product.hasDecimalQuantity() ? std::clamp(digits, 0, 6) : 0;
}

void Cart::update(const Product& product) {
    const double quantity = product.cartQuantity.value_or(0.0);
    // Too large a quantity leaves the cart as it was instead of dropping the entry. NaN and
    // infinity skip this test and are left to isSellable.
    if (std::isfinite(quantity) && quantity > QuantityRule::kMaxQuantity)
        return;
    const bool sellable = QuantityRule::isSellable(quantity);
    const qsizetype index = indexOf(product);
    if (index < 0) {
        if (sellable)
            products_.append(product);
    } else if (sellable) {
        // Replaces the whole stored product, not just its quantity.
        products_[index] = product;
    } else {
        products_.removeAt(index);
    }
}

std::optional<QString> Cart::increment(const Product& product, int digits) {
    if (!hasMore(product))
        return std::nullopt;
    const qsizetype index = indexOf(product);
    // The first tap adds a whole unit even when the step is smaller; later taps add one step.
    if (index < 0) {
        setQuantity(product, 1.0);
        return QStringLiteral("1");
    }
    // Doubles drift: 0.1 + 0.2 gives 0.30000000000000004. Rounding to the step's own decimals
    // stops this from building up over many taps.
    const double grown = Utils::roundAsShown(quantityOf(product) + step(product, digits),
                                             decimalsOf(product, digits));
    if (grown > QuantityRule::kMaxQuantity)
        return std::nullopt;
    setQuantity(products_.at(index), grown);
    return Utils::formatWithoutTrailingZero(grown);
}

std::optional<QString> Cart::decrement(const Product& product, int digits) {
    const qsizetype index = indexOf(product);
    if (index < 0)
        return std::nullopt;
    const double shrunk = Utils::roundAsShown(quantityOf(product) - step(product, digits),
                                              decimalsOf(product, digits));
    // A step larger than what is left changes nothing: 0.5 less a step of 1 is refused, not cut to
    // 0.
    if (shrunk < 0)
        return std::nullopt;
    setQuantity(products_.at(index), shrunk);
    // Read back from the cart because update() may have dropped the entry, in which case the text
    // is that of 0.
    return Utils::formatWithoutTrailingZero(quantityOf(product));
}

QString Cart::setTypedQuantity(const Product& product, const QString& text, int digits) {
    if (!contains(product))
        return QString();
    const QuantityRule::Reading reading =
        QuantityRule::readTyped(text, decimalsOf(product, digits));
    // Unreadable text keeps the old quantity and returns the reason; an empty result means there
    // is no error to show.
    if (!reading.quantity)
        return reading.error;
    setQuantity(product, *reading.quantity);
    return QString();
}

QString Cart::fieldText(const Product& product) const {
    const double quantity = quantityOf(product);
    return quantity > 0 ? Utils::formatWithoutTrailingZero(quantity) : QString();
}

void Cart::removeLineProduct(const OrderItem& line) {
    // Only lines with a product id and no totalLine text remove anything.
    if (Utils::isNotEmpty(line.totalLine) || !line.idProduct)
        return;
    // The line's id is an integer and the product's is text, so they are compared as text: 7
    // matches "7" but not "07".
    const QString id = QString::number(*line.idProduct);
    products_.removeIf([&id](const Product& product) { return product.idProduct == id; });
}

void Cart::setQuantity(Product product, double quantity) {
    product.cartQuantity = quantity;
    update(product);
}
