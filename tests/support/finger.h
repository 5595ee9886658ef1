#pragma once

#include "resources/touch_scrolling.h"

#include <QAbstractScrollArea>
#include <QPointingDevice>
#include <QScroller>
#include <QTest>
#include <QWidget>

// A finger on a touch screen, as the tests' stand-in for an attendant's: touches go through
// the window system like a real screen's, so Qt routes them (and would make mouse events of
// the ones nobody takes) exactly as on the station.
class Finger {
public:
    Finger() : device_(QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen)) {}

    // Down at a point of the widget, up at the same point.
    void tap(QWidget* widget, QPoint at) const {
        QTest::touchEvent(widget->window(), device_).press(0, widget->mapTo(widget->window(), at));
        QTest::touchEvent(widget->window(), device_)
            .release(0, widget->mapTo(widget->window(), at));
    }
    void tap(QWidget* widget) const { tap(widget, widget->rect().center()); }

    // How a drag ends: the finger comes to rest before it lifts (the list stops with it), or
    // lifts while still moving (the list flicks on).
    enum class Lift { still, moving };

    // Down at `from`, moved in `steps` even steps `stepMs` apart to `to`, up there.
    void drag(QWidget* widget, QPoint from, QPoint to, int steps = 8, int stepMs = 20,
              Lift lift = Lift::still) const {
        QWidget* window = widget->window();
        const QPoint start = widget->mapTo(window, from);
        const QPoint end = widget->mapTo(window, to);
        QTest::touchEvent(window, device_).press(0, start);
        for (int step = 1; step <= steps; ++step) {
            QTest::qWait(stepMs);
            QTest::touchEvent(window, device_).move(0, start + (end - start) * step / steps);
        }
        if (lift == Lift::still) {
            for (int rest = 0; rest < 3; ++rest) {
                QTest::qWait(40);
                QTest::touchEvent(window, device_).move(0, end);
            }
        }
        QTest::touchEvent(window, device_).release(0, end);
    }

    // Waits until the finger-scrolled area has stopped moving (a flick carries on after the
    // finger lifts; a tap on a list still moving only stops it).
    static bool awaitRest(const QAbstractScrollArea* area, int timeoutMs = 2000) {
        const TouchScrolling* touch = TouchScrolling::of(area);
        return touch && QTest::qWaitFor(
                            [touch] { return touch->scroller()->state() == QScroller::Inactive; },
                            timeoutMs);
    }

    QPointingDevice* device() const { return device_; }

private:
    QPointingDevice* device_;
};
