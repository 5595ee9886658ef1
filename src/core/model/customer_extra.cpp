/*
 * Converts a customer's phone and e-mail entries to and from JSON, filters them by type, and
 * hashes them. Both filters share one helper and differ only in the type code they pass. The hash
 * takes in all five members, matching the defaulted equality, and the hash of a whole customer
 * builds on it.
 */
#include "model/customer_extra.h"

#include "resources/json_io.h"

#include <QHash>
#include <utility>

namespace {

// Copies the matching entries into a new list and leaves the input untouched. For types "1", "2",
// "1", asking for "1" returns the first and third entries in that order; with no match the list is
// empty.
QList<CustomerExtra> ofType(const QList<CustomerExtra>& extras, const QString& type) {
    QList<CustomerExtra> matching;
    for (const CustomerExtra& extra : extras) {
        // An absent type compares unequal to any text, so such an entry is neither a phone nor an
        // e-mail.
        if (extra.idTypeInformation == type)
            matching.append(extra);
    }
    return matching;
}

// Keeps an absent text, {false, ""}, apart from a present empty one, {true, ""}, as equality does.
std::pair<bool, QString> hashKey(const std::optional<QString>& text) {
    return {text.has_value(), text.value_or(QString())};
}

} // namespace

CustomerExtra CustomerExtra::fromJson(const Json& json) {
    JsonIo::requireObject(json, "customer extra");
    CustomerExtra extra;
    extra.idAdditionalInformation = JsonIo::readText(json, "idAdditionalInformation");
    extra.idTypeInformation = JsonIo::readText(json, "idTypeInformation");
    extra.descriptionType = JsonIo::readText(json, "descriptionType");
    extra.informationOne = JsonIo::readText(json, "informationOne");
    extra.informationTwo = JsonIo::readText(json, "informationTwo");
    return extra;
}

Json CustomerExtra::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "idAdditionalInformation", idAdditionalInformation);
    JsonIo::writeText(json, "idTypeInformation", idTypeInformation);
    JsonIo::writeText(json, "descriptionType", descriptionType);
    JsonIo::writeText(json, "informationOne", informationOne);
    JsonIo::writeText(json, "informationTwo", informationTwo);
    return json;
}

QList<CustomerExtra> CustomerExtra::phones(const QList<CustomerExtra>& extras) {
    return ofType(extras, QStringLiteral("1"));
}

QList<CustomerExtra> CustomerExtra::emails(const QList<CustomerExtra>& extras) {
    return ofType(extras, QStringLiteral("2"));
}

size_t qHash(const CustomerExtra& extra, size_t seed) {
    return qHashMulti(seed, hashKey(extra.idAdditionalInformation),
                      hashKey(extra.idTypeInformation), hashKey(extra.descriptionType),
                      hashKey(extra.informationOne), hashKey(extra.informationTwo));
}
