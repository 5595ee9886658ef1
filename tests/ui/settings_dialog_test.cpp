// The printer settings dialog against the station simulator: what the drop-downs show, what
// saving stores (the choices, never the shown defaults), closing without saving, and the
// lost-connection state with its retry.

#include "amber_window.h"
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "resources/dialog_inset_defeat.h"
#include "resources/dropdown_menu.h"
#include "resources/first_page_error_indicator.h"
#include "resources/preferences_manager.h"
#include "resources/spinner.h"
#include "resources/theme.h"
#include "screens/main/settings_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <memory>

// Lets a list of ScriptedReply be a column of test data: Qt builds the metatype of QList<T> from
// that of T. The macro specialises a Qt template, so it has to stand outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper limit for each polled condition. The polling macros return as soon as the condition holds,
// so the full time is spent only when a check fails.
constexpr int kTimeoutMs = 2000;
const QString kListPath = QStringLiteral("/public/print/list");
const QStringList kSeedPrinters{"Recibos Caja 1", "Cupones Pista", "Oficina Láser"};

// Turns a name from a data row into a preference value: the empty name gives no printer, any other
// name gives a printer with that name. The default description, "guardada", differs from the
// server text that choicesAndSaving expects for a printer picked from the list.
std::optional<Printer> printerNamed(const QString& name,
                                    const QString& description = QStringLiteral("guardada")) {
    if (name.isEmpty())
        return std::nullopt;
    return Printer{name, description};
}

// The way back from printerNamed: no printer becomes the empty text. A printer that has no name
// becomes "?", so it can't pass for no printer in a comparison.
QString nameOf(const std::optional<Printer>& printer) {
    return printer ? printer->printerName.value_or(QStringLiteral("?")) : QString();
}

// Gives null until a dropdown of that name exists. Apart from formShown, the callers use the
// result unchecked, so they first wait for formShown.
DropdownMenu* dropdown(const QWidget* dialog, const char* name) {
    return dialog->findChild<DropdownMenu*>(QString::fromLatin1(name));
}

// Copes with a dropdown that has not been built yet, which makes it fit for polling while the list
// is loading. It looks at the document dropdown alone and takes it as the sign for the whole form.
bool formShown(const QWidget* dialog) {
    const DropdownMenu* menu = dropdown(dialog, "documentPrinterDropdown");
    return menu && menu->isVisible();
}

// Goes through every child with the name and returns the first visible one, where a plain
// findChild could stop at a hidden one. The result is null when none is visible, so the same call
// also proves absence.
template <class T>
T* shown(const QWidget* dialog, const QString& name) {
    for (T* widget : dialog->findChildren<T*>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Chooses an entry the way a person does with the arrow keys. The entry already shown is
// chosen by stepping off it and back.
void choose(DropdownMenu* menu, int index) {
    QComboBox* combo = menu->comboBox();
    combo->setFocus();
    // Without this step, choosing the shown entry would send no key at all, as both loops below
    // would end at once. With three entries and index 0, Down goes to 1 and the second loop comes
    // back to 0. For the last entry there is nothing below, so the step goes Up. A list of one
    // entry has nowhere to step and fails the check.
    if (combo->currentIndex() == index) {
        QTest::keyClick(combo, index + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(combo->currentIndex() != index);
    }
    // The index has to lie inside the list. The keys stop at the last entry, so with a larger
    // index this loop would never reach its end.
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(combo->currentIndex(), index);
}

// The click goes to the native window, not to a chosen widget, so Qt itself finds the child under
// the point as it does for a real mouse. The position is in window coordinates, and the widget
// must be a top-level window that has been shown.
void clickAt(QWidget* window, const QPoint& pos) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
}

// The stored text of a preference key, or "<missing>" when it was never written.
QString storedText(const TestEnv& env, const QString& key) {
    // Reads the settings file directly instead of going through PreferencesManager, whose getters
    // turn the stored text into an optional printer. The contains check keeps apart a key holding
    // the empty text and a key never written, since value().toString() is empty for both.
    QSettings settings(env.settingsFilePath(), QSettings::IniFormat);
    return settings.contains(key) ? settings.value(key).toString() : QStringLiteral("<missing>");
}

// Set VARKO_GRAB_DIR to keep a picture of the dialog over its window for a look.
void grabIfAsked(QWidget& window, QWidget& dialog, const QString& name) {
    // An unset variable reads as empty, so ordinary runs leave here without drawing.
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Grabbing the window leaves out the dialog, which is a separate window, so its picture is
    // painted on top afterwards.
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // The dialog is a window of its own laid over the whole of its parent window.
    painter.drawPixmap(0, 0, dialog.grab());
    // The painter has to let go of the pixmap before it is saved. The target directory must
    // already exist, because saving does not create it.
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstUseShowsTheFirstPrinterAndStoresNoChoice();
    void choicesAndSaving_data();
    void choicesAndSaving();
    void closingWithoutSavingStoresNothing_data();
    void closingWithoutSavingStoresNothing();
    void failuresShowTheRetryText_data();
    void failuresShowTheRetryText();

private:
    // Shows a dialog over window_ with the given printers as the stored ones. Callers keep the
    // result in a QPointer, because the dialog is deleted once it closes and the tests wait for
    // the pointer to turn null.
    SettingsDialog* open(std::optional<Printer> document, std::optional<Printer> coupons);

    // Declared in the order they are set up, so that even without cleanup the window would go
    // first, then the simulator, then the environment.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
};

// Qt Test runs this before each test function and again before each data row, so a row starts with
// its own environment, simulator and window.
void SettingsDialogTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    // Focus, key presses and visibility checks depend on a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void SettingsDialogTest::cleanup() {
    // The window goes before the simulator because a dialog opened over it was given the
    // simulator's client.
    window_.reset();
    // Runs deletions that were only queued with deleteLater, so those objects are gone before the
    // simulator and the environment are.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
}

SettingsDialog* SettingsDialogTest::open(std::optional<Printer> document,
                                         std::optional<Printer> coupons) {
    auto* dialog = new SettingsDialog(sim_->client(), std::move(document), std::move(coupons));
    showDialogWithInsets(window_.get(), true, dialog);
    return dialog;
}

void SettingsDialogTest::firstUseShowsTheFirstPrinterAndStoresNoChoice() {
    QPointer<SettingsDialog> dialog = open(std::nullopt, std::nullopt);

    // Loading: a progress indicator filling a 400 high card.
    QVERIFY(shown<Spinner>(dialog, QStringLiteral("settingsSpinner")));
    QVERIFY(!formShown(dialog));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->card()->height(), 400, kTimeoutMs);

    QTRY_VERIFY_WITH_TIMEOUT(formShown(dialog), kTimeoutMs);
    // Fetched only after the form is up, when the list request must have been made. The pointer is
    // checked before its fields are read.
    const ReceivedRequest* request = sim_->lastRequest(kListPath);
    QVERIFY(request);
    QCOMPARE(request->method, QByteArray("GET"));
    QCOMPARE(request->headerValue("API-key"), sim_->sim().apiKey().toUtf8());
    QVERIFY(request->headerValue("APP-token").isNull());
    QVERIFY(request->body.isEmpty());

    QCOMPARE(shown<QLabel>(dialog, QStringLiteral("settingsTitle"))->text(),
             QStringLiteral("CONFIGURACIÓN"));
    QCOMPARE(shown<QLabel>(dialog, QStringLiteral("documentPrinterCaption"))->text(),
             QStringLiteral("Impresora de facturación"));
    QCOMPARE(shown<QLabel>(dialog, QStringLiteral("couponsPrinterCaption"))->text(),
             QStringLiteral("Impresora de cupones"));
    for (const char* name : {"documentPrinterDropdown", "couponsPrinterDropdown"}) {
        DropdownMenu* menu = dropdown(dialog, name);
        QCOMPARE(menu->labels(), kSeedPrinters);
        // Both dropdowns show the first entry although open was given no printer for either. This
        // is the shown default that saving must not take for a choice.
        QCOMPARE(menu->currentText(), kSeedPrinters.first());
        QCOMPARE(menu->caption(), QString());
    }
    QCOMPARE(dialog->findChild<QAbstractButton*>("cancelButton")->text(),
             QStringLiteral("CANCELAR"));
    QCOMPARE(dialog->findChild<QAbstractButton*>("saveButton")->text(), QStringLiteral("GUARDAR"));
    // The loading card was 400 high, so a lower card shows that it has shrunk to fit the form. The
    // height is polled because the change need not be immediate.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->card()->height() < 400, kTimeoutMs);
    QCOMPARE(dialog->card()->width(), 500);
    // Gives the dialog's scale animation time to finish, so the picture shows it at full size.
    QTest::qWait(Theme::dialogScaleMs);
    grabIfAsked(*window_, *dialog, QStringLiteral("settings_dialog"));

    QTest::mouseClick(dialog->findChild<QAbstractButton*>("saveButton"), Qt::LeftButton);
    // The QPointer turns null when the dialog is destroyed. Saving is complete by then, so the
    // preferences can be read.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kTimeoutMs);
    QVERIFY(!PreferencesManager::getDocumentPrinter().has_value());
    QVERIFY(!PreferencesManager::getCouponsPrinter().has_value());
    // No printer is stored as the empty text, not left unwritten.
    QCOMPARE(storedText(*env_, PreferencesManager::prefKeyDocumentPrinter), QString());
    QCOMPARE(storedText(*env_, PreferencesManager::prefKeyCouponsPrinter), QString());
}

void SettingsDialogTest::choicesAndSaving_data() {
    QTest::addColumn<QString>("storedDocument"); // "" = nothing stored
    QTest::addColumn<QString>("storedCoupons");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("shownDocument"); // "" = no selection
    QTest::addColumn<QString>("shownCoupons");
    QTest::addColumn<int>("chooseDocument"); // -1 = left alone
    QTest::addColumn<int>("chooseCoupons");
    QTest::addColumn<QString>("savedDocument"); // "" = no printer
    QTest::addColumn<QString>("savedCoupons");

    // The document dropdown shows entry 0 but is left alone, so no printer is saved for it. The
    // coupons dropdown goes one step from 0 to 1 and saves "Cupones Pista".
    QTest::newRow("second printer for coupons only") << ""
                                                     << "" << false << "Recibos Caja 1"
                                                     << "Recibos Caja 1" << -1 << 1 << ""
                                                     << "Cupones Pista";
    // Coupons chooses index 0, which is already shown. Choosing it on purpose stores "Recibos Caja
    // 1", while the same text shown as a default in the row above for the document stores nothing.
    QTest::newRow("both chosen") << ""
                                 << "" << false << "Recibos Caja 1"
                                 << "Recibos Caja 1" << 2 << 0 << "Oficina Láser"
                                 << "Recibos Caja 1";
    // The document goes from its stored entry 0 to 2, and the untouched coupons printer must be
    // saved again as it was.
    QTest::newRow("stored printers shown and changed")
        << "Recibos Caja 1"
        << "Cupones Pista" << false << "Recibos Caja 1"
        << "Cupones Pista" << 2 << -1 << "Oficina Láser"
        << "Cupones Pista";
    // With no entries there is nothing to select, yet saving must not wipe the two stored
    // printers.
    QTest::newRow("empty list keeps what was stored") << "Recibos Caja 1"
                                                      << "Cupones Pista" << true << ""
                                                      << "" << -1 << -1 << "Recibos Caja 1"
                                                      << "Cupones Pista";
    QTest::newRow("empty list, nothing stored") << ""
                                                << "" << true << ""
                                                << "" << -1 << -1 << ""
                                                << "";
    // A stored printer missing from the list gives no selection instead of falling back to the
    // first entry, and saving keeps it. The document, with nothing stored, still shows the first
    // entry.
    QTest::newRow("stored printer no longer listed")
        << ""
        << "Impresora retirada" << false << "Recibos Caja 1"
        << "" << -1 << -1 << ""
        << "Impresora retirada";
}

void SettingsDialogTest::choicesAndSaving() {
    QFETCH(QString, storedDocument);
    QFETCH(QString, storedCoupons);
    QFETCH(bool, emptyList);
    QFETCH(QString, shownDocument);
    QFETCH(QString, shownCoupons);
    QFETCH(int, chooseDocument);
    QFETCH(int, chooseCoupons);
    QFETCH(QString, savedDocument);
    QFETCH(QString, savedCoupons);

    // The reply has to be scripted before the dialog opens, because opening it sends the list
    // request.
    if (emptyList)
        sim_->sim().scriptNextReply(
            "GET", kListPath,
            ScriptedReply::json(R"({"status":"SUCCESS","msg":"Sin impresoras","printers":[]})"));
    PreferencesManager::setDocumentPrinter(printerNamed(storedDocument));
    PreferencesManager::setCouponsPrinter(printerNamed(storedCoupons));
    // The dialog gets the printers as read back from the preferences, so the row also covers
    // storing and loading them.
    QPointer<SettingsDialog> dialog =
        open(PreferencesManager::getDocumentPrinter(), PreferencesManager::getCouponsPrinter());
    QTRY_VERIFY_WITH_TIMEOUT(formShown(dialog), kTimeoutMs);

    DropdownMenu* document = dropdown(dialog, "documentPrinterDropdown");
    DropdownMenu* coupons = dropdown(dialog, "couponsPrinterDropdown");
    QCOMPARE(document->labels(), emptyList ? QStringList() : kSeedPrinters);
    QCOMPARE(document->currentText(), shownDocument);
    QCOMPARE(coupons->currentText(), shownCoupons);
    // Ties the two signs of an empty selection together: the index is negative exactly when the
    // row expects no text.
    QCOMPARE(document->currentIndex() < 0, shownDocument.isEmpty());
    QCOMPARE(coupons->currentIndex() < 0, shownCoupons.isEmpty());

    if (chooseDocument >= 0)
        choose(document, chooseDocument);
    if (chooseCoupons >= 0)
        choose(coupons, chooseCoupons);
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("saveButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kTimeoutMs);

    const std::optional<Printer> savedDocumentPrinter = PreferencesManager::getDocumentPrinter();
    const std::optional<Printer> savedCouponsPrinter = PreferencesManager::getCouponsPrinter();
    QCOMPARE(nameOf(savedDocumentPrinter), savedDocument);
    QCOMPARE(nameOf(savedCouponsPrinter), savedCoupons);
    // A printer chosen from the list is stored with the server's description.
    if (chooseCoupons == 1)
        QCOMPARE(savedCouponsPrinter->printerDescription,
                 std::optional<QString>(QStringLiteral("Impresora de cupones junto a las bombas")));
}

void SettingsDialogTest::closingWithoutSavingStoresNothing_data() {
    QTest::addColumn<QString>("how");

    QTest::newRow("CANCELAR") << "cancel";
    QTest::newRow("tap outside the card") << "outside";
    QTest::newRow("Escape") << "escape";
}

void SettingsDialogTest::closingWithoutSavingStoresNothing() {
    QFETCH(QString, how);

    // The coupons printer is only handed to the dialog and never stored. Both keys therefore start
    // out missing, and even writing back the unchanged value would be noticed.
    QPointer<SettingsDialog> dialog = open(std::nullopt, printerNamed("Cupones Pista"));
    QTRY_VERIFY_WITH_TIMEOUT(formShown(dialog), kTimeoutMs);
    choose(dropdown(dialog, "documentPrinterDropdown"), 2);
    choose(dropdown(dialog, "couponsPrinterDropdown"), 2);
    // Proves that the dialog took a choice, so that closing really has something to throw away.
    QCOMPARE(nameOf(dialog->documentChoice()), QStringLiteral("Oficina Láser"));

    // The point (5, 5) used for the outside tap lies near the corner of the dialog window, which
    // covers its parent, and so misses the card. Whatever is neither "cancel" nor "outside" is
    // closed with Escape.
    if (how == QStringLiteral("cancel"))
        QTest::mouseClick(dialog->findChild<QAbstractButton*>("cancelButton"), Qt::LeftButton);
    else if (how == QStringLiteral("outside"))
        clickAt(dialog, QPoint(5, 5));
    else
        QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kTimeoutMs);

    // Saving with no printer writes the empty text, so a missing key, not an empty one, shows that
    // no save took place.
    QCOMPARE(storedText(*env_, PreferencesManager::prefKeyDocumentPrinter),
             QStringLiteral("<missing>"));
    QCOMPARE(storedText(*env_, PreferencesManager::prefKeyCouponsPrinter),
             QStringLiteral("<missing>"));
}

void SettingsDialogTest::failuresShowTheRetryText_data() {
    // A list, so that a row can script several failures one after another. Each row here has one.
    QTest::addColumn<QList<ScriptedReply>>("failure");

    QTest::newRow("refusal") << QList<ScriptedReply>{ScriptedReply::refusal("Sin permiso")};
    QTest::newRow("server error") << QList<ScriptedReply>{
        ScriptedReply::serverError("Error interno")};
    QTest::newRow("malformed body") << QList<ScriptedReply>{ScriptedReply::malformedBody()};
    // Valid JSON with a success status, but "printers" is a string where a list belongs. It must
    // end in the same retry text as a lost connection.
    QTest::newRow("printers of the wrong type")
        << QList<ScriptedReply>{ScriptedReply::json(R"({"status":"SUCCESS","printers":"P1"})")};
    QTest::newRow("dropped connection") << QList<ScriptedReply>{ScriptedReply::dropped()};
}

void SettingsDialogTest::failuresShowTheRetryText() {
    QFETCH(QList<ScriptedReply>, failure);

    // The failures are queued ahead of the delayed reply: the first request gets the failure and
    // the retry gets the list.
    for (const ScriptedReply& reply : failure)
        sim_->sim().scriptNextReply("GET", kListPath, reply);
    // The retry's reply takes a moment, so its loading state can be seen.
    sim_->sim().scriptNextReply("GET", kListPath, ScriptedReply::delayed(300));
    QPointer<SettingsDialog> dialog = open(std::nullopt, std::nullopt);

    QTRY_VERIFY_WITH_TIMEOUT(shown<FirstPageErrorIndicator>(dialog, "firstPageErrorIndicator"),
                             kTimeoutMs);
    auto* error = shown<FirstPageErrorIndicator>(dialog, "firstPageErrorIndicator");
    QCOMPARE(error->height(), 400);
    QCOMPARE(shown<QLabel>(dialog, QStringLiteral("firstPageErrorText"))->text(),
             QStringLiteral("Se ha perdido la conexión con el servidor\n\nPresione aquí para "
                            "volver a intentarlo"));
    QVERIFY(!formShown(dialog));
    // Counted before the click, so the later check for exactly one more request covers the retry
    // alone.
    const qsizetype requestsBefore = sim_->sim().requests().size();

    QTest::qWait(Theme::dialogScaleMs);
    if (QTest::currentDataTag() == QStringLiteral("refusal"))
        grabIfAsked(*window_, *dialog, QStringLiteral("settings_dialog_error"));
    // clickAt needs a point in the dialog window, so the centre of the indicator is mapped from
    // its own coordinates first.
    clickAt(dialog, error->mapTo(dialog.data(), error->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(shown<Spinner>(dialog, QStringLiteral("settingsSpinner")), kTimeoutMs);
    QVERIFY(!shown<FirstPageErrorIndicator>(dialog, "firstPageErrorIndicator"));
    QTRY_VERIFY_WITH_TIMEOUT(formShown(dialog), kTimeoutMs);
    QCOMPARE(sim_->sim().requests().size(), requestsBefore + 1);
    QCOMPARE(dropdown(dialog, "couponsPrinterDropdown")->labels(), kSeedPrinters);
    // Neither the failure nor the successful reload may write a preference, since nothing was
    // saved.
    QCOMPARE(storedText(*env_, PreferencesManager::prefKeyDocumentPrinter),
             QStringLiteral("<missing>"));
}

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
