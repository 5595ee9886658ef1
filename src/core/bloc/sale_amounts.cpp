/*
 * Prices document lines in whole céntimos and turns those counts into numbers or display text.
 * lineCents() is the one place where a line is priced and rounded; totalCents() adds up its
 * results, and the colones total and both texts are built from these counts. A line that cannot be
 * priced yields nothing, and that absence is handed up through the callers instead of becoming a
 * partial sum.
 */
#include "bloc/sale_amounts.h"

#include "bloc/document_composer.h"
#include "resources/id_text.h"
#include "resources/utils.h"

#include <cmath>

namespace {

constexpr int kCentDigits = 2;
constexpr int kDefaultDigits = 2;

} // namespace

int SaleAmounts::digitsOf(const std::optional<Company>& company) {
    if (!company)
        return kDefaultDigits;
    const std::optional<qint64> digits =
        IdText::toInteger(company->maskNumberDigits.value_or(QString()).trimmed());
    // A whole number above 20 falls back to the default too: 20 is kept, 21 gives 2.
    return digits && *digits <= 20 ? int(*digits) : kDefaultDigits;
}

std::optional<QString> SaleAmounts::taxManageOf(const std::optional<Company>& company) {
    return company ? company->idTaxManage : std::nullopt;
}

std::optional<qint64> SaleAmounts::lineCents(const OrderItem& line,
                                             const std::optional<QString>& idTaxManage) {
    const std::optional<double> amount = DocumentComposer::invoiceTotal({line}, idTaxManage);
    // The bound also protects the conversion below: 1e12 colones are 1e14 céntimos, well within a
    // qint64, whereas llround() gives no meaningful result for NaN or an infinity.
    if (!amount || !std::isfinite(*amount) || std::fabs(*amount) > kMaxLineAmount)
        return std::nullopt;
    // The product can land just beside a whole number, as 1.15 * 100 gives 114.99999999999999 in
    // doubles; llround() makes it 115 where a plain cast would cut it to 114.
    return std::llround(Utils::roundAsShown(*amount, kCentDigits) * 100);
}

std::optional<qint64> SaleAmounts::totalCents(const QList<OrderItem>& lines,
                                              const std::optional<QString>& idTaxManage) {
    // Adding integers keeps the sum exact: 10 and 20 céntimos make 30, while 0.1 + 0.2 in doubles
    // is not quite 0.3. An empty list totals 0.
    qint64 cents = 0;
    for (const OrderItem& line : lines) {
        const std::optional<qint64> amount = lineCents(line, idTaxManage);
        if (!amount)
            return std::nullopt;
        cents += *amount;
    }
    return cents;
}

std::optional<double> SaleAmounts::total(const QList<OrderItem>& lines,
                                         const std::optional<QString>& idTaxManage) {
    const std::optional<qint64> cents = totalCents(lines, idTaxManage);
    if (!cents)
        return std::nullopt;
    return double(*cents) / 100;
}

QString SaleAmounts::amountText(qint64 cents, int digits) {
    // A céntimo count divided by 100 is the double nearest its decimal text, so the format reads
    // back exactly the céntimos.
    return Utils::getAmount(Utils::decimalText(double(cents) / 100), digits).value_or(QString());
}

std::optional<QString> SaleAmounts::lineAmountText(const OrderItem& line, const Company& company) {
    const std::optional<qint64> cents = lineCents(line, company.idTaxManage);
    if (!cents)
        return std::nullopt;
    return amountText(*cents, digitsOf(company));
}

// Starts from the same céntimo count that total() divides by 100; the company's digits affect only
// how it is written.
std::optional<QString> SaleAmounts::totalText(const QList<OrderItem>& lines,
                                              const Company& company) {
    const std::optional<qint64> cents = totalCents(lines, company.idTaxManage);
    if (!cents)
        return std::nullopt;
    return amountText(*cents, digitsOf(company));
}

QString SaleAmounts::unpricedMessage() {
    return QStringLiteral("No se pudo calcular el monto de la venta: un precio o una cantidad "
                          "recibidos no son válidos.");
}
