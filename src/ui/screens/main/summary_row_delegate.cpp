/*
 * Paints the cells of the summary table: text columns go to Qt's standard painting with a narrowed
 * rectangle, and the remove column is drawn by hand. buttonRect() gives the geometry of the ring
 * behind the icon, which the tab also uses to tell where the button lies. The trash can is drawn
 * from lines at each paint, so it needs no image file and stays sharp at any pixel ratio.
 */
#include "screens/main/summary_row_delegate.h"

#include "resources/theme.h"
#include "screens/main/billing_table_style.h"
#include "screens/main/summary_table_model.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kStroke = 1.8;
constexpr int kRingExtra = 12;

} // namespace

SummaryRowDelegate::SummaryRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QPixmap SummaryRowDelegate::trashPicture(const QColor& colour, int size, qreal ratio) {
    // The pixmap holds device pixels while drawing uses logical ones: size 22 at ratio 1.5 gives
    // 33 x 33 pixels that still measure 22 across.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a 24 x 24 grid and scaled to fit. At size 22 a unit is about 0.917,
    // so the lid at y = 6 lands at 5.5 and the stroke of 1.8 becomes 1.65.
    const qreal unit = size / 24.0;
    painter.scale(unit, unit);
    painter.setPen(QPen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The lid with its handle, the can narrowing to its foot, and three ribs.
    painter.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
    painter.drawPolyline(
        QPolygonF{QPointF(9, 6), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6)});
    QPainterPath can;
    can.moveTo(5.5, 6);
    can.lineTo(6.8, 20.5);
    can.lineTo(17.2, 20.5);
    can.lineTo(18.5, 6);
    painter.drawPath(can);
    for (const qreal x : {9.5, 12.0, 14.5})
        painter.drawLine(QPointF(x, 9.5), QPointF(x, 17));
    return pixmap;
}

QRect SummaryRowDelegate::buttonRect(const QRect& cell) {
    // 22 + 12 = 34, which leaves 6 pixels around the icon on each side.
    const int ring = kIconSize + kRingExtra;
    QRect circle(QPoint(), QSize(ring, ring));
    circle.moveCenter(cell.center());
    return circle;
}

void SummaryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (index.column() != SummaryTableModel::remove) {
        QStyleOptionViewItem padded = option;
        padded.rect.adjust(BillingTableStyle::kCellPadding, 0, -BillingTableStyle::kCellPadding, 0);
        // Without the focus bit the style draws no focus frame around a text cell.
        padded.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, padded, index);
        return;
    }
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (focused || hovered) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // Focus wins over hover when both apply, matching the icon colour chosen below.
        painter->setBrush(focused ? Theme::inkPressed : Theme::inkHover);
        painter->drawEllipse(buttonRect(option.rect));
        painter->restore();
    }
    const QColor colour = focused ? Theme::error : Theme::greyDark;
    QRect area(QPoint(), QSize(kIconSize, kIconSize));
    area.moveCenter(option.rect.center());
    painter->drawPixmap(area,
                        trashPicture(colour, kIconSize, painter->device()->devicePixelRatioF()));
}
