#include "resources/progress_overlay.h"

#include "resources/spinner.h"
#include "resources/theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

ProgressOverlay::ProgressOverlay(QWidget* host) : QWidget(host), spinner_(new Spinner(this)) {
    setObjectName(QStringLiteral("progressOverlay"));
    setAccessibleName(spinner_->accessibleName());
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
    hide();
    host->installEventFilter(this);
}

ProgressOverlay* ProgressOverlay::find(QWidget* context) {
    // The search stops at the window: an overlay of the window below a dialog would not cover
    // what the user is looking at.
    for (QWidget* host = context; host; host = host->parentWidget()) {
        if (auto* overlay =
                host->findChild<ProgressOverlay*>(QString(), Qt::FindDirectChildrenOnly))
            return overlay;
        if (host->isWindow())
            break;
    }
    return nullptr;
}

void ProgressOverlay::showOverlay() {
    setGeometry(parentWidget()->rect());
    raise();
    if (isVisible())
        return;
    // Keyboard input must not reach the field that had the focus: the overlay takes it for as
    // long as it is shown and gives it back afterwards.
    QWidget* focused = window()->focusWidget();
    focusBefore_ = focused && focused != this ? focused : nullptr;
    show();
    setFocus(Qt::OtherFocusReason);
}

void ProgressOverlay::hideOverlay() {
    if (isHidden())
        return;
    hide();
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    focusBefore_ = nullptr;
}

bool ProgressOverlay::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Accepting the override keeps window shortcuts from firing behind the overlay.
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

bool ProgressOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ProgressOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::progressScrim);
}

void showProgress(QWidget* context) {
    if (!context)
        return;
    ProgressOverlay* overlay = ProgressOverlay::find(context);
    if (!overlay)
        overlay = new ProgressOverlay(context->window());
    overlay->showOverlay();
}

void hideProgress(QWidget* context) {
    if (ProgressOverlay* overlay = context ? ProgressOverlay::find(context) : nullptr)
        overlay->hideOverlay();
}
