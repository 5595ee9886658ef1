/*
 * Turns order items into table cells, formatting on demand from the lines, cart and company last
 * given to setLines(). data() and headerData() pick the role and leave the wording to cellText()
 * and headerText(). Nothing is editable here: a changed sale arrives as a whole new set.
 */
#include "screens/main/summary_table_model.h"

#include "bloc/sale_amounts.h"
#include "bloc/sale_lines.h"
#include "bloc/summary_bloc.h"
#include "resources/utils.h"

SummaryTableModel::SummaryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// All three are replaced within one reset, so a view never combines new lines with the old cart or
// company. The reset also makes earlier indexes invalid.
void SummaryTableModel::setLines(QList<OrderItem> lines, QList<Product> cart,
                                 std::optional<Company> company) {
    beginResetModel();
    lines_ = std::move(lines);
    cart_ = std::move(cart);
    company_ = std::move(company);
    endResetModel();
}

QString SummaryTableModel::headerText(int column) {
    switch (column) {
    case description:
        return QStringLiteral("Descripción");
    case quantity:
        return QStringLiteral("Cantidad");
    case price:
        return QStringLiteral("Precio");
    case amount:
        return QStringLiteral("Monto");
    default:
        return QString();
    }
}

// The row must exist, since at() does not tolerate one out of range; data() checks this before
// calling.
QString SummaryTableModel::cellText(int row, int column) const {
    const OrderItem& line = lines_.at(row);
    switch (column) {
    case description:
        return line.productName.value_or(QString());
    case quantity:
        return SaleLines::quantityText(line, cart_);
    case price:
        if (!company_)
            return QString();
        // A price that cannot be formatted is shown as the line holds it, whereas an amount that
        // cannot be worked out stays blank.
        return Utils::getAmount(line.unitPrice, SaleAmounts::digitsOf(company_))
            .value_or(line.unitPrice);
    case amount:
        if (!company_)
            return QString();
        return SummaryBloc::getAmount(line, *company_).value_or(QString());
    case remove:
        return QStringLiteral("Eliminar");
    default:
        return QString();
    }
}

int SummaryTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: the invisible root has the rows, and a cell, being a valid parent, has
    // none.
    return parent.isValid() ? 0 : int(lines_.size());
}

int SummaryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SummaryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The delegate draws an icon in the remove column, so no display text is given there. The
        // word "Eliminar" still reaches the tooltip and assistive tools through the roles below.
        return index.column() == remove ? QVariant() : cellText(index.row(), index.column());
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == description ? Qt::AlignLeft | Qt::AlignVCenter
                                                                 : Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant SummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows get no captions from the model.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return headerText(section);
    // The description's caption stands over the descriptions, which read from the left.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == description ? Qt::AlignLeft | Qt::AlignVCenter
                                                          : Qt::AlignCenter);
    return {};
}
