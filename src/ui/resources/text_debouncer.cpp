#include "resources/text_debouncer.h"

#include <QTimer>
#include <utility>

TextDebouncer::TextDebouncer(int delayMs, std::function<void(const QString&)> onText,
                             QObject* parent)
    : QObject(parent), timer_(new QTimer(this)), onText_(std::move(onText)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    timer_->setInterval(delayMs);
    connect(timer_, &QTimer::timeout, this, &TextDebouncer::flush);
}

void TextDebouncer::push(const QString& text) {
    if (closed_)
        return;
    pending_ = text;
    timer_->start();
}

void TextDebouncer::close() {
    closed_ = true;
    timer_->stop();
}

int TextDebouncer::delay() const {
    return timer_->interval();
}

bool TextDebouncer::isPending() const {
    return timer_->isActive();
}

void TextDebouncer::flush() {
    if (closed_ || last_ == pending_)
        return;
    last_ = pending_;
    // The owner may be deleted by its own action: copy what is needed and touch nothing after.
    const auto onText = onText_;
    const QString text = pending_;
    if (onText)
        onText(text);
}
