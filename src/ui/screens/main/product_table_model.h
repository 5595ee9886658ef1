#pragma once

#include "bloc/cart.h"
#include "model/company.h"
#include "model/product.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <optional>

// The rows of a shop catalogue answer: code, name, stock, price and the quantity cell. The cell
// shows "AGOTADO" for a product without stock, "Agregar" for one not in the cart, and the
// quantity controls with the row's field text for one in the cart. The field texts are the
// rows' own (one per row of the answer, started from the cart); the cart is the billing page's.
class ProductTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { code = 0, name, units, price, quantity };
    static constexpr int kColumnCount = quantity + 1;

    enum class QuantityState { outOfStock, notInCart, inCart };
    enum Role {
        quantityStateRole = Qt::UserRole + 1, // QuantityState as int
        fieldTextRole,                        // the quantity field's text
        hasMoreRole,                          // the plus button is live
        decimalsRole,                         // the decimals the quantity may have
    };

    static inline const QString kOutOfStockText = QStringLiteral("AGOTADO");
    static inline const QString kAddText = QStringLiteral("Agregar");

    explicit ProductTableModel(const Cart& cart, QObject* parent = nullptr);

    // A new answer. The stock and the price are written with the company's decimals; without a
    // stored company they stay blank. Each row's field starts with its cart quantity.
    void setProducts(QList<Product> products, std::optional<Company> company);
    const QList<Product>& products() const { return products_; }
    const Product& product(int row) const { return products_.at(row); }
    bool hasRow(int row) const { return row >= 0 && row < products_.size(); }
    // The company's number of decimals (2 without a company).
    int digits() const { return digits_; }

    QString fieldText(int row) const { return fieldTexts_.value(row); }
    void setFieldText(int row, const QString& text);
    QuantityState stateOf(int row) const;
    // The cart changed: the quantity cells are drawn again.
    void refreshQuantities();

    static QString headerText(int column);
    // A cell as the row shows it (the quantity cell: its state's text or the field's).
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const Cart& cart_;
    QList<Product> products_;
    QStringList fieldTexts_;
    std::optional<Company> company_;
    int digits_ = 2;
};
