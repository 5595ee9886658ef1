/*
 * Tests run against a station simulator living in the same process: requests go out over HTTP
 * through a small client, and both the replies and the simulator's own state are compared. The
 * usual path starts with a valid credit invoice built from a customer the simulator itself serves,
 * bends it with a JSON Patch from the data row, sends it and checks the status, the keys and the
 * Spanish message. Refusal tests of the calls that change documents also take a snapshot of
 * documents, print count, pumps and billed dispenses before the request and compare it afterwards.
 * Expected counts, ids and names come from the demo seed, so a change to that seed moves numbers
 * here too. Two tests run on an edited copy of it.
 */
#include "document_book.h"
#include "json_probe.h"
#include "model/customer.h"
#include "model/economic_activity.h"
#include "model/extra.h"
#include "record_keys.h"
#include "sim_http.h"
#include "station_simulator.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>

using Headers = SimHttp::Headers;
using Json = nlohmann::ordered_json;
using json_probe::encode;
using json_probe::Keys;
using json_probe::keysOf;
using json_probe::textOf;
using json_probe::textsOf;

// Lets a Json value travel through QVariant, which QTest::addColumn<Json>() and QFETCH(Json, ...)
// need. The macro specializes a Qt template, so it must stay at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace {

// Paths are written without the "/api-gas" prefix. The simulator's request log shows them with it,
// so tests that look into the log put it back.
const QString kDocumentPath = QStringLiteral("/public/pos/document");
const QString kByNamePath = QStringLiteral("/public/customer/name");
const QString kCarlos = QStringLiteral("1001"); // open day 7001 at La Sabana (station 11)
// The finished credit dispense of pump 5 at La Sabana, on Transportes Tico Express' line.
const QString kDispense = QStringLiteral("70009");
// Belongs to the same dispense as kDispense. An invoice line may name a dispense by id, by hash or
// by both; with both, the two must agree or the document is refused.
const QString kDispenseHash = QStringLiteral("20240301-093005-b8e2419f");
// The keys of a successful issue. A refusal carries just "status" and "msg", which the refusal
// tests check.
const Keys kIssueReplyKeys{"status", "msg", "idTransaction", "cdHacienda", "conHacienda"};
// Shared by the working day's list and the station's search, which answer in the same form.
const Keys kPageKeys{"status", "msg", "recordsTotal", "documents"};

// Despite its name, rowsOffSet counts pages from 0 and not rows: with 20 per page, page 1 starts
// at the twenty-first document. Neither number is checked here, so the refusal rows can pass a
// page of -1 or a size of 0 or 101.
QString documentsOf(const QString& workingDay, int page, int perPage = 20) {
    return QStringLiteral("/public/pos/documents?workingDay=%1&rowsOffSet=%2&rowsPerPage=%3")
        .arg(workingDay)
        .arg(page)
        .arg(perPage);
}

// The station's search path with the text encoded as one path segment.
QString filterOf(const QString& text, int page, const QString& station = QStringLiteral("11")) {
    // Concatenated, not arg()'d: the encoded text holds "%2F" and the like.
    return QStringLiteral("/public/pos/") + station + QStringLiteral("/documents/2/filter/") +
           QString::fromLatin1(QUrl::toPercentEncoding(text)) +
           QStringLiteral("?rowsOffSet=%1&rowsPerPage=20").arg(page);
}

// The key may be the 50-digit key or the 20-digit document number; the endpoint takes both. A
// single arg() is fine with encoded text, because the replaced text is not scanned again for place
// markers.
QString printPath(const QString& key) {
    return QStringLiteral("/public/print/document/%1/red")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(key)));
}

// Takes the document's id_transaction, such as 430001, and not its 20-digit number.
QString editPath(const QString& id) {
    return QStringLiteral("/public/pos/edit/document/") + id;
}

// How the station's searches compare, written independently of the simulator.
QString folded(const QString& text) {
    // Decomposition splits an accented letter into its base and a combining mark, and dropping the
    // marks leaves the base: "Núñez" becomes "Nunez" here and "nunez" after the case folding
    // below.
    QString bare;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        // Without the decomposition above, "ñ" would be a single letter character and would pass
        // this test unchanged.
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

// The customer as the terminal writes it inside a document: its own record writer over what
// the customer lookup served.
Json ticoExpress(SimHttp& http) {
    // The lookup takes its ids as JSON numbers, whereas the document's "Operation" record demands
    // the same ids as text.
    const Json find{{"idCompany", 1},
                    {"idBussinesGroup", 1},
                    {"idCountry", 1},
                    {"idTypeDocument", 2},
                    {"numDocument", "3101123456"}};
    // Sent without attendant headers, as the lookup needs none. Should the lookup fail,
    // at("customer") below throws, so a broken seed stops the test here instead of sending an odd
    // invoice.
    const SimHttp::Result found = http.send("POST", "/public/customer/find", {}, encode(find));
    return Customer::fromJson(found.json.at("customer")).toJson();
}

// What the finish page sends for Carlos' finished credit dispense at pump 5: ₡24,857.50 of
// Regular (30.5 L) on Transportes Tico Express' credit line, invoiced to the company.
Json creditInvoice(const Json& customer) {
    // Decimals of a line travel as text and idProduct as an integer; the shape check refuses
    // either one in the other form. The total is 30.5 × 815.0 = 24857.5, and the payment below
    // must match it to the céntimo.
    const Json line{{"amountDiscount", "0.0"},
                    {"authorizationHash", kDispenseHash.toStdString()},
                    {"discountPercent", "0.0"},
                    {"discountType", ""},
                    {"idActivityEconomic", "1"},
                    {"idGasAuthorization", kDispense.toStdString()},
                    {"idProduct", 2},
                    {"productCode", "COMB-REG"},
                    {"productName", "Regular"},
                    {"quantity", "30.5"},
                    {"totalLine", "24857.5"},
                    {"unitPrice", "815.0"}};
    // Here the amounts are JSON numbers, unlike those of the line. The reference "CR" has to go
    // with method 4; "EF" with this method is refused.
    const Json payment{{"cdReference", "CR"},
                       {"idPaymentMethod", "4"},
                       {"idPaymentMethodCompany", "14"},
                       {"paymentAmount", 24857.5},
                       {"totalChange", 0.0}};
    // Several values depend on each other: type "1" because there is a customer, condition "2" and
    // method 4 because "CC" is a credit sale. A row that changes only one of them is refused for
    // the mismatch, which is how the refusal rows below isolate each rule.
    const Json document{
        {"daysPaymentTerm", 30},
        {"documentDate", "2024-03-01 09:40:12"},
        {"documentPaymentDate", "2024-03-01 09:40:12"},
        {"Extras",
         Json::array(
             {Extra{QStringLiteral("1"), std::nullopt, QStringLiteral("CL-245871")}.toJson(),
              Extra{QStringLiteral("2"), std::nullopt, QStringLiteral("184250")}.toJson()})},
        {"idConceptInv", "6"},
        {"idCurrency", "1"},
        {"idEconomicActivity", "1"},
        {"idPriceList", "3"},
        {"idSaleCondition", "2"},
        {"idTypeTransaction", "1"},
        {"observations", "OBSERVACIONES:  PLACA:CL-245871 KMS:184250"},
        {"Payments", Json::array({payment})},
        {"Products", Json::array({line})},
        {"typeTransaction", "CC"}};
    // The location must be all zeros, and the ids under "Operation" must be those of attendant
    // 1001: station 11, sale point 111, sales agent 5 and open day 7001. Sending this body with
    // another attendant's tag is refused even though its shape is valid.
    return Json{{"Customer", customer},
                {"Document", document},
                {"Location", {{"accuracy", 0.0}, {"latitude", 0.0}, {"longitude", 0.0}}},
                {"Operation",
                 {{"idBussinesGroup", "1"},
                  {"idCompany", "1"},
                  {"idCountry", "1"},
                  {"idOperationCenter", "11"},
                  {"idSalesAgent", "5"},
                  {"idSalesPoint", "111"},
                  {"idWorkingDay", "7001"}}}};
}

// A cash ticket for a product bought at the counter: no customer, no dispense.
Json cashTicket(const Json& invoice, const char* quantity, const char* unitPrice,
                std::optional<const char*> totalLine, double paid) {
    // Works on a copy, so the caller's invoice stays as it was. "Location" and "Operation" are
    // taken over unchanged, and the ticket therefore belongs to the same attendant and working
    // day.
    Json body = invoice;
    body.erase("Customer");
    // A reference into body, so the assignments below change the document that is returned.
    Json& document = body["Document"];
    // These four values change together: a document without a customer must be type "4", and a
    // cash sale "C" needs condition "1".
    document["daysPaymentTerm"] = 0;
    document["idSaleCondition"] = "1";
    document["idTypeTransaction"] = "4";
    document["typeTransaction"] = "C";
    // With no extras the listed plate is null, which the totals test checks.
    document["Extras"] = Json::array();
    document["observations"] = "OBSERVACIONES:";
    // The whole payment is replaced, so the reference, the method and the company's method id all
    // switch from credit to cash at once.
    document["Payments"][0] = Json{{"cdReference", "EF"},
                                   {"idPaymentMethod", "1"},
                                   {"idPaymentMethodCompany", "11"},
                                   {"paymentAmount", paid},
                                   {"totalChange", 0.0}};
    // The line names neither an authorization nor a hash, so no dispense gets billed. Its activity
    // is null but present: leaving the key out would be refused as a malformed line.
    Json line{{"amountDiscount", "0.0"}, {"discountPercent", "0.0"},
              {"discountType", ""},      {"idActivityEconomic", nullptr},
              {"idProduct", 3},          {"productCode", "COMB-DIE"},
              {"productName", "Diésel"}, {"quantity", quantity}};
    // Without a line total the key is left out, never sent as null, because the shape check
    // refuses a null "totalLine". The simulator then works the total out from quantity, price and
    // tax.
    if (totalLine)
        line["totalLine"] = *totalLine;
    line["unitPrice"] = unitPrice;
    // Replaces the product list, so the dispense line of the invoice does not survive in the
    // ticket.
    document["Products"] = Json::array({line});
    return body;
}

} // namespace

// The sales documents on the station's side: issuing (a strict request shape, the attendant's
// own operation, totals to the céntimo, each dispense billed once and its pump freed), the
// customer search by name and the activities of a customer, printing, the working day's
// documents in pages, the station's document search with any text in its path, and amending a
// document's plate, kilometres and observations.
class DocumentEndpointsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row and not just around each test
    // function. A document issued in one row is therefore gone in the next, and counts such as 45
    // seeded documents hold at the start of every row.
    void init();
    void cleanup();

    void issuingBillsTheDispenseAndFreesItsPump();
    void aBilledDispenseIsNotBilledAgain();
    void acceptedDocumentsAreListedAsIssued_data();
    void acceptedDocumentsAreListedAsIssued();
    void malformedRequestsAreRefusedAndChangeNothing_data();
    void malformedRequestsAreRefusedAndChangeNothing();
    void totalsFollowTheCompanysTaxRule_data();
    void totalsFollowTheCompanysTaxRule();
    void bodiesThatAreNotObjectsAreRefused_data();
    void bodiesThatAreNotObjectsAreRefused();

    void customersByName_data();
    void customersByName();
    void customerSearchRefusals_data();
    void customerSearchRefusals();
    void activities_data();
    void activities();

    void printing_data();
    void printing();
    void printRefusals_data();
    void printRefusals();

    void workingDayDocumentsComeInPages_data();
    void workingDayDocumentsComeInPages();
    void documentListRefusals_data();
    void documentListRefusals();
    void searchFindsTheExactTextOfThePath_data();
    void searchFindsTheExactTextOfThePath();
    void searchIsPagedLikeTheWorkingDay();

    void amendmentIsStoredAndListed();
    void amendmentRefusals_data();
    void amendmentRefusals();

    void attendantEndpointsNeedTheTagToken_data();
    void attendantEndpointsNeedTheTagToken();
    void apiKeyGuardsEveryDocumentEndpoint_data();
    void apiKeyGuardsEveryDocumentEndpoint();
    void scriptedFaultsReachEveryDocumentEndpoint_data();
    void scriptedFaultsReachEveryDocumentEndpoint();

    void documentSeedProblemsAreReported_data();
    void documentSeedProblemsAreReported();

private:
    // Restarts the simulator on a copy of the demo seed changed by edit.
    void restartWith(const std::function<void(Json&)>& edit);
    // Sends a customer lookup to the simulator each time, so it needs http_ to be up and adds an
    // entry to the request log. Tests build the body before they start comparing state.
    Json invoiceBody() { return creditInvoice(ticoExpress(*http_)); }
    // Passing another tag sends an otherwise unchanged body as a different attendant, which is how
    // the rules about the attendant's own operation are tested.
    SimHttp::Result issue(const Json& body, const QString& tag = kCarlos) {
        return http_->send("POST", kDocumentPath, http_->as(tag), encode(body));
    }
    SimHttp::Result get(const QString& path, const QString& tag = kCarlos) {
        return http_->send("GET", path, http_->as(tag));
    }
    // The item of the working day's list with this id, or null.
    Json listed(const QString& workingDay, const QString& id);
    // Everything the document endpoints can change, to show that a refusal changed nothing.
    Json snapshot() const;
    // Kept out of the slots section so that Qt Test does not run it as a test; three _data()
    // functions call it to share the same rows.
    static void addEndpointRows();

    // Declared before http_, which is built on it. Members are destroyed in reverse order, so the
    // client goes first even when cleanup() has not run.
    std::unique_ptr<StationSimulator> sim_;
    std::unique_ptr<SimHttp> http_;
    // Holds the edited seed files and is removed with the test object. Rows write the same file
    // names again, so each write truncates the older content.
    QTemporaryDir seedDir_;
};

void DocumentEndpointsTest::init() {
    sim_ = std::make_unique<StationSimulator>();
    // Checked before start() so that a seed the simulator cannot read shows its own message
    // instead of a bare failure to start.
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());
    http_ = std::make_unique<SimHttp>(*sim_);
}

// The client goes before the simulator it was built on.
void DocumentEndpointsTest::cleanup() {
    http_.reset();
    sim_.reset();
}

// The QVERIFY checks in here return from this function only, not from the test that called it. A
// caller has to look at QTest::currentTestFailed() before it goes on.
void DocumentEndpointsTest::restartWith(const std::function<void(Json&)>& edit) {
    QFile original(StationSimulator::defaultSeedPath());
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Json is ordered_json, so the copy keeps the key order of the original seed and differs only
    // where edit changes it.
    Json seed = Json::parse(original.readAll().toStdString());
    edit(seed);
    const QString path = seedDir_.filePath(QStringLiteral("seed.json"));
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(QByteArray::fromStdString(seed.dump()));
    // Closing flushes the data to disk; the simulator opens the same path a few lines below.
    copy.close();
    // The client must let go before its simulator is replaced. In the next statement the new
    // simulator is constructed while the old one still exists, but start() is called once the old
    // one is gone.
    http_.reset();
    sim_ = std::make_unique<StationSimulator>(path);
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());
    http_ = std::make_unique<SimHttp>(*sim_);
}

// Asks the HTTP endpoint as the default attendant and not the simulator's memory, so it shows what
// a terminal would read. It looks at up to ten pages of 20, that is 200 documents.
Json DocumentEndpointsTest::listed(const QString& workingDay, const QString& id) {
    for (int page = 0; page < 10; ++page) {
        const SimHttp::Result result = get(documentsOf(workingDay, page));
        // A refused request has no "documents" key and at() throws, so a wrong working day does
        // not look like a missing document.
        const Json& documents = result.json.at("documents");
        for (const Json& item : documents) {
            // The item is copied out, as the reply that owns it ends with this pass of the loop.
            if (textOf(item, "id_transaction") == id)
                return item;
        }
        // The first empty page ends the search. With 46 documents the pages hold 20, 20, 6 and 0,
        // and the fourth request is the last.
        if (documents.empty())
            break;
    }
    return Json();
}

// Reads the simulator's objects directly, so taking a snapshot adds nothing to the request log and
// works whatever the endpoints answer. The comparison covers the full list items but only the
// number of printed documents.
Json DocumentEndpointsTest::snapshot() const {
    Json state = Json::object();
    state["documents"] = Json::array();
    for (const DocumentBook::Document& document : sim_->documents().documents())
        state["documents"].push_back(document.item);
    state["printed"] = sim_->printedDocuments().size();
    // Only the pumps of station 11 are included, the station whose dispenses these tests bill.
    state["pumps"] = sim_->pumps(QStringLiteral("11"));
    // The dispenses that the refusal rows name: 70009 is finished, 70012 is still pumping and
    // 71001 belongs to another station. The result of find() is used without a check, so all three
    // must exist in the seed.
    for (const char* id : {"70009", "70012", "71001"})
        state["billed"][id] =
            sim_->authorizations().find(QLatin1String(id))->billedBy.toStdString();
    return state;
}

void DocumentEndpointsTest::issuingBillsTheDispenseAndFreesItsPump() {
    const Json body = invoiceBody();
    // The spy has to exist before the request, because it records only the signals sent after its
    // creation.
    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);

    const SimHttp::Result result = issue(body);
    QCOMPARE(result.status, 200);
    QCOMPARE(keysOf(result.json), kIssueReplyKeys);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(result.json, "msg"),
             QStringLiteral("Factura electrónica emitida correctamente"));

    // Numbered like an electronic invoice: branch 011, terminal 00111, type 01, and a 50-digit
    // key of Costa Rica, today, the company's identification and that number.
    const QString number = textOf(result.json, "cdHacienda");
    const QString key = textOf(result.json, "conHacienda");
    // The ten fixed digits are 3 for the branch, 5 for the terminal and 2 for the type; ten more
    // make 20. The running number itself is left open, so a longer seed does not break the check.
    QVERIFY2(QRegularExpression(QStringLiteral("^0110011101\\d{10}$")).match(number).hasMatch(),
             qPrintable(number));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{50}$")).match(key).hasMatch(),
             qPrintable(key));
    // The positions add up as 3 + 6 + 12 + 20 = 41 digits. The remaining nine are covered only by
    // the pattern above, which asks for digits.
    QCOMPARE(key.left(3), QStringLiteral("506"));
    // The key carries the day of issue and not the document's own date: the request says
    // 2024-03-01, yet today's date is expected here.
    QCOMPARE(key.mid(3, 6), QDate::currentDate().toString(QStringLiteral("ddMMyy")));
    // The company's ten-digit identification 3101654321 is filled up with zeros on the left to
    // twelve places.
    QCOMPARE(key.mid(9, 12), QStringLiteral("003101654321"));
    QCOMPARE(key.mid(21, 20), number);

    // Kept with the request as it arrived, the dispense it billed and the working day.
    const QList<DocumentBook::Document> issued = sim_->issuedDocuments();
    // Seeded documents do not count here. The working day lists 45 of them, and still this list
    // holds just the one issued now.
    QCOMPARE(issued.size(), 1);
    // ordered_json compares objects in key order too, so this also shows that the keys were kept
    // in the order in which they arrived.
    QCOMPARE(issued[0].request, body);
    QCOMPARE(issued[0].id, textOf(result.json, "idTransaction"));
    QCOMPARE(issued[0].workingDayId, QStringLiteral("7001"));
    // The dispense is recorded from both sides: the document names its authorization, and the
    // authorization, checked next, names the document that billed it.
    QCOMPARE(issued[0].authorizationIds, QStringList{kDispense});
    QCOMPARE(sim_->authorizations().find(kDispense)->billedBy, issued[0].id);

    // Pump 5 is free again and the feed says so.
    QVERIFY(published.contains(QVariantList{QStringLiteral("11")}));
    // Pumps are listed from 1, so index 4 is pump 5; the next check confirms it before the states
    // are read.
    const Json pump = sim_->pumps(QStringLiteral("11"))[4];
    QCOMPARE(textOf(pump, "fp"), QStringLiteral("5"));
    QCOMPARE(textOf(pump, "tstat"), QStringLiteral("I"));
    QCOMPARE(textOf(pump, "pstat"), QStringLiteral("i"));
    // The keys must stay in the record with a null value. On a const Json, operator[] requires the
    // key to exist, so a dropped key would not simply read as null.
    for (const char* key : {"personName", "idGasAuthorization", "amount", "volume", "idUser"})
        QVERIFY2(pump[key].is_null(), key);
    // The take-over no longer offers the dispense for billing.
    const SimHttp::Result again = http_->send(
        "GET", QStringLiteral("/public/pumps/pump/continue/5"),
        http_->as(kCarlos, {{"idCompany", "1"}, {"idOperationCenter", "11"}, {"force", "0"}}));
    // Asked without force and as the attendant who issued the invoice, so the refusal comes from
    // the dispense being billed and not from somebody else holding the pump.
    QCOMPARE(textOf(again.json, "msg"),
             QStringLiteral("La bomba 5 no tiene un despacho pendiente"));

    // Listed first (newest) in the working day, as the documents page reads it.
    const SimHttp::Result first = get(documentsOf(QStringLiteral("7001"), 0));
    // The 45 seeded documents of the day plus the one just issued.
    QCOMPARE(textOf(first.json, "recordsTotal"), QStringLiteral("46"));
    const Json& item = first.json.at("documents").at(0);
    // The new item must have the same keys as the record the terminal reads, including those that
    // have no value in this document.
    QCOMPARE(keysOf(item), keysOf(record_keys::document));
    QCOMPARE(textOf(item, "id_transaction"), issued[0].id);
    QCOMPARE(textOf(item, "cd_transaction"), number);
    QCOMPARE(textOf(item, "cd_transaction_hacienda"), key);
    QCOMPARE(textOf(item, "nm_identification"), QStringLiteral("Cédula Jurídica"));
    QCOMPARE(textOf(item, "person_name_customer"), QStringLiteral("Transportes Tico Express"));
    QCOMPARE(textOf(item, "person_identification_customer"), QStringLiteral("3101123456"));
    QCOMPARE(textOf(item, "is_default_customer"), QStringLiteral("0"));
    // Both totals are equal because the line brought its own total, which stands whatever the tax.
    // They are listed with two decimals, although the request said 24857.5.
    QCOMPARE(textOf(item, "total_amount"), QStringLiteral("24857.50"));
    QCOMPARE(textOf(item, "total_document"), QStringLiteral("24857.50"));
    // Plate and kilometres come from the document's extras "1" and "2". No extra holds remarks
    // here, so the observations are those of the document itself.
    QCOMPARE(textOf(item, "plate"), QStringLiteral("CL-245871"));
    QCOMPARE(textOf(item, "km"), QStringLiteral("184250"));
    QCOMPARE(textOf(item, "observations"),
             QStringLiteral("OBSERVACIONES:  PLACA:CL-245871 KMS:184250"));
}

// Billing must be safe to repeat from the terminal's side: a second request is refused and points
// to the document that already exists, without a second entry in the books.
void DocumentEndpointsTest::aBilledDispenseIsNotBilledAgain() {
    const Json body = invoiceBody();
    const SimHttp::Result first = issue(body);
    QCOMPARE(textOf(first.json, "status"), QStringLiteral("SUCCESS"));
    // Taken after the first issue, so it already holds the new document and the billed dispense.
    // The comparison below then shows that the repeats added nothing.
    const Json before = snapshot();

    // The same request again (a second tap, a retry after a lost reply), and the dispense named
    // by its hash only.
    Json byHash = body;
    // Only the hash is left. The expected message still names 70009, so the hash has to be
    // resolved to its authorization before the check for earlier billing.
    byHash["Document"]["Products"][0].erase("idGasAuthorization");
    for (const Json& again : {body, byHash}) {
        const SimHttp::Result refused = issue(again);
        QCOMPARE(keysOf(refused.json), (Keys{"status", "msg"}));
        QCOMPARE(textOf(refused.json, "status"), QStringLiteral("ERROR"));
        // The message gives the first document's 20-digit number and not its internal id, so the
        // attendant can find it in the list.
        QCOMPARE(textOf(refused.json, "msg"),
                 QStringLiteral("La autorización 70009 ya fue facturada en el documento %1")
                     .arg(textOf(first.json, "cdHacienda")));
    }
    QCOMPARE(snapshot(), before);
    QCOMPARE(sim_->issuedDocuments().size(), 1);
}

void DocumentEndpointsTest::acceptedDocumentsAreListedAsIssued_data() {
    QTest::addColumn<Json>("patch"); // JSON Patch over the credit invoice; empty: as it is
    QTest::addColumn<QString>("msg");
    QTest::addColumn<Json>("expected"); // members of the list item

    // An empty patch has no operations and leaves the invoice as built, so the plain case runs
    // through the same code as the others.
    QTest::newRow("credit invoice of the dispense")
        << Json::array() << "Factura electrónica emitida correctamente"
        << Json{{"person_name_customer", "Transportes Tico Express"},
                {"plate", "CL-245871"},
                {"km", "184250"},
                {"is_default_customer", "0"}};
    // A new customer typed on the form: not in the station's directory, with a last name.
    QTest::newRow("invoice to a new customer")
        << Json::array({Json{{"op", "replace"},
                             {"path", "/Customer"},
                             {"value",
                              {{"idTypeIdentification", "1"},
                               {"cdTypeIdentification", "01"},
                               {"nmIdentification", "Cédula Física"},
                               {"cdIdentification", "402220333"},
                               {"name", "Rebeca"},
                               {"lastName", "Alvarado Peña"},
                               {"enabled", nullptr},
                               {"comercialName", "Rebeca"},
                               {"fiscalName", "Rebeca"},
                               {"idEconomicActivity", 1},
                               {"customerExtras", Json::array()}}}}})
        << "Factura electrónica emitida correctamente"
        << Json{{"person_name_customer", "Rebeca Alvarado Peña"},
                {"nm_identification", "Cédula Física"},
                {"person_identification_customer", "402220333"}};
    // The invoice page's extras: plate, km and observations each with their key.
    QTest::newRow("invoice with the three extras")
        << Json::array({Json{{"op", "replace"},
                             {"path", "/Document/Extras"},
                             {"value",
                              {Extra::plate(QStringLiteral("BKM-457")).toJson(),
                               Extra::kilometres(QStringLiteral("98000")).toJson(),
                               Extra::remarks(QStringLiteral("Llantas revisadas")).toJson()}}}})
        << "Factura electrónica emitida correctamente"
        << Json{{"plate", "BKM-457"}, {"km", "98000"}, {"observations", "Llantas revisadas"}};
}

// Only the members named in the row are compared, so a row states what is special about it. In the
// row with three extras the document's own observations are still the original text, and the
// remark in the extras is expected in the list instead.
void DocumentEndpointsTest::acceptedDocumentsAreListedAsIssued() {
    QFETCH(Json, patch);
    QFETCH(QString, msg);
    QFETCH(Json, expected);

    // patch() returns a changed copy and throws when an operation does not apply, so a row whose
    // path no longer exists fails instead of passing unchanged.
    const Json body = invoiceBody().patch(patch);
    const SimHttp::Result result = issue(body);
    QCOMPARE(textOf(result.json, "msg"), msg);
    // Digits 8 and 9 follow the 3 of the branch and the 5 of the terminal and give the document
    // type: 01 for an invoice, 04 for a ticket.
    QCOMPARE(textOf(result.json, "cdHacienda").mid(8, 2), QStringLiteral("01"));
    // If the document is not in the list this is null, and the at() below throws on it.
    const Json item = listed(QStringLiteral("7001"), textOf(result.json, "idTransaction"));
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(item.at(it.key()), it.value());
    QCOMPARE(sim_->issuedDocuments().size(), 1);
    QCOMPARE(sim_->issuedDocuments()[0].request, body);
}

// Each row breaks one rule of a request that is otherwise valid. Where a single change would break
// two rules, the patch repairs the second, so that the expected message can come from one cause
// only.
void DocumentEndpointsTest::malformedRequestsAreRefusedAndChangeNothing_data() {
    QTest::addColumn<Json>("patch"); // JSON Patch over the valid credit invoice
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    // A JSON Patch "replace" needs an existing target. A misspelled path therefore fails while
    // patching and cannot turn into a test of an unknown key.
    const auto replace = [](const char* path, Json value) {
        return Json::array({Json{{"op", "replace"}, {"path", path}, {"value", std::move(value)}}});
    };
    // On an object, "add" creates the member, which is what the rows with unknown keys need.
    const auto add = [](const char* path, Json value) {
        return Json::array({Json{{"op", "add"}, {"path", path}, {"value", std::move(value)}}});
    };
    const auto remove = [](const char* path) {
        return Json::array({Json{{"op", "remove"}, {"path", path}}});
    };
    // Problems of shape are answered with HTTP 400 and a common prefix, followed by the full path
    // of the offending member, such as Document.Products[0].quantity.
    const auto shape = [](const char* name, const Json& patch, const char* problem) {
        QTest::newRow(name) << patch << kCarlos << 400
                            << QStringLiteral("Solicitud inválida: ") + QString::fromUtf8(problem);
    };
    // A well-formed request that breaks a business rule gets HTTP 200 with status "ERROR", so the
    // HTTP code alone does not tell a refusal from a success.
    const auto refusal = [](const char* name, const Json& patch, const QString& msg,
                            const QString& tag = kCarlos) {
        QTest::newRow(name) << patch << tag << 200 << msg;
    };

    // The shape: keys and JSON types.
    shape("not an object", replace("", "factura"), "el cuerpo debe ser un objeto JSON");
    shape("no document", remove("/Document"), "falta \"Document\"");
    shape("unknown record", add("/Cliente", Json::object()), "clave desconocida \"Cliente\"");
    shape("customer null", replace("/Customer", nullptr), "\"Customer\" debe ser un objeto");
    // The interface's own spelling is "idBussinesGroup". The usual spelling added beside it is an
    // unknown key, so nobody should correct the name on one side only.
    shape("group key spelled the usual way", add("/Operation/idBusinessGroup", "1"),
          "clave desconocida \"Operation.idBusinessGroup\"");
    shape("company as a number", replace("/Operation/idCompany", 1),
          "\"Operation.idCompany\" debe ser texto");
    shape("no working day", remove("/Operation/idWorkingDay"), "falta \"Operation.idWorkingDay\"");
    shape("payment term as text", replace("/Document/daysPaymentTerm", "30"),
          "\"Document.daysPaymentTerm\" debe ser un número entero");
    // 30.0 is a floating-point value in JSON terms and is sent as "30.0", so it is refused
    // although its value is whole.
    shape("payment term as a fraction", replace("/Document/daysPaymentTerm", 30.0),
          "\"Document.daysPaymentTerm\" debe ser un número entero");
    shape("negative payment term", replace("/Document/daysPaymentTerm", -1),
          "\"Document.daysPaymentTerm\" no puede ser negativo");
    shape("concept as a number", replace("/Document/idConceptInv", 6),
          "\"Document.idConceptInv\" debe ser texto");
    shape("date in another form", replace("/Document/documentDate", "01/03/2024 09:40"),
          "\"Document.documentDate\" debe tener la forma yyyy-MM-dd HH:mm:ss");
    // The text has the right pattern but no such day: February 2024 has 29 days. The check must
    // therefore read the date and not just match digits.
    shape("date that does not exist",
          replace("/Document/documentPaymentDate", "2024-02-30 09:40:12"),
          "\"Document.documentPaymentDate\" debe tener la forma yyyy-MM-dd HH:mm:ss");
    shape("extras not a list", replace("/Document/Extras", Json::object()),
          "\"Document.Extras\" debe ser una lista");
    shape("extra without value", remove("/Document/Extras/0/value"),
          "falta \"Document.Extras[0].value\"");
    shape("no payment", replace("/Document/Payments", Json::array()),
          "\"Document.Payments\" debe tener exactamente un pago");
    // Copying to index 1 of a list with one element appends, so the document has two identical and
    // individually valid payments.
    shape("two payments",
          Json::array({Json{
              {"op", "copy"}, {"from", "/Document/Payments/0"}, {"path", "/Document/Payments/1"}}}),
          "\"Document.Payments\" debe tener exactamente un pago");
    shape("amount as text", replace("/Document/Payments/0/paymentAmount", "24857.5"),
          "\"Document.Payments[0].paymentAmount\" debe ser un número");
    // The change must be present even though zero is the only value accepted, as the row with
    // change given shows.
    shape("no change", remove("/Document/Payments/0/totalChange"),
          "falta \"Document.Payments[0].totalChange\"");
    shape("no lines", replace("/Document/Products", Json::array()),
          "\"Document.Products\" debe tener al menos una línea");
    shape("product id as text", replace("/Document/Products/0/idProduct", "2"),
          "\"Document.Products[0].idProduct\" debe ser un número entero");
    shape("quantity as a number", replace("/Document/Products/0/quantity", 30.5),
          "\"Document.Products[0].quantity\" debe ser un número decimal en texto");
    shape("price with a decimal comma", replace("/Document/Products/0/unitPrice", "815,0"),
          "\"Document.Products[0].unitPrice\" debe ser un número decimal en texto");
    // Null is not the same as left out: a line without "totalLine" is accepted and its total
    // calculated, while a null one is malformed.
    shape("line total null", replace("/Document/Products/0/totalLine", nullptr),
          "\"Document.Products[0].totalLine\" debe ser un número decimal en texto");
    shape("hash null", replace("/Document/Products/0/authorizationHash", nullptr),
          "\"Document.Products[0].authorizationHash\" debe ser texto");
    // The key is required although its value may be null, as the cash ticket sends it.
    shape("line without activity", remove("/Document/Products/0/idActivityEconomic"),
          "falta \"Document.Products[0].idActivityEconomic\"");
    // Real coordinates are refused; the terminal has to send zeros.
    shape("latitude of the station", replace("/Location/latitude", 9.9381),
          "\"Location.latitude\" debe ser 0");
    shape("accuracy as text", replace("/Location/accuracy", "0"),
          "\"Location.accuracy\" debe ser un número");
    shape("customer enabled as text", replace("/Customer/enabled", "true"),
          "\"Customer.enabled\" debe ser booleano o null");
    shape("customer activity as text", replace("/Customer/idEconomicActivity", "620"),
          "\"Customer.idEconomicActivity\" debe ser un número entero");
    // An optional key may be missing but not null. The new customer in the accepted rows has no
    // "address" at all and passes.
    shape("optional customer key null", replace("/Customer/address", nullptr),
          "\"Customer.address\" debe ser texto");
    shape("customer without last name", remove("/Customer/lastName"),
          "falta \"Customer.lastName\"");
    shape("extra of a customer cut short", remove("/Customer/customerExtras/0/informationTwo"),
          "falta \"Customer.customerExtras[0].informationTwo\"");

    // The operation must be the attendant's own.
    refusal("another company", replace("/Operation/idCompany", "2"),
            "La empresa no corresponde al pistero");
    refusal("another group", replace("/Operation/idBussinesGroup", "9"),
            "El grupo empresarial no corresponde a la empresa");
    refusal("another country", replace("/Operation/idCountry", "2"),
            "El país no corresponde a la empresa");
    refusal("another station", replace("/Operation/idOperationCenter", "12"),
            "La estación de servicio no corresponde al pistero");
    refusal("another sales agent", replace("/Operation/idSalesAgent", "6"),
            "El agente de ventas no corresponde a la estación");
    refusal("another sale point", replace("/Operation/idSalesPoint", "211"),
            "El punto de venta no corresponde al pistero");
    // 7003 is a real working day of the same station but of another attendant, so this checks
    // ownership and not existence. The message names both days.
    refusal("another working day", replace("/Operation/idWorkingDay", "7003"),
            "El turno 7003 no es su turno abierto (7001)");
    // The body is untouched and only the attendant changes; 1002 has no open day to compare with
    // the request.
    refusal("attendant without an open day", Json::array(), "No tiene un turno abierto",
            QStringLiteral("1002"));
    refusal("attendant of another company", Json::array(), "La empresa no corresponde al pistero",
            QStringLiteral("2001"));

    // The document's own rules.
    refusal("ticket type with a customer", replace("/Document/idTypeTransaction", "4"),
            "Un documento con cliente es una factura (tipo \"1\") y uno sin cliente un tiquete "
            "(tipo \"4\")");
    // The rule from its other side: here the type stays "1" and the customer is taken away.
    refusal("invoice type without a customer", remove("/Customer"),
            "Un documento con cliente es una factura (tipo \"1\") y uno sin cliente un tiquete "
            "(tipo \"4\")");
    refusal("cash condition for a credit sale", replace("/Document/idSaleCondition", "1"),
            "La condición de venta no corresponde al tipo de transacción: \"2\" a crédito, \"1\" "
            "de contado");
    refusal("unknown transaction type", replace("/Document/typeTransaction", "X"),
            "Tipo de transacción inválido");
    refusal("unknown currency", replace("/Document/idCurrency", "9"), "Moneda no encontrada");
    refusal("activity of another company", replace("/Document/idEconomicActivity", "3"),
            "La actividad económica 3 no es de la empresa");
    // The number has 8 digits where the valid one, 3101123456, has 10. The expected length depends
    // on the identification type named in the message.
    refusal("customer number of the wrong length",
            replace("/Customer/cdIdentification", "31011234"),
            "El número de identificación 31011234 no es válido para Cédula Jurídica");
    // Null passes the shape check for this key, so the answer is a refusal of the rule with HTTP
    // 200 and not a 400.
    refusal("customer without identification", replace("/Customer/idTypeIdentification", nullptr),
            "El cliente debe tener tipo y número de identificación");
    // Blanks alone do not count as a name.
    refusal("customer without a name", replace("/Customer/name", "  "),
            "El cliente debe tener un nombre");

    // The payment.
    refusal("unknown payment method", replace("/Document/Payments/0/idPaymentMethod", "9"),
            "Método de pago no encontrado");
    // The whole payment becomes a consistent cash payment, so reference and method agree and only
    // the clash with the credit sale is left to refuse.
    refusal("cash method for a credit sale",
            replace("/Document/Payments/0", {{"cdReference", "EF"},
                                             {"idPaymentMethod", "1"},
                                             {"idPaymentMethodCompany", "11"},
                                             {"paymentAmount", 24857.5},
                                             {"totalChange", 0.0}}),
            "El método de pago Efectivo no se admite para el tipo de transacción CC");
    refusal("reference of another method", replace("/Document/Payments/0/cdReference", "EF"),
            "La referencia del pago no corresponde al método Crédito");
    refusal("change given", replace("/Document/Payments/0/totalChange", 100.0),
            "El vuelto debe ser cero");

    // The totals and the dispenses.
    refusal("one céntimo short", replace("/Document/Payments/0/paymentAmount", 24857.49),
            "El monto del pago (₡24,857.49) no coincide con el total de las líneas (₡24,857.50)");
    // The line total is removed so that it has to be calculated: 1e300 × 1e300 is beyond the range
    // of a double. The answer must be the limit message and not a comparison with infinity.
    refusal(
        "absurd quantities",
        Json::array(
            {Json{{"op", "remove"}, {"path", "/Document/Products/0/totalLine"}},
             Json{{"op", "replace"}, {"path", "/Document/Products/0/quantity"}, {"value", "1e300"}},
             Json{{"op", "replace"},
                  {"path", "/Document/Products/0/unitPrice"},
                  {"value", "1e300"}}}),
        "El monto del documento supera el máximo permitido");
    // The lines are ordinary here and only the payment is huge, so the limit has to be applied to
    // the payment as well and before the two are compared.
    refusal("absurd payment", replace("/Document/Payments/0/paymentAmount", 1e300),
            "El monto del documento supera el máximo permitido");
    refusal("unknown product", replace("/Document/Products/0/idProduct", 99),
            "Producto 99 no encontrado");
    refusal("unknown authorization", replace("/Document/Products/0/idGasAuthorization", "99999"),
            "La autorización 99999 no existe");
    // Authorization 70012 is also still pumping, yet the message is about the hash, so the pair is
    // checked before the state of the dispense.
    refusal("hash of another dispense", replace("/Document/Products/0/idGasAuthorization", "70012"),
            "El hash 20240301-093005-b8e2419f no corresponde a la autorización 70012");
    // With no id to quote, the message repeats the hash as it was sent.
    refusal(
        "unknown hash alone",
        Json::array({Json{{"op", "remove"}, {"path", "/Document/Products/0/idGasAuthorization"}},
                     Json{{"op", "replace"},
                          {"path", "/Document/Products/0/authorizationHash"},
                          {"value", "20240301-000000-00000000"}}}),
        "La autorización 20240301-000000-00000000 no existe");
    // Id and hash both belong to 70012, so the pair agrees and the unfinished dispense is the only
    // reason left.
    refusal("dispense still pumping",
            Json::array({Json{{"op", "replace"},
                              {"path", "/Document/Products/0/idGasAuthorization"},
                              {"value", "70012"}},
                         Json{{"op", "replace"},
                              {"path", "/Document/Products/0/authorizationHash"},
                              {"value", "20240301-094110-4f1c2a9b"}}}),
            "El despacho de la autorización 70012 aún no termina");
    // The hash of 70009 is removed, because it would contradict the id and could hide the check of
    // the station.
    refusal(
        "dispense of another station",
        Json::array({Json{{"op", "replace"},
                          {"path", "/Document/Products/0/idGasAuthorization"},
                          {"value", "71001"}},
                     Json{{"op", "remove"}, {"path", "/Document/Products/0/authorizationHash"}}}),
        "La autorización 71001 no es de esta estación");
    // The payment is raised to 2 × 24857.5 = 49715.0 so that the totals agree and only the
    // repeated dispense is wrong.
    refusal("the same dispense twice",
            Json::array({Json{{"op", "copy"},
                              {"from", "/Document/Products/0"},
                              {"path", "/Document/Products/1"}},
                         Json{{"op", "replace"},
                              {"path", "/Document/Payments/0/paymentAmount"},
                              {"value", 49715.0}}}),
            "La autorización 70009 aparece dos veces en el documento");
}

void DocumentEndpointsTest::malformedRequestsAreRefusedAndChangeNothing() {
    QFETCH(Json, patch);
    QFETCH(QString, tag);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const Json body = invoiceBody().patch(patch);
    // Taken after the body is built, just before the request that must have no effect.
    const Json before = snapshot();
    const SimHttp::Result result = issue(body, tag);
    QCOMPARE(result.status, httpStatus);
    // A refusal must not carry a transaction id or a document number, not even an empty one.
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    QCOMPARE(snapshot(), before);
    QVERIFY(sim_->issuedDocuments().isEmpty());
}

// With tax rule "2" the tax is added to a calculated line; with "1" the price already contains it.
// A line that brings its own total is taken as it is. A null in the last column marks a row where
// the payment does not match and the ticket must be refused.
void DocumentEndpointsTest::totalsFollowTheCompanysTaxRule_data() {
    QTest::addColumn<QString>("taxManage"); // the company's id_tax_manage
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("totalLine"); // null: no "totalLine" key
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("total"); // the lines' total with tax, as listed
    QTest::addColumn<QString>("sale");  // before tax; null when refused

    // Diésel carries 13 % here.
    QTest::newRow("tax added to a price without it") << "2"
                                                     << "2.0"
                                                     << "1000.0" << QString() << 2260.0 << "2260.00"
                                                     << "2000.00";
    // 2.0 × 1000.0 = 2000.00, and 13 % on top gives 2260.00. Paying 2000 is therefore short, and
    // the refusal names 2260.00 as the lines' total.
    QTest::newRow("tax forgotten") << "2"
                                   << "2.0"
                                   << "1000.0" << QString() << 2000.0 << "2260.00" << QString();
    // Same quantity, price and rule as above, but the given 2000.0 is not taxed again, so total
    // and sale are both 2000.00.
    QTest::newRow("a line total stands whatever the tax") << "2"
                                                          << "2.0"
                                                          << "1000.0"
                                                          << "2000.0" << 2000.0 << "2000.00"
                                                          << "2000.00";
    // The sale amount is listed equal to the total: the tax contained in the price is not taken
    // out of it.
    QTest::newRow("prices already with tax") << "1"
                                             << "2.0"
                                             << "1000.0" << QString() << 2000.0 << "2000.00"
                                             << "2000.00";
    QTest::newRow("tax added where prices have it")
        << "1"
        << "2.0"
        << "1000.0" << QString() << 2260.0 << "2000.00" << QString();
    // 1.25 × 815.0 = 1018.75 exactly. The next row pays one céntimo more, which shows that no
    // tolerance is allowed upwards either.
    QTest::newRow("exact to the céntimo") << "1"
                                          << "1.25"
                                          << "815.0" << QString() << 1018.75 << "1018.75"
                                          << "1018.75";
    QTest::newRow("one céntimo over") << "1"
                                      << "1.25"
                                      << "815.0" << QString() << 1018.76 << "1018.75" << QString();
}

void DocumentEndpointsTest::totalsFollowTheCompanysTaxRule() {
    QFETCH(QString, taxManage);
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, totalLine);
    QFETCH(double, paid);
    QFETCH(QString, total);
    QFETCH(QString, sale);

    // Replaces the simulator that init() started. The product is picked by its position in the
    // seed, and the ticket by its id 3, so both must keep meaning Diésel.
    restartWith([&](Json& seed) {
        seed["companies"][0]["id_tax_manage"] = taxManage.toStdString();
        seed["products"][2]["porcent_tax"] = "13.00";
    });
    // A failed check inside restartWith() does not end this test, and going on would use a client
    // or a simulator that may not be there.
    if (QTest::currentTestFailed())
        return;
    // The strings must outlive the call below, since cashTicket() receives plain pointers into
    // them. It copies the text into the returned Json, so nothing points here afterwards.
    const std::string q = quantity.toStdString();
    const std::string p = unitPrice.toStdString();
    const std::string t = totalLine.toStdString();
    // A null QString means that the row has no line total and becomes nullopt, which leaves the
    // key out of the request.
    const Json body =
        cashTicket(invoiceBody(), q.c_str(), p.c_str(),
                   totalLine.isNull() ? std::nullopt : std::optional<const char*>(t.c_str()), paid);
    const SimHttp::Result result = issue(body);
    // A null "sale" marks the refused rows. An empty text would not do, because isNull() tells the
    // two apart.
    if (sale.isNull()) {
        QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
        // Only the end of the message is compared, the part with the lines' total. The English
        // locale gives the form of the station's messages, for example 2260.00 as "2,260.00".
        QVERIFY2(
            textOf(result.json, "msg")
                .endsWith(QStringLiteral("no coincide con el total de las líneas (₡%1)")
                              .arg(QLocale(QLocale::English).toString(total.toDouble(), 'f', 2))),
            qPrintable(textOf(result.json, "msg")));
        QVERIFY(sim_->issuedDocuments().isEmpty());
        return;
    }
    QCOMPARE(textOf(result.json, "msg"),
             QStringLiteral("Tiquete electrónico emitido correctamente"));
    const Json item = listed(QStringLiteral("7001"), textOf(result.json, "idTransaction"));
    QCOMPARE(textOf(item, "total_document"), total);
    QCOMPARE(textOf(item, "total_amount"), sale);
    // A ticket goes to the walk-in customer, who has no identification.
    QCOMPARE(textOf(item, "person_name_customer"), QStringLiteral("Cliente Contado"));
    QCOMPARE(textOf(item, "is_default_customer"), QStringLiteral("1"));
    // Null and not an empty text: a ticket has no identification to show.
    QVERIFY(item.at("person_identification_customer").is_null());
    QVERIFY(item.at("plate").is_null());
    QCOMPARE(textOf(result.json, "cdHacienda").mid(8, 2), QStringLiteral("04"));
}

// Five bodies are each sent to the three endpoints that read a JSON body with an attendant or
// customer name: plain text, a list, nothing at all, a truncated object and bytes that are not
// valid UTF-8.
void DocumentEndpointsTest::bodiesThatAreNotObjectsAreRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("msg");

    // Only issuing says what is wrong with the body; the name search and the amendment answer with
    // the bare text.
    const QString document =
        QStringLiteral("Solicitud inválida: el cuerpo debe ser un objeto JSON");
    const QString invalid = QStringLiteral("Solicitud inválida");
    // Document 430001 exists in the seed, so a refusal can come only from the body and not from an
    // unknown id.
    const QString edit = editPath(QStringLiteral("430001"));
    for (const QByteArray& body : {QByteArray("no es JSON"), QByteArray("[]"), QByteArray(),
                                   QByteArray("{\"Document\":"), QByteArray("\xff\xfe{}")}) {
        // Row names use the bytes in hexadecimal, because some bodies are not printable and each
        // row needs a readable name of its own.
        const QByteArray shown = body.isEmpty() ? QByteArray("empty") : body.toHex();
        QTest::addRow("document %s", shown.constData())
            << QByteArray("POST") << kDocumentPath << body << document;
        QTest::addRow("name %s", shown.constData())
            << QByteArray("POST") << kByNamePath << body << invalid;
        QTest::addRow("edit %s", shown.constData()) << QByteArray("PUT") << edit << body << invalid;
    }
}

void DocumentEndpointsTest::bodiesThatAreNotObjectsAreRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, msg);

    const Json before = snapshot();
    // A valid attendant is sent along, so the missing-tag answer of 401 cannot come first.
    const SimHttp::Result result = http_->send(method, path, http_->as(kCarlos), body);
    QCOMPARE(result.status, 400);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    QCOMPARE(snapshot(), before);
}

void DocumentEndpointsTest::customersByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("numbers"); // in the station's order

    // The order is part of the expectation and is not numeric: 205430981 comes before 109870654.
    const QStringList nunez{QStringLiteral("205430981"), QStringLiteral("109870654")};
    QTest::newRow("first name") << "Laura" << QStringList{"114560789"};
    QTest::newRow("accents typed") << "Núñez" << nunez;
    QTest::newRow("accents left out, capitals") << "NUNEZ" << nunez;
    // The same two customers match by their first names, typed here without the accent.
    QTest::newRow("two first names with José") << "jose" << nunez;
    QTest::newRow("across name and last name") << "laura castro" << QStringList{"114560789"};
    QTest::newRow("last name only") << "castro méndez" << QStringList{"114560789"};
    // Outer blanks are dropped and inner ones collapsed before comparing, and "Ü" matches as "u"
    // whatever its case.
    QTest::newRow("blanks around and between")
        << "  sophie   MÜLLER " << QStringList{"155812345678"};
    QTest::newRow("eñe as an n") << "nandu" << QStringList{"3101987654"};
    QTest::newRow("commercial name") << "Tico Express" << QStringList{"3101123456"};
    QTest::newRow("symbols in the name") << "100%" << QStringList{"3102100100"};
    QTest::newRow("question marks") << "¿qué hay?" << QStringList{"3101777888"};
    // Finding nobody is a success with an empty list and not an error.
    QTest::newRow("nobody") << "Zacarías" << QStringList{};
}

// Besides the expected numbers, each record found is checked against two independent sources: the
// local folding above and the lookup by identification number.
void DocumentEndpointsTest::customersByName() {
    QFETCH(QString, name);
    QFETCH(QStringList, numbers);

    // No attendant is needed to look a customer up.
    const SimHttp::Result result =
        http_->send("POST", kByNamePath, {}, encode(Json{{"name", name.toStdString()}}));
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "resultSearch"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    const Json& found = result.json.at("resultSearch");
    QCOMPARE(textsOf(found, "cdIdentification"), numbers);
    for (const Json& customer : found) {
        QCOMPARE(keysOf(customer), keysOf(record_keys::customer));
        const Customer read = Customer::fromJson(customer);
        // simplified() trims the text and turns runs of blanks into one, so "  sophie   MÜLLER "
        // is compared as "sophie muller".
        const QString wanted = folded(name).simplified();
        // Name and last name are joined with a blank so that a search may cross the border between
        // them, as in "laura castro". A missing part leaves a blank at the end, which simplified()
        // removes.
        const QString full = folded(read.name.value_or(QString()) + QLatin1Char(' ') +
                                    read.lastName.value_or(QString()))
                                 .simplified();
        // The commercial name is an alternative of its own; text that runs from the full name into
        // the commercial name does not count as a match.
        QVERIFY(full.contains(wanted) ||
                folded(read.comercialName.value_or(QString())).contains(wanted));
        // The same record as the lookup by number serves.
        const SimHttp::Result byNumber =
            http_->send("POST", "/public/customer/find", {},
                        encode(Json{{"idCompany", 1},
                                    {"idBussinesGroup", 1},
                                    {"idCountry", 1},
                                    {"idTypeDocument", read.idTypeIdentification->toLongLong()},
                                    {"numDocument", read.cdIdentification->toStdString()}}));
        // Both ways to a customer must give the same record, so that an invoice does not depend on
        // how the customer was found.
        QCOMPARE(byNumber.json.at("customer"), customer);
    }
}

// A blank name is a user's slip and gets HTTP 200 with a prompt. A wrong type, a wrong key or an
// extra key is a malformed request and gets 400.
void DocumentEndpointsTest::customerSearchRefusals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    QTest::newRow("empty name") << encode(Json{{"name", ""}}) << 200
                                << "Ingrese el nombre del cliente";
    QTest::newRow("blank name") << encode(Json{{"name", "   "}}) << 200
                                << "Ingrese el nombre del cliente";
    QTest::newRow("name as a number") << encode(Json{{"name", 5}}) << 400 << "Solicitud inválida";
    QTest::newRow("name null") << encode(Json{{"name", nullptr}}) << 400 << "Solicitud inválida";
    QTest::newRow("another key") << encode(Json{{"nombre", "Laura"}}) << 400
                                 << "Solicitud inválida";
    // The lookup by number takes "idCompany", but this search accepts nothing besides "name".
    QTest::newRow("a key too many")
        << encode(Json{{"name", "Laura"}, {"idCompany", 1}}) << 400 << "Solicitud inválida";
}

void DocumentEndpointsTest::customerSearchRefusals() {
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const SimHttp::Result result = http_->send("POST", kByNamePath, {}, body);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
}

// Unknown numbers and customers without activities give the same answer: success and an empty
// list.
void DocumentEndpointsTest::activities_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("company with three")
        << "3101123456" << QStringList{"492301", "452001", "493200"};
    QTest::newRow("person with two") << "205430981" << QStringList{"492201", "960909"};
    QTest::newRow("customer without any") << "114560789" << QStringList{};
    QTest::newRow("unknown number") << "999999999" << QStringList{};
    // The blank is not removed before the lookup, so a number that would match without it finds
    // nothing.
    QTest::newRow("number with a blank") << "3101 123456" << QStringList{};
}

void DocumentEndpointsTest::activities() {
    QFETCH(QString, number);
    QFETCH(QStringList, codes);

    // The number is encoded because one row has a blank in it, which may not stand in a path as it
    // is.
    const SimHttp::Result result =
        http_->send("GET", QStringLiteral("/public/customer/activities/") +
                               QString::fromLatin1(QUrl::toPercentEncoding(number)));
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "activities"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    const Json& list = result.json.at("activities");
    // The codes are compared in the order served, not just as a set.
    QCOMPARE(textsOf(list, "cod_economic_activity"), codes);
    for (const Json& activity : list) {
        QCOMPARE(keysOf(activity), keysOf(record_keys::economicActivity));
        const EconomicActivity read = EconomicActivity::fromJson(activity);
        QVERIFY(read.idEconomicActivity.has_value());
        QVERIFY(!read.dsEconomicActivity.isEmpty());
    }
    // The seeded company's own activity id is among its registered ones.
    if (number == QLatin1String("3101123456"))
        QVERIFY(textsOf(list, "id_economic_activity").contains(QStringLiteral("620")));
}

// The endpoint accepts the 50-digit key as well as the 20-digit number, and the rows cover both,
// for seeded and for newly issued documents.
void DocumentEndpointsTest::printing_data() {
    QTest::addColumn<QString>("which"); // "issued key", "seeded key" or "seeded number"
    QTest::addColumn<QByteArray>("printer");

    QTest::newRow("the key of a document just issued")
        << "issued key" << QByteArray("EPSON TM-T88V Receipt");
    QTest::newRow("the key of an older document") << "seeded key" << QByteArray("Recibos Caja 1");
    QTest::newRow("reprint by the document number")
        << "seeded number" << QByteArray("Oficina Láser");
}

void DocumentEndpointsTest::printing() {
    QFETCH(QString, which);
    QFETCH(QByteArray, printer);

    QString key;
    QString number;
    if (which == QLatin1String("issued key")) {
        const SimHttp::Result issued = issue(invoiceBody());
        key = textOf(issued.json, "conHacienda");
        number = textOf(issued.json, "cdHacienda");
    } else {
        // Takes the newest seeded document of the day instead of a fixed id, and reads its key and
        // number from the list just as a terminal would.
        const Json first = get(documentsOf(QStringLiteral("7001"), 0)).json.at("documents").at(0);
        number = textOf(first, "cd_transaction");
        key = which == QLatin1String("seeded key") ? textOf(first, "cd_transaction_hacienda")
                                                   : number;
    }
    // The printer is named in a header as UTF-8 bytes and no attendant is sent. "Oficina Láser"
    // shows that the accent arrives whole.
    const SimHttp::Result result = http_->send("GET", printPath(key), {{"printer", printer}});
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    // The message names the 20-digit number even when the request used the long key, so the key
    // has to be resolved to its document.
    QCOMPARE(textOf(result.json, "msg"), QStringLiteral("Documento %1 enviado a la impresora %2")
                                             .arg(number, QString::fromUtf8(printer)));
    QCOMPARE(sim_->printedDocuments().size(), 1);
    const StationSimulator::PrintedDocument& printed = sim_->printedDocuments().constFirst();
    // The log keeps the key exactly as requested and, beside it, the number of the document found.
    // In the reprint row the two are the same.
    QCOMPARE(printed.key, key);
    QCOMPARE(printed.printer, QString::fromUtf8(printer));
    QCOMPARE(printed.number, number);
}

void DocumentEndpointsTest::printRefusals_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const QString known = QStringLiteral("01100111010000001202");
    QTest::newRow("unknown key") << "50601032400310165432101100111019999999999"
                                 << Headers{{"printer", "Recibos Caja 1"}} << 200
                                 << "Documento 50601032400310165432101100111019999999999 no "
                                    "encontrado";
    // The first 19 of 20 digits do not find the document: the key must match in full.
    QTest::newRow("a number cut short")
        << known.left(19) << Headers{{"printer", "Recibos Caja 1"}} << 200
        << QStringLiteral("Documento %1 no encontrado").arg(known.left(19));
    // The document exists in this row and the next, so the missing or blank printer is the only
    // reason for the 400.
    QTest::newRow("no printer") << known << Headers{} << 400 << "Debe indicar la impresora";
    QTest::newRow("blank printer")
        << known << Headers{{"printer", "  "}} << 400 << "Debe indicar la impresora";
}

void DocumentEndpointsTest::printRefusals() {
    QFETCH(QString, key);
    QFETCH(Headers, headers);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    // Guards the rows that rely on this number. If the seed lost the document, they would fail for
    // another reason than the one they test.
    QVERIFY(sim_->documents().withKey(QStringLiteral("01100111010000001202")));
    const SimHttp::Result result = http_->send("GET", printPath(key), headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    QVERIFY(sim_->printedDocuments().isEmpty());
}

// The sizes show where a list ends. When the total is a multiple of the page size, as 45 by 15,
// the last full page does not reveal the end and an empty one follows.
void DocumentEndpointsTest::workingDayDocumentsComeInPages_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("workingDay");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QList<int>>("sizes"); // of pages 0, 1, …, up to the first short one

    QTest::newRow("45 documents by 20") << kCarlos << "7001" << 20 << QList<int>{20, 20, 5};
    QTest::newRow("45 documents by 15") << kCarlos << "7001" << 15 << QList<int>{15, 15, 15, 0};
    QTest::newRow("45 documents at once") << kCarlos << "7001" << 100 << QList<int>{45};
    // Another attendant's day at the same station.
    QTest::newRow("night shift of the station") << kCarlos << "7003" << 20 << QList<int>{5};
    // Another attendant and an empty day: the answer is a success with a total of 0, not an error.
    QTest::newRow("a day without documents") << "2003"
                                             << "7103" << 20 << QList<int>{0};
}

void DocumentEndpointsTest::workingDayDocumentsComeInPages() {
    QFETCH(QString, tag);
    QFETCH(QString, workingDay);
    QFETCH(int, perPage);
    QFETCH(QList<int>, sizes);

    Json all = Json::array();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    // Runs one page past the listed sizes; that page must be empty but still succeed and still
    // give the total.
    for (int page = 0; page <= sizes.size(); ++page) {
        const SimHttp::Result result = get(documentsOf(workingDay, page, perPage), tag);
        QCOMPARE(keysOf(result.json), kPageKeys);
        QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
        QCOMPARE(textOf(result.json, "recordsTotal"), QString::number(total));
        const Json& documents = result.json.at("documents");
        QCOMPARE(int(documents.size()), page < sizes.size() ? sizes[page] : 0);
        for (const Json& item : documents) {
            QCOMPARE(keysOf(item), keysOf(record_keys::document));
            // Numbers are sent as text here, so a value of another JSON type would be a change of
            // format.
            for (const Json& value : item)
                QVERIFY(value.is_string() || value.is_null());
            all.push_back(item);
        }
    }
    // Every document once, newest first across the pages, each of that working day.
    const QStringList ids = textsOf(all, "id_transaction");
    // Repeated ids would collapse in the set, so a document served on two pages makes it smaller
    // than the total.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), total);
    const QStringList times = textsOf(all, "created_at");
    // The comparison runs over the joined pages, so the border between two pages is covered too.
    // Equal times are allowed.
    for (qsizetype i = 1; i < times.size(); ++i)
        QVERIFY2(times[i - 1] >= times[i],
                 qPrintable(times[i - 1] + QLatin1String(" < ") + times[i]));
    for (const QString& id : ids)
        QCOMPARE(sim_->documents().find(id)->workingDayId, workingDay);
}

// Working days and stations that do not fit are refused with HTTP 200, while missing or unusable
// parameters get 400.
void DocumentEndpointsTest::documentListRefusals_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const QString paging =
        QStringLiteral("Paginación inválida: \"rowsOffSet\" es una página desde 0 "
                       "y \"rowsPerPage\" un número de 1 a 100");
    // A real day of another station is answered exactly like one that does not exist, as the next
    // row shows.
    QTest::newRow("day of another station")
        << documentsOf(QStringLiteral("7101"), 0) << 200 << "Turno 7101 no encontrado";
    QTest::newRow("unknown day") << documentsOf(QStringLiteral("9999"), 0) << 200
                                 << "Turno 9999 no encontrado";
    QTest::newRow("no day") << "/public/pos/documents?rowsOffSet=0&rowsPerPage=20" << 400
                            << "Debe indicar el turno";
    QTest::newRow("no page size") << "/public/pos/documents?workingDay=7001&rowsOffSet=0" << 400
                                  << paging;
    // The page size runs from 1 to 100; 0 and 101 are the first values outside on either side.
    QTest::newRow("pages of none") << documentsOf(QStringLiteral("7001"), 0, 0) << 400 << paging;
    QTest::newRow("pages too long") << documentsOf(QStringLiteral("7001"), 0, 101) << 400 << paging;
    QTest::newRow("page before the first")
        << documentsOf(QStringLiteral("7001"), -1) << 400 << paging;
    QTest::newRow("page as a word")
        << "/public/pos/documents?workingDay=7001&rowsOffSet=uno&rowsPerPage=20" << 400 << paging;
    // Twenty nines exceed even an unsigned 64-bit integer (about 1.8 × 10^19), so the value must
    // be refused as unreadable and not wrap round to some page.
    QTest::newRow("page beyond any number")
        << "/public/pos/documents?workingDay=7001&rowsOffSet=99999999999999999999&rowsPerPage=20"
        << 400 << paging;
    // Unlike with working days, a station that exists but is not the attendant's gets a different
    // message from an unknown one.
    QTest::newRow("search at another station") << filterOf(QStringLiteral("Laura"), 0, "21") << 200
                                               << "La estación de servicio no corresponde al "
                                                  "pistero";
    QTest::newRow("search at an unknown station") << filterOf(QStringLiteral("Laura"), 0, "99")
                                                  << 200 << "Estación de servicio no encontrada";
    QTest::newRow("search without page size")
        << "/public/pos/11/documents/2/filter/Laura?rowsOffSet=0" << 400 << paging;
}

void DocumentEndpointsTest::documentListRefusals() {
    QFETCH(QString, path);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const SimHttp::Result result = get(path);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
}

// The texts hold characters with a meaning of their own in a URL. If one were left unencoded or
// decoded twice, the path would be cut or changed and the count would differ.
void DocumentEndpointsTest::searchFindsTheExactTextOfThePath_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count"); // of the station's documents (both working days)

    QTest::newRow("slash") << "24/7" << 1;
    QTest::newRow("hash sign") << "#2" << 1;
    QTest::newRow("percent sign") << "100%" << 1;
    QTest::newRow("question marks and an accent") << "¿qué hay?" << 1;
    QTest::newRow("blanks, accents, slash and hash") << "mecánico 24/7 #2" << 1;
    QTest::newRow("percent sign alone") << "%" << 1;
    QTest::newRow("question mark alone") << "?" << 1;
    QTest::newRow("eñe typed as n") << "canas" << 1;
    QTest::newRow("accents typed") << "núñez" << 7;
    QTest::newRow("capitals without accents") << "NUNEZ" << 7;
    QTest::newRow("identification") << "3101123456" << 6;
    QTest::newRow("walk-in customer") << "cliente contado" << 16;
    // Sent as "%2541", it must be decoded once to "%41". A second decoding would make it "A" and
    // find many names.
    QTest::newRow("a percent-looking text") << "%41" << 0;
    // In a path a plus sign stands for itself. Read as a blank, it would match almost any name.
    QTest::newRow("plus sign") << "+" << 0;
    QTest::newRow("nothing like it") << "zzz" << 0;
}

void DocumentEndpointsTest::searchFindsTheExactTextOfThePath() {
    QFETCH(QString, text);
    QFETCH(int, count);

    const QString path = filterOf(text, 0);
    const SimHttp::Result result = get(path);
    // The path went out as encoded and came back decoded to the very same text.
    QCOMPARE(sim_->requests().constLast().path,
             QStringLiteral("/api-gas") + path.left(path.indexOf(QLatin1Char('?'))));
    QCOMPARE(keysOf(result.json), kPageKeys);
    // The message repeats the text as the simulator understood it, which is a second check of the
    // decoding.
    QCOMPARE(textOf(result.json, "msg"),
             QStringLiteral("Documentos que contienen \"%1\"").arg(text));
    QCOMPARE(textOf(result.json, "recordsTotal"), QString::number(count));
    const Json& documents = result.json.at("documents");
    // The total counts all matches, while the first page holds at most the 20 asked for.
    QCOMPARE(int(documents.size()), std::min(count, 20));
    for (const Json& item : documents) {
        const QString matched = folded(text);
        // A match may come from the number, the customer's name or the identification. Each is
        // folded like the text, so accents and case do not matter.
        QVERIFY2(folded(textOf(item, "cd_transaction")).contains(matched) ||
                     folded(textOf(item, "person_name_customer")).contains(matched) ||
                     folded(textOf(item, "person_identification_customer")).contains(matched),
                 item.dump().c_str());
        // The station is read from the simulator's book, as the search must not bring in documents
        // of other stations.
        QCOMPARE(sim_->documents().find(textOf(item, "id_transaction"))->operationCenterId,
                 QStringLiteral("11"));
    }
}

void DocumentEndpointsTest::searchIsPagedLikeTheWorkingDay() {
    // Every invoice of La Sabana (branch 011, terminal 00111, type 01) over both its working
    // days: 34, served 20 and 14, newest first, without the working day in the request.
    const QString prefix = QStringLiteral("0110011101");
    // 20 + 14 = 34, and the page after the last is empty.
    const QList<int> sizes{20, 14, 0};
    Json all = Json::array();
    for (int page = 0; page < sizes.size(); ++page) {
        const SimHttp::Result result = get(filterOf(prefix, page));
        QCOMPARE(textOf(result.json, "recordsTotal"), QStringLiteral("34"));
        QCOMPARE(int(result.json.at("documents").size()), sizes[page]);
        for (const Json& item : result.json.at("documents"))
            all.push_back(item);
    }
    // The search covers the whole station, so the request must not narrow it to a day.
    QVERIFY(!sim_->requests().constLast().query.contains(QStringLiteral("workingDay")));
    const QStringList numbers = textsOf(all, "cd_transaction");
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 34);
    for (const QString& number : numbers)
        QVERIFY(number.startsWith(prefix));
    const QStringList times = textsOf(all, "created_at");
    // Ascending when read backwards means newest first, with equal times allowed.
    QVERIFY(std::is_sorted(times.rbegin(), times.rend()));
    QSet<QString> days;
    for (const Json& item : all)
        days.insert(sim_->documents().find(textOf(item, "id_transaction"))->workingDayId);
    // Both days have to appear. Otherwise the total could come from a single day and the test
    // would not notice.
    QCOMPARE(days, (QSet<QString>{"7001", "7003"}));
}

void DocumentEndpointsTest::amendmentIsStoredAndListed() {
    const Json before = get(documentsOf(QStringLiteral("7001"), 0)).json.at("documents");
    // A document from the middle of the page, so that a change to a neighbour on either side would
    // show.
    const Json target = before.at(3);
    const QString id = textOf(target, "id_transaction");
    // The request and its reply say "observation", while the list says "observations". The refusal
    // rows check that the two names are not interchangeable.
    const Json body{{"km", "123456"}, {"observation", "CAMBIO DE ACEITE"}, {"plate", "ABC-123"}};

    const SimHttp::Result result =
        http_->send("PUT", editPath(id), http_->as(kCarlos), encode(body));
    QCOMPARE(keysOf(result.json),
             (Keys{"status", "msg", "cdTransaction", "plate", "km", "observation"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(result.json, "msg"), QStringLiteral("Documento %1 actualizado correctamente")
                                             .arg(textOf(target, "cd_transaction")));
    QCOMPARE(textOf(result.json, "cdTransaction"), textOf(target, "cd_transaction"));
    QCOMPARE(textOf(result.json, "plate"), QStringLiteral("ABC-123"));
    QCOMPARE(textOf(result.json, "km"), QStringLiteral("123456"));
    QCOMPARE(textOf(result.json, "observation"), QStringLiteral("CAMBIO DE ACEITE"));

    // The list and the search show the amended document, and only that one changed.
    Json expected = before;
    expected[3]["plate"] = "ABC-123";
    expected[3]["km"] = "123456";
    expected[3]["observations"] = "CAMBIO DE ACEITE";
    // The whole page is compared, so this also shows that amending does not move a document within
    // the list.
    QCOMPARE(get(documentsOf(QStringLiteral("7001"), 0)).json.at("documents"), expected);
    const Json found = get(filterOf(textOf(target, "cd_transaction"), 0)).json.at("documents");
    // The full number identifies one document, and the search must show it with the new values and
    // not with older ones.
    QCOMPARE(found, Json::array({expected[3]}));

    // Blank values are amendments too (the dialog trims what it sends).
    const SimHttp::Result blank =
        http_->send("PUT", editPath(id), http_->as(kCarlos),
                    encode(Json{{"km", ""}, {"observation", ""}, {"plate", ""}}));
    // Blank text overwrites the old values; it does not mean "leave as it is".
    QCOMPARE(textOf(blank.json, "status"), QStringLiteral("SUCCESS"));
    const Json cleared = listed(QStringLiteral("7001"), id);
    QCOMPARE(textOf(cleared, "plate"), QString(""));
    QCOMPARE(textOf(cleared, "km"), QString(""));
    QCOMPARE(textOf(cleared, "observations"), QString(""));
}

// All three keys are required and no others are allowed. The rows for the body use the existing
// document 430001, and the rows for the id use a valid body, so each has one cause.
void DocumentEndpointsTest::amendmentRefusals_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const QByteArray valid = encode(Json{{"km", "1"}, {"observation", "X"}, {"plate", "P"}});
    QTest::newRow("unknown document") << "999" << valid << 200 << "Documento 999 no encontrado";
    // The document exists at another station, and the answer is the same as for an id that nobody
    // has.
    QTest::newRow("document of another station")
        << "430053" << valid << 200 << "Documento 430053 no encontrado";
    QTest::newRow("no plate") << "430001" << encode(Json{{"km", "1"}, {"observation", "X"}}) << 400
                              << "Solicitud inválida";
    QTest::newRow("km as a number")
        << "430001" << encode(Json{{"km", 1}, {"observation", "X"}, {"plate", "P"}}) << 400
        << "Solicitud inválida";
    QTest::newRow("observations spelled as listed")
        << "430001" << encode(Json{{"km", "1"}, {"observations", "X"}, {"plate", "P"}}) << 400
        << "Solicitud inválida";
    QTest::newRow("a key too many")
        << "430001"
        << encode(Json{{"km", "1"}, {"observation", "X"}, {"plate", "P"}, {"id_transaction", "1"}})
        << 400 << "Solicitud inválida";
}

void DocumentEndpointsTest::amendmentRefusals() {
    QFETCH(QString, id);
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const Json before = snapshot();
    const SimHttp::Result result = http_->send("PUT", editPath(id), http_->as(kCarlos), body);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    // In the rows for the id the body was valid, so this also shows that no other document took
    // the amendment.
    QCOMPARE(snapshot(), before);
}

// One valid request for each endpoint, used by the tests of tag, API key and scripted faults.
// Every row must succeed on a fresh simulator, since those tests end with the normal answer.
void DocumentEndpointsTest::addEndpointRows() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Headers>("headers");
    // Qt Test calls the _data() functions before init(), when there is no client to fetch the
    // customer with. The row therefore holds a marker, and the test puts the real invoice in its
    // place.
    QTest::addColumn<QByteArray>("body"); // "invoice": the valid credit invoice
    QTest::addColumn<bool>("needsTag");
    QTest::addColumn<QString>("status"); // of the normal answer

    QTest::newRow("issue") << QByteArray("POST") << kDocumentPath << Headers{}
                           << QByteArray("invoice") << true << "SUCCESS";
    QTest::newRow("customers by name") << QByteArray("POST") << kByNamePath << Headers{}
                                       << encode(Json{{"name", "núñez"}}) << false << "SUCCESS";
    QTest::newRow("activities") << QByteArray("GET")
                                << QStringLiteral("/public/customer/activities/3101123456")
                                << Headers{} << QByteArray() << false << "SUCCESS";
    QTest::newRow("print") << QByteArray("GET") << printPath(QStringLiteral("01100111010000001202"))
                           << Headers{{"printer", "Recibos Caja 1"}} << QByteArray() << false
                           << "SUCCESS";
    QTest::newRow("working day") << QByteArray("GET") << documentsOf(QStringLiteral("7001"), 1)
                                 << Headers{} << QByteArray() << true << "SUCCESS";
    // The text is encoded within the path, so the route later used for scripting and for the log
    // still contains "%2F" and "%23".
    QTest::newRow("search") << QByteArray("GET") << filterOf(QStringLiteral("24/7 #2"), 0)
                            << Headers{} << QByteArray() << true << "SUCCESS";
    // The amendment changes the document for good, which is harmless because the next row gets a
    // new simulator.
    QTest::newRow("amend") << QByteArray("PUT") << editPath(QStringLiteral("430002")) << Headers{}
                           << encode(Json{{"km", "1"}, {"observation", "X"}, {"plate", "P"}})
                           << true << "SUCCESS";
}

void DocumentEndpointsTest::attendantEndpointsNeedTheTagToken_data() {
    addEndpointRows();
}

void DocumentEndpointsTest::attendantEndpointsNeedTheTagToken() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(bool, needsTag);
    QFETCH(QString, status);

    // The simulator runs by now, so the marker can be exchanged for a real invoice.
    if (body == "invoice")
        body = encode(invoiceBody());
    const Json before = snapshot();
    // First a request with no tag at all, then one with a token nobody holds: the two get
    // different messages, but both get 401 where a tag is needed.
    const SimHttp::Result without = http_->send(method, path, headers, body);
    Headers stranger = headers;
    stranger.emplaceBack("APP-token", "ficha-de-nadie");
    const SimHttp::Result unknown = http_->send(method, path, stranger, body);
    // Where no attendant is needed, an unknown token is ignored and does not spoil the request.
    if (!needsTag) {
        // Customers and printing need no attendant.
        QCOMPARE(textOf(without.json, "status"), status);
        QCOMPARE(textOf(unknown.json, "status"), status);
        return;
    }
    QCOMPARE(without.status, 401);
    QCOMPARE(textOf(without.json, "msg"), QStringLiteral("Debe identificarse con su TAG"));
    QCOMPARE(unknown.status, 401);
    QCOMPARE(textOf(unknown.json, "msg"),
             QStringLiteral("Sesión de pistero no válida, identifíquese de nuevo con su TAG"));
    QCOMPARE(snapshot(), before);
    // The same request with a valid attendant goes through, so the refusals above were due to the
    // tag alone. It comes last because it may change the state.
    QCOMPARE(textOf(http_->send(method, path, http_->as(kCarlos, headers), body).json, "status"),
             status);
}

void DocumentEndpointsTest::apiKeyGuardsEveryDocumentEndpoint_data() {
    addEndpointRows();
}

void DocumentEndpointsTest::apiKeyGuardsEveryDocumentEndpoint() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(bool, needsTag);
    QFETCH(QString, status);

    if (body == "invoice")
        body = encode(invoiceBody());
    // The attendant is valid in both requests, so only the key differs between them.
    headers = http_->as(kCarlos, headers);
    const Json before = snapshot();
    // Refused even for customers and printing, which need no attendant: the key is required
    // independently of the tag.
    const SimHttp::Result refused = http_->send(method, path, headers, body, /*withKey=*/false);
    QCOMPARE(refused.status, 401);
    QCOMPARE(textOf(refused.json, "msg"), QStringLiteral("API-key inválida"));
    QCOMPARE(snapshot(), before);
    // Also shows that the refused request did not use up the dispense or the document.
    QCOMPARE(textOf(http_->send(method, path, headers, body).json, "status"), status);
    Q_UNUSED(needsTag);
}

void DocumentEndpointsTest::scriptedFaultsReachEveryDocumentEndpoint_data() {
    addEndpointRows();
}

void DocumentEndpointsTest::scriptedFaultsReachEveryDocumentEndpoint() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(bool, needsTag);
    QFETCH(QString, status);
    Q_UNUSED(needsTag);

    if (body == "invoice")
        body = encode(invoiceBody());
    headers = http_->as(kCarlos, headers);
    // Scripts and the request log work on the path without its query. For a path with no "?"
    // indexOf() gives -1, and left(-1) returns the whole text.
    const QString route = path.left(path.indexOf(QLatin1Char('?')));
    // Counts by path because building the invoice also sends a customer lookup, which must not be
    // included.
    const auto sentSoFar = [&] {
        return std::count_if(
            sim_->requests().begin(), sim_->requests().end(),
            [&](const ReceivedRequest& r) { return r.path == QStringLiteral("/api-gas") + route; });
    };
    // The final count is 8 more than this: five scripted answers, two dropped connections and one
    // delayed answer.
    const auto sentBefore = sentSoFar();
    const Json before = snapshot();

    // A scripted answer stands in for the endpoint: it arrives byte for byte and the state stays
    // as it was.
    const QList<ScriptedReply> faults{
        ScriptedReply::refusal("Servicio en mantenimiento"),
        ScriptedReply::serverError("Error interno del servidor"),
        ScriptedReply::malformedBody(),
        ScriptedReply::json(R"({"status":"SUCCESS","msg":"Listo","documents":{},)"
                            R"("resultSearch":"nadie","activities":7,"conHacienda":5})"),
        ScriptedReply::latin1(QStringLiteral(R"({"status":"ERROR","msg":"Impresora sin papel"})")),
    };
    // Each scripted answer serves one request and is then used up. The body is compared as bytes,
    // so answers that are malformed or not UTF-8 must arrive untouched.
    for (const ScriptedReply& fault : faults) {
        sim_->scriptNextReply(method, route, fault);
        const SimHttp::Result result = http_->send(method, path, headers, body);
        QCOMPARE(result.status, fault.status);
        QCOMPARE(result.body, fault.body);
    }
    // Two drops are needed: with one alone the retry would reach the real endpoint and the call
    // would succeed.
    sim_->scriptNextReply(method, route, ScriptedReply::dropped());
    sim_->scriptNextReply(method, route, ScriptedReply::dropped()); // the client retries once
    const SimHttp::Result dropped = http_->send(method, path, headers, body);
    QVERIFY(dropped.finished);
    QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
    // Checked before the delayed request, which runs the real endpoint and may change the state.
    QCOMPARE(snapshot(), before);

    // A delay ends in the endpoint's own answer.
    sim_->scriptNextReply(method, route, ScriptedReply::delayed(50));
    // The request that was overridden so far now succeeds, which needs its dispense still to be
    // unbilled.
    QCOMPARE(textOf(http_->send(method, path, headers, body).json, "status"), status);
    // Every request reached the log, with the path as sent.
    QCOMPARE(qsizetype(sentSoFar() - sentBefore), faults.size() + 3);
}

// Each row changes one place of the demo seed. The expected text names the record and its
// position, so whoever edits a seed can find the mistake.
void DocumentEndpointsTest::documentSeedProblemsAreReported_data() {
    QTest::addColumn<QString>("pointer"); // where the demo seed is changed
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("problem"); // part of lastError()

    QTest::newRow("document of an unknown day")
        << "/documents/0/workingDay" << Json("6999") << "documents[0]: el turno 6999 no existe";
    QTest::newRow("repeated id") << "/documents/1/id_transaction" << Json("430001")
                                 << "documents[1]: \"id_transaction\" vacío o repetido";
    QTest::newRow("number of 19 digits")
        << "/documents/0/cd_transaction" << Json("0110011104000000120")
        << "documents[0]: el número (20 dígitos)";
    // This number has its 20 digits, but it no longer agrees with the document's long key; both
    // problems share one message.
    QTest::newRow("key without its number")
        << "/documents/0/cd_transaction" << Json("01100111049999999999")
        << "documents[0]: el número (20 dígitos)";
    QTest::newRow("total as a number") << "/documents/0/total_amount" << Json(1000)
                                       << "documents[0]: \"total_amount\" debe ser texto";
    QTest::newRow("unknown key") << "/documents/0/customer" << Json("Laura")
                                 << "documents[0]: clave desconocida \"customer\"";
    // The pointer names a member that does not exist yet, so the change adds an entry instead of
    // replacing one.
    QTest::newRow("activities of nobody") << "/customerActivities/123" << Json::array()
                                          << "customerActivities.123: ningún "
                                             "cliente tiene ese número";
    QTest::newRow("activity with an unknown key")
        << "/customerActivities/3101123456/0/code" << Json("1")
        << "customerActivities.3101123456[0]: clave desconocida \"code\"";
}

// Does not use restartWith(), since that helper demands a seed without errors and this test needs
// the opposite.
void DocumentEndpointsTest::documentSeedProblemsAreReported() {
    QFETCH(QString, pointer);
    QFETCH(Json, value);
    QFETCH(QString, problem);

    QFile original(StationSimulator::defaultSeedPath());
    QVERIFY(original.open(QIODevice::ReadOnly));
    Json seed = Json::parse(original.readAll().toStdString());
    // operator[] with a JSON pointer creates a missing member, so the same line serves rows that
    // replace a value and rows that add a key.
    seed[Json::json_pointer(pointer.toStdString())] = value;
    const QString path = seedDir_.filePath(QStringLiteral("broken.json"));
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(QByteArray::fromStdString(seed.dump()));
    // The content has to be on disk before the constructor below reads the file.
    copy.close();

    // A second simulator beside the one from init(). It is never started, as the seed is read and
    // judged on construction.
    const StationSimulator broken(path);
    // Only a part is compared, so the message may say more, for example the rest of the rule.
    QVERIFY2(broken.lastError().contains(problem), qPrintable(broken.lastError()));
}

// Gives the tests a QCoreApplication, whose event loop Qt's networking needs, without any window
// system. The .moc include after it is required because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(DocumentEndpointsTest)
#include "document_endpoints_test.moc"
