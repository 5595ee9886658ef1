#pragma once

#include "bloc/login_pump_state.h"
#include "bloc/login_pump_step.h"
#include "model/billing.h"
#include "model/response/base_response.h"
#include "model/response/pump_continue_response.h"
#include "model/selection.h"

#include <QString>
#include <optional>
#include <variant>

// What the take-over dialog returns to the pump monitor when it closes: nothing (monostate), a
// PumpContinueResponse (taken over or validated, or a refused validation to show there), the
// BaseResponse of the invoice-requirement change, a Selection or a Billing.
using LoginPumpResult =
    std::variant<std::monostate, PumpContinueResponse, BaseResponse, Selection, Billing>;

// What the dialog does after one event, in this order: write the two attendant-cache flags
// that are set, show the error toast if any (emptying and refocusing the tag field when asked),
// then either start the call asked for (keeping the progress state), close with the result, or
// show the state's step (hiding the progress state).
struct LoginPumpTransition {
    // Staying in the state, with nothing else to do.
    explicit LoginPumpTransition(LoginPumpState next) : state(std::move(next)) {}

    LoginPumpState state;
    LoginPumpCall call = LoginPumpCall::none;
    std::optional<QString> errorToast;
    // A failed login: the field is emptied and takes the focus again for a new scan.
    bool clearTag = false;
    std::optional<LoginPumpResult> close;
    // LocalManager's isNeedInvoice and isNeedCoupons, when the transition answers them.
    std::optional<bool> needInvoice;
    std::optional<bool> needCoupons;
};
