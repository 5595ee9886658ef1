/*
 * Forwards a document key to the repository's print call and passes the pending reply through
 * replyOrNothing(), keeping nothing between calls.
 */
#include "bloc/print_bloc.h"

#include "resources/one_shot.h"

PrintBloc::PrintBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<std::optional<BaseResponse>> PrintBloc::print(QString documentKey) {
    return replyOrNothing(repository_.doPrintApiCall(std::move(documentKey)));
}
