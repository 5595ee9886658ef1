#include "bloc/credit_line_bloc.h"

#include <QDebug>
#include <QPointer>
#include <exception>

CreditLineBloc::CreditLineBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

CreditLineBloc::~CreditLineBloc() {
    dispose();
}

QCoro::Task<void> CreditLineBloc::fetchCreditLines(QString plate, QString kind) {
    const QPointer<CreditLineBloc> self(this);
    // Only the latest search speaks: a slow answer for a plate typed before must not show its
    // lines under the plate typed since.
    const quint64 search = ++searches_;
    const auto superseded = [&self, search] { return !self || self->searches_ != search; };
    try {
        // A named task: this compiler destroys a conditional's temporary task twice when it is
        // awaited in place.
        QCoro::Task<CreditLineResponse> call = kind == kCredit
                                                   ? repository_.doCreditLineApiCall(plate)
                                                   : repository_.doPrepaidLineApiCall(plate);
        const CreditLineResponse reply = co_await std::move(call);
        if (superseded() || lines_.isClosed())
            co_return;
        if (!reply.base.isSuccess()) {
            lines_.addError(QString());
            co_return;
        }
        lines_.add(reply.itemCreditPrepaidLine.value_or(QList<CreditLine>{}));
    } catch (const std::exception& error) {
        if (superseded() || lines_.isClosed())
            co_return;
        qWarning().noquote() << "Line search failed:" << error.what();
        lines_.addError(QString::fromUtf8(error.what()));
    }
}

void CreditLineBloc::refresh(QString plate, QString kind) {
    if (!lines_.isClosed())
        lines_.add(std::nullopt);
    fetchCreditLines(std::move(plate), std::move(kind));
}

void CreditLineBloc::dispose() {
    lines_.close();
}
