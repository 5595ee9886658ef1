/*
 * Gives a QTableView the look shared by the billing lists and works out its geometry. apply() is
 * the one-time set-up of palette, font, header and scroll bar; placeColumns() and fitHeight() then
 * compute sizes from the viewport and the model as they are at that moment. Nothing is remembered
 * between calls and nothing here listens for changes, so the sizing has to be asked for again when
 * the viewport's width or the number of rows changes.
 */
#include "screens/main/billing_table_style.h"

#include "resources/custom_widgets.h"
#include "resources/theme.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace BillingTableStyle {

namespace {

void setUpHeader(QTableView* table) {
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(kHeaderHeight);
    header->setDefaultAlignment(Qt::AlignCenter);
    // The cells' texts sit the style's text margin further in than their padding; a caption
    // read from the left lines up with them.
    const int textMargin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    // The two-argument arg() fills %1 and %2 in one pass, and the next two calls fill %3 and %4,
    // so the order of the calls is the order of the numbers. With a text margin of 3 the padding
    // is 6 + 3 = 9 px.
    header->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: %1; border: none; }"
                       "QHeaderView::section { background-color: %1; color: %2; border: none;"
                       " padding: 0 %3px; font-size: %4px; font-weight: 600; }")
            .arg(CustomWidgets::cssColour(Theme::brand), CustomWidgets::cssColour(Theme::white))
            .arg(kCellPadding + textMargin)
            .arg(kTextSize));
}

// A thin grey bar without arrows, so it takes little of the rows' width.
void setUpScrollBar(QTableView* table) {
    table->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 10px; background: %1; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 4px;"
                       " margin: 1px; min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                       " { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                       " { background: none; }")
            .arg(CustomWidgets::cssColour(Theme::greyLight),
                 CustomWidgets::cssColour(Theme::grey)));
}

} // namespace

void apply(QTableView* table) {
    table->setFrameShape(QFrame::NoFrame);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One scroll step moves half a row, 22 px.
    table->verticalScrollBar()->setSingleStep(kRowHeight / 2);
    table->setFocusPolicy(Qt::StrongFocus);
    table->setMouseTracking(true);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont text = table->font();
    text.setPixelSize(kTextSize);
    table->setFont(text);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Theme::white);
    palette.setColor(QPalette::AlternateBase, Theme::greyLight);
    palette.setColor(QPalette::Text, Theme::text);
    table->setPalette(palette);
    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Lowered first so that a style's own minimum cannot hold the rows above kRowHeight, the
    // height fitHeight() multiplies by.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);
    setUpHeader(table);
    setUpScrollBar(table);
}

// With a viewport of 500 px and the columns fixed 100, weight 2 and weight 1, room is 400: the
// second gets int(266.67) = 266 and the last 400 - 266 = 134, so the sum is exactly 500.
void placeColumns(QTableView* table, const QList<Column>& columns) {
    int fixed = 0;
    double weights = 0;
    int lastWeighted = -1;
    for (int column = 0; column < columns.size(); ++column) {
        fixed += columns[column].fixed;
        weights += columns[column].weight;
        if (columns[column].weight > 0)
            lastWeighted = column;
    }
    // Fixed columns wider than the viewport leave a room of 0, and the weighted columns then
    // shrink to nothing.
    const int room = std::max(0, table->viewport()->width() - fixed);
    int used = 0;
    for (int column = 0; column < columns.size(); ++column) {
        int width = columns[column].fixed;
        if (columns[column].weight > 0) {
            width =
                column == lastWeighted ? room - used : int(room * columns[column].weight / weights);
            used += width;
        }
        table->setColumnWidth(column, std::max(0, width));
    }
}

// Three rows under a limit of 400 give 40 + 132 = 172 px; twenty rows would need 880, so they are
// held to 400 and the view becomes 440 px tall. Without a model only the header counts.
void fitHeight(QTableView* table, int maxRowsHeight) {
    const int rows = table->model() ? table->model()->rowCount() : 0;
    const int rowsHeight = std::min(rows * kRowHeight, maxRowsHeight);
    const int header = table->horizontalHeader()->isHidden() ? 0 : kHeaderHeight;
    table->setFixedHeight(header + rowsHeight);
}

} // namespace BillingTableStyle
