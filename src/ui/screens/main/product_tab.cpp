/*
 * Runs the product search and carries quantity changes from the table to the cart and back to the
 * rows. A search text goes to the bloc, whose stream events choose between the loading, error,
 * empty and filled list. Taps, keys and typing all end in a call on the cart, and cartChanged then
 * copies the resulting text to the model and has the quantity cells redrawn. Rows are looked up
 * again for each action and checked with hasRow, because a new answer replaces them all.
 */
#include "screens/main/product_tab.h"

#include "bloc/product_bloc.h"
#include "bloc/quantity_rule.h"
#include "resources/api_provider.h"
#include "resources/repository.h"
#include "resources/search_text_field.h"
#include "resources/toast.h"
#include "screens/main/billing_table_style.h"
#include "screens/main/product_table_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 12;
using Column = BillingTableStyle::Column;
using Quantity = ProductTableModel::QuantityState;

// Code, name (double), stock, price, and the quantity cell.
const QList<Column> kColumns{
    {0, 1}, {0, 2}, {0, 1}, {0, 1}, {ProductRowDelegate::kQuantityWidth, 0}};

} // namespace

ProductTab::ProductTab(HttpClient client, Cart& cart, int searchDebounceMs, QWidget* parent)
    : QWidget(parent), cart_(cart),
      bloc_(new ProductBloc(Repository(ApiProvider(std::move(client))), this)) {
    setObjectName(QStringLiteral("productTab"));
    setAccessibleName(QStringLiteral("Agregar Producto"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kSpacing, 0, 0);
    layout->setSpacing(kSpacing);

    searchField_ = new SearchTextField([this](const QString& text) { onSearch(text); },
                                       searchDebounceMs, this);
    searchField_->setObjectName(QStringLiteral("productSearchField"));
    searchField_->lineEdit()->setAccessibleName(SearchTextField::kPlaceholder);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchField_, 1);
    searchRow->addStretch(0);
    layout->addLayout(searchRow);

    // buildTable() also sets table_, model_ and delegate_. The stream is listened to only after
    // this, since its handler uses them and area_.
    area_ = new BillingListArea(
        buildTable(), kEmptyText, [this] { retry(); }, QStringLiteral("products"), this);
    layout->addWidget(area_);
    layout->addStretch(1);

    bloc_->products().listen(
        this, [this](const Stream<QList<Product>>::Event& event) { onProducts(event); });
}

ProductTab::~ProductTab() {
    bloc_->dispose();
}

QWidget* ProductTab::buildTable() {
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("productsTable"));
    table_->setAccessibleName(QStringLiteral("Productos"));
    model_ = new ProductTableModel(cart_, this);
    delegate_ = new ProductRowDelegate(table_);
    table_->setModel(model_);
    table_->setItemDelegate(delegate_);
    BillingTableStyle::apply(table_);
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    connect(delegate_, &ProductRowDelegate::partClicked, this,
            [this](const QModelIndex& index, Part part) { onPartClicked(index.row(), part); });
    connect(delegate_, &ProductRowDelegate::quantityTyped, this,
            [this](const QModelIndex& index, const QString& text) {
                onQuantityChanged(index.row(), text, false);
            });
    connect(delegate_, &ProductRowDelegate::quantityCommitted, this,
            [this](const QModelIndex& index, const QString& text) {
                onQuantityChanged(index.row(), text, true);
            });
    // An edit left with Escape keeps the cart as the last accepted keystroke made it.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        // The signal names no row, so it is found from the editor's place, which is in viewport
        // coordinates as indexAt expects. If no cell lies there the row is -1 and hasRow refuses
        // it.
        const QModelIndex index = table_->indexAt(editor->geometry().center());
        if (model_->hasRow(index.row()))
            model_->setFieldText(index.row(), cart_.fieldText(model_->product(index.row())));
    });
    return table_;
}

ProductTab::State ProductTab::state() const {
    return area_->state();
}

QRect ProductTab::partRect(int row, Part part) const {
    return ProductRowDelegate::partRect(
        table_->visualRect(model_->index(row, ProductTableModel::quantity)), part);
}

// ---- searching ----

void ProductTab::onSearch(const QString& text) {
    // A blank text names no product: nothing is searched and the list goes away.
    query_ = text.trimmed().isEmpty() ? QString() : text;
    // An empty query_ also silences a search still on its way, because onProducts drops events
    // while it is empty.
    if (query_.isEmpty()) {
        area_->setState(State::nothing);
        return;
    }
    bloc_->fetchProducts(query_);
}

void ProductTab::retry() {
    if (!query_.isEmpty())
        bloc_->fetchProducts(query_);
}

void ProductTab::onProducts(const Stream<QList<Product>>::Event& event) {
    // An answer to a search whose text has since been cleared shows nothing.
    if (query_.isEmpty())
        return;
    // An event carries a value, an error, or neither; neither means the search is still running.
    if (event.value)
        showProducts(*event.value);
    else
        area_->setState(event.error ? State::lostConnection : State::loading);
}

void ProductTab::showProducts(const QList<Product>& products) {
    // The model is filled first, because the table's height is fitted to its rows. The reset also
    // ends an edit left open on the old rows.
    model_->setProducts(products, bloc_->getCompany());
    BillingTableStyle::fitHeight(table_, kListMaxHeight);
    table_->scrollToTop();
    area_->setState(products.isEmpty() ? State::empty : State::content);
    placeColumns();
}

void ProductTab::placeColumns() {
    BillingTableStyle::placeColumns(table_, kColumns);
}

// ---- the cart ----

void ProductTab::incrementQuantity(int row) {
    if (!model_->hasRow(row))
        return;
    const Product product = model_->product(row);
    // The cart answers with the new field text, or with nothing, and then no row is touched. The
    // first "Agregar" and every later plus take this same path.
    if (const std::optional<QString> text = cart_.increment(product, model_->digits()))
        cartChanged(product, *text);
}

void ProductTab::decrementItem(int row) {
    if (!model_->hasRow(row))
        return;
    const Product product = model_->product(row);
    if (const std::optional<QString> text = cart_.decrement(product, model_->digits()))
        cartChanged(product, *text);
}

void ProductTab::onQuantityChanged(int row, const QString& text, bool committed) {
    if (!model_->hasRow(row))
        return;
    const Product product = model_->product(row);
    // An edit can report its text after the product has left the cart, and that must not put it
    // back.
    if (!cart_.contains(product))
        return;
    const int decimals = Cart::decimalsOf(product, model_->digits());
    const QuantityRule::Reading reading = QuantityRule::readTyped(text, decimals);
    if (!reading.quantity) {
        // While typing, the refused text stays in the editor to be corrected and the cart is
        // untouched. Once the field is left, the row goes back to the cart's text.
        showErrorToast(this, reading.error);
        if (committed)
            model_->setFieldText(row, cart_.fieldText(product));
        return;
    }
    // Typing 0.5 passes through 0, so a zero has to wait until the field is left before it counts.
    if (*reading.quantity <= 0 && !committed)
        return;
    cart_.setTypedQuantity(product, text, model_->digits());
    // During typing the row keeps the raw text, such as "2.", and on leaving the field it takes
    // the cart's own form of the quantity.
    cartChanged(product, committed ? cart_.fieldText(product) : text);
}

void ProductTab::cartChanged(const Product& product, const QString& fieldText) {
    // The same product may come twice in an answer: all its rows show one quantity.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->product(row) == product)
            model_->setFieldText(row, fieldText);
    }
    // setFieldText announces only rows whose text differs. A cell also depends on whether the
    // product is in the cart and has more stock, which the model reads from the cart when asked,
    // so the whole column is announced.
    model_->refreshQuantities();
}

void ProductTab::onPartClicked(int row, Part part) {
    switch (part) {
    case Part::add:
    case Part::plus:
        incrementQuantity(row);
        break;
    case Part::minus:
        decrementItem(row);
        break;
    case Part::field:
        // partAt gives the field only for a product in the cart, which is also when the model's
        // flags allow editing.
        table_->edit(model_->index(row, ProductTableModel::quantity));
        break;
    case Part::none:
        break;
    }
}

// Keys on the list: "+" and "-" change the current row's quantity; Enter or Space adds a
// product, or opens the field of one already in the cart.
bool ProductTab::onTableKey(int key) {
    // Only the row counts, so the keys work from any column. Without a current cell the row is -1
    // and the key goes on to the table.
    const int row = table_->currentIndex().row();
    if (!model_->hasRow(row))
        return false;
    switch (key) {
    case Qt::Key_Plus:
        incrementQuantity(row);
        return true;
    case Qt::Key_Minus:
        decrementItem(row);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (model_->stateOf(row) == Quantity::notInCart)
            incrementQuantity(row);
        else if (model_->stateOf(row) == Quantity::inCart)
            table_->edit(model_->index(row, ProductTableModel::quantity));
        // An out-of-stock row swallows the key too, though nothing happens.
        return true;
    default:
        return false;
    }
}

bool ProductTab::eventFilter(QObject* watched, QEvent* event) {
    // During an edit the focus is in the line edit, so hasFocus() is false and Enter or "+" is not
    // taken as a list command.
    if (watched == table_ && event->type() == QEvent::KeyPress && table_->hasFocus() &&
        onTableKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    if (watched == table_->viewport()) {
        if (event->type() == QEvent::Resize)
            placeColumns();
        if (event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = table_->indexAt(pos);
            // Off the rows indexAt gives column -1, and the column test then stops before stateOf,
            // which needs an existing row.
            const bool onPart =
                index.column() == ProductTableModel::quantity &&
                ProductRowDelegate::partAt(table_->visualRect(index), pos,
                                           model_->stateOf(index.row())) != Part::none;
            table_->viewport()->setCursor(onPart ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}
