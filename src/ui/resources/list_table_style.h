#pragma once

class QTableView;

// The look the page lists share: no frame and no grid, rows of one fixed height alternating
// white and light grey, no selection highlight, per-pixel scrolling, rows activated by tap or
// keyboard.
namespace ListTableStyle {

void apply(QTableView* table, int textSize, int rowHeight);

} // namespace ListTableStyle
