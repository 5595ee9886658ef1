/*
 * Stacks a transparent ink layer over a tile and turns mouse, hover, focus and key events into a
 * highlight and an action. Event handlers update pressed_ or hovered_, and refreshInk() derives
 * the colour from them and the current focus. A mouse tap runs the action on release, a key runs
 * it on press.
 */
#include "resources/ink_wrapper.h"

#include "resources/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The highlight is drawn over the tile, so it shows even on tiles that fill their background.
class InkLayer : public QWidget {
public:
    InkLayer(int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
        // The layer covers the whole tile, so without this it would receive the clicks meant for
        // the wrapper beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor& color) {
        if (color == color_)
            return;
        color_ = color;
        update();
    }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (color_.alpha() == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    int radius_;
    QColor color_ = Qt::transparent;
};

// What a screen reader should announce for the tile: its own name, or the texts it shows.
QString spokenTextOf(const QWidget* tile) {
    if (!tile->accessibleName().isEmpty())
        return tile->accessibleName();
    QStringList texts;
    for (const QLabel* label : tile->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    // findChildren() returns only descendants, so a tile that is itself a label has to add its own
    // text, in first place.
    if (const auto* label = qobject_cast<const QLabel*>(tile))
        texts.prepend(label->text());
    return texts.join(QLatin1Char(' '));
}

} // namespace

InkWrapper::InkWrapper(QWidget* tile, int radius, std::function<void()> action, QWidget* parent)
    : QWidget(parent), tile_(tile), ink_(new InkLayer(radius, this)), action_(std::move(action)) {
    setObjectName(QStringLiteral("inkWrapper"));
    setAccessibleName(spokenTextOf(tile));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tile);
    // Adding the tile to the layout makes it a child stacked above the earlier created ink layer,
    // so the layer has to be brought back to the top.
    ink_->raise();
}

void InkWrapper::trigger() {
    if (action_)
        action_();
}

void InkWrapper::setPressed(bool pressed) {
    pressed_ = pressed;
    refreshInk();
}

void InkWrapper::refreshInk() {
    // InkLayer is local to this file, so the header knows ink_ only as a QWidget. The cast holds
    // because the constructor puts nothing else there.
    auto* ink = static_cast<InkLayer*>(ink_);
    if (pressed_)
        ink->setColor(Theme::inkPressed);
    else if (hovered_ || hasFocus())
        ink->setColor(Theme::inkHover);
    else
        ink->setColor(Qt::transparent);
}

void InkWrapper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setPressed(true);
    event->accept();
}

void InkWrapper::mouseMoveEvent(QMouseEvent* event) {
    // Dragging off the tile drops the highlight and dragging back restores it, so releasing
    // outside cancels the tap.
    if (event->buttons() & Qt::LeftButton)
        setPressed(rect().contains(event->position().toPoint()));
    event->accept();
}

void InkWrapper::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Read before setPressed(false) clears the flag. The action comes last, once the highlight is
    // reset and the event accepted, so this handler touches no member after it.
    const bool tapped = pressed_ && rect().contains(event->position().toPoint());
    setPressed(false);
    event->accept();
    if (tapped)
        trigger();
}

void InkWrapper::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Accepted before the action runs, so the key does not also reach the parent widget.
        event->accept();
        trigger();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void InkWrapper::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    refreshInk();
    QWidget::enterEvent(event);
}

void InkWrapper::leaveEvent(QEvent* event) {
    hovered_ = false;
    refreshInk();
    QWidget::leaveEvent(event);
}

void InkWrapper::focusInEvent(QFocusEvent* event) {
    refreshInk();
    QWidget::focusInEvent(event);
}

void InkWrapper::focusOutEvent(QFocusEvent* event) {
    refreshInk();
    QWidget::focusOutEvent(event);
}

// The ink layer is not in the layout, so it has to be fitted to the wrapper by hand at each
// resize.
void InkWrapper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ink_->setGeometry(rect());
    ink_->raise();
}
