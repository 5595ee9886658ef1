#pragma once

#include "model/response/login_tag_response.h"
#include "resources/dialog_shell.h"
#include "resources/form.h"
#include "resources/http_client.h"
#include "resources/password_text_field.h"

#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class LoginTagBloc;

class QTimer;

// The attendant's NFC tag sign-in. The reader types the tag into the masked field and ends it
// with Enter; anything else typed there is wiped a second after its first character, so a
// half-typed guess never lingers. A successful login is stored by the bloc and returned as the
// dialog's result (a LoginTagResponse in the QVariant); every other way out yields nothing.
//
// With the shift check on, an attendant without an open working day, or whose open working day
// belongs to another shift than the station's current one, gets an alert instead: the login
// stays stored, but the dialog returns nothing.
class LoginTagDialog : public DialogShell {
    Q_OBJECT
public:
    enum class Step { tagForm = 0, shiftNotOpen = 1, shiftMismatch = 2 };

    static constexpr int kClearDelayMs = 1000;
    static constexpr int kFieldHeight = 56;

    LoginTagDialog(HttpClient client, bool shiftCheck, QWidget* parent = nullptr);
    ~LoginTagDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields its response once it closes, or nothing.
    static QCoro::Task<std::optional<LoginTagResponse>>
    openAndAwait(QWidget* parent, HttpClient client, bool shiftCheck);
    // The response a closed dialog carries, or nothing.
    static std::optional<LoginTagResponse> responseOf(const std::optional<QVariant>& result);

    // The alert a successful login leads to while the shift check is on, or nothing.
    static std::optional<Step> shiftAlertFor(const LoginTagResponse& response);
    static QString shiftNotOpenMessage();
    // The station's current shift, the attendant's open shift and the day it was opened.
    static QString shiftMismatchMessage(const LoginTagResponse& response);

    Step step() const { return step_; }
    bool isShiftCheck() const { return shiftCheck_; }
    // The tag field; null once an alert replaced the form.
    PasswordTextField* tagField() const { return tagField_; }
    bool isClearTimerRunning() const;

protected:
    void afterFirstLayout() override;

private:
    void setContent(QWidget* content);
    QWidget* buildTagForm();
    QWidget* buildFormButtons();
    QWidget* buildAlert(const QString& message);
    void onTagEdited();
    void clearTag();
    QCoro::Task<void> login();
    void failLogin(const QString& message);
    void showShiftAlert(Step step, const LoginTagResponse& response);

    LoginTagBloc* bloc_;
    QTimer* clearTimer_;
    QPointer<PasswordTextField> tagField_;
    QWidget* content_ = nullptr;
    Form form_;
    bool shiftCheck_;
    Step step_ = Step::tagForm;
};
