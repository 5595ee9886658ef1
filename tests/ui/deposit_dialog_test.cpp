// The deposit dialog against the station simulator: the first step's checks, the default and
// chosen currency, the payment-method step, the body that reaches the station, and one request
// per confirmation however hard "AGREGAR" is pressed.

#include "amber_window.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "model/company.h"
#include "model/operation_center.h"
#include "resources/debounced_button.h"
#include "resources/dropdown_menu.h"
#include "resources/json_io.h"
#include "resources/preferences_manager.h"
#include "resources/slide_switch.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/main/deposit_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

// Opens a DepositDialog through its awaitable entry point and works it with key and mouse events
// while a simulator plays the station. The coroutine openInto keeps the outcome in an Awaited, so
// a test can go on pressing buttons and look later at whether the dialog has ended and with what
// response. Tests script special replies before opening, reach the second step through
// continueToMethods, and count POSTs to tell what was really sent. The store of the station must
// be filled before a dialog opens, as its id is expected in the request. The declaration here lets
// scripted replies be used as a data column.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper limit for each wait. It must stay above the longest scripted delay here, 1500 ms, with
// some room to spare.
constexpr int kTimeoutMs = 2000;
// Written without the "/api-gas" prefix, which is the form the scripting and lookup calls of the
// simulator take; the recorded requests carry the full path, so addRequests puts the prefix in
// front.
const QString kAddPath = QStringLiteral("/public/attendant/deposit");
const QString kCurrenciesPath = QStringLiteral("/public/pos/currencies");
const QString kInvalidAmount = QStringLiteral("Por favor ingrese un monto válido");
const QString kNoObservations = QStringLiteral("Por favor ingrese las observaciones");
// Unlike the two messages above it, which belong to a field, this one is expected in a toast.
const QString kNoCurrency = QStringLiteral("Por favor seleccione la moneda");

// The flag is needed beside the response because an empty response has two readings: with done
// false the dialog is still open, with done true it was left without a deposit.
struct Awaited {
    bool done = false;
    std::optional<BaseResponse> response;
};

// QCoro starts a task at once and runs it up to its first suspension, so the dialog already exists
// when this call returns, and open can look for it. The client is taken by value because the
// coroutine outlives the call. The target is held by reference and must live until the dialog
// ends, which is why the tests pass a member.
QCoro::Task<> openInto(QWidget* parent, HttpClient client, Awaited& out) {
    out.response = co_await DepositDialog::openAndAwait(parent, std::move(client));
    // Set last, so whoever waits for the flag finds the response in place.
    out.done = true;
}

// Stores company 1 and operation centre 11. The test of the sent body looks for this "11" in both
// the header and the JSON, so a change here has to be made there too.
void storeStation() {
    PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
    OperationCenter station;
    station.idOperationCenter = QStringLiteral("11");
    PreferencesManager::setOperationCenter(station);
}

// Types the text as a keyboard would, accents included.
void type(QWidget* editor, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(editor, &release);
    }
}

// A held key: one press, then presses the keyboard repeats, all before any release.
void holdEnter(QWidget* target, int presses) {
    for (int i = 0; i < presses; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        i > 0);
        QApplication::sendEvent(target, &press);
    }
}

// Set VARKO_GRAB_DIR to keep a picture of the dialog over its window for a look.
void grabIfAsked(QWidget& window, QWidget& dialog, const QString& name) {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Waits for the panel's animation to end, so the picture shows the finished card.
    QTest::qWait(Theme::dialogPanelMs);
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // The dialog is grabbed by itself and painted from the window's top left corner over the
    // window's own picture.
    painter.drawPixmap(0, 0, dialog.grab());
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The members are shared by all tests of the run, so init and cleanup renew them around each test
// and each data row.
class DepositDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formChecks_data();
    void formChecks();
    void firstCurrencyIsChosenAndEntriesSurviveGoingBack();
    void addingWithoutAMethodSendsNothing();
    void theStationGetsTheDepositAsTyped();
    void oneRequestPerConfirmation_data();
    void oneRequestPerConfirmation();
    void enterHeldThroughARefusalSendsOnce();
    void cancellingYieldsNothing();
    void cancelWhileLoadingOrFailed_data();
    void cancelWhileLoadingOrFailed();
    void looksRightAtBothWindowSizes_data();
    void looksRightAtBothWindowSizes();
    void messagesLeaveTheObservationsTheirHeight_data();
    void messagesLeaveTheObservationsTheirHeight();

private:
    DepositDialog* open();
    // Looks the widget up by type and object name inside the current dialog, and gives null if
    // either does not match. It goes through dialog_, which must therefore be set and alive.
    template <class T>
    T* child(const char* name) const {
        return dialog_->findChild<T*>(QString::fromLatin1(name));
    }
    // Looked up again at each call instead of being stored, so no pointer to a field can outlast
    // its dialog.
    TextField* amount() const { return child<TextField>("amountField"); }
    TextArea* observations() const { return child<TextArea>("observationsField"); }
    void fill(const QString& amountText, const QString& observationsText) const;
    // Presses a button once it can be pressed again (the confirm button cools down 200 ms).
    void press(const char* name) const;
    void continueToMethods(const QString& amountText, const QString& observationsText) const;
    DebouncedButton* methodButton(const QString& caption) const;
    QString errorToast() const;
    qsizetype addRequests() const;

    // Built in this order and released in reverse by cleanup, because the dialog in the window
    // talks to the simulator.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // Written by the coroutine while the test runs. As a member it remains valid even if a test
    // returns early with its dialog still open.
    Awaited awaited_;
    // Becomes null when the dialog is deleted, which one test uses to check that a finished dialog
    // really goes away.
    QPointer<DepositDialog> dialog_;
};

// The station is stored after the environment has been created and before a dialog can ask for it.
void DepositDialogTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    storeStation();
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Clears the outcome of the previous test; a flag left set would end the next wait before its
    // dialog had done anything.
    awaited_ = Awaited();
}

// Takes the window and its dialog down before the simulator they use. Deletions that were merely
// scheduled are carried out in between, so they do not run after the simulator or the environment
// has gone.
void DepositDialogTest::cleanup() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
}

// Returns the dialog once its first step can be used, or null after the time limit. This needs the
// currencies to have been answered, so tests of the loading and failed states open the dialog
// without it.
DepositDialog* DepositDialogTest::open() {
    openInto(window_.get(), sim_->client(), awaited_);
    dialog_ = window_->findChild<DepositDialog*>();
    // Two conditions are needed: the card has been measured, and the amount field is on show in
    // place of the loading state.
    const auto ready = [this] {
        return !dialog_->measuredCardSize().isEmpty() && amount() && amount()->isVisible();
    };
    // The pointer is tested first, because the condition that follows reads through it.
    if (!dialog_ || !QTest::qWaitFor(ready, kTimeoutMs))
        return nullptr;
    return dialog_;
}

// Adds to what the fields hold instead of replacing it. An empty text leaves a field as it is,
// which lets a test type the amount earlier and pass an empty one here.
void DepositDialogTest::fill(const QString& amountText, const QString& observationsText) const {
    type(amount()->lineEdit(), amountText);
    type(observations()->textEdit(), observationsText);
}

// Finds any kind of button by name but waits only for those with a cooling-down period; the others
// are clicked right away. A name that matches nothing is printed with the failure.
void DepositDialogTest::press(const char* name) const {
    auto* button = child<QAbstractButton>(name);
    QVERIFY2(button, name);
    if (auto* debounced = qobject_cast<DebouncedButton*>(button))
        QTRY_VERIFY_WITH_TIMEOUT(!debounced->isCoolingDown(), kTimeoutMs);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Needs valid entries, since the dialog otherwise stays at its first step and the wait fails.
void DepositDialogTest::continueToMethods(const QString& amountText,
                                          const QString& observationsText) const {
    fill(amountText, observationsText);
    press("continueButton");
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), DepositDialog::Step::paymentMethod, kTimeoutMs);
    // The step changes before the slide has ended. Waiting for the slide as well keeps later
    // clicks from landing on buttons that are still moving.
    QTRY_VERIFY_WITH_TIMEOUT(!child<SlideSwitch>("slideSwitch")->isSliding(), kTimeoutMs);
}

// All method buttons share one object name, so the caption tells them apart. Gives null for a
// caption that is not offered.
DebouncedButton* DepositDialogTest::methodButton(const QString& caption) const {
    for (auto* button : dialog_->findChildren<DebouncedButton*>("paymentMethodButton")) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// Returns the message of the first visible error toast. With none on show the result is empty,
// which equals the "" the data tables use for "no toast".
QString DepositDialogTest::errorToast() const {
    for (Toast* toast : dialog_->findChildren<Toast*>()) {
        if (toast->isVisible() && toast->kind() == Toast::Kind::Error)
            return toast->message();
    }
    return QString();
}

// Counts POSTs to the deposit path and nothing else, so the requests that load currencies do not
// disturb the number.
qsizetype DepositDialogTest::addRequests() const {
    qsizetype count = 0;
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.method == "POST" && request.path == QStringLiteral("/api-gas") + kAddPath;
    return count;
}

void DepositDialogTest::formChecks_data() {
    // The last three columns hold the message expected at the amount, at the observations and in
    // the toast; an empty text means that this place must show no message.
    QTest::addColumn<bool>("noCurrencies");
    QTest::addColumn<QString>("amountText");
    QTest::addColumn<QString>("observationsText");
    QTest::addColumn<QString>("amountMessage");
    QTest::addColumn<QString>("observationsMessage");
    QTest::addColumn<QString>("toast");

    // The first five rows leave the observations valid, so the message can come from the amount
    // alone. They cover zero in its written forms, a lone point and an empty field.
    QTest::newRow("zero") << false << "0"
                          << "Sobre 3" << kInvalidAmount << ""
                          << "";
    QTest::newRow("zero, one decimal") << false << "0.0"
                                       << "Sobre 3" << kInvalidAmount << ""
                                       << "";
    QTest::newRow("zero, two decimals") << false << "0.00"
                                        << "Sobre 3" << kInvalidAmount << ""
                                        << "";
    QTest::newRow("a lone point") << false << "."
                                  << "Sobre 3" << kInvalidAmount << ""
                                  << "";
    QTest::newRow("no amount") << false << ""
                               << "Sobre 3" << kInvalidAmount << ""
                               << "";
    QTest::newRow("no observations") << false << "10"
                                     << ""
                                     << "" << kNoObservations << "";
    // Both messages must appear together: the check of the amount does not stop the check of the
    // observations.
    QTest::newRow("nothing typed") << false << ""
                                   << "" << kInvalidAmount << kNoObservations << "";
    // The field does not take the third decimal, so the 1 is lost and what remains of "0.001" is
    // worth zero.
    QTest::newRow("a third decimal is refused as typed") << false << "0.001"
                                                         << "Sobre 3" << kInvalidAmount << ""
                                                         << "";
    // The entries are valid here; it is the empty list of currencies that leaves nothing chosen
    // and stops the step.
    QTest::newRow("the server sends no currency") << true << "10"
                                                  << "Sobre 3"
                                                  << ""
                                                  << "" << kNoCurrency;
}

void DepositDialogTest::formChecks() {
    QFETCH(bool, noCurrencies);
    QFETCH(QString, amountText);
    QFETCH(QString, observationsText);
    QFETCH(QString, amountMessage);
    QFETCH(QString, observationsMessage);
    QFETCH(QString, toast);
    // Scripted before opening, because the dialog asks for the currencies as it loads.
    if (noCurrencies)
        sim_->sim().scriptNextReply(
            "GET", kCurrenciesPath,
            ScriptedReply::json(R"({"status":"SUCCESS","msg":"Monedas","currencies":[]})"));
    QVERIFY(open());
    QCOMPARE(child<QLabel>("formTitle")->text(), QStringLiteral("CREAR ENTREGA"));
    fill(amountText, observationsText);
    press("continueButton");

    // A field without an error and one with an empty error are read alike, to match the empty
    // texts of the table.
    const auto message = [](const std::optional<QString>& text) { return text.value_or(""); };
    QCOMPARE(message(amount()->errorText()), amountMessage);
    QCOMPARE(message(observations()->errorText()), observationsMessage);
    QCOMPARE(errorToast(), toast);
    QCOMPARE(dialog_->step(), DepositDialog::Step::form);
    // What was typed stays for the correction.
    QCOMPARE(observations()->text(), observationsText);
    // The field may hold less than was typed, as with "0.001", so its content has to be the
    // beginning of the typed text and not equal to it.
    QVERIFY(amountText.startsWith(amount()->text()));
    QVERIFY(!dialog_->hasClosed());
    // One row is enough for the picture: the one in which both messages are visible at once.
    if (QTest::currentDataTag() == QByteArray("nothing typed"))
        grabIfAsked(*window_, *dialog_, QStringLiteral("deposit_dialog_checks"));
}

// Changes each entry of the first step, goes on to the methods, chooses one, and returns, to show
// that neither direction loses anything.
void DepositDialogTest::firstCurrencyIsChosenAndEntriesSurviveGoingBack() {
    QVERIFY(open());
    auto* menu = child<DropdownMenu>("currencyDropdown");
    QCOMPARE(menu->labels(), QStringList({QStringLiteral("COLÓN COSTARRICENSE [₡]"),
                                          QStringLiteral("DÓLAR ESTADOUNIDENSE [$]")}));
    // The first currency is chosen without any action of the attendant, so a deposit can be made
    // without touching the menu.
    QCOMPARE(menu->currentIndex(), 0);
    QCOMPARE(dialog_->chosenCurrency()->idCurrency, std::optional<QString>("1"));

    // Enter in the amount moves on to the observations.
    type(amount()->lineEdit(), QStringLiteral("1234.5"));
    QTest::keyClick(amount()->lineEdit(), Qt::Key_Return);
    QCOMPARE(dialog_->focusWidget(), observations()->textEdit());

    // Picks the second currency by keyboard: one step down from index 0 gives index 1, whose id is
    // "2".
    QComboBox* combo = menu->comboBox();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(dialog_->chosenCurrency()->idCurrency, std::optional<QString>("2"));
    // The amount is passed empty because 1234.5 is already in the field and fill would append to
    // it.
    continueToMethods(QString(), QStringLiteral("Dólares de pista"));
    // The total joins the symbol of the chosen currency with the formatted amount, so 1234.5 in
    // dollars reads $1,234.50.
    QCOMPARE(child<QLabel>("totalLabel")->text(), QStringLiteral("$1,234.50"));
    QCOMPARE(child<QLabel>("methodTitle")->text(), QStringLiteral("FORMA DE PAGO"));
    QVERIFY(methodButton(QStringLiteral("EFECTIVO")));
    QTest::mouseClick(methodButton(QStringLiteral("EFECTIVO")), Qt::LeftButton);

    press("backButton");
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), DepositDialog::Step::form, kTimeoutMs);
    QCOMPARE(menu->currentIndex(), 1);
    // The field still holds the text as typed; the formatting of the total is not written back to
    // it.
    QCOMPARE(amount()->text(), QStringLiteral("1234.5"));
    QCOMPARE(observations()->text(), QStringLiteral("Dólares de pista"));
    // The method chosen at the second step is remembered too, although that step has been left.
    QCOMPARE(dialog_->chosenMethod()->idPaymentMethod, std::optional<QString>("1"));
    // Moving between the steps must not send a deposit.
    QCOMPARE(addRequests(), 0);
}

// The button can be pressed without a method, so it is the dialog that has to refuse, with a toast
// and without leaving the step.
void DepositDialogTest::addingWithoutAMethodSendsNothing() {
    QVERIFY(open());
    continueToMethods(QStringLiteral("75"), QStringLiteral("Sin método"));
    press("addButton");
    QCOMPARE(errorToast(), QStringLiteral("Por favor seleccione un método de pago"));
    // A short pause, so that a request sent by mistake would have reached the simulator before the
    // count.
    QTest::qWait(100);
    QCOMPARE(addRequests(), 0);
    QCOMPARE(dialog_->step(), DepositDialog::Step::paymentMethod);
    // Neither state may change on a refusal: a busy dialog would block a second try, and a closed
    // one would lose the entries.
    QVERIFY(!dialog_->isBusy() && !dialog_->hasClosed());
}

void DepositDialogTest::theStationGetsTheDepositAsTyped() {
    QVERIFY(open());
    // The amount has a single decimal to separate display from data: the total shows ₡150.50,
    // while the body must carry "150.5".
    continueToMethods(QStringLiteral("150.5"), QStringLiteral("Sobre 16, sellado"));
    QCOMPARE(child<QLabel>("totalLabel")->text(), QStringLiteral("₡150.50"));
    QCOMPARE(child<QLabel>("totalCaption")->text(), QStringLiteral("TOTAL A CANCELAR"));
    QCOMPARE(child<QLabel>("methodCaption")->text(),
             QStringLiteral("SELECCIONE UN MÉTODO DE PAGO"));

    DebouncedButton* card = methodButton(QStringLiteral("TARJETA"));
    QVERIFY(card);
    QTest::mouseClick(card, Qt::LeftButton);
    // Chosen: dark; every other method: the same lighter colour.
    QSet<QRgb> others;
    for (auto* button : dialog_->findChildren<DebouncedButton*>("paymentMethodButton")) {
        if (button != card)
            others.insert(button->background().rgb());
    }
    QCOMPARE(others.size(), 1);
    // Compares lightness instead of fixed colours, so a change of the theme does not break the
    // check as long as the chosen button stays the darker one.
    QVERIFY(card->background().lightness() < QColor(*others.begin()).lightness());
    grabIfAsked(*window_, *dialog_, QStringLiteral("deposit_dialog_methods"));
    press("addButton");

    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    // Reading msg on the next line is possible only because the response has been checked here.
    QVERIFY(awaited_.response && awaited_.response->isSuccess());
    QVERIFY(awaited_.response->msg->startsWith(QStringLiteral("Depósito ")));
    const ReceivedRequest* request = sim_->lastRequest(kAddPath);
    QVERIFY(request);
    QCOMPARE(request->headerValue("idOperationCenter"), QByteArray("11"));
    // The whole body, with ids and amount as strings and the unused reference sent as an empty
    // text. "2" is the method TARJETA, "1" the currency chosen by default, and "11" the station
    // stored in init.
    const Json expected = {{"id_operation_center", "11"},
                           {"id_payment_method", "2"},
                           {"id_payment_method_company", "12"},
                           {"ob_movement_cash", "Sobre 16, sellado"},
                           {"amount", "150.5"},
                           {"reference", ""},
                           {"id_currency", "1"}};
    // Ordered JSON compares key order too.
    QCOMPARE(JsonIo::dump(JsonIo::parse(request->body)), JsonIo::dump(expected));
    QCOMPARE(addRequests(), 1);
    // The coroutine can finish before the dialog is destroyed, so its end is awaited separately.
    QTRY_VERIFY_WITH_TIMEOUT(dialog_.isNull(), kTimeoutMs);
}

void DepositDialogTest::oneRequestPerConfirmation_data() {
    // The two rows reach the same rule by different ways: two separate taps, and one key held
    // down.
    QTest::addColumn<QString>("how");
    QTest::newRow("double tap") << "tap";
    QTest::newRow("held Enter") << "enter";
}

void DepositDialogTest::oneRequestPerConfirmation() {
    QFETCH(QString, how);
    // The delay keeps the first request unanswered while the later presses arrive; with an instant
    // reply they would meet a closed dialog and prove little.
    ScriptedReply slow = ScriptedReply::delayed(300); // the busy state lasts a while
    sim_->sim().scriptNextReply("POST", kAddPath, slow);
    QVERIFY(open());
    continueToMethods(QStringLiteral("20000"), QStringLiteral("Cierre parcial"));
    QTest::mouseClick(methodButton(QStringLiteral("EFECTIVO")), Qt::LeftButton);
    auto* add = child<DebouncedButton>("addButton");
    // If the button were still cooling down, the first press might not count and the test would
    // not have the one request it needs.
    QTRY_VERIFY_WITH_TIMEOUT(!add->isCoolingDown(), kTimeoutMs);

    if (how == QStringLiteral("tap")) {
        QTest::mouseClick(add, Qt::LeftButton);
        // At 80 ms the second tap falls well inside the 300 ms for which the reply is held back.
        QTest::qWait(80);
        QTest::mouseClick(add, Qt::LeftButton);
    } else {
        add->setFocus();
        // Six presses without a release, all delivered before the event loop runs again, so
        // nothing but the dialog's own state can stop the repeats.
        holdEnter(add, 6);
    }
    // Read straight after the presses: the dialog must be busy, with its buttons hidden, before
    // the reply comes in.
    QVERIFY(dialog_->isBusy());
    QVERIFY(!child<QWidget>("depositButtons")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QVERIFY(awaited_.response && awaited_.response->isSuccess());
    QTest::qWait(300); // a late second request would have arrived by now
    QCOMPARE(addRequests(), 1);
}

// Here the dialog does come back after the reply, so being busy no longer protects it. The repeats
// of a key that is still down have to be told from a new press.
void DepositDialogTest::enterHeldThroughARefusalSendsOnce() {
    sim_->sim().scriptNextReply("POST", kAddPath, ScriptedReply::refusal("Caja cerrada"));
    QVERIFY(open());
    continueToMethods(QStringLiteral("20000"), QStringLiteral("Cierre parcial"));
    QTest::mouseClick(methodButton(QStringLiteral("EFECTIVO")), Qt::LeftButton);
    auto* add = child<DebouncedButton>("addButton");
    QTRY_VERIFY_WITH_TIMEOUT(!add->isCoolingDown(), kTimeoutMs);
    add->setFocus();
    // A single press and no release leaves the key held while the refusal is on its way.
    holdEnter(add, 1);
    QTRY_COMPARE_WITH_TIMEOUT(errorToast(), QStringLiteral("Caja cerrada"), kTimeoutMs);
    // The key is still down when the buttons come back: its repeats must not send it again.
    QTRY_VERIFY_WITH_TIMEOUT(add->isVisible() && !add->isCoolingDown(), kTimeoutMs);
    // The buttons were hidden during the request, so focus is given back to make the repeats
    // arrive where a held key would send them.
    add->setFocus();
    // Five repeats half a debounce period apart cover more than two whole periods. Some therefore
    // arrive after cooling down has ended, and ignoring them can't be the work of the debounce
    // alone.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                         true);
        QApplication::sendEvent(add, &repeat);
        QTest::qWait(Theme::debounceMs / 2);
    }
    QTest::qWait(300);
    QCOMPARE(addRequests(), 1);
    // A refusal leaves the dialog open for another try, so the coroutine must still be waiting.
    QVERIFY(!awaited_.done);
}

// The entries are valid, which shows that it is the button, and not a failed check, that keeps
// them from being sent.
void DepositDialogTest::cancellingYieldsNothing() {
    QVERIFY(open());
    fill(QStringLiteral("10"), QStringLiteral("Nada"));
    press("cancelButton");
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    // The dialog has ended and the response is empty, which is how a caller recognises a cancelled
    // deposit.
    QVERIFY(!awaited_.response);
    QCOMPARE(addRequests(), 0);
}

void DepositDialogTest::cancelWhileLoadingOrFailed_data() {
    QTest::addColumn<ScriptedReply>("currencies");
    // Also used as part of the picture's file name, so the loading and failed states are stored
    // separately.
    QTest::addColumn<QString>("state"); // the object name of what the card shows
    QTest::addColumn<QString>("how");
    // Long enough to find the loading state, tap outside and cancel while the reply is still
    // outstanding.
    const ScriptedReply slow = ScriptedReply::delayed(1500);
    const ScriptedReply refused = ScriptedReply::refusal(QStringLiteral("Sin monedas"));
    QTest::newRow("loading, CANCELAR") << slow << "depositLoading"
                                       << "tap";
    QTest::newRow("loading, Escape") << slow << "depositLoading"
                                     << "escape";
    QTest::newRow("failed, CANCELAR") << refused << "depositLostConnection"
                                      << "tap";
    QTest::newRow("failed, Escape") << refused << "depositLostConnection"
                                    << "escape";
    QTest::newRow("dropped, CANCELAR") << ScriptedReply::dropped() << "depositLostConnection"
                                       << "tap";
}

// Covers the states without a form. They have a cancel button of their own, and leaving through it
// or Escape must end the waiting coroutine as usual.
void DepositDialogTest::cancelWhileLoadingOrFailed() {
    QFETCH(ScriptedReply, currencies);
    QFETCH(QString, state);
    QFETCH(QString, how);
    sim_->sim().scriptNextReply("GET", kCurrenciesPath, currencies);
    // Opened directly, because open waits for the amount field, which does not appear while the
    // currencies are missing.
    openInto(window_.get(), sim_->client(), awaited_);
    dialog_ = window_->findChild<DepositDialog*>();
    QVERIFY(dialog_);
    // The widget may not exist yet at the first look, so its presence is tested before its
    // visibility.
    QTRY_VERIFY_WITH_TIMEOUT(child<QWidget>(qPrintable(state)) &&
                                 child<QWidget>(qPrintable(state))->isVisible(),
                             kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->measuredCardSize().isEmpty(), kTimeoutMs);
    auto* cancel = child<QPushButton>("stateCancelButton");
    QVERIFY(cancel && cancel->isVisible());
    QCOMPARE(cancel->text(), QStringLiteral("CANCELAR"));
    // The button's rectangle is converted to the card's coordinates; lying inside shows that the
    // small card of these states does not cut it off.
    QVERIFY(dialog_->card()->rect().contains(
        QRect(cancel->mapTo(dialog_->card(), QPoint()), cancel->size())));
    if (how == QStringLiteral("tap"))
        grabIfAsked(*window_, *dialog_, QStringLiteral("deposit_dialog_") + state);
    // A tap outside the card still does nothing.
    QTest::mouseClick(dialog_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The tap before this must leave the dialog open, so the closing checked below can come only
    // from the button or the key.
    QVERIFY(!dialog_->hasClosed());

    if (how == QStringLiteral("tap"))
        QTest::mouseClick(cancel, Qt::LeftButton);
    else
        QTest::keyClick(dialog_, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QVERIFY(!awaited_.response);
    QCOMPARE(addRequests(), 0);
}

void DepositDialogTest::looksRightAtBothWindowSizes_data() {
    // The smaller size is where the card has least height to spare, the larger one where it could
    // grow too wide.
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void DepositDialogTest::looksRightAtBothWindowSizes() {
    QFETCH(QSize, window);
    window_->resize(window);
    QVERIFY(open());
    // The geometry is read only at full scale; a card that is still scaled would give other sizes
    // and make the limits below meaningless.
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->cardScale(), 1.0, kTimeoutMs);
    const QRect card = dialog_->card()->geometry();
    QVERIFY(card.width() <= DepositDialog::kMaxWidth && card.height() <= DepositDialog::kMaxHeight);
    QVERIFY(dialog_->rect().contains(card));
    // Every control of the first step lies inside the card, none cut off at its bottom.
    for (const char* name : {"currencyDropdown", "amountField", "observationsField", "cancelButton",
                             "continueButton"}) {
        auto* widget = child<QWidget>(name);
        // Positions inside nested layouts are relative to their parents, so each rectangle is
        // first converted to the card's coordinates.
        const QRect area(widget->mapTo(dialog_->card(), QPoint()), widget->size());
        QVERIFY2(dialog_->card()->rect().contains(area), name);
    }
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    grabIfAsked(*window_, *dialog_, QStringLiteral("deposit_dialog_form_") + size);
    continueToMethods(QStringLiteral("98000"), QStringLiteral("Depósito de la mañana"));
    QTest::mouseClick(methodButton(QStringLiteral("SINPE MÓVIL")), Qt::LeftButton);
    grabIfAsked(*window_, *dialog_, QStringLiteral("deposit_dialog_methods_") + size);
    auto* list = child<QWidget>("paymentMethodsList");
    // The list has a fixed width but only a greatest height, as the number of methods decides how
    // much it needs.
    QCOMPARE(list->width(), DepositDialog::kMethodsWidth);
    QVERIFY(list->height() <= DepositDialog::kMethodsMaxHeight);
}

void DepositDialogTest::messagesLeaveTheObservationsTheirHeight_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("backFromTheMethods");
    // Two sizes, each with and without a visit to the second step, give four rows. Returning is
    // tried separately because the card has then changed its size once already.
    for (const QSize window : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QByteArray size =
            QByteArray::number(window.width()) + 'x' + QByteArray::number(window.height());
        QTest::newRow(size + " at first") << window << false;
        QTest::newRow(size + " back from the methods") << window << true;
    }
}

// Measures the writing box before any message exists and again when both are on show; the height
// must be the same.
void DepositDialogTest::messagesLeaveTheObservationsTheirHeight() {
    QFETCH(QSize, window);
    QFETCH(bool, backFromTheMethods);
    window_->resize(window);
    QVERIFY(open());
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->cardScale(), 1.0, kTimeoutMs);
    auto* box = observations()->findChild<QWidget*>(QStringLiteral("fieldFrame"));
    QVERIFY(box);
    // Taken before the form is left or checked, so it is the height of a form without messages.
    const int height = box->height();
    if (backFromTheMethods) {
        continueToMethods(QStringLiteral("98000"), QStringLiteral("Sobre 3"));
        press("backButton");
        QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), DepositDialog::Step::form, kTimeoutMs);
        // Waiting for the end of the slide lets the form take its final place before it is used
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!child<SlideSwitch>("slideSwitch")->isSliding(), kTimeoutMs);
        // Both fields are emptied, since the entries survive the return and would otherwise pass
        // the checks without a message.
        amount()->lineEdit()->clear();
        observations()->textEdit()->clear();
    }
    press("continueButton");
    QVERIFY(amount()->errorText() && observations()->errorText());
    // The card needs time to grow for the messages; measured earlier, the box could have a passing
    // height.
    QTest::qWait(Theme::dialogPanelMs);
    const QString name = QStringLiteral("deposit_dialog_messages_%1x%2%3")
                             .arg(window.width())
                             .arg(window.height())
                             .arg(backFromTheMethods ? QStringLiteral("_back") : QString());
    grabIfAsked(*window_, *dialog_, name);
    // The four lines to write in keep their room; the card grows for the messages instead.
    QCOMPARE(box->height(), height);
    // Gives a widget's rectangle in the card's coordinates, so that widgets with different parents
    // can be compared with each other.
    const auto place = [this](const char* name) {
        auto* widget = child<QWidget>(name);
        return QRect(widget->mapTo(dialog_->card(), QPoint()), widget->size());
    };
    for (const char* name : {"amountField", "observationsField", "cancelButton", "continueButton"})
        QVERIFY2(dialog_->card()->rect().contains(place(name)), name);
    // Lying inside the card does not rule out an overlap, so the field must also end above the
    // button.
    QVERIFY(place("observationsField").bottom() < place("continueButton").top());
}

QTEST_MAIN(DepositDialogTest)
#include "deposit_dialog_test.moc"
