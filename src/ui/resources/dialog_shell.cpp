#include "resources/dialog_shell.h"

#include "resources/after_layout.h"
#include "resources/spinner.h"
#include "resources/theme.h"
#include "resources/window_activation.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <functional>
#include <qcoro/qcorosignal.h>

namespace {

// Draws the card on its white rounded background, scaled about its centre and faded. At rest
// the effect is off and the card is drawn directly, so text stays crisp.
//
// While it is on, the effect first draws what the dialog shows behind the card: the dialog does
// not paint under the card's opaque children (a list's viewport), where they stand at full
// size, so without this the growing card would sit in holes the shape of its lists.
class CardEffect : public QGraphicsEffect {
public:
    using PaintBehind = std::function<void(QPainter*)>;
    CardEffect(PaintBehind paintBehind, QObject* parent)
        : QGraphicsEffect(parent), paintBehind_(std::move(paintBehind)) {}

    double scale() const { return scale_; }
    void setScale(double scale) {
        scale_ = scale;
        refresh();
    }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        refresh();
    }

protected:
    void draw(QPainter* painter) override {
        if (opacity_ <= 0.0 || scale_ <= 0.0)
            return;
        const QRectF area = sourceBoundingRect(Qt::LogicalCoordinates);
        if (scale_ != 1.0 || opacity_ != 1.0) {
            painter->save();
            painter->setClipRect(area);
            paintBehind_(painter);
            painter->restore();
        }
        painter->save();
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * opacity_);
        const QPointF centre = area.center();
        painter->translate(centre);
        painter->scale(scale_, scale_);
        painter->translate(-centre);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::white);
        painter->drawRoundedRect(area, Theme::cardRadius, Theme::cardRadius);
        if (scale_ == 1.0 && opacity_ == 1.0) {
            painter->restore();
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        painter->drawPixmap(offset, content);
        painter->restore();
    }

private:
    // At rest the card is drawn as an ordinary widget (it paints its own background). An
    // enabled effect on an ancestor breaks the fast scrolling of the lists inside the card: Qt
    // moves their pixels within the window's backing store, where the effect has drawn
    // something else, and the list is left showing stale pixels.
    void refresh() {
        setEnabled(scale_ != 1.0 || opacity_ != 1.0);
        update();
    }

    PaintBehind paintBehind_;
    double scale_ = Theme::dialogStartScale;
    double opacity_ = 1.0;
};

CardEffect* effectOf(const QWidget* card) {
    return static_cast<CardEffect*>(card->graphicsEffect());
}

// Fast out, slow in: cubic-bezier(0.4, 0.0, 0.2, 1.0).
QEasingCurve fastOutSlowIn() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QVariantAnimation* makeAnimation(QObject* owner, int durationMs) {
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(durationMs);
    return animation;
}

void paintShadow(QPainter& painter, const QRectF& panel) {
    constexpr int kLayers = 6;
    constexpr int kDrop = 2;
    painter.setPen(Qt::NoPen);
    for (int layer = kLayers; layer >= 1; --layer) {
        QColor shade = Theme::shadow;
        shade.setAlphaF(Theme::shadow.alphaF() * (kLayers + 1 - layer) / (kLayers * 2.0));
        painter.setBrush(shade);
        const QRectF spread = panel.adjusted(-layer, -layer + kDrop, layer, layer + kDrop);
        painter.drawRoundedRect(spread, Theme::cardRadius + layer, Theme::cardRadius + layer);
    }
}

} // namespace

DialogShell::DialogShell(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), card_(new QWidget(this)),
      spinner_(new Spinner(this)), scaleAnimation_(makeAnimation(this, Theme::dialogScaleMs)),
      fadeAnimation_(makeAnimation(this, Theme::dialogFadeMs)),
      panelAnimation_(makeAnimation(this, Theme::dialogPanelMs)),
      backdropRefresh_(new QTimer(this)),
      edgeInsets_(Theme::dialogUsualInsetX, Theme::dialogUsualInsetY, Theme::dialogUsualInsetX,
                  Theme::dialogUsualInsetY) {
    setObjectName(QStringLiteral("dialogShell"));
    // Every pixel is painted: the dimmed picture of the window below, then the panel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    backdropRefresh_->setSingleShot(true);
    backdropRefresh_->setInterval(kBackdropRefreshMs);
    connect(backdropRefresh_, &QTimer::timeout, this, &DialogShell::takeBackdrop);
    card_->setObjectName(QStringLiteral("dialogCard"));
    card_->setGraphicsEffect(new CardEffect(
        [this](QPainter* painter) {
            // The card's own coordinates: the dialog's background moved by the card's place.
            painter->translate(-card_->pos());
            paintBackground(*painter);
        },
        card_));
    card_->installEventFilter(this);
    spinner_->setObjectName(QStringLiteral("dialogBusySpinner"));
    spinner_->hide();

    scaleAnimation_->setStartValue(Theme::dialogStartScale);
    scaleAnimation_->setEndValue(1.0);
    scaleAnimation_->setEasingCurve(fastOutSlowIn());
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { effectOf(card_)->setScale(value.toDouble()); });
    connect(scaleAnimation_, &QVariantAnimation::finished, this, [this] {
        // Whatever the card's children drew while it was scaled went through the effect; at
        // rest each draws itself again, so a list filled meanwhile shows its rows, not the
        // pixels left where it stands.
        for (QWidget* child : card_->findChildren<QWidget*>())
            child->update();
    });
    connect(fadeAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { effectOf(card_)->setOpacity(value.toDouble()); });
    connect(fadeAnimation_, &QVariantAnimation::finished, this, [this] {
        // Hidden, the faded card can take neither clicks nor keys, and screen readers skip it.
        if (busy_)
            card_->hide();
    });
    connect(panelAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        panelSize_ = value.toSize();
        placeSpinner();
        update();
    });
    AfterLayout::install(this, [this] { afterFirstLayout(); });
}

QCoro::Task<std::optional<QVariant>> DialogShell::awaitResult(DialogShell* dialog) {
    if (!dialog)
        co_return std::nullopt;
    if (dialog->hasClosed())
        co_return dialog->closeResult();
    co_return co_await qCoro(dialog, &DialogShell::closedWith);
}

void DialogShell::setEdgeInsets(const QMargins& insets) {
    edgeInsets_ = insets;
    placeCard();
}

QRect DialogShell::panelGeometry() const {
    QRect panel(QPoint(), panelSize_);
    panel.moveCenter(rect().marginsRemoved(edgeInsets_).center());
    return panel;
}

double DialogShell::cardScale() const {
    return effectOf(card_)->scale();
}

double DialogShell::cardOpacity() const {
    return effectOf(card_)->opacity();
}

void DialogShell::showBusy() {
    if (busy_ || closed_)
        return;
    busy_ = true;
    releaseFocus();
    card_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const int side = card_->width() / 3;
    animatePanelTo(QSize(side, side));
    spinner_->show();
    spinner_->raise();
    placeSpinner();
    fadeCard(0.0);
}

void DialogShell::hideBusy() {
    if (!busy_)
        return;
    busy_ = false;
    spinner_->hide();
    card_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    card_->show();
    placeCard();
    measureCard();
    fadeCard(1.0);
}

void DialogShell::finishWith(const QVariant& result) {
    if (closed_)
        return;
    result_ = result;
    done(Accepted);
}

void DialogShell::dismiss() {
    if (closed_)
        return;
    result_.reset();
    done(Rejected);
}

void DialogShell::done(int code) {
    if (closed_)
        return;
    closed_ = true;
    const bool hadKeyboard = isActiveWindow();
    const QPointer<DialogShell> self(this);
    QDialog::done(code);
    if (!self)
        return;
    backdropRefresh_->stop();
    backdrop_ = QPixmap();
    // Without a window manager nobody else gives the keyboard back to the window below.
    if (hadKeyboard && coveredWindow_)
        WindowActivation::activate(coveredWindow_);
    emit closedWith(result_);
    // Queued behind the deliveries of closedWith that are queued themselves (an awaiting
    // coroutine's), so the dialog is still there when they arrive.
    if (self && deleteWhenClosed_)
        QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
}

void DialogShell::afterFirstLayout() {
    placeCard();
    measureCard();
}

bool DialogShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_ && event->type() == QEvent::LayoutRequest)
        placeCard();
    else if (watched == card_ && event->type() == QEvent::Paint)
        paintCardBackground();
    else if (watched == coveredWindow_ &&
             (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        coverParentWindow();
    else if (watched == coveredWindow_ && event->type() == QEvent::UpdateRequest && isVisible() &&
             !backdropRefresh_->isActive())
        backdropRefresh_->start();
    return QDialog::eventFilter(watched, event);
}

void DialogShell::showEvent(QShowEvent* event) {
    coverParentWindow();
    QDialog::showEvent(event);
    placeCard();
    if (!std::exchange(entered_, true)) {
        effectOf(card_)->setOpacity(1.0);
        scaleAnimation_->start();
    }
    WindowActivation::activate(this);
}

void DialogShell::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeCard();
    placeSpinner();
}

void DialogShell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
}

void DialogShell::paintBackground(QPainter& painter) const {
    if (backdrop_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawPixmap(QPoint(0, 0), backdrop_);
    painter.fillRect(rect(), Theme::scrim);
    const QRect panel = panelGeometry();
    if (panel.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, panel);
    painter.setBrush(Theme::white);
    painter.drawRoundedRect(QRectF(panel), Theme::cardRadius, Theme::cardRadius);
}

void DialogShell::paintCardBackground() {
    QPainter painter(card_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::white);
    painter.drawRoundedRect(QRectF(card_->rect()), Theme::cardRadius, Theme::cardRadius);
}

void DialogShell::mousePressEvent(QMouseEvent* event) {
    releaseFocus();
    pressOutsideCard_ = !card_->geometry().contains(event->position().toPoint());
    event->accept();
}

void DialogShell::mouseReleaseEvent(QMouseEvent* event) {
    const bool outside = !card_->geometry().contains(event->position().toPoint());
    const bool tappedOutside = std::exchange(pressOutsideCard_, false) && outside;
    event->accept();
    if (tappedOutside && closableByOutsideTap_ && !busy_)
        dismiss();
}

void DialogShell::keyPressEvent(QKeyEvent* event) {
    // While busy the card is fading or gone: no key may press its buttons or close the dialog.
    if (busy_) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        if (isClosableByEscape())
            dismiss();
        return;
    }
    QDialog::keyPressEvent(event);
}

QSize DialogShell::cardSizeFor(const QRect& area) const {
    const QSize most = card_->maximumSize().boundedTo(area.size()).expandedTo(QSize(0, 0));
    const QSize least = card_->minimumSizeHint()
                            .expandedTo(card_->minimumSize())
                            .expandedTo(QSize(0, 0))
                            .boundedTo(most);
    const QSize hint = card_->sizeHint();
    const bool fillWidth = card_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    const int width =
        std::clamp(fillWidth ? most.width() : hint.width(), least.width(), most.width());
    const int height =
        std::clamp(card_->hasHeightForWidth() ? card_->heightForWidth(width) : hint.height(),
                   least.height(), most.height());
    return {width, height};
}

void DialogShell::placeCard() {
    const QRect area = rect().marginsRemoved(edgeInsets_);
    QRect geometry(QPoint(), cardSizeFor(area));
    geometry.moveCenter(area.center());
    card_->setGeometry(geometry);
    // Once measured, the panel follows the card's size (except while it is the busy square).
    if (!measuredCardSize_.isEmpty() && !busy_)
        measureCard();
}

void DialogShell::measureCard() {
    measuredCardSize_ = card_->size();
    animatePanelTo(measuredCardSize_);
}

void DialogShell::animatePanelTo(const QSize& size) {
    const bool running = panelAnimation_->state() == QAbstractAnimation::Running;
    if (running ? panelAnimation_->endValue().toSize() == size : panelSize_ == size)
        return;
    panelAnimation_->stop();
    panelAnimation_->setStartValue(panelSize_);
    panelAnimation_->setEndValue(size);
    panelAnimation_->start();
}

void DialogShell::placeSpinner() {
    QRect area(QPoint(), spinner_->sizeHint());
    area.moveCenter(panelGeometry().center());
    spinner_->setGeometry(area);
}

void DialogShell::fadeCard(double to) {
    fadeAnimation_->stop();
    fadeAnimation_->setStartValue(cardOpacity());
    fadeAnimation_->setEndValue(to);
    fadeAnimation_->start();
}

void DialogShell::releaseFocus() {
    // The dialog itself takes the focus: fields lose it (and with it any on-screen keyboard),
    // while Escape still reaches the dialog.
    setFocus(Qt::OtherFocusReason);
}

void DialogShell::coverParentWindow() {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window != coveredWindow_) {
        if (coveredWindow_)
            coveredWindow_->removeEventFilter(this);
        coveredWindow_ = window;
        if (window)
            window->installEventFilter(this);
    }
    if (window)
        setGeometry(window->geometry());
    else if (const QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    takeBackdrop();
}

void DialogShell::takeBackdrop() {
    // Only a shown dialog needs the picture. A window that is not shown has nothing on the screen
    // to dim: the scrim then lies on black.
    const bool wanted = isVisible() && coveredWindow_ && coveredWindow_->isVisible();
    backdrop_ = wanted ? coveredWindow_->grab() : QPixmap();
    update();
}
