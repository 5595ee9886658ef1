#pragma once

#include "model/company.h"
#include "model/order_item.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// The money of a list of document lines, as the billing summary shows it and the invoice page
// charges it. Each line is priced by the invoice rule (DocumentComposer::invoiceTotal) and the
// total is the sum of the lines as they are, so the payment is exactly the station's total.
// Amounts are rounded only where they are shown, to the company's decimals: a shown total may
// then differ by a céntimo from the sum of the shown lines, never from the payment.
class SaleAmounts {
public:
    // No single line of a station sale comes near this many colones; a larger amount means
    // the station sent a number that cannot be right.
    static constexpr double kMaxLineAmount = 1e12;

    // The company's number of decimals for amounts (mask_number_digits); 2 without a company
    // or when the value is not a whole number.
    static int digitsOf(const std::optional<Company>& company);
    // The company's tax mode (id_tax_manage); nothing without a company.
    static std::optional<QString> taxManageOf(const std::optional<Company>& company);

    // The line's amount, not rounded: its own total when it has one, otherwise quantity × unit
    // price plus its tax percentage unless the company manages taxes itself (id_tax_manage
    // "1"). Nothing when a number of the line does not read, or the amount is beyond
    // kMaxLineAmount either way.
    static std::optional<double> lineAmount(const OrderItem& line,
                                            const std::optional<QString>& idTaxManage);
    // The sum of the lines' amounts, each added as it is, as the payment carries it; nothing
    // when one of them cannot be priced.
    static std::optional<double> total(const QList<OrderItem>& lines,
                                       const std::optional<QString>& idTaxManage);

    // "₡" and the amount rounded to the company's decimals: 2260, 0 -> "₡2,260";
    // 1.005, 3 -> "₡1.005".
    static QString amountText(double amount, int digits);
    // The line's amount as shown; nothing when it cannot be priced.
    static std::optional<QString> lineAmountText(const OrderItem& line, const Company& company);
    // The total as shown; nothing when a line cannot be priced.
    static std::optional<QString> totalText(const QList<OrderItem>& lines, const Company& company);

    // What the attendant reads when the lines cannot be priced.
    static QString unpricedMessage();
};
