// Shop and billing without widgets: the transaction record and its reply, the document lines
// made from dispenses and cart products, the cart's arithmetic, the money of the lines (each line
// and the total agree to the céntimo), the transactions selection, the three calls as the
// station receives them and under every fault, and the invoice page's catalogues and document.

#include "await_task.h"
#include "json_probe.h"
#include "sim_fixture.h"
#include "stream_log.h"
#include "test_env.h"

#include "bloc/cart.h"
#include "bloc/document_bloc.h"
#include "bloc/invoice_bloc.h"
#include "bloc/product_bloc.h"
#include "bloc/quantity_rule.h"
#include "bloc/sale_amounts.h"
#include "bloc/sale_lines.h"
#include "bloc/summary_bloc.h"
#include "bloc/transaction_selection.h"
#include "bloc/transactions_bloc.h"
#include "model/response/transactions_response.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "resources/utils.h"

#include <QUrl>
#include <QtTest>
#include <array>
#include <cmath>
#include <memory>

// QtTest keeps the cells of a data table by metatype, so these two declarations let ScriptedReply
// and OrderItem be column types in listFaults, invoiceCatalogues and unpricedLines. They have to
// stand at global scope, ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(OrderItem)

namespace {

// The order matters: fullTransaction numbers its texts by position here, and
// transactionsCompareByHash counts on authorization_hash being second. The size is written out, so
// a key added without raising it does not compile, while one taken out without lowering it leaves
// an empty key at the end.
constexpr std::array<std::string_view, 29> kTransactionKeys = {"id_gas_authorization",
                                                               "authorization_hash",
                                                               "pump",
                                                               "id_user",
                                                               "id_person",
                                                               "id_gas_auth_type",
                                                               "id_working_day",
                                                               "person_name",
                                                               "created_at",
                                                               "id_product",
                                                               "product_name",
                                                               "product_code",
                                                               "id_economic_activity",
                                                               "final_unit_price",
                                                               "final_amount",
                                                               "final_quantity",
                                                               "nozzle",
                                                               "final_pump_date",
                                                               "final_pump_time",
                                                               "customer_id_person",
                                                               "customer_name",
                                                               "customer_id_type_identification",
                                                               "customer_cd_identification",
                                                               "can_create_invoice",
                                                               "status",
                                                               "updated_by",
                                                               "updated_at",
                                                               "cd_transaction",
                                                               "cd_transaction_hacienda"};

Json parsed(const QByteArray& text) {
    return JsonIo::parse(text);
}

// Every key of the record with a text of its own ("v1", "v2", ...), in the station's order.
Json fullTransaction() {
    // The counter is raised before it is used, so id_gas_authorization gets "v1" and
    // authorization_hash "v2". No two keys share a text, which makes a field read from or written
    // to the wrong key show up as a difference in the round trip.
    Json json = Json::object();
    int i = 0;
    for (const std::string_view key : kTransactionKeys)
        json[std::string(key)] = "v" + std::to_string(++i);
    return json;
}

// Copies the members from last to first with their values unchanged. Feeding this to the reader
// shows that it finds fields by key and not by position, since the written record must still come
// out in the usual order.
Json reversed(const Json& object) {
    Json out = Json::object();
    for (auto it = object.rbegin(); it != object.rend(); ++it)
        out[it.key()] = it.value();
    return out;
}

// A dispense that can be sold and chosen: the litres are positive, the product id is a number, and
// the amount agrees with quantity and price (10.000 × 731.28 = 7312.80). Pass "0" as canInvoice
// for one that is already invoiced. Tests that need another case change single fields of the copy
// they get.
Transaction dispense(const QString& hash, const QString& canInvoice = QStringLiteral("1")) {
    Transaction transaction;
    transaction.authorizationHash = hash;
    transaction.canCreateInvoice = canInvoice;
    transaction.idProduct = QStringLiteral("1");
    transaction.productName = QStringLiteral("Súper");
    transaction.finalQuantity = QStringLiteral("10.000");
    transaction.finalAmount = QStringLiteral("7312.80");
    transaction.finalUnitPrice = QStringLiteral("731.28");
    return transaction;
}

// The stock travels as text in quantityCurrentPeriod, the decimal permission as "1" or "0". The
// unit matters for billing: with "L" the document line gets a total of its own and keeps its
// product in the cart when removed; with "UND" neither happens. An id such as "A" is fine for cart
// tests, but a product with a non-numeric id cannot become a document line.
Product product(const QString& id, double stock, bool decimal = false,
                const QString& unit = QStringLiteral("UND")) {
    Product p;
    p.idProduct = id;
    p.productCode = QStringLiteral("P-") + id;
    p.productName = QStringLiteral("Producto ") + id;
    p.quantityCurrentPeriod = QString::number(stock);
    p.isQuantityDecimal = decimal ? QStringLiteral("1") : QStringLiteral("0");
    p.unitMeasurementCode = unit;
    p.unitPrice = QStringLiteral("1000");
    return p;
}

// Takes the product by value, so the caller's copy keeps having no cart quantity. Cart::update
// reads the wanted quantity from the product it is given, which is why the tests dress products up
// this way before handing them over.
Product inCart(Product p, double quantity) {
    p.cartQuantity = quantity;
    return p;
}

// An empty tax or total leaves the optional unset, which is different from an empty text: a line
// total that is set wins over quantity times price plus tax. Quantity and price are set even when
// empty, and the rows for a blank price and a missing quantity depend on that.
OrderItem pricedLine(const QString& quantity, const QString& price, const QString& tax,
                     const QString& total = {}) {
    OrderItem line;
    line.quantity = quantity;
    line.unitPrice = price;
    if (!tax.isEmpty())
        line.porcentTax = tax;
    if (!total.isEmpty())
        line.totalLine = total;
    return line;
}

// Only the two settings that change money vary. With taxManage "1" no tax is added to a line, with
// "0" it is; digits is the number of decimals amounts are shown with. Two lines of 1000 with 13 %
// tax thus come to 2,260 or 2,000.
Company companyWith(const char* taxManage, const char* digits) {
    Company company;
    company.idCompany = QStringLiteral("3");
    company.idTaxManage = QString::fromLatin1(taxManage);
    company.maskNumberDigits = QString::fromLatin1(digits);
    return company;
}

// Stores the three ids that a catalogue search sends in its body: company 3, operation center 11,
// business group 2. They are stored as texts and leave as JSON integers, so a stored id that is
// not a number stops the search before it is sent (see refusedBeforeSending).
void storeSignIn() {
    Company company;
    company.idCompany = QStringLiteral("3");
    PreferencesManager::setCompany(company);
    OperationCenter station;
    station.idOperationCenter = QStringLiteral("11");
    PreferencesManager::setOperationCenter(station);
    BusinessGroup group;
    group.idBusinessGroup = QStringLiteral("2");
    PreferencesManager::setBusinessGroup(group);
}

// The attendant login the shop and invoice calls read: its country, first station's price list
// and currency, sale point's warehouse and first economic activity.
void storeAttendantLogin(const char* priceList = "7", const char* warehouse = "31") {
    Json login = parsed(R"({"status":"SUCCESS","company":{"id_country":"188","id_company":"3"},)"
                        R"("activityEconomic":[{"id_economic_activity":"4730"}],)"
                        R"("working":{"id_working_day":"301"}})");
    // The operation center is a list because the calls take price list and currency from its first
    // entry, whereas the sale point is a single object. Price list and warehouse are texts in the
    // login, so a test can pass "7a" or "B-31" to see how an unreadable id is handled.
    login["operationCenter"] = Json::array(
        {{{"id_operation_center", "11"}, {"id_price_list", priceList}, {"id_currency", "1"}}});
    login["salePoint"] = {{"id_sale_point", "5"}, {"id_ware_house", warehouse}};
    // The login lives in a process-wide instance, not in the test object. It therefore outlasts a
    // test unless resetData() is called, which both init and cleanup do.
    LocalManager::instance().loginTagResponse = LoginTagResponse::fromJson(login);
}

// The amount a shown text stands for, in céntimos: "₡1,234.50" -> 123450.
qint64 centsOf(QString text) {
    text.remove(QChar(0x20A1)).remove(QLatin1Char(','));
    return std::llround(text.toDouble() * 100);
}

// These names do two jobs: they label the data rows, and they choose the call. publishedBy and
// route test for kFindProduct first and treat whatever else they get as a dispense listing, so a
// fourth operation needs a branch in both.
const QString kFindProduct = QStringLiteral("find product");
const QString kAllTransactions = QStringLiteral("transactions");
const QString kOwnTransactions = QStringLiteral("own transactions");

// The pump number is percent-encoded so that it stays one path segment: "1/2" becomes "1%2F2" and
// "../auth" becomes "..%2Fauth". Dots are not encoded, so "..." goes out as it is. The path has no
// "/api-gas" prefix, as the simulator's scripts are given without it.
QString transactionsPath(const QString& fp, bool own) {
    return QStringLiteral("/public/pos/auth/pumps/") +
           QString::fromLatin1(QUrl::toPercentEncoding(fp)) +
           (own ? QStringLiteral("/user") : QString());
}

} // namespace

// Each test function, and each row of a table, runs between init and cleanup with its own
// environment and, if it asks for one, its own station. Tests of pure rules use offline() or a
// bloc without a repository; tests of calls script the station, run a bloc and compare what its
// stream published and what the station received.
class BillingCoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Declared after env_, so it would also be destroyed before it. Reach it through fixture(),
    // since it is null until a test first needs the station; repository() and sim() both go that
    // way.
    std::unique_ptr<SimFixture> fixture_;

    // The station starts on first use: most cases here never talk to it.
    SimFixture& fixture() {
        if (!fixture_)
            fixture_ = std::make_unique<SimFixture>();
        return *fixture_;
    }
    Repository repository() { return Repository(ApiProvider(fixture().client())); }
    // For the blocs' pure operations, which never call the station.
    static Repository offline() { return Repository(ApiProvider(HttpClient(QString()))); }
    StationSimulator& sim() { return fixture().sim(); }

    // Runs one list call through its bloc and returns what its stream published.
    QStringList publishedBy(const QString& operation, const QString& value) {
        // The log listens before the call starts, otherwise a "loading" published right at the
        // start would be missed. The call is awaited to its end, so the returned events are
        // complete and the bloc can go. A dispense listing started this way publishes no "loading"
        // of its own; a search does.
        StreamLog log;
        if (operation == kFindProduct) {
            ProductBloc bloc(repository());
            log.listen(bloc.products());
            awaitTask(bloc.fetchProducts(value));
        } else {
            TransactionsBloc bloc(repository());
            log.listen(bloc.transactions());
            awaitTask(bloc.fetchTransactions(value, operation == kAllTransactions));
        }
        return log.events;
    }

    // Gives method and path as the simulator's scripts expect them, so a test can script the reply
    // for an operation without knowing its address. The second argument counts for dispense
    // listings alone, because a search sends its text in the body.
    static std::pair<QByteArray, QString> route(const QString& operation, const QString& fp) {
        if (operation == kFindProduct)
            return {"POST", QStringLiteral("/public/product/find")};
        return {"GET", transactionsPath(fp, operation == kOwnTransactions)};
    }

private slots:
    // QtTest calls a _data function before init runs for its rows, so the tables must not use the
    // environment, the station or a stored login. What a row needs is stored in the test body
    // instead. The login data is reset here too, so that a test does not depend on what ran before
    // it.
    void init() {
        env_ = std::make_unique<TestEnv>();
        LocalManager::instance().resetData();
    }
    void cleanup() {
        // The station goes first, while the environment it was started in still exists. Dropping
        // it after every row also means that the counts of received requests below start from zero
        // in each row.
        fixture_.reset();
        env_.reset();
        LocalManager::instance().resetData();
    }

    // ---- records ----

    void transactionRoundTrip_data() {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("written");
        const QByteArray full = json_probe::encode(fullTransaction());
        QTest::newRow("every key") << full << full;
        QTest::newRow("keys in another order")
            << json_probe::encode(reversed(fullTransaction())) << full;
        // The expected record for a partial reply: every key is still written, as null where
        // nothing was read, and the two keys that came keep their texts. The input row holds just
        // those two keys, so this shows that absent fields are not left out on writing.
        Json partial = fullTransaction();
        for (auto it = partial.begin(); it != partial.end(); ++it)
            *it = nullptr;
        partial["authorization_hash"] = "H-1";
        partial["final_amount"] = "15000.00";
        QTest::newRow("partial") << QByteArray(
                                        R"({"authorization_hash":"H-1","final_amount":"15000.00"})")
                                 << json_probe::encode(partial);
        Json nulls = partial;
        nulls["authorization_hash"] = nullptr;
        nulls["final_amount"] = nullptr;
        QTest::newRow("empty object") << QByteArray("{}") << json_probe::encode(nulls);
    }
    void transactionRoundTrip() {
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, written);
        const Json out = Transaction::fromJson(parsed(read)).toJson();
        // The keys are compared before the bytes, so a key that is lost, added or moved is
        // reported as such and not as a difference somewhere in a long text.
        QCOMPARE(json_probe::keysOf(out), json_probe::keysOf(kTransactionKeys));
        QCOMPARE(json_probe::encode(out), written);
    }

    void transactionsCompareByHash() {
        const Transaction a = Transaction::fromJson(fullTransaction());
        Json other = fullTransaction();
        for (auto it = other.begin(); it != other.end(); ++it)
            it.value() = "x";
        // "v2" is the text fullTransaction gives authorization_hash. The other 28 fields now
        // differ between the two records, yet they must be equal and hash alike; with "v3" they
        // must not be equal. A selection relies on this to find a dispense again in a newer
        // listing, as removeOne does below.
        other["authorization_hash"] = "v2";
        const Transaction b = Transaction::fromJson(other);
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        other["authorization_hash"] = "v3";
        QVERIFY(!(a == Transaction::fromJson(other)));
        QList<Transaction> selection{a};
        QVERIFY(selection.removeOne(b));
        QVERIFY(selection.isEmpty());
    }

    void transactionsReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("listed"); // -1: no list, -2: the reply fails
        // An absent key and a null both leave the response without a list, while an empty array is
        // a list of size 0. Records without any key are accepted, so "[{},{}]" counts two. A value
        // of the wrong JSON type is not skipped: it fails the whole reply.
        QTest::newRow("no key") << QByteArray(R"({"status":"SUCCESS"})") << -1;
        QTest::newRow("null") << QByteArray(R"({"status":"SUCCESS","authorization":null})") << -1;
        QTest::newRow("empty") << QByteArray(R"({"status":"SUCCESS","authorization":[]})") << 0;
        QTest::newRow("two") << QByteArray(R"({"status":"SUCCESS","authorization":[{},{}]})") << 2;
        QTest::newRow("an object, not a list")
            << QByteArray(R"({"status":"SUCCESS","authorization":{"pump":"1"}})") << -2;
        QTest::newRow("a number among the texts")
            << QByteArray(R"({"status":"SUCCESS","authorization":[{"final_amount":15000}]})") << -2;
        QTest::newRow("an element that is not an object")
            << QByteArray(R"({"status":"SUCCESS","authorization":["H-1"]})") << -2;
    }
    void transactionsReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(int, listed);
        // The reader reports a wrong type by throwing, so both outcomes need a check. The QVERIFY
        // inside fails a row that should have thrown but was read, and the comparison in the
        // handler fails a row that threw although a result was expected.
        try {
            const TransactionsResponse response = TransactionsResponse::fromJson(parsed(reply));
            QVERIFY(listed != -2);
            QCOMPARE(response.authorization.has_value(), listed >= 0);
            if (response.authorization)
                QCOMPARE(response.authorization->size(), listed);
        } catch (const JsonTypeError&) {
            QCOMPARE(listed, -2);
        }
    }

    // ---- document lines ----

    void linesFromTransactionsAndCart_data() {
        QTest::addColumn<bool>("fromCart");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<double>("cartQuantity");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("porcentTax"); // null: none carried
        QTest::addColumn<QString>("shownQuantity");
        // The line total is the amount of the dispense taken as it is, not worked out again:
        // 20.512 × 731.28 would be 15000.01536, while the line must say 15000.00. The dispense
        // also hands on its authorization id and hash, which a product's line does not have.
        QTest::newRow("dispense")
            << false
            << QByteArray(R"({"id_gas_authorization":"77","authorization_hash":"H-1",)"
                          R"("id_product":"1","product_name":"Súper","product_code":"GAS-S",)"
                          R"("id_economic_activity":"4730","final_unit_price":"731.28",)"
                          R"("final_amount":"15000.00","final_quantity":"20.512"})")
            << 0.0
            << QByteArray(R"({"amountDiscount":"0.0","authorizationHash":"H-1",)"
                          R"("discountPercent":"0.0","discountType":"",)"
                          R"("idActivityEconomic":"4730","idGasAuthorization":"77",)"
                          R"("idProduct":1,"productCode":"GAS-S","productName":"Súper",)"
                          R"("quantity":"20.512","totalLine":"15000.00","unitPrice":"731.28"})")
            << QString() << "20.512 Lts";
        // Without an amount the line has no totalLine key at all, whereas the missing product
        // name, code and activity are written as null. The quantity keeps its text "3.50" in the
        // document; the trailing zero is dropped only in the shown "3.5 Lts".
        QTest::newRow("dispense without an amount")
            << false
            << QByteArray(R"({"id_gas_authorization":"78","authorization_hash":"H-2",)"
                          R"("id_product":"2","final_unit_price":"700","final_quantity":"3.50"})")
            << 0.0
            << QByteArray(R"({"amountDiscount":"0.0","authorizationHash":"H-2",)"
                          R"("discountPercent":"0.0","discountType":"",)"
                          R"("idActivityEconomic":null,"idGasAuthorization":"78",)"
                          R"("idProduct":2,"productCode":null,"productName":null,)"
                          R"("quantity":"3.50","unitPrice":"700"})")
            << QString() << "3.5 Lts";
        // A product measured in "L" gets a total of its own, 2 × 50 = 100.0, and the 13 % tax is
        // not part of it. The tax is carried on the line for the program's own use but is not
        // among the keys written to the document.
        QTest::newRow("product sold by the litre")
            << true
            << QByteArray(R"({"id_product":"40","product_code":"ACE-1","product_name":"Aceite",)"
                          R"("id_economic_activity":"4730","unit_measurement_code":"L",)"
                          R"("unit_price":"50","porcent_tax":"13"})")
            << 2.0
            << QByteArray(R"({"amountDiscount":"0.0","discountPercent":"0.0","discountType":"",)"
                          R"("idActivityEconomic":"4730","idProduct":40,"productCode":"ACE-1",)"
                          R"("productName":"Aceite","quantity":"2.0","totalLine":"100.0",)"
                          R"("unitPrice":"50"})")
            << "13"
            << "2 Lts";
        // 2.01 × 50.3 is 101.103, and that is the text expected, without the digits that
        // multiplying two binary fractions may leave behind. It is not cut to céntimos either:
        // rounding is left to where the amount is shown.
        QTest::newRow("litres times a price with binary noise")
            << true
            << QByteArray(R"({"id_product":"41","unit_measurement_code":"L",)"
                          R"("unit_price":"50.3"})")
            << 2.01
            << QByteArray(R"({"amountDiscount":"0.0","discountPercent":"0.0","discountType":"",)"
                          R"("idActivityEconomic":null,"idProduct":41,"productCode":null,)"
                          R"("productName":null,"quantity":"2.01","totalLine":"101.103",)"
                          R"("unitPrice":"50.3"})")
            << QString() << "2.01 Lts";
        // A product that is not sold by the litre gets no totalLine, so its amount is worked out
        // from quantity, price and tax when needed. The quantity is written as the decimal text
        // "3.0" but shown as "3".
        QTest::newRow("whole units")
            << true
            << QByteArray(R"({"id_product":"50","product_code":"BEB-1","product_name":"Agua",)"
                          R"("unit_measurement_code":"UND","unit_price":"1000",)"
                          R"("porcent_tax":"13"})")
            << 3.0
            << QByteArray(R"({"amountDiscount":"0.0","discountPercent":"0.0","discountType":"",)"
                          R"("idActivityEconomic":null,"idProduct":50,"productCode":"BEB-1",)"
                          R"("productName":"Agua","quantity":"3.0","unitPrice":"1000"})")
            << "13"
            << "3";
        // A missing price is written as "0.0" and the product is still accepted as a line, unlike
        // a price that is present but does not read as a number, which is refused in the next
        // test.
        QTest::newRow("decimal quantity, no price")
            << true << QByteArray(R"({"id_product":"51","unit_measurement_code":"KG"})") << 2.5
            << QByteArray(R"({"amountDiscount":"0.0","discountPercent":"0.0","discountType":"",)"
                          R"("idActivityEconomic":null,"idProduct":51,"productCode":null,)"
                          R"("productName":null,"quantity":"2.5","unitPrice":"0.0"})")
            << QString() << "2.5";
    }
    void linesFromTransactionsAndCart() {
        QFETCH(bool, fromCart);
        QFETCH(QByteArray, entry);
        QFETCH(double, cartQuantity);
        QFETCH(QByteArray, line);
        QFETCH(QString, porcentTax);
        QFETCH(QString, shownQuantity);
        QList<Product> cart;
        SaleLines::Built built;
        if (fromCart) {
            // The line of a product is shown with the cart that holds the product, and a dispense
            // with an empty cart. So the "Lts" of a dispense must come without the cart's help,
            // while the product rows check the unit "L" against "UND" and "KG".
            cart = {inCart(Product::fromJson(parsed(entry)), cartQuantity)};
            built = SaleLines::fromCartProduct(cart.first());
        } else {
            built = SaleLines::fromTransaction(Transaction::fromJson(parsed(entry)));
        }
        QVERIFY2(built.line, qPrintable(built.problem));
        QCOMPARE(json_probe::encode(built.line->toJson()), line);
        // Presence and text are compared separately, because value_or alone would make a line
        // without a tax look the same as a line with an empty one. A null QString in the table
        // means that none is carried.
        QCOMPARE(built.line->porcentTax.has_value(), !porcentTax.isNull());
        QCOMPARE(built.line->porcentTax.value_or(QString()), porcentTax);
        QCOMPARE(SaleLines::quantityText(*built.line, cart), shownQuantity);
    }

    // Entries that cannot be sold become no line, and the attendant reads which and why.
    void unsellableEntriesBecomeNoLine_data() {
        QTest::addColumn<bool>("fromCart");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<double>("cartQuantity"); // NaN: none
        QTest::addColumn<QString>("reason");
        const QByteArray good = R"({"product_name":"Agua","id_product":"50","unit_price":"1000"})";
        // A double column cannot be empty, so NaN marks a row without a quantity. It has to be
        // recognised with std::isnan, since NaN is not equal to itself. The dispense rows use it
        // as a filler, as they never read the column.
        const double none = std::nan("");
        QTest::newRow("cart: no quantity") << true << good << none << "cantidad no válida";
        QTest::newRow("cart: zero") << true << good << 0.0 << "cantidad no válida";
        QTest::newRow("cart: negative") << true << good << -1.0 << "cantidad no válida";
        QTest::newRow("cart: absurd") << true << good << 100000.0 << "la cantidad máxima es 99,999";
        QTest::newRow("cart: price not a number")
            << true << QByteArray(R"({"product_name":"Agua","unit_price":"mil"})") << 1.0
            << "precio no válido";
        QTest::newRow("cart: negative price")
            << true << QByteArray(R"({"product_name":"Agua","unit_price":"-5"})") << 1.0
            << "precio no válido";
        QTest::newRow("cart: tax not a number")
            << true << QByteArray(R"({"product_name":"Agua","porcent_tax":"13%"})") << 1.0
            << "impuesto no válido";
        QTest::newRow("cart: product id not a number")
            << true << QByteArray(R"({"product_name":"Agua","id_product":"A50"})") << 1.0
            << "código de producto no válido";
        // A null pointer leaves the key out, which is not the same as an empty or zero text. The
        // unit price is a valid one throughout, so the reason a row expects can come only from the
        // quantity or the amount it passes.
        const auto dispenseJson = [](const char* quantity, const char* amount) {
            Json json = {{"product_name", "Agua"}, {"final_unit_price", "731"}};
            if (quantity)
                json["final_quantity"] = quantity;
            if (amount)
                json["final_amount"] = amount;
            return json_probe::encode(json);
        };
        QTest::newRow("dispense: no litres")
            << false << dispenseJson(nullptr, "100") << none << "cantidad no válida";
        QTest::newRow("dispense: zero litres")
            << false << dispenseJson("0.000", "0") << none << "cantidad no válida";
        QTest::newRow("dispense: litres not a number")
            << false << dispenseJson("diez", "100") << none << "cantidad no válida";
        QTest::newRow("dispense: absurd litres")
            << false << dispenseJson("250000", "100") << none << "la cantidad máxima es 99,999";
        // The thousands comma makes the amount unreadable. It is refused and not read as 1 or
        // 1500, and the line does not fall back to litres times price, which happens only when
        // there is no amount at all.
        QTest::newRow("dispense: amount not a number")
            << false << dispenseJson("10", "1,500") << none << "monto no válido";
    }
    void unsellableEntriesBecomeNoLine() {
        QFETCH(bool, fromCart);
        QFETCH(QByteArray, entry);
        QFETCH(double, cartQuantity);
        QFETCH(QString, reason);
        SummaryBloc bloc;
        StreamLog log;
        log.listen(bloc.items());
        QList<Product> cart;
        // A good dispense goes in ahead of the bad entry in each row, so the test sees both that
        // the bad one is reported and that it does not take the good one down with it.
        QList<Transaction> transactions{dispense(QStringLiteral("H-0"))};
        if (fromCart) {
            Product p = Product::fromJson(parsed(entry));
            if (!std::isnan(cartQuantity))
                p.cartQuantity = cartQuantity;
            // The list is filled directly and not through Cart, because Cart::update removes a
            // product whose quantity is absent, zero or negative and ignores one above the
            // maximum. Those entries would never reach addList, and its own checks would go
            // untested.
            cart.append(p);
        } else {
            transactions.append(Transaction::fromJson(parsed(entry)));
        }
        // addList answers with one sentence for each entry it left out, naming its kind, the
        // product and the reason; an empty answer means everything went in. The list is published
        // once for the whole call, hence a single "list:1" below.
        const QStringList problems = bloc.addList(transactions, cart);
        const QString what =
            fromCart ? QStringLiteral("el producto") : QStringLiteral("el despacho de");
        QCOMPARE(problems,
                 QStringList{QStringLiteral("No se agregó %1 Agua: %2.").arg(what, reason)});
        // The good entry went in; nothing that cannot be sold did.
        QCOMPARE(bloc.currentItems().size(), 1);
        QCOMPARE(bloc.currentItems().first().authorizationHash, std::optional<QString>("H-0"));
        QCOMPARE(log.events, QStringList{"list:1"});
    }

    // Dispenses first, then the cart; a removal publishes the rest; a bad index changes nothing.
    void summaryListAndRemoval() {
        SummaryBloc bloc;
        StreamLog log;
        log.listen(bloc.items());
        Cart cart;
        cart.update(inCart(product(QStringLiteral("50"), 10), 2));
        cart.update(inCart(product(QStringLiteral("40"), 10, true, QStringLiteral("L")), 1.5));
        const QStringList problems = bloc.addList(
            {dispense(QStringLiteral("H-1")), dispense(QStringLiteral("H-2"))}, cart.products());
        QVERIFY(problems.isEmpty());
        QStringList order;
        // A dispense line is told by its hash. A product line has none, so its product id is used.
        // The order expected is that of the arguments: both dispenses, then the products in the
        // order they were put in the cart.
        for (const OrderItem& line : bloc.currentItems())
            order << line.authorizationHash.value_or(QString::number(line.idProduct.value_or(0)));
        QCOMPARE(order, (QStringList{"H-1", "H-2", "50", "40"}));

        // There are four lines, at 0 to 3, so 4 is the first index past the end. Both refused
        // removals return nothing and publish nothing, which the event list at the end confirms:
        // it has one entry for the addition and one for each of the three removals that worked.
        QVERIFY(!bloc.removeItem(4));
        QVERIFY(!bloc.removeItem(-1));
        // A whole-unit product's line takes the product out of the cart; a litre line does not.
        const std::optional<OrderItem> unit = bloc.removeItem(2);
        QVERIFY(unit);
        cart.removeLineProduct(*unit);
        QCOMPARE(cart.products().size(), 1);
        // Index 2 again, but a different line: the removal of "50" moved the litre line of "40" up
        // from 3. The cart still holds one product afterwards, because a line sold by the litre
        // does not take its product out.
        const std::optional<OrderItem> litres = bloc.removeItem(2);
        QVERIFY(litres);
        cart.removeLineProduct(*litres);
        QCOMPARE(cart.products().size(), 1);
        // A dispense line leaves the cart alone too, and comes back with the next summary.
        const std::optional<OrderItem> first = bloc.removeItem(0);
        cart.removeLineProduct(*first);
        QCOMPARE(cart.products().size(), 1);
        QCOMPARE(log.events, (QStringList{"list:4", "list:3", "list:2", "list:1"}));

        // After disposal nothing more is published, so the log stays at four entries although one
        // line was still there to remove.
        bloc.dispose();
        bloc.removeItem(0);
        QCOMPARE(log.events.size(), 4);
    }

    // ---- the cart ----

    void cartUpdateRule_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("quantity"); // NaN: none
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QString>("priceOfA"); // the entry object replaced or not
        const double none = std::nan("");
        // Each row applies one update to a cart with A at 1 and B at 2. Nothing, zero and below
        // zero all take the product out; above the maximum the update is ignored and the old entry
        // stays. A product already in the cart keeps its place when it is replaced.
        QTest::newRow("new product is appended")
            << "C" << 1.0 << QStringList{"A", "B", "C"} << QList<double>{1, 2, 1} << "1000";
        QTest::newRow("product in the cart is replaced")
            << "A" << 5.0 << QStringList{"A", "B"} << QList<double>{5, 2} << "999";
        QTest::newRow("zero removes") << "A" << 0.0 << QStringList{"B"} << QList<double>{2} << "";
        QTest::newRow("below zero removes")
            << "A" << -1.0 << QStringList{"B"} << QList<double>{2} << "";
        QTest::newRow("no quantity removes")
            << "A" << none << QStringList{"B"} << QList<double>{2} << "";
        QTest::newRow("zero is not appended")
            << "C" << 0.0 << QStringList{"A", "B"} << QList<double>{1, 2} << "1000";
        QTest::newRow("beyond the maximum changes nothing")
            << "A" << 100000.0 << QStringList{"A", "B"} << QList<double>{1, 2} << "1000";
    }
    void cartUpdateRule() {
        QFETCH(QString, id);
        QFETCH(double, quantity);
        QFETCH(QStringList, ids);
        QFETCH(QList<double>, quantities);
        QFETCH(QString, priceOfA);
        Cart cart;
        cart.update(inCart(product(QStringLiteral("A"), 10), 1));
        cart.update(inCart(product(QStringLiteral("B"), 10), 2));
        Product changed = product(id, 10);
        // The cart's entries cost 1000 and the update 999, so the price found on A afterwards
        // tells whether the whole entry was replaced or only its quantity. In the row beyond the
        // maximum it must still be 1000.
        changed.unitPrice = QStringLiteral("999");
        if (!std::isnan(quantity))
            changed.cartQuantity = quantity;
        cart.update(changed);
        QStringList got;
        QList<double> gotQuantities;
        for (const Product& p : cart.products()) {
            got << p.idProduct.value_or(QString());
            // A product in the cart without a quantity would appear as -99, a value no row
            // expects, instead of passing for zero.
            gotQuantities << p.cartQuantity.value_or(-99);
        }
        QCOMPARE(got, ids);
        QCOMPARE(gotQuantities, quantities);
        // Looks the product up with a record whose stock differs from the one stored, so the match
        // has to rest on the product's identity. A negative index means it is not in the cart, and
        // the expected price is then empty.
        const qsizetype a = cart.indexOf(product(QStringLiteral("A"), 0));
        QCOMPARE(a >= 0 ? cart.products().at(a).unitPrice.value_or(QString()) : QString(),
                 priceOfA);
    }

    // The rows' plus and minus buttons: "+" and "-" pressed in turn, the field's text after each
    // ("" when nothing happened), and what the cart holds at the end.
    void cartButtons_data() {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<double>("held"); // 0: not in the cart
        QTest::newRow("Agregar on a decimal product puts 1")
            << true << 10.0 << "+" << QStringList{"1"} << 1.0;
        QTest::newRow("plus on a decimal product steps a hundredth")
            << true << 10.0 << "++" << QStringList{"1", "1.01"} << 1.01;
        // Fourteen presses: the first puts 1 in the cart and the other thirteen add a hundredth
        // each, ending at 1.13. QString::number drops trailing zeros, so the tenth step is
        // expected as "1.1" and not "1.10", just as the field shows it.
        QStringList hundredths{"1"};
        for (int i = 1; i <= 13; ++i)
            hundredths << QString::number(1 + i / 100.0); // "1.01" ... "1.1" ... "1.13"
        // Thirteen binary steps of 0.01 from 1 would give 1.1300000000000001.
        QTest::newRow("hundredths add up exactly")
            << true << 10.0 << QString(14, QLatin1Char('+')) << hundredths << 1.13;
        QTest::newRow("plus on a whole-unit product steps one")
            << false << 10.0 << "++" << QStringList{"1", "2"} << 2.0;
        QTest::newRow("plus stops at the stock")
            << false << 2.0 << "+++" << QStringList{"1", "2", ""} << 2.0;
        QTest::newRow("nothing without stock") << false << 0.0 << "+" << QStringList{""} << 0.0;
        QTest::newRow("minus at the last unit leaves the cart")
            << false << 10.0 << "+-" << QStringList{"1", "0"} << 0.0;
        QTest::newRow("minus outside the cart does nothing")
            << false << 10.0 << "-" << QStringList{""} << 0.0;
        // On a decimal product minus does not leave the cart at 1: it goes on to 0.99. A
        // whole-unit product steps from 1 to 0 and is removed, with "0" as the field's last text.
        QTest::newRow("minus on a decimal product steps a hundredth")
            << true << 10.0 << "++--" << QStringList{"1", "1.01", "1", "0.99"} << 0.99;
    }
    void cartButtons() {
        QFETCH(bool, decimal);
        QFETCH(double, stock);
        QFETCH(QString, presses);
        QFETCH(QStringList, fields);
        QFETCH(double, held);
        Cart cart;
        const Product row = product(QStringLiteral("7"), stock, decimal);
        QStringList got;
        for (const QChar press : presses) {
            // The row passed in never changes; the running quantity lives in the cart, so each
            // press builds on the one before. The 2 is the number of decimals allowed for decimal
            // products, which makes their step 0.01. No value comes back when a press has no
            // effect.
            const std::optional<QString> field =
                press == QLatin1Char('+') ? cart.increment(row, 2) : cart.decrement(row, 2);
            got << field.value_or(QString());
        }
        QCOMPARE(got, fields);
        QCOMPARE(cart.contains(row), held > 0);
        // QCOMPARE on doubles allows a tiny relative difference, so 1.1300000000000001 would pass
        // for 1.13 here. The comparison of texts below is what catches such a residue. For a
        // product that is not in the cart the quantity is 0.
        QCOMPARE(cart.quantityOf(row), held);
        // The document line carries the quantity as shown, with no binary residue.
        if (held > 0)
            QCOMPARE(SaleLines::fromCartProduct(cart.products().first()).line->quantity,
                     Utils::decimalText(held));
        QCOMPARE(cart.fieldText(row),
                 held > 0 ? Utils::formatWithoutTrailingZero(held) : QString());
    }

    // Typed quantities: read by the product's decimals, refused with a reason (the cart keeps
    // what it held), not held to the stock.
    void typedQuantities_data() {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("held"); // 0: not in the cart
        const QString invalid = QuantityRule::invalidMessage();
        QTest::newRow("whole number") << false << "3"
                                      << "" << 3.0;
        // The stock in this test is 10, yet 25 is accepted: typing is limited by the product's
        // decimals and the maximum, while the plus button also stops at the stock.
        QTest::newRow("more than the stock") << false << "25"
                                             << "" << 25.0;
        QTest::newRow("spaces around") << false << " 4 "
                                       << "" << 4.0;
        QTest::newRow("two decimals") << true << "2.75"
                                      << "" << 2.75;
        // Trailing zeros are not counted as decimals, so "2.50" is one decimal and, like "2.75",
        // within the limit of two. "2.555" has three and is refused with the limit named in the
        // message.
        QTest::newRow("a trailing zero does not count") << true << "2.50"
                                                        << "" << 2.5;
        QTest::newRow("the maximum") << false << "99999"
                                     << "" << 99999.0;
        QTest::newRow("blank leaves the cart") << false << ""
                                               << "" << 0.0;
        QTest::newRow("zero leaves the cart") << false << "0"
                                              << "" << 0.0;
        // From here on the rows are refused, and the expected quantity of 1 is what the cart held
        // before. Signs, exponents and stray points are rejected as text, so "1e3" does not become
        // 1000 and "-2" does not remove the product as zero does.
        QTest::newRow("decimals on a whole-unit product")
            << false << "2.5"
            << "Este producto no admite decimales" << 1.0;
        QTest::newRow("too many decimals") << true << "2.555"
                                           << "Este producto admite como máximo 2 decimales" << 1.0;
        QTest::newRow("beyond the maximum") << false << "100000"
                                            << "La cantidad máxima es 99,999" << 1.0;
        QTest::newRow("not a number") << false << "dos" << invalid << 1.0;
        QTest::newRow("negative") << false << "-2" << invalid << 1.0;
        QTest::newRow("exponent") << false << "1e3" << invalid << 1.0;
        QTest::newRow("a lone point") << true << "." << invalid << 1.0;
        QTest::newRow("two points") << true << "1.2.3" << invalid << 1.0;
    }
    void typedQuantities() {
        QFETCH(bool, decimal);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(double, held);
        Cart cart;
        const Product row = product(QStringLiteral("7"), 10, decimal);
        // Typing for a product that is not in the cart is neither an error nor a way to add it:
        // the answer is empty and the cart stays as it was.
        QCOMPARE(cart.setTypedQuantity(row, QStringLiteral("5"), 2), QString()); // not in the cart
        QVERIFY(!cart.contains(row));
        // Puts 1 in the cart, the quantity that the refused rows expect to find again afterwards.
        cart.increment(row, 2);
        QCOMPARE(cart.setTypedQuantity(row, typed, 2), error);
        QCOMPARE(cart.quantityOf(row), held);
        QCOMPARE(cart.contains(row), held > 0);
    }

    // ---- money ----

    // Money and quantities are rounded as the formats show them, so what is kept is what was
    // shown: from the shortest decimal text, half away from zero.
    void roundingAsShown_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("rounded"); // as a request's decimal text
        // The double nearest to 1.005 lies slightly below it, so scaling by 100 and rounding would
        // give 1.00. Working from the shortest decimal text "1.005" sees a true half and gives
        // 1.01. The row for 2.675 is the same case.
        QTest::newRow("half a céntimo up") << 1.005 << 2 << "1.01";
        QTest::newRow("binary residue dropped") << 1.1300000000000001 << 2 << "1.13";
        QTest::newRow("below half kept down") << 749.9925000000001 << 2 << "749.99";
        QTest::newRow("a value written 2.675") << 2.675 << 2 << "2.68";
        QTest::newRow("half away from zero, negative") << -2.5 << 0 << "-3.0";
        QTest::newRow("whole colones") << 2259.5 << 0 << "2260.0";
        // Rounding -0.001 to two decimals gives zero, and it must not come out as "-0.0", which
        // would show a sign on an amount of nothing.
        QTest::newRow("no sign on a rounded zero") << -0.001 << 2 << "0.0";
        QTest::newRow("large amounts stay whole") << 123456789012.345 << 2 << "123456789012.35";
        QTest::newRow("infinity unchanged") << qInf() << 2 << "Infinity";
    }
    void roundingAsShown() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, rounded);
        QCOMPARE(Utils::decimalText(Utils::roundAsShown(value, decimals)), rounded);
    }

    // Each line as shown and the total as shown and charged: the total charged is the lines'
    // amounts added as they are, none rounded first, and each text rounds only its own amount
    // to the company's decimals (so the shown lines may add up to a céntimo more or less).
    void linesAndTotalAgree_data() {
        QTest::addColumn<QList<OrderItem>>("lines");
        QTest::addColumn<QString>("taxManage");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QStringList>("shownLines");
        QTest::addColumn<QString>("shownTotal");
        QTest::addColumn<double>("charged");
        const OrderItem taxed = pricedLine("2", "1000", "13");
        // 2 × 1000 is 2000, and 13 % on top makes 2260. The next two rows use the same quantity,
        // price and tax and end at 2000, once because the company manages taxes and once because
        // the line brings its own total.
        QTest::newRow("tax added, no decimals")
            << QList<OrderItem>{taxed} << "0"
            << "0" << QStringList{"₡2,260"} << "₡2,260" << 2260.0;
        QTest::newRow("the company manages taxes")
            << QList<OrderItem>{taxed} << "1"
            << "0" << QStringList{"₡2,000"} << "₡2,000" << 2000.0;
        QTest::newRow("a line total wins over the tax")
            << QList<OrderItem>{pricedLine("2", "1000", "13", "2000")} << "0"
            << "0" << QStringList{"₡2,000"} << "₡2,000" << 2000.0;
        QTest::newRow("two dispenses")
            << QList<OrderItem>{pricedLine("13.675", "731.28", "", "10000"),
                                pricedLine("6.8", "731.28", "", "5000")}
            << "0"
            << "2" << QStringList{"₡10,000.00", "₡5,000.00"} << "₡15,000.00" << 15000.0;
        // The three shown texts would add up to 3.03, but the total is the sum of the unrounded
        // amounts. In binary that sum is 3.0149999999999997, just under the half, so it is shown
        // as 3.01.
        QTest::newRow("half céntimos are rounded only where shown")
            << QList<OrderItem>{pricedLine("1", "1.005", ""), pricedLine("1", "1.005", ""),
                                pricedLine("1", "1.005", "")}
            << "0"
            << "2" << QStringList{"₡1.01", "₡1.01", "₡1.01"} << "₡3.01" << 3.015;
        QTest::newRow("three decimals shown")
            << QList<OrderItem>{pricedLine("1", "1.005", "")} << "0"
            << "3" << QStringList{"₡1.005"} << "₡1.005" << 1.005;
        // 3 × 0.35 is 1.05, with 13 % it is 1.1865, shown as 1.19. Two of them make 2.373, shown
        // as 2.37, although the shown lines add up to 2.38. Rounding the lines before adding them
        // would charge that extra céntimo.
        QTest::newRow("tax fractions are added whole")
            << QList<OrderItem>{pricedLine("3", "0.35", "13"), pricedLine("3", "0.35", "13")} << "0"
            << "2" << QStringList{"₡1.19", "₡1.19"} << "₡2.37" << 2.373;
        QTest::newRow("line totals with half céntimos")
            << QList<OrderItem>{pricedLine("1", "1", "", "0.125"),
                                pricedLine("1", "1", "", "0.125")}
            << "0"
            << "2" << QStringList{"₡0.13", "₡0.13"} << "₡0.25" << 0.25;
        // The amounts are 15000, 101.103, 3 × 1250.50 × 1.13 = 4239.195 and 0.75 × 999.99 =
        // 749.9925, together 20090.2905. The second line states a tax of 13 but brings its own
        // total, so no tax is added to it.
        QTest::newRow("dispense, litres and units together")
            << QList<OrderItem>{pricedLine("20.512", "731.28", "", "15000.00"),
                                pricedLine("2.01", "50.3", "13", "101.103"),
                                pricedLine("3", "1250.50", "13"), pricedLine("0.75", "999.99", "")}
            << "0"
            << "2" << QStringList{"₡15,000.00", "₡101.10", "₡4,239.20", "₡749.99"} << "₡20,090.29"
            << 20090.2905;
        QTest::newRow("a blank price is free") << QList<OrderItem>{pricedLine("2", "", "13")} << "0"
                                               << "2" << QStringList{"₡0.00"} << "₡0.00" << 0.0;
    }
    void linesAndTotalAgree() {
        QFETCH(QList<OrderItem>, lines);
        QFETCH(QString, taxManage);
        QFETCH(QString, digits);
        QFETCH(QStringList, shownLines);
        QFETCH(QString, shownTotal);
        QFETCH(double, charged);
        const Company company = companyWith(qPrintable(taxManage), qPrintable(digits));
        QStringList got;
        for (const OrderItem& line : lines) {
            const std::optional<QString> shown = SummaryBloc::getAmount(line, company);
            QVERIFY(shown);
            got << *shown;
        }
        QCOMPARE(got, shownLines);

        // getAmount is handed the company, whereas InvoiceBloc takes it from the preferences. It
        // has to be stored before the invoice is asked for a total, or the two would be using
        // different tax and decimal settings.
        PreferencesManager::setCompany(company);
        InvoiceBloc invoice(offline());
        QCOMPARE(invoice.totalText(lines), std::optional<QString>(shownTotal));
        const std::optional<DocumentRequest::Document> document =
            invoice.document(lines, PaymentMethod{});
        QVERIFY(document);
        QCOMPARE(document->payments.size(), 1);
        // The payment is the unrounded sum, for example 2.373, while the page shows ₡2.37. The
        // comparison of doubles tolerates the last binary digits, so an expected 3.015 matches a
        // sum of 3.0149999999999997.
        QCOMPARE(document->payments.first().paymentAmount, charged);
        // The station's total: every line's value added as it is.
        QCOMPARE(document->payments.first().paymentAmount,
                 DocumentComposer::invoiceTotal(lines, company.idTaxManage).value());
        // What is shown is what is charged, rounded to the company's decimals.
        QCOMPARE(SaleAmounts::amountText(document->payments.first().paymentAmount,
                                         SaleAmounts::digitsOf(company)),
                 shownTotal);
        // The lines go into the document untouched: neither the rounding for display nor the
        // adding up may change what the station receives for each of them.
        QCOMPARE(document->products, lines);
    }

    // From the page's dispenses and cart to the invoice: the summary's total is its lines added
    // as they are, and the invoice page charges exactly that total.
    void summaryTotalIsWhatTheInvoiceCharges_data() {
        QTest::addColumn<QString>("taxManage");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("total");
        // 7312.80 + 15000.55 + 2.27 (2 × 1.005 + 13 %) + 1.19 (3 × 0.35 + 13 %) + 101.10
        // (2.01 L × 50.3, a line total of its own: no tax added)
        QTest::newRow("taxes added") << "0"
                                     << "2"
                                     << "₡22,417.91";
        // 7312.80 + 15000.55 + 2.01 + 1.05 + 101.10
        QTest::newRow("taxes managed by the company") << "1"
                                                      << "2"
                                                      << "₡22,417.51";
        QTest::newRow("no decimals shown") << "0"
                                           << "0"
                                           << "₡22,418";
    }
    void summaryTotalIsWhatTheInvoiceCharges() {
        QFETCH(QString, taxManage);
        QFETCH(QString, digits);
        QFETCH(QString, total);
        const Company company = companyWith(qPrintable(taxManage), qPrintable(digits));
        PreferencesManager::setCompany(company);
        // Quantity and price stay those of the first dispense, whose product is 7312.80, but the
        // amount is now 15000.55. The totals expected above contain 15000.55, so they also show
        // that the amount of a dispense is not recalculated.
        Transaction second = dispense(QStringLiteral("H-2"));
        second.finalAmount = QStringLiteral("15000.55");
        Cart cart;
        Product candy = product(QStringLiteral("60"), 100, true);
        candy.unitPrice = QStringLiteral("1.005");
        candy.porcentTax = QStringLiteral("13");
        Product gum = product(QStringLiteral("61"), 100);
        gum.unitPrice = QStringLiteral("0.35");
        gum.porcentTax = QStringLiteral("13");
        // Sold by the litre, so its line has a total of its own, 2.01 × 50.3 = 101.103. The 13 %
        // set on it below must have no effect, which is why it adds 101.10 in both tax settings,
        // whereas the other two products change.
        Product oil = product(QStringLiteral("62"), 100, true, QStringLiteral("L"));
        oil.unitPrice = QStringLiteral("50.3");
        oil.porcentTax = QStringLiteral("13");
        cart.update(inCart(candy, 2));
        cart.update(inCart(gum, 3));
        cart.update(inCart(oil, 2.01));

        SummaryBloc summary;
        QVERIFY(
            summary.addList({dispense(QStringLiteral("H-1")), second}, cart.products()).isEmpty());
        // The lines' amounts added as they are, none rounded first.
        double lines = 0;
        for (const OrderItem& line : summary.currentItems())
            lines += SaleAmounts::lineAmount(line, company.idTaxManage).value();
        QCOMPARE(summary.getTotalAmount(), std::optional<QString>(total));
        // With these amounts the shown lines happen to add up to the shown total, which is worth
        // checking here. It is not a general rule: linesAndTotalAgree has rows where the two
        // differ by a céntimo or more.
        if (digits == QLatin1String("2")) {
            qint64 shownCents = 0;
            for (const OrderItem& line : summary.currentItems())
                shownCents += centsOf(SummaryBloc::getAmount(line, company).value());
            QCOMPARE(shownCents, centsOf(total));
        }
        InvoiceBloc invoice(offline());
        QCOMPARE(invoice.totalText(summary.currentItems()), std::optional<QString>(total));
        const auto document = invoice.document(summary.currentItems(), PaymentMethod{});
        QVERIFY(document);
        QCOMPARE(document->payments.first().paymentAmount, lines);
        QCOMPARE(
            document->payments.first().paymentAmount,
            DocumentComposer::invoiceTotal(summary.currentItems(), company.idTaxManage).value());
    }

    // What cannot be priced is said, never charged.
    void unpricedLines_data() {
        QTest::addColumn<OrderItem>("line");
        QTest::newRow("price not a number") << pricedLine("2", "mil", "");
        QTest::newRow("tax not a number") << pricedLine("2", "1000", "trece");
        // The total is given but unreadable, and the line is refused. It does not fall back to 2 ×
        // 1000, because that could charge something other than what the line says.
        QTest::newRow("line total not a number") << pricedLine("2", "1000", "", "2.000,00");
        QTest::newRow("an amount beyond any sale") << pricedLine("2", "1e300", "");
        QTest::newRow("no quantity") << pricedLine("", "1000", "");
        QTest::newRow("zero quantity") << pricedLine("0", "1000", "");
        QTest::newRow("absurd quantity") << pricedLine("1000000", "1", "");
    }
    void unpricedLines() {
        QFETCH(OrderItem, line);
        PreferencesManager::setCompany(companyWith("0", "2"));
        InvoiceBloc invoice(offline());
        // The unpriced line comes after a good one of 500. One such line is enough to refuse the
        // whole document; leaving it out and charging just the 500 would be wrong without any
        // notice to the attendant.
        const QList<OrderItem> lines{pricedLine("1", "500", ""), line};
        QVERIFY(!invoice.document(lines, PaymentMethod{}));
        const DocumentComposer::Result result = invoice.compose(CustomerFormValues{}, lines, {});
        QVERIFY(!result.ok());
        QCOMPARE(result.error, SaleAmounts::unpricedMessage());
    }

    // ---- transactions page ----

    void pumpEntries() {
        Pump first;
        first.fp = QStringLiteral("1");
        Pump unnumbered;
        Pump twelfth;
        twelfth.fp = QStringLiteral("12");
        QStringList labels;
        // A pump without a number is left out of the choices, since there would be nothing to list
        // its dispenses by. The rest keep their order, with the number as label. No list and an
        // empty list both give no choices.
        for (const auto& item : TransactionsBloc::getPumps(QList<Pump>{first, unnumbered, twelfth}))
            labels << item.label + QLatin1Char('=') + item.value.fp.value_or(QString());
        QCOMPARE(labels, (QStringList{"1=1", "12=12"}));
        QVERIFY(TransactionsBloc::getPumps(std::nullopt).isEmpty());
        QVERIFY(TransactionsBloc::getPumps(QList<Pump>{}).isEmpty());
    }

    // Taps on rows, by hash ("a" to "c" invoiceable, "x" already invoiced, "-" no hash), and
    // the selection left.
    void selectionRules_data() {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("single: a second choice replaces the first")
            << false << QStringList{"a", "b"} << QStringList{"b"};
        QTest::newRow("single: a second tap drops it")
            << false << QStringList{"a", "a"} << QStringList{};
        QTest::newRow("group: choices add up")
            << true << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
        QTest::newRow("group: a second tap drops only that one")
            << true << QStringList{"a", "b", "a"} << QStringList{"b"};
        // A tap on a row that cannot be chosen changes nothing, in either mode. In single mode
        // this matters most: the earlier choice must survive the tap and not be cleared to make
        // room.
        QTest::newRow("an invoiced dispense cannot be chosen")
            << true << QStringList{"x", "a", "x"} << QStringList{"a"};
        QTest::newRow("single: an invoiced dispense does not replace the choice")
            << false << QStringList{"a", "x"} << QStringList{"a"};
        QTest::newRow("a dispense without a hash cannot be chosen")
            << true << QStringList{"-", "a", "-"} << QStringList{"a"};
    }
    void selectionRules() {
        QFETCH(bool, group);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, selected);
        TransactionSelection selection(group);
        for (const QString& tap : taps) {
            // The name of the tap serves as the hash, so two taps on "a" build two separate
            // records with the same hash. That is how the second tap is recognised and drops the
            // choice.
            Transaction row =
                tap == QLatin1String("x") ? dispense(tap, QStringLiteral("0")) : dispense(tap);
            if (tap == QLatin1String("-"))
                row.authorizationHash.reset();
            // A fresh record from a new listing: only the hash tells it apart.
            row.finalAmount = QString::number(taps.size());
            selection.toggle(row);
        }
        QStringList got;
        for (const Transaction& t : selection.selected())
            got << t.authorizationHash.value_or(QString());
        QCOMPARE(got, selected);
        // Asks with records that were never tapped and whose amount differs from the selected
        // ones, so the answer must come from the hash. This is what keeps a row marked after the
        // list has been fetched again.
        for (const QString& hash : {QStringLiteral("a"), QStringLiteral("b")})
            QCOMPARE(selection.isSelected(dispense(hash)), selected.contains(hash));
        QCOMPARE(selection.first().has_value(), !selected.isEmpty());
        // Whether the total is shown depends on the mode alone, not on how many dispenses are
        // chosen; the rows that end with an empty or a single selection check this too.
        QCOMPARE(selection.showsTotal(), group);
        QCOMPARE(TransactionSelection::totalCaption(), QStringLiteral("TOTAL SELECCIONADAS"));
        selection.clear();
        QVERIFY(selection.isEmpty());
    }

    void invoiceableRows() {
        Transaction invoiced = dispense(QStringLiteral("h"), QStringLiteral("0"));
        QVERIFY(!TransactionSelection::canCreateInvoice(invoiced));
        // An absent flag counts as not invoiceable, the same as "0".
        invoiced.canCreateInvoice.reset();
        QVERIFY(!TransactionSelection::canCreateInvoice(invoiced));
        Transaction open = dispense(QStringLiteral("h"));
        QVERIFY(TransactionSelection::canCreateInvoice(open));
        QVERIFY(TransactionSelection::isSelectable(open));
        // A hash of blanks is as good as none. The station's flag still says the dispense can be
        // invoiced, so the two questions part here: canCreateInvoice reads the flag, and
        // isSelectable also needs a hash to identify the dispense by.
        open.authorizationHash = QStringLiteral("  ");
        QVERIFY(TransactionSelection::canCreateInvoice(open));
        QVERIFY(!TransactionSelection::isSelectable(open));
    }

    // ---- the calls as the station receives them ----

    void callsAsTheStationReceivesThem_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("catalogue search")
            << kFindProduct << "Coca Cola 600" << true << "/public/product/find"
            << QByteArray(R"({"idCompany":3,"idBussinesGroup":2,"idOperationCenter":11,)"
                          R"("findFilter":3,"value":"Coca Cola 600","rowsOffSet":0,)"
                          R"("rowsPerPage":1000,"idPriceList":7,"idWareHouse":31})");
        // The search text is sent exactly as typed, spaces and accents included. Ids that were
        // never stored go out as null and do not stop the search; price list and warehouse are
        // still there because they come from the attendant's login, which this row does have.
        QTest::newRow("catalogue search, nothing stored")
            << kFindProduct << " ñandú " << false << "/public/product/find"
            << QByteArray(R"({"idCompany":null,"idBussinesGroup":null,"idOperationCenter":null,)"
                          R"("findFilter":3,"value":" ñandú ","rowsOffSet":0,)"
                          R"("rowsPerPage":1000,"idPriceList":7,"idWareHouse":31})");
        QTest::newRow("every attendant's dispenses")
            << kAllTransactions << "3" << true << "/public/pos/auth/pumps/3" << QByteArray();
        QTest::newRow("the attendant's own dispenses")
            << kOwnTransactions << "3" << true << "/public/pos/auth/pumps/3/user" << QByteArray();
        // Numbers holding characters that mean something in an address. Unencoded, the slash would
        // add a segment, "?" would start a query and "#" would cut the path short. "..." is an
        // ordinary name, unlike "." and "..", which are refused further below.
        for (const QString& fp : {QStringLiteral("1/2"), QStringLiteral("a b?c#d%e"),
                                  QStringLiteral("../auth"), QStringLiteral("...")}) {
            QTest::addRow("all, pump %s", qPrintable(fp))
                << kAllTransactions << fp << true << transactionsPath(fp, false) << QByteArray();
            QTest::addRow("own, pump %s", qPrintable(fp))
                << kOwnTransactions << fp << true << transactionsPath(fp, true) << QByteArray();
        }
    }
    void callsAsTheStationReceivesThem() {
        QFETCH(QString, operation);
        QFETCH(QString, value);
        QFETCH(bool, stored);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        if (stored)
            storeSignIn();
        storeAttendantLogin();
        // Storing the token is asynchronous, so it is awaited. The request reads it for its
        // APP-token header, which is checked at the end.
        awaitTask(PreferencesManager::setAppToken(QStringLiteral("tok-ana")));
        const QByteArray method = route(operation, value).first;
        sim().scriptNextReply(method, path, ScriptedReply::envelope("SUCCESS", "Listo"));

        const QStringList events = publishedBy(operation, value);
        // The scripted answer is a success without any list, and it is published as an empty list,
        // not as an error. Only the last event is looked at, because a search publishes "loading"
        // before it and a listing does not.
        QCOMPARE(events.last(), QStringLiteral("list:0"));

        QCOMPARE(sim().requests().size(), 1);
        const ReceivedRequest& received = sim().requests().first();
        QCOMPARE(received.method, method);
        QCOMPARE(received.path, QStringLiteral("/api-gas") + path);
        QVERIFY(received.query.isEmpty());
        QCOMPARE(received.body, body);
        if (operation != kFindProduct) {
            // The pump number is one segment that reads back as it was.
            const QStringList segments = received.path.split(QLatin1Char('/'));
            // The pump number is the last segment, or the one before it when the path ends in
            // "/user". The expected path came from transactionsPath, which does the same encoding
            // as a test helper, so decoding the segment is the independent check.
            const QString segment =
                segments.at(segments.size() - (operation == kOwnTransactions ? 2 : 1));
            QCOMPARE(QUrl::fromPercentEncoding(segment.toUtf8()), value);
        }
        QCOMPARE(received.headerValue("API-key"), sim().apiKey().toUtf8());
        QCOMPARE(received.headerValue("APP-origen"), QByteArray("windows"));
        QCOMPARE(received.headerValue("APP-version"), QByteArray("v1.0.17"));
        QCOMPARE(received.headerValue("APP-token"), QByteArray("tok-ana"));
        QCOMPARE(received.headerValue("Content-Type"),
                 body.isEmpty() ? QByteArray("application/json")
                                : QByteArray("application/json; charset=utf-8"));
        // These values belong in the body or the path. isNull() asks that the header be absent
        // altogether; one sent with an empty value would not do.
        for (const char* name : {"idCompany", "idOperationCenter", "pump"})
            QVERIFY2(received.headerValue(name).isNull(), name);
    }

    // A pump number that cannot name a path segment, or a login whose ids do not read, sends
    // nothing and ends the loading in an error the page can retry.
    void refusedBeforeSending_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("priceList");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("companyId"); // as stored
        QTest::addColumn<QStringList>("events");
        for (const QString& operation : {kAllTransactions, kOwnTransactions}) {
            // These would not survive as a segment: an empty one leaves the address ending at the
            // list of pumps, and "." and ".." are resolved away, so the request would go to
            // another address. Percent-encoding does not help, because it leaves dots alone.
            for (const char* fp : {"", ".", ".."})
                QTest::addRow("%s, pump \"%s\"", qPrintable(operation), fp)
                    << operation << QString::fromLatin1(fp) << QStringLiteral("7")
                    << QStringLiteral("31") << QStringLiteral("3") << QStringList{"error:failure"};
        }
        // A search has already published "loading" when it finds an id it cannot read, so the
        // error has to follow, or the page would go on loading for good. A listing publishes no
        // "loading" in this call and ends in the error alone.
        const QStringList failed{"loading", "error:failure"};
        QTest::newRow("price list not an integer")
            << kFindProduct << QStringLiteral("agua") << QStringLiteral("7a")
            << QStringLiteral("31") << QStringLiteral("3") << failed;
        QTest::newRow("warehouse not an integer")
            << kFindProduct << QStringLiteral("agua") << QStringLiteral("7")
            << QStringLiteral("B-31") << QStringLiteral("3") << failed;
        QTest::newRow("stored company id not an integer")
            << kFindProduct << QStringLiteral("agua") << QStringLiteral("7") << QStringLiteral("31")
            << QStringLiteral("C3") << failed;
    }
    void refusedBeforeSending() {
        QFETCH(QString, operation);
        QFETCH(QString, value);
        QFETCH(QString, priceList);
        QFETCH(QString, warehouse);
        QFETCH(QString, companyId);
        QFETCH(QStringList, events);
        storeSignIn();
        Company company;
        company.idCompany = companyId;
        // Replaces the company that storeSignIn has just stored, so that one id can be unreadable
        // while the operation center and business group stay good.
        PreferencesManager::setCompany(company);
        storeAttendantLogin(qPrintable(priceList), qPrintable(warehouse));
        QCOMPARE(publishedBy(operation, value), events);
        // The station is running by now, as publishedBy built its repository on it, so an empty
        // list of requests really means that nothing was sent.
        QCOMPARE(sim().requests().size(), 0);
    }

    // ---- faults ----

    // Every list call under the usual faults: the loading always ends, in the list or in an
    // error the page can retry; the station sees one request, never a resent copy.
    void listFaults_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ScriptedReply>("fault");
        QTest::addColumn<QString>("published");
        for (const QString& operation : {kFindProduct, kAllTransactions, kOwnTransactions}) {
            const char* key = operation == kFindProduct ? "products" : "authorization";
            // Both products and dispenses have an id_product, so one record serves the three
            // operations. With the text "1" it is read and listed; with the number 1, just below,
            // the whole list fails.
            ScriptedReply slow = ScriptedReply::object(
                Json{{"status", "SUCCESS"}, {key, Json::array({{{"id_product", "1"}}})}});
            slow.delayMs = 300;
            const QByteArray wrongItem = json_probe::encode(
                Json{{"status", "SUCCESS"}, {key, Json::array({{{"id_product", 1}}})}});
            const QByteArray notAList = json_probe::encode(Json{{"status", "SUCCESS"}, {key, "1"}});
            // Two kinds of error are told apart. "error:empty" means that an answer was read but
            // its status is not exactly "SUCCESS", even on a 500 or with other capitals.
            // "error:failure" means that there was no answer, or none that could be read as
            // expected.
            const QList<std::tuple<const char*, ScriptedReply, const char*>> faults{
                {"refusal", ScriptedReply::refusal(QStringLiteral("Sin acceso")), "error:empty"},
                {"500 with an envelope",
                 ScriptedReply::serverError(QStringLiteral("Falla interna")), "error:empty"},
                {"success in another letter case", ScriptedReply::envelope("Success", "ok"),
                 "error:empty"},
                {"malformed body", ScriptedReply::malformedBody(), "error:failure"},
                {"wrong JSON type", ScriptedReply::json(R"({"status":"SUCCESS","msg":7})"),
                 "error:failure"},
                {"wrong type in a listed record", ScriptedReply::json(wrongItem), "error:failure"},
                {"text instead of a list", ScriptedReply::json(notAList), "error:failure"},
                {"not an object", ScriptedReply::json(R"(["SUCCESS"])"), "error:failure"},
                {"slow reply", slow, "list:1"},
                {"dropped connection", ScriptedReply::dropped(), "error:failure"},
            };
            for (const auto& [name, fault, published] : faults)
                QTest::addRow("%s, %s", qPrintable(operation), name)
                    << operation << fault << QString::fromLatin1(published);
        }
    }
    void listFaults() {
        QFETCH(QString, operation);
        QFETCH(ScriptedReply, fault);
        QFETCH(QString, published);
        storeSignIn();
        storeAttendantLogin();
        // For a search the "4" is the text looked for, for a listing it is the pump number. The
        // same value goes to publishedBy below, so that the request meets the reply scripted for
        // its path.
        const auto [method, path] = route(operation, QStringLiteral("4"));
        sim().scriptNextReply(method, path, fault);
        // Were the network layer to resend, this would answer the second copy.
        sim().scriptNextReply(method, path,
                              ScriptedReply::object(Json{{"status", "SUCCESS"},
                                                         {"products", Json::array()},
                                                         {"authorization", Json::array()}}));
        QStringList expected{published};
        if (operation == kFindProduct)
            expected.prepend(QStringLiteral("loading"));
        QCOMPARE(publishedBy(operation, QStringLiteral("4")), expected);
        // The connection is dropped without an answer in one kind of row, and only there is time
        // given for a second request to arrive. The other rows go straight on to the count.
        QTest::qWait(fault.dropConnection ? 200 : 0); // a resent copy would show here
        QCOMPARE(sim().requests().size(), 1);
    }

    // Only the latest search speaks: a slow answer to an earlier text never replaces the
    // answer to the text typed since. Nothing is published once the tab is gone.
    void latestSearchSpeaks() {
        storeAttendantLogin();
        ScriptedReply slow = ScriptedReply::object(
            Json{{"status", "SUCCESS"},
                 {"products", Json::array({{{"id_product", "1"}}, {{"id_product", "2"}}})}});
        // The delay is what puts the answers out of order: the first search is sent first but
        // answered last. Its answer lists two products and the second one's lists one, so a late
        // "list:2" would give it away.
        slow.delayMs = 300;
        sim().scriptNextReply("POST", QStringLiteral("/public/product/find"), slow);
        sim().scriptNextReply(
            "POST", QStringLiteral("/public/product/find"),
            ScriptedReply::object(
                Json{{"status", "SUCCESS"}, {"products", Json::array({{{"id_product", "3"}}})}}));
        ProductBloc bloc(repository());
        StreamLog log;
        log.listen(bloc.products());
        // The task is kept and not awaited, so the second search starts while this one is under
        // way. The replies are handed out in the order they were scripted, so this request has to
        // be the first to go out.
        auto earlier = bloc.fetchProducts(QStringLiteral("co"));
        awaitTask(bloc.fetchProducts(QStringLiteral("coca")));
        // The outdated search is still run to its end, first to show that its answer publishes
        // nothing, and also because its coroutine works on the bloc, which must outlive it.
        awaitTask(std::move(earlier));
        QCOMPARE(log.events, (QStringList{"loading", "loading", "list:1"}));

        sim().scriptNextReply("POST", QStringLiteral("/public/product/find"), slow);
        auto late = bloc.fetchProducts(QStringLiteral("agua"));
        bloc.dispose();
        awaitTask(std::move(late));
        QCOMPARE(log.events, (QStringList{"loading", "loading", "list:1", "loading"}));
    }

    // Changing the dispenser or the mode shows loading again and lists anew; an answer for the
    // dispenser left behind is dropped; after disposal nothing is published.
    void transactionsRetryAndDisposal() {
        const QString pump3 = transactionsPath(QStringLiteral("3"), true);
        const QString pump4 = transactionsPath(QStringLiteral("4"), false);
        ScriptedReply slow = ScriptedReply::object(
            Json{{"status", "SUCCESS"},
                 {"authorization", Json::array({Json::object(), Json::object(), Json::object()})}});
        // Long enough for the listing of pump 4 to finish first. With three dispenses in it, this
        // answer would show as "list:3" if it were published.
        slow.delayMs = 300;
        sim().scriptNextReply("GET", pump3, ScriptedReply::refusal(QStringLiteral("No")));
        sim().scriptNextReply("GET", pump3, slow);
        sim().scriptNextReply(
            "GET", pump4,
            ScriptedReply::object(
                Json{{"status", "SUCCESS"}, {"authorization", Json::array({Json::object()})}}));
        TransactionsBloc bloc(repository());
        StreamLog log;
        log.listen(bloc.transactions());
        awaitTask(bloc.fetchTransactions(QStringLiteral("3"), false));
        // retry does not hand back anything to wait for here, so the two calls overlap and each
        // publishes its own "loading". The first fetch did not, which is why the log begins with
        // its error.
        bloc.retry(QStringLiteral("3"), false);
        bloc.retry(QStringLiteral("4"), true);
        QTRY_COMPARE(log.events, (QStringList{"error:empty", "loading", "loading", "list:1"}));
        QTest::qWait(400); // the slow answer for pump 3 arrives and is dropped
        QCOMPARE(log.events.size(), 4);

        sim().scriptNextReply("GET", pump4, slow);
        bloc.retry(QStringLiteral("4"), true);
        bloc.dispose();
        QTest::qWait(400);
        QCOMPARE(log.events,
                 (QStringList{"error:empty", "loading", "loading", "list:1", "loading"}));
        // The first fetch and three retries. Answers that are dropped, for a pump left behind or
        // after disposal, still cost a request: the call is not withdrawn, its result is just
        // ignored.
        QCOMPARE(sim().requests().size(), 4);
    }

    // ---- the invoice page ----

    // The catalogues: document types of the login's country, then cash payment methods; each
    // list that came is kept for the sale; a refusal is an empty list, a failure an error.
    void invoiceCatalogues_data() {
        QTest::addColumn<ScriptedReply>("types");
        QTest::addColumn<ScriptedReply>("methods"); // status 0: not asked
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("requests");
        const ScriptedReply twoTypes = ScriptedReply::object(Json{
            {"status", "SUCCESS"},
            {"idenDocuments",
             Json::array({{{"id_type_identification", "1"}}, {{"id_type_identification", "2"}}})}});
        const ScriptedReply oneMethod = ScriptedReply::object(
            Json{{"status", "SUCCESS"}, {"paymentMethods", Json::array({{{"name", "Efectivo"}}})}});
        const ScriptedReply refusal = ScriptedReply::refusal(QStringLiteral("No"));
        // The events read "types+methods". The two lists are asked for one after the other and
        // published together as one pair, so "2+1" is a single event.
        QTest::newRow("both") << twoTypes << oneMethod << QStringList{"2+1"} << 2;
        // A refusal of the types ends the loading with two empty lists and no second request. The
        // row without a list differs: the status was a success, so the methods are still asked for
        // and come back as "0+1".
        QTest::newRow("types refused: methods not asked")
            << refusal << oneMethod << QStringList{"0+0"} << 1;
        QTest::newRow("methods refused") << twoTypes << refusal << QStringList{"2+0"} << 2;
        QTest::newRow("types without a list")
            << ScriptedReply::envelope("SUCCESS", "ok") << oneMethod << QStringList{"0+1"} << 2;
        QTest::newRow("types fail")
            << ScriptedReply::dropped() << oneMethod << QStringList{"error:failure"} << 1;
        // The types had arrived, but a failure of the second call turns the whole result into an
        // error; the page does not get half a pair.
        QTest::newRow("methods fail")
            << twoTypes << ScriptedReply::json(R"({"status":"SUCCESS","paymentMethods":[7]})")
            << QStringList{"error:failure"} << 2;
    }
    void invoiceCatalogues() {
        QFETCH(ScriptedReply, types);
        QFETCH(ScriptedReply, methods);
        QFETCH(QStringList, events);
        QFETCH(int, requests);
        storeSignIn();
        storeAttendantLogin();
        sim().scriptNextReply("GET", QStringLiteral("/public/customer/documents"), types);
        sim().scriptNextReply("GET", QStringLiteral("/public/pos/paymentMethods"), methods);
        InvoiceBloc bloc(repository());
        StreamLog log;
        log.listen<InvoiceBloc::Catalogues>(bloc.data(), [](const InvoiceBloc::Catalogues& pair) {
            return QStringLiteral("%1+%2").arg(pair.first.size()).arg(pair.second.size());
        });
        awaitTask(bloc.fetchData());
        QCOMPARE(log.events, events);
        QCOMPARE(sim().requests().size(), requests);
        // The country comes from the company in the attendant's login, so without
        // storeAttendantLogin there would be none to send. It travels as a header, like the "type"
        // that limits the payment methods to cash.
        QCOMPARE(sim().requests().first().headerValue("idCountry"), QByteArray("188"));
        if (requests == 2)
            QCOMPARE(sim().requests().last().headerValue("type"), QByteArray("C"));
        if (!events.first().startsWith(QLatin1String("error"))) {
            const QStringList counts = events.first().split(QLatin1Char('+'));
            // What was published must also have been kept in LocalManager, where the rest of the
            // sale finds it. Error rows are left out, as the test makes no claim about what is
            // kept then.
            QCOMPARE(LocalManager::instance().documentTypes.size(), counts.first().toInt());
            QCOMPARE(LocalManager::instance().paymentMethods.size(), counts.last().toInt());
        }
    }

    void invoiceRetry() {
        storeAttendantLogin();
        sim().scriptNextReply("GET", QStringLiteral("/public/customer/documents"),
                              ScriptedReply::malformedBody());
        InvoiceBloc bloc(repository());
        StreamLog log;
        log.listen<InvoiceBloc::Catalogues>(bloc.data(), [](const InvoiceBloc::Catalogues& pair) {
            return QStringLiteral("%1+%2").arg(pair.first.size()).arg(pair.second.size());
        });
        awaitTask(bloc.fetchData());
        bloc.retry();
        // Nothing is scripted for the retry, so the simulator's usual answers are used. The test
        // therefore asks only that the third event is not an error and does not count the
        // catalogues.
        QTRY_COMPARE(log.events.size(), 3);
        QCOMPARE(log.events.mid(0, 2), (QStringList{"error:failure", "loading"}));
        QVERIFY(!log.events.last().startsWith(QLatin1String("error")));
    }

    // "TERMINAR": the lines as they are, paid in cash with their total, with the station's
    // currency and price list and the login's first activity.
    void invoiceComposesItsDocument() {
        PreferencesManager::setCompany(companyWith("0", "2"));
        storeAttendantLogin();
        InvoiceBloc bloc(offline());
        const QList<OrderItem> lines{pricedLine("13.675", "731.28", "", "10000"),
                                     pricedLine("6.8", "731.28", "", "5000")};
        // The chosen method fills the payment: its code becomes cdReference and both of its ids
        // are copied as texts. The amount is not the attendant's to enter: it is the total of the
        // lines, 10000 + 5000, with no change due.
        PaymentMethod cash;
        cash.cdPaymentMethod = QStringLiteral("EF");
        cash.idPaymentMethod = QStringLiteral("1");
        cash.idPaymentMethodCompany = QStringLiteral("10");
        CustomerFormValues form;
        // The blanks around the plate must not keep the document from being composed.
        form.plate = QStringLiteral(" ABC123 ");
        const DocumentComposer::Result result = bloc.compose(form, lines, cash);
        QVERIFY2(result.ok(), qPrintable(result.error));
        // A reference into result, so it can be used only while result exists.
        const DocumentRequest::Document& document = result.request->document.value();
        QCOMPARE(document.products, lines);
        QCOMPARE(document.payments.size(), 1);
        const Json payment = document.payments.first().toJson();
        QCOMPARE(json_probe::encode(payment),
                 QByteArray(R"({"cdReference":"EF","idPaymentMethod":"1",)"
                            R"("idPaymentMethodCompany":"10","paymentAmount":15000.0,)"
                            R"("totalChange":0.0})"));
        QCOMPARE(document.typeTransaction, std::optional<QString>("C"));
        QCOMPARE(document.idSaleCondition, QStringLiteral("1"));
        QCOMPARE(document.idTypeTransaction, QStringLiteral("4"));
        QCOMPARE(document.daysPaymentTerm, qint64(0));
        // These three come from the attendant login stored above: currency and price list from its
        // first operation center, the activity from the first entry of its list. The fixed codes
        // before them do not depend on the login.
        QCOMPARE(document.idCurrency, std::optional<QString>("1"));
        QCOMPARE(document.idPriceList, std::optional<QString>("7"));
        QCOMPARE(document.idEconomicActivity, std::optional<QString>("4730"));
        QCOMPARE(bloc.totalText(lines), std::optional<QString>("₡15,000.00"));

        // No lines means no document, even with a customer and a payment method at hand. The
        // attendant reads the same message the transaction selection uses for having nothing to
        // invoice.
        const DocumentComposer::Result empty = bloc.compose(form, {}, cash);
        QVERIFY(!empty.ok());
        QCOMPARE(empty.error, TransactionSelection::nothingToInvoiceMessage());
    }

    // One confirmation, one document: a second send while the first is on its way goes nowhere.
    void invoiceIssuesOnce() {
        ScriptedReply slow = ScriptedReply::envelope("SUCCESS", "Factura emitida");
        slow.delayMs = 300;
        sim().scriptNextReply("POST", QStringLiteral("/public/pos/document"), slow);
        sim().scriptNextReply("POST", QStringLiteral("/public/pos/document"),
                              ScriptedReply::envelope("SUCCESS", "Copia"));
        InvoiceBloc bloc(repository());
        DocumentRequest request;
        // An empty document is enough, because the station's answer is scripted and this test is
        // about how many times it is sent, not what it says.
        request.document = DocumentRequest::Document{};
        auto first = bloc.issue(request);
        // True as soon as issue() has been called, before the event loop runs again. A second tap
        // in the meantime must find it set, so it cannot wait for the request to leave.
        QVERIFY(bloc.isIssuing());
        const auto second = awaitTask(bloc.issue(request));
        // There are two levels here: the outer value says that the call ended, the inner one is
        // empty because nothing was issued. The second call returns without waiting for the first
        // and without an error.
        QVERIFY(second.value && !*second.value);
        const auto answer = awaitTask(std::move(first));
        QVERIFY(answer.value && *answer.value);
        QCOMPARE((*answer.value)->base.msg, std::optional<QString>("Factura emitida"));
        // Cleared once the answer is in, so that another document can be issued later. The single
        // request, and the answer being "Factura emitida", show that the scripted "Copia" was
        // never asked for.
        QVERIFY(!bloc.isIssuing());
        QCOMPARE(sim().requests().size(), 1);
    }
};

// Runs with a QCoreApplication, which gives the event loop that timers, network and coroutines
// need, without a display. The test class has Q_OBJECT in a source file, so its generated moc code
// has to be included here at the end.
QTEST_GUILESS_MAIN(BillingCoreTest)
#include "billing_core_test.moc"
