#include "resources/touch_scrolling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QTouchEvent>
#include <QWidget>
#include <algorithm>

namespace {

// The helper's name on its viewport, so of() finds it without a registry.
const char* const kHelperName = "touchScrolling";

QScrollerProperties touchProperties(QScrollerProperties properties) {
    // A list pulled past its end stays put: the rows never leave their header behind.
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::DragStartDistance,
                               TouchScrolling::kDragStartMetres);
    return properties;
}

// The focus a click there would give: the first enabled widget from the target up that takes
// the focus by click.
void giveClickFocus(QWidget* target) {
    for (QWidget* widget = target; widget; widget = widget->parentWidget()) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            widget->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (widget->isWindow())
            return;
    }
}

} // namespace

TouchScrolling::TouchScrolling(QAbstractScrollArea* area)
    : QObject(area->viewport()), viewport_(area->viewport()) {
    setObjectName(QString::fromLatin1(kHelperName));
    clock_.start();
    // The viewport takes every touch that lands inside it; none becomes a mouse event on its
    // own, so a drag cannot press what it started on.
    viewport_->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport_->installEventFilter(this);
    QScroller* kinetic = QScroller::scroller(viewport_);
    kinetic->setScrollerProperties(touchProperties(kinetic->scrollerProperties()));
}

TouchScrolling* TouchScrolling::enable(QAbstractScrollArea* area) {
    if (!area)
        return nullptr;
    if (TouchScrolling* existing = of(area))
        return existing;
    auto* helper = new TouchScrolling(area);
    if (auto* scrollArea = qobject_cast<QScrollArea*>(area))
        keepFocusInView(scrollArea);
    return helper;
}

TouchScrolling* TouchScrolling::of(const QAbstractScrollArea* area) {
    if (!area || !area->viewport())
        return nullptr;
    return area->viewport()->findChild<TouchScrolling*>(QString::fromLatin1(kHelperName),
                                                        Qt::FindDirectChildrenOnly);
}

void TouchScrolling::keepFocusInView(QScrollArea* area) {
    if (!area)
        return;
    QObject* owner = area;
    connect(qApp, &QApplication::focusChanged, area, [owner](QWidget*, QWidget* now) {
        // A scroll area being destroyed hands its focus on from its QWidget destructor, when it
        // is a scroll area no more.
        auto* scroll = qobject_cast<QScrollArea*>(owner);
        QWidget* content = scroll ? scroll->widget() : nullptr;
        if (now && content && content->isAncestorOf(now) && now->isVisible())
            scroll->ensureWidgetVisible(now, kFocusMargin, kFocusMargin);
    });
}

QScroller* TouchScrolling::scroller() const {
    return QScroller::scroller(viewport_);
}

bool TouchScrolling::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::TouchBegin:
        onPress(*static_cast<QTouchEvent*>(event));
        break;
    case QEvent::TouchUpdate:
        onMove(*static_cast<QTouchEvent*>(event));
        break;
    case QEvent::TouchEnd:
        onRelease(*static_cast<QTouchEvent*>(event));
        break;
    case QEvent::TouchCancel:
        onCancel();
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // Taken whole: Qt makes no mouse events of its own out of it.
    event->accept();
    return true;
}

void TouchScrolling::onPress(const QTouchEvent& event) {
    if (event.points().isEmpty())
        return;
    QScroller* kinetic = scroller();
    // A finger on a list still flicking only stops it.
    const bool wasMoving = kinetic->state() == QScroller::Scrolling;
    pressGlobal_ = event.points().first().globalPosition();
    const QPointF point = viewportPoint(pressGlobal_);
    QWidget* under = viewport_->childAt(point.toPoint());
    target_ = under ? under : viewport_;
    touching_ = true;
    tapping_ = !wasMoving && event.points().size() == 1;
    kinetic->handleInput(QScroller::InputPress, point, clock_.elapsed());
}

void TouchScrolling::onMove(const QTouchEvent& event) {
    if (!touching_ || event.points().isEmpty())
        return;
    const QPointF global = event.points().first().globalPosition();
    if (event.points().size() > 1 || (global - pressGlobal_).manhattanLength() > dragStartPixels())
        tapping_ = false;
    QScroller* kinetic = scroller();
    kinetic->handleInput(QScroller::InputMove, viewportPoint(global), clock_.elapsed());
    if (kinetic->state() == QScroller::Dragging)
        tapping_ = false;
}

void TouchScrolling::onRelease(const QTouchEvent& event) {
    if (!touching_)
        return;
    touching_ = false;
    const QPointF global =
        event.points().isEmpty() ? pressGlobal_ : event.points().first().globalPosition();
    if ((global - pressGlobal_).manhattanLength() > dragStartPixels())
        tapping_ = false;
    QScroller* kinetic = scroller();
    if (kinetic->state() == QScroller::Dragging)
        tapping_ = false;
    kinetic->handleInput(QScroller::InputRelease, viewportPoint(global), clock_.elapsed());
    const QPointer<QWidget> target = target_;
    const bool tapped = tapping_;
    target_ = nullptr;
    tapping_ = false;
    // Last: the click may close the dialog or rebuild the list this helper belongs to.
    if (tapped && target)
        click(target, pressGlobal_);
}

void TouchScrolling::onCancel() {
    touching_ = false;
    tapping_ = false;
    target_ = nullptr;
    scroller()->stop();
}

QPointF TouchScrolling::viewportPoint(const QPointF& global) const {
    return viewport_->mapFromGlobal(global);
}

double TouchScrolling::dragStartPixels() const {
    const QPointF perMetre = scroller()->pixelPerMeter();
    const double pixels = std::min(perMetre.x(), perMetre.y()) * kDragStartMetres;
    // A screen that reports no size still gets a finger-sized allowance.
    return pixels > 1.0 ? pixels : 16.0;
}

void TouchScrolling::click(QWidget* target, QPointF global) {
    const QPointer<QWidget> guard(target);
    giveClickFocus(target);
    if (!guard)
        return;
    QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(global),
                      target->window()->mapFromGlobal(global), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The press may have closed a dialog or rebuilt the row it landed on.
    if (!guard)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, target->mapFromGlobal(global),
                        target->window()->mapFromGlobal(global), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}
