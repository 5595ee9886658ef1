/*
 * Runs the server calls behind the take-over dialog and updates the shared cache once a sequence
 * is complete. The instance methods that run a sequence pass repository_ by value to static
 * coroutines, which do not use the bloc and so can outlive it. validate and takeOver continue into
 * sellInfo after a success, while signIn stores the login and its token. A failed call travels as
 * an empty optional and a refusal as a reply whose base is not a success, and the code below
 * treats the two differently.
 */
#include "bloc/login_pump_bloc.h"

#include "bloc/login_tag_bloc.h"
#include "model/request/find_customer_request.h"
#include "resources/id_text.h"
#include "resources/local_manager.h"
#include "resources/one_shot.h"
#include "resources/preferences_manager.h"

#include <QDebug>

namespace {

// Puts the token that was stored before a login back, unless something else has replaced the
// login's token meanwhile (a later login must not be undone).
QCoro::Task<void> restoreToken(QString previous, QString ours) {
    if (co_await PreferencesManager::getAppToken() == ours)
        co_await PreferencesManager::setAppToken(previous);
}

} // namespace

LoginPumpBloc::LoginPumpBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

// A pump whose fp is "4" and a login with price list 12 give pump 4 and idPriceList 12; an fp such
// as "4A" gives nothing, and no call is made.
std::optional<ProductsRequest> LoginPumpBloc::productsRequest(const LoginTagResponse& login,
                                                              const Pump& pump) {
    const std::optional<qint64> number = IdText::toInteger(pump.fp);
    const std::optional<qint64> priceList = login.priceListId();
    if (!number || !priceList)
        return std::nullopt;
    ProductsRequest request;
    request.idPriceList = *priceList;
    request.pump = *number;
    return request;
}

QCoro::Task<std::optional<LoginTagResponse>> LoginPumpBloc::validateUser(QString tag,
                                                                         std::optional<Pump> pump) {
    return signIn(repository_, std::move(tag), std::move(pump));
}

QCoro::Task<std::optional<LoginTagResponse>>
LoginPumpBloc::signIn(Repository repository, QString tag, std::optional<Pump> pump) {
    std::optional<LoginTagResponse> login =
        co_await replyOrNothing(repository.doLoginTagApiCall(std::move(tag)));
    // A failed call and a refusal both leave here, before the token or the cache is touched.
    if (!login || !login->base.isSuccess())
        co_return login;
    if (!LoginTagBloc::isComplete(*login)) {
        // The server always sends these with a success; without them the login cannot work.
        qWarning() << "Tag login reply without token, company or pump-feed address; ignored";
        co_return std::nullopt;
    }
    // This dereference relies on isComplete having found the token above.
    const QString token = *login->appToken;
    // No fuels are loaded on this path, and the cache's products are not assigned here.
    if (!pump) {
        LoginTagBloc::keepLogin(*login);
        co_await PreferencesManager::setAppToken(token);
        co_return login;
    }
    // Built before the token is switched, so a pump number that is not an integer leaves nothing
    // to undo.
    const std::optional<ProductsRequest> request = productsRequest(*login, *pump);
    if (!request) {
        qWarning() << "The pump number or the station's price list is not an integer";
        co_return std::nullopt;
    }
    // The fuels are the new attendant's call, so the token goes first; the login itself is
    // kept only once the fuels are in.
    const QString previousToken = co_await PreferencesManager::getAppToken();
    // The old token must be read before this write, because that copy is what restoreToken puts
    // back.
    co_await PreferencesManager::setAppToken(token);
    const std::optional<ProductsResponse> products =
        co_await replyOrNothing(repository.doProductsApiCall(*request));
    if (!products || !products->base.isSuccess()) {
        // Put back for a failed load as well as a refused one; the two differ only in what is
        // returned.
        co_await restoreToken(previousToken, token);
        if (!products)
            co_return std::nullopt;
        // Replacing the envelope alone makes isSuccess false, so LoginPumpFlow::afterLogin takes
        // the login as failed and shows the message of the products call.
        login->base = products->base;
        co_return login;
    }
    // Nothing is awaited between here and the return, so the login and its fuels change together
    // as seen by other code on this thread.
    LoginTagBloc::keepLogin(*login);
    // A success without a list empties the cache, so the fuels of an earlier pump do not remain.
    LocalManager::instance().products = products->products.value_or(QList<Product>{});
    co_return login;
}

QCoro::Task<std::optional<PumpContinueResponse>> LoginPumpBloc::validatePump(Pump pump) {
    return validate(repository_, std::move(pump));
}

QCoro::Task<std::optional<PumpContinueResponse>> LoginPumpBloc::validate(Repository repository,
                                                                         Pump pump) {
    const QString number = pump.fp.value_or(QString());
    if (!pump.hasPersonName())
        co_return co_await replyOrNothing(repository.doValidatePumpApiCall(number));
    const std::optional<PumpContinueResponse> answer =
        co_await replyOrNothing(repository.doPumpContinueApiCall(number, false));
    // A reply that asks for confirmation also leaves here with its own envelope;
    // LoginPumpFlow::afterValidation turns it into the take-over question.
    if (!answer || !answer->base.isSuccess())
        co_return answer;
    co_return co_await sellInfo(repository, *answer);
}

QCoro::Task<std::optional<PumpContinueResponse>> LoginPumpBloc::getSell(Pump pump) {
    return takeOver(repository_, std::move(pump));
}

QCoro::Task<std::optional<PumpContinueResponse>> LoginPumpBloc::takeOver(Repository repository,
                                                                         Pump pump) {
    const std::optional<PumpContinueResponse> answer = co_await replyOrNothing(
        repository.doPumpContinueApiCall(pump.fp.value_or(QString()), true));
    if (!answer || !answer->base.isSuccess())
        co_return answer;
    co_return co_await sellInfo(repository, *answer);
}

QCoro::Task<std::optional<PumpContinueResponse>>
LoginPumpBloc::getSellInfo(PumpContinueResponse response) {
    return sellInfo(repository_, std::move(response));
}

QCoro::Task<std::optional<PumpContinueResponse>>
LoginPumpBloc::sellInfo(Repository repository, PumpContinueResponse response) {
    // Read before the first call: the login the billing belongs to.
    const std::optional<Company>& company = LocalManager::instance().loginTagResponse.company;
    // Copied before the first await, since company refers into the cache and a later login could
    // replace it while this coroutine waits.
    const QString country = company ? company->idCountry.value_or(QString()) : QString();
    // Refusals change the envelope of this copy. The response itself stays as received, because
    // the authorization is read from it below and the cache takes it at the end.
    PumpContinueResponse result = response;
    bool complete = true;

    const std::optional<DocumentTypesResponse> types =
        co_await replyOrNothing(repository.doDocumentTypesApiCall(country));
    // A failed call ends the sequence at once, while a refusal further down only clears complete
    // and lets the remaining loads run.
    if (!types)
        co_return std::nullopt;
    QList<DocumentType> documentTypes;
    if (types->base.isSuccess()) {
        documentTypes = types->idenDocuments.value_or(QList<DocumentType>{});
    } else {
        result.base = types->base;
        complete = false;
    }

    const std::optional<PaymentMethodsResponse> methods =
        co_await replyOrNothing(repository.doPaymentMethodsApiCall(
            response.authorization.typeTransaction.value_or(QString())));
    if (!methods)
        co_return std::nullopt;
    QList<PaymentMethod> paymentMethods;
    if (methods->base.isSuccess()) {
        paymentMethods = methods->paymentMethods.value_or(QList<PaymentMethod>{});
    } else {
        // A later refusal overwrites an earlier one: when both the document types and the payment
        // methods are refused, the caller sees the envelope of the payment methods.
        result.base = methods->base;
        complete = false;
    }

    std::optional<Customer> customer;
    if (const std::optional<AuthorizationCustomer>& named =
            response.authorization.authorizationCustomer) {
        FindCustomerRequest request;
        request.idCountry = IdText::toInteger(country);
        request.idTypeDocument = IdText::toInteger(named->idTypeIdentification);
        request.numDocument = named->cdIdentification;
        // Both ids are sent as integers, while the document number stays text. Leaving here drops
        // the catalogues already loaded and keeps the cache unchanged.
        if (!request.idCountry || !request.idTypeDocument) {
            qWarning() << "The country or the customer's identification type is not an integer";
            co_return std::nullopt;
        }
        const std::optional<FindCustomerResponse> found =
            co_await replyOrNothing(repository.doFindCustomerApiCall(request));
        if (!found)
            co_return std::nullopt;
        if (found->base.isSuccess()) {
            // This can be empty on a success. complete then stays true, and the cache is written
            // without a customer.
            customer = found->customer;
        } else {
            result.base = found->base;
            complete = false;
        }
    }

    // These writes run without an await between them, so other code on this thread sees the old
    // dispense or the new one, not a mix. The customer is assigned even when empty, which removes
    // the one of an earlier dispense.
    if (complete) {
        LocalManager& cache = LocalManager::instance();
        cache.pumpContinueResponse = response;
        cache.documentTypes = documentTypes;
        cache.paymentMethods = paymentMethods;
        cache.customer = customer;
    }
    co_return result;
}

QCoro::Task<std::optional<BaseResponse>> LoginPumpBloc::changeRequireInvoice(Pump pump) {
    return replyOrNothing(repository_.doRequireInvoiceApiCall(pump.fp.value_or(QString())));
}

QCoro::Task<LoginPumpEvent> LoginPumpBloc::perform(LoginPumpCall call, LoginPumpState state,
                                                   QString tag) {
    return run(repository_, call, std::move(state), std::move(tag));
}

QCoro::Task<LoginPumpEvent> LoginPumpBloc::run(Repository repository, LoginPumpCall call,
                                               LoginPumpState state, QString tag) {
    // The login is given state.pump itself, because a missing pump selects its path without fuels.
    // The other calls fall back to a default Pump.
    const Pump pump = state.pump.value_or(Pump());
    switch (call) {
    case LoginPumpCall::none:
        break;
    case LoginPumpCall::login: {
        std::optional<LoginTagResponse> login =
            co_await signIn(repository, std::move(tag), state.pump);
        // Evaluated after the awaited login, so storedCompany() is read once signIn has finished
        // its writes.
        co_return LoginPumpEvent::loginAnswered(std::move(login), storedCompany());
    }
    case LoginPumpCall::validatePump:
        co_return LoginPumpEvent::validationAnswered(co_await validate(repository, pump));
    case LoginPumpCall::takeOver:
        co_return LoginPumpEvent::takeOverAnswered(co_await takeOver(repository, pump));
    case LoginPumpCall::changeRequireInvoice:
        co_return LoginPumpEvent::invoiceChanged(co_await replyOrNothing(
            repository.doRequireInvoiceApiCall(pump.fp.value_or(QString()))));
    }
    co_return LoginPumpEvent::nothing();
}

// An empty optional means the question was not answered and leaves its flag alone, while false is
// an answer and is written. A cancelled dialog therefore keeps both flags.
void LoginPumpBloc::applyAnswers(const LoginPumpTransition& transition) {
    LocalManager& cache = LocalManager::instance();
    if (transition.needInvoice)
        cache.isNeedInvoice = *transition.needInvoice;
    if (transition.needCoupons)
        cache.isNeedCoupons = *transition.needCoupons;
}
