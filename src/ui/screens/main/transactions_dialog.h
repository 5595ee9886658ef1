#pragma once

#include "bloc/transaction_selection.h"
#include "model/order_item.h"
#include "model/pump.h"
#include "resources/dialog_shell.h"
#include "resources/http_client.h"
#include "resources/theme.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class BillingPage;
class DebouncedButton;
class QPushButton;
class SlideSwitch;
class TransactionsPage;

// Invoicing fuel: the attendant chooses finished dispenses on the transactions page, then
// reviews them on the billing page (where shop products may be added) and closes the dialog
// with the document lines. Every other way out yields nothing.
//
// Two pages and four moves, written as one table (viewOf): each page names its two buttons and
// what they do. Pages are built anew at every move: going back lists the dispenses again and
// empties the choice, going forward starts a new, empty cart.
class TransactionsDialog : public DialogShell {
    Q_OBJECT
public:
    enum class Page { transactions = 0, billing = 1 };
    enum class Action { cancel, next, back, invoice };
    struct PageView {
        QString left;
        Action leftAction;
        QString right;
        Action rightAction;
    };

    static constexpr int kMaxWidth = 1150;
    static constexpr int kMaxHeight = 650;

    // pump: the dispenser to list first (none: the first of the monitor's pumps).
    TransactionsDialog(HttpClient client, std::optional<Pump> pump, QList<Pump> pumps,
                       QWidget* parent = nullptr, int searchDebounceMs = Theme::searchDebounceMs);
    ~TransactionsDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the lines to invoice, or nothing.
    static QCoro::Task<std::optional<QList<OrderItem>>>
    openAndAwait(QWidget* parent, HttpClient client, std::optional<Pump> pump, QList<Pump> pumps);
    // The lines a closed dialog carries, or nothing.
    static std::optional<QList<OrderItem>> linesOf(const std::optional<QVariant>& result);

    // What each page shows on its buttons and what they do.
    static PageView viewOf(Page page);

    Page page() const { return page_; }
    const TransactionSelection& selection() const { return selection_; }
    // The lines as the billing page's summary last built them.
    const QList<OrderItem>& lines() const { return lines_; }
    // The page shown now; null for the other.
    TransactionsPage* transactionsPage() const;
    BillingPage* billingPage() const;
    QPushButton* leftButton() const { return left_; }
    DebouncedButton* rightButton() const { return right_; }

    // Runs a button's move: "CANCELAR", "SIGUIENTE", "REGRESAR", "FACTURAR".
    void act(Action action);

private:
    QWidget* buildButtons();
    void cancel();
    void next();
    void back();
    void invoice();
    void showPage(Page page, QWidget* shown);
    TransactionsPage* makeTransactionsPage();
    BillingPage* makeBillingPage();

    HttpClient client_;
    std::optional<Pump> pump_;
    QList<Pump> pumps_;
    int searchDebounceMs_;
    Page page_ = Page::transactions;
    TransactionSelection selection_;
    QList<OrderItem> lines_;
    SlideSwitch* slide_ = nullptr;
    QPointer<QWidget> shown_;
    QPushButton* left_ = nullptr;
    DebouncedButton* right_ = nullptr;
};
