#pragma once

#include "bloc/base_bloc.h"
#include "model/document.h"
#include "model/request/edit_document_request.h"
#include "model/response/edit_document_response.h"
#include "resources/call_result.h"
#include "resources/repository.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Amends the plate, kilometres and observations of an issued document.
class EditDocumentBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit EditDocumentBloc(Repository repository, QObject* parent = nullptr);

    // The reply (read over the sent body), or nothing when the call failed in transport or
    // decoding (uncertain when the request went out without an answer). After an uncertain
    // end nothing is sent (edit() yields nothing) before checkEdit() has read the document,
    // which it finds by its number (cdTransaction).
    QCoro::Task<CallResult<EditDocumentResponse>>
    edit(QString idTransaction, EditDocumentRequest body, QString number = QString());
    bool isCheckPending() const { return unanswered_.has_value(); }
    // Looks the document up by its number among the station's documents and compares it with
    // what was sent (see editOutcome). Done yields the amendment as the call would have
    // answered it, with the given message, and ends the pending check; not done ends it too;
    // unknown leaves it pending.
    struct EditCheck {
        CheckOutcome outcome = CheckOutcome::unknown;
        std::optional<EditDocumentResponse> reply;
    };
    QCoro::Task<EditCheck> checkEdit(QString doneMessage);
    // Done when the document (found by its transaction id) holds the plate, kilometres and
    // observations sent; not done when it holds others; unknown when it is not listed.
    static CheckOutcome editOutcome(const QList<Document>& found, const QString& idTransaction,
                                    const EditDocumentRequest& sent);

private:
    struct Unanswered {
        QString idTransaction;
        QString number;
        EditDocumentRequest body;
    };

    Repository repository_;
    bool editing_ = false;
    std::optional<Unanswered> unanswered_;
};
