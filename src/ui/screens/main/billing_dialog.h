#pragma once

#include "model/order_item.h"
#include "resources/dialog_shell.h"
#include "resources/http_client.h"
#include "resources/theme.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class BillingPage;
class DebouncedButton;
class QPushButton;

// A shop sale: the billing page with no dispenses, closed with the lines of its summary
// ("FACTURAR") or with nothing ("CANCELAR"). The lines are those the summary last built, so
// products added on "Agregar Producto" count once "Detalle Compra" has been shown again.
class BillingDialog : public DialogShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1150;
    static constexpr int kMaxHeight = 650;

    explicit BillingDialog(HttpClient client, QWidget* parent = nullptr,
                           int searchDebounceMs = Theme::searchDebounceMs);
    ~BillingDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the lines to invoice, or nothing.
    static QCoro::Task<std::optional<QList<OrderItem>>> openAndAwait(QWidget* parent,
                                                                     HttpClient client);
    static std::optional<QList<OrderItem>> linesOf(const std::optional<QVariant>& result);

    BillingPage* billingPage() const { return page_; }
    const QList<OrderItem>& lines() const { return lines_; }
    QPushButton* cancelButton() const { return cancel_; }
    DebouncedButton* invoiceButton() const { return invoice_; }

    // "CANCELAR" and "FACTURAR".
    void cancel();
    void invoice();

private:
    QWidget* buildButtons();

    BillingPage* page_;
    QList<OrderItem> lines_;
    QPushButton* cancel_ = nullptr;
    DebouncedButton* invoice_ = nullptr;
};
