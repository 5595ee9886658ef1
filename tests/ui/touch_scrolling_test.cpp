// Finger scrolling of lists: a drag scrolls and presses nothing, a tap presses and clicks what
// it lands on, a touch on a flicking list only stops it, and a focused field is scrolled into
// view. Touches come through the window system as a touch screen's do.

#include "finger.h"

#include "resources/touch_scrolling.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// Each test drives a fresh ButtonList window that init() builds and cleanup() destroys, and judges
// the result by the scroll bar's value, the buttons' signals and the state of the QScroller that
// TouchScrolling::of() leads to. Waiting for that scroller to become Inactive is how a test knows
// that the list has come to rest; a final position read earlier could miss late movement. The
// table test builds its own window, because an item view reports clicks by row. The declaration
// lets the lift kind travel through a test data table.
Q_DECLARE_METATYPE(Finger::Lift)

namespace {

// 30 rows of 50 px make 1500 px of list in a window 300 px high, so there is plenty to scroll.
constexpr int kRows = 30;
constexpr int kRowHeight = 50;
constexpr int kTimeoutMs = 2000;

// A window with a list of buttons, a field at the end, in a finger-scrolled area.
struct ButtonList {
    ButtonList() {
        window.resize(400, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea(&window);
        // The content takes the viewport's width and keeps its own height, so the list overflows
        // downwards only; the sideways drag test relies on that.
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setSpacing(0);
        for (int row = 0; row < kRows; ++row) {
            auto* button = new QPushButton(QStringLiteral("Fila %1").arg(row), content);
            button->setFixedHeight(kRowHeight);
            button->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(button);
            buttons.append(button);
        }
        field = new QLineEdit(content);
        column->addWidget(field);
        area->setWidget(content);
        layout->addWidget(area);
        TouchScrolling::enable(area);
        window.show();
    }
    QScrollBar* bar() const { return area->verticalScrollBar(); }
    QWidget* viewport() const { return area->viewport(); }
    // The result is in viewport coordinates and shifts as the list scrolls, so it has to be taken
    // again after a scroll.
    QPoint centreOf(int row) const {
        return buttons[row]->mapTo(viewport(), buttons[row]->rect().center());
    }

    // Owns the widgets below through Qt parentage; the pointers only refer to them.
    QWidget window;
    QScrollArea* area = nullptr;
    QList<QPushButton*> buttons;
    QLineEdit* field = nullptr;
};

// False if the scroller is still moving after kTimeoutMs. The wait runs the event loop, which the
// scroll animation needs to advance.
bool settles(const QScroller* scroller) {
    return QTest::qWaitFor([scroller] { return scroller->state() == QScroller::Inactive; },
                           kTimeoutMs);
}

} // namespace

class TouchScrollingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aDragScrollsAndPressesNothing_data();
    void aDragScrollsAndPressesNothing();
    void aTapClicksWhatItLandsOn();
    void aTouchOnAFlickingListOnlyStopsIt();
    void aDragAcrossAListThatCannotScrollThatWayIsNoTap();
    void theMouseStillClicks();
    void aTappedRowOfATableIsClicked();
    void theFocusedFieldIsScrolledIntoView();
    void enablingTwiceKeepsOneHelper();

private:
    std::unique_ptr<ButtonList> list_;
    Finger finger_;
};

void TouchScrollingTest::init() {
    list_ = std::make_unique<ButtonList>();
    QVERIFY(QTest::qWaitForWindowExposed(&list_->window));
    // The focus a tap gives shows only in the active window.
    list_->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list_->window));
    // Every test starts at the top with room to scroll; without that room the drag tests would
    // prove nothing.
    QCOMPARE(list_->bar()->value(), 0);
    QVERIFY(list_->bar()->maximum() > 0);
}

// Also ends the connections from the buttons, whose lambdas refer to counters of a test function
// that has returned.
void TouchScrollingTest::cleanup() {
    list_.reset();
}

void TouchScrollingTest::aDragScrollsAndPressesNothing_data() {
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<Finger::Lift>("lift");
    QTest::newRow("slow drag") << 40 << Finger::Lift::still;
    QTest::newRow("flick") << 5 << Finger::Lift::moving;
}

void TouchScrollingTest::aDragScrollsAndPressesNothing() {
    QFETCH(int, stepMs);
    QFETCH(Finger::Lift, lift);
    // Presses are counted apart from clicks, since a button could go down and come up again
    // without a click.
    int pressed = 0;
    int clicked = 0;
    for (QPushButton* button : list_->buttons) {
        connect(button, &QPushButton::pressed, this, [&pressed] { ++pressed; });
        connect(button, &QPushButton::clicked, this, [&clicked] { ++clicked; });
    }
    // Starts on a button and ends on one: the content moves under the finger with it.
    const QPoint start = list_->centreOf(4);
    finger_.drag(list_->viewport(), start, start - QPoint(0, 150), 8, stepMs, lift);
    const int lifted = list_->bar()->value();
    // The finger travels 150 px; up to 50 of them may pass before the list starts to follow.
    QVERIFY2(lifted >= 100, qPrintable(QString::number(lifted)));
    QVERIFY(settles(TouchScrolling::of(list_->area)->scroller()));
    // A flick carries the list on after the finger has lifted; a finger at rest stops it.
    if (lift == Finger::Lift::moving)
        QVERIFY2(list_->bar()->value() > lifted + 20,
                 qPrintable(QStringLiteral("%1 then %2").arg(lifted).arg(list_->bar()->value())));
    else
        QVERIFY(std::abs(list_->bar()->value() - lifted) <= 20);
    QCOMPARE(pressed, 0);
    QCOMPARE(clicked, 0);
    QVERIFY(!list_->buttons[4]->isDown());
}

void TouchScrollingTest::aTapClicksWhatItLandsOn() {
    QSignalSpy second(list_->buttons[2], &QPushButton::clicked);
    QSignalSpy third(list_->buttons[3], &QPushButton::clicked);
    finger_.tap(list_->viewport(), list_->centreOf(2));
    QCOMPARE(second.size(), 1);
    QCOMPARE(third.size(), 0);
    QCOMPARE(list_->bar()->value(), 0);
    // As a click would, the tap gives the button the focus.
    QVERIFY(list_->buttons[2]->hasFocus());
    // A finger that trembles a little still taps.
    const QPoint at = list_->centreOf(3);
    // Each statement sends its own event when the temporary sequence is destroyed, so press, move
    // and release arrive one by one. Points are mapped to the window because the touch is
    // addressed to it.
    QTest::touchEvent(&list_->window, finger_.device())
        .press(0, list_->viewport()->mapTo(&list_->window, at));
    QTest::touchEvent(&list_->window, finger_.device())
        .move(0, list_->viewport()->mapTo(&list_->window, at + QPoint(3, 2)));
    QTest::touchEvent(&list_->window, finger_.device())
        .release(0, list_->viewport()->mapTo(&list_->window, at + QPoint(3, 2)));
    QCOMPARE(third.size(), 1);
}

void TouchScrollingTest::aTouchOnAFlickingListOnlyStopsIt() {
    QScroller* scroller = TouchScrolling::of(list_->area)->scroller();
    const QPoint start = list_->centreOf(4);
    finger_.drag(list_->viewport(), start, start - QPoint(0, 120), 4, 5, Finger::Lift::moving);
    // The tap must meet a list still coasting; on a list at rest it would be an ordinary click.
    QVERIFY(QTest::qWaitFor([scroller] { return scroller->state() == QScroller::Scrolling; },
                            kTimeoutMs));
    int clicked = 0;
    for (QPushButton* button : list_->buttons)
        connect(button, &QPushButton::clicked, this, [&clicked] { ++clicked; });
    finger_.tap(list_->viewport(), list_->viewport()->rect().center());
    QVERIFY(settles(scroller));
    QCOMPARE(clicked, 0);
    // The next tap is an ordinary one again.
    const int row = list_->buttons.indexOf(
        qobject_cast<QPushButton*>(list_->viewport()->childAt(list_->viewport()->rect().center())));
    // Where the list stopped is not known beforehand, so the button was looked up. Anything else
    // under the centre gives a null cast, and indexOf() then returns -1.
    QVERIFY(row >= 0);
    QSignalSpy tapped(list_->buttons[row], &QPushButton::clicked);
    finger_.tap(list_->viewport(), list_->centreOf(row));
    QCOMPARE(tapped.size(), 1);
}

void TouchScrollingTest::aDragAcrossAListThatCannotScrollThatWayIsNoTap() {
    QSignalSpy clicked(list_->buttons[2], &QPushButton::clicked);
    // From 60 px left to 60 px right of the centre: both ends are on the same button, so the
    // release would count as a click if the drag were not recognised.
    const QPoint start = list_->centreOf(2) - QPoint(60, 0);
    finger_.drag(list_->viewport(), start, start + QPoint(120, 0));
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(list_->bar()->value(), 0);
}

void TouchScrollingTest::theMouseStillClicks() {
    QSignalSpy clicked(list_->buttons[1], &QPushButton::clicked);
    QTest::mouseClick(list_->buttons[1], Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void TouchScrollingTest::aTappedRowOfATableIsClicked() {
    QWidget window;
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new QTableView(&window);
    QStandardItemModel model(40, 2);
    for (int row = 0; row < 40; ++row)
        model.setItem(row, 0, new QStandardItem(QStringLiteral("Depósito %1").arg(row)));
    table->setModel(&model);
    // Makes the bar count pixels rather than rows, which the 60 px check after the drag depends
    // on.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->setDefaultSectionSize(40);
    layout->addWidget(table);
    TouchScrolling::enable(table);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(table, &QTableView::clicked);

    const QRect third = table->visualRect(model.index(3, 0));
    finger_.tap(table->viewport(), third.center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().value<QModelIndex>().row(), 3);

    finger_.drag(table->viewport(), third.center() + QPoint(0, 100), third.center());
    QVERIFY2(table->verticalScrollBar()->value() > 60,
             qPrintable(QString::number(table->verticalScrollBar()->value())));
    QVERIFY(settles(TouchScrolling::of(table)->scroller()));
    QCOMPARE(clicked.size(), 1);
}

void TouchScrollingTest::theFocusedFieldIsScrolledIntoView() {
    list_->field->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(list_->field->hasFocus(), kTimeoutMs);
    // The field's rectangle in viewport coordinates; it must fit whole, not just show an edge.
    const QRect shown(list_->field->mapTo(list_->viewport(), QPoint()), list_->field->size());
    QVERIFY(list_->viewport()->rect().contains(shown));
    // And back up for a button near the top.
    list_->buttons[1]->setFocus();
    const QRect top(list_->buttons[1]->mapTo(list_->viewport(), QPoint()),
                    list_->buttons[1]->size());
    QVERIFY(list_->viewport()->rect().contains(top));
}

void TouchScrollingTest::enablingTwiceKeepsOneHelper() {
    TouchScrolling* first = TouchScrolling::of(list_->area);
    QVERIFY(first);
    QCOMPARE(TouchScrolling::enable(list_->area), first);
    // The helper is found as a child of the viewport, so a second one would show up here.
    QCOMPARE(list_->viewport()->findChildren<TouchScrolling*>().size(), 1);
}

QTEST_MAIN(TouchScrollingTest)
#include "touch_scrolling_test.moc"
