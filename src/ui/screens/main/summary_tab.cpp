/*
 * Shows the sale's lines and total, with the bloc holding the list and this widget only reflecting
 * it. After layout, build() feeds the transactions and cart into the bloc; each list its stream
 * delivers reaches onLines(), which fills the model, sets the area's state and refreshes the
 * total. Clicks and keys both end in removeLine(), which changes the bloc first, then the cart,
 * then tells the page. The cart is held by reference, so it must outlive the tab.
 */
#include "screens/main/summary_tab.h"

#include "bloc/sale_amounts.h"
#include "bloc/summary_bloc.h"
#include "resources/after_layout.h"
#include "resources/custom_widgets.h"
#include "resources/toast.h"
#include "screens/main/billing_table_style.h"
#include "screens/main/summary_row_delegate.h"
#include "screens/main/summary_table_model.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 12;
constexpr int kTotalFontSize = 18;
using Column = BillingTableStyle::Column;

// Description (double), quantity, price, amount, and the trash button.
const QList<Column> kColumns{{0, 2}, {0, 1}, {0, 1}, {0, 1}, {SummaryRowDelegate::kButtonWidth, 0}};

} // namespace

SummaryTab::SummaryTab(QList<Transaction> transactions, Cart& cart, ItemsChanged onItemsChanged,
                       QWidget* parent)
    : QWidget(parent), transactions_(std::move(transactions)), cart_(cart),
      onItemsChanged_(std::move(onItemsChanged)), bloc_(new SummaryBloc(this)) {
    setObjectName(QStringLiteral("summaryTab"));
    setAccessibleName(QStringLiteral("Detalle Compra"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kSpacing, 0, 0);
    layout->setSpacing(kSpacing);
    // The table is created without a parent and passed to the area. buildTable() also sets table_
    // and model_, which the stream handler needs.
    area_ = new BillingListArea(buildTable(), kEmptyText, {}, QStringLiteral("summary"), this);
    area_->setState(State::loading);
    layout->addWidget(area_);
    layout->addWidget(buildTotalRow());
    layout->addStretch(1);

    // Subscribed only after the table, the area and the total row exist, because onLines() touches
    // all three.
    bloc_->items().listen(this,
                          [this](const Stream<QList<OrderItem>>::Event& event) { onLines(event); });
    // Deferred, so the page's callback and a possible error toast do not run from inside the
    // constructor.
    AfterLayout::install(this, [this] { build(); });
}

SummaryTab::~SummaryTab() {
    bloc_->dispose();
}

QString SummaryTab::totalCaption() {
    return QStringLiteral("Total venta").toUpper();
}

QWidget* SummaryTab::buildTable() {
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("summaryTable"));
    table_->setAccessibleName(QStringLiteral("Detalle"));
    model_ = new SummaryTableModel(this);
    table_->setModel(model_);
    // A view does not take ownership of its delegate, so the table is named as its parent to have
    // it deleted in time.
    table_->setItemDelegate(new SummaryRowDelegate(table_));
    BillingTableStyle::apply(table_);
    // Two filters are needed: the viewport receives the resize that decides the column widths,
    // while key presses arrive at the table itself.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == SummaryTableModel::remove)
            removeLine(index.row());
    });
    return table_;
}

QWidget* SummaryTab::buildTotalRow() {
    totalRow_ = new QWidget(this);
    totalRow_->setObjectName(QStringLiteral("summaryTotalRow"));
    auto* layout = new QVBoxLayout(totalRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QLabel* caption = CustomWidgets::getText(totalRow_, totalCaption(), kTotalFontSize,
                                             QFont::DemiBold, Theme::greyDark);
    caption->setObjectName(QStringLiteral("summaryTotalCaption"));
    total_ = CustomWidgets::getText(totalRow_, QString(), kTotalFontSize, QFont::Bold, Theme::text);
    total_->setObjectName(QStringLiteral("summaryTotal"));
    caption->setBuddy(total_);
    row->addWidget(caption);
    row->addSpacing(kSpacing);
    row->addWidget(total_);
    layout->addLayout(row);
    unpriced_ = CustomWidgets::getText(totalRow_, SaleAmounts::unpricedMessage(),
                                       Theme::fieldLabelSize + 2, QFont::Normal, Theme::error);
    unpriced_->setObjectName(QStringLiteral("summaryUnpriced"));
    unpriced_->setAlignment(Qt::AlignRight);
    unpriced_->setWordWrap(true);
    unpriced_->hide();
    layout->addWidget(unpriced_);
    // Stays hidden until showTotal() finds at least one line.
    totalRow_->hide();
    return totalRow_;
}

BillingListArea::State SummaryTab::state() const {
    return area_->state();
}

const QList<OrderItem>& SummaryTab::lines() const {
    return bloc_->currentItems();
}

QString SummaryTab::totalText() const {
    // isHidden() looks at the row's own flag, not at whether it is on screen, so the text can be
    // read even while the tab itself is not showing.
    return totalRow_->isHidden() ? QString() : total_->text();
}

QRect SummaryTab::removeRect(int row) const {
    return SummaryRowDelegate::buttonRect(
        table_->visualRect(model_->index(row, SummaryTableModel::remove)));
}

// The page receives the accepted lines before the attendant hears of the rejected entries. All
// problems go into one toast, one per line.
void SummaryTab::build() {
    const QStringList problems = bloc_->addList(transactions_, cart_.products());
    // The callback may be empty, and calling an empty std::function throws.
    if (onItemsChanged_)
        onItemsChanged_(bloc_->currentItems());
    if (!problems.isEmpty())
        showErrorToast(this, problems.join(QLatin1Char('\n')));
}

void SummaryTab::removeLine(int row) {
    // The bloc goes first because the cart needs the removed item itself, not its row. If nothing
    // was removed, cart and page are left untouched.
    const std::optional<OrderItem> removed = bloc_->removeItem(row);
    if (!removed)
        return;
    cart_.removeLineProduct(*removed);
    if (onItemsChanged_)
        onItemsChanged_(bloc_->currentItems());
}

void SummaryTab::onLines(const Stream<QList<OrderItem>>::Event& event) {
    // An event without a value means the list is not there yet, which differs from an empty list:
    // the former shows loading, the latter the empty text.
    if (!event.value) {
        area_->setState(State::loading);
        totalRow_->hide();
        return;
    }
    // The company is read again with every list, so prices follow the one the bloc holds at that
    // moment.
    model_->setLines(*event.value, cart_.products(), bloc_->getCompany());
    // Comes after the model is filled, as the height is to fit the new rows, up to 300.
    BillingTableStyle::fitHeight(table_, kListMaxHeight);
    area_->setState(event.value->isEmpty() ? State::empty : State::content);
    placeColumns();
    showTotal();
}

// Three outcomes with lines present: a total is shown; no total but a company shows the unpriced
// message; neither leaves the amount blank without a message. With no lines the whole row goes.
void SummaryTab::showTotal() {
    if (bloc_->currentItems().isEmpty()) {
        totalRow_->hide();
        return;
    }
    const std::optional<QString> total = bloc_->getTotalAmount();
    total_->setText(total.value_or(QString()));
    total_->setAccessibleName(totalCaption() + QLatin1Char(' ') + total.value_or(QString()));
    // A company that is stored but cannot price a line: the attendant is told, not shown 0.
    unpriced_->setVisible(!total && bloc_->getCompany().has_value());
    totalRow_->show();
}

void SummaryTab::placeColumns() {
    BillingTableStyle::placeColumns(table_, kColumns);
}

bool SummaryTab::eventFilter(QObject* watched, QEvent* event) {
    // The resize is not consumed: it falls through to the end, so the viewport still handles it.
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        placeColumns();
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Delete works from any column, Enter only on the trash column. With the focus on a price,
        // Enter goes on to the table as usual.
        const bool remove =
            key == Qt::Key_Delete || ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                                      table_->currentIndex().column() == SummaryTableModel::remove);
        // Without a current cell Delete would otherwise pass row -1 on.
        if (remove && table_->currentIndex().isValid()) {
            removeLine(table_->currentIndex().row());
            // Consumed, so the table does not act on the same key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
