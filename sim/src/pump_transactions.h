#pragma once

#include "authorization_ledger.h"

#include <QString>
#include <nlohmann/json.hpp>

class SimState;

// The finished dispenses of a pump as the transactions list serves them: Transaction records
// with all their keys (null where the station knows nothing), newest first. A dispense no
// document has billed yet has "can_create_invoice" "1"; once billed it has "0" and carries the
// document's number, key, customer and time.
class PumpTransactions {
public:
    using Json = nlohmann::ordered_json;

    explicit PumpTransactions(const SimState& state);

    // The station's finished dispenses at pump fp; only those of the attendant with this tag
    // unless the tag is empty.
    Json list(const QString& operationCenterId, const QString& fp, const QString& tag = {}) const;
    // One dispense as a Transaction record.
    Json record(const AuthorizationLedger::Entry& entry) const;

private:
    void addAttendant(Json& record, const QString& tag) const;
    void addProduct(Json& record, const QString& productId) const;
    void addDocument(Json& record, const QString& documentId) const;

    const SimState& state_;
};
