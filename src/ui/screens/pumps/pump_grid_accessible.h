#pragma once

#include <QAccessibleWidget>

class PumpGrid;

// The pump grid to screen readers and UI automation: a group whose children are its cells, one
// element per pump (see PumpCellAccessible), though the cells are not widgets.
class PumpGridAccessible : public QAccessibleWidget {
public:
    explicit PumpGridAccessible(PumpGrid* grid);

    // Makes Qt hand out this interface for every PumpGrid. Idempotent.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    PumpGrid* grid() const;
};
