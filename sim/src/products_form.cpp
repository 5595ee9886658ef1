/*
 * Turns a request body into a ProductsForm, or refuses it whole at the first rule it breaks, so a
 * caller never gets a half-filled form. It only checks presence, type and range.
 */
#include "products_form.h"

#include "json_body.h"

namespace {

// Present, and null or an integer.
bool isNullableInteger(const json_body::Json& object, const char* key) {
    return object.contains(key) && json_body::isOptionalInteger(object, key);
}

} // namespace

std::optional<ProductsForm> ProductsForm::read(const QByteArray& bytes) {
    const std::optional<json_body::Json> source = json_body::object(bytes);
    if (!source)
        return std::nullopt;
    // Once this loop has passed, nullopt from integer can only mean an explicit null for these
    // keys, so the reads below need no check.
    for (const char* key : {"idCompany", "idOperationCenter", "idBussinesGroup"}) {
        if (!isNullableInteger(*source, key))
            return std::nullopt;
    }
    const std::optional<qint64> priceList = json_body::integer(*source, "idPriceList");
    const std::optional<qint64> pump = json_body::integer(*source, "pump");
    if (!priceList || !pump)
        return std::nullopt;
    ProductsForm form;
    form.company = json_body::integer(*source, "idCompany");
    form.operationCenter = json_body::integer(*source, "idOperationCenter");
    form.priceList = *priceList;
    form.businessGroup = json_body::integer(*source, "idBussinesGroup");
    form.pump = *pump;
    return form;
}
