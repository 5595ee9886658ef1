/*
 * Runs a two-page flow in one dialog: choose dispenses, review them, finish with the order lines.
 * The buttons look up viewOf(page_) when pressed and hand the action to act, so showPage, which
 * sets page_, the captions and the visible page together, decides what they do. The transactions
 * page works on the dialog's own selection_, and the billing page is built from what it holds and
 * reports back into lines_. finishWith takes lines_ out as a QVariant, which linesOf unpacks for
 * the caller of openAndAwait.
 */
#include "screens/main/transactions_dialog.h"

#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/local_manager.h"
#include "resources/slide_switch.h"
#include "resources/toast.h"
#include "screens/main/billing_page.h"
#include "screens/main/transactions_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 20;
constexpr int kButtonWidth = 220;

} // namespace

// LocalManager is asked for the group setting once, when selection_ is built; going back clears
// the choice but does not ask again.
TransactionsDialog::TransactionsDialog(HttpClient client, std::optional<Pump> pump,
                                       QList<Pump> pumps, QWidget* parent, int searchDebounceMs)
    : DialogShell(parent), client_(std::move(client)), pump_(std::move(pump)),
      pumps_(std::move(pumps)), searchDebounceMs_(searchDebounceMs),
      selection_(LocalManager::instance().isGroupGasAuthorization()) {
    setObjectName(QStringLiteral("transactionsDialog"));
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    slide_ = new SlideSwitch(card());
    layout->addWidget(slide_, 1);
    layout->addWidget(buildButtons());
    // This has to come last: showPage writes to slide_, left_ and right_, which the lines above
    // create.
    showPage(Page::transactions, makeTransactionsPage());
}

TransactionsDialog::~TransactionsDialog() = default;

QCoro::Task<std::optional<QList<OrderItem>>>
TransactionsDialog::openAndAwait(QWidget* parent, HttpClient client, std::optional<Pump> pump,
                                 QList<Pump> pumps) {
    DialogShell* dialog = showDialogWithInsets(
        parent, false,
        new TransactionsDialog(std::move(client), std::move(pump), std::move(pumps)));
    // The coroutine waits here until the dialog has a result. The parent is used only before this
    // point, so it is not touched after the wait.
    co_return linesOf(co_await DialogShell::awaitResult(dialog));
}

std::optional<QList<OrderItem>> TransactionsDialog::linesOf(const std::optional<QVariant>& result) {
    // No result and a result of another type both give nothing. An empty list would pass as a
    // list, but invoice never finishes with one.
    if (!result || !result->canConvert<QList<OrderItem>>())
        return std::nullopt;
    return result->value<QList<OrderItem>>();
}

TransactionsDialog::PageView TransactionsDialog::viewOf(Page page) {
    switch (page) {
    case Page::transactions:
        return {QStringLiteral("CANCELAR"), Action::cancel, QStringLiteral("SIGUIENTE"),
                Action::next};
    case Page::billing:
        return {QStringLiteral("REGRESAR"), Action::back, QStringLiteral("FACTURAR"),
                Action::invoice};
    }
    // Reached only by a value outside the enum: both captions are empty and both actions are zero,
    // which is cancel.
    return {};
}

TransactionsPage* TransactionsDialog::transactionsPage() const {
    // shown_ is a QPointer, so a deleted page reads as null, and the cast gives null while the
    // other page is shown.
    return qobject_cast<TransactionsPage*>(shown_.data());
}

BillingPage* TransactionsDialog::billingPage() const {
    return qobject_cast<BillingPage*>(shown_.data());
}

QWidget* TransactionsDialog::buildButtons() {
    auto* buttons = new QWidget(card());
    buttons->setObjectName(QStringLiteral("transactionsButtons"));
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    // The caption is empty until showPage sets it. The handler reads page_ at the press, not now,
    // so one button serves both pages.
    left_ = CustomWidgets::getBorderButton(buttons, QString(),
                                           QSize(kButtonWidth, Theme::confirmPictureHeight),
                                           [this] { act(viewOf(page_).leftAction); });
    left_->setObjectName(QStringLiteral("leftButton"));
    right_ = CustomWidgets::getConfirmButton(
        buttons, QString(), [this] { act(viewOf(page_).rightAction); },
        QSize(kButtonWidth, Theme::confirmPictureHeight));
    right_->setObjectName(QStringLiteral("rightButton"));
    layout->addWidget(left_);
    layout->addStretch(1);
    layout->addWidget(right_);
    return buttons;
}

// ---- moves ----

void TransactionsDialog::act(Action action) {
    // Once the dialog has closed, a late press is dropped and cannot finish or dismiss it a second
    // time.
    if (hasClosed())
        return;
    switch (action) {
    case Action::cancel:
        cancel();
        break;
    case Action::next:
        next();
        break;
    case Action::back:
        back();
        break;
    case Action::invoice:
        invoice();
        break;
    }
}

void TransactionsDialog::cancel() {
    // act is public and takes any action on any page, so each move checks that it belongs to the
    // page shown and otherwise does nothing.
    if (page_ == Page::transactions)
        dismiss();
}

void TransactionsDialog::next() {
    if (page_ != Page::transactions)
        return;
    if (selection_.isEmpty()) {
        showErrorToast(this, TransactionSelection::nothingSelectedMessage());
        return;
    }
    // The new billing page's summary hands its lines over once it is drawn.
    lines_.clear();
    showPage(Page::billing, makeBillingPage());
}

void TransactionsDialog::back() {
    if (page_ != Page::billing)
        return;
    // The choice is emptied before the new page is made, because that page reads the count from
    // selection_ while it is being built.
    selection_.clear();
    lines_.clear();
    showPage(Page::transactions, makeTransactionsPage());
}

void TransactionsDialog::invoice() {
    if (page_ != Page::billing)
        return;
    // lines_ is also empty between next and the first hand-over from the billing page, so a press
    // in that gap gets the same message.
    if (lines_.isEmpty()) {
        showErrorToast(this, TransactionSelection::nothingToInvoiceMessage());
        return;
    }
    finishWith(QVariant::fromValue(lines_));
}

void TransactionsDialog::showPage(Page page, QWidget* shown) {
    page_ = page;
    shown_ = shown;
    // The flag picks the side of the slide: the transactions page goes in the first slot, the
    // billing page in the second, and the other slot gets null.
    const bool first = page == Page::transactions;
    // The page left is not passed on: it slides out and is deleted, with its bloc or its cart.
    slide_->slideWidget(first, first ? shown : nullptr, first ? nullptr : shown);
    // The minimum height only grows: after a page that asks for 500, one that asks for 420 leaves
    // it at 500, so moving between pages does not lower it.
    slide_->setMinimumHeight(std::max(slide_->minimumHeight(), shown->sizeHint().height()));
    const PageView view = viewOf(page);
    left_->setText(view.left);
    left_->setAccessibleName(view.left);
    right_->setText(view.right);
    right_->setAccessibleName(view.right);
    setAccessibleName(first ? TransactionsPage::kTitle : BillingPage::kTitle);
}

TransactionsPage* TransactionsDialog::makeTransactionsPage() {
    // The page gets selection_ by reference, so a tap there changes the dialog's own choice, which
    // next then reads.
    return new TransactionsPage(client_, pump_, pumps_, selection_);
}

BillingPage* TransactionsDialog::makeBillingPage() {
    // Each hand-over replaces lines_ as a whole, so invoice sends the latest summary and not a sum
    // of several.
    return new BillingPage(
        client_, selection_.selected(), [this](const QList<OrderItem>& lines) { lines_ = lines; },
        searchDebounceMs_);
}
