// The transactions and shop billing dialogs against the simulator: choosing dispenses in single
// and group mode, the listing asked for by the company's flag and the attendant's mode, the move
// to the billing page and back, the catalogue search and the cart driven through the rows, the
// summary with its removals and totals, the lines handed over, and every failure of the three
// calls (the choice and the cart survive them; a tap retries).

#include "amber_window.h"
#include "finger.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "await_task.h"
#include "bloc/document_composer.h"
#include "bloc/login_pump_bloc.h"
#include "bloc/sale_amounts.h"
#include "bloc/transaction_selection.h"
#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "model/response/documents_response.h"
#include "model/sale_point.h"
#include "resources/api_provider.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/dropdown_menu.h"
#include "resources/first_page_error_indicator.h"
#include "resources/ink_wrapper.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "resources/search_text_field.h"
#include "resources/segmented_control.h"
#include "resources/toast.h"
#include "resources/utils.h"
#include "screens/main/billing_dialog.h"
#include "screens/main/billing_page.h"
#include "screens/main/billing_table_style.h"
#include "screens/main/invoice_page.h"
#include "screens/main/print_confirmation_dialog.h"
#include "screens/main/product_tab.h"
#include "screens/main/product_table_model.h"
#include "screens/main/summary_tab.h"
#include "screens/main/summary_table_model.h"
#include "screens/main/transaction_row_delegate.h"
#include "screens/main/transactions_dialog.h"
#include "screens/main/transactions_page.h"
#include "screens/main/transactions_table_model.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Data columns of these types are stored and fetched through Qt's meta-type system, which the
// tables below use by way of QTest::addColumn and QFETCH. The macro specialises a Qt template, so
// it has to stand at global scope, before the unnamed namespace opens and before the first use.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(QList<BillingTableStyle::Column>)
Q_DECLARE_METATYPE(Json)

namespace {

// The upper bound of a wait, not its length: the QTRY macros and qWaitFor return as soon as their
// condition holds, so a passing test does not spend it.
constexpr int kTimeoutMs = 4000;
// Handed to both dialogs as their last constructor argument. The search test types its three keys
// 30 ms apart, well under this, and expects a single request for them.
constexpr int kDebounceMs = 250;
// The client's transfer time-out in the fault tests. The slow reply there comes after 400 + 1200 =
// 1600 ms, so the time-out strikes first, and both lie well within kTimeoutMs.
constexpr int kShortTransferMs = 400;
// Paths are written without the "/api-gas" prefix, both when a reply is scripted and when
// pathsAsked gives back what was requested.
const QString kProductsPath = QStringLiteral("/public/product/find");
// The pump's number is appended to this: "2/user" lists the attendant's own dispenses of pump 2,
// plain "2" lists everybody's. As a prefix it therefore matches the requests of both modes.
const QString kPumpsPath = QStringLiteral("/public/pos/auth/pumps/");

using Part = ProductRowDelegate::Part;
using State = BillingListArea::State;

// A finished dispense as the station lists it; `changes` replaces or adds keys.
Json transactionJson(int number, const Json& changes = Json::object()) {
    // Numbers travel as strings and the customer keys are null until the dispense is billed. The
    // hash differs by `number`: 1 gives "20240315-142511-c0ffee01" and 12 gives
    // "20240315-142522-c0ffee02". The tests tell chosen dispenses apart by it, so two dispenses in
    // one list need different numbers. The default amount is 12.5 × 800.5 = 10006.25.
    Json transaction = {
        {"id_gas_authorization", std::to_string(7000 + number)},
        {"authorization_hash",
         "20240315-1425" + std::to_string(10 + number) + "-c0ffee0" + std::to_string(number % 10)},
        {"pump", "2"},
        {"id_user", "5"},
        {"id_person", "6"},
        {"id_gas_auth_type", "2"},
        {"id_working_day", "77"},
        {"person_name", "Ana Mora"},
        {"created_at", "2024-03-15 14:25:00"},
        {"id_product", "1"},
        {"product_name", "Súper"},
        {"product_code", "SUP"},
        {"id_economic_activity", "473001"},
        {"final_unit_price", "800.5"},
        {"final_amount", "10006.25"},
        {"final_quantity", "12.5"},
        {"nozzle", "1"},
        {"final_pump_date", "2024-03-15"},
        {"final_pump_time", "14:30"},
        {"customer_id_person", nullptr},
        {"customer_name", nullptr},
        {"customer_id_type_identification", nullptr},
        {"customer_cd_identification", nullptr},
        {"can_create_invoice", "1"},
        {"status", "1"},
        {"updated_by", nullptr},
        {"updated_at", nullptr},
        {"cd_transaction", nullptr},
        {"cd_transaction_hacienda", nullptr},
    };
    // A change can set a key to null, as the row test does with the hash, but it cannot take a key
    // away.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        transaction[it.key()] = it.value();
    return transaction;
}

// The hash of a dispense whose hash was left as built. It depends on the number alone, so a
// dispense moved to pump 4 by `changes` is still found by hashOf; one given a null or empty hash
// is not.
QString hashOf(int number) {
    return QString::fromStdString(
        transactionJson(number).at("authorization_hash").get<std::string>());
}

// A dispense already billed: its document number and customer, not to be chosen again.
Json invoicedJson(int number) {
    // The hash is kept, so when such a row refuses a tap the reason is the billing flag and not a
    // hash it lacks. Number 2 gives the document "001000010100000002".
    return transactionJson(number,
                           {{"can_create_invoice", "0"},
                            {"cd_transaction", "00100001010000000" + std::to_string(number)},
                            {"customer_name", "Transportes Tico S.A."}});
}

// The pump listing carries its rows under "authorization", whichever mode asked for it. An empty
// array is a valid answer and leads to the page's empty state, not to an error.
ScriptedReply transactionsReply(const Json& list) {
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Despachos"}, {"authorization", list}});
}

// A shop article; `changes` replaces or adds keys.
Json productJson(int id, const char* name, const Json& changes = Json::object()) {
    // The defaults make a product sold in whole units at 1000 with 13 % tax and a stock of 25, so
    // one unit comes to 1,130 with the tax added. The code follows the id: 101 becomes "P101".
    // Extra keys are let through; the totals test uses that to carry its own "plus" count.
    Json product = {{"id_product", std::to_string(id)},
                    {"product_code", "P" + std::to_string(id)},
                    {"product_name", name},
                    {"is_quantity_decimal", "0"},
                    {"unit_measurement_code", "UND"},
                    {"unit_price", "1000"},
                    {"quantity_current_period", "25"},
                    {"porcent_tax", "13"},
                    {"id_economic_activity", "523101"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        product[it.key()] = it.value();
    return product;
}

// The catalogue's envelope differs from the pump listing's in the key that holds the rows:
// "products" here, "authorization" there.
ScriptedReply productsReply(const Json& list) {
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Productos"}, {"products", list}});
}

// Ids run from 101 without gaps, so row r holds product 101 + r: the last of 500 rows, row 499, is
// product 600. The names are alike, which leaves the id and the code to tell rows apart.
Json manyProducts(int count) {
    Json list = Json::array();
    for (int id = 1; id <= count; ++id)
        list.push_back(productJson(100 + id, "Artículo de tienda"));
    return list;
}

// The same digits give the numeric id and the textual fp. The tests compare fp, and it is fp that
// appears in the request path.
Pump pumpNumbered(const char* fp) {
    return Pump::fromJson(Json{{"id", std::atoi(fp)}, {"fp", fp}});
}

// The pumps of the monitor: numbered ones, then the grid's empty placeholders.
QList<Pump> monitorPumps() {
    // The order matters to the tests that pick a dispenser by position: index 1 of the menu is
    // pump 4. The two empty pumps must not reach the menu, which is expected to list 2, 4 and 5.
    return {pumpNumbered("2"), pumpNumbered("4"), pumpNumbered("5"), Pump{}, Pump{}};
}

// The requests come back in the order the simulator received them, so the list shows both how many
// were made and in what sequence. The leading "/api-gas" is cut off by its length, without
// comparing it, before the prefix is matched.
QStringList pathsAsked(const StationSimulator& sim, const QString& prefix) {
    QStringList paths;
    for (const ReceivedRequest& request : sim.requests()) {
        const QString relative = request.path.mid(QStringLiteral("/api-gas").size());
        if (relative.startsWith(prefix))
            paths << relative;
    }
    return paths;
}

// The order line a chosen dispense should become, written out by hand so that it does not lean on
// the code under test. Quantity, price and amount are the station's own texts, unlike cart lines,
// whose quantity reads "1.0". No tax percentage is set. The literals repeat the defaults of
// transactionJson, so the two must change together.
OrderItem transactionLine(int number) {
    const Json json = transactionJson(number);
    OrderItem line;
    line.authorizationHash = hashOf(number);
    line.idGasAuthorization = QString::fromStdString(json.at("id_gas_authorization"));
    line.idActivityEconomic = QStringLiteral("473001");
    line.idProduct = 1;
    line.productCode = QStringLiteral("SUP");
    line.productName = QStringLiteral("Súper");
    line.quantity = QStringLiteral("12.5");
    line.totalLine = QStringLiteral("10006.25");
    line.unitPrice = QStringLiteral("800.5");
    return line;
}

// Pictures are written only when VARKO_GRAB_DIR names a folder; without it the tests run the same
// and leave no files. The result of the save is not looked at, so a picture that could not be
// written fails no test.
void grabIfAsked(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (!dir.isEmpty() && widget)
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Each test scripts the simulator's next replies, opens one dialog in the window and drives it
// with real clicks and keys. The helpers share two pieces of state: dialog_, the dialog opened
// last, through which they find pages and toasts, and result_, which records how it closed. A
// reply has to be scripted before the action that sends its request, because the dialogs ask on
// opening, on a change of dispenser or mode, and after typing.
class BillingDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each test function, and once more for each row of
    // its data table, so no row sees what another one left.
    void init();
    void cleanup();

    // The transactions page.
    void rowsShowWhatTheStationSent();
    void choosingFollowsTheMode_data();
    void choosingFollowsTheMode();
    void groupChoiceSurvivesADispenserChange();
    void listingFollowsTheFlagAndTheMode_data();
    void listingFollowsTheFlagAndTheMode();
    void pagesFollowTheTable();

    // The billing page.
    void searchWaitsForTheLastKeyAndSendsTheRequest();
    void cartFollowsTheRowButtons_data();
    void cartFollowsTheRowButtons();
    void typedQuantitiesNeverReachALine_data();
    void typedQuantitiesNeverReachALine();
    void linesGoOutDispensesFirstThenTheCart();
    void removingALine();
    void totalsAreTheLinesAddedAsTheyAre_data();
    void totalsAreTheLinesAddedAsTheyAre();
    void aLongAnswerAddsNoWidgetPerRow();
    void shopSaleInvoicesWhatTheSummaryLastBuilt();

    // Failures of the three calls.
    void faults_data();
    void faults();

    void screenshots_data();
    void screenshots();
    void aFingerScrollsTheListsAndTapsTheirRows();
    void aSecondTapOnAnOpenQuantityChoosesItAll();
    void columnWidths_data();
    void columnWidths();
    void longTextsTakeTheRoomOthersLeave_data();
    void longTextsTakeTheRoomOthersLeave();

    // From the transactions dialog to an issued document, against the station's own answers.
    void invoicedDispensesAreNoLongerOffered();

private:
    void signIn(bool group, bool canTake);
    void storeCompany(const char* digits, const char* taxManage);
    // The helpers that return a pointer give null on failure instead of asserting, since QVERIFY
    // and QCOMPARE expand to a plain return and fit only void functions. The caller has to check
    // the pointer before using it.
    TransactionsDialog* openTransactions(std::optional<Pump> pump, QList<Pump> pumps,
                                         int transferMs = HttpClient::kDefaultTransferTimeoutMs);
    BillingDialog* openBilling(int transferMs = HttpClient::kDefaultTransferTimeoutMs);
    // In the void helpers a failed check returns from the helper alone. The test is then marked as
    // failed, but its next line still runs.
    void awaitTransactions(TransactionsPage* page, qsizetype rows);
    void tapRow(TransactionsPage* page, int row);
    void tapRetry(BillingListArea* area);
    QString toastText() const;
    // The billing page shown in the open dialog.
    BillingPage* billingPage() const;
    void showTab(BillingPage* page, BillingPage::Tab tab);
    ProductTab* searchProducts(BillingPage* page, const QString& text, qsizetype rows);
    void clickPart(ProductTab* tab, int row, Part part);
    void typeQuantity(ProductTab* tab, int row, const QString& text);
    SummaryTab* awaitSummary(BillingPage* page);
    QStringList summaryColumn(SummaryTab* tab, int column) const;
    // The hashes in the order the dispenses were chosen, which is also the order their lines take
    // in the summary.
    QStringList chosenHashes() const;

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // A QPointer, because the dialog may be destroyed while the test still runs; it then reads as
    // null and the helpers and cleanup can tell.
    QPointer<DialogShell> dialog_;
    // Two layers of optional answer two questions. The outer one is empty while the dialog is
    // open. Once it has closed, the inner one is empty if it was cancelled, and otherwise holds
    // what it was closed with.
    std::optional<std::optional<QVariant>> result_;
};

// Sets up the state most tests start from: one dispense at a time, the choice between own and all
// dispenses offered, two decimals, and tax added to shop products. A test that needs something
// else calls signIn or storeCompany again before it opens its dialog.
void BillingDialogsTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    // The clicks are aimed at coordinates taken from laid-out widgets, so the window must really
    // be on screen before a dialog opens in it.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The same test object serves all the runs. A result left from the former one would satisfy
    // the wait for result_ at once, before the new dialog had closed.
    result_.reset();
    // The group 1 and the centre 11 stored here reappear in the body of the catalogue request,
    // which the search test compares as a whole.
    PreferencesManager::setBusinessGroup(BusinessGroup::fromJson(Json{{"id_business_group", "1"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
    storeCompany("2", "0");
    signIn(false, true);
}

// Takes things down in the reverse order of init: dialog, window, simulator, environment.
void BillingDialogsTest::cleanup() {
    // Tests may end with the dialog open, closed or already destroyed; it is dismissed only in the
    // first case.
    if (dialog_ && !dialog_->hasClosed())
        dialog_->dismiss();
    window_.reset();
    // Objects handed to deleteLater would otherwise wait for an event loop that may not run again
    // before the simulator goes. They are destroyed here while the simulator and the environment
    // still stand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    // The signed-in attendant is kept in a singleton, which outlives the test's own objects and
    // would carry the flags of one row into the next.
    LocalManager::instance().resetData();
}

// Puts a finished login in memory without any request. `group` lets several dispenses be chosen at
// once, `canTake` brings the control that switches between own and all dispenses. A later call
// replaces the whole login, so both flags have to be given each time.
void BillingDialogsTest::signIn(bool group, bool canTake) {
    LoginTagResponse login;
    login.base.status = QStringLiteral("SUCCESS");
    login.user = User::fromJson(Json{{"id_user", "5"}, {"name", "Ana"}});
    login.company = Company::fromJson(Json{{"id_company", "1"},
                                           {"manage_forecourt", "2"},
                                           {"group_gas_authorization", group ? "1" : "0"},
                                           {"can_take_authorization", canTake ? "1" : "0"}});
    // The catalogue request takes its price list, 3, from this operation centre of the login and
    // its warehouse, 5, from the sale point below, while the centre's id, 11, is the one stored in
    // the preferences.
    login.operationCenter =
        QList<OperationCenter>{OperationCenter::fromJson(Json{{"id_price_list", "3"}})};
    login.salePoint = SalePoint::fromJson(Json{{"id_ware_house", "5"}});
    LocalManager::instance().loginTagResponse = login;
}

// The stored company is a different one from the login's: this one decides how amounts look and
// whether tax is added, the login's carries the flags for choosing. Two units at 1000 and 13 %
// show as ₡2,260 with digits "0" and taxManage "0", and as ₡2,000 with taxManage "1".
void BillingDialogsTest::storeCompany(const char* digits, const char* taxManage) {
    PreferencesManager::setCompany(Company::fromJson(
        Json{{"id_company", "1"}, {"mask_number_digits", digits}, {"id_tax_manage", taxManage}}));
}

// Leaving `pump` empty opens the dialog without a tapped pump, and it then starts with the first
// of `pumps`. The listing is requested as part of opening, so its reply must be scripted before
// this call.
TransactionsDialog* BillingDialogsTest::openTransactions(std::optional<Pump> pump,
                                                         QList<Pump> pumps, int transferMs) {
    auto* dialog = new TransactionsDialog(sim_->client(transferMs), std::move(pump),
                                          std::move(pumps), nullptr, kDebounceMs);
    dialog_ = dialog;
    // Connected before the dialog is shown, so that no closing can slip by unrecorded.
    connect(dialog, &DialogShell::closedWith, this,
            [this](const std::optional<QVariant>& result) { result_ = result; });
    showDialogWithInsets(window_.get(), false, dialog);
    // Until the card has been measured its contents have no final place, and a click computed from
    // a row's rectangle could miss. A card that never gets a size makes the helper return null.
    if (!QTest::qWaitFor([dialog] { return !dialog->measuredCardSize().isEmpty(); }, kTimeoutMs))
        return nullptr;
    return dialog;
}

// The shop sale opens straight on the billing page, with no dispenses behind it: its lines come
// from the cart alone.
BillingDialog* BillingDialogsTest::openBilling(int transferMs) {
    auto* dialog = new BillingDialog(sim_->client(transferMs), nullptr, kDebounceMs);
    dialog_ = dialog;
    connect(dialog, &DialogShell::closedWith, this,
            [this](const std::optional<QVariant>& result) { result_ = result; });
    showDialogWithInsets(window_.get(), false, dialog);
    if (!QTest::qWaitFor([dialog] { return !dialog->measuredCardSize().isEmpty(); }, kTimeoutMs))
        return nullptr;
    return dialog;
}

// With `rows` at 0 the page is expected to reach its empty state, otherwise its content state. The
// list is recognised by state and row count, so a test that changes dispenser does well to expect
// a count the former list did not have.
void BillingDialogsTest::awaitTransactions(TransactionsPage* page, qsizetype rows) {
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->state(), rows ? State::content : State::empty, kTimeoutMs);
    QCOMPARE(page->model()->rowCount(), rows);
    // The state can change before the widgets do. Taps need the table itself, which must be in
    // sight exactly when there are rows.
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible() && page->table()->isVisible() == (rows > 0),
                             kTimeoutMs);
}

// The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to the
// table around it. Rows that take no selector are tapped the same way, to show that nothing
// happens.
void BillingDialogsTest::tapRow(TransactionsPage* page, int row) {
    QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {},
                      page->selectorRect(row).center());
}

// Usable once the area is in its lostConnection state. The click goes to the InkWrapper inside the
// indicator, the part that reacts to a tap.
void BillingDialogsTest::tapRetry(BillingListArea* area) {
    QTest::mouseClick(area->lostConnection()->findChild<InkWrapper*>(), Qt::LeftButton);
}

QString BillingDialogsTest::toastText() const {
    if (!dialog_)
        return QStringLiteral("<no dialog>");
    for (Toast* toast : dialog_->findChildren<Toast*>()) {
        if (toast->isVisible() && toast->kind() == Toast::Kind::Error)
            return toast->message();
    }
    return QStringLiteral("<none>");
}

// Either dialog can be the open one, so the helpers built on this serve the transactions dialog
// and the shop dialog alike.
BillingPage* BillingDialogsTest::billingPage() const {
    if (auto* transactions = qobject_cast<TransactionsDialog*>(dialog_.data()))
        return transactions->billingPage();
    if (auto* billing = qobject_cast<BillingDialog*>(dialog_.data()))
        return billing->billingPage();
    return nullptr;
}

// The enum's value is used as the index on the tab bar, so its order must follow the tabs: the
// summary is tab 0 and the products are tab 1. The bar shows up only with its page, hence the wait
// before the click.
void BillingDialogsTest::showTab(BillingPage* page, BillingPage::Tab tab) {
    QTabBar* bar = page->tabBar();
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), kTimeoutMs);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(tab)).center());
    QCOMPARE(page->currentTab(), tab);
}

// Types `text` in place of what the field held and waits for the answer with `rows` rows. The
// caller scripts that answer first. It is recognised by row count and state, which is why a second
// search in one test expects a different count, as 5 and then 500.
ProductTab* BillingDialogsTest::searchProducts(BillingPage* page, const QString& text,
                                               qsizetype rows) {
    if (page->currentTab() != BillingPage::Tab::products)
        showTab(page, BillingPage::Tab::products);
    ProductTab* tab = page->productTab();
    if (!tab)
        return nullptr;
    tab->searchField()->lineEdit()->clear();
    // The keys are typed 10 ms apart, so even a longer text goes out as one search.
    QTest::keyClicks(tab->searchField()->lineEdit(), text, Qt::NoModifier, 10);
    if (!QTest::qWaitFor(
            [tab, rows] {
                return tab->model()->rowCount() == rows &&
                       tab->state() == (rows ? State::content : State::empty);
            },
            kTimeoutMs))
        return nullptr;
    return tab;
}

// Scrolling comes first, because the part's rectangle is read for the row's present place in the
// viewport. Without it a far row, such as 499 of 500, would lie outside the visible area and the
// click would miss.
void BillingDialogsTest::clickPart(ProductTab* tab, int row, Part part) {
    tab->table()->scrollTo(tab->model()->index(row, ProductTableModel::quantity));
    QTest::mouseClick(tab->table()->viewport(), Qt::LeftButton, {},
                      tab->partRect(row, part).center());
}

// Goes through the whole life of the quantity field: tap to open, type, Return to leave. The
// product must already be in the cart, since a row that still offers "Agregar" has no field to
// tap.
void BillingDialogsTest::typeQuantity(ProductTab* tab, int row, const QString& text) {
    clickPart(tab, row, Part::field);
    QLineEdit* editor = nullptr;
    // The lookup is part of the condition, so it is repeated at each try and `editor` ends up
    // pointing at the field once it exists and is visible.
    QTRY_VERIFY_WITH_TIMEOUT(
        (editor = tab->table()->findChild<QLineEdit*>(QStringLiteral("quantityEditor"))) &&
            editor->isVisible(),
        kTimeoutMs);
    QTest::qWait(10); // the tap's select-all runs first
    // The tap is meant to select the old quantity. If it did not, the keys below would be added to
    // it and "7" over "2" would become "27".
    QVERIFY(editor->hasSelectedText() || editor->text().isEmpty());
    // What is typed replaces the whole quantity; nothing typed, or a leading "\b", empties the
    // field first.
    if (text.isEmpty() || text.startsWith(QLatin1Char('\b')))
        QTest::keyClick(editor, Qt::Key_Backspace);
    // "\b7" empties the field and then types 7, which passes through an empty quantity on the way;
    // plain "7" replaces the selected text directly.
    const QString rest = text.startsWith(QLatin1Char('\b')) ? text.mid(1) : text;
    if (!rest.isEmpty())
        QTest::keyClicks(editor, rest);
    // Return ends the editing, as a tap elsewhere would. The editor may be hidden or destroyed by
    // this, so the wait that follows looks it up again instead of using the pointer.
    QTest::keyClick(editor, Qt::Key_Return);
    // The field is left once the key has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(
        !tab->table()->findChild<QLineEdit*>(QStringLiteral("quantityEditor")) ||
            !tab->table()->findChild<QLineEdit*>(QStringLiteral("quantityEditor"))->isVisible(),
        kTimeoutMs);
}

// Showing the summary is what builds its lines from the dispenses and the cart. If the page is
// already on that tab it is left alone, so a test that wants it rebuilt has to go to the products
// first.
SummaryTab* BillingDialogsTest::awaitSummary(BillingPage* page) {
    if (page->currentTab() != BillingPage::Tab::summary)
        showTab(page, BillingPage::Tab::summary);
    SummaryTab* tab = page->summaryTab();
    if (!tab || !QTest::qWaitFor([tab] { return tab->state() != State::loading; }, kTimeoutMs))
        return nullptr;
    return tab;
}

// The texts as drawn, with units, currency and rounding, in contrast to lines(), which holds the
// values handed over. Column 0 is the product's name.
QStringList BillingDialogsTest::summaryColumn(SummaryTab* tab, int column) const {
    QStringList texts;
    for (int row = 0; row < tab->model()->rowCount(); ++row)
        texts << tab->model()->cellText(row, column);
    return texts;
}

// A chosen dispense without a hash would appear as an empty string instead of being left out, so a
// wrong choice shows up in the comparison. In the shop dialog, which has no dispenses, the list is
// empty.
QStringList BillingDialogsTest::chosenHashes() const {
    QStringList hashes;
    if (auto* dialog = qobject_cast<TransactionsDialog*>(dialog_.data())) {
        for (const Transaction& chosen : dialog->selection().selected())
            hashes << chosen.authorizationHash.value_or(QString());
    }
    return hashes;
}

// ---- the transactions page ----

void BillingDialogsTest::rowsShowWhatTheStationSent() {
    sim_->sim().scriptNextReply(
        "GET", kPumpsPath + "2/user",
        transactionsReply(Json::array(
            {transactionJson(1, {{"final_amount", "12345.678"}, {"final_quantity", "15.3"}}),
             invoicedJson(2), transactionJson(3, {{"authorization_hash", nullptr}})})));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    TransactionsPage* page = dialog->transactionsPage();
    awaitTransactions(page, 3);
    const TransactionsTableModel* model = page->model();

    QStringList headers;
    // The first header is empty on purpose: that column holds the radio button or check box.
    for (int column = 0; column < TransactionsTableModel::kColumnCount; ++column)
        headers << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, (QStringList{"", "Fecha", "Consecutivo", "Nombre Cliente", "Despachado Por",
                                   "Producto", "Cantidad", "Monto"}));
    // The date shown is when the pump finished, 14:30, put together from the final date and time,
    // and not the 14:25 of created_at. The expected text comes from the same utility, so the test
    // does not depend on how dates are written.
    const QString when = *Utils::getDateTime(QStringLiteral("2024-03-15 14:30"));
    QStringList first;
    // Starts at 1 because the selector column has no text. The changed amount 12345.678 checks
    // both the thousands separator and the rounding to ₡12,345.68.
    for (int column = 1; column < TransactionsTableModel::kColumnCount; ++column)
        first << model->cellText(0, column);
    QCOMPARE(first, (QStringList{when, "Sin facturar", "Por definir", "Ana Mora", "Súper",
                                 "15.3 Lts", "₡12,345.68"}));
    // A billed dispense shows its document and customer and takes no selector; one without a
    // hash could not be told apart from another, so it takes none either.
    QCOMPARE(model->cellText(1, TransactionsTableModel::number),
             QStringLiteral("001000010100000002"));
    QCOMPARE(model->cellText(1, TransactionsTableModel::customer),
             QStringLiteral("Transportes Tico S.A."));
    QVERIFY(!model->data(model->index(1, 0), TransactionsTableModel::invoiceableRole).toBool());
    // init signs in for single choice, so the one row that may be invoiced shows a radio button.
    QCOMPARE(model->selectorOf(0), TransactionsTableModel::Selector::radio);
    QCOMPARE(model->selectorOf(1), TransactionsTableModel::Selector::none);
    QCOMPARE(model->selectorOf(2), TransactionsTableModel::Selector::none);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("transactionsTitle"))->text(),
             QStringLiteral("Despachos"));
    // The pump handed to the dialog is the one chosen in the menu, and the monitor's empty places
    // are not offered.
    QCOMPARE(page->dispenserMenu()->currentText(), QStringLiteral("2"));
    QCOMPARE(page->dispenserMenu()->labels(), (QStringList{"2", "4", "5"}));
}

void BillingDialogsTest::choosingFollowsTheMode_data() {
    // Taken from the company's flag by way of signIn; it decides between radio buttons and check
    // boxes.
    QTest::addColumn<bool>("group");
    QTest::addColumn<QList<int>>("taps");
    // After each tap: the chosen dispenses by number, "-" for none.
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("total"); // "Total seleccionadas" at the end; empty: not shown

    // Rows: 0 and 1 may be invoiced, 2 is billed, 3 has no hash.
    QTest::newRow("single: a second choice replaces the first, a tap lets go")
        << false << QList<int>{0, 1, 1, 2, 3} << QStringList{"1", "2", "-", "-", "-"} << QString();
    // The third tap lets dispense 1 go while 2 stays, so one is left. The taps on the billed row
    // and on the one without a hash do not change that, and the total reads "1". "1,2" also fixes
    // the order: as chosen.
    QTest::newRow("group: choices add up and let go one by one")
        << true << QList<int>{0, 1, 0, 2, 3} << QStringList{"1", "1,2", "2", "2", "2"} << "1";
}

void BillingDialogsTest::choosingFollowsTheMode() {
    QFETCH(bool, group);
    QFETCH(QList<int>, taps);
    QFETCH(QStringList, chosen);
    QFETCH(QString, total);
    // The second flag is off because the own-or-all control plays no part here.
    signIn(group, false);
    // The last row carries an empty hash, where the row test uses a null one: both count as having
    // none.
    sim_->sim().scriptNextReply(
        "GET", kPumpsPath + "2/user",
        transactionsReply(Json::array({transactionJson(1), transactionJson(2), invoicedJson(3),
                                       transactionJson(4, {{"authorization_hash", ""}})})));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    TransactionsPage* page = dialog->transactionsPage();
    awaitTransactions(page, 4);
    const auto selector = group ? TransactionsTableModel::Selector::checkBox
                                : TransactionsTableModel::Selector::radio;
    QCOMPARE(page->model()->selectorOf(0), selector);
    QCOMPARE(page->model()->selectorOf(1), selector);

    // The choice is compared straight after each tap, without waiting, so it has to be updated
    // within the handling of the click.
    for (qsizetype i = 0; i < taps.size(); ++i) {
        tapRow(page, taps[i]);
        QStringList expected;
        if (chosen[i] != QLatin1String("-"))
            for (const QString& number : chosen[i].split(QLatin1Char(',')))
                expected << hashOf(number.toInt());
        // The lists are compared in order, so a choice kept in the order of the rows instead of
        // the taps would fail.
        QCOMPARE(chosenHashes(), expected);
        // What the rows draw follows the choice.
        for (int row = 0; row < 2; ++row)
            QCOMPARE(page->model()
                         ->data(page->model()->index(row, 0), TransactionsTableModel::selectedRole)
                         .toBool(),
                     expected.contains(hashOf(row + 1)));
    }
    // In single mode the count text stays empty even after a choice, and the row that would hold
    // it is hidden.
    QCOMPARE(page->selectedCountText(), total);
    QCOMPARE(page->findChild<QWidget*>(QStringLiteral("transactionsTotalRow"))->isVisible(), group);
    if (group)
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("selectedCountCaption"))->text(),
                 QStringLiteral("TOTAL SELECCIONADAS"));
}

// Choices are kept by the dialog and not by the list shown, so they outlive the listing they were
// made in. Two dispensers are read one after the other and one dispense is taken from each.
void BillingDialogsTest::groupChoiceSurvivesADispenserChange() {
    signIn(true, false);
    sim_->sim().scriptNextReply("GET", kPumpsPath + "2/user",
                                transactionsReply(Json::array({transactionJson(1)})));
    // Two rows here against one before, so the wait after the change cannot be satisfied by the
    // old list.
    sim_->sim().scriptNextReply(
        "GET", kPumpsPath + "4/user",
        transactionsReply(Json::array({transactionJson(5, {{"pump", "4"}}), transactionJson(6)})));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    TransactionsPage* page = dialog->transactionsPage();
    awaitTransactions(page, 1);
    tapRow(page, 0);

    QComboBox* combo = page->dispenserMenu()->comboBox();
    // Setting the index from code changes what the box shows but does not emit activated, which Qt
    // keeps for a user's choice. The signal is emitted by hand so that the page reacts as it would
    // to one.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(page->selectedPump()->fp, QStringLiteral("4"));
    awaitTransactions(page, 2);
    tapRow(page, 0);
    QCOMPARE(chosenHashes(), (QStringList{hashOf(1), hashOf(5)}));
    // The list now shown holds just one of the two chosen dispenses; the count covers both.
    QCOMPARE(page->selectedCountText(), QStringLiteral("2"));

    // Both dispenses, of two dispensers, go to the billing page.
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    QCOMPARE(dialog->page(), TransactionsDialog::Page::billing);
    SummaryTab* summary = awaitSummary(billingPage());
    QVERIFY(summary);
    QCOMPARE(summary->lines().size(), 2);
    QCOMPARE(summary->lines()[0].authorizationHash, hashOf(1));
    QCOMPARE(summary->lines()[1].authorizationHash, hashOf(5));
}

// The expected paths begin with the request made on opening and then hold one for each move.
void BillingDialogsTest::listingFollowsTheFlagAndTheMode_data() {
    QTest::addColumn<bool>("canTake");
    QTest::addColumn<QString>("pump"); // handed to the dialog; empty: none
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QStringList>("asked");

    // Without the flag the mode control does not exist, and a change of dispenser stays with own
    // dispenses.
    QTest::newRow("own dispenses of the tapped pump, no mode to choose")
        << false << "5" << QStringList{"pump 4"} << QStringList{"5/user", "4/user"};
    // The mode outlives the change of dispenser: pump 5 is first asked for in "Todas", giving "5",
    // and again as "5/user" when "Propias" is tapped. Each of the two changes leaves the other
    // setting alone.
    QTest::newRow("all, then own again") << true << "2" << QStringList{"Todas", "pump 5", "Propias"}
                                         << QStringList{"2/user", "2", "5", "5/user"};
    // With no pump handed over, pump 2 is asked for because it stands first among the monitor's
    // pumps.
    QTest::newRow("no pump: the first pump of the monitor")
        << true << QString() << QStringList{"Todas"} << QStringList{"2/user", "2"};
}

// No reply is scripted, so the simulator gives its own answers. What matters here is the sequence
// of requests and not the rows.
void BillingDialogsTest::listingFollowsTheFlagAndTheMode() {
    QFETCH(bool, canTake);
    QFETCH(QString, pump);
    QFETCH(QStringList, moves);
    QFETCH(QStringList, asked);
    signIn(false, canTake);
    std::optional<Pump> given;
    if (!pump.isEmpty())
        given = pumpNumbered(pump.toLatin1().constData());
    TransactionsDialog* dialog = openTransactions(given, monitorPumps());
    QVERIFY(dialog);
    TransactionsPage* page = dialog->transactionsPage();
    // The first answer must be in before the moves start, or its request could be mixed up with
    // theirs. Whether it has rows does not matter.
    QTRY_VERIFY_WITH_TIMEOUT(page->state() != State::loading, kTimeoutMs);
    // Without the flag the control is absent altogether, not just hidden or disabled.
    QCOMPARE(page->modeControl() != nullptr, canTake);
    if (canTake)
        QCOMPARE(page->modeControl()->segmentButton(0)->text(), QStringLiteral("Propias"));

    for (const QString& move : moves) {
        // Each move must cause a new request. Waiting for it before the next move keeps the order
        // fixed; the full comparison after the loop would also show one request too many.
        const qsizetype before = pathsAsked(sim_->sim(), kPumpsPath).size();
        if (move.startsWith(QLatin1String("pump "))) {
            const QString fp = move.mid(5);
            QComboBox* combo = page->dispenserMenu()->comboBox();
            const int index = page->dispenserMenu()->labels().indexOf(fp);
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        } else {
            QToolButton* segment =
                page->modeControl()->segmentButton(move == QLatin1String("Todas") ? 1 : 0);
            QTest::mouseClick(segment, Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pathsAsked(sim_->sim(), kPumpsPath).size(), before + 1,
                                  kTimeoutMs);
    }
    QStringList expected;
    for (const QString& path : asked)
        expected << kPumpsPath + path;
    QCOMPARE(pathsAsked(sim_->sim(), kPumpsPath), expected);
    const ReceivedRequest* last = sim_->lastRequest(expected.last());
    QVERIFY(last);
    QCOMPARE(last->method, QByteArray("GET"));
    // Pump and mode are told by the path alone, so a body or a query would mean that the request
    // had changed shape.
    QVERIFY(last->body.isEmpty());
    QVERIFY(last->query.isEmpty());
}

// Walks through the two pages with the buttons that belong to both: the same left and right button
// change text and meaning with the page.
void BillingDialogsTest::pagesFollowTheTable() {
    sim_->sim().scriptNextReply("GET", kPumpsPath + "2/user",
                                transactionsReply(Json::array({transactionJson(1)})));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    awaitTransactions(dialog->transactionsPage(), 1);
    QCOMPARE(dialog->leftButton()->text(), QStringLiteral("CANCELAR"));
    QCOMPARE(dialog->rightButton()->text(), QStringLiteral("SIGUIENTE"));

    // Nothing chosen: "SIGUIENTE" stays.
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    QCOMPARE(toastText(), QStringLiteral("Debe seleccionar al menos una transacción. Por favor!"));
    QCOMPARE(dialog->page(), TransactionsDialog::Page::transactions);

    tapRow(dialog->transactionsPage(), 0);
    // The right button was clicked a moment ago. The wait lets Theme::debounceMs go by, so that
    // the next click is taken as a new one and not as a repeat of the first.
    QTest::qWait(Theme::debounceMs + 50);
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    QCOMPARE(dialog->page(), TransactionsDialog::Page::billing);
    QCOMPARE(dialog->leftButton()->text(), QStringLiteral("REGRESAR"));
    QCOMPARE(dialog->rightButton()->text(), QStringLiteral("FACTURAR"));
    BillingPage* page = billingPage();
    QVERIFY(page);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("billingTitle"))->text(),
             QStringLiteral("Facturación"));
    QCOMPARE(page->tabBar()->tabText(0), QStringLiteral("Detalle Compra"));
    QCOMPARE(page->tabBar()->tabText(1), QStringLiteral("Agregar Producto"));
    // The billing page opens on the summary, so this waits for it without changing tab.
    QVERIFY(awaitSummary(page));

    // Back: the choice is emptied and the dispenses are read again, own, of the same pump.
    const qsizetype asked = pathsAsked(sim_->sim(), kPumpsPath).size();
    QTest::mouseClick(dialog->leftButton(), Qt::LeftButton);
    QCOMPARE(dialog->page(), TransactionsDialog::Page::transactions);
    QVERIFY(dialog->selection().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(pathsAsked(sim_->sim(), kPumpsPath).size(), asked + 1, kTimeoutMs);
    QCOMPARE(pathsAsked(sim_->sim(), kPumpsPath).last(), kPumpsPath + QStringLiteral("2/user"));
    QTest::qWait(Theme::debounceMs + 50);
    // A second "SIGUIENTE" proves that the old choice is really gone: if it had been kept, the
    // dialog would move on to the billing page instead of showing the toast.
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    QCOMPARE(dialog->page(), TransactionsDialog::Page::transactions);
    QCOMPARE(toastText(), QStringLiteral("Debe seleccionar al menos una transacción. Por favor!"));

    QTest::mouseClick(dialog->leftButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result_.has_value(), kTimeoutMs);
    // Closed, yet without a result: that is how "CANCELAR" differs from an invoiced sale, and
    // linesOf turns it into no lines at all instead of an empty list.
    QVERIFY(!result_->has_value());
    QVERIFY(!TransactionsDialog::linesOf(*result_));
}

// ---- the billing page ----

void BillingDialogsTest::searchWaitsForTheLastKeyAndSendsTheRequest() {
    sim_->sim().scriptNextReply("POST", kProductsPath,
                                productsReply(Json::array({productJson(101, "Aceite 1L")})));
    QVERIFY(openBilling());
    BillingPage* page = billingPage();
    showTab(page, BillingPage::Tab::products);
    ProductTab* tab = page->productTab();
    QCOMPARE(tab->searchField()->lineEdit()->placeholderText(), QStringLiteral("Buscar..."));
    // Opening the tab asks for nothing. The catalogue is searched only once something has been
    // typed, so this state is neither empty nor loading.
    QCOMPARE(tab->state(), State::nothing);

    // Three keys within about 100 ms, each sooner than the 250 ms of quiet the dialog waits for.
    // Right after the last one no request may have gone out yet.
    QTest::keyClicks(tab->searchField()->lineEdit(), QStringLiteral("ace"), Qt::NoModifier, 30);
    QCOMPARE(pathsAsked(sim_->sim(), kProductsPath).size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tab->state(), State::content, kTimeoutMs);
    // One request in total, so "a" and "ac" were never searched for.
    QCOMPARE(pathsAsked(sim_->sim(), kProductsPath).size(), 1);
    const Json body = Json::parse(sim_->lastRequest(kProductsPath)->body.toStdString());
    // Compared as text, which fixes the order of the keys and the writing of the values as well:
    // ids that the fixtures hold as strings go out as bare numbers. A key added to or moved in the
    // request has to be changed here too.
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(R"({"idCompany":1,"idBussinesGroup":1,"idOperationCenter":11,)"
                            R"("findFilter":3,"value":"ace","rowsOffSet":0,"rowsPerPage":1000,)"
                            R"("idPriceList":3,"idWareHouse":5})"));
    QStringList headers;
    for (int column = 0; column < ProductTableModel::kColumnCount; ++column)
        headers << tab->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, (QStringList{"Código", "Nombre", "Unidades", "Precio", "Cantidad"}));
    QStringList row;
    // The stock "25" is shown with two decimals and the price with currency and separator, while
    // the last cell offers "Agregar" because the cart does not hold the product yet.
    for (int column = 0; column < ProductTableModel::kColumnCount; ++column)
        row << tab->model()->cellText(0, column);
    QCOMPARE(row, (QStringList{"P101", "Aceite 1L", "25.00", "₡1,000.00", "Agregar"}));

    // The cross empties the field: the list goes, and an answer still on its way shows nothing.
    sim_->sim().scriptNextReply("POST", kProductsPath, ScriptedReply::delayed(300));
    // The new key is added to "ace", so a second search starts. Its answer is held back for 300
    // ms, long enough to empty the field while the tab is loading.
    QTest::keyClicks(tab->searchField()->lineEdit(), QStringLiteral("i"));
    QTRY_COMPARE_WITH_TIMEOUT(tab->state(), State::loading, kTimeoutMs);
    QTest::mouseClick(tab->searchField()->clearButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(tab->state(), State::nothing, kTimeoutMs);
    // 600 ms is more than the 300 ms the answer was held back. By now it has come in or been given
    // up, and in neither case may it bring the list back.
    QTest::qWait(600);
    QCOMPARE(tab->state(), State::nothing);
    QVERIFY(!tab->listArea()->isVisible() || !tab->table()->isVisible());
}

// Each row follows one product from not being in the cart, tap by tap. The two expected lists are
// kept apart because the cell and the cart are separate things that could drift apart.
void BillingDialogsTest::cartFollowsTheRowButtons_data() {
    QTest::addColumn<Json>("product");
    QTest::addColumn<QStringList>("taps"); // add, plus, minus
    // After each tap: the row's quantity cell ("Agregar", "AGOTADO" or the field's text) and the
    // cart's quantity of the product ("-" when it is not in the cart).
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("inCart");

    // "Minus" at 1 does not leave a line with quantity 0: the product goes out of the cart and the
    // cell offers "Agregar" again.
    QTest::newRow("whole units: add, plus, minus, minus to zero removes")
        << productJson(101, "Aceite") << QStringList{"add", "plus", "minus", "minus"}
        << QStringList{"1", "2", "1", "Agregar"} << QStringList{"1", "2", "1", "-"};
    // The first tap still puts in one whole unit; the step of 0.01 applies from then on, up and
    // down: 1, 1.01, 1.02, 1.01.
    QTest::newRow("decimal product: add puts 1, plus adds a hundredth")
        << productJson(102, "Queso", {{"is_quantity_decimal", "1"}})
        << QStringList{"add", "plus", "plus", "minus"} << QStringList{"1", "1.01", "1.02", "1.01"}
        << QStringList{"1", "1.01", "1.02", "1.01"};
    // With a stock of 2 the third tap would ask for 3; the quantity stays at 2 and nothing else
    // changes.
    QTest::newRow("plus stops at the stock")
        << productJson(103, "Hielo", {{"quantity_current_period", "2"}})
        << QStringList{"add", "plus", "plus"} << QStringList{"1", "2", "2"}
        << QStringList{"1", "2", "2"};
    // A product out of stock offers no part to tap, so the "add" and the "plus" find nothing at
    // those places and the cart stays empty.
    QTest::newRow("no stock: AGOTADO and no buttons")
        << productJson(104, "Carbón", {{"quantity_current_period", "0"}})
        << QStringList{"add", "plus"} << QStringList{"AGOTADO", "AGOTADO"} << QStringList{"-", "-"};
    // Text that cannot be read as a number is treated like a stock of 0, so the product cannot be
    // sold, instead of counting as having no limit.
    QTest::newRow("stock that is not a number counts as none")
        << productJson(105, "Leña", {{"quantity_current_period", "n/d"}}) << QStringList{"add"}
        << QStringList{"AGOTADO"} << QStringList{"-"};
}

void BillingDialogsTest::cartFollowsTheRowButtons() {
    QFETCH(Json, product);
    QFETCH(QStringList, taps);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, inCart);
    sim_->sim().scriptNextReply("POST", kProductsPath, productsReply(Json::array({product})));
    QVERIFY(openBilling());
    BillingPage* page = billingPage();
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), 1);
    QVERIFY(tab);
    // A copy, so the cart is asked about the same product whatever the taps do to the model.
    const Product shown = tab->model()->product(0);
    for (qsizetype i = 0; i < taps.size(); ++i) {
        const Part part = taps[i] == QLatin1String("add")    ? Part::add
                          : taps[i] == QLatin1String("plus") ? Part::plus
                                                             : Part::minus;
        // In a state without that button, a tap where it would be does nothing.
        clickPart(tab, 0, part);
        QCOMPARE(tab->model()->cellText(0, ProductTableModel::quantity), cells[i]);
        // The quantity is read from the cart itself and not from the cell. 1.0 is written "1", and
        // a product that is not there is written "-", as in the table.
        const QString quantity =
            page->cart().contains(shown)
                ? Utils::formatWithoutTrailingZero(page->cart().quantityOf(shown))
                : QStringLiteral("-");
        QCOMPARE(quantity, inCart[i]);
    }
}

// Each row starts from a product already in the cart and says what one attempt to change its
// quantity leaves behind. Typing is filtered key by key, so a wrong key costs just that key;
// pasted text is taken or refused as a whole.
void BillingDialogsTest::typedQuantitiesNeverReachALine_data() {
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("throughTheField"); // else handed to the tab as pasted text
    // The cart's afterwards; "-": not in the cart, "=": what it held before (2 units, or 1.01).
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message"); // the toast; empty: none

    // The limit is on the quantity itself and has nothing to do with the stock: the rows that type
    // 7 or 1000000 use the same stock of 25.
    const QString tooLarge = QStringLiteral("La cantidad máxima es 99,999");
    QTest::newRow("a quantity") << false << "7" << true << "7" << QString();
    QTest::newRow("zero takes the product out") << false << "0" << true << "-" << QString();
    QTest::newRow("an emptied field takes it out") << false << "" << true << "-" << QString();
    // The quantity is empty for a moment between the two keys. The product must not be lost by
    // that: what counts is what the field holds when it is left.
    QTest::newRow("an emptied field typed again keeps it")
        << false << "\b7" << true << "7" << QString();
    QTest::newRow("a sign is not typed") << false << "-3" << true << "3" << QString();
    // No key gets through, so the selected text is never replaced and the old quantity stays. This
    // differs from the emptied field above, which takes the product out.
    QTest::newRow("letters are not typed") << false << "abc" << true << "=" << QString();
    // The point is refused and the digits on either side of it close up, which makes 25 and not 2
    // or 3.
    QTest::newRow("no decimal point for whole units")
        << false << "2.5" << true << "25" << QString();
    // Each keystroke counts: the last one the maximum allowed stays.
    QTest::newRow("absurd: beyond the maximum")
        << false << "1000000" << true << "10000" << tooLarge;
    // Trace: "1", "1.", "1.2" and "1.23" are taken, and the third decimal is refused without a
    // message. The same text pasted, further down, is refused entirely and does show one.
    QTest::newRow("decimals up to the company's") << true << "1.234" << true << "1.23" << QString();
    QTest::newRow("pasted: negative") << false << "-3" << false << "="
                                      << "Cantidad no válida";
    // A notation that many number parsers accept as 100000; here it is no quantity.
    QTest::newRow("pasted: not a number") << false << "1e5" << false << "="
                                          << "Cantidad no válida";
    QTest::newRow("pasted: too many decimals") << true << "1.234" << false << "="
                                               << "Este producto admite como máximo 2 decimales";
    // One decimal is within what the product allows, so it is the size that refuses it: 99999.5
    // lies just above the maximum.
    QTest::newRow("pasted: absurd") << true << "99999.5" << false << "=" << tooLarge;
}

void BillingDialogsTest::typedQuantitiesNeverReachALine() {
    QFETCH(bool, decimal);
    QFETCH(QString, typed);
    QFETCH(bool, throughTheField);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    sim_->sim().scriptNextReply(
        "POST", kProductsPath,
        productsReply(Json::array(
            {productJson(101, "Aceite", {{"is_quantity_decimal", decimal ? "1" : "0"}})})));
    QVERIFY(openBilling());
    BillingPage* page = billingPage();
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), 1);
    QVERIFY(tab);
    // "Add" and then "plus" start the product at 2, or at 1.01 when it takes decimals. A kept
    // quantity can then be told from one that was reset to 1.
    clickPart(tab, 0, Part::add);
    clickPart(tab, 0, Part::plus);
    const Product shown = tab->model()->product(0);
    const QString before = Utils::formatWithoutTrailingZero(page->cart().quantityOf(shown));
    QCOMPARE(before, decimal ? QStringLiteral("1.01") : QStringLiteral("2"));
    // "=" in the table stands for the quantity read from the cart just above, whichever of the two
    // it was.
    if (quantity == QLatin1String("="))
        quantity = before;

    if (throughTheField) {
        typeQuantity(tab, 0, typed);
    } else {
        // Calling the tab directly gets past the field, which would not let these characters in,
        // and puts the raw text to the tab's own check. Both calls, with the last argument false
        // and then true, must leave the cart as it was.
        tab->onQuantityChanged(0, typed, false);
        tab->onQuantityChanged(0, typed, true);
    }
    const QString inCart = page->cart().contains(shown)
                               ? Utils::formatWithoutTrailingZero(page->cart().quantityOf(shown))
                               : QStringLiteral("-");
    QCOMPARE(inCart, quantity);
    QCOMPARE(toastText(), message.isEmpty() ? QStringLiteral("<none>") : message);
    // The row shows what the cart holds once the field is left.
    QCOMPARE(tab->model()->cellText(0, ProductTableModel::quantity),
             quantity == QLatin1String("-") ? QStringLiteral("Agregar") : quantity);

    // Whatever was typed, the summary's line carries a quantity that can be sold.
    SummaryTab* summary = awaitSummary(page);
    QVERIFY(summary);
    // A cart emptied by typing is the same as one never filled: no line with quantity 0, and the
    // summary shows its empty text.
    if (quantity == QLatin1String("-")) {
        QVERIFY(summary->lines().isEmpty());
        QCOMPARE(summary->findChild<QLabel*>(QStringLiteral("summaryEmpty"))->text(),
                 QStringLiteral("Sin detalle agregado"));
        return;
    }
    QCOMPARE(summary->lines().size(), 1);
    // Compared as numbers, because the line's quantity may be written differently from the cart's:
    // "7.0" against "7".
    QCOMPARE(Utils::parseDecimal(summary->lines()[0].quantity), Utils::parseDecimal(quantity));
}

// Follows a mixed sale from both sources to the lines handed over, with one product sold by the
// litre and one by the unit, since their lines are built differently.
void BillingDialogsTest::linesGoOutDispensesFirstThenTheCart() {
    signIn(true, false);
    sim_->sim().scriptNextReply(
        "GET", kPumpsPath + "2/user",
        transactionsReply(Json::array({transactionJson(1), transactionJson(2)})));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    awaitTransactions(dialog->transactionsPage(), 2);
    // Tapped from the bottom up, so that the order of choice differs from the order of the listing
    // and the test can tell which one the lines follow.
    tapRow(dialog->transactionsPage(), 1);
    tapRow(dialog->transactionsPage(), 0);
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    BillingPage* page = billingPage();
    QVERIFY(awaitSummary(page));

    sim_->sim().scriptNextReply(
        "POST", kProductsPath,
        productsReply(Json::array(
            {productJson(201, "Aditivo", {{"unit_measurement_code", "L"}, {"unit_price", "50"}}),
             productJson(202, "Refresco")})));
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), 2);
    QVERIFY(tab);
    clickPart(tab, 0, Part::add);
    clickPart(tab, 0, Part::plus);
    clickPart(tab, 1, Part::add);

    SummaryTab* summary = awaitSummary(page);
    QVERIFY(summary);
    // The line expected for the product in litres: "add" and "plus" make 2, and its totalLine is
    // filled in as 2 × 50 = 100.0. The quantity is written with a decimal, and the tax percentage
    // is kept on the line without being added to that total.
    OrderItem litres;
    litres.idActivityEconomic = QStringLiteral("523101");
    litres.idProduct = 201;
    litres.productCode = QStringLiteral("P201");
    litres.productName = QStringLiteral("Aditivo");
    litres.quantity = QStringLiteral("2.0");
    litres.totalLine = QStringLiteral("100.0");
    litres.unitPrice = QStringLiteral("50");
    litres.porcentTax = QStringLiteral("13");
    // Starts as a copy, so the economic activity and the tax percentage are shared; the fields
    // that differ are set one by one.
    OrderItem units = litres;
    units.idProduct = 202;
    units.productCode = QStringLiteral("P202");
    units.productName = QStringLiteral("Refresco");
    units.quantity = QStringLiteral("1.0");
    // A product sold by the unit carries no total of its own. Its amount is worked out from price,
    // quantity and tax: 1000 × 1 × 1.13 = 1,130.
    units.totalLine.reset();
    units.unitPrice = QStringLiteral("1000");
    // The dispenses in the order they were chosen, then the cart in the order it was filled.
    const QList<OrderItem> expected{transactionLine(2), transactionLine(1), litres, units};
    QCOMPARE(summary->lines(), expected);
    QCOMPARE(summaryColumn(summary, SummaryTableModel::quantity),
             (QStringList{"12.5 Lts", "12.5 Lts", "2 Lts", "1"}));
    QCOMPARE(summaryColumn(summary, SummaryTableModel::price),
             (QStringList{"₡800.50", "₡800.50", "₡50.00", "₡1,000.00"}));
    // The line in litres shows its stored total, 100, without tax on top, while the one in units
    // shows 1,130 with it.
    QCOMPARE(summaryColumn(summary, SummaryTableModel::amount),
             (QStringList{"₡10,006.25", "₡10,006.25", "₡100.00", "₡1,130.00"}));
    // 10,006.25 twice, plus 100 and 1,130, gives 21,242.50.
    QCOMPARE(summary->totalText(), QStringLiteral("₡21,242.50"));
    QCOMPARE(summary->findChild<QLabel*>(QStringLiteral("summaryTotalCaption"))->text(),
             QStringLiteral("TOTAL VENTA"));

    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result_.has_value(), kTimeoutMs);
    // What the dialog hands over must be the same list the summary showed, field by field and in
    // the same order.
    QCOMPARE(TransactionsDialog::linesOf(*result_), std::optional<QList<OrderItem>>(expected));
    // What goes to the station: no tax percentage, the dispense keys only on dispense lines.
    const Json line = expected[3].toJson();
    QVERIFY(!line.contains("porcentTax") && !line.contains("authorizationHash") &&
            !line.contains("totalLine"));
}

// What happens to the source of a line when the line is removed depends on its kind. The test has
// one of each: a dispense, a product in litres and a product in units.
void BillingDialogsTest::removingALine() {
    sim_->sim().scriptNextReply("GET", kPumpsPath + "2/user",
                                transactionsReply(Json::array({transactionJson(1)})));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    awaitTransactions(dialog->transactionsPage(), 1);
    tapRow(dialog->transactionsPage(), 0);
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    BillingPage* page = billingPage();
    QVERIFY(awaitSummary(page));
    sim_->sim().scriptNextReply(
        "POST", kProductsPath,
        productsReply(Json::array(
            {productJson(201, "Aditivo", {{"unit_measurement_code", "L"}, {"unit_price", "50"}}),
             productJson(202, "Refresco")})));
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), 2);
    QVERIFY(tab);
    clickPart(tab, 0, Part::add);
    clickPart(tab, 1, Part::add);
    SummaryTab* summary = awaitSummary(page);
    QVERIFY(summary);
    QCOMPARE(summaryColumn(summary, 0), (QStringList{"Súper", "Aditivo", "Refresco"}));

    // A whole-unit product leaves the cart with its line.
    QTest::mouseClick(summary->table()->viewport(), Qt::LeftButton, {},
                      summary->removeRect(2).center());
    // The rows move up at once, so an index used for the next removal has to count the rows that
    // are left.
    QCOMPARE(summaryColumn(summary, 0), (QStringList{"Súper", "Aditivo"}));
    // The dialog's own list is the one given out on "FACTURAR", so it has to follow each removal
    // in the summary.
    QCOMPARE(dialog->lines(), summary->lines());
    // Just the product in litres is left in the cart.
    QCOMPARE(page->cart().products().size(), 1);
    // A dispense line and a litre product's line only leave the list shown.
    QTest::mouseClick(summary->table()->viewport(), Qt::LeftButton, {},
                      summary->removeRect(0).center());
    // After the click the product in litres has moved up to row 0. It is removed with the Delete
    // key, which needs a current row and the focus, so this covers the second way of removing a
    // line.
    summary->table()->setCurrentIndex(summary->model()->index(0, 0));
    summary->table()->setFocus();
    QTest::keyClick(summary->table(), Qt::Key_Delete);
    QVERIFY(summary->lines().isEmpty());
    QVERIFY(dialog->lines().isEmpty());
    QCOMPARE(summary->state(), State::empty);
    // Without lines the total is an empty text and not an amount of zero.
    QCOMPARE(summary->totalText(), QString());
    // Shown again, the summary brings them back from the dispenses and the cart.
    showTab(page, BillingPage::Tab::products);
    summary = awaitSummary(page);
    QVERIFY(summary);
    QCOMPARE(summaryColumn(summary, 0), (QStringList{"Súper", "Aditivo"}));
    // The dialog's lines are filled again along with the summary, so a line removed by mistake
    // comes back by changing tabs.
    QCOMPARE(dialog->lines().size(), 2);
}

// Each row gives the company's decimals and tax setting, the products to buy and the amounts that
// should be shown.
void BillingDialogsTest::totalsAreTheLinesAddedAsTheyAre_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("taxManage");
    QTest::addColumn<Json>("products"); // each added once, then plus as often as its "plus"
    QTest::addColumn<QStringList>("lines");
    // In the row with the halves the rounded lines would add up to 0.13 + 0.13 + 40.31 = 40.57,
    // one hundredth more than the total expected.
    QTest::addColumn<QString>("total");

    // 2 × 1000 × 1.13 = 2,260.
    QTest::newRow("tax added, no decimals")
        << "0"
        << "0" << Json::array({productJson(1, "A", {{"plus", 1}})}) << QStringList{"₡2,260"}
        << "₡2,260";
    // The same sale without the tax added: 2 × 1000 = 2,000.
    QTest::newRow("tax managed by the company")
        << "0"
        << "1" << Json::array({productJson(1, "A", {{"plus", 1}})}) << QStringList{"₡2,000"}
        << "₡2,000";
    // 0.125 + 0.125 + 1.07 × 33.335 × 1.13 = 40.5553485: each line is rounded where it is shown,
    // the total only once.
    QTest::newRow("halves are rounded only where shown")
        << "2"
        << "0"
        << Json::array({productJson(1, "A", {{"unit_price", "0.125"}, {"porcent_tax", "0"}}),
                        productJson(2, "B", {{"unit_price", "0.125"}, {"porcent_tax", "0"}}),
                        productJson(3, "C",
                                    {{"unit_price", "33.335"},
                                     {"porcent_tax", "13"},
                                     {"is_quantity_decimal", "1"},
                                     {"plus", 7}})})
        << QStringList{"₡0.13", "₡0.13", "₡40.31"} << "₡40.56";
    // 3 × 745.333 = 2235.999, shown as 2,236.00. The product has 13 % tax like the others, but for
    // one sold in litres it is not added.
    QTest::newRow("litres at a price with many decimals")
        << "2"
        << "0"
        << Json::array({productJson(
               1, "A", {{"unit_measurement_code", "L"}, {"unit_price", "745.333"}, {"plus", 2}})})
        << QStringList{"₡2,236.00"} << "₡2,236.00";
}

void BillingDialogsTest::totalsAreTheLinesAddedAsTheyAre() {
    QFETCH(QString, digits);
    QFETCH(QString, taxManage);
    QFETCH(Json, products);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    // Replaces the company that init stored, before the dialog is built and any amount is worked
    // out.
    storeCompany(digits.toLatin1().constData(), taxManage.toLatin1().constData());
    sim_->sim().scriptNextReply("POST", kProductsPath, productsReply(products));
    QVERIFY(openBilling());
    BillingPage* page = billingPage();
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), products.size());
    QVERIFY(tab);
    for (int row = 0; row < int(products.size()); ++row) {
        clickPart(tab, row, Part::add);
        // The count is the test's own key inside the product's JSON and is read back from there; a
        // product without it is tapped once, on "Agregar", and no more.
        for (int plus = 0; plus < products[row].value("plus", 0); ++plus)
            clickPart(tab, row, Part::plus);
    }
    SummaryTab* summary = awaitSummary(page);
    QVERIFY(summary);
    QCOMPARE(summaryColumn(summary, SummaryTableModel::amount), lines);
    QCOMPARE(summary->totalText(), total);
    // The invoice page charges the lines added as they are, which the summary shows rounded.
    const std::optional<double> charged = SaleAmounts::total(summary->lines(), taxManage);
    QVERIFY(charged);
    // Two functions are held to the same figure with an exact comparison: the total of the summary
    // and the one used for the invoice. If one of them rounded along the way, they would part.
    QCOMPARE(*charged, DocumentComposer::invoiceTotal(summary->lines(), taxManage).value());
    // The total is rounded here for the first time, when it is turned into text.
    QCOMPARE(SaleAmounts::amountText(*charged, digits.toInt()), total);
}

// The rows are to be painted, not built from widgets, so that an answer of hundreds of products
// costs no more than a short one. The count of child widgets is what shows it.
void BillingDialogsTest::aLongAnswerAddsNoWidgetPerRow() {
    sim_->sim().scriptNextReply("POST", kProductsPath, productsReply(manyProducts(5)));
    QVERIFY(openBilling());
    BillingPage* page = billingPage();
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), 5);
    QVERIFY(tab);
    // Taken with five rows in the list and covering children at any depth, so a button or a field
    // made for each row would make the second count larger.
    const qsizetype fewRows = tab->findChildren<QWidget*>().size();
    sim_->sim().scriptNextReply("POST", kProductsPath, productsReply(manyProducts(500)));
    tab = searchProducts(page, QStringLiteral("b"), 500);
    QVERIFY(tab);
    QCOMPARE(tab->findChildren<QWidget*>().size(), fewRows);
    // The list keeps to its height and scrolls; the last row can be reached and used.
    QVERIFY(tab->table()->height() <= ProductTab::kListMaxHeight + 60);
    // Product 600 is in row 499, which clickPart first has to scroll into view.
    clickPart(tab, 499, Part::add);
    QCOMPARE(page->cart().products().size(), 1);
    QCOMPARE(page->cart().products()[0].idProduct, QStringLiteral("600"));
}

// The invoice button goes by the lines the summary last built and not by the cart, so a product
// just added counts only once the summary has been shown again.
void BillingDialogsTest::shopSaleInvoicesWhatTheSummaryLastBuilt() {
    sim_->sim().scriptNextReply("POST", kProductsPath,
                                productsReply(Json::array({productJson(101, "Aceite")})));
    BillingDialog* dialog = openBilling();
    QVERIFY(dialog);
    BillingPage* page = billingPage();
    // Builds the summary while the cart is still empty, which is the state the first click on the
    // button meets.
    SummaryTab* summary = awaitSummary(page);
    QVERIFY(summary);
    QCOMPARE(summary->state(), State::empty);
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), 1);
    QVERIFY(tab);
    clickPart(tab, 0, Part::add);
    // Still on "Agregar Producto": the summary last built had no line.
    QTest::mouseClick(dialog->invoiceButton(), Qt::LeftButton);
    QCOMPARE(toastText(), QStringLiteral("Debe agregar algún detalle para facturar. Por favor!"));
    // The dialog must still be open after the refusal, with no result given.
    QVERIFY(!result_);

    // Going to the summary builds its lines again, now with the product.
    QVERIFY(awaitSummary(page));
    QTest::qWait(Theme::debounceMs + 50);
    QTest::mouseClick(dialog->invoiceButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result_.has_value(), kTimeoutMs);
    const std::optional<QList<OrderItem>> lines = BillingDialog::linesOf(*result_);
    QVERIFY(lines);
    QCOMPARE(lines->size(), 1);
    QCOMPARE(lines->first().productCode, QStringLiteral("P101"));
    QCOMPARE(lines->first().quantity, QStringLiteral("1.0"));
}

// ---- faults ----

void BillingDialogsTest::faults_data() {
    QTest::addColumn<QString>("call"); // "products", "own", "all"
    QTest::addColumn<ScriptedReply>("reply");
    // One list of failures serves the three calls. The body with the wrong types therefore carries
    // both "products" and "authorization", so that whichever key is read holds something that is
    // not a list.
    const QList<std::pair<const char*, ScriptedReply>> faults{
        {"refusal", ScriptedReply::refusal(QStringLiteral("Bodega no encontrada"))},
        {"500 with an envelope", ScriptedReply::serverError(QStringLiteral("Falla interna"))},
        {"malformed body", ScriptedReply::malformedBody()},
        {"wrong JSON type", ScriptedReply::json(R"({"status":"SUCCESS","msg":"ok",)"
                                                R"("products":"ninguno","authorization":7})")},
        {"slow beyond the transfer time-out", ScriptedReply::delayed(kShortTransferMs + 1200)},
        {"dropped connection", ScriptedReply::dropped()},
    };
    // Three calls by six failures make 18 rows, named after both, such as "own, refusal".
    for (const char* call : {"products", "own", "all"}) {
        for (const auto& [fault, reply] : faults)
            QTest::addRow("%s, %s", call, fault) << QString::fromLatin1(call) << reply;
    }
}

// The course is the same for each call: a good answer and a choice, then the failure, then a tap
// on the indicator that repeats the request. What had been chosen before the failure must still be
// there afterwards.
void BillingDialogsTest::faults() {
    QFETCH(QString, call);
    QFETCH(ScriptedReply, reply);
    // Both flags are on: group mode so that choices of two dispensers can add up, and the
    // own-or-all control so that "all" can be reached.
    signIn(true, true);
    if (call == QLatin1String("products")) {
        // The first search succeeds and puts a product in the cart, which gives the failure
        // something it could lose.
        sim_->sim().scriptNextReply("POST", kProductsPath,
                                    productsReply(Json::array({productJson(101, "Aceite")})));
        QVERIFY(openBilling(kShortTransferMs));
        BillingPage* page = billingPage();
        ProductTab* tab = searchProducts(page, QStringLiteral("a"), 1);
        QVERIFY(tab);
        clickPart(tab, 0, Part::add);

        sim_->sim().scriptNextReply("POST", kProductsPath, reply);
        // One more key makes "ab" and starts a new search, which meets the scripted failure.
        QTest::keyClicks(tab->searchField()->lineEdit(), QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(tab->state(), State::lostConnection, kTimeoutMs);
        QVERIFY(tab->listArea()->lostConnection()->isVisible());
        QVERIFY(
            !tab->listArea()->findChild<QWidget*>(QStringLiteral("productsLoading"))->isVisible());
        QCOMPARE(tab->listArea()->lostConnection()->accessibleName(),
                 FirstPageErrorIndicator::lostConnectionText());
        // The text stays in the field, so the retry has something to repeat.
        QCOMPARE(tab->searchField()->text(), QStringLiteral("ab"));
        QCOMPARE(page->cart().products().size(), 1);

        sim_->sim().scriptNextReply(
            "POST", kProductsPath,
            productsReply(Json::array({productJson(101, "Aceite"), productJson(102, "Agua")})));
        tapRetry(tab->listArea());
        QTRY_COMPARE_WITH_TIMEOUT(tab->state(), State::content, kTimeoutMs);
        QCOMPARE(tab->model()->rowCount(), 2);
        const Json body = Json::parse(sim_->lastRequest(kProductsPath)->body.toStdString());
        // The retry sends the text of the search that failed and not the one of the last good
        // answer.
        QCOMPARE(body.at("value").get<std::string>(), std::string("ab"));
        // The product in the cart shows as such in the new answer, and is still billed.
        QCOMPARE(tab->model()->cellText(0, ProductTableModel::quantity), QStringLiteral("1"));
        SummaryTab* summary = awaitSummary(page);
        QVERIFY(summary);
        QCOMPARE(summaryColumn(summary, 0), QStringList{"Aceite"});
        QVERIFY(!dialog_->hasClosed());
        // The product search is done at this point; what follows belongs to the two pump listings.
        return;
    }

    const bool all = call == QLatin1String("all");
    sim_->sim().scriptNextReply("GET", kPumpsPath + "2/user",
                                transactionsReply(Json::array({transactionJson(1)})));
    // The short time-out is for the slow reply. With the default one, the page might still be
    // loading when the test stops waiting.
    TransactionsDialog* dialog =
        openTransactions(pumpNumbered("2"), monitorPumps(), kShortTransferMs);
    QVERIFY(dialog);
    TransactionsPage* page = dialog->transactionsPage();
    awaitTransactions(page, 1);
    tapRow(page, 0);
    QCOMPARE(page->selectedCountText(), QStringLiteral("1"));

    // The failure comes for another dispenser, in the mode under test.
    const QString path = kPumpsPath + (all ? QStringLiteral("4") : QStringLiteral("4/user"));
    // The mode is changed first and with an answer of its own, an empty list, so that the failure
    // scripted afterwards is met by the change of dispenser and by nothing else.
    if (all) {
        sim_->sim().scriptNextReply("GET", kPumpsPath + "2", transactionsReply(Json::array()));
        QTest::mouseClick(page->modeControl()->segmentButton(1), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->state(), State::empty, kTimeoutMs);
    }
    sim_->sim().scriptNextReply("GET", path, reply);
    QComboBox* combo = page->dispenserMenu()->comboBox();
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QTRY_COMPARE_WITH_TIMEOUT(page->state(), State::lostConnection, kTimeoutMs);
    QVERIFY(page->listArea()->lostConnection()->isVisible());
    // In "all" mode the choice has by now outlived three listings: the first one, the empty one
    // and the one that failed.
    QCOMPARE(chosenHashes(), QStringList{hashOf(1)});
    QCOMPARE(page->selectedCountText(), QStringLiteral("1"));
    QVERIFY(page->mode() == (all ? Transactions::all : Transactions::own));

    // A dispense with another number than the chosen one, so the tap below adds to the choice
    // instead of letting it go.
    sim_->sim().scriptNextReply("GET", path, transactionsReply(Json::array({transactionJson(8)})));
    tapRetry(page->listArea());
    awaitTransactions(page, 1);
    // The retry asks for the same pump in the same mode, although the page has nothing of either
    // to show.
    QCOMPARE(pathsAsked(sim_->sim(), kPumpsPath).last(), path);
    tapRow(page, 0);
    QCOMPARE(chosenHashes(), (QStringList{hashOf(1), hashOf(8)}));
    QVERIFY(!dialog->hasClosed());
}

// ---- looks ----

void BillingDialogsTest::screenshots_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void BillingDialogsTest::screenshots() {
    QFETCH(QSize, window);
    window_->resize(window);
    signIn(true, true);
    // One of each kind of row: chosen, billed and with a very long attendant's name, then six
    // plain ones to fill the list.
    Json rows = Json::array(
        {transactionJson(1), invoicedJson(2),
         transactionJson(3, {{"person_name", "María Fernanda Rodríguez Villalobos de la Montaña"},
                             {"final_amount", "125000.5"}})});
    for (int i = 4; i <= 9; ++i)
        rows.push_back(transactionJson(i));
    sim_->sim().scriptNextReply("GET", kPumpsPath + "2/user", transactionsReply(rows));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    awaitTransactions(dialog->transactionsPage(), 9);
    tapRow(dialog->transactionsPage(), 0);
    tapRow(dialog->transactionsPage(), 2);
    // Gives the page time to come to rest, so that the picture does not catch it halfway.
    QTest::qWait(500);
    const QString size = QTest::currentDataTag();
    grabIfAsked(dialog, QStringLiteral("transactions-") + size);
    // The page must fit the card: the header and the first rows in sight, nothing cut off.
    QVERIFY(dialog->card()->geometry().contains(
        dialog->transactionsPage()->mapTo(dialog, QPoint(0, 0))));
    QVERIFY(dialog->rightButton()->isVisible());

    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    BillingPage* page = billingPage();
    QVERIFY(awaitSummary(page));
    sim_->sim().scriptNextReply("POST", kProductsPath, productsReply(manyProducts(40)));
    ProductTab* tab = searchProducts(page, QStringLiteral("a"), 40);
    QVERIFY(tab);
    // Row 1 gets two units and row 3 gets one, so the picture shows products in the cart next to
    // others that still offer "Agregar".
    clickPart(tab, 1, Part::add);
    clickPart(tab, 1, Part::plus);
    clickPart(tab, 3, Part::add);
    QTest::qWait(500);
    grabIfAsked(dialog, QStringLiteral("products-") + size);
    QVERIFY(awaitSummary(page));
    QTest::qWait(500);
    grabIfAsked(dialog, QStringLiteral("summary-") + size);
    QVERIFY(dialog->rightButton()->isVisible());
    // The button's lower edge is brought into the dialog's coordinates to compare it with the
    // card. QRect::bottom() is the last row inside the rectangle, one less than top plus height,
    // hence the + 1.
    QVERIFY(dialog->rightButton()->mapTo(dialog, QPoint(0, dialog->rightButton()->height())).y() <=
            dialog->card()->geometry().bottom() + 1);
}

// A touch that begins on something that can be tapped may turn out to be a drag. Both lists are
// dragged from exactly such a spot, and then tapped.
void BillingDialogsTest::aFingerScrollsTheListsAndTapsTheirRows() {
    signIn(true, true);
    Json rows = Json::array();
    for (int number = 1; number <= 12; ++number)
        rows.push_back(transactionJson(number));
    sim_->sim().scriptNextReply("GET", kPumpsPath + "2/user", transactionsReply(rows));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    TransactionsPage* page = dialog->transactionsPage();
    awaitTransactions(page, 12);
    Finger finger;

    // Dispenses: a drag over the rows moves them and chooses none; a tap chooses one.
    QTableView* table = page->table();
    // A list that fits entirely has nothing to scroll, so the test first makes sure that the rows
    // overflow.
    QTRY_VERIFY_WITH_TIMEOUT(table->verticalScrollBar()->maximum() > 0, kTimeoutMs);
    // The middle of a selector, where a plain tap would choose the dispense.
    const QPoint start = page->selectorRect(2).center();
    finger.drag(table->viewport(), start, start - QPoint(0, 150));
    // The finger moved 150 px. The list has to follow for at least 100 of them, and the value
    // actually reached is printed if it does not.
    QVERIFY2(table->verticalScrollBar()->value() >= 100,
             qPrintable(QString::number(table->verticalScrollBar()->value())));
    // The list can glide on after the finger has left. The row in the middle is looked up only
    // once it has stopped, or the tap would land on another one.
    QVERIFY(Finger::awaitRest(table));
    QVERIFY(chosenHashes().isEmpty());
    const int row = table->rowAt(table->viewport()->height() / 2);
    // Confirms that the row tapped next is not one of those at the top when the drag began.
    QVERIFY(row > 2);
    finger.tap(table->viewport(), page->selectorRect(row).center());
    // Row r holds dispense r + 1, as the rows were numbered from 1.
    QCOMPARE(chosenHashes(), QStringList{hashOf(row + 1)});

    // Products: a drag that starts on "Agregar" adds nothing; a tap on one adds it.
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    BillingPage* billing = billingPage();
    QVERIFY(awaitSummary(billing));
    sim_->sim().scriptNextReply("POST", kProductsPath, productsReply(manyProducts(40)));
    ProductTab* tab = searchProducts(billing, QStringLiteral("a"), 40);
    QVERIFY(tab);
    QTableView* products = tab->table();
    QTRY_VERIFY_WITH_TIMEOUT(products->verticalScrollBar()->maximum() > 0, kTimeoutMs);
    const QPoint add = tab->partRect(2, Part::add).center();
    finger.drag(products->viewport(), add, add - QPoint(0, 150));
    QVERIFY2(products->verticalScrollBar()->value() >= 100,
             qPrintable(QString::number(products->verticalScrollBar()->value())));
    QVERIFY(Finger::awaitRest(products));
    // The whole list is checked, not just the row where the drag began, because the finger passes
    // over others on its way.
    for (int product = 0; product < tab->model()->rowCount(); ++product)
        QVERIFY(tab->model()->stateOf(product) != ProductTableModel::QuantityState::inCart);
    const int shown = products->rowAt(products->viewport()->height() / 2);
    QVERIFY(shown > 2);
    finger.tap(products->viewport(), tab->partRect(shown, Part::add).center());
    QTRY_COMPARE_WITH_TIMEOUT(tab->model()->stateOf(shown),
                              ProductTableModel::QuantityState::inCart, kTimeoutMs);
}

void BillingDialogsTest::aSecondTapOnAnOpenQuantityChoosesItAll() {
    signIn(true, true);
    sim_->sim().scriptNextReply("POST", kProductsPath, productsReply(manyProducts(5)));
    QVERIFY(openBilling());
    ProductTab* tab = searchProducts(billingPage(), QStringLiteral("a"), 5);
    QVERIFY(tab);
    // Two taps bring the quantity to 2, so the text expected in the field differs from what the
    // first tap alone would leave.
    clickPart(tab, 1, Part::add);
    clickPart(tab, 1, Part::plus);
    clickPart(tab, 1, Part::field);
    QLineEdit* editor = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (editor = tab->table()->findChild<QLineEdit*>(QStringLiteral("quantityEditor"))) &&
            editor->isVisible(),
        kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(editor->selectedText(), QStringLiteral("2"), kTimeoutMs);
    // The field is open: a tap on it, by mouse or by finger, chooses the whole text again, so
    // the next digits replace it instead of being added or refused.
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(2, editor->height() / 2));
    // The selection may be made just after the click has been handled, so the event loop gets a
    // moment to run.
    QTest::qWait(20);
    QCOMPARE(editor->selectedText(), QStringLiteral("2"));
    QTest::keyClicks(editor, QStringLiteral("4"));
    QCOMPARE(editor->text(), QStringLiteral("4"));
    // Moving the cursor drops any selection, so the one checked next can only come from the
    // finger's tap.
    editor->setCursorPosition(0);
    // This time near the right edge, beyond the digit, where a cursor would stand after the text
    // and the next key would be added to it.
    Finger().tap(editor, QPoint(editor->width() - 3, editor->height() / 2));
    QTest::qWait(20);
    QCOMPARE(editor->selectedText(), QStringLiteral("4"));
    QTest::keyClicks(editor, QStringLiteral("3"));
    QCOMPARE(editor->text(), QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Read through the model, to see that the typed 3 went past the editor and reached the row.
    QTRY_COMPARE_WITH_TIMEOUT(tab->model()
                                  ->index(1, ProductTableModel::quantity)
                                  .data(ProductTableModel::fieldTextRole)
                                  .toString(),
                              QStringLiteral("3"), kTimeoutMs);
}

// The three numbers of a column act as its fixed width, its weight in sharing what is left, and
// the width its text needs. The last column also takes the pixels lost in rounding down.
void BillingDialogsTest::columnWidths_data() {
    using Columns = QList<BillingTableStyle::Column>;
    QTest::addColumn<int>("width");
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<QList<int>>("widths");
    // 100 − 10 leaves 90, shared 1 to 3: 22.5 becomes 22, and the last column gets 68.
    QTest::newRow("by weight, the last takes the rest")
        << 100 << Columns{{10, 0, 0}, {0, 1, 0}, {0, 3, 0}} << QList<int>{10, 22, 68};
    // By weight the shares would be 25, 25 and 50. The second column needs 70 and gets it, and the
    // remaining 30 are shared 1 to 2 as 10 and 20.
    QTest::newRow("a need above its share is met, the others share the rest")
        << 100 << Columns{{0, 1, 0}, {0, 1, 70}, {0, 2, 0}} << QList<int>{10, 70, 20};
    // A need is a lower bound and not a wish: both shares of 50 already cover the 10.
    QTest::newRow("needs below their shares change nothing")
        << 100 << Columns{{0, 1, 10}, {0, 1, 10}} << QList<int>{50, 50};
    // The needs add up to 160 with 120 to give. The 20 is met first, and the 100 left are halved
    // between the two that want more, so neither gets its need.
    QTest::newRow("not every need fits: the least needs first, the widest share alike")
        << 120 << Columns{{0, 1, 80}, {0, 1, 20}, {0, 1, 60}} << QList<int>{50, 20, 50};
    // The fixed width is kept although it is more than there is, and the other column comes out at
    // 0 and never below.
    QTest::newRow("no room at all") << 20 << Columns{{30, 0, 0}, {0, 1, 40}} << QList<int>{30, 0};
}

void BillingDialogsTest::columnWidths() {
    QFETCH(int, width);
    QFETCH(QList<BillingTableStyle::Column>, columns);
    QFETCH(QList<int>, widths);
    QCOMPARE(BillingTableStyle::columnWidths(width, columns), widths);
}

void BillingDialogsTest::longTextsTakeTheRoomOthersLeave_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("attendant");
    // Says which check applies: no text cut at all, or just those in the customer and attendant
    // columns.
    QTest::addColumn<bool>("everythingFits");
    for (const QSize window : {QSize(1366, 768), QSize(1920, 1080)}) {
        // The size opens the name of the row, which also ends up in the name of its picture.
        const QByteArray size =
            QByteArray::number(window.width()) + 'x' + QByteArray::number(window.height());
        QTest::newRow(size + ", a long customer name")
            << window << QStringLiteral("Ana Mora") << true;
        QTest::newRow(size + ", two long names")
            << window << QStringLiteral("María Fernanda Rodríguez Villalobos de la Montaña")
            << false;
    }
}

void BillingDialogsTest::longTextsTakeTheRoomOthersLeave() {
    QFETCH(QSize, window);
    QFETCH(QString, attendant);
    QFETCH(bool, everythingFits);
    window_->resize(window);
    signIn(true, true);
    Json invoiced = invoicedJson(2);
    // Both names are long. In the rows where not everything fits, the customer's is longer still
    // and meets a long attendant's name in another row of the list.
    invoiced["customer_name"] =
        everythingFits ? "Transportes y Distribuidora del Pacífico S.A."
                       : "Transportes y Distribuidora Centroamericana del Pacífico S.A.";
    Json rows = Json::array({transactionJson(1), invoiced,
                             transactionJson(3, {{"person_name", attendant.toStdString()},
                                                 {"final_amount", "125000.5"}})});
    sim_->sim().scriptNextReply("GET", kPumpsPath + "2/user", transactionsReply(rows));
    TransactionsDialog* dialog = openTransactions(pumpNumbered("2"), monitorPumps());
    QVERIFY(dialog);
    TransactionsPage* page = dialog->transactionsPage();
    awaitTransactions(page, 3);
    QTest::qWait(300);
    // Turns the row's name into one fit for a file: "1366x768, two long names" becomes
    // "1366x768-two_long_names".
    grabIfAsked(dialog, QStringLiteral("transactions_long_texts-") +
                            QString::fromLatin1(QTest::currentDataTag())
                                .replace(QStringLiteral(", "), QStringLiteral("-"))
                                .replace(QLatin1Char(' '), QLatin1Char('_')));
    // A text is shown whole, shrunk at most to the smallest size, wherever the row has room
    // for it: a column with room to spare gives it to a longer one. When not everything fits,
    // only the longest texts are cut: the date, number, product, quantity and amount never.
    QTableView* table = page->table();
    QAbstractItemModel* model = table->model();
    // What a cell shows: its text at the size the delegate picks for the room, cut to fit.
    const auto shown = [table](const QString& text, int room) {
        // Works out the text as the delegate would draw it, using the delegate's own choice of
        // size, and then cuts it to the room. If the result equals the full text, nothing was cut.
        QFont font = table->font();
        font.setPixelSize(TransactionRowDelegate::fittedTextSize(font, text, room));
        return QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
    };
    using Column = TransactionsTableModel::Column;
    const QList<int> mayBeCut{Column::customer, Column::attendant};
    int used = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Added up before the loop skips any column, so that the sum covers the whole width of the
        // table, the selector included.
        used += table->columnWidth(column);
        if (column == Column::selector || (!everythingFits && mayBeCut.contains(column)))
            continue;
        // The padding on both sides is not available to the text.
        const int room = table->columnWidth(column) - 2 * BillingTableStyle::kCellPadding;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, column).data().toString();
            QVERIFY2(shown(text, room) == text,
                     qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(room)));
        }
    }
    // The columns fill the viewport exactly: neither a gap at the right nor a need to scroll
    // sideways.
    QCOMPARE(used, table->viewport()->width());
    if (!everythingFits) {
        // The two long names share alike what the others leave.
        const int customer = table->columnWidth(Column::customer);
        const int person = table->columnWidth(Column::attendant);
        // Two pixels are allowed for rounding and for what the last share takes up.
        QVERIFY2(std::abs(customer - person) <= 2,
                 qPrintable(QStringLiteral("%1 and %2").arg(customer).arg(person)));
    }
}

// The one test that scripts no reply: sign-in, listing, search, issue and printing are answered by
// the simulator's own data, so what one step changes there is seen by the next.
void BillingDialogsTest::invoicedDispensesAreNoLongerOffered() {
    // The attendant of tag 2001 signs in as the pump monitor's tag login does, at the station of
    // the company that bills from the forecourt (dispenses billed together, taxes managed by the
    // company), and bills his finished dispenses of pump 1 with two shop products.
    PreferencesManager::setCompany(Company::fromJson(
        Json{{"id_company", "2"}, {"mask_number_digits", "2"}, {"id_tax_manage", "1"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "21"}}));
    std::optional<Pump> pump;
    // The pump is taken from the simulator's list for centre 21, the one just stored, so that its
    // data agree with what the station knows.
    for (const Json& entry : sim_->sim().pumps(QStringLiteral("21")))
        if (entry["fp"] == "1")
            pump = Pump::fromJson(entry);
    QVERIFY(pump);
    LoginPumpBloc login(Repository(ApiProvider(sim_->client())));
    // This login takes the place of the one from init, which allowed a single dispense. The two
    // choices made below depend on the flag that comes with it.
    const Outcome<std::optional<LoginTagResponse>> signedIn =
        awaitTask(login.validateUser(QStringLiteral("2001"), pump));
    QVERIFY(signedIn.value && *signedIn.value && (*signedIn.value)->base.isSuccess());

    TransactionsDialog* dialog = openTransactions(pump, {*pump});
    QVERIFY(dialog);
    TransactionsPage* transactions = dialog->transactionsPage();
    QTRY_COMPARE_WITH_TIMEOUT(transactions->state(), State::content, kTimeoutMs);
    const qsizetype offered = transactions->model()->rowCount();
    // Counted with the same rule that decides whether a row may be chosen, so that the number can
    // be compared after the sale. The list may also hold dispenses already billed, hence two
    // figures.
    int invoiceableBefore = 0;
    for (int row = 0; row < offered; ++row)
        invoiceableBefore +=
            TransactionSelection::canCreateInvoice(transactions->model()->transaction(row)) ? 1 : 0;
    QVERIFY(invoiceableBefore >= 2);
    // The first two rows are tapped on the assumption that both can be invoiced; the check on the
    // number chosen right after fails if the simulator's data no longer put such rows there.
    tapRow(transactions, 0);
    tapRow(transactions, 1);
    const QStringList billed = chosenHashes();
    QCOMPARE(billed.size(), 2);
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    BillingPage* page = billingPage();
    QVERIFY(awaitSummary(page));
    showTab(page, BillingPage::Tab::products);
    ProductTab* tab = page->productTab();
    // Typed directly and not through searchProducts, because how many products match is up to the
    // simulator's catalogue. Two are enough.
    QTest::keyClicks(tab->searchField()->lineEdit(), QStringLiteral("cafe"), Qt::NoModifier, 10);
    QTRY_VERIFY_WITH_TIMEOUT(tab->state() == State::content && tab->model()->rowCount() >= 2,
                             kTimeoutMs);
    clickPart(tab, 0, Part::add);
    clickPart(tab, 1, Part::add);
    SummaryTab* summary = awaitSummary(page);
    QVERIFY(summary);
    // Two dispenses and two products.
    QCOMPARE(summary->lines().size(), 4);
    // Kept as text, to be compared with what the invoice page shows for the same lines.
    const QString total = summary->totalText();
    QTest::mouseClick(dialog->rightButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result_.has_value(), kTimeoutMs);
    const std::optional<QList<OrderItem>> lines = TransactionsDialog::linesOf(*result_);
    QVERIFY(lines && lines->size() == 4);

    // The invoice page issues one ticket for the four lines, its total the summary's.
    auto* invoice = new InvoicePage(sim_->client(), *(*signedIn.value)->user, *lines, {});
    window_->setLayout(new QVBoxLayout);
    window_->layout()->addWidget(invoice);
    QTRY_VERIFY_WITH_TIMEOUT(invoice->isLoaded(), kTimeoutMs);
    QCOMPARE(invoice->bloc()->totalText(*lines), total);
    auto* finish = invoice->findChild<DebouncedButton*>(QStringLiteral("finishButton"));
    QTRY_VERIFY_WITH_TIMEOUT(finish->isVisible(), kTimeoutMs);
    QTest::mouseClick(finish, Qt::LeftButton);
    // The dialog for printing appears once the document has been issued, so waiting for it also
    // guarantees that the simulator has recorded the document before it is read.
    PrintConfirmationDialog* print = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((print = window_->findChild<PrintConfirmationDialog*>()), kTimeoutMs);
    const QList<DocumentBook::Document> issued = sim_->sim().issuedDocuments();
    QCOMPARE(issued.size(), 1);
    // The four lines make one document, and only the two that are dispenses refer to an
    // authorization.
    QCOMPARE(issued.first().authorizationIds.size(), 2);
    // Printed on "IMPRIMIR", once.
    QTest::mouseClick(print->findChild<DebouncedButton*>(QStringLiteral("printButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(sim_->sim().printedDocuments().size(), 1, kTimeoutMs);
    // What was printed is the document just issued.
    QCOMPARE(sim_->sim().printedDocuments().first().number, issued.first().number);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->findChild<PrintConfirmationDialog*>(), kTimeoutMs);

    // Listed under "FACTURAS": the first page of the attendant's working day holds it.
    const std::optional<Work>& working = (*signedIn.value)->working;
    QVERIFY(working && working->idWorkingDay);
    // Asked through a new repository, so the answer shows what the station holds and not something
    // kept by the page. The 0 asks for the first page.
    const Outcome<DocumentsResponse> listed = awaitTask(
        Repository(ApiProvider(sim_->client())).doDocumentsApiCall(*working->idWorkingDay, 0));
    QVERIFY(listed.value && listed.value->documents);
    bool found = false;
    for (const Document& document : *listed.value->documents)
        found = found || document.cdTransaction == issued.first().number;
    QVERIFY(found);

    // Billed: the same pump no longer offers the two dispenses.
    result_.reset();
    // A second dialog on the same pump reads the listing again, in the same mode as the first.
    TransactionsDialog* again = openTransactions(pump, {*pump});
    QVERIFY(again);
    QTRY_VERIFY_WITH_TIMEOUT(again->transactionsPage()->state() != State::loading, kTimeoutMs);
    TransactionsTableModel* rows = again->transactionsPage()->model();
    // Billed dispenses stay in the list. They lose their selector but not their row, so the number
    // of rows is unchanged.
    QCOMPARE(rows->rowCount(), offered);
    int stillOffered = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const Transaction& listed = rows->transaction(row);
        const bool invoiceable = TransactionSelection::canCreateInvoice(listed);
        stillOffered += invoiceable ? 1 : 0;
        if (billed.contains(listed.authorizationHash.value_or(QString())))
            QVERIFY(!invoiceable);
    }
    // Exactly two fewer than before: the billed ones are no longer offered and no other dispense
    // was affected.
    QCOMPARE(stillOffered, invoiceableBefore - 2);
}

// Supplies the main function, which creates the application and runs the private slots. The class
// with Q_OBJECT is declared in this .cpp, so the code moc generates for it has to be included at
// the end, after the declaration.
QTEST_MAIN(BillingDialogsTest)
#include "billing_dialogs_test.moc"
