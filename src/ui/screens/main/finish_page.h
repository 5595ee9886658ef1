#pragma once

#include "model/authorization.h"
#include "model/product.h"
#include "model/pump.h"
#include "model/request/document_request.h"
#include "model/user.h"
#include "resources/http_client.h"
#include "screens/main/page_callbacks.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class CustomerForm;
class DebouncedButton;
class IconText;
class PaymentMethodButtons;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SaleDocumentIssuer;

// Closes one dispense of one pump: the attendant sees the dispense, may identify the customer,
// chooses how it was paid and presses "TERMINAR"; the station issues the electronic invoice (with
// a customer) or ticket (without), the attendant may print it, and the terminal goes back to the
// pump monitor. "REGRESAR" goes back without issuing.
//
// The dispense (authorization, product, pump), the catalogues and a line client's customer come
// from the dispense cache the take-over filled. The three columns (dispense, customer form,
// payment methods) scroll both ways when the window is small; the button row shows only where
// it fits.
//
// One press of "TERMINAR", one document: the button is debounced, nothing is sent while an
// issue is on its way, and nothing once the document was issued. A refused issue keeps every
// typed value for the next try.
class FinishPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeftColumnWidth = 250;

    static inline const QString kNoPaymentMethodText =
        QStringLiteral("Por favor seleccione un método de pago");

    FinishPage(HttpClient client, User user, PageCallbacks callbacks, QWidget* parent = nullptr);
    ~FinishPage() override;

    // "CRÉDITO" for a credit line ("CC"), "PREPAGO" for a prepaid line ("PP"), else "CONTADO".
    static QString paymentTypeCaption(const std::optional<QString>& typeTransaction);

    CustomerForm* form() const { return form_; }
    PaymentMethodButtons* paymentButtons() const { return payments_; }
    SaleDocumentIssuer* issuer() const { return issuer_; }
    const Authorization& authorization() const { return authorization_; }
    bool isBusy() const;

    // "TERMINAR".
    QCoro::Task<void> finish();
    // "REGRESAR": back to the pump monitor without issuing (not while an issue is on its way).
    void goBack();

    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildPanel();
    QWidget* buildInfoColumn();
    QWidget* buildPumpNumber();
    QWidget* buildPaymentColumn();
    QWidget* buildButtons();
    IconText* addInfoRow(QVBoxLayout* layout, const QString& picture, const QString& name);
    void refreshCustomerName();
    void refreshPaymentName();
    void updateVisibility();
    // The request for the form as it is, or nothing (with the reason shown).
    std::optional<DocumentRequest> compose();
    void requestFinish();

    HttpClient client_;
    User user_;
    Authorization authorization_;
    std::optional<Product> product_;
    std::optional<Pump> pump_;
    SaleDocumentIssuer* issuer_;

    QScrollArea* scroll_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    CustomerForm* form_ = nullptr;
    PaymentMethodButtons* payments_ = nullptr;
    IconText* plateRow_ = nullptr;
    IconText* clientRow_ = nullptr;
    IconText* paymentRow_ = nullptr;
    IconText* methodRow_ = nullptr;
    QPushButton* backButton_ = nullptr;
    DebouncedButton* finishButton_ = nullptr;
};
