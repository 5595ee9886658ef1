#include "screens/pumps/pump_grid.h"

#include "resources/deferred_delete.h"
#include "resources/theme.h"
#include "screens/pumps/pump_tile.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

double PumpGrid::availableWidth(const QSize& window) {
    return window.width() - kWindowInsetUnits * Theme::widthUnit(window);
}

int PumpGrid::columnCount(const QSize& window) {
    const double columns = std::floor(availableWidth(window) / kColumnWidth);
    return static_cast<int>(std::clamp(columns, 1.0, double(kMaxColumns)));
}

bool PumpGrid::drawsEmptyCells(const QSize& window) {
    return availableWidth(window) < kMinDrawnWidth;
}

PumpGrid::PumpGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pumpGrid"));
}

PumpTile* PumpGrid::tileAt(qsizetype index) const {
    return index >= 0 && index < tiles_.size() ? tiles_[index] : nullptr;
}

void PumpGrid::setPumps(const QList<Pump>& pumps) {
    const qsizetype before = tiles_.size();
    while (tiles_.size() > pumps.size()) {
        PumpTile* gone = tiles_.takeLast();
        // Its taps would name a pump no longer there.
        disconnect(gone, nullptr, this, nullptr);
        DeferredDelete::widget(gone);
    }
    while (tiles_.size() < pumps.size()) {
        auto* tile = new PumpTile(this);
        const qsizetype index = tiles_.size();
        connect(tile, &PumpTile::tapped, this, [this, index] { emit pumpTapped(index); });
        tiles_.append(tile);
    }
    // New tiles take their place first, so each is drawn for its pump once, at its size.
    if (tiles_.size() != before)
        placeTiles();
    lastChanged_ = 0;
    for (qsizetype i = 0; i < pumps.size(); ++i) {
        if (tiles_[i]->setPump(pumps[i]))
            ++lastChanged_;
    }
}

void PumpGrid::layoutFor(int width, const QSize& window) {
    const int columns = columnCount(window);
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
}

void PumpGrid::placeTiles() {
    const qsizetype rows = (tiles_.size() + columns_ - 1) / columns_;
    const int width = static_cast<int>(std::lround(cell_.width() * columns_));
    resize(width, static_cast<int>(std::ceil(cell_.height() * double(rows))));
    const double widthUnit = Theme::widthUnit(window_);
    const double heightUnit = Theme::heightUnit(window_);
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        PumpTile* tile = tiles_[i];
        const double x = double(i % columns_) * cell_.width();
        const double y = double(i / columns_) * cell_.height();
        // Neighbouring cells share their edges exactly, whatever the rounding.
        const QRect area(QPoint(int(std::lround(x)), int(std::lround(y))),
                         QPoint(int(std::lround(x + cell_.width())) - 1,
                                int(std::lround(y + cell_.height())) - 1));
        tile->setGeometry(area);
        tile->setUnits(widthUnit, heightUnit);
        tile->setVisible(!empty_);
    }
    update();
}

void PumpGrid::paintEvent(QPaintEvent*) {
    if (tiles_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QPen(Theme::gridLine, 1));
    const qsizetype count = tiles_.size();
    const auto edge = [](double position) { return int(std::lround(position)); };
    // A line only where two cells meet: a short last row has none beside or below its gaps.
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype column = i % columns_;
        const qsizetype row = i / columns_;
        const int left = edge(double(column) * cell_.width());
        const int top = edge(double(row) * cell_.height());
        const int right = edge(double(column + 1) * cell_.width());
        const int bottom = edge(double(row + 1) * cell_.height());
        if (column + 1 < columns_ && i + 1 < count)
            painter.drawLine(right, top, right, bottom - 1);
        if (i + columns_ < count)
            painter.drawLine(left, bottom, right - 1, bottom);
    }
}
