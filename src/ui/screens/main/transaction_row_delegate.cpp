/*
 * Paints a dispense row one cell at a time, reading what it shows from the model's roles and
 * keeping no state of its own. The background goes down first; then the selector column gets its
 * box or ring, and any other column its text at the size fittedTextSize finds. The page uses the
 * same selector rectangle and text size limits to locate selectors and to size columns, so a
 * change to them here moves the layout there too.
 */
#include "screens/main/transaction_row_delegate.h"

#include "resources/theme.h"
#include "screens/main/billing_table_style.h"
#include "screens/main/transactions_table_model.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using Selector = TransactionsTableModel::Selector;

constexpr int kBoxRadius = 4;
constexpr qreal kBorder = 2.0;
constexpr int kDotInset = 6;

// Whether the row may be invoiced is tested before its parity, so a greyed row looks the same
// wherever it stands. Among the others row 0 is white and row 1 light grey.
QColor backgroundOf(const QModelIndex& index) {
    if (!index.data(TransactionsTableModel::invoiceableRole).toBool())
        return Theme::greyDark;
    return index.row() % 2 == 1 ? Theme::greyLight : Theme::white;
}

} // namespace

TransactionRowDelegate::TransactionRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect TransactionRowDelegate::selectorRect(const QRect& cell) {
    QRect area(QPoint(), QSize(kSelectorSize, kSelectorSize));
    area.moveCenter(cell.center());
    return area;
}

// Tries 16, 15 and 14 pixels and returns 13 without measuring it, so the caller must still elide
// the text. An empty text fits at once and yields 16.
int TransactionRowDelegate::fittedTextSize(const QFont& font, const QString& text, int width) {
    QFont sized = font;
    for (int size = kMaxTextSize; size > kMinTextSize; --size) {
        sized.setPixelSize(size);
        // The same measure as the cut that paints it: a text that measures exactly its room
        // in whole pixels may still be a fraction wider, and would end in an ellipsis.
        if (QFontMetrics(sized).elidedText(text, Qt::ElideRight, width) == text)
            return size;
    }
    return kMinTextSize;
}

void TransactionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // Both ways out restore the painter, which the view shares between cells; otherwise the font,
    // pen and antialiasing set here would carry over to the next cell.
    painter->save();
    painter->fillRect(option.rect, backgroundOf(index));
    const bool invoiceable = index.data(TransactionsTableModel::invoiceableRole).toBool();
    const bool focused = option.state & QStyle::State_HasFocus;
    if (index.column() == TransactionsTableModel::selector) {
        paintSelector(painter, option.rect,
                      index.data(TransactionsTableModel::selectorRole).toInt(),
                      index.data(TransactionsTableModel::selectedRole).toBool(), focused);
        painter->restore();
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect area = option.rect.adjusted(BillingTableStyle::kCellPadding, 0,
                                            -BillingTableStyle::kCellPadding, 0);
    QFont font = option.font;
    font.setPixelSize(fittedTextSize(font, text, area.width()));
    painter->setFont(font);
    painter->setPen(invoiceable ? Theme::text : Theme::greyLight);
    painter->drawText(area, Qt::AlignCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}

void TransactionRowDelegate::paintSelector(QPainter* painter, const QRect& cell, int kind,
                                           bool selected, bool focused) const {
    if (Selector(kind) == Selector::none)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // One pixel in on each side leaves a 22-pixel box in the 24-pixel square. The 2-pixel border
    // is centred on the box's edge, so its outer half still lies inside the square.
    const QRectF box = QRectF(selectorRect(cell)).adjusted(1, 1, -1, -1);
    const QColor edge = selected || focused ? Theme::brand : Theme::greyDark;
    if (Selector(kind) == Selector::radio) {
        painter->setPen(QPen(edge, kBorder));
        painter->setBrush(Theme::white);
        painter->drawEllipse(box);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::brand);
            // Insetting the 22-pixel ring by 6 on each side leaves a dot 10 pixels across.
            painter->drawEllipse(box.adjusted(kDotInset, kDotInset, -kDotInset, -kDotInset));
        }
        return;
    }
    painter->setPen(QPen(edge, kBorder));
    painter->setBrush(selected ? Theme::brand : Theme::white);
    painter->drawRoundedRect(box, kBoxRadius, kBoxRadius);
    if (selected) {
        // The tick, on a grid of the box's size.
        const qreal unit = box.width() / 24.0;
        // For the 22-pixel box a unit is about 0.92 pixels, so the tick starts some 4.6 pixels
        // from the left edge and ends 4.6 from the right.
        QPainterPath tick;
        tick.moveTo(box.left() + 5 * unit, box.top() + 12.5 * unit);
        tick.lineTo(box.left() + 10 * unit, box.top() + 17.5 * unit);
        tick.lineTo(box.left() + 19 * unit, box.top() + 7 * unit);
        painter->setPen(
            QPen(Theme::white, kBorder * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }
}
