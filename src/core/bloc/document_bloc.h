#pragma once

#include "bloc/base_bloc.h"
#include "bloc/document_composer.h"
#include "model/authorization.h"
#include "model/customer.h"
#include "model/customer_extra.h"
#include "model/document.h"
#include "model/document_type.h"
#include "model/payment_method.h"
#include "model/product.h"
#include "model/pump.h"
#include "model/request/document_request.h"
#include "model/response/document_response.h"
#include "model/response/find_customer_response.h"
#include "resources/call_result.h"
#include "resources/dropdown_item.h"
#include "resources/repository.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

// The finish page's business logic: issuing the document of one dispense, looking customers up
// by identification, and the values the page shows. The request itself is composed by
// DocumentComposer (see composer()).
class DocumentBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit DocumentBloc(Repository repository, QObject* parent = nullptr);

    // Sends the request once; the reply, or nothing when the call failed in transport or
    // decoding (uncertain when the request went out without an answer). After an uncertain
    // end nothing is sent (issue() yields nothing) before checkIssue() has found out whether
    // the station issued the document.
    QCoro::Task<CallResult<DocumentResponse>> issue(DocumentRequest request);
    bool isCheckPending() const { return unanswered_.has_value(); }
    // Reads the newest documents of the attendant's working day and matches them to what was
    // sent (see issueOutcome). Done yields the document as the issue call would have answered
    // it (its key and number, with the given message) and ends the pending check; not done
    // ends it too; unknown leaves it pending.
    struct IssueCheck {
        CheckOutcome outcome = CheckOutcome::unknown;
        std::optional<DocumentResponse> reply;
    };
    QCoro::Task<IssueCheck> checkIssue(QString doneMessage);
    // Whether a list of the working day's documents, newest first, holds the one sent at
    // sentAt: the newest document of the same customer identification (none for a ticket) and
    // the same total (the payments' sum), dated as made after the sending (see StationClock),
    // is it (done); no such document at all is not done; only older ones, or ones
    // whose date cannot be read, cannot tell (unknown: the same sale may have been billed
    // before).
    static std::pair<CheckOutcome, std::optional<Document>>
    issueOutcome(const QList<Document>& newestFirst, const DocumentRequest& sent,
                 const QDateTime& sentAt);
    // Looks a customer up by identification, in the country of the attendant login's company
    // (its id_country as an integer; null when the login has none). The reply, or nothing when
    // the call failed.
    QCoro::Task<std::optional<FindCustomerResponse>> findCustomer(std::optional<qint64> typeId,
                                                                  QString number);

    // A composer over the current attendant login, with the wall clock.
    static DocumentComposer composer();
    // The payment and the line of the dispense (see DocumentComposer::dispenseContent).
    static std::optional<DocumentRequest::Document> getDocument(const Authorization& authorization,
                                                                const PaymentMethod& method,
                                                                const Product& product,
                                                                const Pump& pump);

    // The phone (type "1") and e-mail (type "2") entries of a customer, in order; none for a
    // customer without extras or no customer.
    static QList<CustomerExtra> getPhones(const std::optional<Customer>& customer);
    static QList<CustomerExtra> getEmails(const std::optional<Customer>& customer);

    // The finish page's short name: the first word of the name and the first word of the last
    // name; the name's first word alone without a last name; "" without a name or customer.
    static QString customerDisplayName(const std::optional<Customer>& customer);
    // The whole name, a blank and the whole last name; the name alone without a last name; ""
    // without a name or customer.
    static QString customerFullName(const std::optional<Customer>& customer);

    // One drop-down entry per document type, in order, showing its nm_identification.
    static QList<DropdownItem<DocumentType>> getDocumentTypes(const QList<DocumentType>& types);

private:
    Repository repository_;
    bool issuing_ = false;
    // The request that went out without an answer, and when.
    std::optional<DocumentRequest> unanswered_;
    QDateTime unansweredAt_;
};
