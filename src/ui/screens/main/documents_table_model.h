#pragma once

#include "model/document.h"

#include <QAbstractTableModel>
#include <QList>

// The documents of the list, one row each: six texts, then the edit and the print buttons.
class DocumentsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        number = 0,
        customer,
        identificationType,
        identification,
        total,
        date,
        edit,
        print,
    };
    static constexpr int kColumnCount = print + 1;

    static const QString kEditName;
    static const QString kPrintName;

    explicit DocumentsTableModel(QObject* parent = nullptr);

    // Replaces the rows; rows already shown keep their place when the list only grew.
    void setDocuments(const QList<Document>& documents);
    const QList<Document>& documents() const { return documents_; }

    // A cell's text as the row shows it: absent values as the empty text, the rest as received.
    static QString cellText(const Document& document, int column);
    // The header row's titles, upper-cased; the button columns have none.
    static QString headerText(int column);
    static bool isButton(int column) { return column == edit || column == print; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Document> documents_;
};
