#pragma once

#include "model/pump.h"

#include <QList>
#include <QSize>
#include <QWidget>

class PumpTile;

// The pump monitor's grid: as many columns as the window's width allows (one to five), cells
// 1.2 times as wide as high, thin lines between neighbouring cells and none on the outer edges.
// Tiles are kept across updates and only the ones whose pump changed repaint.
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

    void setPumps(const QList<Pump>& pumps);
    // Lays the cells out for this width and the given window; the grid takes the height its
    // rows need.
    void layoutFor(int width, const QSize& window);

    int columns() const { return columns_; }
    QSizeF cellSize() const { return cell_; }
    qsizetype cellCount() const { return tiles_.size(); }
    PumpTile* tileAt(qsizetype index) const;
    // Tiles repainted by the last setPumps().
    qsizetype lastChangedCount() const { return lastChanged_; }

signals:
    void pumpTapped(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeTiles();

    QList<PumpTile*> tiles_;
    QSize window_;
    int columns_ = 1;
    QSizeF cell_;
    bool empty_ = false;
    qsizetype lastChanged_ = 0;
};
