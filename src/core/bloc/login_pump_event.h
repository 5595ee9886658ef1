#pragma once

#include "bloc/login_pump_step.h"
#include "model/company.h"
#include "model/response/base_response.h"
#include "model/response/login_tag_response.h"
#include "model/response/pump_continue_response.h"

#include <optional>

// One thing that happened to the take-over dialog: a button pressed, or the answer of the call
// a transition asked for (nothing when that call failed in transport or decoding).
struct LoginPumpEvent {
    enum class Kind {
        nothing, // changes nothing
        pressed,
        loginAnswered,
        validationAnswered,
        takeOverAnswered,
        invoiceChanged,
    };

    Kind kind = Kind::nothing;
    LoginPumpButton button = LoginPumpButton::negative;
    std::optional<LoginTagResponse> login;
    // The company stored at sign-in, read when the login answered: it decides between the
    // server's pump validation and the choice screens.
    std::optional<Company> storedCompany;
    std::optional<PumpContinueResponse> pumpAnswer;
    std::optional<BaseResponse> invoiceAnswer;

    static LoginPumpEvent nothing() { return LoginPumpEvent(); }
    static LoginPumpEvent pressed(LoginPumpButton button) {
        LoginPumpEvent event;
        event.kind = Kind::pressed;
        event.button = button;
        return event;
    }
    static LoginPumpEvent loginAnswered(std::optional<LoginTagResponse> login,
                                        std::optional<Company> storedCompany) {
        LoginPumpEvent event;
        event.kind = Kind::loginAnswered;
        event.login = std::move(login);
        event.storedCompany = std::move(storedCompany);
        return event;
    }
    static LoginPumpEvent validationAnswered(std::optional<PumpContinueResponse> answer) {
        LoginPumpEvent event;
        event.kind = Kind::validationAnswered;
        event.pumpAnswer = std::move(answer);
        return event;
    }
    static LoginPumpEvent takeOverAnswered(std::optional<PumpContinueResponse> answer) {
        LoginPumpEvent event;
        event.kind = Kind::takeOverAnswered;
        event.pumpAnswer = std::move(answer);
        return event;
    }
    static LoginPumpEvent invoiceChanged(std::optional<BaseResponse> answer) {
        LoginPumpEvent event;
        event.kind = Kind::invoiceChanged;
        event.invoiceAnswer = std::move(answer);
        return event;
    }
};
