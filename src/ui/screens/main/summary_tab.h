#pragma once

#include "bloc/cart.h"
#include "model/order_item.h"
#include "model/transaction.h"
#include "resources/stream.h"
#include "screens/main/billing_list_area.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QTableView;
class SummaryBloc;
class SummaryTableModel;

// "Detalle Compra": the lines to invoice, built anew each time the tab is shown from the page's
// transactions and the cart, with the sale's total. Once the tab has been drawn it builds the
// lines and hands them to the page; a trash button takes a line out (and a shop product that is
// not sold by the litre out of the cart with it) and hands the new list over again. An entry
// whose numbers cannot be sold becomes no line; the attendant is told which and why.
class SummaryTab : public QWidget {
    Q_OBJECT
public:
    using State = BillingListArea::State;
    using ItemsChanged = std::function<void(const QList<OrderItem>&)>;

    static inline const QString kEmptyText = QStringLiteral("Sin detalle agregado");
    static constexpr int kListMaxHeight = 300;

    SummaryTab(QList<Transaction> transactions, Cart& cart, ItemsChanged onItemsChanged,
               QWidget* parent = nullptr);
    ~SummaryTab() override;

    static QString totalCaption();

    State state() const;
    const QList<OrderItem>& lines() const;
    QTableView* table() const { return table_; }
    SummaryTableModel* model() const { return model_; }
    // The total as shown; empty until it is known.
    QString totalText() const;
    // Where a line's trash button lies, in the table's viewport.
    QRect removeRect(int row) const;

    // Builds the lines from the transactions and the cart and hands them over.
    void build();
    // The trash button of a line.
    void removeLine(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTable();
    QWidget* buildTotalRow();
    void onLines(const Stream<QList<OrderItem>>::Event& event);
    void showTotal();
    void placeColumns();

    QList<Transaction> transactions_;
    Cart& cart_;
    ItemsChanged onItemsChanged_;
    SummaryBloc* bloc_;
    BillingListArea* area_ = nullptr;
    QTableView* table_ = nullptr;
    SummaryTableModel* model_ = nullptr;
    QWidget* totalRow_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* unpriced_ = nullptr;
};
