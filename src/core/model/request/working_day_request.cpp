/*
 * Writes the body shared by opening and closing a working day, and turns ids received as text into
 * integers. Unset optional values leave no key, which is how an opening body differs from a
 * closing one.
 */
#include "model/request/working_day_request.h"

#include "resources/json_io.h"

namespace {

template <class T>
void writeIfSet(Json& object, const char* key, const std::optional<T>& value) {
    if (value)
        object[key] = *value;
}

} // namespace

Json WorkingDayRequest::toJson() const {
    Json json = Json::object();
    json["longitude"] = longitude;
    json["latitude"] = latitude;
    json["accuracy"] = accuracy;
    json["id_sale_point"] = idSalePoint;
    writeIfSet(json, "id_sales_agent", idSalesAgent);
    writeIfSet(json, "id_operation_center", idOperationCenter);
    writeIfSet(json, "id_company", idCompany);
    json["id_currency"] = idCurrency;
    writeIfSet(json, "preview", preview);
    // Handled apart from writeIfSet because the QString needs converting before it can be stored.
    if (cardAmount)
        json["card_amount"] = cardAmount->toStdString();
    json["denominations"] = JsonIo::writeList(denominations);
    return json;
}

std::optional<qint64> WorkingDayRequest::parseId(const std::optional<QString>& id) {
    if (!id)
        return std::nullopt;
    bool ok = false;
    const qint64 value = id->trimmed().toLongLong(&ok);
    // The flag separates a real 0 from a failed conversion: " 12 " gives 12, while "12.5" and an
    // empty text give nothing.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
