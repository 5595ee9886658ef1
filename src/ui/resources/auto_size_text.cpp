/*
 * Fits one line of text by trying pixel sizes from the largest down, and stores the size, text
 * width, overflow flag and elided string for painting. A new text, weight or width runs fit(),
 * which ends by starting or stopping the marquee timer; showing and hiding redo just that last
 * step. Timer ticks move the offset, and painting reads the stored results without measuring
 * again.
 */
#include "resources/auto_size_text.h"

#include "resources/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {

constexpr int kMarqueeTickMs = 33;
constexpr double kMarqueePixelsPerTick = 1.3; // about 40 px per second
constexpr int kMarqueePauseTicks = 45;        // rest at the start of every lap, ~1.5 s
constexpr int kMarqueeGap = 40;               // blank between the end of a lap and the next

} // namespace

// The minimum is capped at the maximum, so the search in fit() tries at least one size: a maximum
// of 12 with a minimum of 20 gives 12 for both.
AutoSizeText::AutoSizeText(int maxPixelSize, int minPixelSize, Overflow overflow, QWidget* parent)
    : QWidget(parent), colour_(Theme::text), maxSize_(maxPixelSize),
      minSize_(std::min(minPixelSize, maxPixelSize)), overflow_(overflow),
      fittedSize_(maxPixelSize), marquee_(new QTimer(this)) {
    marquee_->setInterval(kMarqueeTickMs);
    connect(marquee_, &QTimer::timeout, this, &AutoSizeText::advanceMarquee);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AutoSizeText::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    offset_ = 0;
    pauseTicks_ = kMarqueePauseTicks;
    fit();
    update();
}

void AutoSizeText::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void AutoSizeText::setWeight(QFont::Weight weight) {
    weight_ = weight;
    fit();
    update();
}

bool AutoSizeText::isScrolling() const {
    return marquee_->isActive();
}

QFont AutoSizeText::fontAt(int pixelSize) const {
    QFont font = this->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight_);
    return font;
}

QSize AutoSizeText::sizeHint() const {
    const QFontMetricsF metrics(fontAt(maxSize_));
    // Rounded up, since 80.2 px of text in an 80 px widget would make fit() drop to a smaller
    // size.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize AutoSizeText::minimumSizeHint() const {
    return {0, static_cast<int>(std::ceil(QFontMetricsF(fontAt(minSize_)).height()))};
}

void AutoSizeText::fit() {
    const double room = width();
    fittedSize_ = minSize_;
    // Going downwards, the first size that fits is the largest. If none does, fittedSize_ keeps
    // the minimum set above and the text counts as overflowing.
    for (int size = maxSize_; size >= minSize_; --size) {
        textWidth_ = QFontMetricsF(fontAt(size)).horizontalAdvance(text_);
        if (textWidth_ <= room) {
            fittedSize_ = size;
            break;
        }
    }
    textWidth_ = QFontMetricsF(fontAt(fittedSize_)).horizontalAdvance(text_);
    overflows_ = textWidth_ > room;
    elided_ = overflows_ && overflow_ == Overflow::Ellipsis
                  ? QFontMetricsF(fontAt(fittedSize_)).elidedText(text_, Qt::ElideRight, room)
                  : text_;
    updateMarquee();
}

void AutoSizeText::updateMarquee() {
    const bool scroll = overflow_ == Overflow::Marquee && overflows_ && isVisible();
    // Calling start() on a running timer would restart its interval, so a stream of resizes could
    // hold back the ticks.
    if (scroll && !marquee_->isActive()) {
        marquee_->start();
    } else if (!scroll) {
        marquee_->stop();
        offset_ = 0;
    }
}

void AutoSizeText::advanceMarquee() {
    if (pauseTicks_ > 0) {
        --pauseTicks_;
        return;
    }
    offset_ += kMarqueePixelsPerTick;
    // At a full lap the second copy has reached the left edge, so jumping back to 0 is barely
    // visible. A 200 px text has a lap of 240 px, passed on tick 185 at 240.5.
    if (offset_ >= textWidth_ + kMarqueeGap) {
        offset_ = 0;
        pauseTicks_ = kMarqueePauseTicks;
    }
    update();
}

void AutoSizeText::paintEvent(QPaintEvent*) {
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(fontAt(fittedSize_));
    painter.setPen(colour_);
    const QRectF area = rect();
    const Qt::Alignment vertical = Qt::AlignVCenter;
    if (!overflows_) {
        painter.drawText(area, Qt::AlignLeft | vertical, text_);
        return;
    }
    if (overflow_ == Overflow::Ellipsis) {
        painter.drawText(area, Qt::AlignLeft | vertical, elided_);
        return;
    }
    painter.setClipRect(area);
    // Two copies, so the start of the next lap follows the end of this one.
    const double lap = textWidth_ + kMarqueeGap;
    // With a 200 px text and an offset of 100, the copies start at -100 and 140.
    for (const double x : {-offset_, lap - offset_}) {
        const QRectF line(x, 0, textWidth_ + 1, area.height());
        painter.drawText(line, Qt::AlignLeft | vertical | Qt::TextDontClip, text_);
    }
}

void AutoSizeText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void AutoSizeText::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A fit() made while hidden leaves the timer stopped, so a waiting marquee starts here.
    updateMarquee();
}

void AutoSizeText::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateMarquee();
}
