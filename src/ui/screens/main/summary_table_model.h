#pragma once

#include "model/company.h"
#include "model/order_item.h"
#include "model/product.h"

#include <QAbstractTableModel>
#include <QList>
#include <optional>

// The lines to invoice, one row each: description, quantity (" Lts" for litres), unit price and
// line amount in the company's amount format, and the trash button. Without a stored company the
// price and the amount stay blank.
class SummaryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { description = 0, quantity, price, amount, remove };
    static constexpr int kColumnCount = remove + 1;

    explicit SummaryTableModel(QObject* parent = nullptr);

    // The lines, the cart they were built from (it tells litre products) and the company.
    void setLines(QList<OrderItem> lines, QList<Product> cart, std::optional<Company> company);
    const QList<OrderItem>& lines() const { return lines_; }

    static QString headerText(int column);
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<OrderItem> lines_;
    QList<Product> cart_;
    std::optional<Company> company_;
};
