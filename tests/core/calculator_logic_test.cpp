// The dispense calculator and the line dialog without widgets or server: the limit arithmetic,
// the payment buttons a company allows, the checks before authorizing, the authorization body
// exactly as written, and the records the take-over and the lines bring.

#include "bloc/authorization_draft.h"
#include "bloc/calculator_bloc.h"
#include "bloc/credit_line_form.h"
#include "bloc/payment_options.h"
#include "model/billing.h"
#include "model/request/products_request.h"
#include "model/response/credit_line_response.h"
#include "model/response/login_tag_response.h"
#include "model/response/products_response.h"
#include "model/selection.h"
#include "model/transactions.h"
#include "resources/json_io.h"

#include <QtTest>

// QVariant must know this type because amounts_data() has a column of it. Without the declaration,
// addColumn and QFETCH for std::optional<QString> would not compile.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Most expected quantities below are an amount divided by this price and rounded to thousandths:
// 1000 / 650 = 1.53846, shown as 1.538.
const QString kPrice = QStringLiteral("650");

// Runs a script of calculator keys: "k1".."k3" choose a kind, "d<digit>" a digit, "b" the back
// key, "q<index>" a quick button, "p<price>" selects a product with that unit price ("p-": none).
// Returns, for each digit, back and quick key, "+" when it acted and "-" when it was refused.
QString run(DispenseLimit& limit, const QString& script) {
    // Choosing a kind or a product adds no mark, so the answers can be shorter than the script:
    // "k3 q1 d3" yields only "++".
    QString answers;
    const auto mark = [&answers](bool acted) { answers += acted ? u'+' : u'-'; };
    // Skipping empty parts makes an empty script run no keys at all. It also guarantees that
    // key.at(0) below has a character to read.
    for (const QString& key : script.split(u' ', Qt::SkipEmptyParts)) {
        // Everything after the first letter is the argument, so scripts can ask for impossible
        // keys: "d10" presses digit 10 and "q-1" presses button -1.
        const QString arg = key.mid(1);
        switch (key.at(0).toLatin1()) {
        case 'k':
            limit.chooseKind(DispenseLimit::Kind(arg.toInt()));
            break;
        case 'd':
            mark(limit.pressDigit(arg.toInt()));
            break;
        case 'b':
            mark(limit.pressBack());
            break;
        case 'q':
            mark(limit.pressQuick(arg.toInt()));
            break;
        case 'p':
            // The price goes on as text, unchecked, so how an unusable price is treated is left to
            // DispenseLimit. "p-" passes no price at all.
            limit.selectProduct(arg == QLatin1String("-") ? std::nullopt
                                                          : std::optional<QString>(arg));
            break;
        default:
            // A typing error in a script aborts the whole run instead of being skipped, since a
            // skipped key could let a row pass for the wrong reason.
            qFatal("unknown key %s", qPrintable(key));
        }
    }
    return answers;
}

// The price is text with its two decimals because authorizationBody() expects "650.00" back
// unchanged, while the id "2" must arrive there as the integer 2.
Product fuel(const char* id = "2", const char* price = "650.00") {
    Product product;
    product.idProduct = QString::fromLatin1(id);
    product.productName = QStringLiteral("Súper");
    product.codeSymbol = QStringLiteral("₡");
    product.unitPrice = QString::fromLatin1(price);
    return product;
}

// The ids are texts here and integers in the authorization body. Passing a schedule such as "m1"
// gives a working day that cannot be converted, which requestsThatCannotBeBuilt() relies on.
Work workingDay(const char* scheduleEnc = "5") {
    Work work;
    work.idWorkingDay = QStringLiteral("301");
    work.idSchedule = QStringLiteral("2");
    work.idScheduleEnc = QString::fromLatin1(scheduleEnc);
    return work;
}

// Without extras the optional list stays absent, which is not the same as an empty list. The
// extras repeat the line's own plate, so a test that must tell the two apart has to change one of
// them.
CreditLine line(bool withExtras) {
    CreditLine line;
    line.idClientLimit = QStringLiteral("88");
    line.idPerson = QStringLiteral("501");
    line.idVehicle = QStringLiteral("77");
    line.plate = QStringLiteral("BCR123");
    if (withExtras)
        line.extras = QList<Extra>{Extra::plate(QStringLiteral("BCR123")),
                                   Extra::kilometres(QStringLiteral("120500"))};
    return line;
}

// A draft that is complete except for an amount: the limit starts by amount at zero, so a test
// presses keys when it needs one. The limit gets its own copy of the price text, so a later
// selectProduct() on the limit leaves draft.product as it was.
AuthorizationDraft draft(const QString& payment = PaymentOptions::kCash) {
    AuthorizationDraft draft;
    draft.pump = QStringLiteral("4");
    draft.product = fuel();
    draft.limit = DispenseLimit(false, draft.product->unitPrice);
    draft.paymentType = payment;
    return draft;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. Each row runs the test function once, and the objects under test are
// built inside it, so no state passes from one row to the next.
class CalculatorLogicTest : public QObject {
    Q_OBJECT

private slots:
    // ---- the limit ----

    void limitArithmetic_data() {
        // The values of a row are streamed in the order of these columns and must have exactly
        // their types. That is why the amounts are written 0.0 and not 0. In "kind", 1 is full
        // tank, 2 is by amount and 3 is by litres.
        QTest::addColumn<bool>("canSum");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("shown");

        QTest::newRow("starts by amount at zero") << false << kPrice << ""
                                                  << "" << 2 << 0.0 << 0.0 << "₡0.00";
        // Each digit multiplies the entry by ten and adds itself: 1, 12, 123. The quantity follows
        // from the price: 123 / 650 = 0.18923, rounded to 0.189.
        QTest::newRow("digits append: 12 and 3") << false << kPrice << "d1 d2 d3"
                                                 << "+++" << 2 << 123.0 << 0.189 << "₡123.00";
        // The zero counts as an accepted key although the entry stays 0; the 5 then gives 0 * 10 +
        // 5 = 5.
        QTest::newRow("a leading zero vanishes") << false << kPrice << "d0 d5"
                                                 << "++" << 2 << 5.0 << 0.008 << "₡5.00";
        QTest::newRow("back: 123 gives 12") << false << kPrice << "d1 d2 d3 b"
                                            << "++++" << 2 << 12.0 << 0.018 << "₡12.00";
        // Back on an entry that is already 0 still counts as acted, hence three plus signs for one
        // digit and two backs.
        QTest::newRow("back: 7 gives 0") << false << kPrice << "d7 b b"
                                         << "+++" << 2 << 0.0 << 0.0 << "₡0.00";
        QTest::newRow("650 per litre, 1,000 gives 1.538")
            << false << kPrice << "q1"
            << "+" << 2 << 1000.0 << 1.538 << "₡1,000.00";
        // With canSum a quick button adds to the entry, 500 + 500 = 1000. The next row shows the
        // same keys without it, where the second press replaces 500 by 500.
        QTest::newRow("can sum: 500 twice") << true << kPrice << "q0 q0"
                                            << "++" << 2 << 1000.0 << 1.538 << "₡1,000.00";
        QTest::newRow("no sum: 500 twice stays 500") << false << kPrice << "q0 q0"
                                                     << "++" << 2 << 500.0 << 0.769 << "₡500.00";
        // The typed 77 is dropped and not added to, because summing is off: 2000 / 650 = 3.0769,
        // rounded to 3.077.
        QTest::newRow("a quick button after digits replaces them")
            << false << kPrice << "d7 d7 q2"
            << "+++" << 2 << 2000.0 << 3.077 << "₡2,000.00";
        // By litres, button 1 stands for 5. A digit after a quick button is appended to its value,
        // so 5 becomes 53, not 8, and the cost is 53 * 650 = 34450.
        QTest::newRow("litres: 5 then 3 gives 53") << false << kPrice << "k3 q1 d3"
                                                   << "++" << 3 << 34450.0 << 53.0 << "53 LTS";
        QTest::newRow("litres: back gives 5") << false << kPrice << "k3 q1 d3 b"
                                              << "+++" << 3 << 3250.0 << 5.0 << "5 LTS";
        // Only exactly one litre takes the singular "LT"; the rows below show that zero and two
        // both take "LTS".
        QTest::newRow("exactly one litre") << false << kPrice << "k3 q0"
                                           << "+" << 3 << 650.0 << 1.0 << "1 LT";
        QTest::newRow("two litres") << false << kPrice << "k3 d2"
                                    << "+" << 3 << 1300.0 << 2.0 << "2 LTS";
        QTest::newRow("zero litres") << false << kPrice << "k3"
                                     << "" << 3 << 0.0 << 0.0 << "0 LTS";
        // The cost keeps its cents: 7 * 645.37 = 4517.59. Rounding to whole units would give 4518
        // and fail here.
        QTest::newRow("litres cost to the céntimo") << false << "645.37"
                                                    << "k3 d7"
                                                    << "+" << 3 << 4517.59 << 7.0 << "7 LTS";
        // Full tank discards the 5 typed before and reports -1 for both amount and quantity, the
        // values that authorizationBody() expects in the request.
        QTest::newRow("full tank") << false << kPrice << "d5 k1"
                                   << "+" << 1 << -1.0 << -1.0 << "LLENO";
        // Digit, quick button and back are all refused, even with summing on, and the -1 values
        // stay untouched.
        QTest::newRow("full tank takes no keys") << true << kPrice << "k1 d5 q0 b"
                                                 << "---" << 1 << -1.0 << -1.0 << "LLENO";
        // Selecting a product resets the numbers to 0 but keeps the kind, so full tank can carry 0
        // as well as -1. Code that detects a full tank must therefore look at the kind and not at
        // the amount.
        QTest::newRow("full tank, then a product: 0 and 0") << false << kPrice << "k1 p700"
                                                            << "" << 1 << 0.0 << 0.0 << "LLENO";
        // Choosing the kind that is already active keeps the typed 5. The next row chooses a
        // different one, which starts again from zero.
        QTest::newRow("the current kind changes nothing") << false << kPrice << "d5 k2"
                                                          << "+" << 2 << 5.0 << 0.008 << "₡5.00";
        QTest::newRow("another kind starts again") << false << kPrice << "d5 k3"
                                                   << "+" << 3 << 0.0 << 0.0 << "0 LTS";
        // A new product clears the 9 litres but stays by litres, so the attendant's choice of kind
        // survives a change of product.
        QTest::newRow("a product starts again") << false << kPrice << "k3 d9 p700"
                                                << "+" << 3 << 0.0 << 0.0 << "0 LTS";
        // The eighth 9 would make 99,999,999, so it is refused and the seven digits stay as they
        // were. The entry is not cut down to the maximum. 9999999 / 650 = 15384.6138, rounded to
        // 15384.614.
        QTest::newRow("amount at most 9,999,999")
            << false << kPrice << "d9 d9 d9 d9 d9 d9 d9 d9"
            << "+++++++-" << 2 << 9999999.0 << 15384.614 << "₡9,999,999.00";
        QTest::newRow("litres at most 9,999") << false << kPrice << "k3 d9 d9 d9 d9 d9"
                                              << "++++-" << 3 << 6499350.0 << 9999.0 << "9,999 LTS";
        // Button 5 adds 25 litres: 9990 + 25 = 10015 is more than 9,999, so the press is refused
        // and 9990 remains.
        QTest::newRow("a sum beyond the maximum is refused")
            << true << kPrice << "k3 d9 d9 d9 d0 q5"
            << "++++-" << 3 << 6493500.0 << 9990.0 << "9,990 LTS";
        // There are six buttons, 0 to 5. An index on either side of that range is refused and
        // changes nothing.
        QTest::newRow("no such quick button") << false << kPrice << "q6 q-1"
                                              << "--" << 2 << 0.0 << 0.0 << "₡0.00";
        QTest::newRow("no such digit") << false << kPrice << "d10"
                                       << "-" << 2 << 0.0 << 0.0 << "₡0.00";
        // The key still acts and the amount is kept; only the derived quantity stays 0. An
        // unusable price thus shows up in the derived value and not as a refused key.
        QTest::newRow("a price that is no number derives nothing")
            << false << "abc"
            << "q1"
            << "+" << 2 << 1000.0 << 0.0 << "₡1,000.00";
        QTest::newRow("a zero price derives nothing") << false << "0"
                                                      << "k3 d5"
                                                      << "+" << 3 << 0.0 << 5.0 << "5 LTS";
        // 9 * 1e308 does not fit into a double and would become infinity. The amount is 0 instead,
        // so no infinite value reaches the texts or the request.
        QTest::newRow("an absurd price derives nothing") << false << "1e308"
                                                         << "k3 d9"
                                                         << "+" << 3 << 0.0 << 9.0 << "9 LTS";
        QTest::newRow("no price") << false << "-"
                                  << "q0"
                                  << "+" << 2 << 500.0 << 0.0 << "₡500.00";
    }
    void limitArithmetic() {
        QFETCH(bool, canSum);
        QFETCH(QString, price);
        QFETCH(QString, keys);
        QFETCH(QString, answers);
        QFETCH(int, kind);
        QFETCH(double, amount);
        QFETCH(double, quantity);
        QFETCH(QString, shown);
        // The "-" of the table stands for no price, as "p-" does in the scripts. Every other text
        // is handed over as it is, "abc" included.
        DispenseLimit limit(canSum,
                            price == QLatin1String("-") ? std::nullopt : std::optional(price));
        // The script has to run before the comparisons below, which read the state it leaves
        // behind. A failing QCOMPARE leaves the function, so only the first difference of a row is
        // reported.
        QCOMPARE(run(limit, keys), answers);
        QCOMPARE(int(limit.kind()), kind);
        // QCOMPARE allows doubles a tiny relative difference, enough for binary fractions such as
        // 4517.59. It does not cover an unrounded 1.53846 against 1.538, and an expected 0.0
        // matches only zero itself.
        QCOMPARE(limit.amount(), amount);
        QCOMPARE(limit.quantity(), quantity);
        QCOMPARE(limit.limitText(QStringLiteral("₡")), shown);
        // Entry is enabled by amount and by litres and disabled for a full tank, matching the keys
        // refused above.
        QCOMPARE(limit.isEntryEnabled(), kind != 1);
    }

    void quickButtonsAndCaptions_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        const QStringList amounts{"$500", "$1,000", "$2,000", "$5,000", "$10,000", "$20,000"};
        QTest::newRow("amount") << 2 << "POR MONTO" << amounts;
        // A full tank still lists the amount buttons, although pressing one is refused; the row
        // "full tank takes no keys" shows that.
        QTest::newRow("full tank") << 1 << "LLENO" << amounts;
        QTest::newRow("litres") << 3 << "POR LITROS" << QStringList{"1 LT",   "5 LTS",  "10 LTS",
                                                                    "15 LTS", "20 LTS", "25 LTS"};
    }
    void quickButtonsAndCaptions() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        DispenseLimit limit(false, kPrice);
        // The limit already starts by amount, so for kind 2 this call changes nothing and the row
        // checks the starting captions.
        limit.chooseKind(DispenseLimit::Kind(kind));
        QCOMPARE(limit.kindCaption(), caption);
        QStringList seen;
        // The currency symbol comes from the caller. "$" here and "₡" in the other tests show that
        // it is not fixed in the calculator.
        for (const auto& button : limit.quickButtons(QStringLiteral("$")))
            seen << button.caption;
        QCOMPARE(seen, buttons);
    }

    // ---- payment ----

    void paymentButtons_data() {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<bool>("prepaid");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("initial");
        // With nothing allowed there is no button, and both the initial type and its caption are
        // empty, which leaves only the separator "|".
        QTest::newRow("none") << false << false << false << ""
                              << "|";
        // Cash has two captions: the button says CONTADO, while the caption of the initial choice
        // says EFECTIVO. Credit and prepaid use the same word in both places.
        QTest::newRow("cash only") << true << false << false << "C:CONTADO:contado"
                                   << "C|EFECTIVO";
        QTest::newRow("credit only") << false << true << false << "CC:CRÉDITO:credito"
                                     << "CC|CRÉDITO";
        QTest::newRow("prepaid only") << false << false << true << "PP:PREPAGO:prepago"
                                      << "PP|PREPAGO";
        QTest::newRow("cash and prepaid")
            << true << false << true << "C:CONTADO:contado,PP:PREPAGO:prepago"
            << "C|EFECTIVO";
        // The buttons keep the order cash, credit, prepaid, and the first one allowed is the
        // initial choice, here credit because cash is missing.
        QTest::newRow("credit and prepaid")
            << false << true << true << "CC:CRÉDITO:credito,PP:PREPAGO:prepago"
            << "CC|CRÉDITO";
        QTest::newRow("all three")
            << true << true << true << "C:CONTADO:contado,CC:CRÉDITO:credito,PP:PREPAGO:prepago"
            << "C|EFECTIVO";
    }
    void paymentButtons() {
        QFETCH(bool, cash);
        QFETCH(bool, credit);
        QFETCH(bool, prepaid);
        QFETCH(QString, buttons);
        QFETCH(QString, initial);
        const PaymentOptions options(cash, credit, prepaid);
        QStringList seen;
        for (const auto& button : options.buttons())
            seen << button.type + u':' + button.caption + u':' + button.picture;
        QCOMPARE(seen.join(u','), buttons);
        QCOMPARE(options.initialType() + u'|' + options.initialCaption(), initial);
    }

    // ---- before authorizing ----

    void refusals_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means that nothing stands in the way of authorizing.
        QTest::newRow("cash amount") << "q0"
                                     << "C" << false << "";
        QTest::newRow("no amount") << ""
                                   << "C" << false << "Por favor ingrese un monto";
        // Both the amount and the credit line are missing here. The expected text fixes the order
        // of the checks: the amount is asked for first.
        QTest::newRow("no amount comes first") << ""
                                               << "CC" << false << "Por favor ingrese un monto";
        QTest::newRow("zero litres") << "k3"
                                     << "C" << false << "Por favor ingrese un monto";
        // Five litres are entered, but without a price they cost 0. The check goes by the amount,
        // so a quantity alone is not enough.
        QTest::newRow("litres of a product without price")
            << "p- k3 d5"
            << "C" << false << "Por favor ingrese un monto";
        QTest::newRow("full tank needs no amount") << "k1"
                                                   << "C" << false << "";
        // After the product change the amount is 0, no longer -1, and the full tank must still
        // pass. A check for an amount of -1 would wrongly refuse this row.
        QTest::newRow("full tank, then a product") << "k1 p700"
                                                   << "C" << false << "";
        QTest::newRow("credit without line")
            << "q0"
            << "CC" << false << "Por favor ingrese una Línea de Crédito";
        QTest::newRow("prepaid without line")
            << "q0"
            << "PP" << false << "Por favor ingrese una Línea de Prepago";
        // An empty payment type is not treated as cash: it needs a line too and gets the prepaid
        // text.
        QTest::newRow("no payment allowed")
            << "q0"
            << "" << false << "Por favor ingrese una Línea de Prepago";
        QTest::newRow("credit with line") << "q0"
                                          << "CC" << true << "";
    }
    void refusals() {
        QFETCH(QString, keys);
        QFETCH(QString, payment);
        QFETCH(bool, withLine);
        QFETCH(QString, refusal);
        AuthorizationDraft candidate = draft(payment);
        run(candidate.limit, keys);
        if (withLine)
            candidate.line = line(false);
        // No refusal and an empty text compare as equal here, so the table can write "" for a
        // draft that may be authorized.
        QCOMPARE(candidate.refusal().value_or(QString()), refusal);
    }

    // The body exactly as the station receives it: key order, the line's keys only with a
    // line, integers, texts and decimals as typed. The call fills the company and the station.
    void authorizationBody_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<int>("withLine"); // 0 none, 1 without extras, 2 with extras, 3 no vehicle
        QTest::addColumn<QByteArray>("expected");
        // The company and the station are present as null and not left out, which keeps their
        // place in the key order until the call fills them.
        const QByteArray head =
            R"({"idCompany":null,"idOperationCenter":null,"pump":"4","idProduct":2,)"
            R"("idPriceList":9,)";
        const QByteArray day = R"("idWorkingDay":301,"idSchedule":2,"idScheduleEnc":5,)";
        // The unit price goes out as the product's text, so "650.00" keeps its zeros. The amount
        // and quantity are JSON numbers instead.
        const QByteArray tail = R"("unitPrice":"650.00","origin":"windows",)"
                                R"("authorizationHash":"20240315-142501-3f2a9c1b",)";
        // The derived quantity is sent already rounded: 1000 / 650 gives 1.538. Whole numbers keep
        // one decimal, so 1000 is written 1000.0. With no line, its three keys are missing
        // altogether.
        QTest::newRow("cash, by amount")
            << "q1"
            << "C" << 0
            << head + R"("idGasAuthType":2,)" + day +
                   R"("typeTransaction":"C","quantity":1.538,"amount":1000.0,)" + tail +
                   R"("needInvoice":true,"needCoupons":false})";
        // 4 litres * 650 = 2600. The ids of the line stay texts, "88", whereas those of the
        // working day become integers, 301.
        QTest::newRow("credit line, by litres")
            << "k3 d4"
            << "CC" << 1
            << head + R"("idGasAuthType":3,)" + day +
                   R"("idClientLimit":"88","idPersonCustomer":"501","idVehicle":"77",)"
                   R"("typeTransaction":"CC","quantity":4.0,"amount":2600.0,)" +
                   tail + R"("needInvoice":true,"needCoupons":false})";
        // A missing vehicle removes its key and does not write null, unlike the company and the
        // station at the head of the body.
        QTest::newRow("a line without vehicle leaves its key out")
            << "q0"
            << "CC" << 3
            << head + R"("idGasAuthType":2,)" + day +
                   R"("idClientLimit":"88","idPersonCustomer":"501",)"
                   R"("typeTransaction":"CC","quantity":0.769,"amount":500.0,)" +
                   tail + R"("needInvoice":true,"needCoupons":false})";
        // The full tank sends its -1 values as they are, and the extras follow as the last key.
        // The rows with a line but no extras expect no such key at all.
        QTest::newRow("prepaid line with extras, full tank")
            << "k1"
            << "PP" << 2
            << head + R"("idGasAuthType":1,)" + day +
                   R"("idClientLimit":"88","idPersonCustomer":"501","idVehicle":"77",)"
                   R"("typeTransaction":"PP","quantity":-1.0,"amount":-1.0,)" +
                   tail +
                   R"("needInvoice":true,"needCoupons":false,"extras":[)"
                   R"({"idExtraInformation":"1","key":"PLACA","value":"BCR123"},)"
                   R"({"idExtraInformation":"2","key":"KM","value":"120500"}]})";
    }
    void authorizationBody() {
        QFETCH(QString, keys);
        QFETCH(QString, payment);
        QFETCH(int, withLine);
        QFETCH(QByteArray, expected);
        AuthorizationDraft candidate = draft(payment);
        run(candidate.limit, keys);
        // The line must be set before the vehicle is removed below, because that step dereferences
        // candidate.line. Only the value 2 asks for extras; 1 and 3 give the plain line.
        if (withLine > 0)
            candidate.line = line(withLine == 2);
        if (withLine == 3)
            candidate.line->idVehicle.reset();
        // Only the invoice flag is switched on. The expected bodies have needCoupons false, which
        // is what a draft holds when nobody sets it.
        candidate.needInvoice = true;
        const auto request =
            candidate.toRequest(workingDay(), 9, QStringLiteral("20240315-142501-3f2a9c1b"));
        // A failed QVERIFY leaves the test, so the dereference on the next line is reached only
        // with a request present.
        QVERIFY(request.has_value());
        // Comparing the serialized bytes and not the parsed values makes a changed key order, a
        // number turned into text or a lost decimal fail.
        QCOMPARE(JsonIo::dump(request->toJson()).toUtf8(), expected);
    }

    // A request that would carry something other than what the attendant sees is not built.
    void requestsThatCannotBeBuilt_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("no product") << "product";
        QTest::newRow("product id not an integer") << "idProduct";
        QTest::newRow("product without a price") << "price";
        QTest::newRow("no working day") << "working";
        QTest::newRow("schedule id not an integer") << "scheduleEnc";
        QTest::newRow("no price list") << "priceList";
    }
    void requestsThatCannotBeBuilt() {
        QFETCH(QString, what);
        // Every row starts from a draft that could be built and breaks one thing, so an empty
        // result can be traced to that part.
        AuthorizationDraft candidate = draft();
        candidate.limit.pressQuick(0);
        std::optional<Work> working = workingDay();
        std::optional<qint64> priceList = 9;
        if (what == QLatin1String("product"))
            candidate.product.reset();
        if (what == QLatin1String("idProduct"))
            candidate.product->idProduct = QStringLiteral("2a");
        // Only the limit receives the unusable price; the product in the draft still says
        // "650.00". The request must therefore depend on the price the limit calculates with.
        if (what == QLatin1String("price"))
            candidate.limit.selectProduct(QStringLiteral("gratis"));
        if (what == QLatin1String("working"))
            working.reset();
        if (what == QLatin1String("scheduleEnc"))
            working = workingDay("m1");
        if (what == QLatin1String("priceList"))
            priceList.reset();
        // The control below builds a request from a draft with no amount entered. So toRequest()
        // does not check the amount; that is left to refusal(), and a caller needs both.
        QVERIFY(candidate.toRequest(working, priceList, QStringLiteral("h")) == std::nullopt);
        // The same draft with everything in place is built.
        QVERIFY(draft().toRequest(workingDay(), 9, QStringLiteral("h")).has_value());
    }

    void priceList_data() {
        QTest::addColumn<QStringList>("stations"); // their id_price_list; "-" absent
        QTest::addColumn<bool>("listed");
        QTest::addColumn<qint64>("expected"); // -1: nothing
        // A missing list and an empty one both give price list 0, which is a real value here. A
        // first station whose id is absent or no integer gives nothing, and without a price list
        // toRequest() builds no request.
        QTest::newRow("no station list") << QStringList{} << false << qint64(0);
        QTest::newRow("empty station list") << QStringList{} << true << qint64(0);
        // The first station decides alone; the 15 of the second is ignored.
        QTest::newRow("first station's") << QStringList{"14", "15"} << true << qint64(14);
        QTest::newRow("not an integer") << QStringList{"4x"} << true << qint64(-1);
        QTest::newRow("absent") << QStringList{"-"} << true << qint64(-1);
    }
    void priceList() {
        QFETCH(QStringList, stations);
        QFETCH(bool, listed);
        QFETCH(qint64, expected);
        LoginTagResponse login;
        // Without this step the list stays absent, which is a different input from the empty list
        // assigned here.
        if (listed) {
            login.operationCenter = QList<OperationCenter>{};
            for (const QString& id : stations) {
                OperationCenter station;
                if (id != QLatin1String("-"))
                    station.idPriceList = id;
                login.operationCenter->append(station);
            }
        }
        // The -1 stands for nothing and keeps it apart from the valid result 0.
        QCOMPARE(login.priceListId().value_or(-1), expected);
    }

    void countdown_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("30") << 30 << "00:30";
        QTest::newRow("10") << 10 << "00:10";
        // Below ten the seconds are padded with a zero, so the text keeps its width when the
        // countdown goes from 00:10 to 00:09.
        QTest::newRow("9") << 9 << "00:09";
        QTest::newRow("1") << 1 << "00:01";
    }
    void countdown() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CalculatorBloc::countdownText(seconds), text);
    }

    // ---- the line dialog ----

    void plateValidation_data() {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("message");
        QTest::newRow("plate") << "BCR123"
                               << "";
        // An empty plate is accepted, and so is one of blanks: the plate may be left out, and only
        // one that was entered can be invalid.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("starts with 0") << "012"
                                       << "Por favor ingrese una placa válida";
        QTest::newRow("zero alone") << "0"
                                    << "Por favor ingrese una placa válida";
        // Only a leading zero is refused, so the zero inside 102 is no obstacle.
        QTest::newRow("zero inside") << "102"
                                     << "";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void plateValidation() {
        QFETCH(QString, plate);
        QFETCH(QString, message);
        QCOMPARE(CreditLineForm::validatePlate(plate).value_or(QString()), message);
    }

    void extras_data() {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("kilometres");
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<QString>("expected");
        // Remarks made only of blanks count as empty and produce no extra, the same as the empty
        // kilometres.
        QTest::newRow("plate only") << "BCR123"
                                    << ""
                                    << "  "
                                    << "1:PLACA:BCR123";
        QTest::newRow("all three, trimmed") << " BCR123 "
                                            << " 120500"
                                            << "Llanta baja  "
                                            << "1:PLACA:BCR123,2:KM:120500,"
                                               "3:OBSERVACIONES:Llanta baja";
        // With all three fields blank the list stays absent. An empty list would give "" here and
        // not "none", and the test keeps the two apart.
        QTest::newRow("blank plate") << ""
                                     << ""
                                     << ""
                                     << "none";
        // Each extra has a fixed id: the remarks remain 3 even when they are the only entry, and
        // the list is not renumbered from 1.
        QTest::newRow("remarks only") << " "
                                      << ""
                                      << "ok"
                                      << "3:OBSERVACIONES:ok";
    }
    void extras() {
        QFETCH(QString, plate);
        QFETCH(QString, kilometres);
        QFETCH(QString, remarks);
        QFETCH(QString, expected);
        // The starting line carries no extras, so whatever is found in the result was built from
        // the three texts.
        const CreditLine chosen =
            CreditLineForm::withExtras(line(false), plate, kilometres, remarks);
        QString seen = QStringLiteral("none");
        if (chosen.extras) {
            QStringList parts;
            for (const Extra& extra : *chosen.extras)
                parts << *extra.idExtraInformation + u':' + *extra.key + u':' + *extra.value;
            seen = parts.join(u',');
        }
        QCOMPARE(seen, expected);
    }

    void shownPlate_data() {
        QTest::addColumn<bool>("withExtras");
        QTest::addColumn<QString>("plate");
        QTest::newRow("the plate extra") << true << "BCR123";
        QTest::newRow("the line's plate") << false << "BCR123";
    }
    void shownPlate() {
        QFETCH(bool, withExtras);
        QFETCH(QString, plate);
        CreditLine chosen = line(withExtras);
        // The line and its extra normally hold the same plate. Changing the line's own to OTRA
        // proves that BCR123 comes from the extra, which takes precedence.
        if (withExtras)
            chosen.plate = QStringLiteral("OTRA");
        QCOMPARE(chosen.shownPlate(), std::optional<QString>(plate));
    }

    void amounts_data() {
        QTest::addColumn<std::optional<QString>>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << std::optional<QString>("150.5") << "₡150.50";
        // The text is rounded to two decimals and grouped by thousands: 1234567.891 becomes
        // 1,234,567.89.
        QTest::newRow("thousands") << std::optional<QString>("1234567.891") << "₡1,234,567.89";
        // A text that is no number is shown unchanged and without the currency sign, while an
        // absent one gives an empty text.
        QTest::newRow("not a number") << std::optional<QString>("N/D") << "N/D";
        QTest::newRow("absent") << std::optional<QString>() << "";
    }
    void amounts() {
        QFETCH(std::optional<QString>, amount);
        QFETCH(QString, shown);
        QCOMPARE(CreditLineForm::amountText(amount), shown);
    }

    // ---- records ----

    void creditLineRoundTrip() {
        // The keys stand in the order in which toJson() writes them, because the test compares
        // texts. A field added to the record needs its place here too. Amounts are texts, so
        // "500000.00" must come back with its zeros.
        const Json json = {{"id_client_limit", "88"},
                           {"id_business_group", "1"},
                           {"id_company", "3"},
                           {"id_vehicle", "77"},
                           {"id_person", "501"},
                           {"plate", "BCR123"},
                           {"client_name", "Transportes Ñandú"},
                           {"description", "Flota"},
                           {"type_credit_description", "Crédito 30 días"},
                           {"id_model", "9"},
                           {"model_name", "Hilux"},
                           {"id_brand", "4"},
                           {"brand_name", "Toyota"},
                           {"year", "2019"},
                           {"amount_limit", "500000.00"},
                           {"available_balance", "150.5"},
                           {"payment_deadline", "30"},
                           {"status", "1"},
                           {"extras", Json::array({{{"idExtraInformation", "3"},
                                                    {"key", "OBSERVACIONES"},
                                                    {"value", "x"}}})}};
        const QString text = JsonIo::dump(json);
        // Reading from the dumped text and not from the object above takes the record through the
        // parser as well, including the accented letters.
        const CreditLine read = CreditLine::fromJson(JsonIo::parse(text));
        QCOMPARE(JsonIo::dump(read.toJson()), text);
        QVERIFY(read.isActive());

        // An empty record writes its unset fields as null but leaves the extras key out entirely.
        // Status "0" makes it inactive, where "1" above made it active.
        CreditLine bare;
        bare.status = QStringLiteral("0");
        const QString written = JsonIo::dump(bare.toJson());
        QVERIFY(!written.contains(QLatin1String("extras")));
        QVERIFY(written.startsWith(QLatin1String(R"({"id_client_limit":null,)")));
        QVERIFY(!bare.isActive());
    }

    void productsRequestBody() {
        ProductsRequest request;
        request.idCompany = 3;
        // Price list 0 must be written as 0 and not be mistaken for an unset value; the fields
        // left unset here appear as null.
        request.idPriceList = 0;
        request.pump = 12;
        QCOMPARE(JsonIo::dump(request.toJson()),
                 QStringLiteral(R"({"idCompany":3,"idOperationCenter":null,"idPriceList":0,)"
                                R"("idBussinesGroup":null,"pump":12})"));
    }

    // A value of another JSON type than the record declares fails the whole reply.
    void repliesReadStrictly_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("lines"); // a line reply, else a products reply
        QTest::addColumn<bool>("reads");
        // An empty object is a valid line: fields that are missing do not fail the reply, only
        // fields of the wrong type do.
        QTest::newRow("lines") << QByteArray(R"({"status":"SUCCESS","itemCreditPrepaidLine":[{}]})")
                               << true << true;
        // Null is accepted in place of the list, whereas the empty object in the next row is not.
        QTest::newRow("lines null")
            << QByteArray(R"({"status":"SUCCESS","itemCreditPrepaidLine":null})") << true << true;
        QTest::newRow("lines not a list")
            << QByteArray(R"({"status":"SUCCESS","itemCreditPrepaidLine":{}})") << true << false;
        // Balances are declared as texts. The number 150.5 is not converted, and one such field
        // inside one line rejects the entire reply.
        QTest::newRow("balance as a number")
            << QByteArray(R"({"itemCreditPrepaidLine":[{"available_balance":150.5}]})") << true
            << false;
        QTest::newRow("extra value as a number")
            << QByteArray(R"({"itemCreditPrepaidLine":[{"extras":[{"value":5}]}]})") << true
            << false;
        QTest::newRow("extras not a list")
            << QByteArray(R"({"itemCreditPrepaidLine":[{"extras":"PLACA"}]})") << true << false;
        QTest::newRow("status as a number") << QByteArray(R"({"status":1})") << true << false;
        QTest::newRow("products") << QByteArray(
                                         R"({"status":"SUCCESS","products":[{"id_product":"1"}]})")
                                  << false << true;
        QTest::newRow("price as a number")
            << QByteArray(R"({"products":[{"unit_price":650}]})") << false << false;
        // The elements of the list are checked too: a plain text where a product object belongs
        // fails the reply.
        QTest::newRow("product not an object")
            << QByteArray(R"({"products":["1"]})") << false << false;
    }
    void repliesReadStrictly() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, lines);
        QFETCH(bool, reads);
        // Parsing happens outside the try block, so a malformed sample would not be counted as a
        // refused reply.
        const Json json = JsonIo::parse(reply);
        bool read = true;
        // Only JsonTypeError means that the reply was refused. Any other exception is not caught
        // here and so cannot pass as an expected refusal.
        try {
            if (lines)
                CreditLineResponse::fromJson(json);
            else
                ProductsResponse::fromJson(json);
        } catch (const JsonTypeError&) {
            read = false;
        }
        QCOMPARE(read, reads);
    }

    void enumerationsWriteNameDotValue() {
        // The text includes the name of the enumeration, not just the value, so renaming either
        // one changes what toString() writes and fails here.
        QCOMPARE(toString(Selection::authorize), QStringLiteral("Selection.authorize"));
        QCOMPARE(toString(Selection::invoice), QStringLiteral("Selection.invoice"));
        QCOMPARE(toString(Billing::fuel), QStringLiteral("Billing.fuel"));
        QCOMPARE(toString(Billing::products), QStringLiteral("Billing.products"));
        QCOMPARE(toString(Transactions::all), QStringLiteral("Transactions.all"));
        QCOMPARE(toString(Transactions::own), QStringLiteral("Transactions.own"));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file has to
// be included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(CalculatorLogicTest)
#include "calculator_logic_test.moc"
