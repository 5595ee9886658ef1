/*
 * Converts a deposit to and from JSON by walking one table that pairs each key with a struct
 * member. Reading and writing loop over the same table, so they cannot disagree on names or order.
 */
#include "model/deposit.h"

#include "resources/json_io.h"

namespace {

// The keys in the server's order, each with its member.
struct Field {
    const char* key;
    std::optional<QString> Deposit::*member;
};

// A new text member needs one row here to be both read and written; without a row it is silently
// left out of both. Row order is the key order of the output.
constexpr Field kFields[] = {
    {"id_movement_cash", &Deposit::idMovementCash},
    {"id_currency", &Deposit::idCurrency},
    {"movement_date", &Deposit::movementDate},
    {"name_currency", &Deposit::nameCurrency},
    {"code_symbol", &Deposit::codeSymbol},
    {"id_payment_method", &Deposit::idPaymentMethod},
    {"ds_payment_method", &Deposit::dsPaymentMethod},
    {"id_payment_method_company", &Deposit::idPaymentMethodCompany},
    {"ds_payment_method_company", &Deposit::dsPaymentMethodCompany},
    {"cd_reference", &Deposit::cdReference},
    {"ob_movement_cash", &Deposit::obMovementCash},
    {"id_bank_account", &Deposit::idBankAccount},
    {"cd_type_movement_cash", &Deposit::cdTypeMovementCash},
    {"nm_movement_cash", &Deposit::nmMovementCash},
};

} // namespace

Deposit Deposit::fromJson(const Json& json) {
    JsonIo::requireObject(json, "deposit");
    Deposit deposit;
    // Member access binds tighter than .*, so this takes field.member first and then applies that
    // pointer to the deposit being filled.
    for (const Field& field : kFields)
        deposit.*field.member = JsonIo::readText(json, field.key);
    return deposit;
}

Json Deposit::toJson() const {
    Json json = Json::object();
    for (const Field& field : kFields)
        JsonIo::writeText(json, field.key, this->*field.member);
    return json;
}
