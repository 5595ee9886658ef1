// The attendant tag login and the sale catalogue calls against the simulator's scripted replies:
// paths, headers and bodies sent, and what the tag-login bloc keeps of a login.

#include "await_task.h"
#include "sim_fixture.h"
#include "stalled_secret_store.h"
#include "test_env.h"

#include "bloc/login_tag_bloc.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"

#include <QFile>
#include <QtTest>
#include <memory>

// Needed for the QList<ScriptedReply> column further down. Once the element type is declared, Qt
// can handle a QList of it as well.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

const QString kTagPath = QStringLiteral("/public/auth/pc/loginTag");
const QString kDocumentsPath = QStringLiteral("/public/customer/documents");
const QString kPaymentsPath = QStringLiteral("/public/pos/paymentMethods");
const QString kFindPath = QStringLiteral("/public/customer/find");
// The old and new values differ in both token and feed address, so a test can tell from what is
// stored which login was kept.
const QString kOldToken = QStringLiteral("tok-anterior");
const QString kNewToken = QStringLiteral("tok-nuevo");
const QString kOldFeed = QStringLiteral("ws://10.0.0.9:8080/ws");
const QString kNewFeed = QStringLiteral("ws://10.0.0.20:8080/ws");
// Marks "not stored" in the tables; "absent" is a stored record without its id.
const QString kNotStored = QStringLiteral("-");
const QString kAbsentId = QStringLiteral("absent");

// Headers the HTTP layer adds on its own; everything else was chosen by the client.
const QList<QByteArray> kTransportHeaders = {
    "Host", "Content-Length", "Connection", "Accept-Encoding", "Accept-Language", "User-Agent"};

// "name: value" of every header the client chose, in the order sent.
QStringList appHeaders(const ReceivedRequest& request) {
    // Keeps the order of sending and any repeated header. Comparing the result with a full list
    // therefore also catches a header the client should not have added.
    QStringList headers;
    for (const auto& [name, value] : request.headers) {
        // HTTP header names are case-insensitive, so the transport ones are recognised in whatever
        // case they arrive.
        const bool transport = std::any_of(
            kTransportHeaders.begin(), kTransportHeaders.end(),
            [&](const QByteArray& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
        if (!transport)
            headers << QString::fromUtf8(name + ": " + value);
    }
    return headers;
}

// The order matters because the lists are compared whole: key, origin, version, content type, and
// then the token when there is one. The charset is named only for requests that have a body.
QStringList commonHeaders(const QString& apiKey, bool body, const QString& token = QString()) {
    QStringList headers{"API-key: " + apiKey, "APP-origen: windows", "APP-version: v1.0.17",
                        body ? "Content-Type: application/json; charset=utf-8"
                             : "Content-Type: application/json"};
    if (!token.isEmpty())
        headers << "APP-token: " + token;
    return headers;
}

// Sets up three cases: kNotStored writes no record, kAbsentId writes one without an id, and other
// texts become the id. The tests need the first two apart because a missing record and a missing
// id are reached by different paths.
void storeCompany(const QString& id, const QString& country = QStringLiteral("188")) {
    if (id == kNotStored)
        return;
    Company company;
    if (id != kAbsentId)
        company.idCompany = id;
    // The country is stored even when the id is left out.
    company.idCountry = country;
    PreferencesManager::setCompany(company);
}

// The same three cases as storeCompany, for the group record.
void storeBusinessGroup(const QString& id) {
    if (id == kNotStored)
        return;
    BusinessGroup group;
    if (id != kAbsentId)
        group.idBusinessGroup = id;
    PreferencesManager::setBusinessGroup(group);
}

QByteArray bytes(const Json& json) {
    return JsonIo::dump(json).toUtf8();
}

// A successful tag login as the server sends it.
Json tagSuccess(const QString& feed = kNewFeed) {
    // Contains what the bloc requires before it stores a login: a token, a company and the
    // company's pump-feed address. The failing rows below start from this object and spoil one
    // part of it.
    Json json = Json::object();
    json["status"] = "SUCCESS";
    json["msg"] = "Bienvenido";
    json["APP-token"] = kNewToken.toStdString();
    json["user"] = Json{{"id_user", "15"}, {"name", "Marta"}};
    json["company"] = Json{{"id_company", "7"}, {"url_socket_pumps_listener", feed.toStdString()}};
    json["working"] = Json{
        {"id_working_day", "301"}, {"id_schedule_enc", "a1"}, {"id_schedule_current_enc", "a1"}};
    return json;
}

// Works on its own copy, so the caller's object is unchanged. With nestedIn the key is removed
// inside that object: taking url_socket_pumps_listener out of company leaves the company with its
// id, while taking out "company" removes it whole.
Json without(Json json, const char* key, const char* nestedIn = nullptr) {
    if (nestedIn)
        json[nestedIn].erase(key);
    else
        json.erase(key);
    return json;
}

} // namespace

// Each test scripts the simulator's next reply, makes the call through a Repository or a
// LoginTagBloc, and then reads back the request received or the values stored. Stored values live
// in three places: the LocalManager singleton, the app token and the settings file.
class LoginTagTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Declared after env_, so it is also destroyed first if cleanup() has not run.
    std::unique_ptr<SimFixture> fixture_;

    // Returns a new Repository on each call. A token seen on a later request was therefore not
    // carried over inside the Repository that made the login.
    Repository repository() { return Repository(ApiProvider(fixture_->client())); }
    StationSimulator& sim() { return fixture_->sim(); }
    // Null when the simulator received nothing on that path. Tests that expect a request check the
    // pointer before using it.
    const ReceivedRequest* last(const QString& path) { return fixture_->lastRequest(path); }

    // A previous attendant's login, token and feed address, which a failed login must keep.
    void storePreviousLogin() {
        // Fills the three places a login is kept in, so a test can show that a failure leaves them
        // all as they were and not just the first.
        LoginTagResponse previous;
        previous.appToken = kOldToken;
        previous.user = User();
        previous.user->name = QStringLiteral("Anterior");
        LocalManager::instance().loginTagResponse = previous;
        // Saving the token is asynchronous and has to be awaited; otherwise the login under test
        // could start before the old token is in place.
        awaitTask(PreferencesManager::setAppToken(kOldToken));
        PreferencesManager::setSocketUrl(kOldFeed);
    }

private slots:
    // Runs before every data row as well as every test. The environment comes first and the
    // fixture second, and cleanup() takes them down in reverse.
    void init() {
        env_ = std::make_unique<TestEnv>();
        fixture_ = std::make_unique<SimFixture>();
        // LocalManager is a singleton that outlives the test object's members, so a login left by
        // one row would otherwise be visible in the next.
        LocalManager::instance().resetData();
    }
    void cleanup() {
        fixture_.reset();
        env_.reset();
        LocalManager::instance().resetData();
    }

    // ---- calls ----

    void tagLoginSendsTagCompanyAndGroupAsTexts_data() {
        // The body is compared byte for byte, including key order and the spelling
        // "bussinnesGroup". Ids are sent as texts here, unlike in the customer search below, which
        // sends integers.
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("nothing stored")
            << kNotStored << kNotStored << QString()
            << QByteArray(R"({"tag":"04A1B2C3","company":"","bussinnesGroup":""})");
        QTest::newRow("company, group and token stored")
            << "7"
            << "3" << kOldToken
            << QByteArray(R"({"tag":"04A1B2C3","company":"7","bussinnesGroup":"3"})");
        // A stored record without an id gives the same body as no record at all, so neither case
        // may send null or drop the key.
        QTest::newRow("records stored without ids")
            << kAbsentId << kAbsentId << QString()
            << QByteArray(R"({"tag":"04A1B2C3","company":"","bussinnesGroup":""})");
    }
    void tagLoginSendsTagCompanyAndGroupAsTexts() {
        QFETCH(QString, company);
        QFETCH(QString, group);
        QFETCH(QString, token);
        QFETCH(QByteArray, body);
        storeCompany(company);
        storeBusinessGroup(group);
        awaitTask(PreferencesManager::setAppToken(token));
        // The reply must be scripted before the call is made. It is a full success, so the reading
        // of the token and the nested feed address can be checked too.
        sim().scriptNextReply("POST", kTagPath, ScriptedReply::json(bytes(tagSuccess())));

        // The Repository call is used directly, without the bloc, so this covers what is sent and
        // how the reply is read, not what is stored.
        const auto reply = awaitTask(repository().doLoginTagApiCall(QStringLiteral("04A1B2C3")));
        QVERIFY2(!reply.failed(), qPrintable(reply.error));
        QCOMPARE(reply.value->appToken, std::optional<QString>(kNewToken));
        QCOMPARE(reply.value->company->urlSocketPumpsListener, std::optional<QString>(kNewFeed));

        const ReceivedRequest* request = last(kTagPath);
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->body, body);
        // The common headers and nothing else: no company or station headers.
        QCOMPARE(appHeaders(*request), commonHeaders(sim().apiKey(), true, token));
    }

    // The extra column lists the headers expected after the common ones, in the order they are
    // sent.
    void cataloguesSendTheirHeaders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("document types, company stored")
            << kDocumentsPath << "7" << QStringList{"idCountry: 188"};
        // The caller still passes country 188 in this row, but with no company stored the
        // idCountry header is left out altogether.
        QTest::newRow("document types, no company")
            << kDocumentsPath << kNotStored << QStringList{};
        QTest::newRow("payment methods, company stored")
            << kPaymentsPath << "7" << QStringList{"idCompany: 7", "type: CC"};
        // The payment type does not depend on the company: it is still sent, and only idCompany is
        // missing.
        QTest::newRow("payment methods, no company")
            << kPaymentsPath << kNotStored << QStringList{"type: CC"};
    }
    void cataloguesSendTheirHeaders() {
        QFETCH(QString, path);
        QFETCH(QString, company);
        QFETCH(QStringList, extra);
        // The stored country is 506 and the one passed to the call is 188. The expected
        // "idCountry: 188" thus shows which of the two is used.
        storeCompany(company, QStringLiteral("506"));
        // One reply carries both lists, and each call reads the one it needs, so both paths can
        // share it.
        sim().scriptNextReply(
            "GET", path,
            ScriptedReply::json(
                R"({"status":"SUCCESS","idenDocuments":[{"id_type_identification":"1","nm_identification":"Cédula Física"}],)"
                R"("paymentMethods":[{"id_payment_method":"1","name":"Efectivo"}]})"));

        if (path == kDocumentsPath) {
            // The given country is sent, not the stored company's.
            const auto reply =
                awaitTask(repository().doDocumentTypesApiCall(QStringLiteral("188")));
            QVERIFY2(!reply.failed(), qPrintable(reply.error));
            QCOMPARE(reply.value->idenDocuments->size(), 1);
            QCOMPARE(reply.value->idenDocuments->first().nmIdentification,
                     std::optional<QString>(QStringLiteral("Cédula Física")));
        } else {
            const auto reply =
                awaitTask(repository().doPaymentMethodsApiCall(QStringLiteral("CC")));
            QVERIFY2(!reply.failed(), qPrintable(reply.error));
            QCOMPARE(reply.value->paymentMethods->first().name,
                     std::optional<QString>(QStringLiteral("Efectivo")));
        }
        const ReceivedRequest* request = last(path);
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("GET"));
        // The filters travel as headers, so both the query string and the body must be empty.
        QCOMPARE(request->query, QString());
        QVERIFY(request->body.isEmpty());
        QCOMPARE(appHeaders(*request), commonHeaders(sim().apiKey(), false) + extra);
    }

    // The caller fills both ids with 999, and none of the expected bodies contains it: the stored
    // values replace them, even when that means null.
    void findCustomerFillsTheStoredIdsAsIntegers_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QByteArray>("body"); // empty: the call fails and sends nothing
        // The ids are stored as the texts "12" and "4" and must be sent as the numbers 12 and 4,
        // without quotes.
        QTest::newRow("both stored")
            << "12"
            << "4"
            << QByteArray(R"({"idCompany":12,"idBussinesGroup":4,"idCountry":188,)"
                          R"("idTypeDocument":1,"numDocument":"112340567"})");
        QTest::newRow("nothing stored replaces the caller's values with null")
            << kNotStored << kNotStored
            << QByteArray(R"({"idCompany":null,"idBussinesGroup":null,"idCountry":188,)"
                          R"("idTypeDocument":1,"numDocument":"112340567"})");
        QTest::newRow("stored records without ids")
            << kAbsentId << kAbsentId
            << QByteArray(R"({"idCompany":null,"idBussinesGroup":null,"idCountry":188,)"
                          R"("idTypeDocument":1,"numDocument":"112340567"})");
        // A company id that is present but not numeric makes the call fail. It is not sent as
        // null, which is what a missing id gives.
        QTest::newRow("company id not a number") << "A7"
                                                 << "4" << QByteArray();
        // Here the company id is valid, so the failure comes from the group. "4.5" is a number but
        // not an integer and must not be cut down to 4.
        QTest::newRow("group id not a number") << "12"
                                               << "4.5" << QByteArray();
    }
    void findCustomerFillsTheStoredIdsAsIntegers() {
        QFETCH(QString, company);
        QFETCH(QString, group);
        QFETCH(QByteArray, body);
        storeCompany(company);
        storeBusinessGroup(group);
        // The reply is scripted for the failing rows too. If the call did go out it would succeed,
        // and the checks below would notice.
        sim().scriptNextReply(
            "POST", kFindPath,
            ScriptedReply::json(R"({"status":"SUCCESS","customer":)"
                                R"({"cdIdentification":"112340567","name":"Ana"}})"));

        FindCustomerRequest find;
        find.idCompany = 999; // the client's own values always win
        find.idBussinesGroup = 999;
        find.idCountry = 188;
        find.idTypeDocument = 1;
        find.numDocument = QStringLiteral("112340567");
        const auto reply = awaitTask(repository().doFindCustomerApiCall(find));

        const ReceivedRequest* request = last(kFindPath);
        // An empty expected body marks the rows where conversion fails. The error must name the
        // cause, and no request may have reached the simulator, so the ids are converted before
        // anything is sent.
        if (body.isEmpty()) {
            QVERIFY(reply.failed());
            QVERIFY2(reply.error.contains(QStringLiteral("not an integer")),
                     qPrintable(reply.error));
            QVERIFY(!request);
            return;
        }
        QVERIFY2(!reply.failed(), qPrintable(reply.error));
        QCOMPARE(reply.value->customer->name, std::optional<QString>(QStringLiteral("Ana")));
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->body, body);
        QCOMPARE(appHeaders(*request), commonHeaders(sim().apiKey(), true));
    }

    // ---- what a tag login keeps ----

    void validateUserStoresOnlyACompleteSuccess_data() {
        // The last two columns are separate because a refusal is returned to the caller but not
        // stored, while an unusable reply is neither returned nor stored.
        QTest::addColumn<QList<ScriptedReply>>("replies");
        QTest::addColumn<QString>("returned"); // the returned status; empty: nothing returned
        QTest::addColumn<bool>("stored");

        const auto one = [](const Json& json) {
            return QList<ScriptedReply>{ScriptedReply::json(bytes(json))};
        };
        QTest::newRow("success") << one(tagSuccess()) << "SUCCESS" << true;
        QTest::newRow("refusal") << one(Json{{"status", "ERROR"}, {"msg", "TAG no registrado"}})
                                 << "ERROR" << false;
        QTest::newRow("dropped connection")
            << QList<ScriptedReply>{ScriptedReply::dropped()} << "" << false;
        QTest::newRow("malformed body")
            << QList<ScriptedReply>{ScriptedReply::malformedBody()} << "" << false;
        // One field of the wrong type discards the whole response, although its status, token and
        // company are in order.
        QTest::newRow("user of the wrong type") << one([] {
            Json json = tagSuccess();
            json["user"] = 15;
            return json;
        }()) << "" << false;
        // An incomplete success is reported as nothing returned, so the caller cannot mistake it
        // for a login that was kept.
        QTest::newRow("success without token")
            << one(without(tagSuccess(), "APP-token")) << "" << false;
        QTest::newRow("success with an empty token") << one([] {
            Json json = tagSuccess();
            json["APP-token"] = "";
            return json;
        }()) << "" << false;
        QTest::newRow("success without company")
            << one(without(tagSuccess(), "company")) << "" << false;
        // The company itself is still there in this row; the missing address inside it is enough
        // to reject the login.
        QTest::newRow("success without pump-feed address")
            << one(without(tagSuccess(), "url_socket_pumps_listener", "company")) << "" << false;
    }
    void validateUserStoresOnlyACompleteSuccess() {
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(QString, returned);
        QFETCH(bool, stored);
        // Must come before the call, because the rows with stored false check that these old
        // values are still there.
        storePreviousLogin();
        for (const ScriptedReply& reply : replies)
            sim().scriptNextReply("POST", kTagPath, reply);

        LoginTagBloc bloc(repository());
        const auto outcome = awaitTask(bloc.validateUser(QStringLiteral("04A1B2C3")));
        QVERIFY(!outcome.failed()); // nothing ever leaves the bloc as an exception
        // The outer optional says whether the task gave a value, the inner one whether there is a
        // login. A dropped connection still gives the outer value, with the inner one empty.
        const std::optional<LoginTagResponse>& response = *outcome.value;
        QCOMPARE(response.has_value(), !returned.isEmpty());
        if (response)
            QCOMPARE(response->base.status, std::optional<QString>(returned));

        const LoginTagResponse& kept = LocalManager::instance().loginTagResponse;
        // The "?" matches neither token, so a token that has disappeared fails in both branches
        // instead of passing as the old one.
        const QString token = awaitTask(PreferencesManager::getAppToken()).value.value_or("?");
        if (stored) {
            // Both sides are turned into JSON text, which compares the whole response in one step
            // and not just a few fields.
            QCOMPARE(JsonIo::dump(kept.toJson()), JsonIo::dump(response->toJson()));
            QCOMPARE(token, kNewToken);
            QCOMPARE(PreferencesManager::getSocketUrl(), kNewFeed);
            // Every following call carries the attendant's token.
            QVERIFY(!awaitTask(repository().doServerLiveApiCall()).failed());
            QCOMPARE(last("/public/auth/server")->headerValue("APP-token"), kNewToken.toUtf8());
        } else {
            // Name, token and address must all still be the old ones. A bloc that stored the token
            // before checking the address would fail here in the row without one.
            QCOMPARE(kept.user->name, std::optional<QString>(QStringLiteral("Anterior")));
            QCOMPARE(token, kOldToken);
            QCOMPARE(PreferencesManager::getSocketUrl(), kOldFeed);
        }
    }

    // A platform secret store that never answers (a locked keyring asking for a password nobody
    // types) does not hold up the tag login: past the deadline the token lives in memory for the
    // run and the following calls carry it; it is never written to the settings file.
    void aSecretStoreThatNeverAnswersDoesNotStallTheLogin() {
        // The test shares ownership of the store so that it can still release it at the end, after
        // handing it to PreferencesManager.
        auto platform = std::make_shared<StalledSecretStore>();
        // The deadline is cut to 100 ms, far below the 10 seconds allowed for the answer further
        // down.
        PreferencesManager::configure(platform, env_->settingsFilePath(),
                                      std::chrono::milliseconds(100));
        PreferencesManager::setBaseUrl(sim().address());
        sim().scriptNextReply("POST", kTagPath, ScriptedReply::json(bytes(tagSuccess())));

        LoginTagBloc bloc(repository());
        QObject context;
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a login. Waiting on the outer one lets a failed login end the wait at once.
        std::optional<std::optional<LoginTagResponse>> answer;
        // The task is connected to a callback so that the wait below can have its own time limit.
        // A stalled login then fails the test instead of hanging it.
        QCoro::connect(
            bloc.validateUser(QStringLiteral("04A1B2C3")), &context,
            [&answer](const std::optional<LoginTagResponse>& response) { answer = response; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QVERIFY(*answer);
        QCOMPARE((*answer)->base.status, std::optional<QString>(QStringLiteral("SUCCESS")));
        QCOMPARE(platform->ended, 0);

        // The token has to be usable although the store never took it: this second request must
        // carry it.
        QVERIFY(!awaitTask(repository().doServerLiveApiCall()).failed());
        QCOMPARE(last("/public/auth/server")->headerValue("APP-token"), kNewToken.toUtf8());
        // Looks for the token in the raw bytes of the settings file, so it would be found under
        // any key.
        QVERIFY(!env_->settingsFileBytes().contains(kNewToken.toUtf8()));
        // Comes last so that the store is still stalled during the login, the following call and
        // the check of the file.
        platform->release();
    }

    // Both rows start from the old feed address and make a successful login; they differ only in
    // the address the server sends.
    void pumpFeedAddressIsWrittenOnlyWhenItChanged_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("same address") << kOldFeed << false;
        QTest::newRow("new address") << kNewFeed << true;
    }
    void pumpFeedAddressIsWrittenOnlyWhenItChanged() {
        QFETCH(QString, feed);
        QFETCH(bool, rewritten);
        PreferencesManager::setSocketUrl(kOldFeed);
        // Any write rewrites the whole file and drops this hand-written comment.
        {
            // The inner block closes the file at its end, which flushes the comment to disk before
            // the bytes are read back.
            QFile file(env_->settingsFilePath());
            QVERIFY(file.open(QIODevice::Append));
            file.write("; escrito a mano\n");
        }
        // Taken with the comment already in the file. The check that follows makes sure it is
        // there, since without it a rewrite could give identical bytes and go unnoticed.
        const QByteArray before = env_->settingsFileBytes();
        QVERIFY(before.contains("; escrito a mano"));
        sim().scriptNextReply("POST", kTagPath, ScriptedReply::json(bytes(tagSuccess(feed))));

        LoginTagBloc bloc(repository());
        const auto outcome = awaitTask(bloc.validateUser(QStringLiteral("04A1B2C3")));
        QVERIFY(outcome.value && outcome.value->has_value());
        QCOMPARE(PreferencesManager::getSocketUrl(), feed);
        // Compares the file across the whole login. In the row with the same address, nothing else
        // the login stores may touch the file either.
        QCOMPARE(env_->settingsFileBytes() != before, rewritten);
    }

    void loginAnsweredAfterTheBlocIsGoneIsStoredWhole() {
        storePreviousLogin();
        ScriptedReply slow = ScriptedReply::json(bytes(tagSuccess()));
        // The delay keeps the reply outstanding while the bloc is destroyed, so the storing
        // happens after it has gone.
        slow.delayMs = 200;
        sim().scriptNextReply("POST", kTagPath, slow);

        auto bloc = std::make_unique<LoginTagBloc>(repository());
        // A QCoro task starts running as soon as it is called, so the login is already under way
        // when the bloc is reset.
        QCoro::Task<std::optional<LoginTagResponse>> task =
            bloc->validateUser(QStringLiteral("04A1B2C3"));
        // From here on the coroutine may not use the bloc's members. What it needs for storing the
        // login has to be held by the coroutine itself.
        bloc.reset();
        // The task can only be moved, and awaiting it here runs the login to its end.
        const auto outcome = awaitTask(std::move(task));
        QVERIFY(outcome.value && outcome.value->has_value());
        // The new user, token and feed address are checked together: a login stored in part would
        // mix two attendants.
        QCOMPARE(LocalManager::instance().loginTagResponse.user->name,
                 std::optional<QString>(QStringLiteral("Marta")));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, std::optional(kNewToken));
        QCOMPARE(PreferencesManager::getSocketUrl(), kNewFeed);
    }
};

// Runs without a GUI application. The .moc include that follows supplies the meta-object code for
// the class defined in this source file.
QTEST_GUILESS_MAIN(LoginTagTest)
#include "login_tag_test.moc"
