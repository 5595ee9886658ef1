#pragma once

#include "attendant_roster.h"

#include <QString>
#include <QtGlobal>
#include <deque>
#include <nlohmann/json.hpp>

// The attendants' working days: which one each attendant has open, what was counted when it
// opened and closed, and how much cash it should hold at closing. The attendants' seeded days
// start open; days opened here start in the station's current shift.
//
// Closing is judged by the difference between the declared total (the counted cash plus the
// card total) and the expected cash: none passes, up to kToleranceCents either way may close
// after a warning, more may not close at all.
class WorkingDayLedger {
public:
    using Json = nlohmann::ordered_json;

    static constexpr qint64 kToleranceCents = 500'000; // ₡5,000.00

    struct Day {
        QString id;  // id_working_day
        QString tag; // the attendant's
        QString companyId;
        QString operationCenterId;
        // The Work record as seeded or opened; the roster completes it for a tag login.
        Json record;
        qint64 openingCents = 0;
        Json openingCount = Json::array(); // the denominations as sent when the day opened
        qint64 expectedCents = 0;
        bool closed = false;
        qint64 closingCents = 0;
        Json closingCount = Json::array();
    };

    struct Assessment {
        const char* status; // "SUCCESS", "CONTINUE" or "NOCONTINUE"
        QString msg;
    };

    // Throws seed::Problem. The seed's optional "expectedCash" maps the id of a seeded day to
    // the cash it should hold at closing (decimal text); a day it leaves out expects none.
    void load(const Json& seed, const AttendantRoster& roster);

    const Day* openDayOf(const QString& tag) const;
    // Any day, open or closed, or nullptr.
    const Day* day(const QString& workingDayId) const;

    // Opens a day for an attendant who has none, in the given shift, starting now. It expects
    // the opening cash back at closing: the simulator records no sales.
    const Day& open(const AttendantRoster::Attendant& attendant, const QString& scheduleId,
                    qint64 openingCents, const Json& count);
    // False when the attendant has no open day.
    bool setExpected(const QString& tag, qint64 cents);
    static Assessment assess(const Day& day, qint64 declaredCents);
    // Closes the attendant's open day now; nullptr when none is open.
    const Day* close(const QString& tag, qint64 declaredCents, const Json& count);

private:
    Day* openDay(const QString& tag);

    std::deque<Day> days_; // a deque keeps the days where callers' pointers point
    qint64 nextId_ = 1;
};
