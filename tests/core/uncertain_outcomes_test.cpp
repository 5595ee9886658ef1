// What the checks after a lost answer conclude from what the station holds: the pump after an
// authorization, the working day's documents after an issue, the document after an amendment,
// the deposits after a deposit, the next tag login after an open or close of the shift; and
// which failures count as uncertain at all.

#include "await_task.h"
#include "bloc/calculator_bloc.h"
#include "bloc/deposit_bloc.h"
#include "bloc/document_bloc.h"
#include "bloc/edit_document_bloc.h"
#include "bloc/working_day_bloc.h"
#include "resources/call_result.h"
#include "resources/json_io.h"

#include <QDateTime>
#include <QtTest>

// Table-driven Qt tests: each slot ending in "_data" fills rows, and the slot of the same name
// runs once per row, fetching the columns by name. Most rows hold what the station would list
// after a call whose answer was lost, and the slot builds the call that was sent, passes both to a
// bloc's outcome function and compares the verdict. The first pair instead feeds thrown errors
// through replyOrUncertain. Helper functions build the records through the models' fromJson, and
// the time-dependent rows are placed around one fixed sending moment. The metatype declarations
// let these types travel as column values.
Q_DECLARE_METATYPE(CheckOutcome)
Q_DECLARE_METATYPE(std::optional<Pump>)
Q_DECLARE_METATYPE(QList<Document>)
Q_DECLARE_METATYPE(QList<Deposit>)
Q_DECLARE_METATYPE(std::optional<LoginTagResponse>)

namespace {

// The moment the call was sent, as the terminal's clock told it.
const QDateTime kSentAt = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0));

// Negative offsets lie before the sending: at(-180) gives "2024-03-01 09:57:00". The date and time
// are separated by a space, so the row that needs the ISO form builds its own text.
QString at(int secondsFromSending) {
    return kSentAt.addSecs(secondsFromSending).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The pump number is fixed to "4", the one authorizationCheck asks for, so rows differ just in the
// two states and in whom and what the pump names.
std::optional<Pump> pump(const char* tstat, const char* pstat, const char* idUser,
                         const char* idProduct) {
    Json json{{"fp", "4"}, {"tstat", tstat}, {"pstat", pstat}, {"status", "1"}};
    // A null argument leaves the key out altogether, which is how a row describes a pump that
    // names no attendant; the product below is treated alike.
    if (idUser)
        json["idUser"] = idUser;
    if (idProduct)
        json["idProduct"] = idProduct;
    return Pump::fromJson(json);
}

// The other two numbers derive from the id: "9" also gives "F-9" and "5069", so two listed
// documents with different ids differ in all three. The total is passed as text so that rows can
// vary how it is written.
Document listedDocument(const char* id, const char* total, const char* customer,
                        const QString& date) {
    Json json{{"id_transaction", id},
              {"cd_transaction", std::string("F-") + id},
              {"cd_transaction_hacienda", std::string("506") + id},
              {"total_document", total},
              {"created_at", date.toStdString()}};
    // Null stands for the walk-in customer: the listed document then carries no identification
    // key.
    if (customer)
        json["person_identification_customer"] = customer;
    return Document::fromJson(json);
}

// ₡650 paid at once, to the walk-in customer or to the identified one.
DocumentRequest sale(double amount, std::optional<QString> customer) {
    DocumentRequest request;
    DocumentRequest::Document content;
    Payment payment;
    // The payment is the one place where the amount is set, so the total compared with the listed
    // documents has to come from here.
    payment.paymentAmount = amount;
    content.payments = {payment};
    request.document = content;
    // For a walk-in sale the request's customer is left untouched rather than filled with an empty
    // identification.
    if (customer) {
        Customer who;
        who.cdIdentification = customer;
        request.customer = who;
    }
    return request;
}

// Currency "1", company "5" and the default observations equal what depositCheck sends, so a row
// spells out observations only when they must differ. The amount travels as text under
// nm_movement_cash.
Deposit listedDeposit(const char* id, const char* amount, const char* method, const QString& date,
                      const char* observations = "Sobre 16") {
    return Deposit::fromJson(Json{{"id_movement_cash", id},
                                  {"id_currency", "1"},
                                  {"movement_date", date.toStdString()},
                                  {"id_payment_method", method},
                                  {"id_payment_method_company", "5"},
                                  {"ob_movement_cash", observations},
                                  {"nm_movement_cash", amount}});
}

// A null openDay leaves out "working", which is how these rows say that the attendant has no shift
// open.
std::optional<LoginTagResponse> login(const char* idUser, const char* openDay) {
    Json json{{"status", "SUCCESS"}, {"msg", "ok"}, {"user", {{"id_user", idUser}}}};
    if (openDay)
        json["working"] = {{"id_working_day", openDay}};
    return LoginTagResponse::fromJson(json);
}

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore kept in the task and comes out when the task is awaited. Without it the call itself
// would throw, before replyOrUncertain had a task to look at.
QCoro::Task<BaseResponse> failing(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return BaseResponse{};
}

} // namespace

class UncertainOutcomesTest : public QObject {
    Q_OBJECT

private slots:
    // Only a request that went out without an answer is uncertain.
    void whichFailuresAreUncertain_data() {
        // The error is given as a number because the row needs a plain column value; the slot
        // turns it into the exception.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("uncertain");
        QTest::newRow("sent, no answer") << 0 << true;
        QTest::newRow("not sent") << 1 << false;
        QTest::newRow("a value of the wrong JSON type") << 2 << false;
    }
    void whichFailuresAreUncertain() {
        QFETCH(int, kind);
        QFETCH(bool, uncertain);
        std::exception_ptr error;
        if (kind == 0)
            error = std::make_exception_ptr(ApiError("time-out", ApiError::Delivery::sentNoAnswer));
        else if (kind == 1)
            error = std::make_exception_ptr(ApiError("refused", ApiError::Delivery::notSent));
        else
            error = std::make_exception_ptr(JsonTypeError("msg is a number"));
        const auto result = awaitTask(replyOrUncertain(failing(error)));
        // A failed QVERIFY leaves the slot, so this check guards the dereferences below. Each kind
        // of failure has to end as a value without a reply; what differs is the uncertain flag.
        QVERIFY(result.value);
        QVERIFY(!result.value->has_value());
        QCOMPARE(result.value->isUncertain(), uncertain);
    }

    void authorizationCheck_data() {
        QTest::addColumn<std::optional<Pump>>("pump");
        QTest::addColumn<CheckOutcome>("outcome");
        using O = CheckOutcome;
        // Carlos (user 7) sent Súper (product 1) to pump 4.
        QTest::newRow("no such pump") << std::optional<Pump>() << O::unknown;
        QTest::newRow("still free") << pump("I", "i", nullptr, nullptr) << O::notDone;
        // User and product match the request here and in the next row, yet the verdict is notDone:
        // the pump's state outweighs the names it still carries.
        QTest::newRow("free again after a dispense") << pump("D", "i", "7", "1") << O::notDone;
        QTest::newRow("ready to dispense, free") << pump("C", "u", "7", "1") << O::notDone;
        QTest::newRow("authorized for him") << pump("A", "i", "7", "1") << O::done;
        QTest::newRow("already pumping for him") << pump("A", "p", "7", "1") << O::done;
        // A missing product does not count against the authorization, while a different one, in
        // the next row, makes the verdict unknown.
        QTest::newRow("his, no product named") << pump("A", "i", "7", nullptr) << O::done;
        QTest::newRow("his, another product") << pump("A", "i", "7", "3") << O::unknown;
        QTest::newRow("another attendant's") << pump("A", "i", "9", "1") << O::unknown;
        // Unlike a missing product, a missing attendant leaves the verdict open: the pump is held,
        // but nothing ties it to user 7.
        QTest::newRow("held, nobody named") << pump("A", "i", nullptr, "1") << O::unknown;
    }
    void authorizationCheck() {
        QFETCH(std::optional<Pump>, pump);
        QFETCH(CheckOutcome, outcome);
        AuthorizePumpRequest sent;
        sent.pump = QStringLiteral("4");
        // The request holds the product as a number while the rows' JSON gives it as text, so the
        // comparison has to bridge the two.
        sent.idProduct = 1;
        QCOMPARE(CalculatorBloc::authorizationOutcome(pump, sent, QStringLiteral("7")), outcome);
    }

    void issueCheck_data() {
        // The order matters to the rows: the list is handed over with the latest document first.
        QTest::addColumn<QList<Document>>("newestFirst");
        QTest::addColumn<std::optional<QString>>("customer");
        QTest::addColumn<CheckOutcome>("outcome");
        QTest::addColumn<QString>("found"); // the document taken for it
        using O = CheckOutcome;
        const std::optional<QString> walkIn;
        const std::optional<QString> tico(QStringLiteral("3101123456"));
        QTest::newRow("nothing issued") << QList<Document>{} << walkIn << O::notDone << "";
        QTest::newRow("the ticket, just issued")
            << QList<Document>{listedDocument("9", "650.00", nullptr, at(2))} << walkIn << O::done
            << "9";
        QTest::newRow("the invoice, just issued")
            << QList<Document>{listedDocument("9", "650.00", "3101123456", at(1))} << tico
            << O::done << "9";
        // 180 seconds before the sending still counts as this sale, whereas 3600 seconds, further
        // down, does not; the tolerance lies somewhere between.
        QTest::newRow("the station's clock three minutes behind")
            << QList<Document>{listedDocument("9", "650.00", nullptr, at(-180))} << walkIn
            << O::done << "9";
        // Also writes the total as "650" where other rows have "650.00"; both must equal the 650.0
        // that was sent.
        QTest::newRow("a date in ISO form")
            << QList<Document>{listedDocument("9", "650", nullptr,
                                              kSentAt.addSecs(1).toString(Qt::ISODate))}
            << walkIn << O::done << "9";
        // Document 8, 30 seconds before the sending, is itself within the accepted span, so the
        // choice of 9 rests on its being the newer.
        QTest::newRow("the newest of two")
            << QList<Document>{listedDocument("9", "650.00", nullptr, at(2)),
                               listedDocument("8", "650.00", nullptr, at(-30))}
            << walkIn << O::done << "9";
        QTest::newRow("another total")
            << QList<Document>{listedDocument("9", "651.00", nullptr, at(2))} << walkIn
            << O::notDone << "";
        QTest::newRow("another customer")
            << QList<Document>{listedDocument("9", "650.00", "3101999999", at(2))} << tico
            << O::notDone << "";
        QTest::newRow("a ticket where an invoice was sent")
            << QList<Document>{listedDocument("9", "650.00", nullptr, at(2))} << tico << O::notDone
            << "";
        // The same sale billed earlier in the shift: it cannot be told from this one.
        QTest::newRow("only an older one like it")
            << QList<Document>{listedDocument("8", "650.00", nullptr, at(-3600))} << walkIn
            << O::unknown << "";
        // The sale matches but its age cannot be told, so it may neither be taken as this one nor
        // ruled out.
        QTest::newRow("a date that cannot be read")
            << QList<Document>{listedDocument("9", "650.00", nullptr, QStringLiteral("ayer"))}
            << walkIn << O::unknown << "";
    }
    void issueCheck() {
        QFETCH(QList<Document>, newestFirst);
        QFETCH(std::optional<QString>, customer);
        QFETCH(CheckOutcome, outcome);
        QFETCH(QString, found);
        const auto [result, document] =
            DocumentBloc::issueOutcome(newestFirst, sale(650.0, customer), kSentAt);
        QCOMPARE(result, outcome);
        // No document compares as an empty text, so a row with an empty "found" demands that none
        // was picked.
        QCOMPARE(document ? document->idTransaction.value_or(QString()) : QString(), found);
    }

    void depositCheck_data() {
        QTest::addColumn<QList<Deposit>>("listed");
        QTest::addColumn<QList<Deposit>>("known");
        QTest::addColumn<CheckOutcome>("outcome");
        using O = CheckOutcome;
        const Deposit recorded = listedDeposit("506", "150.50", "2", at(1));
        QTest::newRow("recorded") << QList<Deposit>{recorded} << QList<Deposit>{} << O::done;
        // "150.5" against the "150.50" sent: amounts are compared by value, not by their writing.
        QTest::newRow("recorded, the amount written otherwise")
            << QList<Deposit>{listedDeposit("506", "150.5", "2", at(1))} << QList<Deposit>{}
            << O::done;
        QTest::newRow("not there") << QList<Deposit>{} << QList<Deposit>{} << O::notDone;
        // The same deposit is in both lists, so it was there before the call and proves nothing
        // about it, even though its date fits.
        QTest::newRow("one like it, listed before")
            << QList<Deposit>{recorded} << QList<Deposit>{recorded} << O::notDone;
        QTest::newRow("another payment method")
            << QList<Deposit>{listedDeposit("506", "150.50", "3", at(1))} << QList<Deposit>{}
            << O::notDone;
        QTest::newRow("other observations")
            << QList<Deposit>{listedDeposit("506", "150.50", "2", at(1), "Sobre 17")}
            << QList<Deposit>{} << O::notDone;
        // Two hours before the sending and absent from the known list: it matches in content but
        // not in time, hence unknown rather than notDone.
        QTest::newRow("only an older one like it")
            << QList<Deposit>{listedDeposit("400", "150.50", "2", at(-7200))} << QList<Deposit>{}
            << O::unknown;
    }
    void depositCheck() {
        QFETCH(QList<Deposit>, listed);
        QFETCH(QList<Deposit>, known);
        QFETCH(CheckOutcome, outcome);
        DepositRequest sent;
        sent.amount = QStringLiteral("150.50");
        sent.idCurrency = QStringLiteral("1");
        sent.idPaymentMethod = QStringLiteral("2");
        sent.idPaymentMethodCompany = QStringLiteral("5");
        sent.obMovementCash = QStringLiteral("Sobre 16");
        QCOMPARE(DepositBloc::depositOutcome(listed, known, sent, kSentAt), outcome);
    }

    void amendmentCheck_data() {
        QTest::addColumn<QList<Document>>("found");
        QTest::addColumn<CheckOutcome>("outcome");
        // Mileage and observations are fixed to the values that amendmentCheck sends, so the plate
        // alone decides whether a document looks amended.
        const auto amended = [](const char* id, const char* plate) {
            return Document::fromJson(Json{{"id_transaction", id},
                                           {"plate", plate},
                                           {"km", "1500"},
                                           {"observations", "LLANTA"}});
        };
        QTest::newRow("amended") << QList<Document>{amended("T-1", "ABC123")} << CheckOutcome::done;
        QTest::newRow("as before")
            << QList<Document>{amended("T-1", "XYZ999")} << CheckOutcome::notDone;
        // T-2 carries all the values sent, but the call was about T-1, which is not in the list,
        // so nothing can be concluded.
        QTest::newRow("only another document amended so")
            << QList<Document>{amended("T-2", "ABC123")} << CheckOutcome::unknown;
    }
    void amendmentCheck() {
        QFETCH(QList<Document>, found);
        QFETCH(CheckOutcome, outcome);
        // The values are positional: mileage, observations, plate. A swap would still compile, so
        // keep this order in step with the struct.
        const EditDocumentRequest sent{QStringLiteral("1500"), QStringLiteral("LLANTA"),
                                       QStringLiteral("ABC123")};
        QCOMPARE(EditDocumentBloc::editOutcome(found, QStringLiteral("T-1"), sent), outcome);
    }

    void shiftCheck_data() {
        QTest::addColumn<bool>("opening");
        QTest::addColumn<std::optional<LoginTagResponse>>("next");
        QTest::addColumn<CheckOutcome>("outcome");
        using O = CheckOutcome;
        // User 7 opened a shift, or closed day 7001.
        QTest::newRow("open: a day is open") << true << login("7", "7002") << O::done;
        QTest::newRow("open: none is") << true << login("7", nullptr) << O::notDone;
        QTest::newRow("open: no login") << true << std::optional<LoginTagResponse>() << O::unknown;
        // The login of user 9 tells nothing about the shift of user 7, even with a day open.
        QTest::newRow("open: another attendant's tag") << true << login("9", "7002") << O::unknown;
        // When closing, the day's id decides: 7001 still open means the close did not happen,
        // while 7002 two rows below means that 7001 has ended.
        QTest::newRow("close: the day is still open") << false << login("7", "7001") << O::notDone;
        QTest::newRow("close: no day open") << false << login("7", nullptr) << O::done;
        QTest::newRow("close: a day after it") << false << login("7", "7002") << O::done;
        QTest::newRow("close: no login")
            << false << std::optional<LoginTagResponse>() << O::unknown;
    }
    void shiftCheck() {
        QFETCH(bool, opening);
        QFETCH(std::optional<LoginTagResponse>, next);
        QFETCH(CheckOutcome, outcome);
        WorkingDayBloc::ShiftCall sent;
        sent.opening = opening;
        sent.idUser = QStringLiteral("7");
        // An opening has no day id to give beforehand, so its rows accept whichever day the next
        // login shows as open.
        if (!opening)
            sent.idWorkingDay = QStringLiteral("7001");
        QCOMPARE(WorkingDayBloc::shiftOutcome(sent, next), outcome);
    }
};

// Supplies a main without a GUI application. The moc output is included after it because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(UncertainOutcomesTest)
#include "uncertain_outcomes_test.moc"
