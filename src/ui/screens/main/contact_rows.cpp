/*
 * Builds and keeps a list of text fields for e-mails or phones, each paired with the customer
 * entry it was made from. setEntries() and reset() replace the list, while addRow() and
 * removeRow() change it by one; a change ends in relabel(), which renews captions, tab order and
 * Enter targets from the current positions. A position is an index into rows_, so the callbacks
 * look up their field's position when they run instead of keeping it. Once the constructor has
 * run, the list holds at least one row.
 */
#include "screens/main/contact_rows.h"

#include "resources/custom_widgets.h"
#include "resources/text_field.h"
#include "resources/theme.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 8;
// Twelve pixels less than the field's box, so the round button fits inside it.
constexpr int kRemoveDiameter = Theme::fieldBoxHeight - 12;
constexpr int kAddFontSize = 15;

QToolButton* makeRemoveButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("removeRowButton"));
    button->setText(QStringLiteral("\u2212")); // minus sign
    QFont font = button->font();
    font.setPixelSize(24);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    CustomWidgets::makeRound(button, kRemoveDiameter);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Theme::error);
    button->setPalette(palette);
    return button;
}

QPushButton* makeAddButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(QStringLiteral("+  ") + caption, parent);
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                       " font-size: %2px; font-weight: 600; padding: 6px 4px; text-align: left; }"
                       "QPushButton:hover { color: %3; }"
                       "QPushButton:focus { text-decoration: underline; }")
            .arg(CustomWidgets::cssColour(Theme::brandDark))
            .arg(kAddFontSize)
            .arg(CustomWidgets::cssColour(Theme::text)));
    return button;
}

} // namespace

// Positions count from 0 and captions from 1: position 1 of the phones reads "Teléfono 2".
QString ContactRows::rowCaption(Kind kind, int position) {
    const QString word =
        kind == Kind::email ? QStringLiteral("Correo") : QStringLiteral("Teléfono");
    return word + QLatin1Char(' ') + QString::number(position + 1);
}

QString ContactRows::addCaption(Kind kind) {
    return kind == Kind::email ? QStringLiteral("Agregar Correo Electrónico")
                               : QStringLiteral("Agregar Teléfono");
}

ContactRows::ContactRows(Kind kind, RowValidator validator, QWidget* parent)
    : QWidget(parent), kind_(kind), validator_(std::move(validator)), rowsLayout_(new QVBoxLayout),
      add_(makeAddButton(this, addCaption(kind))) {
    setObjectName(kind == Kind::email ? QStringLiteral("emailRows") : QStringLiteral("phoneRows"));
    add_->setObjectName(kind == Kind::email ? QStringLiteral("addEmailButton")
                                            : QStringLiteral("addPhoneButton"));
    // Only a click moves the focus; a direct call of addRow() leaves it where it was.
    connect(add_, &QPushButton::clicked, this, [this] {
        addRow();
        // The new row is where the attendant types next.
        if (TextField* last = field(count() - 1))
            last->editor()->setFocus(Qt::OtherFocusReason);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing / 2);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(kSpacing);
    layout->addLayout(rowsLayout_);
    layout->addWidget(add_, 0, Qt::AlignLeft);
    // Comes last because it makes the first row, which needs rowsLayout_ in place and add_ as the
    // end of the tab order.
    reset();
}

ContactRows::~ContactRows() = default;

CustomerExtra ContactRows::emptyEntry() const {
    return kind_ == Kind::email ? EmailData::empty().extra : PhoneData::empty().extra;
}

// The old rows go first, because appendRow() gives a remove button to every row that finds rows_
// already filled. Relabelling waits until all rows exist, since a row's Enter target is the row
// after it.
void ContactRows::setEntries(const QList<CustomerExtra>& entries) {
    clearRows();
    for (const CustomerExtra& entry : entries)
        appendRow(entry);
    if (rows_.isEmpty())
        appendRow(emptyEntry());
    relabel();
}

void ContactRows::reset() {
    setEntries({});
}

void ContactRows::addRow() {
    appendRow(emptyEntry());
    relabel();
}

// Refuses position 0, and also -1, which positionOf() gives for a field that has left the list.
// Removing the last of three rows, position 2, moves the focus to min(2, 1) = 1, the new last row.
void ContactRows::removeRow(int position) {
    if (position <= 0 || position >= rows_.size())
        return;
    // Taken out before relabel(), so the rows behind close up: removing position 1 of three turns
    // "Correo 3" into "Correo 2".
    const Row row = rows_.takeAt(position);
    // The press that asked for it may still be on its way out of the button.
    row.field->hide();
    row.field->deleteLater();
    relabel();
    // The focus stays in the list, on the row that took the removed one's place.
    if (TextField* next = field(std::min(position, count() - 1)))
        next->editor()->setFocus(Qt::OtherFocusReason);
}

TextField* ContactRows::field(int position) const {
    return position >= 0 && position < rows_.size() ? rows_[position].field : nullptr;
}

QToolButton* ContactRows::removeButton(int position) const {
    return position >= 0 && position < rows_.size() ? rows_[position].remove : nullptr;
}

QWidget* ContactRows::firstEditor() const {
    return rows_.isEmpty() ? nullptr : rows_.first().field->editor();
}

// The typed text comes from the field, while the entry is passed on as the row received it;
// editing never changes row.entry.
QList<EmailData> ContactRows::emails() const {
    QList<EmailData> list;
    for (const Row& row : rows_)
        list.append(EmailData{row.field->text(), row.entry});
    return list;
}

QList<PhoneData> ContactRows::phones() const {
    QList<PhoneData> list;
    for (const Row& row : rows_)
        list.append(PhoneData{row.field->text(), row.entry});
    return list;
}

// The field is validated on the left of &&, so an earlier invalid row does not stop the later ones
// from showing their messages.
bool ContactRows::validate() {
    bool valid = true;
    for (const Row& row : rows_)
        valid = !row.field->validate() && valid;
    return valid;
}

void ContactRows::clearValidation() {
    for (const Row& row : rows_)
        row.field->clearValidation();
}

void ContactRows::appendRow(const CustomerExtra& entry) {
    TextFieldOptions options;
    options.text = entry.informationOne.value_or(QString());
    options.keyboard = kind_ == Kind::email ? KeyboardKind::email : KeyboardKind::phone;
    options.radius = Theme::iconFieldRadius;
    auto* field = new TextField(options, this);
    field->setObjectName(kind_ == Kind::email ? QStringLiteral("emailField")
                                              : QStringLiteral("phoneField"));
    // Captures the field and not its position, which shifts when a row above is removed.
    field->setValidator([this, field](const QString& text) -> std::optional<QString> {
        return validator_ ? validator_(positionOf(field), text) : std::nullopt;
    });
    // Every row but the first can be removed, from a button at the end of its box.
    QToolButton* remove = nullptr;
    // Tested before this row is appended, so only the first row of the list goes without a button.
    if (!rows_.isEmpty()) {
        remove = makeRemoveButton(field);
        connect(remove, &QToolButton::clicked, this,
                [this, field] { removeRow(positionOf(field)); });
        field->setTrailing(remove);
    }
    rows_.append(Row{field, remove, entry});
    rowsLayout_->addWidget(field);
    // Fires before relabel() has given the new row its caption; relabel() emits again once the
    // list is consistent.
    emit rowsChanged();
}

// Leaves rows_ empty, so the caller has to append a row afterwards. The fields are hidden at once
// because deleteLater() waits for the event loop.
void ContactRows::clearRows() {
    for (const Row& row : rows_) {
        row.field->hide();
        row.field->deleteLater();
    }
    rows_.clear();
}

void ContactRows::relabel() {
    // Tab walks the rows in order (each row's remove button after its field), then the button
    // that adds a row, whenever the rows were made.
    QWidget* previous = nullptr;
    // Links each widget to the one chained before it. Two rows give: first field, second field,
    // its remove button, add button.
    const auto chain = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (int position = 0; position < rows_.size(); ++position) {
        chain(rows_[position].field->editor());
        if (rows_[position].remove)
            chain(rows_[position].remove);
    }
    chain(add_);
    for (int position = 0; position < rows_.size(); ++position) {
        const QString caption = rowCaption(kind_, position);
        rows_[position].field->setCaption(caption);
        TextField* next = field(position + 1);
        // The last row gets null, so Enter there has no row to go to.
        rows_[position].field->setNextFocus(next ? next->editor() : nullptr);
        if (rows_[position].remove)
            rows_[position].remove->setAccessibleName(QStringLiteral("Eliminar ") + caption);
    }
    emit rowsChanged();
}

int ContactRows::positionOf(const TextField* field) const {
    for (int position = 0; position < rows_.size(); ++position) {
        if (rows_[position].field == field)
            return position;
    }
    return -1;
}
