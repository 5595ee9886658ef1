#pragma once

#include <QList>

class QTableView;

// The one look of the billing lists (products, summary lines, pump transactions): the page
// lists' look (ListTableStyle: no frame and no grid, rows of one fixed height alternating white
// and light grey, no selection highlight, per-pixel and finger scrolling) on one line per row,
// with the header row on the accent colour with white captions. Rows are drawn by the view for
// the rows in sight only, so a long answer costs no more than a short one.
namespace BillingTableStyle {

inline constexpr int kRowHeight = 44;
inline constexpr int kHeaderHeight = 40;
inline constexpr int kTextSize = 14;
inline constexpr int kCellPadding = 6;

// A column of a fixed width, or one that shares what the fixed ones leave by its weight. A
// weighted column may need a width to show its texts whole.
struct Column {
    int fixed = 0;
    double weight = 0;
    int need = 0;
};

void apply(QTableView* table);
// The widths of the columns in a row this wide. Fixed columns get their width. When the room
// left holds every weighted column's need, each gets at least its need and the rest is shared
// by weight, so a column with room to spare gives it to one whose text is long; when it does
// not, the columns that need least get their need and the widest share the rest alike. The
// last weighted column takes what rounding left over.
QList<int> columnWidths(int width, const QList<Column>& columns);
// Gives each column its width for the viewport's width.
void placeColumns(QTableView* table, const QList<Column>& columns);
// The width the column's texts take, the header's caption included, at this text size (the
// header's caption at its own size), with the cells' padding.
int textNeed(const QTableView* table, int column, int textSize);
// The view's height for its rows: the header and every row, the rows taking at most
// maxRowsHeight (beyond that the rows scroll).
void fitHeight(QTableView* table, int maxRowsHeight);

} // namespace BillingTableStyle
