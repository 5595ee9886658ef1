// Shared overlays and dialogs: alert dialog results, dialog shell, toasts, progress overlay,
// slide switch, after-first-layout hook and the paged-list indicators.
// With VARKO_SAVE_GRABS set, the pictures the look checks are made from are saved to the
// temporary directory (alert_dialog.png, dialog_busy.png, toast_<kind>.png) for a person to see.

#include "amber_window.h"
#include "resources/after_layout.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/dialog_shell.h"
#include "resources/first_page_error_indicator.h"
#include "resources/ink_wrapper.h"
#include "resources/new_page_error_indicator.h"
#include "resources/no_items_found_indicator.h"
#include "resources/progress_overlay.h"
#include "resources/slide_switch.h"
#include "resources/spinner.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/main/custom_alert_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace {

// Upper bound for one polled wait. The QTRY macros go on as soon as their condition holds, so a
// passing run does not spend this time.
constexpr int kTimeoutMs = 2000;

// What a caller's coroutine got back from a dialog.
struct Awaited {
    // Kept apart from the result because a dialog can close without a value: an empty result with
    // done set means closed without an answer, while done unset means still waiting.
    bool done = false;
    std::optional<QVariant> result;
};

// Runs up to its co_await when called and finishes later from the event loop. It writes through
// the reference, so the Awaited must outlive the wait. The result is stored before done is set, so
// a test that polls done can read the result straight away.
QCoro::Task<> awaitResultInto(DialogShell* dialog, Awaited& out) {
    out.result = co_await DialogShell::awaitResult(dialog);
    out.done = true;
}

// The way a screen awaits a dialog when it needs nothing more than the signal.
QCoro::Task<> awaitSignalInto(DialogShell* dialog, Awaited& out) {
    // For a signal with one argument, qCoro yields that argument itself, so it can be assigned to
    // the result without unpacking.
    out.result = co_await qCoro(dialog, &DialogShell::closedWith);
    out.done = true;
}

// The widget must be a descendant of the window, as mapTo requires. The result is in the window's
// coordinates, which is what clickAt expects.
QPoint centreIn(const QWidget* widget, const QWidget* window) {
    return widget->mapTo(window, widget->rect().center());
}

// Sends the click to the native window and not to a chosen widget, so Qt's own hit testing decides
// who gets it. That is what lets the tests notice an overlay or scrim covering a button. The
// window must be shown first, since windowHandle() is null until a native window exists.
void clickAt(QWidget* window, const QPoint& pos) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
}

// A widget that counts its paint events.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

enum class ToastKind { Error, Success };
enum class OutsideAction { ClickOutside, ClickCard, Escape };
enum class Indicator { FirstPage, NewPage, Ink };

// Returns a widget without a parent, so the caller has to own it. The callback is moved in one
// branch per call, which leaves the caller's copy of it spent.
QWidget* makeIndicator(Indicator kind, std::function<void()> retry) {
    switch (kind) {
    case Indicator::FirstPage:
        return new FirstPageErrorIndicator(std::move(retry));
    case Indicator::NewPage:
        return new NewPageErrorIndicator(std::move(retry));
    case Indicator::Ink:
        return new InkWrapper(new QLabel(QStringLiteral("Opción")), 12, std::move(retry));
    }
    // Ends the function for a value outside the enumerators; the cases above return for the named
    // ones.
    return nullptr;
}

} // namespace

// Lets the enums travel through QVariant as test columns. The macro specialises a Qt template, so
// it has to stand at global scope, after the anonymous namespace and before the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(ToastKind)
Q_DECLARE_METATYPE(OutsideAction)
Q_DECLARE_METATYPE(Indicator)

class OverlaysTest : public QObject {
    Q_OBJECT

private slots:
    // ---- alert dialog ----
    void alertDialogButtons_data();
    // Qt Test runs the slot of the same name with _data first, then calls this one once per row.
    // The pairing is by name alone, so both have to be renamed together.
    void alertDialogButtons();
    void alertDialogClosedOtherwise_data();
    void alertDialogClosedOtherwise();
    void alertDialogLooksRight();
    void alertDialogLongMessageScrolls();

    // ---- dialog shell ----
    void dialogCoversWindowAndScalesIn();
    void dialogCardKeepsWithinEdgeInsets();
    void dialogBusyShowsSquareThenRestores();
    void dialogTapReleasesFocus();

    // ---- toasts ----
    void toastShowsTitleAndMessage_data();
    void toastShowsTitleAndMessage();
    void toastHidesAfterItsTime();
    void newToastReplacesShownOne();

    // ---- progress overlay ----
    void progressOverlayBlocksInputWhileShown();

    // ---- slide switch ----
    void slideSwitchSlidesFromTheRightSides();
    void slideSwitchSurvivesRapidToggles();
    void slideSwitchDeletesReplacedChildren();

    // ---- after layout ----
    void afterLayoutRunsOnceAfterFirstFrame();

    // ---- paged-list indicators ----
    void indicatorTapRetries_data();
    void indicatorTapRetries();
    void inkWrapperDragOffDoesNotTap();
    void noItemsFoundShiftsIcon();
};

// ---- alert dialog ----

void OverlaysTest::alertDialogButtons_data() {
    // QFETCH looks columns up by name and checks the type, so names and types here must match the
    // fetches in the test body exactly.
    QTest::addColumn<bool>("singleButton");
    QTest::addColumn<QString>("confirmCaption");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QString>("expected");

    // The lone button reads ACEPTAR but still reports CANCEL: acknowledging a message does not
    // count as confirming something.
    QTest::newRow("single-button ACEPTAR") << true << QString() << "acceptButton"
                                           << "ACEPTAR"
                                           << "CANCEL";
    QTest::newRow("two-button CANCELAR") << false << QString() << "cancelButton"
                                         << "CANCELAR"
                                         << "CANCEL";
    // An empty caption falls back to REINTENTAR; the next row shows that a given caption replaces
    // the text but leaves the reported value at SUCCESS.
    QTest::newRow("two-button default confirm") << false << QString() << "confirmButton"
                                                << "REINTENTAR"
                                                << "SUCCESS";
    QTest::newRow("two-button own confirm") << false << "CONTINUAR"
                                            << "confirmButton"
                                            << "CONTINUAR"
                                            << "SUCCESS";
}

// Follows one button from click to caller: the click closes the dialog, the waiting coroutine
// resumes with the value, and then the dialog is destroyed.
void OverlaysTest::alertDialogButtons() {
    QFETCH(bool, singleButton);
    QFETCH(QString, confirmCaption);
    QFETCH(QString, buttonName);
    QFETCH(QString, buttonText);
    QFETCH(QString, expected);

    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* alert = new CustomAlertDialog(QStringLiteral("Sin conexión"),
                                        QStringLiteral("No se pudo contactar al servidor."),
                                        confirmCaption, singleButton);
    // A QPointer turns null when its object is deleted, which is how the test sees the dialog
    // destroy itself. A raw pointer would dangle in that check.
    QPointer<DialogShell> dialog = showDialogWithInsets(&window, false, alert);
    QVERIFY(dialog);
    Awaited awaited;
    // The wait has to be started before the click, or the closing signal would pass with nobody
    // listening. The task is held in a local until the test ends.
    auto task = awaitResultInto(dialog, awaited);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // Searches by the base class, so a button of another kind would be counted too and break the
    // expected total.
    const auto buttons = dialog->findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), singleButton ? 1 : 2);
    auto* button = dialog->findChild<QAbstractButton*>(buttonName);
    QVERIFY(button);
    QCOMPARE(button->text(), buttonText);
    QCOMPARE(button->accessibleName(), buttonText);
    QTest::mouseClick(button, Qt::LeftButton);

    // Polled because the coroutine need not resume within the click itself.
    QTRY_VERIFY_WITH_TIMEOUT(awaited.done, kTimeoutMs);
    QVERIFY(awaited.result.has_value());
    QCOMPARE(awaited.result->toString(), expected);
    // The dialog goes away by itself, and only after the caller had its result.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kTimeoutMs);
}

void OverlaysTest::alertDialogClosedOtherwise_data() {
    QTest::addColumn<bool>("closable");
    QTest::addColumn<OutsideAction>("action");
    QTest::addColumn<bool>("closes");

    QTest::newRow("closable, tap outside") << true << OutsideAction::ClickOutside << true;
    QTest::newRow("not closable, tap outside") << false << OutsideAction::ClickOutside << false;
    // The one row where a closable dialog stays open: a tap that lands on the card is not a tap
    // outside. In the other rows the outcome simply equals the closable flag.
    QTest::newRow("closable, tap on the card") << true << OutsideAction::ClickCard << false;
    QTest::newRow("closable, Escape") << true << OutsideAction::Escape << true;
    QTest::newRow("not closable, Escape") << false << OutsideAction::Escape << false;
}

// Tries the ways out that are not buttons. A close through them must wake the caller with an empty
// result; otherwise the dialog must stay open and still answer its button.
void OverlaysTest::alertDialogClosedOtherwise() {
    QFETCH(bool, closable);
    QFETCH(OutsideAction, action);
    QFETCH(bool, closes);

    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<DialogShell> dialog = showDialogWithInsets(
        &window, closable,
        new CustomAlertDialog(QStringLiteral("Aviso"), QStringLiteral("Mensaje"), QString(), true));
    Awaited awaited;
    auto task = awaitSignalInto(dialog, awaited);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    switch (action) {
    case OutsideAction::ClickOutside:
        // This point is near the top left corner of the dialog, which covers the whole window, and
        // so well away from the centred card.
        clickAt(dialog, QPoint(5, 5));
        break;
    case OutsideAction::ClickCard:
        clickAt(dialog, centreIn(dialog->findChild<QLabel*>("alertTitle"), dialog));
        break;
    case OutsideAction::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    }

    if (closes) {
        QTRY_VERIFY_WITH_TIMEOUT(awaited.done, kTimeoutMs);
        // Closed without an answer: the caller is woken but gets no value, unlike the button,
        // which gives CANCEL.
        QVERIFY(!awaited.result.has_value());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kTimeoutMs);
    } else {
        // That nothing happens cannot be polled for, so a fixed pause gives an unwanted close time
        // to show itself.
        QTest::qWait(100);
        QVERIFY(!awaited.done);
        QVERIFY(dialog && dialog->isVisible());
        // Shows that the ignored action left the dialog usable, and also ends the wait while the
        // Awaited it writes to still exists.
        QTest::mouseClick(dialog->findChild<QPushButton*>("acceptButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(awaited.done, kTimeoutMs);
        QCOMPARE(awaited.result, std::optional<QVariant>(QStringLiteral("CANCEL")));
    }
}

// What a person sees: the dimmed amber window, a white card in the middle within the alert's
// size, the green confirm button on the right of the outlined cancel button.
void OverlaysTest::alertDialogLooksRight() {
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* alert = new CustomAlertDialog(
        QStringLiteral("No se pudo completar la operación"),
        QStringLiteral("Se ha perdido la conexión con el servidor. Verifique la red e intente de "
                       "nuevo."));
    QPointer<DialogShell> dialog = showDialogWithInsets(&window, false, alert);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The card is drawn scaled while it opens, so pixels read earlier would not match its
    // geometry.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->cardScale(), 1.0, kTimeoutMs);

    // The dialog is a window of its own, so no single grab contains both. The picture is put
    // together by drawing the window first and the translucent dialog over it. The fill is needed
    // because a new QImage holds undefined pixels.
    QImage shot(window.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    {
        // The inner scope destroys the painter before the picture is saved or read, so that
        // painting on it has ended.
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, window.grab());
        painter.drawPixmap(0, 0, dialog->grab());
    }
    if (qEnvironmentVariableIsSet("VARKO_SAVE_GRABS"))
        shot.save(QDir::temp().filePath(QStringLiteral("alert_dialog.png")));
    const QRect card = dialog->card()->geometry();
    QVERIFY2(card.width() <= Theme::alertMaxWidth && card.height() <= Theme::alertMaxHeight,
             qPrintable(QStringLiteral("card %1x%2").arg(card.width()).arg(card.height())));
    // The comparison is exact because both rectangles are in the dialog's coordinates, the card's
    // geometry being relative to its parent.
    QCOMPARE(card.center(), dialog->rect().center());
    auto* message = dialog->findChild<QLabel*>("alertMessage");
    QVERIFY(message->isVisible());
    auto* cancelButton = dialog->findChild<QWidget*>("cancelButton");
    // Both points are mapped to the dialog first, since the label and the button may have
    // different parents and their own y values would not be comparable. The text has to end above
    // the button row.
    QVERIFY(message->mapTo(dialog, message->rect().bottomLeft()).y() <
            cancelButton->mapTo(dialog, QPoint(0, 0)).y());

    const QColor dimmed = shot.pixelColor(10, 10);
    // Checks the scrim from both sides: it must cut the amber's red below 60 percent, yet leave
    // more than 20 so that the window still shows through.
    QVERIFY(dimmed.red() < Theme::brand.red() * 0.6 && dimmed.red() > 20);
    // Taken six pixels in from the left edge at mid height, clear of the corners and of the edge
    // itself.
    QCOMPARE(shot.pixelColor(card.left() + 6, card.center().y()), Theme::white);
    const QPoint confirm = centreIn(dialog->findChild<QWidget*>("confirmButton"), dialog);
    const QPoint cancel = centreIn(dialog->findChild<QWidget*>("cancelButton"), dialog);
    QVERIFY(confirm.x() > cancel.x());
    // The confirm button is drawn over its green picture.
    const QColor green = shot.pixelColor(confirm + QPoint(-80, 0));
    // Uses ranges and not an exact colour, because the button's face is a picture. The message
    // prints the colour found when the check fails.
    QVERIFY2(green.green() > 150 && green.red() < 120 && green.blue() < 120,
             qPrintable(green.name()));
}

// A message longer than the card allows scrolls; the card keeps its bounds and its button.
void OverlaysTest::alertDialogLongMessageScrolls() {
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The sentence has 60 characters with its closing space, so twelve of them make 720, enough to
    // overflow the message area at the alert's largest size.
    const QString message =
        QStringLiteral("El documento no pudo enviarse a Hacienda y quedó pendiente. ").repeated(12);
    QPointer<DialogShell> dialog = showDialogWithInsets(
        &window, false,
        new CustomAlertDialog(QStringLiteral("Documento pendiente"), message, QString(), true));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    const QRect card = dialog->card()->geometry();
    // Both sides must reach their limits exactly: the card grows as far as it may and the surplus
    // text goes into the scroll area.
    QCOMPARE(card.width(), Theme::alertMaxWidth);
    QCOMPARE(card.height(), Theme::alertMaxHeight);
    auto* accept = dialog->findChild<QPushButton*>("acceptButton");
    const QRect acceptRect(accept->mapTo(dialog, QPoint(0, 0)), accept->size());
    QVERIFY(card.contains(acceptRect));
    // The button must not be squeezed to make room for the text; the message area is the part that
    // gives way.
    QCOMPARE(accept->height(), Theme::buttonHeight);
    auto* area = dialog->findChild<QScrollArea*>("alertMessageArea");
    QVERIFY(area->verticalScrollBar()->isVisible());
    // A range above zero means the text is taller than its viewport, so the bar has something to
    // scroll and is not merely shown.
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    dialog->dismiss();
}

// ---- dialog shell ----

void OverlaysTest::dialogCoversWindowAndScalesIn() {
    AmberWindow window;
    // Moved to an uneven position so that a dialog placed at the screen's origin, or with x and y
    // swapped, would fail the geometry comparison.
    window.move(40, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* shell = new DialogShell;
    // The shell supplies an empty card and the caller puts its own layout on it, as the other
    // shell tests do too.
    shell->card()->setMinimumSize(400, 200);
    auto* content = new QVBoxLayout(shell->card());
    content->addWidget(new QLabel(QStringLiteral("Contenido")), 0, Qt::AlignLeft | Qt::AlignTop);
    QPointer<DialogShell> dialog = showDialogWithInsets(&window, false, shell);
    // Read before the event loop runs again, while the opening animation is still at its start.
    // Waiting for exposure first would let it advance, so the grab below also comes before that
    // wait.
    QCOMPARE(dialog->cardScale(), Theme::dialogStartScale);
    QCOMPARE(dialog->cardOpacity(), 1.0); // opaque from the start
    // The first frame shows the card at a tenth of its size, white, around its centre.
    const QImage start = dialog->grab().toImage();
    // The geometry is already the final one; only the drawing is scaled. For a card at its minimum
    // of 400 by 200, a tenth is 40 by 20 around the centre, so a point four pixels in from the
    // corner lies far outside the white.
    const QRect card = dialog->card()->geometry();
    QCOMPARE(start.pixelColor(card.center()), Theme::white);
    QVERIFY(start.pixelColor(card.topLeft() + QPoint(4, 4)) != Theme::white);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QCOMPARE(dialog->geometry(), window.geometry());
    QVERIFY(dialog->isModal());
    QTRY_COMPARE_WITH_TIMEOUT(dialog->cardScale(), 1.0, kTimeoutMs);
    // Measured after the first frame; the panel behind grows to the card's size.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->measuredCardSize(), dialog->card()->size(), kTimeoutMs);
    // The panel is compared only after the scale has reached 1 and the card has been measured, as
    // it takes its final size from the card.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->panelGeometry(), dialog->card()->geometry(), kTimeoutMs);

    // The dialog has to follow its window while open. Its geometry is polled because a window
    // resize may arrive late from the platform.
    window.resize(1024, 600);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->geometry(), window.geometry(), kTimeoutMs);
    QCOMPARE(dialog->card()->geometry().center(), dialog->rect().center());
    dialog->dismiss();
}

void OverlaysTest::dialogCardKeepsWithinEdgeInsets() {
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* shell = new DialogShell;
    auto* content = new QVBoxLayout(shell->card());
    auto* huge = new QLabel(QStringLiteral("Lista"));
    // The content asks for 3000 by 3000, so the card's size is decided by the edge insets and not
    // by what it holds.
    huge->setMinimumSize(3000, 3000);
    content->addWidget(huge);
    QPointer<DialogShell> dialog = showDialogWithInsets(&window, false, shell);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    const int inset = Theme::dialogEdgeInset;
    // Each side moves inwards by the inset, so the card is narrower and lower than the dialog by
    // twice that value, even though its content wants more.
    QCOMPARE(dialog->card()->geometry(), dialog->rect().adjusted(inset, inset, -inset, -inset));
    dialog->dismiss();
}

void OverlaysTest::dialogBusyShowsSquareThenRestores() {
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* shell = new DialogShell;
    shell->card()->setMinimumSize(420, 240);
    auto* content = new QVBoxLayout(shell->card());
    auto* button = new QPushButton(QStringLiteral("GUARDAR"));
    content->addWidget(button);
    int presses = 0;
    connect(button, &QPushButton::clicked, shell, [&presses] { ++presses; });
    // Opened as closable on purpose: a tap outside or Escape would normally close it, so when
    // neither does later, the busy state is what stopped them.
    QPointer<DialogShell> dialog = showDialogWithInsets(&window, true, shell);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The panel has to finish growing first, or the rectangle remembered below would not be the
    // one it shrinks from and returns to.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->panelGeometry(), dialog->card()->geometry(), kTimeoutMs);
    const QRect card = dialog->card()->geometry();
    auto* spinner = dialog->findChild<Spinner*>("dialogBusySpinner");
    QVERIFY(spinner && !spinner->isVisible());

    dialog->showBusy();
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->isAnimating());
    // The spinner is checked at once but the card is polled, because the card may stay until its
    // fade is over.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->card()->isHidden(), kTimeoutMs);
    // Integer division, as in the shell: a card 420 wide gives a square with sides of 140.
    const int side = card.width() / 3;
    QTRY_COMPARE_WITH_TIMEOUT(dialog->panelGeometry().size(), QSize(side, side), kTimeoutMs);
    QCOMPARE(dialog->panelGeometry().center(), card.center());
    QCOMPARE(spinner->geometry().center(), card.center());
    const QImage busy = dialog->grab().toImage();
    if (qEnvironmentVariableIsSet("VARKO_SAVE_GRABS"))
        busy.save(QDir::temp().filePath(QStringLiteral("dialog_busy.png")));
    // Four pixels below the square's top edge. With a side of 140 that is 70 - 4 = 66 above the
    // centre, in the white margin over the spinner.
    QCOMPARE(busy.pixelColor(card.center() - QPoint(0, side / 2 - 4)), Theme::white);
    // The scrim over the amber window there, no card.
    const QColor behind = busy.pixelColor(card.topLeft() + QPoint(8, 8));
    // The same limits as for the alert's scrim, read where the card's corner used to be: a card
    // left visible would be white there and fail.
    QVERIFY2(behind.red() < Theme::brand.red() * 0.6 && behind.red() > 20,
             qPrintable(behind.name()));
    // Neither a click where the button was, nor a tap outside, nor Escape acts while busy.
    clickAt(dialog, centreIn(button, dialog));
    clickAt(dialog, QPoint(5, 5));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(presses, 0);
    QVERIFY(dialog->isVisible());

    // The spinner must stop at once, while the card's opacity and the panel's size animate back
    // and are therefore polled.
    dialog->hideBusy();
    QVERIFY(!spinner->isVisible());
    QVERIFY(!spinner->isAnimating());
    QVERIFY(dialog->card()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(dialog->cardOpacity(), 1.0, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->panelGeometry(), card, kTimeoutMs);
    // The same click as before now counts, which proves that the earlier one was aimed at the
    // button and was held back by the busy state.
    clickAt(dialog, centreIn(button, dialog));
    QCOMPARE(presses, 1);
    dialog->dismiss();
}

void OverlaysTest::dialogTapReleasesFocus() {
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* shell = new DialogShell;
    auto* content = new QVBoxLayout(shell->card());
    auto* caption = new QLabel(QStringLiteral("Placa"));
    auto* field = new QLineEdit;
    content->addWidget(caption);
    content->addWidget(field);
    QPointer<DialogShell> dialog = showDialogWithInsets(&window, true, shell);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    field->setFocus();
    // Asks the dialog for its focus child instead of asking the field whether it has focus, so the
    // check does not depend on the desktop making the window active.
    QCOMPARE(dialog->focusWidget(), field);

    // The caption is a plain label that takes no focus itself, so the focus can leave the field
    // only if the dialog clears it.
    clickAt(dialog, centreIn(caption, dialog));
    QVERIFY(dialog->focusWidget() != field);
    QVERIFY(dialog->isVisible()); // a tap on the card never closes
    dialog->dismiss();
}

// ---- toasts ----

void OverlaysTest::toastShowsTitleAndMessage_data() {
    QTest::addColumn<ToastKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("durationMs");

    // The last column is the time each kind stays when the caller gives none: errors get a second
    // more than successes.
    QTest::newRow("error") << ToastKind::Error << "Error" << 3000;
    QTest::newRow("success") << ToastKind::Success << "Éxito" << 2000;
}

void OverlaysTest::toastShowsTitleAndMessage() {
    QFETCH(ToastKind, kind);
    QFETCH(QString, title);
    QFETCH(int, durationMs);

    AmberWindow window;
    auto* field = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString message = QStringLiteral("Usuario o contraseña incorrectos");
    // The toast is requested from a field inside the window, yet has to attach to the window
    // itself, as the parent check below shows. Callers can pass whichever widget they have at
    // hand.
    QPointer<Toast> toast = kind == ToastKind::Error ? showErrorToast(field, message)
                                                     : showSuccessToast(field, message);
    QVERIFY(toast);
    QCOMPARE(toast->parentWidget(), &window);
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->findChild<QLabel*>("toastTitle")->text(), title);
    QCOMPARE(toast->findChild<QLabel*>("toastMessage")->text(), message);
    QCOMPARE(toast->accessibleName(), title);
    QCOMPARE(toast->accessibleDescription(), message);
    QCOMPARE(toast->durationMs(), durationMs);
    auto* icon = toast->findChild<QLabel*>("toastIcon");
    // The icon may be a picture or a text glyph; an empty label is the failure.
    QVERIFY(!icon->pixmap().isNull() || !icon->text().isEmpty());
    // A bar over the top of the window, above the screen's own widgets.
    QVERIFY(toast->y() < 40);
    QVERIFY(toast->geometry().left() > 0 && toast->geometry().right() < window.width());
    // childAt returns the topmost, deepest child at the point, which may be one of the toast's own
    // labels. For that reason an inner widget is accepted as well as the toast.
    QWidget* onTop = window.childAt(toast->geometry().center());
    QVERIFY(onTop == toast || toast->isAncestorOf(onTop));

    QImage shot = window.grab().toImage();
    if (qEnvironmentVariableIsSet("VARKO_SAVE_GRABS"))
        shot.save(
            QDir::temp().filePath(QStringLiteral("toast_%1.png").arg(QTest::currentDataTag())));
    // Four pixels in from the left edge, before the icon and texts, so the plain background colour
    // is read.
    const QColor left = shot.pixelColor(toast->x() + 4, toast->geometry().center().y());
    QCOMPARE(left, kind == ToastKind::Error ? Theme::error : Theme::success);

    // A tap closes the toast early. In the error row this cannot be mistaken for expiry, as its
    // 3000 ms are longer than the 2000 ms allowed for the wait.
    clickAt(&window, toast->geometry().center());
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), kTimeoutMs);
}

void OverlaysTest::toastHidesAfterItsTime() {
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The third argument replaces the kind's own time, here with 50 ms so that the test need not
    // wait for the usual one.
    QPointer<Toast> quick = showSuccessToast(&window, QStringLiteral("Guardado"), 50);
    QVERIFY(quick && quick->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(quick.isNull(), kTimeoutMs);

    QPointer<Toast> slow = showErrorToast(&window, QStringLiteral("Falló"), 1500);
    // After 200 of its 1500 ms the toast must still be there. The remaining 1300 ms fit within the
    // 2000 ms of the polled wait that follows.
    QTest::qWait(200);
    QVERIFY(slow && slow->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(slow.isNull(), kTimeoutMs);
}

void OverlaysTest::newToastReplacesShownOne() {
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<Toast> first = showErrorToast(&window, QStringLiteral("Primero"));
    QPointer<Toast> second = showSuccessToast(&window, QStringLiteral("Segundo"));
    // The first toast is hidden as soon as the second appears, but its object still exists at this
    // point; deletion comes later through the event loop.
    QVERIFY(first && !first->isVisible());
    QVERIFY(second->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), kTimeoutMs);
    // Has to follow the wait for deletion, since the hidden first toast would still be counted
    // before it.
    QCOMPARE(window.findChildren<Toast*>().size(), 1);
    QCOMPARE(second->title(), QStringLiteral("Éxito"));
}

// ---- progress overlay ----

void OverlaysTest::progressOverlayBlocksInputWhileShown() {
    AmberWindow screen;
    // Created before the page, so it starts beneath it in the stacking order and is in no layout.
    // Showing it must therefore raise it and fit it to the window, or the button would still get
    // the click.
    auto* overlay = new ProgressOverlay(&screen); // the screen hosts its own overlay
    auto* layout = new QVBoxLayout(&screen);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* field = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("CONTINUAR"));
    pageLayout->addWidget(field);
    pageLayout->addWidget(button);
    layout->addWidget(page);
    int clicks = 0;
    connect(button, &QPushButton::clicked, &screen, [&clicks] { ++clicks; });
    int shortcuts = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &screen);
    connect(shortcut, &QShortcut::activated, &screen, [&shortcuts] { ++shortcuts; });
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Keys and shortcuts are routed through the active window, so without this wait the later
    // checks that they do work would fail by chance.
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    field->setFocus();

    showProgress(button); // from deep inside a page: the screen's overlay
    // A count of one shows that the existing overlay was found and used, not a second one made
    // next to it.
    QCOMPARE(screen.findChildren<ProgressOverlay*>().size(), 1);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), screen.rect());
    auto* spinner = overlay->findChild<Spinner*>();
    QVERIFY(spinner->isVisible() && spinner->isAnimating());
    clickAt(&screen, centreIn(button, &screen));
    // Sent to the native window, so the key takes the route of real typing, through the shortcut
    // check and the focus widget. Sent straight to the field it would bypass what the overlay
    // blocks.
    QTest::keyClick(screen.windowHandle(), Qt::Key_A);
    QTest::keyClick(screen.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(clicks, 0);
    QCOMPARE(field->text(), QString());
    QCOMPARE(shortcuts, 0);

    // Given a different widget from the one passed to showProgress; both lead to the same overlay
    // because they are in the same window.
    hideProgress(page);
    QVERIFY(!overlay->isVisible());
    QVERIFY(!spinner->isAnimating());
    // The focus held before the overlay appeared must come back, so that a user can go on typing
    // in the same field.
    QCOMPARE(screen.focusWidget(), field);
    clickAt(&screen, centreIn(button, &screen));
    // The click on the button may have taken the focus, so it is put back before typing.
    field->setFocus();
    QTest::keyClick(screen.windowHandle(), Qt::Key_A);
    QTest::keyClick(screen.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    // The same click, key and shortcut now count once each, which shows that they were blocked
    // before and not merely sent to the wrong place.
    QCOMPARE(clicks, 1);
    QCOMPARE(field->text(), QStringLiteral("a"));
    QCOMPARE(shortcuts, 1);
}

// ---- slide switch ----

void OverlaysTest::slideSwitchSlidesFromTheRightSides() {
    SlideSwitch slide(nullptr, 120);
    slide.resize(400, 300);
    slide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slide));
    // Created without a parent; the switch adopts the children it is given, which is why later
    // tests can count them among its own.
    auto* first = new QLabel(QStringLiteral("Bombas"));
    auto* second = new QLabel(QStringLiteral("Detalle"));

    // The flag selects which of the two is shown: true for the first, false for the second. Both
    // are passed every time, so the switch can also tell when one has been replaced.
    slide.slideWidget(true, first, second);
    QVERIFY(!slide.isSliding()); // nothing to slide from: it simply appears
    QVERIFY(first->isVisible() && !second->isVisible());
    QCOMPARE(first->geometry(), slide.rect());

    slide.slideWidget(false, first, second);
    QVERIFY(slide.isSliding());
    QVERIFY(second->isVisible());
    QVERIFY(second->x() > 0); // comes in from the right
    // Zero is allowed here because the outgoing child may not have moved yet right after the call.
    QVERIFY(first->x() <= 0); // leaves to the left
    QTRY_VERIFY_WITH_TIMEOUT(!slide.isSliding(), kTimeoutMs);
    QCOMPARE(slide.current(), second);
    QCOMPARE(second->geometry(), slide.rect());
    QVERIFY(!first->isVisible());

    slide.slideWidget(true, first, second);
    QVERIFY(first->x() < 0); // comes back from the left
    // The outgoing child starts at x = 0, so a strict check on it needs the animation to run a
    // little first.
    QTest::qWait(40);
    QVERIFY(second->x() > 0); // and the second leaves to the right
    QTRY_VERIFY_WITH_TIMEOUT(!slide.isSliding(), kTimeoutMs);
    QCOMPARE(first->geometry(), slide.rect());
    QVERIFY(!second->isVisible());
}

// Reverses the slide every 20 ms although one takes longer, so each call meets a slide in
// progress. Wherever the children are by then, the last call must win.
void OverlaysTest::slideSwitchSurvivesRapidToggles() {
    SlideSwitch slide(nullptr, 150);
    slide.resize(400, 300);
    slide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slide));
    auto* first = new QLabel(QStringLiteral("A"));
    auto* second = new QLabel(QStringLiteral("B"));
    slide.slideWidget(true, first, second);

    bool showFirst = true;
    // Seven is odd, so starting from true the flag ends at false and the second child is the one
    // left showing.
    for (int toggle = 0; toggle < 7; ++toggle) {
        showFirst = !showFirst;
        slide.slideWidget(showFirst, first, second);
        QTest::qWait(20);
        // Mid-slide every child stays within one width of its place: no jumps off screen.
        for (QWidget* child : {static_cast<QWidget*>(first), static_cast<QWidget*>(second)})
            QVERIFY(std::abs(child->x()) <= slide.width());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!slide.isSliding(), kTimeoutMs);
    QWidget* shown = showFirst ? static_cast<QWidget*>(first) : second;
    QWidget* other = showFirst ? static_cast<QWidget*>(second) : first;
    QCOMPARE(shown->geometry(), slide.rect());
    QVERIFY(shown->isVisible());
    QVERIFY(!other->isVisible());
    // Toggling between the same two children must neither delete them nor leave copies behind.
    QCOMPARE(slide.findChildren<QLabel*>().size(), 2);
}

void OverlaysTest::slideSwitchDeletesReplacedChildren() {
    SlideSwitch slide(nullptr, 100);
    slide.resize(400, 300);
    slide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slide));
    // QPointers again, so that the test can see which children the switch deletes and when.
    QPointer<QLabel> a = new QLabel(QStringLiteral("a"));
    QPointer<QLabel> b = new QLabel(QStringLiteral("b"));
    QPointer<QLabel> c = new QLabel(QStringLiteral("c"));
    QPointer<QLabel> d = new QLabel(QStringLiteral("d"));
    slide.slideWidget(true, a, b);

    // Replacing the shown child without a change of side swaps it in place.
    slide.slideWidget(true, c, b);
    QTRY_VERIFY_WITH_TIMEOUT(!slide.isSliding(), kTimeoutMs);
    // The replaced child is deleted by the switch, so callers must not keep using a pointer to one
    // they have swapped out.
    QTRY_VERIFY_WITH_TIMEOUT(a.isNull(), kTimeoutMs);
    QVERIFY(c->isVisible());

    // Replacing the incoming child in the middle of a slide: the old one slides away and goes.
    slide.slideWidget(false, c, b);
    // Lets the slide get under way without finishing, so the replacement below hits a child that
    // is still moving.
    QTest::qWait(30);
    slide.slideWidget(false, c, d);
    QTRY_VERIFY_WITH_TIMEOUT(!slide.isSliding(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(b.isNull(), kTimeoutMs);
    QCOMPARE(d->geometry(), slide.rect());
    QVERIFY(d->isVisible() && !c->isVisible());
    // Of the four labels only the current pair is left: the first child was replaced at rest, the
    // second in mid-slide. The hidden one of the pair is kept for the way back.
    QCOMPARE(slide.findChildren<QLabel*>().size(), 2);
}

// ---- after layout ----

void OverlaysTest::afterLayoutRunsOnceAfterFirstFrame() {
    PaintCounter widget;
    widget.resize(200, 100);
    int calls = 0;
    // Starts at -1 so that a call made before any painting, which would store 0, can be told from
    // no call at all.
    int paintsAtCall = -1;
    AfterLayout::install(&widget, [&] {
        ++calls;
        paintsAtCall = widget.paints;
    });
    // Runs the event loop while the widget is still hidden; a hook that relied on a timer alone
    // would fire here.
    QTest::qWait(30);
    QCOMPARE(calls, 0); // never before the widget is shown

    widget.show();
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, kTimeoutMs);
    // At least one paint must come before the callback, so code run from it sees a widget already
    // laid out and drawn.
    QVERIFY(paintsAtCall >= 1);
    // Resizing, repainting and showing again bring further layouts and frames, none of which may
    // run the callback a second time.
    widget.resize(300, 200);
    widget.repaint();
    widget.hide();
    widget.show();
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

// ---- paged-list indicators ----

void OverlaysTest::indicatorTapRetries_data() {
    QTest::addColumn<Indicator>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("first page") << Indicator::FirstPage
                                << "Se ha perdido la conexión con el servidor\n\n"
                                   "Presione aquí para volver a intentarlo";
    QTest::newRow("new page") << Indicator::NewPage
                              << "Algo salió mal. Toque para volver a intentarlo.";
    QTest::newRow("ink wrapper") << Indicator::Ink << "Opción";
}

// Puts three different widgets through the same checks: the text is shown and announced, and both
// a tap and the Return key call the callback once.
void OverlaysTest::indicatorTapRetries() {
    QFETCH(Indicator, kind);
    QFETCH(QString, text);

    int retries = 0;
    // The indicator has no parent, so the unique_ptr is what deletes it.
    std::unique_ptr<QWidget> indicator(makeIndicator(kind, [&retries] { ++retries; }));
    indicator->resize(500, indicator->sizeHint().height());
    indicator->show();
    QVERIFY(QTest::qWaitForWindowExposed(indicator.get()));
    QStringList shown;
    // Collects the text of all labels, so that a failure message can list what was shown in place
    // of the expected text.
    for (const QLabel* label : indicator->findChildren<QLabel*>())
        shown << label->text();
    QVERIFY2(shown.contains(text), qPrintable(shown.join(QLatin1Char('|'))));
    if (kind == Indicator::FirstPage)
        QVERIFY(indicator->height() >= Theme::listIndicatorMinHeight);
    // In the ink row the indicator is itself the tappable surface; the other two contain it as a
    // child. The accessible name and the focus belong to that surface, not to the outer widget.
    auto* surface = qobject_cast<InkWrapper*>(indicator.get());
    if (!surface)
        surface = indicator->findChild<InkWrapper*>();
    QCOMPARE(surface->accessibleName(), text);

    clickAt(indicator.get(), indicator->rect().center());
    QCOMPARE(retries, 1);
    // Return acts on the surface that has the focus, so it must be given first. The count goes on
    // from the tap, hence 2.
    surface->setFocus();
    QTest::keyClick(surface, Qt::Key_Return);
    QCOMPARE(retries, 2);
}

void OverlaysTest::inkWrapperDragOffDoesNotTap() {
    QWidget list;
    auto* layout = new QVBoxLayout(&list);
    int taps = 0;
    auto* tile = new InkWrapper(new QLabel(QStringLiteral("Facturar")), 12, [&taps] { ++taps; });
    layout->addWidget(tile);
    layout->addStretch();
    list.resize(300, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // These events go straight to the tile, as they would while it holds the mouse after a press,
    // so it also receives the moves beyond its edge.
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    QVERIFY(tile->isPressed());
    // In the tile's own coordinates this is 100 pixels below its lower edge. Leaving before the
    // release must cancel the tap, which is how a drag across a list avoids opening an item.
    QTest::mouseMove(tile, QPoint(tile->width() / 2, tile->height() + 100));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, tile->height() + 100));
    QVERIFY(!tile->isPressed());
    QCOMPARE(taps, 0);
}

void OverlaysTest::noItemsFoundShiftsIcon() {
    NoItemsFoundIndicator plain(QStringLiteral(":/assets/images/ic_deposit.png"),
                                QStringLiteral("Sin facturas encontradas"), false);
    NoItemsFoundIndicator shifted(QStringLiteral(":/assets/images/ic_deposit.png"),
                                  QStringLiteral("Sin depósitos encontrados"), true);
    // The casts give both entries the same type, without which the braced list could not be
    // deduced.
    for (QWidget* indicator : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(&shifted)}) {
        indicator->resize(600, 500);
        indicator->show();
        QVERIFY(QTest::qWaitForWindowExposed(indicator));
    }
    const QRect plainIcon = plain.findChild<QLabel*>("noItemsFoundIcon")->geometry();
    const QRect shiftedIcon = shifted.findChild<QLabel*>("noItemsFoundIcon")->geometry();
    QCOMPARE(plainIcon.size(), QSize(Theme::noItemsIconSize, Theme::noItemsIconSize));
    QCOMPARE(plainIcon.center().x(), plain.rect().center().x());
    // The shifted icon sits to the left of the plain one by half of noItemsShift. Both widgets
    // have the same size, so their x values can be compared directly.
    QCOMPARE(plainIcon.center().x() - shiftedIcon.center().x(), Theme::noItemsShift / 2);
    auto* text = shifted.findChild<QLabel*>("noItemsFoundText");
    QCOMPARE(text->text(), QStringLiteral("Sin depósitos encontrados"));
    QVERIFY(text->y() > shiftedIcon.bottom());
    // A screen reader gets the same sentence as the one shown under the icon.
    QCOMPARE(shifted.accessibleName(), text->text());
}

// Creates main() with the application object that widgets need. The class is declared in a source
// file, so its generated moc code has to be included at the end.
QTEST_MAIN(OverlaysTest)
#include "overlays_test.moc"
