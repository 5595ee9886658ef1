/*
 * Draws the quantity cell of a catalogue row, works out which control a tap hit, and runs the line
 * edit laid over the cell. Painting, hit testing and editor placement take their rectangles from
 * partRect, so what is drawn, what reacts and what is edited stay aligned. The model's roles
 * supply the state and the text. Quantity changes travel the other way as signals: partClicked for
 * a tap on a control, quantityTyped for each edit, quantityCommitted when the view commits the
 * editor. The delegate does not write the quantity into the model; the receiver of the signals has
 * to do that.
 */
#include "screens/main/product_row_delegate.h"

#include "resources/custom_widgets.h"
#include "resources/decimal_text_input_formatter.h"
#include "resources/formatter_validator.h"
#include "resources/theme.h"
#include "screens/main/billing_table_style.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

using State = ProductTableModel::QuantityState;
using Part = ProductRowDelegate::Part;

constexpr int kGap = 9;
constexpr int kFieldRadius = 8;
constexpr qreal kStroke = 2.0;
constexpr int kSignHalf = 6;

// Only size and weight are replaced; family and the other attributes still come from the view's
// font.
QFont fontOf(const QStyleOptionViewItem& option, QFont::Weight weight) {
    QFont font = option.font;
    font.setPixelSize(BillingTableStyle::kTextSize);
    font.setWeight(weight);
    return font;
}

// The disc is filled without an outline, so it keeps to its area. The sign's strokes reach
// kSignHalf to each side of the centre, 12 pixels plus the round caps.
void paintRoundButton(QPainter* painter, const QRectF& area, const QColor& fill, bool plus) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(area);
    painter->setPen(QPen(Theme::white, kStroke, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = area.center();
    painter->drawLine(centre - QPointF(kSignHalf, 0), centre + QPointF(kSignHalf, 0));
    if (plus)
        painter->drawLine(centre - QPointF(0, kSignHalf), centre + QPointF(0, kSignHalf));
}

} // namespace

ProductRowDelegate::ProductRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// QRect::center rounds down for even sizes, and the + 1 in each formula makes up for it. In a 170
// by 50 cell at the origin the centre is (84, 24): the add button spans x 25 to 144, leaving 25
// pixels on both sides, and the 32 pixel controls span y 9 to 40, leaving 9 above and below.
QRect ProductRowDelegate::partRect(const QRect& cell, Part part) {
    const int top = cell.center().y() - kControlHeight / 2 + 1;
    if (part == Part::add) {
        QRect area(0, top, kAddWidth, kControlHeight);
        area.moveLeft(cell.center().x() - kAddWidth / 2 + 1);
        return area;
    }
    // The group is 30 + 9 + 80 + 9 + 30 = 158 pixels wide. In a 170 pixel cell it starts at x 6:
    // minus covers 6 to 35, the field 45 to 124, plus 134 to 163.
    const int whole = kRoundButton * 2 + kFieldWidth + kGap * 2;
    const int left = cell.center().x() - whole / 2 + 1;
    const int buttonTop = cell.center().y() - kRoundButton / 2 + 1;
    switch (part) {
    case Part::minus:
        return {left, buttonTop, kRoundButton, kRoundButton};
    case Part::field:
        return {left + kRoundButton + kGap, top, kFieldWidth, kControlHeight};
    case Part::plus:
        return {left + kRoundButton + kGap * 2 + kFieldWidth, buttonTop, kRoundButton,
                kRoundButton};
    // Part::none has no place; the null rectangle returned contains no point.
    default:
        return {};
    }
}

// The state decides which parts exist, so the same point can mean different things: in a 170 by 50
// cell at the origin, (50, 25) is the add button before the product is in the cart and the field
// afterwards. Points in the gaps, such as (40, 25), give none.
ProductRowDelegate::Part ProductRowDelegate::partAt(const QRect& cell, const QPoint& pos,
                                                    State state) {
    if (state == State::notInCart)
        return partRect(cell, Part::add).contains(pos) ? Part::add : Part::none;
    // An out-of-stock cell shows only text, so it has nothing to tap.
    if (state != State::inCart)
        return Part::none;
    for (const Part part : {Part::minus, Part::field, Part::plus}) {
        if (partRect(cell, part).contains(pos))
            return part;
    }
    return Part::none;
}

// Half-typed text has to match too, since it is checked while typing. With 2 decimals "", "12",
// "12." and ".5" pass, while "12.345" does not; with 0 decimals the point itself is refused.
QString ProductRowDelegate::quantityPattern(int decimals) {
    if (decimals <= 0)
        return QStringLiteral("^[0-9]*$");
    return QStringLiteral("^[0-9]*([.][0-9]{0,%1})?$").arg(decimals);
}

void ProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (index.column() == ProductTableModel::quantity) {
        paintQuantity(painter, option, index);
        return;
    }
    QStyleOptionViewItem padded = option;
    padded.rect.adjust(BillingTableStyle::kCellPadding, 0, -BillingTableStyle::kCellPadding, 0);
    // Without this flag the base class draws no focus frame around text cells. The quantity cell
    // shows the focus itself, with a thicker accent border.
    padded.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, padded, index);
}

void ProductRowDelegate::paintQuantity(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    // A missing role value converts to 0, which is outOfStock, so such a cell offers no controls.
    const auto state = State(index.data(ProductTableModel::quantityStateRole).toInt());
    const QRect& cell = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (state) {
    case State::outOfStock:
        painter->setFont(fontOf(option, QFont::DemiBold));
        painter->setPen(Theme::brand);
        painter->drawText(cell, Qt::AlignCenter, ProductTableModel::kOutOfStockText);
        break;
    case State::notInCart: {
        // The half-pixel inset centres a one-pixel pen on whole pixels; with antialiasing the
        // border would otherwise blur over two.
        const QRectF button = QRectF(partRect(cell, Part::add)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focused = option.state & QStyle::State_HasFocus;
        painter->setPen(QPen(focused ? Theme::brand : Theme::grey, focused ? 2 : 1));
        painter->setBrush(Theme::white);
        painter->drawRoundedRect(button, Theme::borderButtonRadius, Theme::borderButtonRadius);
        painter->setFont(fontOf(option, QFont::DemiBold));
        painter->setPen(Theme::greyDark);
        painter->drawText(button, Qt::AlignCenter, ProductTableModel::kAddText);
        break;
    }
    case State::inCart: {
        // The flag only picks the colour. partAt does not know it, so a tap on a grey plus is
        // still reported and the receiver must check the stock.
        const bool more = index.data(ProductTableModel::hasMoreRole).toBool();
        paintRoundButton(painter, partRect(cell, Part::minus), Theme::greyDark, false);
        paintRoundButton(painter, partRect(cell, Part::plus), more ? Theme::brand : Theme::grey,
                         true);
        const QRectF field = QRectF(partRect(cell, Part::field)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focused = option.state & QStyle::State_HasFocus;
        painter->setPen(QPen(focused ? Theme::brand : Theme::grey, focused ? 2 : 1));
        painter->setBrush(Theme::white);
        painter->drawRoundedRect(field, kFieldRadius, kFieldRadius);
        painter->setFont(fontOf(option, QFont::Normal));
        painter->setPen(Theme::text);
        const QString text = index.data(ProductTableModel::fieldTextRole).toString();
        // Long text is cut with an ellipsis 8 pixels short of the field's width, which keeps it
        // off the border.
        painter->drawText(
            field, Qt::AlignCenter,
            QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, int(field.width()) - 8));
        break;
    }
    }
    painter->restore();
}

bool ProductRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Qt delivers the second press of a quick pair as a double click, so fast taps on plus must be
    // handled here as presses too.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (index.column() != ProductTableModel::quantity || (!press && !release))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto state = State(index.data(ProductTableModel::quantityStateRole).toInt());
    const Part part = partAt(option.rect, mouse->position().toPoint(), state);
    // Gaps, out-of-stock cells and other mouse buttons get the base class's normal treatment.
    if (part == Part::none || mouse->button() != Qt::LeftButton)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The press is taken too, so a tap on a button neither selects nor starts anything else.
    if (release)
        emit partClicked(index, part);
    return true;
}

QWidget* ProductRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    // The parent passed in is the view's viewport, and the view disposes of the editor when
    // editing ends. The validator is a child of the editor and goes with it.
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("quantityEditor"));
    editor->setAccessibleName(ProductTableModel::headerText(ProductTableModel::quantity));
    editor->setAlignment(Qt::AlignCenter);
    editor->setFrame(false);
    QFont font = editor->font();
    font.setPixelSize(BillingTableStyle::kTextSize);
    editor->setFont(font);
    editor->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 2px solid %2;"
                       " border-radius: %3px; }")
            .arg(CustomWidgets::cssColour(Theme::white), CustomWidgets::cssColour(Theme::brand))
            .arg(kFieldRadius));
    const int decimals = index.data(ProductTableModel::decimalsRole).toInt();
    editor->setValidator(
        new FormatterValidator(DecimalTextInputFormatter(quantityPattern(decimals)), editor));
    // Views hand delegates out as const; the signals are how the typing reaches the tab.
    auto* self = const_cast<ProductRowDelegate*>(this);
    // A plain index could go stale while the editor is open. The persistent one follows its row
    // and turns invalid when the row is removed, after which typing is no longer reported.
    const QPersistentModelIndex row(index);
    // textEdited fires for the user's changes only, so the setText in setEditorData is not
    // reported as typing.
    connect(editor, &QLineEdit::textEdited, self, [self, row](const QString& text) {
        if (row.isValid())
            emit self->quantityTyped(row, text);
    });
    return editor;
}

void ProductRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The view hands the row's text back after every change of the row, which each keystroke
    // makes: only the opening fills the field, so typing is never overwritten.
    if (editor->property("filled").toBool())
        return;
    // The mark sits on the editor, so each newly created editor starts unfilled and takes the
    // model's text once.
    editor->setProperty("filled", true);
    auto* line = static_cast<QLineEdit*>(editor);
    line->setText(index.data(ProductTableModel::fieldTextRole).toString());
    // A tap on the field selects its whole text, so the next digits replace it.
    line->selectAll();
    // Selected again once the current event is done, because the tap that opened the field can
    // still place the cursor and clear the selection. With the line edit as context, the call is
    // dropped if the editor is gone by then.
    QTimer::singleShot(0, line, &QLineEdit::selectAll);
}

bool ProductRowDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The first tap opens the field with its text chosen (setEditorData); a later tap on the
    // open field would only move the cursor, and the digits typed next would be added to the
    // quantity or refused. Chosen again after the field has handled the tap, they replace it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
    }
    // The base filter must still see the event: it turns Enter, Tab, Escape and loss of focus into
    // committing or closing the editor, and a commit leads to setModelData.
    return QStyledItemDelegate::eventFilter(watched, event);
}

// Called by the view on a commit. The text is passed on as it stands, possibly empty or unchanged,
// and the model argument is left alone.
void ProductRowDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                      const QModelIndex& index) const {
    emit const_cast<ProductRowDelegate*>(this)->quantityCommitted(
        index, static_cast<QLineEdit*>(editor)->text());
}

void ProductRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    // The base class would spread the editor over the cell and hide the minus and plus buttons.
    editor->setGeometry(partRect(option.rect, Part::field));
}
