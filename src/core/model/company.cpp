/*
 * Converts a company's record from and to JSON and supplies the hash that lets companies serve as
 * keys in Qt's hash containers. The values are carried as texts in both directions, with no
 * conversion to numbers or flags, so their meaning is left to the code that uses them. The two
 * functions go through the fields in the same order and must be extended together: a field added
 * to only one of them is lost on a round trip.
 */
#include "model/company.h"

#include "resources/json_io.h"

#include <QHash>

Company Company::fromJson(const Json& json) {
    JsonIo::requireObject(json, "company");
    Company company;
    company.idBusinessGroup = JsonIo::readText(json, "id_business_group");
    company.dsBusinessGroup = JsonIo::readText(json, "ds_business_group");
    company.idCompany = JsonIo::readText(json, "id_company");
    company.cdCompany = JsonIo::readText(json, "cd_company");
    // The word order differs from the authorization customer's key, id_type_identification; the
    // two keys cannot be swapped.
    company.idIdentificationType = JsonIo::readText(json, "id_identification_type");
    company.nmIdentificationCompany = JsonIo::readText(json, "nm_identification_company");
    company.idCountry = JsonIo::readText(json, "id_country");
    company.fiscalName = JsonIo::readText(json, "fiscal_name");
    // The key has a single m here and in toJson. It has to match the data exactly, so a corrected
    // spelling would no longer find the value.
    company.comercialName = JsonIo::readText(json, "comercial_name");
    company.identification = JsonIo::readText(json, "identification");
    company.imgCompany = JsonIo::readText(json, "img_company");
    company.fiscalAddress = JsonIo::readText(json, "fiscal_address");
    // Digits, the reserve percentage, the PIN length and the queue timeout are texts as well. Code
    // that needs a number converts it and handles an absent or unreadable one itself.
    company.maskNumberDigits = JsonIo::readText(json, "mask_number_digits");
    company.maskNumberSeparator = JsonIo::readText(json, "mask_number_separator");
    company.idTaxManage = JsonIo::readText(json, "id_tax_manage");
    company.idCurrencyDefault = JsonIo::readText(json, "id_currency_default");
    company.percentMinReserve = JsonIo::readText(json, "percent_min_reserve");
    company.urlSocketPumpsListener = JsonIo::readText(json, "url_socket_pumps_listener");
    company.urlSite = JsonIo::readText(json, "url_site");
    company.isDefault = JsonIo::readText(json, "is_default");
    company.status = JsonIo::readText(json, "status");
    // The switches in this group are optional texts, not booleans. Testing only whether one is
    // present would take "0" for yes, so the text itself has to be compared, as with the "1" that
    // stands for group mode in group_gas_authorization.
    company.manageCoupons = JsonIo::readText(json, "manage_coupons");
    company.automaticRelease = JsonIo::readText(json, "automatic_release");
    company.pinLength = JsonIo::readText(json, "pin_length");
    company.managePin = JsonIo::readText(json, "manage_pin");
    company.manageForecourt = JsonIo::readText(json, "manage_forecourt");
    company.queueTimeout = JsonIo::readText(json, "queue_timeout");
    company.groupGasAuthorization = JsonIo::readText(json, "group_gas_authorization");
    company.canSumGasCalculator = JsonIo::readText(json, "can_sum_gas_calculator");
    company.canTakeAuthorization = JsonIo::readText(json, "can_take_authorization");
    company.allowCredit = JsonIo::readText(json, "allow_credit");
    company.allowCash = JsonIo::readText(json, "allow_cash");
    company.allowPrepaid = JsonIo::readText(json, "allow_prepaid");
    return company;
}

Json Company::toJson() const {
    // Keys come out in the order they are written, which is also the order of the reads in
    // fromJson, so the two lists can be compared line by line.
    Json json = Json::object();
    JsonIo::writeText(json, "id_business_group", idBusinessGroup);
    JsonIo::writeText(json, "ds_business_group", dsBusinessGroup);
    JsonIo::writeText(json, "id_company", idCompany);
    JsonIo::writeText(json, "cd_company", cdCompany);
    JsonIo::writeText(json, "id_identification_type", idIdentificationType);
    JsonIo::writeText(json, "nm_identification_company", nmIdentificationCompany);
    JsonIo::writeText(json, "id_country", idCountry);
    JsonIo::writeText(json, "fiscal_name", fiscalName);
    JsonIo::writeText(json, "comercial_name", comercialName);
    JsonIo::writeText(json, "identification", identification);
    JsonIo::writeText(json, "img_company", imgCompany);
    JsonIo::writeText(json, "fiscal_address", fiscalAddress);
    JsonIo::writeText(json, "mask_number_digits", maskNumberDigits);
    JsonIo::writeText(json, "mask_number_separator", maskNumberSeparator);
    JsonIo::writeText(json, "id_tax_manage", idTaxManage);
    JsonIo::writeText(json, "id_currency_default", idCurrencyDefault);
    JsonIo::writeText(json, "percent_min_reserve", percentMinReserve);
    JsonIo::writeText(json, "url_socket_pumps_listener", urlSocketPumpsListener);
    JsonIo::writeText(json, "url_site", urlSite);
    JsonIo::writeText(json, "is_default", isDefault);
    JsonIo::writeText(json, "status", status);
    JsonIo::writeText(json, "manage_coupons", manageCoupons);
    JsonIo::writeText(json, "automatic_release", automaticRelease);
    JsonIo::writeText(json, "pin_length", pinLength);
    JsonIo::writeText(json, "manage_pin", managePin);
    JsonIo::writeText(json, "manage_forecourt", manageForecourt);
    JsonIo::writeText(json, "queue_timeout", queueTimeout);
    JsonIo::writeText(json, "group_gas_authorization", groupGasAuthorization);
    JsonIo::writeText(json, "can_sum_gas_calculator", canSumGasCalculator);
    JsonIo::writeText(json, "can_take_authorization", canTakeAuthorization);
    JsonIo::writeText(json, "allow_credit", allowCredit);
    JsonIo::writeText(json, "allow_cash", allowCash);
    JsonIo::writeText(json, "allow_prepaid", allowPrepaid);
    return json;
}

// Only the id enters the hash. Companies that compare equal must also hash equal, so equality may
// never treat two companies with different ids as the same, or lookups in a hash container would
// miss them.
size_t qHash(const Company& company, size_t seed) {
    // Whether there is an id is hashed separately, because value_or gives an absent id the same
    // text as an empty one. The seed is passed on, so the container's own seed takes effect.
    return qHashMulti(seed, company.idCompany.has_value(), company.idCompany.value_or(QString()));
}
