/*
 * Paints the cells of the documents table. A text cell goes to the base class with a narrower
 * rectangle, while a button cell is drawn here in full: a disc when it is hovered or focused, then
 * an icon centred over it. The icons are stroked on a 24-unit grid at each paint, in the colour
 * and pixel ratio that paint() passes, so nothing is cached between calls.
 */
#include "screens/main/documents_row_delegate.h"

#include "resources/theme.h"
#include "screens/main/documents_table_model.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kStroke = 1.8;
// Added to the icon's side for the disc behind it: 22 + 12 gives a diameter of 34, so 6 pixels
// show on either side.
constexpr int kRingExtra = 12;

// A blank square pixmap at the ratio, with a painter scaled to a 24-unit grid.
QPixmap blank(int size, qreal ratio) {
    // Sized in device pixels and then tagged with the ratio, so painting on it still uses logical
    // units: a 22-pixel icon at ratio 2 has 44 by 44 device pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void prepare(QPainter& painter, const QColor& colour, int size) {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 24.0;
    // The pen scales with the grid as well: at size 22 one unit is about 0.92 pixels, so the 1.8
    // stroke comes out near 1.65.
    painter.scale(unit, unit);
    painter.setPen(QPen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

} // namespace

DocumentsRowDelegate::DocumentsRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QPixmap DocumentsRowDelegate::pencilPicture(const QColor& colour, int size, qreal ratio) {
    QPixmap pixmap = blank(size, ratio);
    QPainter painter(&pixmap);
    prepare(painter, colour, size);
    // A pencil lying from bottom left to top right: its body, the tip and the eraser band.
    QPainterPath body;
    body.moveTo(4, 20);
    body.lineTo(5, 15.5);
    body.lineTo(16, 4.5);
    body.lineTo(19.5, 8);
    body.lineTo(8.5, 19);
    body.closeSubpath();
    painter.drawPath(body);
    painter.drawLine(QPointF(13.8, 6.7), QPointF(17.3, 10.2));
    painter.drawLine(QPointF(5, 15.5), QPointF(8.5, 19));
    return pixmap;
}

QPixmap DocumentsRowDelegate::printerPicture(const QColor& colour, int size, qreal ratio) {
    QPixmap pixmap = blank(size, ratio);
    QPainter painter(&pixmap);
    prepare(painter, colour, size);
    // The paper tray on top, the body with its rounded corners, and the sheet coming out.
    painter.drawPolyline(
        QPolygonF{QPointF(7, 9), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 9)});
    QPainterPath body;
    // Left open along the bottom from x 7 to 17, where the sheet drawn next comes out.
    body.moveTo(7, 17.5);
    body.lineTo(4.5, 17.5);
    body.quadTo(3, 17.5, 3, 16);
    body.lineTo(3, 10.5);
    body.quadTo(3, 9, 4.5, 9);
    body.lineTo(19.5, 9);
    body.quadTo(21, 9, 21, 10.5);
    body.lineTo(21, 16);
    body.quadTo(21, 17.5, 19.5, 17.5);
    body.lineTo(17, 17.5);
    painter.drawPath(body);
    painter.drawRect(QRectF(7, 14, 10, 6.5));
    // The round cap turns this point into a dot as wide as the stroke.
    painter.drawPoint(QPointF(17.5, 12));
    return pixmap;
}

void DocumentsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const int column = index.column();
    if (!DocumentsTableModel::isButton(column)) {
        QStyleOptionViewItem padded = option;
        padded.rect.adjust(kCellPadding, 0, -kCellPadding, 0);
        // No focus frame around a text; the buttons show where the keyboard is.
        padded.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, padded, index);
        return;
    }
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (focused || hovered) {
        // The view's painter goes on to other cells after this one, so its pen, brush and hints
        // are put back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(focused ? Theme::inkPressed : Theme::inkHover);
        const int ring = kIconSize + kRingExtra;
        QRect circle(QPoint(), QSize(ring, ring));
        circle.moveCenter(option.rect.center());
        painter->drawEllipse(circle);
        painter->restore();
    }
    const QColor colour = focused ? Theme::text : Theme::greyDark;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QPixmap picture = column == DocumentsTableModel::edit
                                ? pencilPicture(colour, kIconSize, ratio)
                                : printerPicture(colour, kIconSize, ratio);
    QRect area(QPoint(), QSize(kIconSize, kIconSize));
    area.moveCenter(option.rect.center());
    painter->drawPixmap(area, picture);
}
