/*
 * Drives a StationSimulator over HTTP and checks the shop search, the lists of finished dispenses
 * and the documents that bill both. Records served by the search and by the pumps are turned into
 * OrderItem lines, priced by invoiceTotal(), wrapped by invoiceRequest() and posted by issue(), so
 * an expected total is worked out apart from the simulator. Tests of refused documents compare
 * snapshot() before and after the post to show that nothing moved. The fixture's simulator, HTTP
 * client and optional edited seed are rebuilt for each test row, and the client has to be rebuilt
 * whenever the simulator is replaced.
 */
#include "json_probe.h"
#include "model/customer.h"
#include "model/order_item.h"
#include "model/product.h"
#include "model/response/products_response.h"
#include "record_keys.h"
#include "resources/utils.h"
#include "seed_copy.h"
#include "sim_http.h"
#include "station_simulator.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

using Headers = SimHttp::Headers;
using Json = nlohmann::ordered_json;
using json_probe::encode;
using json_probe::Keys;
using json_probe::keysOf;
using json_probe::textOf;
using json_probe::textsOf;

// Qt Test stores column values by metatype, so a type has to be declared before addColumn() and
// QFETCH can carry it. Json is an alias of ordered_json, so the function type declared here is the
// same one that seedProblemsAreReported_data() writes as std::function<void(Json&)>. The macro
// specialises a Qt template and must stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(nlohmann::ordered_json)
Q_DECLARE_METATYPE(std::function<void(nlohmann::ordered_json&)>)

namespace {

// The search is posted without an attendant's token, while issue() posts documents with one.
const QString kFindPath = QStringLiteral("/public/product/find");
const QString kDocumentPath = QStringLiteral("/public/pos/document");
// Quepos (station 21, Servicentro Pacífico Sur): the company that invoices from the
// transactions list. Gabriela has the open day 7101; Karla works there too.
const QString kGabriela = QStringLiteral("2001");
const QString kKarla = QStringLiteral("2003");
// Held as text for the simulator's accessors and for comparisons with textOf(). findBody() writes
// the same station as the number 21 and invoiceRequest() as its own text, so a change of station
// has to be made in all three places.
const QString kQuepos = QStringLiteral("21");
const QString kWarehouse = QStringLiteral("2"); // of Quepos' sale point
// A refusal carries exactly these keys. Comparing the whole key list, not just the status, also
// catches a refusal that still brings a products or authorization list.
const Keys kEnvelope{"status", "msg"};

QString transactionsPath(const QString& fp, bool own) {
    // fp goes into the path as given, so a pump name with special characters must arrive already
    // percent-encoded. Pump 1 gives "/public/pos/auth/pumps/1", and the attendant's own list adds
    // "/user" to that.
    return QStringLiteral("/public/pos/auth/pumps/") + fp +
           (own ? QStringLiteral("/user") : QString());
}

// What the product tab sends from Quepos: the stored company, group and station, the station's
// price list and the sale point's warehouse.
Json findBody(const QString& value, qint64 perPage = 1000, qint64 page = 0) {
    // The ids are JSON numbers and the value is text; searchRefusals_data() shows that swapping
    // these types is refused. rowsOffSet holds a page index counted from 0, not a row: page 1 with
    // 20 rows per page starts at the 21st match.
    return Json{{"idCompany", 2},
                {"idBussinesGroup", 1},
                {"idOperationCenter", 21},
                {"findFilter", 3},
                {"value", value.toStdString()},
                {"rowsOffSet", page},
                {"rowsPerPage", perPage},
                {"idPriceList", 7},
                {"idWareHouse", 2}};
}

// How the station's searches compare, written independently of the simulator.
QString folded(const QString& text) {
    QString bare;
    // Form D splits an accented letter into its base letter and a combining mark, and dropping the
    // marks leaves the base: "Piña" and "PINA" both end as "pina". A degree sign is not a
    // combining mark, so it survives and still has to match.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

double numberOf(const Json& record, const char* key) {
    return textOf(record, key).toDouble();
}

// A stock or amount text as hundredths, so comparisons are exact.
qint64 hundredthsOf(const Json& record, const char* key) {
    // Rounding matters because a product in binary can fall just short: 0.29 * 100 is
    // 28.999999999999996, which a plain cast would turn into 28 instead of 29.
    return std::llround(numberOf(record, key) * 100);
}

// The document line the summary makes of a transaction.
OrderItem transactionLine(const Json& transaction) {
    // The figures are copied as the text that was served, so the document returns the same digits.
    // With totalLine set from final_amount, invoiceTotal() takes the dispense's amount as it is
    // and adds no tax to it, which is why porcentTax stays unset. The hash and the authorization
    // id tie the line to its dispense.
    OrderItem line;
    line.authorizationHash = textOf(transaction, "authorization_hash");
    line.idActivityEconomic = textOf(transaction, "id_economic_activity");
    line.idGasAuthorization = textOf(transaction, "id_gas_authorization");
    line.idProduct = textOf(transaction, "id_product").toLongLong();
    line.productCode = textOf(transaction, "product_code");
    line.productName = textOf(transaction, "product_name");
    line.quantity = textOf(transaction, "final_quantity");
    line.totalLine = textOf(transaction, "final_amount");
    line.unitPrice = textOf(transaction, "final_unit_price");
    return line;
}

// The document line the summary makes of a cart product: a line total only for what is sold by
// the litre, and the tax percentage kept for the total.
OrderItem cartLine(const Json& product, double quantity) {
    OrderItem line;
    line.idActivityEconomic = textOf(product, "id_economic_activity");
    line.idProduct = textOf(product, "id_product").toLongLong();
    line.productCode = textOf(product, "product_code");
    line.productName = textOf(product, "product_name");
    line.quantity = Utils::decimalText(quantity);
    line.unitPrice = textOf(product, "unit_price");
    // For other units totalLine stays unset, which sends the line down the quantity × price branch
    // of invoiceTotal(). For 1.5 litres at 1000.00 the total is 1500, and it is counted without
    // added tax even when the company adds tax to its prices.
    if (textOf(product, "unit_measurement_code") == QLatin1String("L"))
        line.totalLine = Utils::decimalText(quantity * numberOf(product, "unit_price"));
    // Set for litres too, although invoiceTotal() does not look at it once a line has a total.
    line.porcentTax = textOf(product, "porcent_tax");
    return line;
}

// The invoice total: a line counts its total, else quantity × price plus its tax unless the
// company's prices already include it.
double invoiceTotal(const QList<OrderItem>& lines, bool taxIncluded) {
    // The sum is left unrounded. The tests round to the hundredth just where they compare it with
    // total_document, so the rounding of single lines does not add up.
    double total = 0;
    for (const OrderItem& line : lines) {
        // A line total is final: it skips the tax step under both tax rules. This covers dispenses
        // and articles sold by the litre.
        if (line.totalLine) {
            total += line.totalLine->toDouble();
            continue;
        }
        const double value = line.quantity.toDouble() * line.unitPrice.toDouble();
        // A line without a percentage yields an empty text, which reads as 0 and so adds nothing.
        const double tax = taxIncluded ? 0 : line.porcentTax.value_or(QString()).toDouble();
        // For 3 units at 1000.00 taxed at 13, the value is 3000 and the line adds 3390; with tax
        // already in the prices it adds 3000.
        total += value + tax / 100 * value;
    }
    return total;
}

// What the invoice page sends for Gabriela at Quepos: cash, the station's currency and list,
// the company's first activity, paid with "Efectivo".
Json invoiceRequest(const QList<OrderItem>& lines, double paid, const Json& customer) {
    Json products = Json::array();
    for (const OrderItem& line : lines)
        products.push_back(line.toJson());
    // A braced list made of key and value pairs becomes a JSON object. The single payment carries
    // the whole amount and leaves no change, so paid must be the document's total for the request
    // to be accepted.
    const Json payment{{"cdReference", "EF"},
                       {"idPaymentMethod", "1"},
                       {"idPaymentMethodCompany", "21"},
                       {"paymentAmount", paid},
                       {"totalChange", 0.0}};
    Json body = Json::object();
    // A null customer decides two things: the Customer key is left out, and idTypeTransaction
    // below becomes "4" instead of "1". Pass a null Json for a ticket, since an empty object would
    // count as a customer.
    if (!customer.is_null())
        body["Customer"] = customer;
    // The dates are fixed texts, so two requests with the same arguments are equal and the stored
    // one can be compared whole. Json::array() around the payment makes sure Payments is a list
    // holding one object.
    body["Document"] = Json{{"daysPaymentTerm", 0},
                            {"documentDate", "2024-03-01 15:50:00"},
                            {"documentPaymentDate", "2024-03-01 15:50:00"},
                            {"Extras", Json::array()},
                            {"idConceptInv", "6"},
                            {"idCurrency", "1"},
                            {"idEconomicActivity", "3"},
                            {"idPriceList", "7"},
                            {"idSaleCondition", "1"},
                            {"idTypeTransaction", customer.is_null() ? "4" : "1"},
                            {"observations", "OBSERVACIONES:"},
                            {"Payments", Json::array({payment})},
                            {"Products", products},
                            {"typeTransaction", "C"}};
    body["Location"] = Json{{"accuracy", 0.0}, {"latitude", 0.0}, {"longitude", 0.0}};
    // These ids are written as text, unlike the numbers in findBody(). Both sets describe the same
    // company and station, and idWorkingDay is the open day of the attendant who issues by
    // default.
    body["Operation"] =
        Json{{"idBussinesGroup", "1"},    {"idCompany", "2"},    {"idCountry", "1"},
             {"idOperationCenter", "21"}, {"idSalesAgent", "8"}, {"idSalesPoint", "211"},
             {"idWorkingDay", "7101"}};
    return body;
}

// Shop articles of every kind the cart meets, each with the quantity to sell: by the unit and
// by weight, sold by the litre (a line total), and taxed at each rate.
struct Pick {
    // The texts are borrowed, not copied, so whatever they point to must live as long as the Pick.
    // The query is read as UTF-8, while the unit is compared as Latin-1.
    const char* query;
    const char* unit;
    // Also the least stock pick() accepts, so the article found can really be sold in this
    // quantity.
    double quantity;
};
// The mixed invoice test walks this list by index beside the articles it picked, and it requires
// them to cover the rates 13, 4, 1 and 0 between them. Each entry must lead to a different
// article: one that was sold twice would lose both quantities, while the stock check subtracts
// just one.
const QList<Pick> kCart{{"Aceite Lubricante 20W-50", "Unid", 2},
                        {"Jamón de Pavo", "kg", 0.75},
                        {"Aceite Lubricante 20W-50", "L", 1.5},
                        {"Acetaminofén", "Unid", 1},
                        {"Café Molido", "Unid", 3},
                        {"Piña de", "Unid", 2}};

} // namespace

// The station's side of shop sales and invoicing from the transactions list: the shop search
// (accents, codes, barcodes, nothing found, a capped answer, paging), the pumps' finished
// dispenses for the attendant or for everyone, and documents that bill dispenses and shop
// articles together: totals to the céntimo under both tax rules, a dispense billed once, the
// shop's stock taken down by what was sold, and nothing stored after a refusal.
class BillingEndpointsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after every row of a test, so what one row bills or
    // sells is gone in the next.
    void init();
    void cleanup();

    // Qt Test pairs a function with the one named the same plus "_data" and runs it once per row.
    // Data functions are called before init(), so they cannot use sim_ or http_.
    void searchIgnoresCaseAndAccents_data();
    void searchIgnoresCaseAndAccents();
    void searchFindsCodesAndBarcodes();
    void searchWithoutMatchesIsAnEmptyList();
    void searchAnswersAreCappedAndPaged();
    void catalogueHasWhatTheCartNeeds();
    void searchRefusals_data();
    void searchRefusals();

    void transactionsOwnAndAll_data();
    void transactionsOwnAndAll();
    void billedTransactionsShowTheirDocument();
    void finishedDispensesJoinTheList();
    void transactionRefusals_data();
    void transactionRefusals();

    void mixedInvoiceIsTotalledToTheCentimo_data();
    void mixedInvoiceIsTotalledToTheCentimo();
    void aTransactionIsBilledOnce();
    void wrongLinesAreRefusedAndChangeNothing_data();
    void wrongLinesAreRefusedAndChangeNothing();

    void newEndpointsNeedTheApiKeyAndTakeScriptedFaults_data();
    void newEndpointsNeedTheApiKeyAndTakeScriptedFaults();
    void seedProblemsAreReported_data();
    void seedProblemsAreReported();

private:
    // Called by init() without a path, and again by a test that needs an edited seed. Its checks
    // end this function alone, so a test that calls it has to look at QTest::currentTestFailed()
    // afterwards.
    void start(const QString& seedPath = QString());
    SimHttp::Result find(const Json& body) {
        return http_->send("POST", kFindPath, {}, encode(body));
    }
    // A refusal has no products key and so gives null. A loop over null runs zero times, but at(0)
    // on it throws, so callers that index expect a match.
    Json products(const QString& value) {
        return find(findBody(value)).json.value("products", Json());
    }
    // The first article of the search sold by this unit with at least quantity in stock.
    Json pick(const Pick& wanted);
    // Gives null when the request is refused, in the same way as products(). The list comes newest
    // first, which callers rely on when they take its first record.
    Json transactions(const QString& tag, const QString& fp, bool own = false) {
        return http_->send("GET", transactionsPath(fp, own), http_->as(tag))
            .json.value("authorization", Json());
    }
    // The User record of the attendant's tag login.
    Json userOf(const QString& tag) {
        // The login is a second source for the attendant's name and person id, so the names in the
        // transactions list are not checked against that same list.
        const Json body{{"tag", tag.toStdString()}, {"company", ""}, {"bussinnesGroup", ""}};
        return http_->send("POST", QStringLiteral("/public/auth/pc/loginTag"), {}, encode(body))
            .json.value("user", Json());
    }
    // The first of the attendant's own dispenses at the pump that can still be invoiced.
    Json invoiceable(const QString& tag, const QString& fp);
    // The default tag belongs to the attendant whose working day invoiceRequest() writes into the
    // document, so another tag would not fit that request.
    SimHttp::Result issue(const Json& body, const QString& tag = kGabriela) {
        return http_->send("POST", kDocumentPath, http_->as(tag), encode(body));
    }
    // The customer as the terminal writes it into an invoice: its record writer over what the
    // lookup served, enabled as the invoice page sends it.
    Json pesquera();
    // What a document could change: the issued documents, the Quepos pumps' dispenses and the
    // stock of the given articles.
    Json snapshot(const QStringList& codes) const;

    // The client is built from the simulator, so it is declared after it and destroyed before it.
    // cleanup() and start() drop them in the same order.
    std::unique_ptr<StationSimulator> sim_;
    std::unique_ptr<SimHttp> http_;
    // Null unless a test edits the seed. It has to be filled before start() receives its path.
    std::unique_ptr<SeedCopy> seed_;
};

void BillingEndpointsTest::init() {
    start();
}

void BillingEndpointsTest::cleanup() {
    // The client goes before the simulator it was built from, and the seed copy last, so its file
    // is still there while a simulator started from it is running.
    http_.reset();
    sim_.reset();
    seed_.reset();
}

void BillingEndpointsTest::start(const QString& seedPath) {
    // On a second call the old client belongs to the simulator that the next line replaces, so it
    // has to go first.
    http_.reset();
    sim_ = std::make_unique<StationSimulator>(seedPath);
    // Seed problems are checked before starting, so a failure prints what is wrong with the seed
    // rather than just that start() returned false. When either check fails, http_ stays null.
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());
    http_ = std::make_unique<SimHttp>(*sim_);
}

Json BillingEndpointsTest::pick(const Pick& wanted) {
    // Takes the first match in search order that has the unit and enough stock, and gives null
    // when there is none. Callers test is_object() before using it. The stock condition keeps a
    // sold-out article from turning a sale into a refusal.
    for (const Json& product : products(QString::fromUtf8(wanted.query))) {
        if (textOf(product, "unit_measurement_code") == QLatin1String(wanted.unit) &&
            numberOf(product, "quantity_current_period") >= wanted.quantity)
            return product;
    }
    return Json();
}

Json BillingEndpointsTest::invoiceable(const QString& tag, const QString& fp) {
    // The list is newest first, so this is the latest of the attendant's dispenses still open at
    // the pump, or null if all are billed. Once it is billed, the next call moves on to another
    // one.
    for (const Json& transaction : transactions(tag, fp, /*own=*/true)) {
        if (textOf(transaction, "can_create_invoice") == QLatin1String("1"))
            return transaction;
    }
    return Json();
}

Json BillingEndpointsTest::pesquera() {
    const Json body{{"idCompany", 2},
                    {"idBussinesGroup", 1},
                    {"idCountry", 1},
                    {"idTypeDocument", 2},
                    {"numDocument", "3101555777"}};
    const SimHttp::Result found = http_->send("POST", "/public/customer/find", {}, encode(body));
    // Reading the record into a Customer and writing it back gives the keys as the terminal's
    // model writes them, not as the lookup served them. at() throws if the lookup was refused, so
    // the customer must exist in the seed.
    Json customer = Customer::fromJson(found.json.at("customer")).toJson();
    customer["enabled"] = true;
    return customer;
}

Json BillingEndpointsTest::snapshot(const QStringList& codes) const {
    Json state = Json::object();
    // State is read from the simulator directly instead of through the endpoints under test. Two
    // snapshots are comparable only when taken with the same codes.
    state["issued"] = sim_->issuedDocuments().size();
    // Indexing a null Json creates the objects on the way, so pumps and stock need no setup. The
    // pumps listed include both that the billing tests take dispenses from, 1 and 4.
    for (const char* fp : {"1", "3", "4"})
        state["pumps"][fp] = sim_->transactions(kQuepos, QLatin1String(fp));
    // An article without a stock value is recorded as null, which compares equal in both
    // snapshots. With no codes the stock key is simply absent.
    for (const QString& code : codes)
        state["stock"][code.toStdString()] =
            sim_->shopProduct(kWarehouse, code).value("quantity_current_period", Json());
    return state;
}

void BillingEndpointsTest::searchIgnoresCaseAndAccents_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("variant"); // another way of typing the same

    // Both spellings fold to "pina", so they must bring the same articles.
    QTest::newRow("ñ left out") << "Piña"
                                << "PINA";
    QTest::newRow("acute accent left out") << "café"
                                           << "CAFE";
    QTest::newRow("accents typed on a name without them") << "jamón de pavo"
                                                          << "Jamon De Pavo";
    QTest::newRow("a grade with its hyphen") << "Aceite Lubricante 20W-50"
                                             << "aceite lubricante 20w-50";
    // The degree sign is no accent and is kept by the folding, so both spellings have to include
    // it.
    QTest::newRow("degree sign and accent") << "alcohol de 70°"
                                            << "ALCOHOL DE 70°";
}

void BillingEndpointsTest::searchIgnoresCaseAndAccents() {
    QFETCH(QString, typed);
    QFETCH(QString, variant);

    const SimHttp::Result result = find(findBody(typed));
    QCOMPARE(result.status, 200);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "recordsTotal", "products"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    const Json& found = result.json.at("products");
    QVERIFY(!found.empty());
    // Holds because these texts match fewer articles than one answer can carry. For a capped
    // answer, recordsTotal would be larger than the list.
    QCOMPARE(textOf(result.json, "recordsTotal"), QString::number(found.size()));
    // The search also looks at codes and barcodes, and an article found by those alone would fail
    // here. The typed texts therefore have to be ones that occur in names.
    for (const Json& product : found)
        QVERIFY2(folded(textOf(product, "product_name")).contains(folded(typed)),
                 qPrintable(textOf(product, "product_name")));
    // Compares the records and their order, not just how many there are.
    QCOMPARE(find(findBody(variant)).json.at("products"), found);

    // The terminal reads every record; they come from the requested warehouse and list.
    const ProductsResponse response = ProductsResponse::fromJson(result.json);
    QVERIFY(response.products.has_value());
    QCOMPARE(response.products->size(), qsizetype(found.size()));
    for (const Json& product : found) {
        // The key list is compared in order, which works because ordered_json keeps keys as they
        // were written.
        QCOMPARE(keysOf(product), keysOf(record_keys::product));
        QCOMPARE(textOf(product, "id_warehouse"), kWarehouse);
        QCOMPARE(textOf(product, "id_price_list"), QStringLiteral("7"));
        QCOMPARE(textOf(product, "id_operation_center"), kQuepos);
        // The economic activity of the company's shop.
        QCOMPARE(textOf(product, "id_economic_activity"), QStringLiteral("3"));
    }
}

void BillingEndpointsTest::searchFindsCodesAndBarcodes() {
    const Json first = products(QStringLiteral("Aceite Lubricante 20W-50")).at(0);
    const QString code = textOf(first, "product_code");
    const QString barcode = textOf(first, "physical_code");
    // An empty text matches the whole catalogue, so an empty code or barcode would make the
    // searches below meaningless.
    QVERIFY(!code.isEmpty() && !barcode.isEmpty());

    // The code as served, the code in lower case and the barcode must each lead to this one
    // article and to the same record.
    for (const QString& typed : {code, code.toLower(), barcode}) {
        const Json found = products(typed);
        QCOMPARE(textsOf(found, "product_code"), QStringList{code});
        QCOMPARE(found.at(0), first);
    }
    // Part of a code finds every article whose code holds it.
    const QString prefix = code.left(code.size() - 1);
    // The prefix is the code without its last character, so at least one more article has to share
    // it for the size check to hold.
    const Json byPrefix = products(prefix);
    QVERIFY(byPrefix.size() > 1);
    // Stricter than the search itself, which would also accept the prefix inside a name or
    // barcode. Such a hit fails here and prints the code.
    for (const QString& other : textsOf(byPrefix, "product_code"))
        QVERIFY2(other.startsWith(prefix), qPrintable(other));
}

void BillingEndpointsTest::searchWithoutMatchesIsAnEmptyList() {
    const SimHttp::Result result = find(findBody(QStringLiteral("zzz")));
    // Finding nothing is a success with an empty list. A refusal has status ERROR and no products
    // key at all, so a client can tell the two apart.
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(result.json, "msg"), QStringLiteral("Ningún producto contiene \"zzz\""));
    QCOMPARE(textOf(result.json, "recordsTotal"), QStringLiteral("0"));
    QCOMPARE(result.json.at("products"), Json::array());
}

void BillingEndpointsTest::searchAnswersAreCappedAndPaged() {
    // "a" is in nearly every name: more than one answer can carry.
    const SimHttp::Result all = find(findBody(QStringLiteral("a")));
    // recordsTotal counts all matches, not those served, which is what the message and the page
    // arithmetic below are based on.
    const qint64 total = textOf(all.json, "recordsTotal").toLongLong();
    QVERIFY2(total > 500, qPrintable(textOf(all.json, "recordsTotal")));
    const Json& capped = all.json.at("products");
    // The request asked for 1000 rows, which is allowed, yet an answer stops at 500.
    QCOMPARE(capped.size(), std::size_t(500));
    QCOMPARE(textOf(all.json, "msg"),
             QStringLiteral("Se muestran 500 de %1 productos; afine la búsqueda").arg(total));

    // Pages of the requested size follow each other without gaps or repeats.
    const Json first = find(findBody(QStringLiteral("a"), 20, 0)).json.at("products");
    const Json second = find(findBody(QStringLiteral("a"), 20, 1)).json.at("products");
    QCOMPARE(first.size(), std::size_t(20));
    QCOMPARE(second.size(), std::size_t(20));
    // Page 0 must equal rows 0 to 19 of the large answer and page 1 rows 20 to 39. This needs the
    // same order on every request.
    for (std::size_t i = 0; i < 20; ++i) {
        QCOMPARE(first[i], capped[i]);
        QCOMPARE(second[i], capped[20 + i]);
    }
    // Pages step by the 500 actually served, not by the 1000 requested. Subtracting 1 keeps an
    // exact multiple on its last full page: 1200 matches give page 2 with 200 rows, and 1000 give
    // page 1 with 500 rows, where 1000 / 500 would point to an empty page 2.
    const qint64 lastPage = (total - 1) / 500;
    const Json tail = find(findBody(QStringLiteral("a"), 1000, lastPage)).json.at("products");
    QCOMPARE(qint64(tail.size()), total - lastPage * 500);
    // A page past the end is an empty list and not a refusal, which is what lets the loop in
    // catalogueHasWhatTheCartNeeds() know when to stop.
    QCOMPARE(find(findBody(QStringLiteral("a"), 1000, lastPage + 1)).json.at("products"),
             Json::array());
}

void BillingEndpointsTest::catalogueHasWhatTheCartNeeds() {
    // Every article, page by page.
    Json all = Json::array();
    // An empty page ends the loop. The limit of 100 pages, or 50,000 articles at 500 each, keeps
    // it from running on if pages never came back empty.
    for (qint64 page = 0; page < 100; ++page) {
        const Json found = find(findBody(QString(), 1000, page)).json.at("products");
        if (found.empty())
            break;
        all.insert(all.end(), found.begin(), found.end());
    }
    QVERIFY2(all.size() >= 5000, qPrintable(QString::number(all.size())));

    // Sets drop duplicates, so a set as large as the list proves that each value occurs once. It
    // also shows that no page repeated an article of another.
    QSet<QString> ids;
    QSet<QString> codes;
    QSet<QString> names;
    QSet<QString> taxes;
    QSet<QString> units;
    int outOfStock = 0;
    int decimals = 0;
    for (const Json& record : all) {
        ids.insert(textOf(record, "id_product"));
        codes.insert(textOf(record, "product_code"));
        names.insert(textOf(record, "product_name"));
        taxes.insert(textOf(record, "porcent_tax"));
        units.insert(textOf(record, "unit_measurement_code"));
        const Product product = Product::fromJson(record);
        QVERIFY(numberOf(record, "unit_price") > 0);
        // The flag has to agree with the percentage: "1" for any rate above zero and "0" for an
        // exempt article.
        QCOMPARE(textOf(record, "it_is_taxes"),
                 numberOf(record, "porcent_tax") > 0 ? QStringLiteral("1") : QStringLiteral("0"));
        // Goods sold by weight or by the litre take decimal quantities; the rest whole units.
        QCOMPARE(product.hasDecimalQuantity(),
                 textOf(record, "unit_measurement_code") != QLatin1String("Unid"));
        decimals += product.hasDecimalQuantity() ? 1 : 0;
        // Counted in hundredths, so a stock given as "0.00" is compared exactly.
        outOfStock += hundredthsOf(record, "quantity_current_period") == 0 ? 1 : 0;
    }
    QCOMPARE(ids.size(), qsizetype(all.size()));
    QCOMPARE(codes.size(), qsizetype(all.size()));
    QCOMPARE(names.size(), qsizetype(all.size()));
    QCOMPARE(taxes, (QSet<QString>{"13.00", "4.00", "1.00", "0.00"}));
    QCOMPARE(units, (QSet<QString>{"Unid", "kg", "L"}));
    // Some articles must be sold out for the refusal test to have one to sell, but fewer than a
    // tenth: under 500 of 5000.
    QVERIFY(outOfStock > 0 && outOfStock < int(all.size()) / 10);
    QVERIFY(decimals > 0);
    // No shop article takes the id of a fuel.
    for (const char* fuel : {"1", "2", "3"})
        QVERIFY(!ids.contains(QLatin1String(fuel)));
}

void BillingEndpointsTest::searchRefusals_data() {
    QTest::addColumn<QByteArray>("body");
    // Requests that are malformed, lack the station or page out of range answer 400. Well-formed
    // ones that do not fit the station's data answer 200 with status ERROR.
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    // Starts from a body that would succeed and changes one key, so the expected message can come
    // from that change alone.
    const auto with = [](const char* key, Json value) {
        Json body = findBody(QStringLiteral("café"));
        body[key] = std::move(value);
        return encode(body);
    };
    const auto without = [](const char* key) {
        Json body = findBody(QStringLiteral("café"));
        body.erase(key);
        return encode(body);
    };
    const QString invalid = QStringLiteral("Solicitud inválida: ");
    // One message serves all three paging rows, so the text names both keys and their limits
    // whichever of them is wrong.
    const QString paging = QStringLiteral("Paginación inválida: \"rowsOffSet\" es una página "
                                          "desde 0 y \"rowsPerPage\" un número de 1 a 1000");

    QTest::newRow("not JSON") << QByteArray("café") << 400
                              << invalid + QStringLiteral("el cuerpo debe ser un objeto JSON");
    QTest::newRow("a list") << QByteArray("[]") << 400
                            << invalid + QStringLiteral("el cuerpo debe ser un objeto JSON");
    QTest::newRow("no text") << without("value") << 400
                             << invalid + QStringLiteral("falta \"value\"");
    QTest::newRow("text as a number")
        << with("value", 5) << 400 << invalid + QStringLiteral("\"value\" debe ser texto");
    QTest::newRow("no warehouse") << without("idWareHouse") << 400
                                  << invalid + QStringLiteral("falta \"idWareHouse\"");
    QTest::newRow("list as text") << with("idPriceList", "7") << 400
                                  << invalid + QStringLiteral(
                                                   "\"idPriceList\" debe ser un número entero");
    QTest::newRow("company as text") << with("idCompany", "2") << 400
                                     << invalid + QStringLiteral("\"idCompany\" debe ser un número "
                                                                 "entero o null");
    QTest::newRow("key of another request")
        << with("pump", 1) << 400 << invalid + QStringLiteral("clave desconocida \"pump\"");
    // Null passes the type check for this key but is then refused with a message of its own, still
    // as a 400.
    QTest::newRow("no station stored") << with("idOperationCenter", nullptr) << 400
                                       << QStringLiteral("Debe indicar la estación de servicio");
    QTest::newRow("unknown station") << with("idOperationCenter", 99) << 200
                                     << QStringLiteral("Estación de servicio no encontrada");
    QTest::newRow("company of another station")
        << with("idCompany", 1) << 200
        << QStringLiteral("La empresa no corresponde a la estación de servicio");
    QTest::newRow("another group") << with("idBussinesGroup", 9) << 200
                                   << QStringLiteral("El grupo empresarial no corresponde a la "
                                                     "empresa");
    QTest::newRow("search by another filter")
        << with("findFilter", 1) << 200
        << QStringLiteral("Filtro de búsqueda 1 no admitido: use 3 (nombre o código)");
    QTest::newRow("no rows") << with("rowsPerPage", 0) << 400 << paging;
    // 1001 is the first value above the allowed range, just as 0 in the row before is the first
    // below it.
    QTest::newRow("too many rows") << with("rowsPerPage", 1001) << 400 << paging;
    QTest::newRow("negative page") << with("rowsOffSet", -1) << 400 << paging;
    QTest::newRow("unknown price list")
        << with("idPriceList", 99) << 200 << QStringLiteral("Lista de precios 99 no encontrada");
    // The other company's warehouse and one that does not exist get the same wording, so the
    // answer does not tell them apart.
    QTest::newRow("warehouse of the other company")
        << with("idWareHouse", 1) << 200 << QStringLiteral("La bodega 1 no es de la empresa");
    QTest::newRow("unknown warehouse")
        << with("idWareHouse", 77) << 200 << QStringLiteral("La bodega 77 no es de la empresa");
}

void BillingEndpointsTest::searchRefusals() {
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    // Sent as raw bytes instead of through find(), because some of the bodies are not JSON.
    const SimHttp::Result result = http_->send("POST", kFindPath, {}, body);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
}

void BillingEndpointsTest::transactionsOwnAndAll_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("fp");

    QTest::newRow("Gabriela at pump 1") << kGabriela << "1";
    QTest::newRow("Karla at pump 1") << kKarla << "1";
    QTest::newRow("Gabriela at pump 4") << kGabriela << "4";
    // An attendant with no dispenses at the pump must get an empty list with status SUCCESS, while
    // the full list still has records.
    QTest::newRow("Karla at pump 3, none of hers") << kKarla << "3";
}

void BillingEndpointsTest::transactionsOwnAndAll() {
    QFETCH(QString, tag);
    QFETCH(QString, fp);

    const SimHttp::Result allReply =
        http_->send("GET", transactionsPath(fp, false), http_->as(tag));
    const SimHttp::Result ownReply = http_->send("GET", transactionsPath(fp, true), http_->as(tag));
    for (const SimHttp::Result* reply : {&allReply, &ownReply}) {
        QCOMPARE(reply->status, 200);
        QCOMPARE(keysOf(reply->json), (Keys{"status", "msg", "authorization"}));
        QCOMPARE(textOf(reply->json, "status"), QStringLiteral("SUCCESS"));
    }
    const Json& all = allReply.json.at("authorization");
    const Json& own = ownReply.json.at("authorization");
    // The user id comes from the simulator's working day, so the expected list does not depend on
    // the endpoint that is being checked.
    const QString userId = textOf(sim_->workingDay(tag), "id_user");
    QVERIFY(!all.empty());

    // Every key, in order, nulls written; newest first; the attendant's own are exactly the
    // dispenses of the full list that carry the attendant's user.
    Json expectedOwn = Json::array();
    QString previous;
    for (const Json& transaction : all) {
        QCOMPARE(keysOf(transaction), keysOf(record_keys::transaction));
        // Values are text or null, so a number or boolean that slipped into the record fails with
        // the name of its key.
        for (auto it = transaction.begin(); it != transaction.end(); ++it)
            QVERIFY2(it->is_string() || it->is_null(), it.key().c_str());
        QCOMPARE(textOf(transaction, "pump"), fp);
        // Date and time in this fixed-width form sort as text in the order of time, so a plain
        // string comparison is enough for the newest-first check.
        const QString finished = textOf(transaction, "final_pump_date") + QLatin1Char(' ') +
                                 textOf(transaction, "final_pump_time");
        QVERIFY(QDateTime::fromString(finished, QStringLiteral("yyyy-MM-dd HH:mm")).isValid());
        // Times stop at the minute, so two dispenses may share one and equality has to be allowed.
        QVERIFY2(previous.isEmpty() || finished <= previous, qPrintable(finished));
        previous = finished;
        if (textOf(transaction, "id_user") == userId)
            expectedOwn.push_back(transaction);
    }
    // The filtered list keeps the order of the full one, so this also checks how the attendant's
    // own list is sorted.
    QCOMPARE(own, expectedOwn);
    // The list shows other attendants too, so "Todas" is more than "Propias".
    QVERIFY(own.size() < all.size());
    const Json user = userOf(tag);
    const QString name = textOf(user, "name") + QLatin1Char(' ') + textOf(user, "last_name");
    // Runs zero times for the attendant without dispenses, where the empty list was already
    // checked above.
    for (const Json& transaction : own) {
        QCOMPARE(textOf(transaction, "person_name"), name);
        QCOMPARE(textOf(transaction, "id_person"), textOf(user, "id_person"));
    }
}

void BillingEndpointsTest::billedTransactionsShowTheirDocument() {
    // The documents of Gabriela's day, to check each billed dispense against the one it names.
    const SimHttp::Result day = http_->send(
        "GET", QStringLiteral("/public/pos/documents?workingDay=7101&rowsOffSet=0&rowsPerPage=100"),
        http_->as(kGabriela));
    // Keyed by document number so each billed dispense can be looked up by the number it carries.
    // The request asks for 100 rows, so the day must not hold more documents than that.
    QHash<QString, Json> byNumber;
    for (const Json& item : day.json.at("documents"))
        byNumber.insert(textOf(item, "cd_transaction"), item);

    int billed = 0;
    int open = 0;
    for (const char* fp : {"1", "4"}) {
        for (const Json& transaction : transactions(kGabriela, QLatin1String(fp))) {
            // Inside the loop this name hides the member function invoiceable().
            const bool invoiceable =
                textOf(transaction, "can_create_invoice") == QLatin1String("1");
            const QString number = textOf(transaction, "cd_transaction");
            if (invoiceable) {
                ++open;
                // An open dispense must show null in these fields, not an empty text.
                for (const char* key : {"cd_transaction", "cd_transaction_hacienda",
                                        "customer_name", "customer_cd_identification"})
                    QVERIFY2(transaction.at(key).is_null(), key);
                continue;
            }
            ++billed;
            QCOMPARE(textOf(transaction, "can_create_invoice"), QStringLiteral("0"));
            // The list covers all attendants, so every billed dispense at pumps 1 and 4 has to
            // name a document of day 7101. A seed that bills one on another day would break this
            // check.
            QVERIFY2(byNumber.contains(number), qPrintable(number));
            const Json& document = byNumber.value(number);
            QCOMPARE(textOf(transaction, "cd_transaction_hacienda"),
                     textOf(document, "cd_transaction_hacienda"));
            QCOMPARE(textOf(transaction, "customer_name"),
                     textOf(document, "person_name_customer"));
        }
    }
    // Both counters must have moved. Otherwise one of the two branches was skipped and its checks
    // proved nothing.
    QVERIFY(billed > 0);
    QVERIFY(open > 0);
}

void BillingEndpointsTest::finishedDispensesJoinTheList() {
    // Gabriela authorizes ₡5,000.00 of Súper on pump 1 from the terminal.
    QCOMPARE(textOf(http_
                        ->send("GET", QStringLiteral("/public/pumps/monitor"),
                               {{"idCompany", "2"}, {"idOperationCenter", "21"}})
                        .json,
                    "status"),
             QStringLiteral("SUCCESS")); // the demo now moves Quepos
    // Taken before the pump is authorized, so the later list can be required to have exactly one
    // record more.
    const Json before = transactions(kGabriela, QStringLiteral("1"), /*own=*/true);
    const Json work = sim_->workingDay(kGabriela);
    // The quantity follows from the amount: 5000 at 852.00 a litre is about 5.87 litres. The
    // schedule ids are read from the working day so that the request agrees with the seed.
    const Json authorize{{"idCompany", 2},
                         {"idOperationCenter", 21},
                         {"pump", "1"},
                         {"idProduct", 1},
                         {"idPriceList", 7},
                         {"idGasAuthType", 2},
                         {"idWorkingDay", 7101},
                         {"idSchedule", textOf(work, "id_schedule").toLongLong()},
                         {"idScheduleEnc", textOf(work, "id_schedule_enc").toLongLong()},
                         {"typeTransaction", "C"},
                         {"quantity", 5000.0 / 852},
                         {"amount", 5000.0},
                         {"unitPrice", "852.00"},
                         {"origin", "windows"},
                         {"authorizationHash", Utils::getAuthorizationHash().toStdString()},
                         {"needInvoice", true},
                         {"needCoupons", false}};
    const SimHttp::Result granted =
        http_->send("POST", QStringLiteral("/public/pumps/authorizePump/1"), http_->as(kGabriela),
                    encode(authorize));
    QCOMPARE(textOf(granted.json, "status"), QStringLiteral("SUCCESS"));
    // The first log entry is taken as the authorization just granted. Its id is what the
    // transactions list has to show later.
    const QString id = sim_->authorizationLog().value(0).id;

    // Not listed while it runs; listed, invoiceable, once the pump shows it finished.
    const auto listed = [&](const Json& list, const QString& wanted) {
        return textsOf(list, "id_gas_authorization").contains(wanted);
    };
    QVERIFY(!listed(transactions(kGabriela, QStringLiteral("1")), id));
    // Steps the demo until the pump reaches state "C", at most 20 times. If it does not get there,
    // the comparison after the loop fails instead of the test hanging.
    for (int step = 0; step < 20 && textOf(sim_->pumps(kQuepos)[0], "tstat") != QLatin1String("C");
         ++step)
        sim_->stepDemo();
    const Json pump = sim_->pumps(kQuepos)[0];
    QCOMPARE(textOf(pump, "tstat"), QStringLiteral("C"));
    // The finished dispense has to be the first record because the list is newest first.
    const Json now = transactions(kGabriela, QStringLiteral("1"), /*own=*/true);
    QCOMPARE(now.size(), before.size() + 1);
    const Json& newest = now.at(0);
    QCOMPARE(textOf(newest, "id_gas_authorization"), id);
    // The hash made by the terminal must come back unchanged, as transactionLine() copies it into
    // the document line that bills the dispense.
    QCOMPARE(textOf(newest, "authorization_hash"),
             QString::fromStdString(authorize["authorizationHash"].get<std::string>()));
    QCOMPARE(textOf(newest, "can_create_invoice"), QStringLiteral("1"));
    // Amount and volume are compared as text with what the pump shows, so a difference in rounding
    // or decimals fails as well.
    QCOMPARE(textOf(newest, "final_amount"), textOf(pump, "amount"));
    QCOMPARE(textOf(newest, "final_quantity"), textOf(pump, "volume"));
    QCOMPARE(textOf(newest, "final_unit_price"), QStringLiteral("852.00"));
    QCOMPARE(textOf(newest, "id_gas_auth_type"), QStringLiteral("2"));
    QCOMPARE(textOf(newest, "id_working_day"), QStringLiteral("7101"));
    QCOMPARE(textOf(newest, "person_name"), QStringLiteral("Gabriela Vindas Solís"));
    QCOMPARE(textOf(newest, "product_name"), QStringLiteral("Súper"));
    // The pump's end time includes seconds and the list stops at the minute. Sixteen characters
    // cut "2024-03-01 15:50:00" to "2024-03-01 15:50".
    QCOMPARE(textOf(newest, "final_pump_date") + QLatin1Char(' ') +
                 textOf(newest, "final_pump_time"),
             textOf(pump, "endTime").left(16));

    // The demo's own dispenses on its traffic pumps are listed too once they finish, and stay
    // listed after the demo frees their pumps.
    QSet<QString> demoIds;
    for (int step = 0; step < 40; ++step) {
        sim_->stepDemo();
        // Pumps are looked at after each step because a finished dispense may be visible for a
        // short while before its pump is freed. Pump and id are joined with a slash so the second
        // loop knows which list to search.
        for (const Json& traffic : sim_->pumps(kQuepos)) {
            // Pump 1 holds the dispense authorized above, so it is left out along with pump 3.
            if (textOf(traffic, "tstat") == QLatin1String("C") &&
                textOf(traffic, "fp") != QLatin1String("1") &&
                textOf(traffic, "fp") != QLatin1String("3"))
                demoIds.insert(textOf(traffic, "fp") + QLatin1Char('/') +
                               textOf(traffic, "idGasAuthorization"));
        }
    }
    // Without this, a demo that finished no dispense would make the loop below pass without
    // checking anything.
    QVERIFY(!demoIds.isEmpty());
    for (const QString& seen : std::as_const(demoIds)) {
        const QStringList parts = seen.split(QLatin1Char('/'));
        QVERIFY2(listed(sim_->transactions(kQuepos, parts[0]), parts[1]), qPrintable(seen));
    }
}

void BillingEndpointsTest::transactionRefusals_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("token"); // "tag": the attendant's; empty: none
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    // A placeholder instead of a real token: data functions run before init(), when there is no
    // client to log in with. transactionRefusals() replaces it with the attendant's headers.
    const QByteArray tag("tag");
    for (bool own : {false, true}) {
        const char* mode = own ? "own" : "all";
        QTest::addRow("%s without token", mode)
            << transactionsPath(QStringLiteral("1"), own) << QByteArray() << 401
            << QStringLiteral("Debe identificarse con su TAG");
        QTest::addRow("%s with an unknown token", mode)
            << transactionsPath(QStringLiteral("1"), own) << QByteArray("ficha-de-nadie") << 401
            << QStringLiteral("Sesión de pistero no válida, identifíquese de nuevo con su TAG");
        QTest::addRow("%s at a pump the station lacks", mode)
            << transactionsPath(QStringLiteral("99"), own) << tag << 200
            << QStringLiteral("La bomba 99 no existe en la estación");
        // The path is "ñ /" percent-encoded as UTF-8. The encoded slash must stay part of the
        // pump's name and not split the path, and the message has to give the name decoded.
        QTest::addRow("%s at a pump named oddly", mode)
            << transactionsPath(QStringLiteral("%C3%B1%20%2F"), own) << tag << 200
            << QStringLiteral("La bomba ñ / no existe en la estación");
    }
}

void BillingEndpointsTest::transactionRefusals() {
    QFETCH(QString, path);
    QFETCH(QByteArray, token);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    // Stays empty for the rows without a token, so the request goes out with no attendant at all.
    Headers headers;
    if (token == "tag")
        headers = http_->as(kGabriela);
    else if (!token.isEmpty())
        headers.emplaceBack("APP-token", token);
    const SimHttp::Result result = http_->send("GET", path, headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
}

void BillingEndpointsTest::mixedInvoiceIsTotalledToTheCentimo_data() {
    // With "1" the prices already include tax, and with "2" it is added on top. The total is
    // worked out by the same rule the simulator reads from its seed.
    QTest::addColumn<QString>("taxManage"); // the company's id_tax_manage
    QTest::addColumn<bool>("withCustomer");

    QTest::newRow("prices with tax, invoice") << "1" << true;
    QTest::newRow("tax added to the prices, invoice") << "2" << true;
    QTest::newRow("tax added to the prices, ticket") << "2" << false;
}

void BillingEndpointsTest::mixedInvoiceIsTotalledToTheCentimo() {
    QFETCH(QString, taxManage);
    QFETCH(bool, withCustomer);

    // The unedited seed is used for rule "1". For another rule, an edited copy is written first
    // and a new simulator is started from it, replacing the one from init().
    if (taxManage != QLatin1String("1")) {
        seed_ = std::make_unique<SeedCopy>(
            [&](Json& seed) { seed["companies"][1]["id_tax_manage"] = taxManage.toStdString(); });
        start(seed_->path());
        // A failed check inside start() returns from start() alone, so without this the test would
        // go on with a null client.
        if (QTest::currentTestFailed())
            return;
    }
    // Two of Gabriela's dispenses and one article of each kind.
    const QList<Json> dispenses{invoiceable(kGabriela, QStringLiteral("1")),
                                invoiceable(kGabriela, QStringLiteral("4"))};
    QList<OrderItem> lines;
    for (const Json& dispense : dispenses) {
        QVERIFY(dispense.is_object());
        // Dispenses go in before articles, and in this order, which is the order authorizationIds
        // is expected in further down.
        lines << transactionLine(dispense);
    }
    // Keeps each record as it was before the sale, since the stock check at the end subtracts from
    // these figures.
    QList<Json> articles;
    QSet<QString> taxes;
    for (const Pick& wanted : kCart) {
        const Json article = pick(wanted);
        QVERIFY2(article.is_object(), wanted.query);
        articles << article;
        lines << cartLine(article, wanted.quantity);
        taxes.insert(textOf(article, "porcent_tax"));
    }
    // Makes sure the cart really covers all four rates. Otherwise a mistake in taxing one of them
    // could go unnoticed.
    QCOMPARE(taxes, (QSet<QString>{"13.00", "4.00", "1.00", "0.00"}));
    QStringList codes;
    for (const Json& article : articles)
        codes << textOf(article, "product_code");

    const double total = invoiceTotal(lines, taxManage == QLatin1String("1"));
    const Json customer = withCustomer ? pesquera() : Json();

    // One céntimo over: refused, and nothing changes.
    const Json before = snapshot(codes);
    // The difference is the smallest the currency shows, so the simulator has to compare totals to
    // the hundredth.
    const SimHttp::Result over = issue(invoiceRequest(lines, total + 0.01, customer));
    QCOMPARE(textOf(over.json, "status"), QStringLiteral("ERROR"));
    QVERIFY2(textOf(over.json, "msg").contains(QStringLiteral("no coincide con el total")),
             qPrintable(textOf(over.json, "msg")));
    QCOMPARE(snapshot(codes), before);

    // The exact total: issued and listed with that total.
    const Json body = invoiceRequest(lines, total, customer);
    const SimHttp::Result issued = issue(body);
    QCOMPARE(textOf(issued.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(sim_->issuedDocuments().size(), 1);
    // The request is stored as it was sent, with nothing filled in or reordered.
    QCOMPARE(sim_->issuedDocuments()[0].request, body);
    QCOMPARE(sim_->issuedDocuments()[0].authorizationIds,
             (QStringList{textOf(dispenses[0], "id_gas_authorization"),
                          textOf(dispenses[1], "id_gas_authorization")}));
    const Json item = sim_->issuedDocuments()[0].item;
    // The expected sum is rounded once, to the hundredth, and written with two decimals:
    // 10650.4567 becomes "10650.46".
    QCOMPARE(textOf(item, "total_document"),
             QString::number(double(std::llround(total * 100)) / 100, 'f', 2));
    // The two characters from position 8 repeat the request's idTypeTransaction padded with a
    // zero: "01" for an invoice with a customer, "04" for a ticket.
    QCOMPARE(textOf(issued.json, "cdHacienda").mid(8, 2),
             withCustomer ? QStringLiteral("01") : QStringLiteral("04"));

    // The dispenses are billed by it and no longer offered.
    for (const Json& dispense : dispenses) {
        const Json now = sim_->transactions(kQuepos, textOf(dispense, "pump"));
        // Found by id and not by position, because the list holds other dispenses as well.
        const auto billed = std::find_if(now.begin(), now.end(), [&](const Json& t) {
            return textOf(t, "id_gas_authorization") == textOf(dispense, "id_gas_authorization");
        });
        QVERIFY(billed != now.end());
        QCOMPARE(textOf(*billed, "can_create_invoice"), QStringLiteral("0"));
        QCOMPARE(textOf(*billed, "cd_transaction"), textOf(issued.json, "cdHacienda"));
        QCOMPARE(textOf(*billed, "cd_transaction_hacienda"), textOf(issued.json, "conHacienda"));
        QCOMPARE(textOf(*billed, "customer_name"), textOf(item, "person_name_customer"));
    }
    // The warehouse gave up what was sold, to the hundredth.
    for (qsizetype i = 0; i < articles.size(); ++i) {
        // articles, codes and kCart run in parallel, so index i means the same article in all
        // three.
        const Json after = sim_->shopProduct(kWarehouse, codes[i]);
        // Whole hundredths make the subtraction exact: 12.50 kg less 0.75 kg is 1250 - 75 = 1175.
        QCOMPARE(hundredthsOf(after, "quantity_current_period"),
                 hundredthsOf(articles[i], "quantity_current_period") -
                     std::llround(kCart[i].quantity * 100));
        // The search must serve the reduced stock too, so both ways of reading an article are
        // compared.
        const Json searched = products(codes[i]).at(0);
        QCOMPARE(textOf(searched, "quantity_current_period"),
                 textOf(after, "quantity_current_period"));
    }
}

void BillingEndpointsTest::aTransactionIsBilledOnce() {
    const Json first = invoiceable(kGabriela, QStringLiteral("1"));
    const Json second = invoiceable(kGabriela, QStringLiteral("4"));
    const Json coffee = pick({"Café Molido", "Unid", 2});
    QVERIFY(first.is_object() && second.is_object() && coffee.is_object());
    const QStringList codes{textOf(coffee, "product_code")};

    // Another terminal bills the first dispense.
    const QList<OrderItem> alone{transactionLine(first)};
    // A ticket without a customer is enough here. The unedited seed has tax included in its
    // prices, hence the true.
    const SimHttp::Result billed = issue(invoiceRequest(alone, invoiceTotal(alone, true), Json()));
    QCOMPARE(textOf(billed.json, "status"), QStringLiteral("SUCCESS"));

    // This terminal had chosen it too, with another dispense and a shop article: refused whole.
    const QList<OrderItem> lines{transactionLine(second), transactionLine(first),
                                 cartLine(coffee, 2)};
    // Taken after the first document, so it already holds that bill, and the refusal must leave it
    // exactly like this.
    const Json before = snapshot(codes);
    // The dispense already billed stands second, after one that is still open. Billing line by
    // line and stopping at the refusal would leave the first line billed, which the snapshot would
    // show.
    const SimHttp::Result refused =
        issue(invoiceRequest(lines, invoiceTotal(lines, true), pesquera()));
    QCOMPARE(keysOf(refused.json), kEnvelope);
    QCOMPARE(textOf(refused.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(refused.json, "msg"),
             QStringLiteral("La autorización %1 ya fue facturada en el documento %2")
                 .arg(textOf(first, "id_gas_authorization"), textOf(billed.json, "cdHacienda")));
    QCOMPARE(snapshot(codes), before);
    QCOMPARE(sim_->issuedDocuments().size(), 1);
    // The open dispense is still offered and its record is unchanged, so it can go into a later
    // document.
    QCOMPARE(invoiceable(kGabriela, QStringLiteral("4")), second);
}

void BillingEndpointsTest::wrongLinesAreRefusedAndChangeNothing_data() {
    QTest::addColumn<QString>("query"); // the article the line sells; empty: a dispense line
    QTest::addColumn<QString>("unit");
    // A short command that the test function reads and applies to a valid line. After "quantity "
    // the rest of the text is the quantity itself.
    QTest::addColumn<QString>("change"); // what is wrong with the line
    QTest::addColumn<QString>("msg");    // %1: the article as the refusal names it

    QTest::newRow("price of another list") << "Café Molido"
                                           << "Unid"
                                           << "price"
                                           << "El precio de %1 es %2";
    QTest::newRow("half a unit") << "Café Molido"
                                 << "Unid"
                                 << "quantity 1.5"
                                 << "%1 se vende por unidades enteras";
    QTest::newRow("three decimals") << "Jamón de Pavo"
                                    << "kg"
                                    << "quantity 0.125"
                                    << "La cantidad de %1 admite a lo sumo dos decimales";
    QTest::newRow("nothing sold") << "Café Molido"
                                  << "Unid"
                                  << "quantity 0"
                                  << "La cantidad de %1 debe ser mayor que cero y razonable";
    // The price is set to zero so the huge quantity adds nothing to the total, leaving the
    // quantity as the reason for the refusal.
    QTest::newRow("absurd quantity at no price")
        << "Café Molido"
        << "Unid"
        << "absurd quantity"
        << "La cantidad de %1 debe ser mayor que cero y razonable";
    QTest::newRow("one more than the stock") << "Café Molido"
                                             << "Unid"
                                             << "stock+1"
                                             << "Existencia insuficiente de %1";
    QTest::newRow("the stock over two lines") << "Jamón de Pavo"
                                              << "kg"
                                              << "stock twice"
                                              << "Existencia insuficiente de %1";
    QTest::newRow("out of stock") << ""
                                  << "Unid"
                                  << "out of stock"
                                  << "%1 está agotado";
    QTest::newRow("litres with a wrong total") << "Aceite Lubricante"
                                               << "L"
                                               << "total"
                                               << "El total de la línea de %1 no es la cantidad "
                                                  "por el precio";
    QTest::newRow("dispense billed short") << ""
                                           << ""
                                           << "dispense amount"
                                           << "La línea de la autorización %1";
    QTest::newRow("dispense of another product") << ""
                                                 << ""
                                                 << "dispense product"
                                                 << "La autorización %1 despachó el producto";
}

void BillingEndpointsTest::wrongLinesAreRefusedAndChangeNothing() {
    QFETCH(QString, query);
    QFETCH(QString, unit);
    QFETCH(QString, change);
    QFETCH(QString, msg);

    // A dispense the document may bill, so it has something to pay besides the wrong line.
    const Json dispense = invoiceable(kGabriela, QStringLiteral("4"));
    QVERIFY(dispense.is_object());
    QList<OrderItem> lines{transactionLine(dispense)};
    QString named;
    QStringList codes;
    // An empty unit marks the rows that spoil the dispense line. The others keep that line valid
    // and add an article with something wrong.
    if (unit.isEmpty()) {
        OrderItem& line = lines.first();
        // One hundredth less than was dispensed, or else product 1 exchanged for 2 and any other
        // for 1, so the line contradicts its authorization.
        if (change == QLatin1String("dispense amount"))
            line.totalLine = Utils::decimalText(line.totalLine->toDouble() - 0.01);
        else
            line.idProduct = *line.idProduct == 1 ? 2 : 1;
        named = textOf(dispense, "id_gas_authorization");
    } else {
        Json article;
        if (change == QLatin1String("out of stock")) {
            // The loop does not stop at the first hit, so the last sold-out article of the answer
            // is used. An answer is capped at 500 records, so one has to be among the first 500.
            for (const Json& candidate : products(QString())) {
                if (hundredthsOf(candidate, "quantity_current_period") == 0 &&
                    textOf(candidate, "unit_measurement_code") == unit)
                    article = candidate;
            }
        } else {
            // The byte arrays behind these pointers are temporaries that live until the end of
            // this statement, which covers the call. The Pick must not be kept beyond it.
            article = pick({query.toUtf8().constData(), unit.toUtf8().constData(), 1});
        }
        QVERIFY(article.is_object());
        named = QStringLiteral("%1 (%2)").arg(textOf(article, "product_name"),
                                              textOf(article, "product_code"));
        codes << textOf(article, "product_code");
        const qint64 stock = hundredthsOf(article, "quantity_current_period");
        // Begins as a correct line for one unit, and the branches below spoil a single aspect of
        // it.
        OrderItem line = cartLine(article, 1);
        if (change == QLatin1String("price")) {
            line.unitPrice = Utils::decimalText(numberOf(article, "unit_price") + 5);
            // Both placeholders are filled in one call, so the general fill further down is
            // skipped for this row. The English locale writes the price with a comma for
            // thousands, as in ₡2,350.00.
            msg = msg.arg(
                named,
                QStringLiteral("₡") +
                    QLocale(QLocale::English).toString(numberOf(article, "unit_price"), 'f', 2));
        } else if (change.startsWith(QLatin1String("quantity "))) {
            // Skips the nine characters of "quantity ", so "quantity 0.125" leaves "0.125". The
            // text is used as it is, keeping all its decimals.
            line.quantity = change.mid(9);
        } else if (change == QLatin1String("absurd quantity")) {
            line.quantity = QStringLiteral("1e300");
            line.unitPrice = QStringLiteral("0.0");
        } else if (change == QLatin1String("stock+1")) {
            // stock is in hundredths, so adding 100 means one whole unit more: 1200 becomes 13.00.
            line.quantity = Utils::decimalText(double(stock + 100) / 100);
        } else if (change == QLatin1String("stock twice")) {
            // Each line alone fits; together they take one or two hundredths more.
            line.quantity = Utils::decimalText(double(stock / 2 + 1) / 100);
            // Adds the first copy; the second is added after the branches. A stock of 5.00 gives
            // two lines of 2.51, or 5.02 together, and 5.01 gives the same two lines, one
            // hundredth over.
            lines << line;
        } else if (change == QLatin1String("total")) {
            // Works for articles sold by the litre because cartLine() gives those a total. A row
            // using this change with another unit would read an empty optional.
            line.totalLine = Utils::decimalText(line.totalLine->toDouble() - 1);
        }
        lines << line;
    }
    // The price row has already been filled, and calling arg() on a text without a placeholder
    // would print a warning.
    if (msg.contains(QLatin1String("%1")))
        msg = msg.arg(named);

    const Json before = snapshot(codes);
    // The payment is worked out from the spoiled lines, so it agrees with the document. The
    // refusal then has to come from the line itself and not from a total that does not match.
    const SimHttp::Result result = issue(invoiceRequest(lines, invoiceTotal(lines, true), Json()));
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    // The rows give just the beginning of a message, since some refusals go on with figures after
    // it.
    QVERIFY2(textOf(result.json, "msg").startsWith(msg), qPrintable(textOf(result.json, "msg")));
    QCOMPARE(snapshot(codes), before);
    QVERIFY(sim_->issuedDocuments().isEmpty());
}

void BillingEndpointsTest::newEndpointsNeedTheApiKeyAndTakeScriptedFaults_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("product search")
        << QByteArray("POST") << kFindPath << encode(findBody(QStringLiteral("café")));
    QTest::newRow("all transactions")
        << QByteArray("GET") << transactionsPath("1", false) << QByteArray();
    QTest::newRow("own transactions")
        << QByteArray("GET") << transactionsPath("4", true) << QByteArray();
}

void BillingEndpointsTest::newEndpointsNeedTheApiKeyAndTakeScriptedFaults() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    // The attendant's token goes along for all three endpoints, so one set of headers serves the
    // search as well as the lists.
    const Headers headers = http_->as(kGabriela);
    const SimHttp::Result normal = http_->send(method, path, headers, body);
    QCOMPARE(textOf(normal.json, "status"), QStringLiteral("SUCCESS"));

    // The token is still sent, so a 401 here shows that the key is checked separately from the
    // attendant.
    const SimHttp::Result keyless = http_->send(method, path, headers, body, /*withKey=*/false);
    QCOMPARE(keyless.status, 401);
    QCOMPARE(textOf(keyless.json, "msg"), QStringLiteral("API-key inválida"));

    // A scripted answer stands in for the endpoint, byte for byte, once each.
    const QList<ScriptedReply> faults{
        ScriptedReply::refusal("Servicio en mantenimiento"),
        ScriptedReply::serverError("Error interno del servidor"),
        ScriptedReply::malformedBody(),
        ScriptedReply::json(R"({"status":"SUCCESS","msg":"Listo","products":{},)"
                            R"("authorization":"ninguna"})"),
        ScriptedReply::latin1(QStringLiteral(R"({"status":"ERROR","msg":"Bodega cerrada"})")),
    };
    for (const ScriptedReply& fault : faults) {
        // A script is tied to a method and path and is used up by one request, so each fault is
        // queued right before the request that should receive it.
        sim_->scriptNextReply(method, path, fault);
        const SimHttp::Result result = http_->send(method, path, headers, body);
        QCOMPARE(result.status, fault.status);
        QCOMPARE(result.body, fault.body);
    }
    // With a single drop, the client's retry would reach the endpoint and hide the fault. Two are
    // needed for the request to fail for good.
    sim_->scriptNextReply(method, path, ScriptedReply::dropped());
    sim_->scriptNextReply(method, path, ScriptedReply::dropped()); // the client retries once
    const SimHttp::Result dropped = http_->send(method, path, headers, body);
    // The request has to end by itself with status 0, meaning no answer arrived, instead of
    // leaving the client waiting.
    QVERIFY(dropped.finished);
    QCOMPARE(dropped.status, 0);
    // The same bytes as the first answer, so none of the faults is still queued and none changed
    // the data.
    QCOMPARE(http_->send(method, path, headers, body).body, normal.body);
}

void BillingEndpointsTest::seedProblemsAreReported_data() {
    QTest::addColumn<std::function<void(Json&)>>("edit");
    QTest::addColumn<QString>("problem");

    using Edit = std::function<void(Json&)>;
    // The returned edit runs later, in the test function, so it takes copies of key and value. The
    // key is a pointer to a string literal, which stays valid.
    const auto dispense = [](const char* key, Json value) -> Edit {
        return [key, value](Json& seed) { seed["finishedDispenses"][0][key] = value; };
    };
    // The rows change one field of the first dispense and leave the rest, so they depend on the
    // seed. For this one, "70009" has to be the id of another dispense.
    QTest::newRow("repeated id") << dispense("id", "70009")
                                 << "finishedDispenses[0]: \"id\" vacío o repetido";
    QTest::newRow("hash of another form")
        << dispense("hash", "abc") << "finishedDispenses[0]: \"hash\" debe tener la forma";
    QTest::newRow("unknown pump") << dispense("pump", "40")
                                  << "finishedDispenses[0]: la bomba 40 no existe en la estación";
    QTest::newRow("fuel the pump does not sell")
        << dispense("product", "3") << "finishedDispenses[0]: la bomba 1 no vende el producto 3";
    QTest::newRow("attendant of another station")
        << dispense("tag", "2001")
        << "finishedDispenses[0]: \"tag\" debe ser el de un pistero de la estación";
    // Volume and price are left as they are, so changing the amount alone makes the three
    // disagree.
    QTest::newRow("amount that is not the volume at the price")
        << dispense("amount", "9790.00")
        << "finishedDispenses[0]: \"amount\" debe ser el volumen al precio de la lista";
    QTest::newRow("finished before it started")
        << dispense("finishedAt", "2024-03-01 06:00:00")
        << "finishedDispenses[0]: \"finishedAt\" no puede ser anterior a \"createdAt\"";
    QTest::newRow("working day of another attendant")
        << dispense("workingDay", "7003")
        << "finishedDispenses[0]: \"workingDay\" debe ser un turno del pistero";
    QTest::newRow("billed by a document of another station")
        << dispense("billedBy", "430051")
        << "finishedDispenses[0]: \"billedBy\" debe ser un documento de la estación";
    QTest::newRow("unknown key") << dispense("litres", "12")
                                 << "finishedDispenses[0]: clave desconocida \"litres\"";
    // The lambda is wrapped in Edit because a test column accepts just the exact type it was
    // declared with.
    QTest::newRow("more articles than the assortment makes")
        << Edit([](Json& seed) { seed["shop"]["articles"] = 100000; })
        << "shop.articles debe ser un número entero de 0 a";
    QTest::newRow("shop activity of another company")
        << Edit([](Json& seed) { seed["shop"]["activities"]["2"] = "1"; })
        << "shop.activities.2: debe ser una actividad económica de la empresa";
}

void BillingEndpointsTest::seedProblemsAreReported() {
    QFETCH(std::function<void(Json&)>, edit);
    QFETCH(QString, problem);

    // Declared before the simulator that loads it, so the copy is destroyed after it.
    const SeedCopy copy(edit);
    QVERIFY(!copy.path().isEmpty());
    // The problems contain brackets and dots that mean something in a pattern. Unescaped, "[0]"
    // would match the single character 0 and the message would not be recognised.
    const QRegularExpression said(QRegularExpression::escape(problem));
    // Expected messages have to be announced before the code that prints them, and one call covers
    // one message. Qt Test fails the test if an announced message does not appear.
    QTest::ignoreMessage(QtWarningMsg, said); // on loading
    QTest::ignoreMessage(QtWarningMsg, said); // on refusing to start
    StationSimulator broken(copy.path());
    QVERIFY2(broken.lastError().contains(problem), qPrintable(broken.lastError()));
    // A simulator with a bad seed must refuse to start and not run with part of its data.
    QVERIFY(!broken.start());
}

// Creates a QCoreApplication without a GUI, so the test runs where there is no display. The class
// with Q_OBJECT lives in this source file, so its generated moc code has to be included at the
// end.
QTEST_GUILESS_MAIN(BillingEndpointsTest)
#include "billing_endpoints_test.moc"
