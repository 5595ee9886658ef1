#pragma once

#include "model/pump.h"
#include "screens/pumps/pump_tile.h"

#include <QAccessible>
#include <QList>
#include <QSize>
#include <QWidget>
#include <vector>

class QTimer;

// The pump monitor's grid: as many columns as the window's width allows (one to five), cells
// 1.2 times as wide as high, thin lines between neighbouring cells and none on the outer edges.
// One widget lays out and paints every cell; tiles are kept across updates and only the cells
// whose pump changed repaint. Each cell is an element of its own to screen readers and UI
// automation (see PumpCellAccessible), with the pump's number for a name, its texts for a
// description and a press action.
class PumpGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 5;
    static constexpr double kColumnWidth = 275;
    static constexpr double kCellAspect = 1.2;    // width over height
    static constexpr double kMinDrawnWidth = 400; // below this the cells stay empty
    static constexpr double kWindowInsetUnits = 30;

    // The window width less 30 width units.
    static double availableWidth(const QSize& window);
    static int columnCount(const QSize& window);
    // Whether a window this size is too narrow to draw the pumps.
    static bool drawsEmptyCells(const QSize& window);

    explicit PumpGrid(QWidget* parent = nullptr);
    ~PumpGrid() override;

    void setPumps(const QList<Pump>& pumps);
    // Lays the cells out for this width and the given window; the grid takes the height its
    // rows need.
    void layoutFor(int width, const QSize& window);

    int columns() const { return columns_; }
    QSizeF cellSize() const { return cell_; }
    qsizetype cellCount() const { return qsizetype(tiles_.size()); }
    const PumpTile* tileAt(qsizetype index) const;
    // Where the cell lies, in the grid's coordinates; empty for no cell.
    QRect cellRect(qsizetype index) const;
    // The cell under a point of the grid, or -1.
    qsizetype cellAt(const QPoint& point) const;
    // Tiles repainted by the last setPumps().
    qsizetype lastChangedCount() const { return lastChanged_; }

    // For the cells' accessible elements.
    qsizetype focusedCell() const;
    qsizetype pressedCell() const { return pressed_; }
    QAccessibleInterface* accessibleCell(qsizetype index);
    // Taps the cell as a finger would; a placeholder ignores it.
    void tap(qsizetype index);

signals:
    void pumpTapped(qsizetype index);
    // After the first paint that drew cells.
    void firstCellsPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeTiles();
    void paintLines(QPainter& painter) const;
    void updateMarquee();
    void updateFocusPolicy();
    void advanceMarquee();
    void updateCursor(const QPoint& point);
    void setCurrent(qsizetype index);
    // Tells readers about cells that came, went or changed; cells that go lose their element.
    void dropAccessibleCells(qsizetype from);
    void announceCells(qsizetype from, qsizetype to);
    void announceChanged(qsizetype index);

    std::vector<PumpTile> tiles_;
    QSize window_;
    int columns_ = 1;
    QSizeF cell_;
    bool empty_ = false;
    qsizetype lastChanged_ = 0;
    qsizetype pressed_ = -1;
    qsizetype current_ = -1; // the cell the keyboard is on
    bool painted_ = false;
    QTimer* marquee_;
    // The registered accessible element of each cell, made when first asked for; 0 for none.
    QList<QAccessible::Id> accessibleIds_;
};
