// The two issuing pages against the simulator. The finish page, after a real take-over of a
// pump with a finished dispense: what it shows, the document request the station receives (ticket,
// invoice, credit line), the customer lookup (filling, emptying on failure, only the latest reply
// counting), the name and activity searches, the validators' messages with nothing sent, the e-mail
// rows, one document per confirmation, a refused issue that keeps the form, the print confirmation
// and the way back, the window-size rules, and the main screen's factory building the page. The
// invoice page, for finished dispenses and shop products the station lists: its catalogues
// (loading, lost connection and retry), what it shows, the request the station receives and the
// dispenses no longer offered once billed, one document per confirmation, unreadable lines.

#include "amber_window.h"
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/login_pump_bloc.h"
#include "bloc/product_bloc.h"
#include "bloc/sale_amounts.h"
#include "bloc/sale_lines.h"
#include "bloc/transaction_selection.h"
#include "resources/api_provider.h"
#include "resources/debounced_button.h"
#include "resources/dropdown_menu.h"
#include "resources/field_frame.h"
#include "resources/first_page_error_indicator.h"
#include "resources/icon_text.h"
#include "resources/icon_text_field.h"
#include "resources/ink_wrapper.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/toast.h"
#include "screens/main/contact_rows.h"
#include "screens/main/customer_form.h"
#include "screens/main/finish_page.h"
#include "screens/main/invoice_page.h"
#include "screens/main/payment_method_buttons.h"
#include "screens/main/print_confirmation_dialog.h"
#include "screens/main/sale_document_issuer.h"
#include "screens/main/search_client_dialog.h"
#include "screens/main/search_economic_activity_dialog.h"
#include "screens/main/search_results_view.h"
#include "screens/main/second_page_factory.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

// QTest keeps each data column as a QVariant, so a type given to addColumn and read by QFETCH has
// to be known to the meta-type system. The declarations stand at global scope, before the
// anonymous namespace, because the macro specialises a Qt template, and they must come before the
// first test that uses the types.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(QList<OrderItem>)

namespace {

// The upper limit of each polled wait, not a delay: a wait ends as soon as its condition holds, so
// a larger value does not slow a passing run. It has to stay well above the longest scripted delay
// used here, 1200 ms in oneDocumentPerConfirmation.
constexpr int kTimeoutMs = 4000;
// The same id is stored as the operation centre in init() and used to ask the simulator for its
// pumps. If the two differed, the pages would work at another station than the one the helpers
// read and change.
const QString kStation = QStringLiteral("11");
// Paths are written without the "/api-gas" prefix, the form scriptNextReply takes. The simulator
// records requests with the prefix, so documentBodies() and requestsTo() put it in front before
// they compare.
const QString kDocumentPath = QStringLiteral("/public/pos/document");
const QString kDayDocumentsPath = QStringLiteral("/public/pos/documents");
// What the page says about a document whose answer was lost.
const QString kIssueChecking = QStringLiteral("No se recibió respuesta del servidor: no se sabe si "
                                              "el documento quedó emitido. Se está verificando…");
const QString kIssuedAnyway =
    QStringLiteral("No se recibió respuesta del servidor, pero el documento sí quedó emitido.");
const QString kNotIssued =
    QStringLiteral("El documento no quedó emitido. Puede intentarlo de nuevo.");
const QString kFindPath = QStringLiteral("/public/customer/find");
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
// Carlos holds pump 2 (cash, Regular, ₡11,573.00) and pump 5 (Transportes Tico Express's credit
// line, ₡24,857.50).
const QString kTag = QStringLiteral("1001");
// The two numbers go with different identification types: ten digits for a company, typed after
// chooseType(kLegal), and nine for a person. A number of the wrong length for the chosen type
// would start no lookup, and the tests that wait for a customer would fail.
const QString kTicoNumber = QStringLiteral("3101123456");
const QString kLauraNumber = QStringLiteral("114560789");
// The identification types in the order the station lists them.
constexpr int kPhysical = 0;
// These are positions in the type menu, not the station's ids. The lookup sends the position plus
// one, so kLegal, 1, goes out as idTypeDocument 2, which lookupFillsTheForm checks.
constexpr int kLegal = 1;

// Reads a JSON string and gives a null QString for any other JSON type. A number or null where the
// station should have received a string therefore fails the comparison with the expected text
// instead of throwing.
QString text(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Keys held down: the first press, then auto-repeated presses, sent straight to the widget.
void holdEnter(QWidget* widget, int ms) {
    // The presses go through sendEvent and not through the window system, so they reach the widget
    // whatever the keyboard focus is. One press is sent about every 30 ms: holding for 150 ms
    // gives around five. No release is sent, as for a key that stays down, and qWait keeps the
    // event loop running in between.
    QElapsedTimer clock;
    clock.start();
    // Only the first press is a fresh one; those that follow carry the auto-repeat flag, which is
    // how a widget can tell a held key from several separate presses.
    bool repeat = false;
    while (clock.elapsed() < ms && widget) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        repeat);
        QApplication::sendEvent(widget, &press);
        repeat = true;
        QTest::qWait(30);
    }
}

} // namespace

// QTest runs each private slot as a test, once per row of the slot of the same name ending in
// _data, with init() and cleanup() around every row. No test depends on another: the simulator,
// the window and the stored session are built anew each time. Helpers that return a pointer or an
// optional give nothing on failure, so the caller wraps them in QVERIFY, which is what stops the
// test.
class SaleDocumentPagesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheDispense_data();
    void showsTheDispense();
    void requestAsReceived_data();
    void requestAsReceived();
    void lookupFillsTheForm_data();
    void lookupFillsTheForm();
    void failedLookupEmptiesTheCustomer_data();
    void failedLookupEmptiesTheCustomer();
    void onlyTheLatestLookupCounts();
    void nameSearch_data();
    void nameSearch();
    void activitySearch_data();
    void activitySearch();
    void enterMovesToTheNextField_data();
    void enterMovesToTheNextField();
    void messagesUnderTheFieldsAndNothingSent_data();
    void messagesUnderTheFieldsAndNothingSent();
    void noPaymentMethodSendsNothing();
    void withoutDocumentTypes();
    void invoiceFormKeepsTheActivity();
    void theActivityFieldAsksToBeSearched_data();
    void theActivityFieldAsksToBeSearched();
    void removingTheSecondEmailRow();
    void oneDocumentPerConfirmation_data();
    void oneDocumentPerConfirmation();
    void refusedIssueKeepsTheForm_data();
    void refusedIssueKeepsTheForm();
    void anUnansweredDocumentIsCheckedFirst_data();
    void anUnansweredDocumentIsCheckedFirst();
    void printAndReturn_data();
    void printAndReturn();
    void regresarGoesBackWithoutIssuing();
    void windowSizeRules_data();
    void windowSizeRules();
    void factoryBuildsTheFinishPage();

    void invoiceAmountOfItsLines_data();
    void invoiceAmountOfItsLines();
    void invoiceOpensEmptyAndUnlocked();
    void invoiceRequestAsReceived_data();
    void invoiceRequestAsReceived();
    void invoiceCataloguesLostAndRetried_data();
    void invoiceCataloguesLostAndRetried();
    void invoiceCataloguesRefused_data();
    void invoiceCataloguesRefused();
    void invoiceUnreadableLineSendsNothing();
    void factoryBuildsTheInvoicePage();

private:
    // Takes pump fp over as Carlos, the way the pump monitor's take-over does, and shows the
    // page. A pump still pumping is finished first.
    FinishPage* open(const QString& fp, const std::function<void()>& beforeShow = {});
    // Signs Carlos in at the station, the way the tag login does.
    bool signIn();
    // Carlos's finished dispenses of pump 1 the station offers for invoicing, and the first
    // products of a shop search with a cart quantity each; nothing when a call failed.
    std::optional<QList<OrderItem>> dispenseLines();
    std::optional<QList<OrderItem>> productLines(const QString& search, int count);
    // Shows the invoice page for the lines, as the main screen does.
    InvoicePage* openInvoice(const QList<OrderItem>& lines);
    // Polls until the page says its catalogues are loaded. It is false on a timeout and also when
    // the current page is not an invoice page, since the cast then gives null.
    bool invoiceLoaded() const;
    // Shows the page built for the kind ("finish": pump 2's dispense; "invoice": pump 1's
    // dispenses and two shop products).
    SaleDocumentPage* openKind(const QString& kind);
    PageCallbacks recordingCallbacks();
    CustomerForm* form() const { return page_->form(); }
    void chooseType(int index) const;
    void typeNumber(const QString& number) const;
    void typeInto(TextField* field, const QString& text) const;
    // Waits until no lookup is on its way.
    bool lookupsDone() const;
    void tap(QAbstractButton* button) const;
    void tapFinish() const;
    QString infoRow(const char* name) const;
    QStringList rowTexts(ContactRows* rows) const;
    QStringList messages() const;
    QString toast(Toast::Kind kind) const;
    bool overlayShown() const;
    QList<Json> documentBodies() const;
    int requestsTo(const QString& path) const;
    PrintConfirmationDialog* awaitPrintDialog() const;
    void grabIfAsked(const QString& name) const;

    // Declaration order matters: members are destroyed in reverse, so the window with its page
    // goes first, then the simulator whose client the page uses, then the environment. cleanup()
    // follows the same order explicitly.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // The window owns the page once it is in the layout. The guarded pointer turns null when
    // cleanup() destroys the window, so no stale address stays behind for the next test.
    QPointer<SaleDocumentPage> page_;
    // What the page told the main screen, in order: "user" or "user:none" for a user update,
    // "page:N" for a page change. Tests compare the whole list, so a second return to the monitor
    // fails them just as a missing one does.
    QStringList calls_;
};

// Builds the world of one test row. The environment comes first, then the simulator, then the
// preferences that name the company and station, and the window last. No page is made here,
// because tests first choose the window size, the company's settings or a scripted fault.
void SaleDocumentPagesTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    // LocalManager is a process-wide singleton, so the login, the taken pump and the catalogues of
    // an earlier test would still be there without this reset.
    LocalManager::instance().resetData();
    // This company carries only its id. Tests whose amounts depend on the number of decimals or on
    // who manages the taxes store a fuller company before they sign in.
    PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", kStation.toStdString()}}));
    window_ = std::make_unique<AmberWindow>();
    // Where the main screen's content card puts its pages.
    auto* layout = new QVBoxLayout(window_.get());
    // The margins make the page 110 pixels narrower and 50 lower than the window. In a window of
    // 1366 by 768 the page gets 1256 by 718, which matters to the tests that look for fields and
    // buttons in view.
    layout->setContentsMargins(110, 50, 0, 0);
    calls_.clear();
}

void SaleDocumentPagesTest::cleanup() {
    // The window goes first because its page works with the simulator's client; the simulator must
    // outlive everything that may still hold a request.
    window_.reset();
    // Objects released with deleteLater are only destroyed when their event is delivered, and no
    // event loop is running here. Delivering those events now removes them while the simulator
    // still exists and keeps them out of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

// Follows the attendant's path: finish the dispense if it still runs, log in with the tag, take
// the pump over, then show the page. The replies of both calls end up in LocalManager, which the
// page reads, so the order cannot change. Any failed step returns null.
FinishPage* SaleDocumentPagesTest::open(const QString& fp,
                                        const std::function<void()>& beforeShow) {
    // The seeded dispense of pump 2 is still running: the station bills finished ones only.
    if (fp == QStringLiteral("2"))
        sim_->sim().updatePump(
            kStation, fp, Json{{"tstat", "C"}, {"pstat", "i"}, {"endTime", "2024-03-01 09:50:00"}});
    // Read after the update above, so that for pump 2 the take-over works with the finished state
    // and not with the running one.
    std::optional<Pump> pump;
    for (const Json& entry : sim_->sim().pumps(kStation))
        if (text(entry["fp"]) == fp)
            pump = Pump::fromJson(entry);
    if (!pump)
        return nullptr;
    LoginPumpBloc takeOver(Repository(ApiProvider(sim_->client())));
    const Outcome<std::optional<LoginTagResponse>> login =
        awaitTask(takeOver.validateUser(kTag, pump));
    // Three things can go wrong and each is checked: the call itself gave no value, the value is
    // empty, or the station answered with a refusal. The take-over is only tried after a login
    // that passed all three.
    if (!login.value || !*login.value || !(*login.value)->base.isSuccess())
        return nullptr;
    const Outcome<std::optional<PumpContinueResponse>> taken =
        awaitTask(takeOver.validatePump(*pump));
    // Besides the reply, the copy stored in LocalManager is checked, because that is where the
    // page and the tests later find the authorization and the pump.
    if (!taken.value || !*taken.value || !(*taken.value)->base.isSuccess() ||
        !LocalManager::instance().pumpContinueResponse.base.isSuccess())
        return nullptr;
    // Forgets the login and the take-over, so that the request counts in the tests start from what
    // the page itself sends.
    sim_->sim().clearRequests();
    // Runs at the one moment when the take-over has already filled LocalManager and the page has
    // not yet been built from it. withoutDocumentTypes uses it to empty the list of identification
    // types.
    if (beforeShow)
        beforeShow();

    const User user = LocalManager::instance().loginTagResponse.user.value_or(User{});
    auto* page = new FinishPage(sim_->client(), user, recordingCallbacks());
    // Stored through the base class, so that the shared helpers, such as form() and tapFinish(),
    // work for both pages. It is set before the window is shown, hence also when the wait below
    // fails.
    page_ = page;
    window_->layout()->addWidget(page);
    window_->show();
    // Visibility checks and mouse clicks mean something only in a window that is really on the
    // screen, so the helper does not return the page before that.
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return nullptr;
    return page;
}

// Stands in for the main screen: nothing changes page, each call only leaves a text in calls_.
// Only the first part of a page change is recorded, so the tests see where the page goes and not
// what else it passes along.
PageCallbacks SaleDocumentPagesTest::recordingCallbacks() {
    PageCallbacks callbacks;
    callbacks.onUpdateUser = [this](std::optional<User> user) {
        calls_ << (user ? QStringLiteral("user") : QStringLiteral("user:none"));
    };
    callbacks.onChangePage = [this](PageChange change) {
        calls_ << QStringLiteral("page:%1").arg(change.first);
    };
    return callbacks;
}

// Logs in with pump 1 but takes no pump over, so LocalManager gets a login and no continued
// dispense. That is the state from which the invoice page is opened, and productLines() needs the
// stored login as well.
bool SaleDocumentPagesTest::signIn() {
    std::optional<Pump> idle;
    for (const Json& entry : sim_->sim().pumps(kStation))
        if (text(entry["fp"]) == QStringLiteral("1"))
            idle = Pump::fromJson(entry);
    LoginPumpBloc login(Repository(ApiProvider(sim_->client())));
    const Outcome<std::optional<LoginTagResponse>> reply =
        awaitTask(login.validateUser(kTag, idle));
    // All three conditions are needed: the outcome can lack a value, the value can be an empty
    // optional, and a reply that did arrive can still be a refusal.
    return reply.value && *reply.value && (*reply.value)->base.isSuccess();
}

// An empty list and no list mean different things. No list says that the call failed or was
// refused; an empty one says that the station has nothing left to invoice.
// invoiceRequestAsReceived calls this again after billing and relies on that difference.
std::optional<QList<OrderItem>> SaleDocumentPagesTest::dispenseLines() {
    Repository repository{ApiProvider(sim_->client())};
    const Outcome<TransactionsResponse> reply =
        awaitTask(repository.doPumpTransactionsByUserApiCall(QStringLiteral("1")));
    if (!reply.value || !reply.value->base.isSuccess())
        return std::nullopt;
    QList<OrderItem> lines;
    // Two filters apply: the transaction must be one that can be invoiced, and it must give a
    // readable sale line. What fails either is left out silently, so callers check how many lines
    // came back.
    for (const Transaction& transaction : reply.value->authorization.value_or(QList<Transaction>{}))
        if (TransactionSelection::canCreateInvoice(transaction))
            if (const std::optional<OrderItem> line = SaleLines::fromTransaction(transaction).line)
                lines << *line;
    return lines;
}

// Searches with the login kept in LocalManager, so signIn() has to come first. When the station
// finds fewer products than count, the list is simply shorter, and callers check its size.
std::optional<QList<OrderItem>> SaleDocumentPagesTest::productLines(const QString& search,
                                                                    int count) {
    const std::optional<FindProductRequest> request =
        ProductBloc::requestFor(search, LocalManager::instance().loginTagResponse);
    if (!request)
        return std::nullopt;
    Repository repository{ApiProvider(sim_->client())};
    const Outcome<ProductsResponse> reply = awaitTask(repository.doFindProductApiCall(*request));
    if (!reply.value || !reply.value->base.isSuccess())
        return std::nullopt;
    QList<OrderItem> lines;
    for (Product product : reply.value->products.value_or(QList<Product>{}).mid(0, count)) {
        // Each product is a copy that gets a quantity of two, as if it had been put in the cart;
        // the sale line is built from that quantity.
        product.cartQuantity = 2;
        if (const std::optional<OrderItem> line = SaleLines::fromCartProduct(product).line)
            lines << *line;
    }
    return lines;
}

// The page starts asking for its catalogues by itself, so a fault for them has to be scripted
// before this call. Clearing the requests does not remove scripted replies. The page is returned
// as soon as it is shown, loaded or not; tests that need the catalogues wait with invoiceLoaded().
InvoicePage* SaleDocumentPagesTest::openInvoice(const QList<OrderItem>& lines) {
    sim_->sim().clearRequests();
    const User user = LocalManager::instance().loginTagResponse.user.value_or(User{});
    auto* page = new InvoicePage(sim_->client(), user, lines, recordingCallbacks());
    page_ = page;
    window_->layout()->addWidget(page);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return nullptr;
    return page;
}

bool SaleDocumentPagesTest::invoiceLoaded() const {
    auto* invoice = qobject_cast<InvoicePage*>(page_.data());
    return invoice && QTest::qWaitFor([&] { return invoice->isLoaded(); }, kTimeoutMs);
}

// Lets one test body run against both pages. The finish page is ready when open() returns; the
// invoice page is handed out only after its catalogues have loaded, so in both cases TERMINAR can
// be pressed at once.
SaleDocumentPage* SaleDocumentPagesTest::openKind(const QString& kind) {
    if (kind == QStringLiteral("finish"))
        return open(QStringLiteral("2"));
    // The station's company: amounts with two decimals, taxes managed by the company.
    PreferencesManager::setCompany(Company::fromJson(
        Json{{"id_company", "1"}, {"mask_number_digits", "2"}, {"id_tax_manage", "1"}}));
    // The login comes after the company was stored, and the page after both. With the taxes
    // managed by the company, a shop line counts as quantity times price with no tax added.
    if (!signIn())
        return nullptr;
    const std::optional<QList<OrderItem>> dispenses = dispenseLines();
    const std::optional<QList<OrderItem>> products = productLines(QStringLiteral("a"), 2);
    // At least two of each are required so that the invoice really mixes dispenses and shop
    // products. With fewer, the tests on the lines sent would pass while checking very little.
    if (!dispenses || !products || dispenses->size() < 2 || products->size() < 2)
        return nullptr;
    InvoicePage* page = openInvoice(*dispenses + *products);
    return page && invoiceLoaded() ? page : nullptr;
}

void SaleDocumentPagesTest::chooseType(int index) const {
    QComboBox* combo = form()->typeMenu()->comboBox();
    // Setting the index in code does not make a combo box emit activated(), which Qt keeps for
    // choices made by a person. The signal is therefore emitted by hand below; without it the menu
    // would show the new type while the form kept the old one.
    combo->setCurrentIndex(index);
    // As a person's choice: the form hears of it.
    emit combo->activated(index);
}

void SaleDocumentPagesTest::typeNumber(const QString& number) const {
    typeInto(form()->numberField(), number);
}

// Real key clicks are used so that the field's handlers run for every character, as when a number
// becomes complete and starts a lookup. The text is added to what is already there; a test that
// wants to replace it selects everything first. An empty text types nothing, which several data
// rows rely on.
void SaleDocumentPagesTest::typeInto(TextField* field, const QString& text) const {
    QTest::keyClicks(field->editor(), text);
}

bool SaleDocumentPagesTest::lookupsDone() const {
    // A lookup is counted from the key that starts it, as onlyTheLatestLookupCounts checks right
    // after typing. Calling this directly after typeNumber() therefore cannot slip through before
    // the lookup has begun; with no lookup started it returns at once.
    return QTest::qWaitFor([&] { return form()->pendingLookups() == 0; }, kTimeoutMs);
}

void SaleDocumentPagesTest::tap(QAbstractButton* button) const {
    // A failed QVERIFY in a helper leaves only the helper. The test is marked as failed, yet its
    // body goes on with the next statement.
    QVERIFY(button);
    auto* debounced = qobject_cast<DebouncedButton*>(button);
    // A debounced button ignores clicks for a short time after the last one, so the helper waits
    // that out and its click counts. For other buttons the cast gives null and there is nothing to
    // wait for. Tests about double taps click directly instead.
    QVERIFY(QTest::qWaitFor([&] { return !debounced || !debounced->isCoolingDown(); }, kTimeoutMs));
    QTest::mouseClick(button, Qt::LeftButton);
}

void SaleDocumentPagesTest::tapFinish() const {
    tap(page_->findChild<DebouncedButton*>(QStringLiteral("finishButton")));
}

QString SaleDocumentPagesTest::infoRow(const char* name) const {
    auto* row = page_->findChild<IconText*>(QString::fromLatin1(name));
    return row ? row->text() : QStringLiteral("<none>");
}

// Each row becomes its caption and its text joined by "=", such as "Correo 2=" for a blank second
// row, so a single comparison covers the number of rows, their numbering and their contents.
QStringList SaleDocumentPagesTest::rowTexts(ContactRows* rows) const {
    QStringList texts;
    for (int i = 0; i < rows->count(); ++i)
        texts << rows->field(i)->caption() + QStringLiteral("=") + rows->field(i)->text();
    return texts;
}

// Collects the messages that show at the moment, each after its field's caption: the type menu,
// the three single fields, then every e-mail and phone row.
QStringList SaleDocumentPagesTest::messages() const {
    QStringList shown;
    if (const std::optional<QString> error = form()->typeMenu()->errorText())
        shown << QStringLiteral("Tipo de Doc.: ") + *error;
    QList<TextField*> fields{form()->numberField(), form()->nameField(), form()->activityField()};
    for (ContactRows* rows : {form()->emailRows(), form()->phoneRows()})
        for (int i = 0; i < rows->count(); ++i)
            fields << rows->field(i);
    for (TextField* field : fields) {
        if (const std::optional<QString> error = field->errorText())
            shown << field->caption() + QStringLiteral(": ") + *error;
    }
    // Sorted, so the expected lists do not depend on the layout. They have to be written in the
    // same order, by character code: "Nombre Cliente" comes before "Número de Doc." because "o"
    // sorts before "ú".
    shown.sort();
    return shown;
}

QString SaleDocumentPagesTest::toast(Toast::Kind kind) const {
    // Only visible toasts that are direct children of the window count. When none of the wanted
    // kind shows, the result is an empty text, so a polled comparison simply goes on waiting.
    for (Toast* shown : window_->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        if (shown->isVisible() && shown->kind() == kind)
            return shown->message();
    }
    return QString();
}

bool SaleDocumentPagesTest::overlayShown() const {
    auto* overlay = window_->findChild<ProgressOverlay*>();
    return overlay && overlay->isVisible();
}

// The bodies are in the order the station received them, which lets refusedIssueKeepsTheForm
// compare the second attempt with the first. Requests that were answered with a scripted fault are
// included.
QList<Json> SaleDocumentPagesTest::documentBodies() const {
    QList<Json> bodies;
    for (const ReceivedRequest& request : sim_->sim().requests())
        if (request.path == QStringLiteral("/api-gas") + kDocumentPath)
            bodies << JsonIo::parse(request.body);
    return bodies;
}

int SaleDocumentPagesTest::requestsTo(const QString& path) const {
    int count = 0;
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.path == QStringLiteral("/api-gas") + path ? 1 : 0;
    return count;
}

PrintConfirmationDialog* SaleDocumentPagesTest::awaitPrintDialog() const {
    PrintConfirmationDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            dialog = window_->findChild<PrintConfirmationDialog*>();
            // A dialog that has closed may stay a child of the window for a while, so finding one
            // is not enough: it must be open and visible. On a timeout the result is null even if
            // a closed dialog was found.
            return dialog && !dialog->hasClosed() && dialog->isVisible();
        },
        kTimeoutMs);
    return shown ? dialog : nullptr;
}

// Writes pictures for a person to look at and checks nothing. Without VARKO_GRAB_DIR it returns at
// once, so ordinary runs pay neither for the wait nor for the drawing.
void SaleDocumentPagesTest::grabIfAsked(const QString& name) const {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Gives an opening dialog time to finish its panel animation, with 100 ms to spare; otherwise
    // the picture would show it half way.
    QTest::qWait(Theme::dialogPanelMs + 100);
    QPixmap picture = window_->grab();
    QPainter painter(&picture);
    // The dialogs that are still open are grabbed one by one and painted over the picture of the
    // window, starting at its top left corner. Painting has to end before the pixmap is saved.
    for (DialogShell* dialog : window_->findChildren<DialogShell*>())
        if (!dialog->hasClosed())
            painter.drawPixmap(0, 0, dialog->grab());
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// ---- what the page shows ----

void SaleDocumentPagesTest::showsTheDispense_data() {
    QTest::addColumn<QString>("fp");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("paymentType");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QString>("client");

    // The order counts: the captions are compared as a list, and the first one is also the method
    // expected to be chosen when the page opens. The credit line offers a single method.
    const QStringList cash{"EFECTIVO", "TARJETA", "SINPE MÓVIL"};
    QTest::newRow("cash, 1366×768")
        << QStringLiteral("2") << QSize(1366, 768) << QStringLiteral("CONTADO")
        << QStringLiteral("Regular") << QStringLiteral("₡11,573.00") << cash << QString();
    QTest::newRow("cash, 1920×1080")
        << QStringLiteral("2") << QSize(1920, 1080) << QStringLiteral("CONTADO")
        << QStringLiteral("Regular") << QStringLiteral("₡11,573.00") << cash << QString();
    // The information column shows a short name, "Transportes", while the form below it holds the
    // full "Transportes Tico Express"; the test body checks both.
    QTest::newRow("credit line, 1366×768")
        << QStringLiteral("5") << QSize(1366, 768) << QStringLiteral("CRÉDITO")
        << QStringLiteral("Regular") << QStringLiteral("₡24,857.50") << QStringList{"CRÉDITO"}
        << QStringLiteral("Transportes");
}

void SaleDocumentPagesTest::showsTheDispense() {
    QFETCH(QString, fp);
    QFETCH(QSize, window);
    QFETCH(QString, paymentType);
    QFETCH(QString, product);
    QFETCH(QString, amount);
    QFETCH(QStringList, methods);
    QFETCH(QString, client);
    // Resized before the page is made, so the checks see the first layout at that size.
    // windowSizeRules covers resizing while the page is open.
    window_->resize(window);
    QVERIFY(open(fp));
    QCOMPARE(page_->findChild<QLabel*>(QStringLiteral("pumpNumber"))->text(), fp);
    QCOMPARE(infoRow("paymentTypeRow"), paymentType);
    QCOMPARE(infoRow("attendantRow"), QStringLiteral("Carlos Mora Vargas"));
    QCOMPARE(infoRow("productRow"), product);
    QCOMPARE(infoRow("amountCaptionRow"), QStringLiteral("MONTO"));
    QCOMPARE(infoRow("amountRow"), amount);
    QCOMPARE(infoRow("clientRow"), client);
    // The first method is chosen from the start.
    QCOMPARE(infoRow("paymentMethodRow"), methods.first());
    QStringList captions;
    for (auto* button :
         page_->findChildren<DebouncedButton*>(QStringLiteral("paymentMethodButton")))
        captions << button->text();
    QCOMPARE(captions, methods);

    // A line client's identification cannot change; a cash customer's can.
    const bool line = fp == QStringLiteral("5");
    QCOMPARE(form()->isLocked(), line);
    QCOMPARE(form()->typeMenu()->isEnabled(), !line);
    QCOMPARE(form()->numberField()->isReadOnly(), line);
    QCOMPARE(form()->nameField()->isReadOnly(), line);
    QCOMPARE(form()->findChild<QToolButton*>(QStringLiteral("nameSearchButton"))->isEnabled(),
             !line);
    if (line) {
        QCOMPARE(form()->numberField()->text(), kTicoNumber);
        QCOMPARE(form()->nameField()->text(), QStringLiteral("Transportes Tico Express"));
        QCOMPARE(form()->activityField()->text(),
                 QStringLiteral("Transporte de carga por carretera"));
        QCOMPARE(form()->emailRows()->count(), 2);
    } else {
        QCOMPARE(form()->numberField()->text(), QString());
        QCOMPARE(form()->typeMenu()->currentText(), QStringLiteral("Cédula Física"));
        QVERIFY(!form()->activityField()->isEnabled());
        QCOMPARE(rowTexts(form()->emailRows()), QStringList{"Correo 1="});
        QCOMPARE(rowTexts(form()->phoneRows()), QStringList{"Teléfono 1="});
    }
    QVERIFY(form()->lastNameField()->isHidden());

    // The buttons show inside the window; the columns scroll when they do not fit.
    auto* finish = page_->findChild<DebouncedButton*>(QStringLiteral("finishButton"));
    auto* back = page_->findChild<QPushButton*>(QStringLiteral("backButton"));
    QVERIFY(finish->isVisible() && back->isVisible());
    QCOMPARE(finish->text(), QStringLiteral("TERMINAR"));
    QCOMPARE(back->text(), QStringLiteral("REGRESAR"));
    for (QWidget* button : {static_cast<QWidget*>(finish), static_cast<QWidget*>(back)}) {
        // The button's rectangle is converted to window coordinates, because a widget can count as
        // visible while part of it lies outside the window.
        const QRect shown(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
        QVERIFY(window_->rect().contains(shown));
    }
    // The column keeps its fixed width at both window sizes, so the additional room of the wider
    // window goes to the rest of the page.
    QCOMPARE(page_->findChild<QWidget*>(QStringLiteral("infoColumn"))->width(),
             FinishPage::kLeftColumnWidth);
    // The plate is typed in the form and must appear in the information column without any further
    // step, also when the customer is locked.
    typeInto(form()->plateField(), QStringLiteral("BKM-457"));
    QCOMPARE(infoRow("plateRow"), QStringLiteral("BKM-457"));
    grabIfAsked(QStringLiteral("finish_%1_%2x%3").arg(fp).arg(window.width()).arg(window.height()));
}

// ---- what the station receives ----

void SaleDocumentPagesTest::requestAsReceived_data() {
    QTest::addColumn<QString>("fp");
    QTest::addColumn<int>("type");          // -1: as the page opened
    QTest::addColumn<QString>("number");    // typed
    QTest::addColumn<int>("method");        // the payment button tapped; -1: none
    QTest::addColumn<QString>("customer");  // the Customer's number; empty: no "Customer"
    QTest::addColumn<QString>("document");  // idTypeTransaction
    QTest::addColumn<QString>("condition"); // idSaleCondition
    QTest::addColumn<QString>("kind");      // typeTransaction
    QTest::addColumn<QString>("reference"); // the payment's cdReference
    QTest::addColumn<QString>("message");   // the success toast

    const QString ticket = QStringLiteral("Tiquete electrónico emitido correctamente");
    const QString invoice = QStringLiteral("Factura electrónica emitida correctamente");
    // For a cash sale without a customer the page needs nothing typed: type, number and method
    // stay as they were at opening. The station must then get document "4", condition "1" and the
    // first method's reference, "EF".
    QTest::newRow("ticket") << QStringLiteral("2") << -1 << QString() << -1 << QString()
                            << QStringLiteral("4") << QStringLiteral("1") << QStringLiteral("C")
                            << QStringLiteral("EF") << ticket;
    // Button 1 is the second method, TARJETA. Only the payment's reference changes, from "EF" to
    // "TJ"; the document stays a ticket.
    QTest::newRow("ticket paid by card")
        << QStringLiteral("2") << -1 << QString() << 1 << QString() << QStringLiteral("4")
        << QStringLiteral("1") << QStringLiteral("C") << QStringLiteral("TJ") << ticket;
    QTest::newRow("invoice for a found customer")
        << QStringLiteral("2") << kLegal << kTicoNumber << -1 << kTicoNumber << QStringLiteral("1")
        << QStringLiteral("1") << QStringLiteral("C") << QStringLiteral("EF") << invoice;
    // Nothing is typed here either, yet a customer is sent, because it comes with the
    // authorization. That turns the document into an invoice, "1", and this is the only row with
    // sale condition "2" and kind "CC".
    QTest::newRow("credit line") << QStringLiteral("5") << -1 << QString() << -1 << kTicoNumber
                                 << QStringLiteral("1") << QStringLiteral("2")
                                 << QStringLiteral("CC") << QStringLiteral("CR") << invoice;
}

void SaleDocumentPagesTest::requestAsReceived() {
    QFETCH(QString, fp);
    QFETCH(int, type);
    QFETCH(QString, number);
    QFETCH(int, method);
    QFETCH(QString, customer);
    QFETCH(QString, document);
    QFETCH(QString, condition);
    QFETCH(QString, kind);
    QFETCH(QString, reference);
    QFETCH(QString, message);
    QVERIFY(open(fp));
    // Copied before anything is sent. Returning to the pump monitor empties the stored dispense,
    // which the end of this test checks, so a reference into LocalManager would no longer hold the
    // values to compare with.
    const Authorization authorization = LocalManager::instance().pumpContinueResponse.authorization;
    const Pump pump = *LocalManager::instance().pumpContinueResponse.pumpData;
    if (type >= 0)
        chooseType(type);
    if (!number.isEmpty()) {
        typeNumber(number);
        // The number alone is not enough: the document becomes an invoice for this customer only
        // after the lookup has answered and the form holds the customer.
        QVERIFY(lookupsDone());
        QVERIFY(form()->customer().has_value());
    }
    if (method >= 0)
        tap(page_->paymentButtons()->button(method));
    typeInto(form()->plateField(), QStringLiteral("ABC123"));
    typeInto(form()->kilometresField(), QStringLiteral("45210"));
    tapFinish();

    PrintConfirmationDialog* dialog = awaitPrintDialog();
    QVERIFY(dialog);
    QCOMPARE(toast(Toast::Kind::Success), message);
    const QList<Json> bodies = documentBodies();
    QCOMPARE(bodies.size(), 1);
    const Json& body = bodies.first();
    const Json& sent = body["Document"];
    QCOMPARE(body.contains("Customer"), !customer.isEmpty());
    if (!customer.isEmpty())
        QCOMPARE(text(body["Customer"]["cdIdentification"]), customer);
    QCOMPARE(text(sent["idTypeTransaction"]), document);
    QCOMPARE(text(sent["idSaleCondition"]), condition);
    QCOMPARE(text(sent["typeTransaction"]), kind);
    // The term comes from the credit customer's authorization and is text there. It counts as 0
    // when the authorization has no customer or the customer has no term, which is what the cash
    // rows expect.
    const qint64 term =
        authorization.authorizationCustomer
            ? authorization.authorizationCustomer->daysPaymentTerm.value_or("0").toLongLong()
            : 0;
    QCOMPARE(sent["daysPaymentTerm"].get<qint64>(), term);
    QCOMPARE(text(sent["Payments"][0]["cdReference"]), reference);
    // A single payment covers the whole dispense. Its amount is a JSON number, whereas the pump
    // holds text, hence the conversion before comparing.
    QCOMPARE(sent["Payments"][0]["paymentAmount"].get<double>(), pump.amount->toDouble());
    QCOMPARE(sent["Payments"].size(), std::size_t(1));
    const Json& line = sent["Products"][0];
    QCOMPARE(text(line["authorizationHash"]), authorization.authorizationHash.value_or(QString()));
    QCOMPARE(text(line["idGasAuthorization"]), pump.idGasAuthorization.value_or(QString()));
    // The finish page also writes plate and kilometres into the remarks. No remark was typed, so
    // two spaces stand between the caption and "PLACA". The same two values travel again as Extras
    // with a null key, while the invoice page sends them with the keys "PLACA" and "KM".
    QCOMPARE(text(sent["observations"]), QStringLiteral("OBSERVACIONES:  PLACA:ABC123 KMS:45210"));
    QCOMPARE(sent["Extras"], Json::parse(R"([{"idExtraInformation":"1","key":null,"value":"ABC123"},
                                              {"idExtraInformation":"2","key":null,"value":"45210"}])"));

    // "NO IMPRIMIR": straight back to the pump monitor, the dispense forgotten.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skipPrintButton")),
                      Qt::LeftButton);
    // The order is part of the rule: the user is cleared first, then the page changes.
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    QVERIFY(!LocalManager::instance().pumpContinueResponse.base.status.has_value());
    QVERIFY(LocalManager::instance().paymentMethods.isEmpty());
}

// ---- the customer lookup ----

void SaleDocumentPagesTest::lookupFillsTheForm_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lastName"); // empty: the field is hidden
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QString>("client");

    QTest::newRow("company with an activity")
        << kLegal << kTicoNumber << QStringLiteral("Transportes Tico Express") << QString()
        << QStringLiteral("Transporte de carga por carretera")
        << QStringList{"Correo 1=facturas@ticoexpress.example",
                       "Correo 2=contabilidad@ticoexpress.example"}
        << QStringList{"Teléfono 1=24301234"} << QStringLiteral("Transportes");
    // This customer has no activity of its own, so the activity text stays empty, but the field is
    // enabled all the same. The client row shows only the first of the two last names.
    QTest::newRow("person with a last name")
        << kPhysical << kLauraNumber << QStringLiteral("Laura") << QStringLiteral("Castro Méndez")
        << QString() << QStringList{"Correo 1=laura.castro@correo.example"}
        << QStringList{"Teléfono 1=88123456"} << QStringLiteral("Laura Castro");
}

void SaleDocumentPagesTest::lookupFillsTheForm() {
    QFETCH(int, type);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, lastName);
    QFETCH(QString, activity);
    QFETCH(QStringList, emails);
    QFETCH(QStringList, phones);
    QFETCH(QString, client);
    QVERIFY(open(QStringLiteral("2")));
    chooseType(type);
    typeNumber(number);
    QVERIFY(lookupsDone());
    // A lookup per complete number only: the incomplete ones are refused on the terminal.
    QCOMPARE(requestsTo(kFindPath), 1);
    const Json body = JsonIo::parse(sim_->lastRequest(kFindPath)->body);
    QCOMPARE(text(body["numDocument"]), number);
    // The station's id for the type is the menu position plus one: a person goes out as 1 and a
    // company as 2.
    QCOMPARE(body["idTypeDocument"].get<qint64>(), qint64(type + 1));

    QCOMPARE(form()->nameField()->text(), name);
    // The last name field shows only for a customer who has one. For a company it must be hidden
    // and also empty, so both are checked.
    QCOMPARE(form()->lastNameField()->isHidden(), lastName.isEmpty());
    QCOMPARE(form()->lastNameField()->text(), lastName);
    QCOMPARE(form()->activityField()->text(), activity);
    QVERIFY(form()->activityField()->isEnabled());
    QCOMPARE(rowTexts(form()->emailRows()), emails);
    QCOMPARE(rowTexts(form()->phoneRows()), phones);
    QCOMPARE(infoRow("clientRow"), client);

    // Editing the name keeps the customer but its last name, activity and rows are typed anew.
    typeInto(form()->nameField(), QStringLiteral("x"));
    QCOMPARE(form()->customer()->cdIdentification, std::optional<QString>(number));
    QCOMPARE(form()->lastNameField()->text(), QString());
    QCOMPARE(form()->activityField()->text(), QString());
    QVERIFY(!form()->activity().has_value());
    QCOMPARE(rowTexts(form()->emailRows()), QStringList{"Correo 1="});
    QCOMPARE(rowTexts(form()->phoneRows()), QStringList{"Teléfono 1="});
}

void SaleDocumentPagesTest::failedLookupEmptiesTheCustomer_data() {
    // Six different ways to get no customer, and the form must end up the same after each. The
    // last one is a successful answer that simply holds no customer.
    QTest::addColumn<ScriptedReply>("fault");
    QTest::newRow("refusal") << ScriptedReply::refusal(QStringLiteral("Consulta no disponible"));
    QTest::newRow("500 with an envelope")
        << ScriptedReply::serverError(QStringLiteral("Falla interna"));
    QTest::newRow("malformed body") << ScriptedReply::malformedBody();
    QTest::newRow("wrong JSON type") << ScriptedReply::json(R"({"status":"SUCCESS","customer":3})");
    QTest::newRow("dropped connection") << ScriptedReply::dropped();
    QTest::newRow("nobody found") << ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Cliente no encontrado"}});
}

void SaleDocumentPagesTest::failedLookupEmptiesTheCustomer() {
    QFETCH(ScriptedReply, fault);
    QVERIFY(open(QStringLiteral("2")));
    chooseType(kLegal);
    typeNumber(kTicoNumber);
    QVERIFY(lookupsDone());
    // The form must be full before the failure; otherwise the checks below for empty fields would
    // pass even if nothing had been cleared.
    QVERIFY(form()->customer().has_value());
    // The scripted reply replaces only the next answer on this path, so it is set after the good
    // lookup. The magnifier then looks the same number up again without any typing.
    sim_->sim().scriptNextReply("POST", kFindPath, fault);
    tap(form()->findChild<QToolButton*>(QStringLiteral("numberSearchButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!form()->customer().has_value(), kTimeoutMs);
    QVERIFY(lookupsDone());
    // What the attendant entered stays, the type and the number. Only what came from the station
    // is removed.
    QCOMPARE(form()->numberField()->text(), kTicoNumber);
    QCOMPARE(form()->typeMenu()->currentIndex(), kLegal);
    QCOMPARE(form()->nameField()->text(), QString());
    QCOMPARE(form()->activityField()->text(), QString());
    QCOMPARE(rowTexts(form()->emailRows()), QStringList{"Correo 1="});
    QCOMPARE(rowTexts(form()->phoneRows()), QStringList{"Teléfono 1="});
    QCOMPARE(infoRow("clientRow"), QString());
    // The number is good, so the attendant can still search its activity.
    QVERIFY(form()->activityField()->isEnabled());
}

void SaleDocumentPagesTest::onlyTheLatestLookupCounts() {
    QVERIFY(open(QStringLiteral("2")));
    chooseType(kLegal);
    // The answer for the company's number comes late, after the number was changed.
    ScriptedReply late = ScriptedReply::delayed(1000);
    // The station's real answer is kept and merely held back for a second. It would find the
    // company and fill the form, so if the form accepted it after the number changed, the empty
    // name below would catch it.
    late.useNormal = true;
    sim_->sim().scriptNextReply("POST", kFindPath, late);
    typeNumber(kTicoNumber);
    // Checked before the number is changed: the first lookup must really be on its way, or there
    // would be no late answer to ignore.
    QCOMPARE(form()->pendingLookups(), 1);
    // With everything selected, the first digit typed replaces the old number. The numbers in
    // between are incomplete, so exactly one more lookup is sent, when the tenth digit of the new
    // number arrives.
    form()->numberField()->lineEdit()->selectAll();
    typeNumber(QStringLiteral("3101999999"));
    QVERIFY(lookupsDone());
    QCOMPARE(requestsTo(kFindPath), 2);
    QCOMPARE(form()->numberField()->text(), QStringLiteral("3101999999"));
    QVERIFY(!form()->customer().has_value());
    QCOMPARE(form()->nameField()->text(), QString());
    QCOMPARE(form()->activityField()->text(), QString());
    QCOMPARE(rowTexts(form()->emailRows()), QStringList{"Correo 1="});
}

// ---- the searches ----

void SaleDocumentPagesTest::nameSearch_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("a customer is chosen") << true;
    QTest::newRow("CANCELAR") << false;
}

void SaleDocumentPagesTest::nameSearch() {
    QFETCH(bool, choose);
    QVERIFY(open(QStringLiteral("2")));
    typeInto(form()->nameField(), QStringLiteral("Tico"));
    tap(form()->findChild<QToolButton*>(QStringLiteral("nameSearchButton")));
    SearchClientDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = window_->findChild<SearchClientDialog*>()), kTimeoutMs);
    QCOMPARE(dialog->name(), QStringLiteral("Tico"));
    auto* view = dialog->findChild<SearchResultsView*>();
    // Two waits, because having results and showing the table are separate conditions. A click
    // before the table is visible would not land on a row.
    QTRY_COMPARE_WITH_TIMEOUT(view->state(), SearchResultsView::State::rows, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->table()->isVisible(), kTimeoutMs);
    grabIfAsked(QStringLiteral("finish_name_search"));
    if (choose) {
        // Any cell of the first row will do. The click goes to the viewport, since an item view
        // handles its mouse events there and visualRect gives viewport coordinates.
        const QRect cell = view->table()->visualRect(view->table()->model()->index(0, 2));
        QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(dialog->hasClosed(), kTimeoutMs);
    if (!choose) {
        // A lookup wrongly started by closing the dialog would need a moment to arrive, so the
        // test waits briefly before it checks that there was none.
        QTest::qWait(50);
        QCOMPARE(form()->nameField()->text(), QStringLiteral("Tico"));
        QCOMPARE(form()->numberField()->text(), QString());
        QCOMPARE(requestsTo(kFindPath), 0);
        return;
    }
    // The chosen customer's identification, then the lookup that completes the form.
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(kFindPath), 1, kTimeoutMs);
    QVERIFY(lookupsDone());
    // The person type was selected when the page opened. Choosing a company in the list has to
    // switch the type too, or the number would be looked up under the wrong one.
    QCOMPARE(form()->typeMenu()->currentIndex(), kLegal);
    QCOMPARE(form()->numberField()->text(), kTicoNumber);
    QCOMPARE(form()->nameField()->text(), QStringLiteral("Transportes Tico Express"));
    QCOMPARE(form()->activityField()->text(), QStringLiteral("Transporte de carga por carretera"));
    QCOMPARE(form()->emailRows()->count(), 2);
}

void SaleDocumentPagesTest::activitySearch_data() {
    QTest::addColumn<int>("row"); // -1: "CANCELAR"
    QTest::addColumn<QString>("activity");
    QTest::newRow("second activity") << 1 << QStringLiteral("102001");
    QTest::newRow("CANCELAR") << -1 << QString();
}

void SaleDocumentPagesTest::activitySearch() {
    QFETCH(int, row);
    QFETCH(QString, activity);
    QVERIFY(open(QStringLiteral("2")));
    // A company the station knows without an activity of its own.
    chooseType(kLegal);
    typeNumber(QStringLiteral("3101555777"));
    QVERIFY(lookupsDone());
    QVERIFY(form()->customer().has_value());
    QCOMPARE(form()->activityField()->text(), QString());
    QVERIFY(form()->activityField()->isEnabled());
    tap(form()->findChild<QToolButton*>(QStringLiteral("activitySearchButton")));
    SearchEconomicActivityDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = window_->findChild<SearchEconomicActivityDialog*>()),
                             kTimeoutMs);
    QCOMPARE(dialog->number(), QStringLiteral("3101555777"));
    auto* view = dialog->findChild<SearchResultsView*>();
    QTRY_COMPARE_WITH_TIMEOUT(view->state(), SearchResultsView::State::rows, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->table()->isVisible(), kTimeoutMs);
    if (row >= 0) {
        // The row's code is compared before the click, so a change in the order of the listed
        // activities shows up here and not as a puzzling mismatch after the choice.
        QCOMPARE(view->rowTexts(row).first(), activity);
        const QRect cell = view->table()->visualRect(view->table()->model()->index(row, 1));
        QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(dialog->hasClosed(), kTimeoutMs);
    if (row < 0) {
        QTest::qWait(50);
        // Cancelling must neither choose an activity nor bring up validation messages; only an
        // actual choice validates the form.
        QVERIFY(!form()->activity().has_value());
        QCOMPARE(form()->activityField()->text(), QString());
        QCOMPARE(messages(), QStringList());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(form()->activity().has_value(), kTimeoutMs);
    QCOMPARE(form()->activity()->codEconomicActivity, activity);
    QCOMPARE(form()->activityField()->text(), form()->activity()->dsEconomicActivity);
    // The choice validates the form: nothing is missing for this customer.
    QCOMPARE(messages(), QStringList());
    tapFinish();
    QVERIFY(awaitPrintDialog());
    // The document sends the activity's id as a number while the form's model holds it as text, so
    // the number is turned into text for the comparison.
    const Json customer = documentBodies().first()["Customer"];
    QCOMPARE(QString::number(customer["idEconomicActivity"].get<qint64>()),
             form()->activity()->idEconomicActivity.value_or(QString()));
}

// ---- validation ----

void SaleDocumentPagesTest::enterMovesToTheNextField_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to"); // empty: the focus just leaves
    QTest::newRow("plate") << QStringLiteral("PLACA") << QStringLiteral("KMS");
    QTest::newRow("kilometres") << QStringLiteral("KMS") << QStringLiteral("OBSERVACIONES");
    QTest::newRow("number") << QStringLiteral("Número de Doc.") << QStringLiteral("Nombre Cliente");
    QTest::newRow("name") << QStringLiteral("Nombre Cliente") << QStringLiteral("Correo 1");
    QTest::newRow("first e-mail") << QStringLiteral("Correo 1") << QStringLiteral("Correo 2");
    // Enter on the last e-mail does not go on to the phones: the chain ends there, and the test
    // only asks that the field lose the focus.
    QTest::newRow("last e-mail") << QStringLiteral("Correo 2") << QString();
    QTest::newRow("first phone") << QStringLiteral("Teléfono 1") << QStringLiteral("Teléfono 2");
}

void SaleDocumentPagesTest::enterMovesToTheNextField() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    // A short window, where most fields are out of view until scrolled to.
    window_->resize(1366, 520);
    QVERIFY(open(QStringLiteral("2")));
    // The page opens with one e-mail row and one phone row. A second of each is added so that
    // there is a following row for Enter to move to.
    tap(form()->emailRows()->addButton());
    tap(form()->phoneRows()->addButton());
    window_->activateWindow();
    // A widget reports the keyboard focus only while its window is the active one, so the focus
    // checks below would fail in a window that is merely visible.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Maps each caption to the widget that takes the keys. The remarks field is a text area and
    // not one of the TextFields, so it is entered by hand; the others are added in a loop.
    QHash<QString, QWidget*> editors{
        {QStringLiteral("OBSERVACIONES"), form()->remarksField()->editor()}};
    QList<TextField*> fields{form()->plateField(), form()->kilometresField(), form()->numberField(),
                             form()->nameField()};
    for (ContactRows* rows : {form()->emailRows(), form()->phoneRows()})
        for (int i = 0; i < rows->count(); ++i)
            fields << rows->field(i);
    for (TextField* field : fields)
        editors.insert(field->caption(), field->editor());
    QWidget* start = editors.value(from);
    // An unknown caption gives a null editor. Checking it here makes a renamed field fail clearly
    // instead of crashing on the next line.
    QVERIFY(start);
    start->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(start->hasFocus(), kTimeoutMs);
    QTest::keyClick(start, Qt::Key_Return);
    QVERIFY(!start->hasFocus());
    if (to.isEmpty())
        return;
    QWidget* next = editors.value(to);
    QVERIFY(next->hasFocus());
    // The form follows the focus: what is typed next lands in a field in sight.
    auto* scroll = page_->findChild<QScrollArea*>(QStringLiteral("finishScroll"));
    // The field's rectangle is converted to the coordinates of the scroll area's viewport. It must
    // lie inside completely, so a field that is only partly scrolled into view fails.
    const QRect place(next->mapTo(scroll->viewport(), QPoint()), next->size());
    QVERIFY2(scroll->viewport()->rect().contains(place),
             qPrintable(QStringLiteral("%1 at %2, %3 in sight")
                            .arg(to)
                            .arg(place.top())
                            .arg(scroll->viewport()->height())));
}

void SaleDocumentPagesTest::messagesUnderTheFieldsAndNothingSent_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("expected");

    // Five digits are too few for the person type, so no lookup is sent and the number has a
    // message of its own. It is also the only row where a message shows before TERMINAR is
    // pressed.
    QTest::newRow("incomplete number")
        << QStringLiteral("11456") << QString() << QString() << QString()
        << QStringList{"Act. Económica: Por favor ingrese una actividad económica",
                       "Nombre Cliente: Debe digitar un nombre válido",
                       "Número de Doc.: Número de identificación inválido"};
    QTest::newRow("unknown number")
        << QStringLiteral("109990999") << QString() << QString() << QString()
        << QStringList{"Act. Económica: Por favor ingrese una "
                       "actividad económica",
                       "Nombre Cliente: Debe digitar un nombre válido"};
    // Once there is a name, its message goes and the e-mail becomes required. In the row before
    // this one, without a name, the missing e-mail is not mentioned.
    QTest::newRow("unknown number with a name")
        << QStringLiteral("109990999") << QStringLiteral("Pedro Arias") << QString() << QString()
        << QStringList{"Act. Económica: Por favor ingrese una actividad económica",
                       "Correo 1: Correo electrónico es requerido"};
    // No number and no name would make a plain ticket, which needs no contact data. Contact data
    // that was typed is checked all the same, and a bad value stops the ticket.
    QTest::newRow("ticket with a bad e-mail and phone")
        << QString() << QString() << QStringLiteral("ana@correo") << QStringLiteral("1234")
        << QStringList{"Correo 1: Correo electrónico inválido", "Teléfono 1: Teléfono inválido"};
}

void SaleDocumentPagesTest::messagesUnderTheFieldsAndNothingSent() {
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(QStringList, expected);
    // A short window, where the lower fields are out of view until scrolled to.
    window_->resize(1366, 520);
    QVERIFY(open(QStringLiteral("2")));
    typeNumber(number);
    QVERIFY(lookupsDone());
    // The name goes in before the e-mail and the phone, because editing the name replaces the
    // contact rows with blank ones. In the other order the typed values would be lost.
    typeInto(form()->nameField(), name);
    typeInto(form()->emailRows()->field(0), email);
    typeInto(form()->phoneRows()->field(0), phone);
    // Nothing shows while typing.
    QCOMPARE(messages(), number == QStringLiteral("11456")
                             ? QStringList{"Número de Doc.: Número de identificación inválido"}
                             : QStringList());
    tapFinish();
    QCOMPARE(messages(), expected);
    // The first message is in view, whatever the window's height.
    QWidget* first = form()->firstInvalidField();
    QVERIFY(first);
    auto* scroll = page_->findChild<QScrollArea*>(QStringLiteral("finishScroll"));
    const QRect shown(first->mapTo(scroll->viewport(), QPoint(0, 0)), first->size());
    QVERIFY(scroll->viewport()->rect().intersects(shown));
    // And so is every other field with a message, when they all fit the visible part: the
    // attendant never fixes one message while another waits out of sight.
    const QList<QWidget*> invalid = form()->invalidFields();
    // Each expected message belongs to one field, so the two lists must be equally long.
    QCOMPARE(invalid.size(), expected.size());
    const auto place = [scroll](const QWidget* field) {
        return QRect(field->mapTo(scroll->viewport(), QPoint()), field->size());
    };
    // The distance from the top of the first field to the bottom of the last. This relies on
    // invalidFields() listing them from top to bottom. If the viewport is 400 pixels high, a span
    // of 300 obliges all of them to be in sight; with a span of 450 only the first has to be.
    const int span = place(invalid.last()).bottom() - place(invalid.first()).top();
    if (span < scroll->viewport()->height()) {
        for (const QWidget* field : invalid)
            QVERIFY2(scroll->viewport()->rect().contains(place(field)),
                     qPrintable(field->objectName()));
    }
    grabIfAsked(
        QStringLiteral("finish_messages_") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    // A request is sent without waiting for it, so counting at once could miss one that is just
    // leaving. The short wait gives it time to arrive.
    QTest::qWait(100);
    QCOMPARE(requestsTo(kDocumentPath), 0);
    QVERIFY(!overlayShown());
    QVERIFY(!window_->findChild<PrintConfirmationDialog*>());
    QVERIFY(calls_.isEmpty());
}

void SaleDocumentPagesTest::noPaymentMethodSendsNothing() {
    QVERIFY(open(QStringLiteral("2")));
    // Takes the methods away after the page has opened with one chosen. The choice has to go with
    // them, which the empty row shows; otherwise the old method would still be used.
    page_->paymentButtons()->setMethods({});
    QCOMPARE(infoRow("paymentMethodRow"), QString());
    tapFinish();
    QCOMPARE(toast(Toast::Kind::Error), QStringLiteral("Por favor seleccione un método de pago"));
    QTest::qWait(100);
    QCOMPARE(requestsTo(kDocumentPath), 0);
}

void SaleDocumentPagesTest::withoutDocumentTypes() {
    // A station that offers no identification types still sells with tickets.
    QVERIFY(open(QStringLiteral("2"), [] { LocalManager::instance().documentTypes.clear(); }));
    QCOMPARE(form()->typeMenu()->labels(), QStringList());
    typeNumber(QStringLiteral("114560789"));
    QVERIFY(lookupsDone());
    // Nobody can be looked up without a type, and the number cannot be sent without one.
    QCOMPARE(requestsTo(kFindPath), 0);
    // A number with no type is refused on the terminal. Once the number is deleted below, the same
    // form is a valid ticket and goes out without a customer.
    tapFinish();
    QVERIFY(messages().contains(QStringLiteral("Tipo de Doc.: Seleccione el tipo de documento")));
    QTest::qWait(50);
    QCOMPARE(requestsTo(kDocumentPath), 0);
    form()->numberField()->lineEdit()->selectAll();
    QTest::keyClick(form()->numberField()->lineEdit(), Qt::Key_Backspace);
    QVERIFY(lookupsDone());
    tapFinish();
    QVERIFY(awaitPrintDialog());
    QCOMPARE(requestsTo(kDocumentPath), 1);
    QVERIFY(!documentBodies().first().contains("Customer"));
}

void SaleDocumentPagesTest::theActivityFieldAsksToBeSearched_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("finish page") << QStringLiteral("finish");
    QTest::newRow("invoice page") << QStringLiteral("invoice");
}

void SaleDocumentPagesTest::theActivityFieldAsksToBeSearched() {
    QFETCH(QString, kind);
    QVERIFY(openKind(kind));
    TextField* activity = form()->activityField();
    auto* frame = activity->findChild<FieldFrame*>(QStringLiteral("fieldFrame"));
    QVERIFY(frame);
    // Empty, it reads "Buscar..." beside its magnifier, with no caption over it; a screen
    // reader still hears what the field is.
    QCOMPARE(activity->text(), QString());
    QCOMPARE(activity->lineEdit()->placeholderText(), QStringLiteral("Buscar..."));
    // For an ordinary text field a floating caption would be expected above its content. Here the
    // caption must stay away both while the field is empty and once it has text, so the name is
    // checked through the accessible name instead.
    QVERIFY(!frame->isLabelFloating());
    QCOMPARE(activity->editor()->accessibleName(), QStringLiteral("Act. Económica"));
    auto* magnifier = form()->findChild<QToolButton*>(QStringLiteral("activitySearchButton"));
    QVERIFY(magnifier && magnifier->isVisible());
    QVERIFY(activity->isAncestorOf(magnifier));
    // Chosen, it shows the activity alone.
    activity->setText(QStringLiteral("Transporte de carga por carretera"));
    QVERIFY(!frame->isLabelFloating());
    // Its message still names it.
    typeNumber(QStringLiteral("109990999"));
    QVERIFY(lookupsDone());
    tapFinish();
    QVERIFY(messages().contains(
        QStringLiteral("Act. Económica: Por favor ingrese una actividad económica")));
}

void SaleDocumentPagesTest::invoiceFormKeepsTheActivity() {
    QVERIFY(open(QStringLiteral("2")));
    // The invoice page's form: a new name keeps the economic activity.
    CustomerFormOptions options;
    // With this option off, editing the name keeps the activity. The finish page's form behaves
    // the other way, which lookupFillsTheForm shows.
    options.nameChangeClearsActivity = false;
    options.activityIconFollowsNumber = true;
    // This second form stands in the same window beside the page, and the window owns it through
    // the layout. form() would return the page's own form, so chooseType() and typeNumber() cannot
    // be used and the steps are written out here.
    auto* invoice = new CustomerForm(sim_->client(), options);
    window_->layout()->addWidget(invoice);
    invoice->open(LocalManager::instance().documentTypes, std::nullopt, false);
    QCOMPARE(invoice->typeMenu()->currentIndex(), kPhysical);
    invoice->typeMenu()->comboBox()->setCurrentIndex(kLegal);
    emit invoice->typeMenu()->comboBox()->activated(kLegal);
    QTest::keyClicks(invoice->numberField()->lineEdit(), kTicoNumber);
    QVERIFY(QTest::qWaitFor([&] { return invoice->pendingLookups() == 0; }, kTimeoutMs));
    QVERIFY(invoice->activity().has_value());
    QTest::keyClicks(invoice->nameField()->lineEdit(), QStringLiteral("x"));
    QVERIFY(invoice->activity().has_value());
    QCOMPARE(invoice->activityField()->text(), QStringLiteral("Transporte de carga por carretera"));
    // Only the activity survives a new name. The company's two e-mails are still replaced by one
    // blank row, just as on the finish page.
    QCOMPARE(invoice->emailRows()->count(), 1);
    QCOMPARE(invoice->emailRows()->field(0)->text(), QString());
}

void SaleDocumentPagesTest::removingTheSecondEmailRow() {
    QVERIFY(open(QStringLiteral("2")));
    chooseType(kLegal);
    typeNumber(kTicoNumber);
    QVERIFY(lookupsDone());
    ContactRows* emails = form()->emailRows();
    QCOMPARE(emails->count(), 2);
    // The first row can never be removed, so it has no button; there is always one e-mail field
    // left.
    QVERIFY(!emails->removeButton(0));
    tap(emails->removeButton(1));
    QCOMPARE(rowTexts(emails), QStringList{"Correo 1=facturas@ticoexpress.example"});
    // A new blank e-mail row is not sent; a new phone is, without a server id.
    tap(emails->addButton());
    tap(form()->phoneRows()->addButton());
    QCOMPARE(rowTexts(emails), (QStringList{"Correo 1=facturas@ticoexpress.example", "Correo 2="}));
    typeInto(form()->phoneRows()->field(1), QStringLiteral("22223333"));
    tapFinish();
    QVERIFY(awaitPrintDialog());
    // The e-mails come first and the phones after them. Rows that the station delivered keep their
    // ids, 511 and 512, while the phone typed here goes out with a null id. The removed e-mail and
    // the blank one do not appear at all.
    const Json extras = documentBodies().first()["Customer"]["customerExtras"];
    QCOMPARE(extras, Json::parse(R"([
        {"idAdditionalInformation":"511","idTypeInformation":"2",
         "descriptionType":"Correo Electrónico","informationOne":"facturas@ticoexpress.example",
         "informationTwo":""},
        {"idAdditionalInformation":"512","idTypeInformation":"1","descriptionType":"Teléfono",
         "informationOne":"24301234","informationTwo":""},
        {"idAdditionalInformation":null,"idTypeInformation":"1","descriptionType":"Teléfono",
         "informationOne":"22223333","informationTwo":""}])"));
}

// ---- one document per confirmation ----

void SaleDocumentPagesTest::oneDocumentPerConfirmation_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("finish page") << QStringLiteral("finish");
    QTest::newRow("invoice page") << QStringLiteral("invoice");
}

void SaleDocumentPagesTest::oneDocumentPerConfirmation() {
    QFETCH(QString, kind);
    QVERIFY(openKind(kind));
    // The answer is held back long enough for all the presses below to fall while the request is
    // under way. If they took longer than this, the isBusy() check after them would fail, so the
    // delay must grow with them.
    ScriptedReply slow = ScriptedReply::delayed(1200);
    slow.useNormal = true;
    sim_->sim().scriptNextReply("POST", kDocumentPath, slow);
    auto* finish = page_->findChild<DebouncedButton*>(QStringLiteral("finishButton"));
    // A double tap, another tap once the button takes taps again, Enter held down, and the
    // page's own action while the first request is still on its way.
    QTest::mouseClick(finish, Qt::LeftButton);
    // Sixty milliseconds later the button is still cooling down, so this second click stops at the
    // button. The click after the debounce time gets through it and must be stopped by the page
    // being busy.
    QTest::qWait(60);
    QTest::mouseClick(finish, Qt::LeftButton);
    QVERIFY(page_->isBusy());
    QVERIFY(overlayShown());
    QTest::qWait(Theme::debounceMs + 50);
    QTest::mouseClick(finish, Qt::LeftButton);
    finish->setFocus();
    holdEnter(finish, 150);
    // Calling the page's action directly goes round the button, which shows that the page itself
    // refuses a second issue and does not depend on the button's debounce.
    page_->finish();
    QVERIFY(page_->isBusy());
    PrintConfirmationDialog* dialog = awaitPrintDialog();
    QVERIFY(dialog);
    QVERIFY(!overlayShown());
    // Issued: the page sends nothing more, whatever is pressed before it leaves.
    page_->finish();
    QTest::qWait(50);
    QCOMPARE(requestsTo(kDocumentPath), 1);
    // Two separate counts: how many requests arrived and how many documents the station made from
    // them. Both must be one.
    QCOMPARE(sim_->sim().issuedDocuments().size(), 1);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skipPrintButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
}

void SaleDocumentPagesTest::refusedIssueKeepsTheForm_data() {
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<QString>("message");
    // When the station gives a reason, the attendant reads that reason. The rows without a usable
    // envelope show the general message instead.
    QTest::newRow("refusal") << ScriptedReply::refusal(QStringLiteral("El turno no está abierto"))
                             << QStringLiteral("El turno no está abierto");
    QTest::newRow("500 with an envelope")
        << ScriptedReply::serverError(QStringLiteral("Hacienda no responde"))
        << QStringLiteral("Hacienda no responde");
    QTest::newRow("malformed body") << ScriptedReply::malformedBody() << kGeneric;
    QTest::newRow("wrong JSON type")
        << ScriptedReply::json(R"({"status":"SUCCESS","conHacienda":5})") << kGeneric;
    // A document key without a status does not count as issued: the page must not offer to print
    // it.
    QTest::newRow("no envelope") << ScriptedReply::json(R"({"conHacienda":"506"})") << kGeneric;
    // Sent without an answer: the working day's documents tell it was not issued.
    QTest::newRow("dropped connection") << ScriptedReply::dropped() << kNotIssued;
}

void SaleDocumentPagesTest::refusedIssueKeepsTheForm() {
    QFETCH(ScriptedReply, fault);
    QFETCH(QString, message);
    QVERIFY(open(QStringLiteral("2")));
    chooseType(kLegal);
    typeNumber(kTicoNumber);
    QVERIFY(lookupsDone());
    typeInto(form()->plateField(), QStringLiteral("ABC123"));
    typeInto(form()->remarksField(), QStringLiteral("Pago exacto"));
    const CustomerFormValues before = form()->values();
    // Makes sure that the remark really reached the form's values. Otherwise the comparison after
    // the failure could match two empty texts.
    QCOMPARE(before.observations, QStringLiteral("Pago exacto"));
    sim_->sim().scriptNextReply("POST", kDocumentPath, fault);
    tapFinish();
    // Polled on the text itself, because the dropped connection first brings up another error
    // toast while the page checks the day's documents. Only the final message ends the wait.
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), message, kTimeoutMs);
    QVERIFY(!overlayShown());
    QVERIFY(!page_->isBusy());
    // The page never repeats the request by itself; sending again is left to the attendant.
    QCOMPARE(requestsTo(kDocumentPath), 1);
    QVERIFY(!window_->findChild<PrintConfirmationDialog*>());
    QVERIFY(calls_.isEmpty());
    // The dispense must still be stored, as the second press needs its authorization to build the
    // same document.
    QVERIFY(LocalManager::instance().pumpContinueResponse.base.isSuccess());
    const CustomerFormValues after = form()->values();
    QCOMPARE(after.plate, before.plate);
    QCOMPARE(after.observations, before.observations);
    QCOMPARE(after.identificationNumber, before.identificationNumber);
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.economicActivity, before.economicActivity);
    QCOMPARE(after.emails, before.emails);
    QCOMPARE(after.phones, before.phones);
    QCOMPARE(after.documentType, before.documentType);

    // A second press sends again, with the same customer.
    tapFinish();
    QVERIFY(awaitPrintDialog());
    const QList<Json> bodies = documentBodies();
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(bodies[1]["Customer"], bodies[0]["Customer"]);
    QCOMPARE(bodies[1]["Document"]["Extras"], bodies[0]["Document"]["Extras"]);
}

// ---- print confirmation and the way back ----

void SaleDocumentPagesTest::printAndReturn_data() {
    QTest::addColumn<QString>("choice"); // "print", "skip", or "none" (no key in the reply)
    QTest::newRow("IMPRIMIR") << QStringLiteral("print");
    QTest::newRow("NO IMPRIMIR") << QStringLiteral("skip");
    QTest::newRow("issued without a key") << QStringLiteral("none");
}

void SaleDocumentPagesTest::printAndReturn() {
    QFETCH(QString, choice);
    QVERIFY(open(QStringLiteral("2")));
    // The reply reports success but names no key, so there is nothing to print. The page then
    // shows the station's own message and goes back without asking.
    if (choice == QStringLiteral("none"))
        sim_->sim().scriptNextReply(
            "POST", kDocumentPath,
            ScriptedReply::object(Json{{"status", "SUCCESS"}, {"msg", "Documento emitido"}}));
    tapFinish();
    if (choice == QStringLiteral("none")) {
        QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Success), QStringLiteral("Documento emitido"),
                                  kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
        QVERIFY(!window_->findChild<PrintConfirmationDialog*>());
        return;
    }
    PrintConfirmationDialog* dialog = awaitPrintDialog();
    QVERIFY(dialog);
    // The simulator's own record is the reference here, so the dialog has to offer the key of the
    // document that was really issued.
    QCOMPARE(dialog->documentKey(), sim_->sim().issuedDocuments().first().key);
    grabIfAsked(QStringLiteral("finish_print_confirmation"));
    if (choice == QStringLiteral("skip")) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skipPrintButton")),
                          Qt::LeftButton);
        // Straight back: nothing printed, no print message.
        QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
        // A ticket's success message begins with "Tiquete" and the one for a print with
        // "Documento", so the first word tells whether a print was reported.
        QVERIFY(!toast(Toast::Kind::Success).startsWith(QStringLiteral("Documento")));
        QVERIFY(LocalManager::instance().products.isEmpty());
        QVERIFY(sim_->sim().printedDocuments().isEmpty());
        return;
    }
    auto* print = dialog->findChild<DebouncedButton*>(QStringLiteral("printButton"));
    tap(print);
    QTRY_VERIFY_WITH_TIMEOUT(
        !toast(Toast::Kind::Success).isEmpty() &&
            toast(Toast::Kind::Success).startsWith(QStringLiteral("Documento")),
        kTimeoutMs);
    QCOMPARE(sim_->sim().printedDocuments().size(), 1);
    QVERIFY(toast(Toast::Kind::Success).contains(sim_->sim().printedDocuments().first().number));
    // The print's message shows first; the page goes back a moment later.
    QVERIFY(calls_.isEmpty());
    // Printing goes back to the monitor by the same two calls as skipping, only later, so the wait
    // here covers the time the message stays alone on the screen.
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    QVERIFY(!LocalManager::instance().pumpContinueResponse.base.status.has_value());
}

void SaleDocumentPagesTest::regresarGoesBackWithoutIssuing() {
    QVERIFY(open(QStringLiteral("2")));
    typeInto(form()->plateField(), QStringLiteral("ABC123"));
    auto* back = page_->findChild<QPushButton*>(QStringLiteral("backButton"));
    QTest::mouseClick(back, Qt::LeftButton);
    // The second click comes at once, before anything could have removed the page. The list must
    // still hold a single return.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(calls_, (QStringList{"user:none", "page:0"}));
    QVERIFY(!LocalManager::instance().pumpContinueResponse.base.status.has_value());
    QCOMPARE(requestsTo(kDocumentPath), 0);
    // Gone back: a late press issues nothing.
    page_->finish();
    QTest::qWait(50);
    QCOMPARE(requestsTo(kDocumentPath), 0);
}

void SaleDocumentPagesTest::windowSizeRules_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("content");
    QTest::addColumn<bool>("buttons");
    // Each limit is tested on both sides. Below 300 pixels of height both the content and the
    // buttons go; below 695 of width only the buttons do. The sizes are those of the window, not
    // of the page, which is smaller by the margins set in init().
    QTest::newRow("1366×768") << QSize(1366, 768) << true << true;
    QTest::newRow("300 high") << QSize(1366, 300) << true << true;
    QTest::newRow("299 high") << QSize(1366, 299) << false << false;
    QTest::newRow("695 wide") << QSize(695, 768) << true << true;
    QTest::newRow("694 wide") << QSize(694, 768) << true << false;
}

void SaleDocumentPagesTest::windowSizeRules() {
    QFETCH(QSize, window);
    QFETCH(bool, content);
    QFETCH(bool, buttons);
    QVERIFY(open(QStringLiteral("2")));
    window_->resize(window);
    // The window system applies a resize in its own time, so the test waits for the new size
    // before it looks at what is shown.
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), window, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        page_->findChild<QScrollArea*>(QStringLiteral("finishScroll"))->isVisible(), content,
        kTimeoutMs);
    QCOMPARE(page_->findChild<QWidget*>(QStringLiteral("finishButtons"))->isVisible(), buttons);
}

void SaleDocumentPagesTest::factoryBuildsTheFinishPage() {
    // The factory is given only a user; the dispense comes from LocalManager, so a take-over has
    // to happen first. The page opened here serves no other purpose.
    QVERIFY(open(QStringLiteral("2")));
    using Kind = MainScreen::PageKind;
    SecondPageFactory::Inputs inputs;
    inputs.user = LocalManager::instance().loginTagResponse.user;
    // The factory's widget has no parent and is never shown, so the test owns it. It is destroyed
    // at the end of the test, before cleanup() takes the simulator's client away.
    std::unique_ptr<QWidget> built(
        SecondPageFactory::make(Kind::Finish, sim_->client(), inputs, PageCallbacks{}));
    auto* finish = qobject_cast<FinishPage*>(built.get());
    QVERIFY(finish);
    QCOMPARE(finish->authorization(), LocalManager::instance().pumpContinueResponse.authorization);
    // Without a user there is nobody to issue the document, and the factory must give something
    // other than the finish page.
    inputs.user.reset();
    std::unique_ptr<QWidget> none(
        SecondPageFactory::make(Kind::Finish, sim_->client(), inputs, PageCallbacks{}));
    QVERIFY(!qobject_cast<FinishPage*>(none.get()));
}

// ---- the invoice page ----

namespace {

// A line as a dispense has it carries its own total; a line from the cart has none, and its amount
// is worked out from quantity, price and tax. Passing an empty optional for total or tax chooses
// between the two cases.
OrderItem pricedLine(const char* quantity, const char* unitPrice, std::optional<QString> total,
                     std::optional<QString> tax) {
    OrderItem line;
    line.idProduct = 7;
    line.productName = QStringLiteral("Aceite 20W50");
    line.quantity = QString::fromLatin1(quantity);
    line.unitPrice = QString::fromLatin1(unitPrice);
    line.totalLine = std::move(total);
    line.porcentTax = std::move(tax);
    return line;
}

} // namespace

void SaleDocumentPagesTest::invoiceAmountOfItsLines_data() {
    QTest::addColumn<QList<OrderItem>>("lines");
    QTest::addColumn<QString>("digits");    // the company's mask_number_digits
    QTest::addColumn<QString>("taxManage"); // the company's id_tax_manage
    QTest::addColumn<QString>("amount");    // the left column's amount

    // The total of each line counts, not quantity times price. 11.8 × 847.46 is 10000.028 and 5.9
    // × 847.46 is 5000.014; multiplied out, the sum would show as ₡15,000.04 and not as the
    // expected ₡15,000.00.
    const QList<OrderItem> dispenses{pricedLine("11.8", "847.46", QStringLiteral("10000"), {}),
                                     pricedLine("5.9", "847.46", QStringLiteral("5000"), {})};
    QTest::newRow("two dispenses") << dispenses << "2"
                                   << "0" << QStringLiteral("₡15,000.00");
    QTest::newRow("no decimals") << dispenses << "0"
                                 << "0" << QStringLiteral("₡15,000");
    const QList<OrderItem> cart{pricedLine("2", "1000", {}, QStringLiteral("13"))};
    // Without a total the amount is calculated: 2 × 1000 gives 2000, and 13 per cent on top gives
    // 2260. In the next row the company manages the taxes, so the same line stays at 2000.
    QTest::newRow("cart line with its tax") << cart << "2"
                                            << "0" << QStringLiteral("₡2,260.00");
    QTest::newRow("company manages taxes") << cart << "2"
                                           << "1" << QStringLiteral("₡2,000.00");
    // Each line's value added as it is, rounded once where it is shown.
    const QList<OrderItem> halves{pricedLine("1", "1.005", {}, {}),
                                  pricedLine("1", "1.005", {}, {}),
                                  pricedLine("1", "1.005", {}, {})};
    // Three times 1.005 is 3.015. Rounding each line to two decimals first would give 3.00 or
    // 3.03, depending on how the half is rounded, so 3.01 can only come from adding first. The
    // next row shows the same sum with three decimals.
    QTest::newRow("half céntimos, two decimals") << halves << "2"
                                                 << "1" << QStringLiteral("₡3.01");
    QTest::newRow("half céntimos, three decimals") << halves << "3"
                                                   << "1" << QStringLiteral("₡3.015");
    // A quantity that is no number leaves the amount empty. Showing ₡0 would look like a real
    // price.
    QTest::newRow("unreadable quantity")
        << QList<OrderItem>{pricedLine("dos", "1000", {}, {})} << "2"
        << "0" << QString();
}

void SaleDocumentPagesTest::invoiceAmountOfItsLines() {
    QFETCH(QList<OrderItem>, lines);
    QFETCH(QString, digits);
    QFETCH(QString, taxManage);
    QFETCH(QString, amount);
    PreferencesManager::setCompany(
        Company::fromJson(Json{{"id_company", "1"},
                               {"mask_number_digits", digits.toStdString()},
                               {"id_tax_manage", taxManage.toStdString()}}));
    // The company is stored before the login and the page, because its decimals and tax rule
    // decide how the amount is written when the page opens.
    QVERIFY(signIn());
    QVERIFY(openInvoice(lines));
    QVERIFY(invoiceLoaded());
    QCOMPARE(infoRow("amountRow"), amount);
}

void SaleDocumentPagesTest::invoiceOpensEmptyAndUnlocked() {
    auto* page = qobject_cast<InvoicePage*>(openKind(QStringLiteral("invoice")));
    QVERIFY(page);
    // Two dispenses and two shop products. openKind() accepts more than two dispenses, so this
    // also fixes how many the simulator offers for pump 1.
    QCOMPARE(page->lines().size(), 4);
    QCOMPARE(infoRow("paymentTypeRow"), QStringLiteral("CONTADO"));
    QCOMPARE(infoRow("amountCaptionRow"), QStringLiteral("MONTO"));
    QCOMPARE(infoRow("clientRow"), QString());
    QCOMPARE(infoRow("attendantRow"), QStringLiteral("Carlos Mora Vargas"));
    // No pump and no product: the lines are the sale.
    QVERIFY(!page->findChild<QWidget*>(QStringLiteral("pumpRow")));
    QVERIFY(!page->findChild<IconText*>(QStringLiteral("productRow")));
    // Cash methods only, the first chosen; the first document type, nothing typed.
    const QList<PaymentMethod>& methods = page->paymentButtons()->methods();
    QVERIFY(!methods.isEmpty());
    QCOMPARE(page->paymentButtons()->chosen(), methods.first());
    QCOMPARE(infoRow("paymentMethodRow"), methods.first().name.value_or(QString()).toUpper());
    // The page stores the methods it loaded in LocalManager too, where the finish page's flow
    // keeps them, so both copies must agree.
    QCOMPARE(LocalManager::instance().paymentMethods, methods);
    QCOMPARE(form()->typeMenu()->comboBox()->currentIndex(), 0);
    QVERIFY(form()->numberField()->text().isEmpty());
    QVERIFY(!form()->customer());
    QCOMPARE(form()->emailRows()->count(), 1);
    QCOMPARE(form()->phoneRows()->count(), 1);
    QVERIFY(!form()->isLocked());
    QVERIFY(form()->typeMenu()->isEnabled());
    QVERIFY(!form()->numberField()->lineEdit()->isReadOnly());
    QVERIFY(!form()->nameField()->lineEdit()->isReadOnly());
    // A found customer shows with its whole name.
    chooseType(kLegal);
    typeNumber(kTicoNumber);
    QVERIFY(lookupsDone());
    QVERIFY(form()->customer());
    QCOMPARE(infoRow("clientRow"), InvoiceBloc::customerDisplayName(form()->customer()));
    // Two empty texts would also pass the comparison above, so this makes sure that a name really
    // shows.
    QVERIFY(!infoRow("clientRow").isEmpty());
    grabIfAsked(QStringLiteral("invoice_page"));
}

void SaleDocumentPagesTest::invoiceRequestAsReceived_data() {
    QTest::addColumn<QString>("number");   // typed; empty: a ticket
    QTest::addColumn<QString>("document"); // idTypeTransaction
    QTest::addColumn<QString>("message");  // the success toast
    QTest::newRow("ticket") << QString() << QStringLiteral("4")
                            << QStringLiteral("Tiquete electrónico emitido correctamente");
    QTest::newRow("invoice for a found customer")
        << kTicoNumber << QStringLiteral("1")
        << QStringLiteral("Factura electrónica emitida correctamente");
}

void SaleDocumentPagesTest::invoiceRequestAsReceived() {
    QFETCH(QString, number);
    QFETCH(QString, document);
    QFETCH(QString, message);
    auto* page = qobject_cast<InvoicePage*>(openKind(QStringLiteral("invoice")));
    QVERIFY(page);
    // A copy of the lines as the page holds them, used after sending to check that every product
    // left unchanged and in the same order.
    const QList<OrderItem> lines = page->lines();
    if (!number.isEmpty()) {
        chooseType(kLegal);
        typeNumber(number);
        QVERIFY(lookupsDone());
        QVERIFY(form()->customer());
    }
    typeInto(form()->plateField(), QStringLiteral("ABC123"));
    typeInto(form()->kilometresField(), QStringLiteral("45210"));
    typeInto(form()->remarksField(), QStringLiteral("Flotilla"));
    tapFinish();

    PrintConfirmationDialog* dialog = awaitPrintDialog();
    QVERIFY(dialog);
    QCOMPARE(toast(Toast::Kind::Success), message);
    const QList<Json> bodies = documentBodies();
    QCOMPARE(bodies.size(), 1);
    const Json& body = bodies.first();
    const Json& sent = body["Document"];
    QCOMPARE(body.contains("Customer"), !number.isEmpty());
    if (!number.isEmpty()) {
        QCOMPARE(text(body["Customer"]["cdIdentification"]), number);
        QCOMPARE(body["Customer"]["enabled"], Json(true));
    }
    QCOMPARE(text(sent["idTypeTransaction"]), document);
    QCOMPARE(text(sent["idSaleCondition"]), QStringLiteral("1"));
    QCOMPARE(text(sent["typeTransaction"]), QStringLiteral("C"));
    // The invoice page sells for cash only, so the term is 0 and the condition "1" even for a
    // company that has a credit line at pump 5.
    QCOMPARE(sent["daysPaymentTerm"].get<qint64>(), 0);
    // One payment of the whole total; the lines as the page received them.
    QCOMPARE(sent["Payments"].size(), std::size_t(1));
    QCOMPARE(sent["Payments"][0]["paymentAmount"].get<double>(), *page->bloc()->total(lines));
    QCOMPARE(sent["Products"].size(), std::size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(sent["Products"][i], lines[i].toJson());
    // Here each value has a key and the remark travels as a third entry; on the finish page the
    // keys are null and the plate and kilometres are written into the remarks.
    QCOMPARE(sent["Extras"], Json::parse(R"([
        {"idExtraInformation":"1","key":"PLACA","value":"ABC123"},
        {"idExtraInformation":"2","key":"KM","value":"45210"},
        {"idExtraInformation":"3","key":"OBSERVACIONES","value":"Flotilla"}])"));
    QCOMPARE(sim_->sim().issuedDocuments().size(), 1);

    // Billed: the dispenses are no longer offered for invoicing.
    const std::optional<QList<OrderItem>> left = dispenseLines();
    QVERIFY(left);
    // Only lines that come from a dispense have an authorization id. The shop products are
    // skipped, as they can be sold again.
    for (const OrderItem& line : lines)
        if (line.idGasAuthorization)
            for (const OrderItem& offered : *left)
                QVERIFY(offered.idGasAuthorization != line.idGasAuthorization);

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skipPrintButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
}

void SaleDocumentPagesTest::invoiceCataloguesLostAndRetried_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedReply>("fault");
    const QString types = QStringLiteral("/public/customer/documents");
    const QString methods = QStringLiteral("/public/pos/paymentMethods");
    // A body that cannot be read is treated like a lost connection: the attendant gets the retry
    // panel. A readable refusal is handled differently, as invoiceCataloguesRefused shows. Each
    // catalogue is made to fail in turn, because either one is enough to stop the page from
    // loading.
    QTest::newRow("types: malformed") << types << ScriptedReply::malformedBody();
    QTest::newRow("types: dropped") << types << ScriptedReply::dropped();
    QTest::newRow("methods: wrong JSON type")
        << methods << ScriptedReply::json(R"({"status":"SUCCESS","paymentMethods":"EF"})");
    QTest::newRow("methods: dropped") << methods << ScriptedReply::dropped();
}

void SaleDocumentPagesTest::invoiceCataloguesLostAndRetried() {
    QFETCH(QString, path);
    QFETCH(ScriptedReply, fault);
    QVERIFY(signIn());
    const std::optional<QList<OrderItem>> lines = dispenseLines();
    QVERIFY(lines && !lines->isEmpty());
    // Set before the page is opened, since it asks for the catalogues at once. The fault is used
    // up by that first request, so the retry gets the station's normal answer.
    sim_->sim().scriptNextReply("GET", path, fault);
    auto* page = openInvoice(*lines);
    QVERIFY(page);
    auto* lost = page->findChild<FirstPageErrorIndicator*>();
    QVERIFY(lost);
    QTRY_VERIFY_WITH_TIMEOUT(lost->isVisible(), kTimeoutMs);
    QVERIFY(!page->isLoaded());
    // While the connection is lost the form is hidden, so nothing can be typed or issued without
    // the catalogues.
    QVERIFY(!page->findChild<QScrollArea*>(QStringLiteral("finishScroll"))->isVisible());
    QTest::mouseClick(lost->findChild<InkWrapper*>(), Qt::LeftButton);
    QVERIFY(invoiceLoaded());
    QVERIFY(!lost->isVisible());
    QCOMPARE(form()->typeMenu()->comboBox()->currentIndex(), 0);
    QVERIFY(form()->documentType());
    // Checked before the comparison that follows, so that an unchosen method fails here with a
    // clear cause.
    QVERIFY(page->paymentButtons()->chosen());
    QCOMPARE(page->paymentButtons()->chosen(), page->paymentButtons()->methods().first());
}

void SaleDocumentPagesTest::invoiceCataloguesRefused_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<bool>("hasTypes");
    const QString types = QStringLiteral("/public/customer/documents");
    const QString methods = QStringLiteral("/public/pos/paymentMethods");
    // Only the list of types is refused here, yet the page ends up without payment methods as
    // well: the test expects them to be empty in every row. Refused methods, on the other hand,
    // leave the types in place.
    QTest::newRow("types refused")
        << types << ScriptedReply::refusal(QStringLiteral("Sin tipos")) << false;
    QTest::newRow("methods refused")
        << methods << ScriptedReply::refusal(QStringLiteral("Sin métodos")) << true;
    QTest::newRow("methods: 500 with an envelope")
        << methods << ScriptedReply::serverError(QStringLiteral("Falla interna")) << true;
}

void SaleDocumentPagesTest::invoiceCataloguesRefused() {
    // A refusal is no lost connection: the page opens with what it got.
    QFETCH(QString, path);
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, hasTypes);
    QVERIFY(signIn());
    const std::optional<QList<OrderItem>> lines = dispenseLines();
    QVERIFY(lines && !lines->isEmpty());
    sim_->sim().scriptNextReply("GET", path, fault);
    auto* page = openInvoice(*lines);
    QVERIFY(page);
    QVERIFY(invoiceLoaded());
    QCOMPARE(form()->documentType().has_value(), hasTypes);
    QVERIFY(page->paymentButtons()->methods().isEmpty());
    tapFinish();
    // With no methods there is nothing to choose, so TERMINAR ends at the same message as on the
    // finish page and no document is sent.
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), SaleDocumentPage::kNoPaymentMethodText,
                              kTimeoutMs);
    QCOMPARE(requestsTo(kDocumentPath), 0);
}

void SaleDocumentPagesTest::invoiceUnreadableLineSendsNothing() {
    QVERIFY(signIn());
    const std::optional<QList<OrderItem>> lines = dispenseLines();
    QVERIFY(lines && !lines->isEmpty());
    QList<OrderItem> broken = *lines;
    // A quantity of -3 can be read as a number but gives no valid price. One such line among good
    // ones must stop the whole document; sending the others without it would bill less than the
    // list shows.
    broken << pricedLine("-3", "1000", {}, {});
    auto* page = openInvoice(broken);
    QVERIFY(page);
    QVERIFY(invoiceLoaded());
    tapFinish();
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), SaleAmounts::unpricedMessage(),
                              kTimeoutMs);
    QTest::qWait(50);
    QCOMPARE(requestsTo(kDocumentPath), 0);
    QVERIFY(calls_.isEmpty());
    // The refusal happens before anything is sent, so the page must stay usable and not be left
    // waiting for an answer.
    QVERIFY(!page->isBusy());
}

void SaleDocumentPagesTest::factoryBuildsTheInvoicePage() {
    QVERIFY(signIn());
    using Kind = MainScreen::PageKind;
    SecondPageFactory::Inputs inputs;
    inputs.user = LocalManager::instance().loginTagResponse.user;
    // Unlike the finish page, which takes its dispense from LocalManager, the invoice page gets
    // its lines through the factory's inputs. They must arrive unchanged.
    inputs.orderItems = {pricedLine("1", "1000", {}, {})};
    std::unique_ptr<QWidget> built(
        SecondPageFactory::make(Kind::Invoice, sim_->client(), inputs, PageCallbacks{}));
    auto* invoice = qobject_cast<InvoicePage*>(built.get());
    QVERIFY(invoice);
    QCOMPARE(invoice->lines(), inputs.orderItems);
    inputs.user.reset();
    std::unique_ptr<QWidget> none(
        SecondPageFactory::make(Kind::Invoice, sim_->client(), inputs, PageCallbacks{}));
    QVERIFY(!qobject_cast<InvoicePage*>(none.get()));
}

// ---- documents whose answer was lost ----

void SaleDocumentPagesTest::anUnansweredDocumentIsCheckedFirst_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<bool>("carriedOut");
    // Two kinds of sale times two faults make four rows. To the terminal both faults look the
    // same, a request with no answer; only the station knows whether the document exists, and that
    // is what the third column holds.
    for (const QString& kind : {QStringLiteral("finish page"), QStringLiteral("shop ticket")}) {
        const QByteArray name = kind.toUtf8();
        QTest::newRow((name + ": carried out, then dropped").constData())
            << kind << ScriptedReply::carriedOutThenDropped() << true;
        QTest::newRow((name + ": dropped before it was carried out").constData())
            << kind << ScriptedReply::dropped() << false;
    }
}

// The station holds one document after the attendant does what the page says: print the one
// found, or press TERMINAR again when none was.
void SaleDocumentPagesTest::anUnansweredDocumentIsCheckedFirst() {
    QFETCH(QString, kind);
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, carriedOut);
    // The two kinds differ in what the lost document can be recognised by: a dispense has its
    // authorization, while the shop ticket has neither a dispense nor a customer.
    if (kind == QStringLiteral("finish page")) {
        QVERIFY(open(QStringLiteral("2")));
    } else {
        // A shop-only ticket: two coffees, no customer, at the station's company.
        PreferencesManager::setCompany(Company::fromJson(
            Json{{"id_company", "1"}, {"mask_number_digits", "2"}, {"id_tax_manage", "1"}}));
        QVERIFY(signIn());
        const std::optional<QList<OrderItem>> coffee = productLines(QStringLiteral("cafe"), 1);
        QVERIFY(coffee && coffee->size() == 1);
        QVERIFY(openInvoice(*coffee));
        QVERIFY(invoiceLoaded());
    }
    // Scripted after the page is open and loaded, right before the press, so the fault meets the
    // first document request and not an earlier step.
    sim_->sim().scriptNextReply("POST", kDocumentPath, fault);
    // A list slow enough to see what the page says while it checks.
    sim_->sim().scriptNextReply("GET", kDayDocumentsPath, ScriptedReply::delayed(250));
    tapFinish();
    QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kIssueChecking, kTimeoutMs);
    // The overlay stays over the page during the check, so TERMINAR cannot be pressed while it is
    // still unknown whether a document exists.
    QVERIFY(overlayShown());
    if (carriedOut) {
        QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Success), kIssuedAnyway, kTimeoutMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(toast(Toast::Kind::Error), kNotIssued, kTimeoutMs);
        QVERIFY(!overlayShown());
        QVERIFY(!window_->findChild<PrintConfirmationDialog*>());
        // Nothing was issued by the first attempt, so pressing again is right and leads to the
        // only document. In the other case a second press would bill the same sale twice, and the
        // page goes on to printing instead.
        QCOMPARE(sim_->sim().issuedDocuments().size(), 0);
        tapFinish();
    }
    PrintConfirmationDialog* dialog = awaitPrintDialog();
    QVERIFY(dialog);
    QCOMPARE(sim_->sim().issuedDocuments().size(), 1);
    // The document found is the one the station issued: its key is offered for printing.
    QCOMPARE(dialog->documentKey(), sim_->sim().issuedDocuments().first().key);
    // Carried out: one request, and the document is found in the day's list. Dropped before: the
    // first request and the repeated one, hence two, with a single document at the end.
    QCOMPARE(requestsTo(kDocumentPath), carriedOut ? 1 : 2);
    // The day's documents are asked for only after an answer was lost; the repeated attempt is
    // answered normally and needs no check.
    QCOMPARE(requestsTo(kDayDocumentsPath), 1);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skipPrintButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(calls_, (QStringList{"user:none", "page:0"}), kTimeoutMs);
    QCOMPARE(sim_->sim().issuedDocuments().size(), 1);
}

// Makes the main function with a QApplication, which widgets require. The generated moc code is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(SaleDocumentPagesTest)
#include "sale_document_pages_test.moc"
