// The main screen: navigation state and what the content area shows, the token dropped on every
// return home, the frame at different window widths, the logo gesture, the menu entries' tag
// login flow and the settings entry.

#include "await_task.h"
#include "sim_fixture.h"
#include "stomp_broker.h"
#include "test_env.h"

#include "bloc/login_pump_bloc.h"
#include "resources/api_provider.h"
#include "resources/icon_text.h"
#include "resources/local_manager.h"
#include "resources/memory_secret_store.h"
#include "resources/navigator.h"
#include "resources/password_text_field.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/slide_switch.h"
#include "resources/stomp_client.h"
#include "resources/toast.h"
#include "screens/auth/auth_screen.h"
#include "screens/main/calculator_page.h"
#include "screens/main/login_tag_dialog.h"
#include "screens/main/main_screen.h"
#include "screens/main/settings_dialog.h"
#include "screens/main/working_day_page.h"
#include "screens/pumps/pump_grid.h"
#include "screens/pumps/pumps_page.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <qcoro/qcorotimer.h>

// Drives the main screen through its change methods and through mouse clicks, then checks the page
// numbers, the widget shown, the labels and the stored token. Cases about the screen's own state
// use ScriptedMainScreen, whose tag dialog is a timer and a queued reply; those about requests,
// the pump feed or the real dialog run a MainScreen against a simulator that records what it
// receives. LocalManager and PreferencesManager are shared by the whole process, so init and
// cleanup give each test a new environment. awaitTask finishes a change before the checks, while
// the QTRY macros poll for whatever animations, timers or the network bring later. The metatypes
// let page kinds and payloads travel in test table columns.
Q_DECLARE_METATYPE(MainScreen::PageKind)
Q_DECLARE_METATYPE(MainScreen::PagePayload)

namespace {

// Upper bound for one polled wait. The QTRY macros return as soon as the condition holds, so a
// passing run does not spend this time. It has to stay well above the 500 ms that a menu entry
// needs from click to page.
constexpr int kTimeoutMs = 2000;
const QString kStation = QStringLiteral("Estación La Sabana");
const QString kToken = QStringLiteral("tok-123");

using Kind = MainScreen::PageKind;
using Payload = MainScreen::PagePayload;
using OrderItems = QList<OrderItem>;

// A document line told apart by its product code.
OrderItem coded(const QString& code) {
    OrderItem item;
    item.productCode = code;
    return item;
}

OperationCenter stationNamed(const QString& name) {
    OperationCenter station;
    station.idOperationCenter = QStringLiteral("11");
    station.dsOperationCenter = name;
    return station;
}

// First and last name joined by a space give "Andrea Solano Quesada", the text the attendant label
// checks compare with. Changing a name here breaks those literals.
User attendant() {
    User user;
    user.idUser = QStringLiteral("7");
    user.name = QStringLiteral("Andrea");
    user.lastName = QStringLiteral("Solano Quesada");
    return user;
}

// The forecourt value is text. On page 2 with an attendant set, "2" leads to Kind::Invoice and "1"
// to Kind::Finish.
Company companyManaging(const QString& forecourt) {
    Company company;
    company.idCompany = QStringLiteral("1");
    company.manageForecourt = forecourt;
    return company;
}

// fp is the id as decimal text, so pumpNumbered(3) has fp "3". The tests tell pumps apart by that
// text, not by id.
Pump pumpNumbered(qint64 id) {
    Pump pump;
    pump.id = id;
    pump.fp = QString::number(id);
    return pump;
}

// The user is filled in for the exact status "SUCCESS" alone. A reply with "success" or "ERROR"
// carries the token but no attendant, as a refused tag would.
LoginTagResponse tagLogin(const QString& status, const QString& msg) {
    LoginTagResponse reply;
    reply.base.status = status;
    reply.base.msg = msg;
    reply.appToken = kToken;
    if (status == QStringLiteral("SUCCESS"))
        reply.user = attendant();
    return reply;
}

// A main screen whose attendant tag dialog is scripted: it stays "open" for a moment and then
// yields the queued reply, keeping a successful one in the attendant cache as the tag login does.
class ScriptedMainScreen : public MainScreen {
public:
    // The feed address is fixed so that secondPageSlidesInFromTheRight can compare it with the one
    // the first monitor received.
    explicit ScriptedMainScreen(const QString& station = kStation)
        : MainScreen(HttpClient(QStringLiteral("k")), QStringLiteral("ws://127.0.0.1:1/ws"),
                     stationNamed(station)) {}

    // An empty optional plays a dialog closed without a result. The reply is copied and not used
    // up, so a second request would yield it again.
    std::optional<LoginTagResponse> nextTagLogin;
    // One entry for each request, in order. Comparing the whole list shows both that a click asked
    // exactly once and which check it asked for.
    QList<bool> shiftChecks;
    // Part of the timing menuEntryFlow measures: these 100 ms plus the screen's own 400 ms make
    // 500 ms from click to result.
    int dialogOpenMs = 100;

protected:
    // A QCoro task runs at once up to its first suspension, so the flag is recorded before the
    // click that caused the request returns. The reply is copied before the wait, which means that
    // a later change of nextTagLogin does not affect a dialog already "open".
    QCoro::Task<std::optional<LoginTagResponse>> requestTagLogin(bool shiftCheck) override {
        shiftChecks << shiftCheck;
        const std::optional<LoginTagResponse> reply = nextTagLogin;
        QTimer open;
        open.setSingleShot(true);
        open.start(dialogOpenMs);
        // Awaiting the running timer suspends this coroutine until the timeout and leaves the
        // event loop free. The timer lives in the coroutine's frame, so it outlasts the
        // suspension.
        co_await open;
        if (reply && reply->base.isSuccess())
            LocalManager::instance().loginTagResponse = *reply;
        // A refused reply is handed back as well, but by then it has not touched the cache, so the
        // content decision still sees the login that was there before.
        co_return reply;
    }
};

// The tag-login company the content decision reads from the attendant cache.
void setTagLoginCompany(const std::optional<Company>& company) {
    // Replaces just the company of the cached login; an empty optional means no company. It stays
    // in the singleton until init resets the data, so a test has to set it after init and before
    // the page decision it wants to influence.
    LocalManager::instance().loginTagResponse.company = company;
}

// A secret store whose removals take a while, to see what happens before they are done.
class SlowSecretStore : public SecretStore {
public:
    // Public so that a test can use writeNow and readNow on it directly, past the delay and
    // without awaiting a task.
    MemorySecretStore inner;

    QCoro::Task<QString> read(QString key) override { return inner.read(std::move(key)); }
    QCoro::Task<void> write(QString key, QString value) override {
        return inner.write(std::move(key), std::move(value));
    }
    // The key is taken by value because the coroutine uses it after the suspension, when a
    // reference to the caller's string could be dangling. The value stays readable for the whole
    // 150 ms, since removeNow runs after the wait.
    QCoro::Task<void> remove(QString key) override {
        QTimer slow;
        slow.setSingleShot(true);
        slow.start(150);
        co_await slow;
        inner.removeNow(key);
    }
};

// A dropped token reads as an empty string. A read that yields no value gives "?", which equals
// neither the empty string nor kToken, so a failed read cannot pass for a dropped token.
QString storedToken() {
    return awaitTask(PreferencesManager::getAppToken()).value.value_or("?");
}

template <class T>
T* child(const QWidget& screen, const char* name) {
    // Searches the whole subtree, not just direct children, and gives null when name and type do
    // not both match. Most callers use the result without a check, so renaming an object in the
    // screen shows up here as a crash rather than a failed comparison.
    return screen.findChild<T*>(QString::fromLatin1(name));
}

// The slide switch that holds the page shown (there is none while a menu page is open).
SlideSwitch* slideOf(const MainScreen& screen) {
    // Relies on the switch being the page's direct parent. With any other parent the cast gives
    // null, which is how menuPagesReplaceTheContentAtOnce recognises a page outside the pair.
    QWidget* page = screen.shownPageWidget();
    return page ? qobject_cast<SlideSwitch*>(page->parentWidget()) : nullptr;
}

// findChildren leaves out the object it is called on, so a page that is itself a label is looked
// at first. Labels with empty text do not count, which lets a blank page hold them and still pass
// as empty.
bool showsText(const QWidget* page) {
    if (const auto* label = qobject_cast<const QLabel*>(page); label && !label->text().isEmpty())
        return true;
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [](const QLabel* label) { return !label->text().isEmpty(); });
}

// Set VARKO_GRAB_DIR to keep pictures of the screen for a look.
void grabIfAsked(QWidget& widget, const QString& name) {
    // An unset and an empty variable both mean no picture. Saving does not create the directory,
    // and its result is not looked at, so a wrong path costs the picture but not the test.
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills the table for
// the slot named before the suffix, which then runs once for each row, with init and cleanup
// around each of these runs. A new test has to be declared here, not just defined.
class MainScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contentDecision_data();
    void contentDecision();
    void returnsHomeDropTheToken_data();
    void returnsHomeDropTheToken();
    void theTokenIsDroppedBeforeThePageChanges();
    void payloads_data();
    void payloads();
    void pageTwoWithoutAttendantShowsAnEmptyArea();
    void secondPageSlidesInFromTheRight();
    void menuPagesReplaceTheContentAtOnce();
    void pagesShareTheScreensProgressOverlay();

    void frameAtWindowWidth_data();
    void frameAtWindowWidth();
    void theVersionLeavesTheBillingButtonClear_data();
    void theVersionLeavesTheBillingButtonClear();
    void longStationNameIsCut();
    void attendantIsShownWhileSet();

    void nineLogoTapsDoNothingTheTenthSignsOut();

    void menuEntryFlow_data();
    void menuEntryFlow();

    void menuEntryWithTheTagDialog_data();
    void menuEntryWithTheTagDialog();

    void settingsEntryOpensTheDialogWithTheStoredPrinters();
    void aStartSendsNoTokenAnEarlierRunLeft();

    void switchingBetweenOpenAndCloseShiftKeepsOnePage();
    void everyMenuPageLeadsBackToANewMonitor_data();
    void everyMenuPageLeadsBackToANewMonitor();

    void pageOneHostsTheCalculator();
    void backHomeRebuildsTheMonitor();

private:
    // Exists from init to cleanup, so a test may rely on it, for example for the settings path
    // when it configures another secret store.
    std::unique_ptr<TestEnv> env_;
};

// The environment comes first, then the cached login is cleared. Without the reset, a company or
// attendant left by one test would change which page the next one gets.
void MainScreenTest::init() {
    env_ = std::make_unique<TestEnv>();
    LocalManager::instance().resetData();
}

void MainScreenTest::cleanup() {
    // Dialogs and toasts delete themselves later; let them go before the next test.
    QTest::qWait(0);
    // A null receiver makes this run the pending deletions of all objects of the thread. It has to
    // happen before env_ is reset, so that widgets are destroyed while the environment they were
    // made in still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    env_.reset();
}

// ---- navigation and content ----

void MainScreenTest::contentDecision_data() {
    QTest::addColumn<int>("menuPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("pump");
    QTest::addColumn<bool>("user");
    QTest::addColumn<QString>("forecourt"); // of the tag-login company; "none": no company
    QTest::addColumn<Kind>("expected");

    // The rows spell out an order of precedence. Menu pages 1 to 4 win over the page number,
    // whatever that is; 0 and the unknown 5 leave the choice to it. Page 0 then needs nothing,
    // page 1 needs both pump and attendant, and page 2 needs the attendant but no pump. Missing
    // conditions and unknown page numbers give Kind::Empty.
    QTest::newRow("home") << 0 << 0 << false << false << "none" << Kind::Pumps;
    QTest::newRow("home with attendant and pump") << 0 << 0 << true << true << "2" << Kind::Pumps;
    QTest::newRow("calculator") << 0 << 1 << true << true << "none" << Kind::Calculator;
    QTest::newRow("calculator without pump") << 0 << 1 << false << true << "none" << Kind::Empty;
    QTest::newRow("calculator without attendant")
        << 0 << 1 << true << false << "none" << Kind::Empty;
    QTest::newRow("billing, forecourt 2") << 0 << 2 << false << true << "2" << Kind::Invoice;
    QTest::newRow("billing, forecourt 1") << 0 << 2 << false << true << "1" << Kind::Finish;
    // The empty text means a company whose forecourt value is absent, which differs from "none",
    // where there is no company at all. Both bill through Kind::Finish.
    QTest::newRow("billing, forecourt absent") << 0 << 2 << true << true << "" << Kind::Finish;
    QTest::newRow("billing, no tag-login company")
        << 0 << 2 << false << true << "none" << Kind::Finish;
    QTest::newRow("billing without attendant") << 0 << 2 << true << false << "2" << Kind::Empty;
    QTest::newRow("unknown page") << 0 << 3 << true << true << "2" << Kind::Empty;
    QTest::newRow("open shift over the calculator")
        << 1 << 1 << true << true << "none" << Kind::OpenShift;
    QTest::newRow("close shift") << 2 << 0 << false << false << "none" << Kind::CloseShift;
    QTest::newRow("deposits") << 3 << 2 << false << true << "2" << Kind::Deposits;
    QTest::newRow("documents") << 4 << 0 << false << true << "none" << Kind::Documents;
    QTest::newRow("unknown menu page shows the pair")
        << 5 << 1 << true << true << "none" << Kind::Calculator;
}

// Checks each row twice: first the static decision on a plain state, then a screen brought to the
// same state through its change methods. The second part shows that the screen feeds the decision
// what the first part assumed.
void MainScreenTest::contentDecision() {
    QFETCH(int, menuPage);
    QFETCH(int, page);
    QFETCH(bool, pump);
    QFETCH(bool, user);
    QFETCH(QString, forecourt);
    QFETCH(Kind, expected);

    std::optional<Company> company;
    if (forecourt != QStringLiteral("none")) {
        company = companyManaging(forecourt);
        if (forecourt.isEmpty())
            company->manageForecourt.reset();
    }
    // The order is page, then menu page, the reverse of the table's columns. Both are int, so
    // swapping them would still compile.
    const MainScreen::ContentState state{page, menuPage, pump, user, company};
    QCOMPARE(MainScreen::getPage(state), expected);

    // The screen shows what the decision says once the pages brought it to that state.
    setTagLoginCompany(company);
    ScriptedMainScreen screen;
    if (user)
        screen.onUpdateUser(attendant());
    // A pump reaches the screen as the payload of a page change. The change after it carries no
    // payload and so keeps the pump: "home with attendant and pump" goes to page 1 with pump 3,
    // then to page 0.
    if (pump)
        awaitTask(screen.onChangePage({1, pumpNumbered(3)}));
    awaitTask(screen.onChangePage({page, std::monostate{}}));
    awaitTask(screen.onChangeMenuPage(menuPage));
    QCOMPARE(screen.shownPage(), expected);
    QVERIFY(screen.shownPageWidget());
    QCOMPARE(screen.shownPageWidget()->accessibleName(), MainScreen::pageTitle(expected));
}

void MainScreenTest::returnsHomeDropTheToken_data() {
    QTest::addColumn<QString>("change"); // "page" or "menu"
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("dropped");

    // Just the two changes to 0 drop the token, one through the page number and one through the
    // menu page. The other rows guard against dropping it while an attendant is still at work.
    QTest::newRow("page change to the monitor") << "page" << 0 << true;
    QTest::newRow("menu change to none") << "menu" << 0 << true;
    QTest::newRow("page change to the calculator") << "page" << 1 << false;
    QTest::newRow("page change to billing") << "page" << 2 << false;
    QTest::newRow("menu change to deposits") << "menu" << 3 << false;
}

void MainScreenTest::returnsHomeDropTheToken() {
    QFETCH(QString, change);
    QFETCH(int, target);
    QFETCH(bool, dropped);

    ScriptedMainScreen screen;
    // Both numbers start away from 0, so that a change to 0 is a real one. The token is stored
    // after these steps, which means that only the change under test can be what removes it.
    awaitTask(screen.onChangePage({2, std::monostate{}}));
    awaitTask(screen.onChangeMenuPage(4));
    awaitTask(PreferencesManager::setAppToken(kToken));

    if (change == QStringLiteral("page"))
        awaitTask(screen.onChangePage({target, std::monostate{}}));
    else
        awaitTask(screen.onChangeMenuPage(target));

    QCOMPARE(storedToken(), dropped ? QString() : kToken);
    // Each kind of change is checked on its own number. In the row "menu change to none"
    // menuPage() must be 0, and page() may still be 2.
    QCOMPARE(change == QStringLiteral("page") ? screen.page() : screen.menuPage(), target);
}

void MainScreenTest::theTokenIsDroppedBeforeThePageChanges() {
    auto slow = std::make_shared<SlowSecretStore>();
    // The slow store replaces the environment's secret store while the settings file stays the
    // same. It has to be in place before the changes home, whose removal of the token is what
    // takes the 150 ms.
    PreferencesManager::configure(slow, env_->settingsFilePath());
    ScriptedMainScreen screen;
    screen.onUpdateUser(attendant());
    awaitTask(screen.onChangePage({1, pumpNumbered(3)}));
    awaitTask(screen.onChangeMenuPage(3));
    // Written past the preferences, straight into the inner store, once the screen is on page 1
    // with menu page 3. The two changes home below are then what has to clear it.
    slow->inner.writeNow(PreferencesManager::prefKeyAppToken, kToken);

    // The tasks are deliberately not awaited. Each runs up to its wait for the store and then
    // returns here, and since no event loop turns before the next checks, the old numbers 1 and 3
    // must still stand. Dropping a QCoro task does not stop its coroutine, so both changes go on
    // later.
    screen.onChangePage({0, std::monostate{}});
    screen.onChangeMenuPage(0);
    // While the store is still clearing the token, nothing has changed yet.
    QCOMPARE(screen.page(), 1);
    QCOMPARE(screen.menuPage(), 3);
    QCOMPARE(screen.shownPage(), Kind::Deposits);
    // Polling turns the event loop, the store's timers fire after 150 ms and both changes
    // complete. When the numbers have become 0, the token must already be gone.
    QTRY_COMPARE_WITH_TIMEOUT(screen.menuPage(), 0, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(screen.page(), 0, kTimeoutMs);
    QCOMPARE(slow->inner.readNow(PreferencesManager::prefKeyAppToken), QString());
    QCOMPARE(screen.shownPage(), Kind::Pumps);
}

void MainScreenTest::payloads_data() {
    QTest::addColumn<Payload>("payload");
    QTest::addColumn<QString>("pump");      // selected pump's id afterwards
    QTest::addColumn<QStringList>("items"); // order items' product ids afterwards

    const OrderItems items{coded(QStringLiteral("p7")), coded(QStringLiteral("p8"))};
    // Each row starts from pump 3 and one item, p1, as set up in payloads(). A payload replaces
    // the part it belongs to and leaves the other: pump 5 gives "5" with p1 kept, the items p7 and
    // p8 keep pump "3".
    QTest::newRow("a pump replaces the pump")
        << Payload(pumpNumbered(5)) << "5" << QStringList{"p1"};
    QTest::newRow("order items replace the items")
        << Payload(items) << "3" << QStringList{"p7", "p8"};
    QTest::newRow("no payload keeps both") << Payload() << "3" << QStringList{"p1"};
    // A payload that is neither a pump nor a list of items is accepted and ignored, so the page
    // still changes.
    QTest::newRow("another kind keeps both")
        << Payload(QVariant(QStringLiteral("otro"))) << "3" << QStringList{"p1"};
    // An empty list is still a list: unlike a change without payload, it wipes the stored items.
    QTest::newRow("an empty item list replaces the items")
        << Payload(OrderItems{}) << "3" << QStringList{};
}

void MainScreenTest::payloads() {
    QFETCH(Payload, payload);
    QFETCH(QString, pump);
    QFETCH(QStringList, items);

    ScriptedMainScreen screen;
    // The pump is brought in by one change and the items by another, then the screen goes home
    // without a payload. The row "no payload keeps both" thereby also shows that a return home
    // leaves pump and items in place.
    awaitTask(screen.onChangePage({1, pumpNumbered(3)}));
    awaitTask(screen.onChangePage({2, OrderItems{coded(QStringLiteral("p1"))}}));
    awaitTask(screen.onChangePage({0, std::monostate{}}));
    QCOMPARE(screen.page(), 0);

    awaitTask(screen.onChangePage({1, payload}));

    QCOMPARE(screen.page(), 1);
    QVERIFY(screen.selectedPump().has_value());
    // Compares fp, although the column is described as the id; pumpNumbered makes them the same
    // text.
    QCOMPARE(screen.selectedPump()->fp, std::optional<QString>(pump));
    QStringList ids;
    // An item without a product code adds an empty entry instead of being skipped, so a wrong
    // number of items still fails the comparison.
    for (const OrderItem& item : screen.orderItems())
        ids << item.productCode.value_or(QString());
    QCOMPARE(ids, items);
}

void MainScreenTest::pageTwoWithoutAttendantShowsAnEmptyArea() {
    ScriptedMainScreen screen;
    // Forecourt "2" makes the later page Kind::Invoice, so the attendant is the one condition that
    // keeps the area empty at first.
    setTagLoginCompany(companyManaging(QStringLiteral("2")));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    awaitTask(screen.onChangePage({2, OrderItems{coded(QStringLiteral("p1"))}}));
    // The switch is looked up on each poll. The checks wait for the slide's end because until then
    // the leaving monitor can still be in view.
    QTRY_VERIFY_WITH_TIMEOUT(!slideOf(screen)->isSliding(), kTimeoutMs);
    QCOMPARE(screen.shownPage(), Kind::Empty);
    QVERIFY(screen.shownPageWidget()->isVisible());
    QVERIFY(!showsText(screen.shownPageWidget()));

    // With an attendant the same page number bills.
    screen.onUpdateUser(attendant());
    // Setting the attendant alone is enough to decide the content again; no page change is needed,
    // and the new page is there as soon as the call returns.
    QCOMPARE(screen.shownPage(), Kind::Invoice);
    QVERIFY(showsText(screen.shownPageWidget()));
}

void MainScreenTest::secondPageSlidesInFromTheRight() {
    ScriptedMainScreen screen;
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // QPointer becomes null when the widget is deleted, which is how the test later sees that a
    // page was dropped and not just hidden.
    QPointer<QWidget> monitor = screen.shownPageWidget();
    QCOMPARE(screen.shownPage(), Kind::Pumps);
    QCOMPARE(qobject_cast<PumpsPage*>(monitor.data())->socketUrl(),
             QStringLiteral("ws://127.0.0.1:1/ws"));

    screen.onUpdateUser(attendant());
    awaitTask(screen.onChangePage({1, pumpNumbered(3)}));
    QPointer<QWidget> calculator = screen.shownPageWidget();
    QCOMPARE(screen.shownPage(), Kind::Calculator);
    auto* slide = slideOf(screen);
    // The slide has already begun when the awaited change is done. The next check samples it 60 ms
    // in, so the slide has to last longer than that for the positions to be somewhere between
    // start and end.
    QVERIFY(slide->isSliding());
    QTest::qWait(60);
    QVERIFY2(calculator->x() > 0, "the calculator comes in from the right");
    QVERIFY2(monitor->x() < 0, "the monitor leaves to the left");
    QTRY_VERIFY_WITH_TIMEOUT(!slide->isSliding(), kTimeoutMs);
    QCOMPARE(calculator->x(), 0);
    // The monitor that left is dropped, feed and all.
    QTRY_VERIFY_WITH_TIMEOUT(!monitor, kTimeoutMs);

    // Going home: the calculator leaves to the right and is dropped, and a new monitor, with
    // the feed address known now, comes in from the left.
    screen.onUpdateSocketUrl(QStringLiteral("ws://10.0.0.2:8080/ws"));
    awaitTask(screen.onChangePage({0, std::monostate{}}));
    QPointer<QWidget> home = screen.shownPageWidget();
    QVERIFY(qobject_cast<PumpsPage*>(home.data()));
    QTest::qWait(60);
    // The leaving page has to survive its own slide. This check also keeps the next line from
    // reading the position of a deleted widget.
    QVERIFY(calculator);
    QVERIFY(calculator->x() > 0);
    QVERIFY(home->x() < 0);
    QTRY_VERIFY_WITH_TIMEOUT(!calculator, kTimeoutMs);
    QCOMPARE(home->x(), 0);
    QCOMPARE(qobject_cast<PumpsPage*>(home.data())->socketUrl(),
             QStringLiteral("ws://10.0.0.2:8080/ws"));
}

void MainScreenTest::menuPagesReplaceTheContentAtOnce() {
    ScriptedMainScreen screen;
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.onUpdateUser(attendant());
    awaitTask(screen.onChangePage({1, pumpNumbered(3)}));
    QTRY_VERIFY_WITH_TIMEOUT(!slideOf(screen)->isSliding(), kTimeoutMs);

    awaitTask(screen.onChangeMenuPage(2));
    QCOMPARE(screen.shownPage(), Kind::CloseShift);
    // A menu page is not a child of the slide switch, so there is no slide to wait for.
    QVERIFY(!slideOf(screen));
    QTRY_VERIFY_WITH_TIMEOUT(screen.shownPageWidget()->isVisible(), kTimeoutMs);
    // A widget's geometry is in its parent's coordinates, so being equal to the content area's
    // rect means that the page starts at 0,0 and fills the area completely.
    QTRY_COMPARE_WITH_TIMEOUT(screen.shownPageWidget()->geometry(),
                              screen.findChild<QWidget*>("contentArea")->rect(), kTimeoutMs);
    // The switch with the page pair may stay alive, but it must not be visible through or beside
    // the menu page.
    const QList<SlideSwitch*> slides = screen.findChildren<SlideSwitch*>();
    QVERIFY(std::none_of(slides.begin(), slides.end(),
                         [](const SlideSwitch* slide) { return slide->isVisible(); }));

    // Back from the menu page, the pair shows the page that was current, without sliding.
    awaitTask(screen.onChangeMenuPage(0));
    QCOMPARE(screen.page(), 1);
    QCOMPARE(screen.shownPage(), Kind::Calculator);
    QVERIFY(!slideOf(screen)->isSliding());
}

void MainScreenTest::pagesShareTheScreensProgressOverlay() {
    ScriptedMainScreen screen;
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    awaitTask(screen.onChangeMenuPage(3));

    showProgress(screen.shownPageWidget());
    // The search starts at the page and ends at an overlay that belongs to the screen. Its size is
    // the whole screen, so the top bar and the side menu are covered too while work is in
    // progress.
    auto* overlay = ProgressOverlay::find(screen.shownPageWidget());
    QVERIFY(overlay);
    QCOMPARE(overlay->parentWidget(), &screen);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), screen.rect());
    hideProgress(screen.shownPageWidget());
    QVERIFY(!overlay->isVisible());
}

// ---- frame ----

void MainScreenTest::frameAtWindowWidth_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("wide");

    QTest::newRow("1366x768") << QSize(1366, 768) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
    // The border lies between 500 and 501: at 501 the station name and the settings entry are
    // shown, at 500 they are hidden. The height plays no part.
    QTest::newRow("501x700") << QSize(501, 700) << true;
    QTest::newRow("500x700") << QSize(500, 700) << false;
    QTest::newRow("480x700") << QSize(480, 700) << false;
}

void MainScreenTest::frameAtWindowWidth() {
    QFETCH(QSize, size);
    QFETCH(bool, wide);

    ScriptedMainScreen screen;
    screen.onUpdateUser(attendant());
    screen.resize(size);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // All the positions below are worked out from the requested size. If a minimum size in the
    // layout made the window larger, they would mean nothing, so this is checked first.
    QCOMPARE(screen.size(), size);

    auto* station = child<QLabel>(screen, "stationLabel");
    auto* settings = child<QAbstractButton>(screen, "settingsButton");
    QCOMPARE(station->isVisible(), wide);
    QCOMPARE(settings->isVisible(), wide);
    if (wide) {
        QCOMPARE(settings->accessibleName(), QStringLiteral("CONFIGURACIÓN"));
        // QRect::right() is the last column inside the rectangle, x + width - 1. Being less than
        // the window's width therefore means that no pixel is cut off.
        QVERIFY(settings->geometry().right() < size.width());
    }
    QVERIFY(child<QLabel>(screen, "storePicture")->isVisible());
    auto* attendantLabel = child<QLabel>(screen, "attendantLabel");
    QVERIFY(attendantLabel->isVisible());
    QCOMPARE(attendantLabel->accessibleName(), QStringLiteral("Andrea Solano Quesada"));
    // The full name is expected at both ends: in a large window there is room, and at 500 or less
    // the hidden settings entry makes room. Of the listed sizes just 501x700 falls into the other
    // branch.
    if (size.width() >= 1366 || !wide) {
        QCOMPARE(attendantLabel->text(), QStringLiteral("Andrea Solano Quesada"));
    } else {
        // Just over 500 the settings entry leaves little room: the name is cut, not overlapped.
        const QString shown = attendantLabel->text();
        // The expected text is worked out from the label's own font and width, so the test does
        // not depend on which font is installed. The check after it makes sure that the name
        // really was cut.
        QCOMPARE(shown,
                 attendantLabel->fontMetrics().elidedText(QStringLiteral("Andrea Solano Quesada"),
                                                          Qt::ElideRight, attendantLabel->width()));
        QVERIFY(shown != QStringLiteral("Andrea Solano Quesada"));
    }
    if (size.width() >= 1366)
        QCOMPARE(station->text(), kStation);

    // Nothing in the top bar overlaps anything else.
    QList<QRect> top;
    for (const char* name :
         {"logoButton", "storePicture", "stationLabel", "attendant", "settingsButton"}) {
        // The parts are compared in the screen's coordinates, since their own geometry is relative
        // to whichever widget holds them. Hidden parts and parts without width take no space and
        // are left out.
        const QWidget* part = child<QWidget>(screen, name);
        if (part->isVisible() && part->width() > 0)
            top << QRect(part->mapTo(&screen, QPoint()), part->size());
    }
    for (qsizetype i = 0; i < top.size(); ++i) {
        QVERIFY(top[i].right() < size.width());
        // Starting at i + 1 looks at each pair once and never compares a part with itself. With
        // all five parts visible that is ten pairs.
        for (qsizetype j = i + 1; j < top.size(); ++j)
            QVERIFY2(!top[i].intersects(top[j]),
                     qPrintable(QStringLiteral("parts %1 and %2").arg(i).arg(j)));
    }

    auto* logo = child<QAbstractButton>(screen, "logoButton");
    QCOMPARE(logo->pos(), QPoint(0, 0));
    QCOMPARE(logo->width(), 170);
    const QRect content = child<QWidget>(screen, "contentArea")->geometry();
    // The content starts right of the 110 px side menu and below the 50 px top bar. At 1366x768
    // that is 1256x718. The logo, 170 wide, reaches past the menu column, so the two widths must
    // not be taken for one.
    QCOMPARE(content, QRect(110, 50, size.width() - 110, size.height() - 50));
    auto* version = child<QLabel>(screen, "versionLabel");
    // This literal has to be changed together with the version the label shows.
    QCOMPARE(version->text(), QStringLiteral("v1.0.17"));
    QVERIFY(version->isVisible());
    QVERIFY(content.contains(version->geometry()));
    // The label must reach into the last 100 px on the right and the last 40 px at the bottom: at
    // 1366x768 its right edge lies beyond 1266 and its bottom beyond 728.
    QVERIFY(version->geometry().right() > size.width() - 100);
    QVERIFY(version->geometry().bottom() > size.height() - 40);

    // The side menu: four entries, bottom left, always enabled.
    const QStringList entries{"menuOpenShift", "menuCloseShift", "menuDeposits", "menuDocuments"};
    const QStringList captions{"ABRIR\nTURNO", "CERRAR\nTURNO", "DEPÓSITOS", "FACTURAS"};
    // Carries the bottom edge of the entry before, so that each entry must start below the last.
    // After the loop it belongs to the documents entry, which has to end within 60 px of the
    // window's bottom; that is what puts the menu at the bottom left.
    int lastBottom = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto* entry = child<QAbstractButton>(screen, qPrintable(entries[i]));
        QCOMPARE(entry->text(), captions[i]);
        QVERIFY(entry->isVisible() && entry->isEnabled());
        const QRect place(entry->mapTo(&screen, QPoint()), entry->size());
        QVERIFY(place.right() < 110);
        QVERIFY(place.top() > lastBottom);
        lastBottom = place.bottom();
    }
    QVERIFY(lastBottom > size.height() - 60);
    grabIfAsked(screen, QStringLiteral("main_screen_%1x%2").arg(size.width()).arg(size.height()));
}

void MainScreenTest::theVersionLeavesTheBillingButtonClear_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pumps");
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QByteArray name =
            QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        // The two pump counts give two layouts, since the button may sit elsewhere when the grid
        // has to scroll. Each size is tried with both, which makes four rows.
        QTest::newRow(name + ", all pumps in sight") << size << 6;
        QTest::newRow(name + ", the grid scrolls") << size << 40;
    }
}

void MainScreenTest::theVersionLeavesTheBillingButtonClear() {
    QFETCH(QSize, size);
    QFETCH(int, pumps);
    SimFixture sim;
    PreferencesManager::setCompany(companyManaging(QStringLiteral("2")));
    PreferencesManager::setOperationCenter(stationNamed(kStation));
    // The pumps differ in their number alone, so the grid's size is the one thing that varies
    // between the rows.
    nlohmann::ordered_json monitor = nlohmann::ordered_json::array();
    for (int number = 1; number <= pumps; ++number)
        monitor.push_back({{"id", number},
                           {"fp", std::to_string(number)},
                           {"status", "1"},
                           {"tstat", "I"},
                           {"pstat", "i"},
                           {"productName", "Súper"}});
    // Has to be queued before the screen exists, because the monitor asks for its pumps by itself
    // and the scripted answer serves the next matching request.
    sim.sim().scriptNextReply(
        "GET", QStringLiteral("/public/pumps/monitor"),
        ScriptedReply::object({{"status", "SUCCESS"}, {"msg", "Bombas"}, {"monitor", monitor}}));
    MainScreen screen(sim.client(), sim.sim().stompUrl(), stationNamed(kStation));
    screen.resize(size);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* page = qobject_cast<PumpsPage*>(screen.shownPageWidget());
    QVERIFY(page);
    // The grid may have more cells than pumps, hence "at least" and not "equal". The button is
    // looked up after this, when the monitor's answer has been laid out.
    QTRY_COMPARE_WITH_TIMEOUT(page->grid()->cellCount() >= pumps, true, kTimeoutMs);
    auto* billing = page->findChild<QWidget*>(QStringLiteral("billingButton"));
    QTRY_VERIFY_WITH_TIMEOUT(billing && billing->isVisible(), kTimeoutMs);
    QTest::qWait(100);
    grabIfAsked(screen, QStringLiteral("main_screen_billing_%1x%2_%3_pumps")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(pumps));
    // The button is mapped from deep inside the page to the screen. The label's geometry is used
    // as it stands, which is right as long as the label is a direct child of the screen.
    const QRect button(billing->mapTo(&screen, QPoint()), billing->size());
    const QRect version = child<QLabel>(screen, "versionLabel")->geometry();
    QVERIFY2(!button.intersects(version),
             qPrintable(QStringLiteral("button bottom %1, version top %2")
                            .arg(button.bottom())
                            .arg(version.top())));
    // Both stay in the window, the version still at its bottom right.
    QVERIFY(screen.rect().contains(button) && screen.rect().contains(version));
    QVERIFY(version.right() > size.width() - 100 && version.bottom() > size.height() - 40);
}

void MainScreenTest::longStationNameIsCut() {
    const QString name = QStringLiteral("Estación de servicio Heredia Centro, costado sur de la "
                                        "iglesia de El Carmen, frente al parque");
    ScriptedMainScreen screen(name);
    screen.onUpdateUser(attendant());
    screen.resize(900, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    auto* station = child<QLabel>(screen, "stationLabel");
    QVERIFY(station->isVisible());
    // U+2026 is the single ellipsis character, not three dots. Taking one character off the end
    // therefore leaves the visible part, which must be the beginning of the full name.
    QVERIFY(station->text().endsWith(QChar(0x2026)));
    QVERIFY(name.startsWith(station->text().chopped(1)));
    // The cut is for the eye only: the accessible name keeps the full text.
    QCOMPARE(station->accessibleName(), name);
    // One line, clear of the attendant on its right.
    QCOMPARE(station->text().count(QLatin1Char('\n')), 0);
    QVERIFY(station->geometry().right() < child<QWidget>(screen, "attendant")->geometry().left());

    // A window wide enough shows the whole name.
    screen.resize(1920, 700);
    // Checked without waiting, so the text has to be worked out again during the resize itself,
    // from the full name and not from the cut one.
    QCOMPARE(station->text(), name);
}

void MainScreenTest::attendantIsShownWhileSet() {
    ScriptedMainScreen screen;
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* attendant = child<QWidget>(screen, "attendant");
    QVERIFY(!attendant->isVisible());

    // The leading :: reaches the helper function, which the local variable of the same name hides
    // here.
    User user = ::attendant();
    user.lastName.reset();
    screen.onUpdateUser(user);
    QVERIFY(attendant->isVisible());
    QVERIFY(child<QWidget>(screen, "attendantDot")->isVisible());
    // Trimming allows for a space that joining the first name with an absent last name may leave
    // behind.
    QCOMPARE(child<QLabel>(screen, "attendantLabel")->text().trimmed(), QStringLiteral("Andrea"));

    screen.onUpdateUser(std::nullopt);
    QVERIFY(!attendant->isVisible());
    QVERIFY(!screen.currentUser().has_value());
}

// ---- logo gesture ----

void MainScreenTest::nineLogoTapsDoNothingTheTenthSignsOut() {
    PreferencesManager::setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    PreferencesManager::setOperationCenter(stationNamed(kStation));
    awaitTask(PreferencesManager::setAppToken(kToken));

    Navigator navigator;
    // The screen sits in a navigator because signing out replaces it there. The pointer shows at
    // the end that the old screen was deleted, without the test deleting it.
    QPointer<ScriptedMainScreen> screen = new ScriptedMainScreen;
    navigator.push(screen);
    navigator.resize(1366, 768);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    QSignalSpy signedOut(screen.data(), &MainScreen::signedOut);
    auto* logo = child<QAbstractButton>(*screen, "logoButton");

    for (int tap = 1; tap <= 9; ++tap) {
        QTest::mouseClick(logo, Qt::LeftButton);
        // The taps need not be quick.
        QTest::qWait(tap == 5 ? 300 : 5);
    }
    // The pause of 300 ms after the fifth tap does not reset the count, so slow tapping still adds
    // up.
    QCOMPARE(screen->logoTapCount(), 9);
    QTest::qWait(50);
    QCOMPARE(signedOut.count(), 0);
    QCOMPARE(navigator.top(), screen.data());
    // Reading the base URL gives the stored one with /api-gas at its end. After nine taps it must
    // be unchanged, like the token and the top of the navigator.
    QCOMPARE(PreferencesManager::getBaseUrl(), QStringLiteral("http://127.0.0.1:9/api-gas"));
    QCOMPARE(storedToken(), kToken);

    // The tenth tap starts a sign-out that finishes later, hence the polling for the signal. What
    // follows relies on the signal coming after the work: the sign-in screen is the only one left,
    // and base URL, station and token are cleared.
    QTest::mouseClick(logo, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(signedOut.count(), 1, kTimeoutMs);
    QVERIFY(qobject_cast<AuthScreen*>(navigator.top()));
    QCOMPARE(navigator.count(), 1);
    QCOMPARE(PreferencesManager::getBaseUrl(), QString());
    QVERIFY(!PreferencesManager::getOperationCenter().has_value());
    QCOMPARE(storedToken(), QString());
    // The old screen may outlive its own sign-out for a moment, so its deletion is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!screen, kTimeoutMs);
}

// ---- menu entries ----

void MainScreenTest::menuEntryFlow_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("menuPage");
    QTest::addColumn<bool>("shiftCheck");
    QTest::addColumn<QString>("status"); // "" = the dialog closed without a result
    QTest::addColumn<QString>("msg");
    QTest::addColumn<Kind>("shown");

    // The shift entries ask for no shift check, since an attendant without an open shift must be
    // able to open one. Deposits and documents do ask for it.
    QTest::newRow("open shift") << "menuOpenShift" << 1 << false << "SUCCESS"
                                << "Bienvenido" << Kind::OpenShift;
    QTest::newRow("close shift") << "menuCloseShift" << 2 << false << "SUCCESS"
                                 << "Bienvenido" << Kind::CloseShift;
    QTest::newRow("deposits") << "menuDeposits" << 3 << true << "SUCCESS"
                              << "Bienvenido" << Kind::Deposits;
    QTest::newRow("documents") << "menuDocuments" << 4 << true << "SUCCESS"
                               << "Bienvenido" << Kind::Documents;
    QTest::newRow("refused tag") << "menuDeposits" << 0 << true << "ERROR"
                                 << "El usuario no tiene un turno abierto" << Kind::Pumps;
    // The status is compared with its case: "success" counts as a refusal, so the page stays
    // closed and the message is shown as an error.
    QTest::newRow("status in other case") << "menuOpenShift" << 0 << false << "success"
                                          << "Etiqueta no registrada" << Kind::Pumps;
    QTest::newRow("dialog closed") << "menuDocuments" << 0 << true << ""
                                   << "" << Kind::Pumps;
}

void MainScreenTest::menuEntryFlow() {
    QFETCH(QString, entry);
    QFETCH(int, menuPage);
    QFETCH(bool, shiftCheck);
    QFETCH(QString, status);
    QFETCH(QString, msg);
    QFETCH(Kind, shown);

    ScriptedMainScreen screen;
    if (!status.isEmpty())
        screen.nextTagLogin = tagLogin(status, msg);
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Stored by the test, because the scripted dialog stores no token. It shows that opening a
    // menu page leaves the token alone.
    awaitTask(PreferencesManager::setAppToken(kToken));

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(child<QAbstractButton>(screen, qPrintable(entry)), Qt::LeftButton);
    // Can be checked right after the click: the handler and the scripted request both run up to
    // their first wait before mouseClick returns.
    QCOMPARE(screen.shiftChecks, QList<bool>{shiftCheck});

    if (menuPage != 0) {
        QTRY_COMPARE_WITH_TIMEOUT(screen.menuPage(), menuPage, kTimeoutMs);
        // The dialog was open 100 ms, then the screen waited another 400 ms.
        QVERIFY2(clock.elapsed() >= 480, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(screen.shownPage(), shown);
        QVERIFY(screen.currentUser().has_value());
        auto* attendantLabel = child<QLabel>(screen, "attendantLabel");
        QVERIFY(attendantLabel->isVisible());
        QCOMPARE(attendantLabel->text(), QStringLiteral("Andrea Solano Quesada"));
        QCOMPARE(storedToken(), kToken);
        QVERIFY(screen.findChildren<Toast*>().isEmpty());
        grabIfAsked(screen, QStringLiteral("main_screen_menu_%1").arg(menuPage));
        return;
    }
    if (!msg.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!screen.findChildren<Toast*>().isEmpty(), kTimeoutMs);
        // A refusal takes as long as a success: 100 ms of dialog and 400 ms of waiting. The limit
        // of 480 leaves 20 ms for timers that fire a little early.
        QVERIFY(clock.elapsed() >= 480);
        const Toast* toast = screen.findChildren<Toast*>().constFirst();
        QCOMPARE(toast->kind(), Toast::Kind::Error);
        QCOMPARE(toast->title(), QStringLiteral("Error"));
        QCOMPARE(toast->message(), msg);
    } else {
        // There is nothing to poll for when nothing should happen, so the test waits past the 500
        // ms at which a toast would have come up.
        QTest::qWait(700);
        QVERIFY(screen.findChildren<Toast*>().isEmpty());
    }
    QCOMPARE(screen.menuPage(), 0);
    QCOMPARE(screen.shownPage(), shown);
    // Without a successful tag no attendant may stay set, or the page decision would treat
    // somebody as identified.
    QVERIFY(!screen.currentUser().has_value());
    QVERIFY(!child<QWidget>(screen, "attendant")->isVisible());
}

// ---- settings entry ----

void MainScreenTest::settingsEntryOpensTheDialogWithTheStoredPrinters() {
    SimFixture sim;
    Printer coupons{QStringLiteral("Cupones Pista"), QStringLiteral("Junto a las bombas")};
    // Just the coupons printer is stored, so the dialog must show that one and leave the document
    // printer without a choice. It is set before the dialog opens, because the dialog starts from
    // the stored values.
    PreferencesManager::setCouponsPrinter(coupons);
    MainScreen screen(sim.client(), QString(), stationNamed(kStation));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QTest::mouseClick(child<QAbstractButton>(screen, "settingsButton"), Qt::LeftButton);
    // Found without waiting, so the click has to open the dialog directly, before the printer list
    // has arrived.
    QPointer<SettingsDialog> dialog = screen.findChild<SettingsDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isClosableByOutsideTap());
    QVERIFY(!dialog->documentChoice().has_value());
    QCOMPARE(dialog->couponsChoice(), std::optional<Printer>(coupons));
    // The description is compared on its own, so the check holds whatever Printer's comparison
    // covers.
    QCOMPARE(dialog->couponsChoice()->printerDescription, coupons.printerDescription);
    QTRY_VERIFY_WITH_TIMEOUT(sim.lastRequest(QStringLiteral("/public/print/list")), kTimeoutMs);

    // A tap outside the card closes it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kTimeoutMs);
}

// A run killed while an attendant was identified left its token in the store. The next start
// identifies nobody: the monitor and the printer list go out without a token, and the store no
// longer holds it.
void MainScreenTest::aStartSendsNoTokenAnEarlierRunLeft() {
    SimFixture sim;
    // The test keeps this store and passes it to both configure calls. That is what lets the token
    // outlast the first "run", as a system's secret store would outlast the process.
    auto secrets = std::make_shared<MemorySecretStore>();
    PreferencesManager::configure(secrets, env_->settingsFilePath());
    awaitTask(PreferencesManager::setAppToken(kToken));
    // The next start.
    PreferencesManager::configure(secrets, env_->settingsFilePath());
    // Has to come before the screen is made: the monitor sends its request by itself once the
    // screen is up, and a token still stored then could go out with it.
    PreferencesManager::dropAppTokenAtStart();
    MainScreen screen(sim.client(), QString(), stationNamed(kStation));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTRY_VERIFY_WITH_TIMEOUT(sim.lastRequest(QStringLiteral("/public/pumps/monitor")), kTimeoutMs);
    QTest::mouseClick(child<QAbstractButton>(screen, "settingsButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(sim.lastRequest(QStringLiteral("/public/print/list")), kTimeoutMs);

    for (const char* path : {"/public/pumps/monitor", "/public/print/list"}) {
        // Not null here, because both paths were waited for above.
        const ReceivedRequest* request = sim.lastRequest(QString::fromLatin1(path));
        QVERIFY2(!request->hasHeader("APP-token"), path);
        // The key must still be there. This keeps the check for the missing token from passing on
        // a request that carries no headers of this kind at all.
        QVERIFY2(request->hasHeader("API-key"), path);
    }
    QCOMPARE(secrets->readNow(PreferencesManager::prefKeyAppToken), QString());
}

// ---- the shift pages ----

void MainScreenTest::switchingBetweenOpenAndCloseShiftKeepsOnePage() {
    SimFixture sim;
    // Counts over all requests the simulator has recorded, so the number only grows: 1 after
    // opening, 2 once the closing count has loaded its own denominations.
    const auto denominationLoads = [&sim] {
        return std::count_if(sim.sim().requests().begin(), sim.sim().requests().end(),
                             [](const ReceivedRequest& request) {
                                 return request.path.endsWith(
                                     QStringLiteral("/attendant/currencyDenomination"));
                             });
    };
    MainScreen screen(sim.client(), sim.sim().stompUrl(), stationNamed(kStation));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.onUpdateUser(attendant());
    awaitTask(screen.onChangeMenuPage(1));
    auto* page = qobject_cast<WorkingDayPage*>(screen.shownPageWidget());
    QVERIFY(page);
    QVERIFY(page->isOpening());
    QTRY_COMPARE_WITH_TIMEOUT(denominationLoads(), 1, kTimeoutMs);

    // Goes from 1 to 2 directly, without a return home in between. The same widget must be shown
    // and switch its own mode, so the pointer taken before stays valid.
    awaitTask(screen.onChangeMenuPage(2));
    QCOMPARE(screen.shownPage(), Kind::CloseShift);
    QCOMPARE(screen.shownPageWidget(), page);
    QVERIFY(!page->isOpening());
    QCOMPARE(page->accessibleName(), MainScreen::pageTitle(Kind::CloseShift));
    // The closing count starts afresh.
    QTRY_COMPARE_WITH_TIMEOUT(denominationLoads(), 2, kTimeoutMs);
}

// ---- the way back ----

void MainScreenTest::everyMenuPageLeadsBackToANewMonitor_data() {
    QTest::addColumn<int>("menuPage");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("open shift") << 1 << Kind::OpenShift;
    QTest::newRow("close shift") << 2 << Kind::CloseShift;
    QTest::newRow("deposits") << 3 << Kind::Deposits;
    QTest::newRow("documents") << 4 << Kind::Documents;
}

void MainScreenTest::everyMenuPageLeadsBackToANewMonitor() {
    QFETCH(int, menuPage);
    QFETCH(Kind, kind);
    SimFixture sim;
    PreferencesManager::setCompany(companyManaging(QStringLiteral("1")));
    PreferencesManager::setOperationCenter(stationNamed(kStation));
    const auto monitorLoads = [&sim] {
        return std::count_if(sim.sim().requests().begin(), sim.sim().requests().end(),
                             [](const ReceivedRequest& request) {
                                 return request.path.endsWith(QStringLiteral("/pumps/monitor"));
                             });
    };
    MainScreen screen(sim.client(), sim.sim().stompUrl(), stationNamed(kStation));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // The first load must be recorded before the screen leaves the monitor. Otherwise the count of
    // 2 at the end would not prove that a second monitor did the loading.
    QTRY_COMPARE_WITH_TIMEOUT(monitorLoads(), 1, kTimeoutMs);
    QPointer<QWidget> firstMonitor = screen.shownPageWidget();

    awaitTask(PreferencesManager::setAppToken(kToken));
    screen.onUpdateUser(attendant());
    awaitTask(screen.onChangeMenuPage(menuPage));
    QCOMPARE(screen.shownPage(), kind);
    // Each of the four menu pages has to contain a button of this name.
    auto* back =
        screen.shownPageWidget()->findChild<QAbstractButton*>(QStringLiteral("backButton"));
    QVERIFY(back);
    QTRY_VERIFY_WITH_TIMEOUT(back->isVisible(), kTimeoutMs);
    QTest::mouseClick(back, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(screen.shownPage(), Kind::Pumps, kTimeoutMs);
    QCOMPARE(screen.menuPage(), 0);
    // The button does more than close the page: the attendant is cleared and the token dropped as
    // well, so the next person has to identify again.
    QVERIFY(!screen.currentUser().has_value());
    QCOMPARE(storedToken(), QString());
    // The monitor is a new one that loads the pumps again.
    QTRY_COMPARE_WITH_TIMEOUT(monitorLoads(), 2, kTimeoutMs);
    // firstMonitor is null if the old monitor has been deleted by now, and the check holds in that
    // case too.
    QVERIFY(screen.shownPageWidget() != firstMonitor.data());
}

// ---- the calculator and the way home ----

void MainScreenTest::pageOneHostsTheCalculator() {
    SimFixture sim;
    PreferencesManager::setCompany(companyManaging(QStringLiteral("1")));
    PreferencesManager::setOperationCenter(stationNamed(kStation));
    // Carlos takes pump 1 as the take-over does: tag login and the pump's products.
    LoginPumpBloc takeOver(Repository(ApiProvider(sim.client())));
    const Outcome<std::optional<LoginTagResponse>> login =
        awaitTask(takeOver.validateUser(QStringLiteral("1001"), pumpNumbered(1)));
    // Checked from the outside in: the call gave a value, the value holds a reply, and the reply
    // is a success. The rest of the test needs the login this leaves in the cache.
    QVERIFY(login.value && *login.value && (*login.value)->base.isSuccess());
    MainScreen screen(sim.client(), sim.sim().stompUrl(), stationNamed(kStation));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    screen.onUpdateUser(LocalManager::instance().loginTagResponse.user);
    awaitTask(screen.onChangePage({1, pumpNumbered(1)}));
    QCOMPARE(screen.shownPage(), Kind::Calculator);
    auto* calculator = qobject_cast<CalculatorPage*>(screen.shownPageWidget());
    QVERIFY(calculator);
    QCOMPARE(calculator->accessibleName(), MainScreen::pageTitle(Kind::Calculator));
    QCOMPARE(calculator->pump().fp, std::optional<QString>("1"));
    QCOMPARE(calculator->findChild<IconText*>(QStringLiteral("attendantRow"))->text(),
             QStringLiteral("Carlos Mora Vargas"));
    // The two products were not loaded by the screen in this test body but come with the take-over
    // above, which is why the login goes through the real bloc and not a made-up reply.
    QCOMPARE(calculator->products().size(), 2);
    // The page shares the screen's progress overlay.
    QCOMPARE(ProgressOverlay::find(calculator), ProgressOverlay::find(&screen));

    // "REGRESAR": home, without attendant, the token dropped.
    awaitTask(PreferencesManager::setAppToken(kToken));
    // The button moves with its page during the slide, so the click waits until the page is at
    // rest.
    QTRY_VERIFY_WITH_TIMEOUT(!slideOf(screen)->isSliding(), kTimeoutMs);
    QTest::mouseClick(calculator->findChild<QAbstractButton*>(QStringLiteral("backButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(screen.shownPage(), Kind::Pumps, kTimeoutMs);
    QCOMPARE(screen.page(), 0);
    QVERIFY(!screen.currentUser());
    QCOMPARE(storedToken(), QString());

    // The next pump gets a calculator of its own.
    screen.onUpdateUser(LocalManager::instance().loginTagResponse.user);
    // The attendant is set again first, because going home cleared it, and page 1 without one
    // would be empty.
    awaitTask(screen.onChangePage({1, pumpNumbered(3)}));
    auto* next = qobject_cast<CalculatorPage*>(screen.shownPageWidget());
    QVERIFY(next);
    QVERIFY(next != calculator);
    QCOMPARE(next->findChild<QLabel*>(QStringLiteral("pumpNumber"))->text(), QStringLiteral("3"));
}

void MainScreenTest::backHomeRebuildsTheMonitor() {
    SimFixture sim;
    PreferencesManager::setCompany(companyManaging(QStringLiteral("1")));
    PreferencesManager::setOperationCenter(stationNamed(kStation));
    StompBroker& broker = sim.sim().stompBroker();
    const auto monitorLoads = [&sim] {
        return std::count_if(sim.sim().requests().begin(), sim.sim().requests().end(),
                             [](const ReceivedRequest& request) {
                                 return request.path.endsWith(QStringLiteral("/pumps/monitor"));
                             });
    };
    MainScreen screen(sim.client(), sim.sim().stompUrl(), stationNamed(kStation));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Both the HTTP load and the subscription have to be in place before the screen leaves, so
    // that the later counts of 2 stand for a second monitor and not for a late first one.
    QTRY_COMPARE_WITH_TIMEOUT(monitorLoads(), 1, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(PumpsPage::kPumpsDestination), 1,
                              kTimeoutMs);
    QPointer<QWidget> firstMonitor = screen.shownPageWidget();
    // Watched separately from the page, to see that the connection ends together with the monitor
    // that owns the feed.
    QPointer<StompClient> firstClient =
        qobject_cast<PumpsPage*>(firstMonitor.data())->stompClient();
    QVERIFY(firstClient && firstClient->isActive());

    screen.onUpdateUser(attendant());
    awaitTask(screen.onChangePage({1, pumpNumbered(1)}));
    QCOMPARE(screen.shownPage(), Kind::Calculator);
    // The monitor behind the calculator is gone with its feed: nothing goes stale out of sight.
    QTRY_VERIFY_WITH_TIMEOUT(!firstMonitor, kTimeoutMs);
    // The client may be deleted or merely stopped at this point; both end the feed. The broker's
    // session count below confirms it from the other side.
    QVERIFY(!firstClient || !firstClient->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(broker.sessionCount(), 0, kTimeoutMs);

    screen.onUpdateUser(std::nullopt);
    awaitTask(screen.onChangePage({0, std::monostate{}}));
    QCOMPARE(screen.shownPage(), Kind::Pumps);
    auto* monitor = qobject_cast<PumpsPage*>(screen.shownPageWidget());
    QVERIFY(monitor);
    QVERIFY(monitor != firstMonitor.data());
    // A new monitor: the pumps loaded again and the feed connected afresh.
    QTRY_COMPARE_WITH_TIMEOUT(monitorLoads(), 2, kTimeoutMs);
    // connectCount adds up over the test while sessionCount tells what is open now. Two connects
    // with one session mean that the first connection was closed and not left running beside the
    // second.
    QTRY_COMPARE_WITH_TIMEOUT(broker.connectCount(), 2, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(PumpsPage::kPumpsDestination), 1,
                              kTimeoutMs);
    QCOMPARE(broker.sessionCount(), 1);
    QVERIFY(monitor->stompClient()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!monitor->displayedPumps().isEmpty(), kTimeoutMs);

    // Redraws at home keep the monitor it has.
    screen.onUpdateUser(attendant());
    QCOMPARE(screen.shownPageWidget(), monitor);
    // Gives a wrongly repeated load time to arrive, so that the count of 2 is not read too early.
    QTest::qWait(100);
    QCOMPARE(monitorLoads(), 2);
}

QTEST_MAIN(MainScreenTest)

// The real tag dialog against the simulator's demo attendants: 1001 has an open working day
// in the current shift, 1002 none, 1003 one of another shift.
void MainScreenTest::menuEntryWithTheTagDialog_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("menuPage"); // 0: the menu page stays closed
    QTest::addColumn<QString>("alert");

    const QString notOpen =
        QStringLiteral("Su turno no se encuentra abierto.\nPor favor abra su turno para continuar");
    QTest::newRow("deposits, shift open") << "menuDeposits"
                                          << "1001" << 3 << "";
    QTest::newRow("deposits, no shift") << "menuDeposits"
                                        << "1002" << 0 << notOpen;
    // The tag is typed with a space on each side and must still be taken as 1003. "mismatch" is a
    // marker and not the message, whose text contains shift times that vary.
    QTest::newRow("documents, other shift") << "menuDocuments"
                                            << " 1003 " << 0 << "mismatch";
    // The same tag that is refused for deposits is accepted here, as this entry asks for no shift
    // check.
    QTest::newRow("open shift needs none") << "menuOpenShift"
                                           << "1002" << 1 << "";
    QTest::newRow("close shift of another shift") << "menuCloseShift"
                                                  << "1003" << 2 << "";
}

void MainScreenTest::menuEntryWithTheTagDialog() {
    QFETCH(QString, entry);
    QFETCH(QString, tag);
    QFETCH(int, menuPage);
    QFETCH(QString, alert);

    SimFixture sim;
    // A plain MainScreen, because ScriptedMainScreen would replace the very dialog this test is
    // about.
    MainScreen screen(sim.client(), sim.sim().stompUrl(), stationNamed(kStation));
    screen.resize(1366, 768);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QTest::mouseClick(child<QAbstractButton>(screen, qPrintable(entry)), Qt::LeftButton);
    LoginTagDialog* dialog = nullptr;
    // The pointer is assigned inside the polled expression, so it holds the dialog from the last
    // attempt. The search starts at the window, as the dialog need not be a child of the screen.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = screen.window()->findChild<LoginTagDialog*>()) != nullptr,
                             kTimeoutMs);
    // The field must have the focus by itself, since a tag reader types without anybody clicking
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->tagField() && dialog->tagField()->lineEdit()->hasFocus(),
                             kTimeoutMs);
    // The reader types the tag and ends it with Enter.
    QTest::keyClicks(dialog->tagField()->lineEdit(), tag);
    QTest::keyClick(dialog->tagField()->lineEdit(), Qt::Key_Return);

    if (menuPage != 0) {
        QTRY_COMPARE_WITH_TIMEOUT(screen.menuPage(), menuPage, kTimeoutMs);
        QVERIFY(screen.currentUser().has_value());
        // Here the token comes from the real login, so the test can ask only that there is one.
        QVERIFY(!awaitTask(PreferencesManager::getAppToken()).value.value_or(QString()).isEmpty());
        return;
    }
    // Leaving the tag form means that the answer has arrived; the alert is looked up after that.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->step() != LoginTagDialog::Step::tagForm, kTimeoutMs);
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("alertMessage"));
    QVERIFY(message);
    if (alert == QStringLiteral("mismatch")) {
        QVERIFY2(message->text().startsWith(
                     QStringLiteral("Lo sentimos el turno actual de la estación es [")),
                 qPrintable(message->text()));
        // The hour may have one or two digits, the minutes have two, and the time ends in AM or
        // PM. The pattern checks the form, because the values depend on the simulator's shifts.
        QVERIFY(message->text().contains(QRegularExpression(
            QStringLiteral("abierto el día \\[\\d{2}/\\d{2}/\\d{4} \\d{1,2}:\\d{2} (AM|PM)\\]"))));
    } else {
        QCOMPARE(message->text(), alert);
    }
    // The alert's only way out closes the dialog without opening the menu page.
    QTest::mouseClick(child<QAbstractButton>(*dialog, "closeButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!screen.window()->findChild<LoginTagDialog*>(), kTimeoutMs);
    // Longer than the 400 ms the screen waits after a dialog has closed, so a menu page opened by
    // mistake would show by now.
    QTest::qWait(500);
    QCOMPARE(screen.menuPage(), 0);
}

#include "main_screen_test.moc"
