// The deposits page against the station simulator: the station's deposits as rows, the search,
// deleting with its confirmation, recording a new deposit through the dialog, one request per
// confirmation, the failures of every call it makes, and what the window's size lets it show.

#include "amber_window.h"
#include "finger.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/desposits_bloc.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "resources/debounced_button.h"
#include "resources/dropdown_menu.h"
#include "resources/first_page_error_indicator.h"
#include "resources/json_io.h"
#include "resources/no_items_found_indicator.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/search_text_field.h"
#include "resources/slide_switch.h"
#include "resources/text_area.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/main/custom_alert_dialog.h"
#include "screens/main/deposit_dialog.h"
#include "screens/main/deposits_page.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// Runs the deposits page in a small copy of the main window against an in-process server
// simulator, then compares what the widgets show with the requests the simulator received. init()
// gives each test row its own environment, simulator and window, and openPage() creates the page,
// which starts loading at once. A fault for the first list call must therefore be scripted before
// openPage(), and a fault for a later call before the click that sends it. Helpers act through key
// and mouse events and poll until the page has caught up. ScriptedReply is registered as a
// metatype because the data tables carry it in their columns.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper limit of a single wait. The waits poll and end as soon as their condition holds, so a
// larger value only makes failing runs slower.
constexpr int kTimeoutMs = 3000;
// Short enough for a slow reply to fail within the wait, long enough for every normal reply.
constexpr int kTransferTimeoutMs = 700;
// The list path and the path for one deposit differ only in the final s. Recording posts to the
// singular path, and deleting appends the id, as in /public/attendant/deposit/504.
const QString kListPath = QStringLiteral("/public/attendant/deposits");
const QString kAddPath = QStringLiteral("/public/attendant/deposit");
const QString kCurrenciesPath = QStringLiteral("/public/pos/currencies");
const QString kMethodsPath = QStringLiteral("/public/pos/paymentMethods");
// Expected when an add or a delete gets an answer that cannot be read, and when the bin of a
// deposit without an id is pressed.
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
const QString kLostConnection = QStringLiteral(
    "Se ha perdido la conexión con el servidor\n\nPresione aquí para volver a intentarlo");
// In the order the page shows them, newest first: 505 is from 07:55 PM and 501 from 08:15 AM.
// Tests address rows by position, so row 0 is 505 and row 1 is 504.
const QStringList kSeedIds{"505", "504", "503", "502", "501"};
// What the page and the dialog say about a deposit call whose answer was lost.
const QString kRecordChecking = QStringLiteral("No se recibió respuesta del servidor: no se sabe "
                                               "si el depósito quedó registrado. Se está "
                                               "verificando…");
const QString kRecordedAnyway =
    QStringLiteral("No se recibió respuesta del servidor, pero el depósito sí quedó registrado.");
const QString kNotRecorded =
    QStringLiteral("El depósito no quedó registrado. Puede intentarlo de nuevo.");
const QString kDeleteChecking = QStringLiteral("No se recibió respuesta del servidor: no se sabe "
                                               "si el depósito quedó eliminado. Se está "
                                               "verificando…");
const QString kDeletedAnyway =
    QStringLiteral("No se recibió respuesta del servidor, pero el depósito sí quedó eliminado.");
const QString kNotDeleted =
    QStringLiteral("El depósito no quedó eliminado. Puede intentarlo de nuevo.");

// Must run after the TestEnv exists and before a page is opened. The id 11 stored here is the one
// expected later in the idOperationCenter header and the one used to ask the simulator for its
// deposits.
void storeStation() {
    PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
    OperationCenter station;
    station.idOperationCenter = QStringLiteral("11");
    PreferencesManager::setOperationCenter(station);
}

// Types the text as a keyboard would, accents included.
void type(QWidget* editor, const QString& text) {
    // The character travels as the event's text with an unknown key code, so "ó" or "₡" needs no
    // key of its own. sendEvent delivers at once, so the editor has handled the whole text on
    // return. An empty text sends nothing.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(editor, &release);
    }
}

// A held key: one press, then the presses the keyboard repeats.
void holdEnter(QWidget* target, int presses) {
    // Only the first press is a fresh one; those with i > 0 carry the auto-repeat flag. Six
    // presses are thus one real press and five repeats, and no release is sent, as with a key
    // still held down.
    for (int i = 0; i < presses; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        i > 0);
        QApplication::sendEvent(target, &press);
    }
}

// The visible toast of that kind shown over the widget's window; empty when none shows.
QString toast(const QWidget* over, Toast::Kind kind) {
    // The search starts at the window, so a toast is found whichever widget of that window is
    // passed. Toasts that exist but are hidden are skipped, and the first match in child order
    // wins.
    for (Toast* shown : over->window()->findChildren<Toast*>()) {
        if (shown->isVisible() && shown->kind() == kind)
            return shown->message();
    }
    return QString();
}

// A debounced button is clicked only once its cool-down has ended, while other buttons are clicked
// immediately. Tests of double taps make their second click with QTest::mouseClick instead,
// because waiting here would defeat them. A failed check leaves this helper only, and the calling
// test goes on.
void pressWhenReady(QAbstractButton* button) {
    QVERIFY(button);
    if (auto* debounced = qobject_cast<DebouncedButton*>(button))
        QTRY_VERIFY_WITH_TIMEOUT(!debounced->isCoolingDown(), kTimeoutMs);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The main screen's frame, as far as the page can tell: an amber window with the white content
// area 110 from the left and 50 from the top.
class Host : public AmberWindow {
public:
    Host() : content(new QWidget(this)) {
        // A plain child widget does not paint its own background, so without this the amber of the
        // window would show through behind the page.
        content->setAutoFillBackground(true);
        QPalette white = content->palette();
        white.setColor(QPalette::Window, Theme::white);
        content->setPalette(white);
        auto* layout = new QVBoxLayout(content);
        // Without margins the page gets exactly the content area, which the limits in
        // windowSizeDecidesWhatShows_data() count on.
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QWidget* content;

protected:
    // Placed by hand, as the main screen does, so the window may be smaller than the page.
    void resizeEvent(QResizeEvent* event) override {
        AmberWindow::resizeEvent(event);
        // A window of 695x300 leaves the page 585x250. Below 110 or 50 the difference would turn
        // negative, so it is held at zero.
        content->setGeometry(110, 50, std::max(0, width() - 110), std::max(0, height() - 50));
    }
};

// Set VARKO_GRAB_DIR to keep a picture of the window, and of a dialog over it, for a look.
void grabIfAsked(QWidget& window, QWidget* dialog, const QString& name) {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Lets the event loop run for the dialog panel's time before the picture is taken, so that it
    // does not catch a half-finished state. Ordinary runs have returned above and do not pay for
    // this wait.
    QTest::qWait(Theme::dialogPanelMs);
    QPixmap picture = window.grab();
    if (dialog) {
        // Grabbing the window does not include other top-level windows, so the dialog is painted
        // over the picture by hand, with its top left corner on the window's.
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, dialog->grab());
    }
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row, and takes the rows from the slot of the same name ending in _data. The helpers
// stay outside the slots section so that they are not run as tests; this matters for search(),
// which exists both as a test and as a helper taking the text.
class DepositsPageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheStationsDeposits();
    void search_data();
    void search();
    void aFingerScrollsTheListAndTapsItsBins();
    void deletingKeepsTheSearchAndDoesNotReload();
    void aDepositWithoutAnIdIsNotDeleted();
    void oneDeletePerConfirmation_data();
    void oneDeletePerConfirmation();
    void leavingThePageDropsTheDeletion_data();
    void leavingThePageDropsTheDeletion();
    void aNewDepositIsAnnouncedAndTheListReloads();
    void failures_data();
    void failures();
    void anUnansweredDepositIsLookedForFirst_data();
    void anUnansweredDepositIsLookedForFirst();
    void anUnansweredDeletionIsLookedForFirst_data();
    void anUnansweredDeletionIsLookedForFirst();
    void goingBackDropsTheAttendantThenGoesHome();
    void windowSizeDecidesWhatShows_data();
    void windowSizeDecidesWhatShows();
    void looksRight_data();
    void looksRight();

private:
    // Returns null when the window does not become exposed in time, so callers wrap it in QVERIFY.
    // Tests of slow or lost answers pass kTransferTimeoutMs, and the others keep the client's
    // default.
    DepositsPage* openPage(int transferTimeoutMs = HttpClient::kDefaultTransferTimeoutMs);
    bool waitForList() const;
    QStringList shownIds() const;
    QList<QStringList> rows() const;
    // Replaces the text in the search field and waits until the page has taken it over.
    void search(const QString& text) const;
    void clickBin(int row) const;
    QList<CustomAlertDialog*> openAlerts() const;
    DepositDialog* openDepositDialog() const;
    bool errorShown(const QWidget* in, const char* name) const;
    qsizetype requestCount(const QByteArray& method, const QString& path) const;
    // The last argument is the number of faults scripted for that path, including the one the
    // first load has already met.
    void tapRetry(QWidget* in, const char* name, const QString& path, qsizetype scripted) const;

    // Declared in the order of need, because members are destroyed in reverse: the window with its
    // page goes first, then the simulator, then the environment.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<Host> window_;
    // The window's content widget owns the page. The guarded pointer turns null when the page is
    // deleted, which one test does on purpose.
    QPointer<DepositsPage> page_;
    // What the page asked the main screen to do, in order of the calls.
    QStringList navigation_;
};

// The page is not opened here, so that a test can still script the answer to its first list call
// or choose another time-out.
void DepositsPageTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    storeStation();
    window_ = std::make_unique<Host>();
    navigation_.clear();
}

void DepositsPageTest::cleanup() {
    // The page works with a client that comes from the simulator, so the window and its children
    // have to go before the simulator does.
    window_.reset();
    // Objects released with deleteLater() would otherwise wait for the next event loop and could
    // be destroyed after the simulator. This flushes them while it still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
}

DepositsPage* DepositsPageTest::openPage(int transferTimeoutMs) {
    PageCallbacks callbacks;
    // Both callbacks write into the same list, so a test can check the order of the calls as well
    // as their values. An empty user is logged as "no user".
    callbacks.onUpdateUser = [this](std::optional<User> user) {
        navigation_.append(user ? QStringLiteral("user") : QStringLiteral("no user"));
    };
    callbacks.onChangeMenuPage = [this](int page) {
        navigation_.append(QStringLiteral("menu page %1").arg(page));
    };
    page_ = new DepositsPage(sim_->client(transferTimeoutMs), callbacks);
    // The page is created without a parent; adding it to the layout makes the content widget its
    // parent and owner.
    window_->content->layout()->addWidget(page_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return nullptr;
    return page_;
}

bool DepositsPageTest::waitForList() const {
    // The table is hidden while nothing is listed, so this suits only lists with at least one row.
    // With an empty list it would run into the time-out and return false.
    return QTest::qWaitFor([this] { return page_->table()->isVisible(); }, kTimeoutMs);
}

// A deposit without an id becomes an empty string, which keeps the positions in line with the
// table's rows.
QStringList DepositsPageTest::shownIds() const {
    QStringList ids;
    for (const Deposit& deposit : page_->shownDeposits())
        ids.append(deposit.idMovementCash.value_or(QString()));
    return ids;
}

QList<QStringList> DepositsPageTest::rows() const {
    QList<QStringList> texts;
    // Reads the texts from the model, so rows scrolled out of sight are included. The loop stops
    // before the bin column, which leaves five cells for each row.
    const QAbstractItemModel* model = page_->table()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < DepositsPage::bin; ++column)
            cells.append(model->index(row, column).data().toString());
        texts.append(cells);
    }
    return texts;
}

void DepositsPageTest::search(const QString& text) const {
    QLineEdit* field = page_->findChild<SearchTextField*>("depositsSearchField")->lineEdit();
    // Selecting everything and pressing Backspace clears an earlier search first. An empty text
    // therefore ends here with the search removed, since type() then has nothing to send.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    type(field, text);
    // Waits for the page's own search text and not the field's, because the page may take over the
    // typed text later. Rows read before that could still belong to the previous search.
    QTRY_COMPARE_WITH_TIMEOUT(page_->searchText(), text, kTimeoutMs);
}

void DepositsPageTest::clickBin(int row) const {
    QTableView* table = page_->table();
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // table. The row counts the rows shown under the current search, and it has to be scrolled
    // into sight.
    const QRect cell = table->visualRect(table->model()->index(row, DepositsPage::bin));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

QList<CustomAlertDialog*> DepositsPageTest::openAlerts() const {
    QList<CustomAlertDialog*> open;
    for (CustomAlertDialog* alert : window_->findChildren<CustomAlertDialog*>()) {
        // A closed dialog can stay among the window's children until it is deleted, so existence
        // alone does not mean it is open.
        if (!alert->hasClosed())
            open.append(alert);
    }
    return open;
}

DepositDialog* DepositsPageTest::openDepositDialog() const {
    pressWhenReady(page_->findChild<DebouncedButton*>("depositButton"));
    QPointer<DepositDialog> dialog;
    // The dialog is looked up again at each poll because it may not exist yet at the first one. It
    // counts as open only once its card has a measured size, and null is returned if that does not
    // happen in time.
    const bool opened = QTest::qWaitFor(
        [&] {
            dialog = window_->findChild<DepositDialog*>();
            return dialog && !dialog->hasClosed() && !dialog->measuredCardSize().isEmpty();
        },
        kTimeoutMs);
    return opened ? dialog : nullptr;
}

// Holds only for a visible indicator with the exact lost-connection text. A failed load shows that
// text whatever the server said: a list refused with "Servicio suspendido" is expected to show it
// too.
bool DepositsPageTest::errorShown(const QWidget* in, const char* name) const {
    auto* error = in->findChild<FirstPageErrorIndicator*>(QString::fromLatin1(name));
    return error && error->isVisible() &&
           error->findChild<QLabel*>("firstPageErrorText")->text() == kLostConnection;
}

qsizetype DepositsPageTest::requestCount(const QByteArray& method, const QString& path) const {
    qsizetype count = 0;
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.method == method && request.path == QStringLiteral("/api-gas") + path;
    return count;
}

// Taps the lost-connection text until the call succeeds: each request meets the next scripted
// fault, so while some are left a tap fails again.
void DepositsPageTest::tapRetry(QWidget* in, const char* name, const QString& path,
                                qsizetype scripted) const {
    const auto tap = [&] {
        auto* error = in->findChild<FirstPageErrorIndicator*>(QString::fromLatin1(name));
        QTest::mouseClick(error->findChild<QLabel*>("firstPageErrorText"), Qt::LeftButton);
    };
    // With one scripted fault the first load has used it up: sent is 1, the loop is skipped and
    // the tap after it succeeds. With two faults sent starts at 1, one tap in the loop meets the
    // second fault, and the last tap succeeds.
    for (qsizetype sent = requestCount("GET", path); sent < scripted;) {
        tap();
        // The request is awaited before the error, because the error of the previous attempt may
        // still be on show and would satisfy the second wait too early.
        QTRY_VERIFY_WITH_TIMEOUT(requestCount("GET", path) > sent, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(errorShown(in, name), kTimeoutMs);
        sent = requestCount("GET", path);
    }
    tap();
}

void DepositsPageTest::showsTheStationsDeposits() {
    QVERIFY(openPage());
    QVERIFY(page_->findChild<QWidget*>("depositsSpinner")->isVisible());
    QVERIFY(waitForList());
    QCOMPARE(shownIds(), kSeedIds);
    // The literals fix the format as well as the data: currency in capitals with its symbol in
    // brackets, two decimals, a 12-hour clock, and observations left in their own case. The search
    // cases rest on these shown texts.
    const QList<QStringList> expected{
        {"COLÓN COSTARRICENSE [₡]", "200000.00", "PAGO EN EFECTIVO",
         "Depósito en bóveda antes del cambio de turno", "01/03/2024 07:55 PM"},
        {"COLÓN COSTARRICENSE [₡]", "87250.50", "TARJETA DE DÉBITO O CRÉDITO",
         "Comprobantes del datáfono, lote n.º 2", "01/03/2024 03:30 PM"},
        {"COLÓN COSTARRICENSE [₡]", "45500.00", "TRANSFERENCIA POR SINPE MÓVIL",
         "Transferencia SINPE Móvil del cierre de la mañana", "01/03/2024 01:05 PM"},
        {"DÓLAR ESTADOUNIDENSE [$]", "120.00", "PAGO EN EFECTIVO",
         "Dólares recibidos en pista; se entregan a administración", "01/03/2024 10:42 AM"},
        {"COLÓN COSTARRICENSE [₡]", "150000.00", "PAGO EN EFECTIVO",
         "Depósito de media mañana, sobre sellado número 14", "01/03/2024 08:15 AM"},
    };
    QCOMPARE(rows(), expected);

    const QAbstractItemModel* model = page_->table()->model();
    QStringList headers;
    for (int column = 0; column < DepositsPage::columnCount; ++column)
        headers.append(model->headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, QStringList({"MONEDA", "MONTO", "FORMA DE PAGO", "OBSERVACIONES",
                                   "FECHA DEPÓSITO", ""}));
    // The bin column has an empty header and no text of its own, so its accessible text is what
    // tells a screen reader what it does.
    const QModelIndex bin = model->index(0, DepositsPage::bin);
    QCOMPARE(bin.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Eliminar depósito"));
    // Five rows need more than the list's 200: it scrolls, the header stays.
    QTableView* table = page_->table();
    QCOMPARE(table->height() - table->horizontalHeader()->height(), DepositsPage::kMaxListHeight);
    QVERIFY(table->verticalScrollBar()->isVisible());
    QVERIFY(table->alternatingRowColors());
    // Opening the page costs one list call, and that call names the station stored by
    // storeStation().
    QCOMPARE(requestCount("GET", kListPath), 1);
    QCOMPARE(sim_->lastRequest(kListPath)->headerValue("idOperationCenter"), QByteArray("11"));
}

void DepositsPageTest::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("nothing") << "" << kSeedIds;
    // The cells say "PM", so this row and the next show that case is ignored. 505, 504 and 503 are
    // from 07:55, 03:30 and 01:05 PM, while 502 and 501 are from the morning and drop out.
    QTest::newRow("afternoon marker") << "pm" << QStringList{"505", "504", "503"};
    QTest::newRow("marker in capitals") << "PM" << QStringList{"505", "504", "503"};
    QTest::newRow("a time of day") << "10:42 am" << QStringList{"502"};
    QTest::newRow("dollar symbol") << "$" << QStringList{"502"};
    QTest::newRow("colón symbol") << "₡" << QStringList{"505", "504", "503", "501"};
    QTest::newRow("part of a payment method") << "débito" << QStringList{"504"};
    QTest::newRow("payment method, other case") << "EFECTIVO" << QStringList{"505", "502", "501"};
    // Matches inside the shown amount "87250.50"; the typed text need not be the whole cell.
    QTest::newRow("part of an amount") << "87250" << QStringList{"504"};
    QTest::newRow("observations") << "bóveda" << QStringList{"505"};
    QTest::newRow("nothing matches") << "cheque" << QStringList{};
}

void DepositsPageTest::search() {
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    QVERIFY(openPage());
    QVERIFY(waitForList());
    // Calls the helper with the text argument, not this test itself.
    search(text);

    QCOMPARE(shownIds(), ids);
    QCOMPARE(page_->table()->model()->rowCount(), ids.size());
    // The table and the "nothing found" indicator exclude each other: for "cheque" the table is
    // hidden and the indicator takes its place.
    QCOMPARE(page_->table()->isVisible(), !ids.isEmpty());
    auto* empty = page_->findChild<NoItemsFoundIndicator*>("depositsEmpty");
    QCOMPARE(empty->isVisible(), ids.isEmpty());
    if (ids.isEmpty()) {
        QCOMPARE(empty->findChild<QLabel*>("noItemsFoundText")->text(),
                 QStringLiteral("Sin depósitos encontrados"));
        QCOMPARE(empty->height(), DepositsPage::kEmptyHeight);
    }
    // The search is local: the server was asked once.
    QCOMPARE(requestCount("GET", kListPath), 1);
}

void DepositsPageTest::aFingerScrollsTheListAndTapsItsBins() {
    Json deposits = Json::array();
    // Twelve rows are enough to scroll. Row i has the id 600 + i and the time 08:(10 + i), so the
    // time in a message identifies its row. Starting at minute 10 keeps the minutes at two digits
    // without padding.
    for (int i = 0; i < 12; ++i)
        deposits.push_back({{"id_movement_cash", std::to_string(600 + i)},
                            {"id_currency", "1"},
                            {"movement_date", "2024-03-01 08:" + std::to_string(10 + i) + ":00"},
                            {"name_currency", "Colón costarricense"},
                            {"code_symbol", "₡"},
                            {"ds_payment_method", "Efectivo"},
                            {"ob_movement_cash", "Sobre " + std::to_string(i)},
                            {"nm_movement_cash", "10000"}});
    // Scripted before the page is opened, because opening it sends the list request.
    sim_->sim().scriptNextReply(
        "GET", kListPath,
        ScriptedReply::object(
            {{"status", "SUCCESS"}, {"msg", "Depósitos"}, {"deposits", deposits}}));
    QVERIFY(openPage());
    QVERIFY(waitForList());
    QTableView* table = page_->table();
    // The list part takes the rows' height once the page has laid itself out again.
    QTRY_VERIFY_WITH_TIMEOUT(table->parentWidget()->rect().contains(table->geometry()), kTimeoutMs);
    QScrollBar* bar = table->verticalScrollBar();
    // Without a scroll range the drag below could not move anything and the test would prove
    // nothing.
    QVERIFY(bar->maximum() > 0);
    QWidget* viewport = table->viewport();
    // The drag starts on a bin: the list moves and nothing is deleted or asked.
    const QPoint start = table->visualRect(table->model()->index(3, DepositsPage::bin)).center();
    Finger finger;
    finger.drag(viewport, start, start - QPoint(0, 120));
    // The drag covers 120 pixels and at least 80 on the scroll bar are asked for, so the exact
    // distance is left open.
    QVERIFY2(bar->value() >= 80, qPrintable(QString::number(bar->value())));
    // The list may still glide after the finger has lifted. The row to tap is chosen only once it
    // rests, or it could move away under the tap.
    QVERIFY(Finger::awaitRest(table));
    // Gives a confirmation set off by the drag time to appear before the next check says there is
    // none.
    QTest::qWait(50);
    QVERIFY(openAlerts().isEmpty());
    // A tap on the bin of a row in sight asks about that deposit.
    const int row = table->rowAt(viewport->height() / 2);
    // A row beyond the one where the drag began shows that the tap meets a scrolled list. If row
    // is 5, the message must contain "08:15 AM" and the id would be 605, so a row number taken
    // without the scroll offset would fail.
    QVERIFY(row > 3);
    finger.tap(viewport, table->visualRect(table->model()->index(row, DepositsPage::bin)).center());
    QTRY_COMPARE_WITH_TIMEOUT(openAlerts().size(), 1, kTimeoutMs);
    QVERIFY(openAlerts()
                .constFirst()
                ->findChild<QLabel*>("alertMessage")
                ->text()
                .contains(QStringLiteral("08:%1 AM").arg(10 + row)));
    // Tapping the bin only asks; no DELETE may leave before the confirmation.
    QCOMPARE(requestCount("DELETE", kAddPath + QStringLiteral("/%1").arg(600 + row)), 0);
}

void DepositsPageTest::deletingKeepsTheSearchAndDoesNotReload() {
    QVERIFY(openPage());
    QVERIFY(waitForList());
    search(QStringLiteral("pm"));
    // Under "pm" the rows are 505, 504 and 503, so row 1 is deposit 504 from 03:30 PM, the time
    // expected in the question.
    clickBin(1);

    QTRY_COMPARE_WITH_TIMEOUT(openAlerts().size(), 1, kTimeoutMs);
    CustomAlertDialog* alert = openAlerts().constFirst();
    QCOMPARE(alert->findChild<QLabel*>("alertTitle")->text(), QStringLiteral("Confirmación"));
    QCOMPARE(alert->findChild<QLabel*>("alertMessage")->text(),
             QStringLiteral("¿Está seguro que desea eliminar el depósito ingresado el 01/03/2024 "
                            "03:30 PM?"));
    auto* confirm = alert->findChild<DebouncedButton*>("confirmButton");
    QCOMPARE(confirm->text(), QStringLiteral("ELIMINAR"));
    grabIfAsked(*window_, alert, QStringLiteral("deposits_page_delete"));
    pressWhenReady(confirm);

    // The toast marks the end of the deletion, so the checks after it can compare directly without
    // polling.
    QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Success),
                              QStringLiteral("Depósito eliminado correctamente"), kTimeoutMs);
    QCOMPARE(shownIds(), QStringList({"505", "503"}));
    QCOMPARE(page_->searchText(), QStringLiteral("pm"));
    const ReceivedRequest* request = sim_->lastRequest(kAddPath + QStringLiteral("/504"));
    QVERIFY(request);
    QCOMPARE(request->method, QByteArray("DELETE"));
    QCOMPARE(request->headerValue("idOperationCenter"), QByteArray("11"));
    // Still the single call from opening the page: the row was taken out of the list already
    // loaded.
    QCOMPARE(requestCount("GET", kListPath), 1);
    QVERIFY(!page_->isBusy());
    QVERIFY(ProgressOverlay::find(page_)->isHidden());

    // Clearing the search shows that 504 has left the whole list and not just the filtered rows.
    search(QString());
    QCOMPARE(shownIds(), QStringList({"505", "503", "502", "501"}));
}

void DepositsPageTest::aDepositWithoutAnIdIsNotDeleted() {
    // The id is null while the other fields are usable, so the deposit gets a row and a bin that
    // can be clicked.
    sim_->sim().scriptNextReply(
        "GET", "/public/attendant/deposits",
        ScriptedReply::json(R"({"status":"SUCCESS","deposits":[{"id_movement_cash":null,)"
                            R"("movement_date":"2024-03-15 09:05:00","nm_movement_cash":"5"}]})"));
    QVERIFY(openPage());
    QVERIFY(waitForList());
    clickBin(0);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->findChildren<Toast*>().isEmpty(), kTimeoutMs);
    QCOMPARE(window_->findChildren<Toast*>().constLast()->message(), kGeneric);
    QVERIFY(openAlerts().isEmpty());
    // This path with nothing after the slash is what a deletion built from an empty id would
    // request.
    QCOMPARE(requestCount("DELETE", QStringLiteral("/public/attendant/deposit/")), 0);
    QCOMPARE(page_->shownDeposits().size(), 1);
}

void DepositsPageTest::oneDeletePerConfirmation_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("deletes");
    QTest::newRow("double tap on the bin and on ELIMINAR") << "tap" << 1;
    QTest::newRow("held Enter on the bin, double tap on ELIMINAR") << "enter" << 1;
    QTest::newRow("double tap on the bin, then CANCELAR") << "cancel" << 0;
}

void DepositsPageTest::oneDeletePerConfirmation() {
    QFETCH(QString, how);
    QFETCH(int, deletes);
    const QString path = kAddPath + QStringLiteral("/505");
    // The 300 ms keep the deletion running while the test taps again and tries another bin. In the
    // cancel case no DELETE is sent and the scripted reply stays unused.
    sim_->sim().scriptNextReply("DELETE", path, ScriptedReply::delayed(300));
    QVERIFY(openPage());
    QVERIFY(waitForList());

    if (how == QStringLiteral("enter")) {
        QTableView* table = page_->table();
        table->setFocus();
        // Enter acts on the current cell, so the bin of row 0 has to be current and the table
        // needs the focus.
        table->setCurrentIndex(table->model()->index(0, DepositsPage::bin));
        holdEnter(table, 6);
    } else {
        clickBin(0);
        clickBin(0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(openAlerts().size(), 1, kTimeoutMs);
    // The wait above ends at the first alert. A second one could follow a moment later, so the
    // count is taken again after a pause.
    QTest::qWait(50);
    QCOMPARE(openAlerts().size(), 1);
    // Pressing a button may close and delete the dialog, so a guarded pointer tells whether there
    // is still something to tap the second time.
    QPointer<CustomAlertDialog> alert = openAlerts().constFirst();

    const char* button = how == QStringLiteral("cancel") ? "cancelButton" : "confirmButton";
    pressWhenReady(alert->findChild<QAbstractButton*>(button));
    // The second tap of a double tap comes 80 ms after the first and goes straight to the button,
    // without waiting for its cool-down.
    QTest::qWait(80);
    if (alert)
        QTest::mouseClick(alert->findChild<QAbstractButton*>(button), Qt::LeftButton);
    if (deletes > 0) {
        // While the deletion runs, another bin does nothing.
        QVERIFY(page_->isBusy());
        clickBin(1);
        QTest::qWait(50);
        QVERIFY(openAlerts().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!toast(page_, Toast::Kind::Success).isEmpty(), kTimeoutMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!page_->isBusy(), kTimeoutMs);
    QTest::qWait(300); // a late second request would have arrived by now
    QCOMPARE(requestCount("DELETE", path), deletes);
    // The row stays only in the cancel case, where no deletion was confirmed.
    QCOMPARE(shownIds().contains(QStringLiteral("505")), deletes == 0);
}

void DepositsPageTest::leavingThePageDropsTheDeletion_data() {
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("page hidden") << false;
    QTest::newRow("page destroyed") << true;
}

void DepositsPageTest::leavingThePageDropsTheDeletion() {
    QFETCH(bool, destroyed);
    // The delay keeps the answer outstanding, so the page is left while its deletion is under way.
    sim_->sim().scriptNextReply("DELETE", kAddPath + QStringLiteral("/505"),
                                ScriptedReply::delayed(300));
    QVERIFY(openPage());
    QVERIFY(waitForList());
    clickBin(0);
    QTRY_COMPARE_WITH_TIMEOUT(openAlerts().size(), 1, kTimeoutMs);
    pressWhenReady(openAlerts().constFirst()->findChild<QAbstractButton*>("confirmButton"));
    QTRY_VERIFY_WITH_TIMEOUT(ProgressOverlay::find(window_->content), kTimeoutMs);
    // Looked up from the content widget because the overlay has to outlive the page, which one of
    // the two cases deletes.
    QPointer<ProgressOverlay> overlay = ProgressOverlay::find(window_->content);
    QVERIFY(overlay->isVisible());

    if (destroyed)
        delete page_;
    else
        page_->hide();
    // Leaving does not call the request back: the DELETE still reaches the server, and only its
    // result goes unreported.
    QTRY_VERIFY_WITH_TIMEOUT(requestCount("DELETE", kAddPath + QStringLiteral("/505")) == 1,
                             kTimeoutMs);
    // The overlay of the screen around the page always goes away; nothing else happens.
    QTRY_VERIFY_WITH_TIMEOUT(overlay->isHidden(), kTimeoutMs);
    QTest::qWait(50);
    QVERIFY(toast(window_.get(), Toast::Kind::Success).isEmpty());
    QVERIFY(toast(window_.get(), Toast::Kind::Error).isEmpty());
    if (!destroyed) {
        // The answer is not applied to the hidden page, so 505 stays in its list. The page must
        // not stay busy either, or its bins would do nothing when it is shown again.
        QVERIFY(shownIds().contains(QStringLiteral("505")));
        QVERIFY(!page_->isBusy());
    }
}

void DepositsPageTest::aNewDepositIsAnnouncedAndTheListReloads() {
    QVERIFY(openPage());
    QVERIFY(waitForList());
    QPointer<DepositDialog> dialog = openDepositDialog();
    QVERIFY(dialog);
    // The form appears only after the currencies and payment methods have loaded, so an open
    // dialog does not have its fields yet.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<TextField*>("amountField"), kTimeoutMs);
    type(dialog->findChild<TextField*>("amountField")->lineEdit(), QStringLiteral("150.5"));
    type(dialog->findChild<TextArea*>("observationsField")->textEdit(),
         QStringLiteral("Sobre 16 de la tarde"));
    pressWhenReady(dialog->findChild<QAbstractButton*>("continueButton"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), DepositDialog::Step::paymentMethod, kTimeoutMs);
    // The payment method buttons share one object name, so the right one is picked by its text.
    for (auto* button : dialog->findChildren<DebouncedButton*>("paymentMethodButton")) {
        if (button->text() == QStringLiteral("EFECTIVO"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    pressWhenReady(dialog->findChild<QAbstractButton*>("addButton"));

    QTRY_VERIFY_WITH_TIMEOUT(!toast(page_, Toast::Kind::Success).isEmpty(), kTimeoutMs);
    const QString message = toast(page_, Toast::Kind::Success);
    // The text between these two parts comes from the running application, so only the fixed start
    // and end are compared.
    QVERIFY2(message.startsWith(QStringLiteral("Depósito ")) &&
                 message.endsWith(QStringLiteral(" registrado correctamente")),
             qPrintable(message));
    // The second list call is the reload. Deleting takes a row out locally, but a recorded deposit
    // is fetched from the server.
    QTRY_COMPARE_WITH_TIMEOUT(requestCount("GET", kListPath), 2, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(page_->shownDeposits().size(), kSeedIds.size() + 1, kTimeoutMs);
    // The test enters no date, so the expected one is taken from the first deposit shown, which is
    // where the new one belongs. "150.5" has become "150.50", and the currency is the colón
    // because none was chosen.
    QVERIFY(rows().contains(QStringList(
        {"COLÓN COSTARRICENSE [₡]", "150.50", "PAGO EN EFECTIVO", "Sobre 16 de la tarde",
         DepositsBloc::shownDate(page_->shownDeposits().first())})));
    QCOMPARE(requestCount("POST", kAddPath), 1);
    QVERIFY(!page_->isBusy());
}

// Five calls with six faults each make 30 rows, named like "add, slow reply". For the list, the
// currencies and the payment methods the message column goes unused, since a failed load shows the
// lost-connection text.
void DepositsPageTest::failures_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QList<ScriptedReply>>("replies");
    QTest::addColumn<QString>("message"); // what an add or a delete shows

    // Each body is valid JSON with a value of the wrong type: a number for an id or a name, an
    // object for an array, a boolean for the status, an array for the message. They test the
    // reading of fields, whereas the malformed body tests the parsing.
    const QMap<QString, QByteArray> wrongType{
        {"list", R"({"status":"SUCCESS","deposits":[{"id_movement_cash":505}]})"},
        {"currencies", R"({"status":"SUCCESS","currencies":{"id_currency":"1"}})"},
        {"payment methods", R"({"status":"SUCCESS","paymentMethods":[{"name":7}]})"},
        {"add", R"({"status":true,"msg":"Depósito registrado"})"},
        {"delete", R"({"status":"SUCCESS","msg":["Depósito eliminado"]})"},
    };
    for (const QString call : {"list", "currencies", "payment methods", "add", "delete"}) {
        // Names the row and fills its first column, so each use below adds only the replies and
        // the message.
        const auto row = [&call](const char* fault) -> QTestData& {
            return QTest::addRow("%s, %s", qPrintable(call), fault) << call;
        };
        row("refusal") << QList<ScriptedReply>{ScriptedReply::refusal("Servicio suspendido")}
                       << "Servicio suspendido";
        row("500 envelope") << QList<ScriptedReply>{ScriptedReply::serverError(
                                   "Error interno del servidor")}
                            << "Error interno del servidor";
        row("malformed body") << QList<ScriptedReply>{ScriptedReply::malformedBody()} << kGeneric;
        row("wrong JSON type") << QList<ScriptedReply>{ScriptedReply::json(wrongType.value(call))}
                               << kGeneric;
        // Without an answer an add or a delete is looked for in the station's list: not there.
        const QString unanswered = call == QStringLiteral("add")      ? kNotRecorded
                                   : call == QStringLiteral("delete") ? kNotDeleted
                                                                      : kGeneric;
        // Answers after 1400 ms while the client gives up after 700, so the call ends without an
        // answer.
        row("slow reply") << QList<ScriptedReply>{ScriptedReply::delayed(kTransferTimeoutMs * 2)}
                          << unanswered;
        row("dropped connection") << QList<ScriptedReply>{ScriptedReply::dropped()} << unanswered;
    }
}

void DepositsPageTest::failures() {
    QFETCH(QString, call);
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(QString, message);
    const auto script = [&](const QByteArray& method, const QString& path) {
        for (const ScriptedReply& reply : replies)
            sim_->sim().scriptNextReply(method, path, reply);
    };

    if (call == QStringLiteral("list")) {
        // This fault has to be in place before the page opens. The other calls are sent later, so
        // theirs are scripted after the list has loaded.
        script("GET", kListPath);
        QVERIFY(openPage(kTransferTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(errorShown(page_, "depositsLostConnection"), kTimeoutMs);
        QVERIFY(!page_->findChild<QWidget*>("depositsSpinner")->isVisible());
        QVERIFY(!page_->table()->isVisible());
        // A tap retries.
        tapRetry(page_, "depositsLostConnection", kListPath, replies.size());
        QVERIFY(waitForList());
        QCOMPARE(shownIds(), kSeedIds);
        return;
    }

    QVERIFY(openPage(kTransferTimeoutMs));
    QVERIFY(waitForList());
    // A search is set first so that the later checks can show that a failure leaves it alone.
    search(QStringLiteral("pm"));

    if (call == QStringLiteral("delete")) {
        script("DELETE", kAddPath + QStringLiteral("/505"));
        clickBin(0);
        QTRY_COMPARE_WITH_TIMEOUT(openAlerts().size(), 1, kTimeoutMs);
        pressWhenReady(openAlerts().constFirst()->findChild<QAbstractButton*>("confirmButton"));
        QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Error), message, kTimeoutMs);
        QVERIFY(!page_->isBusy());
        QVERIFY(ProgressOverlay::find(page_)->isHidden());
        // All three "pm" rows remain: a deposit leaves the list only when its deletion is known to
        // have happened.
        QCOMPARE(shownIds(), QStringList({"505", "504", "503"}));
        QCOMPARE(page_->searchText(), QStringLiteral("pm"));
        // A lost answer makes the page ask for the list once more to find out what happened, hence
        // 2. A refusal or an unreadable body is itself an answer and causes no second call.
        QCOMPARE(requestCount("GET", kListPath), message == kNotDeleted ? 2 : 1);
        return;
    }

    if (call == QStringLiteral("currencies") || call == QStringLiteral("payment methods")) {
        script("GET", call == QStringLiteral("currencies") ? kCurrenciesPath : kMethodsPath);
        QPointer<DepositDialog> dialog = openDepositDialog();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(errorShown(dialog, "depositLostConnection"), kTimeoutMs);
        QVERIFY(!dialog->isBusy());
        // The form is not built while its data has failed to load, so there is no field to type
        // into until the retry succeeds.
        QVERIFY(!dialog->findChild<TextField*>("amountField"));
        auto* error = dialog->findChild<FirstPageErrorIndicator*>("depositLostConnection");
        QCOMPARE(error->height(), DepositDialog::kStateHeight);
        tapRetry(dialog, "depositLostConnection",
                 call == QStringLiteral("currencies") ? kCurrenciesPath : kMethodsPath,
                 replies.size());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<TextField*>("amountField"), kTimeoutMs);
        QCOMPARE(page_->searchText(), QStringLiteral("pm"));
        return;
    }

    // add
    QPointer<DepositDialog> dialog = openDepositDialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<TextField*>("amountField"), kTimeoutMs);
    auto* amount = dialog->findChild<TextField*>("amountField");
    auto* observations = dialog->findChild<TextArea*>("observationsField");
    type(amount->lineEdit(), QStringLiteral("150.5"));
    type(observations->textEdit(), QStringLiteral("Sobre 16"));
    QComboBox* currency = dialog->findChild<DropdownMenu*>("currencyDropdown")->comboBox();
    currency->setFocus();
    // Moves from the preselected currency to the next one. A choice other than the default shows
    // below that the failure keeps it and does not reset the form.
    QTest::keyClick(currency, Qt::Key_Down);
    pressWhenReady(dialog->findChild<QAbstractButton*>("continueButton"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), DepositDialog::Step::paymentMethod, kTimeoutMs);
    for (auto* button : dialog->findChildren<DebouncedButton*>("paymentMethodButton")) {
        if (button->text() == QStringLiteral("TARJETA"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    script("POST", kAddPath);
    pressWhenReady(dialog->findChild<QAbstractButton*>("addButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(dialog, Toast::Kind::Error), message, kTimeoutMs);

    // After a failure the dialog stays open on the second step with the method, currency, amount
    // and observations kept, so the attendant can try again without typing anything twice.
    QVERIFY(!dialog->isBusy() && !dialog->hasClosed());
    QVERIFY(dialog->findChild<QWidget*>("depositButtons")->isVisible());
    QCOMPARE(dialog->step(), DepositDialog::Step::paymentMethod);
    QCOMPARE(dialog->chosenMethod()->idPaymentMethod, std::optional<QString>("2"));
    QCOMPARE(dialog->chosenCurrency()->idCurrency, std::optional<QString>("2"));
    QCOMPARE(amount->text(), QStringLiteral("150.5"));
    QCOMPARE(observations->text(), QStringLiteral("Sobre 16"));
    // As with deletions, the extra list call is the check after a lost answer, and the other
    // failures do without it.
    QCOMPARE(requestCount("GET", kListPath), message == kNotRecorded ? 2 : 1);
    QVERIFY(toast(page_, Toast::Kind::Success).isEmpty());
}

// ---- deposit calls whose answer was lost ----

void DepositsPageTest::anUnansweredDepositIsLookedForFirst_data() {
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<bool>("carriedOut");
    QTest::newRow("carried out, then dropped") << ScriptedReply::carriedOutThenDropped() << true;
    // The deposit is recorded but the answer comes after 700 + 600 = 1300 ms, when the client has
    // already given up at 700.
    QTest::newRow("carried out, answered after the time-out")
        << ScriptedReply::carriedOutAnsweredAfter(kTransferTimeoutMs + 600) << true;
    QTest::newRow("dropped before it was carried out") << ScriptedReply::dropped() << false;
}

// One deposit at the station after the attendant does what the dialog says.
void DepositsPageTest::anUnansweredDepositIsLookedForFirst() {
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, carriedOut);
    QVERIFY(openPage(kTransferTimeoutMs));
    QVERIFY(waitForList());
    QPointer<DepositDialog> dialog = openDepositDialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<TextField*>("amountField"), kTimeoutMs);
    type(dialog->findChild<TextField*>("amountField")->lineEdit(), QStringLiteral("150.5"));
    type(dialog->findChild<TextArea*>("observationsField")->textEdit(), QStringLiteral("Sobre 16"));
    pressWhenReady(dialog->findChild<QAbstractButton*>("continueButton"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), DepositDialog::Step::paymentMethod, kTimeoutMs);
    for (auto* button : dialog->findChildren<DebouncedButton*>("paymentMethodButton")) {
        if (button->text() == QStringLiteral("EFECTIVO"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // The page's first list call is over by now, so the scripted GET below meets the check that
    // follows the lost POST.
    sim_->sim().scriptNextReply("POST", kAddPath, fault);
    // A list slow enough to see what the dialog says while it checks.
    sim_->sim().scriptNextReply("GET", kListPath, ScriptedReply::delayed(250));
    pressWhenReady(dialog->findChild<QAbstractButton*>("addButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toast(dialog, Toast::Kind::Error), kRecordChecking, kTimeoutMs);
    // The dialog stays busy while it checks. A second attempt at this point could record the
    // deposit twice.
    QVERIFY(dialog->isBusy());
    if (!carriedOut) {
        QTRY_COMPARE_WITH_TIMEOUT(toast(dialog, Toast::Kind::Error), kNotRecorded, kTimeoutMs);
        QVERIFY(!dialog->isBusy() && !dialog->hasClosed());
        // The simulator's own list is asked, not the page's: the deposit really is absent, so the
        // next press is a justified second attempt. The cast gives both sides the same type, which
        // QCOMPARE needs.
        QCOMPARE(sim_->sim().deposits(QStringLiteral("11")).size(), std::size_t(kSeedIds.size()));
        pressWhenReady(dialog->findChild<QAbstractButton*>("addButton"));
    }
    // Closed as recorded: the page says so and shows the station's list with it.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || dialog->hasClosed(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!toast(page_, Toast::Kind::Success).isEmpty(), kTimeoutMs);
    // After the second attempt the ordinary message appears, so the special text is expected only
    // when the lost answer belonged to a recorded deposit.
    if (carriedOut)
        QCOMPARE(toast(page_, Toast::Kind::Success), kRecordedAnyway);
    QTRY_COMPARE_WITH_TIMEOUT(page_->shownDeposits().size(), kSeedIds.size() + 1, kTimeoutMs);
    // Waits 1400 ms, longer than the 1300 ms of the late answer, so the counts below would include
    // anything that answer set off.
    QTest::qWait(kTransferTimeoutMs + 700); // any late answer has come and gone
    QCOMPARE(sim_->sim().deposits(QStringLiteral("11")).size(), std::size_t(kSeedIds.size() + 1));
    // One POST when the first was carried out, two when the attendant had to repeat it; either way
    // the station ends with six deposits.
    QCOMPARE(requestCount("POST", kAddPath), carriedOut ? 1 : 2);
}

void DepositsPageTest::anUnansweredDeletionIsLookedForFirst_data() {
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<bool>("carriedOut");
    QTest::newRow("carried out, then dropped") << ScriptedReply::carriedOutThenDropped() << true;
    QTest::newRow("carried out, answered after the time-out")
        << ScriptedReply::carriedOutAnsweredAfter(kTransferTimeoutMs + 600) << true;
    QTest::newRow("dropped before it was carried out") << ScriptedReply::dropped() << false;
}

// The deposit is gone once, and the page shows what the station lists.
void DepositsPageTest::anUnansweredDeletionIsLookedForFirst() {
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, carriedOut);
    QVERIFY(openPage(kTransferTimeoutMs));
    QVERIFY(waitForList());
    // Clicks the bin and confirms, for the first deletion and for the repeated one. A failed check
    // inside ends the lambda only.
    const auto deleteRow = [this](int row) {
        clickBin(row);
        QTRY_COMPARE_WITH_TIMEOUT(openAlerts().size(), 1, kTimeoutMs);
        pressWhenReady(openAlerts().constFirst()->findChild<QAbstractButton*>("confirmButton"));
    };
    sim_->sim().scriptNextReply("DELETE", kAddPath + QStringLiteral("/504"), fault);
    // Delays the list call of the check by 250 ms, so the "checking" message and the busy state
    // can be observed before the result replaces them.
    sim_->sim().scriptNextReply("GET", kListPath, ScriptedReply::delayed(250));
    deleteRow(1);
    QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Error), kDeleteChecking, kTimeoutMs);
    QVERIFY(page_->isBusy());
    if (carriedOut) {
        QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Success), kDeletedAnyway, kTimeoutMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Error), kNotDeleted, kTimeoutMs);
        // Nothing was deleted, so the rows are unchanged and row 1 is still 504 for the second
        // attempt.
        QCOMPARE(shownIds(), kSeedIds);
        deleteRow(1);
        QTRY_COMPARE_WITH_TIMEOUT(toast(page_, Toast::Kind::Success),
                                  QStringLiteral("Depósito eliminado correctamente"), kTimeoutMs);
    }
    QCOMPARE(shownIds(), QStringList({"505", "503", "502", "501"}));
    QVERIFY(!page_->isBusy());
    QTest::qWait(kTransferTimeoutMs + 700);
    QCOMPARE(sim_->sim().deposits(QStringLiteral("11")).size(), std::size_t(kSeedIds.size() - 1));
    // A deletion already carried out must not be sent again; only the one dropped beforehand takes
    // a second DELETE.
    QCOMPARE(requestCount("DELETE", kAddPath + QStringLiteral("/504")), carriedOut ? 1 : 2);
}

void DepositsPageTest::goingBackDropsTheAttendantThenGoesHome() {
    QVERIFY(openPage());
    auto* back = page_->findChild<QPushButton*>("backButton");
    QCOMPARE(back->text(), QStringLiteral("REGRESAR"));
    QTest::mouseClick(back, Qt::LeftButton);
    // The order counts: the attendant is cleared before the main screen is told to change to page
    // 0.
    QCOMPARE(navigation_, QStringList({"no user", "menu page 0"}));
}

void DepositsPageTest::windowSizeDecidesWhatShows_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("bottomRow");
    QTest::newRow("1366x768") << QSize(1366, 768) << true << true;
    // The limits are window sizes. With 110 for the left and 50 for the top, 695 and 694 leave the
    // page 585 and 584 wide, and 300 and 299 leave it 250 and 249 high. Too little width hides
    // only the bottom row; too little height hides the list as well.
    QTest::newRow("just wide enough for the buttons") << QSize(695, 768) << true << true;
    QTest::newRow("too narrow for the buttons") << QSize(694, 768) << true << false;
    QTest::newRow("just tall enough") << QSize(1366, 300) << true << true;
    QTest::newRow("too low for the list") << QSize(1366, 299) << false << false;
}

void DepositsPageTest::windowSizeDecidesWhatShows() {
    QFETCH(QSize, window);
    QFETCH(bool, list);
    QFETCH(bool, bottomRow);
    QVERIFY(openPage());
    QVERIFY(waitForList());
    // Resized after the list has loaded, so the case tests how an open page reacts to a new size.
    window_->resize(window);
    // A resize may take effect later, so visibility is checked only once the window really has the
    // size.
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), window, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(page_->findChild<QWidget*>("depositsListPart")->isVisible(), list,
                              kTimeoutMs);
    QCOMPARE(page_->findChild<QWidget*>("depositsBottomRow")->isVisible(), bottomRow);
    QVERIFY(page_->findChild<SearchTextField*>("depositsSearchField")->isVisible());
}

void DepositsPageTest::looksRight_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void DepositsPageTest::looksRight() {
    QFETCH(QSize, window);
    // Set before the page opens, so the columns are laid out for this size from the start.
    window_->resize(window);
    QVERIFY(openPage());
    QVERIFY(waitForList());
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QTableView* table = page_->table();
    // The columns fill the row exactly, the bin at the end; no text column is squeezed shut.
    int width = 0;
    for (int column = 0; column < DepositsPage::columnCount; ++column) {
        width += table->columnWidth(column);
        QVERIFY(table->columnWidth(column) >= 56);
    }
    // A smaller sum would leave a gap beside the bin, and a larger one would push it out of sight.
    QCOMPARE(width, table->viewport()->width());
    QVERIFY(page_->findChild<QWidget*>("depositsBottomRow")->isVisible());
    grabIfAsked(*window_, nullptr, QStringLiteral("deposits_page_") + size);
    // "cheque" matches no deposit, so the second picture shows the page with nothing found.
    search(QStringLiteral("cheque"));
    grabIfAsked(*window_, nullptr, QStringLiteral("deposits_page_empty_") + size);
}

QTEST_MAIN(DepositsPageTest)
#include "deposits_page_test.moc"
