#pragma once

#include "bloc/login_pump_event.h"
#include "bloc/login_pump_state.h"
#include "bloc/login_pump_step_view.h"
#include "bloc/login_pump_transition.h"
#include "model/pump.h"
#include "resources/coupons_check_box.h"
#include "resources/dialog_shell.h"
#include "resources/form.h"
#include "resources/http_client.h"
#include "resources/password_text_field.h"

#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class LoginPumpBloc;
class QTimer;

// Taking over a pump (a tap on it in the monitor) or starting a billing ("FACTURAR"): the
// attendant scans the NFC tag, the shift is checked, the server is asked about the pump (or,
// for a forecourt-managing company, the attendant chooses what to do), and the questions that
// decide the next page are asked. The steps and what their buttons do live in LoginPumpFlow;
// this dialog only draws the step the flow's state is in (LoginPumpFlow::view), feeds it every
// press and every call's answer, runs the call a transition asks for behind the busy square,
// and closes with the result the flow names.
//
// The attendant cache is written only by the bloc, once a take-over has loaded everything it
// needs, and by the answers of the invoice and coupon questions; a failure leaves it as it was.
class LoginPumpDialog : public DialogShell {
    Q_OBJECT
public:
    static constexpr int kClearDelayMs = 1000;
    static constexpr int kFieldHeight = 56;

    LoginPumpDialog(HttpClient client, std::optional<Pump> pump, bool billing,
                    QWidget* parent = nullptr);
    ~LoginPumpDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields how it ended: a PumpContinueResponse, the BaseResponse of the invoice change, a
    // Selection, a Billing, or std::monostate when it was closed without a result.
    static QCoro::Task<LoginPumpResult> openAndAwait(QWidget* parent, HttpClient client,
                                                     std::optional<Pump> pump, bool billing);
    // The result a closed dialog carries (std::monostate for none).
    static LoginPumpResult resultOf(const std::optional<QVariant>& result);

    const LoginPumpState& state() const { return state_; }
    LoginPumpStep step() const { return state_.step; }
    // What the shown step was drawn from.
    const LoginPumpStepView& shownView() const { return view_; }
    // The tag field while the tag form is shown, else null.
    PasswordTextField* tagField() const { return tagField_; }
    // The coupons box while the invoice question shows it, else null.
    CouponsCheckBox* couponsBox() const { return couponsBox_; }
    bool isClearTimerRunning() const;

    // A press of one of the step's buttons or entries, as the attendant makes it.
    void press(LoginPumpButton button);

protected:
    void afterFirstLayout() override;

private:
    QCoro::Task<void> run(LoginPumpEvent event);
    // Applies one transition; the call it asks for, when any, is left to run().
    void apply(const LoginPumpTransition& transition);
    void finish(const LoginPumpResult& result);
    void showStep();
    void setContent(QWidget* content);
    QWidget* buildStep(const LoginPumpStepView& view);
    QWidget* buildTagField();
    QWidget* buildEntries(const LoginPumpStepView& view);
    QWidget* buildButtons(const LoginPumpStepView& view);
    void onTagEdited();
    void clearTag();
    void failTag();

    LoginPumpBloc* bloc_;
    QTimer* clearTimer_;
    LoginPumpState state_;
    LoginPumpStepView view_;
    bool viewShown_ = false;
    bool running_ = false;
    Form form_;
    QWidget* content_ = nullptr;
    QPointer<PasswordTextField> tagField_;
    QPointer<CouponsCheckBox> couponsBox_;
};
