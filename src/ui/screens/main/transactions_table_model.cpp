/*
 * Presents a list of transactions as table cells, working out texts and flags at each request
 * instead of storing them. The rows and the company are replaced together by setTransactions. The
 * selection is changed elsewhere, so whoever changes it must call refreshSelection, or the views
 * keep their old picture. cellText serves the display, tooltip and accessible texts, while three
 * roles of its own give the delegate the selector kind and the selected and invoiceable flags.
 */
#include "screens/main/transactions_table_model.h"

#include "bloc/sale_amounts.h"
#include "resources/utils.h"

namespace {

QString textOf(const std::optional<QString>& value) {
    return value.value_or(QString());
}

// "Hoy 10:15", "Ayer 10:15", "Mañana 10:15" or "dd/MM/yyyy HH:mm"; a date that cannot be read
// is shown as received.
QString dateText(const Transaction& transaction) {
    // Trimming drops the joining space when one part is missing: a time of 10:15 without a date
    // gives "10:15", and neither part gives an empty text.
    const QString when =
        (textOf(transaction.finalPumpDate) + QLatin1Char(' ') + textOf(transaction.finalPumpTime))
            .trimmed();
    return Utils::getDateTime(when).value_or(when);
}

} // namespace

TransactionsTableModel::TransactionsTableModel(const TransactionSelection& selection,
                                               QObject* parent)
    : QAbstractTableModel(parent), selection_(selection) {}

void TransactionsTableModel::setTransactions(QList<Transaction> transactions,
                                             std::optional<Company> company) {
    // The reset makes views drop their current cell and read everything again, so no index to an
    // old row stays in use.
    beginResetModel();
    transactions_ = std::move(transactions);
    company_ = std::move(company);
    endResetModel();
}

void TransactionsTableModel::refreshSelection() {
    // With no rows the last row would be -1, which gives no valid index to end the range.
    if (!transactions_.isEmpty())
        emit dataChanged(index(0, 0), index(int(transactions_.size()) - 1, kColumnCount - 1));
}

QString TransactionsTableModel::headerText(int column) {
    switch (column) {
    case date:
        return QStringLiteral("Fecha");
    case number:
        return QStringLiteral("Consecutivo");
    case customer:
        return QStringLiteral("Nombre Cliente");
    case attendant:
        return QStringLiteral("Despachado Por");
    case product:
        return QStringLiteral("Producto");
    case quantity:
        return QStringLiteral("Cantidad");
    case amount:
        return QStringLiteral("Monto");
    default:
        return QString();
    }
}

QString TransactionsTableModel::cellText(int row, int column) const {
    const Transaction& shown = transactions_.at(row);
    // While a dispense can still be invoiced, fixed texts stand in for its number and customer,
    // whatever the transaction holds.
    const bool invoiceable = TransactionSelection::canCreateInvoice(shown);
    switch (column) {
    case selector:
        // This text is for tooltips and assistive tools; data withholds it from the display role,
        // as the delegate draws the selector instead.
        if (selectorOf(row) == Selector::none)
            return QString();
        return selection_.isSelected(shown) ? QStringLiteral("Seleccionado")
                                            : QStringLiteral("No seleccionado");
    case date:
        return dateText(shown);
    case number:
        return invoiceable ? kNotInvoicedText : textOf(shown.cdTransaction);
    case customer:
        return invoiceable ? kNoCustomerText : textOf(shown.customerName);
    case attendant:
        return textOf(shown.personName);
    case product:
        return textOf(shown.productName);
    case quantity:
        // The quantity is shown as received, without rounding: "12.5" becomes "12.5 Lts".
        return shown.finalQuantity ? *shown.finalQuantity + QStringLiteral(" Lts") : QString();
    case amount: {
        // Without a company the number of digits is unknown, so the cell stays blank. An amount
        // that getAmount cannot format is shown as received.
        if (!company_ || !shown.finalAmount)
            return QString();
        return Utils::getAmount(*shown.finalAmount, SaleAmounts::digitsOf(company_))
            .value_or(*shown.finalAmount);
    }
    default:
        return QString();
    }
}

TransactionsTableModel::Selector TransactionsTableModel::selectorOf(int row) const {
    // The selector depends on isSelectable, while the row's colours depend on canCreateInvoice
    // through invoiceableRole, so a change to one does not move the other.
    if (!TransactionSelection::isSelectable(transactions_.at(row)))
        return Selector::none;
    return selection_.isGroupMode() ? Selector::checkBox : Selector::radio;
}

int TransactionsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(transactions_.size());
}

int TransactionsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TransactionsTableModel::data(const QModelIndex& index, int role) const {
    // at() needs a row inside the list, so this check covers all the roles below.
    if (!index.isValid() || !hasRow(index.row()))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == selector ? QVariant() : cellText(row, index.column());
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return cellText(row, index.column());
    case selectorRole:
        // The kind travels as a plain int, and the delegate turns it back into a Selector.
        return int(selectorOf(row));
    case selectedRole:
        return selection_.isSelected(transactions_.at(row));
    case invoiceableRole:
        return TransactionSelection::canCreateInvoice(transactions_.at(row));
    default:
        return {};
    }
}

QVariant TransactionsTableModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    // Row headers get no value, and the selector column gets an empty title from headerText.
    if (orientation == Qt::Horizontal &&
        (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return headerText(section);
    return {};
}
