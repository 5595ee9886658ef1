#pragma once

#include "bloc/document_composer.h"
#include "model/customer.h"
#include "model/request/document_request.h"
#include "model/user.h"
#include "resources/http_client.h"
#include "screens/main/customer_form.h"
#include "screens/main/page_callbacks.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class DebouncedButton;
class IconText;
class PaymentMethodButtons;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SaleDocumentIssuer;

// What both issuing pages (the finish page of one dispense and the invoice page of chosen
// lines) share: three columns that scroll both ways when the window is small (what is sold, the
// customer form, the payment methods) over "REGRESAR" and "TERMINAR", the left column's rows,
// and the steps of "TERMINAR" up to the issue. A page adds what it sells and how its request
// is composed.
//
// One press of "TERMINAR", one document: the button is debounced, nothing is sent while an
// issue is on its way, and nothing once the document was issued. A refused issue keeps every
// typed value for the next try.
class SaleDocumentPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeftColumnWidth = 250;

    static inline const QString kNoPaymentMethodText =
        QStringLiteral("Por favor seleccione un método de pago");

    ~SaleDocumentPage() override;

    CustomerForm* form() const { return form_; }
    PaymentMethodButtons* paymentButtons() const { return payments_; }
    SaleDocumentIssuer* issuer() const { return issuer_; }
    bool isBusy() const;

    // "TERMINAR".
    QCoro::Task<void> finish();
    // "REGRESAR": back to the pump monitor without issuing (not while an issue is on its way).
    void goBack();

    QSize minimumSizeHint() const override;

protected:
    SaleDocumentPage(HttpClient client, User user, PageCallbacks callbacks,
                     CustomerFormOptions options, QWidget* parent);

    // The columns and the button row, built once the page's own data is in place (the left
    // column asks the hooks below). The page places it.
    QWidget* buildContent();

    // The left column: the page's own rows at the top, the kind of sale, plate, customer and
    // attendant, the page's rows of what is sold, then the amount and the payment method.
    virtual void addLeadingRows(QVBoxLayout* layout);
    virtual QString saleKindText() const = 0;
    virtual void addSoldRows(QVBoxLayout* layout);
    virtual QString customerName(const std::optional<Customer>& customer) const = 0;
    // The request for the form as it is, or nothing with the reason shown.
    virtual std::optional<DocumentRequest> compose() = 0;

    IconText* addInfoRow(QVBoxLayout* layout, const QString& picture, const QString& name);
    IconText* amountRow() const { return amountRow_; }
    // Keeps the composer's customer for the next try and shows why a composition failed.
    std::optional<DocumentRequest> accept(DocumentComposer::Result result);
    const HttpClient& client() const { return client_; }
    const User& user() const { return user_; }
    // Shows the form's customer in the left column (after the page fills the form).
    void refreshCustomerName();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildPanel();
    QWidget* buildInfoColumn();
    QWidget* buildPaymentColumn();
    QWidget* buildButtons(QWidget* parent);
    void refreshPaymentName();
    void updateVisibility();
    void requestFinish();

    HttpClient client_;
    User user_;
    CustomerFormOptions options_;
    SaleDocumentIssuer* issuer_;

    QScrollArea* scroll_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    CustomerForm* form_ = nullptr;
    PaymentMethodButtons* payments_ = nullptr;
    IconText* plateRow_ = nullptr;
    IconText* clientRow_ = nullptr;
    IconText* amountRow_ = nullptr;
    IconText* methodRow_ = nullptr;
    QPushButton* backButton_ = nullptr;
    DebouncedButton* finishButton_ = nullptr;
};
