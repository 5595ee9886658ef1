#pragma once

#include <QStyledItemDelegate>

// Draws a dispense row. A row that may be invoiced alternates white and light grey with dark
// text; any other row is greyed out (dark grey with light text). Texts are centred on one line
// at the largest size from 16 down to 13 that fits, and cut with an ellipsis below that. The
// selector column holds a 24 × 24 check box or radio button, or nothing.
class TransactionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSelectorSize = 24;
    static constexpr int kSelectorWidth = 48;
    static constexpr int kMaxTextSize = 16;
    static constexpr int kMinTextSize = 13;

    explicit TransactionRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Where the selector lies in its cell.
    static QRect selectorRect(const QRect& cell);
    // The size the text is drawn at in that width (the smallest when nothing fits).
    static int fittedTextSize(const QFont& font, const QString& text, int width);

private:
    void paintSelector(QPainter* painter, const QRect& cell, int kind, bool selected,
                       bool focused) const;
};
