/*
 * Switches between the purchase summary and the product catalogue, keeping just one of them alive
 * at a time. The tab bar is the authority on which is selected: showTab() follows its index,
 * discards the old tab and builds the new one. What must survive a switch, namely the client, the
 * transactions and the cart, is held by the page and passed to each new tab. Line changes from the
 * summary are forwarded to the caller's callback.
 */
#include "screens/main/billing_page.h"

#include "resources/custom_widgets.h"
#include "resources/search_text_field.h"
#include "screens/main/product_tab.h"
#include "screens/main/summary_tab.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kTabFontSize = 16;
constexpr int kSpacing = 8;

// Each arg() call fills the lowest markers still open: the first takes %1 and %2, the number goes
// to %3, giving "font-size: 16px", and the last takes %4 to %6. The calls must keep this order.
QString tabBarStyle() {
    return QStringLiteral("QTabBar { background: transparent; }"
                          "QTabBar::tab { background: transparent; color: %1; border: none;"
                          " border-bottom: 2px solid %2; padding: 10px 24px; font-size: %3px;"
                          " font-weight: 600; }"
                          "QTabBar::tab:selected { color: %4; border-bottom: 3px solid %5; }"
                          "QTabBar::tab:hover { background: %6; }")
        .arg(CustomWidgets::cssColour(Theme::grey), CustomWidgets::cssColour(Theme::greyLight))
        .arg(kTabFontSize)
        .arg(CustomWidgets::cssColour(Theme::text), CustomWidgets::cssColour(Theme::brand),
             CustomWidgets::cssColour(Theme::inkHover));
}

} // namespace

BillingPage::BillingPage(HttpClient client, QList<Transaction> transactions,
                         ItemsChanged onItemsChanged, int searchDebounceMs, QWidget* parent)
    : QWidget(parent), client_(std::move(client)), transactions_(std::move(transactions)),
      onItemsChanged_(std::move(onItemsChanged)), searchDebounceMs_(searchDebounceMs) {
    setObjectName(QStringLiteral("billingPage"));
    setAccessibleName(kTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    QLabel* title =
        CustomWidgets::getText(this, kTitle, kTitleFontSize, QFont::DemiBold, Theme::text);
    title->setObjectName(QStringLiteral("billingTitle"));
    layout->addWidget(title);
    layout->addWidget(buildTabBar());

    tabArea_ = new QWidget(this);
    tabArea_->setObjectName(QStringLiteral("billingTabArea"));
    // Both tabs take the same room, so the dialog keeps its size while the attendant switches.
    tabArea_->setFixedHeight(kTabMaxHeight);
    tabLayout_ = new QVBoxLayout(tabArea_);
    tabLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabArea_, 1);
    // Needs the tab bar, tabArea_ and tabLayout_ to exist. The bar already stands on its first
    // tab, so this call goes straight on to building the summary.
    showTab(Tab::summary);
}

BillingPage::~BillingPage() = default;

QString BillingPage::tabCaption(Tab tab) {
    return tab == Tab::summary ? QStringLiteral("Detalle Compra")
                               : QStringLiteral("Agregar Producto");
}

QWidget* BillingPage::buildTabBar() {
    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName(QStringLiteral("billingTabs"));
    tabBar_->setAccessibleName(kTitle);
    tabBar_->setDocumentMode(true);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(true);
    tabBar_->setCursor(Qt::PointingHandCursor);
    tabBar_->setStyleSheet(tabBarStyle());
    // The index is cast straight to Tab, so the order of these calls must match the values of the
    // enum.
    tabBar_->addTab(tabCaption(Tab::summary));
    tabBar_->addTab(tabCaption(Tab::products));
    // Connected after the tabs are added: QTabBar emits currentChanged for its first tab, and
    // showTab() would then run before tabArea_ and tabLayout_ exist.
    connect(tabBar_, &QTabBar::currentChanged, this,
            [this](int index) { showTab(static_cast<Tab>(index)); });
    return tabBar_;
}

// Null while the other tab is shown, so callers must check the result; productTab() works the same
// way.
SummaryTab* BillingPage::summaryTab() const {
    return qobject_cast<SummaryTab*>(shown_.data());
}

ProductTab* BillingPage::productTab() const {
    return qobject_cast<ProductTab*>(shown_.data());
}

// Works from a click and from code. Asking for the products while the bar is on the summary moves
// the bar, whose signal re-enters here with matching indexes and does the swap; the outer call
// then just returns.
void BillingPage::showTab(Tab tab) {
    if (tabBar_->currentIndex() != int(tab)) {
        tabBar_->setCurrentIndex(int(tab)); // comes back here through currentChanged
        return;
    }
    // Selecting the tab already shown must not rebuild it, which would lose its search and rows.
    // On the first call shown_ is null, so building goes ahead.
    if (shown_ && tab == tab_)
        return;
    tab_ = tab;
    // The tab left is discarded: its bloc, its search and its rows go with it.
    if (shown_) {
        // deleteLater() acts only once control is back in the event loop, so the old tab is hidden
        // now to keep it from sharing the area with the new one.
        shown_->hide();
        shown_->deleteLater();
    }
    shown_ = makeTab(tab);
    tabLayout_->addWidget(shown_);
    shown_->show();
    // The catalogue is there to be searched: typing goes straight into its field.
    if (ProductTab* products = productTab())
        products->searchField()->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QWidget* BillingPage::makeTab(Tab tab) {
    if (tab == Tab::summary) {
        return new SummaryTab(
            transactions_, cart_,
            [this](const QList<OrderItem>& lines) {
                // The callback is optional, and calling an empty std::function throws.
                if (onItemsChanged_)
                    onItemsChanged_(lines);
            },
            tabArea_);
    }
    // This tab gets no line callback: products reach the caller's list only through a summary tab.
    return new ProductTab(client_, cart_, searchDebounceMs_, tabArea_);
}
