#pragma once

#include "bloc/cart.h"
#include "model/order_item.h"
#include "model/transaction.h"
#include "resources/http_client.h"
#include "resources/theme.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class ProductTab;
class QTabBar;
class QVBoxLayout;
class SummaryTab;

// "Facturación": what will be invoiced, in two tabs. "Detalle Compra" lists the lines built
// from the page's pump transactions followed by the cart's products, with the total;
// "Agregar Producto" searches the shop catalogue and fills the cart. Each visit to a tab builds
// it anew (the summary rebuilds its lines, the catalogue starts with an empty search); the cart
// lives as long as the page. Every time the summary builds or loses a line, the page hands the
// current lines to its host.
class BillingPage : public QWidget {
    Q_OBJECT
public:
    enum class Tab { summary = 0, products = 1 };
    using ItemsChanged = std::function<void(const QList<OrderItem>&)>;

    static inline const QString kTitle = QStringLiteral("Facturación");
    static constexpr int kTabMaxHeight = 400;

    BillingPage(HttpClient client, QList<Transaction> transactions, ItemsChanged onItemsChanged,
                int searchDebounceMs = Theme::searchDebounceMs, QWidget* parent = nullptr);
    ~BillingPage() override;

    static QString tabCaption(Tab tab);

    Tab currentTab() const { return tab_; }
    void showTab(Tab tab);
    QTabBar* tabBar() const { return tabBar_; }
    // The tab shown now; null for the other one.
    SummaryTab* summaryTab() const;
    ProductTab* productTab() const;

    const QList<Transaction>& transactions() const { return transactions_; }
    const Cart& cart() const { return cart_; }

private:
    QWidget* buildTabBar();
    QWidget* makeTab(Tab tab);

    HttpClient client_;
    QList<Transaction> transactions_;
    ItemsChanged onItemsChanged_;
    int searchDebounceMs_;
    Cart cart_;
    Tab tab_ = Tab::summary;
    QTabBar* tabBar_ = nullptr;
    QWidget* tabArea_ = nullptr;
    QVBoxLayout* tabLayout_ = nullptr;
    QPointer<QWidget> shown_;
};
