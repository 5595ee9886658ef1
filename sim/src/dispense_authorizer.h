#pragma once

#include "attendant_roster.h"
#include "authorization_ledger.h"
#include "forecourt_demo.h"
#include "scripted_reply.h"

#include <QString>

class SimState;
struct AuthorizeForm;

// The server's side of the dispense calculator's "AUTORIZAR": checks an
// AuthorizePumpRequest against the station, the pump, the attendant's working day, the
// product and its price, the company's payment types and the client's line, then authorizes
// the pump ("tstat" "A", "pstat" "i", held by the attendant) and records the authorization.
// Every refusal is an "ERROR" envelope with a Spanish "msg" and changes nothing.
class DispenseAuthorizer {
public:
    using Attendant = AttendantRoster::Attendant;

    // The most a single dispense may come to; more is a typing mistake.
    static constexpr qint64 kMaxAmountCents = 500'000'000; // ₡5,000,000.00

    struct Outcome {
        Outcome(ScriptedReply answer) : reply(std::move(answer)) {}

        ScriptedReply reply;
        QString operationCenterId; // set when granted
        const AuthorizationLedger::Entry* granted = nullptr;
        ForecourtDemo::Limit limit; // where the demo stops the dispense
    };

    explicit DispenseAuthorizer(SimState& state);

    // fp is the pump of the path.
    Outcome authorize(const Attendant& attendant, const QString& fp, const AuthorizeForm& form);

private:
    SimState& state_;
};
