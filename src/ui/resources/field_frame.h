#pragma once

#include <QWidget>

class QHBoxLayout;

// The outlined box every form field is drawn in: white, rounded, grey outline; amber and thicker
// while the field has the keyboard focus, red while it shows a validation message, light grey
// while disabled. A floating label sits on the top edge, in a gap cut out of the outline; the
// space above the box for that label is always reserved, so fields never jump.
class FieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FieldFrame(QWidget* parent = nullptr);

    // The row inside the box: leading icon, editor, trailing control.
    QHBoxLayout* row() const { return row_; }

    void setRadius(int radius);
    int radius() const { return radius_; }
    void setLabel(const QString& label);
    QString label() const { return label_; }
    // While floating the frame draws the label on its top edge; otherwise it draws no label
    // (the editor shows the caption as its placeholder).
    void setLabelFloating(bool floating);
    bool isLabelFloating() const { return floating_; }
    void setFocused(bool focused);
    bool isFocused() const { return focused_; }
    void setError(bool error);
    bool hasError() const { return error_; }
    // Minimum height of the outlined box (not counting the label space above it).
    void setBoxHeight(int height);
    // Space between the box's top and bottom edges and the row.
    void setVerticalPadding(int padding);

    // The horizontal inset of the row, also used to line up the message under the box.
    int horizontalPadding() const;
    // The outline's colour in the current state.
    QColor outlineColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    int labelSpace() const;
    QRectF boxRect() const;
    QRectF labelRect() const;
    QColor labelColour() const;
    void updateGeometryHints();

    QHBoxLayout* row_;
    QString label_;
    int radius_;
    int boxHeight_;
    int verticalPadding_ = 4;
    bool floating_ = false;
    bool focused_ = false;
    bool error_ = false;
};
