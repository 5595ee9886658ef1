#pragma once

#include "model/billing.h"
#include "model/pump.h"
#include "model/response/base_response.h"
#include "model/response/pump_continue_response.h"
#include "model/selection.h"
#include "model/user.h"
#include "resources/http_client.h"
#include "resources/stomp_client.h"
#include "screens/main/page_change.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

class DebouncedButton;
class PumpGrid;
class PumpsBloc;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The home page: every pump of the station in a grid, loaded once and then kept current from
// the live feed. A tap on a pump, or on "FACTURAR", starts the take-over; its result decides
// where the attendant goes next.
//
// The stream's emissions are applied once per event-loop pass: a live frame that replaces many
// pumps publishes once per pump, but the grid is brought up to date only once.
//
// While the feed is down the grid is kept, under a banner that says its states may be out of
// date; the banner goes once the feed is back and the pumps are loaded again (see PumpsBloc).
class PumpsPage : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::optional<User>)> onUserChanged;
        std::function<void(QString)> onSocketUrlChanged;
        std::function<void(PageChange)> onChangePage;
    };
    // What the take-over dialog can end with (besides nothing): the continue answer, the
    // answer of the invoice-requirement change, the attendant's process choice, or what to bill.
    using TakeOverResult = std::variant<PumpContinueResponse, BaseResponse, Selection, Billing>;
    // What the transactions and shop billing dialogs hand on to the billing page.
    using OrderItems = QList<OrderItem>;

    static inline const QString kPumpsDestination = QStringLiteral("/data/pumps");

    static inline const QString kFeedDownText =
        QStringLiteral("Sin conexión en vivo: los estados de las bombas pueden no estar "
                       "actualizados");

    // feedOptions: the live feed's timings (the 5-second reconnect and 5-second heart-beats by
    // default).
    PumpsPage(HttpClient client, QString socketUrl, Callbacks callbacks, QWidget* parent = nullptr,
              StompClient::Options feedOptions = {});
    ~PumpsPage() override;

    // The feed address the main screen knows now. Handed over at every redraw of the main
    // screen; it does not reconnect the feed, it is what a tag login's address is compared with.
    void setSocketUrl(const QString& address);
    QString socketUrl() const { return socketUrl_; }

    // After a tag login: when the tag-login company's feed address differs from the page's,
    // reconnects the feed there and tells the main screen.
    void refreshSocketUrl();

    PumpsBloc& bloc() const { return *bloc_; }
    // Null until the feed starts: after the first list is painted, or a second after the page
    // is made at the latest.
    StompClient* stompClient() const { return stomp_; }
    PumpGrid* grid() const { return grid_; }
    // The list last drawn.
    const QList<Pump>& displayedPumps() const { return displayed_; }
    bool isScrollable() const { return scrollable_; }
    // Whether the banner that the pump states may be out of date is up.
    bool showsFeedDown() const;
    bool showsBillingBar() const;
    // How many times the page has brought itself up to date with the stream.
    int refreshCount() const { return refreshes_; }

    // A tap on the grid's cell, and on "FACTURAR".
    QCoro::Task<void> onPumpTapped(qsizetype index);
    QCoro::Task<void> onBillingTapped();

protected:
    // Opens the pump take-over dialog (modal, a tap outside does not close it) for the tapped
    // pump, or without a pump for billing, and yields how it ended, or nothing when it was
    // closed without a result.
    virtual QCoro::Task<std::optional<TakeOverResult>> openLoginPumpDialog(std::optional<Pump> pump,
                                                                           bool billing);
    // Opens the transactions dialog (modal, a tap outside does not close it) on the pump's
    // finished dispenses (without a pump, on the first of the pumps shown) and yields the lines
    // to invoice: the chosen dispenses and any shop products; nothing when it was cancelled.
    virtual QCoro::Task<std::optional<OrderItems>> openTransactionsDialog(std::optional<Pump> pump,
                                                                          QList<Pump> pumps);
    // Opens the shop billing dialog (modal, a tap outside does not close it) and yields the lines
    // of the cart, or nothing when it was cancelled.
    virtual QCoro::Task<std::optional<OrderItems>> openBillingDialog();

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> takeOver(std::optional<Pump> pump, bool billing);
    QCoro::Task<void> routeResult(TakeOverResult result, std::optional<Pump> pump);
    // The tag login the take-over made is now the page's: its feed address and its attendant.
    void adoptLogin();
    // A list of order items that came back goes to the billing page, once the dialog is gone.
    QCoro::Task<void> bill(QCoro::Task<std::optional<OrderItems>> dialog);
    void startFeed(const QString& address);
    // Starts the feed at the page's address unless it runs already, at once or once the
    // current event is handled.
    void startFeedIfIdle();
    void startFeedSoon();
    void scheduleRefresh();
    void refresh();
    void placeGrid();
    void updateScrollable();
    void setScrollable(bool scrollable);
    // The content's bottom margin: smaller while the scroll hint shows, unless the bar does.
    int bottomMargin(bool scrollable) const;
    void updateBillingBar();
    void onFirstCellsPainted();

    HttpClient client_;
    QString socketUrl_;
    Callbacks callbacks_;
    StompClient::Options feedOptions_;
    PumpsBloc* bloc_;
    StompClient* stomp_ = nullptr; // a child of the page
    bool billingCompany_ = false;

    // The stream's last state, applied by refresh().
    std::optional<QList<Pump>> pending_;
    bool pendingError_ = false;
    bool refreshQueued_ = false;
    int refreshes_ = 0;
    QList<Pump> displayed_;
    bool scrollable_ = false;

    QStackedLayout* stack_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* lostConnection_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* feedDown_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PumpGrid* grid_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* billingBar_ = nullptr;
    DebouncedButton* billing_ = nullptr;
};
