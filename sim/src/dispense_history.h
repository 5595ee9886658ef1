#pragma once

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

class AttendantRoster;
class AuthorizationLedger;
class DocumentBook;
class PumpCatalogue;
class PumpTable;
class WorkingDayLedger;

// The dispenses the station finished before the simulator started, which the pump transactions
// list shows beside those finished since. Read from the seed's optional "finishedDispenses": each
// entry names its "id" and "hash" (both new to the station), "operationCenter", "pump" and
// "tag" (an attendant of that station), the "product" the pump sells, the "kind" ("1" full
// tank, "2" by amount, "3" by litres), "volume" and "amount" (the volume at the station's list
// price, within the rounding of the volume), "createdAt" and "finishedAt" ("yyyy-MM-dd HH:mm:ss"),
// the attendant's "workingDay", and optionally "billedBy", the id_transaction of the station's
// document that billed it. They are cash sales; once loaded they are ordinary finished entries of
// the authorization ledger.
class DispenseHistory {
public:
    using Json = nlohmann::ordered_json;

    struct Sources {
        const PumpTable& pumps;
        const AttendantRoster& attendants;
        const PumpCatalogue& catalogue;
        const WorkingDayLedger& workingDays;
        const DocumentBook& documents;
        QHash<QString, QString> priceLists; // station -> its id_price_list
    };

    explicit DispenseHistory(Sources sources);

    // Throws seed::Problem, naming the entry and what is wrong with it.
    void load(const Json& seed, AuthorizationLedger& ledger) const;

private:
    Sources sources_;
};
