/*
 * Serves the products of one answer to the table, combining three sources: the product list, a
 * parallel list of field texts, and the cart. Whether a product is in the cart and has more stock
 * is asked of the cart at each read and not stored, so after a cart change someone must call
 * refreshQuantities for the view to notice. The field texts are stored, because a half-typed text
 * can differ from the cart's quantity.
 */
#include "screens/main/product_table_model.h"

#include "bloc/sale_amounts.h"
#include "resources/utils.h"

ProductTableModel::ProductTableModel(const Cart& cart, QObject* parent)
    : QAbstractTableModel(parent), cart_(cart) {}

// Everything changes between the begin and end of the reset, so no view sees rows without their
// field texts. digits_ is worked out from company_ and must follow it.
void ProductTableModel::setProducts(QList<Product> products, std::optional<Company> company) {
    beginResetModel();
    products_ = std::move(products);
    company_ = std::move(company);
    digits_ = SaleAmounts::digitsOf(company_);
    fieldTexts_.clear();
    fieldTexts_.reserve(products_.size());
    for (const Product& product : products_)
        fieldTexts_.append(cart_.fieldText(product));
    endResetModel();
}

// An unchanged text sends no dataChanged, which spares the view a repaint and a refresh of an open
// editor.
void ProductTableModel::setFieldText(int row, const QString& text) {
    if (!hasRow(row) || fieldTexts_[row] == text)
        return;
    fieldTexts_[row] = text;
    const QModelIndex cell = index(row, quantity);
    emit dataChanged(cell, cell);
}

// Stock is tested first, so a product already in the cart still shows as out of stock once it has
// none. The row must exist.
ProductTableModel::QuantityState ProductTableModel::stateOf(int row) const {
    const Product& shown = products_.at(row);
    if (shown.isOutOfStock())
        return QuantityState::outOfStock;
    return cart_.contains(shown) ? QuantityState::inCart : QuantityState::notInCart;
}

void ProductTableModel::refreshQuantities() {
    // With no rows the last index would be row -1, which is not a valid cell to announce.
    if (products_.isEmpty())
        return;
    emit dataChanged(index(0, quantity), index(int(products_.size()) - 1, quantity));
}

QString ProductTableModel::headerText(int column) {
    switch (column) {
    case code:
        return QStringLiteral("Código");
    case name:
        return QStringLiteral("Nombre");
    case units:
        return QStringLiteral("Unidades");
    case price:
        return QStringLiteral("Precio");
    case quantity:
        return QStringLiteral("Cantidad");
    }
    return QString();
}

QString ProductTableModel::cellText(int row, int column) const {
    const Product& shown = products_.at(row);
    switch (column) {
    case code:
        return shown.productCode.value_or(QString());
    case name:
        return shown.productName.value_or(QString());
    case units: {
        if (!company_)
            return QString();
        const QString stock = shown.quantityCurrentPeriod.value_or(QStringLiteral("0"));
        // A stock that is not a number counts as none (see Product::stock), and shows so.
        return Utils::getQuantity(stock, digits_)
            .value_or(Utils::getQuantity(QStringLiteral("0"), digits_).value_or(QString()));
    }
    case price: {
        if (!company_)
            return QString();
        const QString unitPrice = shown.unitPrice.value_or(QStringLiteral("0"));
        // A price that cannot be formatted is shown as it came, whereas such a stock falls back to
        // zero.
        return Utils::getAmount(unitPrice, digits_).value_or(unitPrice);
    }
    case quantity:
        switch (stateOf(row)) {
        case QuantityState::outOfStock:
            return kOutOfStockText;
        case QuantityState::notInCart:
            return kAddText;
        case QuantityState::inCart:
            return fieldTexts_.value(row);
        }
    }
    return QString();
}

// Qt asks for the children of a cell through a valid parent; a flat table has none.
int ProductTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(products_.size());
}

int ProductTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ProductTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !hasRow(index.row()))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(row, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == name ? Qt::AlignLeft | Qt::AlignVCenter
                                                          : Qt::AlignCenter);
    case quantityStateRole:
        // Passed as a plain int, which the delegate casts back to QuantityState, so both sides
        // must use the same enum.
        return int(stateOf(row));
    case fieldTextRole:
        return fieldTexts_.value(row);
    case hasMoreRole:
        return cart_.hasMore(products_.at(row));
    case decimalsRole:
        // Read by the delegate when it opens an editor, to build the input filter for this
        // product.
        return Cart::decimalsOf(products_.at(row), digits_);
    default:
        return {};
    }
}

QVariant ProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return headerText(section);
    // The name's caption stands over the names, which read from the left.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == name ? Qt::AlignLeft | Qt::AlignVCenter
                                                   : Qt::AlignCenter);
    return {};
}

// Editability follows the cart: the same cell starts to accept an editor when its product is added
// and stops when it is taken out.
Qt::ItemFlags ProductTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the field of a product in the cart takes typing.
    if (index.isValid() && index.column() == quantity && hasRow(index.row()) &&
        stateOf(index.row()) == QuantityState::inCart)
        flags |= Qt::ItemIsEditable;
    return flags;
}
