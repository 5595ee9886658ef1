/*
 * Decides what the take-over dialog does next, without making any server call itself. next takes a
 * state and an event and returns a transition, which holds the following state and possibly a call
 * to run, a toast, flags for the cache or a closing result. The caller runs the call and feeds its
 * answer back as the next event, so a press on the tag form can lead through login and validation
 * to a question. view and message build the texts of a step from the state alone.
 */
#include "bloc/login_pump_flow.h"

#include "bloc/login_tag_bloc.h"

namespace {

const QString kAlert = QStringLiteral("Alerta");
const QString kChooseProcess = QStringLiteral("Seleccione el proceso que desea realizar");
const QString kInvoiceQuestion = QStringLiteral("¿Necesita factura electrónica o placa?");
const QString kInvoiceDispenses = QStringLiteral("Facturar despachos");

// Only the exact text "1" counts as on; a missing flag, "0" or "1" with a blank is off.
bool isOn(const std::optional<QString>& flag) {
    return flag == QStringLiteral("1");
}

} // namespace

// Trimming serves the test only: a message of three blanks becomes the generic error, while "
// Error " is returned with its blanks.
QString LoginPumpFlow::refusalText(const std::optional<QString>& msg) {
    const QString message = msg.value_or(QString());
    return message.trimmed().isEmpty() ? kGenericError : message;
}

QString LoginPumpFlow::failureText(const BaseResponse* envelope) {
    // Without a status nothing usable came back, whatever else the reply held.
    if (!envelope || !envelope->status)
        return kGenericError;
    return refusalText(envelope->msg);
}

bool LoginPumpFlow::passesShiftCheck(const LoginTagResponse& login,
                                     const std::optional<Pump>& pump) {
    // Tested before the exception for a dispense under way, so a login without working data fails
    // even then.
    if (!login.working)
        return false;
    // Finishing a dispense already under way is allowed whatever the shift.
    if (pump && pump->hasPersonName())
        return true;
    return login.working->idScheduleEnc == login.working->idScheduleCurrentEnc;
}

// An answer counts only in the step that asked for it. A take-over answer that arrives while the
// state is at tagForm, for example, gives back the same state with no call, toast or result.
LoginPumpTransition LoginPumpFlow::next(const LoginPumpState& state, const LoginPumpEvent& event) {
    using Kind = LoginPumpEvent::Kind;
    switch (event.kind) {
    case Kind::nothing:
        break;
    case Kind::pressed:
        return press(state, event.button);
    case Kind::loginAnswered:
        if (state.step == LoginPumpStep::tagForm)
            return afterLogin(state, event.login, event.storedCompany);
        break;
    case Kind::validationAnswered:
        if (state.step == LoginPumpStep::tagForm)
            return afterValidation(state, event.pumpAnswer);
        break;
    case Kind::takeOverAnswered:
        if (state.step == LoginPumpStep::takeOverConfirmation)
            return afterTakeOver(state, event.pumpAnswer);
        break;
    case Kind::invoiceChanged:
        if (state.step == LoginPumpStep::invoiceChangeQuestion)
            return afterInvoiceChange(state, event.invoiceAnswer);
        break;
    }
    return LoginPumpTransition(state);
}

// The state is carried over unchanged, so the step still names the screen that was closed. A
// monostate result means the dialog was left without an outcome.
LoginPumpTransition LoginPumpFlow::closeWith(const LoginPumpState& state, LoginPumpResult result) {
    LoginPumpTransition transition(state);
    transition.close = std::move(result);
    return transition;
}

LoginPumpTransition LoginPumpFlow::goTo(const LoginPumpState& state, LoginPumpStep step) {
    LoginPumpTransition transition(state);
    transition.state.step = step;
    return transition;
}

LoginPumpTransition LoginPumpFlow::press(const LoginPumpState& state, LoginPumpButton button) {
    using Button = LoginPumpButton;
    const bool positive = button == Button::positive;
    // Starting from an unchanged copy makes a button that the current step does not offer a press
    // without effect.
    LoginPumpTransition transition(state);
    switch (state.step) {
    case LoginPumpStep::tagForm:
    case LoginPumpStep::takeOverConfirmation:
    case LoginPumpStep::invoiceChangeQuestion:
        if (button == Button::negative)
            return closeWith(state, std::monostate{});
        if (positive) {
            // Only the call is requested here. The step must stay as it is until the answer
            // arrives, because next drops answers that belong to another step.
            transition.call = state.step == LoginPumpStep::tagForm ? LoginPumpCall::login
                              : state.step == LoginPumpStep::takeOverConfirmation
                                  ? LoginPumpCall::takeOver
                                  : LoginPumpCall::changeRequireInvoice;
        }
        return transition;
    case LoginPumpStep::shiftNotOpen:
    case LoginPumpStep::shiftMismatch:
        if (button == Button::negative)
            return closeWith(state, std::monostate{});
        return transition;
    case LoginPumpStep::invoiceQuestion:
        if (button != Button::negative && !positive)
            return transition;
        // "NO" is an answer here, not a way out.
        transition = state.validation ? closeWith(state, *state.validation)
                                      : closeWith(state, std::monostate{});
        // Set after closeWith, which builds a fresh transition and would lose them. "SI" with
        // coupons managed and chosen gives true for both flags; without managed coupons
        // needCoupons is false whatever couponChoice holds.
        transition.needInvoice = positive;
        transition.needCoupons = state.managesCoupons && state.couponChoice;
        return transition;
    case LoginPumpStep::processChoice:
        if (button == Button::negative)
            return closeWith(state, std::monostate{});
        if (button == Button::invoiceDispenses)
            return closeWith(state, Selection::invoice);
        if (button != Button::authorizeDispense)
            return transition;
        // No flag is answered yet on this path; couponQuestion sets both when it closes the
        // dialog.
        if (state.managesCoupons)
            return goTo(state, LoginPumpStep::couponQuestion);
        transition = closeWith(state, Selection::authorize);
        // Written as false and not left empty, so that applyAnswers overwrites what an earlier
        // dispense left in the cache.
        transition.needInvoice = false;
        transition.needCoupons = false;
        return transition;
    case LoginPumpStep::couponQuestion:
        if (button != Button::negative && !positive)
            return transition;
        // "NO" declines the coupons but still authorizes the dispense, so this screen has no
        // button that cancels.
        transition = closeWith(state, Selection::authorize);
        transition.needInvoice = false;
        transition.needCoupons = positive;
        return transition;
    case LoginPumpStep::billingChoice:
        if (button == Button::negative)
            return closeWith(state, std::monostate{});
        // Neither flag is answered in this step, so the cache keeps its current values.
        if (button == Button::invoiceDispenses)
            return closeWith(state, Billing::fuel);
        if (button == Button::invoiceProducts)
            return closeWith(state, Billing::products);
        return transition;
    }
    return transition;
}

LoginPumpTransition LoginPumpFlow::afterLogin(const LoginPumpState& state,
                                              const std::optional<LoginTagResponse>& login,
                                              const std::optional<Company>& storedCompany) {
    LoginPumpTransition transition(state);
    if (!login || !login->base.isSuccess()) {
        // The step stays at tagForm, so the attendant can try again. A missing login passes a null
        // envelope and gets the generic text.
        transition.errorToast = failureText(login ? &login->base : nullptr);
        transition.clearTag = true;
        return transition;
    }
    const bool coupons = login->company && isOn(login->company->manageCoupons);
    // couponChoice starts equal to managesCoupons: a company with the flag "1" begins with coupons
    // chosen, and any other without.
    transition.state.managesCoupons = coupons;
    transition.state.couponChoice = coupons;
    // Stored before the shift checks because message reads the login from the state to word the
    // mismatch screen.
    transition.state.login = *login;
    // passesShiftCheck also fails without working data, so this case has to be taken out first or
    // it would show the mismatch screen.
    if (!login->working) {
        transition.state.step = LoginPumpStep::shiftNotOpen;
        return transition;
    }
    if (!passesShiftCheck(*login, state.pump)) {
        transition.state.step = LoginPumpStep::shiftMismatch;
        return transition;
    }
    // This looks at the stored company, not the one in the reply. When none is stored the
    // comparison is false and the server's validation is used.
    if (storedCompany && storedCompany->manageForecourt == QStringLiteral("2"))
        return choose(std::move(transition));
    if (!state.pump) {
        // Only a forecourt-managing company offers billing without a pump; there is no pump
        // the server could validate.
        transition.errorToast = kGenericError;
        return transition;
    }
    // The step remains tagForm during this second call, which is what lets next accept the
    // validation answer.
    transition.call = LoginPumpCall::validatePump;
    return transition;
}

LoginPumpTransition LoginPumpFlow::choose(LoginPumpTransition transition) {
    // A reference into the transition being built, so it already includes the login and coupon
    // values that afterLogin set.
    const LoginPumpState& state = transition.state;
    // Billing is tested before the pump, so a dialog opened for billing gets its choice even
    // without one. Outside billing, a missing pump closes the dialog with the invoice selection.
    if (state.billing) {
        transition.state.step = LoginPumpStep::billingChoice;
        return transition;
    }
    if (!state.pump || !state.pump->isAvailableToAuthorize()) {
        // With no dispense to authorize, invoicing is the one process left, so the choice screen
        // is skipped.
        transition.close = Selection::invoice;
        return transition;
    }
    transition.state.step = LoginPumpStep::processChoice;
    return transition;
}

LoginPumpTransition
LoginPumpFlow::afterValidation(const LoginPumpState& state,
                               const std::optional<PumpContinueResponse>& answer) {
    LoginPumpTransition transition(state);
    // An answer without a status is no answer: it is neither shown at the monitor nor kept.
    if (!answer || !answer->base.status) {
        transition.errorToast = kGenericError;
        return transition;
    }
    // The two replies that need a question are picked out before the success test, so one that is
    // not a success is not closed as a refusal further down.
    if (answer->base.isConfirm()) {
        transition.state.validation = *answer;
        transition.state.step = LoginPumpStep::takeOverConfirmation;
        return transition;
    }
    if (answer->isChangeRequiredInvoice()) {
        transition.state.validation = *answer;
        transition.state.step = LoginPumpStep::invoiceChangeQuestion;
        return transition;
    }
    // Any other refusal closes the dialog and carries the answer out as its result.
    if (!answer->base.isSuccess())
        return closeWith(state, *answer);
    // Kept because the dialog closes with this answer once the invoice question has been answered.
    transition.state.validation = *answer;
    transition.state.step = LoginPumpStep::invoiceQuestion;
    return transition;
}

LoginPumpTransition
LoginPumpFlow::afterTakeOver(const LoginPumpState& state,
                             const std::optional<PumpContinueResponse>& answer) {
    if (answer && answer->base.isSuccess())
        return closeWith(state, *answer);
    // The step stays at takeOverConfirmation, so after the toast the attendant can press "TOMAR"
    // again or cancel.
    LoginPumpTransition transition(state);
    transition.errorToast = failureText(answer ? &answer->base : nullptr);
    return transition;
}

LoginPumpTransition LoginPumpFlow::afterInvoiceChange(const LoginPumpState& state,
                                                      const std::optional<BaseResponse>& answer) {
    // Any answer goes to the monitor, which shows its message as a success or an error.
    if (answer)
        return closeWith(state, *answer);
    // Only a failed call gets here. The question stays open, so the change can be sent again.
    LoginPumpTransition transition(state);
    transition.errorToast = kGenericError;
    return transition;
}

QString LoginPumpFlow::message(const LoginPumpState& state) {
    switch (state.step) {
    case LoginPumpStep::tagForm:
        return QStringLiteral("Escanee su TAG NFC");
    case LoginPumpStep::shiftNotOpen:
        return LoginTagBloc::shiftNotOpenMessage();
    case LoginPumpStep::shiftMismatch:
        // afterLogin fills the login before it moves to this step; the empty text covers a state
        // built without one.
        return state.login ? LoginTagBloc::shiftMismatchMessage(*state.login) : QString();
    case LoginPumpStep::takeOverConfirmation: {
        const QString msg =
            state.validation ? state.validation->base.msg.value_or(QString()) : QString();
        return msg + QStringLiteral("\n\n¿Desea tomar la transacción?");
    }
    case LoginPumpStep::invoiceQuestion:
        return kInvoiceQuestion;
    case LoginPumpStep::invoiceChangeQuestion:
        return QStringLiteral("¿Desea cambiar la autorización?\n\n") + kInvoiceQuestion;
    case LoginPumpStep::processChoice:
    case LoginPumpStep::billingChoice:
        return kChooseProcess;
    case LoginPumpStep::couponQuestion:
        return QStringLiteral("¿Desea imprimir cupones?");
    }
    return QString();
}

LoginPumpStepView LoginPumpFlow::view(const LoginPumpState& state) {
    using Button = LoginPumpButton;
    LoginPumpStepView view;
    view.step = state.step;
    view.message = message(state);
    // The default label; steps whose negative button closes an alert or answers a question replace
    // it below.
    view.negative = QStringLiteral("CANCELAR");
    switch (state.step) {
    case LoginPumpStep::tagForm:
        view.positive = QStringLiteral("VALIDAR");
        break;
    case LoginPumpStep::shiftNotOpen:
    case LoginPumpStep::shiftMismatch:
        view.title = kAlert;
        view.negative = QStringLiteral("CERRAR");
        break;
    case LoginPumpStep::takeOverConfirmation:
        view.title = kAlert;
        view.positive = QStringLiteral("TOMAR");
        break;
    case LoginPumpStep::invoiceQuestion:
        // The same "NO" label leads to different results in press: here it is an answer and closes
        // with the validation, in invoiceChangeQuestion it leaves without a result, and in
        // couponQuestion it still authorizes.
        view.negative = QStringLiteral("NO");
        view.positive = QStringLiteral("SI");
        // Shown under the same condition that press applies to couponChoice, so a hidden box
        // cannot turn coupons on.
        view.couponBox = state.managesCoupons;
        break;
    case LoginPumpStep::invoiceChangeQuestion:
        view.title = kAlert;
        view.negative = QStringLiteral("NO");
        view.positive = QStringLiteral("SI");
        break;
    case LoginPumpStep::processChoice:
        // This step sets no positive label; the button paired with the chosen entry is what press
        // expects back.
        view.entries = {{Button::authorizeDispense, QStringLiteral("Autorizar despacho")},
                        {Button::invoiceDispenses, kInvoiceDispenses}};
        break;
    case LoginPumpStep::couponQuestion:
        view.title = QStringLiteral("Confirmar");
        view.centred = true;
        view.negative = QStringLiteral("NO");
        view.positive = QStringLiteral("SI");
        break;
    case LoginPumpStep::billingChoice:
        // invoiceDispenses has the same label in both choice steps but not the same outcome: press
        // closes with Billing::fuel here and with Selection::invoice in processChoice.
        view.entries = {{Button::invoiceDispenses, kInvoiceDispenses},
                        {Button::invoiceProducts, QStringLiteral("Facturar productos")}};
        break;
    }
    return view;
}
