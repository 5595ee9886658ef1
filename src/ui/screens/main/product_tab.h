#pragma once

#include "bloc/cart.h"
#include "model/product.h"
#include "resources/http_client.h"
#include "resources/stream.h"
#include "resources/theme.h"
#include "screens/main/billing_list_area.h"
#include "screens/main/product_row_delegate.h"

#include <QList>
#include <QString>
#include <QWidget>

class ProductBloc;
class ProductTableModel;
class QTableView;
class SearchTextField;

// "Agregar Producto": the shop catalogue searched by name or code, one row per product with its
// quantity control. The search field reports its text a second after the last keystroke and only
// when it changed; a text searches the catalogue, an emptied field hides the list. The quantity
// controls change the billing page's cart (the tab only forwards taps and typing to it).
//
// Typing in a row's field changes the cart at every keystroke. A blank or zero text takes the
// product out only once the field is left, so clearing the field to type a new quantity does not
// drop the product under the attendant's fingers. A text the quantity cannot be (more than the
// maximum) is refused with a message and the cart keeps what it had.
class ProductTab : public QWidget {
    Q_OBJECT
public:
    using State = BillingListArea::State;
    using Part = ProductRowDelegate::Part;

    static inline const QString kEmptyText = QStringLiteral("Sin productos encontrados");
    static constexpr int kListMaxHeight = 270;

    // The cart is the billing page's; the tab changes it and must not outlive it.
    ProductTab(HttpClient client, Cart& cart, int searchDebounceMs = Theme::searchDebounceMs,
               QWidget* parent = nullptr);
    ~ProductTab() override;

    State state() const;
    QString query() const { return query_; }
    SearchTextField* searchField() const { return searchField_; }
    QTableView* table() const { return table_; }
    ProductTableModel* model() const { return model_; }
    BillingListArea* listArea() const { return area_; }
    // Where a part of a row's quantity cell lies, in the table's viewport.
    QRect partRect(int row, Part part) const;

    // The search field reported a text.
    void onSearch(const QString& text);
    // The lost-connection message was tapped: the same text is searched again.
    void retry();
    // An answer's products.
    void showProducts(const QList<Product>& products);

    // "Agregar" and the plus button; the minus button; typing in the row's field (committed:
    // the field was left with this text).
    void incrementQuantity(int row);
    void decrementItem(int row);
    void onQuantityChanged(int row, const QString& text, bool committed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTable();
    void onProducts(const Stream<QList<Product>>::Event& event);
    void onPartClicked(int row, Part part);
    bool onTableKey(int key);
    // Every row of the product shows the text, and every quantity cell is drawn again.
    void cartChanged(const Product& product, const QString& fieldText);
    void placeColumns();

    Cart& cart_;
    ProductBloc* bloc_;
    QString query_;
    SearchTextField* searchField_ = nullptr;
    BillingListArea* area_ = nullptr;
    QTableView* table_ = nullptr;
    ProductTableModel* model_ = nullptr;
    ProductRowDelegate* delegate_ = nullptr;
};
