/*
 * Holds one shared set of session data and answers company questions from it: each flag getter
 * hands a Company member function to companyFlag, which applies it to the company in
 * loginTagResponse.
 */
#include "resources/local_manager.h"

LocalManager& LocalManager::instance() {
    static LocalManager manager;
    return manager;
}

// Members are reset one by one, so a new member needs its own line here.
void LocalManager::resetData() {
    loginTagResponse = LoginTagResponse();
    pumpContinueResponse = PumpContinueResponse();
    products.clear();
    documentTypes.clear();
    paymentMethods.clear();
    customer.reset();
    isNeedInvoice = false;
    isNeedCoupons = false;
}

bool LocalManager::companyFlag(bool (Company::*flag)() const) const {
    const std::optional<Company>& company = loginTagResponse.company;
    // The presence check must come first: without a company the result is false and the empty
    // optional is not dereferenced.
    return company && ((*company).*flag)();
}

bool LocalManager::isAllowPrepaid() const {
    return companyFlag(&Company::isAllowPrepaid);
}

bool LocalManager::isAllowCash() const {
    return companyFlag(&Company::isAllowCash);
}

bool LocalManager::isAllowCredit() const {
    return companyFlag(&Company::isAllowCredit);
}

bool LocalManager::isCanSumGasCalculator() const {
    return companyFlag(&Company::isCanSumGasCalculator);
}

bool LocalManager::isCanTakeAuthorization() const {
    return companyFlag(&Company::isCanTakeAuthorization);
}

bool LocalManager::isGroupGasAuthorization() const {
    return companyFlag(&Company::isGroupGasAuthorization);
}
