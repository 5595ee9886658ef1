// The working-day page against the simulator: the count and its total, the bodies the station
// receives when a shift opens and closes, the four answers to a preview close and where each
// leads, the signature dialog's verdict, every failure of the page's and the dialog's calls,
// one request per confirmation, and the page's states and sizes.

#include "amber_window.h"
#include "await_task.h"
#include "finger.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/login_tag_bloc.h"
#include "bloc/working_day_bloc.h"
#include "resources/api_provider.h"
#include "resources/debounced_button.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/utils.h"
#include "screens/main/custom_alert_dialog.h"
#include "screens/main/login_tag_dialog.h"
#include "screens/main/signature_dialog.h"
#include "screens/main/working_day_page.h"
#include "working_day_ledger.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// Drives a WorkingDayPage in a plain window against a simulated station that init() creates afresh
// for each row. The usual path is open(), which signs in, shows the page and waits for the twelve
// denominations; then count() and typeCard() type, pressConfirm() presses, and the dialogs are
// answered one after another. Replies have to be scripted before the press that causes the call.
// Tests then compare the screen with what the station received, read through bodies(). The page's
// callbacks are recorded in calls_, so leaving it reads as user:none followed by menu:0.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

constexpr int kTimeoutMs = 3000;
// Client time-out for tests that lose an answer on purpose. It is short so that a reply held back
// to 1200 or 1600 ms is certain to miss it without slowing the run much.
constexpr int kShortTransferMs = 400;
const QString kOpenPath = QStringLiteral("/public/attendant/openWorkingDay");
const QString kClosePath = QStringLiteral("/public/attendant/closeWorkingDay");
const QString kPrintPath = QStringLiteral("/public/print/salePoint/close/red");
const QString kDenominationsPath = QStringLiteral("/public/attendant/currencyDenomination");
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
const QString kLostConnection = QStringLiteral(
    "Se ha perdido la conexión con el servidor\n\nPresione aquí para volver a intentarlo");
// The demo attendants: 1001 has a shift open that expects ₡125,000.00 back; 1002 has none.
const QString kWithShift = QStringLiteral("1001");
const QString kWithoutShift = QStringLiteral("1002");

// Takes the sum ready formatted, without the currency sign. In the alerts this question follows
// the station's own message after an empty line.
QString question(const QString& total) {
    return QStringLiteral(
               "De lo contrario, desea continuar con el cerrie de turno con un monto de ₡") +
           total + QLatin1Char('?');
}

// Keeps the order in which the object yields its keys. The expected lists in requestBodies() are
// not alphabetical, so they match only if Json preserves the order of insertion.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// "id:quantity" of each denomination of a body, in order.
QStringList countOf(const Json& body) {
    QStringList count;
    // at() and get() throw on an absent key or another JSON type, so an id sent as a number or a
    // quantity sent as text cannot pass. A body with 40 of denomination 6 gives "6:40".
    for (const Json& item : body.at("denominations"))
        count << QString::fromStdString(item.at("id_denomination").get<std::string>()) +
                     QLatin1Char(':') + QString::number(item.at("quantity").get<qint64>());
    return count;
}

// What a field holds after the keys ('\b' is Backspace).
QString afterKeys(const QString& keys) {
    // Works out what typing leaves behind: "5\b" ends empty and "12" stays "12". Backspace on an
    // empty text does nothing, as chop() stops at zero length.
    QString text;
    for (const QChar key : keys) {
        if (key == QLatin1Char('\b'))
            text.chop(1);
        else
            text += key;
    }
    return text;
}

ScriptedReply envelopeReply(const char* status, const QString& msg) {
    return ScriptedReply::envelope(QString::fromLatin1(status), msg);
}

// Keys held down: the first press, then auto-repeated presses, sent straight to the widget
// (the worst case: every repeat reaches it, whatever opened meanwhile).
void holdEnter(QWidget* widget, int ms) {
    QElapsedTimer clock;
    clock.start();
    // False for the first press and true for the later ones, which is how a keyboard reports a
    // held key.
    bool repeat = false;
    while (clock.elapsed() < ms) {
        if (!widget)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        repeat);
        QApplication::sendEvent(widget, &press);
        repeat = true;
        // Lets events run between presses, so a dialog or a request started by one press takes
        // effect while the key is still down. At 30 ms apart, holding for 700 ms makes at most
        // about two dozen presses.
        QTest::qWait(30);
    }
    if (!widget)
        return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &release);
}

} // namespace

// init() and cleanup() surround every data row, so a scripted reply, a recorded call or a typed
// count cannot carry over to the next row. Helpers use QVERIFY, which on failure marks the test
// failed but returns only from the helper itself.
class WorkingDayPageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheStationsDenominations_data();
    void showsTheStationsDenominations();
    void countMakesTheTotal_data();
    void countMakesTheTotal();
    void pastedTextNeverReachesTheCount();
    void enterWalksDownTheCount();
    void theFocusedFieldStaysInView();
    void aFingerScrollsTheCount();
    void confirmIsOfferedWhileLoadingAndAfterAFailure_data();
    void confirmIsOfferedWhileLoadingAndAfterAFailure();
    void requestBodies_data();
    void requestBodies();
    void openingSucceedsAndLeavesTwoSecondsLater();
    void closeAnswers_data();
    void closeAnswers();
    void signatureDecidesWhetherThePageLeaves();
    void faults_data();
    void faults();
    void anUnansweredShiftCallIsCheckedByTheNextTagLogin_data();
    void anUnansweredShiftCallIsCheckedByTheNextTagLogin();
    void aCancelledTagLoginChecksAgainBeforeSending();
    void oneRequestPerConfirmation_data();
    void oneRequestPerConfirmation();
    void regresarGoesHome();
    void lostConnectionRetries_data();
    void lostConnectionRetries();
    void modeChangeStartsAFreshCount();
    void visibilityFollowsTheWindow_data();
    void visibilityFollowsTheWindow();
    void unreadableIdsSendNothing_data();
    void unreadableIdsSendNothing();
    void resultAfterLeavingIsDropped();

private:
    // Signs the attendant in with the tag and shows a page in the given mode, ready to count.
    WorkingDayPage* open(bool opening, const QString& tag,
                         int transferMs = HttpClient::kDefaultTransferTimeoutMs);
    WorkingDayPage* showPage(bool opening, int transferMs = HttpClient::kDefaultTransferTimeoutMs);
    void signIn(const QString& tag);
    // Types into the quantity field of a denomination ('\b' is Backspace).
    void count(int index, const QString& text);
    void typeCard(const QString& text);
    // The index is the position in the list, 0 to 11, not the station's id: in the demo data the
    // id is one higher, so index 5 is sent as id 6. The fields must have loaded, as at() does not
    // accept an index beyond the end.
    QLineEdit* quantity(int index) const { return page_->quantityFields().at(index)->lineEdit(); }
    template <class T>
    T* child(const char* name) const {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return child<QLabel>(name)->text(); }
    // Searches the page rather than the window, because the alerts and the signature dialog have a
    // child of the same name.
    DebouncedButton* confirmButton() const {
        return page_->findChild<DebouncedButton*>("confirmButton");
    }
    // Taps the page's confirm button once it takes taps again (a flow can end within its
    // debounce time against a quick station).
    void pressConfirm() const;

    // The dialog of this kind that is open now, or null.
    template <class T>
    T* openDialog() const {
        // A dialog that has closed can still be among the window's children until it is deleted,
        // so hasClosed() decides and not mere presence.
        for (T* dialog : window_->findChildren<T*>())
            if (!dialog->hasClosed())
                return dialog;
        return nullptr;
    }
    // Waits for the open dialog of this kind to be ready for taps.
    template <class T>
    T* waitForDialog() const {
        T* dialog = nullptr;
        // A dialog exists before it is laid out. While its card size is empty its buttons have no
        // place yet, and a click could miss them.
        const bool ready = QTest::qWaitFor(
            [&] {
                dialog = openDialog<T>();
                return dialog && !dialog->measuredCardSize().isEmpty();
            },
            kTimeoutMs);
        return ready ? dialog : nullptr;
    }
    qsizetype dialogsOpen() const;
    void acceptAlert(bool accept = true);
    // Types the tag into the open tag dialog and presses Enter, as the reader does.
    void identify(const QString& tag) const;
    // Presses the signature dialog's confirm button, or its "CANCELAR".
    void pressInSignature(const char* button) const;
    QString toast(Toast::Kind kind, QWidget* over = nullptr) const;
    bool overlayShown() const;
    QList<Json> bodies(const QString& path) const;
    qsizetype requestCount(const QString& path) const { return bodies(path).size(); }
    // Fills the count that matches the 1001 shift exactly: ₡125,000.00.
    void countExactCash();
    void grabIfAsked(const QString& name) const;

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // Owned by the window, not by the test. It turns null when the page is deleted, which
    // resultAfterLeavingIsDropped() does in the middle of a call.
    QPointer<WorkingDayPage> page_;
    QStringList calls_;
};

void WorkingDayPageTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    // LocalManager is one instance for the whole process, so a login from an earlier row would
    // still be there.
    LocalManager::instance().resetData();
    // The signed-in station: the print header and the bodies name it.
    PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
    window_ = std::make_unique<AmberWindow>();
    // showPage() adds the page to this layout; with no margins the page gets the window's full
    // size.
    new QVBoxLayout(window_.get());
    window_->layout()->setContentsMargins(0, 0, 0, 0);
    calls_.clear();
}

void WorkingDayPageTest::cleanup() {
    // The window goes first because its page uses a client handed out by the simulator. Objects
    // given to deleteLater() are then deleted at once, without waiting for an event loop, while
    // the simulator still exists.
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

void WorkingDayPageTest::signIn(const QString& tag) {
    LoginTagBloc login(Repository(ApiProvider(sim_->client())));
    const Outcome<std::optional<LoginTagResponse>> reply = awaitTask(login.validateUser(tag));
    // Three things must hold in turn: the call gave a value, the value contains a response, and
    // the response reports success.
    QVERIFY(reply.value && *reply.value && (*reply.value)->base.isSuccess());
}

WorkingDayPage* WorkingDayPageTest::showPage(bool opening, int transferMs) {
    // Plays the main screen's part but only records. The page therefore stays in the window after
    // it has asked to leave, and tests can go on reading its fields.
    PageCallbacks callbacks;
    callbacks.onUpdateUser = [this](std::optional<User> user) {
        calls_ << (user ? QStringLiteral("user") : QStringLiteral("user:none"));
    };
    callbacks.onChangeMenuPage = [this](int menuPage) {
        calls_ << QStringLiteral("menu:%1").arg(menuPage);
    };
    page_ = new WorkingDayPage(sim_->client(transferMs), opening, callbacks, window_.get());
    window_->layout()->addWidget(page_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return nullptr;
    return page_;
}

WorkingDayPage* WorkingDayPageTest::open(bool opening, const QString& tag, int transferMs) {
    signIn(tag);
    if (!showPage(opening, transferMs))
        return nullptr;
    // The denominations arrive after the page is shown; typing earlier would find no fields. Tests
    // that script a fault for that list call signIn() and showPage() themselves, as this wait
    // would run out.
    if (!QTest::qWaitFor([this] { return page_->quantityFields().size() == 12; }, kTimeoutMs))
        return nullptr;
    return page_;
}

void WorkingDayPageTest::pressConfirm() const {
    QVERIFY(QTest::qWaitFor([this] { return !confirmButton()->isCoolingDown(); }, kTimeoutMs));
    QTest::mouseClick(confirmButton(), Qt::LeftButton);
}

void WorkingDayPageTest::count(int index, const QString& text) {
    // Keys are sent straight to the line edit, so the field needs neither the focus nor a place in
    // view. QTest turns '\b' into the Backspace key.
    QTest::keyClicks(quantity(index), text);
}

void WorkingDayPageTest::typeCard(const QString& text) {
    QTest::keyClicks(page_->cardField()->lineEdit(), text);
}

qsizetype WorkingDayPageTest::dialogsOpen() const {
    qsizetype open = 0;
    for (DialogShell* dialog : window_->findChildren<DialogShell*>())
        open += dialog->hasClosed() ? 0 : 1;
    return open;
}

void WorkingDayPageTest::acceptAlert(bool accept) {
    // Meant for alerts with two buttons. The one that follows NOCONTINUE has an acceptButton
    // instead, so closeAnswers() presses that itself.
    auto* alert = waitForDialog<CustomAlertDialog>();
    QVERIFY(alert);
    if (accept)
        QTest::mouseClick(alert->findChild<DebouncedButton*>("confirmButton"), Qt::LeftButton);
    else
        QTest::mouseClick(alert->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
}

void WorkingDayPageTest::identify(const QString& tag) const {
    auto* dialog = waitForDialog<LoginTagDialog>();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->tagField() && dialog->tagField()->lineEdit()->hasFocus(),
                             kTimeoutMs);
    QTest::keyClicks(dialog->tagField()->lineEdit(), tag);
    QTest::keyClick(dialog->tagField()->lineEdit(), Qt::Key_Return);
}

void WorkingDayPageTest::pressInSignature(const char* button) const {
    auto* dialog = waitForDialog<SignatureDialog>();
    QVERIFY(dialog);
    // The same two names serve both steps of the dialog. At the signature, confirmButton sends the
    // final close and cancelButton abandons it; at the print question they print the receipt or
    // leave it unprinted.
    QWidget* target = dialog->findChild<QWidget*>(button);
    auto* debounced = qobject_cast<DebouncedButton*>(target);
    // A press during a call or within the debounce time would be lost. A target that is no
    // DebouncedButton gives a null cast and skips the cooling check.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy() && target->isVisible() &&
                                 !(debounced && debounced->isCoolingDown()),
                             kTimeoutMs);
    QTest::mouseClick(target, Qt::LeftButton);
}

QString WorkingDayPageTest::toast(Toast::Kind kind, QWidget* over) const {
    QWidget* window = over ? over : window_.get();
    // Looks at direct children only: a toast shown over a dialog belongs to that dialog, and a
    // deeper search from the window could find it too. No visible toast of the kind gives an empty
    // text.
    for (Toast* shown : window->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        if (shown->isVisible() && shown->kind() == kind)
            return shown->message();
    }
    return QString();
}

bool WorkingDayPageTest::overlayShown() const {
    auto* overlay = window_->findChild<ProgressOverlay*>();
    return overlay && overlay->isVisible();
}

QList<Json> WorkingDayPageTest::bodies(const QString& path) const {
    QList<Json> found;
    // The path constants leave out the /api-gas prefix, which is added here. A request without a
    // body yields a null Json, so GET calls still count in requestCount(). The list keeps the
    // order in which the simulator recorded them.
    for (const ReceivedRequest& request : sim_->sim().requests())
        if (request.path == QStringLiteral("/api-gas") + path)
            found << (request.body.isEmpty() ? Json() : JsonIo::parse(request.body));
    return found;
}

// 100,000 + 20,000 + 5,000 makes the 125,000 the shift of 1001 expects, so the station answers a
// preview with SUCCESS and no alert comes between. Opening tests use it simply as a known sum.
void WorkingDayPageTest::countExactCash() {
    count(11, QStringLiteral("2")); // 2 × ₡50,000
    count(10, QStringLiteral("1")); // ₡20,000
    count(8, QStringLiteral("1"));  // ₡5,000
}

// Set VARKO_GRAB_DIR to keep a picture of the window, with the open dialog over it.
void WorkingDayPageTest::grabIfAsked(const QString& name) const {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(Theme::dialogPanelMs + 100);
    // A dialog is a window of its own and does not appear in the page's grab, so each open one is
    // painted over it from the top left corner.
    QPixmap picture = window_->grab();
    QPainter painter(&picture);
    for (DialogShell* dialog : window_->findChildren<DialogShell*>())
        if (!dialog->hasClosed())
            painter.drawPixmap(0, 0, dialog->grab());
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// ---- what the page shows ----

void WorkingDayPageTest::showsTheStationsDenominations_data() {
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QSize>("window");
    QTest::newRow("opening, 1366×768") << true << QSize(1366, 768);
    QTest::newRow("closing, 1366×768") << false << QSize(1366, 768);
    QTest::newRow("opening, 1920×1080") << true << QSize(1920, 1080);
    QTest::newRow("closing, 1920×1080") << false << QSize(1920, 1080);
}

void WorkingDayPageTest::showsTheStationsDenominations() {
    QFETCH(bool, opening);
    QFETCH(QSize, window);
    // Sized before the page is built, so its first layout already has the tested size.
    window_->resize(window);
    // Each mode uses the demo attendant it fits: 1002 has no shift and can open one, 1001 has one
    // to close.
    QVERIFY(open(opening, opening ? kWithoutShift : kWithShift));

    QCOMPARE(text("workingDayTitle"), QStringLiteral("DENOMINACIONES"));
    QCOMPARE(text("denominationsHeaderColumn0"), QStringLiteral("DESCRIPCIÓN"));
    QCOMPARE(text("denominationsHeaderColumn1"), QStringLiteral("MONEDA"));
    QCOMPARE(text("denominationsHeaderColumn2"), QStringLiteral("CANTIDAD"));
    QCOMPARE(child<QWidget>("cardsBlock")->isVisible(), !opening);
    if (!opening) {
        QCOMPARE(text("cardsHeaderColumn0"), QStringLiteral("DESCRIPCIÓN"));
        QCOMPARE(text("cardsHeaderColumn1"), QString());
        QCOMPARE(text("cardsHeaderColumn2"), QStringLiteral("MONTO"));
        QCOMPARE(text("cardsLabel"), QStringLiteral("Tarjetas"));
        QVERIFY(page_->cardField()->isVisible());
        QCOMPARE(page_->cardField()->text(), QString());
    }
    QCOMPARE(text("totalCaption"),
             opening ? QStringLiteral("MONTO DE APERTURA") : QStringLiteral("MONTO DE CIERRE"));
    QCOMPARE(text("totalAmount"), QStringLiteral("₡0.00"));
    QCOMPARE(confirmButton()->text(),
             opening ? QStringLiteral("ABRIR TURNO") : QStringLiteral("CERRAR TURNO"));
    QCOMPARE(confirmButton()->background(), Theme::confirm);
    QCOMPARE(child<QPushButton>("backButton")->text(), QStringLiteral("REGRESAR"));

    // The rows, in the server's order, shaded at odd positions.
    const QList<QWidget*> rows = child<QWidget>("denominationRows")
                                     ->findChildren<QWidget*>(QStringLiteral("denominationRow"));
    QCOMPARE(rows.size(), 12);
    const auto cell = [&](int row, const char* name) {
        return rows[row]->findChild<QLabel*>(QString::fromLatin1(name))->text();
    };
    QCOMPARE(cell(0, "denominationDescription"), QStringLiteral("Moneda de ₡5"));
    QCOMPARE(cell(0, "denominationCurrency"), QStringLiteral("Colón costarricense [₡]"));
    QCOMPARE(cell(11, "denominationDescription"), QStringLiteral("Billete de ₡50,000"));
    for (int row = 0; row < rows.size(); ++row) {
        // Without this flag a plain widget would not paint the palette colour compared next.
        QVERIFY(rows[row]->autoFillBackground());
        QCOMPARE(rows[row]->palette().color(QPalette::Window),
                 row % 2 == 1 ? Theme::greyLight : Theme::white);
        QCOMPARE(page_->quantityFields()[row]->text(), QString());
        QVERIFY(quantity(row)->alignment() & Qt::AlignHCenter);
    }

    // Columns in the shares 1:3:3, the header's over the rows' even while the rows scroll.
    QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("denominationsHeaderColumn0")->width() > 0, kTimeoutMs);
    const auto column = [&](int index) {
        return child<QLabel>(qPrintable(QStringLiteral("denominationsHeaderColumn%1").arg(index)));
    };
    // Three times the first column should equal the second. One pixel of rounding in the first
    // counts three times here, hence a margin of 6 px against 2 px between the two equal columns.
    QVERIFY(qAbs(column(0)->width() * 3 - column(1)->width()) <= 6);
    QVERIFY(qAbs(column(1)->width() - column(2)->width()) <= 2);
    // Header and rows have different parents, so their centres are compared in page coordinates.
    const auto centreX = [&](QWidget* widget) {
        return widget->mapTo(page_.data(), widget->rect().center()).x();
    };
    // The first and the last row stand for the rest. The check is retried because the layout may
    // still be settling after the fields appear.
    for (int row : {0, 11})
        QTRY_VERIFY2_WITH_TIMEOUT(
            qAbs(centreX(page_->quantityFields()[row]) - centreX(column(2))) <= 2,
            qPrintable(QStringLiteral("row %1").arg(row)), kTimeoutMs);
    QVERIFY(qAbs(centreX(rows[0]->findChild<QLabel*>("denominationCurrency")) -
                 centreX(column(1))) <= 2);
    if (!opening)
        QVERIFY(qAbs(centreX(page_->cardField()) - centreX(column(2))) <= 2);

    // Typed for the picture; the checks are over by now.
    count(0, QStringLiteral("4"));
    if (!opening)
        typeCard(QStringLiteral("2500"));
    grabIfAsked(QStringLiteral("working_day_%1_%2x%3")
                    .arg(opening ? QStringLiteral("opening") : QStringLiteral("closing"))
                    .arg(window.width())
                    .arg(window.height()));
}

void WorkingDayPageTest::countMakesTheTotal_data() {
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QStringList>("typed"); // "index=keys" ('\b' is Backspace)
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("shown"); // "index=text" the fields hold afterwards
    QTest::addColumn<QString>("total");

    // 3 × ₡5 + 2 × ₡1,000 = ₡2,015.
    QTest::newRow("coins and notes") << true << QStringList{"0=3", "6=2"} << QString()
                                     << QStringList{"0=3", "6=2"} << QStringLiteral("₡2,015.00");
    // 2 × ₡50,000 plus the card's 12.50.
    QTest::newRow("notes and a card total")
        << false << QStringList{"11=2"} << QStringLiteral("12.5") << QStringList{"11=2"}
        << QStringLiteral("₡100,012.50");
    // A point without digits is worth zero, leaving 7 × ₡10.
    QTest::newRow("a lone point counts nothing")
        << false << QStringList{"1=7"} << QStringLiteral(".") << QStringList{"1=7"}
        << QStringLiteral("₡70.00");
    QTest::newRow("card only") << false << QStringList{} << QStringLiteral("1500.75")
                               << QStringList{} << QStringLiteral("₡1,500.75");
    // The third decimal does not enter the field, so the sum is 12.34 and nothing is rounded.
    QTest::newRow("a third decimal is refused")
        << false << QStringList{} << QStringLiteral("12.345") << QStringList{}
        << QStringLiteral("₡12.34");
    // The letter drops out and 12 remains: 12 × ₡25 = ₡300.
    QTest::newRow("letters are refused") << true << QStringList{"2=1a2"} << QString()
                                         << QStringList{"2=12"} << QStringLiteral("₡300.00");
    // Nine digits stay: 123456789 × ₡5 = ₡617,283,945.
    QTest::newRow("a tenth digit is refused")
        << true << QStringList{"0=12345678901"} << QString() << QStringList{"0=123456789"}
        << QStringLiteral("₡617,283,945.00");
    // Five is typed and removed, so just 1 × ₡100 counts.
    QTest::newRow("an emptied field counts nothing")
        << true << QStringList{"3=5\b", "4=1"} << QString() << QStringList{"3=", "4=1"}
        << QStringLiteral("₡100.00");
}

void WorkingDayPageTest::countMakesTheTotal() {
    QFETCH(bool, opening);
    QFETCH(QStringList, typed);
    QFETCH(QString, card);
    QFETCH(QStringList, shown);
    QFETCH(QString, total);
    QVERIFY(open(opening, opening ? kWithoutShift : kWithShift));

    // "3=5\b" splits at the first '=' into index 3 and the keys to type.
    for (const QString& entry : typed)
        count(entry.section(QLatin1Char('='), 0, 0).toInt(), entry.section(QLatin1Char('='), 1));
    if (!card.isEmpty())
        typeCard(card);
    for (const QString& entry : shown) {
        const int index = entry.section(QLatin1Char('='), 0, 0).toInt();
        const QString expected = entry.section(QLatin1Char('='), 1);
        QCOMPARE(page_->quantityFields()[index]->text(), expected);
        // The bloc must follow the field in both directions: an emptied field has to go back to 0,
        // or the request would carry the old number.
        QCOMPARE(page_->bloc().currentDenominations()[index].quantity,
                 expected.isEmpty() ? 0 : expected.toLongLong());
    }
    QCOMPARE(text("totalAmount"), total);
    // The expected text carries the currency sign in front; mid(1) drops it, so the page's number
    // is checked as well as its label.
    QCOMPARE(Utils::priceFormat(page_->total()), total.mid(1));
}

void WorkingDayPageTest::pastedTextNeverReachesTheCount() {
    QVERIFY(open(true, kWithoutShift));
    QClipboard* clipboard = QGuiApplication::clipboard();
    count(5, QStringLiteral("2"));
    // One text with letters, one with fourteen digits where nine are allowed, and one with a minus
    // sign.
    for (const QString& pasted :
         {QStringLiteral("12abc"), QStringLiteral("99999999999999"), QStringLiteral("-3")}) {
        // An accepted paste would replace the selection, so a field still at 2 shows that the
        // whole text was turned down, not just its bad part.
        quantity(5)->selectAll();
        clipboard->setText(pasted);
        QTest::keyClick(quantity(5), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(quantity(5)->text(), QStringLiteral("2"));
    }
    QCOMPARE(page_->bloc().currentDenominations()[5].quantity, 2);
    QCOMPARE(text("totalAmount"), QStringLiteral("₡1,000.00"));

    // A count that is one is taken.
    clipboard->setText(QStringLiteral("40"));
    quantity(5)->selectAll();
    QTest::keyClick(quantity(5), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(quantity(5)->text(), QStringLiteral("40"));
    QCOMPARE(text("totalAmount"), QStringLiteral("₡20,000.00"));
    pressConfirm();
    acceptAlert();
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(kOpenPath), 1, kTimeoutMs);
    // Index 5 is the station's denomination 6, sent with the pasted quantity.
    QCOMPARE(countOf(bodies(kOpenPath).first()), QStringList{"6:40"});
}

void WorkingDayPageTest::enterWalksDownTheCount() {
    QVERIFY(open(false, kWithShift));
    // A widget reports the focus only while its window is active, and the checks below depend on
    // that.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QLineEdit* card = page_->cardField()->lineEdit();
    card->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(card->hasFocus(), kTimeoutMs);
    // The card field stands before the count in the walk, so Enter leads from it to the first
    // quantity.
    QTest::keyClick(card, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(quantity(0)->hasFocus(), kTimeoutMs);
    QTest::keyClick(quantity(0), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(quantity(1)->hasFocus(), kTimeoutMs);

    // A field reached holds its whole text selected, so typing replaces it.
    count(11, QStringLiteral("7"));
    // count() typed into field 11 without giving it the focus; it is now entered from field 10 by
    // Enter, the way an attendant reaches it.
    quantity(10)->setFocus();
    QTest::keyClick(quantity(10), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(quantity(11)->hasFocus(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(quantity(11)->selectedText(), QStringLiteral("7"), kTimeoutMs);
    // So does a tap on it.
    count(3, QStringLiteral("15"));
    QTest::mouseClick(quantity(3), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(quantity(3)->selectedText(), QStringLiteral("15"), kTimeoutMs);

    // The last field lets go of the focus.
    quantity(11)->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(quantity(11)->hasFocus(), kTimeoutMs);
    QTest::keyClick(quantity(11), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!quantity(11)->hasFocus(), kTimeoutMs);
    // The walk ends here: the focus must not wrap round to another quantity field.
    for (const TextField* field : page_->quantityFields())
        QVERIFY(!field->lineEdit()->hasFocus());
}

void WorkingDayPageTest::theFocusedFieldStaysInView() {
    QVERIFY(open(false, kWithShift));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* scroll = child<QScrollArea>("denominationsScroll");
    // If everything fitted, the field would be in view without any scrolling and the test would
    // prove nothing.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QLineEdit* card = page_->cardField()->lineEdit();
    card->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(card->hasFocus(), kTimeoutMs);
    // Enter walks the whole count; the list follows, so digits never go into a hidden field.
    QWidget* focused = card;
    for (int index = 0; index < page_->quantityFields().size(); ++index) {
        // The key goes to the field reached last: the card field in the first pass, then quantity
        // index - 1.
        QTest::keyClick(focused, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(quantity(index)->hasFocus(), kTimeoutMs);
        focused = quantity(index);
        TextField* field = page_->quantityFields().at(index);
        // The whole TextField is measured rather than its line edit, so a field cut off at the
        // edge fails.
        const QRect place(field->mapTo(scroll->viewport(), QPoint()), field->size());
        QVERIFY2(scroll->viewport()->rect().contains(place),
                 qPrintable(QStringLiteral("field %1 at %2, list %3 high")
                                .arg(index)
                                .arg(place.top())
                                .arg(scroll->viewport()->height())));
    }
    QTest::keyClicks(focused, QStringLiteral("3"));
    QCOMPARE(page_->quantityFields().last()->text(), QStringLiteral("3"));
    // Back up the list with Tab held the other way.
    for (int index = page_->quantityFields().size() - 2; index >= 0; --index) {
        // The walk back starts from the last field, so the first target is index 10 and the last
        // is 0.
        QTest::keyClick(focused, Qt::Key_Backtab);
        QTRY_VERIFY_WITH_TIMEOUT(quantity(index)->hasFocus(), kTimeoutMs);
        focused = quantity(index);
    }
    TextField* first = page_->quantityFields().first();
    QVERIFY(scroll->viewport()->rect().contains(
        QRect(first->mapTo(scroll->viewport(), QPoint()), first->size())));
}

void WorkingDayPageTest::aFingerScrollsTheCount() {
    QVERIFY(open(false, kWithShift));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* scroll = child<QScrollArea>("denominationsScroll");
    QScrollBar* bar = scroll->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // The drag starts on a quantity field: the list moves, the field takes neither the focus
    // nor a cursor.
    QWidget* viewport = scroll->viewport();
    const QPoint start = quantity(4)->mapTo(viewport, quantity(4)->rect().center());
    Finger finger;
    finger.drag(viewport, start, start - QPoint(0, 150));
    // The finger moves 150 px; a part of that may pass before the list follows, so 100 are enough.
    QVERIFY2(bar->value() >= 100, qPrintable(QString::number(bar->value())));
    for (const TextField* field : page_->quantityFields())
        QVERIFY(!field->lineEdit()->hasFocus());
    // Once the list has come to rest, a tap on a field in sight opens it with its whole text
    // chosen (a tap on a list still moving only stops it).
    QVERIFY(Finger::awaitRest(scroll));
    // Which fields are in sight depends on how far the list moved, so the search goes down from
    // the first until one lies wholly inside the viewport.
    int shown = 0;
    while (!viewport->rect().contains(
        QRect(quantity(shown)->mapTo(viewport, QPoint()), quantity(shown)->size())))
        ++shown;
    count(shown, QStringLiteral("12"));
    // Takes away any focus the field might hold, so the one checked next can only come from the
    // tap.
    quantity(shown)->clearFocus();
    finger.tap(viewport, quantity(shown)->mapTo(viewport, quantity(shown)->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(quantity(shown)->hasFocus(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(quantity(shown)->selectedText(), QStringLiteral("12"), kTimeoutMs);
}

void WorkingDayPageTest::confirmIsOfferedWhileLoadingAndAfterAFailure_data() {
    QTest::addColumn<ScriptedReply>("denominations");
    QTest::addColumn<bool>("failed");
    QTest::newRow("while loading") << ScriptedReply::delayed(1500) << false;
    QTest::newRow("after a failure") << ScriptedReply::refusal("Moneda inactiva") << true;
}

void WorkingDayPageTest::confirmIsOfferedWhileLoadingAndAfterAFailure() {
    QFETCH(ScriptedReply, denominations);
    QFETCH(bool, failed);
    // Scripted before the page exists, because showing it already fetches the list.
    sim_->sim().scriptNextReply("GET", kDenominationsPath, denominations);
    signIn(kWithoutShift);
    QVERIFY(showPage(true));
    if (failed)
        QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>("firstPageErrorIndicator")->isVisible(),
                                 kTimeoutMs);
    else
        QVERIFY(child<QWidget>("workingDayLoading")->isVisible());
    QVERIFY(page_->quantityFields().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(confirmButton()->isVisible(), kTimeoutMs);
    QCOMPARE(confirmButton()->text(), QStringLiteral("ABRIR TURNO"));
    // Nothing counted: the question names ₡0.00 and the call is still made, with no
    // denominations.
    pressConfirm();
    auto* alert = waitForDialog<CustomAlertDialog>();
    QVERIFY(alert);
    // The wording comes from the page's own function here; requestBodies() compares it with the
    // literal sentence.
    QCOMPARE(alert->findChild<QLabel*>("alertMessage")->text(),
             WorkingDayPage::confirmationMessage(true, 0.0));
    acceptAlert();
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(kOpenPath), 1, kTimeoutMs);
    // The list is sent empty rather than left out or null.
    QCOMPARE(bodies(kOpenPath).first()["denominations"], Json::array());
}

// ---- what the station receives ----

void WorkingDayPageTest::requestBodies_data() {
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("sent"); // "id_denomination:quantity"
    QTest::addColumn<QString>("total");

    QTest::newRow("opening, nothing counted")
        << true << QStringList{} << QString() << QStringList{} << QStringLiteral("0.00");
    QTest::newRow("opening, two counted")
        << true << QStringList{"0=3", "6=2"} << QString() << QStringList{"1:3", "7:2"}
        << QStringLiteral("2,015.00");
    // The field that was emptied is left out of the list, not sent with quantity 0.
    QTest::newRow("opening, an emptied field") << true << QStringList{"4=5\b", "5=1"} << QString()
                                               << QStringList{"6:1"} << QStringLiteral("500.00");
    // Counted from the largest note down, yet sent in the station's order: indexes 8, 10 and 11 go
    // out as ids 9, 11 and 12. The sum is again 125,000.
    QTest::newRow("closing, empty card field")
        << false << QStringList{"11=2", "10=1", "8=1"} << QString()
        << QStringList{"9:1", "11:1", "12:2"} << QStringLiteral("125,000.00");
    QTest::newRow("closing, card as typed")
        << false << QStringList{"11=2"} << QStringLiteral("12.5") << QStringList{"12:2"}
        << QStringLiteral("100,012.50");
}

void WorkingDayPageTest::requestBodies() {
    QFETCH(bool, opening);
    QFETCH(QStringList, typed);
    QFETCH(QString, card);
    QFETCH(QStringList, sent);
    QFETCH(QString, total);
    QVERIFY(open(opening, opening ? kWithoutShift : kWithShift));
    for (const QString& entry : typed)
        count(entry.section(QLatin1Char('='), 0, 0).toInt(), entry.section(QLatin1Char('='), 1));
    // When opening, the text is empty and nothing is typed, so the hidden card field stays as it
    // is.
    typeCard(card);

    pressConfirm();
    auto* alert = waitForDialog<CustomAlertDialog>();
    QVERIFY(alert);
    QCOMPARE(alert->findChild<QLabel*>("alertTitle")->text(), QStringLiteral("Confirmación"));
    QCOMPARE(alert->findChild<QLabel*>("alertMessage")->text(),
             opening ? QStringLiteral("¿Está seguro que desea abrir su turno con un monto "
                                      "inicial de ₡%1?")
                           .arg(total)
                     : QStringLiteral("¿Está seguro que desea cerrar su turno con un monto de "
                                      "₡%1?")
                           .arg(total));
    QCOMPARE(alert->findChild<DebouncedButton*>("confirmButton")->text(),
             opening ? QStringLiteral("ABRIR") : QStringLiteral("CERRAR"));
    // A tap outside does not close it.
    QTest::mouseClick(alert->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!alert->hasClosed());
    acceptAlert();

    const QString path = opening ? kOpenPath : kClosePath;
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(path), 1, kTimeoutMs);
    const ReceivedRequest* request = sim_->lastRequest(path);
    // The parsed body serves most checks. The raw bytes are needed for the coordinates, because 0
    // and 0.0 compare equal once parsed.
    const Json body = JsonIo::parse(request->body);
    // Closing adds id_sales_agent, preview and card_amount to the keys of opening. The order
    // counts too.
    const QStringList keys =
        opening ? QStringList{"longitude",           "latitude",   "accuracy",    "id_sale_point",
                              "id_operation_center", "id_company", "id_currency", "denominations"}
                : QStringList{"longitude",     "latitude",       "accuracy",
                              "id_sale_point", "id_sales_agent", "id_operation_center",
                              "id_company",    "id_currency",    "preview",
                              "card_amount",   "denominations"};
    QCOMPARE(keysOf(body), keys);
    // Coordinates are decimals written as such, ids integers, the card amount text.
    QVERIFY2(request->body.startsWith(R"({"longitude":0.0,"latitude":0.0,"accuracy":0.0,)"),
             request->body.constData());
    // The type is checked apart from the value, since get<qint64>() would also accept a number
    // with decimals.
    QVERIFY(body.at("id_sale_point").is_number_integer());
    QCOMPARE(body.at("id_sale_point").get<qint64>(), 111);
    QCOMPARE(body.at("id_operation_center").get<qint64>(), 11);
    QCOMPARE(body.at("id_company").get<qint64>(), 1);
    QVERIFY(body.at("id_currency").is_number_integer());
    QCOMPARE(body.at("id_currency").get<qint64>(), 1);
    if (!opening) {
        QCOMPARE(body.at("id_sales_agent").get<qint64>(), 5);
        QVERIFY(body.at("preview").is_number_integer());
        // The first close is a preview that only asks; the signature dialog sends the same body
        // with 0.
        QCOMPARE(body.at("preview").get<int>(), 1);
        QVERIFY(body.at("card_amount").is_string());
        // The text goes out as typed, 12.5 and not 12.50; an empty field becomes "0".
        QCOMPARE(QString::fromStdString(body.at("card_amount").get<std::string>()),
                 card.isEmpty() ? QStringLiteral("0") : card);
    }
    QVERIFY(body.at("denominations").is_array());
    QCOMPARE(countOf(body), sent);
    for (const Json& item : body.at("denominations")) {
        // Each item carries the station's whole denomination back with the quantity added, not
        // just its id.
        QCOMPARE(keysOf(item), (QStringList{"id_denomination", "code_currency", "name_currency",
                                            "code_symbol", "cd_denomination", "ds_denominations",
                                            "amount_denominations", "quantity"}));
        QVERIFY(item.at("amount_denominations").is_string());
        QVERIFY(item.at("quantity").is_number_integer());
    }
    // Whatever the station answered, the count stays on the page until it leaves.
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), kTimeoutMs);
    for (const QString& entry : typed) {
        const int index = entry.section(QLatin1Char('='), 0, 0).toInt();
        // Compared with the result of the keys, so an entry such as "4=5\b" expects an empty
        // field.
        QCOMPARE(page_->quantityFields()[index]->text(),
                 afterKeys(entry.section(QLatin1Char('='), 1)));
    }
}

void WorkingDayPageTest::openingSucceedsAndLeavesTwoSecondsLater() {
    QVERIFY(open(true, kWithoutShift));
    count(6, QStringLiteral("3"));
    pressConfirm();
    acceptAlert();
    QTRY_VERIFY_WITH_TIMEOUT(!toast(Toast::Kind::Success).isEmpty(), kTimeoutMs);
    // Starts when the toast is first seen, a little after the page's own delay began; the 100 ms
    // taken off further down allow for that.
    QElapsedTimer clock;
    clock.start();
    const Json opened = sim_->sim().workingDay(kWithoutShift);
    QVERIFY(opened.is_object());
    QCOMPARE(toast(Toast::Kind::Success),
             QStringLiteral("Turno %1 abierto con un monto inicial de ₡3,000.00")
                 .arg(QString::fromStdString(opened.at("id_working_day").get<std::string>())));
    QVERIFY(!overlayShown());

    // Still on the page for two seconds, and a second confirmation starts nothing meanwhile.
    QTest::qWait(300);
    QVERIFY(page_->isBusy());
    // The button is still there to be pressed, but the busy page has to keep these presses from
    // opening the alert.
    holdEnter(confirmButton(), 300);
    QCOMPARE(dialogsOpen(), 0);
    // Waits up to 1200 ms after the toast, whatever the steps in between took, which is clearly
    // before the two seconds are over.
    QTest::qWait(1200 - int(clock.elapsed()));
    QVERIFY(calls_.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!calls_.isEmpty(), kTimeoutMs);
    QVERIFY2(clock.elapsed() >= WorkingDayPage::kLeaveDelayMs - 100,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(calls_, (QStringList{"user:none", "menu:0"}));
    QCOMPARE(requestCount(kOpenPath), 1);
}

// ---- closing ----

void WorkingDayPageTest::closeAnswers_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("alert");     // empty: no alert, the signature comes at once
    QTest::addColumn<bool>("singleButton"); // the alert has only "ACEPTAR"
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("signature");

    QTest::newRow("SUCCESS") << envelopeReply("SUCCESS", "Cuadra") << QString() << false << true
                             << true;
    // CONTINUE and NOCONTINUE show the station's message alone; another status, such as ERROR or
    // WARNING, has the page's question added underneath.
    QTest::newRow("CONTINUE, accepted")
        << envelopeReply("CONTINUE", "Faltan ₡2,000.00") << QStringLiteral("Faltan ₡2,000.00")
        << false << true << true;
    QTest::newRow("CONTINUE, declined")
        << envelopeReply("CONTINUE", "Faltan ₡2,000.00") << QStringLiteral("Faltan ₡2,000.00")
        << false << false << false;
    QTest::newRow("NOCONTINUE") << envelopeReply("NOCONTINUE", "Faltan ₡90,000.00")
                                << QStringLiteral("Faltan ₡90,000.00") << true << true << false;
    // 100,012.50 is what the test counts: 2 × ₡50,000 and 12.5 on cards.
    QTest::newRow("another status, accepted")
        << envelopeReply("ERROR", "Diferencia de caja")
        << QStringLiteral("Diferencia de caja\n\n") + question(QStringLiteral("100,012.50"))
        << false << true << true;
    // The %s in the message must appear as it is: the station's text is not a format string.
    QTest::newRow("another status, declined")
        << envelopeReply("WARNING", "Revise %s")
        << QStringLiteral("Revise %s\n\n") + question(QStringLiteral("100,012.50")) << false
        << false << false;
}

void WorkingDayPageTest::closeAnswers() {
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, alert);
    QFETCH(bool, singleButton);
    QFETCH(bool, accept);
    QFETCH(bool, signature);
    QVERIFY(open(false, kWithShift));
    count(11, QStringLiteral("2"));
    typeCard(QStringLiteral("12.5"));
    // The scripted reply replaces the station's own verdict, so the status does not depend on
    // whether the count fits the shift.
    sim_->sim().scriptNextReply("POST", kClosePath, reply);
    pressConfirm();
    acceptAlert();
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(kClosePath), 1, kTimeoutMs);

    if (!alert.isEmpty()) {
        auto* shown = waitForDialog<CustomAlertDialog>();
        QVERIFY(shown);
        QCOMPARE(shown->findChild<QLabel*>("alertTitle")->text(), QStringLiteral("Alerta"));
        QCOMPARE(shown->findChild<QLabel*>("alertMessage")->text(), alert);
        if (QTest::currentDataTag() == QByteArray("another status, accepted"))
            grabIfAsked(QStringLiteral("working_day_close_question"));
        if (singleButton) {
            QVERIFY(!shown->findChild<DebouncedButton*>("confirmButton"));
            auto* ok = shown->findChild<QPushButton*>("acceptButton");
            QCOMPARE(ok->text(), QStringLiteral("ACEPTAR"));
            // Not awaited: the page is free again while the alert shows.
            QVERIFY(!page_->isBusy());
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            QCOMPARE(shown->findChild<DebouncedButton*>("confirmButton")->text(),
                     QStringLiteral("CONTINUAR"));
            acceptAlert(accept);
        }
    }
    if (signature) {
        auto* dialog = waitForDialog<SignatureDialog>();
        QVERIFY(dialog);
        // The dialog already holds the final request: preview 0 and the card amount as typed.
        // Cancelling it sends nothing.
        QCOMPARE(dialog->request().preview, std::optional<int>(0));
        QCOMPARE(dialog->request().cardAmount, std::optional<QString>(QStringLiteral("12.5")));
        pressInSignature("cancelButton");
    }
    QTRY_COMPARE_WITH_TIMEOUT(dialogsOpen(), 0, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!page_->isBusy(), kTimeoutMs);
    // Gives a signature dialog opened by mistake time to appear before its absence is checked.
    QTest::qWait(100);
    QCOMPARE(openDialog<SignatureDialog>(), nullptr);
    // Nothing more was sent, the page stays with the count as entered.
    QCOMPARE(requestCount(kClosePath), 1);
    QVERIFY(calls_.isEmpty());
    QCOMPARE(page_->quantityFields()[11]->text(), QStringLiteral("2"));
    QCOMPARE(page_->cardField()->text(), QStringLiteral("12.5"));
    QCOMPARE(text("totalAmount"), QStringLiteral("₡100,012.50"));
}

void WorkingDayPageTest::signatureDecidesWhetherThePageLeaves() {
    QVERIFY(open(false, kWithShift));
    countExactCash();
    pressConfirm();
    acceptAlert();
    // The count matches the shift: the signature comes straight away. Cancelled there, the
    // shift stays open and the page as it was.
    QVERIFY(waitForDialog<SignatureDialog>());
    pressInSignature("cancelButton");
    QTRY_VERIFY_WITH_TIMEOUT(!page_->isBusy(), kTimeoutMs);
    QVERIFY(calls_.isEmpty());
    QCOMPARE(page_->quantityFields()[11]->text(), QStringLiteral("2"));
    QVERIFY(sim_->sim().workingDay(kWithShift).is_object());

    // Again, this time to the end: signed, closed, receipt not printed.
    pressConfirm();
    acceptAlert();
    QVERIFY(waitForDialog<SignatureDialog>());
    pressInSignature("confirmButton");
    // The dialog stays open after the close and moves on to the print question, so the same object
    // is followed.
    auto* dialog = openDialog<SignatureDialog>();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), SignatureDialog::Step::printQuestion, kTimeoutMs);
    // The station has closed the shift by now, although the receipt is still to be decided; the
    // page asks to leave when the dialog has ended.
    QVERIFY(sim_->sim().workingDay(kWithShift).is_null());
    QVERIFY(calls_.isEmpty());
    pressInSignature("cancelButton");
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "menu:0"}), kTimeoutMs);

    // Two previews and one final close, the final one the same body but for the preview flag.
    const QList<Json> closes = bodies(kClosePath);
    // The cancelled round sent one preview; the second round sent a preview and the final close.
    QCOMPARE(closes.size(), 3);
    QCOMPARE(closes[0].at("preview").get<int>(), 1);
    QCOMPARE(closes[1], closes[0]);
    // Changing one value in a copy of the preview shows that no other value differs.
    Json final = closes[1];
    final["preview"] = 0;
    QCOMPARE(closes[2], final);
    QCOMPARE(keysOf(closes[2]), keysOf(closes[0]));
}

// ---- failures ----

void WorkingDayPageTest::faults_data() {
    // Names the call of the flow that fails: open, preview, final or print. The calls before it
    // succeed.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QList<ScriptedReply>>("replies");
    QTest::addColumn<QString>("toast"); // the error toast; empty: the close question instead
    QTest::addColumn<QString>("alert");

    const QString refused = QStringLiteral("Turno no permitido");
    const QString broken = QStringLiteral("Falla interna del servidor");
    // These replies give the page no usable message for the attendant, so it falls back on its
    // generic text.
    const QList<std::pair<const char*, QList<ScriptedReply>>> generic = {
        {"malformed body", {ScriptedReply::malformedBody()}},
        {"wrong JSON type", {ScriptedReply::json(R"({"status":"SUCCESS","msg":7})")}},
        {"no envelope", {ScriptedReply::json(R"({"result":"ok"})")}},
        {"slow beyond the transfer time-out", {ScriptedReply::delayed(kShortTransferMs + 1200)}},
        {"dropped connection", {ScriptedReply::dropped()}},
    };
    // Four calls with seven faults each make 28 rows; the two unanswered faults are left out for
    // three of the calls, which leaves 22.
    for (const char* call : {"open", "preview", "final", "print"}) {
        // A preview refused by the station still counts as an answer, so it leads to the close
        // question and not to a toast.
        const bool preview = QByteArray(call) == "preview";
        const QString question500 = broken + QStringLiteral("\n\n") + question("125,000.00");
        QTest::addRow("%s: refusal", call)
            << call << QList<ScriptedReply>{ScriptedReply::refusal(refused)}
            << (preview ? QString() : refused)
            << (preview ? refused + QStringLiteral("\n\n") + question("125,000.00") : QString());
        QTest::addRow("%s: 500 with an envelope", call)
            << call << QList<ScriptedReply>{ScriptedReply::serverError(broken)}
            << (preview ? QString() : broken) << (preview ? question500 : QString());
        for (const auto& [name, replies] : generic) {
            // An open or close that went out without an answer is checked, not failed: see
            // anUnansweredShiftCallIsCheckedByTheNextTagLogin.
            const bool unanswered =
                QByteArray(name).startsWith("slow") || QByteArray(name).startsWith("dropped");
            // The print keeps these rows: an unanswered print does not put the shift in doubt and
            // is reported like any other failure.
            if (unanswered && QByteArray(call) != "print")
                continue;
            QTest::addRow("%s: %s", call, name) << call << replies << kGeneric << QString();
        }
    }
}

void WorkingDayPageTest::faults() {
    QFETCH(QString, call);
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(QString, toast);
    QFETCH(QString, alert);
    const bool opening = call == QStringLiteral("open");
    // With the 400 ms time-out, the reply held back 1600 ms counts as lost.
    QVERIFY(open(opening, opening ? kWithoutShift : kWithShift, kShortTransferMs));
    countExactCash();
    // Adds nothing to the sum but must still be there, as typed, at the end.
    if (!opening)
        typeCard(QStringLiteral("0.00"));

    // The calls before the faulty one answer well.
    const QString path = call == QStringLiteral("print") ? kPrintPath
                         : opening                       ? kOpenPath
                                                         : kClosePath;
    // Scripted replies are used up in order. For print the queue on the close path is preview,
    // then final close, and the fault waits on the print path.
    if (call == QStringLiteral("final") || call == QStringLiteral("print"))
        sim_->sim().scriptNextReply("POST", kClosePath, envelopeReply("SUCCESS", "Cuadra"));
    if (call == QStringLiteral("print"))
        sim_->sim().scriptNextReply("POST", kClosePath, envelopeReply("SUCCESS", "Cerrado"));
    for (const ScriptedReply& reply : replies)
        sim_->sim().scriptNextReply(call == QStringLiteral("print") ? "GET" : "POST", path, reply);

    pressConfirm();
    acceptAlert();
    SignatureDialog* dialog = nullptr;
    if (call == QStringLiteral("final") || call == QStringLiteral("print")) {
        dialog = waitForDialog<SignatureDialog>();
        QVERIFY(dialog);
        pressInSignature("confirmButton");
        if (call == QStringLiteral("print")) {
            QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), SignatureDialog::Step::printQuestion,
                                      kTimeoutMs);
            pressInSignature("confirmButton");
        }
    }

    if (dialog) {
        // The local variable hides the method of the same name, hence this->. The toast belongs to
        // the dialog, not to the window.
        QTRY_COMPARE_WITH_TIMEOUT(this->toast(Toast::Kind::Error, dialog), toast, kTimeoutMs);
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->findChild<QWidget*>("confirmButton")->isVisible());
        QVERIFY(!dialog->hasClosed());
        // A failed call does not advance the dialog: a final close can be signed again and a
        // receipt printed again.
        QCOMPARE(dialog->step(), call == QStringLiteral("print")
                                     ? SignatureDialog::Step::printQuestion
                                     : SignatureDialog::Step::signature);
        // The result text is set once the close has gone through, so it is there for print and not
        // for final.
        QCOMPARE(dialog->resultText().has_value(), call == QStringLiteral("print"));
        pressInSignature("cancelButton");
        // Cancelled after the close went through, the page still leaves.
        if (call == QStringLiteral("print"))
            QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "menu:0"}), kTimeoutMs);
    } else if (!toast.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(this->toast(Toast::Kind::Error), toast, kTimeoutMs);
    } else {
        auto* shown = waitForDialog<CustomAlertDialog>();
        QVERIFY(shown);
        QCOMPARE(shown->findChild<QLabel*>("alertMessage")->text(), alert);
        // Declined, because accepting would go on to the signature.
        acceptAlert(false);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), kTimeoutMs);
    // After a failed print the page has already asked to leave and need not become free again, so
    // either sign of the end will do.
    QTRY_VERIFY_WITH_TIMEOUT(!page_->isBusy() || !calls_.isEmpty(), kTimeoutMs);
    if (call != QStringLiteral("print"))
        QVERIFY(calls_.isEmpty());
    // What the attendant typed is all still there.
    QCOMPARE(page_->quantityFields()[11]->text(), QStringLiteral("2"));
    QCOMPARE(page_->quantityFields()[8]->text(), QStringLiteral("1"));
    if (!opening)
        QCOMPARE(page_->cardField()->text(), QStringLiteral("0.00"));
    QCOMPARE(text("totalAmount"), QStringLiteral("₡125,000.00"));
}

// ---- opens and closes whose answer was lost ----

void WorkingDayPageTest::anUnansweredShiftCallIsCheckedByTheNextTagLogin_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<bool>("done"); // what the station holds afterwards
    // Three calls with three faults each. The faults differ in whether the station did the work,
    // which the page cannot tell from its side.
    for (const char* call : {"open", "preview", "final"}) {
        // A preview changes nothing at the station: carried out or not, the shift is open.
        const bool effect = QByteArray(call) != "preview";
        QTest::addRow("%s: carried out, then dropped", call)
            << call << ScriptedReply::carriedOutThenDropped() << effect;
        // 400 + 800 = 1200 ms: the work is done and answered, but the client gave up after 400.
        QTest::addRow("%s: carried out, answered after the time-out", call)
            << call << ScriptedReply::carriedOutAnsweredAfter(kShortTransferMs + 800) << effect;
        QTest::addRow("%s: dropped before it was carried out", call)
            << call << ScriptedReply::dropped() << false;
    }
}

// The attendant is asked for the tag; that login tells what the station holds, and after doing
// what the screen says the station holds the one open (or closed) day.
void WorkingDayPageTest::anUnansweredShiftCallIsCheckedByTheNextTagLogin() {
    QFETCH(QString, call);
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, done);
    const bool opening = call == QStringLiteral("open");
    const QString tag = opening ? kWithoutShift : kWithShift;
    QVERIFY(open(opening, tag, kShortTransferMs));
    countExactCash();
    if (!opening)
        typeCard(QStringLiteral("0.00"));
    // Kept from before the close, as the station no longer gives the shift out afterwards; its id
    // is needed to check the receipt. For an opening nothing is held yet.
    const Json before = sim_->sim().workingDay(tag);
    const QString path = opening ? kOpenPath : kClosePath;
    // Lets the preview pass so that the fault meets the final close.
    if (call == QStringLiteral("final"))
        sim_->sim().scriptNextReply("POST", kClosePath, envelopeReply("SUCCESS", "Cuadra"));
    sim_->sim().scriptNextReply("POST", path, fault);
    pressConfirm();
    acceptAlert();
    QWidget* over = nullptr; // where the final close speaks: its dialog
    if (call == QStringLiteral("final")) {
        over = waitForDialog<SignatureDialog>();
        QVERIFY(over);
        pressInSignature("confirmButton");
    }

    const QString result =
        opening ? QStringLiteral("quedó abierto") : QStringLiteral("quedó cerrado");
    // A QPointer, because the dialog may be deleted once the login is through.
    const QPointer<LoginTagDialog> login = waitForDialog<LoginTagDialog>();
    QVERIFY(login);
    QCOMPARE(toast(Toast::Kind::Error, login),
             QStringLiteral("No se recibió respuesta del servidor: no se sabe si su turno %1. "
                            "Identifíquese con su TAG para verificarlo.")
                 .arg(result));
    // 1300 ms outlast the answer that comes at 1200; arriving late, it must not change anything.
    QTest::qWait(kShortTransferMs + 900); // any late answer has come and gone
    identify(tag);
    QTRY_VERIFY_WITH_TIMEOUT(!login || login->hasClosed(), kTimeoutMs);

    // Where the work was done the flow goes on by itself; nothing has to be sent again.
    if (done) {
        QTRY_COMPARE_WITH_TIMEOUT(
            toast(Toast::Kind::Success, over),
            QStringLiteral("No se recibió respuesta del servidor, pero su turno sí %1.")
                .arg(result),
            kTimeoutMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(
            toast(Toast::Kind::Error, over),
            QStringLiteral("Su turno no %1. Puede intentarlo de nuevo.").arg(result), kTimeoutMs);
        QVERIFY(calls_.isEmpty());
        // As the screen says: again.
        if (over) {
            // The signature dialog is still open, so the final close is sent again from there
            // without another preview.
            pressInSignature("confirmButton");
        } else {
            // After an open or a preview the page starts over: confirmation, and for a closing a
            // new preview and then the signature.
            pressConfirm();
            acceptAlert();
            if (!opening) {
                over = waitForDialog<SignatureDialog>();
                QVERIFY(over);
                pressInSignature("confirmButton");
            }
        }
    }
    if (opening) {
        QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "menu:0"}), kTimeoutMs);
        QVERIFY(sim_->sim().workingDay(tag).is_object());
        // One request when the station had opened the shift, a second only after the login showed
        // it had not.
        QCOMPARE(bodies(kOpenPath).size(), done ? 1 : 2);
        return;
    }
    // Closed: the receipt of the day that was closed, then back to the monitor.
    auto* signature = qobject_cast<SignatureDialog*>(over);
    QVERIFY(signature);
    QTRY_COMPARE_WITH_TIMEOUT(signature->step(), SignatureDialog::Step::printQuestion, kTimeoutMs);
    QVERIFY(sim_->sim().workingDay(tag).is_null());
    const QString closedDay =
        QString::fromStdString(before.at("id_working_day").get<std::string>());
    QVERIFY(sim_->sim().workingDays().day(closedDay)->closed);
    pressInSignature("confirmButton");
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "menu:0"}), kTimeoutMs);
    QCOMPARE(sim_->sim().printedReceipts().size(), 1);
    // The receipt has to name the day that was closed, also when the answer to the close itself
    // was lost.
    QCOMPARE(sim_->sim().printedReceipts().first().workingDayId, closedDay);
    int finals = 0;
    // Adds one for each body with preview 0, leaving the previews out of the count.
    for (const Json& body : bodies(kClosePath))
        finals += body.at("preview").get<int>() == 0;
    // Sent again only when the station had not closed the day.
    QCOMPARE(finals, call == QStringLiteral("final") && !done ? 2 : 1);
}

// Without the tag login nothing can be told: the confirm button asks for it again and sends
// nothing.
void WorkingDayPageTest::aCancelledTagLoginChecksAgainBeforeSending() {
    QVERIFY(open(true, kWithoutShift, kShortTransferMs));
    countExactCash();
    // The station opens the shift but the page gets no answer, so sending the open again would be
    // wrong.
    sim_->sim().scriptNextReply("POST", kOpenPath, ScriptedReply::carriedOutThenDropped());
    pressConfirm();
    acceptAlert();
    auto* login = waitForDialog<LoginTagDialog>();
    QVERIFY(login);
    QTest::mouseClick(login->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error),
                              QStringLiteral("No se pudo verificar si su turno quedó abierto. "
                                             "Presione ABRIR TURNO para verificar de nuevo."),
                              kTimeoutMs);
    // A cancelled check frees the page but leaves the doubt standing, which the next press has to
    // settle first.
    QVERIFY(!page_->isBusy());
    // This press opens a second tag dialog; openDialog() skips the cancelled one because it has
    // closed.
    pressConfirm();
    // No confirmation this time: the tag dialog at once.
    identify(kWithoutShift);
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Success),
                              QStringLiteral("No se recibió respuesta del servidor, pero su turno "
                                             "sí quedó abierto."),
                              kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "menu:0"}), kTimeoutMs);
    // The open went out once; the second press led to a login, not to a new request.
    QCOMPARE(bodies(kOpenPath).size(), 1);
    QVERIFY(sim_->sim().workingDay(kWithoutShift).is_object());
}

void WorkingDayPageTest::oneRequestPerConfirmation_data() {
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QString>("gesture");
    QTest::newRow("double tap on ABRIR TURNO") << true << "double tap";
    QTest::newRow("Enter held on CERRAR TURNO") << false << "held Enter";
    QTest::newRow("double tap on the alert's accept") << true << "double accept";
    QTest::newRow("double tap on CONTINUAR") << false << "double continue";
    QTest::newRow("Enter held on CONTINUAR") << false << "held continue";
}

void WorkingDayPageTest::oneRequestPerConfirmation() {
    QFETCH(bool, opening);
    QFETCH(QString, gesture);
    QVERIFY(open(opening, opening ? kWithoutShift : kWithShift));
    countExactCash();
    const QString path = opening ? kOpenPath : kClosePath;
    // Slow answers keep each call in flight while the gesture goes on.
    sim_->sim().scriptNextReply("POST", path, ScriptedReply::delayed(600));
    // A second slow answer for the final close in the CONTINUAR rows; in the others it would serve
    // a request that must not come.
    sim_->sim().scriptNextReply("POST", path, ScriptedReply::delayed(600));

    if (gesture == QStringLiteral("double tap")) {
        pressConfirm();
        // Waits out the debounce time, so it is the page and not the button that has to refuse the
        // second tap.
        QTest::qWait(Theme::debounceMs + 100);
        // The alert is modal: the second tap is the key-less kind that still gets through.
        confirmButton()->click();
        QTest::qWait(50);
        QCOMPARE(dialogsOpen(), 1);
        acceptAlert();
    } else if (gesture == QStringLiteral("held Enter")) {
        confirmButton()->setFocus();
        holdEnter(confirmButton(), 700);
        QCOMPARE(dialogsOpen(), 1);
        acceptAlert();
    } else {
        pressConfirm();
        auto* alert = waitForDialog<CustomAlertDialog>();
        QVERIFY(alert);
        auto* accept = alert->findChild<DebouncedButton*>("confirmButton");
        QTest::mouseClick(accept, Qt::LeftButton);
        if (gesture == QStringLiteral("double accept"))
            QTest::mouseClick(accept, Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(path), 1, kTimeoutMs);

    if (gesture.endsWith(QStringLiteral("continue"))) {
        auto* dialog = waitForDialog<SignatureDialog>();
        QVERIFY(dialog);
        auto* continueButton = dialog->findChild<DebouncedButton*>("confirmButton");
        if (gesture == QStringLiteral("held continue")) {
            continueButton->setFocus();
            holdEnter(continueButton, 700);
        } else {
            // The second click comes after the debounce time, while the slow final close should
            // still be under way.
            QTest::mouseClick(continueButton, Qt::LeftButton);
            QTest::qWait(Theme::debounceMs + 100);
            continueButton->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), SignatureDialog::Step::printQuestion, kTimeoutMs);
        // One preview and one final close; a repeated press would make it three.
        QCOMPARE(requestCount(kClosePath), 2);
        QCOMPARE(bodies(kClosePath)[1].at("preview").get<int>(), 0);
        return;
    }
    // Outlasts the 600 ms answer, so a second request sent after the first one ended would show as
    // well.
    QTest::qWait(800);
    QCOMPARE(requestCount(path), 1);
}

// ---- the page's states ----

void WorkingDayPageTest::regresarGoesHome() {
    QVERIFY(open(false, kWithShift));
    count(0, QStringLiteral("1"));
    QTest::mouseClick(child<QPushButton>("backButton"), Qt::LeftButton);
    // Checked without waiting: the button leaves at once, asks nothing and drops the count.
    QCOMPARE(calls_, (QStringList{"user:none", "menu:0"}));
    QCOMPARE(requestCount(kClosePath), 0);
    QCOMPARE(dialogsOpen(), 0);
}

void WorkingDayPageTest::lostConnectionRetries_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::newRow("refusal") << ScriptedReply::refusal("Moneda inactiva");
    QTest::newRow("500") << ScriptedReply::serverError("Falla");
    QTest::newRow("malformed body") << ScriptedReply::malformedBody();
    QTest::newRow("wrong JSON type")
        << ScriptedReply::json(R"({"status":"SUCCESS","denominatios":{"id":1}})");
    QTest::newRow("dropped connection") << ScriptedReply::dropped();
}

void WorkingDayPageTest::lostConnectionRetries() {
    QFETCH(ScriptedReply, reply);
    sim_->sim().scriptNextReply("GET", kDenominationsPath, reply);
    signIn(kWithShift);
    QVERIFY(showPage(false));
    // The indicator is one widget that the page shows and hides, so the pointer is still good
    // after the reload.
    auto* indicator = child<QWidget>("firstPageErrorIndicator");
    QTRY_VERIFY_WITH_TIMEOUT(indicator->isVisible(), kTimeoutMs);
    QCOMPARE(indicator->findChild<QLabel*>("firstPageErrorText")->text(), kLostConnection);
    QVERIFY(confirmButton()->isVisible());
    QVERIFY(child<QPushButton>("backButton")->isVisible());
    QVERIFY(page_->quantityFields().isEmpty());
    // The currency travels as a header, not in the address.
    const ReceivedRequest* request = sim_->lastRequest(kDenominationsPath);
    QCOMPARE(request->headerValue("idCurrency"), QByteArray("1"));
    QVERIFY(request->query.isEmpty());
    // The page does not try again by itself.
    QCOMPARE(requestCount(kDenominationsPath), 1);

    // A tap reloads.
    QTest::mouseClick(indicator->findChild<QLabel*>("firstPageErrorText"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page_->quantityFields().isEmpty(), kTimeoutMs);
    // The scripted fault was used up by the first request, so this one gets the station's normal
    // list.
    QCOMPARE(requestCount(kDenominationsPath), 2);
    QCOMPARE(page_->quantityFields().size(), 12);
    QVERIFY(!indicator->isVisible());
    QVERIFY(confirmButton()->isVisible());
}

void WorkingDayPageTest::modeChangeStartsAFreshCount() {
    QVERIFY(open(false, kWithShift));
    count(4, QStringLiteral("3"));
    typeCard(QStringLiteral("99"));
    QCOMPARE(text("totalAmount"), QStringLiteral("₡399.00"));
    // Shows whether the old field is really deleted rather than cleared and kept.
    const QPointer<TextField> before = page_->quantityFields()[4];

    // The sum, the card field and the labels change at once; the rows are fetched again, so they
    // are awaited.
    page_->setOpening(true);
    QVERIFY(page_->isOpening());
    QCOMPARE(page_->total(), 0.0);
    QCOMPARE(page_->cardField()->text(), QString());
    QVERIFY(!child<QWidget>("cardsBlock")->isVisible());
    QCOMPARE(text("totalCaption"), QStringLiteral("MONTO DE APERTURA"));
    QCOMPARE(confirmButton()->text(), QStringLiteral("ABRIR TURNO"));
    QTRY_VERIFY_WITH_TIMEOUT(before.isNull(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(page_->quantityFields().size(), 12, kTimeoutMs);
    QCOMPARE(requestCount(kDenominationsPath), 2);
    for (const TextField* field : page_->quantityFields())
        QCOMPARE(field->text(), QString());
    // The bloc's count is reset too, or the next open would carry the quantities of the closing.
    QVERIFY(page_->bloc().getSelectedDenominations().isEmpty());
    QCOMPARE(text("totalAmount"), QStringLiteral("₡0.00"));

    // The same mode again changes nothing.
    count(0, QStringLiteral("2"));
    page_->setOpening(true);
    QCOMPARE(page_->quantityFields()[0]->text(), QStringLiteral("2"));
    QCOMPARE(requestCount(kDenominationsPath), 2);

    page_->setOpening(false);
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(kDenominationsPath), 3, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>("cardsBlock")->isVisible(), kTimeoutMs);
    QCOMPARE(text("totalCaption"), QStringLiteral("MONTO DE CIERRE"));
}

void WorkingDayPageTest::visibilityFollowsTheWindow_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("buttons");
    QTest::newRow("1366×768") << QSize(1366, 768) << true << true;
    // The title and the table need a height of 300 px; the buttons need that and a width of 695 px
    // as well.
    QTest::newRow("299 high") << QSize(1366, 299) << false << false;
    QTest::newRow("300 high") << QSize(1366, 300) << true << true;
    QTest::newRow("694 wide") << QSize(694, 768) << true << false;
    QTest::newRow("695 wide") << QSize(695, 768) << true << true;
}

void WorkingDayPageTest::visibilityFollowsTheWindow() {
    QFETCH(QSize, window);
    QFETCH(bool, table);
    QFETCH(bool, buttons);
    QVERIFY(open(false, kWithShift));
    // Resized after loading, so the page has to react to the change and not just start out right.
    window_->resize(window);
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), window, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(child<QWidget>("workingDayTitle")->isVisible(), table, kTimeoutMs);
    QCOMPARE(child<QWidget>("denominationsTable")->isVisible(), table);
    QCOMPARE(child<QWidget>("workingDayButtons")->isVisible(), buttons);
}

void WorkingDayPageTest::unreadableIdsSendNothing_data() {
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QString>("salePoint");
    QTest::addColumn<QString>("salesAgent");
    // Opening has no row for the sales agent, since that id is sent only when closing.
    QTest::newRow("opening, sale point not a number") << true << "PV-111"
                                                      << "5";
    QTest::newRow("closing, sale point not a number") << false << "111.5"
                                                      << "5";
    QTest::newRow("closing, sales agent not a number") << false << "111"
                                                       << "agente";
}

void WorkingDayPageTest::unreadableIdsSendNothing() {
    QFETCH(bool, opening);
    QFETCH(QString, salePoint);
    QFETCH(QString, salesAgent);
    QVERIFY(open(opening, opening ? kWithoutShift : kWithShift));
    // A reference to the shared login, so the ids change under the loaded page, which meets them
    // when it builds the request.
    LoginTagResponse& login = LocalManager::instance().loginTagResponse;
    login.salePoint->idSalePoint = salePoint;
    (*login.operationCenter)[0].idSalesAgent = salesAgent;
    count(2, QStringLiteral("4"));
    pressConfirm();
    acceptAlert();
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kGeneric, kTimeoutMs);
    QTest::qWait(100);
    QCOMPARE(requestCount(opening ? kOpenPath : kClosePath), 0);
    QVERIFY(!overlayShown());
    QVERIFY(!page_->isBusy());
    QCOMPARE(page_->quantityFields()[2]->text(), QStringLiteral("4"));
}

void WorkingDayPageTest::resultAfterLeavingIsDropped() {
    QVERIFY(open(true, kWithoutShift));
    count(0, QStringLiteral("1"));
    // Keeps the call under way for 500 ms, time enough to delete the page during it.
    sim_->sim().scriptNextReply("POST", kOpenPath, ScriptedReply::delayed(500));
    pressConfirm();
    acceptAlert();
    QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), kTimeoutMs);
    // The main screen drops the page while the call runs.
    delete page_.data();
    // The request had left before the page went, so the station receives it all the same.
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(kOpenPath), 1, kTimeoutMs);
    // The overlay is looked up from the window, so one left behind by the deleted page would be
    // found.
    QTRY_VERIFY_WITH_TIMEOUT(!overlayShown(), kTimeoutMs);
    // Outlasts the 500 ms answer, which now has no page to report to: no toast and no callback may
    // follow.
    QTest::qWait(600);
    QCOMPARE(toast(Toast::Kind::Success), QString());
    QCOMPARE(toast(Toast::Kind::Error), QString());
    QVERIFY(calls_.isEmpty());
}

QTEST_MAIN(WorkingDayPageTest)
#include "working_day_page_test.moc"
