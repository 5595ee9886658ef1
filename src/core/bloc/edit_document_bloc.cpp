/*
 * Sends an amendment and, when it ends without a known answer, holds further ones back until a
 * lookup settles what became of it. On an uncertain end edit() keeps what it sent in unanswered_;
 * checkEdit() then searches for the document and has editOutcome() compare it with that copy. Both
 * set editing_ while their request runs, so they exclude each other.
 */
#include "bloc/edit_document_bloc.h"

#include "resources/one_shot.h"

#include <QPointer>

EditDocumentBloc::EditDocumentBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<CallResult<EditDocumentResponse>>
EditDocumentBloc::edit(QString idTransaction, EditDocumentRequest body, QString number) {
    if (editing_ || unanswered_)
        co_return CallResult<EditDocumentResponse>();
    editing_ = true;
    // The bloc can be destroyed while the call is suspended. The caller still gets the reply then,
    // but no member may be touched.
    const QPointer<EditDocumentBloc> self(this);
    CallResult<EditDocumentResponse> reply =
        co_await replyOrUncertain(repository_.doEditDocumentApiCall(idTransaction, body));
    if (!self)
        co_return reply;
    editing_ = false;
    if (reply.isUncertain())
        unanswered_ = Unanswered{std::move(idTransaction), std::move(number), std::move(body)};
    co_return reply;
}

QCoro::Task<EditDocumentBloc::EditCheck> EditDocumentBloc::checkEdit(QString doneMessage) {
    if (editing_ || !unanswered_)
        co_return EditCheck{};
    const Unanswered sent = *unanswered_;
    const QString number = sent.number.trimmed();
    if (number.isEmpty())
        co_return EditCheck{};
    editing_ = true;
    const QPointer<EditDocumentBloc> self(this);
    const std::optional<DocumentsResponse> page =
        co_await replyOrNothing(repository_.doDocumentsByFilterApiCall(number, 0));
    if (!self)
        co_return EditCheck{};
    editing_ = false;
    if (!page || !page->base.isSuccess())
        co_return EditCheck{};
    EditCheck check{
        editOutcome(page->documents.value_or(QList<Document>{}), sent.idTransaction, sent.body),
        std::nullopt};
    // Unknown, as when the first result page does not list the document, keeps edit() blocked so
    // that another check can follow.
    if (check.outcome != CheckOutcome::unknown)
        unanswered_.reset();
    if (check.outcome == CheckOutcome::done) {
        EditDocumentResponse reply;
        reply.base.status = QStringLiteral("SUCCESS");
        reply.base.msg = doneMessage;
        reply.cdTransaction = sent.number;
        reply.plate = sent.body.plate;
        reply.km = sent.body.km;
        reply.observation = sent.body.observation;
        check.reply = reply;
    }
    co_return check;
}

CheckOutcome EditDocumentBloc::editOutcome(const QList<Document>& found,
                                           const QString& idTransaction,
                                           const EditDocumentRequest& sent) {
    for (const Document& candidate : found) {
        if (idTransaction.isEmpty() || candidate.idTransaction != idTransaction)
            continue;
        // A missing field counts as empty: a sent observation of "" matches a document without
        // observations, while a sent km of "120" against a listed "125" gives notDone.
        const bool same = candidate.plate.value_or(QString()) == sent.plate &&
                          candidate.km.value_or(QString()) == sent.km &&
                          candidate.observations.value_or(QString()) == sent.observation;
        return same ? CheckOutcome::done : CheckOutcome::notDone;
    }
    return CheckOutcome::unknown;
}
