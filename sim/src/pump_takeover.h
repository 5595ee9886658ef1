#pragma once

#include "attendant_roster.h"
#include "authorization_ledger.h"
#include "scripted_reply.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class SimState;

// The server's side of the terminal's take-over dialog: may this attendant take this
// pump (validation), carry on the dispense held at it (continue, forced or not), and make the
// authorization of a running dispense one that needs an electronic invoice.
//
// Validation and continue answer PumpContinueResponse objects: the envelope, the authorization's
// keys at the top level ("authorization", "authorization_hash", "type_transaction",
// "id_client_limit", and "authorization_customer" when a client line pays), "product",
// "pump_data" and "requiredInvoice". That shape comes with "SUCCESS", "CONFIRM" and
// "NOCONTINUE"; a refusal ("ERROR") is a bare envelope. "requiredInvoice" is "0" only on the
// answer that offers to change the invoice requirement (step 5 of the dialog), "1" otherwise.
class PumpTakeover {
public:
    using Json = nlohmann::ordered_json;
    using Attendant = AttendantRoster::Attendant;

    struct Outcome {
        Outcome(ScriptedReply answer, bool changed = false)
            : reply(std::move(answer)), pumpsChanged(changed) {}

        ScriptedReply reply;
        bool pumpsChanged = false; // the station's pumps must be published
        bool claimed = false;      // a finished dispense goes to billing: it must stay finished
    };

    explicit PumpTakeover(SimState& state);

    // GET validatePump: a free pump the attendant may authorize is a "SUCCESS"; a free pump
    // reserved for another attendant a "CONFIRM"; a held pump is answered as continue without
    // force would answer it.
    Outcome validate(const Attendant& attendant, const QString& companyId,
                     const QString& operationCenterId, const QString& fp);
    // GET pump/continue: the dispense held at the pump, or the reservation waiting at it. Another
    // attendant's finished dispense (or reservation) is a "CONFIRM" without force and passes to
    // this attendant with force.
    Outcome resume(const Attendant& attendant, const QString& companyId,
                   const QString& operationCenterId, const QString& fp, bool force);
    // GET require/pump/{pump}/invoice: the attendant's running dispense will need an invoice.
    Outcome requireInvoice(const Attendant& attendant, const QString& companyId,
                           const QString& operationCenterId, const QString& fp);

    // Why the attendant may not work now, or a null string: no open working day, or (with
    // currentShift) a day opened in another shift than the station's current one.
    static QString shiftRefusal(const SimState& state, const Attendant& attendant,
                                const QString& operationCenterId, bool currentShift);
    // The name a pump shows for the attendant holding it.
    static QString fullName(const Json& user);
    // The station's pump numbered fp, or nullopt.
    static std::optional<Json> pumpOf(const SimState& state, const QString& operationCenterId,
                                      const QString& fp);
    // Why the pump cannot take a new authorization for this attendant, or a null string:
    // blocked, offline, held or in a state the terminal would not authorize, or reserved for
    // someone else.
    static QString availabilityRefusal(const SimState& state, const Attendant& attendant,
                                       const QString& operationCenterId, const Json& pump);

private:
    std::optional<ScriptedReply> findPump(const Attendant& attendant, const QString& companyId,
                                          const QString& operationCenterId, const QString& fp,
                                          Json* pump) const;
    // The authorization the held pump carries; one is adopted from what the pump shows when
    // the ledger has none (the demo's traffic, generated forecourts).
    AuthorizationLedger::Entry& holding(const QString& operationCenterId, const Json& pump);
    bool isOwn(const Attendant& attendant, const Json& pump) const;
    bool companyAllowsTakingOver(const QString& operationCenterId) const;
    Outcome answerHeld(const Attendant& attendant, const QString& operationCenterId, Json pump,
                       bool force);
    Outcome answerReserved(const Attendant& attendant, const QString& operationCenterId,
                           const Json& pump, bool force);
    ScriptedReply dispenseReply(const char* status, const QString& msg,
                                const AuthorizationLedger::Entry* entry,
                                const QString& operationCenterId, const Json& pump,
                                bool offerInvoiceChange = false) const;

    SimState& state_;
};
