#pragma once

#include "bloc/base_bloc.h"
#include "bloc/login_pump_event.h"
#include "bloc/login_pump_state.h"
#include "bloc/login_pump_step.h"
#include "bloc/login_pump_transition.h"
#include "model/pump.h"
#include "model/request/products_request.h"
#include "model/response/base_response.h"
#include "model/response/login_tag_response.h"
#include "model/response/pump_continue_response.h"
#include "resources/repository.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The server side of the pump take-over dialog: the attendant's tag login with the pump's
// fuels, the pump validation, the take-over of a dispense with the data its billing needs, and
// the invoice-requirement change. Every operation yields its answer, or nothing when a call
// failed in transport or decoding; none throws.
//
// The attendant cache (LocalManager) is filled only with a whole take-over: each operation
// collects what it loads and writes it in one go once everything has arrived, so a failure
// leaves the cache as it was. Each operation runs to its end even when the dialog and its bloc
// are gone meanwhile (it works on its own copy of the repository), so nothing is left half
// written; the dialog drops an answer that arrives after it closed.
class LoginPumpBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit LoginPumpBloc(Repository repository, QObject* parent = nullptr);

    // The tag login. A refusal is returned as is and stores nothing. A success without a pump
    // (the dialog opened by "FACTURAR") is stored like LoginTagBloc's: the reply as the cache's
    // loginTagResponse, its token, a changed pump-feed address. With a pump, the pump's fuels
    // are loaded first (the call carries the new token) and the login is stored only with them
    // (as the cache's products); when the load is refused the previous token is put back,
    // nothing is stored, and the reply comes back carrying the products call's envelope, so the
    // dialog treats the login as failed. Nothing when a call failed, when a success lacks its
    // token, company or feed address, or when the pump number, the stored ids or the first
    // station's price list are not integers.
    QCoro::Task<std::optional<LoginTagResponse>> validateUser(QString tag,
                                                              std::optional<Pump> pump);
    // A pump without attendant: the server's validation, returned unchanged. A pump with one:
    // the continue call without force; a success goes through getSellInfo, anything else is
    // returned unchanged.
    QCoro::Task<std::optional<PumpContinueResponse>> validatePump(Pump pump);
    // Takes the dispense over (continue with force); a success goes through getSellInfo.
    QCoro::Task<std::optional<PumpContinueResponse>> getSell(Pump pump);
    // Loads what the billing of a continued dispense needs, one call after the other: the
    // document types of the tag-login company's country, the payment methods of the
    // authorization's transaction type and, when the authorization names a customer, that
    // customer. Every load runs even after one was refused; the response comes back with the
    // envelope of the last refused load, or unchanged. Only when none was refused does the cache
    // take the response, both catalogues and the customer (none when the authorization names
    // none or the server found none). Nothing when a call failed, or when the country or the
    // customer's identification type is not an integer.
    QCoro::Task<std::optional<PumpContinueResponse>> getSellInfo(PumpContinueResponse response);
    // The invoice-requirement change of the pump.
    QCoro::Task<std::optional<BaseResponse>> changeRequireInvoice(Pump pump);

    // Runs the call a LoginPumpFlow transition asks for and returns its answer as the flow's
    // next event. The tag is used by the login only and is sent as given (trim it first); the
    // login's event carries the stored company read when the answer arrived. LoginPumpCall::none
    // gives an event that changes nothing.
    QCoro::Task<LoginPumpEvent> perform(LoginPumpCall call, LoginPumpState state, QString tag);
    // Writes the cache flags a transition answers (isNeedInvoice, isNeedCoupons).
    static void applyAnswers(const LoginPumpTransition& transition);

    // The fuels request for a pump, priced with the login's first station: nothing when the
    // pump number or that station's price list is not an integer. The stored ids are left to
    // the call.
    static std::optional<ProductsRequest> productsRequest(const LoginTagResponse& login,
                                                          const Pump& pump);

private:
    static QCoro::Task<std::optional<LoginTagResponse>> signIn(Repository repository, QString tag,
                                                               std::optional<Pump> pump);
    static QCoro::Task<std::optional<PumpContinueResponse>> validate(Repository repository,
                                                                     Pump pump);
    static QCoro::Task<std::optional<PumpContinueResponse>> takeOver(Repository repository,
                                                                     Pump pump);
    static QCoro::Task<std::optional<PumpContinueResponse>> sellInfo(Repository repository,
                                                                     PumpContinueResponse response);
    static QCoro::Task<LoginPumpEvent> run(Repository repository, LoginPumpCall call,
                                           LoginPumpState state, QString tag);

    Repository repository_;
};
