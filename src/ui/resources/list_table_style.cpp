/*
 * Configures the caller's table view in place: view flags first, then font and palette, then row
 * heights through the hidden vertical header, and finally touch scrolling.
 */
#include "resources/list_table_style.h"

#include "resources/theme.h"
#include "resources/touch_scrolling.h"

#include <QHeaderView>
#include <QTableView>

namespace ListTableStyle {

void apply(QTableView* table, int textSize, int rowHeight) {
    table->setFrameShape(QFrame::NoFrame);
    table->setShowGrid(false);
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideRight);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouse moves arrive only while a button is held, so plain hovering would go
    // unnoticed.
    table->setMouseTracking(true);
    // Changing a copy keeps the font's family and weight; the palette below keeps its other roles
    // the same way.
    QFont text = table->font();
    text.setPixelSize(textSize);
    table->setFont(text);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Theme::white);
    palette.setColor(QPalette::AlternateBase, Theme::greyLight);
    palette.setColor(QPalette::Text, Theme::text);
    table->setPalette(palette);

    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    // Even hidden, this header sets the row heights; Fixed stops wrapped text from making a row
    // taller.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight);
    TouchScrolling::enable(table);
}

} // namespace ListTableStyle
