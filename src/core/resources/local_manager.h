#pragma once

#include "model/customer.h"
#include "model/document_type.h"
#include "model/payment_method.h"
#include "model/product.h"
#include "model/response/login_tag_response.h"
#include "model/response/pump_continue_response.h"

#include <QList>
#include <optional>

// The in-memory cache that carries the current attendant and the current dispense from one
// screen to the next. Nothing in it is persisted, so every run starts empty. Only the UI
// thread touches it, hence no locking.
//
// The tag login (and the take-over login) replace loginTagResponse; the take-over fills the
// dispense members; the finish and invoice pages call resetData() on their way back to the
// pump monitor.
class LocalManager {
public:
    // The one instance of the process, created empty on first use.
    static LocalManager& instance();

    LocalManager(const LocalManager&) = delete;
    LocalManager& operator=(const LocalManager&) = delete;

    // Forgets the attendant and the dispense: every member back to its initial value.
    void resetData();

    // The flags of the tag-login company; all false while no company is known.
    bool isAllowPrepaid() const;
    bool isAllowCash() const;
    bool isAllowCredit() const;
    bool isCanSumGasCalculator() const;
    bool isCanTakeAuthorization() const;
    bool isGroupGasAuthorization() const;

    // Reply of the last successful attendant tag login.
    LoginTagResponse loginTagResponse;
    // State of the pump being taken over.
    PumpContinueResponse pumpContinueResponse;
    // Products of the current dispense.
    QList<Product> products;
    // Catalogues and customer of the sale being prepared.
    QList<DocumentType> documentTypes;
    QList<PaymentMethod> paymentMethods;
    std::optional<Customer> customer;
    bool isNeedInvoice = false;
    bool isNeedCoupons = false;

private:
    LocalManager() = default;

    bool companyFlag(bool (Company::*flag)() const) const;
};
