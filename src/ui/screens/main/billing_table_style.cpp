#include "screens/main/billing_table_style.h"

#include "resources/custom_widgets.h"
#include "resources/list_table_style.h"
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
    // The page lists' look, on one line per row, in a list that takes the height of its rows.
    ListTableStyle::apply(table, kTextSize, kRowHeight);
    table->setWordWrap(false);
    table->verticalScrollBar()->setSingleStep(kRowHeight / 2);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    table->verticalHeader()->setMinimumSectionSize(1);
    setUpHeader(table);
    setUpScrollBar(table);
}

QList<int> columnWidths(int width, const QList<Column>& columns) {
    QList<int> widths(columns.size(), 0);
    int room = width;
    QList<int> weighted;
    for (int column = 0; column < columns.size(); ++column) {
        room -= columns[column].fixed;
        widths[column] = columns[column].fixed;
        if (columns[column].weight > 0)
            weighted.append(column);
    }
    room = std::max(0, room);
    if (weighted.isEmpty())
        return widths;
    int needs = 0;
    for (const int column : weighted)
        needs += columns[column].need;
    // What each weighted column gets, before rounding: by need when not every need fits,
    // otherwise its need where its weighted share would fall short, and by weight the rest.
    QList<double> shares(columns.size(), 0.0);
    if (needs > room) {
        // Not every text fits: the short ones keep their need and the longest share what is
        // left alike, so only they are cut.
        QList<int> byNeed = weighted;
        std::sort(byNeed.begin(), byNeed.end(),
                  [&columns](int a, int b) { return columns[a].need < columns[b].need; });
        double left = room;
        for (qsizetype i = 0; i < byNeed.size(); ++i) {
            const double even = left / double(byNeed.size() - i);
            const int column = byNeed[i];
            shares[column] = std::min<double>(columns[column].need, even);
            left -= shares[column];
        }
    } else {
        QList<int> open = weighted;
        double left = room;
        for (bool settled = false; !settled;) {
            settled = true;
            double weights = 0;
            for (const int column : open)
                weights += columns[column].weight;
            for (qsizetype i = 0; i < open.size(); ++i) {
                const int column = open[i];
                if (left * columns[column].weight / weights < columns[column].need) {
                    shares[column] = columns[column].need;
                    left -= columns[column].need;
                    open.removeAt(i);
                    settled = false;
                    break;
                }
            }
            if (settled) {
                for (const int column : open)
                    shares[column] = left * columns[column].weight / weights;
            }
        }
    }
    int used = 0;
    for (const int column : weighted) {
        widths[column] = column == weighted.last() ? room - used : int(shares[column]);
        used += widths[column];
    }
    for (int& each : widths)
        each = std::max(0, each);
    return widths;
}

void placeColumns(QTableView* table, const QList<Column>& columns) {
    const QList<int> widths = columnWidths(table->viewport()->width(), columns);
    for (int column = 0; column < widths.size(); ++column)
        table->setColumnWidth(column, widths[column]);
}

int textNeed(const QTableView* table, int column, int textSize) {
    const QAbstractItemModel* model = table->model();
    if (!model)
        return 0;
    QFont cells = table->font();
    cells.setPixelSize(textSize);
    const QFontMetrics cellMetrics(cells);
    QFont header = table->font();
    header.setPixelSize(kTextSize);
    header.setWeight(QFont::DemiBold);
    const int textMargin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    int widest = QFontMetrics(header).horizontalAdvance(
                     model->headerData(column, Qt::Horizontal).toString()) +
                 2 * textMargin;
    for (int row = 0; row < model->rowCount(); ++row)
        widest = std::max(
            widest, cellMetrics.horizontalAdvance(model->index(row, column).data().toString()));
    // One pixel more than the text: a text exactly as wide as its room is drawn whole.
    return widest + 2 * kCellPadding + 1;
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
