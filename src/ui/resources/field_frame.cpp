/*
 * Paints the outlined box of a form field by hand and keeps a layout row inside it. Setters store
 * their state and then request a repaint, or go through updateGeometryHints() when the row's
 * margins or the minimum height depend on the value. Both painting and margins measure from
 * labelSpace(), half the height of the label font, so the label's middle lies on the box's top
 * edge. Changing that offset in one place only would pull the row, the box and the label apart.
 */
#include "resources/field_frame.h"

#include "resources/theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kLabelGap = 4.0; // clear outline on each side of the floating label
constexpr int kRowSpacing = 8;
} // namespace

FieldFrame::FieldFrame(QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), radius_(Theme::fieldRadius),
      boxHeight_(Theme::fieldBoxHeight) {
    row_->setSpacing(kRowSpacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometryHints();
}

void FieldFrame::setRadius(int radius) {
    radius_ = std::max(0, radius);
    updateGeometryHints();
    update();
}

void FieldFrame::setLabel(const QString& label) {
    label_ = label;
    update();
}

void FieldFrame::setLabelFloating(bool floating) {
    if (floating_ == floating)
        return;
    floating_ = floating;
    update();
}

void FieldFrame::setFocused(bool focused) {
    if (focused_ == focused)
        return;
    focused_ = focused;
    update();
}

void FieldFrame::setError(bool error) {
    if (error_ == error)
        return;
    error_ = error;
    update();
}

void FieldFrame::setBoxHeight(int height) {
    boxHeight_ = std::max(0, height);
    updateGeometryHints();
}

void FieldFrame::setVerticalPadding(int padding) {
    verticalPadding_ = std::max(0, padding);
    updateGeometryHints();
}

// Steps from 12 to 16 at radius 20, which keeps the row clear of rounder corners.
int FieldFrame::horizontalPadding() const {
    return radius_ >= 20 ? 16 : 12;
}

// Disabled wins over error, and error over focus: a focused field with an error stays in the error
// colour. labelColour() keeps the same order.
QColor FieldFrame::outlineColour() const {
    if (!isEnabled())
        return Theme::greyLight;
    if (error_)
        return Theme::error;
    return focused_ ? Theme::brand : Theme::grey;
}

QColor FieldFrame::labelColour() const {
    if (!isEnabled())
        return Theme::grey;
    if (error_)
        return Theme::error;
    return focused_ ? Theme::brand : Theme::greyDark;
}

QFont FieldFrame::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(Theme::fieldLabelSize);
    return font;
}

// Half the label height, rounded up: a font height of 15 gives 8, so labelRect() is 16 high and
// never shorter than the text.
int FieldFrame::labelSpace() const {
    return static_cast<int>(std::ceil(QFontMetrics(labelFont()).height() / 2.0));
}

QRectF FieldFrame::boxRect() const {
    return QRectF(rect()).adjusted(0, labelSpace(), 0, 0);
}

QRectF FieldFrame::labelRect() const {
    const QRectF box = boxRect();
    // Starts the label past most of the corner's curve: radius 24 gives max(16, 18) = 18, radius
    // 12 gives max(12, 9) = 12.
    const qreal left = box.left() + std::max<qreal>(horizontalPadding(), radius_ * 0.75);
    const qreal width =
        std::min<qreal>(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(label_)) + 1,
                        box.right() - left - horizontalPadding());
    return QRectF(left, 0, std::max<qreal>(0, width), labelSpace() * 2);
}

void FieldFrame::updateGeometryHints() {
    const int padX = horizontalPadding();
    // The layout covers the whole widget, label space included, so the top margin has to add that
    // space to the padding.
    row_->setContentsMargins(padX, labelSpace() + verticalPadding_, padX, verticalPadding_);
    setMinimumHeight(labelSpace() + boxHeight_);
    updateGeometry();
}

void FieldFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateGeometryHints();
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void FieldFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal penWidth = focused_ && isEnabled() ? 2.0 : 1.0;
    // A stroke is centred on its path, so the box shrinks by half the pen width; otherwise the
    // widget's edge would cut off the outer half.
    const QRectF box = boxRect().adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    const qreal radius = std::min<qreal>(radius_, box.height() / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.fillPath(outline, Theme::white);

    const bool drawLabel = floating_ && !label_.isEmpty();
    if (drawLabel) {
        const QRectF gap = labelRect().adjusted(-kLabelGap, 0, kLabelGap, 0);
        // The clip affects only the outline. The white fill is already painted and stays unbroken
        // behind the label.
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(gap.toAlignedRect())));
    }
    painter.setPen(QPen(outlineColour(), penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    // The label is drawn inside the gap just excluded, so the clip must end before the text is
    // painted.
    painter.setClipping(false);

    if (drawLabel) {
        painter.setFont(labelFont());
        painter.setPen(labelColour());
        const QRectF area = labelRect();
        const QString text =
            QFontMetrics(labelFont())
                .elidedText(label_, Qt::ElideRight, static_cast<int>(area.width()));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}
