#pragma once

#include "model/order_item.h"
#include "model/product.h"
#include "model/transaction.h"

#include <QList>
#include <QString>
#include <optional>

// The document lines of a billing page: one per selected pump transaction and one per cart
// product. An entry whose numbers cannot be sold (a quantity that is not above zero or is
// beyond the maximum, a price, amount, tax or product id that does not read) becomes no line;
// the reason says which, so the attendant learns what was left out instead of being charged
// for it.
class SaleLines {
public:
    struct Built {
        std::optional<OrderItem> line;
        // Why no line was made; empty when one was.
        QString problem;
    };

    // A finished dispense: its hash and authorization, activity, product, litres as quantity,
    // amount as the line's own total and unit price, all as the station sent them; no tax
    // percentage (the amount already holds it).
    static Built fromTransaction(const Transaction& transaction);
    // A cart product: its cart quantity and unit price; a product sold by the litre
    // (unit_measurement_code "L") also carries quantity × price as its own total. Carries the
    // product's tax percentage for the total.
    static Built fromCartProduct(const Product& product);

    // Whether the line's quantity is litres: a dispense line, or the line of a cart product
    // sold by the litre.
    static bool isSoldByLitre(const OrderItem& line, const QList<Product>& cart);
    // The line's quantity without trailing zeros, followed by " Lts" for litres.
    static QString quantityText(const OrderItem& line, const QList<Product>& cart);
};
