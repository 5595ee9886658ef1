/*
 * Drives the whole main screen through one shift, with each stage relying on what the last one
 * left in the simulator. A stage enters through enterMenu, which types the tag, works on the page
 * that opens, and ends with backAtTheMonitor, which checks that the user and the token are gone.
 * Dialogs are looked up by type each time they are needed. The checks inside the helpers leave
 * only the helper when they fail, so a test goes on after a failed step with the failure recorded.
 */
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "model/company.h"
#include "model/operation_center.h"
#include "resources/debounced_button.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/password_text_field.h"
#include "resources/preferences_manager.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "screens/main/custom_alert_dialog.h"
#include "screens/main/deposit_dialog.h"
#include "screens/main/deposits_page.h"
#include "screens/main/login_tag_dialog.h"
#include "screens/main/main_screen.h"
#include "screens/main/signature_dialog.h"
#include "screens/main/working_day_page.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <nlohmann/json.hpp>

// An attendant's day at the terminal, from the side menu, against the simulator: tag 1002 opens a
// shift with a count, records a deposit, and closes the shift through the preview, the signature
// and the receipt; every page leads back to the live monitor.
namespace {

constexpr int kTimeoutMs = 5000;
const QString kTag = QStringLiteral("1002");
// The simulator's colón denominations, in its order: ₡10,000 is the tenth.
constexpr int kTenThousandRow = 9;

} // namespace

class ShiftFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<MainScreen> screen_;

    // Finds an open dialog of the given type under the screen. One that has closed may still exist
    // as a child for a while, and one without a measured card is not laid out yet, so both are
    // passed over.
    template <class T>
    T* openDialog() const {
        for (T* dialog : screen_->findChildren<T*>()) {
            if (!dialog->hasClosed() && !dialog->measuredCardSize().isEmpty())
                return dialog;
        }
        return nullptr;
    }
    // Polls openDialog while events are processed. The lambda keeps the dialog it found, and a
    // timeout gives null, which the callers check.
    template <class T>
    T* waitForDialog() const {
        T* dialog = nullptr;
        const bool open =
            QTest::qWaitFor([&] { return (dialog = openDialog<T>()) != nullptr; }, kTimeoutMs);
        return open ? dialog : nullptr;
    }
    // Clicks like a user: a debounced button first gets time to end its cool-down, so that quick
    // presses in a row are not made within it, and then the button must be visible.
    static void press(QAbstractButton* button) {
        QVERIFY(button);
        if (auto* debounced = qobject_cast<DebouncedButton*>(button))
            QTRY_VERIFY_WITH_TIMEOUT(!debounced->isCoolingDown(), kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), kTimeoutMs);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Looks the dialog up anew on each call, so a flow of several dialogs or steps needs no
    // pointer kept between presses. The button name doubles as the failure message.
    template <class Dialog>
    void pressIn(const char* name) {
        Dialog* dialog = waitForDialog<Dialog>();
        QVERIFY2(dialog, name);
        press(dialog->template findChild<QAbstractButton*>(QString::fromLatin1(name)));
    }
    void acceptAlert() { pressIn<CustomAlertDialog>("confirmButton"); }

    // A side-menu entry, the tag as the reader types it, and the page it leads to.
    void enterMenu(const char* entry, int menuPage) {
        press(screen_->findChild<QAbstractButton*>(QString::fromLatin1(entry)));
        LoginTagDialog* dialog = waitForDialog<LoginTagDialog>();
        QVERIFY(dialog);
        // The keys are sent straight to the field, but waiting for focus shows that the dialog is
        // ready for a reader, which types wherever the focus is.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->tagField() && dialog->tagField()->lineEdit()->hasFocus(),
                                 kTimeoutMs);
        QTest::keyClicks(dialog->tagField()->lineEdit(), kTag);
        QTest::keyClick(dialog->tagField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(screen_->menuPage(), menuPage, kTimeoutMs);
    }
    // The working-day page with its denominations loaded, and two ₡10,000 notes counted.
    void countTwoNotes() {
        auto* page = qobject_cast<WorkingDayPage*>(screen_->shownPageWidget());
        QVERIFY(page);
        // More than 9 fields means that index 9 exists, so the at() call below stays in range. The
        // fields appear only when the denominations have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(page->quantityFields().size() > kTenThousandRow, kTimeoutMs);
        // Two notes of 10,000 make the total of 20,000 checked next, which also proves that the
        // row is the right one.
        QTest::keyClicks(page->quantityFields().at(kTenThousandRow)->lineEdit(), "2");
        QCOMPARE(page->total(), 20000.0);
        press(page->findChild<QAbstractButton*>(QStringLiteral("confirmButton")));
    }
    // The common end of each stage: menu page 0 with the pumps shown, no current user, and an
    // empty token.
    void backAtTheMonitor() {
        QTRY_COMPARE_WITH_TIMEOUT(screen_->menuPage(), 0, kTimeoutMs);
        QCOMPARE(screen_->shownPage(), MainScreen::PageKind::Pumps);
        QVERIFY(!screen_->currentUser().has_value());
        // Reading the token is asynchronous, so it is awaited on each try. A missing value becomes
        // "?" and can't pass for the empty token expected here.
        QTRY_COMPARE_WITH_TIMEOUT(
            awaitTask(PreferencesManager::getAppToken()).value.value_or(QStringLiteral("?")),
            QString(), kTimeoutMs);
    }

private slots:
    void init() {
        env_ = std::make_unique<TestEnv>();
        sim_ = std::make_unique<SimFixture>();
        // The instance is shared by the whole process, so it is cleared here and again in cleanup
        // to keep data from passing between tests.
        LocalManager::instance().resetData();
        PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
        const OperationCenter station = OperationCenter::fromJson(
            Json{{"id_operation_center", "11"}, {"ds_operation_center", "Estación La Sabana"}});
        PreferencesManager::setOperationCenter(station);
        screen_ = std::make_unique<MainScreen>(sim_->client(), sim_->sim().stompUrl(), station);
        screen_->resize(1366, 768);
        screen_->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen_.get()));
    }
    void cleanup() {
        // The screen goes first because it was given the simulator's client and address. Deletions
        // still queued are run before the simulator goes.
        screen_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sim_.reset();
        env_.reset();
        LocalManager::instance().resetData();
    }

    void openDepositAndClose() {
        // The simulator must start without a shift for this tag, or the check after opening would
        // prove nothing.
        QVERIFY(sim_->sim().workingDay(kTag).is_null());

        // Open the shift with two ₡10,000 notes.
        enterMenu("menuOpenShift", 1);
        countTwoNotes();
        acceptAlert();
        backAtTheMonitor();
        QVERIFY(!sim_->sim().workingDay(kTag).is_null());

        // The attendant's next tag login has an open shift, so the deposits open.
        enterMenu("menuDeposits", 3);
        auto* deposits = qobject_cast<DepositsPage*>(screen_->shownPageWidget());
        QVERIFY(deposits);
        // The count is taken only after the first deposits have arrived. Taken while the page was
        // still empty, it would make the later comparison with one more deposit meaningless.
        QTRY_VERIFY_WITH_TIMEOUT(!deposits->shownDeposits().isEmpty(), kTimeoutMs);
        const qsizetype before = deposits->shownDeposits().size();
        press(deposits->findChild<QAbstractButton*>(QStringLiteral("depositButton")));
        auto* dialog = waitForDialog<DepositDialog>();
        QVERIFY(dialog);
        // The form is built once the currencies and payment methods are in.
        TextField* amount = nullptr;
        // The pointer is set inside the polled condition, so each try looks for the field again
        // until it exists and is visible.
        QTRY_VERIFY_WITH_TIMEOUT(
            (amount = dialog->findChild<TextField*>(QStringLiteral("amountField"))) &&
                amount->isVisible(),
            kTimeoutMs);
        QTest::keyClicks(amount->lineEdit(), "150.5");
        QTest::keyClicks(
            dialog->findChild<TextArea*>(QStringLiteral("observationsField"))->textEdit(),
            QStringLiteral("Entrega de la tarde"));
        pressIn<DepositDialog>("continueButton");
        // The payment buttons belong to the step after "continue", so their appearance shows that
        // the dialog has moved on.
        QTRY_VERIFY_WITH_TIMEOUT(
            !dialog->findChildren<QAbstractButton*>(QStringLiteral("paymentMethodButton"))
                 .isEmpty(),
            kTimeoutMs);
        press(
            dialog->findChildren<QAbstractButton*>(QStringLiteral("paymentMethodButton")).first());
        pressIn<DepositDialog>("addButton");
        QTRY_COMPARE_WITH_TIMEOUT(deposits->shownDeposits().size(), before + 1, kTimeoutMs);
        // Found by its observation text instead of its position, so the order of the list doesn't
        // matter.
        const auto added =
            std::find_if(deposits->shownDeposits().begin(), deposits->shownDeposits().end(),
                         [](const Deposit& d) {
                             return d.obMovementCash == QStringLiteral("Entrega de la tarde");
                         });
        QVERIFY(added != deposits->shownDeposits().end());
        press(deposits->findChild<QAbstractButton*>(QStringLiteral("backButton")));
        backAtTheMonitor();

        // Close it with the same count: the preview agrees, the attendant signs and prints.
        enterMenu("menuCloseShift", 2);
        countTwoNotes();
        acceptAlert();
        pressIn<SignatureDialog>("confirmButton"); // CONTINUAR: the final close
        // The shift must be closed in the simulator before the second press of the same button
        // name, which by then means printing.
        QTRY_VERIFY_WITH_TIMEOUT(sim_->sim().workingDay(kTag).is_null(), kTimeoutMs);
        pressIn<SignatureDialog>("confirmButton"); // IMPRIMIR
        QTRY_COMPARE_WITH_TIMEOUT(sim_->sim().printedReceipts().size(), 1, kTimeoutMs);
        backAtTheMonitor();

        // One open, one preview and one final close, one deposit: nothing sent twice.
        const auto count = [this](const QString& path) {
            // Compares only the end of the path, so the part before it doesn't matter. Both the
            // preview and the final close use "/closeWorkingDay", hence the count of 2.
            return std::count_if(sim_->sim().requests().begin(), sim_->sim().requests().end(),
                                 [&](const ReceivedRequest& r) { return r.path.endsWith(path); });
        };
        QCOMPARE(count(QStringLiteral("/openWorkingDay")), 1);
        QCOMPARE(count(QStringLiteral("/closeWorkingDay")), 2);
        QCOMPARE(count(QStringLiteral("/attendant/deposit")), 1);
    }
};

QTEST_MAIN(ShiftFlowTest)
#include "shift_flow_test.moc"
