/*
 * Reads and writes a customer as JSON and hashes it for use in Qt containers. Most values pass
 * through as text, but the economic activity id is converted to an integer on reading, which can
 * fail the whole read. The hash covers the same members as the defaulted equality in the header,
 * so equal customers get equal hashes. It chains three partial hashes and ends with the extras,
 * which are hashed through their own qHash.
 */
#include "model/customer.h"

#include "resources/json_io.h"

#include <QHash>
#include <utility>

namespace {

// Separates three cases: no text gives an absent value, a decimal integer such as "722" gives 722,
// and other text such as "12.5" or an empty string throws. A number too large for 64 bits throws
// as well.
std::optional<qint64> readIntegerText(const Json& object, const char* key) {
    const std::optional<QString> text = JsonIo::readText(object, key);
    if (!text)
        return std::nullopt;
    // toLongLong returns 0 on failure, so this flag is what tells bad text from a genuine "0".
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    // Uses the JSON type error, so bad digits reach the caller in the same way as a value of the
    // wrong type, with the key named in the message.
    if (!ok)
        throw JsonTypeError(std::string("expected an integer in the text at \"") + key + "\"");
    return value;
}

// Pairs the presence flag with the value so that absent and default values hash from different
// input: an absent bool gives {false, false}, while a present false gives {true, false}. Equality
// tells these apart too.
template <class T>
std::pair<bool, T> hashKey(const std::optional<T>& value) {
    return {value.has_value(), value.value_or(T())};
}

// An absent list and an empty one both contribute 0 as their range hash, so the presence flag is
// what separates them.
size_t hashOf(const std::optional<QList<CustomerExtra>>& extras, size_t seed) {
    // qHashRange is order-sensitive, like the equality of the extras.
    return qHashMulti(seed, extras.has_value(),
                      extras ? qHashRange(extras->begin(), extras->end()) : size_t(0));
}

} // namespace

Customer Customer::fromJson(const Json& json) {
    JsonIo::requireObject(json, "customer");
    Customer customer;
    customer.idTypeIdentification = JsonIo::readText(json, "idTypeIdentification");
    customer.cdTypeIdentification = JsonIo::readText(json, "cdTypeIdentification");
    customer.nmIdentification = JsonIo::readText(json, "nmIdentification");
    customer.cdIdentification = JsonIo::readText(json, "cdIdentification");
    customer.name = JsonIo::readText(json, "name");
    customer.lastName = JsonIo::readText(json, "lastName");
    customer.enabled = JsonIo::readBool(json, "enabled");
    customer.idGeographicalZone = JsonIo::readText(json, "idGeographicalZone");
    customer.address = JsonIo::readText(json, "address");
    customer.fiscalAddress = JsonIo::readText(json, "fiscal_address");
    customer.comercialName = JsonIo::readText(json, "comercialName");
    customer.fiscalName = JsonIo::readText(json, "fiscalName");
    customer.idGeographicalZone1 = JsonIo::readText(json, "idGeographicalZone1");
    customer.idGeographicalZone2 = JsonIo::readText(json, "idGeographicalZone2");
    customer.idGeographicalZone3 = JsonIo::readText(json, "idGeographicalZone3");
    // The one member that is not kept as received. A failure here throws out of fromJson, so no
    // partly filled customer is returned.
    customer.idEconomicActivity = readIntegerText(json, "idEconomicActivity");
    customer.codEconomicActivity = JsonIo::readText(json, "codEconomicActivity");
    customer.dsEconomicActivity = JsonIo::readText(json, "dsEconomicActivity");
    customer.customerExtras = JsonIo::readList<CustomerExtra>(json, "customerExtras");
    return customer;
}

Json Customer::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "idTypeIdentification", idTypeIdentification);
    JsonIo::writeText(json, "cdTypeIdentification", cdTypeIdentification);
    JsonIo::writeText(json, "nmIdentification", nmIdentification);
    JsonIo::writeText(json, "cdIdentification", cdIdentification);
    JsonIo::writeText(json, "name", name);
    JsonIo::writeText(json, "lastName", lastName);
    JsonIo::writeBool(json, "enabled", enabled);
    // From here on an absent value leaves its key out, whereas the seven keys above are written
    // even when absent.
    JsonIo::writeTextIfPresent(json, "idGeographicalZone", idGeographicalZone);
    JsonIo::writeTextIfPresent(json, "address", address);
    JsonIo::writeTextIfPresent(json, "fiscal_address", fiscalAddress);
    JsonIo::writeTextIfPresent(json, "comercialName", comercialName);
    JsonIo::writeTextIfPresent(json, "fiscalName", fiscalName);
    JsonIo::writeTextIfPresent(json, "idGeographicalZone1", idGeographicalZone1);
    JsonIo::writeTextIfPresent(json, "idGeographicalZone2", idGeographicalZone2);
    JsonIo::writeTextIfPresent(json, "idGeographicalZone3", idGeographicalZone3);
    // Written as a JSON number although it is read as text, so the output differs in type from the
    // input: "722" comes in and 722 goes out.
    if (idEconomicActivity)
        json["idEconomicActivity"] = *idEconomicActivity;
    JsonIo::writeTextIfPresent(json, "codEconomicActivity", codEconomicActivity);
    JsonIo::writeTextIfPresent(json, "dsEconomicActivity", dsEconomicActivity);
    if (customerExtras)
        json["customerExtras"] = JsonIo::writeList(*customerExtras);
    return json;
}

// Each partial hash is the seed of the next, so the final value depends on all the members. A
// member added to the struct joins the defaulted equality by itself but must be added here by hand
// to influence the hash.
size_t qHash(const Customer& customer, size_t seed) {
    const size_t identity = qHashMulti(
        seed, hashKey(customer.idTypeIdentification), hashKey(customer.cdTypeIdentification),
        hashKey(customer.nmIdentification), hashKey(customer.cdIdentification),
        hashKey(customer.name), hashKey(customer.lastName), hashKey(customer.enabled));
    const size_t place =
        qHashMulti(identity, hashKey(customer.idGeographicalZone), hashKey(customer.address),
                   hashKey(customer.fiscalAddress), hashKey(customer.comercialName),
                   hashKey(customer.fiscalName), hashKey(customer.idGeographicalZone1),
                   hashKey(customer.idGeographicalZone2), hashKey(customer.idGeographicalZone3));
    const size_t activity =
        qHashMulti(place, hashKey(customer.idEconomicActivity),
                   hashKey(customer.codEconomicActivity), hashKey(customer.dsEconomicActivity));
    return hashOf(customer.customerExtras, activity);
}
