/*
 * Converts a credit line between snake_case JSON and its struct, and picks the plate to show for
 * it. Reading and writing name the same keys in two separate lists, so a member added to one must
 * be added to the other or it is lost on a round trip. Amounts, deadline and status are carried as
 * text; no number is parsed here.
 */
#include "model/credit_line.h"

#include "resources/json_io.h"

CreditLine CreditLine::fromJson(const Json& json) {
    JsonIo::requireObject(json, "credit line");
    CreditLine line;
    line.idClientLimit = JsonIo::readText(json, "id_client_limit");
    line.idBusinessGroup = JsonIo::readText(json, "id_business_group");
    line.idCompany = JsonIo::readText(json, "id_company");
    line.idVehicle = JsonIo::readText(json, "id_vehicle");
    line.idPerson = JsonIo::readText(json, "id_person");
    line.plate = JsonIo::readText(json, "plate");
    line.clientName = JsonIo::readText(json, "client_name");
    line.description = JsonIo::readText(json, "description");
    line.typeCreditDescription = JsonIo::readText(json, "type_credit_description");
    line.idModel = JsonIo::readText(json, "id_model");
    line.modelName = JsonIo::readText(json, "model_name");
    line.idBrand = JsonIo::readText(json, "id_brand");
    line.brandName = JsonIo::readText(json, "brand_name");
    line.year = JsonIo::readText(json, "year");
    line.amountLimit = JsonIo::readText(json, "amount_limit");
    line.availableBalance = JsonIo::readText(json, "available_balance");
    line.paymentDeadline = JsonIo::readText(json, "payment_deadline");
    line.status = JsonIo::readText(json, "status");
    // The list is optional as a whole, so a line without extras stays distinct from one whose list
    // is empty, and toJson relies on that difference.
    line.extras = JsonIo::readList<Extra>(json, "extras");
    return line;
}

Json CreditLine::toJson() const {
    // Starts as an object, since a default Json value is null. The keys keep the order of the
    // calls below.
    Json json = Json::object();
    JsonIo::writeText(json, "id_client_limit", idClientLimit);
    JsonIo::writeText(json, "id_business_group", idBusinessGroup);
    JsonIo::writeText(json, "id_company", idCompany);
    JsonIo::writeText(json, "id_vehicle", idVehicle);
    JsonIo::writeText(json, "id_person", idPerson);
    JsonIo::writeText(json, "plate", plate);
    JsonIo::writeText(json, "client_name", clientName);
    JsonIo::writeText(json, "description", description);
    JsonIo::writeText(json, "type_credit_description", typeCreditDescription);
    JsonIo::writeText(json, "id_model", idModel);
    JsonIo::writeText(json, "model_name", modelName);
    JsonIo::writeText(json, "id_brand", idBrand);
    JsonIo::writeText(json, "brand_name", brandName);
    JsonIo::writeText(json, "year", year);
    JsonIo::writeText(json, "amount_limit", amountLimit);
    JsonIo::writeText(json, "available_balance", availableBalance);
    JsonIo::writeText(json, "payment_deadline", paymentDeadline);
    JsonIo::writeText(json, "status", status);
    // Tests for the presence of the list, not for its length: an empty list still writes the key,
    // an absent one leaves it out.
    if (extras)
        json["extras"] = JsonIo::writeList(*extras);
    return json;
}

// Scans the extras in list order and stops at the first one of the plate kind, even if its value
// is empty. With a line plate "AAA111" and plate extras "BBB222" then "CCC333", the result is
// "BBB222".
std::optional<QString> CreditLine::shownPlate() const {
    if (extras) {
        for (const Extra& extra : *extras) {
            if (extra.idExtraInformation == Extra::kPlateKind)
                return extra.value;
        }
    }
    // Reached when there is no extras list, or when none of its entries is of the plate kind. The
    // result is absent if the line has no plate either.
    return plate;
}
