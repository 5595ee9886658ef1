/*
 * Holds the cash count and makes the calls of the working day. Fetched denominations go into
 * current_ and onto the stream; setQuantity then edits current_ in place, and
 * getSelectedDenominations reads the counted ones back. The open, close and print calls leave both
 * the list and the stream alone and hand their result to the caller.
 */
#include "bloc/working_day_bloc.h"

#include "resources/one_shot.h"

#include <QDebug>
#include <QPointer>
#include <exception>

WorkingDayBloc::WorkingDayBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

WorkingDayBloc::~WorkingDayBloc() {
    dispose();
}

QCoro::Task<void> WorkingDayBloc::fetchDenominations() {
    const QPointer<WorkingDayBloc> self(this);
    try {
        const DenominationsResponse reply = co_await repository_.doDenominationsApiCall();
        if (!self || denominations_.isClosed())
            co_return;
        if (!reply.base.isSuccess()) {
            denominations_.addError(QString());
            co_return;
        }
        // A successful fetch replaces the list as a whole, so quantities set before it are lost.
        current_ = reply.denominations.value_or(QList<Denomination>{});
        denominations_.add(current_);
    } catch (const std::exception& error) {
        if (!self || denominations_.isClosed())
            co_return;
        qWarning().noquote() << "Denominations failed:" << error.what();
        denominations_.addError(QString::fromUtf8(error.what()));
    }
}

void WorkingDayBloc::retry() {
    if (!denominations_.isClosed())
        denominations_.add(std::nullopt);
    fetchDenominations();
}

void WorkingDayBloc::setQuantity(qsizetype index, qint64 quantity) {
    // Nothing is published here; the new quantity is seen through currentDenominations() and
    // getSelectedDenominations().
    if (index >= 0 && index < current_.size())
        current_[index].quantity = quantity;
}

QList<Denomination> WorkingDayBloc::getSelectedDenominations() const {
    QList<Denomination> selected;
    for (const Denomination& denomination : current_) {
        if (denomination.quantity > 0)
            selected.append(denomination);
    }
    return selected;
}

QCoro::Task<std::optional<BaseResponse>> WorkingDayBloc::openWorkingDay(WorkingDayRequest request) {
    // A plain function, not a coroutine: it returns the task it gets from replyOrNothing, and the
    // caller awaits that.
    return replyOrNothing(repository_.doOpenWorkingDayApiCall(std::move(request)));
}

QCoro::Task<std::optional<BaseResponse>>
WorkingDayBloc::closeWorkingDay(WorkingDayRequest request) {
    return replyOrNothing(repository_.doCloseWorkingDayApiCall(std::move(request)));
}

QCoro::Task<std::optional<BaseResponse>> WorkingDayBloc::print(QString idWorkingDay) {
    return replyOrNothing(repository_.doPrintCloseApiCall(std::move(idWorkingDay)));
}

void WorkingDayBloc::dispose() {
    denominations_.close();
}

double WorkingDayBloc::totalOf(const QList<Denomination>& denominations,
                               std::optional<double> cardAmount) {
    // With 3 pieces of face value 20, 4 of 0.25 and a card amount of 10, the total is 60 + 1 + 10
    // = 71.
    double total = 0.0;
    for (const Denomination& denomination : denominations)
        total += double(denomination.quantity) * denomination.faceValue();
    if (cardAmount)
        total += *cardAmount;
    return total;
}

std::optional<qint64> WorkingDayBloc::quantityOf(const QString& text) {
    if (text.isEmpty())
        return 0;
    // Checked before the conversion, so toLongLong sees at most 9 digits; the largest result,
    // 999999999, cannot overflow.
    if (text.size() > kMaxQuantityDigits)
        return std::nullopt;
    // Only the ASCII digits pass, where QChar::isDigit would also take those of other scripts.
    // "-5" and "1.5" therefore give nothing, while "007" gives 7.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}
