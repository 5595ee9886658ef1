/*
 * Drives the repository and bloc calls against a simulated station and compares both ends: the
 * bytes and headers the station recorded, and the value, error or stream event the caller got. A
 * test scripts its replies by method and path, awaits the call through `awaitTask`, then reads
 * `sim().requests()`, so the scripting has to come before the call. The station, company and
 * printer that calls read come from `PreferencesManager`, which a test fills first when its row
 * wants them stored. The environment and the simulator are rebuilt around every test row, and the
 * exact request counts depend on that.
 */
#include "await_task.h"
#include "bloc/deposit_bloc.h"
#include "bloc/desposits_bloc.h"
#include "bloc/working_day_bloc.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "model/printer.h"
#include "resources/api_provider.h"
#include "resources/json_io.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "sim_fixture.h"
#include "test_env.h"

#include <QtTest>
#include <cmath>

// `addColumn<ScriptedReply>` and `QFETCH` carry replies through Qt's meta-type system, which needs
// this declaration. It has to stand at global scope, ahead of the first use of the type as a table
// column.
Q_DECLARE_METATYPE(ScriptedReply)

// The shift-and-cash calls as the station receives them, their replies read strictly, and the
// network layer's promise that a request reaches the station at most once.
namespace {

// Header names compare without regard to case, as HTTP defines them, and the first match wins. An
// empty result means either no such header or one sent with an empty value; where that difference
// matters, use `hasHeader`.
QByteArray headerValue(const ReceivedRequest& request, const QByteArray& name) {
    for (const auto& header : request.headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

// Tells a header that was not sent from one sent empty, which `headerValue` cannot do.
bool hasHeader(const ReceivedRequest& request, const QByteArray& name) {
    for (const auto& header : request.headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The symbol is fixed to a non-ASCII character, so bodies built from this also show that text goes
// out as UTF-8. The amount stays text, while the quantity is a number.
Denomination denomination(const char* id, const char* amount, qint64 quantity) {
    Denomination d;
    d.idDenomination = QString::fromLatin1(id);
    d.codeSymbol = QStringLiteral("₡");
    d.amountDenominations = QString::fromLatin1(amount);
    d.quantity = quantity;
    return d;
}

// Note, symbol and method are decoded as UTF-8 because the tests pass accents and currency signs
// in them; amount and date are plain ASCII.
Deposit deposit(const char* amount, const char* note, const char* date, const char* symbol,
                const char* method) {
    Deposit d;
    // The id is derived from amount and note, so `deposit("2", "b", ...)` gets "2-b". Deposits in
    // one list need a different amount or note to have different ids.
    d.idMovementCash = QString::fromLatin1(amount) + QLatin1Char('-') + QString::fromUtf8(note);
    d.nmMovementCash = QString::fromLatin1(amount);
    d.obMovementCash = QString::fromUtf8(note);
    d.movementDate = QString::fromLatin1(date);
    d.codeSymbol = QString::fromUtf8(symbol);
    d.dsPaymentMethod = QString::fromUtf8(method);
    return d;
}

// Serves the tests that care about the request alone. No list is handed to the envelope, yet the
// list calls must accept it too: `headersOfTheGetCalls` expects them not to fail on it.
const ScriptedReply kSuccess =
    ScriptedReply::envelope(QStringLiteral("SUCCESS"), QStringLiteral("Listo"));

} // namespace

// Qt Test runs each private slot as a test; a slot named like another plus `_data` supplies that
// test's rows instead of running as one. Helpers therefore stay outside the `private slots`
// section.
class ShiftCallsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Declared after `env_`, so that default destruction also takes the simulator down before the
    // environment, the order `cleanup` uses.
    std::unique_ptr<SimFixture> fixture_;

    // Builds a new repository on each call, but all of them share the fixture's client and so
    // reach the same simulator. Usable only between `init` and `cleanup`, while `fixture_` is set.
    Repository repository() { return Repository(ApiProvider(fixture_->client())); }
    StationSimulator& sim() { return fixture_->sim(); }
    // Stores company "3" and operation center "11" as text. The calls read them when they build a
    // request, so this has to run before the call under test; the expected bodies and headers
    // repeat these two numbers.
    static void storeStation() {
        Company company;
        company.idCompany = QStringLiteral("3");
        PreferencesManager::setCompany(company);
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("11");
        PreferencesManager::setOperationCenter(station);
    }

private slots:
    // Qt Test calls this before every data row, not just once per test. The rows with nothing
    // stored rely on the new environment, and the request counts rely on the new simulator.
    void init() {
        env_ = std::make_unique<TestEnv>();
        fixture_ = std::make_unique<SimFixture>();
    }
    // Runs after each row, also when a failed check has returned early from the test, and tears
    // down in the reverse order of `init`.
    void cleanup() {
        fixture_.reset();
        env_.reset();
    }

    // ---- at most once ----

    void aDroppedConnectionIsOneRequestAndAFailure_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<int>("delayMs");
        for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
            // With 0 ms the connection drops at once; with 150 ms the request has been pending for
            // a while. Four methods times two delays give eight rows.
            for (const int delay : {0, 150}) {
                // Only POST and PUT send a body here; for GET and DELETE the optional body stays
                // `nullopt`, which is not the same as an empty one.
                const bool body = QByteArray(method) == "POST" || QByteArray(method) == "PUT";
                QTest::addRow("%s, dropped after %d ms", method, delay)
                    << QByteArray(method) << body << delay;
            }
        }
    }
    void aDroppedConnectionIsOneRequestAndAFailure() {
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        QFETCH(int, delayMs);
        const QString path = QStringLiteral("/public/attendant/deposit");
        ScriptedReply drop = ScriptedReply::dropped();
        drop.delayMs = delayMs;
        // Replies for the same method and path are used up in the order they were scripted, so the
        // drop must be queued before the success.
        sim().scriptNextReply(method, path, drop);
        // Were the layer to resend, this would answer the second copy as a success.
        sim().scriptNextReply(method, path, kSuccess);

        // `send` is called directly, below the repository, so that all four methods can be tried
        // on one path. The key header therefore has to be supplied by hand.
        const ApiProvider::Headers headers{{"API-key", sim().apiKey().toUtf8()}};
        const std::optional<QByteArray> body =
            withBody ? std::optional<QByteArray>(R"({"amount":"150.5"})") : std::nullopt;
        const auto outcome = awaitTask(ApiProvider::send(
            fixture_->client(), method, ApiProvider::endpointUrl(path), headers, body));
        QVERIFY(outcome.failed());
        QTest::qWait(200); // a late second copy would show here
        // The dropped request counts as received: the station saw it and only the answer was lost.
        // One entry thus means one sending, not zero.
        QCOMPARE(sim().requests().size(), 1);
        QCOMPARE(sim().requests().first().method, method);

        // The next call is not affected.
        const auto next = awaitTask(ApiProvider::send(
            fixture_->client(), method, ApiProvider::endpointUrl(path), headers, body));
        QVERIFY2(!next.failed(), qPrintable(next.error));
        // This call takes the success still waiting in the queue. Had the first call been sent
        // twice, that reply would be gone and the count would be 3.
        QCOMPARE(sim().requests().size(), 2);
    }

    // The bloc absorbs the network failure. Its task completes normally, and the failure shows as
    // an empty optional inside the result.
    void aDroppedCloseEndsInTheBlocsFailurePath() {
        sim().scriptNextReply("POST", "/public/attendant/closeWorkingDay",
                              ScriptedReply::dropped());
        sim().scriptNextReply("POST", "/public/attendant/closeWorkingDay", kSuccess);
        WorkingDayBloc bloc{repository()};
        WorkingDayRequest request;
        request.preview = 0;
        const auto reply = awaitTask(bloc.closeWorkingDay(request));
        // Two layers are checked: the outer one says the coroutine ended without an error, the
        // inner one that the bloc has no reply to hand on. Testing only the outer one would take a
        // lost close for a finished one.
        QVERIFY(!reply.failed());
        QVERIFY(!reply.value->has_value());
        // Keeps the event loop running, so that a second sending, which the queued success would
        // answer, gets into the count.
        QTest::qWait(200);
        QCOMPARE(sim().requests().size(), 1);
    }

    // ---- what the station receives ----

    void workingDayBodies_data() {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<bool>("stored");
        // Compared byte for byte, so key order, the spelling of numbers and the unescaped currency
        // sign are all part of the expectation. Adding or moving a field in the request changes
        // these rows.
        QTest::addColumn<QByteArray>("expected");
        const QByteArray counted =
            R"([{"id_denomination":"2","code_symbol":"₡","amount_denominations":"1000.00","quantity":3}])";
        // The stored texts "11" and "3" arrive as JSON numbers. The zero coordinates and
        // `id_currency` 1 are not set by the test; they come with a default request.
        QTest::newRow("open, station stored")
            << false << true
            << R"({"longitude":0.0,"latitude":0.0,"accuracy":0.0,"id_sale_point":7,)"
               R"("id_operation_center":11,"id_company":3,"id_currency":1,"denominations":)" +
                   counted + "}";
        // With nothing stored, the center and company keys are left out altogether, not sent as
        // null. The deposit body does the opposite, see `addDepositTakesTheStoredStation_data`.
        QTest::newRow("open, nothing stored")
            << false << false
            << R"({"longitude":0.0,"latitude":0.0,"accuracy":0.0,"id_sale_point":7,)"
               R"("id_currency":1,"denominations":)" +
                   counted + "}";
        // Closing adds the sales agent, `preview` and the card amount. The card amount stays text,
        // "12.5" in quotes, unlike the numeric ids around it.
        QTest::newRow("preview close")
            << true << true
            << R"({"longitude":0.0,"latitude":0.0,"accuracy":0.0,"id_sale_point":7,)"
               R"("id_sales_agent":21,"id_operation_center":11,"id_company":3,"id_currency":1,)"
               R"("preview":1,"card_amount":"12.5","denominations":)" +
                   counted + "}";
    }
    void workingDayBodies() {
        QFETCH(bool, closing);
        QFETCH(bool, stored);
        QFETCH(QByteArray, expected);
        if (stored)
            storeStation();
        WorkingDayBloc bloc{repository()};
        // The bloc has fetched no list, so the denominations found in the body can only come from
        // the request passed in.
        QCOMPARE(bloc.currentDenominations().size(), 0);
        WorkingDayRequest request;
        request.idSalePoint = 7;
        request.denominations = {denomination("2", "1000.00", 3)};
        const char* path =
            closing ? "/public/attendant/closeWorkingDay" : "/public/attendant/openWorkingDay";
        // An opening leaves these three fields at their defaults, and the expected opening bodies
        // show that none of them is then sent.
        if (closing) {
            request.idSalesAgent = 21;
            request.preview = 1;
            request.cardAmount = QStringLiteral("12.5");
        }
        sim().scriptNextReply("POST", QString::fromLatin1(path), kSuccess);
        const auto reply = closing ? awaitTask(bloc.closeWorkingDay(request))
                                   : awaitTask(bloc.openWorkingDay(request));
        // Three conditions in order: the task returned a value, the bloc holds a reply, and that
        // reply reports success. Each one guards the dereference after it.
        QVERIFY(reply.value && *reply.value && (*reply.value)->isSuccess());
        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& received = sim().requests().first();
        // Replies are scripted without the `/api-gas` prefix, but the recorded path includes it.
        QCOMPARE(received.path, QStringLiteral("/api-gas") + QString::fromLatin1(path));
        QCOMPARE(received.body, expected);
        QCOMPARE(headerValue(received, "Content-Type"),
                 QByteArray("application/json; charset=utf-8"));
    }

    // The working-day body carries the ids as integers, and "C-3" cannot be read as one. The call
    // has to fail while the request is being built, before anything reaches the network, which is
    // why no reply is scripted.
    void aStoredIdThatIsNoIntegerSendsNothing() {
        Company company;
        company.idCompany = QStringLiteral("C-3");
        PreferencesManager::setCompany(company);
        const auto reply = awaitTask(repository().doOpenWorkingDayApiCall(WorkingDayRequest{}));
        QVERIFY(reply.failed());
        QVERIFY(sim().requests().isEmpty());
    }

    void headersOfTheGetCalls_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("path");
        // A flat list of alternating names and values: {"idCurrency", "1"} is one header, not two.
        // `absent` holds names only.
        QTest::addColumn<QList<QByteArray>>("present");
        QTest::addColumn<QList<QByteArray>>("absent");
        using L = QList<QByteArray>;
        // The station is stored here on purpose: company and center must stay out of this call
        // even when they are available.
        QTest::newRow("denominations")
            << "denominations" << true << "/public/attendant/currencyDenomination"
            << L{"idCurrency", "1"} << L{"idCompany", "idOperationCenter"};
        QTest::newRow("deposits, station stored")
            << "deposits" << true << "/public/attendant/deposits" << L{"idOperationCenter", "11"}
            << L{"idCompany"};
        QTest::newRow("deposits, none stored")
            << "deposits" << false << "/public/attendant/deposits" << L{}
            << L{"idOperationCenter", "idCompany"};
        QTest::newRow("currencies") << "currencies" << true << "/public/pos/currencies" << L{}
                                    << L{"idOperationCenter", "idCompany", "idCurrency"};
        // The printer name comes from the stored document printer. Its "ñ" shows that header
        // values travel as UTF-8.
        QTest::newRow("print close, stored printer")
            << "print" << true << "/public/print/salePoint/close/red"
            << L{"idCompany",    "3",  "idOperationCenter", "11",
                 "idWorkingDay", "88", "printer",           "Caja ñ 2"}
            << L{};
        // Without a stored printer the call falls back to a default name, which this row pins
        // down. The working day "88" is the call's argument, so it is sent either way.
        QTest::newRow("print close, nothing stored")
            << "print" << false << "/public/print/salePoint/close/red"
            << L{"idWorkingDay", "88", "printer", "EPSON TM-T88V Receipt"}
            << L{"idCompany", "idOperationCenter"};
    }
    void headersOfTheGetCalls() {
        QFETCH(QString, call);
        QFETCH(bool, stored);
        QFETCH(QString, path);
        QFETCH(QList<QByteArray>, present);
        QFETCH(QList<QByteArray>, absent);
        if (stored) {
            storeStation();
            Printer printer;
            printer.printerName = QStringLiteral("Caja ñ 2");
            PreferencesManager::setDocumentPrinter(printer);
        }
        sim().scriptNextReply("GET", path, kSuccess);
        // Starts as failed, so the test passes only if the chosen call really reports success.
        bool failed = true;
        if (call == "denominations")
            failed = awaitTask(repository().doDenominationsApiCall()).failed();
        else if (call == "deposits")
            failed = awaitTask(repository().doGetDepositsApiCall()).failed();
        else if (call == "currencies")
            failed = awaitTask(repository().doCurrenciesApiCall()).failed();
        else
            failed = awaitTask(repository().doPrintCloseApiCall(QStringLiteral("88"))).failed();
        QVERIFY(!failed);
        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& received = sim().requests().first();
        QCOMPARE(received.method, QByteArray("GET"));
        QCOMPARE(received.path, QStringLiteral("/api-gas") + path);
        QVERIFY(received.query.isEmpty());
        QVERIFY(received.body.isEmpty());
        // Steps through the pairs. The `i + 1` bound keeps the value index inside the list, and an
        // empty list makes no pass at all.
        for (qsizetype i = 0; i + 1 < present.size(); i += 2)
            QCOMPARE(QString::fromUtf8(headerValue(received, present[i])),
                     QString::fromUtf8(present[i + 1]));
        // Needs `hasHeader`: with `headerValue`, a header sent with an empty value would count as
        // absent.
        for (const QByteArray& name : absent)
            QVERIFY2(!hasHeader(received, name), name.constData());
    }

    // In this body the center id is text, "11", and becomes an explicit null when none is stored;
    // the key itself is always there. `reference` is not set by the test and goes out as an empty
    // string.
    void addDepositTakesTheStoredStation_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("station stored")
            << true
            << QByteArray(R"({"id_operation_center":"11","id_payment_method":"1",)"
                          R"("id_payment_method_company":"5","ob_movement_cash":"Entrega de la )"
                          R"(mañana","amount":"150.5","reference":"","id_currency":"2"})");
        QTest::newRow("none stored")
            << false
            << QByteArray(R"({"id_operation_center":null,"id_payment_method":"1",)"
                          R"("id_payment_method_company":"5","ob_movement_cash":"Entrega de la )"
                          R"(mañana","amount":"150.5","reference":"","id_currency":"2"})");
    }
    void addDepositTakesTheStoredStation() {
        QFETCH(bool, stored);
        QFETCH(QByteArray, expected);
        if (stored)
            storeStation();
        DepositRequest request;
        request.idPaymentMethod = QStringLiteral("1");
        request.idPaymentMethodCompany = QStringLiteral("5");
        request.obMovementCash = QStringLiteral("Entrega de la mañana");
        request.amount = QStringLiteral("150.5");
        request.idCurrency = QStringLiteral("2");
        sim().scriptNextReply("POST", "/public/attendant/deposit", kSuccess);
        DepositBloc bloc{repository()};
        const auto reply = awaitTask(bloc.addDeposit(request));
        QVERIFY(reply.value && *reply.value);
        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& received = sim().requests().first();
        QCOMPARE(received.body, expected);
        // With no station stored this expects an empty value, which holds both for a header left
        // out and for one sent empty.
        QCOMPARE(headerValue(received, "idOperationCenter"),
                 stored ? QByteArray("11") : QByteArray());
    }

    // The id "7/8 x" has to become "7%2F8%20x". A bare slash would split it into two path
    // segments, and the DELETE would name a different resource.
    void deleteEncodesTheIdAsOneSegment() {
        storeStation();
        // Scripted in encoded form, because the simulator matches and records the path without
        // decoding it.
        sim().scriptNextReply("DELETE", "/public/attendant/deposit/7%2F8%20x", kSuccess);
        const auto reply = awaitTask(repository().doDeleteDepositApiCall(QStringLiteral("7/8 x")));
        QVERIFY2(!reply.failed(), qPrintable(reply.error));
        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& received = sim().requests().first();
        QCOMPARE(received.method, QByteArray("DELETE"));
        QCOMPARE(received.path, QStringLiteral("/api-gas/public/attendant/deposit/7%2F8%20x"));
        QCOMPARE(headerValue(received, "idOperationCenter"), QByteArray("11"));
    }

    // An id that cannot name one path segment sends nothing: the DELETE would address another
    // resource (URLs read "%2E" back as a dot).
    void deleteRefusesAnIdThatIsNoSegment_data() {
        QTest::addColumn<QString>("id");
        for (const char* id : {"", ".", ".."})
            QTest::addRow("\"%s\"", id) << QString::fromLatin1(id);
    }
    void deleteRefusesAnIdThatIsNoSegment() {
        QFETCH(QString, id);
        // With the station stored, the missing operation center is ruled out as a reason for the
        // failure; only the id is left.
        storeStation();
        QVERIFY(awaitTask(repository().doDeleteDepositApiCall(id)).failed());
        // Gives a request that was sent in spite of the failure time to arrive before the count is
        // read.
        QTest::qWait(50);
        QCOMPARE(sim().requests().size(), 0);
    }

    // ---- replies ----

    void repliesAreReadStrictly_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        // The list key is "denominatios" in the station's own spelling and has to be matched as
        // such. A null quantity is accepted and read as 0.
        QTest::newRow("denominations under their spelling")
            << "denominations"
            << QByteArray(R"({"status":"SUCCESS","denominatios":[{"id_denomination":"1",)"
                          R"("amount_denominations":"5.00","quantity":null}]})")
            << false;
        // Numbers are not converted from text: "2" in quotes fails the whole reply rather than
        // giving 2 or a silent 0.
        QTest::newRow("quantity as text")
            << "denominations"
            << QByteArray(R"({"status":"SUCCESS","denominatios":[{"quantity":"2"}]})") << true;
        QTest::newRow("quantity as fraction")
            << "denominations"
            << QByteArray(R"({"status":"SUCCESS","denominatios":[{"quantity":2.5}]})") << true;
        // 18446744073709551615 is 2^64 - 1, above the `qint64` limit of 9223372036854775807. An
        // unchecked cast would wrap it to -1, so the reader has to refuse it.
        QTest::newRow("quantity beyond 64 bits")
            << "denominations"
            << QByteArray(
                   R"({"status":"SUCCESS","denominatios":[{"quantity":18446744073709551615}]})")
            << true;
        // The strictness works the other way too: amounts are text, and a bare 5 is refused
        // although its value would be clear.
        QTest::newRow("face value as number")
            << "denominations"
            << QByteArray(R"({"status":"SUCCESS","denominatios":[{"amount_denominations":5}]})")
            << true;
        QTest::newRow("deposit id as number")
            << "deposits"
            << QByteArray(R"({"status":"SUCCESS","deposits":[{"id_movement_cash":4}]})") << true;
        QTest::newRow("deposits not a list")
            << "deposits" << QByteArray(R"({"status":"SUCCESS","deposits":{}})") << true;
        QTest::newRow("currency symbol as list")
            << "currencies"
            << QByteArray(R"({"status":"SUCCESS","currencies":[{"code_symbol":["$"]}]})") << true;
        // A null list is accepted and leaves the optional unset, whereas a value of the wrong
        // type, such as the object in the row above, is an error.
        QTest::newRow("currencies null")
            << "currencies" << QByteArray(R"({"status":"SUCCESS","currencies":null})") << false;
    }
    void repliesAreReadStrictly() {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        // Any `call` other than the first two means currencies, here and in the branches below.
        const QString path = call == "denominations" ? "/public/attendant/currencyDenomination"
                             : call == "deposits"    ? "/public/attendant/deposits"
                                                     : "/public/pos/currencies";
        sim().scriptNextReply("GET", path, ScriptedReply::json(body));
        bool failed = true;
        if (call == "denominations") {
            const auto reply = awaitTask(repository().doDenominationsApiCall());
            failed = reply.failed();
            // Only one denominations row is meant to succeed, so its values are written out here:
            // one entry, null read as 0, "5.00" read as 5.0. A second passing row would need its
            // own expectations.
            if (!failed) {
                QCOMPARE(reply.value->denominations->size(), 1);
                QCOMPARE(reply.value->denominations->first().quantity, 0);
                QCOMPARE(reply.value->denominations->first().faceValue(), 5.0);
            }
        } else if (call == "deposits") {
            failed = awaitTask(repository().doGetDepositsApiCall()).failed();
        } else {
            const auto reply = awaitTask(repository().doCurrenciesApiCall());
            failed = reply.failed();
            if (!failed)
                QVERIFY(!reply.value->currencies.has_value());
        }
        QCOMPARE(failed, fails);
    }

    // ---- blocs ----

    void countsAndTotals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("quantity"); // -1: refused
        // An empty field is a count of zero, not a refusal.
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("digits") << "12" << qint64(12);
        QTest::newRow("leading zeros") << "007" << qint64(7);
        // Nine digits are the most that is accepted: 999999999 passes, and 1000000000 in the next
        // row is refused.
        QTest::newRow("nine digits") << "999999999" << qint64(999999999);
        QTest::newRow("ten digits") << "1000000000" << qint64(-1);
        // Far beyond 64 bits; the text has to be refused, not overflow into some other count.
        QTest::newRow("fifty digits") << QString(50, QLatin1Char('9')) << qint64(-1);
        QTest::newRow("sign") << "-3" << qint64(-1);
        QTest::newRow("pasted text") << "3 billetes" << qint64(-1);
        // This is a digit to Unicode, but only the ASCII digits 0 to 9 count.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٣") << qint64(-1);
        QTest::newRow("decimal") << "1.5" << qint64(-1);
    }
    void countsAndTotals() {
        QFETCH(QString, text);
        QFETCH(qint64, quantity);
        const std::optional<qint64> read = WorkingDayBloc::quantityOf(text);
        // A refusal is mapped to -1, which cannot be confused with a count because text with a
        // sign is itself refused.
        QCOMPARE(read.value_or(-1), quantity);
        if (!read)
            return;
        // The largest count of the largest note stays an exact, finite total.
        QList<Denomination> list{denomination("1", "50000.00", *read), denomination("2", "nada", 4),
                                 denomination("3", "0.05", 3)};
        // For the text "12": 12 × 50000 = 600000, the unreadable "nada" adds nothing despite its
        // quantity of 4, 3 × 0.05 = 0.15, and the extra 12.5 is added on top, giving 600012.65.
        const double total = WorkingDayBloc::totalOf(list, 12.5);
        // 0.05 has no exact binary form, hence the margin. For nine digits the total is near 5e13,
        // where neighbouring doubles lie about 0.008 apart, so there the margin amounts to
        // equality.
        QVERIFY(qAbs(total - (double(*read) * 50000.0 + 0.15 + 12.5)) < 1e-6);
        QVERIFY(std::isfinite(total));
    }

    void selectionKeepsOnlyCountedDenominationsInOrder() {
        // None of the three entries has a quantity, so right after the fetch the selection must be
        // empty.
        sim().scriptNextReply(
            "GET", "/public/attendant/currencyDenomination",
            ScriptedReply::json(
                R"({"status":"SUCCESS","denominatios":[{"id_denomination":"1","amount_denominations":"5"},)"
                R"({"id_denomination":"2","amount_denominations":"10"},{"id_denomination":"3",)"
                R"("amount_denominations":"20"}]})"));
        WorkingDayBloc bloc{repository()};
        QList<std::optional<QList<Denomination>>> seen;
        // Listens before the fetch starts, so that the event the fetch publishes is caught.
        bloc.denominations().listen(this, [&](const auto& event) { seen << event.value; });
        awaitTask(bloc.fetchDenominations());
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first()->size(), 3);
        QVERIFY(bloc.getSelectedDenominations().isEmpty());
        // `setQuantity` takes the row's position, not the denomination's id: position 2 is id "3".
        // The later row is set first to show that the selection follows the list and not the order
        // of entry.
        bloc.setQuantity(2, 4);
        bloc.setQuantity(0, 1);
        bloc.setQuantity(7, 9); // no such row: nothing happens
        const QList<Denomination> selected = bloc.getSelectedDenominations();
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected[0].idDenomination, QStringLiteral("1"));
        QCOMPARE(selected[1].idDenomination, QStringLiteral("3"));
        // 1 × 5 + 4 × 20 = 85. The total runs over the whole list, and the uncounted middle row
        // adds 0.
        QCOMPARE(WorkingDayBloc::totalOf(bloc.currentDenominations()), 85.0);
    }

    void listsPublishErrorsAndNothingAfterDisposal_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("dispose");
        // When the station itself answers with a refusal or a 500, the error is published with
        // empty text. When the reply is unreadable or the connection is lost, the error has text.
        QTest::addColumn<QString>("published"); // "error", "empty error", "nothing"
        QTest::newRow("refusal") << ScriptedReply::refusal("No") << false << "empty error";
        QTest::newRow("500") << ScriptedReply::serverError("Falla") << false << "empty error";
        QTest::newRow("malformed") << ScriptedReply::malformedBody() << false << "error";
        QTest::newRow("dropped") << ScriptedReply::dropped() << false << "error";
        // The 100 ms delay keeps the reply away long enough for `dispose` to come first.
        QTest::newRow("disposed meanwhile") << ScriptedReply::delayed(100) << true << "nothing";
    }
    void listsPublishErrorsAndNothingAfterDisposal() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, dispose);
        QFETCH(QString, published);
        sim().scriptNextReply("GET", "/public/attendant/deposits", reply);
        DepositsBloc bloc{repository()};
        QList<Stream<QList<Deposit>>::Event> seen;
        bloc.deposits().listen(this, [&](const auto& event) { seen << event; });
        // Started but not yet awaited, which lets the disposal below fall between the sending and
        // the reply.
        QCoro::Task<void> task = bloc.fetchDeposits();
        if (dispose)
            bloc.dispose();
        // Awaited even after disposal: the coroutine has to run to its end before `seen` is judged
        // and before the bloc goes out of scope.
        awaitTask(std::move(task));
        if (published == "nothing") {
            QVERIFY(seen.isEmpty());
            return;
        }
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first().error.has_value());
        // The two error kinds differ only in whether the text is empty; the wording is not
        // checked.
        QCOMPARE(seen.first().error->isEmpty(), published == "empty error");
    }

    // Currencies and payment methods are published as one pair or not at all. If either call is
    // refused, the listener still gets a single event, but without a value.
    void depositCataloguesComeTogether_data() {
        QTest::addColumn<ScriptedReply>("currencies");
        QTest::addColumn<ScriptedReply>("methods");
        QTest::addColumn<bool>("published");
        const ScriptedReply currencies = ScriptedReply::json(
            R"({"status":"SUCCESS","currencies":[{"id_currency":"1","name_currency":"Colón",)"
            R"("code_symbol":"₡"},{"id_currency":"2","name_currency":"Dólar","code_symbol":"$"}]})");
        const ScriptedReply methods =
            ScriptedReply::json(R"({"status":"SUCCESS","paymentMethods":[{"id_payment_method":"1",)"
                                R"("id_payment_method_company":"5","name":"Efectivo"}]})");
        QTest::newRow("both in") << currencies << methods << true;
        QTest::newRow("currencies refused") << ScriptedReply::refusal("No") << methods << false;
        QTest::newRow("methods refused") << currencies << ScriptedReply::refusal("No") << false;
    }
    void depositCataloguesComeTogether() {
        QFETCH(ScriptedReply, currencies);
        QFETCH(ScriptedReply, methods);
        QFETCH(bool, published);
        storeStation();
        sim().scriptNextReply("GET", "/public/pos/currencies", currencies);
        sim().scriptNextReply("GET", "/public/pos/paymentMethods", methods);
        DepositBloc bloc{repository()};
        QList<Stream<DepositBloc::Catalogues>::Event> seen;
        bloc.data().listen(this, [&](const auto& event) { seen << event; });
        awaitTask(bloc.fetchData());
        QCOMPARE(seen.size(), 1);
        // A refused half must not let the other through: with one catalogue refused, the event has
        // no value although the other one could be read.
        QCOMPARE(seen.first().value.has_value(), published);
        if (!published)
            return;
        QCOMPARE(seen.first().value->first.size(), 2);
        QCOMPARE(seen.first().value->second.size(), 1);
        // Labels are the upper-cased name plus the symbol in brackets, accents included: "Colón"
        // with "₡" becomes "COLÓN [₡]".
        const auto entries = bloc.getCurrencies();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].label, QStringLiteral("COLÓN [₡]"));
        QCOMPARE(entries[1].label, QStringLiteral("DÓLAR [$]"));
        // A pointer that is null when no such request was recorded, so it is checked before use.
        const ReceivedRequest* request = fixture_->lastRequest("/public/pos/paymentMethods");
        QVERIFY(request);
        QCOMPARE(headerValue(*request, "type"), QByteArray("ALL"));
    }

    void depositSearch_data() {
        QTest::addColumn<QString>("search");
        // Names the expected deposits by their amounts, in list order; each of the three has a
        // different one.
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("empty shows all") << "" << QStringList{"150.50", "20000", "75"};
        // Matches the displayed time, not the stored one: "2024-03-15 18:40:00" has no "PM" in it
        // but is shown as "06:40 PM".
        QTest::newRow("pm marker, any case") << "pM" << QStringList{"20000"};
        QTest::newRow("am marker") << "am" << QStringList{"150.50", "75"};
        QTest::newRow("currency symbol") << "$" << QStringList{"75"};
        QTest::newRow("part of the payment method") << "transf" << QStringList{"20000"};
        QTest::newRow("observations, accented") << "MAÑANA" << QStringList{"150.50"};
        // Runs across the date and the hour of "15/03/2024 09:05 AM", so the filter has to search
        // the shown date as one string. The stored form, year first, would not contain it.
        QTest::newRow("shown date") << "03/2024 09" << QStringList{"150.50"};
        QTest::newRow("amount") << "200" << QStringList{"20000"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void depositSearch() {
        QFETCH(QString, search);
        QFETCH(QStringList, amounts);
        const QList<Deposit> deposits{
            deposit("150.50", "Entrega de la mañana", "2024-03-15 09:05:00", "₡", "Efectivo"),
            deposit("20000", "Cierre", "2024-03-15 18:40:00", "₡", "Transferencia"),
            deposit("75", "Dólares", "2024-03-16 07:00:00", "$", "Efectivo")};
        QStringList shown;
        // `filter` is static and works on the list it is given, so this test sends no request. The
        // dereference is fine because `deposit()` always sets the amount.
        for (const Deposit& d : DepositsBloc::filter(deposits, search))
            shown << *d.nmMovementCash;
        QCOMPARE(shown, amounts);
        QCOMPARE(DepositsBloc::shownDate(deposits[1]), QStringLiteral("15/03/2024 06:40 PM"));
    }

    void removingADepositKeepsTheOthers() {
        DepositsBloc bloc{repository()};
        const QList<Deposit> deposits{deposit("1", "a", "2024-03-15 09:05:00", "₡", "x"),
                                      deposit("2", "b", "2024-03-15 09:05:00", "₡", "x"),
                                      deposit("3", "c", "2024-03-15 09:05:00", "₡", "x")};
        // The reply is written from the same deposits with the project's own writer, so fetching
        // them must give back equal objects. The comparison after the removal relies on that.
        sim().scriptNextReply(
            "GET", "/public/attendant/deposits",
            ScriptedReply::json(QByteArray::fromStdString(
                Json{{"status", "SUCCESS"}, {"deposits", JsonIo::writeList(deposits)}}.dump())));
        awaitTask(bloc.fetchDeposits());
        QList<QList<Deposit>> seen;
        // Subscribed only after the fetch, so the list from the fetch is not in `seen` and the
        // single event counted below is the one from `removeItem`.
        bloc.deposits().listen(this, [&](const auto& event) { seen << event.value.value(); });
        // All three share date, symbol and method and differ in id, amount and note. Removing the
        // middle one shows that the neighbours stay and keep their order.
        bloc.removeItem(deposits[1]);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first(), (QList<Deposit>{deposits[0], deposits[2]}));
        QCOMPARE(sim().requests().size(), 1); // no reload
    }
};

// Runs with a `QCoreApplication`, which gives the event loop that replies and waits need without a
// display. The `.moc` include after it is required because the `Q_OBJECT` class is defined in a
// source file.
QTEST_GUILESS_MAIN(ShiftCallsTest)
#include "shift_calls_test.moc"
