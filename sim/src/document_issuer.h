#pragma once

#include "attendant_roster.h"
#include "authorization_ledger.h"
#include "document_book.h"
#include "document_form.h"
#include "scripted_reply.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

class SimState;

// The server's side of the issuing screens' "FINALIZAR": checks a well-formed DocumentRequest
// against the attendant who sends it (company, group, country, station, sales agent, sale point
// and open working day), the catalogues (currency, the company's economic activity, payment
// method of the transaction type, the customer's identification), the totals and the dispenses
// it bills (finished, not billed yet, for the product and the amount it poured) and the shop
// articles it sells (ShopSale); then numbers and keeps the document, marks each dispense billed,
// frees the pump that still shows it finished and takes the articles out of the sale point's
// warehouse.
//
// The lines must add up to the payment to the céntimo: a line counts its "totalLine" when it
// has one, otherwise quantity × unit price, plus the product's tax when the company's
// "id_tax_manage" is not "1" (prices then come without tax).
//
// Every refusal is an "ERROR" envelope with a Spanish "msg" and changes nothing.
class DocumentIssuer {
public:
    using Attendant = AttendantRoster::Attendant;
    using Json = nlohmann::ordered_json;

    struct Outcome {
        Outcome(ScriptedReply answer) : reply(std::move(answer)) {}

        ScriptedReply reply;
        const DocumentBook::Document* issued = nullptr;
        QStringList changedStations; // their pumps must be published
    };

    explicit DocumentIssuer(SimState& state);

    Outcome issue(const Attendant& attendant, const DocumentForm& form);

private:
    struct Totals {
        qint64 saleCents = 0;     // before tax
        qint64 documentCents = 0; // with tax
    };

    QString operationRefusal(const Attendant& attendant, const Json& company,
                             const DocumentForm& form) const;
    QString documentRefusal(const Attendant& attendant, const DocumentForm& form) const;
    QString customerRefusal(const Json& company, const DocumentForm& form) const;
    QString paymentRefusal(const Attendant& attendant, const DocumentForm& form) const;
    // The lines' totals, or a refusal in *refusal.
    Totals totalsOf(const Json& company, const DocumentForm& form, QString* refusal) const;
    // The dispenses the lines bill, each once, or a refusal.
    QString dispensesRefusal(const Attendant& attendant, const DocumentForm& form,
                             QList<AuthorizationLedger::Entry*>* dispenses) const;
    // The tax percentage of a fuel or shop article, or nullopt when the station sells no such
    // product.
    std::optional<double> taxOf(qint64 productId) const;
    // Why the line does not bill what the dispense poured (another product, another amount),
    // or a null string.
    static QString dispenseMismatch(const AuthorizationLedger::Entry& dispense,
                                    const DocumentForm::Line& line);
    static Json listItem(const DocumentForm& form, const Totals& totals);
    // Frees the pump that still shows the billed dispense finished; false when it shows
    // something else.
    bool release(const AuthorizationLedger::Entry& dispense);

    SimState& state_;
};
