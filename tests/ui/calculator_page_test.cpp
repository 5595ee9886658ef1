// The dispense calculator against the simulator: the authorization bodies the station receives
// for every kind of limit and way of paying, which payment buttons a company gets, the quick
// buttons adding or replacing, the countdown and its end, one authorization per confirmation
// (also when the answer comes after the countdown would have ended), and every failure of the
// authorization call.

#include "amber_window.h"
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/calculator_bloc.h"
#include "bloc/login_pump_bloc.h"
#include "resources/api_provider.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/icon_text.h"
#include "resources/ink_wrapper.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/search_icon_text_field.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/main/calculator_page.h"
#include "screens/main/credit_line_dialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Makes ScriptedReply storable in a QVariant, which the data tables need: faults_data() and
// anUnansweredAuthorizationIsCheckedFirst_data() have columns of this type and QFETCH reads them
// back. It stands outside the unnamed namespace because the macro specializes a Qt template at
// global scope.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper bound for the QTRY waits. They return as soon as their condition holds, so a large value
// costs time only when a test fails.
constexpr int kTimeoutMs = 3000;
// Transfer time-out for the tests of lost answers. It has to stay below their scripted delays
// (this value plus 800 or 1200 ms) so that the client gives up first, and above the 250 ms monitor
// delay in anUnansweredAuthorizationIsCheckedFirst(), or the check itself would time out.
constexpr int kShortTransferMs = 400;
constexpr int kQuickTickMs = 20; // the whole countdown in about two thirds of a second
// Written without the "/api-gas" prefix, as scriptNextReply() takes it. The simulator's request
// log holds the path with the prefix, so authorizeBodies() adds it before comparing.
const QString kAuthorizePath = QStringLiteral("/public/pumps/authorizePump/1");
// Expected when an answer did arrive but is no usable envelope: broken JSON, a wrong type or
// missing keys. The texts here are compared whole, so a changed wording on the page must be
// changed here too.
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
const QString kMonitorPath = QStringLiteral("/public/pumps/monitor");
// What the page says about an authorization whose answer was lost.
const QString kChecking = QStringLiteral("No se recibió respuesta del servidor: no se sabe si la "
                                         "bomba 1 quedó autorizada. Se está verificando…");
// Shown as a success, and the page leaves after it: the check found the authorization in place
// although its answer was lost.
const QString kGrantedAnyway =
    QStringLiteral("No se recibió respuesta del servidor, pero la bomba 1 sí quedó autorizada.");
// Shown as an error, and the page stays: the check found no authorization, so pressing again sends
// a request.
const QString kNotGranted =
    QStringLiteral("La bomba 1 no quedó autorizada. Puede intentarlo de nuevo.");
// Shown when the check failed as well. The next press then repeats the check instead of sending,
// see aFailedCheckIsRepeatedBeforeSending().
const QString kNotChecked = QStringLiteral("No se pudo verificar si la bomba 1 quedó autorizada. "
                                           "Presione AUTORIZAR para verificar de nuevo.");
// Carlos has a shift open in the current schedule; pump 1 is idle and sells Súper at ₡845.00.
const QString kTag = QStringLiteral("1001");
// Laura Castro Méndez's car: credit line 9011 and prepaid line 9012.
const QString kPlate = QStringLiteral("BKM-457");

// Returns the keys in the object's own iteration order. requestBodies() compares them with a list
// that is not alphabetical, so it relies on Json keeping the order in which the keys were
// received.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Names the JSON type as parsed, which tells 12 ("integer") from 12.0 ("number"). Null and objects
// fall through to the library's own type name.
QString typeOf(const Json& value) {
    if (value.is_number_integer())
        return QStringLiteral("integer");
    if (value.is_number_float())
        return QStringLiteral("number");
    if (value.is_string())
        return QStringLiteral("text");
    if (value.is_boolean())
        return QStringLiteral("boolean");
    if (value.is_array())
        return QStringLiteral("list");
    return QString::fromLatin1(value.type_name());
}

// Keys held down: the first press, then auto-repeated presses, sent straight to the widget.
void holdEnter(QWidget* widget, int ms) {
    // The loop is bounded by time, not by a number of presses: at 30 ms a round, 700 ms give at
    // most about 23 presses.
    QElapsedTimer clock;
    clock.start();
    bool repeat = false;
    while (clock.elapsed() < ms && widget) {
        // Only the first press has the auto-repeat flag off, as with a real held key. No release
        // is sent in between.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        repeat);
        // Delivered synchronously to the widget itself, so keyboard focus and the window system
        // play no part in where the press goes.
        QApplication::sendEvent(widget, &press);
        repeat = true;
        // Runs the event loop between presses, so the request, its answer and the page's timers go
        // on while the key is held.
        QTest::qWait(30);
    }
}

// The calculator with a line dialog that searches without the second's wait.
class QuickLinePage : public CalculatorPage {
public:
    // The client is copied into the base, not moved, because client_ is initialized from the same
    // parameter afterwards. The other arguments are not used again and can be moved.
    QuickLinePage(HttpClient client, Pump pump, User user, PageCallbacks callbacks, int tickMs)
        : CalculatorPage(client, std::move(pump), std::move(user), std::move(callbacks), nullptr,
                         tickMs),
          client_(client) {}

protected:
    // Takes the place of the page's own dialog. The dialog is built and shown before the first
    // suspension, so it already exists when the call first returns to the page.
    QCoro::Task<std::optional<CreditLine>> openLineDialog(QString kind) override {
        DialogShell* dialog =
            showDialogWithInsets(this, false, new CreditLineDialog(client_, kind, nullptr, 50));
        // Suspends until the dialog closes, then turns its result into a line. A cancelled dialog
        // gives no line, which lineDialogPausesTheCountdown() relies on.
        co_return CreditLineDialog::lineOf(co_await DialogShell::awaitResult(dialog));
    }

private:
    // The page's own copy for dialogs, which are opened long after the constructor's parameter is
    // gone.
    HttpClient client_;
};

} // namespace

// Each test signs in through a real login call, shows the page in a window and works it by clicks
// and keys. Results are read from three places: the page's labels and toasts, the callbacks
// recorded in calls_, and the simulator's logs. The simulator keeps two separate records: the
// requests it received and the authorizations it granted. Many tests compare both, since a request
// that failed counts in the first and not in the second.
class CalculatorPageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row, not just each test function, so
    // scripted replies and logs do not carry over from one row to the next.
    void init();
    void cleanup();

    void showsThePumpAndTheAttendant_data();
    void showsThePumpAndTheAttendant();
    void requestBodies_data();
    void requestBodies();
    void paymentButtonsFollowTheCompany_data();
    void paymentButtonsFollowTheCompany();
    void quickButtonsAddOrReplace_data();
    void quickButtonsAddOrReplace();
    void fullTankLocksTheKeysAndAProductResetsTheValues();
    void nothingToAuthorizeSendsNothing_data();
    void nothingToAuthorizeSendsNothing();
    void countdownEndGoesBack();
    void lineDialogPausesTheCountdown();
    void oneAuthorizationPerConfirmation_data();
    void oneAuthorizationPerConfirmation();
    void answerAfterTheCountdownWouldHaveEnded_data();
    void answerAfterTheCountdownWouldHaveEnded();
    void faults_data();
    void faults();
    void anUnansweredAuthorizationIsCheckedFirst_data();
    void anUnansweredAuthorizationIsCheckedFirst();
    void aChangedAuthorizationIsANewOne();
    void aFailedCheckIsRepeatedBeforeSending();
    void regresarGoesBackOnce();

private:
    // Signs Carlos in on pump 1 as the take-over does (tag login and the pump's products) and
    // shows the calculator.
    CalculatorPage* open(int tickMs = CalculatorPage::kTickMs,
                         int transferMs = HttpClient::kDefaultTransferTimeoutMs);
    // Kept apart from showPage() so that a test can change the signed-in company or the invoice
    // flags in LocalManager before the page is built from them.
    void signIn();
    CalculatorPage* showPage(int tickMs, int transferMs = HttpClient::kDefaultTransferTimeoutMs);
    // Taps a control of the page once it takes taps again.
    void tap(const QString& name) const;
    void typeDigits(const QString& digits) const;
    // Chooses the plate's line of the kind in the line dialog, with kilometres.
    void chooseLine(const QString& button, const QString& kilometres);
    QString display() const;
    // Text of an information row, or "<hidden>" when the row is hidden or does not exist.
    QString infoRow(const char* name) const;
    // Message of the first visible toast of the kind, or an empty string when none is shown.
    QString toast(Toast::Kind kind) const;
    bool overlayShown() const;
    // Bodies of the authorization requests received, in order of arrival, whether or not they were
    // granted.
    QList<QByteArray> authorizeBodies() const;
    QStringList authorizationHashes() const;
    int monitorRequests() const;
    void grabIfAsked(const QString& name) const;

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // The window owns the page once it is in the layout. The QPointer turns null when the window
    // deletes it, so no stale pointer is left for the next test.
    QPointer<CalculatorPage> page_;
    // Callbacks of the page in the order they came: "user" or "user:none", and "page:<index>".
    // Leaving the page gives exactly "user:none" followed by "page:0".
    QStringList calls_;
};

void CalculatorPageTest::init() {
    // The environment is set up before the simulator and the stored preferences, and is released
    // after the window and the simulator in cleanup().
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    // LocalManager is a singleton shared by the tests of this process, so it is emptied both
    // before and after each one.
    LocalManager::instance().resetData();
    // The company and operation center stored here are the ones requestBodies() expects back as
    // the integers 1 and 11, although they are stored as text.
    PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
    window_ = std::make_unique<AmberWindow>();
    // A layout constructed with a widget installs itself on it and is owned by it, so the pointer
    // need not be kept.
    new QVBoxLayout(window_.get());
    // Without margins the page gets the full window, so the size checks in
    // showsThePumpAndTheAttendant() measure the page at exactly the named size.
    window_->layout()->setContentsMargins(0, 0, 0, 0);
    calls_.clear();
}

void CalculatorPageTest::cleanup() {
    // The window goes first: the page in it holds a client of the simulator and must not outlive
    // it.
    window_.reset();
    // Objects released with deleteLater() are destroyed only by the event loop, which may not run
    // again before the simulator is gone. This destroys them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

// Runs the tag login to its end and leaves the result in LocalManager, from which showPage() takes
// the user and the page its company and products. It must come before showPage().
void CalculatorPageTest::signIn() {
    Pump pump;
    pump.id = 1;
    pump.fp = QStringLiteral("1");
    LoginPumpBloc login(Repository(ApiProvider(sim_->client())));
    const Outcome<std::optional<LoginTagResponse>> reply =
        awaitTask(login.validateUser(kTag, pump));
    // The order matters: each check guards the dereference in the next one, from the outcome to
    // the optional response to the station's own verdict.
    QVERIFY(reply.value && *reply.value && (*reply.value)->base.isSuccess());
    QCOMPARE(LocalManager::instance().products.size(), 2); // Súper and Regular
}

CalculatorPage* CalculatorPageTest::showPage(int tickMs, int transferMs) {
    PageCallbacks callbacks;
    // The callbacks only record. Nothing removes the page when it says it leaves, so a test can go
    // on looking at it and catch a second departure.
    callbacks.onUpdateUser = [this](std::optional<User> user) {
        calls_ << (user ? QStringLiteral("user") : QStringLiteral("user:none"));
    };
    callbacks.onChangePage = [this](PageChange change) {
        calls_ << QStringLiteral("page:%1").arg(change.first);
    };
    Pump pump;
    pump.id = 1;
    pump.fp = QStringLiteral("1");
    // Without a login the page gets an empty user instead of a failed access.
    const User user = LocalManager::instance().loginTagResponse.user.value_or(User{});
    // Created without a parent. Adding it to the layout hands it to the window, which deletes it
    // in cleanup().
    page_ = new QuickLinePage(sim_->client(transferMs), pump, user, callbacks, tickMs);
    window_->layout()->addWidget(page_);
    window_->show();
    // Clicks and isVisible() need a window that is really on screen. A null return makes the
    // caller's QVERIFY fail.
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return nullptr;
    return page_;
}

CalculatorPage* CalculatorPageTest::open(int tickMs, int transferMs) {
    signIn();
    // A failing QVERIFY in signIn() returns only from signIn(), so the failure has to be asked for
    // here before going on.
    if (QTest::currentTestFailed())
        return nullptr;
    return showPage(tickMs, transferMs);
}

// Clicks the named button as a user would. A failed check here leaves only this helper, and the
// calling test goes on to its next line with the failure already recorded.
void CalculatorPageTest::tap(const QString& name) const {
    auto* button = page_->findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(name));
    // Stays null for a button of another class, which is then clicked at once.
    auto* debounced = qobject_cast<DebouncedButton*>(button);
    // A debounced button ignores taps while it cools down. Without this wait the second and third
    // 0 of "5000" could be lost when the digits are such buttons.
    QVERIFY(QTest::qWaitFor([&] { return !debounced || !debounced->isCoolingDown(); }, kTimeoutMs));
    QTest::mouseClick(button, Qt::LeftButton);
}

void CalculatorPageTest::typeDigits(const QString& digits) const {
    // Each character is appended to "digit" to form the button's name, so only the characters 0 to
    // 9 find a key.
    for (const QChar digit : digits)
        tap(QStringLiteral("digit") + digit);
}

// Walks through the whole dialog: search by plate, pick the first row, confirm with the
// kilometres. It returns only when the page has taken the line over, so the caller can press
// AUTORIZAR right away.
void CalculatorPageTest::chooseLine(const QString& button, const QString& kilometres) {
    tap(button);
    CreditLineDialog* dialog = nullptr;
    // The extra parentheses hold an assignment: each retry looks the dialog up again and keeps the
    // pointer once it is found.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = window_->findChild<CreditLineDialog*>()) != nullptr,
                             kTimeoutMs);
    QTest::keyClicks(dialog->searchField()->lineEdit(), kPlate);
    // The lines come from a search over the network, which starts only after the dialog's short
    // typing delay.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->lines().isEmpty(), kTimeoutMs);
    // The first line of the plate is the active one.
    auto* row = dialog->findChild<InkWrapper*>(QStringLiteral("lineRow"));
    QVERIFY(row);
    // The row can exist before it is laid out and shown, and a click on it would then miss.
    QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), kTimeoutMs);
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(dialog->page(), CreditLineDialog::Page::confirmation);
    QTest::keyClicks(dialog->kilometresField()->lineEdit(), kilometres);
    auto* add = dialog->findChild<DebouncedButton*>(QStringLiteral("addButton"));
    QTRY_VERIFY_WITH_TIMEOUT(add->isVisible(), kTimeoutMs);
    QTest::mouseClick(add, Qt::LeftButton);
    // The dialog's result reaches the page through a coroutine that resumes later, so the line is
    // not there yet when the click returns.
    QTRY_VERIFY_WITH_TIMEOUT(page_->chosenLine().has_value(), kTimeoutMs);
}

QString CalculatorPageTest::display() const {
    return page_->findChild<QLabel*>(QStringLiteral("limitDisplay"))->text();
}

QString CalculatorPageTest::infoRow(const char* name) const {
    auto* row = page_->findChild<IconText*>(QString::fromLatin1(name));
    // isHidden() tells whether the row itself was hidden, whatever the state of its parents, so
    // the answer does not depend on the window being shown.
    return row && !row->isHidden() ? row->text() : QStringLiteral("<hidden>");
}

QString CalculatorPageTest::toast(Toast::Kind kind) const {
    // Only direct children of the window are searched, since that is where toasts are looked for.
    // Visibility is checked too because a finished toast may still exist.
    for (Toast* shown : window_->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        if (shown->isVisible() && shown->kind() == kind)
            return shown->message();
    }
    return QString();
}

bool CalculatorPageTest::overlayShown() const {
    // The overlay may not have been created yet, which counts as not shown.
    auto* overlay = window_->findChild<ProgressOverlay*>();
    return overlay && overlay->isVisible();
}

QList<QByteArray> CalculatorPageTest::authorizeBodies() const {
    QList<QByteArray> bodies;
    for (const ReceivedRequest& request : sim_->sim().requests())
        if (request.path == QStringLiteral("/api-gas") + kAuthorizePath)
            bodies << request.body;
    return bodies;
}

QStringList CalculatorPageTest::authorizationHashes() const {
    QStringList hashes;
    // Parsing throws on a body that is not JSON or lacks the key, so a malformed request ends the
    // test instead of giving a shorter list.
    for (const QByteArray& body : authorizeBodies())
        hashes << QString::fromStdString(Json::parse(body).at("authorizationHash"));
    return hashes;
}

int CalculatorPageTest::monitorRequests() const {
    int count = 0;
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.path == QStringLiteral("/api-gas") + kMonitorPath;
    return count;
}

void CalculatorPageTest::grabIfAsked(const QString& name) const {
    // Pictures are written only when the variable names a directory. Otherwise the tests skip this
    // and its waiting time.
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Lets the dialog panel finish its animation, with 100 ms to spare, so the picture does not
    // show it halfway.
    QTest::qWait(Theme::dialogPanelMs + 100);
    QPixmap picture = window_->grab();
    QPainter painter(&picture);
    // Open dialogs are painted over the window's picture from its top left corner. Those already
    // closed but not yet deleted are left out.
    for (DialogShell* dialog : window_->findChildren<DialogShell*>())
        if (!dialog->hasClosed())
            painter.drawPixmap(0, 0, dialog->grab());
    // Painting has to end before the pixmap is saved, as the painter still holds it until then.
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// ---- what the page shows ----

void CalculatorPageTest::showsThePumpAndTheAttendant_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366×768") << QSize(1366, 768);
    QTest::newRow("1920×1080") << QSize(1920, 1080);
}

void CalculatorPageTest::showsThePumpAndTheAttendant() {
    QFETCH(QSize, window);
    // Resized before the page is added, so the page is laid out at this size from the start.
    window_->resize(window);
    QVERIFY(open());
    QCOMPARE(page_->findChild<QLabel*>(QStringLiteral("pumpNumber"))->text(), QStringLiteral("1"));
    QCOMPARE(page_->countdownText(), QStringLiteral("00:30"));
    QCOMPARE(infoRow("attendantRow"), QStringLiteral("Carlos Mora Vargas"));
    QCOMPARE(infoRow("productRow"), QStringLiteral("Súper"));
    QCOMPARE(infoRow("paymentRow"), QStringLiteral("EFECTIVO"));
    QCOMPARE(infoRow("kindRow"), QStringLiteral("POR MONTO"));
    QCOMPARE(infoRow("amountRow"), QStringLiteral("₡0.00"));
    // No line is chosen yet. The same row is read again at the end, when it shows the plate.
    QCOMPARE(infoRow("plateRow"), QStringLiteral("<hidden>"));
    QCOMPARE(display(), QStringLiteral("₡0.00"));
    QStringList quick;
    for (int i = 0; i < 6; ++i)
        quick << page_->findChild<QAbstractButton*>(QStringLiteral("quickButton%1").arg(i))->text();
    // The additional parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(quick, (QStringList{"₡500", "₡1,000", "₡2,000", "₡5,000", "₡10,000", "₡20,000"}));
    QStringList prices;
    // The boxes come in the order of their creation, so the prices are also a check of the product
    // order: Súper first, then Regular.
    for (QLabel* box : page_->findChildren<QLabel*>(QStringLiteral("priceBox")))
        prices << box->text();
    QCOMPARE(prices, (QStringList{"₡845.00", "₡815.00"}));
    // Everything fits: nothing to scroll at these sizes, and the buttons show.
    auto* authorize = page_->findChild<QWidget*>(QStringLiteral("authorizeButton"));
    QVERIFY(authorize->isVisible());
    // Hidden buttons have no meaningful place and are skipped. For the others the rectangle is
    // mapped into window coordinates and must lie wholly inside, so a button cut off at the edge
    // fails.
    for (auto* button : page_->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        const QRect shown(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
        QVERIFY2(window_->rect().contains(shown), qPrintable(button->objectName()));
    }
    typeDigits(QStringLiteral("5000"));
    grabIfAsked(QStringLiteral("calculator_%1x%2").arg(window.width()).arg(window.height()));
    tap(QStringLiteral("creditButton"));
    // Looked up without waiting, unlike in chooseLine(): the dialog is built within the click,
    // before the page's coroutine first suspends.
    auto* dialog = window_->findChild<CreditLineDialog*>();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->searchField()->lineEdit(), kPlate);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->lines().isEmpty(), kTimeoutMs);
    grabIfAsked(QStringLiteral("line_search_%1x%2").arg(window.width()).arg(window.height()));
    // Picks the line by its index instead of clicking the row. No kilometres are entered here, and
    // the dialog is expected to hand over the line all the same.
    dialog->chooseLine(0);
    grabIfAsked(QStringLiteral("line_confirm_%1x%2").arg(window.width()).arg(window.height()));
    QTest::mouseClick(dialog->findChild<DebouncedButton*>(QStringLiteral("addButton")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page_->chosenLine().has_value(), kTimeoutMs);
    QCOMPARE(infoRow("plateRow"), kPlate);
    QCOMPARE(infoRow("clientRow"), QStringLiteral("Laura Castro Méndez"));
    QCOMPARE(infoRow("paymentRow"), QStringLiteral("CRÉDITO"));
    grabIfAsked(QStringLiteral("calculator_line_%1x%2").arg(window.width()).arg(window.height()));
}

// ---- what the station receives ----

void CalculatorPageTest::requestBodies_data() {
    QTest::addColumn<QString>("kind");    // the kind button pressed; empty: by amount
    QTest::addColumn<QString>("digits");  // typed on the keypad
    QTest::addColumn<QString>("payment"); // "C", "CC" or "PP"
    QTest::addColumn<int>("authType");
    // Kept as the bytes of the JSON text, because 12.0 and 12 are equal once parsed and only the
    // first is accepted here.
    QTest::addColumn<QByteArray>("quantity"); // as written in the body
    QTest::addColumn<QByteArray>("amount");

    const struct {
        const char* name;
        const char* kind;
        const char* digits;
        int type;
        const char* quantity;
        const char* amount;
    } limits[] = {
        // ₡5,000 of Súper at ₡845.00 are 5.917 L (three decimals).
        {"by amount", "", "5000", 2, "5.917", "5000.0"},
        // 12 L of Súper cost ₡10,140.00.
        {"by litres", "litresKindButton", "12", 3, "12.0", "10140.0"},
        {"full tank", "fullTankButton", "", 1, "-1.0", "-1.0"},
    };
    // Three limits times three ways of paying make nine rows, named for example "by litres, CC".
    for (const auto& limit : limits) {
        for (const char* payment : {"C", "CC", "PP"}) {
            // Qt Test stores a plain C string as a QString, which fits the first three columns.
            // The last two hold byte arrays and need the explicit conversion, or the types would
            // not match.
            QTest::addRow("%s, %s", limit.name, payment)
                << limit.kind << limit.digits << payment << limit.type << QByteArray(limit.quantity)
                << QByteArray(limit.amount);
        }
    }
}

void CalculatorPageTest::requestBodies() {
    QFETCH(QString, kind);
    QFETCH(QString, digits);
    QFETCH(QString, payment);
    QFETCH(int, authType);
    QFETCH(QByteArray, quantity);
    QFETCH(QByteArray, amount);
    // Signed in and shown in two steps, so that the flags set in between are there when the page
    // is built.
    signIn();
    // The two flags get different values, so a body that swapped them would fail below.
    LocalManager::instance().isNeedInvoice = true;
    LocalManager::instance().isNeedCoupons = false;
    QVERIFY(showPage(CalculatorPage::kTickMs));

    // An empty kind leaves the page on its initial one, by amount.
    if (!kind.isEmpty())
        tap(kind);
    typeDigits(digits);
    // Cash is the only way of paying without a credit line. The other two add the client fields
    // and the extras to the body.
    const bool line = payment != QStringLiteral("C");
    if (line)
        chooseLine(payment == QStringLiteral("CC") ? QStringLiteral("creditButton")
                                                   : QStringLiteral("prepaidButton"),
                   QStringLiteral(" 45210 "));
    tap(QStringLiteral("authorizeButton"));

    // The page has left, so the answer has been handled and the request is in the simulator's log.
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    QVERIFY(!toast(Toast::Kind::Success).isEmpty());
    const QList<QByteArray> bodies = authorizeBodies();
    QCOMPARE(bodies.size(), 1);
    // The raw text is kept next to the parsed body, since parsing loses how a number was written.
    const QByteArray raw = bodies.first();
    const Json body = JsonIo::parse(raw);

    // The expected keys are put together in the order of the body: a missing key, an additional
    // one or a different order fails.
    QStringList keys{"idCompany",    "idOperationCenter", "pump",
                     "idProduct",    "idPriceList",       "idGasAuthType",
                     "idWorkingDay", "idSchedule",        "idScheduleEnc"};
    // The three fields of the line sit between the schedule and the transaction type, not at the
    // end.
    if (line)
        keys << "idClientLimit"
             << "idPersonCustomer"
             << "idVehicle";
    keys << "typeTransaction"
         << "quantity"
         << "amount"
         << "unitPrice"
         << "origin"
         << "authorizationHash"
         << "needInvoice"
         << "needCoupons";
    if (line)
        keys << "extras";
    QCOMPARE(keysOf(body), keys);

    // The fields of the line are not in this list: they are sent as text and are checked further
    // down.
    const QStringList integers{"idCompany",     "idOperationCenter", "idProduct",  "idPriceList",
                               "idGasAuthType", "idWorkingDay",      "idSchedule", "idScheduleEnc"};
    for (const QString& key : integers)
        QVERIFY2(typeOf(body.at(key.toStdString())) == QStringLiteral("integer"), qPrintable(key));
    for (const char* key : {"pump", "typeTransaction", "unitPrice", "origin", "authorizationHash"})
        QVERIFY2(body.at(key).is_string(), key);
    QCOMPARE(typeOf(body.at("quantity")), QStringLiteral("number"));
    QCOMPARE(typeOf(body.at("amount")), QStringLiteral("number"));
    // Compares the digits as sent. For ₡5,000 at ₡845.00 the quotient 5.91715… must appear as
    // 5.917.
    QVERIFY2(raw.contains("\"quantity\":" + quantity), raw.constData());
    QVERIFY2(raw.contains("\"amount\":" + amount), raw.constData());

    QCOMPARE(body.at("idCompany").get<int>(), 1);
    QCOMPARE(body.at("idOperationCenter").get<int>(), 11);
    QCOMPARE(body.at("pump").get<std::string>(), "1");
    QCOMPARE(body.at("idProduct").get<int>(), 1);
    QCOMPARE(body.at("idPriceList").get<int>(), 3);
    QCOMPARE(body.at("idGasAuthType").get<int>(), authType);
    QCOMPARE(body.at("typeTransaction").get<std::string>(), payment.toStdString());
    // The price travels as text with two decimals, while quantity and amount are numbers.
    QCOMPARE(body.at("unitPrice").get<std::string>(), "845.00");
    QCOMPARE(body.at("origin").get<std::string>(), "windows");
    // Eight digits, six digits and eight lowercase hexadecimal digits, joined by hyphens. The
    // anchors refuse anything before or after them.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{8}$"))
                .match(QString::fromStdString(body.at("authorizationHash").get<std::string>()))
                .hasMatch());
    // Compared as Json values, so the text "true" or the number 1 would not pass for a boolean.
    QCOMPARE(body.at("needInvoice"), Json(true));
    QCOMPARE(body.at("needCoupons"), Json(false));
    if (line) {
        // The kind decides which of the car's two lines the dialog offers: 9011 for credit, 9012
        // for prepaid.
        QCOMPARE(body.at("idClientLimit").get<std::string>(),
                 payment == QStringLiteral("CC") ? "9011" : "9012");
        QVERIFY(body.at("idPersonCustomer").is_string());
        QVERIFY(body.at("idVehicle").is_string());
        // The plate of the line, and the kilometres trimmed.
        QCOMPARE(body.at("extras"),
                 Json::parse(R"([{"idExtraInformation":"1","key":"PLACA","value":"BKM-457"},
                                 {"idExtraInformation":"2","key":"KM","value":"45210"}])"));
    }
    // The station granted exactly this one authorization.
    QCOMPARE(sim_->sim().authorizationLog().size(), 1);
    QCOMPARE(sim_->sim().authorizationLog().first().typeTransaction, payment);
}

// ---- payment buttons ----

void CalculatorPageTest::paymentButtonsFollowTheCompany_data() {
    QTest::addColumn<QString>("flags"); // allowed: c cash, r credit, p prepaid
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("caption");
    // Empty means that cash is selected and AUTORIZAR sends the request. Otherwise it is the toast
    // that stops it.
    QTest::addColumn<QString>("refusal"); // "AUTORIZAR" with ₡500 and no line; empty: sent

    const QString credit = QStringLiteral("Por favor ingrese una Línea de Crédito");
    const QString prepaid = QStringLiteral("Por favor ingrese una Línea de Prepago");
    // With nothing allowed there is no button and the type is empty, yet AUTORIZAR is still
    // refused, with the prepaid text.
    QTest::newRow("none") << "" << QStringList{} << ""
                          << "" << prepaid;
    QTest::newRow("cash") << "c" << QStringList{"CONTADO"} << "C"
                          << "EFECTIVO"
                          << "";
    QTest::newRow("credit") << "r" << QStringList{"CRÉDITO"} << "CC"
                            << "CRÉDITO" << credit;
    QTest::newRow("prepaid") << "p" << QStringList{"PREPAGO"} << "PP"
                             << "PREPAGO" << prepaid;
    QTest::newRow("cash and prepaid") << "cp" << QStringList{"CONTADO", "PREPAGO"} << "C"
                                      << "EFECTIVO"
                                      << "";
    // The first allowed way in the order cash, credit, prepaid is selected at the start: here
    // credit, although prepaid is allowed too.
    QTest::newRow("credit and prepaid") << "rp" << QStringList{"CRÉDITO", "PREPAGO"} << "CC"
                                        << "CRÉDITO" << credit;
    QTest::newRow("all three") << "crp" << QStringList{"CONTADO", "CRÉDITO", "PREPAGO"} << "C"
                               << "EFECTIVO"
                               << "";
}

void CalculatorPageTest::paymentButtonsFollowTheCompany() {
    QFETCH(QString, flags);
    QFETCH(QStringList, buttons);
    QFETCH(QString, type);
    QFETCH(QString, caption);
    QFETCH(QString, refusal);
    signIn();
    // A reference, so the changes reach the company held by LocalManager. It must be changed
    // before showPage() builds the buttons.
    Company& company = *LocalManager::instance().loginTagResponse.company;
    // The company holds its flags as the texts "1" and "0", not as booleans.
    const auto flag = [&flags](char letter) {
        return flags.contains(QLatin1Char(letter)) ? QStringLiteral("1") : QStringLiteral("0");
    };
    company.allowCash = flag('c');
    company.allowCredit = flag('r');
    company.allowPrepaid = flag('p');
    QVERIFY(showPage(CalculatorPage::kTickMs));

    QStringList shown;
    // Only direct children, so tool buttons nested deeper would not be counted as ways of paying.
    for (QToolButton* button : page_->findChild<QWidget*>("paymentButtons")
                                   ->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        shown << button->text();
    QCOMPARE(shown, buttons);
    QCOMPARE(page_->paymentType(), type);
    QCOMPARE(infoRow("paymentRow"), caption);

    // Enters ₡500 first, so that a refusal can only come from the missing line and not from a
    // missing amount.
    tap(QStringLiteral("quickButton0"));
    tap(QStringLiteral("authorizeButton"));
    if (refusal.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(authorizeBodies().size(), 1, kTimeoutMs);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), refusal, kTimeoutMs);
    // A request sent in spite of the toast would arrive a moment later. The pause gives it time to
    // show up in the log.
    QTest::qWait(100);
    QVERIFY(authorizeBodies().isEmpty());
    // A refusal costs the attendant nothing: the countdown runs and the entered value stays.
    QVERIFY(page_->isCountdownRunning());
    QCOMPARE(display(), QStringLiteral("₡500.00"));
}

// ---- the value ----

void CalculatorPageTest::quickButtonsAddOrReplace_data() {
    QTest::addColumn<bool>("canSum");
    QTest::addColumn<QString>("kind");
    // Quick buttons are numbered from the left: q0, q1 and q5 are ₡500, ₡1,000 and ₡20,000 by
    // amount, while q0 and q1 are 1 and 5 litres by litres.
    QTest::addColumn<QStringList>("taps"); // quick buttons "q<n>", digits "d<n>", "back"
    QTest::addColumn<QString>("shown");

    const QStringList twice{"q0", "q0"};
    QTest::newRow("amount, can sum: ₡500 twice") << true << "" << twice << "₡1,000.00";
    QTest::newRow("amount, no sum: ₡500 twice") << false << "" << twice << "₡500.00";
    QTest::newRow("amount, can sum: ₡20,000 and ₡500")
        << true << "" << QStringList{"q5", "q0"} << "₡20,500.00";
    QTest::newRow("amount, no sum: ₡20,000 then ₡1,000")
        << false << "" << QStringList{"q5", "q1"} << "₡1,000.00";
    QTest::newRow("litres, can sum: 5 and 1")
        << true << "litresKindButton" << QStringList{"q1", "q0"} << "6 LTS";
    // A single litre is shown with the singular unit, "LT" instead of "LTS".
    QTest::newRow("litres, no sum: 5 then 1")
        << false << "litresKindButton" << QStringList{"q1", "q0"} << "1 LT";
    // A digit is appended to the value of a quick button even when the company does not sum: 5
    // followed by 3 is 53, neither 8 nor 3.
    QTest::newRow("litres: 5 then the digit 3")
        << false << "litresKindButton" << QStringList{"q1", "d3"} << "53 LTS";
    QTest::newRow("litres: 53 then back")
        << false << "litresKindButton" << QStringList{"q1", "d3", "back"} << "5 LTS";
    // ₡500 followed by the digit 0 reads ₡5,000: the key multiplies by ten as if the 500 had been
    // typed.
    QTest::newRow("amount: digits after a quick button")
        << true << "" << QStringList{"q0", "d0"} << "₡5,000.00";
    // The second "back" meets a value that is already 0 and must leave it there.
    QTest::newRow("amount: back to nothing")
        << true << "" << QStringList{"d7", "back", "back"} << "₡0.00";
}

void CalculatorPageTest::quickButtonsAddOrReplace() {
    QFETCH(bool, canSum);
    QFETCH(QString, kind);
    QFETCH(QStringList, taps);
    QFETCH(QString, shown);
    signIn();
    // Decides whether a quick button adds to the value or replaces it. It is set before the page
    // is built.
    LocalManager::instance().loginTagResponse.company->canSumGasCalculator =
        canSum ? QStringLiteral("1") : QStringLiteral("0");
    QVERIFY(showPage(CalculatorPage::kTickMs));
    if (!kind.isEmpty())
        tap(kind);
    // Translates the short names: "q1" becomes quickButton1, "d3" digit3, and "back" the key
    // backKey.
    for (const QString& key : taps) {
        if (key == QStringLiteral("back"))
            tap(QStringLiteral("backKey"));
        else if (key.startsWith(QLatin1Char('q')))
            tap(QStringLiteral("quickButton") + key.mid(1));
        else
            tap(QStringLiteral("digit") + key.mid(1));
    }
    QCOMPARE(display(), shown);
    // The large display and the information row must agree. The row that shows the value depends
    // on the kind.
    QCOMPARE(infoRow(kind.isEmpty() ? "amountRow" : "litresRow"), shown);
}

void CalculatorPageTest::fullTankLocksTheKeysAndAProductResetsTheValues() {
    QVERIFY(open());
    // An amount entered beforehand shows that the full tank really replaces it.
    typeDigits(QStringLiteral("1000"));
    tap(QStringLiteral("fullTankButton"));
    QCOMPARE(display(), QStringLiteral("LLENO"));
    // Both values are -1.0 for a full tank, the same numbers requestBodies() finds in the body.
    QCOMPARE(page_->limit().amount(), -1.0);
    QCOMPARE(page_->limit().quantity(), -1.0);
    // There is no value to edit for a full tank, so the keypad and the quick buttons are disabled,
    // not just ignored.
    for (const char* key : {"digit5", "backKey", "quickButton0"})
        QVERIFY2(!page_->findChild<QAbstractButton*>(key)->isEnabled(), key);
    // The current kind again changes nothing.
    tap(QStringLiteral("fullTankButton"));
    QCOMPARE(page_->limit().amount(), -1.0);

    // Another product: both values to 0, the kind stays, and 0.0 and 0.0 are what is sent.
    QTest::mouseClick(page_->findChildren<QAbstractButton*>(QStringLiteral("productButton"))[1],
                      Qt::LeftButton);
    QCOMPARE(page_->selectedProduct()->productName, std::optional<QString>("Regular"));
    QCOMPARE(infoRow("productRow"), QStringLiteral("Regular"));
    QCOMPARE(page_->limit().kind(), DispenseLimit::Kind::fullTank);
    QCOMPARE(page_->limit().amount(), 0.0);
    // Builds the request from the page's current draft without sending it, so the body's values
    // can be checked while the page stays open.
    const std::optional<AuthorizePumpRequest> request = page_->bloc().buildRequest(page_->draft());
    QVERIFY(request);
    QCOMPARE(request->amount, 0.0);
    QCOMPARE(request->quantity, 0.0);
    QCOMPARE(request->unitPrice, QStringLiteral("815.00"));

    // Back to an amount: the keys work again from 0.
    tap(QStringLiteral("amountKindButton"));
    QVERIFY(page_->findChild<QAbstractButton*>("digit5")->isEnabled());
    // The result is ₡3.00 and not ₡10,003.00: the 1000 typed at the start did not survive the
    // change of kind and product.
    typeDigits(QStringLiteral("3"));
    QCOMPARE(display(), QStringLiteral("₡3.00"));
}

void CalculatorPageTest::nothingToAuthorizeSendsNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("digits");
    // Empty marks the row about the largest amount, where nothing is pressed and only the built
    // request is compared.
    QTest::addColumn<QString>("toast");
    const QString noAmount = QStringLiteral("Por favor ingrese un monto");
    QTest::newRow("no amount") << ""
                               << "" << noAmount;
    QTest::newRow("zero litres") << "litresKindButton"
                                 << "0" << noAmount;
    // The keypad cannot pass the largest amount: the last digit is refused, what is shown is
    // what would be sent.
    QTest::newRow("absurdly large") << ""
                                    << "99999999"
                                    << "";
}

void CalculatorPageTest::nothingToAuthorizeSendsNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, digits);
    // The local name hides the method toast(), hence the "this->" further down.
    QFETCH(QString, toast);
    QVERIFY(open());
    if (!kind.isEmpty())
        tap(kind);
    typeDigits(digits);
    if (toast.isEmpty()) {
        // Eight nines were typed and seven are kept: the eighth would have made ₡99,999,999.
        QCOMPARE(display(), QStringLiteral("₡9,999,999.00"));
        QCOMPARE(page_->bloc().buildRequest(page_->draft())->amount, 9'999'999.0);
        return;
    }
    tap(QStringLiteral("authorizeButton"));
    QTRY_COMPARE_WITH_TIMEOUT(this->toast(Toast::Kind::Error), toast, kTimeoutMs);
    QVERIFY(authorizeBodies().isEmpty());
    QVERIFY(!overlayShown());
    // The refusal happens before anything is sent, so the overlay is not shown and the countdown
    // is not held.
    QVERIFY(page_->isCountdownRunning());
}

// ---- countdown ----

void CalculatorPageTest::countdownEndGoesBack() {
    QVERIFY(open(kQuickTickMs));
    QCOMPARE(page_->countdownText(), QStringLiteral("00:30"));
    // It counts down; an exact second in between depends on how busy the machine is.
    QTRY_VERIFY_WITH_TIMEOUT(page_->countdownText() != QStringLiteral("00:30"), kTimeoutMs);
    // Entering values does not hold it back.
    typeDigits(QStringLiteral("5"));
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    // The last tick leaves the page without updating the text, so it stays at 00:01 and does not
    // reach 00:00.
    QCOMPARE(page_->countdownText(), QStringLiteral("00:01"));
    QVERIFY(page_->isLeaving());
    QVERIFY(!page_->isCountdownRunning());
    // Nothing is authorized once the page has left, and it leaves only once.
    page_->authorize();
    // Time for a request or a second departure to appear, before both are ruled out.
    QTest::qWait(200);
    QVERIFY(authorizeBodies().isEmpty());
    QCOMPARE(calls_.size(), 2);
}

void CalculatorPageTest::lineDialogPausesTheCountdown() {
    // Twice the quick tick, 40 ms, so the whole countdown takes about 1.2 s and leaves room to
    // open the dialog before it ends.
    constexpr int kTickMs = 2 * kQuickTickMs;
    QVERIFY(open(kTickMs));
    // Waits until some seconds are gone, so the paused text differs from the 00:30 of a restarted
    // countdown.
    QTRY_VERIFY_WITH_TIMEOUT(page_->secondsLeft() < 26, kTimeoutMs);
    tap(QStringLiteral("prepaidButton"));
    CreditLineDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = window_->findChild<CreditLineDialog*>()) != nullptr,
                             kTimeoutMs);
    QCOMPARE(dialog->kind(), QStringLiteral("PP"));
    const QString paused = page_->countdownText();
    // Far longer than the whole countdown.
    QTest::qWait(35 * kTickMs);
    QCOMPARE(page_->countdownText(), paused);
    QVERIFY(calls_.isEmpty());
    // Cancelled: nothing changes, and the count goes on from where it was.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    // Pressing the prepaid button alone does not change the way of paying. It stays on cash until
    // a line is chosen.
    QCOMPARE(page_->paymentType(), QStringLiteral("C"));
    QVERIFY(!page_->chosenLine());
    QTRY_VERIFY_WITH_TIMEOUT(page_->countdownText() != paused, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
}

// ---- one authorization per confirmation ----

void CalculatorPageTest::oneAuthorizationPerConfirmation_data() {
    QTest::addColumn<QString>("gesture");
    QTest::newRow("double tap") << "double tap";
    QTest::newRow("Enter held") << "held Enter";
    QTest::newRow("tap and Enter while sending") << "tap and Enter";
}

void CalculatorPageTest::oneAuthorizationPerConfirmation() {
    QFETCH(QString, gesture);
    QVERIFY(open());
    // A value from the keypad and a quick button, so there is an amount to authorize.
    typeDigits(QStringLiteral("2"));
    tap(QStringLiteral("quickButton1"));
    // A slow station, so the second press comes while the first is in flight.
    sim_->sim().scriptNextReply("POST", kAuthorizePath, ScriptedReply::delayed(400));
    auto* authorize = page_->findChild<DebouncedButton*>(QStringLiteral("authorizeButton"));
    // The taps fall at about 0, 60 and 310 ms, all within the 400 ms the answer takes: one shortly
    // after the first, one a good while later.
    if (gesture == QStringLiteral("double tap")) {
        QTest::mouseClick(authorize, Qt::LeftButton);
        QTest::qWait(60);
        QTest::mouseClick(authorize, Qt::LeftButton);
        QTest::qWait(250);
        QTest::mouseClick(authorize, Qt::LeftButton);
    } else if (gesture == QStringLiteral("held Enter")) {
        authorize->setFocus();
        // Held longer than the answer takes, so presses also arrive after the page has been
        // granted its authorization and is leaving.
        holdEnter(authorize, 700);
    } else {
        // Calls authorize() on the page itself as well, which bypasses the button and its
        // debouncing. The page's own guard must refuse the second call while the first is under
        // way.
        QTest::mouseClick(authorize, Qt::LeftButton);
        QTest::qWait(250);
        page_->authorize();
        authorize->setFocus();
        QTest::keyClick(authorize, Qt::Key_Return);
    }
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    // A second request would still be on its way when the page leaves, so the counts are taken
    // only after a pause.
    QTest::qWait(300);
    QCOMPARE(authorizeBodies().size(), 1);
    // Checked beside the number of requests: one was received, and one was granted.
    QCOMPARE(sim_->sim().authorizationLog().size(), 1);
    QCOMPARE(calls_.size(), 2);
    QVERIFY(!overlayShown());
}

void CalculatorPageTest::answerAfterTheCountdownWouldHaveEnded_data() {
    QTest::addColumn<bool>("granted");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
}

void CalculatorPageTest::answerAfterTheCountdownWouldHaveEnded() {
    QFETCH(bool, granted);
    QVERIFY(open(kQuickTickMs));
    tap(QStringLiteral("quickButton0"));
    // The answer takes longer than the whole countdown.
    const int slowMs = 40 * kQuickTickMs;
    // Both answers are late by the same 800 ms. The refusal needs its delay set after
    // construction, which is why it is made in a lambda called on the spot.
    sim_->sim().scriptNextReply(
        "POST", kAuthorizePath, granted ? ScriptedReply::delayed(slowMs) : [] {
            ScriptedReply refusal = ScriptedReply::refusal(QStringLiteral("Bomba ocupada"));
            refusal.delayMs = 40 * kQuickTickMs;
            return refusal;
        }());
    tap(QStringLiteral("authorizeButton"));
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), kTimeoutMs);
    const QString during = page_->countdownText();
    // 400 ms are 20 ticks, so a countdown that went on running would clearly show a different
    // text.
    QTest::qWait(slowMs / 2);
    // Paused while the request is in flight: the page cannot leave under it.
    QCOMPARE(page_->countdownText(), during);
    QVERIFY(calls_.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), kTimeoutMs);
    if (granted) {
        QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Success).isEmpty(), false, kTimeoutMs);
    } else {
        // A refusal keeps the page open with the station's own words, and the countdown goes on.
        QCOMPARE(toast(Toast::Kind::Error), QStringLiteral("Bomba ocupada"));
        QVERIFY(calls_.isEmpty());
        QVERIFY(page_->isCountdownRunning());
    }
    // Either way the page leaves once: at once when granted, at the countdown's end otherwise.
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    // 800 ms are longer than a whole countdown of about 600 ms, so a timer left running would make
    // the page leave a second time within it.
    QTest::qWait(40 * kQuickTickMs);
    QCOMPARE(calls_.size(), 2);
    QCOMPARE(authorizeBodies().size(), 1);
}

// ---- faults ----

void CalculatorPageTest::faults_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("toast");
    const QString refused = QStringLiteral("La bomba 1 está bloqueada");
    // The station's own message is shown as it came, for a refusal as well as for a server error
    // with an envelope.
    QTest::newRow("refusal") << ScriptedReply::refusal(refused) << refused;
    QTest::newRow("500 with an envelope")
        << ScriptedReply::serverError(QStringLiteral("Falla interna del servidor"))
        << QStringLiteral("Falla interna del servidor");
    QTest::newRow("malformed body") << ScriptedReply::malformedBody() << kGeneric;
    // The status says SUCCESS but the message is a number. The page must treat this as an error
    // and not as a grant.
    QTest::newRow("wrong JSON type")
        << ScriptedReply::json(R"({"status":"SUCCESS","msg":7})") << kGeneric;
    QTest::newRow("no envelope") << ScriptedReply::json(R"({"result":"ok"})") << kGeneric;
    // No answer to a request that went out: the pump tells it was not granted.
    QTest::newRow("slow beyond the transfer time-out")
        << ScriptedReply::delayed(kShortTransferMs + 1200) << kNotGranted;
    // Here too the request went out and no answer came back, so the page checks the pump and
    // reports the result of that check instead of the generic error.
    QTest::newRow("dropped connection") << ScriptedReply::dropped() << kNotGranted;
}

void CalculatorPageTest::faults() {
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, toast);
    // The short time-out makes the slow answer, 1600 ms, fail after about 400 ms. The countdown
    // keeps its normal pace so that it does not end during the test.
    QVERIFY(open(CalculatorPage::kTickMs, kShortTransferMs));
    tap(QStringLiteral("litresKindButton"));
    typeDigits(QStringLiteral("20"));
    sim_->sim().scriptNextReply("POST", kAuthorizePath, reply);
    tap(QStringLiteral("authorizeButton"));

    QTRY_COMPARE_WITH_TIMEOUT(this->toast(Toast::Kind::Error), toast, kTimeoutMs);
    QVERIFY(!overlayShown());
    // Busy state and overlay must be released after each kind of failure, or the second press
    // below would do nothing.
    QVERIFY(!page_->isBusy());
    QVERIFY(calls_.isEmpty());
    QVERIFY(page_->isCountdownRunning());
    // The station saw the failed authorization once: nothing was sent again on its own.
    QCOMPARE(authorizeBodies().size(), 1);
    // What the attendant entered is all still there, and the page authorizes it.
    QCOMPARE(display(), QStringLiteral("20 LTS"));
    // The scripted reply was for one request only, so this one gets the simulator's ordinary
    // answer.
    tap(QStringLiteral("authorizeButton"));
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    // Two requests were received but one was granted: the failed one left no authorization behind.
    QCOMPARE(sim_->sim().authorizationLog().size(), 1);
    QCOMPARE(authorizeBodies().size(), 2);
}

// ---- authorizations whose answer was lost ----

void CalculatorPageTest::anUnansweredAuthorizationIsCheckedFirst_data() {
    QTest::addColumn<ScriptedReply>("fault");
    // Whether the station granted the authorization although the page got no answer. It decides
    // which of the two endings is expected.
    QTest::addColumn<bool>("carriedOut");
    QTest::newRow("carried out, then dropped") << ScriptedReply::carriedOutThenDropped() << true;
    // The answer comes 1200 ms after the request, when the client has already given up at 400 ms.
    QTest::newRow("carried out, answered after the time-out")
        << ScriptedReply::carriedOutAnsweredAfter(kShortTransferMs + 800) << true;
    QTest::newRow("dropped before it was carried out") << ScriptedReply::dropped() << false;
    QTest::newRow("not carried out before the time-out")
        << ScriptedReply::delayed(kShortTransferMs + 800) << false;
}

// Whatever became of the lost answer, the station ends with one authorization after the
// attendant does what the page says: leave when it was granted, press AUTORIZAR again when not
// (the same authorization, so the same hash).
void CalculatorPageTest::anUnansweredAuthorizationIsCheckedFirst() {
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, carriedOut);
    QVERIFY(open(CalculatorPage::kTickMs, kShortTransferMs));
    typeDigits(QStringLiteral("5000"));
    sim_->sim().scriptNextReply("POST", kAuthorizePath, fault);
    // A monitor slow enough to see what the page says while it checks.
    sim_->sim().scriptNextReply("GET", kMonitorPath, ScriptedReply::delayed(250));
    tap(QStringLiteral("authorizeButton"));
    // Being unsure is shown as an error toast, with the overlay still up: the page stays locked
    // until the check has an answer.
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kChecking, kTimeoutMs);
    QVERIFY(overlayShown());
    QVERIFY(page_->isBusy());
    if (carriedOut) {
        QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Success), kGrantedAnyway, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    } else {
        // The checking message gives way to the result. The page is free again and the entered
        // amount is unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kNotGranted, kTimeoutMs);
        QVERIFY(!overlayShown());
        QVERIFY(calls_.isEmpty());
        QVERIFY(page_->isCountdownRunning());
        QCOMPARE(display(), QStringLiteral("₡5,000.00"));
        tap(QStringLiteral("authorizeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
        const QStringList hashes = authorizationHashes();
        QCOMPARE(hashes.size(), 2);
        // The same hash marks the second request as a repetition of the first, not as a new
        // authorization.
        QCOMPARE(hashes.at(1), hashes.at(0));
    }
    // 1300 ms, longer than the 1200 ms of the slowest scripted answer.
    QTest::qWait(kShortTransferMs + 900); // any late answer has come and gone
    QCOMPARE(sim_->sim().authorizationLog().size(), 1);
    QCOMPARE(authorizeBodies().size(), carriedOut ? 1 : 2);
    // One check is enough: once the page knows that nothing was granted, the next press sends
    // without asking the monitor again.
    QCOMPARE(monitorRequests(), 1);
    QVERIFY(!overlayShown());
}

// The counterpart of the repeated authorization above: when the attendant changes the value after
// a lost answer, the next request must carry a new hash.
void CalculatorPageTest::aChangedAuthorizationIsANewOne() {
    QVERIFY(open(CalculatorPage::kTickMs, kShortTransferMs));
    typeDigits(QStringLiteral("5000"));
    // Only the authorization is dropped. The check that follows gets an ordinary answer and finds
    // nothing granted.
    sim_->sim().scriptNextReply("POST", kAuthorizePath, ScriptedReply::dropped());
    tap(QStringLiteral("authorizeButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kNotGranted, kTimeoutMs);
    // Whether the quick button adds to the ₡5,000 or replaces it, the amount is no longer the one
    // of the first request.
    tap(QStringLiteral("quickButton0"));
    tap(QStringLiteral("authorizeButton"));
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    const QStringList hashes = authorizationHashes();
    QCOMPARE(hashes.size(), 2);
    QVERIFY(hashes.at(1) != hashes.at(0));
    QCOMPARE(sim_->sim().authorizationLog().size(), 1);
}

// While the station's state is not known, AUTORIZAR checks again and sends nothing.
void CalculatorPageTest::aFailedCheckIsRepeatedBeforeSending() {
    QVERIFY(open(CalculatorPage::kTickMs, kShortTransferMs));
    typeDigits(QStringLiteral("5000"));
    sim_->sim().scriptNextReply("POST", kAuthorizePath, ScriptedReply::dropped());
    // The check is lost as well, so the page cannot tell whether the pump was authorized.
    sim_->sim().scriptNextReply("GET", kMonitorPath, ScriptedReply::dropped());
    tap(QStringLiteral("authorizeButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kNotChecked, kTimeoutMs);
    QVERIFY(!overlayShown());
    // The bloc remembers that the question is open, and this is what turns the next press into a
    // check.
    QVERIFY(page_->bloc().isCheckPending());
    tap(QStringLiteral("authorizeButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kNotGranted, kTimeoutMs);
    // Still the first request only: the second press asked the monitor, which makes two checks,
    // and sent no authorization.
    QCOMPARE(authorizeBodies().size(), 1);
    QCOMPARE(monitorRequests(), 2);
    // Now that the pump is known not to be authorized, the third press sends the request.
    tap(QStringLiteral("authorizeButton"));
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    QCOMPARE(authorizeBodies().size(), 2);
    QCOMPARE(sim_->sim().authorizationLog().size(), 1);
}

void CalculatorPageTest::regresarGoesBackOnce() {
    QVERIFY(open(kQuickTickMs));
    tap(QStringLiteral("backButton"));
    // Compared without waiting: the callbacks are called within the click itself.
    QCOMPARE(calls_, (QStringList{"user:none", "page:0"}));
    QVERIFY(!page_->isCountdownRunning());
    // Clicked directly and not through tap(), so it does not wait for a cool-down, like an
    // impatient second tap.
    QTest::mouseClick(page_->findChild<QAbstractButton*>("backButton"), Qt::LeftButton);
    // Longer than the whole quick countdown, so its end would have added a second departure by
    // now.
    QTest::qWait(40 * kQuickTickMs);
    QCOMPARE(calls_.size(), 2);
}

// Creates the QApplication and runs the private slots in the order of their declaration. The
// generated moc code is included below because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(CalculatorPageTest)
#include "calculator_page_test.moc"
