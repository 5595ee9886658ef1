/*
 * Holds the customers of the seed and the economic activities listed under their identification
 * numbers. load() reads the customers first, because each activity list must belong to a number
 * that one of them has. Searches walk the customers in seed order, either by exact identification
 * or by part of a name, and hand out copies of the records. Activities hang on the number alone,
 * so customers who share a number under different identification types also share them.
 */
#include "customer_directory.h"

#include "record_keys.h"
#include "seed_reader.h"
#include "text_match.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

void CustomerDirectory::load(const Json& seed) {
    if (const Json* list = seed::optionalArray(seed, "customers")) {
        for (std::size_t i = 0; i < list->size(); ++i)
            customers_.push_back(readCustomer((*list)[i], QStringLiteral("customers[%1]").arg(i)));
    }
    const Json* byNumber = seed::optionalObject(seed, "customerActivities");
    if (!byNumber)
        return;
    for (auto it = byNumber->begin(); it != byNumber->end(); ++it) {
        const QString number = seed::qs(it.key());
        const QString where = QStringLiteral("customerActivities.%1").arg(number);
        // Depends on the customers having been loaded above; a list for a number nobody has stops
        // the load.
        if (!hasNumber(number))
            throw seed::Problem{where + QStringLiteral(": ningún cliente tiene ese número")};
        if (!it->is_array())
            throw seed::Problem{where + QStringLiteral(" debe ser una lista")};
        activities_.insert(number, seed::shapeAll(*it, record_keys::economicActivity, where));
    }
}

Json CustomerDirectory::readCustomer(const Json& source, const QString& where) {
    if (!source.is_object())
        throw seed::Problem{where + QStringLiteral(" no es un objeto")};
    // The boolean and the list are checked here; every other value must be text.
    Json texts = source;
    texts.erase("enabled");
    texts.erase("customerExtras");
    Json customer = seed::shape(texts, record_keys::customer, where);
    // A missing key and an explicit null are treated alike, here and for the extras below.
    const Json enabled = source.value("enabled", Json());
    if (!enabled.is_null() && !enabled.is_boolean())
        throw seed::Problem{where + QStringLiteral(": \"enabled\" debe ser booleano")};
    // Written back even when null, so the record has the key in every case.
    customer["enabled"] = enabled;
    const Json extras = source.value("customerExtras", Json());
    if (!extras.is_null() && !extras.is_array())
        throw seed::Problem{where + QStringLiteral(": \"customerExtras\" debe ser una lista")};
    // Without a list, the record keeps whatever the shaping above left under this key.
    if (extras.is_array()) {
        customer["customerExtras"] = seed::shapeAll(extras, record_keys::customerExtra,
                                                    where + QStringLiteral(".customerExtras"));
    }
    // Tests for null and not for empty, so a text that is empty but present passes.
    if (seed::text(customer, "idTypeIdentification").isNull() ||
        seed::text(customer, "cdIdentification").isNull())
        throw seed::Problem{where +
                            QStringLiteral(": faltan el tipo o el número de identificación")};
    return customer;
}

// Type and number must both match exactly. Repeated identifications are not refused at load, and
// the first in seed order wins.
std::optional<Json> CustomerDirectory::find(const QString& typeId, const QString& number) const {
    const auto found = std::find_if(customers_.begin(), customers_.end(), [&](const Json& c) {
        return seed::text(c, "idTypeIdentification") == typeId &&
               seed::text(c, "cdIdentification") == number;
    });
    return found != customers_.end() ? std::optional<Json>(*found) : std::nullopt;
}

bool CustomerDirectory::isNamed(const Json& customer, const QString& name) {
    const QString first = seed::text(customer, "name");
    const QString last = seed::text(customer, "lastName");
    // The names are joined so that a search can span both. simplified() trims the ends and reduces
    // inner runs of spaces to one, so "Ana" with no last name gives "Ana" and not "Ana ".
    const QString full = (first + QLatin1Char(' ') + last).simplified();
    // The trade name is tried on its own, so a search that mixes it with the personal name does
    // not match.
    return text_match::contains(full, name) ||
           text_match::contains(seed::text(customer, "comercialName"), name);
}

Json CustomerDirectory::withName(const QString& name) const {
    // Brings the search to the same spacing as the joined name: "  Ana   Mora " becomes "Ana
    // Mora". It is done once, before the loop.
    const QString wanted = name.simplified();
    Json list = Json::array();
    for (const Json& customer : customers_) {
        if (isNamed(customer, wanted))
            list.push_back(customer);
    }
    return list;
}

// A number without activities, or one nobody has, gives an empty array and not an error.
Json CustomerDirectory::activitiesOf(const QString& number) const {
    Json list = Json::array();
    for (const Json& activity : activities_.value(number))
        list.push_back(activity);
    return list;
}

// Ignores the identification type, as the activities do.
bool CustomerDirectory::hasNumber(const QString& number) const {
    return std::any_of(customers_.begin(), customers_.end(),
                       [&](const Json& c) { return seed::text(c, "cdIdentification") == number; });
}
