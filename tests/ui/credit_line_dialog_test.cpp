// The credit and prepaid line dialog against the simulator: the search by plate (one call per
// changed plate, none for a plate that cannot be one), the lines found or none, the chosen
// line's data for confirmation, the extras built from the attendant's entries, and every
// failure of the search with its retry.

#include "amber_window.h"
#include "finger.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/credit_line_form.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/ink_wrapper.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/search_icon_text_field.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "screens/main/credit_line_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

// Drives a real CreditLineDialog through key and mouse events and judges it by the requests that
// reach the simulator, the widgets on show and the value the dialog closes with. Each test runs
// between init, which builds the environment, simulator and window, and cleanup, which takes them
// down in reverse. A test first scripts any special reply, then calls open, types a plate and
// waits for rows, since scripted replies answer the next matching request. Closing the dialog
// fills result_, from which lineOf takes the line. The two declarations here let replies and JSON
// travel as columns of the data tables.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(Json)

namespace {

// Upper limit for each wait on the dialog or the simulator; a wait ends as soon as its condition
// holds, so a large value costs time only in a failing run.
constexpr int kTimeoutMs = 3000;
// Handed to the dialog in open, so the tests know how long it waits after the last key. Pauses of
// twice this value, 600 ms, are what show that no search followed.
constexpr int kDebounceMs = 300;
// Time-out given to the client in the fault tests. The slow reply is built from it as 400 + 1200 =
// 1600 ms, which overruns the transfer yet stays below the 3000 ms the tests wait.
constexpr int kShortTransferMs = 400;
const QString kCreditPath = QStringLiteral("/public/customer/creditLine");
const QString kPrepaidPath = QStringLiteral("/public/customer/prepaidLine");
const QString kLostConnection = QStringLiteral(
    "Se ha perdido la conexión con el servidor\n\nPresione aquí para volver a intentarlo");

// A line as the station sends it, with the keys the test cares about changed.
Json lineJson(const Json& changes) {
    // Numbers are written as strings, as the tests expect to read them: "150.5" has one decimal on
    // purpose, to show that the dialog fills it up to ₡150.50.
    Json line = Json::parse(R"({
        "id_client_limit": "7001", "id_business_group": "1", "id_company": "1",
        "id_vehicle": "5301", "id_person": "3301", "plate": "ABC-123",
        "client_name": "Ana Rojas", "description": "Crédito personal",
        "type_credit_description": "Crédito a personas", "id_model": "3", "model_name": "Hilux",
        "id_brand": "2", "brand_name": "Toyota", "year": "2020", "amount_limit": "200000.00",
        "available_balance": "150.5", "payment_deadline": "30", "status": "1"})");
    // Needs a JSON object, since key() has no meaning for the elements of an array.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        line[it.key()] = it.value();
    return line;
}

// Wraps the lines in a successful envelope. Credit and prepaid replies share the key
// itemCreditPrepaidLine, so the same helper serves both paths; callers pass an array even for a
// single line.
ScriptedReply linesReply(const Json& lines) {
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Líneas"}, {"itemCreditPrepaidLine", lines}});
}

} // namespace

// One object of this class serves all the tests, so what a test leaves in the members would reach
// the next one unless init and cleanup renew it. Both run around each data row as well, which
// gives every row a simulator with no requests counted yet.
class CreditLineDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchByPlate_data();
    void searchByPlate();
    void onlyAChangedPlateIsSearched();
    void aPlateStartingWithZeroIsRefused();
    void aBlankPlateSearchesNothing();
    void choiceAndConfirmation();
    void regresarStartsTheSearchOver();
    void confirmationShowsTheLine_data();
    void confirmationShowsTheLine();
    void cancelReturnsNothing();
    void faults_data();
    void faults();
    void aFingerScrollsTheLinesAndTapsOne();
    void longDescriptionsShowEveryLine_data();
    void longDescriptionsShowEveryLine();

private:
    // Puts a dialog of the given kind, "CC" or "PP", over the window and returns it once its card
    // has a size, or null if that takes too long. Callers wrap it in QVERIFY so a test stops there
    // and does not go on with a dialog that is not laid out.
    CreditLineDialog* open(const QString& kind,
                           int transferMs = HttpClient::kDefaultTransferTimeoutMs);
    void type(const QString& plate);
    QStringList rows() const;
    qsizetype searches() const;
    bool shows(const char* name) const;
    // Taps the n-th row of the table.
    void tapRow(int index);
    QString infoValue(int index) const;

    // The environment, simulator and window are built in this order and released in the opposite
    // one, because the dialog inside the window uses a client of the simulator.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // Turns null by itself when the dialog is destroyed, so a test can't be left with a dangling
    // pointer after the window goes.
    QPointer<CreditLineDialog> dialog_;
    // Two layers tell three states apart: outer empty means the dialog has not closed, outer set
    // with inner empty means it closed without a line, and both set means it closed with a value.
    // Tests wait on the outer layer and then look at the inner one.
    std::optional<std::optional<QVariant>> result_;
};

// Runs before each test and each data row. If the exposure check fails, Qt Test skips the test
// itself.
void CreditLineDialogTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    // Visibility checks and mouse events depend on a window that is really on screen, so the test
    // waits for it before a dialog is opened.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Without this, a result from the previous test would make the next wait for a closing dialog
    // succeed at once.
    result_.reset();
}

// Destroys the window first and the simulator after it, so that no widget outlives the client's
// server.
void CreditLineDialogTest::cleanup() {
    window_.reset();
    // Objects released with deleteLater go only when their event is handled. Handling those events
    // here ends them while the simulator and the environment still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
}

CreditLineDialog* CreditLineDialogTest::open(const QString& kind, int transferMs) {
    dialog_ = new CreditLineDialog(sim_->client(transferMs), kind, nullptr, kDebounceMs);
    // Connected before the dialog is shown, so no closing can be missed. Assigning an empty result
    // still sets the outer optional, which is what makes a cancelled dialog count as closed.
    connect(dialog_, &DialogShell::closedWith, this,
            [this](const std::optional<QVariant>& result) { result_ = result; });
    showDialogWithInsets(window_.get(), false, dialog_);
    // The card's size is empty until the dialog has been measured; clicks and geometry checks make
    // sense only from then on.
    if (!QTest::qWaitFor([this] { return !dialog_->measuredCardSize().isEmpty(); }, kTimeoutMs))
        return nullptr;
    return dialog_;
}

// Leaves 20 ms between keys, far less than the 300 ms debounce, so a plate counts as one burst of
// typing. "CL-245871", nine keys, takes about 180 ms.
void CreditLineDialogTest::type(const QString& plate) {
    QTest::keyClicks(dialog_->searchField()->lineEdit(), plate, Qt::NoModifier, 20);
}

// Returns the accessible names of the rows in the order they are found, one text for each line.
// isHidden looks at the row's own flag, so a row scrolled out of view still counts; a test can
// wait for ten rows although fewer fit.
QStringList CreditLineDialogTest::rows() const {
    QStringList found;
    for (InkWrapper* row : dialog_->findChildren<InkWrapper*>(QStringLiteral("lineRow")))
        if (!row->isHidden())
            found << row->accessibleName();
    return found;
}

// Counts requests of both kinds by the part of the path they share, so a search sent to the wrong
// path would raise the number too. The simulator is new for each test, and the count therefore
// starts at zero.
qsizetype CreditLineDialogTest::searches() const {
    qsizetype count = 0;
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.path.contains(QStringLiteral("/public/customer/")) ? 1 : 0;
    return count;
}

// False both for a widget that does not exist and for one that is hidden, itself or through a
// parent. Tests can thus ask about a state before the dialog has built its widgets.
bool CreditLineDialogTest::shows(const char* name) const {
    auto* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

// Waits for the row to be visible before clicking, as the rows may exist before their page is on
// show. A failed check leaves this helper and not the calling test, which is marked as failed all
// the same.
void CreditLineDialogTest::tapRow(int index) {
    const QList<InkWrapper*> found = dialog_->findChildren<InkWrapper*>(QStringLiteral("lineRow"));
    QVERIFY(index < found.size());
    QTRY_VERIFY_WITH_TIMEOUT(found[index]->isVisible(), kTimeoutMs);
    QTest::mouseClick(found[index], Qt::LeftButton);
}

QString CreditLineDialogTest::infoValue(int index) const {
    auto* label = dialog_->findChild<QLabel*>(QStringLiteral("infoValue%1").arg(index));
    return label ? label->text() : QStringLiteral("<none>");
}

// ---- the search ----

void CreditLineDialogTest::searchByPlate_data() {
    // Each row gives the kind and plate to enter, the path the request must reach and the rows to
    // be shown. The path column is what proves that the kind picks the service.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("rows"); // "name|balance"; empty: "Sin registros encontrados"

    const QString tico = QStringLiteral("Transportes Tico Express S.A.|");
    // Three lines of one client differ only in their balance, so the order is checked as well. The
    // balances cover a thousands separator with decimals, zero, and a round amount.
    QTest::newRow("credit, several lines")
        << "CC"
        << "CL-245871" << kCreditPath
        << QStringList{tico + "₡1,254,300.50", tico + "₡0.00", tico + "₡400,000.00"};
    // Lower case and a space are typed on purpose: the plate must reach the station exactly as
    // entered, and a line must still come back for it.
    QTest::newRow("prepaid, one line")
        << "PP"
        << "tsj 4821" << kPrepaidPath
        << QStringList{"Asociación de Taxistas Unidos de Cartago|₡12,500.00"};
    // The same vehicle has a prepaid line in the row above, so an empty table here shows that the
    // two kinds are kept apart.
    QTest::newRow("credit, none for the plate") << "CC"
                                                << "TSJ-4821" << kCreditPath << QStringList{};
    QTest::newRow("prepaid, unknown plate") << "PP"
                                            << "MOR-100" << kPrepaidPath << QStringList{};
}

// Follows one search from the typed plate to the table: first the request is checked, then what is
// shown. Both the table and the "none found" text end the wait, so a wrong outcome fails in a
// comparison and not by running out of time.
void CreditLineDialogTest::searchByPlate() {
    QFETCH(QString, kind);
    QFETCH(QString, plate);
    QFETCH(QString, path);
    // This local list hides the method of the same name, which is why the method is called through
    // this-> below.
    QFETCH(QStringList, rows);
    QVERIFY(open(kind));
    QCOMPARE(dialog_->findChild<QLabel*>(QStringLiteral("searchTitle"))->text(),
             kind == QStringLiteral("CC") ? QStringLiteral("Búsqueda Línea de Crédito")
                                          : QStringLiteral("Búsqueda Línea de Prepago"));
    // Checked before the first key, so the result area seen later must come from the search.
    QVERIFY(!dialog_->isResultAreaShown());

    type(plate);
    QTRY_VERIFY_WITH_TIMEOUT(shows("lineRowsScroll") || shows("noLinesText"), kTimeoutMs);
    // Asking for the last request by path also checks where the search went: with a request to the
    // other path alone, nothing is found here.
    const ReceivedRequest* request = sim_->lastRequest(path);
    QVERIFY(request);
    QCOMPARE(request->method, QByteArray("GET"));
    // The plate travels in a header and not in the URL or body. It is compared with the typed
    // text, so "tsj 4821" must arrive without a change of case or separator.
    QCOMPARE(QString::fromUtf8(request->headerValue("plate")), plate);
    QVERIFY(request->body.isEmpty());
    // One request for the whole plate, although each key changed the field.
    QCOMPARE(searches(), 1);
    if (rows.isEmpty()) {
        QCOMPARE(dialog_->findChild<QLabel*>(QStringLiteral("noLinesText"))->text(),
                 QStringLiteral("Sin registros encontrados"));
        QVERIFY(this->rows().isEmpty());
        return;
    }
    // Each row: the client's name first, the available balance as money last.
    QCOMPARE(this->rows().size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // "name|balance" is split into the start and end the row must have, for example
        // "Transportes Tico Express S.A., " and ", ₡0.00". What lies between them is left open;
        // including the separators keeps a longer name or amount from matching.
        const QStringList expected = rows[i].split(QLatin1Char('|'));
        const QString shown = this->rows()[i];
        QVERIFY2(shown.startsWith(expected.first() + QStringLiteral(", ")) &&
                     shown.endsWith(QStringLiteral(", ") + expected.last()),
                 qPrintable(shown));
    }
}

// Uses the request count to tell a changed field from a changed plate: editing the text and ending
// at the same plate must not reach the station again.
void CreditLineDialogTest::onlyAChangedPlateIsSearched() {
    QVERIFY(open(QStringLiteral("CC")));
    type(QStringLiteral("BKM-457"));
    // Nothing while typing, one search a moment after the last key.
    QCOMPARE(searches(), 0);
    // The rows are awaited as well as the request, because the next step must start with the first
    // search finished, not with one still on its way.
    QTRY_COMPARE_WITH_TIMEOUT(searches(), 1, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, kTimeoutMs);
    // The last letter taken back and typed again: the same plate, no second search.
    QTest::keyClick(dialog_->searchField()->lineEdit(), Qt::Key_Backspace);
    // Typed without the pause used elsewhere, so the shortened plate is replaced well within the
    // 300 ms and is not searched for by itself.
    QTest::keyClicks(dialog_->searchField()->lineEdit(), QStringLiteral("7"));
    // Twice the debounce gives a wrongly started search time to be sent and counted.
    QTest::qWait(kDebounceMs * 2);
    QCOMPARE(searches(), 1);
    // The search icon searches the kept plate again once the field is emptied by hand.
    dialog_->searchField()->lineEdit()->clear();
    // Its visibility is awaited because the icon follows the state of the field, and a click
    // before it is on show would not be a user's click.
    auto* icon = dialog_->findChild<QAbstractButton*>(QStringLiteral("searchIconButton"));
    QTRY_VERIFY_WITH_TIMEOUT(icon->isVisible(), kTimeoutMs);
    QTest::mouseClick(icon, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(searches(), 2, kTimeoutMs);
}

void CreditLineDialogTest::aPlateStartingWithZeroIsRefused() {
    // The prepaid kind is used because the plate typed later has exactly one line of that kind.
    QVERIFY(open(QStringLiteral("PP")));
    type(QStringLiteral("012"));
    // The error is optional, so the comparison demands both that a message is set and that it has
    // this wording.
    QTRY_COMPARE_WITH_TIMEOUT(
        dialog_->searchField()->errorText(),
        std::optional<QString>(QStringLiteral("Por favor ingrese una placa válida")), kTimeoutMs);
    // The message alone does not prove that nothing was sent, so another debounce period passes
    // before the requests are counted.
    QTest::qWait(kDebounceMs);
    QCOMPARE(searches(), 0);
    QVERIFY(!dialog_->isResultAreaShown());
    // A plate that can be one searches, and the message goes.
    dialog_->searchField()->lineEdit()->clear();
    type(QStringLiteral("TSJ-4821"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, kTimeoutMs);
    // Checked after the rows have arrived, and demands that the error is unset, not merely empty.
    QVERIFY(!dialog_->searchField()->errorText());
}

void CreditLineDialogTest::aBlankPlateSearchesNothing() {
    // Blanks are a change of the text but give no plate, so neither a request nor an error state
    // of the result area may follow.
    QVERIFY(open(QStringLiteral("CC")));
    type(QStringLiteral("   "));
    QTest::qWait(kDebounceMs * 2);
    QCOMPARE(searches(), 0);
    // No spinner either: nothing is on its way.
    QVERIFY(!dialog_->isResultAreaShown());
    QVERIFY(!shows("linesLoading"));
    // The blanks are removed first; otherwise the next plate would be typed behind them.
    dialog_->searchField()->lineEdit()->clear();
    type(QStringLiteral("BKM-457"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, kTimeoutMs);
    // A total of one belongs to the real plate and so also confirms that the blanks had not sent
    // anything late.
    QCOMPARE(searches(), 1);
}

// ---- the choice ----

void CreditLineDialogTest::choiceAndConfirmation() {
    // Walks the whole way from search to returned line: tap a row, read the confirmation, fill in
    // the optional fields, add, and unpack the result.
    QVERIFY(open(QStringLiteral("CC")));
    type(QStringLiteral("BKM-457"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, kTimeoutMs);
    tapRow(0);
    // Compared without waiting, so the change of page has to happen within the click itself.
    QCOMPARE(dialog_->page(), CreditLineDialog::Page::confirmation);
    QCOMPARE(dialog_->findChild<QLabel*>(QStringLiteral("confirmationTitle"))->text(),
             QStringLiteral("CRÉDITO"));
    QCOMPARE(dialog_->findChild<QLabel*>(QStringLiteral("confirmationSubtitle"))->text(),
             QStringLiteral("Por favor confirme los datos del cliente"));
    QStringList labels;
    // The labels are numbered 0 to 6 in reading order; the same index reaches the matching value
    // through infoValue.
    for (int i = 0; i < 7; ++i)
        labels << dialog_->findChild<QLabel*>(QStringLiteral("infoLabel%1").arg(i))->text();
    QCOMPARE(labels, (QStringList{"NOMBRE CLIENTE", "MODELO/MARCA", "TIPO DE LÍNEA", "MONTO LÍMITE",
                                  "MONTO DISPONIBLE", "DÍAS DE CRÉDITO", "ESTADO"}));
    // The values are shown in capitals and the amounts as money, so the expected texts are the
    // displayed form and not what the station sends.
    QCOMPARE(infoValue(0), QStringLiteral("LAURA CASTRO MÉNDEZ"));
    QCOMPARE(infoValue(4), QStringLiteral("₡150,000.00"));
    QCOMPARE(infoValue(6), QStringLiteral("ACTIVO"));
    // The plate searched for is carried to the confirmation, where it can be read but not changed.
    QCOMPARE(dialog_->plateField()->text(), QStringLiteral("BKM-457"));
    QVERIFY(dialog_->plateField()->isReadOnly());

    // Blanks at both ends must go while the one in the middle stays: " 84 210 " comes back as "84
    // 210". The remarks typed next are trimmed in the same way.
    QTest::keyClicks(dialog_->kilometresField()->lineEdit(), QStringLiteral(" 84 210 "));
    QTest::keyClicks(dialog_->remarksField()->textEdit(), QStringLiteral("  Llanta baja "));
    QTest::mouseClick(dialog_->findChild<DebouncedButton*>(QStringLiteral("addButton")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result_.has_value(), kTimeoutMs);
    // The outer optional is opened here, after the wait has shown that it is set; lineOf deals
    // with the inner one.
    const std::optional<CreditLine> line = CreditLineDialog::lineOf(*result_);
    QVERIFY(line);
    QCOMPARE(line->idClientLimit, std::optional<QString>("9011"));
    // Lists are compared with their order, so plate, kilometres and remarks must come back in this
    // sequence.
    QCOMPARE(line->extras,
             (std::optional<QList<Extra>>({Extra::plate(QStringLiteral("BKM-457")),
                                           Extra::kilometres(QStringLiteral("84 210")),
                                           Extra::remarks(QStringLiteral("Llanta baja"))})));
    QCOMPARE(line->shownPlate(), std::optional<QString>("BKM-457"));
}

// Covers the state that must be forgotten on the way back: if the dialog still remembered the last
// plate, typing it again would count as unchanged and no second search would be sent.
void CreditLineDialogTest::regresarStartsTheSearchOver() {
    QVERIFY(open(QStringLiteral("PP")));
    type(QStringLiteral("BKM-457"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, kTimeoutMs);
    tapRow(0);
    // The search field is already emptied when a line is chosen, not first when the back button is
    // pressed.
    QCOMPARE(dialog_->searchText(), QString());
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("backButton")),
                      Qt::LeftButton);
    QCOMPARE(dialog_->page(), CreditLineDialog::Page::search);
    QVERIFY(!dialog_->isResultAreaShown());
    // Going back must not close the dialog, so even the outer optional is still empty.
    QVERIFY(!result_);
    // The same plate typed again is a new search.
    type(QStringLiteral("BKM-457"));
    QTRY_COMPARE_WITH_TIMEOUT(searches(), 2, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, kTimeoutMs);
    tapRow(0);
    QCOMPARE(dialog_->plateField()->text(), QStringLiteral("BKM-457"));
    // The prepaid line of this plate has the id 9012, while the credit line chosen in the test
    // above has 9011.
    QCOMPARE(dialog_->chosenLine()->idClientLimit, std::optional<QString>("9012"));
}

void CreditLineDialogTest::confirmationShowsTheLine_data() {
    // Each row changes the base line of lineJson and lists the seven texts of the confirmation in
    // label order, followed by the extras the result must carry.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Json>("changes");
    QTest::addColumn<QStringList>("values"); // the seven values shown
    QTest::addColumn<QStringList>("extras"); // "kind:value" of the returned extras; "none"

    // With no changes, "200000.00" becomes ₡200,000.00 and "150.5" becomes ₡150.50; model, brand
    // and year are joined into one text.
    QTest::newRow("a balance with one decimal")
        << "CC" << Json::object()
        << QStringList{"ANA ROJAS",   "HILUX/TOYOTA 2020", "CRÉDITO A PERSONAS",
                       "₡200,000.00", "₡150.50",           "30",
                       "ACTIVO"}
        << QStringList{"1:ABC-123"};
    // An amount that can't be read as a number is shown as its text in capitals, and status "0"
    // turns into INACTIVO.
    QTest::newRow("a limit that is not a number, inactive, prepaid")
        << "PP" << Json{{"amount_limit", "sin límite"}, {"status", "0"}}
        << QStringList{"ANA ROJAS",  "HILUX/TOYOTA 2020", "CRÉDITO A PERSONAS",
                       "SIN LÍMITE", "₡150.50",           "30",
                       "INACTIVO"}
        << QStringList{"1:ABC-123"};
    // "none" stands for extras that are not set at all. A set but empty list would give an empty
    // list of texts, so the two cases stay distinct.
    QTest::newRow("a line without plate gives no extras")
        << "CC" << Json{{"plate", ""}, {"available_balance", "n/d"}}
        << QStringList{"ANA ROJAS",
                       "HILUX/TOYOTA 2020",
                       "CRÉDITO A PERSONAS",
                       "₡200,000.00",
                       "N/D",
                       "30",
                       "ACTIVO"}
        << QStringList{"none"};
    // The keys are sent as null, and the two values must be empty rather than a word such as
    // "null".
    QTest::newRow("what the server left out shows empty")
        << "CC" << Json{{"client_name", nullptr}, {"payment_deadline", nullptr}}
        << QStringList{"",
                       "HILUX/TOYOTA 2020",
                       "CRÉDITO A PERSONAS",
                       "₡200,000.00",
                       "₡150.50",
                       "",
                       "ACTIVO"}
        << QStringList{"1:ABC-123"};
}

void CreditLineDialogTest::confirmationShowsTheLine() {
    QFETCH(QString, kind);
    QFETCH(Json, changes);
    QFETCH(QStringList, values);
    QFETCH(QStringList, extras);
    // Scripted before the plate is typed, as it answers the next GET on that path. The lines
    // therefore come from this row's changes and not from the simulator's own data.
    sim_->sim().scriptNextReply("GET", kind == QStringLiteral("CC") ? kCreditPath : kPrepaidPath,
                                linesReply(Json::array({lineJson(changes)})));
    QVERIFY(open(kind));
    type(QStringLiteral("ABC-123"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 1, kTimeoutMs);
    // The row must end with the balance as the form itself formats it. The balance is read as a
    // string, so a data row that sets it to null would throw here.
    QVERIFY(rows().first().endsWith(CreditLineForm::amountText(
        QString::fromStdString(lineJson(changes).at("available_balance").get<std::string>()))));
    tapRow(0);
    QStringList shown;
    for (int i = 0; i < 7; ++i)
        shown << infoValue(i);
    QCOMPARE(shown, values);
    QCOMPARE(dialog_->findChild<QLabel*>(QStringLiteral("infoLabel5"))->text(),
             kind == QStringLiteral("CC") ? QStringLiteral("DÍAS DE CRÉDITO")
                                          : QStringLiteral("DÍAS DE PREPAGO"));
    // Calls the dialog directly instead of clicking. Kilometres and remarks are left blank, which
    // is why at most the plate appears among the extras.
    dialog_->addLine();
    QTRY_VERIFY_WITH_TIMEOUT(result_.has_value(), kTimeoutMs);
    const std::optional<CreditLine> line = CreditLineDialog::lineOf(*result_);
    QVERIFY(line);
    // Each extra is flattened to "id:value", so the plate ABC-123 reads "1:ABC-123" and a mismatch
    // is easy to see in the output.
    QStringList returned;
    for (const Extra& extra : line->extras.value_or(QList<Extra>{}))
        returned << extra.idExtraInformation.value_or(QString()) + QLatin1Char(':') +
                        extra.value.value_or(QString());
    QCOMPARE(line->extras.has_value() ? returned : QStringList{"none"}, extras);
}

// Cancels after lines have been found, so the empty result can't be explained by a lack of lines
// to choose from.
void CreditLineDialogTest::cancelReturnsNothing() {
    QVERIFY(open(QStringLiteral("CC")));
    type(QStringLiteral("BKM-457"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, kTimeoutMs);
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(result_.has_value(), kTimeoutMs);
    // The dialog has closed, as the wait showed, but the inner optional is empty; lineOf must
    // accept that and give no line.
    QVERIFY(!result_->has_value());
    QVERIFY(!CreditLineDialog::lineOf(*result_));
}

// ---- faults ----

void CreditLineDialogTest::faults_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ScriptedReply>("reply");
    // The same number serves all faults of a kind, because it describes the simulator's normal
    // answer after the fault: two credit lines or one prepaid line for BKM-457.
    QTest::addColumn<int>("lines"); // the plate's lines of that kind, found by the retry
    // The faults range from a refusal in a proper envelope to a body that can't be parsed, valid
    // JSON with text where the lines belong, and a connection that gives no answer. The dialog
    // treats them alike, so one test body serves them all.
    const QList<std::pair<const char*, ScriptedReply>> faults{
        {"refusal", ScriptedReply::refusal(QStringLiteral("Placa no registrada"))},
        {"500 with an envelope", ScriptedReply::serverError(QStringLiteral("Falla interna"))},
        {"malformed body", ScriptedReply::malformedBody()},
        {"wrong JSON type",
         ScriptedReply::json(
             R"({"status":"SUCCESS","msg":"ok","itemCreditPrepaidLine":"ninguna"})")},
        {"slow beyond the transfer time-out", ScriptedReply::delayed(kShortTransferMs + 1200)},
        {"dropped connection", ScriptedReply::dropped()},
    };
    // Two kinds times six faults give twelve rows, each named after both, such as "PP, dropped
    // connection".
    for (const auto& [kind, lines] : {std::pair{"CC", 2}, std::pair{"PP", 1}}) {
        for (const auto& [fault, reply] : faults)
            QTest::addRow("%s, %s", kind, fault) << QString::fromLatin1(kind) << reply << lines;
    }
}

// Lets the first search fail and the second succeed. The script covers one reply only, so the
// retry meets the simulator's usual data without further setup.
void CreditLineDialogTest::faults() {
    QFETCH(QString, kind);
    QFETCH(ScriptedReply, reply);
    QFETCH(int, lines);
    const QString path = kind == QLatin1String("CC") ? kCreditPath : kPrepaidPath;
    sim_->sim().scriptNextReply("GET", path, reply);
    // The short transfer time-out is needed for the slow row: 1600 ms of delay must exceed the 400
    // ms the client allows.
    QVERIFY(open(kind, kShortTransferMs));
    type(QStringLiteral("BKM-457"));
    QTRY_VERIFY_WITH_TIMEOUT(shows("linesLostConnection"), kTimeoutMs);
    QVERIFY(!shows("linesLoading"));
    // The text is looked for among all labels of the panel, so the test does not depend on how the
    // panel is built up.
    bool found = false;
    for (QLabel* label :
         dialog_->findChild<QWidget*>("linesLostConnection")->findChildren<QLabel*>())
        found = found || label->text() == kLostConnection;
    QVERIFY(found);
    // A failure leaves the dialog open with the plate still in its field, so the attendant need
    // not type it again.
    QVERIFY(!dialog_->hasClosed());
    QCOMPARE(dialog_->searchField()->text(), QStringLiteral("BKM-457"));
    // A tap retries the same plate and kind.
    QTest::mouseClick(dialog_->findChild<QWidget*>("linesLostConnection")->findChild<InkWrapper*>(),
                      Qt::LeftButton);
    // The lines of the right kind show that the retry kept the kind; the header checked next shows
    // that it kept the plate.
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), lines, kTimeoutMs);
    QCOMPARE(QString::fromUtf8(sim_->lastRequest(path)->headerValue("plate")),
             QStringLiteral("BKM-457"));
    // The failed search and the retry, nothing sent again behind the attendant's back.
    QCOMPARE(searches(), 2);
}

// Checks that a drag and a tap starting on a row are told apart: the first may only scroll, the
// second must choose.
void CreditLineDialogTest::aFingerScrollsTheLinesAndTapsOne() {
    Json lines = Json::array();
    // Ten lines make the list taller than its viewport. Each client's number equals the line's
    // position, which lets the last check tell which line was chosen.
    for (int i = 0; i < 10; ++i)
        lines.push_back(lineJson({{"id_client_limit", std::to_string(7100 + i)},
                                  {"client_name", "Cliente " + std::to_string(i)}}));
    sim_->sim().scriptNextReply("GET", kCreditPath, linesReply(lines));
    QVERIFY(open(QStringLiteral("CC")));
    type(QStringLiteral("CL-245871"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 10, kTimeoutMs);
    auto* scroll = dialog_->findChild<QScrollArea*>(QStringLiteral("lineRowsScroll"));
    // The scroll range is set by the layout some time after the rows exist; a drag before that
    // would have nowhere to go.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, kTimeoutMs);
    const QList<InkWrapper*> found = dialog_->findChildren<InkWrapper*>(QStringLiteral("lineRow"));
    QWidget* viewport = scroll->viewport();
    // The drag starts on a line: the list moves and no line is chosen.
    const QPoint start = found[1]->mapTo(viewport, found[1]->rect().center());
    Finger finger;
    // Moves the finger up 120 pixels, which scrolls the list down. At least 80 are demanded,
    // leaving 40 for movement that does not turn into scrolling.
    finger.drag(viewport, start, start - QPoint(0, 120));
    QVERIFY2(scroll->verticalScrollBar()->value() >= 80,
             qPrintable(QString::number(scroll->verticalScrollBar()->value())));
    // The list may go on moving after the finger is lifted. Waiting for it to rest keeps the rows
    // from shifting between the search for a target and the tap.
    QVERIFY(Finger::awaitRest(scroll));
    QCOMPARE(dialog_->page(), CreditLineDialog::Page::search);
    // A tap chooses the line under the finger.
    InkWrapper* under = nullptr;
    // Picks the first row that lies wholly inside the viewport and comes after the second one, so
    // the tapped line differs from the one the drag began on.
    for (InkWrapper* row : found) {
        const QRect place(row->mapTo(viewport, QPoint()), row->size());
        if (!under && viewport->rect().contains(place) && found.indexOf(row) > 1)
            under = row;
    }
    QVERIFY(under);
    finger.tap(viewport, under->mapTo(viewport, under->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->page(), CreditLineDialog::Page::confirmation, kTimeoutMs);
    // The rows are found in the order of the lines, so the position in the list is also the number
    // in the client's name, shown in capitals.
    QCOMPARE(infoValue(0), QStringLiteral("CLIENTE %1").arg(found.indexOf(under)));
}

void CreditLineDialogTest::longDescriptionsShowEveryLine_data() {
    // Two window sizes are used because the width of the cells decides where the text wraps and so
    // how tall each row must be.
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void CreditLineDialogTest::longDescriptionsShowEveryLine() {
    QFETCH(QSize, window);
    // Resized before the dialog opens, so the dialog is laid out for this size from the start.
    window_->resize(window);
    const QString long3 = QStringLiteral(
        "Línea de crédito corporativa para la flotilla de carga pesada, con facturación "
        "quincenal y límite por vehículo revisado cada trimestre por el departamento de crédito");
    // The three lines stretch different cells: a long description, a long client name beside a
    // short description, and a description cut to 90 characters. Rows of unequal height are
    // thereby checked together.
    sim_->sim().scriptNextReply(
        "GET", kCreditPath,
        linesReply(Json::array(
            {lineJson({{"description", long3.toStdString()}}),
             lineJson({{"client_name",
                        "Cooperativa de Transportistas Unidos del Valle Central y Zona Norte R.L."},
                       {"description", "Crédito personal"}}),
             lineJson({{"description", long3.left(90).toStdString()}})})));
    QVERIFY(open(QStringLiteral("CC")));
    type(QStringLiteral("CL-245871"));
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, kTimeoutMs);
    // Gives the layout time to settle after the rows appear, since the heights are read once and
    // not awaited.
    QTest::qWait(200);
    // Saves a picture only when the variable names a directory. The dialog is grabbed separately
    // and painted over the window's picture at its top left corner.
    if (const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR"); !dir.isEmpty()) {
        QPixmap picture = window_->grab();
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, dialog_->grab());
        painter.end();
        picture.save(QDir(dir).filePath(
            QStringLiteral("credit_lines_%1x%2.png").arg(window.width()).arg(window.height())));
    }
    // Every cell has the height its wrapped text takes: no line is cut off at the row's edge.
    int cells = 0;
    for (InkWrapper* row : dialog_->findChildren<InkWrapper*>(QStringLiteral("lineRow"))) {
        for (QLabel* cell : row->findChildren<QLabel*>()) {
            if (cell->text().isEmpty())
                continue;
            ++cells;
            // Asks each label how tall its text is at the label's present width; a smaller actual
            // height would mean that a wrapped line is cut.
            QVERIFY2(cell->height() >= cell->heightForWidth(cell->width()),
                     qPrintable(cell->text()));
            // A label can be tall enough and still reach beyond its row, so its rectangle is
            // converted to the row's coordinates and must lie inside it.
            const QRect inRow(cell->mapTo(row, QPoint()), cell->size());
            QVERIFY2(row->rect().contains(inRow), qPrintable(cell->text()));
        }
    }
    // Three rows with three filled cells each. The count keeps the loop from passing when the
    // labels are not found or are empty.
    QCOMPARE(cells, 9);
}

QTEST_MAIN(CreditLineDialogTest)
#include "credit_line_dialog_test.moc"
