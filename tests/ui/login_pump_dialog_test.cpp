// The pump take-over dialog against the simulator: every path through its steps, pressed like
// an attendant presses them, with each step's texts and buttons; what the attendant cache holds
// afterwards; and every server call of the dialog under every kind of failure.

#include "amber_window.h"
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/login_pump_step.h"
#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "resources/coupons_check_box.h"
#include "resources/debounced_button.h"
#include "resources/ink_wrapper.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/password_text_field.h"
#include "resources/preferences_manager.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/main/login_pump_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <memory>

// Table-driven tests: a row says which tag is scanned, which steps must appear and what is
// pressed, or which server call fails and how. open() starts the dialog through a coroutine that
// later leaves the outcome in awaited_; the tests then scan, wait with awaitStep, press with act,
// and read the result only once awaited_.done is set. LocalManager and PreferencesManager are
// process-wide, so init and cleanup rebuild or reset the state around every row. The metatype
// declaration is what lets a ScriptedReply be a column of the faults table.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// An upper limit for the waits, not a pause: they return as soon as their condition holds. It has
// to stay well above kShortTransferMs, or a wait would end before the dialog has reported a
// timed-out call.
constexpr int kTimeoutMs = 3000;
// The slow-reply faults: the terminal gives up long before the server answers.
constexpr int kShortTransferMs = 300;
constexpr int kSlowReplyMs = 800;
// Expected for the faults that bring no usable server message, the rows whose "refused" column is
// false.
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
// Stored by init before a test starts. A failed login must leave exactly this token in place,
// which faults() reads back at the end.
const QString kOldToken = QStringLiteral("tok-anterior");
const QString kTagPath = QStringLiteral("/public/auth/pc/loginTag");
const QString kProductsPath = QStringLiteral("/public/pumps/products");
const QString kChoose = QStringLiteral("Seleccione el proceso que desea realizar");
const QString kInvoiceQuestion = QStringLiteral("¿Necesita factura electrónica o placa?");
const QString kTakeQuestion = QStringLiteral("\n\n¿Desea tomar la transacción?");

// What a step shows, as the attendant reads it. The messages of steps 2 and 3 depend on the
// answers and are checked by the paths that reach them.
struct StepTexts {
    // A missing title label and an empty title count as the same thing in checkTexts.
    QString title; // empty: none
    QString message;
    QString negative;
    QString positive; // empty: a lone button
    QStringList entries;
};

// An empty message here means that the text depends on the server's answer; checkTexts then
// compares only its start with the row's "detail". An empty positive text asserts that the step
// has no such button at all.
StepTexts textsOf(LoginPumpStep step) {
    const QString alert = QStringLiteral("Alerta");
    switch (step) {
    case LoginPumpStep::tagForm:
        return {{}, QStringLiteral("Escanee su TAG NFC"), "CANCELAR", "VALIDAR", {}};
    case LoginPumpStep::shiftNotOpen:
        return {alert,
                QStringLiteral("Su turno no se encuentra abierto.\nPor favor abra su turno para "
                               "continuar"),
                "CERRAR",
                {},
                {}};
    case LoginPumpStep::shiftMismatch:
        return {alert, {}, "CERRAR", {}, {}};
    case LoginPumpStep::takeOverConfirmation:
        return {alert, {}, "CANCELAR", "TOMAR", {}};
    case LoginPumpStep::invoiceQuestion:
        return {{}, kInvoiceQuestion, "NO", "SI", {}};
    case LoginPumpStep::invoiceChangeQuestion:
        return {alert,
                QStringLiteral("¿Desea cambiar la autorización?\n\n") + kInvoiceQuestion,
                "NO",
                "SI",
                {}};
    case LoginPumpStep::processChoice:
        return {{}, kChoose, "CANCELAR", {}, {"Autorizar despacho", "Facturar despachos"}};
    case LoginPumpStep::couponQuestion:
        return {QStringLiteral("Confirmar"),
                QStringLiteral("¿Desea imprimir cupones?"),
                "NO",
                "SI",
                {}};
    case LoginPumpStep::billingChoice:
        return {{}, kChoose, "CANCELAR", {}, {"Facturar despachos", "Facturar productos"}};
    }
    // Reached only for a value outside the cases above. The switch has no default, so a compiler
    // with that warning on can point out a new step that lacks its texts.
    return {};
}

// The dialog's result in a word: "none", "continue:<status>", "base:<status>",
// "Selection.authorize", "Billing.fuel", ...
QString describe(const LoginPumpResult& result) {
    // Both response types carry a status, so the prefix keeps them apart: a pump taken over gives
    // "continue:SUCCESS", a plain answer "base:SUCCESS". A response without a status reads
    // "continue:-" or "base:-", which can't be mistaken for "none".
    if (const auto* taken = std::get_if<PumpContinueResponse>(&result))
        return QStringLiteral("continue:") + taken->base.status.value_or(QStringLiteral("-"));
    if (const auto* answer = std::get_if<BaseResponse>(&result))
        return QStringLiteral("base:") + answer->status.value_or(QStringLiteral("-"));
    if (const auto* selection = std::get_if<Selection>(&result))
        return toString(*selection);
    if (const auto* billing = std::get_if<Billing>(&result))
        return toString(*billing);
    return QStringLiteral("none");
}

// Only the two server answers have a message. For a selection, a billing choice or a cancelled
// dialog this is nullopt, which the callers turn into an empty string.
std::optional<QString> msgOf(const LoginPumpResult& result) {
    if (const auto* taken = std::get_if<PumpContinueResponse>(&result))
        return taken->base.msg;
    if (const auto* answer = std::get_if<BaseResponse>(&result))
        return answer->msg;
    return std::nullopt;
}

// A pump as the monitor shows it: free and idle, or busy (a dispense under way or finished).
std::optional<Pump> pumpOf(const QString& number, const QString& person, bool available = true) {
    // No number means the dialog is opened without a pump, as in the "FACTURAR" rows, where the
    // billing flag is set instead.
    if (number.isEmpty())
        return std::nullopt;
    Json json = {{"id", number.toInt()}, {"fp", number.toStdString()}, {"status", "1"}};
    // The two states change together: "I" with "i" for a free pump, "A" with "s" for a busy one.
    // The "status" of "1" stays the same in both.
    json["tstat"] = available ? "I" : "A";
    json["pstat"] = available ? "i" : "s";
    if (!person.isEmpty())
        json["personName"] = person.toStdString();
    return Pump::fromJson(json);
}

// A tag login of a company that manages coupons, in the station's current shift.
QByteArray couponsLogin() {
    // Company "2" and centre "21" are the same ids that signInAt("2") stores for the terminal, and
    // the rows that use this login sign in there. Keep the two in step when changing either.
    Json json = Json::object();
    json["status"] = "SUCCESS";
    json["msg"] = "Bienvenido";
    json["APP-token"] = "tok-cupones";
    json["user"] = Json{{"id_user", "40"}, {"name", "Rosa"}};
    json["company"] = Json{{"id_company", "2"},
                           {"manage_coupons", "1"},
                           {"manage_forecourt", "2"},
                           {"url_socket_pumps_listener", "ws://127.0.0.1:9/ws"}};
    json["operationCenter"] =
        Json::array({Json{{"id_operation_center", "21"}, {"id_price_list", "7"}}});
    // The shift of the login and the current one of the station are both "enc-a", so the path goes
    // on to the process choice rather than stopping at the shift messages.
    json["working"] = Json{{"id_working_day", "501"},
                           {"id_schedule_enc", "enc-a"},
                           {"id_schedule_current_enc", "enc-a"}};
    return JsonIo::dump(json).toUtf8();
}

// Scripted together with couponsLogin, because the tag form makes the products call as part of
// signing in. One product is enough for the list not to be empty.
QByteArray productsReply() {
    return QByteArrayLiteral(
        R"({"status":"SUCCESS","products":[{"id_product":"1","name":"Súper","price":"852.00"}]})");
}

// The flag is needed beside the result because "none" is a proper outcome of a cancelled dialog;
// the result alone could not tell a cancel from a dialog still open.
struct Awaited {
    bool done = false;
    LoginPumpResult result;
};

// Client and pump are taken by value so that they live in the coroutine's frame across the
// co_await. The Awaited is a reference and must outlive the coroutine, which is why the tests keep
// it as a member of the test object.
QCoro::Task<> openInto(QWidget* parent, HttpClient client, std::optional<Pump> pump, bool billing,
                       Awaited& out) {
    out.result =
        co_await LoginPumpDialog::openAndAwait(parent, std::move(client), std::move(pump), billing);
    // Set after the result is stored, so whoever sees done can read the result.
    out.done = true;
}

} // namespace

class LoginPumpDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and, for the table-driven ones,
    // around every row, so no row starts with the window or simulator of the one before.
    void init();
    void cleanup();

    // Qt Test pairs a test with its table by name: the function with the _data suffix runs first
    // and supplies the rows.
    void pathsThroughTheSteps_data();
    void pathsThroughTheSteps();
    void tagFormRefusesAnEmptyTagAndSendsOneLogin();
    void completeTakeOverFillsTheCache();
    void faults_data();
    void faults();

private:
    void signInAt(const QString& forecourt);
    bool open(std::optional<Pump> pump, bool billing, int transferMs = 0);
    // Goes through dialog_ without a check, so it may be used only while the dialog exists.
    QLineEdit* editor() const { return dialog_->tagField()->lineEdit(); }
    void scan(const QString& tag) const;
    // The widgets of the step now shown (the previous step's may linger until deleted).
    QWidget* stepWidget(LoginPumpStep step) const;
    // Returns false on a timeout and records no failure itself; callers wrap it in QVERIFY.
    bool awaitStep(LoginPumpStep step) const;
    void checkTexts(LoginPumpStep step, const QString& dynamicStart) const;
    void act(LoginPumpStep step, const QString& action) const;
    QString errorToast() const;
    qsizetype requestsTo(const QString& path) const;
    void grabIfAsked(const QString& name) const;

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // The coroutine writes here after open() has returned. A test that opens a second dialog must
    // reset it first, or the old done flag would end the next wait at once.
    Awaited awaited_;
    // A guarded pointer: Qt sets it to null when the dialog is destroyed. The helpers use that to
    // notice a closed dialog, and the path test uses it to prove that the dialog is deleted in the
    // end.
    QPointer<LoginPumpDialog> dialog_;
};

void LoginPumpDialogTest::init() {
    env_ = std::make_unique<TestEnv>();
    // Created after the environment and before the window, and taken down in the reverse order by
    // cleanup.
    sim_ = std::make_unique<SimFixture>();
    LocalManager::instance().resetData();
    awaitTask(PreferencesManager::setAppToken(kOldToken));
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    // The helpers look at visibility, focus and geometry, which mean little until the window is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    awaited_ = Awaited();
}

void LoginPumpDialogTest::cleanup() {
    window_.reset();
    // Objects released with deleteLater are normally freed by the event loop, which may not run
    // again before the next row. Delivering the deferred deletes here frees them while the
    // simulator and the environment still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

// The sign-in of the terminal: La Sabana (forecourt "1") or Quepos (forecourt "2").
void LoginPumpDialogTest::signInAt(const QString& forecourt) {
    // The forecourt value picks the whole sign-in: "2" gives company 2 with centre 21, and
    // anything else gives company 1 with centre 11. It also decides which steps follow the tag,
    // the invoice question or the process choice.
    const bool quepos = forecourt == QStringLiteral("2");
    PreferencesManager::setBusinessGroup(BusinessGroup::fromJson(Json{{"id_business_group", "1"}}));
    PreferencesManager::setCompany(Company::fromJson(
        Json{{"id_company", quepos ? "2" : "1"}, {"manage_forecourt", forecourt.toStdString()}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", quepos ? "21" : "11"}}));
}

bool LoginPumpDialogTest::open(std::optional<Pump> pump, bool billing, int transferMs) {
    // Zero keeps the simulator client's own transfer limit. The fault rows pass 300 ms so that a
    // reply held back for 800 ms fails quickly.
    const HttpClient client = transferMs > 0 ? sim_->client(transferMs) : sim_->client();
    // The returned task is dropped on purpose: a QCoro task starts running at once and goes on
    // after its handle is gone. By the time the call returns, the dialog has been created under
    // the window and findChild can get it.
    openInto(window_.get(), client, std::move(pump), billing, awaited_);
    dialog_ = window_->findChild<LoginPumpDialog*>();
    // The lambda uses dialog_ unchecked, which works only because the return below tests the
    // pointer before it starts the wait.
    const auto ready = [this] {
        return !dialog_->measuredCardSize().isEmpty() && dialog_->focusWidget() == editor();
    };
    return dialog_ && QTest::qWaitFor(ready, kTimeoutMs);
}

void LoginPumpDialogTest::scan(const QString& tag) const {
    // As the reader types it: all at once, ended with Enter.
    QTest::keyClicks(editor(), tag);
    // Enter submits the form, so a scan needs no press of "VALIDAR".
    QTest::keyClick(editor(), Qt::Key_Return);
}

QWidget* LoginPumpDialogTest::stepWidget(LoginPumpStep step) const {
    const QString name = QStringLiteral("loginPumpStep%1").arg(int(step));
    // Several widgets may carry the same name, so the first visible one is taken instead of
    // relying on a single findChild. For step 4 the name is "loginPumpStep4".
    for (QWidget* widget : dialog_->card()->findChildren<QWidget*>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

bool LoginPumpDialogTest::awaitStep(LoginPumpStep step) const {
    return QTest::qWaitFor(
        [&] {
            // The pointer comes first because the dialog may close while this waits. The step
            // number alone is not enough: the dialog must also be idle, the new widget visible and
            // the card fully opaque, so that presses and measurements don't land in the middle of
            // a transition.
            return dialog_ && dialog_->step() == step && !dialog_->isBusy() && stepWidget(step) &&
                   dialog_->cardOpacity() == 1.0;
        },
        kTimeoutMs);
}

// A failed check returns from this function only. The test is marked as failed, but the caller
// carries on with its next line.
void LoginPumpDialogTest::checkTexts(LoginPumpStep step, const QString& dynamicStart) const {
    const StepTexts texts = textsOf(step);
    QWidget* shown = stepWidget(step);
    QVERIFY(shown);
    auto* title = shown->findChild<QLabel*>(QStringLiteral("stepTitle"));
    QCOMPARE(title ? title->text() : QString(), texts.title);
    auto* message = shown->findChild<QLabel*>(QStringLiteral("stepMessage"));
    QVERIFY(message);
    if (texts.message.isEmpty()) {
        // Only the start is compared, so a row may give as much of the text as it cares about: "La
        // bomba 5" or the full sentence with name and amount. An empty start matches everything.
        QVERIFY2(message->text().startsWith(dynamicStart), qPrintable(message->text()));
        if (step == LoginPumpStep::takeOverConfirmation)
            QVERIFY(message->text().endsWith(kTakeQuestion));
    } else {
        QCOMPARE(message->text(), texts.message);
    }
    // The tag form and the coupon question are the two steps with a centred message; for the
    // others centring counts as a failure.
    const bool centred = step == LoginPumpStep::couponQuestion || step == LoginPumpStep::tagForm;
    QCOMPARE(bool(message->alignment() & Qt::AlignHCenter), centred);

    auto* negative = shown->findChild<QAbstractButton*>(QStringLiteral("negativeButton"));
    auto* positive = shown->findChild<DebouncedButton*>(QStringLiteral("positiveButton"));
    QCOMPARE(negative->text(), texts.negative);
    if (texts.positive.isEmpty()) {
        QVERIFY(!positive);
        // A lone button stands in the right half.
        QVERIFY(negative->mapTo(dialog_->card(), QPoint()).x() >= dialog_->card()->width() / 2);
    } else {
        QCOMPARE(positive->text(), texts.positive);
        QCOMPARE(positive->background(), Theme::confirm);
        QVERIFY(positive->x() > negative->x());
    }
    // Compared for every step, so an entry too many fails as well as a missing one, and the order
    // counts. Steps without choices expect an empty list.
    QStringList entries;
    for (InkWrapper* entry : shown->findChildren<InkWrapper*>())
        entries << entry->accessibleName();
    QCOMPARE(entries, texts.entries);
    QVERIFY(dialog_->card()->width() <= 500 && dialog_->card()->height() <= 330);
}

// "yes", "no" and "coupons" have fixed targets; another word names an entry, so "invoiceDispenses"
// looks for "invoiceDispensesEntry". The coupons press goes to the label, which shows that the
// text toggles the box too.
void LoginPumpDialogTest::act(LoginPumpStep step, const QString& action) const {
    QWidget* shown = stepWidget(step);
    QVERIFY(shown);
    QWidget* target = nullptr;
    if (action == QStringLiteral("coupons"))
        target = shown->findChild<QLabel*>(QStringLiteral("couponsLabel"));
    else if (action == QStringLiteral("no"))
        target = shown->findChild<QAbstractButton*>(QStringLiteral("negativeButton"));
    else if (action == QStringLiteral("yes"))
        target = shown->findChild<QAbstractButton*>(QStringLiteral("positiveButton"));
    else
        target = shown->findChild<InkWrapper*>(action + QStringLiteral("Entry"));
    QVERIFY2(target, qPrintable(action));
    // A debounced button takes a new press once its 200 ms are over.
    if (auto* debounced = qobject_cast<DebouncedButton*>(target))
        QTRY_VERIFY_WITH_TIMEOUT(!debounced->isCoolingDown(), kTimeoutMs);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

QString LoginPumpDialogTest::errorToast() const {
    // An empty answer means that no error is showing, and that includes a dialog already gone. The
    // path test relies on this, since the dialog may be deleted soon after the result arrives.
    if (!dialog_)
        return QString();
    for (Toast* toast : dialog_->findChildren<Toast*>()) {
        // Hidden toasts and those of another kind are passed over, so a notice of a different sort
        // is not taken for a failure.
        if (toast->isVisible() && toast->kind() == Toast::Kind::Error)
            return toast->message();
    }
    return QString();
}

qsizetype LoginPumpDialogTest::requestsTo(const QString& path) const {
    qsizetype count = 0;
    // The simulator records the full path, while the constants and the scripted replies leave out
    // the "/api-gas" prefix. The match is exact: kTagPath counts only requests to
    // "/api-gas/public/auth/pc/loginTag".
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.path == QStringLiteral("/api-gas") + path ? 1 : 0;
    return count;
}

// Set VARKO_GRAB_DIR to keep a picture of the dialog over its window for a look.
void LoginPumpDialogTest::grabIfAsked(const QString& name) const {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Gives the panel's animation time to finish, so the picture shows its final state.
    QTest::qWait(Theme::dialogPanelMs);
    QPixmap picture = window_->grab();
    QPainter painter(&picture);
    // The dialog is painted over the window's own picture at the origin, which puts it right as
    // long as it covers the window from its top left corner.
    painter.drawPixmap(0, 0, dialog_->grab());
    painter.end();
    // The name holds only the step, so a later row that shows the same step overwrites the picture
    // of an earlier one.
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// ---- the paths ----

void LoginPumpDialogTest::pathsThroughTheSteps_data() {
    QTest::addColumn<QString>("forecourt");
    QTest::addColumn<QString>("pump"); // empty: "FACTURAR"
    QTest::addColumn<QString>("person");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("tag");   // empty: cancelled before any scan
    QTest::addColumn<bool>("scripted"); // a coupons company's login, scripted
    // Each step shown and what is pressed there ("yes", "no", "coupons" or an entry).
    QTest::addColumn<QList<int>>("steps");
    // Runs in parallel with "steps": the press at index i is made on the step at index i, so both
    // lists need the same length.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("detail"); // how the message of step 2 or 3 starts
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("msg");     // the result's message, when it has one to show
    // The path test sets the flag to true first, so -1 expects true, 1 expects true and 0 expects
    // false. Only 0 proves that the dialog wrote the flag; the same goes for needCoupons.
    QTest::addColumn<int>("needInvoice"); // -1: left as it was
    QTest::addColumn<int>("needCoupons");

    using L = QList<int>;
    // An empty cell, not to be confused with the text "none" in the result column, which stands
    // for a dialog that closed without a result.
    const QString none;
    const QString carlos = QStringLiteral("Carlos Mora Vargas");
    QTest::newRow("tag form: CANCELAR") << "1"
                                        << "1" << none << true << none << false << L{0}
                                        << QStringList{"no"} << none << "none" << none << -1 << -1;
    QTest::newRow("free pump: invoice yes, coupons kept")
        << "1"
        << "1" << none << true << "1001" << false << L{4} << QStringList{"yes"} << none
        << "continue:SUCCESS"
        << "Bomba 1 disponible" << 1 << 1;
    // Step 4 is listed twice because unticking the coupons leaves the question on screen: the
    // first pass presses "coupons", the second finds the box unticked and answers "no".
    QTest::newRow("free pump: coupons off, invoice no")
        << "1"
        << "1" << none << true << "1001" << false << L{4, 4} << QStringList{"coupons", "no"} << none
        << "continue:SUCCESS"
        << "Bomba 1 disponible" << 0 << 0;
    QTest::newRow("own finished dispense")
        << "1"
        << "5" << carlos << false << "1001" << false << L{4} << QStringList{"yes"} << none
        << "continue:SUCCESS" << none << 1 << 1;
    QTest::newRow("another's dispense: TOMAR")
        << "1"
        << "5" << carlos << false << "1003" << false << L{3} << QStringList{"yes"}
        << "La bomba 5 tiene un despacho de Carlos Mora Vargas por ₡24,857.50."
        << "continue:SUCCESS" << none << -1 << -1;
    // Same pump and tag as the row above, but declined: nothing is taken over, so the result is
    // "none" and both flags stay as they were.
    QTest::newRow("another's dispense: CANCELAR")
        << "1"
        << "5" << carlos << false << "1003" << false << L{3} << QStringList{"no"} << "La bomba 5"
        << "none" << none << -1 << -1;
    QTest::newRow("reserved pump: TOMAR")
        << "1"
        << "9" << none << true << "1001" << false << L{3} << QStringList{"yes"}
        << "La bomba 9 está reservada para Esteban Chaves Ulate."
        << "continue:SUCCESS" << none << -1 << -1;
    // The result is a plain answer here, not a continued pump, and its message must reach the
    // caller because it is what there is left to show.
    QTest::newRow("own dispense without invoice: SI")
        << "1"
        << "4" << carlos << false << "1001" << false << L{5} << QStringList{"yes"} << none
        << "base:SUCCESS"
        << "La autorización 70013 de la bomba 4 ahora requiere factura electrónica" << -1 << -1;
    QTest::newRow("own dispense without invoice: NO")
        << "1"
        << "4" << carlos << false << "1001" << false << L{5} << QStringList{"no"} << none << "none"
        << none << -1 << -1;
    // No steps: the dialog closes straight from the tag form. NOCONTINUE still comes back as a
    // result with its message, not as an error toast.
    QTest::newRow("dispense still running")
        << "1"
        << "2" << carlos << false << "1001" << false << L{} << QStringList{} << none
        << "continue:NOCONTINUE"
        << "El despacho de la bomba 2 aún no termina" << -1 << -1;
    QTest::newRow("no open shift") << "1"
                                   << "1" << none << true << "1002" << false << L{1}
                                   << QStringList{"no"} << none << "none" << none << -1 << -1;
    QTest::newRow("another shift")
        << "1"
        << "1" << none << true << "1003" << false << L{2} << QStringList{"no"}
        << "Lo sentimos el turno actual de la estación es ["
        << "none" << none << -1 << -1;

    // The login of "2001" brings no coupon question, so authorizing ends the dialog at once and
    // writes both flags as false over the true set beforehand.
    QTest::newRow("choice: Autorizar despacho, no coupons")
        << "2"
        << "1" << none << true << "2001" << false << L{6} << QStringList{"authorizeDispense"}
        << none << "Selection.authorize" << none << 0 << 0;
    QTest::newRow("choice: Facturar despachos")
        << "2"
        << "1" << none << true << "2001" << false << L{6} << QStringList{"invoiceDispenses"} << none
        << "Selection.invoice" << none << -1 << -1;
    QTest::newRow("choice: CANCELAR") << "2"
                                      << "1" << none << true << "2001" << false << L{6}
                                      << QStringList{"no"} << none << "none" << none << -1 << -1;
    // A busy pump can't be authorized, so the process choice is skipped and the result is the one
    // "Facturar despachos" would give.
    QTest::newRow("pump not available: straight to invoicing")
        << "2"
        << "3" << QStringLiteral("Gabriela") << false << "2001" << false << L{} << QStringList{}
        << none << "Selection.invoice" << none << -1 << -1;
    // Authorizing leads on to the coupon question, and its answer lands in the coupons flag alone:
    // "yes" gives 0 and 1, "no" in the next row gives 0 and 0.
    QTest::newRow("choice with coupons: SI") << "2"
                                             << "1" << none << true << "3001" << true << L{6, 7}
                                             << QStringList{"authorizeDispense", "yes"} << none
                                             << "Selection.authorize" << none << 0 << 1;
    QTest::newRow("choice with coupons: NO") << "2"
                                             << "1" << none << true << "3001" << true << L{6, 7}
                                             << QStringList{"authorizeDispense", "no"} << none
                                             << "Selection.authorize" << none << 0 << 0;
    QTest::newRow("FACTURAR: Facturar despachos")
        << "2" << none << none << true << "2001" << false << L{8} << QStringList{"invoiceDispenses"}
        << none << "Billing.fuel" << none << -1 << -1;
    QTest::newRow("FACTURAR: Facturar productos")
        << "2" << none << none << true << "2001" << false << L{8} << QStringList{"invoiceProducts"}
        << none << "Billing.products" << none << -1 << -1;
    QTest::newRow("FACTURAR: CANCELAR") << "2" << none << none << true << "2001" << false << L{8}
                                        << QStringList{"no"} << none << "none" << none << -1 << -1;
}

void LoginPumpDialogTest::pathsThroughTheSteps() {
    QFETCH(QString, forecourt);
    QFETCH(QString, pump);
    QFETCH(QString, person);
    QFETCH(bool, available);
    QFETCH(QString, tag);
    QFETCH(bool, scripted);
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, actions);
    QFETCH(QString, detail);
    QFETCH(QString, result);
    QFETCH(QString, msg);
    QFETCH(int, needInvoice);
    QFETCH(int, needCoupons);
    signInAt(forecourt);
    if (scripted) {
        // Must be in place before the scan, which sets off both calls.
        sim_->sim().scriptNextReply("POST", kTagPath, ScriptedReply::json(couponsLogin()));
        sim_->sim().scriptNextReply("POST", kProductsPath, ScriptedReply::json(productsReply()));
    }
    // Flags that a path must leave as they were.
    LocalManager::instance().isNeedInvoice = true;
    LocalManager::instance().isNeedCoupons = true;
    // Without a pump number the dialog is opened for billing; with one it is opened for that pump.
    QVERIFY(open(pumpOf(pump, person, available), pump.isEmpty()));
    checkTexts(LoginPumpStep::tagForm, QString());
    grabIfAsked(QStringLiteral("login_pump_step0"));
    if (!tag.isEmpty())
        scan(tag);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const auto step = LoginPumpStep(steps[i]);
        QVERIFY2(awaitStep(step), qPrintable(QStringLiteral("step %1 not shown").arg(steps[i])));
        checkTexts(step, detail);
        if (step == LoginPumpStep::invoiceQuestion) {
            // The company manages coupons: the box shows, ticked until the attendant says no.
            QVERIFY(dialog_->couponsBox());
            QCOMPARE(dialog_->couponsBox()->accessibleName(), QStringLiteral("Imprimir cupones"));
            // Holds for the one row with two passes: at i = 0 the box is ticked, and at i = 1 the
            // press before was "coupons", so it must be unticked.
            QCOMPARE(dialog_->couponsBox()->isChecked(), i == 0 || actions[i - 1] != "coupons");
        }
        grabIfAsked(QStringLiteral("login_pump_step%1").arg(steps[i]));
        act(step, actions[i]);
    }
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QCOMPARE(describe(awaited_.result), result);
    if (!msg.isEmpty())
        QCOMPARE(msgOf(awaited_.result).value_or(QString()), msg);
    QCOMPARE(errorToast(), QString());
    const LocalManager& cache = LocalManager::instance();
    QCOMPARE(cache.isNeedInvoice, needInvoice < 0 ? true : needInvoice == 1);
    QCOMPARE(cache.isNeedCoupons, needCoupons < 0 ? true : needCoupons == 1);
    // Checked last because the result may arrive before the dialog is deleted; the checks above
    // must not depend on it still being there.
    QTRY_VERIFY_WITH_TIMEOUT(dialog_.isNull(), kTimeoutMs);
}

void LoginPumpDialogTest::tagFormRefusesAnEmptyTagAndSendsOneLogin() {
    signInAt(QStringLiteral("1"));
    QVERIFY(open(pumpOf("1", {}), false));
    QTest::keyClick(editor(), Qt::Key_Return);
    QCOMPARE(dialog_->tagField()->errorText(), std::optional<QString>("Ingrese el TAG NFC"));
    // Gives a request sent by mistake time to reach the simulator; counting at once would prove
    // nothing.
    QTest::qWait(100);
    QCOMPARE(requestsTo(kTagPath), 0);

    // A held Enter and a double tap while the login runs send it once.
    ScriptedReply slow = ScriptedReply::delayed(300);
    // The 300 ms hold the login open long enough for the second Enter and the two clicks to arrive
    // while it is running.
    sim_->sim().scriptNextReply("POST", kTagPath, slow);
    // The spaces are deliberate: the request body checked below must hold "1001" without them.
    QTest::keyClicks(editor(), QStringLiteral(" 1001 "));
    QTest::keyClick(editor(), Qt::Key_Return);
    QVERIFY(dialog_->isBusy());
    QTest::keyClick(editor(), Qt::Key_Return);
    auto* validate = dialog_->findChild<QAbstractButton*>(QStringLiteral("positiveButton"));
    QTest::mouseClick(validate, Qt::LeftButton);
    QTest::mouseClick(validate, Qt::LeftButton);
    QVERIFY(awaitStep(LoginPumpStep::invoiceQuestion));
    QCOMPARE(requestsTo(kTagPath), 1);
    // Later calls are counted too: a repeated submit could show up here even if the login itself
    // went out once.
    QCOMPARE(requestsTo(QStringLiteral("/public/pumps/validatePump")), 1);
    const Json body = JsonIo::parse(sim_->lastRequest(kTagPath)->body);
    QCOMPARE(body["tag"].get<std::string>(), std::string("1001"));

    // Escape on the tag form of a new dialog closes it with nothing.
    act(LoginPumpStep::invoiceQuestion, QStringLiteral("no"));
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    // The done flag of the first dialog would otherwise satisfy the next wait before Escape has
    // done anything.
    awaited_ = Awaited();
    QVERIFY(open(pumpOf("1", {}), false));
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QCOMPARE(describe(awaited_.result), QStringLiteral("none"));
}

void LoginPumpDialogTest::completeTakeOverFillsTheCache() {
    signInAt(QStringLiteral("1"));
    QVERIFY(open(pumpOf("5", QStringLiteral("Carlos Mora Vargas"), false), false));
    scan(QStringLiteral("1001"));
    QVERIFY(awaitStep(LoginPumpStep::invoiceQuestion));
    // A reference to the live cache, so the checks after the press below see the new values.
    const LocalManager& cache = LocalManager::instance();
    QCOMPARE(cache.loginTagResponse.user->name.value_or(QString()), QStringLiteral("Carlos"));
    QVERIFY(!cache.products.isEmpty());
    QVERIFY(cache.pumpContinueResponse.base.isSuccess());
    QCOMPARE(cache.pumpContinueResponse.authorization.typeTransaction,
             std::optional<QString>(QStringLiteral("CC")));
    QVERIFY(!cache.documentTypes.isEmpty());
    QVERIFY(!cache.paymentMethods.isEmpty());
    QVERIFY(cache.customer.has_value());
    // Still false from the reset in init while the question is open. Together with the check after
    // "yes" this shows that the answer is what sets it.
    QVERIFY(!cache.isNeedInvoice);
    act(LoginPumpStep::invoiceQuestion, QStringLiteral("yes"));
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QVERIFY(cache.isNeedInvoice);
    // The coupons box was not touched, so its ticked default is what gets stored.
    QVERIFY(cache.isNeedCoupons);
}

// ---- faults ----

void LoginPumpDialogTest::faults_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("pump");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("afterStep"); // the step the failing call starts from
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("refused"); // an envelope with the server's words came back
    // Whether to try again afterwards. A refusal and a failed transport take different ways
    // through the dialog; the other faults fail exactly like the dropped connection.
    QTest::addColumn<bool>("retry");

    // The tag comes last and defaults to "1001", so that only the take-over row has to name
    // another attendant's.
    struct Call {
        const char* name;
        const char* method;
        QString path;
        const char* pump;
        const char* person;
        LoginPumpStep from;
        const char* tag = "1001";
    };
    const char* carlos = "Carlos Mora Vargas";
    const QList<Call> calls = {
        {"login", "POST", kTagPath, "1", "", LoginPumpStep::tagForm},
        {"products", "POST", kProductsPath, "1", "", LoginPumpStep::tagForm},
        {"validate pump", "GET", "/public/pumps/validatePump", "1", "", LoginPumpStep::tagForm},
        {"continue", "GET", "/public/pumps/pump/continue/5", "5", carlos, LoginPumpStep::tagForm},
        {"document types", "GET", "/public/customer/documents", "5", carlos,
         LoginPumpStep::tagForm},
        {"payment methods", "GET", "/public/pos/paymentMethods", "5", carlos,
         LoginPumpStep::tagForm},
        {"require invoice", "GET", "/public/pumps/require/pump/4/invoice", "4", carlos,
         LoginPumpStep::invoiceChangeQuestion},
        // Another attendant's dispense: "TOMAR" continues it with force.
        {"take over", "GET", "/public/pumps/pump/continue/5", "5", carlos,
         LoginPumpStep::takeOverConfirmation, "1003"},
    };
    const QString words = QStringLiteral("Servicio no disponible en este momento");
    // The flag tells whether the reply is a readable envelope with a message of its own. The 500
    // counts as one: its words must be shown just like those of a plain refusal.
    const QList<std::tuple<const char*, ScriptedReply, bool>> faults = {
        {"refusal", ScriptedReply::refusal(words), true},
        {"500 envelope", ScriptedReply::serverError(words), true},
        {"malformed body", ScriptedReply::malformedBody(), false},
        {"wrong JSON type", ScriptedReply::json(R"({"status":["SUCCESS"],"msg":7})"), false},
        {"slow reply", ScriptedReply::delayed(kSlowReplyMs), false},
        {"dropped connection", ScriptedReply::dropped(), false},
        {"no status", ScriptedReply::json(R"({"msg":"Sin estado"})"), false},
    };
    // Eight calls with seven faults make 56 combinations; the one skipped below leaves 55 rows,
    // named like "login, slow reply".
    for (const Call& call : calls) {
        for (const auto& [fault, reply, refused] : faults) {
            // Any answer of the invoice change, status or not, goes to the monitor.
            if (call.from == LoginPumpStep::invoiceChangeQuestion &&
                QByteArray(fault) == "no status")
                continue;
            QTest::addRow("%s, %s", call.name, fault)
                << call.method << call.path << call.pump << call.person
                << QString::fromLatin1(call.tag) << int(call.from) << reply << refused
                << (refused || QByteArray(fault) == "dropped connection");
        }
    }
}

void LoginPumpDialogTest::faults() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, pump);
    QFETCH(QString, person);
    QFETCH(QString, tag);
    QFETCH(int, afterStep);
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, refused);
    QFETCH(bool, retry);
    signInAt(QStringLiteral("1"));
    const auto from = LoginPumpStep(afterStep);
    const bool atTag = from == LoginPumpStep::tagForm;
    // Login and products form one unit: if the products call fails after a good login, nothing of
    // that login may be kept either.
    const bool loginCall = path == kTagPath || path == kProductsPath;
    // A refused take-over is shown in the dialog, which stays on its question.
    const bool takeOver = from == LoginPumpStep::takeOverConfirmation;
    // A person in the row means a dispense on the pump, so the pump is made busy exactly when the
    // name is given.
    QVERIFY(open(pumpOf(pump, person, person.isEmpty()), false, kShortTransferMs));
    if (!atTag) {
        scan(tag);
        QVERIFY(awaitStep(from));
    }
    // Scripted only now, after the step has been reached, so that a call made on the way there
    // can't use up the reply meant for the action under test.
    sim_->sim().scriptNextReply(method.toLatin1(), path, reply);
    if (atTag)
        scan(tag);
    else
        act(from, QStringLiteral("yes"));
    const LocalManager& cache = LocalManager::instance();

    if (refused && !loginCall && !takeOver) {
        // The answer goes to the monitor, which shows its words there.
        QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
        // The dialog has to hand over the refused answer; closing with "none" would look like a
        // cancel and lose the server's words.
        QVERIFY(describe(awaited_.result) != QStringLiteral("none"));
        QCOMPARE(msgOf(awaited_.result).value_or(QString()),
                 QStringLiteral("Servicio no disponible en este momento"));
        QVERIFY(!cache.pumpContinueResponse.base.status.has_value());
        QVERIFY(cache.documentTypes.isEmpty() && cache.paymentMethods.isEmpty());
        return;
    }
    const QString expected =
        refused ? QStringLiteral("Servicio no disponible en este momento") : kGeneric;
    // Polls until the text matches, which covers the slow reply too: its toast comes only after
    // the client has given up at 300 ms.
    QTRY_COMPARE_WITH_TIMEOUT(errorToast(), expected, kTimeoutMs);
    QVERIFY(!dialog_->isBusy());
    QVERIFY(!dialog_->hasClosed());
    // A failure must not move the dialog: it stays on the step where the action was pressed, so
    // that the attendant can repeat it.
    QCOMPARE(dialog_->step(), from);
    // Nothing of a take-over that did not complete is kept.
    QVERIFY(!cache.pumpContinueResponse.base.status.has_value());
    QVERIFY(cache.documentTypes.isEmpty() && cache.paymentMethods.isEmpty());
    if (loginCall) {
        QVERIFY(!cache.loginTagResponse.base.status.has_value());
        QVERIFY(cache.products.isEmpty());
        // For the products rows the login itself had succeeded, so this also shows that its new
        // token was not left behind.
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, std::optional(kOldToken));
        // The field is empty and focused again, so the next tag can be scanned without touching
        // the screen.
        QCOMPARE(dialog_->tagField()->text(), QString());
        QCOMPARE(dialog_->focusWidget(), editor());
    }

    // The dialog is still usable: the same action, answered normally, goes on.
    if (!retry)
        return;
    if (atTag) {
        // A failure after the login is not checked for emptying the field. Typing on top of a tag
        // left there would send "10011001".
        dialog_->tagField()->clear();
        scan(tag);
        // The retry rows from the tag form use tag "1001" with pump 1 or 5, and both lead to the
        // invoice question.
        QVERIFY(awaitStep(LoginPumpStep::invoiceQuestion));
        act(LoginPumpStep::invoiceQuestion, QStringLiteral("yes"));
        QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
        QCOMPARE(describe(awaited_.result), QStringLiteral("continue:SUCCESS"));
        // Pump 5 is the busy one, whose take-over goes through the continue call; its answer must
        // now be in the cache that was empty after the failure.
        if (pump == QStringLiteral("5"))
            QVERIFY(cache.pumpContinueResponse.base.isSuccess());
    } else {
        // The same button is pressed a second time, so act first waits for its cool-down to end.
        act(from, QStringLiteral("yes"));
        QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
        QCOMPARE(describe(awaited_.result),
                 takeOver ? QStringLiteral("continue:SUCCESS") : QStringLiteral("base:SUCCESS"));
        if (takeOver)
            QVERIFY(cache.pumpContinueResponse.base.isSuccess());
    }
}

// Supplies main() with the application object that widgets need. The moc include has to follow the
// class because its Q_OBJECT stands in a .cpp file.
QTEST_MAIN(LoginPumpDialogTest)
#include "login_pump_dialog_test.moc"
