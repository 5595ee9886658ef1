/*
 * Turns the bytes of a request into a DepositForm, or into nullopt when its shape is wrong. The
 * station is read apart from the other keys because it alone may be null.
 */
#include "deposit_form.h"

#include "json_body.h"

std::optional<DepositForm> DepositForm::read(const QByteArray& bytes) {
    const std::optional<json_body::Json> source = json_body::object(bytes);
    if (!source)
        return std::nullopt;
    const auto station = source->find("id_operation_center");
    if (station == source->end() || !(station->is_null() || station->is_string()))
        return std::nullopt;

    // Shared by all the textOf() calls and tested once at the end, so one bad key rejects the
    // whole form.
    bool ok = true;
    const auto textOf = [&](const char* key) {
        return QString::fromStdString(json_body::text(*source, key, &ok));
    };
    DepositForm form;
    if (station->is_string())
        form.operationCenter = QString::fromStdString(station->get<std::string>());
    form.paymentMethod = textOf("id_payment_method");
    form.paymentMethodCompany = textOf("id_payment_method_company");
    form.observations = textOf("ob_movement_cash");
    form.amount = textOf("amount");
    form.reference = textOf("reference");
    form.currency = textOf("id_currency");
    return ok ? std::optional<DepositForm>(form) : std::nullopt;
}
