// On a bare X server (no window manager, no compositor), as at a kiosk: the terminal's window
// takes the keyboard without a click, its first field holds the focus, a dialog takes the
// keyboard from it and hands it back when it closes, the dialog's scrim shows the window dimmed
// instead of black, and what the card shows is what its widgets drew last. Runs under xvfb-run
// (label xvfb), never offscreen.

#include "amber_window.h"
#include "test_env.h"

#include "resources/dialog_inset_defeat.h"
#include "resources/dialog_shell.h"
#include "resources/navigator.h"
#include "resources/password_text_field.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/window_activation.h"
#include "screens/auth/auth_screen.h"
#include "screens/auth/server_page.h"
#include "screens/main/login_tag_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Generous: a loaded machine may take a while to map, expose and focus a window.
constexpr int kTimeoutMs = 10000;

HttpClient offlineClient() {
    return HttpClient(QStringLiteral("k"));
}

// The terminal's window as main() shows it: a navigator with the sign-in screen on top.
class TerminalWindow : public QWidget {
public:
    TerminalWindow() : navigator(new Navigator(this)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        navigator->push(new AuthScreen(offlineClient()));
        resize(1024, 700);
    }
    Navigator* navigator;
};

// What the X server shows at a point of the widget (after the compositor that is not there).
QColor onScreen(const QWidget* widget, const QPoint& point) {
    const QPoint global = widget->mapToGlobal(point);
    const QImage pixel = widget->screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
}

bool isDimmedBrand(const QColor& colour) {
    // The amber window under the scrim: darker than amber, far from black, still warm.
    return colour.isValid() && colour.red() > 40 && colour.red() < Theme::brand.red() * 0.7 &&
           colour.red() > colour.blue();
}

} // namespace

class KioskFocusXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstScreenTakesTheKeyboardWithoutAClick();
    void dialogTakesTheKeyboardAndGivesItBack();
    void dialogScrimShowsTheWindowDimmed();
    void listFilledWhileTheDialogScalesInShowsItsRows();
};

void KioskFocusXvfbTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
}

void KioskFocusXvfbTest::firstScreenTakesTheKeyboardWithoutAClick() {
    TestEnv env;
    TerminalWindow window;
    window.show();
    WindowActivation::activate(&window);

    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window.windowHandle(), kTimeoutMs);
    auto* server = window.findChild<ServerPage*>()->serverField();
    QTRY_VERIFY_WITH_TIMEOUT(server->isAncestorOf(QApplication::focusWidget()), kTimeoutMs);
    QVERIFY(QApplication::focusWidget()->inherits("QLineEdit"));
}

void KioskFocusXvfbTest::dialogTakesTheKeyboardAndGivesItBack() {
    TestEnv env;
    AmberWindow window;
    window.show();
    WindowActivation::activate(&window);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window.windowHandle(), kTimeoutMs);

    auto* tagDialog = new LoginTagDialog(offlineClient(), false);
    QPointer<DialogShell> dialog = showDialogWithInsets(&window, false, tagDialog);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), dialog->windowHandle(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), tagDialog->tagField()->editor(),
                              kTimeoutMs);

    dialog->dismiss();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window.windowHandle(), kTimeoutMs);
}

void KioskFocusXvfbTest::dialogScrimShowsTheWindowDimmed() {
    TestEnv env;
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(&window, QPoint(10, 10)), Theme::brand, kTimeoutMs);

    QPointer<DialogShell> dialog =
        showDialogWithInsets(&window, true, new LoginTagDialog(offlineClient(), false));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_VERIFY_WITH_TIMEOUT(isDimmedBrand(onScreen(dialog, QPoint(10, 10))), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->cardScale(), 1.0, kTimeoutMs);
    const QRect card = dialog->card()->geometry();
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(dialog, card.center() + QPoint(0, card.height() / 2 - 4)),
                              Theme::white, kTimeoutMs);
    dialog->dismiss();
}

// A list that gets its rows while the card is still scaling in (a station answering quickly)
// shows them once the card is at rest, not the pixels the animation left where it stands.
void KioskFocusXvfbTest::listFilledWhileTheDialogScalesInShowsItsRows() {
    TestEnv env;
    AmberWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // As the billing lists do: a loading state first, the table once the rows are in, and the
    // card grows to hold them.
    auto* dialog = new DialogShell;
    auto* states = new QStackedWidget;
    states->addWidget(new QWidget);
    auto* table = new QTableView;
    auto* rows = new QStandardItemModel(0, 2, table);
    table->setModel(rows);
    states->addWidget(table);
    states->setFixedSize(500, 120);
    (new QVBoxLayout(dialog->card()))->addWidget(states);
    QPointer<DialogShell> shown = showDialogWithInsets(&window, false, dialog);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTest::qWait(Theme::dialogScaleMs / 3);
    QVERIFY(shown->cardScale() < 1.0);
    const QColor rowColour(Qt::green);
    for (int row = 0; row < 12; ++row) {
        QList<QStandardItem*> cells{new QStandardItem, new QStandardItem};
        for (QStandardItem* cell : cells)
            cell->setBackground(rowColour);
        rows->appendRow(cells);
    }
    states->setCurrentWidget(table);
    states->setFixedSize(500, 300);

    QTRY_COMPARE_WITH_TIMEOUT(shown->cardScale(), 1.0, kTimeoutMs);
    const QPoint inRow = table->visualRect(rows->index(2, 1)).center();
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(table->viewport(), inRow), rowColour, kTimeoutMs);
    shown->dismiss();
}

QTEST_MAIN(KioskFocusXvfbTest)
#include "kiosk_focus_xvfb_test.moc"
