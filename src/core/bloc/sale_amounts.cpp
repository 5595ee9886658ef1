#include "bloc/sale_amounts.h"

#include "bloc/document_composer.h"
#include "resources/id_text.h"
#include "resources/utils.h"

#include <cmath>

namespace {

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

std::optional<double> SaleAmounts::lineAmount(const OrderItem& line,
                                              const std::optional<QString>& idTaxManage) {
    const std::optional<double> amount = DocumentComposer::invoiceTotal({line}, idTaxManage);
    if (!amount || !std::isfinite(*amount) || std::fabs(*amount) > kMaxLineAmount)
        return std::nullopt;
    return amount;
}

std::optional<double> SaleAmounts::total(const QList<OrderItem>& lines,
                                         const std::optional<QString>& idTaxManage) {
    double sum = 0.0;
    for (const OrderItem& line : lines) {
        const std::optional<double> amount = lineAmount(line, idTaxManage);
        if (!amount)
            return std::nullopt;
        sum += *amount;
    }
    return sum;
}

QString SaleAmounts::amountText(double amount, int digits) {
    // The shortest text that reads back as the amount, rounded half up to the digits shown.
    return Utils::getAmount(Utils::decimalText(amount), digits).value_or(QString());
}

std::optional<QString> SaleAmounts::lineAmountText(const OrderItem& line, const Company& company) {
    const std::optional<double> amount = lineAmount(line, company.idTaxManage);
    if (!amount)
        return std::nullopt;
    return amountText(*amount, digitsOf(company));
}

std::optional<QString> SaleAmounts::totalText(const QList<OrderItem>& lines,
                                              const Company& company) {
    const std::optional<double> sum = total(lines, company.idTaxManage);
    if (!sum)
        return std::nullopt;
    return amountText(*sum, digitsOf(company));
}

QString SaleAmounts::unpricedMessage() {
    return QStringLiteral("No se pudo calcular el monto de la venta: un precio o una cantidad "
                          "recibidos no son válidos.");
}
