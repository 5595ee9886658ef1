/*
 * Checks the shared LocalManager instance: that it starts empty, that its six company flag getters
 * read the right fields, and that resetData clears what was filled in. Qt Test runs the slots in
 * the order they are declared, and they all work on the same singleton, so each one that fills it
 * also resets it. JSON text goes through JsonIo::parse and the fromJson functions into the
 * manager's members. Two helpers then turn its state into lists of names, so a failed comparison
 * shows names, not just a mismatch.
 */
#include "resources/json_io.h"
#include "resources/local_manager.h"

#include <QtTest>

namespace {

struct Flag {
    const char* getter;
    const char* key; // the company's field
    // Pointer to a const member function, so a getter can be called through the const reference
    // that flagsOn receives.
    bool (LocalManager::*read)() const;
};

// The order matters: flagsOn reports in table order, and the full list expected in
// resetForgetsEverything ends with these names in the same order.
const Flag kFlags[] = {
    {"isAllowPrepaid", "allow_prepaid", &LocalManager::isAllowPrepaid},
    {"isAllowCash", "allow_cash", &LocalManager::isAllowCash},
    {"isAllowCredit", "allow_credit", &LocalManager::isAllowCredit},
    {"isCanSumGasCalculator", "can_sum_gas_calculator", &LocalManager::isCanSumGasCalculator},
    {"isCanTakeAuthorization", "can_take_authorization", &LocalManager::isCanTakeAuthorization},
    {"isGroupGasAuthorization", "group_gas_authorization", &LocalManager::isGroupGasAuthorization},
};

QStringList flagsOn(const LocalManager& manager) {
    QStringList on;
    for (const Flag& flag : kFlags) {
        // The inner parentheses are required, because a function call binds tighter than the .*
        // operator.
        if ((manager.*flag.read)())
            on << flag.getter;
    }
    return on;
}

// The members that are not at their initial value (and the flags that are on).
QStringList notInitial(const LocalManager& manager) {
    QStringList changed;
    const LoginTagResponse& login = manager.loginTagResponse;
    // Reports a single name if any one part differs from a fresh response; it does not tell which
    // part.
    if (!(login.base == BaseResponse()) || login.appToken || login.user || login.company ||
        login.operationCenter || login.activityEconomic || login.working || login.salePoint ||
        login.schedule)
        changed << "loginTagResponse";
    const PumpContinueResponse& pump = manager.pumpContinueResponse;
    if (!(pump.base == BaseResponse()) || !(pump.authorization == Authorization()) ||
        pump.product || pump.pumpData || pump.requiredInvoice)
        changed << "pumpContinueResponse";
    if (!manager.products.isEmpty())
        changed << "products";
    if (!manager.documentTypes.isEmpty())
        changed << "documentTypes";
    if (!manager.paymentMethods.isEmpty())
        changed << "paymentMethods";
    if (manager.customer)
        changed << "customer";
    if (manager.isNeedInvoice)
        changed << "isNeedInvoice";
    if (manager.isNeedCoupons)
        changed << "isNeedCoupons";
    // Flags come last. They are read through the getters, so a login with company flags on yields
    // both "loginTagResponse" and the getter names.
    return changed + flagsOn(manager);
}

Json parsed(const char* text) {
    return JsonIo::parse(QByteArray(text));
}

} // namespace

class LocalManagerTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first, before any test touches the instance.
    void startsEmpty() {
        const LocalManager& manager = LocalManager::instance();
        QCOMPARE(notInitial(manager), QStringList());
        // Compares addresses, not contents: a second call must return the very same object.
        QCOMPARE(&LocalManager::instance(), &manager);
    }

    // Each getter follows its own company flag; every other flag is "0", so a getter wired to
    // the wrong field shows up.
    void flags_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("on");

        for (const Flag& flag : kFlags) {
            Json company = Json::object();
            // All keys are set to "0" first, then the row's own key is overwritten. For
            // isAllowCash, allow_cash is "1", the other five are "0", and the expected list is
            // just isAllowCash.
            for (const Flag& other : kFlags)
                company[other.key] = "0";
            company[flag.key] = "1";
            Json reply = parsed(R"({"status":"SUCCESS"})");
            reply["company"] = company;
            QTest::addRow("%s", flag.getter)
                << QByteArray::fromStdString(reply.dump()) << QStringList({flag.getter});
        }
        QTest::newRow("company without flags")
            << QByteArray(R"({"status":"SUCCESS","company":{}})") << QStringList();
        // Neither "true" nor " 1" with its leading space may switch a flag on, so the expected
        // list is empty.
        QTest::newRow("flag text other than 1")
            << QByteArray(R"({"company":{"allow_cash":"true","allow_credit":" 1"}})")
            << QStringList();
        // The getters must also give false when the login reply carries no company at all.
        QTest::newRow("no company")
            << QByteArray(R"({"status":"SUCCESS","user":{"name":"Ana"}})") << QStringList();
    }

    void flags() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, on);

        LocalManager& manager = LocalManager::instance();
        // Assigning a whole new response replaces the previous row's company, so no flag carries
        // over between rows.
        manager.loginTagResponse = LoginTagResponse::fromJson(JsonIo::parse(reply));
        QCOMPARE(flagsOn(manager), on);
        manager.resetData();
    }

    // What the finish and invoice pages do on their way back to the monitor: every member is
    // refilled by the next attendant and dispense, nothing of this one survives.
    void resetForgetsEverything() {
        LocalManager& manager = LocalManager::instance();
        // The adjacent raw strings join into one JSON text. It fills every login part that
        // notInitial looks at and turns on all six flags.
        manager.loginTagResponse = LoginTagResponse::fromJson(
            parsed(R"({"status":"SUCCESS","APP-token":"tok","user":{"name":"Ana"},)"
                   R"("company":{"allow_prepaid":"1","allow_cash":"1","allow_credit":"1",)"
                   R"("can_sum_gas_calculator":"1","can_take_authorization":"1",)"
                   R"("group_gas_authorization":"1"},"operationCenter":[{}],)"
                   R"("activityEconomic":[{}],"working":{},"salePoint":{},"schedule":{}})"));
        manager.pumpContinueResponse = PumpContinueResponse::fromJson(
            parsed(R"({"status":"SUCCESS","authorization":"A-1","type_transaction":"C",)"
                   R"("authorization_customer":{},"product":{"id_product":"1"},)"
                   R"("pump_data":{"fp":"3"},"requiredInvoice":"0"})"));
        manager.products = {Product::fromJson(parsed(R"({"id_product":"1"})"))};
        manager.documentTypes = {DocumentType::fromJson(parsed("{}"))};
        manager.paymentMethods = {PaymentMethod::fromJson(parsed("{}"))};
        manager.customer = Customer::fromJson(parsed(R"({"name":"María"})"));
        manager.isNeedInvoice = true;
        manager.isNeedCoupons = true;
        // Proves that everything is filled before the reset. Without this, a member that was never
        // set would pass the empty check below unnoticed.
        QCOMPARE(
            notInitial(manager),
            QStringList({"loginTagResponse", "pumpContinueResponse", "products", "documentTypes",
                         "paymentMethods", "customer", "isNeedInvoice", "isNeedCoupons",
                         "isAllowPrepaid", "isAllowCash", "isAllowCredit", "isCanSumGasCalculator",
                         "isCanTakeAuthorization", "isGroupGasAuthorization"}));

        manager.resetData();
        QCOMPARE(notInitial(manager), QStringList());
        QCOMPARE(&LocalManager::instance(), &manager);

        // Resetting an empty cache is harmless.
        manager.resetData();
        QCOMPARE(notInitial(manager), QStringList());
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The .moc include that follows is
// needed because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(LocalManagerTest)
#include "local_manager_test.moc"
