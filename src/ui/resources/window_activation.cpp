#include "resources/window_activation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void WindowActivation::activate(QWidget* widget) {
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
    QWindow* handle = window->windowHandle();
    if (!handle || handle->isExposed())
        return;
    // Watches the platform window until it is exposed; goes away with it, or after asking.
    handle->installEventFilter(new WindowActivation(handle));
}

WindowActivation::WindowActivation(QWindow* window) : QObject(window), window_(window) {}

bool WindowActivation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Expose)
        // After the expose has been handled: the window then counts as exposed.
        QMetaObject::invokeMethod(this, &WindowActivation::activateOnceExposed,
                                  Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void WindowActivation::activateOnceExposed() {
    if (!window_ || !window_->isExposed())
        return;
    window_->removeEventFilter(this);
    if (QGuiApplication::focusWindow() != window_)
        window_->requestActivate();
    deleteLater();
}
