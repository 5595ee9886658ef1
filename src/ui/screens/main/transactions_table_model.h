#pragma once

#include "bloc/transaction_selection.h"
#include "model/company.h"
#include "model/transaction.h"

#include <QAbstractTableModel>
#include <QList>
#include <optional>

// A pump's finished dispenses, one row each: the selector, date, document number, customer,
// attendant, product, litres and amount. A dispense that may still be invoiced shows
// "Sin facturar" and "Por definir" and takes a selector (a check box when any number may be
// chosen, a radio button when one); one already invoiced shows its document and customer and
// takes none. Without a stored company the amount stays blank.
class TransactionsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { selector = 0, date, number, customer, attendant, product, quantity, amount };
    static constexpr int kColumnCount = amount + 1;

    enum class Selector { none, checkBox, radio };
    enum Role {
        selectorRole = Qt::UserRole + 1, // Selector as int
        selectedRole,                    // the row's dispense is chosen
        invoiceableRole,                 // the row is drawn as one that may be invoiced
    };

    static inline const QString kNotInvoicedText = QStringLiteral("Sin facturar");
    static inline const QString kNoCustomerText = QStringLiteral("Por definir");

    TransactionsTableModel(const TransactionSelection& selection, QObject* parent = nullptr);

    void setTransactions(QList<Transaction> transactions, std::optional<Company> company);
    const QList<Transaction>& transactions() const { return transactions_; }
    bool hasRow(int row) const { return row >= 0 && row < transactions_.size(); }
    const Transaction& transaction(int row) const { return transactions_.at(row); }
    // The selection changed: the selectors are drawn again.
    void refreshSelection();

    static QString headerText(int column);
    QString cellText(int row, int column) const;
    Selector selectorOf(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TransactionSelection& selection_;
    QList<Transaction> transactions_;
    std::optional<Company> company_;
};
