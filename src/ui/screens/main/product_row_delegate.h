#pragma once

#include "screens/main/product_table_model.h"

#include <QStyledItemDelegate>

class QLineEdit;

// Draws a catalogue row and its quantity cell: "AGOTADO" in the accent colour, the outlined
// "Agregar" button, or the minus button, the quantity field and the plus button (in the accent
// colour while more stock is left, grey otherwise). Taps on the cell's parts are reported, not
// acted on; the field is edited in a line edit laid over it, which admits only what the
// product's quantity may be (digits, and for a decimal product at most the company's decimals).
class ProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Part { none, add, minus, field, plus };

    static constexpr int kQuantityWidth = 170;
    static constexpr int kFieldWidth = 80;
    static constexpr int kControlHeight = 32;
    static constexpr int kRoundButton = 30;
    static constexpr int kAddWidth = 120;

    explicit ProductRowDelegate(QObject* parent = nullptr);

    // Where a part lies in a quantity cell.
    static QRect partRect(const QRect& cell, Part part);
    // The part of a cell in the given state under a point; none when there is none there.
    static Part partAt(const QRect& cell, const QPoint& pos,
                       ProductTableModel::QuantityState state);
    // The input filter of a quantity with this many decimals.
    static QString quantityPattern(int decimals);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void partClicked(const QModelIndex& index, ProductRowDelegate::Part part);
    // Every edit of a row's field, and the text it was left with.
    void quantityTyped(const QModelIndex& index, const QString& text);
    void quantityCommitted(const QModelIndex& index, const QString& text);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Also sees the open field's own events: a tap on it chooses its whole text again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintQuantity(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
};
