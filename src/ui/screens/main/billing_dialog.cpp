/*
 * Wraps a billing page in a modal card with a cancel and an invoice button and turns the outcome
 * into an optional list of lines. The page reports its lines through a callback that replaces
 * lines_, and invoice() closes the dialog with the latest list. openAndAwait() shows the dialog,
 * suspends until it closes and unpacks the result.
 */
#include "screens/main/billing_dialog.h"

#include "bloc/transaction_selection.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/toast.h"
#include "screens/main/billing_page.h"
#include "screens/main/transactions_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 20;
constexpr int kButtonWidth = 220;

} // namespace

BillingDialog::BillingDialog(HttpClient client, QWidget* parent, int searchDebounceMs)
    : DialogShell(parent),
      page_(new BillingPage(
          std::move(client), {}, [this](const QList<OrderItem>& lines) { lines_ = lines; },
          searchDebounceMs)) {
    setObjectName(QStringLiteral("billingDialog"));
    setAccessibleName(BillingPage::kTitle);
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    // The page was created without a parent; from here the card owns it and deletes it along with
    // itself.
    page_->setParent(card());
    // The stretch of 1 gives spare height to the page, so the button row keeps its natural height.
    layout->addWidget(page_, 1);
    layout->addWidget(buildButtons());
}

BillingDialog::~BillingDialog() = default;

QCoro::Task<std::optional<QList<OrderItem>>> BillingDialog::openAndAwait(QWidget* parent,
                                                                         HttpClient client) {
    DialogShell* dialog = showDialogWithInsets(parent, false, new BillingDialog(std::move(client)));
    co_return linesOf(co_await DialogShell::awaitResult(dialog));
}

// Both dialogs pack their result the same way, so the unpacking is shared; changing what invoice()
// stores means changing this too.
std::optional<QList<OrderItem>> BillingDialog::linesOf(const std::optional<QVariant>& result) {
    return TransactionsDialog::linesOf(result);
}

QWidget* BillingDialog::buildButtons() {
    auto* buttons = new QWidget(card());
    buttons->setObjectName(QStringLiteral("billingButtons"));
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    cancel_ = CustomWidgets::getBorderButton(buttons, QStringLiteral("CANCELAR"),
                                             QSize(kButtonWidth, Theme::confirmPictureHeight),
                                             [this] { cancel(); });
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    invoice_ = CustomWidgets::getConfirmButton(
        buttons, QStringLiteral("FACTURAR"), [this] { invoice(); },
        QSize(kButtonWidth, Theme::confirmPictureHeight));
    invoice_->setObjectName(QStringLiteral("invoiceButton"));
    layout->addWidget(cancel_);
    // Pushes the two buttons to opposite edges of the row.
    layout->addStretch(1);
    layout->addWidget(invoice_);
    return buttons;
}

void BillingDialog::cancel() {
    dismiss();
}

// A press that arrives after the dialog has closed is ignored, so the result is not delivered a
// second time. With no lines the dialog stays open and shows a message, so an accepted sale has at
// least one line.
void BillingDialog::invoice() {
    if (hasClosed())
        return;
    if (lines_.isEmpty()) {
        showErrorToast(this, TransactionSelection::nothingToInvoiceMessage());
        return;
    }
    // linesOf() expects exactly this type inside the variant: a QList<OrderItem>.
    finishWith(QVariant::fromValue(lines_));
}
