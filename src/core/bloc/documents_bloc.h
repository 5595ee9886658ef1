#pragma once

#include "bloc/base_bloc.h"
#include "model/document.h"
#include "model/response/base_response.h"
#include "model/response/documents_response.h"
#include "model/response/edit_document_response.h"
#include "resources/repository.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The documents page's business logic: the pages of the working day's documents or of a
// search, reprints, and the rules that turn replies into list pages.
class DocumentsBloc : public BaseBloc {
    Q_OBJECT
public:
    // One loaded page: its documents, and the key of the page after it (nothing on the last).
    struct Page {
        QList<Document> documents;
        std::optional<int> nextKey;

        bool operator==(const Page&) const = default;
    };

    explicit DocumentsBloc(Repository repository, QObject* parent = nullptr);

    // Each yields the reply, or nothing when the call failed in transport or decoding.
    QCoro::Task<std::optional<DocumentsResponse>> fetchDocuments(QString idWorkingDay, int pageKey);
    QCoro::Task<std::optional<DocumentsResponse>> fetchDocumentsByFilter(QString text, int pageKey);
    // The page of the search when the trimmed search text is not empty, else of the working day.
    QCoro::Task<std::optional<DocumentsResponse>> fetchPage(QString searchText,
                                                            QString idWorkingDay, int pageKey);
    // Reprints by the document number (cd_transaction), not the transaction id.
    QCoro::Task<std::optional<BaseResponse>> print(QString cdTransaction);

    // The list page of a reply: a success with more than 9 documents is a page followed by
    // pageKey + 1; a success with fewer is the last page. Nothing (the list's error state) for
    // no reply or a status other than success.
    static std::optional<Page> pageOf(const std::optional<DocumentsResponse>& reply, int pageKey);
    // Lays a successful amendment over the loaded copy: the first document whose number equals
    // the reply's cdTransaction takes the reply's plate, km and observation, each only when the
    // reply carries it. Whether a document changed (false without cdTransaction or a match).
    static bool applyAmendment(QList<Document>& documents, const EditDocumentResponse& reply);

private:
    Repository repository_;
};
