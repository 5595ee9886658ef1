/*
 * Mouse, Space and Enter presses all end in the base class's clicked signal, which press() turns
 * into one run of the action. The flag coolingDown_ ties the parts together: press() sets it, the
 * single-shot timer clears it through reenable(), and hit testing, fill colour and artwork read
 * it. The widget stays enabled during the cooldown, so isEnabled() still reports only what callers
 * set.
 */
#include "resources/debounced_button.h"

#include "resources/custom_widgets.h"

#include <QKeyEvent>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <algorithm>

const QString DebouncedButton::kConfirmPicture =
    QStringLiteral(":/assets/images/autorizar_terminar.png");

namespace {
// Space left free on each side of the caption; sizeHint() and paintEvent() must use the same value
// or captions get cut.
constexpr int kCaptionPadding = 16;
}

DebouncedButton::DebouncedButton(const QString& caption, std::function<void()> action,
                                 QWidget* parent, int reenableMs)
    : QAbstractButton(parent), action_(std::move(action)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("debouncedButton"));
    setText(caption);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // a ring shows keyboard focus only
    setFontSize(Theme::buttonFontSize);
    // An invalid QSize is -1 by -1, so both dimensions take their defaults.
    setButtonSize(QSize());
    timer_->setSingleShot(true);
    timer_->setInterval(reenableMs);
    connect(timer_, &QTimer::timeout, this, &DebouncedButton::reenable);
    connect(this, &QAbstractButton::clicked, this, &DebouncedButton::press);
}

int DebouncedButton::reenableDelay() const {
    return timer_->interval();
}

void DebouncedButton::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

// Only the lower bound is applied here; the upper one depends on the current height, so
// paintEvent() applies it.
void DebouncedButton::setRadius(int radius) {
    radius_ = std::max(0, radius);
    update();
}

void DebouncedButton::setFontSize(int pixels) {
    QFont caption = font();
    caption.setPixelSize(pixels);
    caption.setWeight(QFont::DemiBold);
    setFont(caption);
    updateGeometry();
}

void DebouncedButton::setCaptionAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void DebouncedButton::setPicture(const QString& path, int height) {
    picture_ = CustomWidgets::pictureFile(path);
    pictureHeight_ = height;
    update();
}

void DebouncedButton::setButtonSize(QSize size) {
    // An earlier setFixedWidth() pinned both limits, so they are released before the new width is
    // applied. For example, (200, 0) gives a fixed 200 px width at the standard height.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    if (size.width() > 0)
        setFixedWidth(size.width());
    setFixedHeight(size.height() > 0 ? size.height() : Theme::buttonHeight);
    setSizePolicy(size.width() > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  QSizePolicy::Fixed);
}

// A caption 100 px wide gives 100 + 2 * 16 = 132 px.
QSize DebouncedButton::sizeHint() const {
    const int width = fontMetrics().horizontalAdvance(text()) + 2 * kCaptionPadding;
    return QSize(width, Theme::buttonHeight);
}

// Stops mouse presses during the cooldown; key presses bypass hit testing, so press() checks the
// flag again.
bool DebouncedButton::hitButton(const QPoint& pos) const {
    return !coolingDown_ && QAbstractButton::hitButton(pos);
}

void DebouncedButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Repeats are accepted too, otherwise they would travel on to the parent widget.
        event->accept();
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DebouncedButton::press() {
    if (!action_ || coolingDown_)
        return;
    // Set before the action runs, so a click arriving while the action is still running is
    // ignored.
    coolingDown_ = true;
    timer_->start();
    update();
    // The action may delete the button or replace its action: run a copy, touch nothing after.
    const auto action = action_;
    action();
}

void DebouncedButton::reenable() {
    coolingDown_ = false;
    update();
}

QColor DebouncedButton::fillColour() const {
    if (!isEnabled() || coolingDown_)
        return Theme::disabled;
    return isDown() ? background_.darker(110) : background_;
}

void DebouncedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height is the most a corner can take: a 40 px button has an area 39 px high, so the
    // radius stops at 19.5.
    const qreal radius = std::min<qreal>(radius_, area.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    painter.fillPath(shape, fillColour());
    if (!picture_.isNull() && isEnabled() && !coolingDown_) { // greyed out: no artwork
        painter.save();
        painter.setClipPath(shape);
        // The artwork is a button face: it spans the whole width at its own height.
        const int pictureHeight = std::min(pictureHeight_, height());
        painter.drawPixmap(QRect(0, (height() - pictureHeight) / 2, width(), pictureHeight),
                           picture_);
        painter.restore();
    }
    // The 2 px pen is centred on a path 3 px inside the fill, and the radius shrinks by the same 3
    // px to keep the corners concentric.
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(area.adjusted(3, 3, -3, -3), std::max<qreal>(0, radius - 3),
                            std::max<qreal>(0, radius - 3));
        painter.strokePath(ring, QPen(Theme::white, 2));
    }
    painter.setPen(Theme::white);
    painter.setFont(font());
    const QRect captionArea = rect().adjusted(kCaptionPadding, 0, -kCaptionPadding, 0);
    // Vertical centring is added here, so a caller may pass just Qt::AlignLeft.
    painter.drawText(captionArea, static_cast<int>(alignment_ | Qt::AlignVCenter), text());
}
