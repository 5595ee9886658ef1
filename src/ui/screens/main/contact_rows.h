#pragma once

#include "model/customer_extra.h"
#include "model/email_data.h"
#include "model/phone_data.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextField;

// The e-mail or the phone rows of the customer form. Each row is a field labelled with its
// kind and position ("Correo 1", "Teléfono 2", ...) that edits one customer entry: an entry
// loaded with the customer keeps its server id, a row added on the terminal gets a new entry.
// Every row after the first has a remove button; the button under the rows appends an empty
// row. Enter in a row moves to the next row of the list; the last row just lets go.
class ContactRows : public QWidget {
    Q_OBJECT
public:
    enum class Kind { email, phone };

    // The message under a row for its text, given its position (0 for the first row).
    using RowValidator = std::function<std::optional<QString>(int position, const QString& text)>;

    static QString rowCaption(Kind kind, int position);
    static QString addCaption(Kind kind);

    ContactRows(Kind kind, RowValidator validator, QWidget* parent = nullptr);
    ~ContactRows() override;

    Kind kind() const { return kind_; }
    // One row per entry, each editing that entry; no entries leaves one empty row.
    void setEntries(const QList<CustomerExtra>& entries);
    // One empty row.
    void reset();
    void addRow();
    // The first row stays.
    void removeRow(int position);

    int count() const { return static_cast<int>(rows_.size()); }
    TextField* field(int position) const;
    QToolButton* removeButton(int position) const;
    QPushButton* addButton() const { return add_; }
    // Where the focus goes when it enters the list.
    QWidget* firstEditor() const;

    // The rows in order, each with its text as typed and its entry.
    QList<EmailData> emails() const;
    QList<PhoneData> phones() const;

    // Shows every row's message; true when all rows are valid.
    bool validate();
    void clearValidation();

signals:
    // Rows were added or removed (the first row may be another field now).
    void rowsChanged();

private:
    struct Row {
        TextField* field;
        QToolButton* remove;
        CustomerExtra entry;
    };

    CustomerExtra emptyEntry() const;
    void appendRow(const CustomerExtra& entry);
    void clearRows();
    void relabel();
    int positionOf(const TextField* field) const;

    Kind kind_;
    RowValidator validator_;
    QList<Row> rows_;
    QVBoxLayout* rowsLayout_;
    QPushButton* add_;
};
