#pragma once

#include "bloc/login_pump_step.h"
#include "model/pump.h"
#include "model/response/login_tag_response.h"
#include "model/response/pump_continue_response.h"

#include <optional>

// Everything the take-over dialog remembers between two transitions. A plain value: the
// dialog holds one and replaces it with each transition's state.
struct LoginPumpState {
    // Opened by "FACTURAR" (no pump) rather than by a pump tap.
    bool billing = false;
    std::optional<Pump> pump;
    LoginPumpStep step = LoginPumpStep::tagForm;
    // Whether the tag-login company manages coupons ("manage_coupons" is "1"), and the
    // attendant's coupon choice, which starts the same and is edited by the dialog's check box
    // on the invoice question.
    bool managesCoupons = false;
    bool couponChoice = false;
    // The successful tag login (the shift-mismatch alert shows its shifts).
    std::optional<LoginTagResponse> login;
    // The pump validation's answer: its message is the take-over confirmation's, and the
    // invoice question returns it when answered.
    std::optional<PumpContinueResponse> validation;

    // The state a dialog opens in.
    static LoginPumpState start(bool billing, std::optional<Pump> pump) {
        LoginPumpState state;
        state.billing = billing;
        state.pump = std::move(pump);
        return state;
    }
};
