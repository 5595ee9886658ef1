// The sales-document calls as the station receives them (paths, queries, headers, bodies), the
// percent-encoding of what the attendant types, the paging of the documents list, and what the
// document, search, print, list and amendment blocs make of every kind of answer.

#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/document_bloc.h"
#include "bloc/documents_bloc.h"
#include "bloc/edit_document_bloc.h"
#include "bloc/print_bloc.h"
#include "bloc/search_client_bloc.h"
#include "bloc/search_economic_activity_bloc.h"
#include "model/printer.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"

#include <QUrl>
#include <QtTest>
#include <memory>

// QTest tables look up a column by its metatype, so this is what lets a whole scripted reply be a
// table cell in the fault tests below. The macro specialises a Qt template, so it has to stay at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Default text for "documents by filter", read by both run() and route() so the call sent and the
// path scripted for it agree. The expected paths in requestsAsTheStationReceivesThem_data spell
// ABC out, so a change here must be made there too.
const QString kSearchText = QStringLiteral("ABC");

// Headers the HTTP layer adds on its own; everything else was chosen by the client.
const QList<QByteArray> kTransportHeaders = {
    "Host", "Content-Length", "Connection", "Accept-Encoding", "Accept-Language", "User-Agent"};

// Keeps the headers in the order they were received, as "name: value" strings. The caller compares
// whole lists, so a header that is added, missing, renamed or moved fails the test, not just one
// with a wrong value.
QStringList appHeaders(const ReceivedRequest& request) {
    QStringList headers;
    for (const auto& [name, value] : request.headers) {
        // HTTP header names do not depend on case, so the match ignores it. It compares whole
        // names: "Content-Length" is dropped while "Content-Type" stays in the result and is
        // checked.
        const bool transport = std::any_of(
            kTransportHeaders.begin(), kTransportHeaders.end(),
            [&](const QByteArray& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
        if (!transport)
            headers << QString::fromUtf8(name + ": " + value);
    }
    return headers;
}

// Writes the ids that the expected requests repeat: company 3 and group 2 in the find-customer
// body, station 11 in the path of the filtered list. Passing false leaves out only the station;
// company and group are stored either way.
void storeSignIn(bool station = true) {
    Company company;
    company.idCompany = QStringLiteral("3");
    PreferencesManager::setCompany(company);
    if (station) {
        OperationCenter stored;
        stored.idOperationCenter = QStringLiteral("11");
        PreferencesManager::setOperationCenter(stored);
    }
    BusinessGroup group;
    group.idBusinessGroup = QStringLiteral("2");
    PreferencesManager::setBusinessGroup(group);
}

// Replaces the whole login reply held by the LocalManager singleton with one that has nothing but
// a country. This is separate from the preferences written by storeSignIn: the find-customer row
// with nothing stored still expects idCountry 188 while its company and group are null.
void storeAttendantCountry(const char* country) {
    LoginTagResponse login;
    Company company;
    company.idCountry = QString::fromLatin1(country);
    login.company = company;
    LocalManager::instance().loginTagResponse = login;
}

// Builds the request whose serialised form is kSmallRequestBody. The dates are fixed text rather
// than the current time, because the body is compared byte for byte; any value changed here must
// be changed in that constant as well.
DocumentRequest smallRequest() {
    DocumentRequest request;
    DocumentRequest::Document document;
    document.documentDate = QStringLiteral("2024-03-15 14:25:01");
    document.documentPaymentDate = document.documentDate;
    document.extras = QList<Extra>{};
    document.payments = {
        Payment{QStringLiteral("EF"), QStringLiteral("1"), QStringLiteral("10"), 1500.0, 0.0}};
    document.typeTransaction = QStringLiteral("C");
    request.document = document;
    // A default location, expected in the body as 0.0 for accuracy, latitude and longitude.
    request.location = Location{};
    return request;
}

// The exact bytes expected for smallRequest(). Key order counts, as does the form of the numbers:
// 1500.0 keeps its decimal. Concept "6", sale condition "1" and transaction type "4" are not set
// by smallRequest(), so this also pins the defaults of the request, along with the nulls written
// for ids left unset.
const QByteArray kSmallRequestBody =
    R"({"Document":{"daysPaymentTerm":0,"documentDate":"2024-03-15 14:25:01",)"
    R"("documentPaymentDate":"2024-03-15 14:25:01","Extras":[],"idConceptInv":"6",)"
    R"("idCurrency":null,"idEconomicActivity":null,"idPriceList":null,"idSaleCondition":"1",)"
    R"("idTypeTransaction":"4","observations":"","Payments":[{"cdReference":"EF",)"
    R"("idPaymentMethod":"1","idPaymentMethodCompany":"10","paymentAmount":1500.0,)"
    R"("totalChange":0.0}],"Products":[],"typeTransaction":"C"},)"
    R"("Location":{"accuracy":0.0,"latitude":0.0,"longitude":0.0}})";

// Covers the half-open range from..to, so documents(20, 25) gives F-20 to F-24 and equal bounds
// give an empty list. Numbering by position in the whole list, not in the page, is what lets the
// paging test notice a page that is repeated, skipped or out of order.
QList<Document> documents(int from, int to) {
    QList<Document> list;
    for (int i = from; i < to; ++i) {
        Document d;
        d.cdTransaction = QStringLiteral("F-%1").arg(i);
        list.append(d);
    }
    return list;
}

// Writes the list with the same JsonIo code the models use, so the paging test exercises the
// reading of full documents and not of hand-written JSON.
ScriptedReply documentsReply(const QList<Document>& list) {
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"documents", JsonIo::writeList(list)}});
}

// The path of a call whose last segment is the given value, as the terminal must encode it.
QString encoded(const QString& value) {
    // Qt leaves only letters, digits, "-", ".", "_" and "~" as they are. So "a/b?c%d#e" becomes
    // "a%2Fb%3Fc%25d%23e", which cannot split the path or start a query, while "..." comes out
    // unchanged.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Most tests follow one order: store what the call reads, script the reply for a method and path,
// run the bloc, then inspect the requests the simulator recorded. run() and route() take the same
// operation names, so one table row can drive both the call and the expectation.
class DocumentsCallsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Declared after env_ so that it is destroyed first; cleanup() releases the two in that same
    // order.
    std::unique_ptr<SimFixture> fixture_;

    // Gives each bloc a repository of its own over the one client of the fixture, so whichever
    // bloc makes a call, it is recorded by the same simulator.
    Repository repository() { return Repository(ApiProvider(fixture_->client())); }
    StationSimulator& sim() { return fixture_->sim(); }

    // Runs one operation of the blocs with its usual arguments: the envelope it yields, or
    // nothing. `value` is the path segment or search text the operation carries.
    std::optional<BaseResponse> run(const QString& operation, const QString& value = {}) {
        // Stays empty when the bloc yields nothing, which callers read as "no usable reply".
        std::optional<BaseResponse> answer;
        // Generic because the blocs return different reply types. An outcome has two layers: it
        // may have failed with an exception, and if it did not, the value inside may still be
        // empty.
        const auto keep = [&](const auto& outcome) {
            if (outcome.failed()) {
                // qFail only records the failure and does not leave the function, hence the
                // return. Without that record, an exception would look like the empty answer that
                // many fault rows expect, and those rows would pass.
                QTest::qFail("an exception left a bloc", __FILE__, __LINE__);
                return;
            }
            // Replies that hold their envelope in a base member are reduced to it; the others are
            // assigned as the envelope directly. The choice is made at compile time for each reply
            // type, so a reply without base still compiles.
            if (*outcome.value) {
                if constexpr (requires { (*outcome.value)->base; })
                    answer = (*outcome.value)->base;
                else
                    answer = **outcome.value;
            }
        };
        if (operation == QLatin1String("issue")) {
            DocumentBloc bloc(repository());
            keep(awaitTask(bloc.issue(smallRequest())));
        } else if (operation == QLatin1String("find customer")) {
            DocumentBloc bloc(repository());
            // These two arguments reappear in the expected body as idTypeDocument 1 and
            // numDocument "112340567".
            keep(awaitTask(bloc.findCustomer(1, QStringLiteral("112340567"))));
        } else if (operation == QLatin1String("print")) {
            PrintBloc bloc(repository());
            // Tests for null, not for empty: a value left out gets the default key, while an
            // explicit "" goes through to the bloc. emptySegmentsSendNothing depends on this
            // difference; with isEmpty() its rows would send the default key instead.
            keep(awaitTask(bloc.print(value.isNull() ? QStringLiteral("50601-ABC") : value)));
        } else if (operation == QLatin1String("documents")) {
            DocumentsBloc bloc(repository());
            // Working day 301 and page 2, which the expected query shows as
            // workingDay=301&rowsOffSet=2. The offset sent is the page number, not a row count.
            keep(awaitTask(bloc.fetchDocuments(QStringLiteral("301"), 2)));
        } else if (operation == QLatin1String("documents by filter")) {
            DocumentsBloc bloc(repository());
            keep(awaitTask(bloc.fetchDocumentsByFilter(value.isNull() ? kSearchText : value, 0)));
        } else if (operation == QLatin1String("reprint")) {
            DocumentsBloc bloc(repository());
            keep(awaitTask(bloc.print(value.isNull() ? QStringLiteral("F-0001") : value)));
        } else if (operation == QLatin1String("edit")) {
            EditDocumentBloc bloc(repository());
            keep(
                awaitTask(bloc.edit(value.isNull() ? QStringLiteral("T-1") : value,
                                    EditDocumentRequest{QStringLiteral("1500"), QStringLiteral("X"),
                                                        QStringLiteral("ABC")})));
        } else {
            // A misspelt operation fails here rather than passing as an empty answer. route() has
            // no such check and treats an unknown name as "edit".
            QTest::qFail(qPrintable(QStringLiteral("no operation ") + operation), __FILE__,
                         __LINE__);
        }
        return answer;
    }

    // The method and path (relative to /api-gas, encoded as sent) of each one-shot operation.
    static std::pair<QByteArray, QString> route(const QString& operation,
                                                const QString& value = {}) {
        // The defaults must match those in run(), or the reply would be scripted for one path
        // while the call goes to another. The query is left out, since replies are scripted by
        // method and path alone.
        if (operation == QLatin1String("issue"))
            return {"POST", QStringLiteral("/public/pos/document")};
        if (operation == QLatin1String("find customer"))
            return {"POST", QStringLiteral("/public/customer/find")};
        if (operation == QLatin1String("print"))
            return {"GET", QStringLiteral("/public/print/document/") +
                               encoded(value.isNull() ? QStringLiteral("50601-ABC") : value) +
                               QStringLiteral("/red")};
        if (operation == QLatin1String("documents"))
            return {"GET", QStringLiteral("/public/pos/documents")};
        // Station 11 is the one storeSignIn writes, so a test that uses this path must call
        // storeSignIn first. Only the search text is trimmed before encoding; the other operations
        // keep the blanks around their value.
        if (operation == QLatin1String("documents by filter"))
            return {"GET", QStringLiteral("/public/pos/11/documents/2/filter/") +
                               encoded(value.isNull() ? kSearchText : value.trimmed())};
        if (operation == QLatin1String("reprint"))
            return {"GET", QStringLiteral("/public/print/document/") +
                               encoded(value.isNull() ? QStringLiteral("F-0001") : value) +
                               QStringLiteral("/red")};
        // Reached by "edit" and by any name not matched above.
        return {"PUT", QStringLiteral("/public/pos/edit/document/") +
                           encoded(value.isNull() ? QStringLiteral("T-1") : value)};
    }

private slots:
    // Runs before each test function and each table row, so every row starts with an empty request
    // log. That is why the tests can compare the total number of requests. LocalManager is a
    // singleton that outlives the fixtures, so it is reset separately.
    void init() {
        env_ = std::make_unique<TestEnv>();
        fixture_ = std::make_unique<SimFixture>();
        LocalManager::instance().resetData();
    }
    // QTest calls this even when a row failed, so the sign-in data of one row does not leak into
    // the next.
    void cleanup() {
        fixture_.reset();
        env_.reset();
        LocalManager::instance().resetData();
    }

    // ---- what the station receives ----

    void requestsAsTheStationReceivesThem_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("stored");     // company, station and group stored
        QTest::addColumn<QString>("printer"); // stored document printer's name; "-" none
        QTest::addColumn<QString>("path");    // as received, with its query
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("extraHeaders");
        QTest::newRow("issue") << "issue" << true << "-"
                               << "/public/pos/document" << kSmallRequestBody << QStringList{};
        QTest::newRow("find customer")
            << "find customer" << true << "-"
            << "/public/customer/find"
            << QByteArray(R"({"idCompany":3,"idBussinesGroup":2,"idCountry":188,)"
                          R"("idTypeDocument":1,"numDocument":"112340567"})")
            << QStringList{};
        // Missing company and group ids go out as null and do not stop the call.
        QTest::newRow("find customer, nothing stored")
            << "find customer" << false << "-"
            << "/public/customer/find"
            << QByteArray(R"({"idCompany":null,"idBussinesGroup":null,"idCountry":188,)"
                          R"("idTypeDocument":1,"numDocument":"112340567"})")
            << QStringList{};
        // With no printer stored, the header still goes out with a built-in name. When one is
        // stored, only its name is sent; its second field, "Caja", does not show up.
        QTest::newRow("print, no printer stored")
            << "print" << true << "-"
            << "/public/print/document/50601-ABC/red" << QByteArray()
            << QStringList{"printer: EPSON TM-T88V Receipt"};
        QTest::newRow("print, stored printer")
            << "print" << true << "Caja 2 TM-T20"
            << "/public/print/document/50601-ABC/red" << QByteArray()
            << QStringList{"printer: Caja 2 TM-T20"};
        QTest::newRow("reprint by document number")
            << "reprint" << true << "Caja 2 TM-T20"
            << "/public/print/document/F-0001/red" << QByteArray()
            << QStringList{"printer: Caja 2 TM-T20"};
        QTest::newRow("documents of the working day")
            << "documents" << true << "-"
            << "/public/pos/documents?workingDay=301&rowsOffSet=2&rowsPerPage=20" << QByteArray()
            << QStringList{};
        QTest::newRow("documents by filter")
            << "documents by filter" << true << "-"
            << "/public/pos/11/documents/2/filter/ABC?rowsOffSet=0&rowsPerPage=20" << QByteArray()
            << QStringList{};
        // A missing station becomes 0 in the path and the call is still made. The 2 after
        // "documents" stays although no group is stored in this row, so it does not come from the
        // stored business group.
        QTest::newRow("documents by filter, no station stored")
            << "documents by filter" << false << "-"
            << "/public/pos/0/documents/2/filter/ABC?rowsOffSet=0&rowsPerPage=20" << QByteArray()
            << QStringList{};
        QTest::newRow("edit") << "edit" << true << "-"
                              << "/public/pos/edit/document/T-1"
                              << QByteArray(R"({"km":"1500","observation":"X","plate":"ABC"})")
                              << QStringList{};
    }
    void requestsAsTheStationReceivesThem() {
        QFETCH(QString, operation);
        QFETCH(bool, stored);
        QFETCH(QString, printer);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, extraHeaders);
        if (stored)
            storeSignIn();
        if (printer != QLatin1String("-"))
            PreferencesManager::setDocumentPrinter(Printer{printer, QStringLiteral("Caja")});
        storeAttendantCountry("188");
        // Storing the token is asynchronous, so it is awaited; otherwise the request could leave
        // before the token is there to fill the APP-token header.
        awaitTask(PreferencesManager::setAppToken(QStringLiteral("tok-ana")));
        // The row's path includes the query, but a reply is scripted for the bare path:
        // "/public/pos/documents?workingDay=301&..." is cut to "/public/pos/documents".
        const QString bare = path.section(QLatin1Char('?'), 0, 0);
        const QByteArray method = route(operation).first;
        sim().scriptNextReply(method, bare, ScriptedReply::envelope("SUCCESS", "Listo"));

        const std::optional<BaseResponse> answer = run(operation);
        QVERIFY(answer);
        QVERIFY(answer->isSuccess());

        // Checked before first() is used, which needs a non-empty list; it also shows that the
        // operation made no additional call.
        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& received = sim().requests().first();
        QCOMPARE(received.method, method);
        // The simulator reports the query without its question mark, so the mark is put back only
        // when there is a query to compare.
        const QString query = received.query.isEmpty() ? QString() : "?" + received.query;
        QCOMPARE(received.path + query, QStringLiteral("/api-gas") + path);
        QCOMPARE(received.body, body);
        // Listed in the order they must arrive. Content-Type depends on the body: calls without
        // one send plain "application/json", calls with one add the charset. The printer header of
        // the print calls comes last.
        QStringList expected{"API-key: " + sim().apiKey(), "APP-origen: windows",
                             "APP-version: v1.0.17",
                             body.isEmpty() ? "Content-Type: application/json"
                                            : "Content-Type: application/json; charset=utf-8",
                             "APP-token: tok-ana"};
        QCOMPARE(appHeaders(received), expected + extraHeaders);
    }

    // Whatever the attendant typed reaches the station as one path segment that decodes back to
    // the same text (trimmed, for the search).
    void typedTextsAreOnePathSegment_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        // Each text would damage a path in its own way if sent raw: outer blanks and accents, path
        // and query separators, a percent sign that could be taken for an escape, parent-directory
        // steps, and dots, which encoding leaves alone. "../../auth/login" must travel as
        // "..%2F..%2Fauth%2Flogin".
        const QStringList texts{QStringLiteral("  Peña Solís  "), QStringLiteral("a/b?c%d#e"),
                                QStringLiteral("50% off & más+1"),
                                QStringLiteral("../../auth/login"), QStringLiteral("...")};
        for (const char* operation : {"documents by filter", "print", "reprint", "edit"}) {
            for (const QString& text : texts)
                QTest::addRow("%s: %s", operation, qPrintable(text))
                    << QString::fromLatin1(operation) << text;
        }
    }
    void typedTextsAreOnePathSegment() {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        storeSignIn();
        const auto [method, path] = route(operation, text);
        sim().scriptNextReply(method, path, ScriptedReply::envelope("SUCCESS", "Listo"));
        QVERIFY(run(operation, text));
        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& received = sim().requests().first();
        // The received path is compared still encoded, so a text that was encoded twice or only in
        // part fails here, even if it would decode to something plausible.
        QCOMPARE(received.path, QStringLiteral("/api-gas") + path);
        const QString sent =
            operation == QLatin1String("documents by filter") ? text.trimmed() : text;
        const QStringList segments = received.path.split(QLatin1Char('/'));
        // True for "print" and "reprint" alike. Their paths end in "/red", so the typed text is
        // the last segment but one: "/api-gas/public/print/document/X/red" splits into seven
        // parts, the first empty, and X is at index 5.
        const bool print = operation.contains(QLatin1String("print"));
        const QString segment = segments.at(segments.size() - (print ? 2 : 1));
        QCOMPARE(QUrl::fromPercentEncoding(segment.toUtf8()), sent);
        // A question mark sent raw would have moved the rest of the text into the query, so the
        // query is checked as well: exactly the paging values for the search, nothing for the
        // others.
        if (operation == QLatin1String("documents by filter"))
            QCOMPARE(received.query, QStringLiteral("rowsOffSet=0&rowsPerPage=20"));
        else
            QVERIFY(received.query.isEmpty());
    }

    // The number goes into the path and must be encoded, as "3-101-234%2F5%20%C3%B1". The name
    // goes into a JSON body, where quotes are escaped, "ñ" stays as UTF-8 and, unlike the document
    // search, the outer blanks are kept.
    void activitiesAndNameSearchesAsReceived() {
        const QString number = QStringLiteral("3-101-234/5 ñ");
        sim().scriptNextReply("GET",
                              QStringLiteral("/public/customer/activities/") + encoded(number),
                              ScriptedReply::object(Json{{"status", "SUCCESS"}}));
        SearchEconomicActivityBloc activities(repository());
        awaitTask(activities.fetchActivities(number));
        sim().scriptNextReply("POST", QStringLiteral("/public/customer/name"),
                              ScriptedReply::object(Json{{"status", "SUCCESS"}}));
        SearchClientBloc customers(repository());
        awaitTask(customers.fetchCustomers(QStringLiteral(" Ana \"la\" Peña ")));

        QCOMPARE(sim().requests().size(), 2);
        const ReceivedRequest& first = sim().requests().at(0);
        QCOMPARE(first.method, QByteArray("GET"));
        QCOMPARE(first.path, "/api-gas/public/customer/activities/" + encoded(number));
        QVERIFY(first.body.isEmpty());
        const ReceivedRequest& second = sim().requests().at(1);
        QCOMPARE(second.method, QByteArray("POST"));
        QCOMPARE(second.body, QByteArray("{\"name\":\" Ana \\\"la\\\" Peña \"}"));
        QCOMPARE(second.headerValue("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }

    // Empty values would change the path they go into: nothing is sent for them.
    void emptySegmentsSendNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("value");
        QTest::newRow("print without key") << "print"
                                           << "";
        QTest::newRow("reprint without number") << "reprint"
                                                << "";
        QTest::newRow("edit without id") << "edit"
                                         << "";
        QTest::newRow("blank search") << "documents by filter"
                                      << "   ";
        QTest::newRow("activities without number") << "activities"
                                                   << "";
    }
    void emptySegmentsSendNothing() {
        QFETCH(QString, operation);
        QFETCH(QString, value);
        storeSignIn();
        // The activities search publishes on a stream and returns no envelope, so run() does not
        // cover it. Listening before the fetch is what lets the test see the event.
        if (operation == QLatin1String("activities")) {
            SearchEconomicActivityBloc bloc(repository());
            QList<Stream<QList<EconomicActivity>>::Event> events;
            QObject context;
            bloc.activities().listen(&context, [&](const auto& event) { events.append(event); });
            awaitTask(bloc.fetchActivities(value));
            // An empty number still ends in exactly one event, an error, so a listener is not left
            // waiting although no request was made.
            QCOMPARE(events.size(), 1);
            QVERIFY(events.first().error.has_value());
        } else {
            QVERIFY(!run(operation, value));
        }
        QCOMPARE(sim().requests().size(), 0);
    }

    // ---- the documents list ----

    // The list asks page after page while a page holds more than nine documents.
    void pagingAsTheListDoesIt_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("queries");
        const QString day = QStringLiteral("workingDay=301&");
        // Page 0 brings 20 documents, more than nine, so page 1 is asked for. It brings the
        // remaining 5, and the list stops after two requests.
        QTest::newRow("25 documents") << 25 << ""
                                      << QStringList{day + "rowsOffSet=0&rowsPerPage=20",
                                                     day + "rowsOffSet=1&rowsPerPage=20"};
        // Page 0 already holds all 12, but 12 is more than nine, so page 1 is requested anyway and
        // comes back empty, which ends the paging.
        QTest::newRow("12 documents") << 12 << ""
                                      << QStringList{day + "rowsOffSet=0&rowsPerPage=20",
                                                     day + "rowsOffSet=1&rowsPerPage=20"};
        // The boundary: exactly nine is not more than nine, so there is no second request.
        QTest::newRow("9 documents") << 9 << "" << QStringList{day + "rowsOffSet=0&rowsPerPage=20"};
        QTest::newRow("blank search is the working day")
            << 9 << "   " << QStringList{day + "rowsOffSet=0&rowsPerPage=20"};
        QTest::newRow("search") << 25 << " ABC "
                                << QStringList{"rowsOffSet=0&rowsPerPage=20",
                                               "rowsOffSet=1&rowsPerPage=20"};
    }
    void pagingAsTheListDoesIt() {
        QFETCH(int, total);
        QFETCH(QString, search);
        QFETCH(QStringList, queries);
        storeSignIn();
        // Decides the path the way the list is expected to: a search of blanks alone counts as no
        // search, and " ABC " is looked up as "ABC".
        const bool searching = !search.trimmed().isEmpty();
        const QString path = searching ? QStringLiteral("/public/pos/11/documents/2/filter/ABC")
                                       : QStringLiteral("/public/pos/documents");
        DocumentsBloc bloc(repository());
        QList<Document> loaded;
        std::optional<int> key = 0;
        // An empty key means there is no next page. The limit of five requests turns paging that
        // never ends into a failed comparison of queries instead of a test that hangs.
        while (key && sim().requests().size() < 5) {
            // Capped at the total so that a page past the end is empty. With 12 documents, page 1
            // runs from min(20, 12) to min(32, 12), that is 12 to 12; with 25 it runs from 20 to
            // 25.
            const int from = std::min(*key * 20, total);
            sim().scriptNextReply("GET", path,
                                  documentsReply(documents(from, std::min(from + 20, total))));
            // The two steps are taken as a pair: fetchPage brings the reply, and pageOf turns it
            // into documents plus the key of the next page, or none.
            const auto reply = awaitTask(bloc.fetchPage(search, QStringLiteral("301"), *key));
            const auto page = DocumentsBloc::pageOf(*reply.value, *key);
            QVERIFY(page);
            loaded += page->documents;
            key = page->nextKey;
        }
        QStringList sent;
        for (const ReceivedRequest& request : sim().requests()) {
            QCOMPARE(request.path, QStringLiteral("/api-gas") + path);
            sent << request.query;
        }
        QCOMPARE(sent, queries);
        QStringList numbers;
        for (const Document& document : loaded)
            numbers << document.cdTransaction.value_or(QString());
        QStringList expected;
        for (int i = 0; i < total; ++i)
            expected << QStringLiteral("F-%1").arg(i);
        // Compares order as well as content, so a document lost, doubled or swapped between pages
        // shows up.
        QCOMPARE(numbers, expected);
    }

    // The amendment reply is read over what was sent, through the whole call.
    void anAmendmentReplyKeepsWhatWasSent() {
        // The reply has a different km and leaves out plate and observation, so each field shows
        // where its value came from.
        sim().scriptNextReply("PUT", QStringLiteral("/public/pos/edit/document/T-1"),
                              ScriptedReply::object(Json{{"status", "SUCCESS"},
                                                         {"msg", "Documento editado"},
                                                         {"cdTransaction", "F-0001"},
                                                         {"km", "1600"}}));
        EditDocumentBloc bloc(repository());
        // fromForm trims and upper-cases before sending: " abc123 " becomes "ABC123" and "llanta
        // baja" becomes "LLANTA BAJA".
        const auto outcome = awaitTask(bloc.edit(
            QStringLiteral("T-1"),
            EditDocumentRequest::fromForm(QStringLiteral(" abc123 "), QStringLiteral(" 1500 "),
                                          QStringLiteral("llanta baja"))));
        QVERIFY(outcome.value && *outcome.value);
        const EditDocumentResponse& reply = **outcome.value;
        QCOMPARE(reply.base.msg, std::optional<QString>("Documento editado"));
        QCOMPARE(reply.cdTransaction, std::optional<QString>("F-0001"));
        // Absent from the reply, so this is the value that was sent. The km below is in both, and
        // there the station's 1600 wins over the 1500 sent.
        QCOMPARE(reply.plate, std::optional<QString>("ABC123"));
        QCOMPARE(reply.km, std::optional<QString>("1600"));
        QCOMPARE(reply.observation, std::optional<QString>("LLANTA BAJA"));
        QCOMPARE(sim().requests().first().body,
                 QByteArray(R"({"km":"1500","observation":"LLANTA BAJA","plate":"ABC123"})"));
    }

    void anIssueReplyCarriesTheDocumentKey() {
        // The key arrives in conHacienda while cdHacienda is an explicit JSON null, which must
        // read as no value rather than fail the reply or become an empty string.
        sim().scriptNextReply("POST", QStringLiteral("/public/pos/document"),
                              ScriptedReply::object(Json{{"status", "SUCCESS"},
                                                         {"msg", "Factura emitida"},
                                                         {"idTransaction", "T-9"},
                                                         {"cdHacienda", nullptr},
                                                         {"conHacienda", "50615032400"}}));
        DocumentBloc bloc(repository());
        const auto outcome = awaitTask(bloc.issue(smallRequest()));
        QVERIFY(outcome.value && *outcome.value);
        QCOMPARE((*outcome.value)->conHacienda, std::optional<QString>("50615032400"));
        QVERIFY(!(*outcome.value)->cdHacienda);
        QCOMPARE((*outcome.value)->idTransaction, std::optional<QString>("T-9"));
    }

    // ---- faults ----

    // Every one-shot operation under the usual faults: an envelope comes back as it is,
    // whatever the HTTP status; anything else yields nothing; the station sees one request.
    void oneShotFaults_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ScriptedReply>("fault");
        QTest::addColumn<QString>("status"); // empty: nothing comes back
        QTest::addColumn<QString>("msg");
        // A late reply must still be waited for and returned like a prompt one.
        ScriptedReply slow = ScriptedReply::envelope("SUCCESS", "Tarde pero llega");
        slow.delayMs = 300;
        const QList<std::tuple<const char*, ScriptedReply, const char*, const char*>> faults{
            {"refusal", ScriptedReply::refusal(QStringLiteral("Documento rechazado")), "ERROR",
             "Documento rechazado"},
            {"500 with an envelope", ScriptedReply::serverError(QStringLiteral("Falla interna")),
             "ERROR", "Falla interna"},
            {"malformed body", ScriptedReply::malformedBody(), "", ""},
            {"wrong JSON type", ScriptedReply::json(R"({"status":"SUCCESS","msg":7})"), "", ""},
            {"not an object", ScriptedReply::json(R"(["SUCCESS"])"), "", ""},
            {"slow reply", slow, "SUCCESS", "Tarde pero llega"},
            {"dropped connection", ScriptedReply::dropped(), "", ""},
        };
        // Seven operations with seven faults give 49 rows; the rows for wrong types in a reply's
        // own keys follow separately, because each needs a body made for its operation.
        for (const char* operation : {"issue", "find customer", "print", "documents",
                                      "documents by filter", "reprint", "edit"}) {
            for (const auto& [name, fault, status, msg] : faults)
                QTest::addRow("%s, %s", operation, name)
                    << QString::fromLatin1(operation) << fault << QString::fromLatin1(status)
                    << QString::fromUtf8(msg);
        }
        // Wrong types in each reply's own keys fail the whole reply.
        const QList<std::pair<const char*, const char*>> ownKeys{
            {"issue", R"({"status":"SUCCESS","conHacienda":506})"},
            {"find customer", R"({"status":"SUCCESS","customer":"Ana"})"},
            {"documents", R"({"status":"SUCCESS","documents":[{"cd_transaction":1}]})"},
            {"documents by filter", R"({"status":"SUCCESS","documents":{"a":1}})"},
            {"edit", R"({"status":"SUCCESS","plate":["ABC"]})"},
        };
        for (const auto& [operation, body] : ownKeys)
            QTest::addRow("%s, wrong type in its own keys", operation)
                << QString::fromLatin1(operation) << ScriptedReply::json(body) << ""
                << "";
    }
    void oneShotFaults() {
        QFETCH(QString, operation);
        QFETCH(ScriptedReply, fault);
        QFETCH(QString, status);
        QFETCH(QString, msg);
        // Needed for the filtered list, whose scripted path contains station 11; without it the
        // call would go to station 0 and miss the fault.
        storeSignIn();
        storeAttendantCountry("188");
        const auto [method, path] = route(operation);
        sim().scriptNextReply(method, path, fault);
        // Were the network layer to resend, this would answer the second copy as a success.
        sim().scriptNextReply(method, path, ScriptedReply::envelope("SUCCESS", "Copia"));
        const std::optional<BaseResponse> answer = run(operation);
        // An empty status column stands for "nothing came back", so presence is compared first and
        // the texts only when there is an envelope.
        QCOMPARE(answer.has_value(), !status.isEmpty());
        if (answer) {
            QCOMPARE(answer->status.value_or(QString()), status);
            QCOMPARE(answer->msg.value_or(QString()), msg);
        }
        // A resend after a dropped connection could reach the station once the operation has
        // already finished, so the test waits 200 ms before counting. The other faults leave no
        // such gap and wait for nothing.
        QTest::qWait(fault.dropConnection ? 200 : 0); // a resent copy would show here
        QCOMPARE(sim().requests().size(), 1);
    }

    // The two searches publish on their streams: a list on success, an error mark otherwise.
    void searchFaults_data() {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("published"); // "list:<count>", "error:empty", "error:failure"
        // One reply serves both searches: it has a customer under resultSearch and an activity
        // under activities, and each bloc reads its own key, so either way one item is published.
        // The last fault below carries both lists for the same reason.
        ScriptedReply slow = ScriptedReply::object(
            Json{{"status", "SUCCESS"},
                 {"resultSearch", Json::array({{{"name", "Ana"}}})},
                 {"activities", Json::array({{{"cod_economic_activity", "620100"}}})}});
        slow.delayMs = 300;
        const QList<std::tuple<const char*, ScriptedReply, const char*>> faults{
            {"refusal", ScriptedReply::refusal(QStringLiteral("Sin acceso")), "error:empty"},
            {"500 with an envelope", ScriptedReply::serverError(QStringLiteral("Falla")),
             "error:empty"},
            {"malformed body", ScriptedReply::malformedBody(), "error:failure"},
            {"wrong JSON type", ScriptedReply::json(R"({"status":"SUCCESS","msg":7})"),
             "error:failure"},
            {"slow reply", slow, "list:1"},
            {"dropped connection", ScriptedReply::dropped(), "error:failure"},
            {"wrong type in the list",
             ScriptedReply::json(
                 R"({"status":"SUCCESS","resultSearch":[{"name":1}],"activities":[{"id_company":1}]})"),
             "error:failure"},
        };
        for (const bool customers : {true, false}) {
            for (const auto& [name, reply, published] : faults)
                QTest::addRow("%s, %s", customers ? "customers" : "activities", name)
                    << customers << reply << QString::fromLatin1(published);
        }
    }
    void searchFaults() {
        QFETCH(bool, customers);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, published);
        QStringList events;
        QObject context;
        // Turns an event into text so that both list types can be compared the same way. An error
        // with empty text marks a reply that was read but was not a success; one with text marks a
        // reply that could not be read or never came.
        const auto describe = [&events](const auto& event) {
            if (event.value)
                events << QStringLiteral("list:%1").arg(event.value->size());
            else if (event.error)
                events << (event.error->isEmpty() ? QStringLiteral("error:empty")
                                                  : QStringLiteral("error:failure"));
            else
                events << QStringLiteral("loading");
        };
        if (customers) {
            sim().scriptNextReply("POST", QStringLiteral("/public/customer/name"), reply);
            SearchClientBloc bloc(repository());
            bloc.customers().listen(&context, describe);
            awaitTask(bloc.fetchCustomers(QStringLiteral("Ana")));
        } else {
            sim().scriptNextReply("GET", QStringLiteral("/public/customer/activities/1"), reply);
            SearchEconomicActivityBloc bloc(repository());
            bloc.activities().listen(&context, describe);
            awaitTask(bloc.fetchActivities(QStringLiteral("1")));
            // The bloc also keeps the activities it loaded; after a fault that list must remain
            // empty.
            QCOMPARE(bloc.fullList().size(), published == QLatin1String("list:1") ? 1 : 0);
        }
        // The whole sequence is compared, so a fetch must publish its result exactly once and no
        // loading event of its own.
        QCOMPARE(events, QStringList{published});
        QTest::qWait(reply.dropConnection ? 200 : 0);
        QCOMPARE(sim().requests().size(), 1);
    }

    void searchResultsWithoutAList() {
        // Both searches write to this one list, so the second check expects two entries: the first
        // search's and its own.
        QStringList events;
        QObject context;
        const auto describe = [&events](const auto& event) {
            events << (event.value   ? QStringLiteral("list:%1").arg(event.value->size())
                       : event.error ? QStringLiteral("error")
                                     : QStringLiteral("loading"));
        };
        // A successful search without results ends the loading with an empty list ("Sin
        // registros encontrados"), for names and activities alike.
        sim().scriptNextReply("POST", QStringLiteral("/public/customer/name"),
                              ScriptedReply::envelope("SUCCESS", "Listo"));
        sim().scriptNextReply("GET", QStringLiteral("/public/customer/activities/1"),
                              ScriptedReply::envelope("SUCCESS", "Listo"));
        SearchClientBloc customers(repository());
        customers.customers().listen(&context, describe);
        awaitTask(customers.fetchCustomers(QStringLiteral("Ana")));
        QCOMPARE(events, QStringList{"list:0"});
        SearchEconomicActivityBloc activities(repository());
        activities.activities().listen(&context, describe);
        awaitTask(activities.fetchActivities(QStringLiteral("1")));
        QCOMPARE(events, (QStringList{"list:0", "list:0"}));
    }

    // Retry shows loading again and asks again; after disposal nothing is published, even for
    // a call already on its way.
    void retryAndDisposal() {
        QStringList events;
        QObject context;
        const auto describe = [&events](const auto& event) {
            events << (event.value   ? QStringLiteral("list:%1").arg(event.value->size())
                       : event.error ? QStringLiteral("error")
                                     : QStringLiteral("loading"));
        };
        const QString path = QStringLiteral("/public/customer/activities/1");
        // Two replies scripted for the same path are given out in order: the first fetch gets the
        // refusal, the retry gets the two activities.
        sim().scriptNextReply("GET", path, ScriptedReply::refusal(QStringLiteral("No")));
        sim().scriptNextReply(
            "GET", path,
            ScriptedReply::object(
                Json{{"status", "SUCCESS"},
                     {"activities", Json::array({{{"cod_economic_activity", "620100"}},
                                                 {{"cod_economic_activity", "011000"}}})}}));
        SearchEconomicActivityBloc bloc(repository());
        bloc.activities().listen(&context, describe);
        awaitTask(bloc.fetchActivities(QStringLiteral("1")));
        bloc.retry(QStringLiteral("1"));
        // retry() is not awaited, so this keeps processing events until the sequence matches or
        // the time runs out. A plain comparison would run before the second reply arrived.
        QTRY_COMPARE(events, (QStringList{"error", "loading", "list:2"}));
        QCOMPARE(bloc.fullList().size(), 2);

        ScriptedReply late = ScriptedReply::object(
            Json{{"status", "SUCCESS"}, {"resultSearch", Json::array({{{"name", "Ana"}}})}});
        // Holds the reply back long enough for dispose() to run while the call is still on its
        // way.
        late.delayMs = 150;
        sim().scriptNextReply("POST", QStringLiteral("/public/customer/name"), late);
        SearchClientBloc customers(repository());
        customers.customers().listen(&context, describe);
        // Started but not awaited yet, so that the disposal falls between the request and its
        // reply.
        auto pending = customers.fetchCustomers(QStringLiteral("Ana"));
        customers.dispose();
        // Waiting for the call to finish before checking is the point of the test: if the events
        // were compared earlier, a late publication would go unnoticed.
        awaitTask(std::move(pending));
        // Disposal also empties the kept list, which held two activities until now.
        bloc.dispose();
        QVERIFY(bloc.fullList().isEmpty());
        QCOMPARE(events, (QStringList{"error", "loading", "list:2"}));
    }
};

// Runs with a core application and no display, which is enough for the event loop these calls
// need. The moc file is included because the Q_OBJECT class is declared in this source file rather
// than in a header.
QTEST_GUILESS_MAIN(DocumentsCallsTest)
#include "documents_calls_test.moc"
