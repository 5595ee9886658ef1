#pragma once

#include "bloc/authorization_draft.h"
#include "bloc/base_bloc.h"
#include "model/pump.h"
#include "model/request/authorize_pump_request.h"
#include "model/response/base_response.h"
#include "resources/call_result.h"
#include "resources/repository.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <qcoro/qcorotask.h>

// The dispense calculator's server side: the authorization of a dispense, and what it needs
// from the tag login held by the attendant cache. The page's arithmetic lives in DispenseLimit,
// its payment buttons in PaymentOptions, its checks and request in AuthorizationDraft.
class CalculatorBloc : public BaseBloc {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 30;

    explicit CalculatorBloc(Repository repository, QObject* parent = nullptr);

    // Sends the authorization once: the envelope, or nothing when the call failed in transport
    // or decoding (uncertain when the request went out without an answer). While one is in
    // flight or being checked (isAuthorizing) another call sends nothing and yields nothing, so
    // a double tap can never authorize twice; check isAuthorizing() first. After an uncertain
    // end nothing may be sent before checkAuthorization() has found the pump's state.
    QCoro::Task<CallResult<BaseResponse>> authorizePump(AuthorizePumpRequest request);
    bool isAuthorizing() const { return authorizing_; }
    // An authorization went out without an answer and no check has told yet whether the
    // station holds it.
    bool isCheckPending() const { return checkPending_; }
    // Loads the pump monitor and reads from the pump whether the unanswered authorization was
    // granted (see authorizationOutcome). Done and not done end the pending check; unknown
    // leaves it pending.
    QCoro::Task<CheckOutcome> checkAuthorization();
    // What the pump's state says about an authorization sent for it by the attendant: granted
    // when the pump is no longer free and holds the attendant's authorization (of the product
    // sent, when the pump names one); not granted while the pump is still free; unknown
    // otherwise (no such pump, or held by another attendant).
    static CheckOutcome authorizationOutcome(const std::optional<Pump>& pump,
                                             const AuthorizePumpRequest& sent,
                                             const std::optional<QString>& idUser);

    // The first station's price list of the tag login as an integer; 0 when the login lists no
    // station; nothing when that id is not an integer.
    std::optional<qint64> getIdPriceList() const;
    // The draft's request for the tag login's working day and price list, with a fresh
    // authorization hash; nothing when it cannot be built (see AuthorizationDraft::toRequest).
    // The hash marks one dispense authorization: when the request is the one that last went out
    // without an answer, unchanged, it keeps that request's hash, so a station that got it
    // once recognises the repeat.
    std::optional<AuthorizePumpRequest> buildRequest(const AuthorizationDraft& draft) const;

    // The countdown's text: "00:" and the seconds, two digits below 10 ("00:30", "00:07").
    static QString countdownText(int seconds);

private:
    Repository repository_;
    bool authorizing_ = false;
    bool checkPending_ = false;
    // The last authorization that went out without an answer, as the calculator built it.
    std::optional<AuthorizePumpRequest> unanswered_;
};
