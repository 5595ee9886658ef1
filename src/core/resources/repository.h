/*
 * Passes operations through to one owned ApiProvider and adds no logic of its own: arguments are
 * moved in and the provider's task comes back as it is. None of the methods awaits anything, so
 * none is a coroutine, and the caller awaits the provider's own task. Nothing is checked, cached
 * or put in order on the way, so rules about which call must come first belong to the callers or
 * the provider.
 */
#pragma once

#include "resources/api_provider.h"

// The facade the blocs call: each operation forwards to the provider one to one.
class Repository {
public:
    // Taken by value and moved into place, so a caller that hands over a temporary pays for no
    // copy. Being explicit, it keeps an ApiProvider from turning into a Repository unnoticed.
    explicit Repository(ApiProvider provider) : provider_(std::move(provider)) {}

    QCoro::Task<BaseResponse> doServerLiveApiCall() { return provider_.doServerLiveApiCall(); }
    // Both texts are this call's own copies, so moving them on leaves the caller's strings
    // untouched.
    QCoro::Task<LoginResponse> doLoginApiCall(QString username, QString password) {
        return provider_.doLoginApiCall(std::move(username), std::move(password));
    }
    QCoro::Task<PrintersResponse> doPrintersApiCall() { return provider_.doPrintersApiCall(); }
    QCoro::Task<PumpMonitorResponse> doPumpMonitorApiCall() {
        return provider_.doPumpMonitorApiCall();
    }
    QCoro::Task<LoginTagResponse> doLoginTagApiCall(QString tag) {
        return provider_.doLoginTagApiCall(std::move(tag));
    }
    // Gives the same response type as doPumpContinueApiCall, so one handler can read both replies,
    // but the type does not tell which call was made.
    QCoro::Task<PumpContinueResponse> doValidatePumpApiCall(QString pump) {
        return provider_.doValidatePumpApiCall(std::move(pump));
    }
    // force has no default, so each caller has to choose it; it is passed on unchanged.
    QCoro::Task<PumpContinueResponse> doPumpContinueApiCall(QString pump, bool force) {
        return provider_.doPumpContinueApiCall(std::move(pump), force);
    }
    QCoro::Task<BaseResponse> doRequireInvoiceApiCall(QString pump) {
        return provider_.doRequireInvoiceApiCall(std::move(pump));
    }
    QCoro::Task<ProductsResponse> doProductsApiCall(ProductsRequest request) {
        return provider_.doProductsApiCall(std::move(request));
    }
    QCoro::Task<BaseResponse> doAuthorizePumpApiCall(AuthorizePumpRequest request) {
        return provider_.doAuthorizePumpApiCall(std::move(request));
    }
    QCoro::Task<CreditLineResponse> doCreditLineApiCall(QString plate) {
        return provider_.doCreditLineApiCall(std::move(plate));
    }
    // Has the same signature as doCreditLineApiCall. The compiler cannot catch one being called
    // for the other.
    QCoro::Task<CreditLineResponse> doPrepaidLineApiCall(QString plate) {
        return provider_.doPrepaidLineApiCall(std::move(plate));
    }
    QCoro::Task<DocumentTypesResponse> doDocumentTypesApiCall(QString idCountry) {
        return provider_.doDocumentTypesApiCall(std::move(idCountry));
    }
    QCoro::Task<PaymentMethodsResponse> doPaymentMethodsApiCall(QString type) {
        return provider_.doPaymentMethodsApiCall(std::move(type));
    }
    QCoro::Task<FindCustomerResponse> doFindCustomerApiCall(FindCustomerRequest request) {
        return provider_.doFindCustomerApiCall(std::move(request));
    }
    QCoro::Task<DocumentResponse> doDocumentApiCall(DocumentRequest request) {
        return provider_.doDocumentApiCall(std::move(request));
    }
    QCoro::Task<CustomerByNameResponse> doCustomerByNameApiCall(QString name) {
        return provider_.doCustomerByNameApiCall(std::move(name));
    }
    QCoro::Task<ActivitiesByCustomerResponse> doActivitiesByCustomerApiCall(QString number) {
        return provider_.doActivitiesByCustomerApiCall(std::move(number));
    }
    QCoro::Task<BaseResponse> doPrintApiCall(QString documentKey) {
        return provider_.doPrintApiCall(std::move(documentKey));
    }
    // pageKey goes through unchecked and no paging position is kept here, so the caller must track
    // which page to ask for next.
    QCoro::Task<DocumentsResponse> doDocumentsApiCall(QString idWorkingDay, int pageKey) {
        return provider_.doDocumentsApiCall(std::move(idWorkingDay), pageKey);
    }
    QCoro::Task<DocumentsResponse> doDocumentsByFilterApiCall(QString text, int pageKey) {
        return provider_.doDocumentsByFilterApiCall(std::move(text), pageKey);
    }
    // The two moves take from different objects, so the order in which the arguments are evaluated
    // does not matter.
    QCoro::Task<EditDocumentResponse> doEditDocumentApiCall(QString idTransaction,
                                                            EditDocumentRequest body) {
        return provider_.doEditDocumentApiCall(std::move(idTransaction), std::move(body));
    }

    QCoro::Task<ProductsResponse> doFindProductApiCall(FindProductRequest request) {
        return provider_.doFindProductApiCall(std::move(request));
    }
    QCoro::Task<TransactionsResponse> doPumpTransactionsApiCall(QString fp) {
        return provider_.doPumpTransactionsApiCall(std::move(fp));
    }
    // Interchangeable with doPumpTransactionsApiCall as far as types go; only the name at the call
    // site selects the query.
    QCoro::Task<TransactionsResponse> doPumpTransactionsByUserApiCall(QString fp) {
        return provider_.doPumpTransactionsByUserApiCall(std::move(fp));
    }

    QCoro::Task<DenominationsResponse> doDenominationsApiCall() {
        return provider_.doDenominationsApiCall();
    }
    QCoro::Task<BaseResponse> doOpenWorkingDayApiCall(WorkingDayRequest request) {
        return provider_.doOpenWorkingDayApiCall(std::move(request));
    }
    // Shares WorkingDayRequest with the opening call, and nothing here checks that a day was
    // opened before.
    QCoro::Task<BaseResponse> doCloseWorkingDayApiCall(WorkingDayRequest request) {
        return provider_.doCloseWorkingDayApiCall(std::move(request));
    }
    QCoro::Task<BaseResponse> doPrintCloseApiCall(QString idWorkingDay) {
        return provider_.doPrintCloseApiCall(std::move(idWorkingDay));
    }
    QCoro::Task<DepositsResponse> doGetDepositsApiCall() {
        return provider_.doGetDepositsApiCall();
    }
    QCoro::Task<BaseResponse> doAddDepositApiCall(DepositRequest request) {
        return provider_.doAddDepositApiCall(std::move(request));
    }
    QCoro::Task<BaseResponse> doDeleteDepositApiCall(QString idMovementCash) {
        return provider_.doDeleteDepositApiCall(std::move(idMovementCash));
    }
    QCoro::Task<CurrenciesResponse> doCurrenciesApiCall() {
        return provider_.doCurrenciesApiCall();
    }

private:
    // Held by value, so it lives exactly as long as the Repository. Tasks come from member calls
    // on this object, so keep the Repository alive until they have finished.
    ApiProvider provider_;
};
