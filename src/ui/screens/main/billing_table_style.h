#pragma once

#include <QList>

class QTableView;

// The one look of the billing lists (products, summary lines, pump transactions): no frame and
// no grid, rows of one fixed height alternating white and light grey, the header row on the
// accent colour with white captions, no selection highlight, per-pixel scrolling. Rows are
// drawn by the view for the rows in sight only, so a long answer costs no more than a short one.
namespace BillingTableStyle {

inline constexpr int kRowHeight = 44;
inline constexpr int kHeaderHeight = 40;
inline constexpr int kTextSize = 14;
inline constexpr int kCellPadding = 6;

// A column of a fixed width, or one that shares what the fixed ones leave by its weight.
struct Column {
    int fixed = 0;
    double weight = 0;
};

void apply(QTableView* table);
// Gives each column its width for the viewport's width; the last weighted column takes what
// rounding left over.
void placeColumns(QTableView* table, const QList<Column>& columns);
// The view's height for its rows: the header and every row, the rows taking at most
// maxRowsHeight (beyond that the rows scroll).
void fitHeight(QTableView* table, int maxRowsHeight);

} // namespace BillingTableStyle
