#pragma once

#include "bloc/authorization_draft.h"
#include "bloc/base_bloc.h"
#include "model/request/authorize_pump_request.h"
#include "model/response/base_response.h"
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
    // or decoding. While one is in flight (isAuthorizing) another call sends nothing and yields
    // nothing, so a double tap can never authorize twice; check isAuthorizing() first.
    QCoro::Task<std::optional<BaseResponse>> authorizePump(AuthorizePumpRequest request);
    bool isAuthorizing() const { return authorizing_; }

    // The first station's price list of the tag login as an integer; 0 when the login lists no
    // station; nothing when that id is not an integer.
    std::optional<qint64> getIdPriceList() const;
    // The draft's request for the tag login's working day and price list, with a fresh
    // authorization hash; nothing when it cannot be built (see AuthorizationDraft::toRequest).
    std::optional<AuthorizePumpRequest> buildRequest(const AuthorizationDraft& draft) const;

    // The countdown's text: "00:" and the seconds, two digits below 10 ("00:30", "00:07").
    static QString countdownText(int seconds);

private:
    Repository repository_;
    bool authorizing_ = false;
};
