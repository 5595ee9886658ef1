/*
 * Draws an open ring and turns it a little on every timer tick. Showing the widget starts the
 * timer and hiding it stops it; each tick goes through advance, which moves angle_ and requests a
 * repaint. The angle is kept while hidden, so the arc resumes where it stopped.
 */
#include "resources/spinner.h"

#include "resources/theme.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {
// Divides 360 evenly, so a full turn takes 45 ticks.
constexpr int kStepDegrees = 8;
constexpr int kArcDegrees = 270;
} // namespace

Spinner::Spinner(QWidget* parent, int diameter)
    : QWidget(parent), timer_(new QTimer(this)),
      diameter_(diameter > 0 ? diameter : Theme::spinnerSize) {
    setObjectName(QStringLiteral("spinner"));
    setAccessibleName(QStringLiteral("Cargando"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_->setInterval(Theme::spinnerFrameMs);
    connect(timer_, &QTimer::timeout, this, &Spinner::advance);
}

bool Spinner::isAnimating() const {
    return timer_->isActive();
}

QSize Spinner::sizeHint() const {
    return {diameter_, diameter_};
}

void Spinner::advance() {
    angle_ = (angle_ + kStepDegrees) % 360;
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    // The pen is centred on the arc's line, so half the stroke would fall outside the square; one
    // more pixel leaves room for antialiasing.
    const qreal inset = Theme::spinnerStroke / 2.0 + 1;
    QRectF arc(0, 0, side, side);
    arc.moveCenter(QRectF(rect()).center());
    arc.adjust(inset, inset, -inset, -inset);
    QPen pen(Theme::brand, Theme::spinnerStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts angles counter-clockwise in 1/16 degree; negate to turn clockwise.
    painter.drawArc(arc, -angle_ * 16, kArcDegrees * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}
