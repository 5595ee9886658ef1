#pragma once

#include "bloc/invoice_bloc.h"
#include "model/order_item.h"
#include "screens/main/sale_document_page.h"

#include <QList>

class FirstPageErrorIndicator;
class QStackedWidget;

// Issues one sales document for lines chosen elsewhere: finished dispenses picked for billing,
// shop products from the cart, or both. The attendant may identify the customer, chooses how it
// was paid and presses "TERMINAR"; the station issues the electronic invoice (with a customer)
// or ticket (without), the attendant may print it, and the terminal goes back to the pump
// monitor.
//
// The page loads its own catalogues (document types, cash payment methods) on opening and
// shows the form once they came; a lost connection shows a retry. Nothing of the form is
// locked; a change of the name keeps the economic activity.
class InvoicePage : public SaleDocumentPage {
    Q_OBJECT
public:
    InvoicePage(HttpClient client, User user, QList<OrderItem> lines, PageCallbacks callbacks,
                QWidget* parent = nullptr);
    ~InvoicePage() override;

    const QList<OrderItem>& lines() const { return lines_; }
    InvoiceBloc* bloc() const { return bloc_; }
    // The catalogues came and the form is shown.
    bool isLoaded() const { return loaded_; }

protected:
    QString saleKindText() const override;
    QString customerName(const std::optional<Customer>& customer) const override;
    std::optional<DocumentRequest> compose() override;

private:
    void onCatalogues(const Stream<InvoiceBloc::Catalogues>::Event& event);

    QList<OrderItem> lines_;
    InvoiceBloc* bloc_;
    QStackedWidget* states_ = nullptr;
    QWidget* loading_ = nullptr;
    FirstPageErrorIndicator* lostConnection_ = nullptr;
    QWidget* content_ = nullptr;
    bool loaded_ = false;
};
