#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

class PumpGrid;

// One cell of the pump grid to screen readers and UI automation: named after its pump ("Bomba
// 3"), described by the texts it shows, pressed like the tile it is. The grid owns it and drops it
// when the cell goes; one asked about a cell no longer there is invalid and answers nothing.
class PumpCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PumpCellAccessible(PumpGrid* grid, qsizetype index);

    PumpGrid* grid() const { return grid_; }
    qsizetype index() const { return index_; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QPointer<PumpGrid> grid_;
    qsizetype index_;
};
