/*
 * Lays out, paints and handles input for a grid of pump tiles inside a single widget. setPumps()
 * brings the data and layoutFor() the size; both go through placeTiles() when the arrangement
 * changes, and paintEvent() then draws from the placed tiles. Cells are known by index throughout,
 * with -1 for none, and pressed_, current_ and accessibleIds_ have to be cut back whenever tiles_
 * shrinks. One timer moves the overlong names, and mouse, keyboard and accessibility presses meet
 * in tap().
 */
#include "screens/pumps/pump_grid.h"

#include "resources/theme.h"
#include "screens/pumps/pump_cell_accessible.h"
#include "screens/pumps/pump_grid_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// About 30 ticks a second. The tiles count their scroll step and pause in ticks, so a change here
// alters the speed and the rest of the names as well.
constexpr int kMarqueeTickMs = 33;

} // namespace

double PumpGrid::availableWidth(const QSize& window) {
    return window.width() - kWindowInsetUnits * Theme::widthUnit(window);
}

int PumpGrid::columnCount(const QSize& window) {
    // Rounds down, so a column is added only when it gets its full 275 pixels: 1200 available
    // gives 4.36 and so 4 columns. 200 gives 0 and is raised to 1, which also keeps layoutFor()
    // from dividing by zero; 1650 gives 6 and is cut to 5.
    const double columns = std::floor(availableWidth(window) / kColumnWidth);
    return static_cast<int>(std::clamp(columns, 1.0, double(kMaxColumns)));
}

bool PumpGrid::drawsEmptyCells(const QSize& window) {
    return availableWidth(window) < kMinDrawnWidth;
}

PumpGrid::PumpGrid(QWidget* parent) : QWidget(parent), marquee_(new QTimer(this)) {
    setObjectName(QStringLiteral("pumpGrid"));
    // Has to happen before a screen reader first asks for this grid's interface, hence in the
    // constructor.
    PumpGridAccessible::install();
    // Without tracking, moves arrive only while a button is held, and the cursor would not follow
    // the cells.
    setMouseTracking(true);
    marquee_->setInterval(kMarqueeTickMs);
    connect(marquee_, &QTimer::timeout, this, &PumpGrid::advanceMarquee);
}

PumpGrid::~PumpGrid() {
    // The cells' elements are not tied to an object of their own: the grid takes them along.
    for (const QAccessible::Id id : std::as_const(accessibleIds_)) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

const PumpTile* PumpGrid::tileAt(qsizetype index) const {
    return index >= 0 && index < cellCount() ? &tiles_[size_t(index)] : nullptr;
}

QRect PumpGrid::cellRect(qsizetype index) const {
    const PumpTile* tile = tileAt(index);
    return tile ? tile->rect() : QRect();
}

qsizetype PumpGrid::cellAt(const QPoint& point) const {
    // cell_ has no size before the first layout, and the divisions below need one. Negative points
    // are turned away because the cast would round -0.5 up to column 0.
    if (cell_.width() <= 0 || cell_.height() <= 0 || point.x() < 0 || point.y() < 0)
        return -1;
    // This is only a first guess. With cells 333.33 wide, x = 333 gives column 0, yet the second
    // tile's rectangle already starts at 333, so the rectangles decide.
    const auto column = qsizetype(double(point.x()) / cell_.width());
    const auto row = qsizetype(double(point.y()) / cell_.height());
    // Rounding puts a cell's edge a pixel either way: look at the neighbours too.
    for (qsizetype r = std::max<qsizetype>(0, row - 1); r <= row + 1; ++r) {
        for (qsizetype c = std::max<qsizetype>(0, column - 1); c <= column + 1 && c < columns_;
             ++c) {
            const qsizetype index = r * columns_ + c;
            if (index < cellCount() && tiles_[size_t(index)].rect().contains(point))
                return index;
        }
    }
    return -1;
}

// Brings the tiles in line with the list, where position is identity: pump i goes to tile i. The
// order of steps matters: accessible cells go before their tiles, tiles are placed before they are
// filled, and new cells are announced after they are filled, so that they already have a name. An
// empty list leaves no cells.
void PumpGrid::setPumps(const QList<Pump>& pumps) {
    const qsizetype before = cellCount();
    if (pumps.size() < before) {
        // Readers hear of the cells that go while they are still there to be named.
        dropAccessibleCells(pumps.size());
        tiles_.resize(size_t(pumps.size()));
        // A press or the keyboard on a cell no longer there names no pump.
        if (pressed_ >= pumps.size())
            pressed_ = -1;
        if (current_ >= pumps.size())
            current_ = -1;
    } else if (pumps.size() > before) {
        tiles_.resize(size_t(pumps.size()));
    }
    // New tiles take their place first, so each is drawn for its pump once, at its size.
    if (cellCount() != before)
        placeTiles();
    lastChanged_ = 0;
    for (qsizetype i = 0; i < pumps.size(); ++i) {
        PumpTile& tile = tiles_[size_t(i)];
        // False means the tile looks as before; it is then neither repainted nor announced, which
        // keeps frequent updates cheap.
        if (!tile.setPump(pumps[i]))
            continue;
        ++lastChanged_;
        update(tile.rect());
        // Cells added by this call are announced as created further down instead.
        if (i < before)
            announceChanged(i);
    }
    if (cellCount() > before)
        announceCells(before, cellCount());
    // A new text can start or stop overflowing, and a pump can turn into a placeholder or back, so
    // the timer and the focus policy are worked out afresh.
    updateMarquee();
    updateFocusPolicy();
}

void PumpGrid::updateFocusPolicy() {
    // The keyboard stops here only where there is a pump to tap.
    const bool tappable = !empty_ && std::any_of(tiles_.begin(), tiles_.end(),
                                                 [](const auto& t) { return !t.isPlaceholder(); });
    // TabFocus leaves out clicks: a mouse press does not move the keyboard focus to the grid.
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
}

void PumpGrid::layoutFor(int width, const QSize& window) {
    const int columns = columnCount(window);
    // A negative width counts as 0. For 1000 pixels and 3 columns a cell is 333.33 wide and,
    // divided by 1.2, 277.78 high; the fractions are kept and rounded only at the edges.
    const double cellWidth = double(std::max(0, width)) / columns;
    const QSizeF cell(cellWidth, cellWidth / kCellAspect);
    // Called on every update of the page: an unchanged layout must not repaint every tile.
    if (window == window_ && columns == columns_ && cell == cell_)
        return;
    window_ = window;
    columns_ = columns;
    empty_ = drawsEmptyCells(window);
    cell_ = cell;
    placeTiles();
    updateFocusPolicy();
}

void PumpGrid::placeTiles() {
    const qsizetype count = cellCount();
    // Rounds up to whole rows: 7 cells in 3 columns give (7 + 2) / 3 = 3.
    const qsizetype rows = (count + columns_ - 1) / columns_;
    const int width = static_cast<int>(std::lround(cell_.width() * columns_));
    resize(width, static_cast<int>(std::ceil(cell_.height() * double(rows))));
    const double widthUnit = Theme::widthUnit(window_);
    const double heightUnit = Theme::heightUnit(window_);
    for (qsizetype i = 0; i < count; ++i) {
        PumpTile& tile = tiles_[size_t(i)];
        const double x = double(i % columns_) * cell_.width();
        const double y = double(i / columns_) * cell_.height();
        // Neighbouring cells share their edges exactly, whatever the rounding.
        const QRect area(QPoint(int(std::lround(x)), int(std::lround(y))),
                         QPoint(int(std::lround(x + cell_.width())) - 1,
                                int(std::lround(y + cell_.height())) - 1));
        tile.place(area, widthUnit, heightUnit, font());
        tile.setVisible(!empty_);
    }
    updateMarquee();
    update();
}

void PumpGrid::paintEvent(QPaintEvent* event) {
    if (tiles_.empty())
        return;
    QPainter painter(this);
    // The lines go first, so the fill of a pressed or focused tile lies over those on its own left
    // and top edges.
    paintLines(painter);
    const QRect dirty = event->rect();
    const qsizetype focused = focusedCell();
    for (qsizetype i = 0; i < cellCount(); ++i) {
        const PumpTile& tile = tiles_[size_t(i)];
        if (tile.rect().intersects(dirty))
            tile.paint(painter, i == pressed_, i == focused);
    }
    // The signal goes out once in the grid's life; paints without tiles have returned above and do
    // not use it up.
    if (!painted_) {
        painted_ = true;
        emit firstCellsPainted();
    }
}

void PumpGrid::paintLines(QPainter& painter) const {
    painter.setPen(QPen(Theme::gridLine, 1));
    const qsizetype count = cellCount();
    const auto edge = [](double position) { return int(std::lround(position)); };
    // A line only where two cells meet: a short last row has none beside or below its gaps.
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype column = i % columns_;
        const qsizetype row = i / columns_;
        const int left = edge(double(column) * cell_.width());
        const int top = edge(double(row) * cell_.height());
        const int right = edge(double(column + 1) * cell_.width());
        const int bottom = edge(double(row + 1) * cell_.height());
        // With 7 cells in 3 columns, the last one (index 6) gets no line to its right, as cell 7
        // does not exist. Cells 4 and 5 get none below for the same reason.
        if (column + 1 < columns_ && i + 1 < count)
            painter.drawLine(right, top, right, bottom - 1);
        if (i + columns_ < count)
            painter.drawLine(left, bottom, right - 1, bottom);
    }
}

// ---- the scrolling names ----

void PumpGrid::updateMarquee() {
    // Only names on a shown grid scroll: a grid full of short names, or hidden, runs no timer.
    const bool shown = isVisible() && !empty_;
    bool any = false;
    for (PumpTile& tile : tiles_) {
        const bool scroll = shown && tile.nameOverflows();
        // A name that stops in mid-lap jumps back to its start, so its row needs one more repaint.
        if (!scroll && tile.isNameScrolling())
            update(tile.nameArea());
        tile.setNameScrolling(scroll);
        any = any || scroll;
    }
    // start() on a running timer would begin its interval anew, so updates arriving faster than
    // the ticks could hold the names still.
    if (any && !marquee_->isActive())
        marquee_->start();
    else if (!any)
        marquee_->stop();
}

void PumpGrid::advanceMarquee() {
    for (PumpTile& tile : tiles_) {
        // False while a name rests or does not scroll, so only rows that moved are repainted.
        if (tile.advanceName())
            update(tile.nameArea());
    }
}

void PumpGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // isVisible() already has its new value when a show or hide event arrives, so the names start
    // or stop with the grid.
    updateMarquee();
}

void PumpGrid::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateMarquee();
}

// ---- taps and keys ----

void PumpGrid::tap(qsizetype index) {
    // Clicks, keys and accessibility presses all pass through here, so this one check covers them.
    const PumpTile* tile = tileAt(index);
    if (tile && !tile->isPlaceholder() && tile->isVisible())
        emit pumpTapped(index);
}

void PumpGrid::updateCursor(const QPoint& point) {
    const PumpTile* tile = tileAt(cellAt(point));
    const bool tappable = tile && !tile->isPlaceholder() && !empty_;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PumpGrid::mousePressEvent(QMouseEvent* event) {
    const qsizetype index = cellAt(event->position().toPoint());
    const PumpTile* tile = tileAt(index);
    if (event->button() != Qt::LeftButton || !tile || tile->isPlaceholder() || empty_) {
        // The base class leaves the event ignored, so Qt offers it to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = index;
    update(tile->rect());
}

void PumpGrid::mouseMoveEvent(QMouseEvent* event) {
    updateCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void PumpGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const qsizetype index = pressed_;
    // Cleared before tap(), because a slot on pumpTapped may call back into the grid and should
    // find no cell pressed.
    pressed_ = -1;
    update(cellRect(index));
    // A finger that slid off the cell it pressed taps nothing.
    if (cellRect(index).contains(event->position().toPoint()))
        tap(index);
}

void PumpGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Other keys, and these three while no cell is current, go to the base class and on to the
    // parent.
    if (current_ >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        tap(current_);
        return;
    }
    QWidget::keyPressEvent(event);
}

qsizetype PumpGrid::focusedCell() const {
    return hasFocus() ? current_ : -1;
}

void PumpGrid::setCurrent(qsizetype index) {
    if (index == current_)
        return;
    // Both the cell left and the cell entered are repainted, as the highlight moves. For -1
    // cellRect() is empty and nothing is updated.
    update(cellRect(current_));
    current_ = index;
    update(cellRect(current_));
    if (hasFocus() && current_ >= 0 && QAccessible::isActive()) {
        if (QAccessibleInterface* cell = accessibleCell(current_)) {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

void PumpGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The keyboard walks the pumps one by one, as it walks buttons; placeholders are skipped.
    const bool backwards = event->reason() == Qt::BacktabFocusReason;
    qsizetype index = current_;
    // Tab enters at the first pump and Backtab at the last; for another reason, such as the window
    // becoming active again, the former cell is kept. With cells 0 to 4 and 0 a placeholder, Tab
    // lands on 1 and Backtab on 4. With no pump at all the index stays -1.
    if (index < 0 || event->reason() == Qt::TabFocusReason || backwards) {
        index = -1;
        for (qsizetype i = 0; i < cellCount(); ++i) {
            const qsizetype at = backwards ? cellCount() - 1 - i : i;
            if (!tiles_[size_t(at)].isPlaceholder()) {
                index = at;
                break;
            }
        }
    }
    // setCurrent() returns early for an unchanged cell. Resetting first makes sure that the
    // highlight and the focus event also come when the same cell is entered again.
    current_ = -1;
    setCurrent(index);
}

void PumpGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // current_ is kept for a later return, but focusedCell() now gives -1, so the highlight has to
    // be painted away.
    update(cellRect(current_));
}

// Qt calls this for Tab and Backtab. Returning true keeps the focus in the grid on the next pump;
// past the last or first one the base class moves it to another widget.
bool PumpGrid::focusNextPrevChild(bool next) {
    if (hasFocus() && current_ >= 0) {
        for (qsizetype i = current_ + (next ? 1 : -1); i >= 0 && i < cellCount();
             i += next ? 1 : -1) {
            if (!tiles_[size_t(i)].isPlaceholder()) {
                setCurrent(i);
                return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// ---- accessibility ----

QAccessibleInterface* PumpGrid::accessibleCell(qsizetype index) {
    if (index < 0 || index >= cellCount())
        return nullptr;
    // The list grows only when a cell is asked for, so it may be shorter than tiles_. The other
    // methods check its size before indexing.
    if (accessibleIds_.size() < cellCount())
        accessibleIds_.resize(cellCount(), 0);
    QAccessible::Id& id = accessibleIds_[index];
    if (id != 0) {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
            return known;
    }
    // Registering hands the object over to Qt's accessibility cache; it is later freed through its
    // id, not with delete.
    id = QAccessible::registerAccessibleInterface(new PumpCellAccessible(this, index));
    return QAccessible::accessibleInterface(id);
}

void PumpGrid::dropAccessibleCells(qsizetype from) {
    for (qsizetype i = accessibleIds_.size() - 1; i >= from; --i) {
        const QAccessible::Id id = accessibleIds_[i];
        if (id == 0)
            continue;
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(id)) {
            if (QAccessible::isActive()) {
                // The event goes out before the interface is deleted, while receivers can still
                // query the cell.
                QAccessibleEvent gone(cell, QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&gone);
            }
        }
        QAccessible::deleteAccessibleInterface(id);
    }
    if (accessibleIds_.size() > from)
        accessibleIds_.resize(from);
}

void PumpGrid::announceCells(qsizetype from, qsizetype to) {
    if (!QAccessible::isActive())
        return;
    for (qsizetype i = from; i < to; ++i) {
        if (QAccessibleInterface* cell = accessibleCell(i)) {
            QAccessibleEvent came(cell, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&came);
        }
    }
}

void PumpGrid::announceChanged(qsizetype index) {
    // A cell without an element has never been handed out, so there is nobody to tell and no
    // reason to create one.
    if (!QAccessible::isActive() || index >= accessibleIds_.size() || accessibleIds_[index] == 0)
        return;
    if (QAccessibleInterface* cell = QAccessible::accessibleInterface(accessibleIds_[index])) {
        QAccessibleEvent name(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleEvent description(cell, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
    }
}
