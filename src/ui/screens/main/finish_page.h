#pragma once

#include "model/authorization.h"
#include "model/product.h"
#include "model/pump.h"
#include "screens/main/sale_document_page.h"

#include <optional>

// Closes one dispense of one pump: the attendant sees the dispense, may identify the customer,
// chooses how it was paid and presses "TERMINAR"; the station issues the electronic invoice (with
// a customer) or ticket (without), the attendant may print it, and the terminal goes back to the
// pump monitor. "REGRESAR" goes back without issuing.
//
// The dispense (authorization, product, pump), the catalogues and a line client's customer come
// from the dispense cache the take-over filled. A line client's identity is locked.
class FinishPage : public SaleDocumentPage {
    Q_OBJECT
public:
    FinishPage(HttpClient client, User user, PageCallbacks callbacks, QWidget* parent = nullptr);
    ~FinishPage() override;

    // "CRÉDITO" for a credit line ("CC"), "PREPAGO" for a prepaid line ("PP"), else "CONTADO".
    static QString paymentTypeCaption(const std::optional<QString>& typeTransaction);

    const Authorization& authorization() const { return authorization_; }

protected:
    void addLeadingRows(QVBoxLayout* layout) override;
    QString saleKindText() const override;
    void addSoldRows(QVBoxLayout* layout) override;
    QString customerName(const std::optional<Customer>& customer) const override;
    std::optional<DocumentRequest> compose() override;

private:
    QWidget* buildPumpNumber();

    Authorization authorization_;
    std::optional<Product> product_;
    std::optional<Pump> pump_;
};
