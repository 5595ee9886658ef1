#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QAbstractScrollArea;
class QScrollArea;
class QScroller;
class QTouchEvent;
class QWidget;

// A list or grid that a finger scrolls, as on a phone: a drag moves the content and a flick
// carries it on, slowing down. Touches anywhere on the area's viewport, on a row, a field or a
// button inside it, drive one kinetic scroller.
//
// - A tap is still a click: when the finger lifts close to where it came down, the widget it
//   came down on gets a mouse press and release there (and the focus, as a click would give it).
// - A drag never clicks: nothing under the finger is pressed until the touch has proved to be a
//   tap, so a drag that starts on a button scrolls and leaves the button alone. A touch that
//   stops a flick only stops it.
// - Nothing depends on hover; the mouse, the wheel and the keyboard work as they did.
//
// The helper belongs to the viewport and goes with it. Touches on widgets outside such an area
// reach them as Qt's own mouse events, as before.
class TouchScrolling : public QObject {
    Q_OBJECT
public:
    // Makes the area scroll by finger; for a QScrollArea also keeps the focused field in view
    // (keepFocusInView()). Enabling an area twice changes nothing.
    static TouchScrolling* enable(QAbstractScrollArea* area);
    // Whenever the keyboard focus moves to a widget inside the area (Enter walking a form, Tab,
    // a tap), the area scrolls as little as it takes to show it with a margin around it, so its
    // caption and its message under it show too.
    static void keepFocusInView(QScrollArea* area);
    // The area's helper, or nothing when the area was never enabled.
    static TouchScrolling* of(const QAbstractScrollArea* area);

    // A finger that moves this far from where it came down is dragging, not tapping.
    static constexpr double kDragStartMetres = 0.005;
    // The margin kept around a focused widget scrolled into view.
    static constexpr int kFocusMargin = 36;

    QScroller* scroller() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TouchScrolling(QAbstractScrollArea* area);

    void onPress(const QTouchEvent& event);
    void onMove(const QTouchEvent& event);
    void onRelease(const QTouchEvent& event);
    void onCancel();
    QPointF viewportPoint(const QPointF& global) const;
    double dragStartPixels() const;
    // The press and release a tap stands for, given to the widget the finger came down on.
    static void click(QWidget* target, QPointF global);

    QWidget* viewport_;
    QElapsedTimer clock_;
    QPointer<QWidget> target_;
    QPointF pressGlobal_;
    bool touching_ = false;
    bool tapping_ = false;
};
