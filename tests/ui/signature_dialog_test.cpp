// The shift-close signature dialog against the simulator, and the signature pad it holds: what
// the attendant sees, drawing with mouse, finger and pen, the final close it sends, the receipt
// it prints, and what each way out returns to the working-day page.

#include "amber_window.h"
#include "await_task.h"
#include "sim_fixture.h"
#include "test_env.h"

#include "bloc/login_tag_bloc.h"
#include "resources/api_provider.h"
#include "resources/debounced_button.h"
#include "resources/json_io.h"
#include "resources/local_manager.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "resources/signature_pad.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/main/signature_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTest>
#include <memory>

// Drives the dialog the way an attendant would and checks the outcome at three ends: the widgets
// on screen, the requests the simulator recorded, and the value the opening coroutine leaves in
// awaited_. init() builds a fresh environment, simulator and window and signs the attendant in;
// open() then shows the dialog and keeps it in dialog_, which the other helpers read without a
// null check, so it has to come first. A reply scripted on the simulator must be queued before the
// click that causes the call. The metatype declaration lets a ScriptedReply be a column of a
// test's data table.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Upper limit for the polling waits. They return as soon as their condition holds, so a passing
// run does not spend this time.
constexpr int kTimeoutMs = 3000;
const QString kClosePath = QStringLiteral("/public/attendant/closeWorkingDay");
const QString kPrintPath = QStringLiteral("/public/print/salePoint/close/red");
const QString kGeneric = QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
// The demo attendant with a shift open (working day 7001) that expects ₡125,000.00 back.
const QString kTag = QStringLiteral("1001");
// Compared character for character with the label's accessible name. The visible text carries
// markup for justified lines, so it cannot be compared with plain text.
const QString kAcknowledgement = QStringLiteral(
    "En caso de presentar faltantes durante el desempeño de mis funciones, acepto mi "
    "responsabilidad por el perjuicio económico que ocasione a la compañía. Reconozco la deuda "
    "que adquiero con la empresa y autorizo se me deduzca del salario el monto de pérdida "
    "ocasionado por el faltante, según los términos dispuestos por la Legislación Laboral "
    "Costarricense en los artículos 36 y 173 del Código de Trabajo así coro 10 indicado en la "
    "Política Laboral de la empresa sobre el Manejo de Faltantes con el fin de saldr la deuda.");

// What the opener's coroutine got back.
struct Awaited {
    // Kept apart from result because an empty result is a valid answer: it is what a dialog
    // cancelled before the close returns. Without the flag a test could not tell "nothing came
    // back" from "not back yet".
    bool done = false;
    std::optional<QString> result;
};

// The client and the request are taken by value, so the coroutine owns them while it is suspended.
// out is a reference and has to outlive the dialog. The caller drops the returned task and the
// coroutine goes on by itself until the dialog answers.
QCoro::Task<> openInto(QWidget* parent, HttpClient client, WorkingDayRequest request,
                       Awaited& out) {
    out.result =
        co_await SignatureDialog::openAndAwait(parent, std::move(client), std::move(request));
    // Set last, so a test that waits for done finds result already filled in.
    out.done = true;
}

// The face value is passed as decimal text, such as "5000.00", and the quantity as a number, which
// is how the two appear in the request body. id and face are read as Latin-1, so plain digits are
// fine there.
Denomination counted(const char* id, const char* face, qint64 quantity) {
    Denomination denomination;
    denomination.idDenomination = QString::fromLatin1(id);
    denomination.codeCurrency = QStringLiteral("CRC");
    denomination.nameCurrency = QStringLiteral("Colón costarricense");
    denomination.codeSymbol = QStringLiteral("₡");
    denomination.amountDenominations = QString::fromLatin1(face);
    denomination.quantity = quantity;
    return denomination;
}

// The final close as the working-day page hands it over: ₡125,000.00 in notes, no cards.
WorkingDayRequest finalClose() {
    WorkingDayRequest request;
    request.idSalePoint = 111;
    request.idSalesAgent = 5;
    // Zero marks the final close; the page's first call for the same count carries 1.
    request.preview = 0;
    request.cardAmount = QStringLiteral("0");
    // 1 × 5,000 + 1 × 20,000 + 2 × 50,000 = 125,000, the amount the open shift expects and the one
    // the success toast repeats.
    request.denominations = {counted("9", "5000.00", 1), counted("11", "20000.00", 1),
                             counted("12", "50000.00", 2)};
    return request;
}

// The darkest pixel of the pad's picture in a small square around a point.
int darkestAround(SignaturePad* pad, QPoint at) {
    // Widget points are used directly as picture pixels, which holds at a device pixel ratio of 1.
    const QImage picture = pad->grab().toImage();
    // Starts at white. Points outside the picture are skipped below, so a square that lies wholly
    // outside reads 255, the same as blank paper.
    int darkest = 255;
    // Five by five pixels, so that smoothing or antialiasing may move the line a little without
    // failing the check.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint p = at + QPoint(dx, dy);
            if (picture.rect().contains(p))
                darkest = std::min(darkest, qGray(picture.pixel(p)));
        }
    return darkest;
}

} // namespace

// Qt Test runs init() and cleanup() around each row of each test, and a slot ending in _data fills
// the table for the test of the same name. The fixture object itself lives for the whole run, so
// whatever a test leaves in a member has to be reset by these two.
class SignatureDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signaturePageLooksRight_data();
    void signaturePageLooksRight();
    void clearShowsOnlyWithAStroke();
    void padDrawsWithEveryPointer_data();
    void padDrawsWithEveryPointer();
    void padTapLeavesADotAndIgnoresOtherButtons();
    void padScalesTheDrawingWithItsSize();
    void emptyPadClosesTheShift();
    void cancelling_data();
    void cancelling();
    void printing_data();
    void printing();
    void printingWithoutAWorkingDaySendsNothing();
    void refusalsKeepTheStep_data();
    void refusalsKeepTheStep();

private:
    SignatureDialog* open(WorkingDayRequest request = finalClose());
    template <class T>
    T* child(const char* name) const {
        // Gives null when no child has both this name and this type, so a wrong type looks the
        // same as a wrong name.
        return dialog_->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return child<QLabel>(name)->text(); }
    void press(const char* button) const;
    // A stroke with the mouse across the pad, through the given points.
    void drawWithMouse(const QList<QPoint>& points) const;
    QString toast(Toast::Kind kind) const;
    QList<const ReceivedRequest*> requests(const QString& path) const;
    void grabIfAsked(const QString& name) const;

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<AmberWindow> window_;
    // The opener's coroutine writes here by reference. As a member it outlives the window, so a
    // coroutine that ends during cleanup still has a valid target.
    Awaited awaited_;
    // Turns null by itself when the dialog is deleted, which is how the cancelling test sees that
    // the dialog is gone.
    QPointer<SignatureDialog> dialog_;
};

// A failed QVERIFY in init() makes Qt Test skip the test body, so the tests can count on a
// signed-in attendant and an exposed window.
void SignatureDialogTest::init() {
    env_ = std::make_unique<TestEnv>();
    sim_ = std::make_unique<SimFixture>();
    // LocalManager is one instance for the whole process, so data from the previous test would
    // still be in it.
    LocalManager::instance().resetData();
    // Company 1 and operation centre 11 turn up again as ids in the close body and as headers of
    // the print request.
    PreferencesManager::setCompany(Company::fromJson(Json{{"id_company", "1"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
    // Signs in through the real bloc rather than by filling fields by hand, so the attendant's
    // name and working day 7001 come from the simulator's answer.
    LoginTagBloc login(Repository(ApiProvider(sim_->client())));
    const Outcome<std::optional<LoginTagResponse>> reply = awaitTask(login.validateUser(kTag));
    // Three separate conditions: the call brought back a value, the value holds a response, and
    // the response itself reports success.
    QVERIFY(reply.value && *reply.value && (*reply.value)->base.isSuccess());
    window_ = std::make_unique<AmberWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    awaited_ = Awaited();
}

void SignatureDialogTest::cleanup() {
    // The window goes first and takes the dialog with it, while the simulator its client talks to
    // is still there.
    window_.reset();
    // No event loop runs between tests, so objects waiting in deleteLater() have to be flushed
    // here, before the simulator is released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sim_.reset();
    env_.reset();
    LocalManager::instance().resetData();
}

// Returns null if no dialog appeared or its card was not measured in time, which is why callers
// wrap the call in QVERIFY.
SignatureDialog* SignatureDialogTest::open(WorkingDayRequest request) {
    // The coroutine runs at once up to its first suspension, so the dialog is already a child of
    // the window when the next line looks for it.
    openInto(window_.get(), sim_->client(), std::move(request), awaited_);
    dialog_ = window_->findChild<SignatureDialog*>();
    // An empty card size means the layout has not run yet. A click sent before that could land
    // where no button is.
    if (!dialog_ ||
        !QTest::qWaitFor([this] { return !dialog_->measuredCardSize().isEmpty(); }, kTimeoutMs))
        return nullptr;
    return dialog_;
}

// Works for both kinds of button: the cast gives null for a plain QPushButton, and the cool-down
// condition then drops out. A failing check returns from this helper alone, and the calling test
// goes on to its next line.
void SignatureDialogTest::press(const char* button) const {
    QWidget* target = child<QWidget>(button);
    QVERIFY(target);
    auto* debounced = qobject_cast<DebouncedButton*>(target);
    // The buttons are hidden during a call, and a debounced one ignores taps for a while after the
    // last. Waiting for both lets a test press the same button twice in a row, once to close and
    // once to print.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->isBusy() && target->isVisible() &&
                                 !(debounced && debounced->isCoolingDown()),
                             kTimeoutMs);
    QTest::mouseClick(target, Qt::LeftButton);
}

// Needs at least one point. The release comes at the last point, where the pointer already is, so
// it adds no sample to the stroke.
void SignatureDialogTest::drawWithMouse(const QList<QPoint>& points) const {
    SignaturePad* pad = dialog_->pad();
    QTest::mousePress(pad, Qt::LeftButton, {}, points.first());
    for (const QPoint& point : points.mid(1))
        QTest::mouseMove(pad, point);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, points.last());
}

// Looks at the dialog's direct children and returns the first visible toast of the kind, or an
// empty string. Error and success toasts can therefore be checked apart.
QString SignatureDialogTest::toast(Toast::Kind kind) const {
    for (Toast* shown : dialog_->findChildren<Toast*>(Qt::FindDirectChildrenOnly))
        if (shown->isVisible() && shown->kind() == kind)
            return shown->message();
    return QString();
}

// The pointers lead into the list the simulator hands out, not to copies, so read them before
// further requests can change it. The service prefix is added here, which keeps the path constants
// the same as those used for scripting replies.
QList<const ReceivedRequest*> SignatureDialogTest::requests(const QString& path) const {
    QList<const ReceivedRequest*> found;
    for (const ReceivedRequest& request : sim_->sim().requests())
        if (request.path == QStringLiteral("/api-gas") + path)
            found << &request;
    return found;
}

// Set VARKO_GRAB_DIR to keep a picture of the dialog over its window.
void SignatureDialogTest::grabIfAsked(const QString& name) const {
    const QString dir = qEnvironmentVariable("VARKO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    // Lets the opening animation of the panel finish, with 100 ms to spare, so the picture shows
    // the dialog at rest.
    QTest::qWait(Theme::dialogPanelMs + 100);
    // The dialog is a window of its own and does not appear in a grab of its parent, so its
    // picture is painted on top from the same corner.
    QPixmap picture = window_->grab();
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, dialog_->grab());
    painter.end();
    picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// ---- the signature page and its pad ----

void SignatureDialogTest::signaturePageLooksRight_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void SignatureDialogTest::signaturePageLooksRight() {
    QFETCH(QSize, window);
    // Resized before the dialog opens, so the card is measured against the window size under test.
    window_->resize(window);
    QVERIFY(open());
    QCOMPARE(dialog_->step(), SignatureDialog::Step::signature);
    QCOMPARE(text("signatureTitle"), QStringLiteral("FIRMA"));
    QVERIFY(!child<QPushButton>("clearButton")->isVisible());
    SignaturePad* pad = dialog_->pad();
    QCOMPARE(pad->height(), 200);
    QVERIFY(pad->testAttribute(Qt::WA_AcceptTouchEvents));
    QCOMPARE(pad->grab().toImage().pixelColor(pad->rect().center()), Theme::white);
    auto* line = child<QWidget>("signatureLine");
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
    // below it. A pad at y 0 and 200 high has bottom 199, and the line sits at 200 plus the
    // layout's spacing.
    QCOMPARE(line->y(), pad->geometry().bottom() + 1 + line->parentWidget()->layout()->spacing());
    QCOMPARE(line->palette().color(QPalette::Window), Theme::grey);
    QCOMPARE(text("attendantName"), QStringLiteral("Carlos Mora Vargas"));
    auto* acknowledgement = child<QLabel>("acknowledgementText");
    QCOMPARE(acknowledgement->accessibleName(), kAcknowledgement);
    QVERIFY(acknowledgement->text().contains(QStringLiteral("align=\"justify\"")));
    QCOMPARE(child<QPushButton>("cancelButton")->text(), QStringLiteral("CANCELAR"));
    auto* confirm = child<DebouncedButton>("confirmButton");
    QCOMPARE(confirm->text(), QStringLiteral("CONTINUAR"));
    QCOMPARE(confirm->background(), Theme::confirm);
    QVERIFY(dialog_->card()->width() <= 680 && dialog_->card()->height() <= 620);
    // The acknowledgement is read whole, not cut off by the card.
    const QWidget* card = dialog_->card();
    // The two widgets may have different parents, so the lower edge of the text and the upper edge
    // of the buttons are both mapped to the card before they are compared.
    QVERIFY(acknowledgement->mapTo(card, QPoint(0, acknowledgement->height())).y() <=
            child<QWidget>("signatureButtons")->mapTo(card, QPoint()).y());

    // Neither a tap outside nor Escape closes it.
    QTest::mouseClick(dialog_->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(dialog_, Qt::Key_Escape);
    // Gives a close that goes through the event loop time to happen, so the check below would
    // notice it.
    QTest::qWait(50);
    QVERIFY(!dialog_->hasClosed());

    // Drawn for the picture; no check follows it.
    drawWithMouse({{40, 120}, {70, 60}, {110, 140}, {150, 50}, {200, 130}, {260, 90}});
    grabIfAsked(
        QStringLiteral("signature_dialog_%1").arg(QString::fromLatin1(QTest::currentDataTag())));
}

void SignatureDialogTest::clearShowsOnlyWithAStroke() {
    QVERIFY(open());
    auto* clear = child<QPushButton>("clearButton");
    // Has to be connected before the first press, or that change would not be counted.
    QSignalSpy changes(dialog_->pad(), &SignaturePad::changed);
    QVERIFY(dialog_->pad()->isEmpty());
    QVERIFY(!clear->isVisible());

    QTest::mousePress(dialog_->pad(), Qt::LeftButton, {}, QPoint(30, 100));
    // From the first touch of the stroke on.
    QVERIFY(clear->isVisible());
    QTest::mouseMove(dialog_->pad(), QPoint(120, 60));
    QTest::mouseMove(dialog_->pad(), QPoint(220, 140));
    QTest::mouseRelease(dialog_->pad(), Qt::LeftButton, {}, QPoint(300, 100));
    // The press, two moves and the release make one stroke, not one for each segment.
    QCOMPARE(dialog_->pad()->strokeCount(), 1);
    // One signal for the press and one for each of the two moves. The release may add another,
    // hence a lower limit and not an exact count.
    QVERIFY(changes.count() >= 3);
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->text(), QStringLiteral("LIMPIAR"));
    // The stroke is on screen: dark on its path (the smoothed curve runs through the midpoints
    // between samples), white away from it.
    QVERIFY(darkestAround(dialog_->pad(), QPoint(75, 80)) < 128);
    // The samples lie between y 60 and y 140, so 180 is well clear of the curve.
    QCOMPARE(darkestAround(dialog_->pad(), QPoint(120, 180)), 255);

    // A second stroke, so that the tap on the button is shown to remove the whole drawing and not
    // just the last stroke.
    drawWithMouse({{50, 50}, {60, 70}, {90, 40}});
    QCOMPARE(dialog_->pad()->strokeCount(), 2);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(dialog_->pad()->isEmpty());
    QVERIFY(!clear->isVisible());
    QCOMPARE(darkestAround(dialog_->pad(), QPoint(75, 80)), 255);
    // Nothing drawn is sent anywhere.
    QVERIFY(requests(kClosePath).isEmpty());
}

void SignatureDialogTest::padDrawsWithEveryPointer_data() {
    QTest::addColumn<QString>("pointer");
    // "touch" selects the touch branch in the test; any other word runs the pen branch.
    QTest::newRow("finger") << "touch";
    QTest::newRow("pen") << "tablet";
}

void SignatureDialogTest::padDrawsWithEveryPointer() {
    QFETCH(QString, pointer);
    QVERIFY(open());
    SignaturePad* pad = dialog_->pad();
    const QList<QPoint> path{{40, 150}, {80, 60}, {130, 120}, {180, 40}, {240, 110}};

    if (pointer == QStringLiteral("touch")) {
        QPointingDevice* screen = QTest::createTouchDevice();
        // The temporary event sequence sends its frame when it is destroyed at the end of the
        // statement, so each such statement delivers one touch event.
        QTest::touchEvent(pad, screen).press(0, path.first(), pad);
        // A second finger on the pad draws nothing.
        QTest::touchEvent(pad, screen).move(0, path[1], pad).press(1, QPoint(300, 20), pad);
        // A frame lists both fingers, as a touch screen reports them, and the pad has to follow
        // the first by its id.
        for (const QPoint& point : path.mid(2))
            QTest::touchEvent(pad, screen).move(0, point, pad).move(1, QPoint(310, 30), pad);
        QTest::touchEvent(pad, screen)
            .release(0, path.last(), pad)
            .release(1, QPoint(310, 30), pad);
    } else {
        // Lives on the stack, which is enough because the events that point to it are delivered
        // synchronously below.
        QPointingDevice stylus(
            QStringLiteral("pen"), 4711, QInputDevice::DeviceType::Stylus,
            QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
        const auto send = [&](QEvent::Type type, QPoint at, double pressure) {
            // button names what changed and buttons what is held. A move therefore has no button
            // but still holds the left one, and a release names the left one and holds none.
            QTabletEvent event(type, &stylus, at, pad->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, {},
                               type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                               type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
            QApplication::sendEvent(pad, &event);
            // Qt turns a real pen's unaccepted tablet events into mouse events, so accepting them
            // keeps a stroke from arriving twice.
            QVERIFY(event.isAccepted());
        };
        send(QEvent::TabletPress, path.first(), 0.1);
        double pressure = 0.1;
        // The three middle points, with the pressure rising from 0.1 to 0.3, 0.5 and 0.7. The last
        // point is left for the release.
        for (const QPoint& point : path.mid(1, path.size() - 2))
            send(QEvent::TabletMove, point, pressure += 0.2);
        send(QEvent::TabletRelease, path.last(), 0.0);
    }

    QCOMPARE(pad->strokeCount(), 1);
    // Both branches end with five samples by different routes. The finger is released where it
    // last moved, which adds nothing; the pen is released at a new point, which adds the fifth.
    QCOMPARE(pad->strokes().first().size(), path.size());
    QCOMPARE(pad->strokes().first().first(), QPointF(path.first()));
    QVERIFY(!pad->isDrawing());
    QVERIFY(child<QPushButton>("clearButton")->isVisible());
    // The samples (80, 60) and (130, 120) have their midpoint at (105, 90), a point the smoothed
    // curve passes through.
    QVERIFY(darkestAround(pad, (path[1] + path[2]) / 2) < 128);
    // Nothing where the second finger went.
    QCOMPARE(darkestAround(pad, QPoint(305, 25)), 255);
}

void SignatureDialogTest::padTapLeavesADotAndIgnoresOtherButtons() {
    QVERIFY(open());
    SignaturePad* pad = dialog_->pad();
    QTest::mouseClick(pad, Qt::RightButton, {}, QPoint(100, 100));
    QVERIFY(pad->isEmpty());
    QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(pad->strokeCount(), 1);
    // Press and release at the same point leave a single sample, which still has to be painted.
    QCOMPARE(pad->strokes().first().size(), 1);
    QVERIFY(darkestAround(pad, QPoint(100, 100)) < 160);
    // Jitter below a pixel adds no samples.
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(200, 100));
    // No distance from the press, so no sample is added.
    QTest::mouseMove(pad, QPoint(200, 100));
    QTest::mouseMove(pad, QPoint(230, 100));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(230, 100));
    // The press at x 200 and the move to x 230 count; the move on the spot and the release at the
    // same place do not.
    QCOMPARE(pad->strokes().last().size(), 2);
}

void SignatureDialogTest::padScalesTheDrawingWithItsSize() {
    // A pad on its own, without the dialog, so that its size can be set freely.
    SignaturePad pad;
    pad.resize(400, 200);
    pad.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pad));
    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(&pad, QPoint(300, 150));
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(300, 150));
    pad.resize(200, 100);
    QTRY_COMPARE_WITH_TIMEOUT(pad.width(), 200, kTimeoutMs);
    // Both sides were halved, so (100, 50) becomes (50, 25) and (300, 150) becomes (150, 75).
    QCOMPARE(pad.strokes().first(), (QList<QPointF>{{50, 25}, {150, 75}}));
    // The midpoint of the two scaled samples: the painted line moved along with the stored points.
    QVERIFY(darkestAround(&pad, QPoint(100, 50)) < 128);
}

// ---- the final close and the receipt ----

void SignatureDialogTest::emptyPadClosesTheShift() {
    // The 300 ms keep the call in flight long enough for the busy state to be seen after the
    // click.
    ScriptedReply slow = ScriptedReply::delayed(300);
    sim_->sim().scriptNextReply("POST", kClosePath, slow);
    QVERIFY(open());
    QVERIFY(dialog_->pad()->isEmpty());
    press("confirmButton");
    // Busy: the buttons are gone until the answer is in.
    QVERIFY(dialog_->isBusy());
    QVERIFY(!child<QWidget>("signatureButtons")->isVisible());

    QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), SignatureDialog::Step::printQuestion, kTimeoutMs);
    QVERIFY(!dialog_->isBusy());
    // The dialog already holds its result while it asks about printing, although the opener has
    // not received it yet.
    QCOMPARE(dialog_->resultText(), std::optional<QString>(QStringLiteral("SUCCESS")));
    QCOMPARE(toast(Toast::Kind::Success),
             QStringLiteral("Turno 7001 cerrado con un monto de ₡125,000.00"));
    QVERIFY(sim_->sim().workingDay(kTag).is_null());
    QCOMPARE(text("printTitle"), QStringLiteral("CERRAR TURNO"));
    QCOMPARE(text("printQuestion"),
             QStringLiteral("¿Desea imprimir el comprobante de cierre de turno?"));
    QVERIFY(!dialog_->pad()->isVisible());
    QCOMPARE(child<DebouncedButton>("confirmButton")->text(), QStringLiteral("IMPRIMIR"));
    QVERIFY(child<QPushButton>("cancelButton")->isVisible());
    grabIfAsked(QStringLiteral("signature_dialog_print"));

    // The request went as received, the station and company added by the API client.
    const QList<const ReceivedRequest*> closes = requests(kClosePath);
    QCOMPARE(closes.size(), 1);
    // Built from the same request the dialog was given, plus the two ids from the stored
    // preferences, both sent as numbers.
    Json expected = finalClose().toJson();
    expected["id_operation_center"] = 11;
    expected["id_company"] = 1;
    const Json sent = JsonIo::parse(closes.first()->body);
    QCOMPARE(sent.at("preview").get<int>(), 0);
    // Goes field by field so that a failure names its key. The size check after the loop rules out
    // extra fields, and the two together amount to equality.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(sent.at(it.key()) == it.value(), it.key().c_str());
    QCOMPARE(sent.size(), expected.size());
    // The opener keeps waiting through the print question; it gets its answer when the dialog
    // closes.
    QVERIFY(!awaited_.done);
}

void SignatureDialogTest::cancelling_data() {
    QTest::addColumn<bool>("afterClosing");
    QTest::newRow("before closing") << false;
    QTest::newRow("after closing") << true;
}

void SignatureDialogTest::cancelling() {
    QFETCH(bool, afterClosing);
    QVERIFY(open());
    drawWithMouse({{30, 30}, {90, 90}});
    if (afterClosing) {
        press("confirmButton");
        QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), SignatureDialog::Step::printQuestion,
                                  kTimeoutMs);
    }
    press("cancelButton");
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    // The shift is what counts, not the button: the same cancel returns nothing before the close
    // and "SUCCESS" after it.
    QCOMPARE(awaited_.result,
             afterClosing ? std::optional<QString>(QStringLiteral("SUCCESS")) : std::nullopt);
    QCOMPARE(requests(kClosePath).size(), afterClosing ? 1 : 0);
    QVERIFY(requests(kPrintPath).isEmpty());
    QCOMPARE(sim_->sim().workingDay(kTag).is_null(), afterClosing);
    // Returning the result is not the end of it: the dialog also has to delete itself, which turns
    // the guarded pointer null.
    QTRY_VERIFY_WITH_TIMEOUT(dialog_.isNull(), kTimeoutMs);
}

void SignatureDialogTest::printing_data() {
    QTest::addColumn<QString>("stored"); // the document printer; empty: none stored
    QTest::addColumn<QString>("printer");
    QTest::newRow("no printer stored") << QString() << QStringLiteral("EPSON TM-T88V Receipt");
    QTest::newRow("stored printer")
        << QStringLiteral("Recibos Caja 1") << QStringLiteral("Recibos Caja 1");
}

void SignatureDialogTest::printing() {
    QFETCH(QString, stored);
    QFETCH(QString, printer);
    // Stored before the dialog opens. With nothing stored, the request has to name the fallback
    // printer of the first row.
    if (!stored.isEmpty())
        PreferencesManager::setDocumentPrinter(
            Printer::fromJson(Json{{"printerName", stored.toStdString()}}));
    QVERIFY(open());
    press("confirmButton");
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), SignatureDialog::Step::printQuestion, kTimeoutMs);
    // The same button object as before, now labelled for printing; press() waits until it takes
    // taps again.
    press("confirmButton");

    // Nobody presses anything after the print, so a printed receipt closes the dialog by itself.
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QCOMPARE(awaited_.result, std::optional<QString>(QStringLiteral("SUCCESS")));
    const QList<const ReceivedRequest*> prints = requests(kPrintPath);
    QCOMPARE(prints.size(), 1);
    QCOMPARE(prints.first()->method, QByteArray("GET"));
    QCOMPARE(prints.first()->headerValue("printer"), printer.toUtf8());
    // The number comes from the attendant's sign-in data, which keeps the working day although the
    // station has just closed it.
    QCOMPARE(prints.first()->headerValue("idWorkingDay"), QByteArray("7001"));
    QCOMPARE(prints.first()->headerValue("idCompany"), QByteArray("1"));
    QCOMPARE(prints.first()->headerValue("idOperationCenter"), QByteArray("11"));
    QVERIFY(prints.first()->query.isEmpty() && prints.first()->body.isEmpty());
    QCOMPARE(sim_->sim().printedReceipts().size(), 1);
    QCOMPARE(sim_->sim().printedReceipts().first().printer, printer);
}

void SignatureDialogTest::printingWithoutAWorkingDaySendsNothing() {
    QVERIFY(open());
    press("confirmButton");
    QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), SignatureDialog::Step::printQuestion, kTimeoutMs);
    // Removed after the close and before the print, so the close goes through as usual and the
    // print alone finds no working day.
    LocalManager::instance().loginTagResponse.working.reset();
    press("confirmButton");
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->findChildren<Toast*>().isEmpty(), kTimeoutMs);
    // Children are listed in the order they were added, so the last toast is the newest one and
    // not the one from the close.
    QCOMPARE(dialog_->findChildren<Toast*>().constLast()->message(), kGeneric);
    QCOMPARE(requests(kPrintPath).size(), 0);
    QCOMPARE(dialog_->step(), SignatureDialog::Step::printQuestion);
    // The shift is closed all the same.
    press("cancelButton");
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QCOMPARE(awaited_.result, std::optional<QString>(QStringLiteral("SUCCESS")));
}

void SignatureDialogTest::refusalsKeepTheStep_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::newRow("close refused")
        << "close" << ScriptedReply::refusal(QStringLiteral("Turno en revisión"))
        << QStringLiteral("Turno en revisión");
    // A refusal brings its own words for the toast. A body that cannot be read has none, so the
    // general message stands in.
    QTest::newRow("close failed") << "close" << ScriptedReply::malformedBody() << kGeneric;
    QTest::newRow("print refused")
        << "print" << ScriptedReply::refusal(QStringLiteral("Impresora apagada"))
        << QStringLiteral("Impresora apagada");
    // Valid JSON, but the status is a list where text is expected, so the answer counts as a
    // failure and not as a success.
    QTest::newRow("print failed") << "print" << ScriptedReply::json(R"({"status":["SUCCESS"]})")
                                  << kGeneric;
}

void SignatureDialogTest::refusalsKeepTheStep() {
    QFETCH(QString, call);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, toast);
    const bool print = call == QStringLiteral("print");
    // The scripted reply serves one call. The second attempt further down gets the simulator's
    // ordinary answer, without any resetting.
    sim_->sim().scriptNextReply(print ? "GET" : "POST", print ? kPrintPath : kClosePath, reply);
    QVERIFY(open());
    press("confirmButton");
    if (print) {
        QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), SignatureDialog::Step::printQuestion,
                                  kTimeoutMs);
        press("confirmButton");
    }
    // this-> is needed because the fetched column of the same name hides the helper.
    QTRY_COMPARE_WITH_TIMEOUT(this->toast(Toast::Kind::Error), toast, kTimeoutMs);
    QVERIFY(!dialog_->isBusy());
    QVERIFY(child<QWidget>("signatureButtons")->isVisible());
    QCOMPARE(dialog_->step(),
             print ? SignatureDialog::Step::printQuestion : SignatureDialog::Step::signature);
    // A refused print does not undo the close.
    QCOMPARE(dialog_->resultText().has_value(), print);
    // An error leaves the dialog open, so the opener must not have been resumed.
    QVERIFY(!awaited_.done);

    // The attendant may try again; this time the station takes it.
    press("confirmButton");
    // A repeated print ends the dialog by itself. A repeated close leads to the print question
    // first, which is then declined.
    if (!print) {
        QTRY_COMPARE_WITH_TIMEOUT(dialog_->step(), SignatureDialog::Step::printQuestion,
                                  kTimeoutMs);
        QCOMPARE(requests(kClosePath).size(), 2);
        press("cancelButton");
    }
    QTRY_VERIFY_WITH_TIMEOUT(awaited_.done, kTimeoutMs);
    QCOMPARE(awaited_.result, std::optional<QString>(QStringLiteral("SUCCESS")));
    // The refused print and its repeat make two; in the close rows the receipt was declined.
    QCOMPARE(requests(kPrintPath).size(), print ? 2 : 0);
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(SignatureDialogTest)
#include "signature_dialog_test.moc"
