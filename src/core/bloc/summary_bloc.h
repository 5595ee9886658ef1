#pragma once

#include "bloc/base_bloc.h"
#include "model/company.h"
#include "model/order_item.h"
#include "model/product.h"
#include "model/transaction.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The billing summary: the document lines built from the page's transactions and cart (see
// SaleLines), published on a stream, and the amounts shown beside them (see SaleAmounts).
class SummaryBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit SummaryBloc(QObject* parent = nullptr);
    ~SummaryBloc() override;

    Stream<QList<OrderItem>>& items() { return items_; }
    const QList<OrderItem>& currentItems() const { return current_; }

    // Appends one line per transaction, then one per cart product, and publishes the list.
    // Entries that cannot be sold become no line; the reasons, one per such entry, come back
    // for the attendant (none when every entry went in).
    QStringList addList(const QList<Transaction>& transactions, const QList<Product>& cart);
    // Keeps and publishes the list without the line at that index; the removed line, or nothing
    // (and no change) for an index outside the list.
    std::optional<OrderItem> removeItem(qsizetype index);

    // The line's amount as shown with the company's decimals; nothing when it cannot be priced.
    static std::optional<QString> getAmount(const OrderItem& line, const Company& company);
    // The current list's total as shown, with the stored company; nothing without a stored
    // company or when a line cannot be priced.
    std::optional<QString> getTotalAmount() const;
    // Closes the stream: nothing is published afterwards.
    void dispose();

private:
    void publish();

    Stream<QList<OrderItem>> items_;
    QList<OrderItem> current_;
};
