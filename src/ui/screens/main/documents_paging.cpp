/*
 * Stores the list's progress in a few flags and derives the status from them on each call, so the
 * two cannot disagree. A request goes out through takeRequest() and its result comes back through
 * complete(); a failure holds further requests until retry() or restart(). A failed page leaves
 * nextKey_ alone, so the retry asks for the same key.
 */
#include "screens/main/documents_paging.h"

DocumentsPaging::Status DocumentsPaging::status() const {
    if (!loadedAny_)
        return failed_ ? Status::firstPageError : Status::loadingFirstPage;
    if (failed_)
        return Status::subsequentPageError;
    if (!nextKey_)
        return documents_.isEmpty() ? Status::noItemsFound : Status::completed;
    return Status::ongoing;
}

template <class Change>
void DocumentsPaging::change(Change&& apply) {
    const Status before = status();
    apply();
    if (status() != before)
        headerVisible_ = false;
}

void DocumentsPaging::restart() {
    change([this] {
        documents_.clear();
        loadedAny_ = false;
        nextKey_ = 0;
        failed_ = false;
        fetching_ = false;
        ++generation_;
    });
}

std::optional<DocumentsPaging::Request> DocumentsPaging::takeRequest() {
    if (fetching_ || failed_ || !nextKey_)
        return std::nullopt;
    fetching_ = true;
    return Request{*nextKey_, generation_};
}

void DocumentsPaging::retry() {
    if (fetching_)
        return;
    change([this] { failed_ = false; });
}

bool DocumentsPaging::complete(const Request& request,
                               const std::optional<DocumentsBloc::Page>& page) {
    if (request.generation != generation_ || !fetching_)
        return false;
    change([&] {
        fetching_ = false;
        if (!page) {
            failed_ = true;
            return;
        }
        documents_.append(page->documents);
        loadedAny_ = true;
        nextKey_ = page->nextKey;
    });
    // Has to follow change(): the first page moves the status from loadingFirstPage to ongoing,
    // which hides the header that its rows then need.
    if (page)
        headerVisible_ = !documents_.isEmpty();
    return true;
}

bool DocumentsPaging::applyAmendment(const EditDocumentResponse& reply) {
    return DocumentsBloc::applyAmendment(documents_, reply);
}
