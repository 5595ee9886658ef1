#include "resources/signature_pad.h"

#include "resources/theme.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <algorithm>

namespace {

constexpr QSize kPreferredSize(400, 200);

QPointF midpoint(const QPointF& a, const QPointF& b) {
    return (a + b) / 2.0;
}

} // namespace

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent), penColour_(Theme::text) {
    setObjectName(QStringLiteral("signaturePad"));
    setAccessibleName(QStringLiteral("Panel de firma"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SignaturePad::sizeHint() const {
    return kPreferredSize;
}

void SignaturePad::clear() {
    drawing_ = false;
    touchId_ = -1;
    if (strokes_.isEmpty())
        return;
    strokes_.clear();
    paths_.clear();
    update();
    emit changed();
}

// ---- strokes ----

void SignaturePad::beginStroke(const QPointF& point) {
    drawing_ = true;
    strokes_.append(QList<QPointF>{point});
    paths_.append(pathOf(strokes_.last()));
    update(dirtyAround(strokes_.last(), 0));
    emit changed();
}

void SignaturePad::extendStroke(const QPointF& point) {
    if (!drawing_ || strokes_.isEmpty())
        return;
    QList<QPointF>& points = strokes_.last();
    if (QLineF(points.last(), point).length() < kMinSampleDistance)
        return;
    points.append(point);
    paths_.last() = pathOf(points);
    // Only the tail of the curve moves: its last segment depends on the last three samples.
    update(dirtyAround(points, points.size() - 3));
    emit changed();
}

void SignaturePad::endStroke() {
    if (!drawing_)
        return;
    drawing_ = false;
    if (!strokes_.isEmpty()) {
        // The tail is drawn straight to the last sample once the stroke is done.
        update(dirtyAround(strokes_.last(), strokes_.last().size() - 3));
    }
    emit changed();
}

QPainterPath SignaturePad::pathOf(const QList<QPointF>& points) {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    if (points.size() == 1) {
        // A tap leaves a dot: a tiny segment drawn with the round cap.
        path.lineTo(points.first() + QPointF(0.01, 0.0));
        return path;
    }
    if (points.size() == 2) {
        path.lineTo(points.last());
        return path;
    }
    // Through the midpoints, with each sample as the control point: the curve is smooth at
    // every join, whatever the sampling rate of the device.
    path.lineTo(midpoint(points[0], points[1]));
    for (qsizetype i = 1; i + 1 < points.size(); ++i)
        path.quadTo(points[i], midpoint(points[i], points[i + 1]));
    path.lineTo(points.last());
    return path;
}

QRect SignaturePad::dirtyAround(const QList<QPointF>& points, qsizetype from) {
    from = std::max<qsizetype>(0, from);
    QRectF area(points[from], QSizeF(0, 0));
    for (qsizetype i = from; i < points.size(); ++i)
        area = area.united(QRectF(points[i], QSizeF(0, 0)));
    const double margin = kPenWidth + 2.0;
    return area.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

// ---- drawing ----

void SignaturePad::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Theme::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(penColour_, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The paint event's region clips the drawing, so a growing stroke repaints only its tail.
    for (const QPainterPath& path : paths_)
        painter.drawPath(path);
}

void SignaturePad::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize before = event->oldSize();
    if (strokes_.isEmpty() || before.width() <= 0 || before.height() <= 0)
        return;
    const double sx = double(width()) / before.width();
    const double sy = double(height()) / before.height();
    for (qsizetype s = 0; s < strokes_.size(); ++s) {
        for (QPointF& point : strokes_[s])
            point = QPointF(point.x() * sx, point.y() * sy);
        paths_[s] = pathOf(strokes_[s]);
    }
    update();
}

// ---- input ----

void SignaturePad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    beginStroke(event->position());
    event->accept();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    extendStroke(event->position());
    event->accept();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    extendStroke(event->position());
    endStroke();
    event->accept();
}

void SignaturePad::tabletEvent(QTabletEvent* event) {
    // Accepted, so no mouse event is made up from the pen as well.
    switch (event->type()) {
    case QEvent::TabletPress:
        beginStroke(event->position());
        break;
    case QEvent::TabletMove:
        extendStroke(event->position());
        break;
    case QEvent::TabletRelease:
        extendStroke(event->position());
        endStroke();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

bool SignaturePad::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouch(static_cast<QTouchEvent*>(event));
    default:
        return QWidget::event(event);
    }
}

bool SignaturePad::handleTouch(QTouchEvent* event) {
    // One finger draws; other fingers on the pad are ignored. Accepting the touch keeps Qt from
    // making mouse events out of it, which would draw the stroke twice.
    event->accept();
    if (event->type() == QEvent::TouchCancel) {
        endStroke();
        touchId_ = -1;
        return true;
    }
    for (const QEventPoint& point : event->points()) {
        if (touchId_ < 0 && point.state() == QEventPoint::Pressed) {
            touchId_ = point.id();
            beginStroke(point.position());
            continue;
        }
        if (point.id() != touchId_)
            continue;
        if (point.state() == QEventPoint::Released) {
            extendStroke(point.position());
            endStroke();
            touchId_ = -1;
        } else {
            extendStroke(point.position());
        }
    }
    return true;
}
