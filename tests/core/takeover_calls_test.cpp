// The pump take-over, authorization and line calls as the station receives them (paths, headers,
// bodies), their failures, and what the take-over, calculator and line blocs make of the
// answers: in particular that the attendant cache only ever holds a whole take-over.

#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/calculator_bloc.h"
#include "bloc/credit_line_bloc.h"
#include "bloc/login_pump_bloc.h"
#include "bloc/login_pump_flow.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

// Runs the repository and the blocs built on it against a simulated station. A test scripts
// replies by method and path, awaits the real call, then checks the requests the simulator
// recorded, the outcome handed back, and what ended up in the cache and the preferences. The cache
// is one shared instance, so the slots run before and after a test put it back to empty. Helpers
// build good answers that single tests spoil in one place, and the stored "previous" values differ
// from the scripted ones, so a kept value and a replaced one can be told apart. ScriptedReply is
// made a metatype because data tables carry it as a column.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// These paths leave out the "/api-gas" prefix. Replies are scripted without it, while a recorded
// request carries it, so a comparison either adds the prefix or strips it through paths(). The
// continue, invoice and authorize paths have pump 4 written into them, so a test using them must
// ask for pump "4".
const QString kTagPath = QStringLiteral("/public/auth/pc/loginTag");
const QString kProductsPath = QStringLiteral("/public/pumps/products");
const QString kValidatePath = QStringLiteral("/public/pumps/validatePump");
const QString kContinuePath = QStringLiteral("/public/pumps/pump/continue/4");
const QString kInvoicePath = QStringLiteral("/public/pumps/require/pump/4/invoice");
const QString kAuthorizePath = QStringLiteral("/public/pumps/authorizePump/4");
const QString kDocumentsPath = QStringLiteral("/public/customer/documents");
const QString kPaymentsPath = QStringLiteral("/public/pos/paymentMethods");
const QString kFindPath = QStringLiteral("/public/customer/find");
const QString kCreditPath = QStringLiteral("/public/customer/creditLine");
const QString kPrepaidPath = QStringLiteral("/public/customer/prepaidLine");
// The two tokens and the two feed addresses come in pairs: the old one is stored before a
// take-over, the new one arrives in the login answer. Which one is found afterwards tells whether
// the login was kept.
const QString kOldToken = QStringLiteral("tok-anterior");
const QString kNewToken = QStringLiteral("tok-nuevo");
const QString kOldFeed = QStringLiteral("ws://10.0.0.9:8080/ws");
const QString kNewFeed = QStringLiteral("ws://10.0.0.20:8080/ws");

// Headers the HTTP layer adds on its own; everything else was chosen by the client.
const QList<QByteArray> kTransportHeaders = {
    "Host", "Content-Length", "Connection", "Accept-Encoding", "Accept-Language", "User-Agent"};

// Keeps the arrival order and the spelling of the header names, so a comparison with the result
// also checks order and letter case. Only the filter against the transport list ignores case.
QStringList appHeaders(const ReceivedRequest& request) {
    QStringList headers;
    for (const auto& [name, value] : request.headers) {
        const bool transport = std::any_of(
            kTransportHeaders.begin(), kTransportHeaders.end(),
            [&](const QByteArray& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
        // A header unknown to the transport list counts as chosen by the client, so a header the
        // client newly adds makes the exact comparison in requests() fail until it is expected
        // there.
        if (!transport)
            headers << QString::fromUtf8(name + ": " + value);
    }
    return headers;
}

// The order of the list is part of the expectation. A request with a body announces its charset
// and one without does not, and the token line comes last, so call-specific headers are appended
// after it.
QStringList commonHeaders(const QString& apiKey, bool body, const QString& token) {
    QStringList headers{"API-key: " + apiKey, "APP-origen: windows", "APP-version: v1.0.17",
                        body ? "Content-Type: application/json; charset=utf-8"
                             : "Content-Type: application/json"};
    // An empty token means the header is expected to be absent, not present with an empty value.
    if (!token.isEmpty())
        headers << "APP-token: " + token;
    return headers;
}

// Ids are stored as text and only become numbers when a request body is built. The parameters
// exist so that a test can store an id such as "3a" and see that conversion refused; the defaults
// 3, 11 and 2 are the values the expected headers and bodies repeat.
void storeSignIn(const char* company = "3", const char* station = "11", const char* group = "2") {
    Company storedCompany;
    storedCompany.idCompany = QString::fromLatin1(company);
    PreferencesManager::setCompany(storedCompany);
    OperationCenter storedStation;
    storedStation.idOperationCenter = QString::fromLatin1(station);
    PreferencesManager::setOperationCenter(storedStation);
    BusinessGroup storedGroup;
    storedGroup.idBusinessGroup = QString::fromLatin1(group);
    PreferencesManager::setBusinessGroup(storedGroup);
}

QByteArray bytes(const Json& json) {
    return JsonIo::dump(json).toUtf8();
}

ScriptedReply reply(const Json& json) {
    return ScriptedReply::json(bytes(json));
}

// Gives an answer made of status and message alone, without the data an operation might carry.
// Calls that succeed with it therefore accept a success whose lists or objects are missing.
ScriptedReply envelope(const char* status, const char* msg = "Listo") {
    return ScriptedReply::envelope(QString::fromLatin1(status), QString::fromUtf8(msg));
}

// A login answer with everything later calls draw on. It has two stations with price lists 4 and
// 5, so a test expecting 4 proves that the first one is used. Country 188 returns in the document
// and customer calls, and the working values 301, 2 and 5 return in the authorization.
Json tagSuccess() {
    return Json{
        {"status", "SUCCESS"},
        {"msg", "Bienvenido"},
        {"APP-token", kNewToken.toStdString()},
        {"user", {{"id_user", "15"}, {"name", "Marta"}}},
        {"company",
         {{"id_company", "3"},
          {"id_country", "188"},
          {"url_socket_pumps_listener", kNewFeed.toStdString()}}},
        {"operationCenter", Json::array({{{"id_price_list", "4"}}, {{"id_price_list", "5"}}})},
        {"working",
         {{"id_working_day", "301"},
          {"id_schedule", "2"},
          {"id_schedule_enc", "5"},
          {"id_schedule_current_enc", "5"}}}};
}

// Ids are text here except the pump's own id, which is a JSON number; the strict reading tests
// rely on that difference. Passing another status keeps all the data in place, which shows that
// the status and not the presence of fields decides whether the billing data are loaded.
Json continueSuccess(bool withCustomer = true, const char* status = "SUCCESS") {
    Json json = {{"status", status},
                 {"msg", "Puede continuar"},
                 {"authorization", "A-77"},
                 {"authorization_hash", "20240315-142501-3f2a9c1b"},
                 {"type_transaction", "CC"},
                 {"id_client_limit", "88"},
                 {"product", {{"id_product", "2"}}},
                 {"pump_data", {{"fp", "4"}, {"id", 9}}},
                 {"requiredInvoice", "1"}};
    // The customer block is what leads to a customer lookup. Without it the take-over ends after
    // the document types and payment methods, so the expected calls drop from four to three.
    if (withCustomer)
        json["authorization_customer"] = {
            {"id_type_identification", "1"}, {"name", "Ana"}, {"cd_identification", "112340567"}};
    return json;
}

// The billing answers use ids "1" and "3", while the previous dispense is stored with "9", so a
// cache check can tell which of the two it holds. The customer record spells its key
// cdIdentification, unlike the cd_identification inside the authorization.
const Json kDocuments = {{"status", "SUCCESS"},
                         {"idenDocuments", Json::array({{{"id_type_identification", "1"}}})}};
const Json kPayments = {{"status", "SUCCESS"},
                        {"paymentMethods", Json::array({{{"id_payment_method", "3"}}})}};
const Json kCustomer = {{"status", "SUCCESS"},
                        {"customer", {{"cdIdentification", "112340567"}, {"name", "Ana"}}}};

// The person's name is what makes a pump attended: with one, validation goes through the continue
// call, without one through the server's plain validation. A null pointer leaves the name unset,
// which is not the same as an empty name.
Pump pumpNumber(const char* fp, const char* person = nullptr) {
    Pump pump;
    pump.fp = QString::fromLatin1(fp);
    pump.status = QStringLiteral("1");
    pump.tstat = QStringLiteral("I");
    pump.pstat = QStringLiteral("i");
    if (person)
        pump.personName = QString::fromUtf8(person);
    return pump;
}

// A product without an id shows up as "-", so it still counts in the comparison and does not
// vanish from the list.
QStringList productIds(const QList<Product>& products) {
    QStringList ids;
    for (const Product& product : products)
        ids << product.idProduct.value_or(QStringLiteral("-"));
    return ids;
}

// Holds fixed values, including the hash, so that the body sent can be compared byte for byte. The
// figures agree with each other: 1000.0 at 650.00 a unit gives 1.538. Company and station are left
// out on purpose here, because the expected bodies take them from the stored sign-in.
AuthorizePumpRequest authorization() {
    AuthorizePumpRequest request;
    request.pump = QStringLiteral("4");
    request.idProduct = 2;
    request.idPriceList = 4;
    request.idWorkingDay = 301;
    request.idSchedule = 2;
    request.idScheduleEnc = 5;
    request.typeTransaction = QStringLiteral("C");
    request.amount = 1000.0;
    request.quantity = 1.538;
    request.unitPrice = QStringLiteral("650.00");
    request.authorizationHash = QStringLiteral("20240315-142501-3f2a9c1b");
    return request;
}

// Walks the take-over dialog's table the way the dialog does: every call a transition asks for
// is made and its answer fed back, until a step waits for the attendant or the dialog closes.
LoginPumpTransition drive(LoginPumpBloc& bloc, LoginPumpTransition transition,
                          const QString& tag = QStringLiteral("04A1B2C3")) {
    // A transition whose call is none is either waiting for a button or closed, so the loop stops
    // in both cases and the caller has to look at step or close to know which.
    while (transition.call != LoginPumpCall::none) {
        const auto event = awaitTask(bloc.perform(transition.call, transition.state, tag));
        // The outcome is unwrapped without a check, because the blocs are expected to turn
        // failures into events. A perform that failed outright would throw here and end the test.
        transition = LoginPumpFlow::next(transition.state, event.value.value());
    }
    // Runs at each stop, also when the dialog only waits for the attendant, and after the last
    // call has been answered.
    LoginPumpBloc::applyAnswers(transition);
    return transition;
}

// Only computes the next transition and sends nothing. If that transition asks for a call, the
// result has to go through drive() for the call to be made.
LoginPumpTransition press(const LoginPumpState& state, LoginPumpButton button) {
    return LoginPumpFlow::next(state, LoginPumpEvent::pressed(button));
}

} // namespace

// Each slot is independent: init() gives it a new simulator, so request counts start at zero and
// replies left unused by one row cannot serve the next. Tests with a matching _data slot run once
// for each row, with init() and cleanup() around each run.
class TakeoverCallsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Declared after the environment so that it is also destroyed before it, the same order
    // cleanup() follows.
    std::unique_ptr<SimFixture> fixture_;

    // Builds a new repository at each call over the client of the current fixture, so a test may
    // hand one to a bloc and needs to keep nothing itself. It must not be called before init() has
    // made the fixture.
    Repository repository() { return Repository(ApiProvider(fixture_->client())); }
    StationSimulator& sim() { return fixture_->sim(); }
    // Callers dereference the result directly, so ask only for a path the test expects to have
    // been called.
    const ReceivedRequest* last(const QString& path) { return fixture_->lastRequest(path); }
    // Lists the requests in order of arrival, repeats included, which lets one comparison check
    // which calls were made, how often and in what order. The prefix is cut by length without
    // being compared; requests() is where the full path is checked.
    QStringList paths() {
        QStringList out;
        for (const ReceivedRequest& request : sim().requests())
            out << request.path.mid(QStringLiteral("/api-gas").size());
        return out;
    }

    // The previous attendant's login, dispense and feed, which a failed take-over must keep.
    void storePreviousLogin() {
        // Fills the cache and the preferences with values that no scripted answer contains, such
        // as "9", "VIEJA" and "Anterior". Finding one of them later proves that it was left alone,
        // and missing it proves that it was replaced.
        LocalManager& cache = LocalManager::instance();
        cache.loginTagResponse.appToken = kOldToken;
        cache.loginTagResponse.user = User();
        cache.loginTagResponse.user->name = QStringLiteral("Anterior");
        Product old;
        old.idProduct = QStringLiteral("9");
        cache.products = {old};
        cache.pumpContinueResponse.authorization.authorization = QStringLiteral("VIEJA");
        DocumentType type;
        type.idTypeIdentification = QStringLiteral("9");
        cache.documentTypes = {type};
        PaymentMethod method;
        method.idPaymentMethod = QStringLiteral("9");
        cache.paymentMethods = {method};
        Customer customer;
        customer.name = QStringLiteral("Cliente anterior");
        cache.customer = customer;
        // The country is the one value here that the calls also need: tests that go straight to
        // getSell or validatePump make no tag login, so the 188 in the document header and the
        // customer body comes from this company.
        Company company;
        company.idCountry = QStringLiteral("188");
        cache.loginTagResponse.company = company;
        // Storing the token is a task and has to be awaited, otherwise the test could go on before
        // it is in place. The socket address is stored by a plain call.
        awaitTask(PreferencesManager::setAppToken(kOldToken));
        PreferencesManager::setSocketUrl(kOldFeed);
    }
    // Checks the four parts that make up a dispense together, since a partial replacement is the
    // failure these tests look for. A failed comparison returns only from this helper, so callers
    // use it as their last check.
    void verifyPreviousDispenseKept() {
        const LocalManager& cache = LocalManager::instance();
        QCOMPARE(cache.pumpContinueResponse.authorization.authorization,
                 std::optional<QString>("VIEJA"));
        QCOMPARE(cache.documentTypes.first().idTypeIdentification, std::optional<QString>("9"));
        QCOMPARE(cache.paymentMethods.first().idPaymentMethod, std::optional<QString>("9"));
        QCOMPARE(cache.customer->name, std::optional<QString>("Cliente anterior"));
    }

private slots:
    // Qt Test calls this before each test function and each data row. The environment comes first
    // because the fixture is built inside it, and the cache is cleared because its single instance
    // outlives both.
    void init() {
        env_ = std::make_unique<TestEnv>();
        fixture_ = std::make_unique<SimFixture>();
        LocalManager::instance().resetData();
    }
    // Tears down in the reverse order of init(), then empties the cache again so that nothing
    // stays behind in the shared instance.
    void cleanup() {
        fixture_.reset();
        env_.reset();
        LocalManager::instance().resetData();
    }

    // ---- what the station receives ----

    void requests_data() {
        // The path column holds the encoded form as it travels, and it serves both to script the
        // reply and to check the request. The extra column lists the headers expected after the
        // common ones, in order. An empty body column also decides which content type is expected.
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("body");
        const QStringList ids{"idCompany: 3", "idOperationCenter: 11"};
        QTest::newRow("validation") << "validate" << true << QByteArray("GET") << kValidatePath
                                    << ids + QStringList{"pump: 4"} << QByteArray();
        // With no sign-in stored the company and station headers are left out completely. The JSON
        // bodies further down treat the same case differently: there the keys stay and their value
        // is null.
        QTest::newRow("validation, nothing stored")
            << "validate" << false << QByteArray("GET") << kValidatePath << QStringList{"pump: 4"}
            << QByteArray();
        QTest::newRow("continue") << "continue" << true << QByteArray("GET") << kContinuePath
                                  << ids + QStringList{"force: 0"} << QByteArray();
        QTest::newRow("continue with force, nothing stored")
            << "force" << false << QByteArray("GET") << kContinuePath << QStringList{"force: 1"}
            << QByteArray();
        // The pump given is "4/../monitor?x=1". Its slashes become %2F, the question mark %3F and
        // the equals sign %3D, while the dots stay, so the whole text remains one segment and
        // cannot reach another path or add a query.
        QTest::newRow("a pump number is one path segment")
            << "odd continue" << true << QByteArray("GET")
            << "/public/pumps/pump/continue/4%2F..%2Fmonitor%3Fx%3D1"
            << ids + QStringList{"force: 0"} << QByteArray();
        QTest::newRow("invoice change")
            << "invoice" << true << QByteArray("GET") << kInvoicePath << ids << QByteArray();
        // A space becomes %20 and a slash %2F, and the fixed "/invoice" part still follows the
        // number as its own segment.
        QTest::newRow("invoice change of an odd number")
            << "odd invoice" << false << QByteArray("GET")
            << "/public/pumps/require/pump/4%20b%2Fc/invoice" << QStringList{} << QByteArray();
        // The call is made with ProductsRequest{99, 99, 4, 99, 4}, yet 3, 11 and 2 are expected:
        // company, station and group are overwritten from the stored sign-in, and only the price
        // list and the pump come from the caller.
        QTest::newRow("products") << "products" << true << QByteArray("POST") << kProductsPath
                                  << QStringList{}
                                  << QByteArray(R"({"idCompany":3,"idOperationCenter":11,)"
                                                R"("idPriceList":4,"idBussinesGroup":2,"pump":4})");
        // The 99s given by the caller do not survive here either. Ids that are not stored go out
        // as null, not as the caller's numbers.
        QTest::newRow("products, nothing stored")
            << "products" << false << QByteArray("POST") << kProductsPath << QStringList{}
            << QByteArray(R"({"idCompany":null,"idOperationCenter":null,"idPriceList":4,)"
                          R"("idBussinesGroup":null,"pump":4})");
        // Both authorization rows share everything after the company and station, so only those
        // two differ between them. The keys are compared as bytes, so their order matters. The
        // fields idGasAuthType, origin, needInvoice and needCoupons are not set by authorization()
        // and must appear in the body all the same.
        const QByteArray authorizeTail =
            R"("pump":"4","idProduct":2,"idPriceList":4,"idGasAuthType":2,"idWorkingDay":301,)"
            R"("idSchedule":2,"idScheduleEnc":5,"typeTransaction":"C","quantity":1.538,)"
            R"("amount":1000.0,"unitPrice":"650.00","origin":"windows",)"
            R"("authorizationHash":"20240315-142501-3f2a9c1b","needInvoice":false,)"
            R"("needCoupons":false})";
        QTest::newRow("authorization")
            << "authorize" << true << QByteArray("POST") << kAuthorizePath << QStringList{}
            << R"({"idCompany":3,"idOperationCenter":11,)" + authorizeTail;
        QTest::newRow("authorization, nothing stored")
            << "authorize" << false << QByteArray("POST") << kAuthorizePath << QStringList{}
            << R"({"idCompany":null,"idOperationCenter":null,)" + authorizeTail;
        // The line searches carry the plate as their only extra header. This row has a sign-in
        // stored and still expects no company or station header. The space in the plate travels as
        // it is, since a header value needs no URL encoding.
        QTest::newRow("credit lines") << "credit" << true << QByteArray("GET") << kCreditPath
                                      << QStringList{"plate: BCR 123"} << QByteArray();
        QTest::newRow("prepaid lines") << "prepaid" << false << QByteArray("GET") << kPrepaidPath
                                       << QStringList{"plate: BCR 123"} << QByteArray();
    }
    // Makes one call per row and compares everything the simulator recorded about it. The same "4"
    // and the same plate are used throughout, so a row differs only by its call and by whether a
    // sign-in is stored.
    void requests() {
        QFETCH(QString, call);
        QFETCH(bool, stored);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, body);
        if (stored)
            storeSignIn();
        // The token is set in each row, also in those with nothing stored, so the token header is
        // always part of the expected list.
        awaitTask(PreferencesManager::setAppToken(kNewToken));
        // A bare success is enough as an answer, because this test looks at what is sent. The path
        // must be scripted in its encoded form to match.
        sim().scriptNextReply(method, path, envelope("SUCCESS"));

        Repository calls = repository();
        const QString plate = QStringLiteral("BCR 123");
        QString failure;
        // The lambdas note the problem as text and leave the verdict to the check after the calls,
        // since a QVERIFY inside a lambda would only leave the lambda and let the test run on. An
        // error without text still becomes "failed", so it cannot pass as an empty failure.
        const auto check = [&failure](const auto& outcome) {
            if (outcome.failed())
                failure = outcome.error.isEmpty() ? QStringLiteral("failed") : outcome.error;
            else if (!outcome.value->base.isSuccess())
                failure = QStringLiteral("not a success");
        };
        // The invoice and authorization calls answer with the plain envelope, which has no base
        // member, so they need their own check.
        const auto checkEnvelope = [&failure](const Outcome<BaseResponse>& outcome) {
            if (outcome.failed() || !outcome.value->isSuccess())
                failure = outcome.error.isEmpty() ? QStringLiteral("failed") : outcome.error;
        };
        if (call == QLatin1String("validate"))
            check(awaitTask(calls.doValidatePumpApiCall(QStringLiteral("4"))));
        else if (call == QLatin1String("continue"))
            check(awaitTask(calls.doPumpContinueApiCall(QStringLiteral("4"), false)));
        else if (call == QLatin1String("force"))
            check(awaitTask(calls.doPumpContinueApiCall(QStringLiteral("4"), true)));
        else if (call == QLatin1String("odd continue"))
            check(
                awaitTask(calls.doPumpContinueApiCall(QStringLiteral("4/../monitor?x=1"), false)));
        else if (call == QLatin1String("invoice"))
            checkEnvelope(awaitTask(calls.doRequireInvoiceApiCall(QStringLiteral("4"))));
        else if (call == QLatin1String("odd invoice"))
            checkEnvelope(awaitTask(calls.doRequireInvoiceApiCall(QStringLiteral("4 b/c"))));
        else if (call == QLatin1String("products"))
            check(awaitTask(calls.doProductsApiCall(ProductsRequest{99, 99, 4, 99, 4})));
        else if (call == QLatin1String("authorize"))
            checkEnvelope(awaitTask(calls.doAuthorizePumpApiCall(authorization())));
        else if (call == QLatin1String("credit"))
            check(awaitTask(calls.doCreditLineApiCall(plate)));
        else if (call == QLatin1String("prepaid"))
            check(awaitTask(calls.doPrepaidLineApiCall(plate)));
        else
            QFAIL("unknown call");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // Exactly one request is allowed, so a call that asked for something more or sent itself
        // twice fails here before its content is compared.
        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& request = sim().requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, QStringLiteral("/api-gas") + path);
        // No call may use a query. For the odd pump number this is what shows that "?x=1" stayed
        // inside the path.
        QCOMPARE(request.query, QString());
        QCOMPARE(request.body, body);
        QCOMPARE(appHeaders(request),
                 commonHeaders(sim().apiKey(), !body.isEmpty(), kNewToken) + extra);
    }

    // Values that would change what the request means fail the call before anything is sent.
    void refusedBeforeSending_data() {
        // The call column names the operation and, where it has several inputs, the one that is
        // spoiled. The value column is the bad text, stored as an id or passed as the argument
        // depending on the call.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("value");
        QTest::newRow("products, company id not an integer") << "products company"
                                                             << "3a";
        QTest::newRow("products, group id not an integer") << "products group"
                                                           << "2.5";
        QTest::newRow("authorization, station id not an integer") << "authorize station"
                                                                  << "x1";
        QTest::newRow("authorization, no pump number") << "authorize pump"
                                                       << "";
        QTest::newRow("validation, no pump number") << "validate"
                                                    << "";
        // Validation sends the pump number as a header. A line break inside it would end that
        // header and turn the rest into a second token header, so the call has to fail instead of
        // sending it.
        QTest::newRow("validation, a pump number with a line break") << "validate"
                                                                     << "4\r\nAPP-token: robado";
        QTest::newRow("continue, no pump number") << "continue"
                                                  << "";
        QTest::newRow("invoice change, no pump number") << "invoice"
                                                        << "";
        // URLs read "%2E" back as a dot, so no encoding keeps these inside their segment.
        QTest::newRow("validation, pump \"..\"") << "validate"
                                                 << "..";
        // The continue, invoice and authorize calls put the number into the path, where "." and
        // ".." mean a move between segments. The validation row above expects the same refusal
        // although its number travels in a header.
        QTest::newRow("continue, pump \".\"") << "continue"
                                              << ".";
        QTest::newRow("invoice change, pump \"..\"") << "invoice"
                                                     << "..";
        QTest::newRow("authorization, pump \".\"") << "authorize pump"
                                                   << ".";
        QTest::newRow("a plate with a line break") << "credit"
                                                   << "BCR\n123";
        // The NUL is appended as a QChar because a C string literal would end at it, and the plate
        // would reach the call as a plain "BCR".
        QTest::newRow("a plate with a NUL") << "prepaid" << QStringLiteral("BCR") + QChar(0);
    }
    void refusedBeforeSending() {
        QFETCH(QString, call);
        QFETCH(QString, value);
        // The bytes are kept in a local variable because storeSignIn receives bare pointers into
        // them, so they have to live as long as that call.
        const QByteArray id = value.toLatin1();
        // Only the id named by the row is spoiled and the other two stay valid, so a refusal can
        // only come from the value under test. Rows that spoil an argument store a complete valid
        // sign-in.
        storeSignIn(call == QLatin1String("products company") ? id.constData() : "3",
                    call == QLatin1String("authorize station") ? id.constData() : "11",
                    call == QLatin1String("products group") ? id.constData() : "2");
        Repository calls = repository();
        bool failed = false;
        // The two products rows make the same call with an empty request. What differs is the
        // stored id: "3a" as company in one, "2.5" as group in the other.
        if (call.startsWith(QLatin1String("products"))) {
            failed = awaitTask(calls.doProductsApiCall(ProductsRequest{})).failed();
        } else if (call.startsWith(QLatin1String("authorize"))) {
            AuthorizePumpRequest request = authorization();
            if (call == QLatin1String("authorize pump"))
                request.pump = value;
            failed = awaitTask(calls.doAuthorizePumpApiCall(request)).failed();
        } else if (call == QLatin1String("validate")) {
            failed = awaitTask(calls.doValidatePumpApiCall(value)).failed();
        } else if (call == QLatin1String("continue")) {
            failed = awaitTask(calls.doPumpContinueApiCall(value, true)).failed();
        } else if (call == QLatin1String("invoice")) {
            failed = awaitTask(calls.doRequireInvoiceApiCall(value)).failed();
        } else if (call == QLatin1String("credit")) {
            failed = awaitTask(calls.doCreditLineApiCall(value)).failed();
        } else {
            failed = awaitTask(calls.doPrepaidLineApiCall(value)).failed();
        }
        QVERIFY(failed);
        // A failed outcome alone does not prove that nothing was sent. The wait lets the event
        // loop run, so a request already on its way would reach the simulator before the count is
        // taken.
        QTest::qWait(50);
        QCOMPARE(sim().requests().size(), 0);
    }

    // The take-over answer: the authorization beside the envelope, the product and the pump;
    // any value of another JSON type fails the whole answer.
    void continueAnswerReadStrictly_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("reads");
        QTest::newRow("complete") << bytes(continueSuccess()) << true;
        // Replaces one key in an otherwise good answer, so a row that does not read can only be
        // failing because of that key.
        const auto with = [](const char* key, const Json& value) {
            Json json = continueSuccess();
            json[key] = value;
            return bytes(json);
        };
        // The strictness goes both ways: requiredInvoice must be text, so the number 0 is refused,
        // while the pump id two rows below must be a number, so "9" is refused. Neither is
        // converted.
        QTest::newRow("requiredInvoice as a number") << with("requiredInvoice", 0) << false;
        QTest::newRow("product as text") << with("product", "2") << false;
        QTest::newRow("pump id as text") << with("pump_data", Json{{"id", "9"}}) << false;
        QTest::newRow("customer as text") << with("authorization_customer", "Ana") << false;
        QTest::newRow("transaction type as a number") << with("type_transaction", 1) << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false;
    }
    // Goes through the repository and not a bloc, because here the outcome itself reports the
    // failure. A bloc would turn it into an empty value.
    void continueAnswerReadStrictly() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, reads);
        sim().scriptNextReply("GET", kContinuePath, ScriptedReply::json(answer));
        const auto outcome =
            awaitTask(repository().doPumpContinueApiCall(QStringLiteral("4"), false));
        // Both sides are booleans, so one comparison covers both kinds of row: a bad answer that
        // is read fails just like a good one that is not.
        QCOMPARE(!outcome.failed(), reads);
        if (!reads)
            return;
        const PumpContinueResponse& read = *outcome.value;
        QCOMPARE(read.authorization.authorization, std::optional<QString>("A-77"));
        QCOMPARE(read.authorization.typeTransaction, std::optional<QString>("CC"));
        QCOMPARE(read.authorization.authorizationCustomer->cdIdentification,
                 std::optional<QString>("112340567"));
        QCOMPARE(read.product->idProduct, std::optional<QString>("2"));
        QCOMPARE(read.pumpData->id, std::optional<qint64>(9));
        // The complete answer carries requiredInvoice "1", and with that value no change of the
        // invoice setting is reported.
        QVERIFY(!read.isChangeRequiredInvoice());
    }

    // Every one-shot operation of the take-over and the calculator under the usual faults: an
    // envelope comes back as it is, whatever the HTTP status; anything else yields nothing.
    void oneShotFaults_data() {
        // Five operations are crossed with six faults, which gives thirty rows. For an operation
        // the expected result depends only on the fault, which is the point of the table.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ScriptedReply>("fault");
        QTest::addColumn<QString>("status"); // empty: nothing comes back
        QTest::addColumn<QString>("msg");
        // The late answer is a CONFIRM for two reasons. It shows that a status other than success
        // or error comes back unchanged, and it keeps getSell and the attended validation from
        // going on to load the billing data, which would break the count of one request.
        ScriptedReply slow = envelope("CONFIRM", "Tarde pero llega");
        slow.delayMs = 300;
        const QList<std::tuple<const char*, ScriptedReply, const char*, const char*>> faults{
            {"refusal", ScriptedReply::refusal(QStringLiteral("Bomba bloqueada")), "ERROR",
             "Bomba bloqueada"},
            {"500 with an envelope", ScriptedReply::serverError(QStringLiteral("Falla interna")),
             "ERROR", "Falla interna"},
            {"malformed body", ScriptedReply::malformedBody(), "", ""},
            {"wrong JSON type", ScriptedReply::json(R"({"status":"SUCCESS","msg":7})"), "", ""},
            {"slow reply", slow, "CONFIRM", "Tarde pero llega"},
            {"dropped connection", ScriptedReply::dropped(), "", ""},
        };
        for (const char* operation : {"validatePump", "validatePump attended", "getSell",
                                      "changeRequireInvoice", "authorizePump"}) {
            // Row names are built from a printf-style format, so each fault can be found under its
            // operation in the test output.
            for (const auto& [name, fault, status, msg] : faults)
                QTest::addRow("%s, %s", operation, name)
                    << QString::fromLatin1(operation) << fault << QString::fromLatin1(status)
                    << QString::fromUtf8(msg);
        }
    }
    void oneShotFaults() {
        QFETCH(QString, operation);
        QFETCH(ScriptedReply, fault);
        QFETCH(QString, status);
        QFETCH(QString, msg);
        storeSignIn();
        std::optional<BaseResponse> answer;
        // A failed check in here leaves only the lambda, so answer stays empty and the comparison
        // further down reports the row too. An empty value is also legal: it is how a bloc says
        // that no envelope could be read.
        const auto keep = [&](const auto& outcome) {
            QVERIFY(!outcome.failed()); // nothing leaves a bloc as an exception
            if (*outcome.value) {
                // Responses that wrap the envelope are recognised by their base member, the others
                // are the envelope themselves. Deciding this at compile time lets one lambda serve
                // all five operations, since the unused branch would not compile for the other
                // kind.
                if constexpr (requires { (*outcome.value)->base; })
                    answer = (*outcome.value)->base;
                else
                    answer = **outcome.value;
            }
        };
        if (operation == QLatin1String("authorizePump")) {
            sim().scriptNextReply("POST", kAuthorizePath, fault);
            CalculatorBloc bloc(repository());
            keep(awaitTask(bloc.authorizePump(authorization())));
        } else {
            LoginPumpBloc bloc(repository());
            if (operation == QLatin1String("validatePump")) {
                sim().scriptNextReply("GET", kValidatePath, fault);
                keep(awaitTask(bloc.validatePump(pumpNumber("4"))));
            } else if (operation == QLatin1String("validatePump attended")) {
                // The pump has an attendant: the continue call without force.
                sim().scriptNextReply("GET", kContinuePath, fault);
                // A name on the pump sends the same validatePump down the continue path, so the
                // reply has to be scripted there and not on the validation path.
                keep(awaitTask(bloc.validatePump(pumpNumber("4", "Ana"))));
            } else if (operation == QLatin1String("getSell")) {
                sim().scriptNextReply("GET", kContinuePath, fault);
                keep(awaitTask(bloc.getSell(pumpNumber("4", "Ana"))));
            } else {
                sim().scriptNextReply("GET", kInvoicePath, fault);
                keep(awaitTask(bloc.changeRequireInvoice(pumpNumber("4"))));
            }
        }
        // An empty status column means that nothing may come back, so the presence of an answer is
        // checked before its content.
        QCOMPARE(answer.has_value(), !status.isEmpty());
        if (answer) {
            QCOMPARE(answer->status.value_or(QString()), status);
            QCOMPARE(answer->msg.value_or(QString()), msg);
        }
        QTest::qWait(fault.dropConnection ? 200 : 0); // a resent copy would show here
        // One request in each row also shows that none of these faults makes the bloc retry or go
        // on to a further call.
        QCOMPARE(sim().requests().size(), 1);
    }

    // ---- the take-over login ----

    void takeOverLoginStoresTheLoginWithItsFuels() {
        // The previous login is stored first so that its replacement can be seen. Token, fuels and
        // feed all have to change, in the cache as well as in the preferences.
        storeSignIn();
        storePreviousLogin();
        sim().scriptNextReply("POST", kTagPath, reply(tagSuccess()));
        sim().scriptNextReply(
            "POST", kProductsPath,
            reply({{"status", "SUCCESS"},
                   {"products", Json::array({{{"id_product", "1"}}, {{"id_product", "2"}}})}}));
        LoginPumpBloc bloc(repository());
        const auto outcome =
            awaitTask(bloc.validateUser(QStringLiteral("04A1B2C3"), pumpNumber("4")));
        QVERIFY(outcome.value && *outcome.value);
        QVERIFY((*outcome.value)->base.isSuccess());

        QCOMPARE(paths(), (QStringList{kTagPath, kProductsPath}));
        const ReceivedRequest* products = last(kProductsPath);
        // Priced with the first station of the login, for the pump as a number, as the new
        // attendant.
        QCOMPARE(products->body, QByteArray(R"({"idCompany":3,"idOperationCenter":11,)"
                                            R"("idPriceList":4,"idBussinesGroup":2,"pump":4})"));
        // When validateUser began, the stored token was still "tok-anterior". The fuel request
        // must already carry the token from the login answer received just before it.
        QCOMPARE(products->headerValue("APP-token"), kNewToken.toUtf8());

        const LocalManager& cache = LocalManager::instance();
        QCOMPARE(cache.loginTagResponse.appToken, std::optional<QString>(kNewToken));
        QCOMPARE(productIds(cache.products), (QStringList{"1", "2"}));
        // The token is kept in two places, the cached login and the preferences, and both have to
        // show the new one. Reading it back is a task like storing it.
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value,
                 std::optional<QString>(kNewToken));
        QCOMPARE(PreferencesManager::getSocketUrl(), kNewFeed);
    }

    // In each row the tag login succeeds and only the fuel load goes wrong, so the new login
    // exists but may not be kept.
    void failedFuelLoadLeavesThePreviousLogin_data() {
        QTest::addColumn<ScriptedReply>("products");
        QTest::addColumn<QString>("returned"); // "nothing", or the envelope as "status|msg"
        QTest::newRow("refused") << ScriptedReply::refusal(QStringLiteral("Bomba sin productos"))
                                 << "ERROR|Bomba sin productos";
        QTest::newRow("500 with an envelope")
            << ScriptedReply::serverError(QStringLiteral("Lista de precios vencida"))
            << "ERROR|Lista de precios vencida";
        // Without a status the answer can be read but is not a success. It comes back as an
        // envelope with neither field set, shown as "-|-", and not as "nothing".
        QTest::newRow("no status") << ScriptedReply::json(R"({"products":[]})") << "-|-";
        QTest::newRow("malformed") << ScriptedReply::malformedBody() << "nothing";
        // The price has to be text: the number 650 makes the whole answer unreadable, even though
        // its status says SUCCESS.
        QTest::newRow("price of the wrong type")
            << ScriptedReply::json(R"({"status":"SUCCESS","products":[{"unit_price":650}]})")
            << "nothing";
        QTest::newRow("dropped") << ScriptedReply::dropped() << "nothing";
        ScriptedReply slow = ScriptedReply::refusal(QStringLiteral("Bomba sin productos"));
        slow.delayMs = 300;
        QTest::newRow("slow refusal") << slow << "ERROR|Bomba sin productos";
    }
    void failedFuelLoadLeavesThePreviousLogin() {
        QFETCH(ScriptedReply, products);
        QFETCH(QString, returned);
        storeSignIn();
        storePreviousLogin();
        sim().scriptNextReply("POST", kTagPath, reply(tagSuccess()));
        sim().scriptNextReply("POST", kProductsPath, products);
        LoginPumpBloc bloc(repository());
        const auto outcome =
            awaitTask(bloc.validateUser(QStringLiteral("04A1B2C3"), pumpNumber("4")));
        // The outcome counts as completed in each of these rows. Whether there was an envelope to
        // show is told only by the optional inside it.
        QVERIFY(!outcome.failed());
        // A refusal comes back as the login's answer, so the dialog shows it and asks again.
        const std::optional<LoginTagResponse>& login = *outcome.value;
        // Folds the optional login into one text so that a single column can express all results:
        // "nothing" for an empty value, otherwise status and message with "-" for a missing one.
        QCOMPARE(login ? login->base.status.value_or("-") + u'|' + login->base.msg.value_or("-")
                       : QStringLiteral("nothing"),
                 returned);
        // Nothing of the new login was kept.
        const LocalManager& cache = LocalManager::instance();
        QCOMPARE(cache.loginTagResponse.user->name, std::optional<QString>("Anterior"));
        QCOMPARE(productIds(cache.products), QStringList{"9"});
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value,
                 std::optional<QString>(kOldToken));
        QCOMPARE(PreferencesManager::getSocketUrl(), kOldFeed);
        QCOMPARE(paths(), (QStringList{kTagPath, kProductsPath}));
    }

    // The fuel request needs the pump as a number and "4A" cannot become one. The tag login has
    // already been answered by then, so the test checks that the new login is dropped and that the
    // old name and token remain.
    void loginWithoutUsablePumpNumberSendsNoFuelRequest() {
        storePreviousLogin();
        sim().scriptNextReply("POST", kTagPath, reply(tagSuccess()));
        LoginPumpBloc bloc(repository());
        const auto outcome =
            awaitTask(bloc.validateUser(QStringLiteral("04A1B2C3"), pumpNumber("4A")));
        QVERIFY(!outcome.failed());
        QVERIFY(!outcome.value->has_value());
        QCOMPARE(paths(), QStringList{kTagPath});
        QCOMPARE(LocalManager::instance().loginTagResponse.user->name,
                 std::optional<QString>("Anterior"));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value,
                 std::optional<QString>(kOldToken));
    }

    // "FACTURAR" has no pump: the login is kept as the tag dialog keeps it.
    void loginWithoutPumpIsKeptAtOnce() {
        // With no pump there is no fuel load to wait for, so login, token and feed are replaced
        // after the tag call alone.
        storePreviousLogin();
        sim().scriptNextReply("POST", kTagPath, reply(tagSuccess()));
        LoginPumpBloc bloc(repository());
        const auto outcome = awaitTask(bloc.validateUser(QStringLiteral("04A1B2C3"), std::nullopt));
        QVERIFY(outcome.value && *outcome.value);
        QCOMPARE(paths(), QStringList{kTagPath});
        QCOMPARE(LocalManager::instance().loginTagResponse.appToken,
                 std::optional<QString>(kNewToken));
        // The fuels of the previous login stay as they were, because nothing was loaded to replace
        // them.
        QCOMPARE(productIds(LocalManager::instance().products), QStringList{"9"});
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value,
                 std::optional<QString>(kNewToken));
        QCOMPARE(PreferencesManager::getSocketUrl(), kNewFeed);
    }

    // A dialog closed while its login is on the way: the login still ends whole.
    void aLoginOutlivesItsBloc() {
        // The bloc is destroyed right after the login is started and before any answer was waited
        // for. The task must therefore hold whatever it needs by itself and must not reach back
        // into the bloc when it resumes.
        storeSignIn();
        storePreviousLogin();
        sim().scriptNextReply("POST", kTagPath, reply(tagSuccess()));
        ScriptedReply slow =
            reply({{"status", "SUCCESS"}, {"products", Json::array({{{"id_product", "1"}}})}});
        // Delaying the fuel answer keeps the login unfinished well past the destruction of the
        // bloc, so its last step, storing login and fuels, surely happens without it.
        slow.delayMs = 100;
        sim().scriptNextReply("POST", kProductsPath, slow);
        auto bloc = std::make_unique<LoginPumpBloc>(repository());
        auto task = bloc->validateUser(QStringLiteral("04A1B2C3"), pumpNumber("4"));
        bloc.reset();
        // The task is moved in and awaited to its end. Leaving the test earlier would let the
        // answers arrive in the middle of the teardown.
        const auto outcome = awaitTask(std::move(task));
        QVERIFY(outcome.value && *outcome.value);
        QCOMPARE(productIds(LocalManager::instance().products), QStringList{"1"});
        QCOMPARE(LocalManager::instance().loginTagResponse.appToken,
                 std::optional<QString>(kNewToken));
    }

    // ---- validation and take-over ----

    void validationChoosesItsCall_data() {
        QTest::addColumn<bool>("attended");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("status");
        // The answer of this row contains a customer and a success, the same as in the next row,
        // and still no billing data may be loaded. A free pump only needs the server's verdict.
        QTest::newRow("free pump: the server's validation, as it is")
            << false << bytes(continueSuccess()) << QStringList{kValidatePath} << "SUCCESS";
        QTest::newRow("attended pump: continue, then the billing data")
            << true << bytes(continueSuccess())
            << QStringList{kContinuePath, kDocumentsPath, kPaymentsPath, kFindPath} << "SUCCESS";
        // The answer is complete apart from its CONFIRM status, so the missing billing calls can
        // only be due to the status.
        QTest::newRow("attended pump, someone else's: no billing data")
            << true << bytes(continueSuccess(true, "CONFIRM")) << QStringList{kContinuePath}
            << "CONFIRM";
    }
    void validationChoosesItsCall() {
        QFETCH(bool, attended);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, calls);
        QFETCH(QString, status);
        storeSignIn();
        storePreviousLogin();
        sim().scriptNextReply("GET", attended ? kContinuePath : kValidatePath,
                              ScriptedReply::json(answer));
        // The billing replies are scripted in each row, also where they should stay unused. An
        // unwanted call would then get a normal answer and show up clearly in the list of paths.
        sim().scriptNextReply("GET", kDocumentsPath, reply(kDocuments));
        sim().scriptNextReply("GET", kPaymentsPath, reply(kPayments));
        sim().scriptNextReply("POST", kFindPath, reply(kCustomer));
        LoginPumpBloc bloc(repository());
        const auto outcome =
            awaitTask(bloc.validatePump(pumpNumber("4", attended ? "Ana" : nullptr)));
        QVERIFY(outcome.value && *outcome.value);
        QCOMPARE((*outcome.value)->base.status, std::optional<QString>(status));
        QCOMPARE(paths(), calls);
        // Validating an attended pump only asks, so it sends force 0. Taking the dispense over is
        // a separate step that sends force 1.
        if (attended)
            QCOMPARE(last(kContinuePath)->headerValue("force"), QByteArray("0"));
        else
            QCOMPARE(last(kValidatePath)->headerValue("pump"), QByteArray("4"));
        // Four calls mean that the billing data were loaded. Their inputs come from three places:
        // country 188 from the cached login, the type "CC" from the continue answer, and the
        // document from its customer block, where the type changes from the text "1" to the number
        // 1.
        if (calls.size() == 4) {
            QCOMPARE(last(kDocumentsPath)->headerValue("idCountry"), QByteArray("188"));
            QCOMPARE(last(kPaymentsPath)->headerValue("type"), QByteArray("CC"));
            QCOMPARE(last(kFindPath)->body,
                     QByteArray(R"({"idCompany":3,"idBussinesGroup":2,"idCountry":188,)"
                                R"("idTypeDocument":1,"numDocument":"112340567"})"));
        }
    }

    // The billing data of a taken-over dispense reach the cache together or not at all. Every
    // load runs; the answer carries the envelope of the last refused one.
    void billingDataArriveWholeOrNotAtAll_data() {
        // Each row spoils one or two of the three loads that follow a successful continue call.
        // The requests column counts that call as well, so four means that all three loads were
        // made.
        QTest::addColumn<ScriptedReply>("documents");
        QTest::addColumn<ScriptedReply>("payments");
        QTest::addColumn<ScriptedReply>("customer");
        QTest::addColumn<QString>("msg"); // of the answer; empty: nothing comes back
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("requests");
        const ScriptedReply documents = reply(kDocuments);
        const ScriptedReply payments = reply(kPayments);
        const ScriptedReply customer = reply(kCustomer);
        const auto refused = [](const char* msg) {
            return ScriptedReply::refusal(QString::fromUtf8(msg));
        };
        QTest::newRow("all in") << documents << payments << customer << "Puede continuar" << true
                                << 4;
        QTest::newRow("document types refused")
            << refused("Sin tipos") << payments << customer << "Sin tipos" << false << 4;
        QTest::newRow("payment methods refused")
            << documents << refused("Sin métodos") << customer << "Sin métodos" << false << 4;
        QTest::newRow("customer refused") << documents << payments << refused("Cliente inactivo")
                                          << "Cliente inactivo" << false << 4;
        // The document types are refused first and the customer last, and the message expected is
        // the customer's. A later refusal replaces an earlier one.
        QTest::newRow("two refused: the last one speaks")
            << refused("Sin tipos") << payments << refused("Cliente inactivo") << "Cliente inactivo"
            << false << 4;
        // An unreadable answer ends the sequence at once, unlike a refusal: the customer is not
        // looked up any more, which leaves three requests, and nothing comes back. In the next row
        // the unanswered load is the last one, so the count stays at four.
        QTest::newRow("payment methods malformed")
            << documents << ScriptedReply::malformedBody() << customer << "" << false << 3;
        QTest::newRow("customer dropped")
            << documents << payments << ScriptedReply::dropped() << "" << false << 4;
    }
    void billingDataArriveWholeOrNotAtAll() {
        QFETCH(ScriptedReply, documents);
        QFETCH(ScriptedReply, payments);
        QFETCH(ScriptedReply, customer);
        QFETCH(QString, msg);
        QFETCH(bool, kept);
        QFETCH(int, requests);
        storeSignIn();
        storePreviousLogin();
        sim().scriptNextReply("GET", kContinuePath, reply(continueSuccess()));
        sim().scriptNextReply("GET", kDocumentsPath, documents);
        sim().scriptNextReply("GET", kPaymentsPath, payments);
        sim().scriptNextReply("POST", kFindPath, customer);
        LoginPumpBloc bloc(repository());
        const auto outcome = awaitTask(bloc.getSell(pumpNumber("4", "Ana")));
        QVERIFY(!outcome.failed());
        const std::optional<PumpContinueResponse>& answer = *outcome.value;
        // An empty message column stands for no answer at all, which is the case when a load gave
        // no readable envelope.
        QCOMPARE(answer.has_value(), !msg.isEmpty());
        if (answer) {
            QCOMPARE(answer->base.msg, std::optional<QString>(msg));
            // The answer may claim success only if the data were kept. After a refused load it
            // carries the refusal's envelope, but the authorization that was read stays in it.
            QCOMPARE(answer->base.isSuccess(), kept);
            QCOMPARE(answer->authorization.authorization, std::optional<QString>("A-77"));
        }
        // getSell takes the dispense over, so it asks with force 1 where validatePump asks with 0.
        QCOMPARE(last(kContinuePath)->headerValue("force"), QByteArray("1"));
        QCOMPARE(sim().requests().size(), requests);
        // All parts are checked for the old values, including those whose own load went well.
        // Document types that arrived may not be stored if the payment methods after them failed.
        if (!kept) {
            verifyPreviousDispenseKept();
            return;
        }
        const LocalManager& cache = LocalManager::instance();
        QCOMPARE(cache.pumpContinueResponse.authorization.authorization,
                 std::optional<QString>("A-77"));
        QCOMPARE(cache.pumpContinueResponse.pumpData->fp, std::optional<QString>("4"));
        QCOMPARE(cache.documentTypes.first().idTypeIdentification, std::optional<QString>("1"));
        QCOMPARE(cache.paymentMethods.first().idPaymentMethod, std::optional<QString>("3"));
        QCOMPARE(cache.customer->name, std::optional<QString>("Ana"));
    }

    // A dispense without customer leaves no customer behind from an earlier one.
    void aDispenseWithoutCustomerHasNone() {
        // The previous dispense left "Cliente anterior" in the cache. The new one has no customer
        // to overwrite it with, so it has to be cleared on purpose, or the sale would be billed to
        // the wrong person.
        storeSignIn();
        storePreviousLogin();
        sim().scriptNextReply("GET", kContinuePath, reply(continueSuccess(false)));
        sim().scriptNextReply("GET", kDocumentsPath, reply(kDocuments));
        sim().scriptNextReply("GET", kPaymentsPath, reply(kPayments));
        LoginPumpBloc bloc(repository());
        const auto outcome = awaitTask(bloc.getSell(pumpNumber("4", "Ana")));
        QVERIFY(outcome.value && *outcome.value && (*outcome.value)->base.isSuccess());
        QCOMPARE(paths(), (QStringList{kContinuePath, kDocumentsPath, kPaymentsPath}));
        QVERIFY(!LocalManager::instance().customer.has_value());
    }

    // The customer lookup sends the identification type as a number and "CF" cannot become one.
    // The take-over then yields nothing, no lookup is sent, and the previous dispense stays whole.
    void customerIdentificationTypeMustBeAnInteger() {
        storeSignIn();
        storePreviousLogin();
        Json answer = continueSuccess();
        answer["authorization_customer"]["id_type_identification"] = "CF";
        sim().scriptNextReply("GET", kContinuePath, reply(answer));
        sim().scriptNextReply("GET", kDocumentsPath, reply(kDocuments));
        sim().scriptNextReply("GET", kPaymentsPath, reply(kPayments));
        LoginPumpBloc bloc(repository());
        const auto outcome = awaitTask(bloc.getSell(pumpNumber("4", "Ana")));
        QVERIFY(!outcome.failed());
        QVERIFY(!outcome.value->has_value());
        QVERIFY(!paths().contains(kFindPath));
        verifyPreviousDispenseKept();
    }

    // ---- the dialog's paths through the table, with the real calls ----

    void freePumpValidatedAndInvoiceAnswered() {
        // Follows a free pump from the tag to the closed dialog: login, fuels, validation, then
        // the invoice question. The question is answered locally, so the second drive adds no
        // request.
        storeSignIn();
        // The company is stored a second time with manageForecourt set, and the login below gets
        // manage_coupons. The coupon box is expected with both in place.
        Company company;
        company.idCompany = QStringLiteral("3");
        company.manageForecourt = QStringLiteral("1");
        PreferencesManager::setCompany(company);
        Json login = tagSuccess();
        login["company"]["manage_coupons"] = "1";
        sim().scriptNextReply("POST", kTagPath, reply(login));
        // An empty fuel list in a success is valid: the login goes on and the cached products end
        // up empty.
        sim().scriptNextReply("POST", kProductsPath,
                              reply({{"status", "SUCCESS"}, {"products", Json::array()}}));
        sim().scriptNextReply("GET", kValidatePath, reply(continueSuccess(false)));
        LoginPumpBloc bloc(repository());

        LoginPumpTransition transition =
            press(LoginPumpState::start(false, pumpNumber("4")), LoginPumpButton::positive);
        transition = drive(bloc, transition);
        QCOMPARE(transition.state.step, LoginPumpStep::invoiceQuestion);
        QVERIFY(LoginPumpFlow::view(transition.state).couponBox);
        // The choice is part of the state, so it has to be changed before the button is pressed.
        // The press works on the state it is given, and a later change would have no effect on
        // this transition.
        transition.state.couponChoice = false; // the attendant unticks "Imprimir cupones"
        transition = drive(bloc, press(transition.state, LoginPumpButton::positive));
        QVERIFY(transition.close);
        // A dialog can close with different kinds of result. For a pump it must be the continue
        // response, so the alternative held is checked and not only that it closed.
        QVERIFY(std::holds_alternative<PumpContinueResponse>(*transition.close));
        QCOMPARE(paths(), (QStringList{kTagPath, kProductsPath, kValidatePath}));
        // The positive button means that an invoice is wanted, while the unticked box turns the
        // coupons off. The two answers have to reach the cache independently of each other.
        QVERIFY(LocalManager::instance().isNeedInvoice);
        QVERIFY(!LocalManager::instance().isNeedCoupons);
        QVERIFY(LocalManager::instance().products.isEmpty());
        QCOMPARE(LocalManager::instance().loginTagResponse.appToken,
                 std::optional<QString>(kNewToken));
    }

    // No previous login is stored here, so the cache starts without a dispense, and the country
    // for the billing calls comes from the tag login made in the test.
    void someoneElsesDispenseTakenOver() {
        storeSignIn();
        sim().scriptNextReply("POST", kTagPath, reply(tagSuccess()));
        sim().scriptNextReply("POST", kProductsPath, reply({{"status", "SUCCESS"}}));
        // Two replies are scripted for the same path and are served in order: the first continue
        // call gets the CONFIRM, the second, after the attendant agreed, gets the success.
        sim().scriptNextReply("GET", kContinuePath,
                              ScriptedReply::envelope(QStringLiteral("CONFIRM"),
                                                      QStringLiteral("La bomba 4 la atiende Ana")));
        sim().scriptNextReply("GET", kContinuePath, reply(continueSuccess()));
        sim().scriptNextReply("GET", kDocumentsPath, reply(kDocuments));
        sim().scriptNextReply("GET", kPaymentsPath, reply(kPayments));
        sim().scriptNextReply("POST", kFindPath, reply(kCustomer));
        LoginPumpBloc bloc(repository());

        LoginPumpTransition transition =
            drive(bloc, press(LoginPumpState::start(false, pumpNumber("4", "Ana")),
                              LoginPumpButton::positive));
        QCOMPARE(transition.state.step, LoginPumpStep::takeOverConfirmation);
        // The question shown is the server's own message followed by the dialog's fixed sentence,
        // with an empty line between them.
        QCOMPARE(LoginPumpFlow::view(transition.state).message,
                 QStringLiteral("La bomba 4 la atiende Ana\n\n¿Desea tomar la transacción?"));
        // Nothing of the dispense is kept before it is taken over.
        QVERIFY(!LocalManager::instance().pumpContinueResponse.authorization.authorization);

        transition = drive(bloc, press(transition.state, LoginPumpButton::positive));
        QVERIFY(transition.close);
        QVERIFY(std::holds_alternative<PumpContinueResponse>(*transition.close));
        QCOMPARE(paths(), (QStringList{kTagPath, kProductsPath, kContinuePath, kContinuePath,
                                       kDocumentsPath, kPaymentsPath, kFindPath}));
        // Positions 0 and 1 are the login and the fuels, so 2 and 3 are the two continue calls.
        // The first only asks with force 0, and the second takes the dispense with force 1 after
        // the confirmation.
        QCOMPARE(sim().requests()[2].headerValue("force"), QByteArray("0"));
        QCOMPARE(sim().requests()[3].headerValue("force"), QByteArray("1"));
        QCOMPARE(LocalManager::instance().pumpContinueResponse.authorization.authorization,
                 std::optional<QString>("A-77"));
        QCOMPARE(LocalManager::instance().customer->name, std::optional<QString>("Ana"));
    }

    // ---- the calculator ----

    void anAuthorizationIsSentOncePerConfirmation() {
        // Two confirmations come while the first is still under way. Authorizing twice could
        // release fuel twice, so the second has to end without a request and without disturbing
        // the first.
        storeSignIn();
        ScriptedReply slow = envelope("SUCCESS", "Despacho autorizado");
        slow.delayMs = 150;
        sim().scriptNextReply("POST", kAuthorizePath, slow);
        // A second reply is scripted although it should stay unused. A duplicate request would
        // then be answered normally and be caught by the final count.
        sim().scriptNextReply("POST", kAuthorizePath, envelope("SUCCESS", "Otra vez"));
        CalculatorBloc bloc(repository());
        auto first = bloc.authorizePump(authorization());
        // The flag is already set before the event loop has run once. This is what closes the gap
        // between two quick presses of the button.
        QVERIFY(bloc.isAuthorizing());
        const auto second = awaitTask(bloc.authorizePump(authorization()));
        // The refused call is not an error: it completes with an empty value, so the caller can
        // tell it from a server answer.
        QVERIFY(second.value && !second.value->has_value());
        const auto answer = awaitTask(std::move(first));
        QVERIFY(answer.value && *answer.value);
        QCOMPARE((*answer.value)->msg, std::optional<QString>("Despacho autorizado"));
        // The flag has to drop once the answer is in, otherwise no further authorization could be
        // made with this bloc.
        QVERIFY(!bloc.isAuthorizing());
        QTest::qWait(100);
        QCOMPARE(sim().requests().size(), 1);
    }

    // Puts a parsed login straight into the cache and sends nothing. The text values of the
    // answer, such as "301", must appear in the request as integers.
    void theCalculatorBuildsFromTheTagLogin() {
        LocalManager::instance().loginTagResponse = LoginTagResponse::fromJson(tagSuccess());
        CalculatorBloc bloc(repository());
        // The login lists two stations, with price lists 4 and 5, and the first one counts here as
        // it does for the fuel request of the take-over.
        QCOMPARE(bloc.getIdPriceList(), std::optional<qint64>(4));
        AuthorizationDraft draft;
        draft.pump = QStringLiteral("4");
        Product product;
        product.idProduct = QStringLiteral("2");
        product.unitPrice = QStringLiteral("650.00");
        draft.product = product;
        draft.limit = DispenseLimit(false, product.unitPrice);
        draft.limit.pressQuick(1);
        draft.paymentType = QStringLiteral("C");
        const auto request = bloc.buildRequest(draft);
        QVERIFY(request);
        QCOMPARE(request->idWorkingDay, qint64(301));
        QCOMPARE(request->idSchedule, qint64(2));
        QCOMPARE(request->idScheduleEnc, qint64(5));
        QCOMPARE(request->idPriceList, qint64(4));
        // The hash is made of eight digits, six digits and eight lowercase hex digits, as in
        // 20240315-142501-3f2a9c1b. The second request is built immediately afterwards, most
        // likely with the same digits in front, so the hex part is what has to keep the two apart.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{8}$"))
                     .match(request->authorizationHash)
                     .hasMatch(),
                 qPrintable(request->authorizationHash));
        // Each authorization gets its own mark.
        QVERIFY(bloc.buildRequest(draft)->authorizationHash != request->authorizationHash);
    }

    // ---- the line dialog ----

    void lineSearches_data() {
        // Errors come in two forms: "error:" stands for an error with empty text and
        // "error:failure" for one with some text. The rows use the first where the server sent a
        // readable refusal and the second where no valid answer arrived.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ScriptedReply>("answer");
        QTest::addColumn<QString>("expected"); // "lines:<names>" or "error:<empty?>"
        const ScriptedReply two = reply(
            {{"status", "SUCCESS"},
             {"itemCreditPrepaidLine",
              Json::array({{{"client_name", "Flota Sur"}}, {{"client_name", "Ana Solís"}}})}});
        QTest::newRow("credit lines") << "CC" << two << "lines:Flota Sur,Ana Solís";
        QTest::newRow("prepaid lines") << "PP" << two << "lines:Flota Sur,Ana Solís";
        // A success without the list counts as an empty result and not as an error, so the text
        // ends right after the colon.
        QTest::newRow("a success without lines finds none")
            << "CC" << envelope("SUCCESS") << "lines:";
        QTest::newRow("refused") << "PP" << ScriptedReply::refusal(QStringLiteral("Placa inválida"))
                                 << "error:";
        QTest::newRow("malformed") << "CC" << ScriptedReply::malformedBody() << "error:failure";
        QTest::newRow("dropped") << "CC" << ScriptedReply::dropped() << "error:failure";
        QTest::newRow("prepaid, 500 with an envelope")
            << "PP" << ScriptedReply::serverError(QStringLiteral("Falla interna")) << "error:";
        // One plate given as a number makes the whole list unreadable. The search reports a
        // failure and does not show the lines that could be read.
        QTest::newRow("credit, wrong JSON type")
            << "CC"
            << ScriptedReply::json(R"({"status":"SUCCESS","itemCreditPrepaidLine":[{"plate":7}]})")
            << "error:failure";
        QTest::newRow("prepaid, malformed")
            << "PP" << ScriptedReply::malformedBody() << "error:failure";
        QTest::newRow("prepaid, dropped") << "PP" << ScriptedReply::dropped() << "error:failure";
        ScriptedReply slow = two;
        slow.delayMs = 300;
        QTest::newRow("prepaid, slow reply") << "PP" << slow << "lines:Flota Sur,Ana Solís";
    }
    void lineSearches() {
        QFETCH(QString, kind);
        QFETCH(ScriptedReply, answer);
        QFETCH(QString, expected);
        const QString path = kind == QLatin1String("CC") ? kCreditPath : kPrepaidPath;
        sim().scriptNextReply("GET", path, answer);
        CreditLineBloc bloc(repository());
        QObject listener;
        QStringList events;
        // The listener is attached before the search starts, because the loading event comes first
        // and has to be caught as well.
        bloc.lines().listen(&listener, [&events](const auto& event) {
            if (event.isLoading()) {
                events << QStringLiteral("loading");
            } else if (event.error) {
                events << QStringLiteral("error:") +
                              (event.error->isEmpty() ? QString() : QStringLiteral("failure"));
            } else {
                QStringList names;
                for (const CreditLine& line : *event.value)
                    names << line.clientName.value_or(QString());
                events << QStringLiteral("lines:") + names.join(u',');
            }
        });
        bloc.refresh(QStringLiteral("BCR123"), kind);
        // The search is started here without a task to await, so the test polls until loading and
        // result have both arrived. The limit of two seconds leaves ample room for the reply
        // delayed by 300 ms.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 2000);
        // Compares the whole sequence: loading has to come first, followed by exactly one result
        // or error.
        QCOMPARE(events, (QStringList{"loading", expected}));
        QCOMPARE(last(path)->headerValue("plate"), QByteArray("BCR123"));
        QTest::qWait(answer.dropConnection ? 200 : 0); // a resent copy would show here
        QCOMPARE(sim().requests().size(), 1);
    }

    // A plate typed after another: the first plate's late answer is not shown under it.
    void anEarlierSearchNeverSpeaksOverALaterOne() {
        // The first search is answered after 200 ms and the second at once, so the answers arrive
        // in the opposite order to the searches.
        ScriptedReply slow =
            reply({{"status", "SUCCESS"},
                   {"itemCreditPrepaidLine", Json::array({{{"client_name", "Flota Sur"}}})}});
        slow.delayMs = 200;
        sim().scriptNextReply("GET", kCreditPath, slow);
        sim().scriptNextReply(
            "GET", kCreditPath,
            reply({{"status", "SUCCESS"},
                   {"itemCreditPrepaidLine", Json::array({{{"client_name", "Ana Solís"}}})}}));
        CreditLineBloc bloc(repository());
        QObject listener;
        QStringList published;
        bloc.lines().listen(&listener, [&published](const auto& event) {
            QStringList names;
            for (const CreditLine& line : event.value.value_or(QList<CreditLine>{}))
                names << line.clientName.value_or(QString());
            published << (event.error ? QStringLiteral("error") : names.join(u','));
        });
        auto first = bloc.fetchCreditLines(QStringLiteral("BCR123"), CreditLineBloc::kCredit);
        auto second = bloc.fetchCreditLines(QStringLiteral("BCR124"), CreditLineBloc::kCredit);
        // The later search is awaited first and the earlier one afterwards. Awaiting both matters,
        // because otherwise the late answer might not have arrived when the published list is
        // checked.
        awaitTask(std::move(second));
        awaitTask(std::move(first));
        // Both requests reach the station, so the earlier search is sent all the same and only its
        // result is discarded.
        QCOMPARE(sim().requests().size(), 2);
        // A single entry also shows that fetchCreditLines publishes no loading event, since that
        // would have added an empty one.
        QCOMPARE(published, QStringList{"Ana Solís"});
    }

    // Disposing the bloc in the middle of a search must silence its stream, yet the task still has
    // to finish, or awaiting it would hang. The request is counted to prove that a search really
    // was under way.
    void aClosedLineSearchPublishesNothing() {
        ScriptedReply slow =
            reply({{"status", "SUCCESS"}, {"itemCreditPrepaidLine", Json::array()}});
        slow.delayMs = 50;
        sim().scriptNextReply("GET", kCreditPath, slow);
        CreditLineBloc bloc(repository());
        QObject listener;
        int events = 0;
        bloc.lines().listen(&listener, [&events](const auto&) { ++events; });
        auto task = bloc.fetchCreditLines(QStringLiteral("BCR123"), CreditLineBloc::kCredit);
        bloc.dispose();
        awaitTask(std::move(task));
        QCOMPARE(events, 0);
        QCOMPARE(sim().requests().size(), 1);
    }
};

// The tests need an event loop for network and timers but no windows, so the main function without
// a GUI is enough. The moc output is included below because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TakeoverCallsTest)
#include "takeover_calls_test.moc"
