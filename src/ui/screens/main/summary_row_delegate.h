#pragma once

#include <QStyledItemDelegate>

// Draws a summary line: the texts with some room at their sides, and in the last column a
// trash can, ringed when hovered or focused.
class SummaryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kIconSize = 22;
    static constexpr int kButtonWidth = 56;

    explicit SummaryRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The trash can, drawn in the colour at the ratio.
    static QPixmap trashPicture(const QColor& colour, int size, qreal ratio);
    // Where the trash button lies in its cell.
    static QRect buttonRect(const QRect& cell);
};
