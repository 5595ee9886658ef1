/*
 * Builds a dialog card whose two pages take turns above one shared pair of buttons, and runs the
 * network calls behind them as coroutines. confirm() picks the call by step_: the close while
 * signing, the print afterwards. A close that succeeds, directly or through a tag-login check,
 * passes through closed(), which fixes result_ and moves on to the print question; from then on
 * cancelling finishes with that result too. The buttons are hidden while a call waits, and after
 * each wait the code makes sure the dialog still exists before touching it.
 */
#include "screens/main/signature_dialog.h"

#include "bloc/working_day_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/local_manager.h"
#include "resources/repository.h"
#include "resources/signature_pad.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/uncertain_notice.h"
#include "screens/main/shift_check.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSignatureTitle = QStringLiteral("FIRMA");
const QString kPrintTitle = QStringLiteral("CERRAR TURNO");
const QString kPrintQuestion = QStringLiteral("¿Desea imprimir el comprobante de cierre de turno?");
constexpr int kSpacing = 12;
constexpr int kButtonSpacing = 16;
constexpr int kNameFontSize = 16;
constexpr int kTextFontSize = 14;
constexpr int kLineHeight = 1;
constexpr QSize kClearButtonSize(110, 34);
constexpr int kClearFontSize = 14;

QLabel* makeText(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
                 const QString& name, Qt::Alignment alignment) {
    QLabel* label = CustomWidgets::getText(parent, text, pixelSize, weight, Theme::text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

QWidget* makeSignatureLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("signatureLine"));
    line->setFixedHeight(kLineHeight);
    // A plain QWidget paints its palette's Window colour only with auto-fill on; without it the
    // line would stay invisible.
    line->setAutoFillBackground(true);
    QPalette grey = line->palette();
    grey.setColor(QPalette::Window, Theme::grey);
    line->setPalette(grey);
    return line;
}

} // namespace

QString SignatureDialog::acknowledgementText() {
    // The words are the company's legal text as approved, typing slips included.
    return QStringLiteral(
        "En caso de presentar faltantes durante el desempeño de mis funciones, acepto mi "
        "responsabilidad por el perjuicio económico que ocasione a la compañía. Reconozco la "
        "deuda que adquiero con la empresa y autorizo se me deduzca del salario el monto de "
        "pérdida ocasionado por el faltante, según los términos dispuestos por la Legislación "
        "Laboral Costarricense en los artículos 36 y 173 del Código de Trabajo así coro 10 "
        "indicado en la Política Laboral de la empresa sobre el Manejo de Faltantes con el fin "
        "de saldr la deuda.");
}

QString SignatureDialog::attendantName() {
    const std::optional<User>& user = LocalManager::instance().loginTagResponse.user;
    if (!user)
        return QString();
    return user->name.value_or(QString()) + QLatin1Char(' ') + user->lastName.value_or(QString());
}

// client_ takes its copy before the client is moved into the bloc, because members are initialised
// in the order the header declares them, client_ ahead of bloc_. Swapping those declarations would
// copy a moved-from client. checkClose() needs the copy for its tag dialog.
SignatureDialog::SignatureDialog(HttpClient client, WorkingDayRequest request, QWidget* parent)
    : DialogShell(parent), client_(client),
      bloc_(new WorkingDayBloc(Repository(ApiProvider(std::move(client))), this)),
      request_(std::move(request)) {
    setObjectName(QStringLiteral("signatureDialog"));
    setAccessibleName(kSignatureTitle);
    card()->setMaximumSize(kMaxCardWidth, kMaxCardHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    signaturePage_ = buildSignaturePage();
    printPage_ = buildPrintPage();
    layout->addWidget(signaturePage_);
    layout->addWidget(printPage_);
    layout->addStretch(1);
    layout->addSpacing(kSpacing);
    layout->addWidget(buildButtons());
    // Has to come after the build calls: showStep() writes to both pages and to confirm_, which
    // they create.
    showStep(Step::signature);
}

SignatureDialog::~SignatureDialog() {
    bloc_->dispose();
}

QCoro::Task<std::optional<QString>>
SignatureDialog::openAndAwait(QWidget* parent, HttpClient client, WorkingDayRequest request) {
    DialogShell* dialog = showDialogWithInsets(
        parent, false, new SignatureDialog(std::move(client), std::move(request)));
    co_return resultTextOf(co_await DialogShell::awaitResult(dialog));
}

// Gives nothing for a dialog that ended without a result or with a value that has no text form. An
// empty string still counts as a result.
std::optional<QString> SignatureDialog::resultTextOf(const std::optional<QVariant>& result) {
    if (!result || !result->canConvert<QString>())
        return std::nullopt;
    return result->toString();
}

// ---- building ----

QWidget* SignatureDialog::buildSignaturePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("signaturePage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    // The title stays centred on the card whether or not "LIMPIAR" shows beside it.
    auto* titleRow = new QGridLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    QLabel* title = makeText(page, kSignatureTitle, Theme::alertTitleFontSize, QFont::DemiBold,
                             QStringLiteral("signatureTitle"), Qt::AlignCenter);
    // Title and button share cell (0, 0). The title has no horizontal alignment flag, so its label
    // fills the row and centres its text there, while the button lies over the right end.
    titleRow->addWidget(title, 0, 0, Qt::AlignVCenter);
    clear_ = CustomWidgets::getBorderButton(page, QStringLiteral("LIMPIAR"), kClearButtonSize, {},
                                            kClearFontSize, Theme::brand);
    clear_->setObjectName(QStringLiteral("clearButton"));
    clear_->setAutoDefault(false);
    titleRow->addWidget(clear_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Keeps the row at least as tall as the button (34 pixels) while that is hidden, so the pad
    // below does not jump when the button appears.
    titleRow->setRowMinimumHeight(0, kClearButtonSize.height());
    layout->addLayout(titleRow);

    pad_ = new SignaturePad(page);
    pad_->setFixedHeight(kPadHeight);
    connect(pad_, &SignaturePad::changed, this, &SignatureDialog::refreshClearButton);
    connect(clear_, &QPushButton::clicked, pad_, &SignaturePad::clear);
    layout->addWidget(pad_);
    layout->addWidget(makeSignatureLine(page));

    layout->addWidget(makeText(page, attendantName(), kNameFontSize, QFont::Medium,
                               QStringLiteral("attendantName"), Qt::AlignCenter));
    // Justified, which only rich text offers a label; the words stay as they are.
    const QString text = acknowledgementText();
    // The text is escaped before it goes into the markup, so a "<" or "&" in it would show as a
    // character instead of being read as HTML.
    QLabel* acknowledgement =
        makeText(page, QStringLiteral("<div align=\"justify\">%1</div>").arg(text.toHtmlEscaped()),
                 kTextFontSize, QFont::Light, QStringLiteral("acknowledgementText"),
                 Qt::AlignLeft | Qt::AlignTop);
    acknowledgement->setTextFormat(Qt::RichText);
    // Assistive tools get the plain sentence, without the div around it.
    acknowledgement->setAccessibleName(text);
    layout->addWidget(acknowledgement);
    // Sets the button's first visibility, before the pad has signalled a change; clear_ and pad_
    // must both exist by now.
    refreshClearButton();
    return page;
}

QWidget* SignatureDialog::buildPrintPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("printPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing * 2);
    layout->addWidget(makeText(page, kPrintTitle, Theme::alertTitleFontSize, QFont::DemiBold,
                               QStringLiteral("printTitle"), Qt::AlignCenter));
    layout->addWidget(makeText(page, kPrintQuestion, Theme::alertMessageFontSize, QFont::Light,
                               QStringLiteral("printQuestion"), Qt::AlignCenter));
    return page;
}

QWidget* SignatureDialog::buildButtons() {
    buttons_ = new QWidget;
    buttons_->setObjectName(QStringLiteral("signatureButtons"));
    auto* layout = new QHBoxLayout(buttons_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    cancel_ =
        CustomWidgets::getBorderButton(buttons_, QStringLiteral("CANCELAR"),
                                       QSize(0, Theme::confirmPictureHeight), [this] { cancel(); });
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Enter must not reach "CANCELAR" through the dialog's default-button rule.
    cancel_->setAutoDefault(false);
    confirm_ = CustomWidgets::getConfirmButton(buttons_, QStringLiteral("CONTINUAR"),
                                               [this] { confirm(); });
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    layout->addWidget(cancel_, 1);
    layout->addWidget(confirm_, 1);
    return buttons_;
}

// ---- steps ----

SignatureDialog::StepView SignatureDialog::viewOf(Step step) const {
    switch (step) {
    case Step::signature:
        return {QStringLiteral("CONTINUAR"), signaturePage_};
    case Step::printQuestion:
        return {QStringLiteral("IMPRIMIR"), printPage_};
    }
    // Reached only for a value outside the enum. The null page would make showStep() hide both
    // pages.
    return {};
}

// Switches page, caption and accessible names together, so the confirm button's label matches what
// confirm() will do for step_.
void SignatureDialog::showStep(Step step) {
    step_ = step;
    const StepView view = viewOf(step);
    signaturePage_->setVisible(view.page == signaturePage_);
    printPage_->setVisible(view.page == printPage_);
    confirm_->setText(view.confirmCaption);
    confirm_->setAccessibleName(view.confirmCaption);
    setAccessibleName(step == Step::signature ? kSignatureTitle : kPrintTitle);
}

// The tasks returned here are dropped on purpose: a QCoro task starts at once and runs on without
// its handle. That is why the coroutines guard themselves instead of relying on a caller.
void SignatureDialog::confirm() {
    switch (step_) {
    case Step::signature:
        closeWorkingDay();
        break;
    case Step::printQuestion:
        printDocument();
        break;
    }
}

void SignatureDialog::cancel() {
    if (isBusy() || hasClosed())
        return;
    // result_ is set only once the shift is closed, so leaving at the print question still reports
    // success, while leaving at the signature reports nothing.
    if (result_)
        finishWith(*result_);
    else
        dismiss();
}

void SignatureDialog::setWorking(bool working) {
    // The buttons stay hidden while a call runs, so neither call can start twice.
    buttons_->setVisible(!working);
    if (working)
        showBusy();
    else
        hideBusy();
}

void SignatureDialog::refreshClearButton() {
    clear_->setVisible(!pad_->isEmpty());
}

// ---- calls ----

QCoro::Task<void> SignatureDialog::closeWorkingDay() {
    // Ignores a click that arrives in the wrong step, during a running call or after the dialog
    // has closed.
    if (step_ != Step::signature || isBusy() || hasClosed())
        co_return;
    // This test stands before sentDayId_ is written: a repeated check must keep the day of the
    // close that was really sent, not the day of a later login.
    if (bloc_->isCheckPending()) {
        // The last close may have been carried out: nothing is sent before that is known.
        co_await checkClose();
        co_return;
    }
    // The day this close ends, should a check's tag login replace the current one.
    const std::optional<Work>& working = LocalManager::instance().loginTagResponse.working;
    sentDayId_ = working ? working->idWorkingDay.value_or(QString()) : QString();
    // The pad is not consulted: the acknowledgement is the attendant's to sign on paper too.
    setWorking(true);
    // The dialog can be destroyed while the reply is awaited. self is tested first afterwards,
    // since hasClosed() may only be called on a living object.
    const QPointer<SignatureDialog> self(this);
    const CallResult<BaseResponse> reply = co_await bloc_->closeWorkingDay(request_);
    if (!self || hasClosed())
        co_return;
    setWorking(false);
    // An uncertain reply is neither success nor failure, so it goes to the tag-login check before
    // the failure test can treat it as a refusal.
    if (reply.isUncertain()) {
        co_await checkClose();
        co_return;
    }
    // A refused close leaves step_ and result_ as they were, so the attendant can try again or
    // cancel. The reply is dereferenced only past this point.
    if (showFailureToast(this, reply))
        co_return;
    closed(*reply);
}

// Both ways of learning that the shift is closed end here. It is the only place that sets result_
// and opens the print step, so the print step can rely on a result being there.
void SignatureDialog::closed(const BaseResponse& reply) {
    result_ = successResult();
    showSuccessToast(this, reply.msg.value_or(QString()));
    showStep(Step::printQuestion);
}

QCoro::Task<void> SignatureDialog::checkClose() {
    const UncertainNotice notice(QStringLiteral("Su turno"), QStringLiteral("quedó cerrado"),
                                 QStringLiteral("CONTINUAR"), ShiftCheck::kHowChecked);
    // closeWorkingDay() has ended its own busy state or never begun one, so the check starts and
    // ends its own.
    setWorking(true);
    const QPointer<SignatureDialog> self(this);
    const CheckOutcome outcome = co_await ShiftCheck::byTagLogin(this, client_, bloc_, notice);
    if (!self || hasClosed())
        co_return;
    setWorking(false);
    // ShiftCheck has already told the attendant about the other outcomes. The signature step
    // stays, and the next "CONTINUAR" sends or checks again as isCheckPending() decides.
    if (outcome != CheckOutcome::done)
        co_return;
    // The check's login has no working day any more: the receipt is the closed day's.
    checkedDayId_ = sentDayId_;
    // The notice's envelope takes the place of the reply that never came, so its message is the
    // one shown.
    closed(notice.doneEnvelope());
}

QCoro::Task<void> SignatureDialog::printDocument() {
    if (step_ != Step::printQuestion || isBusy() || hasClosed())
        co_return;
    // The current tag login's day; after a check found the close done, the day it closed.
    const std::optional<Work>& working = LocalManager::instance().loginTagResponse.working;
    // With "57" sent and then confirmed by a check, checkedDayId_ is "57" and wins, even if the
    // new login carries no day. After a directly answered close checkedDayId_ is empty and the
    // login's day is used. The id is copied, so a login replaced during the wait cannot change it.
    const QString idWorkingDay =
        !checkedDayId_.isEmpty()
            ? checkedDayId_
            : (working ? working->idWorkingDay.value_or(QString()) : QString());
    if (idWorkingDay.isEmpty()) {
        // Without the day's id the station could not tell which receipt to print.
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    setWorking(true);
    const QPointer<SignatureDialog> self(this);
    const std::optional<BaseResponse> reply = co_await bloc_->print(idWorkingDay);
    if (!self || hasClosed())
        co_return;
    setWorking(false);
    // A refused print leaves the shift closed: "CANCELAR" still returns "SUCCESS".
    if (showFailureToast(this, reply))
        co_return;
    // The dereference is sound because closed() fills result_ before it shows this step.
    finishWith(*result_);
}
