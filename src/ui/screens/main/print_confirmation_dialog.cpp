/*
 * Asks whether to print a document and, on consent, sends a print request for its key.
 * openAndAwait shows the dialog and suspends until a result arrives. The print button starts
 * print(), which finishes the dialog with the station's reply, while a failure leaves it open for
 * another try. The reply travels as a QVariant, and replyOf turns it back into a typed value.
 */
#include "screens/main/print_confirmation_dialog.h"

#include "bloc/print_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/repository.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 16;
const QString kPrint = QStringLiteral("IMPRIMIR");
const QString kSkip = QStringLiteral("NO IMPRIMIR");
const QString kDocument = QStringLiteral("Factura");

} // namespace

PrintConfirmationDialog::PrintConfirmationDialog(HttpClient client, QString documentKey,
                                                 QWidget* parent)
    : DialogShell(parent), bloc_(new PrintBloc(Repository(ApiProvider(std::move(client))), this)),
      documentKey_(std::move(documentKey)) {
    setObjectName(QStringLiteral("printConfirmationDialog"));
    setAccessibleName(title());
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing * 2);
    QLabel* heading = CustomWidgets::getText(card(), title(), Theme::alertTitleFontSize,
                                             QFont::DemiBold, Theme::text);
    heading->setObjectName(QStringLiteral("printTitle"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    skipButton_ = CustomWidgets::getBorderButton(
        card(), kSkip, QSize(0, Theme::confirmPictureHeight), [this] { dismiss(); });
    skipButton_->setObjectName(QStringLiteral("skipPrintButton"));
    printButton_ = CustomWidgets::getConfirmButton(card(), kPrint, [this] { requestPrint(); });
    printButton_->setObjectName(QStringLiteral("printButton"));
    buttons->addWidget(skipButton_, 1);
    buttons->addWidget(printButton_, 1);
    layout->addLayout(buttons);
}

PrintConfirmationDialog::~PrintConfirmationDialog() = default;

QCoro::Task<std::optional<BaseResponse>>
PrintConfirmationDialog::openAndAwait(QWidget* parent, HttpClient client, QString documentKey) {
    DialogShell* dialog = showDialogWithInsets(
        parent, false, new PrintConfirmationDialog(std::move(client), std::move(documentKey)));
    co_return replyOf(co_await DialogShell::awaitResult(dialog));
}

// No result, or one of another type, becomes nullopt, so the caller sees a close without a print
// reply as an empty value.
std::optional<BaseResponse>
PrintConfirmationDialog::replyOf(const std::optional<QVariant>& result) {
    if (!result || !result->canConvert<BaseResponse>())
        return std::nullopt;
    return result->value<BaseResponse>();
}

// The constants give "imprimir Factura" before title casing; the button caption is lowered first
// because it is written in capitals.
QString PrintConfirmationDialog::title() {
    return Utils::convertToTitleCase(kPrint.toLower() + QLatin1Char(' ') + kDocument);
}

// Starts the coroutine from the plain click callback and drops the task; a QCoro task runs at once
// and continues after its handle is gone.
void PrintConfirmationDialog::requestPrint() {
    print();
}

QCoro::Task<void> PrintConfirmationDialog::print() {
    // Checked before anything is sent: one press, one request.
    if (isBusy() || hasClosed())
        co_return;
    // Without a key there is nothing the station could print.
    if (documentKey_.trimmed().isEmpty()) {
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    // Set before the request suspends, so a second press in the meantime stops at the isBusy
    // check.
    showBusy();
    // The dialog may be closed or destroyed during the await. The guarded pointer must be tested
    // before hasClosed, which needs a living object.
    const QPointer<PrintConfirmationDialog> self(this);
    const std::optional<BaseResponse> reply = co_await bloc_->print(documentKey_);
    if (!self || hasClosed())
        co_return;
    hideBusy();
    if (showFailureToast(this, reply))
        co_return;
    // The dereference depends on the check above having stopped an empty reply.
    finishWith(QVariant::fromValue(*reply));
}
