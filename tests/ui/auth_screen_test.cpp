// The sign-in wizard driven as an attendant would: server address, user and password, business
// choices and the finish, against the station simulator. Asserts what the user sees and what
// reached the server and the preferences.

#include "resources/dropdown_menu.h"
#include "resources/navigator.h"
#include "resources/password_text_field.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/text_field.h"
#include "resources/toast.h"
#include "screens/auth/auth_screen.h"
#include "screens/main/main_screen.h"
#include "sim_fixture.h"
#include "test_env.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <nlohmann/json.hpp>

// Lets a list of scripted replies travel through a QTest data column, which stores its values by
// metatype. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper bound for a polled wait, not a fixed delay: the QTRY macros go on as soon as their
// condition holds. It has to stay well above the 300 ms by which some scripted replies are held
// back.
constexpr int kTimeoutMs = 2000;

const QString kGenericError =
    QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
// Both paths are written without the "/api-gas" prefix. script() hands them over as they are,
// while requestCount() adds the prefix before it compares them with what the simulator received.
const QString kServerPath = QStringLiteral("/public/auth/server");
const QString kLoginPath = QStringLiteral("/public/auth/login");

QByteArray encode(const nlohmann::ordered_json& json) {
    return QByteArray::fromStdString(json.dump());
}

// A successful login reply for user "7", without any list.
nlohmann::ordered_json loginReplyWithoutLists() {
    return {{"status", "SUCCESS"},
            {"msg", "Bienvenido"},
            {"user", {{"id_user", "7"}, {"name", "Laura"}}}};
}

// A login reply of two companies: "1" with one station and no pump-feed address, "3" without
// any station.
nlohmann::ordered_json sparseLoginReply() {
    nlohmann::ordered_json reply = loginReplyWithoutLists();
    // One brace level more than an object needs, which makes this an array holding a single
    // object.
    reply["businessGroup"] = {{{"id_business_group", "4"}, {"ds_business_group", "Grupo Norte"}}};
    reply["companies"] = {{{"id_company", "1"}, {"comercial_name", "Con estación"}},
                          {{"id_company", "3"},
                           {"comercial_name", "Sin estaciones"},
                           {"url_socket_pumps_listener", "ws://10.0.0.3/ws"}}};
    // The link between the lists is id_company: station "31" names company "1", so choosing
    // company "3" leaves the station drop-down with nothing to offer.
    reply["operationCenter"] = {{{"id_operation_center", "31"},
                                 {"id_company", "1"},
                                 {"ds_operation_center", "Estación Norte"}}};
    return reply;
}

// The last argument turns exceptions off. Malformed text gives a discarded value for which
// is_object() is false, so a test fails in one of its own checks instead of being ended by a
// throw.
nlohmann::json parse(const QByteArray& bytes) {
    return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

// Empty text, which storedText() returns for an unwritten key, also parses to a discarded value.
nlohmann::json parse(const QString& text) {
    return parse(text.toUtf8());
}

// A text member of a JSON object; "?" when it is missing or not text.
QString textOf(const nlohmann::json& object, const char* key) {
    // These checks have to come first, because reading a missing key from a const JSON object
    // through operator[] is undefined behaviour and not an exception. The "?" also keeps a missing
    // member apart from an empty one, which the row with a password of spaces expects to find.
    if (!object.is_object() || !object.contains(key) || !object[key].is_string())
        return QStringLiteral("?");
    return QString::fromStdString(object[key].get<std::string>());
}

// The raw stored text of a key, or a null string when the key was never written.
QString storedText(const TestEnv& env, const QString& key) {
    // Reads through a QSettings object of its own rather than through PreferencesManager, so the
    // tests see what was stored under the key and not what the manager would answer.
    const QVariant value = QSettings(env.settingsFilePath(), QSettings::IniFormat).value(key);
    // QCOMPARE treats null and empty text as equal. A test that must tell an emptied key from an
    // unwritten one therefore asks QVariant::isValid() or QSettings::contains() itself.
    return value.isValid() ? value.toString() : QString();
}

// The id field of the record stored under a key.
QString storedId(const TestEnv& env, const QString& key, const char* idField) {
    // A record that is absent or unreadable ends up as "?", which matches none of the expected
    // ids.
    return textOf(parse(storedText(env, key)), idField);
}

// The message under a field as the user sees it; empty when none shows.
QString shownMessage(QWidget* field) {
    // isVisible() is also false when a parent is hidden, so a message left on a wizard page that
    // is not showing counts as no message.
    auto* label = field->findChild<QLabel*>(QStringLiteral("errorLabel"));
    return label && label->isVisible() ? label->text() : QString();
}

// One wizard on its own window, with private preferences and a simulator behind it.
struct Wizard {
    // The order of these members matters. The preferences are redirected before the simulator and
    // the screen are built, and destruction runs backwards, so the window and its screen are gone
    // before the client and the settings file they use.
    TestEnv env;
    SimFixture sim;
    std::unique_ptr<QWidget> window;
    // Does not own the screen. It turns null when the widget is deleted, as happens when a test
    // resets the window early.
    QPointer<AuthScreen> screen;

    // In a navigator, the finish opens the main screen on top; alone, it only reports.
    explicit Wizard(bool inNavigator = false, QSize size = QSize(1366, 768)) {
        screen = new AuthScreen(sim.client());
        if (inNavigator) {
            auto* navigator = new Navigator;
            navigator->push(screen);
            window.reset(navigator);
        } else {
            window.reset(screen);
        }
        // The size is set before the window is first shown, so the layout test measures the card
        // at the size it asked for.
        window->resize(size);
        window->show();
        window->activateWindow();
        // Typing and focus checks need an active window. QVERIFY returns from the constructor
        // alone when the wait fails: the test is marked as failed, yet its body still runs.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Searches the whole tree below the screen and returns null when no child has this type and
    // name. The screen has to be alive.
    template <class T>
    T* find(const QString& name) const {
        return screen->findChild<T*>(name);
    }
    TextField* serverField() const { return find<TextField>(QStringLiteral("serverField")); }
    TextField* userField() const { return find<TextField>(QStringLiteral("userField")); }
    PasswordTextField* passwordField() const {
        return find<PasswordTextField>(QStringLiteral("passwordField"));
    }
    QPushButton* mainButton() const { return find<QPushButton>(QStringLiteral("continueButton")); }
    QToolButton* backButton() const { return find<QToolButton>(QStringLiteral("backButton")); }
    DropdownMenu* dropdown(const char* name) const {
        return find<DropdownMenu>(QString::fromLatin1(name));
    }
    // A null name matches a child of this type whatever it is called, so the overlay needs no
    // object name.
    ProgressOverlay* overlay() const { return find<ProgressOverlay>(QString()); }
    // A missing overlay counts as not busy.
    bool busy() const { return overlay() && overlay()->isVisible(); }

    // Sends real key events to the inner editor, so its length limit and change handlers take part
    // as they do for a user. The keys add to what the field already holds, so callers rely on an
    // empty field.
    static void type(TextField* field, const QString& text) {
        QTest::keyClicks(field->lineEdit(), text);
    }
    // The click is delivered before this returns, and the screen's handler runs up to its first
    // wait. Tests can therefore look at busy() or at a field message straight after pressing.
    void press() const { QTest::mouseClick(mainButton(), Qt::LeftButton); }
    void back() const { QTest::mouseClick(backButton(), Qt::LeftButton); }

    // The message of the error toast on screen; empty when none shows.
    QString errorToast() const {
        // Searches from the window and not from the screen, so an error toast is found wherever in
        // the window it was placed. Toasts of other kinds are passed over.
        for (Toast* toast : window->findChildren<Toast*>()) {
            if (toast->isVisible() && toast->kind() == Toast::Kind::Error)
                return toast->message();
        }
        return QString();
    }

    // Counts exact path matches whatever the method: kLoginPath is compared as
    // "/api-gas/public/auth/login". A result of 0 is how a test shows that a call was not made.
    qsizetype requestCount(const QString& path) {
        qsizetype count = 0;
        for (const ReceivedRequest& request : sim.sim().requests())
            count += request.path == QStringLiteral("/api-gas") + path ? 1 : 0;
        return count;
    }

    void script(const QByteArray& method, const QString& path,
                const QList<ScriptedReply>& replies) {
        // Replies are queued in list order and must be queued before the press that triggers the
        // call. An empty list queues nothing and leaves the answer to the simulator itself, which
        // the wrong-password row depends on.
        for (const ScriptedReply& reply : replies)
            sim.sim().scriptNextReply(method, path, reply);
    }

    // Server page to login page with the simulator's own address.
    void reachLogin() {
        // Needs the server page with an empty field. Page indexes are 0 for the server, 1 for the
        // login and 2 for the business choices. The wait keeps the event loop running, without
        // which the reply would not be handled.
        type(serverField(), sim.sim().address());
        press();
        QTRY_COMPARE_WITH_TIMEOUT(screen->pageIndex(), 1, kTimeoutMs);
    }

    // Login page to business page.
    void signIn(const QString& user = QStringLiteral("demo"),
                const QString& password = QStringLiteral("demo1234")) {
        // The default pair is what the simulator accepts by itself. Both fields must be empty on
        // entry, which holds on a second sign-in because a successful login clears them.
        type(userField(), user);
        type(passwordField(), password);
        press();
        QTRY_COMPARE_WITH_TIMEOUT(screen->pageIndex(), 2, kTimeoutMs);
    }

    void reachBusiness() {
        reachLogin();
        // A failed check inside reachLogin() returns from that helper alone. Without this test,
        // signIn() would go on typing into a page that is not showing.
        if (QTest::currentTestFailed())
            return;
        signIn();
    }
};

// Chooses an entry with the keyboard, the way a user steps through a closed drop-down.
void choose(DropdownMenu* menu, const QString& label) {
    QComboBox* combo = menu->comboBox();
    // The position in labels() serves as the row in the combo box. An unknown label gives -1 and
    // is reported by name before a key is sent.
    const int target = static_cast<int>(menu->labels().indexOf(label));
    QVERIFY2(target >= 0, qPrintable(label));
    combo->setFocus(Qt::TabFocusReason);
    // The step limit ends the loop when the keys do not move the selection, and the comparison
    // below then reports it. Going from row 0 to row 1 takes one Down, and the way back takes one
    // Up.
    for (int step = 0; step < combo->count() && combo->currentIndex() != target; ++step)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(combo->currentIndex(), target);
}

// Labels of the other wizard pages are found as well, so visibility is what ties the answer to the
// current page. The text has to match in full.
bool showsLabel(QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

} // namespace

// QTest runs these slots one by one. A slot ending in _data fills the rows for the slot it is
// named after, which then runs once per row. Every test builds its own Wizard, so no preferences
// or requests carry over from one to the next.
class AuthScreenTest : public QObject {
    Q_OBJECT

private slots:
    // ---- server page ----

    void serverAddressIsValidatedBeforeAnyCall_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // "{sim}" stands for the simulator's "127.0.0.1:<port>".
        QTest::newRow("empty") << QString() << false;
        // Scheme and port are present as in the accepted row; what sets this one apart is a host
        // without dots.
        QTest::newRow("bare machine name") << QStringLiteral("http://estacion:8080") << false;
        QTest::newRow("no scheme") << QStringLiteral("{sim}") << false;
        QTest::newRow("dotted numeric host with port") << QStringLiteral("http://{sim}") << true;
    }
    void serverAddressIsValidatedBeforeAnyCall() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Wizard wizard;
        const QString host = wizard.sim.sim().address().mid(QStringLiteral("http://").size());
        // replace() changes typed itself, so the later comparison with the stored address uses the
        // real host and not the placeholder.
        Wizard::type(wizard.serverField(), typed.replace(QStringLiteral("{sim}"), host));
        QCOMPARE(shownMessage(wizard.serverField()), QString()); // nothing while typing

        wizard.press();
        if (accepted) {
            QTRY_COMPARE_WITH_TIMEOUT(wizard.screen->pageIndex(), 1, kTimeoutMs);
            QCOMPARE(wizard.requestCount(kServerPath), 1);
            QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyBaseUrl), typed);
            return;
        }
        // The refusal happens within the click, so nothing here has to wait. The request list is
        // checked as a whole, which would expose a call to another path too.
        QCOMPARE(shownMessage(wizard.serverField()),
                 QStringLiteral("Digite una dirección de servidor válida"));
        QCOMPARE(wizard.screen->pageIndex(), 0);
        QVERIFY(!wizard.busy());
        QCOMPARE(wizard.sim.sim().requests().size(), 0);
    }

    void acceptedAddressIsStoredTrimmedAndFieldCleared() {
        Wizard wizard;
        const QString address = wizard.sim.sim().address();
        Wizard::type(wizard.serverField(), QStringLiteral("  ") + address + QStringLiteral("  "));
        wizard.press();
        QTRY_COMPARE_WITH_TIMEOUT(wizard.screen->pageIndex(), 1, kTimeoutMs);
        // The field held two spaces on either side, while the expected value is the bare address,
        // so this fails if the text is stored as typed.
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyBaseUrl), address);
        QCOMPARE(wizard.serverField()->text(), QString());
        QCOMPARE(wizard.errorToast(), QString());
        QVERIFY(!wizard.busy());
    }

    void failedServerCheckEmptiesStoredAddress_data() {
        QTest::addColumn<QList<ScriptedReply>>("replies");
        QTest::addColumn<QString>("toast");
        ScriptedReply slowRefusal =
            ScriptedReply::refusal(QStringLiteral("Servidor no autorizado"));
        slowRefusal.delayMs = 300; // long enough to see the overlay
        QTest::newRow("refused") << QList<ScriptedReply>{slowRefusal}
                                 << QStringLiteral("Servidor no autorizado");
        QTest::newRow("connection dropped")
            << QList<ScriptedReply>{ScriptedReply::dropped()} << kGenericError;
        QTest::newRow("reply cut off")
            << QList<ScriptedReply>{ScriptedReply::malformedBody()} << kGenericError;
        // Well-formed JSON that carries a refusal but no "msg" to display, so the generic text has
        // to take its place.
        QTest::newRow("refused without a message")
            << QList<ScriptedReply>{ScriptedReply::json(encode({{"status", "ERROR"}}))}
            << kGenericError;
    }
    void failedServerCheckEmptiesStoredAddress() {
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(QString, toast);
        Wizard wizard;
        wizard.script("GET", kServerPath, replies);
        const QString address = wizard.sim.sim().address();
        Wizard::type(wizard.serverField(), address);
        wizard.press();

        // The address is stored before the call goes out.
        QVERIFY(wizard.busy());
        // Has to be read while the call is still open, since the refusal handled further down
        // empties this same key.
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyBaseUrl), address);
        QTRY_COMPARE_WITH_TIMEOUT(wizard.errorToast(), toast, kTimeoutMs);
        QVERIFY(!wizard.busy());
        QCOMPARE(wizard.screen->pageIndex(), 0);
        // The typed address stays in the field although the stored one is emptied, so the user can
        // correct it and try again.
        QCOMPARE(wizard.serverField()->text(), address);
        // Read as a QVariant because storedText() would compare equal for a removed key. isValid()
        // shows that the key still exists and holds empty text.
        const QVariant stored = QSettings(wizard.env.settingsFilePath(), QSettings::IniFormat)
                                    .value(PreferencesManager::prefKeyBaseUrl);
        QVERIFY(stored.isValid());
        QCOMPARE(stored.toString(), QString());
    }

    void closedScreenIgnoresLateServerReply() {
        Wizard wizard;
        ScriptedReply slowRefusal =
            ScriptedReply::refusal(QStringLiteral("Servidor no autorizado"));
        // Leaves time to destroy the window before the answer arrives. With an immediate reply,
        // the flow might finish while the screen is still open.
        slowRefusal.delayMs = 300;
        wizard.script("GET", kServerPath, {slowRefusal});
        int answered = 0;
        QObject receiver; // ends the connection with the test
        // Watches the client's own network manager, which belongs to the simulator fixture and so
        // outlives the window. The receiver is declared after the counter and is destroyed first,
        // so the lambda cannot run with a dangling reference.
        QObject::connect(wizard.sim.client().manager(), &QNetworkAccessManager::finished, &receiver,
                         [&answered](QNetworkReply* reply) {
                             // Matches the end of the path because the real URL has a prefix in
                             // front of it.
                             answered += reply->url().path().endsWith(kServerPath) ? 1 : 0;
                         });
        const QString address = wizard.sim.sim().address();
        Wizard::type(wizard.serverField(), address);
        wizard.press();
        QVERIFY(wizard.busy());

        // Deletes the screen while its request is open. The screen pointer is null from here on,
        // so what follows uses just the preferences and the client.
        wizard.window.reset();
        // Checking the address before the reply has come in would prove nothing, because it is
        // still stored at that point.
        QTRY_COMPARE_WITH_TIMEOUT(answered, 1, kTimeoutMs);
        QTest::qWait(50); // let the abandoned flow resume and stop
        // The flow stopped at its guard: the refusal did not reset the address.
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyBaseUrl), address);
    }

    // ---- login page ----

    void loginNeedsUserAndPassword() {
        Wizard wizard;
        wizard.reachLogin();
        // Both fields are empty, and both messages are expected from this one press, so validation
        // must not stop at the first field.
        wizard.press();
        QCOMPARE(shownMessage(wizard.userField()), QStringLiteral("Digite su usuario"));
        QCOMPARE(shownMessage(wizard.passwordField()), QStringLiteral("Digite su contraseña"));
        // Counts the login path alone, because reachLogin() has already made one server call.
        QCOMPARE(wizard.requestCount(kLoginPath), 0);
        QCOMPARE(wizard.screen->pageIndex(), 1);
    }

    void credentialsAreSentTrimmed_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sentUser");
        QTest::addColumn<QString>("sentPassword");
        QTest::addColumn<int>("page");
        QTest::newRow("spaces around both")
            << QStringLiteral("  demo ") << QStringLiteral(" demo1234  ") << QStringLiteral("demo")
            << QStringLiteral("demo1234") << 2;
        // The field is not empty as typed, so it passes the check on the page. Trimming then turns
        // the password into empty text, which is sent and refused, and the wizard stays on page 1.
        QTest::newRow("password of only spaces") << QStringLiteral("demo") << QStringLiteral("   ")
                                                 << QStringLiteral("demo") << QString() << 1;
    }
    void credentialsAreSentTrimmed() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, sentUser);
        QFETCH(QString, sentPassword);
        QFETCH(int, page);
        Wizard wizard;
        wizard.reachLogin();
        Wizard::type(wizard.userField(), user);
        Wizard::type(wizard.passwordField(), password);
        wizard.press();
        QCOMPARE(shownMessage(wizard.passwordField()), QString()); // the field was not empty
        // First the request has to arrive, then the overlay has to go. The page is compared after
        // that because the refused row stays on page 1 and so offers no page change to wait for.
        QTRY_COMPARE_WITH_TIMEOUT(wizard.requestCount(kLoginPath), 1, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!wizard.busy(), kTimeoutMs);
        QCOMPARE(wizard.screen->pageIndex(), page);

        // The wait above has shown that one login request arrived, so there is a request to
        // dereference.
        const nlohmann::json body = parse(wizard.sim.lastRequest(kLoginPath)->body);
        QVERIFY(body.is_object());
        QCOMPARE(textOf(body, "username"), sentUser);
        QCOMPARE(textOf(body, "password"), sentPassword);
    }

    void failedLoginClearsOnlyPassword_data() {
        QTest::addColumn<QList<ScriptedReply>>("replies");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused by the server") // the simulator refuses the wrong password
            << QList<ScriptedReply>{} << QStringLiteral("Usuario o contraseña incorrectos");
        QTest::newRow("connection dropped")
            << QList<ScriptedReply>{ScriptedReply::dropped()} << kGenericError;
        QTest::newRow("reply cut off")
            << QList<ScriptedReply>{ScriptedReply::malformedBody()} << kGenericError;
    }
    void failedLoginClearsOnlyPassword() {
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(QString, toast);
        Wizard wizard;
        wizard.reachLogin();
        wizard.script("POST", kLoginPath, replies);
        Wizard::type(wizard.userField(), QStringLiteral("demo"));
        Wizard::type(wizard.passwordField(), QStringLiteral("equivocada"));
        wizard.press();
        QTRY_COMPARE_WITH_TIMEOUT(wizard.errorToast(), toast, kTimeoutMs);
        QVERIFY(!wizard.busy());
        QCOMPARE(wizard.screen->pageIndex(), 1);
        QCOMPARE(wizard.userField()->text(), QStringLiteral("demo"));
        QCOMPARE(wizard.passwordField()->text(), QString());
        // Holds for a key that was not written as well as for one holding empty text. Either way,
        // no user record remains after the failure.
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyUser), QString());
    }

    void successfulLoginStoresUserNotYetLoggedIn() {
        Wizard wizard;
        wizard.reachBusiness();
        // The cleared fields matter beyond appearance: going back and signing in again types into
        // them, and leftover text would be joined to the new.
        QCOMPARE(wizard.userField()->text(), QString());
        QCOMPARE(wizard.passwordField()->text(), QString());
        const nlohmann::json user = parse(storedText(wizard.env, PreferencesManager::prefKeyUser));
        QVERIFY(user.is_object());
        QCOMPARE(textOf(user, "id_user"), QStringLiteral("1"));
        // The fallback is the opposite of the expected value, so a record without the member fails
        // instead of passing by default.
        QCOMPARE(user.value("is_logged", true), false);
    }

    // ---- business page ----

    void businessPageStartsOnFirstChoices() {
        Wizard wizard;
        wizard.reachBusiness();
        DropdownMenu* group = wizard.dropdown("groupDropdown");
        DropdownMenu* company = wizard.dropdown("companyDropdown");
        DropdownMenu* station = wizard.dropdown("stationDropdown");
        QCOMPARE(group->currentText(), QStringLiteral("Grupo Demo"));
        // The extra parentheses keep the preprocessor from taking the comma in the braced list as
        // a separator between macro arguments.
        QCOMPARE(company->labels(), (QStringList{QStringLiteral("Combustibles del Valle"),
                                                 QStringLiteral("Servicentro Pacífico Sur")}));
        QCOMPARE(company->currentText(), QStringLiteral("Combustibles del Valle"));
        // Only the chosen company's stations are offered.
        QCOMPARE(station->labels(), (QStringList{QStringLiteral("Estación La Sabana"),
                                                 QStringLiteral("Estación Heredia Centro")}));
        QCOMPARE(station->currentText(), QStringLiteral("Estación La Sabana"));
    }

    void companyChangeMovesStationToItsFirst() {
        Wizard wizard;
        wizard.reachBusiness();
        DropdownMenu* company = wizard.dropdown("companyDropdown");
        DropdownMenu* station = wizard.dropdown("stationDropdown");
        // Moves off the first station beforehand. Otherwise the final check could not tell a
        // return to the first entry from a remembered choice.
        choose(station, QStringLiteral("Estación Heredia Centro"));

        choose(company, QStringLiteral("Servicentro Pacífico Sur"));
        QCOMPARE(station->labels(), QStringList{QStringLiteral("Estación Quepos")});
        QCOMPARE(station->currentText(), QStringLiteral("Estación Quepos"));

        // Back to the first company: its first station, not the one chosen before.
        choose(company, QStringLiteral("Combustibles del Valle"));
        QCOMPARE(station->currentText(), QStringLiteral("Estación La Sabana"));
    }

    void finishBlockedByMissingChoice_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("company");      // chosen before the finish; empty: none
        QTest::addColumn<QStringList>("messages"); // group, company, station
        // Group and company do have a selection here, so their messages stay empty and the station
        // alone blocks the finish.
        QTest::newRow("company without stations")
            << encode(sparseLoginReply()) << QStringLiteral("Sin estaciones")
            << QStringList{QString(), QString(),
                           QStringLiteral("Seleccione una Estación de Servicio")};
        // With no lists there is nothing to select in the three drop-downs, and all three messages
        // are expected from a single press.
        QTest::newRow("reply without lists")
            << encode(loginReplyWithoutLists()) << QString()
            << QStringList{QStringLiteral("Seleccione un Grupo Empresarial"),
                           QStringLiteral("Seleccione una Compañía"),
                           QStringLiteral("Seleccione una Estación de Servicio")};
    }
    void finishBlockedByMissingChoice() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, company);
        QFETCH(QStringList, messages);
        Wizard wizard;
        // The spy has to exist before the press, as it records emissions from its creation
        // onwards.
        QSignalSpy finished(wizard.screen.data(), &AuthScreen::finished);
        wizard.reachLogin();
        wizard.script("POST", kLoginPath, {ScriptedReply::json(reply)});
        // The scripted reply answers this login, so the wizard reaches page 2 with the lists of
        // the row and not with the simulator's own.
        wizard.signIn();
        if (!company.isEmpty())
            choose(wizard.dropdown("companyDropdown"), company);
        // An index of -1 means no selection. It is the precondition that makes the finish below
        // fail.
        QCOMPARE(wizard.dropdown("stationDropdown")->currentIndex(), -1);

        wizard.press();
        QCOMPARE(shownMessage(wizard.dropdown("groupDropdown")), messages[0]);
        QCOMPARE(shownMessage(wizard.dropdown("companyDropdown")), messages[1]);
        QCOMPARE(shownMessage(wizard.dropdown("stationDropdown")), messages[2]);
        QCOMPARE(wizard.screen->pageIndex(), 2);
        QCOMPARE(finished.count(), 0);
        // The company is not stored even in the row where it was chosen: a blocked finish writes
        // none of the choices that were valid.
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyOperationCenter), QString());
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyCompany), QString());
        QCOMPARE(
            parse(storedText(wizard.env, PreferencesManager::prefKeyUser)).value("is_logged", true),
            false);
    }

    void backAndNewLoginResetChoice() {
        Wizard wizard;
        wizard.reachBusiness();
        // Picks the second company so that falling back to the first after the new login is a
        // visible change.
        choose(wizard.dropdown("companyDropdown"), QStringLiteral("Servicentro Pacífico Sur"));

        wizard.back();
        QCOMPARE(wizard.screen->pageIndex(), 1);
        // The button read "FINALIZAR" on the business page, so its text has to follow the page
        // backwards too.
        QCOMPARE(wizard.mainButton()->text(), QStringLiteral("CONTINUAR"));
        wizard.signIn();
        QCOMPARE(wizard.dropdown("groupDropdown")->currentText(), QStringLiteral("Grupo Demo"));
        QCOMPARE(wizard.dropdown("companyDropdown")->currentText(),
                 QStringLiteral("Combustibles del Valle"));
        QCOMPARE(wizard.dropdown("stationDropdown")->currentText(),
                 QStringLiteral("Estación La Sabana"));
    }

    void backKeepsStoredValues() {
        Wizard wizard;
        const QString address = wizard.sim.sim().address();
        wizard.reachBusiness();
        // Kept as raw text so that the later comparison notices a rewrite that changes the record
        // in some detail, not just a lost one.
        const QString storedUser = storedText(wizard.env, PreferencesManager::prefKeyUser);
        QVERIFY(!storedUser.isEmpty());

        wizard.back();
        QCOMPARE(wizard.screen->pageIndex(), 1);
        wizard.back();
        QCOMPARE(wizard.screen->pageIndex(), 0);
        // isHidden() reports the button's own state, whereas isVisible() would also be false
        // because of a hidden parent.
        QVERIFY(wizard.backButton()->isHidden());
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyBaseUrl), address);
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeyUser), storedUser);
        // The two requests are the server check and the login made on the way forward.
        QCOMPARE(wizard.sim.sim().requests().size(), 2); // going back calls nothing
    }

    // ---- finish ----

    void finishStoresChoiceAndOpensMainScreen() {
        Wizard wizard(true);
        QSignalSpy finished(wizard.screen.data(), &AuthScreen::finished);
        wizard.reachBusiness();
        // Choosing the second company makes the ids expected below differ from the initial
        // selection: company "2" and station "21". The station is not chosen by hand, since it
        // follows the company.
        choose(wizard.dropdown("companyDropdown"), QStringLiteral("Servicentro Pacífico Sur"));
        wizard.press();

        // Compared without waiting, because the finish completes within the click.
        QCOMPARE(finished.count(), 1);
        const TestEnv& env = wizard.env;
        QCOMPARE(storedId(env, PreferencesManager::prefKeyBusinessGroup, "id_business_group"),
                 QStringLiteral("1"));
        QCOMPARE(storedId(env, PreferencesManager::prefKeyCompany, "id_company"),
                 QStringLiteral("2"));
        QCOMPARE(storedId(env, PreferencesManager::prefKeyOperationCenter, "id_operation_center"),
                 QStringLiteral("21"));
        // Built from the simulator's port at run time, so the test does not depend on a fixed
        // port.
        const QString socketUrl =
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(wizard.sim.sim().stompPort());
        QCOMPARE(storedText(env, PreferencesManager::prefKeySocketUrl), socketUrl);
        const nlohmann::json user = parse(storedText(env, PreferencesManager::prefKeyUser));
        QCOMPARE(textOf(user, "id_user"), QStringLiteral("1"));
        // The login stored this flag as false and the finish turns it to true. Here the fallback
        // is false, again the opposite of what is expected.
        QCOMPARE(user.value("is_logged", false), true);

        QCOMPARE(finished.first().at(0).toString(), socketUrl);
        // The expected id is wrapped in an optional because QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(finished.first().at(1).value<OperationCenter>().idOperationCenter,
                 std::optional<QString>(QStringLiteral("21")));
        // Valid in this test because the wizard was built with a navigator, which is then the
        // window itself.
        auto* navigator = qobject_cast<Navigator*>(wizard.window.get());
        QVERIFY(qobject_cast<MainScreen*>(navigator->top()));
        QCOMPARE(navigator->count(), 2); // on top of the sign-in
    }

    void finishWithoutPumpFeedAddressStoresEmptyText() {
        Wizard wizard;
        QSignalSpy finished(wizard.screen.data(), &AuthScreen::finished);
        // Plants an older address so that the empty result must come from the finish. It has to
        // follow the Wizard, whose TestEnv redirects the preferences to the temporary file.
        PreferencesManager::setSocketUrl(QStringLiteral("ws://old.example/ws"));
        wizard.reachLogin();
        wizard.script("POST", kLoginPath, {ScriptedReply::json(encode(sparseLoginReply()))});
        wizard.signIn();
        // The first company, "1", is preselected with its one station, so the finish needs no
        // choice. This is the company whose record has no pump-feed address.
        QCOMPARE(wizard.dropdown("stationDropdown")->currentText(),
                 QStringLiteral("Estación Norte"));
        wizard.press();

        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toString(), QString());
        // The key must exist with empty text. The comparison that follows would also hold if the
        // key had been removed.
        QVERIFY(QSettings(wizard.env.settingsFilePath(), QSettings::IniFormat)
                    .contains(PreferencesManager::prefKeySocketUrl));
        QCOMPARE(storedText(wizard.env, PreferencesManager::prefKeySocketUrl), QString());
        QCOMPARE(
            storedId(wizard.env, PreferencesManager::prefKeyOperationCenter, "id_operation_center"),
            QStringLiteral("31"));
    }

    // ---- what each page shows ----

    void pagesShowTheirTextsAndControls() {
        Wizard wizard;
        QWidget* screen = wizard.screen;
        QVERIFY(showsLabel(screen, QStringLiteral("Bienvenido")));
        QVERIFY(showsLabel(screen, QStringLiteral("Ingrese la información del servidor")));
        QCOMPARE(wizard.serverField()->caption(), QStringLiteral("Dirección servidor"));
        QCOMPARE(wizard.serverField()->lineEdit()->maxLength(), 300);
        QCOMPARE(wizard.mainButton()->text(), QStringLiteral("CONTINUAR"));
        QVERIFY(wizard.backButton()->isHidden());

        wizard.reachLogin();
        // The label of the page just left still exists as a child, so this passes because the
        // label is no longer visible.
        QVERIFY(!showsLabel(screen, QStringLiteral("Bienvenido")));
        QVERIFY(showsLabel(screen, QStringLiteral("Ingrese sus datos")));
        QCOMPARE(wizard.userField()->caption(), QStringLiteral("Usuario"));
        QCOMPARE(wizard.userField()->lineEdit()->maxLength(), 200);
        QCOMPARE(wizard.passwordField()->caption(), QStringLiteral("Contraseña"));
        QCOMPARE(wizard.mainButton()->text(), QStringLiteral("CONTINUAR"));
        QVERIFY(wizard.backButton()->isVisible());
        QCOMPARE(wizard.backButton()->text(), QStringLiteral("ATRÁS"));

        // Enter in the user field moves on to the password.
        wizard.userField()->lineEdit()->setFocus();
        QTest::keyClick(wizard.userField()->lineEdit(), Qt::Key_Return);
        // Depends on the window being active, which the Wizard constructor waits for.
        QVERIFY(wizard.passwordField()->lineEdit()->hasFocus());

        // The eye shows and hides the password.
        QLineEdit* password = wizard.passwordField()->lineEdit();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::mouseClick(wizard.passwordField()->eyeButton(), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        // A second click has to undo the first, which shows that the eye toggles and does not
        // merely reveal.
        QTest::mouseClick(wizard.passwordField()->eyeButton(), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // Can type straight away because the steps above moved the focus and toggled the echo mode
        // but left both fields empty.
        wizard.signIn();
        QCOMPARE(wizard.dropdown("groupDropdown")->caption(), QStringLiteral("Grupo Empresarial"));
        QCOMPARE(wizard.dropdown("companyDropdown")->caption(), QStringLiteral("Compañía"));
        QCOMPARE(wizard.dropdown("stationDropdown")->caption(),
                 QStringLiteral("Estación de Servicio"));
        QCOMPARE(wizard.mainButton()->text(), QStringLiteral("FINALIZAR"));
        QVERIFY(wizard.backButton()->isVisible());
    }

    // The card stays a centred 500 square with the back control at the window's top left. Set
    // VARKO_SCREENSHOT_DIR to keep a picture of every page.
    void layoutAtCommonWindowSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void layoutAtCommonWindowSizes() {
        QFETCH(QSize, size);
        Wizard wizard(false, size);
        auto* card = wizard.find<QFrame>(QStringLiteral("authCard"));
        QVERIFY(card);
        // Empty when the variable is not set, and then no picture is saved.
        const QString shots = qEnvironmentVariable("VARKO_SCREENSHOT_DIR");
        // Walks one window through the pages in order, since page 2 can be reached just by way of
        // page 1. The same geometry checks then run on each of them.
        for (int page = 0; page < 3; ++page) {
            if (page == 1)
                wizard.reachLogin();
            if (page == 2)
                wizard.signIn();
            QCOMPARE(card->size(), QSize(500, 500));
            // One pixel of tolerance covers integer rounding. At width 1366 a centred card spans
            // 433 to 932, so QRect::center() gives 682, while half the width is 683.
            QVERIFY(qAbs(card->geometry().center().x() - size.width() / 2) <= 1);
            QVERIFY(qAbs(card->geometry().center().y() - size.height() / 2) <= 1);
            // The button's top-left corner is mapped to the screen's coordinates before it is
            // compared with the card's geometry.
            QVERIFY(
                card->geometry().contains(wizard.mainButton()->mapTo(wizard.screen, QPoint(0, 0))));
            // The first page is left out because its back button is hidden.
            if (page > 0) {
                const QRect back = wizard.backButton()->geometry();
                QVERIFY(back.left() < 40 && back.top() < 40);
                QVERIFY(!back.intersects(card->geometry()));
            }
            // File names carry the size and the page, for example auth_1366x768_page0.png, so the
            // rows do not overwrite each other's pictures.
            if (!shots.isEmpty())
                wizard.window->grab().save(
                    QDir(shots).filePath(QStringLiteral("auth_%1x%2_page%3.png")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(page)));
        }
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(AuthScreenTest)
#include "auth_screen_test.moc"
