/*
 * Serves the documents to the table view as a flat grid and tells the view about changes with the
 * mildest signal that fits. setDocuments() compares the new list with the held one and announces
 * appended rows, changed cells or a full reset. The texts come from static functions that data()
 * and headerData() call, and the two button columns give no display text but do give names and
 * descriptions for tooltips and screen readers.
 */
#include "screens/main/documents_table_model.h"

#include <array>

const QString DocumentsTableModel::kEditName = QStringLiteral("Editar documento");
const QString DocumentsTableModel::kPrintName = QStringLiteral("Imprimir documento");

namespace {

const std::array<QString, DocumentsTableModel::kColumnCount> kTitles{
    QStringLiteral("Nº Documento"),
    QStringLiteral("Nombre Cliente"),
    QStringLiteral("Tipo Identificación"),
    QStringLiteral("Nº Identificación"),
    QStringLiteral("Total Venta"),
    QStringLiteral("Fecha Emisión"),
    QString(),
    QString()};

// Compares with the == of Document, so a list that grew while an earlier row came to differ is no
// prefix match and ends in the reset of setDocuments().
bool startsWith(const QList<Document>& list, const QList<Document>& prefix) {
    return list.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), list.begin());
}

} // namespace

DocumentsTableModel::DocumentsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DocumentsTableModel::setDocuments(const QList<Document>& documents) {
    const auto shown = static_cast<int>(documents_.size());
    const auto wanted = static_cast<int>(documents.size());
    if (shown > 0 && wanted > shown && startsWith(documents, documents_)) {
        // A new page: the rows in view stay, so does the scrolling.
        beginInsertRows(QModelIndex(), shown, wanted - 1);
        // Assigned between the begin and end calls, as Qt requires, because rowCount() reads this
        // list. Going from 20 documents to 40 announces rows 20 to 39, both ends included.
        documents_ = documents;
        endInsertRows();
        return;
    }
    if (shown > 0 && wanted == shown) {
        // The same rows, some amended.
        documents_ = documents;
        // Covers the whole grid, as equal length is the sole test here; a different list of the
        // same size is refreshed this way too.
        emit dataChanged(index(0, 0), index(shown - 1, kColumnCount - 1));
        return;
    }
    // An empty list on either side, a shorter one or one with another beginning ends here, and the
    // view drops its selection and current cell.
    beginResetModel();
    documents_ = documents;
    endResetModel();
}

QString DocumentsTableModel::cellText(const Document& document, int column) {
    switch (column) {
    case number:
        return document.cdTransaction.value_or(QString());
    case customer:
        return document.personNameCustomer.value_or(QString());
    case identificationType:
        return document.nmIdentification.value_or(QString());
    case identification:
        return document.personIdentificationCustomer.value_or(QString());
    case total:
        return document.totalAmount.value_or(QString());
    case date:
        return document.createdAt.value_or(QString());
    default:
        return QString();
    }
}

QString DocumentsTableModel::headerText(int column) {
    if (column < 0 || column >= kColumnCount)
        return QString();
    return kTitles.at(column).toUpper();
}

int DocumentsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(documents_.size());
}

int DocumentsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant DocumentsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= documents_.size())
        return {};
    const Document& document = documents_.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return isButton(column) ? QVariant() : QVariant(cellText(document, column));
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        if (column == edit)
            return kEditName;
        if (column == print)
            return kPrintName;
        return cellText(document, column);
    case Qt::AccessibleDescriptionRole:
        // Which document a button acts on.
        return isButton(column) ? QVariant(cellText(document, number)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DocumentsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole) {
        // A long title takes a second line in a narrow window rather than losing its end.
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        return QVariant::fromValue(Qt::Alignment(flags));
    }
    return {};
}
