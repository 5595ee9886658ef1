// The documents page and its amendment dialog against the station simulator: the working day's
// documents page by page as the attendant scrolls, the list's failures and retries, the search
// (restarting at the first page, dropping pages of an earlier search), reprints, amendments
// (one request per confirmation, only the loaded copy changes) and what the window's size lets
// the page show.

#include "finger.h"
#include "page_host.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/login_tag_bloc.h"
#include "model/operation_center.h"
#include "resources/api_provider.h"
#include "resources/debounced_button.h"
#include "resources/first_page_error_indicator.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/new_page_error_indicator.h"
#include "resources/no_items_found_indicator.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/search_text_field.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/toast.h"
#include "screens/main/documents_page.h"
#include "screens/main/documents_paging.h"
#include "screens/main/documents_row_delegate.h"
#include "screens/main/documents_table_model.h"
#include "screens/main/edit_document_dialog.h"
#include "screens/main/menu_page_factory.h"

#include "await_task.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <memory>

// Drives a real documents page in a host window with synthesized keys, clicks and touches, while a
// simulator answers its HTTP requests. init() builds environment, simulator and window afresh for
// each test row, signIn() stores a login, and openPage() puts the page on screen. After that,
// tests act and then compare three things: the paging state, the widgets found by object name, and
// the requests the simulator recorded. A scripted reply answers the next request on its path, so
// it has to be queued before the step that sends that request. pagingRules() alone needs no page
// and steps DocumentsPaging directly. The metatype lets ScriptedReply be a column of the data
// tables.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

using Column = DocumentsTableModel::Column;
using Status = DocumentsPaging::Status;

// Upper limit for a wait. Waits end as soon as their condition holds, so only a failing test takes
// this long.
constexpr int kTimeoutMs = 5000;
// Short enough for a slow reply to fail within the wait, long enough for every normal reply.
constexpr int kTransferTimeoutMs = 700;
// The paths leave out the "/api-gas" prefix. requestsTo() adds it, while scripting a reply and
// lastRequest() take the path as it stands.
const QString kDayPath = QStringLiteral("/public/pos/documents");
// The search text is appended as the last segment. The "11" has to match the operation center that
// init() stores.
const QString kFilterPath = QStringLiteral("/public/pos/11/documents/2/filter/");
// Takes the document's id (kFleetId) at the end, whereas kPrintPath takes the document's number.
const QString kEditPath = QStringLiteral("/public/pos/edit/document/");
const QString kPrintPath = QStringLiteral("/public/print/document/");
const QString kWorkingDay = QStringLiteral("7001"); // tag 1001's open day: 45 documents
// Expected where the reply cannot be read, where a print gets no answer, and where a document
// lacks the key the request needs.
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
// What the edit dialog says about an amendment whose answer was lost.
const QString kAmendChecking =
    QStringLiteral("No se recibió respuesta del servidor: no se sabe si el cambio del documento "
                   "quedó guardado. Se está verificando…");
// Shown as a success over the page, after the check has found the change on the station.
const QString kAmendedAnyway = QStringLiteral(
    "No se recibió respuesta del servidor, pero el cambio del documento sí quedó guardado.");
// Shown as an error while the dialog stays open for another try.
const QString kNotAmended =
    QStringLiteral("El cambio del documento no quedó guardado. Puede intentarlo de nuevo.");
// The label's whole text is compared, line breaks included.
const QString kLostConnection = QStringLiteral(
    "Se ha perdido la conexión con el servidor\n\nPresione aquí para volver a intentarlo");
const QString kNewPageError = QStringLiteral("Algo salió mal. Toque para volver a intentarlo.");
// The seeded day, newest first: row 0 is the last document of the day.
const QString kNewestNumber = QStringLiteral("01100111010000001250");
// Row 3: a fleet document with plate, kilometres and observations.
constexpr int kFleetRow = 3;
// The id goes into the amendment's path; the number below is what the dialog's title shows and
// what the check after a lost answer searches for.
const QString kFleetId = QStringLiteral("430047");
const QString kFleetNumber = QStringLiteral("01100111010000001247");

// A page of made-up documents, numbered after the page so rows tell which page they came from.
ScriptedReply documentsPage(int count, const QString& prefix) {
    Json documents = Json::array();
    for (int i = 0; i < count; ++i) {
        // documentsPage(2, "P1") gives the numbers P1-0 and P1-1 with the ids 9P1-0 and 9P1-1, so
        // neither repeats across pages with different prefixes.
        const std::string number = QStringLiteral("%1-%2").arg(prefix).arg(i).toStdString();
        documents.push_back(Json{{"id_transaction", "9" + number},
                                 {"cd_transaction", number},
                                 {"person_name_customer", "Cliente " + number},
                                 {"total_amount", "1000.00"},
                                 {"created_at", "2024-03-01 10:00:00"}});
    }
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Documentos"}, {"documents", documents}});
}

// Sends each character in the event's text with an unknown key code, so no character needs a key
// of its own. The events go straight to the editor, whatever has the focus.
void type(QWidget* editor, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(editor, &release);
    }
}

// Empties a field as a person would, then types the text.
void retype(TextField* field, const QString& text) {
    // The keys must go to the inner editor, not to the field around it. An empty text leaves the
    // field cleared, which the tests of required fields rely on.
    QWidget* editor = field->editor();
    editor->setFocus();
    // Clearing by keys makes the editor report the change as it does for a person's typing.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    type(editor, text);
}

// Imitates a key held down: only the first press is a fresh one, the rest carry the auto-repeat
// flag, and no release follows. Six presses are one real and five repeated.
void holdEnter(QWidget* target, int presses) {
    for (int i = 0; i < presses; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        i > 0);
        QApplication::sendEvent(target, &press);
    }
}

// The visible toast of that kind over the widget's window; empty when none shows.
QString toast(const QWidget* over, Toast::Kind kind) {
    // Searches from the top-level window down, so it does not matter whether the page or the
    // dialog is passed in. The first visible match wins, so a toast left from an earlier step can
    // be taken for the new one; dismiss it first where both would read the same.
    for (Toast* shown : over->window()->findChildren<Toast*>()) {
        if (shown->isVisible() && shown->kind() == kind)
            return shown->message();
    }
    return QString();
}

// Waits out a debounced button's cooling-down time before the click, so the click is not sent in
// that interval; other buttons are clicked at once. A check that fails in a helper returns from
// the helper only: by default the calling test is marked as failed but runs on.
void pressWhenReady(QAbstractButton* button) {
    QVERIFY(button);
    if (auto* debounced = qobject_cast<DebouncedButton*>(button))
        QTRY_VERIFY_WITH_TIMEOUT(!debounced->isCoolingDown(), kTimeoutMs);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Set VARKO_GRAB_DIR to keep a picture of the window, and of a dialog over it, for a look.
void grabIfAsked(QWidget& window, QWidget* dialog, const QString& name) {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Lets the dialog's panel time pass before the picture is taken. The wait runs the event loop,
    // so replies and timers are handled meanwhile.
    QTest::qWait(Theme::dialogPanelMs);
    QPixmap picture = window.grab();
    // The dialog is painted over the window's picture from the top left corner, which fits a
    // dialog that starts at that corner.
    if (dialog) {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, dialog->grab());
    }
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// A document without a number gives an empty string instead of being skipped, so positions match
// the rows.
QStringList numbersOf(const QList<Document>& documents) {
    QStringList numbers;
    for (const Document& document : documents)
        numbers << document.cdTransaction.value_or(QString());
    return numbers;
}

} // namespace

// Qt Test runs the private slots as tests, feeds each from the slot of the same name ending in
// _data, and calls init() and cleanup() around every data row. The helpers sit outside the slots
// section so that they are not run as tests. Note that search() is a test while search(text) is a
// helper.
class DocumentsPageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagingRules_data();
    void pagingRules();
    void loadsPagesAsTheAttendantScrolls_data();
    void loadsPagesAsTheAttendantScrolls();
    void showsTheDocumentsAsReceived();
    void listFailures_data();
    void listFailures();
    void search_data();
    void search();
    void aPageOfAnEarlierSearchIsDropped();
    void withoutAWorkingDayOnlySearchLists();
    void amendment_data();
    void amendment();
    void everyFieldIsRequired_data();
    void everyFieldIsRequired();
    void aFingerScrollsTheListAndTapsItsButtons();
    void aMessageUnderThePlateMovesNeitherField_data();
    void aMessageUnderThePlateMovesNeitherField();
    void amendmentFailures_data();
    void amendmentFailures();
    void anUnansweredAmendmentIsLookedForFirst_data();
    void anUnansweredAmendmentIsLookedForFirst();
    void oneAmendmentPerConfirmation_data();
    void oneAmendmentPerConfirmation();
    void reprint_data();
    void reprint();
    void aDocumentWithoutItsKeysIsNeitherPrintedNorAmended();
    void theMenuOpensTheLastTagLoginsDay();
    void goingBackDropsTheAttendantThenGoesHome();
    void windowSizeDecidesWhatShows_data();
    void windowSizeDecidesWhatShows();
    void looksRight_data();
    void looksRight();

private:
    void signIn();
    // Returns null when the window does not get exposed, so callers wrap it in QVERIFY. Without a
    // working day the page has only searches to list.
    DocumentsPage* openPage(std::optional<Work> working,
                            int transferTimeoutMs = HttpClient::kDefaultTransferTimeoutMs);
    DocumentsPage* openDayPage(int transferTimeoutMs = HttpClient::kDefaultTransferTimeoutMs);
    bool waitForPage() const;
    void scrollToEnd() const;
    void search(const QString& text) const;
    void clickCell(int row, int column) const;
    EditDocumentDialog* openEditDialog(int row) const;
    QList<int> requestedKeys(const QString& path) const;
    qsizetype requestCount(const QByteArray& method, const QString& path) const;
    QList<const ReceivedRequest*> requestsTo(const QString& pathStart) const;
    QStringList shownNumbers() const { return numbersOf(page_->paging().documents()); }

    // init() makes these three in the order they are declared and cleanup() takes them down in
    // reverse, because the window's page still uses the simulator's client.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<PageHost> window_;
    // The window's content owns the page once it is in the layout; this pointer turns null when
    // the window goes.
    QPointer<DocumentsPage> page_;
    // The calls the page makes to its callbacks, in order, as short texts.
    QStringList navigation_;
};

// Runs before every data row, so no row sees the documents, scripted replies or recorded requests
// of another. The operation center is stored before a page exists, as the search path contains its
// id.
void DocumentsPageTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
    window_ = std::make_unique<PageHost>();
    navigation_.clear();
}

// The window goes first, and with it the page. Objects waiting in deleteLater() are then destroyed
// by hand, since no event loop runs here to do it, and while the simulator they may still refer to
// is alive. LocalManager is a singleton that outlives the test, so its login must be reset or the
// next row would start signed in.
void DocumentsPageTest::cleanup() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

// Carlos (tag 1001) identifies, as the menu's tag login does: his token is stored and his open
// working day kept.
void DocumentsPageTest::signIn() {
    // The login goes through the same bloc and repository as the application's, and the later
    // steps read the working day that this leaves in LocalManager.
    LoginTagBloc login(Repository(ApiProvider(sim_->client())));
    const Outcome<std::optional<LoginTagResponse>> reply =
        awaitTask(login.validateUser(QStringLiteral("1001")));
    // Three levels have to hold: the call brought a value, the value holds a response, and the
    // response's envelope says success.
    QVERIFY(reply.value && *reply.value && (*reply.value)->base.isSuccess());
    QCOMPARE(LocalManager::instance().loginTagResponse.working->idWorkingDay, kWorkingDay);
    // Forgets the login's own request, so that tests count only what the page sends.
    sim_->sim().clearRequests();
}

// The page may ask for its first page as soon as it is shown. A test that wants to script that
// reply must do so before calling this.
DocumentsPage* DocumentsPageTest::openPage(std::optional<Work> working, int transferTimeoutMs) {
    PageCallbacks callbacks;
    // The callbacks only take notes. Nothing navigates, so the page stays in place for the checks
    // that follow.
    callbacks.onUpdateUser = [this](std::optional<User> user) {
        navigation_.append(user ? QStringLiteral("user") : QStringLiteral("no user"));
    };
    callbacks.onChangeMenuPage = [this](int page) {
        navigation_.append(QStringLiteral("menu page %1").arg(page));
    };
    // Searches are reported at once: the debounce has tests of its own.
    page_ = new DocumentsPage(sim_->client(transferTimeoutMs), std::move(working), callbacks, 0);
    // Adding the page to the layout makes it a child of the window's content, which deletes it
    // later.
    window_->content->layout()->addWidget(page_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return nullptr;
    return page_;
}

// The order matters: the argument is read from LocalManager, which signIn() fills.
DocumentsPage* DocumentsPageTest::openDayPage(int transferTimeoutMs) {
    signIn();
    return openPage(LocalManager::instance().loginTagResponse.working, transferTimeoutMs);
}

// Waits until no page is on its way and the list left its first loading state.
bool DocumentsPageTest::waitForPage() const {
    // Both conditions are needed. Before the first request nothing is being fetched, yet the
    // status is still loadingFirstPage; while a later page loads the status is already ongoing,
    // and only isFetching() tells. It returns at once when the list is idle, so the step before it
    // must already have started the request.
    return QTest::qWaitFor(
        [this] {
            return !page_->paging().isFetching() &&
                   page_->paging().status() != Status::loadingFirstPage;
        },
        kTimeoutMs);
}

void DocumentsPageTest::scrollToEnd() const {
    // Rows that just came in are laid out first, as they are before a person can scroll.
    page_->table()->doItemsLayout();
    QScrollBar* bar = page_->table()->verticalScrollBar();
    // A bar already at its end sends no change when set to its maximum again, so a repeated call
    // is harmless but triggers nothing by itself.
    bar->setValue(bar->maximum());
}

// Replaces the search text by keyboard and waits until the page has taken it over, trimmed: "
// laura  " is waited for as "laura". Blanks alone trim to an empty text, which an unsearched page
// has already, so the wait then passes at once and the caller has to wait for something else.
void DocumentsPageTest::search(const QString& text) const {
    QLineEdit* field = page_->findChild<SearchTextField*>("documentsSearchField")->lineEdit();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    type(field, text);
    QTRY_COMPARE_WITH_TIMEOUT(page_->searchText(), text.trimmed(), kTimeoutMs);
}

// Buttons in the table are cells rather than widgets, so they are pressed by position. The row is
// scrolled into view first, because a cell outside the viewport has a rectangle that no click on
// the viewport can reach.
void DocumentsPageTest::clickCell(int row, int column) const {
    QTableView* table = page_->table();
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
}

// Taps the row's edit cell and returns the dialog, or null if none is ready in time.
EditDocumentDialog* DocumentsPageTest::openEditDialog(int row) const {
    clickCell(row, Column::edit);
    QPointer<EditDocumentDialog> dialog;
    const bool opened = QTest::qWaitFor(
        [&] {
            // A dialog that is already closing does not count. Waiting for a measured card means
            // the fields and buttons have been laid out and can be clicked.
            dialog = window_->findChild<EditDocumentDialog*>();
            return dialog && !dialog->hasClosed() && !dialog->measuredCardSize().isEmpty();
        },
        kTimeoutMs);
    return opened ? dialog : nullptr;
}

// The page numbers asked for at exactly this path, oldest first. rowsOffSet counts pages, not
// rows: the second page of twenty is asked for with 1. A request without the parameter would read
// as 0.
QList<int> DocumentsPageTest::requestedKeys(const QString& path) const {
    QList<int> keys;
    for (const ReceivedRequest* request : requestsTo(path)) {
        // requestsTo() matches by beginning only; this keeps out longer paths.
        if (request->path == QStringLiteral("/api-gas") + path)
            keys << QUrlQuery(request->query).queryItemValue(QStringLiteral("rowsOffSet")).toInt();
    }
    return keys;
}

// Counts by the beginning of the path, so kEditPath alone covers amendments of all documents. The
// comparison adds 1 for a match and 0 otherwise.
qsizetype DocumentsPageTest::requestCount(const QByteArray& method, const QString& path) const {
    qsizetype count = 0;
    for (const ReceivedRequest* request : requestsTo(path))
        count += request->method == method;
    return count;
}

// The pointers go into the simulator's own list, so use them right away and do not keep them
// across clearRequests() or further requests. "/public/pos" covers the day's list, searches and
// amendments, but not prints, which start with "/public/print".
QList<const ReceivedRequest*> DocumentsPageTest::requestsTo(const QString& pathStart) const {
    QList<const ReceivedRequest*> found;
    for (const ReceivedRequest& request : sim_->sim().requests()) {
        if (request.path.startsWith(QStringLiteral("/api-gas") + pathStart))
            found << &request;
    }
    return found;
}

// ---- the paging rules ----

void DocumentsPageTest::pagingRules_data() {
    // Steps: "take" asks for the page due (its key, or "-" when none is due), "page N" answers
    // the latest request with N documents, "fail" answers it with a failure, "old page N"
    // answers the first request ever made, "retry" and "restart" as the page does them.
    QTest::addColumn<QStringList>("steps");
    // One entry for each "take", joined by commas: "0,1,-" means page 0, page 1, then nothing due.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("header");

    // An empty text splits into one empty step, which pagingRules() skips.
    const auto steps = [](const char* text) {
        return QString::fromLatin1(text).split(QLatin1Char(','));
    };
    QTest::newRow("nothing asked yet") << steps("") << "" << Status::loadingFirstPage << 0 << false;
    QTest::newRow("a full page asks for more")
        << steps("take,page 20,take") << "0,1" << Status::ongoing << 20 << true;
    // This row and the next mark the boundary: ten documents leave the list open for more although
    // a page holds twenty, nine end it.
    QTest::newRow("ten documents ask for more")
        << steps("take,page 10,take") << "0,1" << Status::ongoing << 10 << true;
    QTest::newRow("nine documents are the last page")
        << steps("take,page 9,take") << "0,-" << Status::completed << 9 << true;
    QTest::newRow("an empty first page")
        << steps("take,page 0") << "0" << Status::noItemsFound << 0 << false;
    // While a request is unanswered no second one is handed out, so scrolling on cannot ask for
    // the same page twice.
    QTest::newRow("one page at a time")
        << steps("take,take") << "0,-" << Status::loadingFirstPage << 0 << false;
    QTest::newRow("the first page fails")
        << steps("take,fail,take") << "0,-" << Status::firstPageError << 0 << false;
    QTest::newRow("a failed first page is asked again")
        << steps("take,fail,retry,take,page 3") << "0,0" << Status::completed << 3 << true;
    // After a failure nothing is due until retry(). The twenty rows are kept, and the next page is
    // not skipped.
    QTest::newRow("a later page fails: the rows stay, the header goes")
        << steps("take,page 20,take,fail,take") << "0,1,-" << Status::subsequentPageError << 20
        << false;
    // The retry asks for key 1 again, not 0 or 2, and its five documents join the twenty: 25 rows.
    QTest::newRow("a failed later page is asked again")
        << steps("take,page 20,take,fail,retry,take,page 5") << "0,1,1" << Status::completed << 25
        << true;
    QTest::newRow("twenty, twenty and five") << steps("take,page 20,take,page 20,take,page 5,take")
                                             << "0,1,2,-" << Status::completed << 45 << true;
    // Page 1 is still unanswered when the restart comes, and yet page 0 is due at once: a restart
    // does not wait for the old request.
    QTest::newRow("a restart drops the rows and starts at 0")
        << steps("take,page 20,take,restart,take") << "0,1,0" << Status::loadingFirstPage << 0
        << false;
    QTest::newRow("a page from before the restart is dropped")
        << steps("take,restart,take,old page 20,page 4") << "0,0" << Status::completed << 4 << true;
    // The late answer must not free the place of the request now under way. If it did, the last
    // take would hand out a page instead of "-".
    QTest::newRow("a page from before the restart does not end the new one")
        << steps("take,restart,take,old page 20,take") << "0,0,-" << Status::loadingFirstPage << 0
        << false;
}

// Replays the steps on a bare DocumentsPaging and compares the end state. The steps carry no
// waiting, so a row shows one exact order of requests and answers.
void DocumentsPageTest::pagingRules() {
    QFETCH(QStringList, steps);
    QFETCH(QString, keys);
    QFETCH(Status, status);
    QFETCH(int, rows);
    QFETCH(bool, header);

    DocumentsPaging paging;
    // Every request handed out is kept, so that a step can answer the first one long after newer
    // ones were made.
    QList<DocumentsPaging::Request> requests;
    QStringList taken;
    for (const QString& step : steps) {
        if (step.isEmpty())
            continue;
        if (step == QStringLiteral("take")) {
            const std::optional<DocumentsPaging::Request> request = paging.takeRequest();
            taken << (request ? QString::number(request->key) : QStringLiteral("-"));
            if (request)
                requests << *request;
        } else if (step == QStringLiteral("retry")) {
            paging.retry();
        } else if (step == QStringLiteral("restart")) {
            paging.restart();
        } else if (step == QStringLiteral("fail")) {
            // A missing page stands for a failure. It counts only because it answers the latest
            // request, which is why complete() must return true here.
            QVERIFY(paging.complete(requests.constLast(), std::nullopt));
        } else {
            // "old page 20" answers the first request and "page 20" the latest; the last word is
            // the number of documents.
            const bool old = step.startsWith(QStringLiteral("old "));
            const int count = step.section(QLatin1Char(' '), -1).toInt();
            const DocumentsPaging::Request request = old ? requests.constFirst() : requests.last();
            DocumentsResponse reply;
            reply.base.status = QStringLiteral("SUCCESS");
            // Twenty empty documents are enough, as only their number decides whether more is due.
            reply.documents = QList<Document>(count);
            // An answer to an earlier generation changes nothing.
            QCOMPARE(paging.complete(request, DocumentsBloc::pageOf(reply, request.key)), !old);
        }
    }
    QCOMPARE(taken.join(QLatin1Char(',')), keys);
    QCOMPARE(paging.status(), status);
    QCOMPARE(paging.documents().size(), rows);
    QCOMPARE(paging.isHeaderVisible(), header);
}

// ---- the list ----

void DocumentsPageTest::loadsPagesAsTheAttendantScrolls_data() {
    // The served sizes become scripted replies in order, and the keys are the requests expected
    // for them.
    QTest::addColumn<QList<int>>("served"); // page sizes served; none: the seeded day's 45
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("rows");

    QTest::newRow("45 documents: 20, 20 and 5") << QList<int>{} << QList<int>{0, 1, 2} << 45;
    QTest::newRow("25 documents: 20 and 5") << QList<int>{20, 5} << QList<int>{0, 1} << 25;
    QTest::newRow("9 documents: one request") << QList<int>{9} << QList<int>{0} << 9;
    // Twelve are enough to ask again. The empty second page then ends the list as completed, not
    // as noItemsFound, because rows are already there.
    QTest::newRow("12 documents, then none") << QList<int>{12, 0} << QList<int>{0, 1} << 12;
    QTest::newRow("no documents") << QList<int>{0} << QList<int>{0} << 0;
}

void DocumentsPageTest::loadsPagesAsTheAttendantScrolls() {
    QFETCH(QList<int>, served);
    QFETCH(QList<int>, keys);
    QFETCH(int, rows);
    // Queued before the page opens, since the first request goes out soon after. The prefix P0, P1
    // and so on keeps the pages' documents apart.
    for (qsizetype i = 0; i < served.size(); ++i)
        sim_->sim().scriptNextReply("GET", kDayPath,
                                    documentsPage(served.at(i), QStringLiteral("P%1").arg(i)));
    QVERIFY(openDayPage());
    // Looked at before the first page is waited for, while the list is still loading.
    QVERIFY(page_->findChild<QWidget*>("documentsSpinner")->isVisible());
    QVERIFY(waitForPage());
    // Checked only for a first page of twenty. Fewer rows may leave the view unfilled, so a next
    // request need not wait for a scroll there.
    if (served.isEmpty() || served.constFirst() == 20) {
        // A full first page fills the view: the next one waits for the attendant to scroll.
        QCOMPARE(requestedKeys(kDayPath), QList<int>{0});
        QVERIFY(page_->table()->verticalScrollBar()->maximum() > 0);
    }
    // Scrolls two times more than there are pages. For three pages that makes five scrolls, and a
    // request beyond the last page would show up in the keys below.
    for (int scrolls = 0; scrolls < keys.size() + 2; ++scrolls) {
        scrollToEnd();
        QVERIFY(waitForPage());
    }

    QCOMPARE(requestedKeys(kDayPath), keys);
    QCOMPARE(page_->paging().documents().size(), rows);
    QCOMPARE(page_->table()->model()->rowCount(), rows);
    QCOMPARE(page_->paging().status(), rows > 0 ? Status::completed : Status::noItemsFound);
    for (const ReceivedRequest* request : requestsTo(kDayPath)) {
        const QUrlQuery query(request->query);
        QCOMPARE(query.queryItemValue(QStringLiteral("workingDay")), kWorkingDay);
        QCOMPARE(query.queryItemValue(QStringLiteral("rowsPerPage")), QStringLiteral("20"));
    }
    // No request went to the operation center's path, which is the one searches use.
    QCOMPARE(requestCount("GET", QStringLiteral("/public/pos/11/documents")), 0);
    auto* empty = page_->findChild<NoItemsFoundIndicator*>("documentsEmpty");
    QCOMPARE(empty->isVisible(), rows == 0);
    QCOMPARE(empty->findChild<QLabel*>("noItemsFoundText")->text(),
             QStringLiteral("Sin facturas encontradas"));
    QCOMPARE(page_->table()->isVisible(), rows > 0);
    QCOMPARE(page_->table()->horizontalHeader()->isVisible(), rows > 0);
    QVERIFY(!page_->findChild<QWidget*>("documentsFooter")->isVisible());
}

// Compares the cells with the seeded documents, the total and the date as the text the server
// sent, without reformatting.
void DocumentsPageTest::showsTheDocumentsAsReceived() {
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    const QAbstractItemModel* model = page_->table()->model();
    // Reads the text columns only. Column::edit has to remain the first button column for this to
    // cover all of them.
    const auto row = [model](int at) {
        QStringList cells;
        for (int column = 0; column < Column::edit; ++column)
            cells << model->index(at, column).data().toString();
        return cells;
    };
    QCOMPARE(row(0), QStringList({kNewestNumber, "Pesquera Quepeña del Pacífico", "Cédula Jurídica",
                                  "3101555777", "30282.00", "2024-03-01 12:02:00"}));
    // A sale to the default customer carries no identification: those cells stay empty.
    QCOMPARE(row(2), QStringList({"01100111040000001248", "Cliente Contado", "", "", "22494.00",
                                  "2024-03-01 11:46:00"}));

    QStringList headers;
    // Goes through all columns, so the two button columns are included; their headings are empty.
    for (int column = 0; column < DocumentsTableModel::kColumnCount; ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Nº DOCUMENTO", "NOMBRE CLIENTE", "TIPO IDENTIFICACIÓN",
                                   "Nº IDENTIFICACIÓN", "TOTAL VENTA", "FECHA EMISIÓN", "", ""}));
    QVERIFY(page_->table()->horizontalHeader()->isVisible());
    // The button cells show no text, so assistive tools depend on these roles. The description
    // carries the document number, which tells the buttons of different rows apart.
    QCOMPARE(model->index(0, Column::edit).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Editar documento"));
    QCOMPARE(model->index(0, Column::print).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Imprimir documento"));
    QCOMPARE(model->index(0, Column::print).data(Qt::AccessibleDescriptionRole).toString(),
             kNewestNumber);
    // Odd rows light grey, even rows white.
    QVERIFY(page_->table()->alternatingRowColors());
    QCOMPARE(page_->table()->palette().color(QPalette::AlternateBase), Theme::greyLight);
    QCOMPARE(page_->table()->palette().color(QPalette::Base), Theme::white);
}

// Crosses eight faults with the first and a later page, which makes sixteen rows. The slow reply
// takes 1400 ms against a limit of 700 ms, so the client gives up first.
void DocumentsPageTest::listFailures_data() {
    QTest::addColumn<bool>("laterPage");
    QTest::addColumn<ScriptedReply>("reply");

    const QList<QPair<const char*, ScriptedReply>> faults{
        {"refusal", ScriptedReply::refusal(QStringLiteral("Turno cerrado"))},
        {"500 envelope", ScriptedReply::serverError(QStringLiteral("Error interno"))},
        {"malformed body", ScriptedReply::malformedBody()},
        {"wrong JSON type",
         ScriptedReply::json(R"({"status":"SUCCESS","documents":[{"cd_transaction":12}]})")},
        {"documents not a list", ScriptedReply::json(R"({"status":"SUCCESS","documents":{}})")},
        {"no envelope", ScriptedReply::json(R"({"documents":[]})")},
        {"slow reply", ScriptedReply::delayed(kTransferTimeoutMs * 2)},
        {"dropped connection", ScriptedReply::dropped()},
    };
    for (const bool later : {false, true}) {
        for (const auto& [fault, reply] : faults)
            QTest::addRow("%s page, %s", later ? "later" : "first", fault) << later << reply;
    }
}

// Provokes one failure, checks what the list shows, then taps to retry and checks that the same
// page is asked for again.
void DocumentsPageTest::listFailures() {
    QFETCH(bool, laterPage);
    QFETCH(ScriptedReply, reply);
    signIn();
    if (!laterPage)
        sim_->sim().scriptNextReply("GET", kDayPath, reply);
    QVERIFY(openPage(LocalManager::instance().loginTagResponse.working, kTransferTimeoutMs));
    QVERIFY(waitForPage());
    // The fault for a later page is queued only once the first page is in; queued earlier, it
    // would hit the first page instead.
    if (laterPage) {
        QCOMPARE(page_->paging().documents().size(), 20);
        sim_->sim().scriptNextReply("GET", kDayPath, reply);
        scrollToEnd();
        QVERIFY(waitForPage());
    }
    // The page that fails and the rows that must survive it: key 1 with 20 rows, or key 0 with
    // none.
    const int key = laterPage ? 1 : 0;
    const int kept = laterPage ? 20 : 0;

    if (laterPage) {
        // The loaded rows stay; the footer offers a retry of the page that failed.
        QCOMPARE(page_->paging().status(), Status::subsequentPageError);
        QVERIFY(page_->table()->isVisible());
        auto* error = page_->findChild<NewPageErrorIndicator*>("documentsNewPageError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->findChild<QLabel*>("newPageErrorText")->text(), kNewPageError);
        QVERIFY(
            !page_->findChild<FirstPageErrorIndicator*>("documentsLostConnection")->isVisible());
    } else {
        QCOMPARE(page_->paging().status(), Status::firstPageError);
        QVERIFY(!page_->table()->isVisible());
        QVERIFY(!page_->findChild<QWidget*>("documentsSpinner")->isVisible());
        auto* error = page_->findChild<FirstPageErrorIndicator*>("documentsLostConnection");
        QVERIFY(error->isVisible());
        // The text is the same for every fault. Even a refusal's own message, "Turno cerrado",
        // does not appear in the list.
        QCOMPARE(error->findChild<QLabel*>("firstPageErrorText")->text(), kLostConnection);
    }
    QCOMPARE(page_->paging().documents().size(), kept);
    QVERIFY(!page_->table()->horizontalHeader()->isVisible());
    grabIfAsked(*window_, nullptr,
                laterPage ? QStringLiteral("documents_page_later_page_error")
                          : QStringLiteral("documents_page_first_page_error"));
    // Nothing more is asked for until the tap.
    scrollToEnd();
    // One request per page so far: two in all when page 1 failed, one when page 0 did.
    QCOMPARE(requestedKeys(kDayPath).size(), key + 1);
    QWidget* retry = laterPage ? page_->findChild<QWidget*>("newPageErrorText")
                               : page_->findChild<QWidget*>("firstPageErrorText");
    QTest::mouseClick(retry, Qt::LeftButton);

    QVERIFY(waitForPage());
    // Leaves out the pages before the failure. With a failed page 1 the keys are 0, 1, 1, and from
    // index 1 on they read 1, 1.
    QCOMPARE(requestedKeys(kDayPath).mid(key), QList<int>({key, key}));
    // The script was used up by the failure, so the simulator answers the retry with its own full
    // page: 20 rows in all, or 40.
    QCOMPARE(page_->paging().documents().size(), kept + 20);
    QCOMPARE(page_->paging().status(), Status::ongoing);
    QVERIFY(page_->table()->horizontalHeader()->isVisible());
    QVERIFY(!page_->findChild<QWidget*>("documentsFooter")->isVisible());
    // List failures are told inside the list and do not raise a toast as well.
    QVERIFY(toast(window_.get(), Toast::Kind::Error).isEmpty());
}

// ---- searching ----

void DocumentsPageTest::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("segment"); // the search's path segment; empty: the working day

    QTest::newRow("a customer's name") << "laura"
                                       << "laura";
    QTest::newRow("blanks around are trimmed") << "  laura  "
                                               << "laura";
    QTest::newRow("a number of another working day") << "1201"
                                                     << "1201";
    QTest::newRow("nothing found") << "zzzz"
                                   << "zzzz";
    QTest::newRow("blanks only: the working day") << "   "
                                                  << "";
}

// Searches from a list that was scrolled to its second page, so that a search which kept the old
// place or the old page number would be noticed.
void DocumentsPageTest::search() {
    QFETCH(QString, text);
    QFETCH(QString, segment);
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    scrollToEnd();
    QVERIFY(waitForPage());
    QCOMPARE(requestedKeys(kDayPath), QList<int>({0, 1}));
    // From here on only the search's own requests are counted.
    sim_->sim().clearRequests();

    search(text);
    // Blanks leave the search text as it was: wait for the list to start again.
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/public/pos")).size(), 1, kTimeoutMs);
    QVERIFY(waitForPage());
    // The bar stood at the end before; a new list has to begin at its top.
    QCOMPARE(page_->table()->verticalScrollBar()->value(), 0);
    const QList<const ReceivedRequest*> sent = requestsTo(QStringLiteral("/public/pos"));
    QCOMPARE(sent.size(), 1);
    const QUrlQuery query(sent.constFirst()->query);
    QCOMPARE(query.queryItemValue(QStringLiteral("rowsOffSet")), QStringLiteral("0"));
    QCOMPARE(query.queryItemValue(QStringLiteral("rowsPerPage")), QStringLiteral("20"));
    if (segment.isEmpty()) {
        QCOMPARE(sent.constFirst()->path, QStringLiteral("/api-gas") + kDayPath);
        QCOMPARE(query.queryItemValue(QStringLiteral("workingDay")), kWorkingDay);
        QCOMPARE(page_->paging().documents().size(), 20);
        QCOMPARE(shownNumbers().constFirst(), kNewestNumber);
        // Nothing was searched for, so there are no matches to compare and no search to clear.
        return;
    }
    QCOMPARE(sent.constFirst()->path, QStringLiteral("/api-gas") + kFilterPath + segment);
    QVERIFY(!query.hasQueryItem(QStringLiteral("workingDay")));
    // The station's matches, and nothing of the working day's list before.
    const Json matches = sim_->sim().documents().matching("11", segment, 0, 20).documents;
    // The expected numbers are taken from the simulator's store for the first twenty matches, so
    // the test does not depend on a fixed list. Order counts too.
    QStringList expected;
    for (const Json& match : matches)
        expected << QString::fromStdString(match["cd_transaction"].get<std::string>());
    QCOMPARE(shownNumbers(), expected);
    QCOMPARE(page_->findChild<NoItemsFoundIndicator*>("documentsEmpty")->isVisible(),
             expected.isEmpty());
    QCOMPARE(page_->table()->horizontalHeader()->isVisible(), !expected.isEmpty());
    // Guards against a comparison of two empty lists: this search must find something, and each
    // row must match by name.
    if (segment == QStringLiteral("laura")) {
        QVERIFY(!expected.isEmpty());
        for (const Document& document : page_->paging().documents())
            QVERIFY(document.personNameCustomer->contains(QStringLiteral("Laura")));
    }

    // The cross clears the search: the working day's list again, from its first page.
    sim_->sim().clearRequests();
    QTest::mouseClick(page_->findChild<SearchTextField*>("documentsSearchField")->clearButton(),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page_->searchText(), QString(), kTimeoutMs);
    QVERIFY(waitForPage());
    QCOMPARE(requestedKeys(kDayPath), QList<int>{0});
    QCOMPARE(shownNumbers().constFirst(), kNewestNumber);
}

// The late answer arrives while the search is under way or already shown. Neither its rows nor its
// status may reach the list.
void DocumentsPageTest::aPageOfAnEarlierSearchIsDropped() {
    // The working day's first page comes late, after the attendant already searched.
    ScriptedReply late = documentsPage(20, QStringLiteral("LATE"));
    late.delayMs = 400;
    sim_->sim().scriptNextReply("GET", kDayPath, late);
    QVERIFY(openDayPage());
    // Makes sure the day's request has really gone out; otherwise the search could replace it
    // before there is anything to arrive late.
    QTRY_COMPARE_WITH_TIMEOUT(requestCount("GET", kDayPath), 1, kTimeoutMs);
    // Set up before either reply has finished, as the spy counts only from now on.
    QSignalSpy replies(sim_->client().manager(), &QNetworkAccessManager::finished);
    search(QStringLiteral("laura"));
    // Two replies, the late page and the search result. Only when both are in can the check show
    // that the late one was dropped.
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 2, kTimeoutMs);
    QVERIFY(waitForPage());
    // Gives handlers still queued after the replies a chance to run before the rows are read.
    QCoreApplication::processEvents();

    QVERIFY(!shownNumbers().isEmpty());
    for (const Document& document : page_->paging().documents())
        QVERIFY(document.personNameCustomer->contains(QStringLiteral("Laura")));
    QCOMPARE(page_->paging().status(), Status::completed);
    QCOMPARE(requestCount("GET", kFilterPath + QStringLiteral("laura")), 1);
}

// With no day to ask for, the list goes straight to its empty state without a request. A search
// needs only the operation center and works all the same.
void DocumentsPageTest::withoutAWorkingDayOnlySearchLists() {
    signIn();
    QVERIFY(openPage(std::nullopt));
    QVERIFY(waitForPage());
    QCOMPARE(page_->paging().status(), Status::noItemsFound);
    QVERIFY(page_->findChild<NoItemsFoundIndicator*>("documentsEmpty")->isVisible());
    QCOMPARE(requestCount("GET", kDayPath), 0);

    search(QStringLiteral("laura"));
    QVERIFY(waitForPage());
    QVERIFY(!page_->paging().documents().isEmpty());
    QCOMPARE(requestCount("GET", kFilterPath + QStringLiteral("laura")), 1);
    QCOMPARE(requestCount("GET", kDayPath), 0);
}

// ---- amending ----

void DocumentsPageTest::amendment_data() {
    QTest::addColumn<std::optional<ScriptedReply>>("reply"); // none: the server's own
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("row"); // plate, km, observations after the amendment

    // The seeded values of the fleet row, which stay when the reply does not identify that
    // document.
    const QStringList untouched{"CL-245871", "206375", "Flotilla, unidad 7"};
    const QStringList amended{"ABC-123", "152000", "CAMBIO DE ACEITE"};
    QTest::newRow("the server's reply")
        << std::optional<ScriptedReply>()
        << QStringLiteral("Documento %1 actualizado correctamente").arg(kFleetNumber) << amended;
    // What the reply brings wins over what was typed: the plate becomes XYZ-999, while kilometres
    // and observations, which the reply leaves out, are taken from what was sent.
    QTest::newRow("a reply echoing only the plate")
        << std::optional<ScriptedReply>(
               ScriptedReply::object(Json{{"status", "SUCCESS"},
                                          {"msg", "Actualizado"},
                                          {"cdTransaction", kFleetNumber.toStdString()},
                                          {"plate", "XYZ-999"}}))
        << "Actualizado" << QStringList{"XYZ-999", "152000", "CAMBIO DE ACEITE"};
    // Without the number no row can be matched. The amendment still counts as a success and its
    // message is shown, but the loaded row keeps its old values.
    QTest::newRow("a reply without the number")
        << std::optional<ScriptedReply>(
               ScriptedReply::json(R"({"status":"SUCCESS","msg":"Actualizado"})"))
        << "Actualizado" << untouched;
    QTest::newRow("a reply naming another document")
        << std::optional<ScriptedReply>(ScriptedReply::json(
               R"({"status":"SUCCESS","msg":"Actualizado","cdTransaction":"999"})"))
        << "Actualizado" << untouched;
}

// Follows one amendment from the pencil to the list: what the dialog is filled with, what is sent,
// what is announced, and which loaded values change.
void DocumentsPageTest::amendment() {
    QFETCH(std::optional<ScriptedReply>, reply);
    QFETCH(QString, message);
    QFETCH(QStringList, row);
    if (reply)
        sim_->sim().scriptNextReply("PUT", kEditPath + kFleetId, *reply);
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    // A copy taken before the change, to show afterwards that no other row was touched.
    const QList<Document> before = page_->paging().documents();
    QCOMPARE(before.at(kFleetRow).cdTransaction, kFleetNumber);

    QPointer<EditDocumentDialog> dialog = openEditDialog(kFleetRow);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>("editDocumentTitle")->text(),
             QStringLiteral("Editar documento Nº ") + kFleetNumber);
    auto* plate = dialog->findChild<TextField*>("plateField");
    auto* km = dialog->findChild<TextField*>("kmField");
    auto* observations = dialog->findChild<TextArea*>("observationsField");
    QCOMPARE(plate->text(), QStringLiteral("CL-245871"));
    QCOMPARE(km->text(), QStringLiteral("206375"));
    QCOMPARE(observations->text(), QStringLiteral("Flotilla, unidad 7"));
    // Typed with stray blanks and in lower case on purpose. "  abc-123 " has to go out as
    // "ABC-123", and the observations likewise trimmed and in capitals.
    retype(plate, QStringLiteral("  abc-123 "));
    retype(km, QStringLiteral(" 152000 "));
    retype(observations, QStringLiteral("cambio de aceite "));
    grabIfAsked(*window_, dialog, QStringLiteral("edit_document_dialog"));
    pressWhenReady(dialog->findChild<QAbstractButton*>("editButton"));

    QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Success), message, kTimeoutMs);
    // The dialog may already have been deleted by now, which is why the pointer is tested before
    // it is used.
    QVERIFY(!dialog || dialog->hasClosed());
    const ReceivedRequest* sent = sim_->lastRequest(kEditPath + kFleetId);
    QVERIFY(sent);
    QCOMPARE(sent->method, QByteArray("PUT"));
    // Compared byte for byte, so the order of the keys matters and the kilometres must be sent as
    // a string.
    QCOMPARE(sent->body, QByteArray(R"({"km":"152000","observation":"CAMBIO DE ACEITE",)"
                                    R"("plate":"ABC-123"})"));

    // Only the loaded copy changes: nothing is asked of the server again.
    QCOMPARE(requestedKeys(kDayPath), QList<int>{0});
    const Document& shown = page_->paging().documents().at(kFleetRow);
    QCOMPARE(QStringList({shown.plate.value_or(QString()), shown.km.value_or(QString()),
                          shown.observations.value_or(QString())}),
             row);
    // Takes the amended row out of both lists; what remains must be equal in every compared field.
    QList<Document> others = page_->paging().documents();
    others.removeAt(kFleetRow);
    QList<Document> othersBefore = before;
    othersBefore.removeAt(kFleetRow);
    QCOMPARE(others == othersBefore, true);
    QVERIFY(!page_->isBusy());
}

// Blanks pass the check for an empty field but are trimmed when sent: "  " brings no message and
// goes out as "". The other rows must send nothing at all.
void DocumentsPageTest::everyFieldIsRequired_data() {
    QTest::addColumn<QStringList>("typed"); // plate, km, observations
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("body"); // what is sent; empty: nothing

    const QString plate = EditDocumentDialog::kNoPlateText;
    const QString km = EditDocumentDialog::kNoKmText;
    const QString observations = EditDocumentDialog::kNoObservationsText;
    QTest::newRow("no plate") << QStringList{"", "10", "x"} << QStringList{plate, "", ""}
                              << QByteArray();
    QTest::newRow("no kilometres")
        << QStringList{"a", "", "x"} << QStringList{"", km, ""} << QByteArray();
    QTest::newRow("no observations")
        << QStringList{"a", "10", ""} << QStringList{"", "", observations} << QByteArray();
    QTest::newRow("nothing") << QStringList{"", "", ""} << QStringList{plate, km, observations}
                             << QByteArray();
    QTest::newRow("blanks count as filled")
        << QStringList{"  ", " ", " "} << QStringList{"", "", ""}
        << QByteArray(R"({"km":"","observation":"","plate":""})");
}

void DocumentsPageTest::everyFieldIsRequired() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, body);
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    QPointer<EditDocumentDialog> dialog = openEditDialog(kFleetRow);
    QVERIFY(dialog);
    // The text area is handled through the same type as the two text fields. The order has to
    // match the typed texts and the messages, which are paired by index.
    const QList<TextField*> fields{dialog->findChild<TextField*>("plateField"),
                                   dialog->findChild<TextField*>("kmField"),
                                   dialog->findChild<TextArea*>("observationsField")};
    for (int i = 0; i < fields.size(); ++i)
        retype(fields.at(i), typed.at(i));
    pressWhenReady(dialog->findChild<QAbstractButton*>("editButton"));

    // The messages are there as soon as the click returns, so nothing is waited for. A field that
    // was filled must show none.
    if (body.isEmpty()) {
        grabIfAsked(*window_, dialog, QStringLiteral("edit_document_dialog_required"));
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(fields.at(i)->errorText().value_or(QString()), messages.at(i));
        QVERIFY(!dialog->hasClosed() && !dialog->isBusy());
        QCOMPARE(requestCount("PUT", kEditPath), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || dialog->hasClosed(), kTimeoutMs);
    QCOMPARE(sim_->lastRequest(kEditPath + kFleetId)->body, body);
}

void DocumentsPageTest::aFingerScrollsTheListAndTapsItsButtons() {
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    QTableView* table = page_->table();
    QAbstractItemModel* model = table->model();
    QScrollBar* bar = table->verticalScrollBar();
    // Without rows beyond the view the drag could not move anything, and the test would prove
    // nothing.
    QVERIFY(bar->maximum() > 0);
    QWidget* viewport = table->viewport();
    // The drag starts on a row's edit button: the list moves and no dialog opens.
    const QPoint start = table->visualRect(model->index(4, Column::edit)).center();
    Finger finger;
    // The finger moves 150 pixels up and the list has to follow by at least 100, which allows for
    // some of the way being used up before scrolling starts.
    finger.drag(viewport, start, start - QPoint(0, 150));
    QVERIFY2(bar->value() >= 100, qPrintable(QString::number(bar->value())));
    // The list may roll on after the finger lifts. The row's position is read only once it rests,
    // or the tap would land on another row.
    QVERIFY(Finger::awaitRest(table));
    // Gives a dialog opened by mistake a moment to appear before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!window_->findChild<EditDocumentDialog*>());
    // A tap on the edit button of a row in sight amends that row's document.
    const int row = table->rowAt(viewport->height() / 2);
    // The row tapped lies below the one the drag began on, so a dialog for it cannot come from the
    // drag.
    QVERIFY(row > 4);
    finger.tap(viewport, table->visualRect(model->index(row, Column::edit)).center());
    EditDocumentDialog* dialog = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            dialog = window_->findChild<EditDocumentDialog*>();
            return dialog && !dialog->measuredCardSize().isEmpty();
        },
        kTimeoutMs));
    // The title must name the row under the finger after scrolling, not the row that stood there
    // before.
    const QString number = model->index(row, Column::number).data().toString();
    QVERIFY2(
        dialog->findChild<QLabel*>(QStringLiteral("editDocumentTitle"))->text().contains(number),
        qPrintable(number));
}

void DocumentsPageTest::aMessageUnderThePlateMovesNeitherField_data() {
    // Uses the same window sizes as looksRight().
    looksRight_data();
}

void DocumentsPageTest::aMessageUnderThePlateMovesNeitherField() {
    QFETCH(QSize, window);
    window_->resize(window);
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    QPointer<EditDocumentDialog> dialog = openEditDialog(kFleetRow);
    QVERIFY(dialog);
    auto* plate = dialog->findChild<TextField*>("plateField");
    auto* km = dialog->findChild<TextField*>("kmField");
    // Measured inside the card, so the result does not change if the card as a whole moves in the
    // window while it grows.
    const auto top = [&dialog](TextField* field) {
        return field->editor()->mapTo(dialog->card(), QPoint()).y();
    };
    const int before = top(km);
    QCOMPARE(top(plate), before);
    // Only the plate is left empty. One field with a message beside one without is the case in
    // which the two could end up at different heights.
    retype(plate, QString());
    retype(km, QStringLiteral("48210"));
    pressWhenReady(dialog->findChild<QAbstractButton*>("editButton"));
    QCOMPARE(plate->errorText(), std::optional<QString>(EditDocumentDialog::kNoPlateText));
    QVERIFY(!km->errorText());
    grabIfAsked(*window_, dialog,
                QStringLiteral("edit_document_plate_message_%1x%2")
                    .arg(window.width())
                    .arg(window.height()));
    // Side by side they stay level; the message takes room below, not around them.
    QCOMPARE(top(km), before);
    QCOMPARE(top(plate), before);
}

// A readable envelope gives its own message. An answer that cannot be read gives the general one.
// No answer at all leads to a check on the station first, and its result is what is shown.
void DocumentsPageTest::amendmentFailures_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("refusal") << ScriptedReply::refusal(QStringLiteral("Documento anulado"))
                             << "Documento anulado";
    QTest::newRow("500 envelope") << ScriptedReply::serverError(QStringLiteral("Error interno"))
                                  << "Error interno";
    QTest::newRow("malformed body") << ScriptedReply::malformedBody() << kGeneric;
    QTest::newRow("wrong JSON type")
        << ScriptedReply::json(R"({"status":"SUCCESS","plate":7})") << kGeneric;
    QTest::newRow("no envelope") << ScriptedReply::json(R"({"msg":"Hecho"})") << kGeneric;
    // Sent without an answer: the station's copy of the document shows it was not amended.
    QTest::newRow("slow reply") << ScriptedReply::delayed(kTransferTimeoutMs * 2) << kNotAmended;
    QTest::newRow("dropped connection") << ScriptedReply::dropped() << kNotAmended;
}

// Whatever goes wrong, the dialog must keep what was typed and the list must stay as it was.
void DocumentsPageTest::amendmentFailures() {
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, message);
    signIn();
    QVERIFY(openPage(LocalManager::instance().loginTagResponse.working, kTransferTimeoutMs));
    QVERIFY(waitForPage());
    const QList<Document> before = page_->paging().documents();
    QPointer<EditDocumentDialog> dialog = openEditDialog(kFleetRow);
    QVERIFY(dialog);
    auto* plate = dialog->findChild<TextField*>("plateField");
    retype(plate, QStringLiteral("abc-123"));
    // Queued for the PUT only. In the rows without an answer, the check that follows is a search
    // and gets the simulator's normal reply.
    sim_->sim().scriptNextReply("PUT", kEditPath + kFleetId, reply);
    pressWhenReady(dialog->findChild<QAbstractButton*>("editButton"));

    QTRY_COMPARE_WITH_TIMEOUT(toast(dialog, Toast::Kind::Error), message, kTimeoutMs);
    // The dialog stays with what was typed, ready for another try.
    QVERIFY(!dialog->hasClosed() && !dialog->isBusy());
    QVERIFY(dialog->findChild<QWidget*>("editDocumentButtons")->isVisible());
    // Still in lower case: the capitals belong to what is sent, not to what the field shows.
    QCOMPARE(plate->text(), QStringLiteral("abc-123"));
    QCOMPARE(dialog->findChild<TextField*>("kmField")->text(), QStringLiteral("206375"));
    QCOMPARE(page_->paging().documents() == before, true);
    // Nothing is sent again by itself, not even when the answer was lost; repeating is left to the
    // attendant.
    QCOMPARE(requestCount("PUT", kEditPath), 1);

    // CANCELAR closes it with nothing; the list stays as it was, no toast of success.
    pressWhenReady(dialog->findChild<QAbstractButton*>("cancelButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || dialog->hasClosed(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!page_->isBusy(), kTimeoutMs);
    QCOMPARE(page_->paging().documents() == before, true);
    QVERIFY(toast(page_, Toast::Kind::Success).isEmpty());
}

void DocumentsPageTest::anUnansweredAmendmentIsLookedForFirst_data() {
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<bool>("carriedOut");
    // In this row and the next the station has stored the change although the client never hears
    // of it. The late answer comes after 1300 ms, when the client gave up at 700 ms.
    QTest::newRow("carried out, then dropped") << ScriptedReply::carriedOutThenDropped() << true;
    QTest::newRow("carried out, answered after the time-out")
        << ScriptedReply::carriedOutAnsweredAfter(kTransferTimeoutMs + 600) << true;
    QTest::newRow("dropped before it was carried out") << ScriptedReply::dropped() << false;
}

// The document holds the new plate once the attendant does what the dialog says, and the list
// shows it.
void DocumentsPageTest::anUnansweredAmendmentIsLookedForFirst() {
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, carriedOut);
    signIn();
    QVERIFY(openPage(LocalManager::instance().loginTagResponse.working, kTransferTimeoutMs));
    QVERIFY(waitForPage());
    QPointer<EditDocumentDialog> dialog = openEditDialog(kFleetRow);
    QVERIFY(dialog);
    retype(dialog->findChild<TextField*>("plateField"), QStringLiteral("abc-123"));
    // Applies to the first PUT only; a second one gets the simulator's normal answer.
    sim_->sim().scriptNextReply("PUT", kEditPath + kFleetId, fault);
    // A search slow enough to see what the dialog says while it checks.
    sim_->sim().scriptNextReply("GET", kFilterPath + kFleetNumber, ScriptedReply::delayed(250));
    pressWhenReady(dialog->findChild<QAbstractButton*>("editButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(dialog, Toast::Kind::Error), kAmendChecking, kTimeoutMs);
    // While the check runs the dialog stays busy, so the same amendment cannot be sent a second
    // time before its fate is known.
    QVERIFY(dialog->isBusy());
    // If the change is found, the dialog closes and the page reports success. If not, the dialog
    // is free again and the attendant's second try goes through.
    if (carriedOut) {
        QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Success), kAmendedAnyway, kTimeoutMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(toast(dialog, Toast::Kind::Error), kNotAmended, kTimeoutMs);
        QVERIFY(!dialog->hasClosed() && !dialog->isBusy());
        pressWhenReady(dialog->findChild<QAbstractButton*>("editButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!toast(page_, Toast::Kind::Success).isEmpty(), kTimeoutMs);
    }
    QVERIFY(!dialog || dialog->hasClosed());
    // List and station must agree in the end, whichever way the change got there.
    QCOMPARE(page_->paging().documents().at(kFleetRow).plate, std::optional<QString>("ABC-123"));
    QCOMPARE(sim_->sim().documents().find(kFleetId)->item.at("plate").get<std::string>(),
             std::string("ABC-123"));
    // One PUT when the first was carried out, two when it had to be repeated. Either way the
    // station was searched just once.
    QCOMPARE(requestCount("PUT", kEditPath), carriedOut ? 1 : 2);
    QCOMPARE(requestCount("GET", kFilterPath), 1);
}

void DocumentsPageTest::oneAmendmentPerConfirmation_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("double tap") << "tap";
    QTest::newRow("held Enter") << "enter";
}

void DocumentsPageTest::oneAmendmentPerConfirmation() {
    QFETCH(QString, how);
    // The delay keeps the first request open while the second tap or the repeated keys arrive.
    sim_->sim().scriptNextReply("PUT", kEditPath + kFleetId, ScriptedReply::delayed(300));
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    // Two taps on the pencil open one dialog.
    clickCell(kFleetRow, Column::edit);
    QPointer<EditDocumentDialog> dialog = openEditDialog(kFleetRow);
    QVERIFY(dialog);
    QCOMPARE(window_->findChildren<EditDocumentDialog*>().size(), 1);
    auto* edit = dialog->findChild<DebouncedButton*>("editButton");

    if (how == QStringLiteral("enter")) {
        edit->setFocus();
        // One press and five repeats, all delivered before any reply can be handled.
        holdEnter(edit, 6);
    } else {
        pressWhenReady(edit);
        // 80 ms later is well within the 300 ms the reply takes, so the second tap falls into the
        // running request. The dialog is tested first in case it has already gone.
        QTest::qWait(80);
        if (dialog)
            QTest::mouseClick(edit, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!toast(page_, Toast::Kind::Success).isEmpty(), kTimeoutMs);
    QTest::qWait(300); // a late second request would have arrived by now
    QCOMPARE(requestCount("PUT", kEditPath), 1);
}

// ---- reprinting ----

void DocumentsPageTest::reprint_data() {
    QTest::addColumn<std::optional<ScriptedReply>>("reply"); // none: the server's own
    QTest::addColumn<Toast::Kind>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("printed") << std::optional<ScriptedReply>() << Toast::Kind::Success
                             << QStringLiteral("Documento %1 enviado a la impresora EPSON TM-T88V "
                                               "Receipt")
                                    .arg(kNewestNumber);
    QTest::newRow("refusal") << std::optional<ScriptedReply>(
                                    ScriptedReply::refusal(QStringLiteral("Impresora apagada")))
                             << Toast::Kind::Error << "Impresora apagada";
    QTest::newRow("500 envelope") << std::optional<ScriptedReply>(ScriptedReply::serverError(
                                         QStringLiteral("Error interno")))
                                  << Toast::Kind::Error << "Error interno";
    QTest::newRow("malformed body") << std::optional<ScriptedReply>(ScriptedReply::malformedBody())
                                    << Toast::Kind::Error << kGeneric;
    // A print without an answer gives the general message straight away; unlike an amendment, it
    // is not looked up on the station.
    QTest::newRow("slow reply") << std::optional<ScriptedReply>(
                                       ScriptedReply::delayed(kTransferTimeoutMs * 2))
                                << Toast::Kind::Error << kGeneric;
    QTest::newRow("dropped connection")
        << std::optional<ScriptedReply>(ScriptedReply::dropped()) << Toast::Kind::Error << kGeneric;
}

// Taps print twice on the newest document and expects one request, one message and an unchanged
// list.
void DocumentsPageTest::reprint() {
    QFETCH(std::optional<ScriptedReply>, reply);
    QFETCH(Toast::Kind, kind);
    QFETCH(QString, message);
    const QString path = kPrintPath + kNewestNumber + QStringLiteral("/red");
    if (reply)
        sim_->sim().scriptNextReply("GET", path, *reply);
    signIn();
    QVERIFY(openPage(LocalManager::instance().loginTagResponse.working, kTransferTimeoutMs));
    QVERIFY(waitForPage());

    clickCell(0, Column::print);
    // Checked right after the click without waiting: the page must be busy at once, or the second
    // tap below could slip through.
    QVERIFY(page_->isBusy());
    QPointer<ProgressOverlay> overlay = ProgressOverlay::find(page_);
    QVERIFY(overlay && overlay->isVisible());
    // A second tap while the first print runs sends nothing.
    clickCell(0, Column::print);
    QTRY_COMPARE_WITH_TIMEOUT(toast(page_, kind), message, kTimeoutMs);

    QVERIFY(overlay->isHidden());
    QVERIFY(!page_->isBusy());
    QCOMPARE(requestCount("GET", kPrintPath), 1);
    QVERIFY(sim_->lastRequest(path));
    // Only the simulator's own reply puts a document on its list of prints; a scripted one merely
    // answers.
    if (!reply) {
        QCOMPARE(sim_->sim().printedDocuments().size(), 1);
        QCOMPARE(sim_->sim().printedDocuments().constFirst().key, kNewestNumber);
    }
    QCOMPARE(page_->paging().documents().size(), 20);
}

// Fields that are null or absent do not spoil the page: the row is shown with empty cells. Both
// buttons then answer with a message, as there is no key to build a request from.
void DocumentsPageTest::aDocumentWithoutItsKeysIsNeitherPrintedNorAmended() {
    sim_->sim().scriptNextReply(
        "GET", kDayPath,
        ScriptedReply::json(R"({"status":"SUCCESS","documents":[{"person_name_customer":"Ana",)"
                            R"("cd_transaction":null,"total_amount":null}]})"));
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    const QAbstractItemModel* model = page_->table()->model();
    QCOMPARE(model->index(0, Column::number).data().toString(), QString());
    QCOMPARE(model->index(0, Column::customer).data().toString(), QStringLiteral("Ana"));
    QCOMPARE(model->index(0, Column::total).data().toString(), QString());

    clickCell(0, Column::print);
    QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Error), kGeneric, kTimeoutMs);
    // Both taps give the same message. Without clearing the first toast, the second comparison
    // would pass before the second tap had any effect.
    for (Toast* shown : window_->findChildren<Toast*>())
        shown->dismiss();
    clickCell(0, Column::edit);
    QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Error), kGeneric, kTimeoutMs);
    QVERIFY(!window_->findChild<EditDocumentDialog*>());
    QVERIFY(!page_->isBusy());
    QCOMPARE(requestCount("GET", kPrintPath), 0);
    QCOMPARE(requestCount("PUT", kEditPath), 0);
}

void DocumentsPageTest::theMenuOpensTheLastTagLoginsDay() {
    signIn();
    // These pages are never put into the window, so the unique_ptr owns them rather than a parent
    // widget.
    const auto open = [this] {
        return std::unique_ptr<QWidget>(
            MenuPageFactory::make(MainScreen::PageKind::Documents, sim_->client(), {}));
    };
    std::unique_ptr<QWidget> page = open();
    auto* documents = qobject_cast<DocumentsPage*>(page.get());
    QVERIFY(documents);
    QCOMPARE(documents->workingDayId(), kWorkingDay);
    QCOMPARE(documents->objectName(), QStringLiteral("documentsPage"));

    // A tag login without a working day leaves the page nothing to list but searches.
    LocalManager::instance().resetData();
    // Replaces the first page; the raw pointer taken from it must be renewed before use.
    page = open();
    documents = qobject_cast<DocumentsPage*>(page.get());
    QVERIFY(documents);
    QCOMPARE(documents->workingDayId(), QString());
}

// ---- the page ----

void DocumentsPageTest::goingBackDropsTheAttendantThenGoesHome() {
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    auto* back = page_->findChild<QPushButton*>("backButton");
    QCOMPARE(back->text(), QStringLiteral("REGRESAR"));
    QTest::mouseClick(back, Qt::LeftButton);
    // The order is part of the check: the user is dropped before the menu changes page.
    QCOMPARE(navigation_, QStringList({"no user", "menu page 0"}));
}

// The rows sit one pixel to either side of each limit: 695 and 694 wide for the buttons, 300 and
// 299 high for the list.
void DocumentsPageTest::windowSizeDecidesWhatShows_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("bottomRow");
    QTest::newRow("1366x768") << QSize(1366, 768) << true << true;
    QTest::newRow("just wide enough for the buttons") << QSize(695, 768) << true << true;
    QTest::newRow("too narrow for the buttons") << QSize(694, 768) << true << false;
    QTest::newRow("just tall enough") << QSize(1366, 300) << true << true;
    QTest::newRow("too low for the list") << QSize(1366, 299) << false << false;
}

void DocumentsPageTest::windowSizeDecidesWhatShows() {
    QFETCH(QSize, window);
    QFETCH(bool, list);
    QFETCH(bool, bottomRow);
    // Sized before the page opens, so that the page is never shown larger and cannot ask for
    // documents then.
    window_->resize(window);
    QVERIFY(openDayPage());
    // The window system may apply a size late, so the checks wait until the window really has it.
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), window, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(page_->findChild<QWidget*>("documentsListPart")->isVisible(), list,
                              kTimeoutMs);
    QCOMPARE(page_->findChild<QWidget*>("documentsBottomRow")->isVisible(), bottomRow);
    QVERIFY(page_->findChild<SearchTextField*>("documentsSearchField")->isVisible());
    if (list) {
        QVERIFY(waitForPage());
        // If nothing was asked for, value() gives -1 and the comparison fails instead of reading
        // past the list's end.
        QCOMPARE(requestedKeys(kDayPath).value(0, -1), 0);
        return;
    }
    // A list that cannot be seen asks for nothing, until the window grows again.
    QCOMPARE(requestCount("GET", kDayPath), 0);
    // Growing the window must start the loading by itself; nothing else is done to the page here.
    window_->resize(1366, 768);
    QVERIFY(waitForPage());
    QCOMPARE(requestedKeys(kDayPath).value(0, -1), 0);
}

void DocumentsPageTest::looksRight_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Checks the table's measures at common window sizes, then goes through an empty search as well,
// so that both states can be kept as pictures.
void DocumentsPageTest::looksRight() {
    QFETCH(QSize, window);
    window_->resize(window);
    QVERIFY(openDayPage());
    QVERIFY(waitForPage());
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QTableView* table = page_->table();
    // The columns fill the row exactly, the buttons at the end; no column is squeezed shut.
    int width = 0;
    for (int column = 0; column < DocumentsTableModel::kColumnCount; ++column) {
        width += table->columnWidth(column);
        // A column squeezed shut would still leave the total width right, so each column is
        // checked alone.
        QVERIFY(table->columnWidth(column) >= 56);
    }
    QCOMPARE(width, table->viewport()->width());
    // The whole document number fits its column.
    const QFontMetrics metrics(table->font());
    // The padding counts twice, left and right of the number. If the text were wider than this, it
    // could not be shown whole.
    QVERIFY(metrics.horizontalAdvance(kNewestNumber) + 2 * DocumentsRowDelegate::kCellPadding <
            table->columnWidth(Column::number));
    QVERIFY(page_->findChild<QWidget*>("documentsBottomRow")->isVisible());
    grabIfAsked(*window_, nullptr, QStringLiteral("documents_page_") + size);
    search(QStringLiteral("zzzz"));
    QVERIFY(waitForPage());
    grabIfAsked(*window_, nullptr, QStringLiteral("documents_page_empty_") + size);
}

// Supplies main() with a QApplication and runs the class. The moc file is included because a class
// with Q_OBJECT that is defined in a source file needs its generated code in the same place.
QTEST_MAIN(DocumentsPageTest)
#include "documents_page_test.moc"
