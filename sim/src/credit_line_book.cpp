/*
 * Keeps the credit and prepaid lines read from the seed, finds them by plate or id, and lowers
 * their balance when a dispense is charged. Each balance lives twice: in céntimos for the
 * arithmetic and as text inside the record that lines() hands out, so whatever changes one must
 * change the other. load() does the checking up front, and the later methods rely on it for unique
 * ids and usable plates. Before load() the look-ups find nothing.
 */
#include "credit_line_book.h"

#include "money.h"
#include "record_keys.h"
#include "seed_reader.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

using Json = nlohmann::ordered_json;

namespace {

constexpr std::array<std::string_view, 4> kCustomerKeys{"id_type_identification", "name",
                                                        "last_name", "cd_identification"};

// Throws when the text does not parse as an amount; "where" names the seed entry so that the
// message leads to it.
qint64 centsOf(const Json& record, const char* key, const QString& where) {
    const std::optional<qint64> cents = money::parseCents(seed::text(record, key));
    if (!cents)
        throw seed::Problem{
            where + QStringLiteral(": \"%1\" debe ser un monto en texto").arg(QLatin1String(key))};
    return *cents;
}

} // namespace

QString CreditLineBook::Line::id() const {
    return seed::text(record, "id_client_limit");
}

QString CreditLineBook::Line::companyId() const {
    return seed::text(record, "id_company");
}

// Any status other than exactly "1" counts as inactive. lines() does not filter on this, so
// callers that care have to ask.
bool CreditLineBook::Line::isActive() const {
    return seed::text(record, "status") == QLatin1String("1");
}

// Both sides of a plate comparison must pass through here: "abc-12 3" and "ABC123" both become
// "ABC123". A plate made only of spaces and hyphens becomes empty, which load() refuses.
QString CreditLineBook::plateKey(const QString& plate) {
    static const QRegularExpression separators(QStringLiteral("[\\s-]"));
    return QString(plate).remove(separators).toUpper();
}

void CreditLineBook::load(const Json& seed, const QStringList& companyIds) {
    const Json* list = seed::optionalArray(seed, "creditLines");
    if (!list)
        return;
    // Lines are appended as they pass, so a throw leaves the earlier ones in the book.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const QString where = QStringLiteral("creditLines[%1]").arg(i);
        const Json& source = (*list)[i];
        if (!source.is_object())
            throw seed::Problem{where + QStringLiteral(" no es un objeto")};
        Line line;
        line.kind = seed::requiredText(source, "kind", where);
        if (line.kind != QLatin1String("CC") && line.kind != QLatin1String("PP"))
            throw seed::Problem{where + QStringLiteral(": \"kind\" debe ser \"CC\" o \"PP\"")};
        line.customer = seed::shape(seed::member(source, "customer", where), kCustomerKeys,
                                    where + QStringLiteral(".customer"));
        if (seed::text(line.customer, "id_type_identification").isEmpty() ||
            seed::text(line.customer, "cd_identification").isEmpty())
            throw seed::Problem{where + QStringLiteral(".customer: falta la identificación")};
        // "kind" and "customer" are kept in the Line itself and taken out of this copy, so that
        // only the CreditLine keys are shaped and later served.
        Json record = source;
        record.erase("kind");
        record.erase("customer");
        line.record = seed::shape(record, record_keys::creditLine, where);
        // The local variable hides the method of the same name, hence this->line. The new line is
        // not in the book yet, so the search meets only earlier ones.
        if (line.id().isEmpty() || this->line(line.id()))
            throw seed::Problem{where + QStringLiteral(": \"id_client_limit\" vacío o repetido")};
        if (!companyIds.contains(line.companyId()))
            throw seed::Problem{where +
                                QStringLiteral(": la empresa %1 no existe").arg(line.companyId())};
        if (plateKey(seed::text(line.record, "plate")).isEmpty())
            throw seed::Problem{where + QStringLiteral(": falta la placa")};
        // Called only for its check: the limit must be a valid amount, but its céntimos are not
        // kept.
        centsOf(line.record, "amount_limit", where);
        line.balanceCents = centsOf(line.record, "available_balance", where);
        lines_.push_back(std::move(line));
    }
}

// A null companyId means every company; an empty but non-null one is still compared and does
// filter. A plate that reduces to nothing matches no line, because load() lets none in with an
// empty key.
Json CreditLineBook::lines(const QString& plate, const QString& kind,
                           const QString& companyId) const {
    const QString key = plateKey(plate);
    Json found = Json::array();
    for (const Line& line : lines_) {
        if (line.kind == kind && plateKey(seed::text(line.record, "plate")) == key &&
            (companyId.isNull() || line.companyId() == companyId))
            found.push_back(line.record);
    }
    return found;
}

// Shares the search with the mutable find(), which changes nothing itself; the result goes out as
// const again.
const CreditLineBook::Line* CreditLineBook::line(const QString& idClientLimit) const {
    return const_cast<CreditLineBook*>(this)->find(idClientLimit);
}

// Returns a pointer into the deque, which stays valid when more lines are appended at the end.
CreditLineBook::Line* CreditLineBook::find(const QString& idClientLimit) {
    const auto found = std::find_if(lines_.begin(), lines_.end(),
                                    [&](const Line& line) { return line.id() == idClientLimit; });
    return found != lines_.end() ? &*found : nullptr;
}

Json CreditLineBook::authorizationCustomer(const Line& line, const QString& plate) const {
    Json customer = Json::object();
    for (const std::string_view key : record_keys::authorizationCustomer) {
        const std::string name(key);
        // A key the client lacks is written as null instead of being left out.
        customer[name] = line.customer.value(name, Json());
    }
    // A blank plate falls back to the line's own; any other is passed on as given, without
    // trimming. Reading a const record with [] needs the key to exist, and load() has refused
    // lines without a plate.
    customer["plate"] =
        plate.trimmed().isEmpty() ? line.record["plate"] : Json(plate.toStdString());
    customer["days_payment_term"] = line.record["payment_deadline"];
    return customer;
}

bool CreditLineBook::charge(const QString& idClientLimit, qint64 cents) {
    Line* line = find(idClientLimit);
    if (!line)
        return false;
    // Clamped on both sides: with 5000 céntimos left, a charge of 7000 leaves 0, and a charge of
    // -200 counts as 0 and leaves 5000. The result is true even when the balance covered only
    // part.
    line->balanceCents = std::max<qint64>(0, line->balanceCents - std::max<qint64>(0, cents));
    // Rewrites the served text from the new balance, or lines() would go on showing the old one.
    line->record["available_balance"] = money::decimal(line->balanceCents);
    return true;
}
