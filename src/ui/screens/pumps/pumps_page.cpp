#include "screens/pumps/pumps_page.h"

#include "bloc/pumps_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/first_page_error_indicator.h"
#include "resources/local_manager.h"
#include "resources/picture_preloader.h"
#include "resources/repository.h"
#include "resources/spinner.h"
#include "resources/stomp_client.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/touch_scrolling.h"
#include "screens/main/billing_dialog.h"
#include "screens/main/login_pump_dialog.h"
#include "screens/main/transactions_dialog.h"
#include "screens/pumps/pump_grid.h"
#include "screens/pumps/pump_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <qcoro/qcorotimer.h>

// Off unless asked for (QT_LOGGING_RULES="varko.startup.info=true"): start-up measurements
// wait for this line.
Q_LOGGING_CATEGORY(lcStartup, "varko.startup", QtWarningMsg)

namespace {

constexpr int kMargin = 30;
constexpr int kScrollableBottomMargin = 10;
constexpr int kLostConnectionFontSize = 18;
constexpr int kBillingButtonWidth = 200;
constexpr QSize kChevronSize(28, 16);
constexpr int kChevronStroke = 3;
// The latest the feed connects after the page is made, painted or not.
constexpr int kFeedDeadlineMs = 1000;
constexpr int kFeedDownFontSize = 17;
constexpr int kFeedDownPadding = 10;
constexpr int kFeedDownGap = 10;

QPixmap chevronDown() {
    QPixmap pixmap(kChevronSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::hint, kChevronStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double inset = kChevronStroke;
    painter.drawPolyline(QPolygonF{
        QPointF(inset, inset), QPointF(kChevronSize.width() / 2.0, kChevronSize.height() - inset),
        QPointF(kChevronSize.width() - inset, inset)});
    return pixmap;
}

// The banner over the grid while the live feed is down.
QWidget* buildFeedDownBanner(QWidget* parent) {
    auto* banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("pumpsFeedDown"));
    auto* layout = new QVBoxLayout(banner);
    layout->setContentsMargins(0, 0, 0, kFeedDownGap);
    QLabel* text = CustomWidgets::getText(banner, PumpsPage::kFeedDownText, kFeedDownFontSize,
                                          QFont::Bold, Theme::white);
    text->setObjectName(QStringLiteral("pumpsFeedDownText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px; }")
            .arg(Theme::errorDark.name())
            .arg(Theme::cardRadius)
            .arg(kFeedDownPadding));
    layout->addWidget(text);
    return banner;
}

// A tap on the lost-connection text, or Enter or Space while it has the focus.
bool isRetryGesture(QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    return false;
}

} // namespace

PumpsPage::PumpsPage(HttpClient client, QString socketUrl, Callbacks callbacks, QWidget* parent,
                     StompClient::Options feedOptions)
    : QWidget(parent), client_(client), socketUrl_(std::move(socketUrl)),
      callbacks_(std::move(callbacks)), feedOptions_(feedOptions),
      bloc_(new PumpsBloc(Repository(ApiProvider(std::move(client))), this)) {
    setObjectName(QStringLiteral("pumpsPage"));

    stack_ = new QStackedLayout(this);

    loading_ = new QWidget(this);
    loading_->setObjectName(QStringLiteral("pumpsLoading"));
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new Spinner(loading_), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);

    lostConnection_ = CustomWidgets::getText(this, FirstPageErrorIndicator::lostConnectionText(),
                                             kLostConnectionFontSize, QFont::Normal, Theme::grey);
    lostConnection_->setObjectName(QStringLiteral("pumpsLostConnection"));
    lostConnection_->setAlignment(Qt::AlignCenter);
    lostConnection_->setWordWrap(true);
    lostConnection_->setCursor(Qt::PointingHandCursor);
    lostConnection_->setFocusPolicy(Qt::StrongFocus);
    lostConnection_->installEventFilter(this);
    stack_->addWidget(lostConnection_);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("pumpsContent"));
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    contentLayout_->setSpacing(0);

    feedDown_ = buildFeedDownBanner(content_);
    feedDown_->hide();
    contentLayout_->addWidget(feedDown_);
    connect(bloc_, &PumpsBloc::statesMayBeStaleChanged, feedDown_, &QWidget::setVisible);

    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("pumpsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    TouchScrolling::enable(scroll_);
    grid_ = new PumpGrid;
    scroll_->setWidget(grid_);
    // The scroll area paints its widget's background; the grid lies on the page's own.
    grid_->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    connect(grid_, &PumpGrid::firstCellsPainted, this, &PumpsPage::onFirstCellsPainted);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { updateScrollable(); });
    connect(grid_, &PumpGrid::pumpTapped, this, [this](qsizetype index) { onPumpTapped(index); });
    contentLayout_->addWidget(scroll_, 1);

    chevron_ = new QLabel(content_);
    chevron_->setObjectName(QStringLiteral("pumpsScrollHint"));
    chevron_->setPixmap(chevronDown());
    chevron_->setAlignment(Qt::AlignCenter);
    chevron_->hide();
    contentLayout_->addWidget(chevron_);

    billingBar_ = new QWidget(content_);
    billingBar_->setObjectName(QStringLiteral("pumpsBillingBar"));
    auto* barLayout = new QHBoxLayout(billingBar_);
    barLayout->setContentsMargins(0, kScrollableBottomMargin, 0, 0);
    barLayout->addStretch(1);
    billing_ = CustomWidgets::getConfirmButton(
        billingBar_, QStringLiteral("FACTURAR"), [this] { onBillingTapped(); },
        QSize(kBillingButtonWidth, Theme::confirmPictureHeight));
    billing_->setObjectName(QStringLiteral("billingButton"));
    barLayout->addWidget(billing_);
    billingBar_->hide();
    contentLayout_->addWidget(billingBar_);
    stack_->addWidget(content_);
    stack_->setCurrentWidget(loading_);

    const std::optional<Company> company = bloc_->getCompany();
    billingCompany_ = company && company->manageForecourt == QStringLiteral("2");

    // Listen first, so the first answer is never missed.
    bloc_->pumps().listen(this, [this](const Stream<QList<Pump>>::Event& event) {
        pending_ = event.value;
        pendingError_ = event.error.has_value() && !event.value;
        scheduleRefresh();
    });
    bloc_->fetchPumps();
    // The feed connects once the first list is on screen (see startFeedSoon()); this is only the
    // latest moment, for a page that is never painted.
    QTimer::singleShot(kFeedDeadlineMs, this, [this] {
        startFeedIfIdle();
        // Whatever the first pictures were preloaded for is drawn by now, or never will be.
        PicturePreloader::release();
    });
}

PumpsPage::~PumpsPage() {
    if (stomp_)
        stomp_->deactivate();
    bloc_->dispose();
}

void PumpsPage::setSocketUrl(const QString& address) {
    socketUrl_ = address;
}

void PumpsPage::startFeed(const QString& address) {
    if (stomp_) {
        stomp_->deactivate();
        stomp_->deleteLater();
    }
    stomp_ = new StompClient(feedOptions_, this);
    connect(stomp_, &StompClient::connected, bloc_, &PumpsBloc::onFeedConnected);
    connect(stomp_, &StompClient::disconnected, bloc_, &PumpsBloc::onFeedLost);
    connect(stomp_, &StompClient::connectionFailed, bloc_, &PumpsBloc::onFeedLost);
    connect(stomp_, &StompClient::message, this,
            [this](const QString& destination, const QByteArray& body) {
                if (destination == kPumpsDestination)
                    bloc_->onFrame(body);
            });
    stomp_->subscribe(kPumpsDestination);
    stomp_->activate(QUrl(address));
}

void PumpsPage::startFeedIfIdle() {
    if (!stomp_)
        startFeed(socketUrl_);
}

void PumpsPage::startFeedSoon() {
    // Connecting the feed sets up the network's TLS support, which takes a while and a good
    // deal of memory; done after the first list is painted, it never delays that picture. Frames
    // that arrive before the list are of no use anyway: there is nothing yet to merge them into.
    if (!stomp_)
        QMetaObject::invokeMethod(
            this, [this] { startFeedIfIdle(); }, Qt::QueuedConnection);
}

void PumpsPage::refreshSocketUrl() {
    const std::optional<Company>& company = LocalManager::instance().loginTagResponse.company;
    // A tag login always carries the company and its address; without them there is nothing
    // to switch to.
    if (!company || !company->urlSocketPumpsListener)
        return;
    const QString address = *company->urlSocketPumpsListener;
    if (address == socketUrl_)
        return;
    socketUrl_ = address;
    startFeed(address);
    if (callbacks_.onSocketUrlChanged)
        callbacks_.onSocketUrlChanged(address);
}

// ---- drawing ----

void PumpsPage::scheduleRefresh() {
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void PumpsPage::refresh() {
    ++refreshes_;
    if (!pending_) {
        stack_->setCurrentWidget(pendingError_ ? static_cast<QWidget*>(lostConnection_) : loading_);
        if (pendingError_)
            startFeedSoon();
        return;
    }
    displayed_ = *pending_;
    if (stack_->currentWidget() != content_) {
        stack_->setCurrentWidget(content_);
        updateBillingBar();
        // The grid's room is known before the first tiles are filled, so none is drawn twice.
        contentLayout_->activate();
    }
    placeGrid();
    grid_->setPumps(displayed_);
    // A grid with cells on a shown page starts the feed when it is painted (eventFilter()).
    if (displayed_.isEmpty() || !isVisible())
        startFeedSoon();
}

void PumpsPage::placeGrid() {
    grid_->layoutFor(scroll_->viewport()->width(), Theme::windowSize(this));
}

void PumpsPage::updateScrollable() {
    // Showing the hint changes the grid's room (a smaller bottom margin, the hint's own row).
    // Judging by the room the grid would have without the hint keeps a grid that only just
    // fits from switching the hint on and off for ever.
    const int gain = (kMargin - bottomMargin(true)) - chevron_->sizeHint().height();
    const int roomWithoutHint = scroll_->viewport()->height() - (scrollable_ ? gain : 0);
    setScrollable(grid_->height() > roomWithoutHint);
}

void PumpsPage::setScrollable(bool scrollable) {
    if (scrollable == scrollable_)
        return;
    scrollable_ = scrollable;
    chevron_->setVisible(scrollable);
    contentLayout_->setContentsMargins(kMargin, kMargin, kMargin, bottomMargin(scrollable));
}

int PumpsPage::bottomMargin(bool scrollable) const {
    // Under the billing bar the margin stays whole: the main screen's version label lies in it.
    return scrollable && !showsBillingBar() ? kScrollableBottomMargin : kMargin;
}

bool PumpsPage::showsFeedDown() const {
    return !feedDown_->isHidden();
}

bool PumpsPage::showsBillingBar() const {
    return !billingBar_->isHidden();
}

void PumpsPage::updateBillingBar() {
    billingBar_->setVisible(billingCompany_ && Theme::showsPageButtons(this));
    contentLayout_->setContentsMargins(kMargin, kMargin, kMargin, bottomMargin(scrollable_));
}

void PumpsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateBillingBar();
}

bool PumpsPage::eventFilter(QObject* watched, QEvent* event) {
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        placeGrid();
    if (watched == lostConnection_ && isRetryGesture(event)) {
        bloc_->retry();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PumpsPage::onFirstCellsPainted() {
    // Said once the window's whole picture is done and handed to the screen, not when the grid
    // starts drawing: the pass that paints the grid ends after it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QSize window = Theme::windowSize(this);
            qCInfo(lcStartup, "pump monitor painted: %lld cells in a %dx%d window",
                   qlonglong(grid_->cellCount()), window.width(), window.height());
        },
        Qt::QueuedConnection);
    PicturePreloader::release();
    startFeedSoon();
}

// ---- take-over ----

QCoro::Task<std::optional<PumpsPage::TakeOverResult>>
PumpsPage::openLoginPumpDialog(std::optional<Pump> pump, bool billing) {
    const LoginPumpResult result =
        co_await LoginPumpDialog::openAndAwait(this, client_, std::move(pump), billing);
    co_return std::visit(
        [](const auto& value) -> std::optional<TakeOverResult> {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                return std::nullopt;
            else
                return TakeOverResult(value);
        },
        result);
}

QCoro::Task<std::optional<PumpsPage::OrderItems>>
PumpsPage::openTransactionsDialog(std::optional<Pump> pump, QList<Pump> pumps) {
    co_return co_await TransactionsDialog::openAndAwait(this, client_, std::move(pump),
                                                        std::move(pumps));
}

QCoro::Task<std::optional<PumpsPage::OrderItems>> PumpsPage::openBillingDialog() {
    co_return co_await BillingDialog::openAndAwait(this, client_);
}

QCoro::Task<void> PumpsPage::onPumpTapped(qsizetype index) {
    if (index < 0 || index >= displayed_.size() || !displayed_[index].fp)
        co_return;
    co_await takeOver(displayed_[index], false);
}

QCoro::Task<void> PumpsPage::onBillingTapped() {
    co_await takeOver(std::nullopt, true);
}

QCoro::Task<void> PumpsPage::takeOver(std::optional<Pump> pump, bool billing) {
    const QPointer<PumpsPage> self(this);
    const std::optional<TakeOverResult> result = co_await openLoginPumpDialog(pump, billing);
    if (!self)
        co_return;
    // Let the dialog's exit finish before the next page or dialog comes in.
    // The wait's timer belongs to the coroutine, so it ends even when the page is gone.
    co_await QCoro::sleepFor(std::chrono::milliseconds(Theme::afterDialogMs));
    if (!self || !isVisible() || !result)
        co_return;
    co_await routeResult(*result, std::move(pump));
}

QCoro::Task<void> PumpsPage::routeResult(TakeOverResult result, std::optional<Pump> pump) {
    // A refusal without words of its own still tells the attendant something went wrong.
    if (const auto* answer = std::get_if<BaseResponse>(&result)) {
        if (answer->isSuccess())
            showSuccessToast(this, answer->msg.value_or(QString()));
        else
            showErrorToast(this, refusalText(answer->msg));
        co_return;
    }
    if (const auto* taken = std::get_if<PumpContinueResponse>(&result)) {
        if (!taken->base.isSuccess()) {
            showErrorToast(this, refusalText(taken->base.msg));
            co_return;
        }
        adoptLogin();
        if (pump && callbacks_.onChangePage)
            callbacks_.onChangePage(PageChange{pump->hasPersonName() ? 2 : 1, PagePayload(*pump)});
        co_return;
    }
    adoptLogin();
    if (const auto* selection = std::get_if<Selection>(&result)) {
        if (*selection == Selection::invoice) {
            co_await bill(openTransactionsDialog(pump, displayed_));
        } else if (pump && callbacks_.onChangePage) {
            callbacks_.onChangePage(PageChange{1, PagePayload(*pump)});
        }
        co_return;
    }
    if (std::get<Billing>(result) == Billing::fuel)
        co_await bill(openTransactionsDialog(std::nullopt, displayed_));
    else
        co_await bill(openBillingDialog());
}

void PumpsPage::adoptLogin() {
    refreshSocketUrl();
    if (callbacks_.onUserChanged)
        callbacks_.onUserChanged(LocalManager::instance().loginTagResponse.user);
}

QCoro::Task<void> PumpsPage::bill(QCoro::Task<std::optional<OrderItems>> dialog) {
    const QPointer<PumpsPage> self(this);
    const std::optional<OrderItems> items = co_await std::move(dialog);
    if (!self || !items)
        co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(Theme::afterDialogMs));
    if (!self || !isVisible() || !callbacks_.onChangePage)
        co_return;
    callbacks_.onChangePage(PageChange{2, PagePayload(*items)});
}
