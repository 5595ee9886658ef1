// The dialogs of the issuing pages against the simulator: the customer search by name (its
// columns, a choice, "CANCELAR", a retry after each kind of failure), the economic-activity
// search (its filter on the terminal, a choice, "CANCELAR", a retry) with rows that grow to show
// wrapped texts, and the print confirmation (the printer it names, one print per press, a
// failure that keeps the dialog open, "NO IMPRIMIR").

#include "amber_window.h"
#include "finger.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "model/printer.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/first_page_error_indicator.h"
#include "resources/ink_wrapper.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/search_text_field.h"
#include "resources/toast.h"
#include "screens/main/print_confirmation_dialog.h"
#include "screens/main/search_client_dialog.h"
#include "screens/main/search_economic_activity_dialog.h"
#include "screens/main/search_results_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

// Every test here opens a real dialog over a freshly shown window, drives it with mouse, keys or
// finger, and checks what it shows, which requests reached the simulator and what the caller
// awaiting the dialog receives. The open helpers start a coroutine and return at once; its outcome
// lands in a shared Awaited record, so a test polls `done` before it reads `value`. Scripted
// replies are queued before the dialog opens, because a search sends its request without further
// input. init() and cleanup() rebuild window and simulator around each data row, so request counts
// start at zero. Declaring ScriptedReply as a metatype lets it be a data column.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper bound for each polling wait. A wait ends as soon as its condition holds, so only a failing
// test spends the whole time.
constexpr int kTimeoutMs = 3000;
// Handed to the activity dialog by openActivities(). It has to stay well below kTimeoutMs, or
// filterBy() would give up before the typed text takes effect.
constexpr int kFilterDebounceMs = 50;
// Paths are written without the "/api-gas" prefix; requestsTo() adds it before comparing.
const QString kNamePath = QStringLiteral("/public/customer/name");
// The simulator's own answer knows this number in both searches: it belongs to the one customer
// found for "Tico", and it has three economic activities.
const QString kTicoNumber = QStringLiteral("3101123456");
const QString kActivitiesPath = QStringLiteral("/public/customer/activities/") + kTicoNumber;
// The toast expected when a failed reply brings no usable message of its own.
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");

// The last name is a Json value instead of a string so that a test can send null as well as text
// or blanks.
Json customerJson(const char* type, const char* number, const char* name, const Json& lastName) {
    return Json{{"idTypeIdentification", "1"},
                {"cdTypeIdentification", "01"},
                {"nmIdentification", type},
                {"cdIdentification", number},
                {"name", name},
                {"lastName", lastName},
                {"enabled", true}};
}

// Wraps the customers in a successful envelope, so a test only writes the rows it is about.
ScriptedReply customersReply(const Json& customers) {
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Clientes"}, {"resultSearch", customers}});
}

// What a dialog's result carries once the coroutine awaiting it is done.
template <class T>
struct Awaited {
    // Tells a dialog that closed without a choice (done, no value) from one still open (not done,
    // no value).
    bool done = false;
    std::optional<T> value;
};

// Takes both arguments by value so that they live in the coroutine's frame after the caller has
// returned. The task starts running at once, up to its first suspension, and goes on when the
// caller drops the returned Task.
template <class T>
QCoro::Task<void> record(QCoro::Task<std::optional<T>> task, std::shared_ptr<Awaited<T>> into) {
    into->value = co_await std::move(task);
    // Set last: once a test sees it, the value is final. If the awaited task throws, it stays
    // false and the test's wait times out.
    into->done = true;
}

// Flattens each row into one string, so a comparison covers cell texts, order and number of
// columns together. An empty last cell still shows as a trailing separator: "Beto | " has one
// column more than "Beto".
QStringList rowsOf(const SearchResultsView* view) {
    QStringList rows;
    for (int row = 0; row < view->rowCount(); ++row)
        rows << view->rowTexts(row).join(QStringLiteral(" | "));
    return rows;
}

} // namespace

class DocumentDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after every data row, not once per function.
    void init();
    void cleanup();

    void customerColumns_data();
    void customerColumns();
    void aFingerScrollsTheResultsAndTapsOne();
    void theCardIsOpaqueWhileItScalesIn_data();
    void theCardIsOpaqueWhileItScalesIn();
    void customerChoiceAndCancel_data();
    void customerChoiceAndCancel();
    void retryAfterFailure_data();
    void retryAfterFailure();
    void activityFilter();
    void activityChoiceAndCancel_data();
    void activityChoiceAndCancel();
    void rowsGrowToFitWrappedText();
    void printNamesThePrinter_data();
    void printNamesThePrinter();
    void printFailureKeepsTheDialog_data();
    void printFailureKeepsTheDialog();
    void onePrintPerPress();
    void noImprimirReturnsNothing();

private:
    SearchClientDialog* openCustomers(const QString& name);
    SearchEconomicActivityDialog* openActivities(const QString& number);
    PrintConfirmationDialog* openPrint(const QString& key);
    SearchResultsView* results(DialogShell* dialog) const;
    // Types the text into the activity filter (replacing what is there) and waits for it.
    void filterBy(SearchEconomicActivityDialog* dialog, const QString& text) const;
    // Waits until the results show something other than the spinner.
    bool awaitResults(DialogShell* dialog) const;
    int requestsTo(const QString& path) const;
    QString toastOn(QWidget* window) const;
    void grabIfAsked(const QString& name) const;

    // The simulator needs the environment and the dialogs in the window use the simulator's
    // client, so cleanup() releases these three in the reverse of this order.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // Shared with the coroutines: one that ends late writes into the record it was given, even
    // when the next test already has a new one.
    std::shared_ptr<Awaited<Customer>> customer_;
    std::shared_ptr<Awaited<EconomicActivity>> activity_;
    std::shared_ptr<Awaited<BaseResponse>> printed_;
};

void DocumentDialogsTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    // This manager is a single instance for the whole process, so what one test left in it would
    // otherwise reach the next.
    LocalManager::instance().resetData();
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    // The tests rely on isVisible() and on real geometry, which need the window on the screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // New records for each test, so a `done` left by an earlier one cannot satisfy a wait.
    customer_ = std::make_shared<Awaited<Customer>>();
    activity_ = std::make_shared<Awaited<EconomicActivity>>();
    printed_ = std::make_shared<Awaited<BaseResponse>>();
}

// The order matters: the dialogs go with the window while the simulator client they were given
// still exists.
void DocumentDialogsTest::cleanup() {
    window_.reset();
    // Objects released with deleteLater() wait for an event loop that is not running here.
    // Flushing them now destroys them before the simulator and the environment go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
}

// Opens the dialog through its public entry point. The lookup works right after the call because
// the coroutine has already run up to its first wait, with the dialog in place. The choice arrives
// later in customer_.
SearchClientDialog* DocumentDialogsTest::openCustomers(const QString& name) {
    record(SearchClientDialog::openAndAwait(window_.get(), sim_->client(), name), customer_);
    return window_->findChild<SearchClientDialog*>();
}

// Builds the dialog by hand, since this is how the short filter delay gets in. It therefore also
// has to await the shell and turn the general dialog result into an activity itself, which the
// other two helpers leave to openAndAwait().
SearchEconomicActivityDialog* DocumentDialogsTest::openActivities(const QString& number) {
    auto* dialog =
        new SearchEconomicActivityDialog(sim_->client(), number, nullptr, kFilterDebounceMs);
    showDialogWithInsets(window_.get(), false, dialog);
    const auto into = activity_;
    // The lambda captures nothing on purpose. Captures live in the lambda object, which is gone at
    // the end of this statement, while parameters are copied into the coroutine's frame and
    // survive its suspension.
    [](DialogShell* shell, std::shared_ptr<Awaited<EconomicActivity>> result) -> QCoro::Task<void> {
        result->value =
            SearchEconomicActivityDialog::activityOf(co_await DialogShell::awaitResult(shell));
        result->done = true;
    }(dialog, into);
    return dialog;
}

// Opening sends nothing to the station; the request goes out with the press on the print button.
// The outcome arrives in printed_.
PrintConfirmationDialog* DocumentDialogsTest::openPrint(const QString& key) {
    record(PrintConfirmationDialog::openAndAwait(window_.get(), sim_->client(), key), printed_);
    return window_->findChild<PrintConfirmationDialog*>();
}

SearchResultsView* DocumentDialogsTest::results(DialogShell* dialog) const {
    return dialog->findChild<SearchResultsView*>();
}

void DocumentDialogsTest::filterBy(SearchEconomicActivityDialog* dialog,
                                   const QString& text) const {
    // Selecting everything makes the typed text replace the old filter. An empty text types no key
    // and so leaves the old filter in place: clearing goes through the field's cross instead.
    dialog->searchField()->lineEdit()->selectAll();
    QTest::keyClicks(dialog->searchField()->lineEdit(), text);
    // The filter text follows the keystrokes after a delay, so it is polled. A failure here marks
    // the test as failed but returns only from this helper; the caller carries on.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->filterText(), text, kTimeoutMs);
}

// Returns false on a timeout. True only means that loading is over: rows, an empty result and a
// lost connection all count, so callers check the state they expect afterwards.
bool DocumentDialogsTest::awaitResults(DialogShell* dialog) const {
    return QTest::qWaitFor(
        [&] { return results(dialog)->state() != SearchResultsView::State::loading; }, kTimeoutMs);
}

// Counts the requests whose full path matches, whatever their method or outcome. A failed attempt
// followed by a retry therefore counts as 2.
int DocumentDialogsTest::requestsTo(const QString& path) const {
    int count = 0;
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.path == QStringLiteral("/api-gas") + path ? 1 : 0;
    return count;
}

// Gives the message of the first visible toast, or an empty string. It looks at direct children
// only, so a toast inside a dialog is found by passing that dialog, not the window below it.
QString DocumentDialogsTest::toastOn(QWidget* window) const {
    for (Toast* shown : window->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        if (shown->isVisible())
            return shown->message();
    }
    return QString();
}

// Does nothing unless VARKO_GRAB_DIR is set, so ordinary runs pay neither the wait nor the disk
// writes.
void DocumentDialogsTest::grabIfAsked(const QString& name) const {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Lets the opening animation finish, with 100 ms to spare, so the picture shows the dialog at
    // rest.
    QTest::qWait(Theme::dialogPanelMs + 100);
    QPixmap picture = window_->grab();
    QPainter painter(&picture);
    // The dialogs are painted over the window's picture one by one, from its top left corner. A
    // closed dialog may still exist until its deletion is processed, hence the check.
    for (DialogShell* dialog : window_->findChildren<DialogShell*>())
        if (!dialog->hasClosed())
            painter.drawPixmap(0, 0, dialog->grab());
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// ---- customer search ----

void DocumentDialogsTest::customerColumns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reply"); // scripted body; empty: the simulator's own answer
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("rows");

    // The last-name column depends on the data: it appears when at least one customer has a last
    // name that is more than blanks.
    const QStringList three{"Tipo Identificación", "Nº Identificación", "Nombre"};
    const QStringList four = three + QStringList{"Apellido"};
    QTest::newRow("no last names") << QStringLiteral("Tico") << QByteArray() << three
                                   << QStringList{"Cédula Jurídica | 3101123456 | "
                                                  "Transportes Tico Express"};
    QTest::newRow("last names") << QStringLiteral("Núñez") << QByteArray() << four
                                << QStringList{
                                       "Cédula Física | 205430981 | José Ángel | Núñez Solís",
                                       "Cédula Física | 109870654 | María José | Núñez "
                                       "Vargas"};
    // One real last name, one of blanks and one null. Rojas alone brings the fourth column, and
    // the other two rows show an empty cell in it.
    const Json mixed = Json::array({customerJson("Cédula Física", "111111111", "Ana", "Rojas"),
                                    customerJson("Cédula Física", "222222222", "Beto", "   "),
                                    customerJson("Cédula Física", "333333333", "Ceci", nullptr)});
    QTest::newRow("one last name") << QStringLiteral("a") << customersReply(mixed).body << four
                                   << QStringList{"Cédula Física | 111111111 | Ana | Rojas",
                                                  "Cédula Física | 222222222 | Beto | ",
                                                  "Cédula Física | 333333333 | Ceci | "};
    // Neither blanks nor null count as a last name, so the column is left out and the rows end
    // with the name, without a trailing separator.
    const Json blank = Json::array({customerJson("Cédula Física", "222222222", "Beto", "  "),
                                    customerJson("DIMEX", "155812345678", "Sophie", nullptr)});
    QTest::newRow("blank last names")
        << QStringLiteral("b") << customersReply(blank).body << three
        << QStringList{"Cédula Física | 222222222 | Beto", "DIMEX | 155812345678 | Sophie"};
    // An empty list of rows sends the test into its branch for the "no records" message.
    QTest::newRow("nobody") << QStringLiteral("Zacarías") << QByteArray() << QStringList()
                            << QStringList();
}

void DocumentDialogsTest::customerColumns() {
    QFETCH(QString, name);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, rows);
    if (!reply.isEmpty())
        sim_->sim().scriptNextReply("POST", kNamePath, ScriptedReply::json(reply));
    // Any scripted reply is already queued at this point; queued later, it could miss the request
    // that opening sends.
    SearchClientDialog* dialog = openCustomers(name);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("searchClientTitle"))->text(),
             QStringLiteral("Resultados Búsqueda de Cliente"));
    QVERIFY(awaitResults(dialog));
    // The name goes to the station as typed.
    const Json body = JsonIo::parse(sim_->lastRequest(kNamePath)->body);
    QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), name);
    SearchResultsView* view = results(dialog);
    // With nobody found there is no table to check, only the message, so the test ends here.
    if (rows.isEmpty()) {
        QCOMPARE(view->state(), SearchResultsView::State::empty);
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("resultsEmpty"))->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("resultsEmpty"))->text(),
                 QStringLiteral("Sin registros encontrados"));
        return;
    }
    QCOMPARE(view->state(), SearchResultsView::State::rows);
    QCOMPARE(view->captions(), captions);
    QCOMPARE(rowsOf(view), rows);
    // The state can change before the table is on screen, and the column widths below need the
    // table laid out.
    QTRY_VERIFY_WITH_TIMEOUT(view->table()->isVisible(), kTimeoutMs);
    // The name column is three times as wide as each identification column.
    QTableView* table = view->table();
    // Widths are whole pixels, and a rounding of up to one pixel in the narrow column is tripled
    // here, hence the slack of 3. With 150 for the narrow column, 452 passes (452 - 450 = 2) and
    // 454 does not.
    QVERIFY(std::abs(table->columnWidth(2) - 3 * table->columnWidth(1)) <= 3);
    // The picture's name ends in the number of columns, so data rows with equally many columns
    // write the same file and the last one stays.
    grabIfAsked(QStringLiteral("search_client_") + QString::number(captions.size()));
}

void DocumentDialogsTest::aFingerScrollsTheResultsAndTapsOne() {
    Json many = Json::array();
    std::vector<std::string> numbers;
    // The numbers run from 111111100 to 111111119 in row order, so the expected customer follows
    // from the row: row 7 is 111111107. Twenty rows are enough to overflow the list.
    for (int i = 0; i < 20; ++i)
        numbers.push_back(std::to_string(111111100 + i));
    for (int i = 0; i < 20; ++i)
        many.push_back(customerJson("Cédula Física", numbers[i].c_str(), "Ana", nullptr));
    sim_->sim().scriptNextReply("POST", kNamePath, customersReply(many));
    SearchClientDialog* dialog = openCustomers(QStringLiteral("Ana"));
    QVERIFY(dialog);
    QVERIFY(awaitResults(dialog));
    QTableView* table = results(dialog)->table();
    // Without a scroll range the drag would have nothing to move, and the range exists only after
    // the table is laid out.
    QTRY_VERIFY_WITH_TIMEOUT(table->isVisible() && table->verticalScrollBar()->maximum() > 0,
                             kTimeoutMs);
    QWidget* viewport = table->viewport();
    // The drag starts on a row: the rows move, nobody is chosen.
    const QPoint start = table->visualRect(table->model()->index(3, 2)).center();
    Finger finger;
    // Pulling the finger 150 pixels up scrolls the list down. The check below asks for at least
    // 100, a lower bound instead of an exact distance.
    finger.drag(viewport, start, start - QPoint(0, 150));
    QVERIFY2(table->verticalScrollBar()->value() >= 100,
             qPrintable(QString::number(table->verticalScrollBar()->value())));
    // The rows may still glide after the finger lifts. The tap's position is read from the layout,
    // so it must not move any more.
    QVERIFY(Finger::awaitRest(table));
    // Gives a choice wrongly made by the drag time to close the dialog before the next check.
    QTest::qWait(50);
    QVERIFY(!dialog->hasClosed());
    // A tap chooses the customer under the finger.
    const int row = table->rowAt(viewport->height() / 2);
    // rowAt() gives -1 where there is no row, which this rules out before the row is used as an
    // index into the numbers. It also shows that the list has moved on from the row where the drag
    // began.
    QVERIFY(row > 3);
    finger.tap(viewport, table->visualRect(table->model()->index(row, 2)).center());
    QTRY_VERIFY_WITH_TIMEOUT(customer_->done, kTimeoutMs);
    QVERIFY(customer_->value);
    QCOMPARE(customer_->value->cdIdentification,
             std::optional<QString>(QString::fromStdString(numbers[row])));
}

void DocumentDialogsTest::theCardIsOpaqueWhileItScalesIn_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void DocumentDialogsTest::theCardIsOpaqueWhileItScalesIn() {
    QFETCH(QSize, window);
    // Resized before the dialog opens, so that the dialog is laid out for this size from its first
    // frame.
    window_->resize(window);
    SearchClientDialog* dialog = openCustomers(QStringLiteral("Núñez"));
    QVERIFY(dialog);
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    int frames = 0;
    // Faults are collected instead of failing at the first one, so the message names every frame,
    // child and point that went wrong.
    QStringList faults;
    QElapsedTimer clock;
    clock.start();
    // Samples the animation until the card is at full size. The time limit ends the loop even if
    // the scale never gets to 1.0.
    while (clock.elapsed() < Theme::dialogScaleMs + 200 && dialog->cardScale() < 1.0) {
        // The animation only advances while events are processed, which this wait does.
        QTest::qWait(40);
        const QImage picture = dialog->grab().toImage();
        ++frames;
        if (!dir.isEmpty())
            picture.save(QDir(dir).filePath(QStringLiteral("search_client_opening_%1x%2_%3.png")
                                                .arg(window.width())
                                                .arg(window.height())
                                                .arg(frames)));
        // Around the growing card the dialog shows what it shows everywhere else: the dimmed
        // window below, or the white panel behind the card. Never a hole where one of the
        // card's children will stand once the card is full size.
        const QColor dimmed = picture.pixelColor(5, 5);
        const QRect card = dialog->card()->geometry();
        // The card's geometry is its full size throughout, so the visible part is worked out from
        // the scale: a card of 600x400 at 0.5 covers 300x200 around the same centre.
        QRect scaled(QPoint(), card.size() * dialog->cardScale());
        scaled.moveCenter(card.center());
        // The panel is left out of the probing with a margin of 10 pixels, since its white is
        // allowed to show.
        const QRect panel = dialog->panelGeometry().adjusted(-10, -10, 10, 10);
        for (QWidget* child : dialog->card()->findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            // Where the child will stand at full size, in the dialog's coordinates. Early in the
            // animation much of this lies outside the scaled card, and that is where a hole would
            // show.
            const QRect area(child->mapTo(dialog, QPoint()), child->size());
            // Three points per child: two opposite corners, moved 4 pixels inwards, and the
            // middle.
            for (const QPoint probe : {area.topLeft() + QPoint(4, 4), area.center(),
                                       area.bottomRight() - QPoint(4, 4)}) {
                // Points inside the card or the panel show their contents and prove nothing. The 2
                // extra pixels keep the card's softened edge out of the comparison.
                if (scaled.adjusted(-2, -2, 2, 2).contains(probe) || panel.contains(probe))
                    continue;
                // The comparison is exact, which works because the window below is dimmed evenly:
                // the pixel at 5,5 stands for all of it.
                if (picture.pixelColor(probe) != dimmed)
                    faults << QStringLiteral("frame %1, %2 at %3,%4")
                                  .arg(frames)
                                  .arg(child->objectName())
                                  .arg(probe.x())
                                  .arg(probe.y());
            }
        }
    }
    // If the card were at full size from the start, the loop would not run and an empty list of
    // faults would prove nothing.
    QVERIFY(frames > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void DocumentDialogsTest::customerChoiceAndCancel_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("a tap on the second row") << QStringLiteral("tap") << true;
    QTest::newRow("arrow down and Enter") << QStringLiteral("keys") << true;
    QTest::newRow("CANCELAR") << QStringLiteral("cancel") << false;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
}

void DocumentDialogsTest::customerChoiceAndCancel() {
    QFETCH(QString, gesture);
    QFETCH(bool, chosen);
    // This name finds two customers; the second, 109870654, is the one both choosing gestures must
    // bring back.
    SearchClientDialog* dialog = openCustomers(QStringLiteral("Núñez"));
    QVERIFY(awaitResults(dialog));
    QTableView* table = results(dialog)->table();
    QTRY_VERIFY_WITH_TIMEOUT(table->isVisible(), kTimeoutMs);
    if (gesture == QStringLiteral("tap")) {
        // Row 1 is the second customer, column 2 the name. The click goes to the viewport, because
        // visualRect() gives coordinates inside it.
        const QRect cell = table->visualRect(table->model()->index(1, 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (gesture == QStringLiteral("keys")) {
        // The list takes the keyboard as soon as it shows.
        QCOMPARE(table->currentIndex().row(), 0);
        // From row 0 one step down reaches row 1, and Enter chooses it, the same customer as the
        // tap.
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return);
    } else if (gesture == QStringLiteral("cancel")) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QTRY_VERIFY_WITH_TIMEOUT(customer_->done, kTimeoutMs);
    // A cancelled dialog still completes: the caller resumes, but with no customer.
    if (!chosen) {
        QVERIFY(!customer_->value);
        return;
    }
    QVERIFY(customer_->value);
    QCOMPARE(customer_->value->cdIdentification, std::optional<QString>("109870654"));
    QCOMPARE(customer_->value->name, std::optional<QString>(QStringLiteral("María José")));
    // The customer comes back whole, with its e-mails and phones.
    QVERIFY(customer_->value->customerExtras && !customer_->value->customerExtras->isEmpty());
}

void DocumentDialogsTest::retryAfterFailure_data() {
    QTest::addColumn<bool>("activities");
    QTest::addColumn<ScriptedReply>("fault");
    // Each fault is crossed with both searches, which makes ten data rows. The body with the wrong
    // type sets both "resultSearch" and "activities" to 7, so the same reply fails whichever field
    // the dialog reads.
    const struct {
        const char* name;
        ScriptedReply reply;
    } faults[] = {
        {"refusal", ScriptedReply::refusal(QStringLiteral("Búsqueda no disponible"))},
        {"500 with an envelope", ScriptedReply::serverError(QStringLiteral("Falla interna"))},
        {"malformed body", ScriptedReply::malformedBody()},
        {"wrong JSON type", ScriptedReply::json(R"({"status":"SUCCESS","resultSearch":7,)"
                                                R"("activities":7})")},
        {"dropped connection", ScriptedReply::dropped()},
    };
    for (const auto& fault : faults) {
        QTest::addRow("customers, %s", fault.name) << false << fault.reply;
        QTest::addRow("activities, %s", fault.name) << true << fault.reply;
    }
}

void DocumentDialogsTest::retryAfterFailure() {
    QFETCH(bool, activities);
    QFETCH(ScriptedReply, fault);
    const QString path = activities ? kActivitiesPath : kNamePath;
    // Only the next reply is scripted. The retry gets the simulator's ordinary answer, which is
    // what lets it succeed.
    sim_->sim().scriptNextReply(activities ? "GET" : "POST", path, fault);
    // The cast gives both branches a common type; two pointers to different dialog classes have
    // none by themselves.
    DialogShell* dialog = activities ? static_cast<DialogShell*>(openActivities(kTicoNumber))
                                     : openCustomers(QStringLiteral("Tico"));
    QVERIFY(awaitResults(dialog));
    SearchResultsView* view = results(dialog);
    // All five faults end in the same state with the same text. Even a refusal that brings its own
    // message is shown as a lost connection here, unlike in the print dialog.
    QCOMPARE(view->state(), SearchResultsView::State::lostConnection);
    auto* lost = dialog->findChild<FirstPageErrorIndicator*>();
    QTRY_VERIFY_WITH_TIMEOUT(lost->isVisible(), kTimeoutMs);
    QCOMPARE(lost->findChild<QLabel*>(QStringLiteral("firstPageErrorText"))->text(),
             FirstPageErrorIndicator::lostConnectionText());
    // Exactly one request so far: the dialog does not repeat a failed search by itself.
    QCOMPARE(requestsTo(path), 1);

    // A tap on the text asks again for the same thing; the dialog stays open meanwhile.
    QTest::mouseClick(lost->findChild<InkWrapper*>(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->state(), SearchResultsView::State::rows, kTimeoutMs);
    QCOMPARE(requestsTo(path), 2);
    // The rows come from the simulator's own data: three activities for the number, one customer
    // for "Tico".
    QCOMPARE(view->rowCount(), activities ? 3 : 1);
    if (!activities) {
        const Json body = JsonIo::parse(sim_->lastRequest(kNamePath)->body);
        QCOMPARE(body["name"].get<std::string>(), std::string("Tico"));
    }
    QVERIFY(!dialog->hasClosed());
}

// ---- economic-activity search ----

void DocumentDialogsTest::activityFilter() {
    SearchEconomicActivityDialog* dialog = openActivities(kTicoNumber);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("activityTitle"))->text(),
             QStringLiteral("Actividad Económica"));
    QVERIFY(awaitResults(dialog));
    SearchResultsView* view = results(dialog);
    QCOMPARE(view->captions(), (QStringList{"Código", "Actividad Económica"}));
    QCOMPARE(view->rowCount(), 3);
    QCOMPARE(view->table()->columnWidth(0), SearchEconomicActivityDialog::kCodeWidth);
    grabIfAsked(QStringLiteral("search_activity"));

    // "01" is in two codes (492301, 452001), in no description.
    filterBy(dialog, QStringLiteral("01"));
    QCOMPARE(rowsOf(view),
             (QStringList{"492301 | Transporte de carga por carretera",
                          "452001 | Mantenimiento y reparación de vehículos automotores"}));
    // Letter case does not matter, and descriptions count too.
    filterBy(dialog, QStringLiteral("TRANSPORTE"));
    QCOMPARE(rowsOf(view), (QStringList{"492301 | Transporte de carga por carretera",
                                        "493200 | Otras actividades de transporte por vía "
                                        "terrestre"}));

    // Nothing matches: the full list stays remembered.
    filterBy(dialog, QStringLiteral("zzz"));
    // A filter without matches ends in the same state as a station that finds nothing.
    QCOMPARE(view->state(), SearchResultsView::State::empty);
    QCOMPARE(dialog->shownActivities().size(), 0);

    // The cross shows the whole list again without asking the station.
    QTest::mouseClick(dialog->searchField()->clearButton(), Qt::LeftButton);
    // Clearing takes effect after the filter's delay too, so the row count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(view->rowCount(), 3, kTimeoutMs);
    QCOMPARE(view->state(), SearchResultsView::State::rows);
    QCOMPARE(dialog->filterText(), QString());
    // One request in total, from the opening: each filter above worked on the list already in
    // memory.
    QCOMPARE(requestsTo(kActivitiesPath), 1);
}

void DocumentDialogsTest::activityChoiceAndCancel_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("row"); // -1: "CANCELAR"
    QTest::addColumn<QString>("chosen");
    // Without a filter the second row is 452001, whose id is 621. Filtering by "01" keeps it
    // second, so this row and the next expect the same id.
    QTest::newRow("second row") << QString() << 1 << QStringLiteral("621");
    QTest::newRow("second row of the filtered list")
        << QStringLiteral("01") << 1 << QStringLiteral("621");
    // The case that tells the two lists apart: "493" leaves only 493200 (id 622) at row 0, while
    // row 0 of the full list is 492301. A row looked up in the full list would give the wrong
    // activity.
    QTest::newRow("first row of the filtered list")
        << QStringLiteral("493") << 0 << QStringLiteral("622");
    // The filter matches two activities, yet cancelling must return none of them.
    QTest::newRow("CANCELAR") << QStringLiteral("01") << -1 << QString();
}

void DocumentDialogsTest::activityChoiceAndCancel() {
    QFETCH(QString, filter);
    QFETCH(int, row);
    QFETCH(QString, chosen);
    SearchEconomicActivityDialog* dialog = openActivities(kTicoNumber);
    QVERIFY(awaitResults(dialog));
    SearchResultsView* view = results(dialog);
    if (!filter.isEmpty())
        filterBy(dialog, filter);
    // A negative row stands for the cancel button, as no row has that index.
    if (row < 0) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(view->table()->isVisible(), kTimeoutMs);
        const QRect cell = view->table()->visualRect(view->table()->model()->index(row, 1));
        QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QTRY_VERIFY_WITH_TIMEOUT(activity_->done, kTimeoutMs);
    // An empty id stands for "nothing chosen": the dialog is done but carries no activity.
    if (chosen.isEmpty()) {
        QVERIFY(!activity_->value);
        return;
    }
    QVERIFY(activity_->value);
    QCOMPARE(activity_->value->idEconomicActivity, std::optional<QString>(chosen));
}

void DocumentDialogsTest::rowsGrowToFitWrappedText() {
    // Long enough to need several lines in the name column, with spaces where it can wrap.
    const QString longName =
        QStringLiteral("Cooperativa de Productores de Leche y Derivados del Valle Central y de "
                       "la Zona Norte de Alajuela, Heredia y San José Responsabilidad Limitada");
    // Has no spaces, so wrapping between words cannot help; it only fits if the word itself is
    // broken.
    const QString longWord = QStringLiteral(
        "contabilidad.general.facturacion.electronica.cooperativa.productores.leche.valle");
    // The first row is short and serves as the measure for an ordinary height. The temporary
    // strings behind c_str() live until the end of this whole statement, so the pointers are valid
    // while the rows are built.
    Json customers = Json::array(
        {customerJson("Cédula Física", "111111111", "Ana", nullptr),
         customerJson("Cédula Jurídica", "3004123456", longName.toStdString().c_str(), nullptr),
         customerJson("Cédula Física", "222222222", longWord.toStdString().c_str(), nullptr)});
    sim_->sim().scriptNextReply("POST", kNamePath, customersReply(customers));
    SearchClientDialog* dialog = openCustomers(QStringLiteral("a"));
    QVERIFY(awaitResults(dialog));
    QTableView* table = results(dialog)->table();
    QTRY_VERIFY_WITH_TIMEOUT(table->isVisible(), kTimeoutMs);
    // Lets the card reach its full size before anything is measured.
    QTest::qWait(Theme::dialogScaleMs);
    grabIfAsked(QStringLiteral("search_client_wrapped"));

    const QFontMetrics metrics(table->font());
    // Taken from the laid-out table, so the expected heights below follow the column's real width
    // instead of a fixed one.
    const int nameWidth = table->columnWidth(2);
    const int shortRow = table->rowHeight(0);
    // Every line of the long name is inside its row: the name needs at least three lines in a
    // column this narrow, and the row is as tall as they are.
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, nameWidth - 20, 10000), Qt::TextWordWrap, longName);
    // Guards the next check: if the name fitted on one or two lines, a row that does not grow
    // enough could pass unnoticed.
    QVERIFY2(needed.height() >= 3 * metrics.lineSpacing(), qPrintable(QString::number(nameWidth)));
    QVERIFY2(table->rowHeight(1) >= needed.height(),
             qPrintable(QStringLiteral("%1 < %2").arg(table->rowHeight(1)).arg(needed.height())));
    // A word wider than its column breaks inside itself instead of running out of the cell.
    QVERIFY(metrics.horizontalAdvance(longWord) > nameWidth - 20);
    // The word is wider than the column, as checked just before, so showing all of it takes at
    // least two lines.
    QVERIFY(table->rowHeight(2) >= 2 * metrics.lineSpacing());
    // The growth is per row: the tall rows must not stretch the short one.
    QVERIFY(shortRow < table->rowHeight(1));
    // The rows scroll within their room once they are taller than it.
    QVERIFY(table->height() <= table->horizontalHeader()->height() +
                                   SearchClientDialog::kMaxRowsHeight + 2 * table->frameWidth());
}

// ---- print confirmation ----

void DocumentDialogsTest::printNamesThePrinter_data() {
    QTest::addColumn<QString>("stored"); // empty: no document printer stored
    QTest::addColumn<QByteArray>("header");
    // With no printer stored, the request must still name one.
    QTest::newRow("no printer stored") << QString() << QByteArray("EPSON TM-T88V Receipt");
    QTest::newRow("stored printer")
        << QStringLiteral("CAJA-2 TM-T20") << QByteArray("CAJA-2 TM-T20");
}

void DocumentDialogsTest::printNamesThePrinter() {
    QFETCH(QString, stored);
    QFETCH(QByteArray, header);
    // Stored before the dialog opens. The description differs from the name so that the header
    // check below shows which of the two is sent.
    if (!stored.isEmpty()) {
        Printer printer;
        printer.printerName = stored;
        printer.printerDescription = QStringLiteral("Caja 2");
        PreferencesManager::setDocumentPrinter(printer);
    }
    // Taken from the simulator's own documents, so the print request is for a key it knows.
    const QString key = sim_->sim().documents().documents().front().key;
    PrintConfirmationDialog* dialog = openPrint(key);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("printTitle"))->text(),
             QStringLiteral("Imprimir Factura"));
    grabIfAsked(QStringLiteral("print_confirmation"));
    auto* print = dialog->findChild<DebouncedButton*>(QStringLiteral("printButton"));
    QTRY_VERIFY_WITH_TIMEOUT(print->isVisible(), kTimeoutMs);
    QTest::mouseClick(print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(printed_->done, kTimeoutMs);
    // The caller receives the station's reply itself, not just the fact that the dialog closed.
    QVERIFY(printed_->value && printed_->value->isSuccess());
    const QString path = QStringLiteral("/public/print/document/") + key + QStringLiteral("/red");
    QCOMPARE(requestsTo(path), 1);
    // The header is compared byte for byte with the printer's name; for the stored printer that is
    // "CAJA-2 TM-T20", not its description "Caja 2".
    QCOMPARE(sim_->lastRequest(path)->headerValue("printer"), header);
    QCOMPARE(sim_->sim().printedDocuments().size(), 1);
    QVERIFY(printed_->value->msg.value_or(QString()).contains(QString::fromUtf8(header)));
}

void DocumentDialogsTest::printFailureKeepsTheDialog_data() {
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<QString>("message");
    // A reply with a readable envelope, be it a refusal or a 500, shows the station's own message.
    // The other three faults bring no usable message and fall back to the general text.
    QTest::newRow("refusal") << ScriptedReply::refusal(QStringLiteral("Impresora sin papel"))
                             << QStringLiteral("Impresora sin papel");
    QTest::newRow("500 with an envelope")
        << ScriptedReply::serverError(QStringLiteral("Cola de impresión llena"))
        << QStringLiteral("Cola de impresión llena");
    QTest::newRow("malformed body") << ScriptedReply::malformedBody() << kGeneric;
    QTest::newRow("wrong JSON type") << ScriptedReply::json(R"({"status":5})") << kGeneric;
    QTest::newRow("dropped connection") << ScriptedReply::dropped() << kGeneric;
}

void DocumentDialogsTest::printFailureKeepsTheDialog() {
    QFETCH(ScriptedReply, fault);
    QFETCH(QString, message);
    const QString key = sim_->sim().documents().documents().front().key;
    const QString path = QStringLiteral("/public/print/document/") + key + QStringLiteral("/red");
    // Only the first print fails; the second press gets the simulator's ordinary answer.
    sim_->sim().scriptNextReply("GET", path, fault);
    PrintConfirmationDialog* dialog = openPrint(key);
    auto* print = dialog->findChild<DebouncedButton*>(QStringLiteral("printButton"));
    QTRY_VERIFY_WITH_TIMEOUT(print->isVisible(), kTimeoutMs);
    QTest::mouseClick(print, Qt::LeftButton);
    // Checked straight after the click with no wait between: the press itself must mark the dialog
    // busy, before any reply can arrive.
    QVERIFY(dialog->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), kTimeoutMs);
    // The toast belongs to the dialog, so it is looked up there and not on the window.
    QTRY_COMPARE_WITH_TIMEOUT(toastOn(dialog), message, kTimeoutMs);
    QVERIFY(!dialog->hasClosed());
    // A failure is not a result: the caller stays suspended until a print succeeds or the dialog
    // is closed.
    QVERIFY(!printed_->done);
    // Both buttons work again: the print goes through this time.
    QTRY_VERIFY_WITH_TIMEOUT(print->isVisible() && !print->isCoolingDown(), kTimeoutMs);
    QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("skipPrintButton"))->isEnabled());
    // The wait above outlasts the button's cool-down, so this click counts as a new press and not
    // as a repeat of the first.
    QTest::mouseClick(print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(printed_->done, kTimeoutMs);
    QVERIFY(printed_->value && printed_->value->isSuccess());
    // The failed print and the repeated one, with no request beyond the two presses.
    QCOMPARE(requestsTo(path), 2);
}

void DocumentDialogsTest::onePrintPerPress() {
    const QString key = sim_->sim().documents().documents().front().key;
    const QString path = QStringLiteral("/public/print/document/") + key + QStringLiteral("/red");
    // The 300 ms keep the first print under way while the further presses arrive. With useNormal
    // the delayed reply is the simulator's ordinary answer, so the print succeeds in the end.
    ScriptedReply slow = ScriptedReply::delayed(300);
    slow.useNormal = true;
    sim_->sim().scriptNextReply("GET", path, slow);
    PrintConfirmationDialog* dialog = openPrint(key);
    auto* print = dialog->findChild<DebouncedButton*>(QStringLiteral("printButton"));
    QTRY_VERIFY_WITH_TIMEOUT(print->isVisible(), kTimeoutMs);
    // Several ways to ask again while the first request is pending: a double click, another click,
    // the Enter key and a direct call.
    QTest::mouseDClick(print, Qt::LeftButton);
    QTest::mouseClick(print, Qt::LeftButton);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent directly to the button, so the test does not depend on which widget has the focus.
    QApplication::sendEvent(print, &enter);
    // Goes past the button and whatever it holds back, so here the dialog itself has to refuse a
    // second print.
    dialog->print();
    QTRY_VERIFY_WITH_TIMEOUT(printed_->done, kTimeoutMs);
    // Checked on both sides: one request arrived, and one document was printed.
    QCOMPARE(requestsTo(path), 1);
    QCOMPARE(sim_->sim().printedDocuments().size(), 1);
}

void DocumentDialogsTest::noImprimirReturnsNothing() {
    // The key does not have to exist in the simulator, because no request is made with it.
    PrintConfirmationDialog* dialog = openPrint(QStringLiteral("50600000000000000000000000"));
    auto* skip = dialog->findChild<QPushButton*>(QStringLiteral("skipPrintButton"));
    QCOMPARE(skip->text(), QStringLiteral("NO IMPRIMIR"));
    QTest::mouseClick(skip, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(printed_->done, kTimeoutMs);
    // Done without a value: skipping the print reaches the caller as the absence of a reply, which
    // differs from a failed one.
    QVERIFY(!printed_->value);
    // The simulator is new for each test, so zero covers opening the dialog as well as the press.
    QCOMPARE(sim_->sim().requests().size(), 0);
}

// Provides main() with a QApplication, which the widgets need. The class is declared in this
// source file and not in a header, so its generated meta-object code is included below.
QTEST_MAIN(DocumentDialogsTest)
#include "document_dialogs_test.moc"
