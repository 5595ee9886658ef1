/*
 * Reads the currencies from the seed and answers questions about them and their coins and notes.
 * readCurrency() checks one currency and builds its denomination records ready to serve, while
 * load() makes sure that no currency id comes twice. Face values are parsed once, at load, into a
 * list that runs parallel to the records, so faceValue() never parses text. The public queries
 * that take an id go through find() and return copies, so callers can fill in quantities without
 * touching the catalogue.
 */
#include "currency_catalogue.h"

#include "money.h"
#include "record_keys.h"
#include "seed_reader.h"

#include <QSet>
#include <algorithm>
#include <array>

using Json = nlohmann::ordered_json;

namespace {

constexpr std::array<std::string_view, 4> kSeededDenominationKeys{
    "id_denomination", "cd_denomination", "ds_denominations", "amount_denominations"};

} // namespace

void CurrencyCatalogue::load(const Json& seed) {
    const Json* list = seed::optionalArray(seed, "currencies");
    if (!list)
        return;
    // Catches ids repeated between currencies; empty ids have already been refused by
    // readCurrency().
    QSet<QString> ids;
    for (std::size_t i = 0; i < list->size(); ++i) {
        Entry entry = readCurrency((*list)[i], QStringLiteral("currencies[%1]").arg(i));
        const QString id = seed::text(entry.record, "id_currency");
        if (ids.contains(id))
            throw seed::Problem{
                QStringLiteral("currencies[%1]: moneda %2 repetida").arg(i).arg(id)};
        ids.insert(id);
        currencies_.push_back(std::move(entry));
    }
}

CurrencyCatalogue::Entry CurrencyCatalogue::readCurrency(const Json& source, const QString& where) {
    if (!source.is_object())
        throw seed::Problem{where + QStringLiteral(" no es un objeto")};
    // The denominations are a list of objects, so they are taken out before the record is shaped
    // and are checked one by one below.
    Json record = source;
    record.erase("denominations");
    Entry entry;
    entry.record = seed::shape(record, record_keys::currency, where);
    if (seed::text(entry.record, "id_currency").isEmpty() ||
        seed::text(entry.record, "code_symbol").isEmpty())
        throw seed::Problem{where + QStringLiteral(": faltan \"id_currency\" o \"code_symbol\"")};

    // The list must be an array but may be empty: the currency then loads with nothing to count.
    const Json& pieces = seed::member(source, "denominations", where);
    if (!pieces.is_array())
        throw seed::Problem{where + QStringLiteral(": \"denominations\" debe ser una lista")};
    // Made anew for each currency, so two currencies may use the same denomination id. That is why
    // faceValue() needs both ids.
    QSet<QString> ids;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const QString place = QStringLiteral("%1.denominations[%2]").arg(where).arg(i);
        const Json seeded = seed::shape(pieces[i], kSeededDenominationKeys, place);
        const QString id = seed::text(seeded, "id_denomination");
        if (id.isEmpty() || ids.contains(id))
            throw seed::Problem{place + QStringLiteral(": \"id_denomination\" vacío o repetido")};
        ids.insert(id);
        const std::optional<qint64> value =
            money::parseCents(seed::text(seeded, "amount_denominations"));
        // Zero is refused along with negative and unreadable amounts, so every stored face value
        // is at least 1 céntimo.
        if (!value || *value <= 0)
            throw seed::Problem{place +
                                QStringLiteral(": \"amount_denominations\" debe ser un monto "
                                               "positivo")};
        Json piece = Json::object();
        // Builds the record in the order of the key list. The currency's own value wins when both
        // sources have a key, and a key that neither has is left out.
        for (const std::string_view key : record_keys::denomination) {
            const std::string name(key);
            if (entry.record.contains(name))
                piece[name] = entry.record[name];
            else if (seeded.contains(name))
                piece[name] = seeded[name];
        }
        // Set after the loop, as a number, so that each piece starts uncounted whatever the
        // copying did.
        piece["quantity"] = 0;
        // The two lists must grow together: faceValue() uses the position in one to read the
        // other.
        entry.denominations.push_back(std::move(piece));
        entry.faceValues.push_back(*value);
    }
    return entry;
}

// Returns nullptr for an unknown id. The pointer leads into a vector, so it must not be kept
// across a load().
const CurrencyCatalogue::Entry* CurrencyCatalogue::find(const QString& currencyId) const {
    const auto found = std::find_if(currencies_.begin(), currencies_.end(), [&](const Entry& e) {
        return seed::text(e.record, "id_currency") == currencyId;
    });
    return found != currencies_.end() ? &*found : nullptr;
}

// Only the currency records go out; their denominations have to be asked for by currency.
Json CurrencyCatalogue::currencies() const {
    Json list = Json::array();
    for (const Entry& entry : currencies_)
        list.push_back(entry.record);
    return list;
}

std::optional<Json> CurrencyCatalogue::currency(const QString& currencyId) const {
    const Entry* entry = find(currencyId);
    return entry ? std::optional<Json>(entry->record) : std::nullopt;
}

std::optional<Json> CurrencyCatalogue::denominations(const QString& currencyId) const {
    const Entry* entry = find(currencyId);
    if (!entry)
        return std::nullopt;
    // A known currency without denominations gives an empty array, which callers can tell from the
    // nullopt of an unknown one.
    Json list = Json::array();
    for (const Json& piece : entry->denominations)
        list.push_back(piece);
    return list;
}

std::optional<qint64> CurrencyCatalogue::faceValue(const QString& currencyId,
                                                   const QString& denominationId) const {
    const Entry* entry = find(currencyId);
    if (!entry)
        return std::nullopt;
    // Goes by index because the answer sits at the same position in the other list: a match at 2
    // returns faceValues[2].
    for (std::size_t i = 0; i < entry->denominations.size(); ++i) {
        if (seed::text(entry->denominations[i], "id_denomination") == denominationId)
            return entry->faceValues[i];
    }
    // The currency is known but has no such denomination; the caller gets the same nullopt as for
    // an unknown currency.
    return std::nullopt;
}
