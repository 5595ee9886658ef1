// Lists rebuilt shorter, pages swapped, dialogs closed and tiles replaced while a screen reader
// reads the accessibility tree over the accessibility bus: the terminal must not crash, and the
// reader must have seen what was shown. Runs on a real X display inside its own session bus,
// with the accessibility bus launcher of at-spi2-core (label xvfb).

#include "atspi_reader.h"
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/login_tag_bloc.h"
#include "model/pump.h"
#include "resources/api_provider.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/navigator.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "resources/search_icon_text_field.h"
#include "resources/text_field.h"
#include "resources/toast.h"
#include "resources/window_activation.h"
#include "screens/main/contact_rows.h"
#include "screens/main/credit_line_dialog.h"
#include "screens/main/custom_alert_dialog.h"
#include "screens/main/payment_method_buttons.h"
#include "screens/main/working_day_page.h"
#include "screens/pumps/pump_grid.h"
#include "screens/pumps/pump_tile.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDBusConnection>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

constexpr int kTimeoutMs = 15000;
const QString kDenominationsPath = QStringLiteral("/public/attendant/currencyDenomination");
const QString kCreditPath = QStringLiteral("/public/customer/creditLine");
constexpr int kLongest = 12;
// Each list is shown this long, then rebuilt to each of these lengths in turn.
const QList<int> kLengths{3, kLongest, 1, 0, 5};

// A station's list of `count` colón denominations.
ScriptedReply denominationsReply(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string face = std::to_string((i + 1) * 1000);
        list.push_back(Json{{"id_denomination", std::to_string(i + 1)},
                            {"cd_denomination", "B" + face},
                            {"ds_denominations", "Billete de ₡" + face},
                            {"amount_denominations", face + ".00"},
                            {"name_currency", "Colón"},
                            {"code_symbol", "₡"}});
    }
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Denominaciones"}, {"denominatios", list}});
}

// Waits in a real event loop, which answers the reader's calls as soon as they come in (QTest's
// waits poll every 10 ms, and a pass of the reader over a screen then takes many seconds).
template <class Predicate>
bool waitUntil(Predicate predicate, int timeoutMs = kTimeoutMs) {
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return predicate();
}

QString denominationName(int index) {
    return QStringLiteral("Cantidad Billete de ₡%1").arg((index + 1) * 1000);
}

Pump pumpNumbered(int number) {
    return Pump::fromJson(Json{{"id", number},
                               {"fp", std::to_string(number)},
                               {"status", "1"},
                               {"tstat", "I"},
                               {"pstat", "i"},
                               {"idProduct", "1"},
                               {"productName", "Súper"}});
}

PaymentMethod methodNamed(int index) {
    PaymentMethod method;
    method.idPaymentMethod = QString::number(index + 1);
    method.idPaymentMethodCompany = QString::number(index + 1);
    method.name = QStringLiteral("Método %1").arg(index + 1);
    return method;
}

// A station's credit lines for a plate, as many as asked.
ScriptedReply creditLinesReply(int count) {
    Json lines = Json::array();
    for (int i = 0; i < count; ++i) {
        lines.push_back(Json{{"id_client_limit", std::to_string(7001 + i)},
                             {"id_business_group", "1"},
                             {"id_company", "1"},
                             {"id_vehicle", "5301"},
                             {"id_person", "3301"},
                             {"plate", "ABC-123"},
                             {"client_name", "Cliente " + std::to_string(i + 1)},
                             {"description", "Crédito personal"},
                             {"type_credit_description", "Crédito a personas"},
                             {"amount_limit", "200000.00"},
                             {"available_balance", "150.5"},
                             {"payment_deadline", "30"},
                             {"status", "1"}});
    }
    return ScriptedReply::object(
        Json{{"status", "SUCCESS"}, {"msg", "Líneas"}, {"itemCreditPrepaidLine", lines}});
}

QWidget* screenNamed(const QString& name) {
    auto* screen = new QWidget;
    screen->setAccessibleName(name);
    auto* layout = new QVBoxLayout(screen);
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(name + QStringLiteral(", línea %1").arg(i + 1), screen);
        label->setAccessibleName(label->text());
        layout->addWidget(label);
    }
    return screen;
}

} // namespace

class AccessibilityRebuildTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Rows replaced by a list that arrived: a shorter one drops rows the reader has seen.
    void denominationRowsRebuiltShorter();
    void creditLineRowsRebuiltShorter();
    // Tiles, buttons and rows a screen keeps and trims.
    void pumpTilesTrimmed();
    void paymentMethodButtonsReplaced();
    void contactRowsReplacedAndRemoved();
    void fieldEndWidgetReplaced();
    // Screens, dialogs and toasts that go away.
    void screensSwapped();
    void dialogsAndToastsClosed();

private:
    void showWindow();
    // Rebuilds a list to each of kLengths in turn while the reader reads it. After each the
    // reader must have read the list's new last entry, and, once it has read the whole tree
    // again, nothing past it.
    void rebuildWhileRead(const std::function<void(int)>& rebuild,
                          const std::function<QString(int)>& nameOf,
                          const QList<int>& lengths = kLengths);
    // Waits until the reader has read the whole tree twice more since what just changed.
    bool readerCaughtUp();
    bool readerSaw(const QString& name);

    QTemporaryDir runtime_;
    QProcess launcher_;
    std::unique_ptr<AtSpiReader> reader_;
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<QWidget> window_;
};

void AccessibilityRebuildTest::initTestCase() {
    const QString launcher = qEnvironmentVariable("VARKO_AT_SPI_BUS_LAUNCHER");
    QVERIFY2(QFileInfo(launcher).isExecutable(),
             "VARKO_AT_SPI_BUS_LAUNCHER names no launcher (at-spi2-core)");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "no session bus: run in dbus-run-session");
    QVERIFY2(runtime_.isValid(), "no folder for the accessibility bus");
    // Its sockets go to a folder of this run. Without a display it publishes the bus only on
    // the session bus, so other programs on the same X server never find it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    launcher_.setProcessEnvironment(environment);
    launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher_.start(launcher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1"),
                               QStringLiteral("--screen-reader=1")});
    QVERIFY2(launcher_.waitForStarted(), qPrintable(launcher_.errorString()));

    QString address;
    QString error;
    QVERIFY2(waitUntil([&] { return !(address = AtSpiReader::busAddress(&error)).isEmpty(); }),
             qPrintable(error));
    // The terminal's side: Qt's bridge finds the bus and turns accessibility on.
    window_ = std::make_unique<QWidget>();
    window_->setAccessibleName(QStringLiteral("Varko"));
    showWindow();
    QVERIFY(waitUntil([] { return QAccessible::isActive(); }));

    reader_ = std::make_unique<AtSpiReader>(address);
    QVERIFY(reader_->start());
    QVERIFY2(readerSaw(QStringLiteral("Varko")), "the reader never found the terminal's window");
    window_.reset();
}

void AccessibilityRebuildTest::cleanupTestCase() {
    if (reader_) {
        // It followed the changes, not only the tree.
        QVERIFY(reader_->eventsRead() > 0);
        reader_->stop();
    }
    reader_.reset();
    launcher_.terminate();
    QVERIFY(launcher_.waitForFinished());
}

void AccessibilityRebuildTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    LocalManager::instance().resetData();
    PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
    window_ = std::make_unique<QWidget>();
    window_->setAccessibleName(QStringLiteral("Varko"));
    new QVBoxLayout(window_.get());
}

void AccessibilityRebuildTest::cleanup() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The reader reads the window's end too before the next test.
    QVERIFY(readerCaughtUp());
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

void AccessibilityRebuildTest::showWindow() {
    window_->resize(1280, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Focus and typing happen as at the terminal, so focus events reach the reader too.
    WindowActivation::activate(window_.get());
    QVERIFY(waitUntil([this] { return window_->isActiveWindow(); }));
}

bool AccessibilityRebuildTest::readerCaughtUp() {
    const int target = reader_->passes() + 2;
    return waitUntil([&] { return reader_->passes() >= target; });
}

bool AccessibilityRebuildTest::readerSaw(const QString& name) {
    return waitUntil([&] { return reader_->lastPassNames().contains(name); });
}

void AccessibilityRebuildTest::rebuildWhileRead(const std::function<void(int)>& rebuild,
                                                const std::function<QString(int)>& nameOf,
                                                const QList<int>& lengths) {
    rebuild(kLongest);
    QVERIFY2(readerSaw(nameOf(kLongest - 1)), qPrintable(nameOf(kLongest - 1)));
    for (const int length : lengths) {
        rebuild(length);
        if (QTest::currentTestFailed())
            return;
        if (length > 0)
            QVERIFY2(readerSaw(nameOf(length - 1)), qPrintable(nameOf(length - 1)));
        QVERIFY(readerCaughtUp());
        QVERIFY2(!reader_->lastPassNames().contains(nameOf(length)), qPrintable(nameOf(length)));
    }
}

// The page replaces its denomination rows whenever a list arrives; a station with fewer
// denominations for the closing count than for the opening one makes the list shorter. The
// attendant's focus and typing sit in the last row when it goes.
void AccessibilityRebuildTest::denominationRowsRebuiltShorter() {
    LoginTagBloc login(Repository(ApiProvider(sim_->client())));
    const Outcome<std::optional<LoginTagResponse>> reply = awaitTask(login.validateUser("1001"));
    QVERIFY(reply.value && *reply.value && (*reply.value)->base.isSuccess());
    sim_->sim().scriptNextReply("GET", kDenominationsPath, denominationsReply(kLongest));
    auto* page = new WorkingDayPage(sim_->client(), true, PageCallbacks{}, window_.get());
    window_->layout()->addWidget(page);
    showWindow();
    QVERIFY(waitUntil([&] { return page->quantityFields().size() == kLongest; }));

    bool opening = true;
    rebuildWhileRead(
        [&](int length) {
            if (!page->quantityFields().isEmpty()) {
                QLineEdit* last = page->quantityFields().last()->lineEdit();
                last->setFocus();
                QTest::keyClicks(last, QStringLiteral("12"));
            }
            sim_->sim().scriptNextReply("GET", kDenominationsPath, denominationsReply(length));
            opening = !opening;
            page->setOpening(opening);
            QVERIFY(waitUntil([&] { return page->quantityFields().size() == length; }));
        },
        denominationName);
}

// The line rows are replaced at every search's answer.
void AccessibilityRebuildTest::creditLineRowsRebuiltShorter() {
    showWindow();
    auto* dialog = new CreditLineDialog(sim_->client(), QStringLiteral("CC"), nullptr, 50);
    showDialogWithInsets(window_.get(), false, dialog);
    QVERIFY(waitUntil([&] { return !dialog->measuredCardSize().isEmpty(); }));
    int search = 0;
    rebuildWhileRead(
        [&](int length) {
            sim_->sim().scriptNextReply("GET", kCreditPath, creditLinesReply(length));
            QLineEdit* field = dialog->searchField()->lineEdit();
            field->setFocus();
            field->selectAll();
            // A new plate each time, so each is a new search.
            QTest::keyClicks(field, QStringLiteral("MOR-%1").arg(100 + search++));
            QVERIFY(waitUntil([&] {
                qsizetype shown = 0;
                for (QWidget* row : dialog->findChildren<QWidget*>(QStringLiteral("lineRow")))
                    shown += row->isHidden() ? 0 : 1;
                return shown == length;
            }));
        },
        [](int index) { return QStringLiteral("Cliente %1").arg(index + 1); });
    dialog->dismiss();
}

void AccessibilityRebuildTest::pumpTilesTrimmed() {
    auto* grid = new PumpGrid(window_.get());
    window_->layout()->addWidget(grid);
    showWindow();
    rebuildWhileRead(
        [&](int length) {
            QList<Pump> pumps;
            for (int number = 1; number <= length; ++number)
                pumps.append(pumpNumbered(number));
            grid->setPumps(pumps);
            grid->layoutFor(1200, window_->size());
            QCOMPARE(grid->cellCount(), qsizetype(length));
        },
        [](int index) { return QStringLiteral("Bomba %1").arg(index + 1); });
}

void AccessibilityRebuildTest::paymentMethodButtonsReplaced() {
    auto* buttons = new PaymentMethodButtons(window_.get());
    window_->layout()->addWidget(buttons);
    showWindow();
    rebuildWhileRead(
        [&](int length) {
            if (QAbstractButton* last = buttons->button(int(buttons->methods().size()) - 1))
                last->setFocus();
            QList<PaymentMethod> methods;
            for (int i = 0; i < length; ++i)
                methods.append(methodNamed(i));
            buttons->setMethods(methods);
            QVERIFY(buttons->button(length - 1) || length == 0);
            QVERIFY(!buttons->button(length));
        },
        [](int index) { return QStringLiteral("MÉTODO %1").arg(index + 1); });
}

void AccessibilityRebuildTest::contactRowsReplacedAndRemoved() {
    auto* rows = new ContactRows(ContactRows::Kind::email, {}, window_.get());
    window_->layout()->addWidget(rows);
    showWindow();
    const auto nameOf = [](int index) {
        return ContactRows::rowCaption(ContactRows::Kind::email, index);
    };
    rebuildWhileRead(
        [&](int length) {
            QList<CustomerExtra> entries;
            for (int i = 0; i < length; ++i) {
                CustomerExtra entry;
                entry.informationOne = QStringLiteral("persona%1@correo.cr").arg(i + 1);
                entries.append(entry);
            }
            rows->setEntries(entries);
            QCOMPARE(rows->count(), length);
        },
        nameOf, {3, kLongest, 1, 5});
    // Rows taken out one by one with their own remove buttons.
    rows->setEntries(QList<CustomerExtra>(kLongest));
    QVERIFY(readerSaw(nameOf(kLongest - 1)));
    while (rows->count() > 1) {
        QToolButton* remove = rows->removeButton(rows->count() - 1);
        remove->setFocus();
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(readerCaughtUp());
        QVERIFY(!reader_->lastPassNames().contains(nameOf(rows->count())));
    }
}

void AccessibilityRebuildTest::fieldEndWidgetReplaced() {
    auto* field = new TextField(TextFieldOptions{}, window_.get());
    window_->layout()->addWidget(field);
    showWindow();
    for (int round = 0; round < kLongest; ++round) {
        auto* end = new QToolButton;
        end->setAccessibleName(QStringLiteral("Acción %1").arg(round));
        field->setTrailing(end);
        field->setLeadingIcon(round % 2 ? QStringLiteral("ic_search") : QString());
        QVERIFY(readerSaw(end->accessibleName()));
        QVERIFY(!reader_->lastPassNames().contains(QStringLiteral("Acción %1").arg(round - 1)));
    }
}

// A navigator that replaces every screen under a new one, many at once.
void AccessibilityRebuildTest::screensSwapped() {
    auto* navigator = new Navigator(window_.get());
    window_->layout()->addWidget(navigator);
    showWindow();
    const auto nameOf = [](int index) { return QStringLiteral("Pantalla %1").arg(index + 1); };
    for (int round = 0; round < 4; ++round) {
        for (int index = 0; index < 3; ++index)
            navigator->push(screenNamed(nameOf(round * 3 + index)));
        QVERIFY(readerSaw(nameOf(round * 3 + 2) + QStringLiteral(", línea 3")));
        navigator->replaceAll(screenNamed(QStringLiteral("Inicio %1").arg(round)));
        QCOMPARE(navigator->count(), 1);
        QVERIFY(readerSaw(QStringLiteral("Inicio %1, línea 1").arg(round)));
        QVERIFY(readerCaughtUp());
        QVERIFY(!reader_->lastPassNames().contains(nameOf(round * 3 + 2)));
    }
}

void AccessibilityRebuildTest::dialogsAndToastsClosed() {
    showWindow();
    for (int round = 0; round < 4; ++round) {
        const QString title = QStringLiteral("Alerta %1").arg(round);
        auto* dialog =
            new CustomAlertDialog(title, QStringLiteral("Mensaje"), QStringLiteral("ACEPTAR"));
        showDialogWithInsets(window_.get(), false, dialog);
        showErrorToast(window_.get(), QStringLiteral("Aviso %1").arg(round));
        QVERIFY(waitUntil([&] { return !dialog->measuredCardSize().isEmpty(); }));
        QVERIFY(readerSaw(title));
        auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        for (Toast* toast : window_->findChildren<Toast*>())
            toast->dismiss();
        QVERIFY(readerCaughtUp());
        QVERIFY(!reader_->lastPassNames().contains(title));
    }
}

QTEST_MAIN(AccessibilityRebuildTest)
#include "accessibility_rebuild_xvfb_test.moc"
