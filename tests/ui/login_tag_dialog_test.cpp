// The attendant tag dialog against the simulator's scripted replies: the form and its
// validation, submitting with the button or Enter, closing without a result, the clearing of
// slow typing, the failure toasts and the two shift alerts.

#include "amber_window.h"
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "resources/debounced_button.h"
#include "resources/field_frame.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/password_text_field.h"
#include "resources/preferences_manager.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/main/login_tag_dialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

// Drives a real tag dialog over an AmberWindow, with an HTTP client whose server is the in-process
// simulator. For each data row init() builds a new environment, simulator and window and stores an
// old token; the test then scripts the reply and calls open(). That call starts a coroutine which
// writes its outcome to awaited_ when the dialog ends, while dialog_ becomes null once the dialog
// is deleted. The tests act through keys and clicks, then read those two, the requests the
// simulator recorded, and the login and token kept outside the dialog. Replies must be scripted
// before the tag is submitted.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper limit for polling waits. They return as soon as their condition holds, so the full two
// seconds pass only on a failure.
constexpr int kTimeoutMs = 2000;
// Written without the "/api-gas" prefix, as scripting and lastRequest() take it. Recorded requests
// carry the prefix, so tagRequests() adds it back.
const QString kTagPath = QStringLiteral("/public/auth/pc/loginTag");
const QString kTag = QStringLiteral("04A1B2C3");
const QString kToken = QStringLiteral("tok-marta");
// Stored before each test, so a failed login can be shown to have left the earlier token alone.
const QString kOldToken = QStringLiteral("tok-anterior");
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
const QString kNotOpen =
    QStringLiteral("Su turno no se encuentra abierto.\nPor favor abra su turno para continuar");

// What the opener's coroutine got back.
struct Awaited {
    // Kept apart from the response because an empty response is a valid result: the dialog was
    // closed without a login. Only this flag tells that from a dialog still waiting.
    bool done = false;
    std::optional<LoginTagResponse> response;
};

// A QCoro task starts running inside the call and goes on after the returned task is dropped, so
// the caller need not keep it. `out` is held by reference across the wait and must outlive the
// dialog; the fixture passes a member. The response is stored before the flag, so a test that sees
// `done` can read the final response.
QCoro::Task<> openInto(QWidget* parent, HttpClient client, bool shiftCheck, Awaited& out) {
    out.response = co_await LoginTagDialog::openAndAwait(parent, std::move(client), shiftCheck);
    out.done = true;
}

// A tag login reply. The working day is left out when `start` is null; its shift differs from
// the station's current one when `sameShift` is false.
QByteArray loginReply(const QString& start = QStringLiteral("2026-12-14 07:05:00"),
                      bool sameShift = true) {
    Json json = Json::object();
    json["status"] = "SUCCESS";
    json["msg"] = "Bienvenido";
    json["APP-token"] = kToken.toStdString();
    json["user"] = Json{{"id_user", "15"}, {"name", "Marta"}};
    json["company"] =
        Json{{"id_company", "7"}, {"url_socket_pumps_listener", "ws://10.0.0.20:8080/ws"}};
    // Tests for null, not empty: QString() leaves the working day out, while a text such as "ayer"
    // is sent as it is, even though it is no date.
    if (!start.isNull())
        json["working"] = Json{{"id_working_day", "301"},
                               {"id_schedule_enc", "enc-manana"},
                               {"description_schedule", "Mañana"},
                               {"start_date", start.toStdString()},
                               {"id_schedule_current_enc", sameShift ? "enc-manana" : "enc-tarde"}};
    // The station's shift is named "Tarde" even when both shift ids are "enc-manana". The
    // same-shift row thus shows that differing descriptions alone raise no alert.
    json["schedule"] = Json{{"id_schedule", "2"}, {"description_schedule", "Tarde"}};
    return JsonIo::dump(json).toUtf8();
}

// Takes the date as the alert must display it, not as the server sends it: "2026-12-14 07:05:00"
// in the reply becomes "14/12/2026 7:05 AM" here.
QString mismatch(const QString& openedOn) {
    return QStringLiteral("Lo sentimos el turno actual de la estación es [Tarde], es diferente a "
                          "su turno actual [Mañana] abierto el día [") +
           openedOn + QStringLiteral("], por favor ciérrelo para poder continuar.");
}

// Set VARKO_GRAB_DIR to keep a picture of the dialog over its window for a look.
void grabIfAsked(QWidget& window, QWidget& dialog, const QString& name) {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Gives the panel the time of its dialogPanelMs before the picture is taken, so it is not
    // caught halfway.
    QTest::qWait(Theme::dialogPanelMs);
    // The dialog is a window of its own and would be missing from this picture, so it is painted
    // on top, with both top left corners together.
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, dialog.grab());
    // The painter has to let go of the pixmap before the pixmap is saved.
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Qt Test calls the private slots by itself: init() and cleanup() around each data row, and a slot
// ending in _data to supply the rows of its namesake. The helpers below are plain methods so that
// they are not run as tests.
class LoginTagDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tagFormLooksRightAndTakesTheFocus();
    void emptyTagIsRefusedAndNothingSent_data();
    void emptyTagIsRefusedAndNothingSent();
    void submittingSendsTheTrimmedTag_data();
    void submittingSendsTheTrimmedTag();
    void closingWithoutLogin_data();
    void closingWithoutLogin();
    void slowTypingIsWipedOneSecondAfterItsFirstCharacter();
    void failuresToastAndEmptyTheField_data();
    void failuresToastAndEmptyTheField();
    void shiftCheck_data();
    void shiftCheck();

private:
    LoginTagDialog* open(bool shiftCheck = false);
    // Valid only while the tag form is shown: on a shift alert tagField() is null, and this would
    // dereference it.
    QLineEdit* editor() const { return dialog_->tagField()->lineEdit(); }
    void type(const QString& text) const { QTest::keyClicks(editor(), text); }
    void enter() const { QTest::keyClick(editor(), Qt::Key_Return); }
    template <class T>
    T* child(const char* name) const {
        return dialog_->findChild<T*>(QString::fromLatin1(name));
    }
    // The message of the error toast shown over the dialog; empty when none shows.
    QString errorToast() const;
    qsizetype tagRequests() const;

    // The window's dialog uses the simulator's client, so cleanup() releases these three in the
    // reverse order of their creation.
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    Awaited awaited_;
    // Becomes null by itself when the dialog is deleted, which is how the tests notice that a
    // finished dialog has gone.
    QPointer<LoginTagDialog> dialog_;
};

void LoginTagDialogTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    // The attendant cache is a singleton and would otherwise carry a login over from the previous
    // test.
    LocalManager::instance().resetData();
    awaitTask(PreferencesManager::setAppToken(kOldToken));
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Without this a `done` left by the previous row would end the next wait before its dialog had
    // finished.
    awaited_ = Awaited();
}

void LoginTagDialogTest::cleanup() {
    window_.reset();
    // Objects released with deleteLater() normally wait for the event loop. They are deleted here,
    // while the simulator and the environment still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

LoginTagDialog* LoginTagDialogTest::open(bool shiftCheck) {
    // The coroutine runs up to its first real wait inside this call, so the dialog can already be
    // looked up on the next line.
    openInto(window_.get(), sim_->client(), shiftCheck, awaited_);
    dialog_ = window_->findChild<LoginTagDialog*>();
    // Ready for a scan once the first frame is drawn and the field holds the focus.
    const auto ready = [this] {
        return !dialog_->measuredCardSize().isEmpty() && dialog_->focusWidget() == editor();
    };
    // The null check comes first because `ready` dereferences the dialog. A null return makes the
    // caller's QVERIFY(open()) fail instead of crashing later.
    if (!dialog_ || !QTest::qWaitFor(ready, kTimeoutMs))
        return nullptr;
    return dialog_;
}

QString LoginTagDialogTest::errorToast() const {
    for (Toast* toast : dialog_->findChildren<Toast*>()) {
        // A toast that has been hidden may still exist as a child for a while, so visibility is
        // checked as well as the kind.
        if (toast->isVisible() && toast->kind() == Toast::Kind::Error)
            return toast->message();
    }
    return QString();
}

qsizetype LoginTagDialogTest::tagRequests() const {
    qsizetype count = 0;
    // Compares the whole path, "/api-gas/public/auth/pc/loginTag", so requests to other endpoints
    // are not counted.
    for (const ReceivedRequest& request : sim_->sim().requests())
        count += request.path == QStringLiteral("/api-gas") + kTagPath ? 1 : 0;
    return count;
}

void LoginTagDialogTest::tagFormLooksRightAndTakesTheFocus() {
    QVERIFY(open());
    QVERIFY(QTest::qWaitForWindowExposed(dialog_));
    QCOMPARE(dialog_->step(), LoginTagDialog::Step::tagForm);
    QCOMPARE(child<QLabel>("tagTitle")->text(), QStringLiteral("Escanee su TAG NFC"));

    PasswordTextField* field = dialog_->tagField();
    QCOMPARE(field->objectName(), QStringLiteral("tagField"));
    QCOMPARE(editor()->echoMode(), QLineEdit::Password);
    // There is no button to reveal the text: the tag stays masked.
    QVERIFY(!field->eyeButton());
    QCOMPARE(field->caption(), QString());
    auto* frame = field->findChild<FieldFrame*>();
    QCOMPARE(frame->radius(), 12);
    // The outlined box itself, without the label space every frame reserves above it.
    const int labelSpace = FieldFrame().minimumHeight() - Theme::fieldBoxHeight;
    QVERIFY(frame->minimumHeight() - labelSpace >= 56);

    auto* cancel = child<QPushButton>("cancelButton");
    auto* validate = child<DebouncedButton>("validateButton");
    QCOMPARE(cancel->text(), QStringLiteral("CANCELAR"));
    QCOMPARE(validate->text(), QStringLiteral("VALIDAR"));
    QCOMPARE(validate->background(), Theme::confirm);
    QVERIFY(validate->hasAction());

    QTRY_COMPARE_WITH_TIMEOUT(dialog_->focusWidget(), editor(), kTimeoutMs);
    QVERIFY(dialog_->card()->width() <= 500 && dialog_->card()->height() <= 330);
    type(kTag.left(3));
    grabIfAsked(*window_, *dialog_, QStringLiteral("login_tag_dialog"));
    // A tap outside the card does not close the dialog.
    QTest::mouseClick(dialog_->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    // Handles pending events, so that a close caused by the tap would have happened before the
    // check.
    QTest::qWait(50);
    QVERIFY(dialog_ && !dialog_->hasClosed());
}

void LoginTagDialogTest::emptyTagIsRefusedAndNothingSent_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("useButton");
    QTest::newRow("empty, Enter") << QString() << false;
    QTest::newRow("empty, VALIDAR") << QString() << true;
    // The field is not empty here, but nothing is left once the spaces are trimmed, so it must be
    // refused like an empty one.
    QTest::newRow("only spaces, Enter") << QStringLiteral("   ") << false;
}

void LoginTagDialogTest::emptyTagIsRefusedAndNothingSent() {
    QFETCH(QString, typed);
    QFETCH(bool, useButton);
    QVERIFY(open());
    type(typed);
    if (useButton)
        QTest::mouseClick(child<DebouncedButton>("validateButton"), Qt::LeftButton);
    else
        enter();

    // Read right after the key or click without waiting: the refusal happens in the same call,
    // before any network work.
    QCOMPARE(dialog_->tagField()->errorText(), std::optional<QString>("Ingrese el TAG NFC"));
    QVERIFY(!dialog_->isBusy());
    // Proving that nothing was sent takes some time: a request sent by mistake gets 100 ms to
    // reach the simulator.
    QTest::qWait(100);
    QCOMPARE(tagRequests(), 0);
    QVERIFY(!dialog_->hasClosed());
    // The reader types the next tag straight away: the field has the keyboard again.
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->focusWidget(), editor(), kTimeoutMs);
}

void LoginTagDialogTest::submittingSendsTheTrimmedTag_data() {
    QTest::addColumn<bool>("useButton");
    QTest::newRow("Enter") << false;
    QTest::newRow("VALIDAR") << true;
}

void LoginTagDialogTest::submittingSendsTheTrimmedTag() {
    QFETCH(bool, useButton);
    // Scripted before the dialog opens, so the reply is waiting whenever the tag is submitted.
    ScriptedReply reply = ScriptedReply::json(loginReply());
    reply.delayMs = 300; // the busy square shows while the call runs
    sim_->sim().scriptNextReply("POST", kTagPath, reply);
    QVERIFY(open());

    // As the reader types it: all at once, Enter within the clearing second.
    type(QStringLiteral("  ") + kTag + QStringLiteral(" "));
    if (useButton)
        QTest::mouseClick(child<DebouncedButton>("validateButton"), Qt::LeftButton);
    else
        enter();
    // Must be read while the call is still running; the 300 ms delay of the reply keeps that
    // moment open.
    QVERIFY(dialog_->isBusy());

    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    // Guards the dereferences below: `done` alone would also be set by a dialog closed without a
    // login.
    QVERIFY(awaited_.response);
    QCOMPARE(awaited_.response->appToken, std::optional<QString>(kToken));
    QCOMPARE(awaited_.response->user->name, std::optional<QString>(QStringLiteral("Marta")));
    const ReceivedRequest* request = sim_->lastRequest(kTagPath);
    QVERIFY(request);
    const Json body = JsonIo::parse(request->body);
    // The field held "  04A1B2C3 ", and the request must carry "04A1B2C3".
    QCOMPARE(QString::fromStdString(body["tag"].get<std::string>()), kTag);
    // One submission makes exactly one call, even though Enter and the button lead to the same
    // login.
    QCOMPARE(tagRequests(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(dialog_.isNull(), kTimeoutMs);
}

void LoginTagDialogTest::closingWithoutLogin_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("CANCELAR") << "cancel";
    QTest::newRow("Escape in the field") << "escape";
}

void LoginTagDialogTest::closingWithoutLogin() {
    QFETCH(QString, how);
    QVERIFY(open());
    // A complete tag is left in the field without submitting it, so closing must discard it rather
    // than send it.
    type(kTag);
    if (how == QStringLiteral("cancel"))
        QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);
    else
        QTest::keyClick(editor(), Qt::Key_Escape);

    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    // The opener is resumed, but with an empty response, which is how it learns that nobody logged
    // in.
    QVERIFY(!awaited_.response);
    QCOMPARE(tagRequests(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(dialog_.isNull(), kTimeoutMs);
}

void LoginTagDialogTest::slowTypingIsWipedOneSecondAfterItsFirstCharacter() {
    QVERIFY(open());
    QElapsedTimer clock;
    type(QStringLiteral("1"));
    // Started after the key press that starts the dialog's timer, so the measured time can be a
    // little under a second. The lower bound of 900 ms allows for that.
    clock.start();
    QVERIFY(dialog_->isClearTimerRunning());
    QTest::qWait(600);
    type(QStringLiteral("2")); // does not restart the running timer
    QCOMPARE(dialog_->tagField()->text(), QStringLiteral("12"));

    QTRY_COMPARE_WITH_TIMEOUT(dialog_->tagField()->text(), QString(), kTimeoutMs);
    const qint64 wipedAfter = clock.elapsed();
    // The second character came at about 600 ms. Had it restarted the timer, the wipe would fall
    // at about 600 + 1000 = 1600 ms, which the upper bound excludes.
    QVERIFY2(wipedAfter >= 900 && wipedAfter < 1600, qPrintable(QString::number(wipedAfter)));
    QVERIFY(!dialog_->isClearTimerRunning());

    // The next character starts a new second.
    type(QStringLiteral("3"));
    QVERIFY(dialog_->isClearTimerRunning());
    QCOMPARE(dialog_->tagField()->text(), QStringLiteral("3"));
}

void LoginTagDialogTest::failuresToastAndEmptyTheField_data() {
    // A list, so that a row can queue several replies in a row; the present rows use one each.
    QTest::addColumn<QList<ScriptedReply>>("replies");
    QTest::addColumn<QString>("toast");

    QTest::newRow("refusal") << QList<ScriptedReply>{ScriptedReply::json(
                                    R"({"status":"ERROR","msg":"TAG no registrado"})")}
                             << QStringLiteral("TAG no registrado");
    // With no message from the server to show, the dialog falls back to its own general text.
    QTest::newRow("refusal without message")
        << QList<ScriptedReply>{ScriptedReply::json(R"({"status":"ERROR"})")} << kGeneric;
    QTest::newRow("reply without envelope")
        << QList<ScriptedReply>{ScriptedReply::json(R"({"APP-token":"x"})")} << kGeneric;
    QTest::newRow("dropped connection")
        << QList<ScriptedReply>{ScriptedReply::dropped()} << kGeneric;
    QTest::newRow("malformed body")
        << QList<ScriptedReply>{ScriptedReply::malformedBody()} << kGeneric;
    // A success status is not enough: without the "APP-token" the login counts as failed. The body
    // is two adjacent raw strings that the compiler joins into one.
    QTest::newRow("success without token") << QList<ScriptedReply>{ScriptedReply::json(
                                                  R"({"status":"SUCCESS","company":)"
                                                  R"({"url_socket_pumps_listener":"ws://x/ws"}})")}
                                           << kGeneric;
}

void LoginTagDialogTest::failuresToastAndEmptyTheField() {
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(QString, toast);
    for (const ScriptedReply& reply : replies)
        sim_->sim().scriptNextReply("POST", kTagPath, reply);
    QVERIFY(open());
    type(kTag);
    enter();

    // The toast is the signal that the failure has been handled, so the state checks that follow
    // need no waiting of their own.
    QTRY_COMPARE_WITH_TIMEOUT(errorToast(), toast, kTimeoutMs);
    QVERIFY(!dialog_->isBusy());
    QCOMPARE(dialog_->step(), LoginTagDialog::Step::tagForm);
    // If the failed tag stayed, the next scan would be appended to it and "04A1B2C304A1B2C3" would
    // be sent.
    QCOMPARE(dialog_->tagField()->text(), QString());
    QCOMPARE(dialog_->focusWidget(), editor());
    // A failure does not resume the opener; the same dialog keeps waiting for another tag.
    QVERIFY(!awaited_.done);
    QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, std::optional(kOldToken));

    // The field is ready for the next scan.
    sim_->sim().scriptNextReply("POST", kTagPath, ScriptedReply::json(loginReply()));
    type(kTag);
    enter();
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QVERIFY(awaited_.response);
}

void LoginTagDialogTest::shiftCheck_data() {
    QTest::addColumn<bool>("shiftCheck");
    QTest::addColumn<QString>("start"); // null: no working day
    QTest::addColumn<bool>("sameShift");
    QTest::addColumn<QString>("alert"); // empty: the dialog returns the response

    QTest::newRow("no working day") << true << QString() << true << kNotOpen;
    // The three dated rows cover the 12-hour clock: 07:05 becomes 7:05 AM without a leading zero,
    // 19:30 becomes 7:30 PM, and 00:15 becomes 12:15 AM rather than 0:15.
    QTest::newRow("other shift, morning")
        << true << "2026-12-14 07:05:00" << false << mismatch("14/12/2026 7:05 AM");
    QTest::newRow("other shift, evening")
        << true << "2026-01-03 19:30:00" << false << mismatch("03/01/2026 7:30 PM");
    QTest::newRow("other shift, just after midnight")
        << true << "2026-06-30 00:15:00" << false << mismatch("30/06/2026 12:15 AM");
    // A start date that cannot be parsed is shown in the alert exactly as received.
    QTest::newRow("other shift, unreadable date")
        << true << "ayer" << false << mismatch(QStringLiteral("ayer"));
    QTest::newRow("same shift") << true << "2026-12-14 07:05:00" << true << QString();
    // With the check off, the replies that raise an alert above are handed to the opener as
    // ordinary logins.
    QTest::newRow("no working day, check off") << false << QString() << true << QString();
    QTest::newRow("other shift, check off") << false << "2026-12-14 07:05:00" << false << QString();
}

void LoginTagDialogTest::shiftCheck() {
    QFETCH(bool, shiftCheck);
    QFETCH(QString, start);
    QFETCH(bool, sameShift);
    QFETCH(QString, alert);
    sim_->sim().scriptNextReply("POST", kTagPath,
                                ScriptedReply::json(loginReply(start, sameShift)));
    QVERIFY(open(shiftCheck));
    QCOMPARE(dialog_->isShiftCheck(), shiftCheck);
    type(kTag);
    enter();

    if (alert.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
        QVERIFY(awaited_.response);
        // The working day reaches the opener as sent: present when a start was given, absent when
        // it was null.
        QCOMPARE(awaited_.response->working.has_value(), !start.isNull());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("alertMessage"), kTimeoutMs);
    QVERIFY(!dialog_->isBusy());
    QCOMPARE(dialog_->step(), start.isNull() ? LoginTagDialog::Step::shiftNotOpen
                                             : LoginTagDialog::Step::shiftMismatch);
    QCOMPARE(child<QLabel>("alertTitle")->text(), QStringLiteral("Alerta"));
    auto* message = child<QLabel>("alertMessage");
    QCOMPARE(message->text(), alert);
    QVERIFY(message->alignment() & Qt::AlignLeft);
    // The form is gone at this point, so editor(), type() and enter() cannot be used in the rest
    // of the test.
    QVERIFY(!dialog_->tagField());
    // The login is kept even though the dialog will return nothing.
    QCOMPARE(LocalManager::instance().loginTagResponse.user->name,
             std::optional<QString>(QStringLiteral("Marta")));
    QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, std::optional(kToken));

    // One button, in the right half of the card.
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("closeButton") &&
                                 child<QPushButton>("closeButton")->isVisible(),
                             kTimeoutMs);
    auto* close = child<QPushButton>("closeButton");
    QCOMPARE(close->text(), QStringLiteral("CERRAR"));
    if (QTest::currentDataTag() == QStringLiteral("other shift, morning"))
        grabIfAsked(*window_, *dialog_, QStringLiteral("login_tag_shift_alert"));
    const QList<QAbstractButton*> buttons = dialog_->findChildren<QAbstractButton*>();
    // Counts visible buttons only, so one that still exists but is hidden does not matter.
    QCOMPARE(std::count_if(buttons.begin(), buttons.end(),
                           [](QAbstractButton* b) { return b->isVisible(); }),
             1);
    // The position is taken relative to the card: in a card 500 wide the button must start at 250
    // or further right. It is polled because the layout may settle later.
    QTRY_VERIFY_WITH_TIMEOUT(
        close->mapTo(dialog_->card(), QPoint()).x() >= dialog_->card()->width() / 2, kTimeoutMs);

    // Escape does not leave the alert; only CERRAR does, with no result.
    QTest::keyClick(dialog_, Qt::Key_Escape);
    QVERIFY(!dialog_->hasClosed());
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    // The opener gets nothing although the login succeeded, so it cannot go on with a shift that
    // does not fit.
    QVERIFY(!awaited_.response);
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(LoginTagDialogTest)
#include "login_tag_dialog_test.moc"
