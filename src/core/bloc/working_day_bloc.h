#pragma once

#include "bloc/base_bloc.h"
#include "model/denomination.h"
#include "model/request/working_day_request.h"
#include "model/response/base_response.h"
#include "model/response/login_tag_response.h"
#include "resources/call_result.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The cash count of the working-day page and the calls that open, close and print the working
// day. The denominations are published on a stream; the page edits their quantities here.
class WorkingDayBloc : public BaseBloc {
    Q_OBJECT
public:
    // A count field takes at most this many digits: a billion pieces of one denomination is
    // already absurd, and every total stays exact in a double.
    static constexpr int kMaxQuantityDigits = 9;

    explicit WorkingDayBloc(Repository repository, QObject* parent = nullptr);
    ~WorkingDayBloc() override;

    Stream<QList<Denomination>>& denominations() { return denominations_; }
    const QList<Denomination>& currentDenominations() const { return current_; }

    // Loads the denominations: a success becomes the current list and is published; any other
    // status publishes an error with the empty text, a failed call the failure.
    QCoro::Task<void> fetchDenominations();
    // Shows the loading state again, then fetches.
    void retry();
    // Sets the pieces counted of the denomination at index (nothing for an unknown index).
    void setQuantity(qsizetype index, qint64 quantity);
    // The current denominations with a quantity above 0, in order.
    QList<Denomination> getSelectedDenominations() const;

    // The envelope of each call, or nothing when it failed in transport or decoding. The open
    // and close calls are uncertain when the request went out without an answer; after that
    // neither sends anything (each yields nothing) before checkShift() has read the
    // attendant's next tag login.
    QCoro::Task<CallResult<BaseResponse>> openWorkingDay(WorkingDayRequest request);
    QCoro::Task<CallResult<BaseResponse>> closeWorkingDay(WorkingDayRequest request);
    QCoro::Task<std::optional<BaseResponse>> print(QString idWorkingDay);
    bool isCheckPending() const { return unanswered_.has_value(); }
    // What the attendant's tag login after an unanswered open or close says about it (see
    // shiftOutcome). Done and not done end the pending check; unknown (no login) leaves it.
    CheckOutcome checkShift(const std::optional<LoginTagResponse>& login);
    // An open is done once the login has an open working day; a close once the login no
    // longer has the day that was being closed. Unknown without a login, or for a login of
    // another attendant than the one who sent the call.
    struct ShiftCall {
        bool opening = false;
        std::optional<QString> idUser;
        std::optional<QString> idWorkingDay; // the day being closed
    };
    static CheckOutcome shiftOutcome(const ShiftCall& sent,
                                     const std::optional<LoginTagResponse>& login);
    // The open or close whose answer was lost, while no check has told what became of it.
    const std::optional<ShiftCall>& pendingCall() const { return unanswered_; }

    void dispose();

    // Σ quantity × face value over the list, plus the card amount when there is one.
    static double totalOf(const QList<Denomination>& denominations,
                          std::optional<double> cardAmount = std::nullopt);
    // The quantity a count field's text stands for: 0 for the empty text, the number for up to
    // kMaxQuantityDigits digits, nothing for anything else.
    static std::optional<qint64> quantityOf(const QString& text);

private:
    QCoro::Task<CallResult<BaseResponse>> sendShiftCall(bool opening, WorkingDayRequest request);

    Repository repository_;
    bool sending_ = false;
    // The open or close that went out without an answer, with the attendant's login of then.
    std::optional<ShiftCall> unanswered_;
    Stream<QList<Denomination>> denominations_;
    QList<Denomination> current_;
};
