#pragma once

#include "model/pump.h"

#include <QList>
#include <optional>

// The monitor merge read straight from its promise, for tests to compare the bloc with: each
// cell takes the first live pump with its number (a cell without number the first live pump
// without number), every other cell stays; `replaced` counts the cells that took a pump.
// Nothing live, nothing changes.
inline QList<Pump> expectedMerge(QList<Pump> grid, const std::optional<QList<Pump>>& live,
                                 int& replaced) {
    replaced = 0;
    if (!live)
        return grid;
    for (Pump& cell : grid) {
        for (const Pump& pump : *live) {
            if (pump.fp == cell.fp) {
                cell = pump;
                ++replaced;
                break;
            }
        }
    }
    return grid;
}
