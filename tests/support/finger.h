#pragma once

#include <QPointingDevice>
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

    // Down at `from`, moved in `steps` even steps `stepMs` apart to `to`, up there. A slow drag
    // (a long pause per step) ends nearly still; a quick one leaves the list flicking on.
    void drag(QWidget* widget, QPoint from, QPoint to, int steps = 8, int stepMs = 20) const {
        QWidget* window = widget->window();
        const QPoint start = widget->mapTo(window, from);
        const QPoint end = widget->mapTo(window, to);
        QTest::touchEvent(window, device_).press(0, start);
        for (int step = 1; step <= steps; ++step) {
            QTest::qWait(stepMs);
            QTest::touchEvent(window, device_).move(0, start + (end - start) * step / steps);
        }
        QTest::touchEvent(window, device_).release(0, end);
    }

    QPointingDevice* device() const { return device_; }

private:
    QPointingDevice* device_;
};
