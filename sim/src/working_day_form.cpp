/*
 * Turns the bytes of a working-day call into a typed form, or into nothing at the first value that
 * does not fit. read() checks the top-level fields first, then passes each entry of the count to
 * readCounted, and one bad entry rejects the whole body. Callers therefore never see a half-filled
 * form.
 */
#include "working_day_form.h"

#include "json_body.h"
#include "record_keys.h"

namespace {

using Json = nlohmann::ordered_json;

bool isNumber(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number();
}

std::optional<WorkingDayForm::Counted> readCounted(const Json& piece) {
    if (!piece.is_object())
        return std::nullopt;
    // The other denomination keys may be missing or null in this loop, but a number, list or
    // object under one of them rejects the piece. The quantity is left to the integer check below.
    for (const std::string_view key : record_keys::denomination) {
        const auto found = piece.find(std::string(key));
        if (key != "quantity" && found != piece.end() && !found->is_string() && !found->is_null())
            return std::nullopt;
    }
    const std::optional<std::string> id = json_body::optionalText(piece, "id_denomination");
    const std::optional<qint64> quantity = json_body::integer(piece, "quantity");
    // Both ends are allowed: 0 and 1,000,000,000 pass, -1 and 1,000,000,001 do not.
    if (!id || !quantity || *quantity < 0 || *quantity > WorkingDayForm::kMaxQuantity)
        return std::nullopt;
    return WorkingDayForm::Counted{QString::fromStdString(*id), *quantity};
}

} // namespace

std::optional<WorkingDayForm> WorkingDayForm::read(const QByteArray& bytes) {
    const std::optional<Json> source = json_body::object(bytes);
    if (!source || !isNumber(*source, "longitude") || !isNumber(*source, "latitude") ||
        !isNumber(*source, "accuracy"))
        return std::nullopt;
    // These four are optional, and further down a nullopt is simply stored for them. A wrong type
    // has to be refused here, or it could pass for a missing value.
    for (const char* key : {"id_sales_agent", "id_operation_center", "id_company", "preview"}) {
        if (!json_body::isAbsentOrInteger(*source, key))
            return std::nullopt;
    }
    const std::optional<qint64> salePoint = json_body::integer(*source, "id_sale_point");
    const std::optional<qint64> currency = json_body::integer(*source, "id_currency");
    if (!salePoint || !currency)
        return std::nullopt;

    WorkingDayForm form;
    form.salePoint = *salePoint;
    form.currency = *currency;
    form.salesAgent = json_body::integer(*source, "id_sales_agent");
    form.operationCenter = json_body::integer(*source, "id_operation_center");
    form.company = json_body::integer(*source, "id_company");
    form.preview = json_body::integer(*source, "preview");
    if (form.preview && *form.preview != 0 && *form.preview != 1)
        return std::nullopt;
    // A missing card amount leaves the field unset, while one that is present but not readable as
    // text rejects the body.
    if (source->contains("card_amount")) {
        const std::optional<std::string> card = json_body::optionalText(*source, "card_amount");
        if (!card)
            return std::nullopt;
        form.cardAmount = QString::fromStdString(*card);
    }

    const auto denominations = source->find("denominations");
    if (denominations == source->end() || !denominations->is_array())
        return std::nullopt;
    for (const Json& piece : *denominations) {
        const std::optional<Counted> counted = readCounted(piece);
        if (!counted)
            return std::nullopt;
        form.counted.push_back(*counted);
    }
    // Kept beside the parsed list, with the same entries in the same order. An empty array is
    // accepted and leaves both empty.
    form.denominations = *denominations;
    return form;
}
