/*
 * Slides between two children by moving them sideways over a shared area. slideWidget sorts out
 * which children stay, arrive or go, then startSlide records a start and end x for each one that
 * moves. The animation feeds applyProgress with values from 0 to 1, and settle puts everything in
 * its final place. Dropped children that are still on screen wait in leaving_ until settle deletes
 * them. Widgets are held through QPointer, so one destroyed elsewhere reads as null and is
 * skipped.
 */
#include "resources/slide_switch.h"

#include <QVariantAnimation>
#include <algorithm>

namespace {
// Sides are signs multiplied by the width: in a switch 400 wide, a child waits off screen at x
// -400 or 400.
constexpr int kLeft = -1;
constexpr int kRight = 1;
} // namespace

SlideSwitch::SlideSwitch(QWidget* parent, int durationMs)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("slideSwitch"));
    animation_->setDuration(durationMs);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toDouble()); });
    // finished comes only when the animation runs to its end, so the stop() in startSlide does not
    // settle a slide that is about to be replaced.
    connect(animation_, &QVariantAnimation::finished, this, &SlideSwitch::settle);
}

QWidget* SlideSwitch::current() const {
    return showFirst_ ? first_ : second_;
}

bool SlideSwitch::isSliding() const {
    return animation_->state() == QAbstractAnimation::Running;
}

QSize SlideSwitch::sizeHint() const {
    QWidget* shown = current();
    return shown ? shown->sizeHint() : QWidget::sizeHint();
}

QSize SlideSwitch::minimumSizeHint() const {
    QWidget* shown = current();
    return shown ? shown->minimumSizeHint() : QWidget::minimumSizeHint();
}

void SlideSwitch::slideWidget(bool showFirst, QWidget* first, QWidget* second) {
    if (second == first)
        second = nullptr;
    // Repeating the current request must not restart a running slide or disturb a child already on
    // show.
    const bool unchanged = showFirst == showFirst_ && first == first_ && second == second_;
    if (unchanged && (isSliding() || (current() && !current()->isHidden())))
        return;
    // Must run before the members are reassigned, because sideOf still needs the old second_ to
    // tell which way a dropped child leaves.
    for (QWidget* old : {first_.data(), second_.data()}) {
        if (old && old != first && old != second)
            retire(old, sideOf(old));
    }
    first_ = first;
    second_ = second;
    showFirst_ = showFirst;
    adopt(first);
    adopt(second);
    startSlide();
    // The size hints follow the current child, so the parent layout has to ask again.
    updateGeometry();
}

void SlideSwitch::adopt(QWidget* child) {
    if (!child)
        return;
    // A child passed in again while it was sliding out is taken off the list; otherwise settle
    // would delete it.
    std::erase_if(leaving_, [child](const Leaving& gone) { return gone.widget == child; });
    if (child->parentWidget() != this) {
        // The explicit hide keeps the child from appearing along with its new parent, and lets
        // startSlide see that it must enter from its side.
        child->hide();
        child->setParent(this);
    }
    child->resize(size());
}

void SlideSwitch::retire(QWidget* child, int side) {
    // A hidden child has nothing to slide out, so it goes at once instead of through leaving_.
    if (child->isHidden())
        child->deleteLater();
    else
        leaving_.push_back({child, side});
}

int SlideSwitch::sideOf(const QWidget* child) const {
    if (child && child == second_)
        return kRight;
    // A dropped child is no longer second_, so the side noted when it was retired decides.
    for (const Leaving& gone : leaving_) {
        if (gone.widget == child)
            return gone.side;
    }
    return kLeft;
}

void SlideSwitch::startSlide() {
    animation_->stop();
    moves_.clear();
    QWidget* incoming = current();
    std::vector<QWidget*> outgoing;
    for (QWidget* child : {first_.data(), second_.data()}) {
        if (child && child != incoming && !child->isHidden())
            outgoing.push_back(child);
    }
    for (const Leaving& gone : leaving_) {
        if (gone.widget)
            outgoing.push_back(gone.widget);
    }
    const bool nothingShown = outgoing.empty() && (!incoming || incoming->isHidden());
    if (!isVisible() || nothingShown) {
        // Nothing on screen to slide from: the choice simply appears.
        settle();
        return;
    }
    // Starting from the present x lets a reversed slide continue smoothly: a child caught at x 150
    // moves on from 150.
    for (QWidget* child : outgoing)
        moves_.push_back({child, child->x(), sideOf(child) * width()});
    if (incoming) {
        // A hidden child starts just outside its edge, while one still visible from an earlier
        // slide turns round where it is.
        const int from = incoming->isHidden() ? sideOf(incoming) * width() : incoming->x();
        incoming->move(from, 0);
        incoming->show();
        incoming->raise();
        moves_.push_back({incoming, from, 0});
    }
    animation_->start();
}

void SlideSwitch::applyProgress(double progress) {
    for (const Move& move : moves_) {
        // With fromX 400 and toX 0, a progress of 0.25 gives 400 + (-100) = 300.
        if (move.widget)
            move.widget->move(move.fromX + qRound((move.toX - move.fromX) * progress), 0);
    }
}

// Ends a slide, or replaces it when nothing can be animated. With no current child, both children
// simply end up hidden.
void SlideSwitch::settle() {
    animation_->stop();
    moves_.clear();
    for (const Leaving& gone : leaving_) {
        if (gone.widget) {
            gone.widget->hide();
            gone.widget->deleteLater();
        }
    }
    leaving_.clear();
    QWidget* shown = current();
    for (QWidget* child : {first_.data(), second_.data()}) {
        if (child && child != shown)
            child->hide();
    }
    if (shown) {
        shown->setGeometry(rect());
        shown->show();
    }
}

void SlideSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* child : {first_.data(), second_.data()}) {
        if (child)
            child->resize(size());
    }
    for (const Leaving& gone : leaving_) {
        if (gone.widget)
            gone.widget->resize(size());
    }
    // A slide is measured in widths; after a resize the old offsets mean nothing.
    if (isSliding())
        settle();
    else if (QWidget* shown = current())
        shown->move(0, 0);
}
