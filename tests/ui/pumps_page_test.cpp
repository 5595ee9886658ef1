/*
 * Runs a pumps page against a simulated HTTP server and a local STOMP broker and checks what it
 * draws, which dialogs it opens and what it reports to its owner. A test first prepares the server
 * replies, the stored preferences and the login data, then opens the page, waits for its grid and
 * taps, publishes frames or resizes. A page subclass replaces the dialogs with canned answers
 * unless a test asks for the real ones. The page's callbacks append to lists in the test object,
 * and those lists are what the tests read afterwards. Replies and login data have to be in place
 * before the step that uses them, and the page has to be destroyed before the broker and the
 * server.
 */
#include "bloc/pumps_bloc.h"
#include "finger.h"
#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "model/response/login_tag_response.h"
#include "model/sale_point.h"
#include "resources/debounced_button.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/search_text_field.h"
#include "resources/stomp_client.h"
#include "resources/toast.h"
#include "screens/main/billing_dialog.h"
#include "screens/main/billing_page.h"
#include "screens/main/login_pump_dialog.h"
#include "screens/main/product_tab.h"
#include "screens/main/product_table_model.h"
#include "screens/main/summary_tab.h"
#include "screens/main/transactions_dialog.h"
#include "screens/main/transactions_page.h"
#include "screens/pumps/pump_grid.h"
#include "screens/pumps/pump_tile.h"
#include "screens/pumps/pumps_page.h"
#include "sim_fixture.h"
#include "stomp_broker.h"
#include "test_env.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QtTest>
#include <algorithm>

// QTest data columns keep their values in a QVariant, so a type used with addColumn and QFETCH has
// to be declared to the meta-type system, at global scope. TakeOverResult is such a column in
// several of the _data functions below.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(PumpsPage::TakeOverResult)

namespace {

// Upper limit for the QTRY macros. They return as soon as their condition holds, so a generous
// value slows down failing runs and not passing ones.
constexpr int kTimeoutMs = 5000;

// Builds an idle-looking pump by default, with no personName, amount or volume. Tests rely on
// those keys being absent: they add the ones they need, and a tile without them is expected to
// return empty texts. The number serves as both the numeric id and the text "fp", which is what
// the tests compare.
Json pumpJson(int number, const char* tstat = "I", const char* pstat = "i") {
    return Json{{"id", number},          {"fp", std::to_string(number)},
                {"status", "1"},         {"tstat", tstat},
                {"pstat", pstat},        {"idProduct", "1"},
                {"productName", "Súper"}};
}

// Wraps a pump list in the envelope of a successful monitor load. The same function serves an
// empty array, which is still a success and not a failed load.
QByteArray monitorReply(const Json& pumps) {
    return QByteArray::fromStdString(Json{{"status", "SUCCESS"}, {"monitor", pumps}}.dump());
}

// Numbers start at 1 while grid cells start at 0, so cell 2 shows the pump whose fp is "3". Many
// expectations below depend on this offset.
Json pumps(int count) {
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(pumpJson(i));
    return list;
}

// A live frame is encoded twice: the list is dumped to text, and that text becomes the string
// value of "content". Putting the array there directly would make a different kind of message from
// the one these tests send.
QByteArray liveFrame(const Json& list) {
    return QByteArray::fromStdString(Json{{"content", list.dump()}}.dump());
}

// The "manage_forecourt" value decides whether the billing bar can appear: "2" allows it and "1"
// does not, as billingBarNeedsForecourtCompanyAndRoom checks.
Company companyManaging(const char* forecourt, const QString& socketUrl = QString()) {
    Json json = {{"id_company", "1"}, {"manage_forecourt", forecourt}};
    // The key is left out altogether for an empty address, so a company built without one looks
    // like a reply that does not mention a feed.
    if (!socketUrl.isEmpty())
        json["url_socket_pumps_listener"] = socketUrl.toStdString();
    return Company::fromJson(json);
}

// A page whose take-over dialog answers what the test says (or is the real one, when asked),
// and whose transactions and shop dialogs record how they were opened and hand back the items
// the test says (or are the real ones, when asked).
class ScriptedPumpsPage : public PumpsPage {
public:
    using PumpsPage::PumpsPage;

    bool realDialog = false;
    bool realBillingDialogs = false;
    // Left empty, it stands for a take-over dialog that gave no result. It is read when the dialog
    // is opened, so a test has to set it before the tap.
    std::optional<TakeOverResult> answer;
    // One entry for each take-over dialog requested: the pump, or none when the billing button
    // asked, and the billing flag. Entries are added before the real or scripted branch is chosen,
    // so the list is right in both modes.
    QList<QPair<std::optional<Pump>, bool>> asked;
    // Shared by the transactions dialog and the shop dialog. Empty means that the dialog was
    // closed without choosing anything, which must not lead to a page change.
    std::optional<OrderItems> items;
    // The pump (or none) and the number of pumps each transactions dialog was given.
    QList<QPair<std::optional<Pump>, qsizetype>> transactionsOpened;
    int billingOpened = 0;

protected:
    // A QCoro task starts running when it is called, so in scripted mode the request is recorded
    // and answered without a turn of the event loop. Delays measured by the tests therefore come
    // from the page and not from this dialog.
    QCoro::Task<std::optional<TakeOverResult>> openLoginPumpDialog(std::optional<Pump> pump,
                                                                   bool billing) override {
        asked.append({pump, billing});
        if (realDialog)
            co_return co_await PumpsPage::openLoginPumpDialog(pump, billing);
        co_return answer;
    }
    QCoro::Task<std::optional<OrderItems>> openTransactionsDialog(std::optional<Pump> pump,
                                                                  QList<Pump> pumps) override {
        transactionsOpened.append({pump, pumps.size()});
        if (realBillingDialogs)
            co_return co_await PumpsPage::openTransactionsDialog(pump, pumps);
        co_return items;
    }
    QCoro::Task<std::optional<OrderItems>> openBillingDialog() override {
        ++billingOpened;
        if (realBillingDialogs)
            co_return co_await PumpsPage::openBillingDialog();
        co_return items;
    }
};

// A pump in one of the monitor's states, chosen by its number, so a grid of any size shows
// every status picture, every product colour and both the filled and the empty rows.
Json pumpInState(int number) {
    struct State {
        const char* status;
        const char* tstat;
        const char* pstat;
        const char* authType;
        bool dispensing;
    };
    static const State kStates[] = {
        {"0", "I", "i", nullptr, false}, {"1", nullptr, nullptr, nullptr, false},
        {"1", "I", "i", nullptr, false}, {"1", "A", "p", "2", true},
        {"1", "A", "s", "3", true},      {"1", "A", "a", "1", true},
        {"1", "I", "u", nullptr, true},  {"1", "C", "i", nullptr, true},
        {"1", "D", "i", nullptr, false}, {"1", "R", "i", nullptr, false},
        {"1", "X", "i", nullptr, false}, {"1", "I", "x", nullptr, false},
        {"1", "S", "i", nullptr, true},  {"1", "I", "s", nullptr, true},
        {"1", "e", "i", nullptr, true},  {"1", "B", "i", nullptr, true},
        {"1", "A", "i", nullptr, true},  {"1", "A", "i", "3", true},
        {"1", "A", "i", "1", true},      {"1", "Z", "q", nullptr, false},
    };
    static const char* const kProducts[][2] = {
        {"1", "Súper"}, {"2", "Regular"}, {"3", "Diésel"}, {"4", "Gas LP"}, {nullptr, nullptr}};
    static const char* const kNames[] = {"Ana Mora", "Luis Jiménez",
                                         "María Fernanda Rodríguez Villalobos de la Montaña",
                                         "José Pablo Quesada"};
    // The states repeat after 20 pumps: number 1 takes row 0, number 20 takes row 19 and number 21
    // is back at row 0. A grid of 40 shows the whole table twice, while one of 7 reaches rows 0 to
    // 6.
    const State& state = kStates[(number - 1) % std::size(kStates)];
    Json pump = {{"id", number}, {"fp", std::to_string(number)}, {"status", state.status}};
    // A null entry leaves the key out instead of sending an empty or null value, so the page also
    // meets pumps for which the monitor gives no such field.
    if (state.tstat)
        pump["tstat"] = state.tstat;
    if (state.pstat)
        pump["pstat"] = state.pstat;
    if (state.authType)
        pump["idGasAuthType"] = state.authType;
    // Indexed by the number itself and not by number - 1, so pump 1 gets "Regular", pump 4 gets
    // the null row and no product keys, and pump 5 wraps round to "Súper".
    const auto& product = kProducts[number % std::size(kProducts)];
    if (product[0]) {
        pump["idProduct"] = product[0];
        pump["productName"] = product[1];
    }
    // Values depend on the number, so neighbouring tiles can be told apart. Pump 4 is the first
    // dispensing one: name index 4 % 4 = 0, amount 4 * 1375 = "5500", volume 4 * 0.75 =
    // "3.000000", since std::to_string writes six decimals. Pumps that are not dispensing get none
    // of the three keys.
    if (state.dispensing) {
        pump["personName"] = kNames[number % std::size(kNames)];
        pump["amount"] = std::to_string(number * 1375);
        pump["volume"] = std::to_string(number * 0.75);
    }
    return pump;
}

// A finger on the middle of the grid's cell.
void tapCell(PumpGrid* grid, qsizetype index) {
    // cellRect is in the grid's own coordinates and the click is sent to the grid itself, so no
    // mapping to the scroll viewport is needed. The finger test, which acts on the viewport, has
    // to map its points.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(index).center());
}

// Saves a picture of the widget when the environment variable names a directory. Without it
// nothing is written, so ordinary runs leave no files behind. The result of the save is not
// checked and cannot fail a test.
void grabIfAsked(QWidget& widget, const QString& name) {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

class PumpsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    // Owns the server and the client whose requests it answers. The page is given that client, so
    // this object has to outlive the page.
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<StompBroker> broker_;
    // Null until a test opens a page. Two tests reset it themselves to see what happens when a
    // page goes away, and the reset in cleanup is then harmless.
    std::unique_ptr<ScriptedPumpsPage> page_;
    // Filled by the page's callbacks, which capture this test object. A callback that should have
    // been suppressed shows up here as an extra entry, which is how the tests prove that nothing
    // happened.
    QList<PageChange> pageChanges_;
    QList<std::optional<User>> users_;
    QStringList socketUrls_;

    // Prepares the answer to the next monitor request, so it has to be called before whatever
    // sends that request: opening the page, or a retry. A later load needs a script of its own.
    void scriptMonitor(const Json& list) {
        sim_->sim().scriptNextReply("GET", "/public/pumps/monitor",
                                    ScriptedReply::json(monitorReply(list)));
    }

    // A page at the given window size, showing the scripted monitor once loaded.
    ScriptedPumpsPage& openPage(const Json& list, QSize window = {1366, 768}) {
        scriptMonitor(list);
        return openPageAsIs(window);
    }

    // Opens the page without scripting a monitor reply, for tests that prepare the server in
    // another way, such as with a refusal or with station data that can change between loads. The
    // feed options let a test shorten the heart-beats and the reconnection delay.
    ScriptedPumpsPage& openPageAsIs(QSize window = {1366, 768},
                                    StompClient::Options feed = StompClient::Options()) {
        PumpsPage::Callbacks callbacks;
        // The callbacks only record. Nothing here acts as the main screen, so after a change of
        // feed address a test that needs the answer of that screen has to call setSocketUrl
        // itself.
        callbacks.onChangePage = [this](PageChange change) { pageChanges_ << change; };
        callbacks.onUserChanged = [this](std::optional<User> user) { users_ << user; };
        callbacks.onSocketUrlChanged = [this](QString url) { socketUrls_ << url; };
        page_ = std::make_unique<ScriptedPumpsPage>(sim_->client(), broker_->url(),
                                                    std::move(callbacks), nullptr, feed);
        // The size is set before the page is shown, so its first layout already uses the window
        // the test asks for. Columns, billing bar and empty cells all depend on it.
        page_->resize(window);
        page_->show();
        return *page_;
    }

    // The expected number is of cells and not of pumps, since placeholders are counted too: 7
    // pumps give 10 cells and 3 give 5. The visibility check comes on top because the grid object
    // exists while the page is still loading.
    void awaitGrid(qsizetype cells) {
        QTRY_COMPARE_WITH_TIMEOUT(page_->grid()->cellCount(), cells, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(page_->grid()->isVisible(), kTimeoutMs);
    }

    // The feed connects on its own schedule, independently of the monitor load, so a visible grid
    // does not mean that the page is listening. A frame published before the subscription would be
    // missed, and the test would then wait for a change that cannot come.
    void awaitSubscribed(StompBroker& broker) {
        QTRY_COMPARE_WITH_TIMEOUT(broker.subscriptionCount(PumpsPage::kPumpsDestination), 1,
                                  kTimeoutMs);
    }

    // Counts from the start of the test, the first load included, so callers compare two readings.
    // The path is matched by its ending, which leaves any prefix of the server address out of
    // account.
    int monitorLoads() const {
        const auto& requests = sim_->sim().requests();
        return int(std::count_if(requests.begin(), requests.end(), [](const ReceivedRequest& r) {
            return r.path.endsWith(QStringLiteral("/public/pumps/monitor"));
        }));
    }

    // Looks toasts up by kind because one from an earlier step may still be there: an error toast
    // does not hide the success toast that follows it.
    QString toastText(Toast::Kind kind) const {
        for (Toast* toast : page_->findChildren<Toast*>()) {
            if (toast->kind() == kind)
                return toast->message();
        }
        // A text no test expects, so a missing toast cannot pass for one with an empty message,
        // and a failed comparison says plainly that there was none.
        return QStringLiteral("<none>");
    }

private slots:
    // Runs before each test row, so every row starts with its own server, broker and lists.
    // LocalManager is a singleton that outlives the rows; without the reset, the login data of one
    // row would reach the next.
    void init() {
        env_ = std::make_unique<TestEnv>();
        sim_ = std::make_unique<SimFixture>();
        broker_ = std::make_unique<StompBroker>();
        QVERIFY(broker_->start());
        LocalManager::instance().resetData();
        pageChanges_.clear();
        users_.clear();
        socketUrls_.clear();
    }
    void cleanup() {
        // The order matters: the page goes first because it uses the server's client and the
        // broker's feed. The environment was created first and goes last.
        page_.reset();
        broker_.reset();
        sim_.reset();
        env_.reset();
        LocalManager::instance().resetData();
    }

    // The rows include a very wide window, where the columns stop at 5 although there is room for
    // more, and two narrow ones. Both narrow windows get one column, but just the smaller one
    // leaves its cells empty, so column count and emptiness have to be checked separately.
    void columnsFollowTheWindowWidth_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("empty");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 1596.0 << 5 << false;
        QTest::newRow("1366x768") << QSize(1366, 768) << 1135.6 << 4 << false;
        QTest::newRow("1000x700") << QSize(1000, 700) << 790.0 << 2 << false;
        QTest::newRow("portrait 800x1000") << QSize(800, 1000) << 560.0 << 2 << false;
        QTest::newRow("2600x1000 capped") << QSize(2600, 1000) << 2300.0 << 5 << false;
        QTest::newRow("500x400 too narrow") << QSize(500, 400) << 380.0 << 1 << true;
        QTest::newRow("600x500 one column") << QSize(600, 500) << 450.0 << 1 << false;
    }
    void columnsFollowTheWindowWidth() {
        QFETCH(QSize, window);
        QFETCH(double, available);
        QFETCH(int, columns);
        QFETCH(bool, empty);
        // The width is a product of fractions, and a value such as 1135.6 has no exact binary
        // form, so it is compared with a tolerance. These three functions need just a window size,
        // so no page is opened.
        QVERIFY(qAbs(PumpGrid::availableWidth(window) - available) < 1e-6);
        QCOMPARE(PumpGrid::columnCount(window), columns);
        QCOMPARE(PumpGrid::drawsEmptyCells(window), empty);
    }

    void sevenPumpsMakeTenCellsAndPlaceholdersIgnoreTaps() {
        ScriptedPumpsPage& page = openPage(pumps(7));
        awaitGrid(10);
        PumpGrid* grid = page.grid();
        // Ten cells in four columns: the padding goes up to the next multiple of five and not to a
        // full row, which would have given 8 cells for 7 pumps.
        QCOMPARE(grid->columns(), 4);
        QVERIFY(qAbs(grid->cellSize().width() / grid->cellSize().height() - 1.2) < 1e-9);
        for (qsizetype i = 7; i < 10; ++i) {
            QVERIFY(grid->tileAt(i)->isPlaceholder());
            tapCell(grid, i);
        }
        // Checked at once, but the next step covers late reactions too: had a placeholder asked
        // for a dialog afterwards, the list would hold more than one entry or would not begin with
        // pump 3.
        QCOMPARE(page.asked.size(), 0);
        tapCell(grid, 2);
        QTRY_COMPARE_WITH_TIMEOUT(page.asked.size(), 1, kTimeoutMs);
        QCOMPARE(page.asked[0].first->fp, QStringLiteral("3"));
        QCOMPARE(page.asked[0].second, false);
    }

    void aFingerScrollsTheGridAndTapsAPump() {
        ScriptedPumpsPage& page = openPage(pumps(40));
        awaitGrid(40);
        QTRY_VERIFY_WITH_TIMEOUT(page.isScrollable(), kTimeoutMs);
        auto* scroll = page.findChild<QScrollArea*>("pumpsScroll");
        QScrollBar* bar = scroll->verticalScrollBar();
        QWidget* viewport = scroll->viewport();
        PumpGrid* grid = page.grid();
        // Cell 9 is pump 10, in the third row of four columns. The finger acts on the viewport as
        // a real one would, so the point is mapped from the grid to the viewport.
        const QPoint start = grid->mapTo(viewport, grid->cellRect(9).center());
        // The drag starts on a pump and ends on another: it scrolls and takes over none.
        Finger finger;
        finger.drag(viewport, start, start - QPoint(0, 200));
        // A drag of 200 px has to move the list by at least 150. The 50 px of slack leave room for
        // the movement used up before the gesture counts as a drag.
        QVERIFY2(bar->value() >= 150, qPrintable(QString::number(bar->value())));
        QVERIFY(Finger::awaitRest(scroll));
        // Gives a tap that was wrongly recognised at the end of the drag time to reach the page.
        // The positions computed below also need a list that has stopped moving.
        QTest::qWait(100);
        QCOMPARE(page.asked.size(), 0);
        // A tap takes the pump under the finger: the first one now fully in sight.
        qsizetype shown = 0;
        // The cell's rectangle must lie wholly inside the viewport. A half-hidden cell could have
        // its centre outside, and a tap there would miss it.
        const auto inView = [&](qsizetype index) {
            const QRect cell = grid->cellRect(index);
            return viewport->rect().contains(
                QRect(grid->mapTo(viewport, cell.topLeft()), cell.size()));
        };
        while (shown < grid->cellCount() && !inView(shown))
            ++shown;
        // After scrolling at least 150 px the first row of four is no longer fully in sight, so
        // the first complete cell is index 4 or higher. The upper bound guards against a loop that
        // found none.
        QVERIFY(shown >= 4 && shown < grid->cellCount());
        finger.tap(viewport, grid->mapTo(viewport, grid->cellRect(shown).center()));
        QTRY_COMPARE_WITH_TIMEOUT(page.asked.size(), 1, kTimeoutMs);
        QCOMPARE(page.asked[0].first->fp, QString::number(shown + 1));
    }

    // Screen readers and UI automation see every cell as an element of its own, press it as a
    // finger would, and never get one of a cell that went.
    void cellsAreAccessibleElementsThatGoWithTheirCells() {
        Json list = pumps(7);
        list[0]["personName"] = "Ana";
        list[0]["amount"] = "12500";
        ScriptedPumpsPage& page = openPage(list);
        awaitGrid(10);
        PumpGrid* grid = page.grid();
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(view);
        // Placeholders count as children too, so the tree matches the cells one for one: 7 pumps
        // and 3 placeholders. They differ by having no name, the role Client and no press action.
        QCOMPARE(view->childCount(), 10);
        for (int i = 0; i < 10; ++i) {
            QAccessibleInterface* cell = view->child(i);
            QVERIFY(cell && cell->isValid());
            QCOMPARE(cell->parent(), view);
            QCOMPARE(view->indexOfChild(cell), i);
            const QPoint middle = grid->mapToGlobal(grid->cellRect(i).center());
            // Assistive tools work in screen coordinates, so the cell's centre is mapped to global
            // ones. The lookup by point and the element's own rectangle have to agree, or a tool
            // would highlight one cell and press another.
            QCOMPARE(view->childAt(middle.x(), middle.y()), cell);
            QCOMPARE(cell->rect().center(), middle);
            const bool pump = i < 7;
            QCOMPARE(cell->text(QAccessible::Name),
                     pump ? QStringLiteral("Bomba %1").arg(i + 1) : QString());
            QCOMPARE(cell->role(), pump ? QAccessible::Button : QAccessible::Client);
            QCOMPARE(cell->actionInterface()->actionNames().contains(
                         QAccessibleActionInterface::pressAction()),
                     pump);
        }
        const QString described = view->child(0)->text(QAccessible::Description);
        QVERIFY2(described.contains(QStringLiteral("Ana")) &&
                     described.contains(QStringLiteral("₡12,500")),
                 qPrintable(described));

        // Pressing a placeholder through the accessibility interface has to do as little as
        // tapping it. The press on cell 2 that follows shows that the same route does work for a
        // pump.
        view->child(8)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(page.asked.size(), 0);
        view->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE_WITH_TIMEOUT(page.asked.size(), 1, kTimeoutMs);
        QCOMPARE(page.asked[0].first->fp, QStringLiteral("3"));

        // A shorter list: the elements of the cells that went are gone, not left dangling.
        const QAccessible::Id gone = QAccessible::uniqueId(view->child(6));
        // Ids are taken while the cells still exist. A screen reader holds on to such ids, so a
        // later lookup by id has to give null for a cell that went and the same element as before
        // for one that stayed.
        const QAccessible::Id kept = QAccessible::uniqueId(view->child(1));
        // The list goes straight to the grid, which draws just what it is given: 3 pumps make 3
        // cells here, although a load of 3 pumps through the page makes 5.
        grid->setPumps(page.displayedPumps().mid(0, 3));
        QCOMPARE(view->childCount(), 3);
        QVERIFY(!view->child(3));
        QVERIFY(!QAccessible::accessibleInterface(gone));
        QCOMPARE(QAccessible::accessibleInterface(kept), view->child(1));
        QCOMPARE(view->child(1)->text(QAccessible::Name), QStringLiteral("Bomba 2"));
    }

    // The keyboard walks the pumps as it walks buttons, past the placeholders, and Enter taps.
    void keyboardWalksThePumpsAndEnterTaps() {
        ScriptedPumpsPage& page = openPage(pumps(7));
        awaitGrid(10);
        PumpGrid* grid = page.grid();
        // The reason given is the one a real Tab press would carry. Arriving that way has to put
        // the inner focus on cell 0.
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), kTimeoutMs);
        QCOMPARE(grid->focusedCell(), 0);
        // Six Tab presses go from cell 0 to cell 6, the last pump, with the keyboard focus moving
        // inside one widget. Backtab then leads to cell 5, so Return has to take pump 6.
        for (int i = 1; i < 7; ++i) {
            QTest::keyClick(grid, Qt::Key_Tab);
            QCOMPARE(grid->focusedCell(), i);
        }
        QTest::keyClick(grid, Qt::Key_Backtab);
        QCOMPARE(grid->focusedCell(), 5);
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(page.asked.size(), 1, kTimeoutMs);
        QCOMPARE(page.asked[0].first->fp, QStringLiteral("6"));
    }

    void tileShowsValuesOrPlaceholderBars() {
        Json list = pumps(5);
        list[0]["personName"] = "Ana";
        list[0]["amount"] = "12500";
        list[0]["volume"] = "3.5";
        // Too long for a tile even at 1920 px, so it has to scroll. "Ana" in the first tile fits
        // and has to stay still, which shows that scrolling depends on the width and not merely on
        // having a name.
        list[1]["personName"] =
            "Maria de los Angeles Rodriguez Villalobos de la Trinidad Montenegro";
        ScriptedPumpsPage& page = openPage(list, {1920, 1080});
        awaitGrid(5);
        const PumpTile* first = page.grid()->tileAt(0);
        QCOMPARE(first->nameText(), QStringLiteral("Ana"));
        QCOMPARE(first->amountText(), QStringLiteral("₡12,500"));
        QCOMPARE(first->volumeText(), QStringLiteral("3.50 L"));
        QVERIFY(!first->isNameScrolling());
        const PumpTile* second = page.grid()->tileAt(1);
        QTRY_VERIFY_WITH_TIMEOUT(second->isNameScrolling(), kTimeoutMs);
        // Pumps without an amount or a name return empty texts, so a tile does not show a zero or
        // a value left from another pump.
        QCOMPARE(second->amountText(), QString());
        QCOMPARE(page.grid()->tileAt(2)->nameText(), QString());
    }

    // The cell counts show the padding to multiples of five: 7 gives 10, 12 gives 15, and 40
    // already fits. The window does not change the count, only the columns.
    void gridsOfEveryStateFillTheirCells_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QSize>("window");
        QTest::newRow("7 pumps") << 7 << 10 << QSize(1366, 768);
        QTest::newRow("12 pumps") << 12 << 15 << QSize(1366, 768);
        QTest::newRow("40 pumps") << 40 << 40 << QSize(1920, 1080);
        QTest::newRow("40 pumps, portrait") << 40 << 40 << QSize(800, 1000);
    }
    void gridsOfEveryStateFillTheirCells() {
        QFETCH(int, count);
        QFETCH(int, cells);
        QFETCH(QSize, window);
        // Company "2" brings up the billing bar at the three window sizes used here, so the grids
        // are checked and pictured with the bar taking its share of the page. It is stored before
        // the page is opened.
        PreferencesManager::setCompany(companyManaging("2"));
        Json list = Json::array();
        for (int i = 1; i <= count; ++i)
            list.push_back(pumpInState(i));
        ScriptedPumpsPage& page = openPage(list, window);
        awaitGrid(cells);
        for (int i = 0; i < cells; ++i) {
            const PumpTile* tile = page.grid()->tileAt(i);
            QCOMPARE(tile->isPlaceholder(), i >= count);
            if (i >= count)
                continue;
            // The expected texts come from the same model the page uses, so this checks that each
            // tile shows its own pump. The exact formatting is checked with literal texts in
            // tileShowsValuesOrPlaceholderBars.
            const Pump pump = Pump::fromJson(list[i]);
            QCOMPARE(tile->accessibleName(), QStringLiteral("Bomba %1").arg(i + 1));
            QCOMPARE(tile->nameText(), pump.hasPersonName() ? *pump.personName : QString());
            QCOMPARE(tile->amountText(), pump.hasAmount() ? pump.getFormattedAmount() : QString());
        }
        // Lets pending layout and paint events run, so a picture shows the finished page.
        QTest::qWait(50);
        grabIfAsked(
            page,
            QStringLiteral("pumps_%1_%2x%3").arg(count).arg(window.width()).arg(window.height()));
    }

    void narrowWindowDrawsEveryCellEmpty() {
        ScriptedPumpsPage& page = openPage(pumps(5), {500, 400});
        // The cells exist and keep their count even when the window is too small to draw in. It is
        // the tiles inside them that are hidden.
        QTRY_COMPARE_WITH_TIMEOUT(page.grid()->cellCount(), 5, kTimeoutMs);
        for (qsizetype i = 0; i < 5; ++i)
            QVERIFY(!page.grid()->tileAt(i)->isVisible());
    }

    void emptyMonitorShowsEmptyGridAndIgnoresLiveFrames() {
        ScriptedPumpsPage& page = openPage(Json::array());
        QTRY_VERIFY_WITH_TIMEOUT(page.findChild<QWidget*>("pumpsContent")->isVisible(), kTimeoutMs);
        // An empty list is a valid answer: the content area shows with no cells, and the
        // lost-connection label, meant for failed loads, has to stay hidden.
        QVERIFY(!page.findChild<QLabel*>("pumpsLostConnection")->isVisible());
        awaitSubscribed(*broker_);
        // The result 1 confirms that the frame went out to the page's subscription. Otherwise the
        // empty grid below would prove nothing.
        QCOMPARE(broker_->publish(PumpsPage::kPumpsDestination, liveFrame(pumps(3))), 1);
        // There is no event to wait for when nothing should happen, so a fixed wait gives the
        // frame time to arrive and be ignored. Live frames update pumps that are already known and
        // do not add new ones.
        QTest::qWait(200);
        QCOMPARE(page.grid()->cellCount(), 0);
        QVERIFY(page.displayedPumps().isEmpty());
    }

    void failedLoadShowsLostConnectionAndTapRetries() {
        sim_->sim().scriptNextReply("GET", "/public/pumps/monitor",
                                    ScriptedReply::refusal(QStringLiteral("Sin bombas")));
        ScriptedPumpsPage& page = openPageAsIs();
        auto* lost = page.findChild<QLabel*>("pumpsLostConnection");
        QTRY_VERIFY_WITH_TIMEOUT(lost->isVisible(), kTimeoutMs);
        QCOMPARE(lost->text(), QStringLiteral("Se ha perdido la conexión con el servidor\n\n"
                                              "Presione aquí para volver a intentarlo"));
        // The reply is held back for 300 ms so that the loading state lasts long enough to be
        // seen. It is scripted before the tap, since the tap sends the request.
        ScriptedReply slow = ScriptedReply::json(monitorReply(pumps(5)));
        slow.delayMs = 300;
        sim_->sim().scriptNextReply("GET", "/public/pumps/monitor", slow);
        QTest::mouseClick(lost, Qt::LeftButton, {}, QPoint(5, 5));
        // The spinner shows while the retry runs, then the grid.
        QTRY_VERIFY_WITH_TIMEOUT(page.findChild<QWidget*>("pumpsLoading")->isVisible(), 200);
        // The old content must not come back during the retry: the grid stays without cells until
        // the delayed reply is in.
        QCOMPARE(page.grid()->cellCount(), 0);
        awaitGrid(5);
    }

    void liveFrameReplacesKnownPumpsAndRedrawsOnce() {
        ScriptedPumpsPage& page = openPage(pumps(5));
        awaitGrid(5);
        awaitSubscribed(*broker_);
        int emissions = 0;
        QObject counter;
        // Listening starts after the grid is filled, so the counter sees just the changes made by
        // the live frame. The counter object is the listener's context and lives until the end of
        // the test.
        page.bloc().pumps().listen(&counter, [&emissions](const auto&) { ++emissions; });
        const int refreshesBefore = page.refreshCount();

        Json live = Json::array();
        // Pump 9 is not on the monitor, so six pumps in the frame have to give five emissions and
        // leave the grid at five cells.
        for (int number : {1, 2, 3, 4, 5, 9}) {
            Json pump = pumpJson(number, "A", "s");
            pump["personName"] = "Ana";
            pump["amount"] = std::to_string(number * 1000);
            live.push_back(pump);
        }
        broker_->publish(PumpsPage::kPumpsDestination, liveFrame(live));
        // Five updates but one redraw: the page has to gather the changes of a frame. If it
        // refreshed on each emission, the refresh count would rise by five.
        QTRY_COMPARE_WITH_TIMEOUT(emissions, 5, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(page.refreshCount(), refreshesBefore + 1, kTimeoutMs);
        // The first check passes as soon as one refresh is done. This wait and the second
        // comparison catch further redraws that come late.
        QTest::qWait(50);
        QCOMPARE(page.refreshCount(), refreshesBefore + 1);
        QCOMPARE(page.grid()->cellCount(), 5);
        QCOMPARE(page.grid()->lastChangedCount(), 5);
        QCOMPARE(page.grid()->tileAt(2)->amountText(), QStringLiteral("₡3,000"));
    }

    void liveFrameWithUnknownPumpsAndGarbageKeepsTheGrid() {
        ScriptedPumpsPage& page = openPage(pumps(5));
        awaitGrid(5);
        awaitSubscribed(*broker_);
        Json three = pumpJson(3, "A", "s");
        three["personName"] = "Luis";
        // One frame is not JSON and the next is valid JSON without "content". Both go out before
        // the good frame on the same connection, so once "Luis" appears they have been dealt with
        // without stopping the feed.
        broker_->publish(PumpsPage::kPumpsDestination, "no es JSON");
        broker_->publish(PumpsPage::kPumpsDestination, "{\"other\":1}");
        broker_->publish(PumpsPage::kPumpsDestination,
                         liveFrame(Json::array({three, pumpJson(9)})));
        QTRY_COMPARE_WITH_TIMEOUT(page.grid()->tileAt(2)->nameText(), QStringLiteral("Luis"),
                                  kTimeoutMs);
        QCOMPARE(page.grid()->cellCount(), 5);
        QStringList numbers;
        // The order and the set of numbers are compared too: pump 3 has to be replaced in its
        // place and pump 9 must not be added at the end.
        for (const Pump& pump : page.displayedPumps())
            numbers << pump.fp.value_or(QString());
        QCOMPARE(numbers, QStringList({"1", "2", "3", "4", "5"}));
    }

    void scrollHintAndMarginsFollowOverflow() {
        ScriptedPumpsPage& page = openPage(pumps(40));
        awaitGrid(40);
        QTRY_VERIFY_WITH_TIMEOUT(page.isScrollable(), kTimeoutMs);
        QVERIFY(page.findChild<QLabel*>("pumpsScrollHint")->isVisible());
        // Showing the scroll hint lowers the bottom margin from 30 to 10, which gives 20 px back
        // to the grid. scrollHintDoesNotFlickerAtTheEdge depends on this difference.
        QCOMPARE(page.findChild<QWidget*>("pumpsContent")->layout()->contentsMargins().bottom(),
                 10);
        QCOMPARE(page.findChild<QScrollArea*>("pumpsScroll")->verticalScrollBarPolicy(),
                 Qt::ScrollBarAlwaysOn);

        scriptMonitor(pumps(3));
        // Reloads through the bloc without rebuilding the page, so the same widgets have to go
        // back from the scrolling layout to the plain one. Three pumps give five cells.
        page.bloc().retry();
        awaitGrid(5);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isScrollable(), kTimeoutMs);
        QVERIFY(!page.findChild<QLabel*>("pumpsScrollHint")->isVisible());
        QCOMPARE(page.findChild<QWidget*>("pumpsContent")->layout()->contentsMargins().bottom(),
                 30);
    }

    // The rows sit on both sides of each limit: 695 px wide shows the bar and 694 does not, 300 px
    // high shows it and 299 does not. The company is a separate condition, since "1" hides the bar
    // even in a large window.
    void billingBarNeedsForecourtCompanyAndRoom_data() {
        QTest::addColumn<QString>("forecourt");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("shown");
        QTest::newRow("forecourt 2") << "2" << QSize(1366, 768) << true;
        QTest::newRow("forecourt 1") << "1" << QSize(1366, 768) << false;
        QTest::newRow("just wide enough") << "2" << QSize(695, 768) << true;
        QTest::newRow("too narrow") << "2" << QSize(694, 768) << false;
        QTest::newRow("just high enough") << "2" << QSize(1366, 300) << true;
        QTest::newRow("too low") << "2" << QSize(1366, 299) << false;
    }
    void billingBarNeedsForecourtCompanyAndRoom() {
        QFETCH(QString, forecourt);
        QFETCH(QSize, window);
        QFETCH(bool, shown);
        // The temporary byte array lives until the end of this full expression, and the JSON
        // object copies the text, so passing the raw pointer is fine here. Keeping that pointer
        // for later use would not be.
        PreferencesManager::setCompany(companyManaging(forecourt.toLatin1().constData()));
        ScriptedPumpsPage& page = openPage(pumps(5), window);
        awaitGrid(5);
        QCOMPARE(page.showsBillingBar(), shown);
        if (!shown)
            return;
        QTest::mouseClick(page.findChild<QWidget*>("billingButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page.asked.size(), 1, kTimeoutMs);
        // The billing button asks for a dialog without a pump and with the billing flag set; a tap
        // on a pump does the opposite.
        QVERIFY(!page.asked[0].first.has_value());
        QCOMPARE(page.asked[0].second, true);
    }

    void continueResponseOpensTheRightPage_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("page");
        QTest::newRow("attendant on the pump: billing") << true << 2;
        QTest::newRow("free pump: calculator") << false << 1;
    }
    void continueResponseOpensTheRightPage() {
        QFETCH(bool, named);
        QFETCH(int, page);
        Json list = pumps(5);
        if (named)
            list[0]["personName"] = "Ana";
        ScriptedPumpsPage& shown = openPage(list);
        awaitGrid(5);
        LoginTagResponse login;
        // The scripted dialog performs no login, so the test stores what a tag login would have
        // left in LocalManager, where the page looks for the attendant and the company once the
        // dialog is done.
        login.user = User::fromJson(Json{{"name", "Ana"}});
        login.company = companyManaging("1", broker_->url());
        LocalManager::instance().loginTagResponse = login;
        PumpContinueResponse taken;
        taken.base.status = QStringLiteral("SUCCESS");
        // Page and name go together: with a personName already on the tapped pump the page has to
        // open billing (2), and without one the calculator (1). The answer itself is the same in
        // both rows.
        shown.answer = taken;

        QElapsedTimer clock;
        // Started before the tap so that the whole wait is measured. The page lets the dialog's
        // exit finish, about 400 ms, before it changes page, and 5 % less than that is 380.
        clock.start();
        tapCell(shown.grid(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pageChanges_.size(), 1, kTimeoutMs);
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 380, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(pageChanges_[0].first, page);
        QCOMPARE(std::get<Pump>(pageChanges_[0].second).fp, QStringLiteral("1"));
        QCOMPARE(users_.size(), 1);
        QCOMPARE(users_[0]->name, QStringLiteral("Ana"));
        QVERIFY(socketUrls_.isEmpty()); // same feed address: no reconnection
    }

    void failedTakeOverAnswersShowToasts() {
        ScriptedPumpsPage& page = openPage(pumps(5));
        awaitGrid(5);
        PumpContinueResponse refused;
        refused.base.status = QStringLiteral("ERROR");
        refused.base.msg = QStringLiteral("Bomba ocupada");
        page.answer = refused;
        // The first answer is a refused take-over and the second a successful invoice change,
        // which has a different type. Both end in a toast with the server's words, and neither may
        // change the page or the attendant.
        tapCell(page.grid(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(Toast::Kind::Error), QStringLiteral("Bomba ocupada"),
                                  kTimeoutMs);

        BaseResponse changed;
        changed.status = QStringLiteral("SUCCESS");
        changed.msg = QStringLiteral("Cambio aplicado");
        page.answer = changed;
        tapCell(page.grid(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(Toast::Kind::Success),
                                  QStringLiteral("Cambio aplicado"), kTimeoutMs);
        QVERIFY(pageChanges_.isEmpty());
        QVERIFY(users_.isEmpty());
    }

    // A refusal that carries no words of its own still shows a message, never an empty toast.
    void refusalsWithoutWordsShowTheGenericError_data() {
        QTest::addColumn<PumpsPage::TakeOverResult>("answer");
        PumpContinueResponse refused;
        refused.base.status = QStringLiteral("ERROR");
        QTest::newRow("take-over refused without msg") << PumpsPage::TakeOverResult(refused);
        PumpContinueResponse blank;
        // Any status other than success counts as a refusal, not just "ERROR". The message in this
        // row is made of spaces, so testing for an empty text alone would let a blank toast
        // through.
        blank.base.status = QStringLiteral("NOCONTINUE");
        blank.base.msg = QStringLiteral("  ");
        QTest::newRow("take-over refused with a blank msg") << PumpsPage::TakeOverResult(blank);
        BaseResponse change;
        change.status = QStringLiteral("ERROR");
        QTest::newRow("invoice change refused without msg") << PumpsPage::TakeOverResult(change);
    }
    void refusalsWithoutWordsShowTheGenericError() {
        QFETCH(PumpsPage::TakeOverResult, answer);
        ScriptedPumpsPage& page = openPage(pumps(5));
        awaitGrid(5);
        page.answer = answer;
        tapCell(page.grid(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            toastText(Toast::Kind::Error),
            QStringLiteral("Se ha producido un error, Por favor intente de nuevo!"), kTimeoutMs);
        QVERIFY(pageChanges_.isEmpty());
        QVERIFY(users_.isEmpty());
    }

    // Each row gives one answer and names the single route it should open. The other columns then
    // say what must stay closed, so a choice that opens two things fails as well.
    void choicesRouteToTheCalculatorOrTheBillingDialogs_data() {
        QTest::addColumn<PumpsPage::TakeOverResult>("result");
        QTest::addColumn<bool>("pumpTap");         // else "FACTURAR"
        QTest::addColumn<int>("page");             // -1: no page change
        QTest::addColumn<QString>("transactions"); // the pump given, "-" none, empty: not opened
        QTest::addColumn<bool>("shop");
        QTest::newRow("Selection.authorize")
            << PumpsPage::TakeOverResult(Selection::authorize) << true << 1 << QString() << false;
        QTest::newRow("Selection.invoice")
            << PumpsPage::TakeOverResult(Selection::invoice) << true << -1 << "2" << false;
        QTest::newRow("Billing.fuel")
            << PumpsPage::TakeOverResult(Billing::fuel) << false << -1 << "-" << false;
        QTest::newRow("Billing.products")
            << PumpsPage::TakeOverResult(Billing::products) << false << -1 << QString() << true;
    }
    void choicesRouteToTheCalculatorOrTheBillingDialogs() {
        QFETCH(PumpsPage::TakeOverResult, result);
        QFETCH(bool, pumpTap);
        QFETCH(int, page);
        QFETCH(QString, transactions);
        QFETCH(bool, shop);
        ScriptedPumpsPage& shown = openPage(pumps(5));
        awaitGrid(5);
        // An address other than the broker's, so that the page has to report it. In
        // continueResponseOpensTheRightPage the address is the same and no report is expected.
        const QString otherFeed = QStringLiteral("ws://127.0.0.1:9/otro");
        LoginTagResponse login;
        login.user = User::fromJson(Json{{"name", "Gabriela"}});
        login.company = companyManaging("2", otherFeed);
        LocalManager::instance().loginTagResponse = login;
        shown.answer = result;

        if (pumpTap)
            tapCell(shown.grid(), 1);
        else
            shown.onBillingTapped();
        // Every choice comes after a tag login: the page takes its attendant and feed.
        QTRY_COMPARE_WITH_TIMEOUT(users_.size(), 1, kTimeoutMs);
        QCOMPARE(users_[0]->name, QStringLiteral("Gabriela"));
        QCOMPARE(socketUrls_, QStringList{otherFeed});
        QCOMPARE(shown.asked.size(), 1);
        QCOMPARE(shown.asked[0].second, !pumpTap);
        // The attendant is reported before the next page or dialog opens. The wait lets that
        // second step happen, and also lets a wrong one show itself.
        QTest::qWait(100);

        if (page < 0) {
            QVERIFY(pageChanges_.isEmpty());
        } else {
            QCOMPARE(pageChanges_.size(), 1);
            QCOMPARE(pageChanges_[0].first, page);
            QCOMPARE(std::get<Pump>(pageChanges_[0].second).fp, QStringLiteral("2"));
        }
        if (transactions.isEmpty()) {
            QVERIFY(shown.transactionsOpened.isEmpty());
        } else {
            QCOMPARE(shown.transactionsOpened.size(), 1);
            const std::optional<Pump>& given = shown.transactionsOpened[0].first;
            // A missing pump becomes "-" because the empty text already means that the dialog was
            // not opened.
            QCOMPARE(given ? given->fp.value_or(QString()) : QStringLiteral("-"), transactions);
            // The dialog gets the pumps on the monitor.
            QCOMPARE(shown.transactionsOpened[0].second, 5);
        }
        QCOMPARE(shown.billingOpened, shop ? 1 : 0);
    }

    void billingDialogItemsGoToTheBillingPage_data() {
        QTest::addColumn<PumpsPage::TakeOverResult>("result");
        QTest::addColumn<bool>("itemsChosen");
        QTest::newRow("transactions, items")
            << PumpsPage::TakeOverResult(Selection::invoice) << true;
        QTest::newRow("shop, items") << PumpsPage::TakeOverResult(Billing::products) << true;
        QTest::newRow("shop, closed without items")
            << PumpsPage::TakeOverResult(Billing::products) << false;
    }
    void billingDialogItemsGoToTheBillingPage() {
        QFETCH(PumpsPage::TakeOverResult, result);
        QFETCH(bool, itemsChosen);
        ScriptedPumpsPage& shown = openPage(pumps(5));
        awaitGrid(5);
        shown.answer = result;
        OrderItem first;
        first.productCode = QStringLiteral("1");
        OrderItem second;
        second.productCode = QStringLiteral("3");
        const PumpsPage::OrderItems items{first, second};
        // Two items, so the comparison at the end also covers their number and order on the way
        // from the dialog to the page change.
        if (itemsChosen)
            shown.items = items;

        QElapsedTimer clock;
        clock.start();
        // The route follows from the dialog's answer and not from what was tapped, so a pump tap
        // is enough even for the shop rows.
        shown.onPumpTapped(0);
        if (!itemsChosen) {
            QTRY_COMPARE_WITH_TIMEOUT(users_.size(), 1, kTimeoutMs);
            // After the attendant is reported, the second dialog closes without items. Waiting 600
            // ms, longer than one exit of about 400 ms, makes sure that a wrong page change would
            // have arrived.
            QTest::qWait(600);
            QVERIFY(pageChanges_.isEmpty());
            return;
        }
        // Both exits count here, the take-over dialog's and the billing dialog's: 2 * 400 ms less
        // 5 % gives the 760 below.
        QTRY_COMPARE_WITH_TIMEOUT(pageChanges_.size(), 1, kTimeoutMs);
        // Two dialogs closed: each exit is waited for (coarse timers may fire up to 5 % early).
        QVERIFY2(clock.elapsed() >= 760, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(pageChanges_[0].first, 2);
        QCOMPARE(std::get<PumpsPage::OrderItems>(pageChanges_[0].second), items);
    }

    void routesOpenTheRealBillingDialogs_data() {
        QTest::addColumn<PumpsPage::TakeOverResult>("result");
        QTest::addColumn<bool>("pumpTap");   // else "FACTURAR"
        QTest::addColumn<QString>("listed"); // the pump whose dispenses are listed; empty: shop
        QTest::addColumn<bool>("invoice");   // ends with "FACTURAR", else with "CANCELAR"
        QTest::newRow("Selection.invoice: the tapped pump's dispenses")
            << PumpsPage::TakeOverResult(Selection::invoice) << true << "2" << true;
        QTest::newRow("Billing.fuel: the first pump's dispenses")
            << PumpsPage::TakeOverResult(Billing::fuel) << false << "1" << true;
        QTest::newRow("Billing.products: the shop")
            << PumpsPage::TakeOverResult(Billing::products) << false << QString() << true;
        QTest::newRow("dispenses, cancelled")
            << PumpsPage::TakeOverResult(Selection::invoice) << true << "2" << false;
        QTest::newRow("shop, cancelled")
            << PumpsPage::TakeOverResult(Billing::products) << false << QString() << false;
    }
    void routesOpenTheRealBillingDialogs() {
        QFETCH(PumpsPage::TakeOverResult, result);
        QFETCH(bool, pumpTap);
        QFETCH(QString, listed);
        QFETCH(bool, invoice);
        ScriptedPumpsPage& shown = openPage(pumps(5));
        awaitGrid(5);
        // The take-over dialog stays scripted and just the second dialog is real, so a row reaches
        // its route directly and then works with actual widgets.
        shown.realBillingDialogs = true;
        shown.answer = result;
        LoginTagResponse login;
        login.user = User::fromJson(Json{{"name", "Gabriela"}});
        login.company = companyManaging("2");
        // The login also carries a price list and a sale point with its warehouse, because the
        // real dialogs run on the stored login data, which the scripted ones do not need.
        login.operationCenter =
            QList<OperationCenter>{OperationCenter::fromJson(Json{{"id_price_list", "3"}})};
        login.salePoint = SalePoint::fromJson(Json{{"id_ware_house", "5"}});
        LocalManager::instance().loginTagResponse = login;
        PreferencesManager::setCompany(companyManaging("2"));
        // One dispense of 10 at 800, which makes the amount of 8000 expected in the order line at
        // the end.
        const Json dispense = {{"authorization_hash", "20240315-142510-c0ffee77"},
                               {"id_gas_authorization", "77"},
                               {"id_product", "1"},
                               {"product_name", "Súper"},
                               {"final_quantity", "10"},
                               {"final_amount", "8000"},
                               {"final_unit_price", "800"},
                               {"can_create_invoice", "1"}};
        // The reply is tied to the route under test. For dispenses the pump number is part of the
        // path, so listing another pump would not get this reply.
        if (listed.isEmpty())
            sim_->sim().scriptNextReply(
                "POST", "/public/product/find",
                ScriptedReply::object(
                    Json{{"status", "SUCCESS"},
                         {"products", Json::array({Json{{"id_product", "301"},
                                                        {"product_code", "C301"},
                                                        {"product_name", "Café"},
                                                        {"unit_price", "1500"},
                                                        {"quantity_current_period", "4"}}})}}));
        else
            sim_->sim().scriptNextReply(
                "GET", "/public/pos/auth/pumps/" + listed + "/user",
                ScriptedReply::object(
                    Json{{"status", "SUCCESS"}, {"authorization", Json::array({dispense})}}));

        if (pumpTap)
            shown.onPumpTapped(1);
        else
            shown.onBillingTapped();
        DialogShell* dialog = nullptr;
        const auto opened = [&] {
            // The two dialogs share the base DialogShell, and the cast gives both branches of the
            // conditional one type. The measured card size is awaited too, because a click before
            // the layout is done could miss its button.
            dialog = listed.isEmpty() ? static_cast<DialogShell*>(shown.findChild<BillingDialog*>())
                                      : shown.findChild<TransactionsDialog*>();
            return dialog && !dialog->measuredCardSize().isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(opened(), kTimeoutMs);
        if (!invoice) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(listed.isEmpty()
                                                                  ? QStringLiteral("cancelButton")
                                                                  : QStringLiteral("leftButton")),
                              Qt::LeftButton);
            // The dialog has to be gone from the page's children and not merely hidden. The wait
            // that follows is longer than its exit, so a page change after a cancel would be
            // noticed.
            QTRY_VERIFY_WITH_TIMEOUT(!shown.findChild<DialogShell*>(), kTimeoutMs);
            QTest::qWait(600);
            QVERIFY(pageChanges_.isEmpty());
            return;
        }

        if (!listed.isEmpty()) {
            // The downcast holds because opened() looked for exactly this type when a pump is
            // listed, and for BillingDialog otherwise.
            auto* transactions = static_cast<TransactionsDialog*>(dialog);
            TransactionsPage* list = transactions->transactionsPage();
            QTRY_COMPARE_WITH_TIMEOUT(list->state(), BillingListArea::State::content, kTimeoutMs);
            QCOMPARE(list->selectedPump()->fp, listed);
            // Item cells have no widgets of their own, so the click goes to the table's viewport
            // at the selector's rectangle. The row has to be selected before the right button can
            // turn it into an order line.
            QTest::mouseClick(list->table()->viewport(), Qt::LeftButton, {},
                              list->selectorRect(0).center());
            QTest::mouseClick(transactions->rightButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(transactions->lines().size(), 1, kTimeoutMs);
            // The same button is pressed twice: first to add the line, then to invoice. Presses
            // inside the debounce time are dropped, so without this wait the second one would be
            // lost.
            QTest::qWait(Theme::debounceMs + 50);
            QTest::mouseClick(transactions->rightButton(), Qt::LeftButton);
        } else {
            auto* billing = static_cast<BillingDialog*>(dialog);
            QTabBar* tabs = billing->billingPage()->tabBar();
            // The product tab is opened first, and only then is its widget asked for and checked.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            ProductTab* tab = billing->billingPage()->productTab();
            QVERIFY(tab);
            QTest::keyClicks(tab->searchField()->lineEdit(), QStringLiteral("caf"));
            QTRY_COMPARE_WITH_TIMEOUT(tab->model()->rowCount(), 1, kTimeoutMs);
            // The model gets its row before the table is necessarily on screen, and the click
            // below needs the row's final position, so both are awaited.
            QTRY_VERIFY_WITH_TIMEOUT(tab->table()->isVisible(), kTimeoutMs);
            QTest::mouseClick(tab->table()->viewport(), Qt::LeftButton, {},
                              tab->partRect(0, ProductRowDelegate::Part::add).center());
            // Back to the first tab before invoicing. The added product has to survive the change
            // of tab and be the single line.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            QTRY_COMPARE_WITH_TIMEOUT(billing->lines().size(), 1, kTimeoutMs);
            QTest::mouseClick(billing->invoiceButton(), Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pageChanges_.size(), 1, kTimeoutMs);
        QCOMPARE(pageChanges_[0].first, 2);
        const PumpsPage::OrderItems& lines =
            std::get<PumpsPage::OrderItems>(pageChanges_[0].second);
        QCOMPARE(lines.size(), 1);
        if (listed.isEmpty()) {
            // The shop line carries the product code and not the id "301", with the quantity as
            // the text "1.0". A dispense line is recognised by its authorization hash and id.
            QCOMPARE(lines[0].productCode, std::optional<QString>("C301"));
            QCOMPARE(lines[0].quantity, QStringLiteral("1.0"));
            QCOMPARE(lines[0].unitPrice, QStringLiteral("1500"));
        } else {
            QCOMPARE(lines[0].authorizationHash,
                     std::optional<QString>("20240315-142510-c0ffee77"));
            QCOMPARE(lines[0].idGasAuthorization, std::optional<QString>("77"));
            QCOMPARE(lines[0].totalLine, std::optional<QString>("8000"));
        }
    }

    void takeOverThroughTheRealDialog() {
        // Pump 1 of the simulator's first station is free: tag, invoice question, calculator.
        PreferencesManager::setBusinessGroup(
            BusinessGroup::fromJson(Json{{"id_business_group", "1"}}));
        // Business group, company and station have to be stored before the page opens, because
        // here the real dialog talks to the simulator and needs to know which station it works
        // for.
        PreferencesManager::setCompany(companyManaging("1"));
        PreferencesManager::setOperationCenter(
            OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
        ScriptedPumpsPage& shown = openPage(pumps(5));
        shown.realDialog = true;
        awaitGrid(5);
        tapCell(shown.grid(), 0);
        QPointer<LoginPumpDialog> dialog;
        // The dialog is looked up again on each try because it appears some time after the tap.
        // Typing has to wait for the focus in the tag field. A QPointer is used since the dialog
        // can be deleted while the test still holds it.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shown.findChild<LoginPumpDialog*>()) &&
                                     dialog->tagField() &&
                                     dialog->tagField()->lineEdit()->hasFocus(),
                                 kTimeoutMs);
        QTest::keyClicks(dialog->tagField()->lineEdit(), QStringLiteral("1001"));
        QTest::keyClick(dialog->tagField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), LoginPumpStep::invoiceQuestion, kTimeoutMs);
        // The question can be on screen while a request is still running, and an answer given then
        // might not count, so the test waits until the dialog is idle.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), kTimeoutMs);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("positiveButton")),
                          Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(pageChanges_.size(), 1, kTimeoutMs);
        QCOMPARE(pageChanges_[0].first, 1);
        QCOMPARE(std::get<Pump>(pageChanges_[0].second).fp, QStringLiteral("1"));
        QCOMPARE(users_.size(), 1);
        // This attendant comes from the simulator's login and not from data stored by the test, so
        // the callback has to carry an actual user.
        QVERIFY(users_[0].has_value());
        // The positive answer to the invoice question is kept in LocalManager, as are the products
        // loaded on the way to the calculator.
        QVERIFY(LocalManager::instance().isNeedInvoice);
        QVERIFY(!LocalManager::instance().products.isEmpty());
    }

    void resultOfAHiddenOrClosedPageIsDropped() {
        ScriptedPumpsPage& page = openPage(pumps(5));
        awaitGrid(5);
        LocalManager::instance().loginTagResponse.user = User::fromJson(Json{{"name", "Ana"}});
        PumpContinueResponse taken;
        taken.base.status = QStringLiteral("SUCCESS");
        page.answer = taken;
        page.onPumpTapped(0);
        // The scripted answer is there at once, so at this moment the page is waiting for the
        // dialog's exit. When that wait of about 400 ms ends, the page is hidden and must report
        // neither an attendant nor a page; 600 ms covers it.
        page.hide();
        QTest::qWait(600);
        QVERIFY(pageChanges_.isEmpty());
        QVERIFY(users_.isEmpty());

        page.show();
        // A fresh tap on a visible page, so this part tests destruction alone. After the reset the
        // local reference no longer refers to a live page and must not be used.
        page.onPumpTapped(1);
        page_.reset(); // the wait outlives the page and ends quietly
        QTest::qWait(600);
        QVERIFY(pageChanges_.isEmpty());
    }

    void scrollHintDoesNotFlickerAtTheEdge() {
        // A grid that overflows by less than the room the hint gives back must settle.
        ScriptedPumpsPage& page = openPage(pumps(10), {1366, 900});
        awaitGrid(10);
        const int gridHeight = page.grid()->height();
        // The test aims at the worst case. The page is 2 px short, so the hint appears; the hint
        // gives back 20 px of margin, so the grid would fit; taking the hint away would make it
        // short again. A rule that looks just at the current overflow would switch for ever.
        page.resize(1366, gridHeight + 58); // 2 px too short without the hint, fits with it
        QTest::qWait(200);
        // The spy is attached after the layout has had time to settle, so any change of range it
        // records is flicker and not part of the resize.
        QSignalSpy ranges(page.findChild<QScrollArea*>("pumpsScroll")->verticalScrollBar(),
                          &QScrollBar::rangeChanged);
        const bool settled = page.isScrollable();
        QTest::qWait(200);
        QCOMPARE(ranges.count(), 0);
        QCOMPARE(page.isScrollable(), settled);
        // The resting state has to be the one with the hint, so the page decides by the room it
        // would have without it.
        QVERIFY(settled);
    }

    void tagLoginWithAnotherFeedAddressReconnects() {
        ScriptedPumpsPage& page = openPage(pumps(5));
        awaitGrid(5);
        awaitSubscribed(*broker_);
        StompBroker other;
        QVERIFY(other.start());
        LoginTagResponse login;
        login.company = companyManaging("1", other.url());
        LocalManager::instance().loginTagResponse = login;

        // Reports the address straight away, without a turn of the event loop, which is why the
        // next line compares without waiting. The new subscription and the end of the old session
        // do take time.
        page.refreshSocketUrl();
        QCOMPARE(socketUrls_, QStringList{other.url()});
        awaitSubscribed(other);
        // The old connection has to be closed too. Otherwise the page would listen to two feeds,
        // and a frame from the old one could overwrite newer states.
        QTRY_COMPARE_WITH_TIMEOUT(broker_->sessionCount(), 0, kTimeoutMs);
        Json three = pumpJson(3, "A", "s");
        three["personName"] = "Luis";
        other.publish(PumpsPage::kPumpsDestination, liveFrame(Json::array({three})));
        QTRY_COMPARE_WITH_TIMEOUT(page.grid()->tileAt(2)->nameText(), QStringLiteral("Luis"),
                                  kTimeoutMs);

        // The main screen hands the new address back; the same address is no change.
        page.setSocketUrl(other.url());
        // Asking again with an unchanged address must neither report it a second time nor
        // reconnect, so the count of connections stays at 1.
        page.refreshSocketUrl();
        QCOMPARE(socketUrls_.size(), 1);
        QCOMPARE(other.connectCount(), 1);
    }

    // While the feed is down the grid stays, under a mark that its states may be out of date;
    // once the feed is back the pumps are loaded again, so a pump that changed meanwhile (its
    // frame heard by nobody) is right without a new frame, and the mark goes.
    void feedDownMarksTheGridUntilThePumpsAreReloaded_data() {
        QTest::addColumn<bool>("stopBroker"); // else it falls silent
        QTest::addColumn<QSize>("window");
        QTest::newRow("broker stopped, 1366x768") << true << QSize(1366, 768);
        QTest::newRow("broker silent, 1920x1080") << false << QSize(1920, 1080);
    }
    void feedDownMarksTheGridUntilThePumpsAreReloaded() {
        QFETCH(bool, stopBroker);
        QFETCH(QSize, window);
        // Short heart-beats keep the test fast: silence is noticed after a few hundred
        // milliseconds. The connection timeout is three beats, 300 ms.
        constexpr int kBeatMs = 100;
        PreferencesManager::setCompany(companyManaging("1"));
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("11");
        PreferencesManager::setOperationCenter(station);
        // The pumps are set in the station's data and not as a scripted reply, because the reload
        // after the outage has to fetch the state as changed in between.
        QVERIFY(sim_->sim().setPumps(QStringLiteral("11"), pumps(5)));
        // Heart-beats are agreed when a client connects, so the broker's side has to be set before
        // the page opens.
        broker_->setHeartBeat(kBeatMs, kBeatMs);
        StompClient::Options feed;
        feed.reconnectDelayMs = kBeatMs;
        feed.outgoingHeartBeatMs = kBeatMs;
        feed.incomingHeartBeatMs = kBeatMs;
        feed.connectTimeoutMs = 3 * kBeatMs;
        ScriptedPumpsPage& page = openPageAsIs(window, feed);
        awaitGrid(5);
        awaitSubscribed(*broker_);
        QVERIFY(!page.showsFeedDown());
        auto* mark = page.findChild<QLabel*>(QStringLiteral("pumpsFeedDownText"));
        QVERIFY(mark && !mark->isVisible());

        // Down: at once when the broker goes, within twice the heart-beat when it falls silent.
        const quint16 port = broker_->port();
        QElapsedTimer clock;
        clock.start();
        if (stopBroker)
            broker_->stop();
        else
            broker_->setSilent(true);
        // The limit is two beats of 100 ms plus 300 ms of slack, 500 ms in all. A stopped broker
        // closes the connection, whereas a silent one leaves it open and is found out by its
        // missing heart-beats.
        QTRY_VERIFY_WITH_TIMEOUT(page.showsFeedDown(), 2 * kBeatMs + 300);
        qInfo("mark shown %lld ms after the feed went", qlonglong(clock.elapsed()));
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->text(), QStringLiteral("Sin conexión en vivo: los estados de las bombas "
                                              "pueden no estar actualizados"));
        QCOMPARE(mark->accessibleName(), mark->text());
        QVERIFY(page.grid()->isVisible());
        QCOMPARE(page.grid()->cellCount(), 5);
        // Both rectangles are mapped to the page because the widgets have different parents. The
        // mark has to end above the grid, so it covers no pump.
        const QRect markArea(mark->mapTo(&page, QPoint(0, 0)), mark->size());
        const QRect gridArea(page.grid()->mapTo(&page, QPoint(0, 0)), page.grid()->size());
        QVERIFY(markArea.bottom() < gridArea.top());
        grabIfAsked(page,
                    QStringLiteral("feed-down-%1x%2").arg(window.width()).arg(window.height()));

        // Pump 3 is taken while the feed is away; the station publishes it, nobody hears.
        Json busy = pumpJson(3, "A", "s");
        busy["personName"] = "Luis";
        // Changes the server's data without telling the page. The old state staying on screen for
        // three more beats shows that the page does not poll while the feed is down.
        QVERIFY(sim_->sim().updatePump(QStringLiteral("11"), QStringLiteral("3"), busy));
        QTest::qWait(3 * kBeatMs);
        QVERIFY(page.showsFeedDown());
        QCOMPARE(page.grid()->tileAt(2)->nameText(), QString());

        // Read before the feed returns, so that the final comparison covers the reload alone.
        // Exactly one more load is allowed, however many connection attempts it took.
        const int loads = monitorLoads();
        if (stopBroker)
            QVERIFY(broker_->start(port));
        else
            broker_->setSilent(false);
        awaitSubscribed(*broker_);
        QTRY_COMPARE_WITH_TIMEOUT(page.grid()->tileAt(2)->nameText(), QStringLiteral("Luis"),
                                  kTimeoutMs);
        // The mark goes after the reload and not as soon as the feed is back, since until then the
        // states on screen may still be old.
        QTRY_VERIFY_WITH_TIMEOUT(!page.showsFeedDown(), kTimeoutMs);
        QVERIFY(!mark->isVisible());
        QCOMPARE(monitorLoads(), loads + 1);
        grabIfAsked(page,
                    QStringLiteral("feed-back-%1x%2").arg(window.width()).arg(window.height()));
    }

    void closingThePageStopsTheFeed() {
        openPage(pumps(5));
        awaitGrid(5);
        awaitSubscribed(*broker_);
        // Destroying the page is the one action here; no explicit stop is called. The broker is
        // still alive, so it can tell how the client left.
        page_.reset();
        QTRY_COMPARE_WITH_TIMEOUT(broker_->sessionCount(), 0, kTimeoutMs);
        // Deactivated, not dropped: the client said goodbye, so it will not come back.
        const auto& frames = broker_->receivedFrames();
        QVERIFY(std::any_of(frames.begin(), frames.end(), [](const auto& frame) {
            return frame.command == QStringLiteral("DISCONNECT");
        }));
        // A client that had merely lost its connection would try again. The count staying at 1
        // goes with the DISCONNECT frame: the session was ended on purpose.
        QCOMPARE(broker_->connectCount(), 1);
    }
};

// Supplies main and runs the private slots as tests. The .moc include after it is needed because a
// class with Q_OBJECT is defined in this source file; without it the meta-object code would be
// missing at link time.
QTEST_MAIN(PumpsPageTest)
#include "pumps_page_test.moc"
