/*
 * Answers accessibility queries about one grid cell by looking it up in the grid each time, so
 * only the grid pointer and the index are kept here. isValid() comes before the lookups of a tile,
 * because tileAt() returns null past the last cell. The cell has neither a QObject nor children of
 * its own, and a press goes back through PumpGrid::tap().
 */
#include "screens/pumps/pump_cell_accessible.h"

#include "screens/pumps/pump_grid.h"
#include "screens/pumps/pump_tile.h"

#include <QWidget>

PumpCellAccessible::PumpCellAccessible(PumpGrid* grid, qsizetype index)
    : grid_(grid), index_(index) {}

// grid_ is a QPointer, so it reads null once the grid is destroyed. With 4 cells in the grid,
// index 3 is valid and index 4 is not.
bool PumpCellAccessible::isValid() const {
    return grid_ && index_ < grid_->cellCount();
}

QObject* PumpCellAccessible::object() const {
    return nullptr;
}

QWindow* PumpCellAccessible::window() const {
    // windowHandle() is null until the top-level widget has a native window, so a live grid can
    // give null too.
    return grid_ ? grid_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PumpCellAccessible::parent() const {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
}

QAccessibleInterface* PumpCellAccessible::child(int) const {
    return nullptr;
}

int PumpCellAccessible::childCount() const {
    return 0;
}

int PumpCellAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* PumpCellAccessible::childAt(int, int) const {
    return nullptr;
}

QString PumpCellAccessible::text(QAccessible::Text kind) const {
    if (!isValid())
        return {};
    const PumpTile* tile = grid_->tileAt(index_);
    switch (kind) {
    case QAccessible::Name:
        return tile->accessibleName();
    case QAccessible::Description:
        return tile->accessibleDescription();
    default:
        return {};
    }
}

void PumpCellAccessible::setText(QAccessible::Text, const QString&) {}

QRect PumpCellAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect area = grid_->cellRect(index_);
    // cellRect() is in the grid's coordinates. Only the corner needs mapping to the screen; the
    // size stays the same.
    return QRect(grid_->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::Role PumpCellAccessible::role() const {
    if (!isValid() || grid_->tileAt(index_)->isPlaceholder())
        return QAccessible::Client;
    return QAccessible::Button;
}

QAccessible::State PumpCellAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const PumpTile* tile = grid_->tileAt(index_);
    state.invisible = !grid_->isVisible() || !tile->isVisible();
    state.disabled = tile->isPlaceholder();
    state.focusable = !tile->isPlaceholder();
    // focusedCell() and pressedCell() give -1 for none, which equals no cell's index.
    state.focused = grid_->focusedCell() == index_;
    state.pressed = grid_->pressedCell() == index_;
    return state;
}

void* PumpCellAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList PumpCellAccessible::actionNames() const {
    if (!isValid() || grid_->tileAt(index_)->isPlaceholder())
        return {};
    return {pressAction()};
}

void PumpCellAccessible::doAction(const QString& actionName) {
    // Placeholders and undrawn tiles need no check here, since tap() ignores them itself.
    if (actionName == pressAction() && isValid())
        grid_->tap(index_);
}

QStringList PumpCellAccessible::keyBindingsForAction(const QString&) const {
    return {};
}
