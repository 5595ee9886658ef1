/*
 * Asks for an attendant's tag in a masked field and closes with the server's answer once the login
 * is accepted. Enter and VALIDAR both run login(), which validates the text, shows the busy state
 * and awaits the bloc. It then closes with the response, empties the field for another scan, or
 * swaps the form for a shift alert. The step, the busy state and the closed state together decide
 * whether a login may start. The dialog can go away during the request, so nothing of it is
 * touched after the wait before that is checked.
 */
#include "screens/main/login_tag_dialog.h"

#include "bloc/login_tag_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/password_text_field.h"
#include "resources/repository.h"
#include "resources/theme.h"
#include "resources/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Escanee su TAG NFC");
const QString kEmptyTag = QStringLiteral("Ingrese el TAG NFC");
const QString kAlertTitle = QStringLiteral("Alerta");
constexpr int kSpacing = 16;
constexpr int kButtonSpacing = 16;

QLabel* makeText(const QString& text, int pixelSize, QFont::Weight weight, const QString& name,
                 Qt::Alignment alignment) {
    QLabel* label = CustomWidgets::getText(nullptr, text, pixelSize, weight, Theme::text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// A returned text rejects the input, nullopt accepts it. Three spaces trim to nothing and are
// rejected; a tag with a space on either side passes, and login() trims it again before sending.
std::optional<QString> requireTag(const QString& text) {
    // A scan of nothing but spaces would be sent as an empty tag.
    if (text.trimmed().isEmpty())
        return kEmptyTag;
    return std::nullopt;
}

} // namespace

LoginTagDialog::LoginTagDialog(HttpClient client, bool shiftCheck, QWidget* parent)
    : DialogShell(parent),
      bloc_(new LoginTagBloc(Repository(ApiProvider(std::move(client))), this)),
      clearTimer_(new QTimer(this)), shiftCheck_(shiftCheck) {
    setObjectName(QStringLiteral("loginTagDialog"));
    setAccessibleName(kTitle);
    card()->setMaximumSize(Theme::alertMaxWidth, Theme::alertMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(card());
    layout->setContentsMargins(0, 0, 0, 0);

    clearTimer_->setObjectName(QStringLiteral("tagClearTimer"));
    clearTimer_->setSingleShot(true);
    clearTimer_->setInterval(kClearDelayMs);
    connect(clearTimer_, &QTimer::timeout, this, &LoginTagDialog::clearTag);
    // Nothing is wiped behind a closed dialog.
    connect(this, &DialogShell::closedWith, clearTimer_, &QTimer::stop);

    // Comes last because setContent() needs the card's layout and the field's edit callback uses
    // clearTimer_, both set up above.
    setContent(buildTagForm());
}

LoginTagDialog::~LoginTagDialog() = default;

QCoro::Task<std::optional<LoginTagResponse>>
LoginTagDialog::openAndAwait(QWidget* parent, HttpClient client, bool shiftCheck) {
    DialogShell* dialog =
        showDialogWithInsets(parent, false, new LoginTagDialog(std::move(client), shiftCheck));
    co_return responseOf(co_await DialogShell::awaitResult(dialog));
}

// A close without a result arrives as an empty optional, and a result of another type fails
// canConvert(). Both count as no response, so value() is only called on a QVariant that can yield
// one.
std::optional<LoginTagResponse> LoginTagDialog::responseOf(const std::optional<QVariant>& result) {
    if (!result || !result->canConvert<LoginTagResponse>())
        return std::nullopt;
    return result->value<LoginTagResponse>();
}

// The missing working day is tested first because the comparison below dereferences it. An open
// shift "A" while the station is on "B" gives shiftMismatch; "A" on "A" gives nothing, and login()
// goes on to close with the response.
std::optional<LoginTagDialog::Step>
LoginTagDialog::shiftAlertFor(const LoginTagResponse& response) {
    if (!response.working)
        return Step::shiftNotOpen;
    if (response.working->idScheduleEnc != response.working->idScheduleCurrentEnc)
        return Step::shiftMismatch;
    return std::nullopt;
}

QString LoginTagDialog::shiftNotOpenMessage() {
    return LoginTagBloc::shiftNotOpenMessage();
}

QString LoginTagDialog::shiftMismatchMessage(const LoginTagResponse& response) {
    return LoginTagBloc::shiftMismatchMessage(response);
}

bool LoginTagDialog::isClearTimerRunning() const {
    return clearTimer_->isActive();
}

void LoginTagDialog::afterFirstLayout() {
    DialogShell::afterFirstLayout();
    // A tag scanned before the first frame may already be on its way.
    if (tagField_ && !isBusy())
        tagField_->setFocus(Qt::OtherFocusReason);
}

// Swaps what the card holds. The old widget is hidden at once, so it takes no room beside the new
// one, while deleteLater() leaves its destruction to the event loop in case one of its own
// handlers is still running.
void LoginTagDialog::setContent(QWidget* content) {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    card()->layout()->addWidget(content);
    content->show();
}

// Sets tagField_ and registers it with form_, without which login() would have nothing to
// validate. The keyboard and the buttons share their handlers: Enter and VALIDAR call login(),
// Escape and CANCELAR call dismiss().
QWidget* LoginTagDialog::buildTagForm() {
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("tagForm"));
    auto* layout = new QVBoxLayout(form);
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    QLabel* title = makeText(kTitle, Theme::alertTitleFontSize, QFont::DemiBold,
                             QStringLiteral("tagTitle"), Qt::AlignCenter);
    layout->addWidget(title);

    PasswordFieldOptions options;
    options.obscured = true;
    options.validator = requireTag;
    options.radius = Theme::iconFieldRadius;
    options.minHeight = kFieldHeight;
    options.onChanged = [this](const QString&) { onTagEdited(); };
    options.onEnter = [this] { login(); };
    options.onEscape = [this] { dismiss(); };
    tagField_ = CustomWidgets::getPasswordTextField(form, options);
    tagField_->setObjectName(QStringLiteral("tagField"));
    tagField_->editor()->setAccessibleName(kTitle);
    title->setBuddy(tagField_->editor());
    form_.add(tagField_.data());
    layout->addWidget(tagField_);
    layout->addStretch(1);
    layout->addWidget(buildFormButtons());
    return form;
}

QWidget* LoginTagDialog::buildFormButtons() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    QPushButton* cancel = CustomWidgets::getBorderButton(row, QStringLiteral("CANCELAR"),
                                                         QSize(0, Theme::confirmPictureHeight),
                                                         [this] { dismiss(); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    DebouncedButton* validate =
        CustomWidgets::getConfirmButton(row, QStringLiteral("VALIDAR"), [this] { login(); });
    validate->setObjectName(QStringLiteral("validateButton"));
    layout->addWidget(cancel);
    layout->addWidget(validate);
    return row;
}

// CERRAR dismisses the dialog instead of finishing it, so the caller gets no response although the
// server accepted the tag.
QWidget* LoginTagDialog::buildAlert(const QString& message) {
    auto* alert = new QWidget;
    alert->setObjectName(QStringLiteral("shiftAlert"));
    auto* layout = new QVBoxLayout(alert);
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(12);
    layout->addWidget(makeText(kAlertTitle, Theme::alertTitleFontSize, QFont::DemiBold,
                               QStringLiteral("alertTitle"), Qt::AlignLeft | Qt::AlignTop));
    // The stretch of 1 gives spare height to the message, which keeps the button row at the bottom
    // of the card.
    layout->addWidget(makeText(message, Theme::alertMessageFontSize, QFont::Light,
                               QStringLiteral("alertMessage"), Qt::AlignLeft | Qt::AlignTop),
                      1);
    layout->addSpacing(12);

    auto* row = new QWidget;
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(kButtonSpacing);
    QPushButton* close = CustomWidgets::getBorderButton(
        row, QStringLiteral("CERRAR"), QSize(0, Theme::alertButtonHeight), [this] { dismiss(); });
    close->setObjectName(QStringLiteral("closeButton"));
    // The left half stays empty.
    buttons->addStretch(1);
    buttons->addWidget(close, 1);
    layout->addWidget(row);
    return alert;
}

// Later characters do not push a pending wipe back: with edits at 0 ms and 900 ms the field is
// still emptied at 1000 ms. Restarting the timer on each edit would let slow typing go on for as
// long as it liked.
void LoginTagDialog::onTagEdited() {
    if (!clearTimer_->isActive())
        clearTimer_->start();
}

// Only the visible text goes. A login already waiting for its answer is not disturbed, because it
// works on its own copy of the tag.
void LoginTagDialog::clearTag() {
    if (tagField_)
        tagField_->clear();
}

// Runs one attempt at a time. The call is ignored once an alert has replaced the form, while an
// earlier request is pending and after the dialog has closed, so pressing Enter twice sends one
// request.
QCoro::Task<void> LoginTagDialog::login() {
    if (step_ != Step::tagForm || !tagField_ || isBusy() || hasClosed())
        co_return;
    // The dialog takes the focus, so the field lets go of it before validating.
    setFocus(Qt::OtherFocusReason);
    // A blank tag ends here without a request. The queued refocus has the field as its context
    // object, so Qt drops it if the field is destroyed first.
    if (!form_.validate()) {
        // A keyboard-wedge reader types the next tag at once: the field takes the keyboard again
        // once Enter has let go of it.
        QTimer::singleShot(0, tagField_.data(),
                           [field = tagField_.data()] { field->setFocus(Qt::OtherFocusReason); });
        co_return;
    }
    // Copied before the wait, since the clear timer can empty the field while the request is
    // running.
    const QString tag = tagField_->text().trimmed();
    showBusy();
    // Lives in the coroutine, not in the dialog, so it can still be asked after the dialog is
    // destroyed. It must be tested before hasClosed(), which reads the dialog itself.
    const QPointer<LoginTagDialog> self(this);
    const std::optional<LoginTagResponse> response = co_await bloc_->validateUser(tag);
    if (!self || hasClosed())
        co_return;
    // No response, or one without a status, gets the generic error text. A response that has a
    // status but no success is a refusal, and its own message is shown by way of refusalText().
    if (!response || !response->base.status) {
        failLogin(kGenericErrorText);
        co_return;
    }
    if (!response->base.isSuccess()) {
        failLogin(refusalText(response->base.msg));
        co_return;
    }
    if (shiftCheck_) {
        if (const std::optional<Step> alert = shiftAlertFor(*response)) {
            showShiftAlert(*alert, *response);
            co_return;
        }
    }
    finishWith(QVariant::fromValue(*response));
}

// Makes the form ready for the next scan. The busy state has to end, since login() refuses to
// start while it lasts, and the field is emptied so the next tag is not appended to the rejected
// one.
void LoginTagDialog::failLogin(const QString& message) {
    hideBusy();
    if (tagField_) {
        tagField_->clear();
        tagField_->setFocus(Qt::OtherFocusReason);
    }
    showErrorToast(this, message);
}

// Leaving Step::tagForm is what bars login() from here on. The timer is stopped as well, since
// there is no longer a field to wipe.
void LoginTagDialog::showShiftAlert(Step step, const LoginTagResponse& response) {
    hideBusy();
    step_ = step;
    clearTimer_->stop();
    const QString message =
        step == Step::shiftNotOpen ? shiftNotOpenMessage() : shiftMismatchMessage(response);
    setAccessibleName(kAlertTitle);
    setAccessibleDescription(message);
    // Reset by hand because a QPointer turns null only when its object is really destroyed, which
    // setContent() puts off. Until then tagField() would hand out a field that is about to go.
    tagField_ = nullptr;
    setContent(buildAlert(message));
}
