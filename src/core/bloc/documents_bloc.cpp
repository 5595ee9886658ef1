/*
 * Serves the list of issued documents page by page, prints one, and carries an amendment into a
 * list already loaded. fetchPage picks between the search and the working day; its reply then goes
 * to pageOf, which extracts the documents and the key for the next fetch. The bloc keeps no list
 * or position itself, so the caller holds both.
 */
#include "bloc/documents_bloc.h"

#include "resources/one_shot.h"

namespace {

// A page this full may be followed by another: the server pages by 20, but a page of ten or
// more is taken as a sign that more may follow.
constexpr qsizetype kMinFullPage = 10;

} // namespace

DocumentsBloc::DocumentsBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<std::optional<DocumentsResponse>> DocumentsBloc::fetchDocuments(QString idWorkingDay,
                                                                            int pageKey) {
    return replyOrNothing(repository_.doDocumentsApiCall(std::move(idWorkingDay), pageKey));
}

QCoro::Task<std::optional<DocumentsResponse>> DocumentsBloc::fetchDocumentsByFilter(QString text,
                                                                                    int pageKey) {
    return replyOrNothing(repository_.doDocumentsByFilterApiCall(std::move(text), pageKey));
}

QCoro::Task<std::optional<DocumentsResponse>>
DocumentsBloc::fetchPage(QString searchText, QString idWorkingDay, int pageKey) {
    // A search text made only of blanks counts as no search, and the working day's documents are
    // fetched instead.
    const QString search = searchText.trimmed();
    if (!search.isEmpty())
        return fetchDocumentsByFilter(search, pageKey);
    return fetchDocuments(std::move(idWorkingDay), pageKey);
}

QCoro::Task<std::optional<BaseResponse>> DocumentsBloc::print(QString cdTransaction) {
    return replyOrNothing(repository_.doPrintApiCall(std::move(cdTransaction)));
}

std::optional<DocumentsBloc::Page>
DocumentsBloc::pageOf(const std::optional<DocumentsResponse>& reply, int pageKey) {
    // No result means the fetch failed or was refused; a successful reply without documents gives
    // an empty page instead, so the two can be told apart.
    if (!reply || !reply->base.isSuccess())
        return std::nullopt;
    Page page;
    page.documents = reply->documents.value_or(QList<Document>{});
    // With pageKey 2, ten documents give the next key 3, while nine leave it unset and end the
    // paging.
    if (page.documents.size() >= kMinFullPage)
        page.nextKey = pageKey + 1;
    return page;
}

bool DocumentsBloc::applyAmendment(QList<Document>& documents, const EditDocumentResponse& reply) {
    // Without this check an absent id could match a document that has none either and amend the
    // wrong one.
    if (!reply.cdTransaction)
        return false;
    for (Document& document : documents) {
        if (document.cdTransaction != reply.cdTransaction)
            continue;
        // A value absent from the reply keeps what the list shows. The document is changed in
        // place, and the search stops at the first match.
        if (reply.plate)
            document.plate = reply.plate;
        if (reply.km)
            document.km = reply.km;
        if (reply.observation)
            document.observations = reply.observation;
        return true;
    }
    return false;
}
