#pragma once

#include "bloc/login_pump_event.h"
#include "bloc/login_pump_state.h"
#include "bloc/login_pump_step_view.h"
#include "bloc/login_pump_transition.h"

#include <QString>
#include <optional>

// The take-over dialog as a state machine, without widgets or server: which step follows a
// button or a server answer, which call comes next, and what the dialog returns. The dialog
// holds a LoginPumpState, feeds every event to next(), and applies the transition:
//
//   step                     | event                       | next
//   -------------------------+-----------------------------+----------------------------------
//   0 tag form               | VALIDAR                     | call login
//                            | CANCELAR                    | close, nothing
//                            | login: none / no status     | stay, generic toast, clear tag
//                            | login: not a success        | stay, toast "msg", clear tag
//                            | login: no working day       | 1
//                            | login: shift differs (*)    | 2
//                            | login: stored company's     |
//                            |   manage_forecourt not "2"  | call validatePump
//                            |   "2", FACTURAR             | 8
//                            |   "2", no pump / pump not   |
//                            |   available to authorize   | close, Selection::invoice
//                            |   "2", otherwise            | 6
//                            | validation: none, or no     |
//                            |   status                    | stay, generic toast
//                            | validation: "CONFIRM"       | 3
//                            | validation: requiredInvoice |
//                            |   "0"                       | 5
//                            | validation: not a success   | close, the answer
//                            | validation: success         | 4
//   1, 2 shift alerts        | CERRAR                      | close, nothing
//   3 take-over confirmation | TOMAR                       | call takeOver
//                            | CANCELAR                    | close, nothing
//                            | take-over: none / no status | stay, generic toast
//                            | take-over: success          | close, the answer
//                            | take-over: otherwise        | stay, toast "msg"
//   4 invoice question       | SI / NO                     | invoice yes / no, coupons = the
//                            |                             | choice (false without coupons);
//                            |                             | close, the validation answer
//   5 invoice-change question| SI                          | call changeRequireInvoice
//                            | NO                          | close, nothing
//                            | change: none                | stay, generic toast
//                            | change: any answer          | close, the answer
//   6 process choice         | Autorizar despacho          | coupons managed: 7; otherwise
//                            |                             | invoice and coupons no, close,
//                            |                             | Selection::authorize
//                            | Facturar despachos          | close, Selection::invoice
//                            | CANCELAR                    | close, nothing
//   7 coupon question        | SI / NO                     | invoice no, coupons yes / no,
//                            |                             | close, Selection::authorize
//   8 billing choice         | Facturar despachos          | close, Billing::fuel
//                            | Facturar productos          | close, Billing::products
//                            | CANCELAR                    | close, nothing
//
// (*) The shift check passes when the tapped pump already has an attendant, or when the working
// day's "id_schedule_enc" equals its "id_schedule_current_enc".
// A successful login also sets both coupon flags to the tag-login company's "manage_coupons".
// Any other event (a button the step does not have, an answer the step does not wait for)
// changes nothing.
class LoginPumpFlow {
public:
    static inline const QString kGenericError =
        QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");

    static LoginPumpTransition next(const LoginPumpState& state, const LoginPumpEvent& event);

    // What the state's step shows: title, message, buttons, entries, coupon box.
    static LoginPumpStepView view(const LoginPumpState& state);

    // Whether the login's working day allows taking the pump (see (*) above). A login without
    // a working day never passes.
    static bool passesShiftCheck(const LoginTagResponse& login, const std::optional<Pump>& pump);
    // The server's message when it sent one, otherwise the generic error.
    static QString refusalText(const std::optional<QString>& msg);
    // The toast of a call that did not succeed: the generic error when nothing or no status
    // came back, otherwise refusalText of the server's message.
    static QString failureText(const BaseResponse* envelope);

private:
    static LoginPumpTransition press(const LoginPumpState& state, LoginPumpButton button);
    static LoginPumpTransition afterLogin(const LoginPumpState& state,
                                          const std::optional<LoginTagResponse>& login,
                                          const std::optional<Company>& storedCompany);
    static LoginPumpTransition choose(LoginPumpTransition transition);
    static LoginPumpTransition afterValidation(const LoginPumpState& state,
                                               const std::optional<PumpContinueResponse>& answer);
    static LoginPumpTransition afterTakeOver(const LoginPumpState& state,
                                             const std::optional<PumpContinueResponse>& answer);
    static LoginPumpTransition afterInvoiceChange(const LoginPumpState& state,
                                                  const std::optional<BaseResponse>& answer);
    static LoginPumpTransition closeWith(const LoginPumpState& state, LoginPumpResult result);
    static LoginPumpTransition goTo(const LoginPumpState& state, LoginPumpStep step);
    static QString message(const LoginPumpState& state);
};
