#pragma once

#include "bloc/documents_bloc.h"
#include "model/document.h"
#include "model/response/edit_document_response.h"

#include <QList>
#include <optional>

// The paging state of the documents list: the documents loaded so far, the key of the page to
// ask for next, the last failure, and whether the header row shows.
//
// Every request carries the generation of the list it was made for. A search restarts the list
// in a new generation, so a page that was on its way for the previous search is dropped when it
// finally comes instead of being mixed into the new list. At most one page is on its way per
// generation.
//
// The header row hides on every change of the status and shows again once a page with
// documents came in: it never stands above a spinner, an error or an empty list.
class DocumentsPaging {
public:
    enum class Status {
        loadingFirstPage,    // nothing loaded yet
        ongoing,             // some pages loaded, more may follow
        completed,           // the last page came in
        noItemsFound,        // the last page came in and nothing was found
        firstPageError,      // the first page failed
        subsequentPageError, // a later page failed; the pages before it stay
    };

    // A page asked for: its key and the generation of the list it belongs to.
    struct Request {
        int key = 0;
        int generation = 0;

        bool operator==(const Request&) const = default;
    };

    Status status() const;
    const QList<Document>& documents() const { return documents_; }
    // The key of the page asked for next (also the one that failed); nothing once completed.
    std::optional<int> nextKey() const { return nextKey_; }
    bool isHeaderVisible() const { return headerVisible_; }
    // A page of this generation is on its way.
    bool isFetching() const { return fetching_; }
    int generation() const { return generation_; }

    // Drops every loaded page and starts again at key 0, in a new generation.
    void restart();
    // The request due now, marked as on its way; nothing while a page is on its way, after a
    // failure (until retry()) or once completed.
    std::optional<Request> takeRequest();
    // Clears the failure, so the failed page is asked for again.
    void retry();
    // The result of a request: a page, or nothing for a failure. False, changing nothing, when
    // the request belongs to an earlier generation.
    bool complete(const Request& request, const std::optional<DocumentsBloc::Page>& page);
    // Lays a successful amendment over the loaded copy; whether a document changed.
    bool applyAmendment(const EditDocumentResponse& reply);

private:
    // Runs a change of the state; the header hides when the status changed by it.
    template <class Change>
    void change(Change&& apply);

    QList<Document> documents_;
    bool loadedAny_ = false;
    std::optional<int> nextKey_ = 0;
    bool failed_ = false;
    bool fetching_ = false;
    bool headerVisible_ = false;
    int generation_ = 0;
};
