/*
 * Works as a one-shot event filter: the first paint event takes it off the widget and queues the
 * hook, which the event loop runs later.
 */
#include "resources/after_layout.h"

#include <QEvent>
#include <QWidget>

AfterLayout* AfterLayout::install(QWidget* widget, std::function<void()> afterFirstLayout) {
    if (!widget || !afterFirstLayout)
        return nullptr;
    return new AfterLayout(widget, std::move(afterFirstLayout));
}

AfterLayout::AfterLayout(QWidget* widget, std::function<void()> afterFirstLayout)
    : QObject(widget), afterFirstLayout_(std::move(afterFirstLayout)) {
    widget->installEventFilter(this);
}

bool AfterLayout::eventFilter(QObject* watched, QEvent* event) {
    if (armed_ && event->type() == QEvent::Paint) {
        armed_ = false;
        watched->removeEventFilter(this);
        // Queued, so the call comes after the frame being painted now has been finished.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Moved to a local and followed by deleteLater() before the call, because the hook
                // may destroy the widget and this child with it.
                const auto call = std::move(afterFirstLayout_);
                deleteLater();
                call();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
