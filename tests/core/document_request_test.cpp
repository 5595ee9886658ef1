// The sales document request as the station receives it, composed from the finish page's and
// the invoice page's forms, and the records and pure rules of the documents list and the
// customer searches.

#include "bloc/customer_form_rules.h"
#include "bloc/document_bloc.h"
#include "bloc/document_composer.h"
#include "bloc/documents_bloc.h"
#include "bloc/search_client_bloc.h"
#include "bloc/search_economic_activity_bloc.h"
#include "model/document.h"
#include "model/request/edit_document_request.h"
#include "model/response/documents_response.h"
#include "model/response/edit_document_response.h"
#include "resources/json_io.h"
#include "resources/utils.h"

#include <QtTest>
#include <cmath>
#include <limits>

// The invoiceTotal table uses both types as columns, and QTest keeps each cell as a meta-type
// value, so the types must be declared before addColumn and QFETCH use them. The macro specializes
// a Qt template and so has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(QList<OrderItem>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The base of the dates the tests expect. The first clock reading gives 14:25:01 and the second
// 14:25:02, so changing this value means changing the dates written in the whole-request tests.
const QDateTime kNow(QDate(2024, 3, 15), QTime(14, 25, 1));

// A clock that moves one second per reading, so each date shows which reading it took.
DocumentComposer::Clock tickingClock() {
    // The count lives behind a shared pointer because the lambda's call operator is const and
    // because a copied clock must go on from the same count. An int captured by value could not be
    // incremented here, and each copy would start again from its own value.
    auto readings = std::make_shared<int>(0);
    // The post-increment makes the first reading kNow itself and the second one second later.
    return [readings] { return kNow.addSecs((*readings)++); };
}

// The login reply that fills the parts of a request the forms don't hold. It lists two operation
// centers and two economic activities on purpose: the requests below expect center 11, agent 7
// and, on an invoice, activity 55, so taking the second entry of either list would show up as 12,
// 99 or 56.
LoginTagResponse login() {
    return LoginTagResponse::fromJson(
        Json{{"status", "SUCCESS"},
             {"APP-token", "tok"},
             {"company", {{"id_business_group", "2"}, {"id_company", "3"}, {"id_country", "188"}}},
             {"operationCenter",
              Json::array({{{"id_operation_center", "11"},
                            {"id_sales_agent", "7"},
                            {"id_price_list", "4"},
                            {"id_currency", "1"}},
                           {{"id_operation_center", "12"}, {"id_price_list", "99"}}})},
             {"activityEconomic",
              Json::array({{{"id_economic_activity", "55"}}, {{"id_economic_activity", "56"}}})},
             {"working", {{"id_working_day", "301"}}},
             {"salePoint", {{"id_sale_point", "9"}}}});
}

// Each call builds a new ticking clock, so a composer made here dates its first document 14:25:01.
// A test that keeps one composer for two compositions goes on reading the same clock.
DocumentComposer composer() {
    return DocumentComposer(login(), tickingClock());
}

// The days argument has three states: left out, the authorization has no customer; holding a null
// pointer, it has a customer without a payment term; holding text, that text becomes the term,
// readable or not. The type is passed as it is, such as "C", "CC" or "PP".
Authorization authorization(const char* type, std::optional<const char*> days = std::nullopt) {
    Authorization a;
    a.authorizationHash = QStringLiteral("20240315-142501-3f2a9c1b");
    a.typeTransaction = QString::fromLatin1(type);
    if (days) {
        AuthorizationCustomer customer;
        customer.name = QStringLiteral("Flota Sur");
        // The outer optional was tested above; this tests the pointer inside it, so that
        // QString::fromLatin1 runs only on real text.
        if (*days)
            customer.daysPaymentTerm = QString::fromLatin1(*days);
        a.authorizationCustomer = customer;
    }
    return a;
}

// Its numbers are texts, as the composition has to read them: idProduct "2" goes out as the
// integer 2, while unitPrice "650.5" stays text on the line. Its economic activity 473001 differs
// from the login's 55, which shows which of the two a document took.
Product product() {
    Product p;
    p.idProduct = QStringLiteral("2");
    p.productCode = QStringLiteral("G-SUP");
    p.productName = QStringLiteral("Súper");
    p.idEconomicActivity = QStringLiteral("473001");
    p.idCurrency = QStringLiteral("1");
    p.idPriceList = QStringLiteral("4");
    p.unitPrice = QStringLiteral("650.5");
    return p;
}

// The defaults are readable numbers. The amount "12500" ends up both as the line total "12500.0"
// and as the payment 12500.0, and the volume "19.216" becomes the quantity.
Pump pump(const char* amount = "12500", const char* volume = "19.216") {
    Pump p;
    p.fp = QStringLiteral("4");
    p.personName = QStringLiteral("Ana");
    p.amount = QString::fromLatin1(amount);
    p.volume = QString::fromLatin1(volume);
    p.idGasAuthorization = QStringLiteral("A-77");
    return p;
}

// The three identifying values differ from each other, so a mix-up shows in the Payments entry:
// "EF" goes out as cdReference, "1" as idPaymentMethod and "10" as idPaymentMethodCompany.
PaymentMethod cash() {
    PaymentMethod m;
    m.cdPaymentMethod = QStringLiteral("EF");
    m.idPaymentMethod = QStringLiteral("1");
    m.idPaymentMethodCompany = QStringLiteral("10");
    m.name = QStringLiteral("Efectivo");
    return m;
}

// The expression has no anchors, as the form rules must match the whole number by themselves;
// formRules checks that with a ten-digit number.
DocumentType identityCard() {
    DocumentType t;
    t.idTypeIdentification = QStringLiteral("1");
    t.cdTypeIdentification = QStringLiteral("01");
    t.nmIdentification = QStringLiteral("Cédula Física");
    t.regexValid = QStringLiteral("\\d{9}");
    return t;
}

// Id and code get the same text, unlike the server customer's activity, where they are 620 and
// 561001. The clientValues test can therefore tell an activity read from the customer from one set
// by a test.
EconomicActivity activity(const char* id) {
    EconomicActivity a;
    a.idEconomicActivity = QString::fromLatin1(id);
    a.codEconomicActivity = QString::fromLatin1(id);
    a.dsEconomicActivity = QStringLiteral("Comercio");
    return a;
}

// Starting from the empty row gives the entry its e-mail type and a null id, as for an entry the
// server does not have yet. Only the text is set; informationOne stays empty here and gets the
// text when the customer is composed.
EmailData emailRow(const QString& text) {
    EmailData row = EmailData::empty();
    row.text = text;
    return row;
}

// The phone counterpart of emailRow: a phone entry with a null id whose typed text has not reached
// informationOne yet.
PhoneData phoneRow(const QString& text) {
    PhoneData row = PhoneData::empty();
    row.text = text;
    return row;
}

// The state before anything is typed: a document type is chosen and there is one blank row for
// e-mails and one for phones. With no number in it, this form composes to a ticket without a
// customer.
CustomerFormValues emptyForm() {
    CustomerFormValues form;
    form.documentType = identityCard();
    form.emails = {EmailData::empty()};
    form.phones = {PhoneData::empty()};
    return form;
}

// The form of a customer the server does not know yet.
CustomerFormValues newCustomerForm() {
    // The blanks around the texts are deliberate, as the composed customer must hold "112340567",
    // "Ana María" and "Solís". The first phone row holds only blanks and must be skipped, so that
    // one phone entry is sent and not two.
    CustomerFormValues form = emptyForm();
    form.identificationNumber = QStringLiteral(" 112340567 ");
    form.name = QStringLiteral(" Ana María ");
    form.lastName = QStringLiteral(" Solís ");
    form.economicActivity = activity("620");
    form.emails = {emailRow(QStringLiteral("ana@correo.cr"))};
    form.phones = {phoneRow(QStringLiteral("  ")), phoneRow(QStringLiteral("88887777"))};
    return form;
}

// A customer as the lookup returns it: an activity of its own, an e-mail and a phone with the
// server's ids, and another e-mail.
Customer serverCustomer() {
    // The order of the extras matters, since tests pick them by position: 0 is e-mail 900, 1 is
    // phone 901 with the note "casa", 2 is e-mail 902. "enabled" is false so that a page which
    // switches it on can be told from one which leaves it. The activity id arrives as text but is
    // sent as a number.
    return Customer::fromJson(JsonIo::parse(QStringLiteral(
        R"({"idTypeIdentification":"1","cdTypeIdentification":"01",)"
        R"("nmIdentification":"Cédula Física","cdIdentification":"109870654","name":"María",)"
        R"("lastName":"Rojas","enabled":false,"comercialName":"Soda María",)"
        R"("idEconomicActivity":"620","codEconomicActivity":"561001",)"
        R"("dsEconomicActivity":"Restaurantes","customerExtras":[)"
        R"({"idAdditionalInformation":"900","idTypeInformation":"2",)"
        R"("descriptionType":"Correo Electrónico","informationOne":"maria@example.com",)"
        R"("informationTwo":"-"},)"
        R"({"idAdditionalInformation":"901","idTypeInformation":"1","descriptionType":"Teléfono",)"
        R"("informationOne":"22223333","informationTwo":"casa"},)"
        R"({"idAdditionalInformation":"902","idTypeInformation":"2",)"
        R"("descriptionType":"Correo Electrónico","informationOne":"otra@example.com",)"
        R"("informationTwo":""}]})")));
}

// The form as the finish page holds it after the lookup found serverCustomer().
CustomerFormValues foundCustomerForm() {
    // The optionals are dereferenced without a check below, which holds because serverCustomer()
    // has a number, a name and extras. Dropping one of those keys from its text would break this
    // helper.
    const Customer customer = serverCustomer();
    CustomerFormValues form = emptyForm();
    form.customer = customer;
    form.identificationNumber = *customer.cdIdentification;
    form.name = *customer.name;
    // Not the customer's own activity, which is 620, so a request with 702 proves that the choice
    // made in the form wins.
    form.economicActivity = activity("702");
    // The blank row from emptyForm() has to go first. If it stayed, emails[0] would be that row
    // and not entry 900, and the tests that edit rows by index would change the wrong one.
    form.emails.clear();
    for (const CustomerExtra& extra : CustomerExtra::emails(*customer.customerExtras))
        form.emails.append(EmailData::fromExtra(extra));
    form.phones.clear();
    for (const CustomerExtra& extra : CustomerExtra::phones(*customer.customerExtras))
        form.phones.append(PhoneData::fromExtra(extra));
    return form;
}

// The result is dereferenced without a check: dispenseContent gives no value for unreadable
// numbers, and the default product and pump are readable. The content is always made from a "C"
// authorization, so when a test passes "CC" to composeDispense, the payment kind and term in the
// request come from that second authorization.
DocumentRequest::Document cashDispense() {
    return *DocumentComposer::dispenseContent(authorization("C"), cash(), product(), pump());
}

// Builds a cart line for the totals. Tax and total stay unset when the argument is std::nullopt,
// which is a different case from a blank text such as "  ". The product code and name are not set,
// so they are written as null.
OrderItem line(const char* quantity, const char* unitPrice, std::optional<const char*> tax,
               std::optional<const char*> total) {
    OrderItem item;
    item.idProduct = 77;
    item.quantity = QString::fromLatin1(quantity);
    item.unitPrice = QString::fromLatin1(unitPrice);
    if (tax)
        item.porcentTax = QString::fromLatin1(*tax);
    if (total)
        item.totalLine = QString::fromLatin1(*total);
    return item;
}

// The tests compare dumped text rather than Json values, so they also pin the order of the keys
// and the way numbers are written, such as 12500.0 against 12500 or "2".
QString dump(const Json& json) {
    return JsonIo::dump(json);
}

// The Operation block that follows from login(): group 2, company 3, country 188, the first
// operation center with its agent, the sale point and the working day. The spelling of
// idBussinesGroup is part of the expected text.
const char* const kOperation =
    R"("Operation":{"idBussinesGroup":"2","idCompany":"3","idCountry":"188",)"
    R"("idOperationCenter":"11","idSalesAgent":"7","idSalesPoint":"9","idWorkingDay":"301"})";
const char* const kLocation = R"("Location":{"accuracy":0.0,"latitude":0.0,"longitude":0.0})";

// A row for the list tests. Kilometres and observations have the same starting values in each row,
// so any "9", "42" or "OBS" seen later came from an amendment. Two rows may share a number, which
// the overlay test needs.
Document listed(const char* number, const char* plate) {
    Document d;
    d.idTransaction = QStringLiteral("T-") + QString::fromLatin1(number);
    d.cdTransaction = QString::fromLatin1(number);
    d.plate = QString::fromLatin1(plate);
    d.km = QStringLiteral("100");
    d.observations = QStringLiteral("ANTES");
    return d;
}

} // namespace

// Checks the request composition and the rules around it without a server or a page. QTest calls
// the private slots; one whose name ends in _data fills a table, and the slot of the same name
// then runs once per row and fetches the columns by name. The class has no fields and the helpers
// build fresh values, so the cases don't depend on each other's results.
class DocumentRequestTest : public QObject {
    Q_OBJECT

private slots:
    // ---- decimal texts and lines ----

    void decimalText_data() {
        // The expected texts follow three rules: the shortest digits that read back as the same
        // double, at least one digit after the point (12.0 gives "12.0"), and no exponent however
        // large or small the value is.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("half") << 1.5 << "1.5";
        QTest::newRow("negative") << -0.25 << "-0.25";
        // In binary doubles this sum is not exactly 0.3, and it takes 17 significant digits to
        // tell the two apart. Formatting with fewer digits would give "0.3" and fail the read-back
        // below.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("third") << 1.0 / 3 << "0.3333333333333333";
        // A shortest format would normally choose an exponent here; the text has to spell out the
        // zeros, as in the row for 1e21.
        QTest::newRow("tiny, no exponent") << 1e-7 << "0.0000001";
        QTest::newRow("huge, no exponent") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("amount") << 19.216 << "19.216";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    }
    void decimalText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Utils::decimalText(value), text);
        // NaN is left out of the read-back because it compares unequal to itself. For the other
        // values the comparison is between optionals, which uses plain equality and not QTest's
        // fuzzy comparison of doubles, so the round trip has to be exact.
        if (std::isfinite(value))
            QCOMPARE(Utils::parseDecimal(text), std::optional<double>(value));
    }

    void orderItemWritesItsKeysInOrder_data() {
        // One column picks which kind of line the test builds, the other is its full text. The
        // keys are in alphabetical order, and idProduct is a number while quantities and prices
        // are texts.
        QTest::addColumn<bool>("dispense");
        QTest::addColumn<QString>("json");
        QTest::newRow("dispense line")
            << true
            << R"({"amountDiscount":"0.0","authorizationHash":"H-1","discountPercent":"0.0",)"
               R"("discountType":"","idActivityEconomic":"473001","idGasAuthorization":"A-77",)"
               R"("idProduct":2,"productCode":"G-SUP","productName":"Súper","quantity":"19.216",)"
               R"("totalLine":"12500.0","unitPrice":"650.5"})";
        // A cart product: no hash, no pump authorization, no line total, activity null; the
        // tax percentage is never written.
        QTest::newRow("cart product")
            << false
            << R"({"amountDiscount":"0.0","discountPercent":"0.0","discountType":"",)"
               R"("idActivityEconomic":null,"idProduct":77,"productCode":"AC-1",)"
               R"("productName":"Aceite","quantity":"2.0","unitPrice":"1000"})";
    }
    void orderItemWritesItsKeysInOrder() {
        QFETCH(bool, dispense);
        QFETCH(QString, json);
        // Neither branch sets the discount fields, so "0.0", "0.0" and "" in the expected texts
        // are what a new OrderItem holds by itself.
        OrderItem item;
        if (dispense) {
            item.authorizationHash = QStringLiteral("H-1");
            item.idActivityEconomic = QStringLiteral("473001");
            item.idGasAuthorization = QStringLiteral("A-77");
            item.idProduct = 2;
            item.productCode = QStringLiteral("G-SUP");
            item.productName = QStringLiteral("Súper");
            item.quantity = QStringLiteral("19.216");
            item.totalLine = QStringLiteral("12500.0");
            item.unitPrice = QStringLiteral("650.5");
        } else {
            item.idProduct = 77;
            item.productCode = QStringLiteral("AC-1");
            item.productName = QStringLiteral("Aceite");
            item.quantity = QStringLiteral("2.0");
            item.unitPrice = QStringLiteral("1000");
            // Set only to show that it does not reach the JSON: the percentage serves to compute
            // the invoice's total and is missing from the expected text.
            item.porcentTax = QStringLiteral("13");
        }
        QCOMPARE(dump(item.toJson()), json);
    }

    void editingRows() {
        // A new row has a null id and its type already set, "2" for e-mails and "1" for phones.
        // The null id is written as a key with the value null, not left out.
        const EmailData email = EmailData::empty();
        QCOMPARE(dump(email.extra.toJson()),
                 QStringLiteral(R"({"idAdditionalInformation":null,"idTypeInformation":"2",)"
                                R"("descriptionType":"Correo Electrónico","informationOne":"",)"
                                R"("informationTwo":""})"));
        QVERIFY(email.text.isEmpty());
        const PhoneData phone = PhoneData::empty();
        QCOMPARE(dump(phone.extra.toJson()),
                 QStringLiteral(R"({"idAdditionalInformation":null,"idTypeInformation":"1",)"
                                R"("descriptionType":"Teléfono","informationOne":"",)"
                                R"("informationTwo":""})"));
        // Position 1 is the phone entry 901. It is copied out, because the customer it comes from
        // is a temporary that ends with this statement.
        const CustomerExtra loaded = serverCustomer().customerExtras->at(1);
        const PhoneData edited = PhoneData::fromExtra(loaded);
        QCOMPARE(edited.text, QStringLiteral("22223333"));
        // The row keeps the whole entry, including id 901 and the note "casa", beside the editable
        // text. That is what lets an edited row go back to the server as the same entry.
        QCOMPARE(edited.extra, loaded);
    }

    // ---- whole requests ----

    void aCashDispenseWithoutNumberIsATicket() {
        // The form has no identification number, so the result must be a ticket: idTypeTransaction
        // "4" and no Customer key. The plate is trimmed but keeps its lower case here, unlike in
        // an amendment, where it is put in capitals.
        CustomerFormValues form = emptyForm();
        form.plate = QStringLiteral(" abc123 ");
        form.observations = QStringLiteral("  sin novedad ");
        const auto result =
            composer().composeDispense(form, cashDispense(), authorization("C"), product());
        // QVERIFY2 leaves the function when it fails and prints the composer's message, so the
        // request is dereferenced below only after a successful composition.
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(!result.customer);
        // The two dates show the order of the clock readings: documentDate takes the first and
        // documentPaymentDate the second. The economic activity comes from the product, the only
        // extra is the plate with a null key, and the observations reach the request only through
        // the combined text.
        QCOMPARE(
            dump(result.request->toJson()),
            QStringLiteral(
                R"({"Document":{"daysPaymentTerm":0,"documentDate":"2024-03-15 14:25:01",)"
                R"("documentPaymentDate":"2024-03-15 14:25:02",)"
                R"("Extras":[{"idExtraInformation":"1","key":null,"value":"abc123"}],)"
                R"("idConceptInv":"6","idCurrency":"1","idEconomicActivity":"473001",)"
                R"("idPriceList":"4","idSaleCondition":"1","idTypeTransaction":"4",)"
                R"("observations":"OBSERVACIONES: sin novedad PLACA:abc123",)"
                R"("Payments":[{"cdReference":"EF","idPaymentMethod":"1",)"
                R"("idPaymentMethodCompany":"10","paymentAmount":12500.0,"totalChange":0.0}],)"
                R"("Products":[{"amountDiscount":"0.0",)"
                R"("authorizationHash":"20240315-142501-3f2a9c1b","discountPercent":"0.0",)"
                R"("discountType":"","idActivityEconomic":"473001","idGasAuthorization":"A-77",)"
                R"("idProduct":2,"productCode":"G-SUP","productName":"Súper",)"
                R"("quantity":"19.216","totalLine":"12500.0","unitPrice":"650.5"}],)"
                R"("typeTransaction":"C"},)") +
                QString::fromUtf8(kLocation) + QLatin1Char(',') + QString::fromUtf8(kOperation) +
                QLatin1Char('}'));
    }

    void anInvoiceOfLinesCarriesANewCustomer() {
        CustomerFormValues form = newCustomerForm();
        form.plate = QStringLiteral("ABC123");
        form.observations = QStringLiteral("Cliente frecuente");
        // The fuel line already has a total of 10000.0, which counts as it stands. The added line
        // has none and is priced at 2 x 1000 plus 13 %, that is 2260, so the single payment must
        // be 12260.0.
        OrderItem transaction;
        transaction.authorizationHash = QStringLiteral("H1");
        transaction.idGasAuthorization = QStringLiteral("G1");
        transaction.idActivityEconomic = QStringLiteral("473001");
        transaction.idProduct = 2;
        transaction.productCode = QStringLiteral("G-SUP");
        transaction.productName = QStringLiteral("Súper");
        transaction.quantity = QStringLiteral("10.0");
        transaction.totalLine = QStringLiteral("10000.0");
        transaction.unitPrice = QStringLiteral("1000.0");
        const QList<OrderItem> lines{transaction, line("2", "1000", "13", std::nullopt)};
        // The content is composed first and on its own; it has no value when a number on the lines
        // can't be read, hence the check before it is dereferenced. "0" means the tax is added to
        // lines without a total.
        const auto content = DocumentComposer::invoiceContent(lines, cash(), QStringLiteral("0"));
        QVERIFY(content);

        const auto result = composer().composeInvoice(form, *content);
        QVERIFY2(result.ok(), qPrintable(result.error));
        // What the form's new customer turns into: trimmed texts, the name repeated as commercial
        // and fiscal name, enabled set to true, and the activity id "620" written as a number. The
        // blank phone row is gone, and the e-mail entry comes before the phone.
        const QString customer =
            R"({"idTypeIdentification":"1","cdTypeIdentification":"01",)"
            R"("nmIdentification":"Cédula Física","cdIdentification":"112340567",)"
            R"("name":"Ana María","lastName":"Solís","enabled":true,)"
            R"("comercialName":"Ana María","fiscalName":"Ana María","idEconomicActivity":620,)"
            R"("customerExtras":[{"idAdditionalInformation":null,"idTypeInformation":"2",)"
            R"("descriptionType":"Correo Electrónico","informationOne":"ana@correo.cr",)"
            R"("informationTwo":""},{"idAdditionalInformation":null,"idTypeInformation":"1",)"
            R"("descriptionType":"Teléfono","informationOne":"88887777","informationTwo":""}]})";
        QCOMPARE(dump(result.customer->toJson()), customer);
        // The same customer text is placed inside the request, so the customer handed back and the
        // one sent must be identical. Compared with a ticket, idTypeTransaction is "1"; compared
        // with the finish page, the activity is the login's 55, the extras have keys, and the
        // observations are an extra of their own.
        QCOMPARE(
            dump(result.request->toJson()),
            R"({"Customer":)" + customer +
                R"(,"Document":{"daysPaymentTerm":0,"documentDate":"2024-03-15 14:25:01",)"
                R"("documentPaymentDate":"2024-03-15 14:25:02","Extras":[)"
                R"({"idExtraInformation":"1","key":"PLACA","value":"ABC123"},)"
                R"({"idExtraInformation":"3","key":"OBSERVACIONES","value":"Cliente frecuente"}],)"
                R"("idConceptInv":"6","idCurrency":"1","idEconomicActivity":"55",)"
                R"("idPriceList":"4","idSaleCondition":"1","idTypeTransaction":"1",)"
                R"("observations":"OBSERVACIONES: Cliente frecuente PLACA:ABC123",)"
                R"("Payments":[{"cdReference":"EF","idPaymentMethod":"1",)"
                R"("idPaymentMethodCompany":"10","paymentAmount":12260.0,"totalChange":0.0}],)"
                R"("Products":[{"amountDiscount":"0.0","authorizationHash":"H1",)"
                R"("discountPercent":"0.0","discountType":"","idActivityEconomic":"473001",)"
                R"("idGasAuthorization":"G1","idProduct":2,"productCode":"G-SUP",)"
                R"("productName":"Súper","quantity":"10.0","totalLine":"10000.0",)"
                R"("unitPrice":"1000.0"},{"amountDiscount":"0.0","discountPercent":"0.0",)"
                R"("discountType":"","idActivityEconomic":null,"idProduct":77,)"
                R"("productCode":null,"productName":null,"quantity":"2","unitPrice":"1000"}],)"
                R"("typeTransaction":"C"},)" +
                QString::fromUtf8(kLocation) + QLatin1Char(',') + QString::fromUtf8(kOperation) +
                QLatin1Char('}'));
    }

    // How the dispense's payment kind and the typed number shape the document.
    void dispenseTerms_data() {
        // The rows vary three inputs on their own. The payment kind alone decides the sale
        // condition, "2" for "CC" and "1" for "C" and "PP"; the line customer's days decide the
        // term; the typed number decides between invoice "1" and ticket "4".
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("days"); // "-": no line client; "null": a term left out
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("saleCondition");
        QTest::addColumn<qint64>("term");
        QTest::addColumn<QString>("typeTransaction");
        QTest::newRow("cash ticket") << "C"
                                     << "-"
                                     << ""
                                     << "1" << qint64(0) << "4";
        QTest::newRow("cash invoice") << "C"
                                      << "-"
                                      << "112340567"
                                      << "1" << qint64(0) << "1";
        // A number of blanks counts as no number, although the rest of the form is filled in, so
        // no customer is built from the name and the rows.
        QTest::newRow("blank number is a ticket") << "C"
                                                  << "-"
                                                  << "   "
                                                  << "1" << qint64(0) << "4";
        QTest::newRow("credit line") << "CC"
                                     << "30"
                                     << "112340567"
                                     << "2" << qint64(30) << "1";
        QTest::newRow("credit line ticket") << "CC"
                                            << "30"
                                            << ""
                                            << "2" << qint64(30) << "4";
        // A credit customer without a term is accepted and gives 0 days; it is not treated like a
        // term that can't be read, which stops the composition.
        QTest::newRow("credit without term") << "CC"
                                             << "null"
                                             << ""
                                             << "2" << qint64(0) << "4";
        // The term follows the line customer even when the sale is not on credit: 15 days go out
        // together with sale condition "1".
        QTest::newRow("prepaid line") << "PP"
                                      << "15"
                                      << "112340567"
                                      << "1" << qint64(15) << "1";
    }
    void dispenseTerms() {
        QFETCH(QString, type);
        QFETCH(QString, days);
        QFETCH(QString, number);
        QFETCH(QString, saleCondition);
        QFETCH(qint64, term);
        QFETCH(QString, typeTransaction);
        // Keeps the bytes alive in a named variable, since the optional built below holds only a
        // pointer into them.
        const QByteArray daysText = days.toLatin1();
        // Turns the table's codes into the helper's three states. "null" needs an optional that
        // holds a null pointer; std::nullopt in its place would mean no line customer at all and
        // test another case.
        const Authorization auth =
            days == QLatin1String("-")
                ? authorization(qPrintable(type))
                : authorization(qPrintable(type),
                                days == QLatin1String("null")
                                    ? std::optional<const char*>(nullptr)
                                    : std::optional<const char*>(daysText.constData()));
        // The form is a complete new customer in each row, so the number alone decides whether a
        // Customer is sent.
        CustomerFormValues form = newCustomerForm();
        form.identificationNumber = number;
        const auto result = composer().composeDispense(form, cashDispense(), auth, product());
        QVERIFY2(result.ok(), qPrintable(result.error));
        // The JSON is kept in a variable because the next line takes a reference into it; a
        // reference into a temporary would dangle.
        const Json json = result.request->toJson();
        const Json& document = json.at("Document");
        QCOMPARE(QString::fromStdString(document.at("idSaleCondition")), saleCondition);
        // Checks the type before the value, because get<qint64>() would also convert a term
        // written as 30.0.
        QVERIFY(document.at("daysPaymentTerm").is_number_integer());
        QCOMPARE(document.at("daysPaymentTerm").get<qint64>(), term);
        QCOMPARE(QString::fromStdString(document.at("idTypeTransaction")), typeTransaction);
        QCOMPARE(QString::fromStdString(document.at("typeTransaction")), type);
        // Customer and transaction type go together: an invoice "1" has one and a ticket "4" has
        // none. The next check ties the returned customer to the one in the request.
        QCOMPARE(json.contains("Customer"), typeTransaction == QLatin1String("1"));
        QCOMPARE(result.customer.has_value(), json.contains("Customer"));
        // The finish page leaves the customer's "enabled" as it is (none for a new one).
        if (json.contains("Customer"))
            QVERIFY(json.at("Customer").at("enabled").is_null());
    }

    // A found customer is sent as the server returned it, with the chosen activity and the
    // extras the rows hold: a cleared row is left out, the others keep their server ids.
    void aFoundCustomerKeepsItsEntries_data() {
        // Both pages go through the same edits; they differ only in what happens to "enabled".
        QTest::addColumn<bool>("invoice");
        QTest::newRow("finish page") << false;
        QTest::newRow("invoice page") << true;
    }
    void aFoundCustomerKeepsItsEntries() {
        QFETCH(bool, invoice);
        CustomerFormValues form = foundCustomerForm();
        // Three edits at once: entry 900 gets a new address with blanks to trim, entry 902 is
        // cleared and must disappear, and a phone without a server id is added after entry 901.
        form.emails[0].text = QStringLiteral(" nueva@example.com ");
        form.emails[1].text = QStringLiteral("   "); // cleared
        form.phones.append(phoneRow(QStringLiteral("88887777")));
        const DocumentComposer c = composer();
        const auto result =
            invoice ? c.composeInvoice(form, cashDispense())
                    : c.composeDispense(form, cashDispense(), authorization("C"), product());
        QVERIFY2(result.ok(), qPrintable(result.error));
        // The expectation starts from the server's customer and changes only what should change,
        // so the other fields, such as the commercial name and the identification, are checked to
        // pass through untouched.
        Customer expected = serverCustomer();
        expected.idEconomicActivity = 702;
        // The server sent false. The invoice page switches the customer on, while the finish page
        // sends false back as it was.
        expected.enabled = invoice ? std::optional<bool>(true) : std::optional<bool>(false);
        CustomerExtra email = expected.customerExtras->at(0);
        email.informationOne = QStringLiteral("nueva@example.com");
        CustomerExtra newPhone = PhoneData::empty().extra;
        newPhone.informationOne = QStringLiteral("88887777");
        // The list is rebuilt from the rows, e-mails before phones: 900 with its new text, 901 as
        // it was, then the new phone with a null id. Entry 902 is missing because its row was
        // cleared.
        expected.customerExtras =
            QList<CustomerExtra>{email, expected.customerExtras->at(1), newPhone};
        // The customer handed back to the page must be the same as the one in the request, since
        // the page keeps it for another attempt.
        QCOMPARE(result.customer, std::optional<Customer>(expected));
        QCOMPARE(result.request->customer, std::optional<Customer>(expected));
        const Json sent = result.request->toJson().at("Customer");
        // Without quotes, so the chosen id "702" was converted from text to a number on the way.
        QCOMPARE(dump(sent.at("idEconomicActivity")), QStringLiteral("702"));
        QCOMPARE(dump(sent.at("customerExtras").at(0).at("idAdditionalInformation")),
                 QStringLiteral(R"("900")"));
        QCOMPARE(dump(sent.at("customerExtras").at(1).at("informationTwo")),
                 QStringLiteral(R"("casa")"));
        QCOMPARE(sent.at("customerExtras").size(), size_t(3));
    }

    // A customer built from the form on a refused attempt is the page's customer afterwards,
    // so the next attempt sends the same one with its rows read again.
    void aBuiltCustomerIsKeptForTheNextAttempt() {
        CustomerFormValues form = newCustomerForm();
        const DocumentComposer c = composer();
        const auto first = c.composeDispense(form, cashDispense(), authorization("C"), product());
        QVERIFY(first.ok());
        // Does what a page does after a refused attempt: the customer built the first time is put
        // into the form, and from then on it takes the place of the typed name and number.
        form.customer = first.customer;
        form.name = QStringLiteral("Otro nombre"); // the customer is kept as it was built
        form.emails = {emailRow(QStringLiteral("otra@correo.cr"))};
        const auto second = c.composeDispense(form, cashDispense(), authorization("C"), product());
        QVERIFY(second.ok());
        QCOMPARE(second.customer->name, std::optional<QString>("Ana María"));
        QCOMPARE(second.customer->cdIdentification, first.customer->cdIdentification);
        // Two again, not four: the rows replace the extras of the first attempt instead of being
        // added to them. The blank first phone row is skipped once more.
        QCOMPARE(second.customer->customerExtras->size(), 2);
        QCOMPARE(second.customer->customerExtras->at(0).informationOne,
                 std::optional<QString>("otra@correo.cr"));
        QCOMPARE(second.customer->customerExtras->at(1).informationOne,
                 std::optional<QString>("88887777"));
    }

    void theCustomerWithoutActivitySendsNone() {
        CustomerFormValues form = foundCustomerForm();
        // The server's customer had activity 620, so this shows that clearing the choice removes
        // the old value as well. The key is left out altogether and not written as null.
        form.economicActivity.reset();
        const auto result = composer().composeInvoice(form, cashDispense());
        QVERIFY(result.ok());
        QVERIFY(!result.request->toJson().at("Customer").contains("idEconomicActivity"));
    }

    // Unreadable numbers of the sale stop the composition with a message and leave the form's
    // customer untouched.
    void unreadableValuesSendNothing_data() {
        // Each row spoils one value and keeps the other readable, so the refusal can only come
        // from the spoiled one.
        QTest::addColumn<QString>("activityId");
        QTest::addColumn<QString>("days");
        // The last character is the letter O, not a zero. Reading just the leading digits would
        // give 62 and send a wrong activity.
        QTest::newRow("activity id not an integer") << "62O"
                                                    << "30";
        QTest::newRow("activity id signed") << "-620"
                                            << "30";
        QTest::newRow("payment term not an integer") << "620"
                                                     << "treinta";
    }
    void unreadableValuesSendNothing() {
        QFETCH(QString, activityId);
        QFETCH(QString, days);
        CustomerFormValues form = foundCustomerForm();
        // The arrow needs an activity in the form, which foundCustomerForm() sets.
        form.economicActivity->idEconomicActivity = activityId;
        const QByteArray daysText = days.toLatin1();
        const auto result = composer().composeDispense(
            form, cashDispense(), authorization("CC", daysText.constData()), product());
        QVERIFY(!result.ok());
        QVERIFY(!result.error.isEmpty());
        // The composer works on its own copy: a refused composition hands back the customer
        // exactly as the form had it, without the new activity or rebuilt extras.
        QCOMPARE(result.customer, form.customer);
    }

    void dispenseContent_data() {
        // The values are texts because a pump and a product hold them so. The last column joins
        // what the test reads back from the content, or says "none" when there should be no
        // content.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("idProduct");
        QTest::addColumn<QString>("line"); // quantity|totalLine|unitPrice|payment, or "none"
        // The line's quantity, total and price are decimal texts, so "12500" becomes "12500.0".
        // The payment is a number, and QString::number prints it without the ".0".
        QTest::newRow("as dispensed") << "12500"
                                      << "19.216"
                                      << "650.5"
                                      << "2"
                                      << "19.216|12500.0|650.5|12500";
        // A blank value is read as zero and is not an error, unlike text that is not a number. A
        // pump that reports nothing still gives a line and a payment of 0.
        QTest::newRow("blank values are zero") << " "
                                               << ""
                                               << "  "
                                               << "2"
                                               << "0.0|0.0|0.0|0";
        // A comma is refused rather than dropped or taken for a decimal point, either of which
        // would change the amount.
        QTest::newRow("amount with a comma") << "12,500"
                                             << "19.2"
                                             << "650"
                                             << "2"
                                             << "none";
        QTest::newRow("volume not a number") << "100"
                                             << "x"
                                             << "650"
                                             << "2"
                                             << "none";
        QTest::newRow("price not a number") << "100"
                                            << "1"
                                            << "6S0"
                                            << "2"
                                            << "none";
        QTest::newRow("product id not an integer") << "100"
                                                   << "1"
                                                   << "650"
                                                   << "A2"
                                                   << "none";
    }
    void dispenseContent() {
        QFETCH(QString, amount);
        QFETCH(QString, volume);
        QFETCH(QString, unitPrice);
        QFETCH(QString, idProduct);
        QFETCH(QString, line);
        Product p = product();
        p.unitPrice = unitPrice;
        p.idProduct = idProduct;
        Pump dispensed = pump();
        dispensed.amount = amount;
        dispensed.volume = volume;
        // Goes through DocumentBloc, so the bloc's own entry point is covered along with the
        // reading rules.
        const auto content = DocumentBloc::getDocument(authorization("C"), cash(), p, dispensed);
        if (line == QLatin1String("none")) {
            // One unreadable value among amount, volume, price and product id leaves no content at
            // all, not a line with a gap. The test ends here because there is nothing to read
            // back.
            QVERIFY(!content);
            return;
        }
        QVERIFY(content);
        QCOMPARE(content->payments.size(), 1);
        QCOMPARE(content->products.size(), 1);
        const OrderItem& item = content->products.first();
        QCOMPARE(item.quantity + QLatin1Char('|') + item.totalLine.value_or("-") +
                     QLatin1Char('|') + item.unitPrice + QLatin1Char('|') +
                     QString::number(content->payments.first().paymentAmount),
                 line);
        QCOMPARE(content->payments.first().cdReference, std::optional<QString>("EF"));
    }

    // ---- pieces of the document ----

    void observationsText_data() {
        // The expected texts pin the spacing. The heading is always there; plate and kilometres
        // appear only when typed, in that order, each with its own label.
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("km");
        QTest::addColumn<QString>("observations");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty form") << ""
                                    << ""
                                    << ""
                                    << "OBSERVACIONES:";
        QTest::newRow("blanks only") << "  "
                                     << " "
                                     << "   "
                                     << "OBSERVACIONES:";
        // The two blanks are intended: the place of the empty observations stays between the
        // heading and the plate. With nothing typed at all, no blank is left at the end.
        QTest::newRow("plate only") << "ABC123"
                                    << ""
                                    << ""
                                    << "OBSERVACIONES:  PLACA:ABC123";
        QTest::newRow("kilometres only") << ""
                                         << " 1500 "
                                         << ""
                                         << "OBSERVACIONES:  KMS:1500";
        QTest::newRow("all three") << " ABC123"
                                   << "1500"
                                   << "  Llanta baja "
                                   << "OBSERVACIONES: Llanta baja PLACA:ABC123 KMS:1500";
        QTest::newRow("observations only") << ""
                                           << ""
                                           << "x"
                                           << "OBSERVACIONES: x";
    }
    void observationsText() {
        QFETCH(QString, plate);
        QFETCH(QString, km);
        QFETCH(QString, observations);
        QFETCH(QString, text);
        QCOMPARE(DocumentComposer::observationsText(plate, km, observations), text);
    }

    void extrasOfEachPage_data() {
        // The same input gives two lists. The finish page writes null keys and leaves the
        // observations out; the invoice page names the keys and adds the observations under id
        // "3".
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("km");
        QTest::addColumn<QString>("observations");
        QTest::addColumn<QString>("dispense");
        QTest::addColumn<QString>("invoice");
        QTest::newRow("nothing typed") << " "
                                       << ""
                                       << "  "
                                       << "[]"
                                       << "[]";
        QTest::newRow("everything")
            << " ABC123 "
            << "1500"
            << "nota"
            << R"([{"idExtraInformation":"1","key":null,"value":"ABC123"},)"
               R"({"idExtraInformation":"2","key":null,"value":"1500"}])"
            << R"([{"idExtraInformation":"1","key":"PLACA","value":"ABC123"},)"
               R"({"idExtraInformation":"2","key":"KM","value":"1500"},)"
               R"({"idExtraInformation":"3","key":"OBSERVACIONES","value":"nota"}])";
        // The id belongs to the kind of value and not to its position, so kilometres alone still
        // have id "2".
        QTest::newRow("kilometres only")
            << ""
            << "1500"
            << ""
            << R"([{"idExtraInformation":"2","key":null,"value":"1500"}])"
            << R"([{"idExtraInformation":"2","key":"KM","value":"1500"}])";
    }
    void extrasOfEachPage() {
        QFETCH(QString, plate);
        QFETCH(QString, km);
        QFETCH(QString, observations);
        QFETCH(QString, dispense);
        QFETCH(QString, invoice);
        QCOMPARE(dump(JsonIo::writeList(DocumentComposer::dispenseExtras(plate, km))), dispense);
        QCOMPARE(dump(JsonIo::writeList(DocumentComposer::invoiceExtras(plate, km, observations))),
                 invoice);
        // An empty list still goes out as an empty "Extras" array.
        CustomerFormValues form = emptyForm();
        form.plate = plate;
        form.km = km;
        form.observations = observations;
        const auto result = composer().composeInvoice(form, cashDispense());
        QCOMPARE(dump(result.request->toJson().at("Document").at("Extras")), invoice);
    }

    void invoiceTotal_data() {
        // The lines and the expected total are stored as typed cells. In taxManage "-" stands for
        // a company that gives no value, and an empty optional in the last column means that no
        // total can be computed.
        QTest::addColumn<QList<OrderItem>>("lines");
        QTest::addColumn<QString>("taxManage");
        QTest::addColumn<std::optional<double>>("total");
        const OrderItem taxed = line("2", "1000", "13", std::nullopt);
        // 2 x 1000 = 2000, plus 13 % = 260, gives 2260. The next two rows keep this line and
        // change the company's setting: "1" leaves the tax out, and a missing setting counts like
        // "0".
        QTest::newRow("tax added") << QList<OrderItem>{taxed} << "0" << std::optional(2260.0);
        QTest::newRow("company manages taxes")
            << QList<OrderItem>{taxed} << "1" << std::optional(2000.0);
        QTest::newRow("no company") << QList<OrderItem>{taxed} << "-" << std::optional(2260.0);
        // Quantity, price and tax would give 2260, but the total already on the line is used as it
        // is and no tax is added on top.
        QTest::newRow("line total wins")
            << QList<OrderItem>{line("2", "1000", "13", "2000")} << "0" << std::optional(2000.0);
        // A total of blanks counts as missing, so the line is priced from its quantity, price and
        // tax.
        QTest::newRow("blank line total is priced")
            << QList<OrderItem>{line("2", "1000", "13", "  ")} << "0" << std::optional(2260.0);
        QTest::newRow("no tax percentage")
            << QList<OrderItem>{line("1.5", "100", std::nullopt, std::nullopt)} << "0"
            << std::optional(150.0);
        // A percentage below zero adds nothing and does not lower the price: the total is 100 and
        // not 95.
        QTest::newRow("negative tax ignored")
            << QList<OrderItem>{line("1", "100", "-5", std::nullopt)} << "0"
            << std::optional(100.0);
        QTest::newRow("two transactions") << QList<OrderItem>{line("1", "1", std::nullopt, "10000"),
                                                              line("1", "1", std::nullopt, "5000")}
                                          << "0" << std::optional(15000.0);
        // As on the pump's line, a blank number is zero, so the line costs nothing but remains
        // part of the sale.
        QTest::newRow("blank quantity is zero")
            << QList<OrderItem>{line("", "1000", "13", std::nullopt)} << "0" << std::optional(0.0);
        QTest::newRow("no lines") << QList<OrderItem>{} << "0" << std::optional(0.0);
        // The first line alone would come to 2260, yet the whole total is withheld: one unreadable
        // number must not lead to a payment that is too small.
        QTest::newRow("unreadable line total")
            << QList<OrderItem>{taxed, line("1", "1", std::nullopt, "1.000,50")} << "0"
            << std::optional<double>();
        QTest::newRow("unreadable tax") << QList<OrderItem>{line("2", "1000", "13%", std::nullopt)}
                                        << "0" << std::optional<double>();
        // The same percentage that fails the row above does no harm here, since the tax text is
        // not needed when the company's setting is "1".
        QTest::newRow("unreadable tax, company manages taxes")
            << QList<OrderItem>{line("2", "1000", "13%", std::nullopt)} << "1"
            << std::optional(2000.0);
    }
    void invoiceTotal() {
        QFETCH(QList<OrderItem>, lines);
        QFETCH(QString, taxManage);
        QFETCH(std::optional<double>, total);
        // Turns the table's "-" into a missing setting.
        const std::optional<QString> manage =
            taxManage == QLatin1String("-") ? std::nullopt : std::optional<QString>(taxManage);
        const std::optional<double> computed = DocumentComposer::invoiceTotal(lines, manage);
        // Presence is compared first because the value is dereferenced next. The doubles are then
        // compared with QTest's fuzzy rule, which allows for rounding in products such as 2 x 1000
        // x 1.13.
        QCOMPARE(computed.has_value(), total.has_value());
        if (total)
            QCOMPARE(*computed, *total);
        // The content must follow the total: it has no value exactly when the total has none, and
        // otherwise holds one payment of that total and the lines unchanged. No lines at all still
        // give content, with a payment of 0.
        const auto content = DocumentComposer::invoiceContent(lines, cash(), manage);
        QCOMPARE(content.has_value(), total.has_value());
        if (content) {
            QCOMPARE(content->payments.first().paymentAmount, *total);
            QCOMPARE(content->products, lines);
        }
    }

    // ---- the documents list ----

    void documentListItem() {
        // The text has the keys in the order the list uses, and reading and writing it again must
        // reproduce it letter by letter. The amounts stay texts, so "12500.00" keeps both zeros.
        const QString text = QStringLiteral(
            R"({"id_transaction":"T-1","cd_transaction":"F-0001","cd_transaction_hacienda":null,)"
            R"("nm_identification":"Cédula Física","person_name_customer":"Ana",)"
            R"("person_identification_customer":"112340567","is_default_customer":"0",)"
            R"("total_amount":"12500.00","total_document":"12500.00",)"
            R"("created_at":"2024-03-15 14:25:01","plate":"ABC123","km":null,)"
            R"("observations":"OBSERVACIONES:"})");
        const Document document = Document::fromJson(JsonIo::parse(text));
        QCOMPARE(document.cdTransaction, std::optional<QString>("F-0001"));
        // A null in the reply is read as an absent value, and the dump below writes it back as
        // null.
        QVERIFY(!document.km);
        QCOMPARE(dump(document.toJson()), text);
        // Reordered or missing keys are written back in the list's order, absent as null.
        const Document sparse = Document::fromJson(
            JsonIo::parse(QStringLiteral(R"({"plate":"P","cd_transaction":"F-2"})")));
        QCOMPARE(dump(sparse.toJson()),
                 QStringLiteral(R"({"id_transaction":null,"cd_transaction":"F-2",)"
                                R"("cd_transaction_hacienda":null,"nm_identification":null,)"
                                R"("person_name_customer":null,)"
                                R"("person_identification_customer":null,)"
                                R"("is_default_customer":null,"total_amount":null,)"
                                R"("total_document":null,"created_at":null,"plate":"P",)"
                                R"("km":null,"observations":null})"));
    }

    void documentsRepliesAreReadStrictly_data() {
        // The count column separates three results that are easy to confuse: a reply without a
        // list, where a missing key and null are the same, a reply with an empty list, and one
        // whose types are wrong.
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("count"); // -1: no list; -2: the read fails
        QTest::newRow("list") << R"({"status":"SUCCESS","documents":[{"cd_transaction":"1"}]})"
                              << 1;
        QTest::newRow("no list") << R"({"status":"SUCCESS"})" << -1;
        QTest::newRow("null list") << R"({"status":"SUCCESS","documents":null})" << -1;
        QTest::newRow("empty list") << R"({"status":"SUCCESS","documents":[]})" << 0;
        // A total written as a number is not converted to text. It fails the read of the whole
        // reply, not just of this document.
        QTest::newRow("total as number")
            << R"({"status":"SUCCESS","documents":[{"total_amount":12500}]})" << -2;
        QTest::newRow("list as object") << R"({"status":"SUCCESS","documents":{}})" << -2;
        QTest::newRow("item as text") << R"({"status":"SUCCESS","documents":["F-1"]})" << -2;
    }
    void documentsRepliesAreReadStrictly() {
        QFETCH(QString, body);
        QFETCH(int, count);
        try {
            const DocumentsResponse reply = DocumentsResponse::fromJson(JsonIo::parse(body));
            // Catches a reply that should have failed but was read. The handler below covers the
            // opposite case, since an unexpected exception gives a count other than -2.
            QVERIFY(count != -2);
            QCOMPARE(reply.documents ? int(reply.documents->size()) : -1, count);
        } catch (const JsonTypeError&) {
            QCOMPARE(count, -2);
        }
    }

    void pagingRule_data() {
        // A page with ten or more documents is taken to have another one after it, with the key
        // raised by one; fewer means the last page. The next key depends on the page asked for:
        // ten documents on page 3 give 4.
        QTest::addColumn<int>("documents"); // -1: no list in the reply
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("pageKey");
        QTest::addColumn<int>("nextKey"); // -1: last page; -2: error state
        QTest::newRow("full page") << 20 << "SUCCESS" << 0 << 1;
        QTest::newRow("twelve") << 12 << "SUCCESS" << 0 << 1;
        QTest::newRow("ten is enough") << 10 << "SUCCESS" << 3 << 4;
        QTest::newRow("nine is the last") << 9 << "SUCCESS" << 0 << -1;
        QTest::newRow("five after a full page") << 5 << "SUCCESS" << 1 << -1;
        QTest::newRow("empty") << 0 << "SUCCESS" << 1 << -1;
        // A successful reply without a list is an empty last page, not an error; only the status
        // decides that.
        QTest::newRow("no list") << -1 << "SUCCESS" << 0 << -1;
        QTest::newRow("refused") << 20 << "ERROR" << 0 << -2;
        // The status is compared exactly, so "success" counts as refused even with a full list.
        QTest::newRow("success in other case") << 20 << "success" << 0 << -2;
    }
    void pagingRule() {
        QFETCH(int, documents);
        QFETCH(QString, status);
        QFETCH(int, pageKey);
        QFETCH(int, nextKey);
        DocumentsResponse reply;
        reply.base.status = status;
        // With -1 the list stays unset; with 0 it is set but empty. Both must give a page without
        // documents.
        if (documents >= 0) {
            reply.documents = QList<Document>{};
            for (int i = 0; i < documents; ++i)
                reply.documents->append(listed(qPrintable(QString::number(i)), "P"));
        }
        const auto page = DocumentsBloc::pageOf(reply, pageKey);
        QCOMPARE(page.has_value(), nextKey != -2);
        if (!page)
            return;
        // The std::max turns the "no list" code -1 into the zero documents the page should hold.
        QCOMPARE(page->documents.size(), qsizetype(std::max(documents, 0)));
        QCOMPARE(page->nextKey.value_or(-1), nextKey);
        // Without a reply there is no page either. This runs only for rows that got a page, as the
        // refused ones have returned above.
        QVERIFY(!DocumentsBloc::pageOf(std::nullopt, pageKey));
    }

    // The reply is read over the body that was sent: its keys win, the ones it lacks keep what
    // was sent.
    void amendmentReplies_data() {
        // The reply is laid over the sent km, observation and plate. The document number is not
        // part of what is sent, so it can only come from the reply and reads "-" when the reply
        // lacks it.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("read"); // cdTransaction|plate|km|observation, "-" absent
        QTest::newRow("full echo")
            << R"({"status":"SUCCESS","cdTransaction":"F-2","plate":"XYZ","km":"9",)"
               R"("observation":"OTRA"})"
            << "F-2|XYZ|9|OTRA";
        QTest::newRow("envelope only") << R"({"status":"SUCCESS","msg":"Editado"})"
                                       << "-|ABC123|1500|LLANTA BAJA";
        QTest::newRow("number and plate")
            << R"({"status":"SUCCESS","cdTransaction":"F-2","plate":"XYZ"})"
            << "F-2|XYZ|1500|LLANTA BAJA";
        // A key that is there counts even when it is null: the sent 1500 is replaced by an absent
        // value. Only a missing key keeps what was sent.
        QTest::newRow("null wins") << R"({"status":"SUCCESS","km":null})"
                                   << "-|ABC123|-|LLANTA BAJA";
        QTest::newRow("number where text belongs") << R"({"status":"SUCCESS","km":1500})"
                                                   << "fails";
    }
    void amendmentReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, read);
        // The form's texts are trimmed and put in capitals on the way in, so " abc123 " is sent as
        // "ABC123". The replies are laid over these cleaned values, not over the typed ones.
        const EditDocumentRequest sent = EditDocumentRequest::fromForm(
            QStringLiteral(" abc123 "), QStringLiteral(" 1500 "), QStringLiteral(" llanta baja"));
        QCOMPARE(dump(sent.toJson()),
                 QStringLiteral(R"({"km":"1500","observation":"LLANTA BAJA","plate":"ABC123"})"));
        try {
            // Takes the sent body first and the reply second; swapping them would let the sent
            // values win. If a reply that should fail is read all the same, the joined text can't
            // equal "fails" and the comparison reports it.
            const EditDocumentResponse response =
                EditDocumentResponse::fromReply(sent.toJson(), JsonIo::parse(reply));
            const auto text = [](const std::optional<QString>& v) { return v.value_or("-"); };
            QCOMPARE(QStringList({text(response.cdTransaction), text(response.plate),
                                  text(response.km), text(response.observation)})
                         .join(QLatin1Char('|')),
                     read);
            QCOMPARE(response.base.status, std::optional<QString>("SUCCESS"));
        } catch (const JsonTypeError&) {
            QCOMPARE(read, QStringLiteral("fails"));
        }
    }

    void amendmentOverlay_data() {
        // The last column shows the whole list after the amendment, so a row changed by mistake is
        // seen as well as the one that should change.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("rows"); // plate/km/observations of each row
        // Two rows have the number F-1, and only the first takes the values; the search stops at
        // the first match.
        QTest::newRow("first of two with that number")
            << R"({"status":"SUCCESS","cdTransaction":"F-1","plate":"NEW","km":"9",)"
               R"("observation":"OBS"})"
            << true << "NEW/9/OBS B/100/ANTES C/100/ANTES";
        // Here an absent value and a null one are alike: neither clears what the row shows. Only
        // the kilometres change, from 100 to 42.
        QTest::newRow("only present values")
            << R"({"status":"SUCCESS","cdTransaction":"F-3","km":"42","plate":null})" << true
            << "A/100/ANTES B/100/ANTES C/42/ANTES";
        QTest::newRow("no number") << R"({"status":"SUCCESS","plate":"NEW"})" << false
                                   << "A/100/ANTES B/100/ANTES C/100/ANTES";
        QTest::newRow("no match") << R"({"status":"SUCCESS","cdTransaction":"F-9","plate":"N"})"
                                  << false << "A/100/ANTES B/100/ANTES C/100/ANTES";
    }
    void amendmentOverlay() {
        QFETCH(QString, reply);
        QFETCH(bool, changed);
        QFETCH(QString, rows);
        QList<Document> documents{listed("F-1", "A"), listed("F-1", "B"), listed("F-3", "C")};
        // Read with fromJson and not laid over a sent body, so a value the reply lacks is really
        // absent when it reaches the overlay.
        const EditDocumentResponse response = EditDocumentResponse::fromJson(JsonIo::parse(reply));
        // The list is changed in place, and the result says whether a row took the amendment. The
        // values are compared below in the unchanged cases too.
        QCOMPARE(DocumentsBloc::applyAmendment(documents, response), changed);
        QStringList shown;
        for (const Document& d : documents)
            shown << d.plate.value_or("-") + QLatin1Char('/') + d.km.value_or("-") +
                         QLatin1Char('/') + d.observations.value_or("-");
        QCOMPARE(shown.join(QLatin1Char(' ')), rows);
    }

    // ---- searches and form rules ----

    void activityFilter_data() {
        // The kept codes are listed in the order of the full list, so the filter must not sort or
        // group its matches.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty keeps all") << ""
                                         << "620100,011000,470101,730001";
        // The text is looked for anywhere in the code and not just at its start: 620100 and 730001
        // are kept for the "01" in their middle or at their end.
        QTest::newRow("code or description, in order") << "01"
                                                       << "620100,011000,470101,730001";
        // Case is ignored for accented letters as well: "CAFÉ" finds "Cultivo de café".
        QTest::newRow("description, any case") << "CAFÉ"
                                               << "011000";
        QTest::newRow("code only") << "4701"
                                   << "470101";
        QTest::newRow("nothing") << "zz"
                                 << "";
        // The filter is not trimmed. A blank finds the three descriptions of several words and
        // drops "Programación", which has none.
        QTest::newRow("blank is a filter too") << " "
                                               << "011000,470101,730001";
    }
    void activityFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, kept);
        QList<EconomicActivity> all;
        // The descriptions have accented letters in the source text, so they are converted with
        // fromUtf8 below; fromLatin1 would garble them and "CAFÉ" would find nothing.
        const QList<std::pair<const char*, const char*>> rows{
            {"620100", "Programación"},
            {"011000", "Cultivo de café"},
            {"470101", "Venta de combustible al por menor"},
            {"730001", "Publicidad y estudios"}};
        for (const auto& [code, description] : rows) {
            EconomicActivity a;
            a.codEconomicActivity = QString::fromUtf8(code);
            a.dsEconomicActivity = QString::fromUtf8(description);
            all.append(a);
        }
        QStringList codes;
        for (const EconomicActivity& a : SearchEconomicActivityBloc::filter(all, filter))
            codes << a.codEconomicActivity;
        QCOMPARE(codes.join(QLatin1Char(',')), kept);
    }

    void customerNames_data() {
        // The short name takes the first word of the name and of the last name: "Ana María" and
        // "Solís Vega" give "Ana Solís". The full name joins both texts whole.
        QTest::addColumn<QString>("name"); // "-": absent
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<bool>("hasLastName");
        QTest::newRow("both") << "Ana María"
                              << "Solís Vega"
                              << "Ana Solís"
                              << "Ana María Solís Vega" << true;
        QTest::newRow("name only") << "Ana María"
                                   << "-"
                                   << "Ana"
                                   << "Ana María" << false;
        QTest::newRow("blank last name") << "Ana"
                                         << "   "
                                         << "Ana"
                                         << "Ana" << false;
        // Without a name both texts are empty, even though there is a last name; the last name is
        // not shown alone. It still counts for hasLastName, which looks at nothing else.
        QTest::newRow("no name") << "-"
                                 << "Solís"
                                 << ""
                                 << "" << true;
        QTest::newRow("blank name") << "  "
                                    << "Solís"
                                    << ""
                                    << "" << true;
    }
    void customerNames() {
        QFETCH(QString, name);
        QFETCH(QString, lastName);
        QFETCH(QString, shortName);
        QFETCH(QString, fullName);
        QFETCH(bool, hasLastName);
        Customer customer;
        if (name != QLatin1String("-"))
            customer.name = name;
        if (lastName != QLatin1String("-"))
            customer.lastName = lastName;
        QCOMPARE(DocumentBloc::customerDisplayName(customer), shortName);
        QCOMPARE(DocumentBloc::customerFullName(customer), fullName);
        QCOMPARE(DocumentBloc::customerDisplayName(std::nullopt), QString());
        // An empty customer stands first in the list, so the answer must come from looking at more
        // than the first entry.
        QCOMPARE(SearchClientBloc::hasLastName({Customer{}, customer}), hasLastName);
    }

    void customerEntriesAndDocumentTypes() {
        const Customer customer = serverCustomer();
        const QList<CustomerExtra> emails = DocumentBloc::getEmails(customer);
        // The e-mails are entries 900 and 902, with the phone 901 between them in the customer.
        // The filter keeps their order, so the second one is 902.
        QCOMPARE(emails.size(), 2);
        QCOMPARE(emails[1].idAdditionalInformation, std::optional<QString>("902"));
        QCOMPARE(DocumentBloc::getPhones(customer).size(), 1);
        // A customer without extras gives an empty list and not an error, so callers need not
        // check for that first.
        QVERIFY(DocumentBloc::getPhones(Customer{}).isEmpty());
        DocumentType other = identityCard();
        // A document type without a name still gets an entry, with an empty label, and stays
        // selectable by its value, which is the whole type.
        other.nmIdentification.reset();
        const auto items = DocumentBloc::getDocumentTypes({identityCard(), other});
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].label, QStringLiteral("Cédula Física"));
        QCOMPARE(items[1].label, QString());
        QCOMPARE(items[1].value, other);
    }

    void clientValues_data() {
        // The last column joins the form's seven visible parts. "[]" stands for a row with empty
        // text, so "[]|[]" means one blank row for e-mails and one for phones.
        QTest::addColumn<QString>("customer"); // "none", "found", "bare" or "phones only"
        QTest::addColumn<bool>("fromSearch");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("shown"); // type|number|name|lastName|activity|emails|phones
        // Without a customer and without a search the form is reset: the type goes from 04 to 01,
        // the first in the list, and the other fields are emptied.
        QTest::newRow("no customer") << "none" << false << false << "01|||||[]|[]";
        // After a search that found no one, the type and number just searched for must stay, while
        // the values left from an earlier customer go. Clearing the number would make the user
        // type it again.
        QTest::newRow("no customer after a search keeps type and number")
            << "none" << true << false << "04|999||||[]|[]";
        QTest::newRow("found customer")
            << "found" << true << false
            << "01|109870654|María|Rojas|620:561001|maria@example.com,otra@example.com|22223333";
        // The customer's type id 9 is in no entry of the list, so the form shows 01. Name, last
        // name and activity are emptied because the customer has none, but the typed rows stay, as
        // there are no entries to put in their place.
        QTest::newRow("customer without type match, activity or entries keeps the rows")
            << "bare" << true << false << "01|7||||typed@x.cr|88887777";
        // On opening, the form's e-mail list is empty and the customer has none to fill it, so one
        // blank row is added to type in. The next row shows that typed e-mails are left alone
        // otherwise.
        QTest::newRow("opening with phones only adds an e-mail row")
            << "phones only" << false << true << "01|7||||[]|22223333";
        QTest::newRow("phones only, not opening")
            << "phones only" << true << false << "01|7||||typed@x.cr|22223333";
    }
    void clientValues() {
        QFETCH(QString, customer);
        QFETCH(bool, fromSearch);
        QFETCH(bool, opening);
        QFETCH(QString, shown);
        DocumentType passport = identityCard();
        passport.idTypeIdentification = QStringLiteral("4");
        passport.cdTypeIdentification = QStringLiteral("04");
        const QList<DocumentType> types{identityCard(), passport};
        // Each field starts with a value that differs from what the customer brings, so a field
        // the rule fails to set or to clear shows its old text in the joined result.
        CustomerFormValues form;
        form.documentType = passport;
        form.identificationNumber = QStringLiteral("999");
        form.name = QStringLiteral("Escrito");
        form.lastName = QStringLiteral("Antes");
        form.economicActivity = activity("1");
        form.emails = {emailRow(QStringLiteral("typed@x.cr"))};
        form.phones = {phoneRow(QStringLiteral("88887777"))};
        if (customer == QLatin1String("found")) {
            form.customer = serverCustomer();
        } else if (customer != QLatin1String("none")) {
            Customer bare;
            // Neither type of the list has this id; it makes the rule fall back on its choice of
            // type.
            bare.idTypeIdentification = QStringLiteral("9");
            bare.cdIdentification = QStringLiteral("7");
            if (customer == QLatin1String("phones only")) {
                bare.customerExtras = QList<CustomerExtra>{serverCustomer().customerExtras->at(1)};
                // Done only for opening, so that the single blank row in the result can come from
                // nowhere but the rule itself.
                if (opening)
                    form.emails.clear();
            }
            form.customer = bare;
        }
        CustomerFormRules::setClientValues(form, types, fromSearch, opening);
        // Shows a row with empty text as "[]". Without that, a list with one blank row and a list
        // with no rows would both join to an empty text.
        const auto rows = [](const auto& list) {
            QStringList texts;
            for (const auto& row : list)
                texts << (row.text.isEmpty() ? QStringLiteral("[]") : row.text);
            return texts.join(QLatin1Char(','));
        };
        const QString activityText = form.economicActivity
                                         ? form.economicActivity->idEconomicActivity.value_or("-") +
                                               QLatin1Char(':') +
                                               form.economicActivity->codEconomicActivity
                                         : QString();
        QCOMPARE(QStringList({form.documentType->cdTypeIdentification.value_or("-"),
                              form.identificationNumber, form.name, form.lastName, activityText,
                              rows(form.emails), rows(form.phones)})
                     .join(QLatin1Char('|')),
                 shown);
        // Looks past the visible text: the second e-mail row must still hold entry 902, or saving
        // it would send it as a new entry.
        if (customer == QLatin1String("found"))
            QCOMPARE(form.emails.at(1).extra.idAdditionalInformation,
                     std::optional<QString>("902"));
    }

    void formRules_data() {
        // Each row gives one input for each of the five validators and the messages they are
        // expected to return, in the order in which the test calls them.
        QTest::addColumn<QString>("expression"); // "-": the type has none
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("messages"); // one per validator that complains, joined by |
        const char* nine = "\\d{9}";
        QTest::newRow("ticket, nothing typed") << nine << ""
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "";
        QTest::newRow("complete customer") << nine << "112340567"
                                           << "Ana"
                                           << "Comercio"
                                           << "ana@correo.cr"
                                           << "88887777"
                                           << "";
        QTest::newRow("number missing its digits") << nine << "11234"
                                                   << "Ana"
                                                   << "Comercio"
                                                   << "a@b.cr"
                                                   << ""
                                                   << "Número de identificación inválido";
        // Ten digits contain nine in a row, so a plain search for the expression would accept
        // them. The whole number has to match.
        QTest::newRow("anchored: more digits") << nine << "1123405678"
                                               << "Ana"
                                               << "Comercio"
                                               << "a@b.cr"
                                               << ""
                                               << "Número de identificación inválido";
        // Putting ^ in front and $ behind is not enough here: ^\d{9}|\d{12}$ would accept this
        // text for its first nine digits. The alternatives have to be anchored as a group.
        QTest::newRow("anchored: alternation") << "\\d{9}|\\d{12}"
                                               << "112340567x"
                                               << "Ana"
                                               << "Comercio"
                                               << "a@b.cr"
                                               << ""
                                               << "Número de identificación inválido";
        QTest::newRow("case-sensitive") << "[A-Z]\\d{8}"
                                        << "a12345678"
                                        << "Ana"
                                        << "Comercio"
                                        << "a@b.cr"
                                        << ""
                                        << "Número de identificación inválido";
        // A type without an expression sets no condition, so a number such as "X-1" passes. An
        // expression that can't be compiled, in the next row, refuses the number instead.
        QTest::newRow("type without expression") << "-"
                                                 << "X-1"
                                                 << "Ana"
                                                 << "Comercio"
                                                 << "a@b.cr"
                                                 << ""
                                                 << "";
        QTest::newRow("expression that does not compile") << "(\\d"
                                                          << "112340567"
                                                          << "Ana"
                                                          << "Comercio"
                                                          << "a@b.cr"
                                                          << ""
                                                          << "Número de identificación inválido";
        // A number calls for a name and an activity. The missing e-mail is not reported yet,
        // because it is required only once both the number and the name are there; the next row
        // shows that case.
        QTest::newRow("unknown number needs the rest")
            << nine << "112340567"
            << " "
            << ""
            << ""
            << ""
            << "Debe digitar un nombre válido|Por favor ingrese una actividad económica";
        QTest::newRow("first e-mail required") << nine << "112340567"
                                               << "Ana"
                                               << "Comercio"
                                               << "  "
                                               << ""
                                               << "Correo electrónico es requerido";
        // What is typed is checked even when no number asks for a customer. Eight digits alone
        // don't make a phone number either: 12345678 is refused while 88887777 passes above.
        QTest::newRow("bad e-mail and phone") << nine << ""
                                              << ""
                                              << ""
                                              << "ana@"
                                              << "12345678"
                                              << "Correo electrónico inválido|Teléfono inválido";
        QTest::newRow("phone too short") << nine << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "2222333"
                                         << "Teléfono inválido";
    }
    void formRules() {
        QFETCH(QString, expression);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, activity);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, messages);
        DocumentType type = identityCard();
        // "-" removes the expression, which differs from an expression that is there but can't be
        // compiled.
        if (expression == QLatin1String("-"))
            type.regexValid.reset();
        else
            type.regexValid = expression;
        QStringList found;
        // The order of the calls is the order of the expected messages, with the identification
        // first; the last check of this test relies on that too. The loop needs the five results
        // to have one type, as they form a single initializer list.
        for (const auto& message : {CustomerFormRules::identificationError(number, type),
                                    CustomerFormRules::nameError(number, name),
                                    CustomerFormRules::activityError(number, activity),
                                    CustomerFormRules::emailError(email, true, number, name),
                                    CustomerFormRules::phoneError(phone)}) {
            if (message)
                found << *message;
        }
        QCOMPARE(found.join(QLatin1Char('|')), messages);
        // A later e-mail row is never required.
        QVERIFY(!CustomerFormRules::emailError(QString(), false, number, name));
        // An activity can be chosen only for a number that is typed and valid. Since the
        // identification message comes first when there is one, the beginning of the expected text
        // tells whether the number was refused.
        QCOMPARE(CustomerFormRules::isActivityEnabled(number, type),
                 !number.isEmpty() && !messages.startsWith(QStringLiteral("Número")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DocumentRequestTest)
#include "document_request_test.moc"
