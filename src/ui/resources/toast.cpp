/*
 * Builds, places and removes the notification bar, and chooses the text shown for a failed reply.
 * Toasts are created only in display(), as direct children of the window, which is how the next
 * call finds and dismisses them. The timer and a tap both end in dismiss(). The toast also filters
 * its window's events, so that a resize leads back to place().
 */
#include "resources/toast.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString titleFor(Toast::Kind kind) {
    return kind == Toast::Kind::Error ? QStringLiteral("Error") : QStringLiteral("Éxito");
}

QString iconPathFor(Toast::Kind kind) {
    return kind == Toast::Kind::Error ? QStringLiteral(":/assets/images/ic_toast_error.png")
                                      : QStringLiteral(":/assets/images/ic_toast_check.png");
}

// Drawn in place of the picture when it is missing, so the bar never shows a hole.
QString fallbackGlyphFor(Toast::Kind kind) {
    return kind == Toast::Kind::Error ? QStringLiteral("!") : QStringLiteral("✓");
}

// The label has no parent yet; the toast's layout adopts it in the constructor. It lets mouse
// events through, so a tap on the text reaches the bar, and it wraps, so its height depends on the
// width that place() chooses.
QLabel* makeLabel(const QString& text, int pixelSize, QFont::Weight weight, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::toastText);
    label->setPalette(palette);
    return label;
}

} // namespace

Toast* Toast::display(QWidget* context, Kind kind, const QString& message, int durationMs) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    // The search stays among direct children because toasts are parented to the window itself.
    // dismiss() only schedules the deletion, so the pointers in this list stay valid during the
    // loop. A toast still waiting for its deletion may be found again, which does no harm.
    for (Toast* shown : window->findChildren<Toast*>(Qt::FindDirectChildrenOnly))
        shown->dismiss();
    auto* toast = new Toast(window, kind, message, durationMs);
    // The geometry is set before show(), so the bar first appears at its final place.
    toast->place();
    toast->show();
    toast->raise();
    // The bar takes no keyboard focus, so this alert is what tells a screen reader about it.
    QAccessibleEvent announce(toast, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    return toast;
}

Toast::Toast(QWidget* window, Kind kind, const QString& message, int durationMs)
    : QWidget(window), kind_(kind), title_(makeLabel(titleFor(kind), Theme::toastTitleFontSize,
                                                     QFont::Bold, QStringLiteral("toastTitle"))),
      message_(makeLabel(message, Theme::toastMessageFontSize, QFont::Normal,
                         QStringLiteral("toastMessage"))),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(title_->text());
    setAccessibleDescription(message);
    setCursor(Qt::PointingHandCursor);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(message_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(buildIcon(), 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);

    timer_->setSingleShot(true);
    timer_->setInterval(durationMs);
    connect(timer_, &QTimer::timeout, this, &Toast::dismiss);
    timer_->start();
    // Qt drops the filter by itself when the toast is destroyed, so dismiss() need not remove it.
    window->installEventFilter(this);
}

// Returns an unparented label that the caller's layout adopts. A picture that cannot be loaded
// gives a null pixmap, and a bold glyph takes its place at three quarters of the icon size: 24
// pixels for 32.
QWidget* Toast::buildIcon() const {
    const int size = Theme::toastIconSize;
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("toastIcon"));
    icon->setFixedSize(size, size);
    icon->setAlignment(Qt::AlignCenter);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap picture(iconPathFor(kind_));
    if (!picture.isNull()) {
        icon->setPixmap(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return icon;
    }
    icon->setText(fallbackGlyphFor(kind_));
    QFont font = icon->font();
    font.setPixelSize(size * 3 / 4);
    font.setBold(true);
    icon->setFont(font);
    QPalette palette = icon->palette();
    palette.setColor(QPalette::WindowText, Theme::toastText);
    icon->setPalette(palette);
    return icon;
}

QString Toast::title() const {
    return title_->text();
}

QString Toast::message() const {
    return message_->text();
}

int Toast::durationMs() const {
    return timer_->interval();
}

// Hides the bar at once but leaves the deletion to the event loop, because the call can come from
// the toast's own mouse handler or from the loop in display(). Stopping the timer keeps a pending
// timeout from calling this again.
void Toast::dismiss() {
    timer_->stop();
    hide();
    deleteLater();
}

// Centres the bar at the top, with the margin kept on both sides. A window 800 wide leaves 768,
// capped at 560, so x is 120; one 400 wide gives a bar of 368 at x 16. A window narrower than the
// two margins gives width 0 rather than a negative one. The height is asked for that width because
// the texts wrap.
void Toast::place() {
    const QWidget* window = parentWidget();
    const int margin = Theme::toastMargin;
    const int width = std::max(0, std::min(Theme::toastMaxWidth, window->width() - 2 * margin));
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, margin, width, height);
}

void Toast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool error = kind_ == Kind::Error;
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, error ? Theme::error : Theme::success);
    gradient.setColorAt(1, error ? Theme::errorDark : Theme::successDark);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), Theme::cardRadius, Theme::cardRadius);
    painter.fillPath(bar, gradient);
}

// The press is taken here so it never reaches the screen under the bar.
void Toast::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

// Qt sends the release to the widget that took the press, even when the pointer has left it.
// Sliding off the bar before letting go therefore keeps the toast.
void Toast::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

// The window already has its new size when the Resize event arrives, so place() can read it here.
// The event is passed on, not consumed, so the window still handles its own resize.
bool Toast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

Toast* showErrorToast(QWidget* context, const QString& message, int durationMs) {
    return Toast::display(context, Toast::Kind::Error, message, durationMs);
}

Toast* showSuccessToast(QWidget* context, const QString& message, int durationMs) {
    return Toast::display(context, Toast::Kind::Success, message, durationMs);
}

// Text of nothing but spaces counts as no message. Any other text is returned as it came, with its
// outer spaces.
QString refusalText(const std::optional<QString>& msg) {
    const QString message = msg.value_or(QString());
    return message.trimmed().isEmpty() ? kGenericErrorText : message;
}

// The status is tested before isSuccess(), so a reply without one gets the generic text even if it
// carries a msg. The result lets a caller stop on true and go on with the reply on false.
bool showFailureToast(QWidget* context, const std::optional<BaseResponse>& reply) {
    if (!reply || !reply->status) {
        showErrorToast(context, kGenericErrorText);
        return true;
    }
    if (!reply->isSuccess()) {
        showErrorToast(context, refusalText(reply->msg));
        return true;
    }
    return false;
}
