#pragma once

#include "model/order_item.h"
#include "model/product.h"

#include <QList>
#include <QString>
#include <optional>

// The shop cart of a billing page: each product at most once (products compare by id), its
// quantity in cartQuantity. The arithmetic of the product rows lives here, so a row only draws
// and forwards taps; `digits` is always the company's number of decimals (mask_number_digits).
//
// A quantity that is not above zero never stays in the cart, and none goes above
// QuantityRule::kMaxQuantity, so every cart product can become a document line.
class Cart {
public:
    const QList<Product>& products() const { return products_; }
    bool isEmpty() const { return products_.isEmpty(); }

    // The position of the product's entry, -1 when it is not in the cart.
    qsizetype indexOf(const Product& product) const;
    bool contains(const Product& product) const { return indexOf(product) >= 0; }
    // The entry's quantity; 0 when the product is not in the cart or has none.
    double quantityOf(const Product& product) const;
    // Whether the stock still exceeds what the cart holds of the product.
    bool hasMore(const Product& product) const;

    // The plus and minus step: one hundredth for a decimal product of a company with two
    // decimals (1 / 10^digits), one unit otherwise.
    static double step(const Product& product, int digits);
    // The decimals a quantity of the product may have: the company's for a decimal product,
    // none otherwise.
    static int decimalsOf(const Product& product, int digits);

    // The cart update after every quantity change: a product not in the cart is appended; one in
    // the cart is replaced by the given object while its quantity is above zero, and removed
    // otherwise. A product without a quantity above zero is not appended, and a quantity above
    // the maximum changes nothing.
    void update(const Product& product);

    // "Agregar" and the plus button. Nothing happens without stock left; a product not yet in
    // the cart goes in with 1 (whatever the step), one in the cart grows by one step up to the
    // maximum. The quantity field's new text, or nothing when nothing happened.
    std::optional<QString> increment(const Product& product, int digits);
    // The minus button: one step less, leaving the cart at 0. The field's new text ("0" once
    // the product left), or nothing when nothing happened (not in the cart, or below 0).
    std::optional<QString> decrement(const Product& product, int digits);
    // Typing in a row's field (nothing happens for a product not in the cart): a blank text or
    // 0 takes the product out; a refused text leaves the cart as it was and yields the reason
    // to show. Quantities typed are not held to the stock.
    QString setTypedQuantity(const Product& product, const QString& text, int digits);
    // The text a row's field starts with: the cart quantity without trailing zeros for a
    // product in the cart, "" otherwise.
    QString fieldText(const Product& product) const;

    // Removing a summary line without a total of its own (a shop product not sold by the
    // litre) also takes that product out of the cart; other lines leave the cart as it is.
    void removeLineProduct(const OrderItem& line);

private:
    void setQuantity(Product product, double quantity);

    QList<Product> products_;
};
