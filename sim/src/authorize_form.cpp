/*
 * Turns the bytes of an authorization request into an AuthorizeForm, or into nullopt at the first
 * part that does not fit. The helpers above read() each check one JSON type and never convert, so
 * a number sent as text is refused instead of being guessed at. read() hands out a form only after
 * every field has passed, which means a caller never sees a half-filled one. extra() leans on
 * that: it reads the list without checking its items again.
 */
#include "authorize_form.h"

#include "json_body.h"

#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// The key itself must be there: leaving it out is refused, even where a null value is accepted.
bool isNullableInteger(const Json& object, const char* key) {
    return object.contains(key) && json_body::isOptionalInteger(object, key);
}

// A finite JSON number (an integer is a number too: 5000 and 5000.0 mean the same amount).
std::optional<double> number(const Json& object, const char* key) {
    const auto found = object.find(key);
    // The type is tested before get<double>(), which throws on text or null.
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Strict about the type: true and false pass, while 1, "1" and null give nullopt and make read()
// refuse the body.
std::optional<bool> boolean(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

// Absent, or text; a null is not how the terminal leaves a line out.
bool readAbsentOrText(const Json& object, const char* key, std::optional<QString>* out) {
    // An absent key succeeds with the output untouched, so the field stays nullopt and can be told
    // apart from an empty text that was sent.
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    if (!found->is_string())
        return false;
    *out = QString::fromStdString(found->get<std::string>());
    return true;
}

// All three keys must hold text, since extra() calls at() and get<std::string>() on them and would
// throw otherwise. Further keys in the item do not matter.
bool isExtra(const Json& extra) {
    if (!extra.is_object())
        return false;
    for (const char* key : {"idExtraInformation", "key", "value"}) {
        const auto found = extra.find(key);
        if (found == extra.end() || !found->is_string())
            return false;
    }
    return true;
}

} // namespace

QString AuthorizeForm::extra(const char* kind) const {
    if (!extras.is_array())
        return {};
    for (const Json& item : extras) {
        if (item.at("idExtraInformation") == kind)
            return QString::fromStdString(item.at("value").get<std::string>());
    }
    return {};
}

std::optional<AuthorizeForm> AuthorizeForm::read(const QByteArray& bytes) {
    const std::optional<Json> source = json_body::object(bytes);
    if (!source || !isNullableInteger(*source, "idCompany") ||
        !isNullableInteger(*source, "idOperationCenter"))
        return std::nullopt;

    AuthorizeForm form;
    // These two stay optional, so an empty result is accepted here, unlike the six ids below.
    form.company = json_body::integer(*source, "idCompany");
    form.operationCenter = json_body::integer(*source, "idOperationCenter");
    // Writes the field only when there is a value; a false result ends read() at the condition
    // below.
    const auto integer = [&](const char* key, qint64* out) {
        const std::optional<qint64> value = json_body::integer(*source, key);
        if (value)
            *out = *value;
        return value.has_value();
    };
    if (!integer("idProduct", &form.product) || !integer("idPriceList", &form.priceList) ||
        !integer("idGasAuthType", &form.kind) || !integer("idWorkingDay", &form.workingDay) ||
        !integer("idSchedule", &form.schedule) || !integer("idScheduleEnc", &form.scheduleEnc))
        return std::nullopt;
    if (!readAbsentOrText(*source, "idClientLimit", &form.clientLimit) ||
        !readAbsentOrText(*source, "idPersonCustomer", &form.personCustomer) ||
        !readAbsentOrText(*source, "idVehicle", &form.vehicle))
        return std::nullopt;

    // The five texts share this flag, which is looked at once, together with the numbers and
    // flags. That test has to come before the four optionals are dereferenced.
    bool ok = true;
    const auto text = [&](const char* key) {
        return QString::fromStdString(json_body::text(*source, key, &ok));
    };
    form.pump = text("pump");
    form.typeTransaction = text("typeTransaction");
    form.unitPrice = text("unitPrice");
    form.origin = text("origin");
    form.hash = text("authorizationHash");
    const std::optional<double> quantity = number(*source, "quantity");
    const std::optional<double> amount = number(*source, "amount");
    const std::optional<bool> needInvoice = boolean(*source, "needInvoice");
    const std::optional<bool> needCoupons = boolean(*source, "needCoupons");
    if (!ok || !quantity || !amount || !needInvoice || !needCoupons)
        return std::nullopt;
    form.quantity = *quantity;
    form.amount = *amount;
    form.needInvoice = *needInvoice;
    form.needCoupons = *needCoupons;

    const auto extras = source->find("extras");
    // No "extras" leaves the field null. An explicit null is found but is not an array, so it is
    // refused; an empty array passes and is kept.
    if (extras != source->end()) {
        if (!extras->is_array() ||
            !std::all_of(extras->begin(), extras->end(), [](const Json& e) { return isExtra(e); }))
            return std::nullopt;
        form.extras = *extras;
    }
    form.body = *source;
    return form;
}
