#pragma once

#include <QList>
#include <QString>
#include <optional>

// The limit of a dispense as the calculator edits it: its kind (full tank, an amount of money or
// a number of litres) and the two values, the one typed and the one derived from it with the
// product's unit price. Pure arithmetic, no widgets.
//
// Only whole numbers are typed (a digit is appended to the integer part; the quick buttons hold
// whole values), so the value shown is exactly the value sent. A value is never negative and
// never beyond kMaxAmount colones or kMaxLitres litres: an edit that would pass the maximum is
// refused and changes nothing. The full-tank kind carries −1 and −1 as the server expects.
class DispenseLimit {
public:
    // "idGasAuthType" of the authorization.
    enum class Kind { fullTank = 1, byAmount = 2, byLitres = 3 };

    struct QuickButton {
        QString caption;
        double value;
    };

    // Far beyond any vehicle's tank, yet small enough that every value is an exact integer in a
    // double and in its text.
    static constexpr double kMaxAmount = 9'999'999.0;
    static constexpr double kMaxLitres = 9'999.0;

    // Starts by amount with both values 0. canSum: the quick buttons add to the value instead
    // of replacing it. The unit price is the selected product's "unit_price" text.
    explicit DispenseLimit(bool canSum = false,
                           const std::optional<QString>& unitPrice = std::nullopt);

    Kind kind() const { return kind_; }
    // Money and litres as the authorization sends them.
    double amount() const { return amount_; }
    double quantity() const { return quantity_; }
    // Whether digits, quick buttons and the back key act (not for a full tank).
    bool isEntryEnabled() const { return kind_ != Kind::fullTank; }
    // The unit price when it is a positive number; nothing otherwise, and then nothing can be
    // derived (the derived value stays 0).
    std::optional<double> unitPrice() const { return unitPrice_; }

    // Another kind sets both values to −1 for a full tank and to 0 otherwise; the current kind
    // changes nothing.
    void chooseKind(Kind kind);
    // A newly selected product: its price, and both values back to 0 (the kind stays).
    void selectProduct(const std::optional<QString>& unitPrice);
    // Appends the digit (0–9) to the integer part of the edited value. False, changing nothing,
    // when entry is disabled, the digit is not one, or the result would pass the maximum.
    bool pressDigit(int digit);
    // Drops the last digit of the integer part (one digit left gives 0). False for a full tank.
    bool pressBack();
    // The quick button at index (0–5 of quickButtons) adds its value or replaces the value with
    // it. False, changing nothing, for a full tank, an unknown index or passing the maximum.
    bool pressQuick(int index);

    // The display: "LLENO"; the product's symbol and the amount as "#,##0.00"; or the litres
    // without decimals and "LT" (exactly one litre) or "LTS".
    QString limitText(const QString& codeSymbol) const;
    // "LLENO", "POR MONTO" or "POR LITROS".
    QString kindCaption() const;
    // The six quick buttons of the kind: the amounts captioned with the symbol, or the litres.
    QList<QuickButton> quickButtons(const QString& codeSymbol) const;

private:
    bool isLitres() const { return kind_ == Kind::byLitres; }
    double edited() const { return isLitres() ? quantity_ : amount_; }
    double maximum() const { return isLitres() ? kMaxLitres : kMaxAmount; }
    // Sets the edited value and derives the other one.
    void setEdited(double value);

    bool canSum_;
    std::optional<double> unitPrice_;
    Kind kind_ = Kind::byAmount;
    double amount_ = 0.0;
    double quantity_ = 0.0;
};
