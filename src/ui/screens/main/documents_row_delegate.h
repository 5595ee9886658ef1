#pragma once

#include <QStyledItemDelegate>

// Draws a documents row: the texts with some room at their sides, and in the two button
// columns a pencil (edit) and a printer (print), ringed when hovered or focused.
class DocumentsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellPadding = 8;
    static constexpr int kIconSize = 22;

    explicit DocumentsRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The pictures of the two buttons, drawn in the colour at the painter's pixel ratio.
    static QPixmap pencilPicture(const QColor& colour, int size, qreal ratio);
    static QPixmap printerPicture(const QColor& colour, int size, qreal ratio);
};
