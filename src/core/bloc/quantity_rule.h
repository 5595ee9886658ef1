#pragma once

#include <QString>
#include <optional>

// What a quantity of a sale may be. A document line only ever carries a quantity above zero and
// at most kMaxQuantity; a typed cart quantity keeps to the decimals its product allows.
class QuantityRule {
public:
    // No sale at a station counter comes near this; a larger number is a slip of the finger.
    static constexpr double kMaxQuantity = 99999;

    struct Reading {
        // The quantity (0 for a blank text); nothing when the text was refused.
        std::optional<double> quantity;
        // Why the text was refused, for the attendant; empty when it was read.
        QString error;
    };

    // A quantity typed into a cart row: a blank text reads as 0 (the product leaves the cart).
    // Refused: anything but digits with at most one ".", more decimals than `decimals` (trailing
    // zeros do not count), a value above kMaxQuantity.
    static Reading readTyped(const QString& text, int decimals);
    // Whether a document line may carry this quantity: a number above 0, at most kMaxQuantity.
    static bool isSellable(double quantity);
    // The reason a line's quantity text cannot be sold ("" when it can).
    static QString problemOf(const std::optional<QString>& quantity);

    static QString invalidMessage();
    static QString tooLargeMessage();
    static QString decimalsMessage(int decimals);
};
