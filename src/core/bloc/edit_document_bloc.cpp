/*
 * Hands a document's amendment straight to the repository call and returns its task, in which a
 * transport or decoding failure shows up as an empty optional.
 */
#include "bloc/edit_document_bloc.h"

#include "resources/one_shot.h"

EditDocumentBloc::EditDocumentBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<std::optional<EditDocumentResponse>> EditDocumentBloc::edit(QString idTransaction,
                                                                        EditDocumentRequest body) {
    return replyOrNothing(
        repository_.doEditDocumentApiCall(std::move(idTransaction), std::move(body)));
}
