/*
 * Puts the grid's cells into the accessibility tree as children, although Qt knows only one
 * widget. A factory registered once creates the interface for a grid, which then turns each query
 * into a cell index and lets PumpGrid::accessibleCell() create or find the element.
 */
#include "screens/pumps/pump_grid_accessible.h"

#include "screens/pumps/pump_cell_accessible.h"
#include "screens/pumps/pump_grid.h"

namespace {

QAccessibleInterface* gridFactory(const QString& className, QObject* object) {
    // The class name is what makes the static_cast valid. Null tells Qt to try its other
    // factories.
    if (className == QLatin1String("PumpGrid") && object && object->isWidgetType())
        return new PumpGridAccessible(static_cast<PumpGrid*>(object));
    return nullptr;
}

} // namespace

PumpGridAccessible::PumpGridAccessible(PumpGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Grouping) {}

void PumpGridAccessible::install() {
    // A function-local static is initialised once, so further grids do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

PumpGrid* PumpGridAccessible::grid() const {
    return static_cast<PumpGrid*>(widget());
}

int PumpGridAccessible::childCount() const {
    return int(grid()->cellCount());
}

QAccessibleInterface* PumpGridAccessible::child(int index) const {
    return grid()->accessibleCell(index);
}

int PumpGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Callers may pass an interface of another kind, for which the cast gives null. A cell of
    // another grid is turned away too.
    const auto* cell = dynamic_cast<const PumpCellAccessible*>(child);
    if (!cell || !cell->isValid() || cell->grid() != grid())
        return -1;
    return int(cell->index());
}

QAccessibleInterface* PumpGridAccessible::childAt(int x, int y) const {
    // Qt passes screen coordinates. A point beside the cells becomes -1 and so a null interface.
    const QPoint point = grid()->mapFromGlobal(QPoint(x, y));
    return grid()->accessibleCell(grid()->cellAt(point));
}

QAccessibleInterface* PumpGridAccessible::focusChild() const {
    return grid()->accessibleCell(grid()->focusedCell());
}
