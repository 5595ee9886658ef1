/*
 * Shows search results as a table whose rows grow with their wrapped text, or in its place a
 * spinner, a lost-connection text or an empty-list text. All of these sit in one layout and
 * showState() reveals the one that applies. showRows() fills the model, switches the state and
 * calls fitColumns(), which shares out the width, has the delegate measure each row at that width
 * and then sets the table's height. A resize of the viewport runs the same fitting again. A chosen
 * row leaves as a plain index through rowChosen, so the receiver has to keep its own list in the
 * same order.
 */
#include "screens/main/search_results_view.h"

#include "resources/custom_widgets.h"
#include "resources/first_page_error_indicator.h"
#include "resources/spinner.h"
#include "resources/theme.h"
#include "resources/touch_scrolling.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kCellPaddingX = 8;
constexpr int kCellPaddingY = 8;
constexpr int kCellFontSize = 14;
constexpr int kHeaderHeight = 48; // two lines of caption
// The captions sit a little closer to the edges than the cells' texts, so that a long word
// ("Identificación") fits a narrow column.
constexpr int kHeaderPaddingX = 6;
constexpr int kHeaderFontSize = 13;
constexpr int kEmptyHeight = 100;

// The texts of the table: one row per result, one text per column.
class ResultsModel : public QAbstractTableModel {
public:
    explicit ResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Captions and rows change inside one model reset, so the view never sees new captions over
    // old rows. The reset also drops the view's current index, and with it the keyboard's row.
    void setContent(const QStringList& captions, const QList<QStringList>& rows) {
        beginResetModel();
        captions_ = captions;
        rows_ = rows;
        endResetModel();
    }

    // A valid parent means a cell, and cells have no children; Qt expects a flat table to answer 0
    // for them, here and in columnCount().
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(captions_.size());
    }

    // The column count comes from the captions, so a row may hold fewer texts than there are
    // columns. value() then gives an empty string where at() would fail. The tooltip repeats the
    // cell's text.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return rows_.at(index.row()).value(index.column());
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return captions_.at(section);
        // A caption too long for its column takes a second line.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter |
                                       Qt::Alignment(Qt::TextWordWrap));
        return {};
    }

private:
    QStringList captions_;
    QList<QStringList> rows_;
};

// Lays the text out in lines no wider than width: at word boundaries, and inside a word only
// when the word alone does not fit. Returns the height the lines take.
qreal layOut(QTextLayout& layout, const QString& text, const QFont& font, int width) {
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Lines can be created only between beginLayout() and endLayout(), and each needs its width
    // before its height is known. Three lines of 17 px are placed at 0, 17 and 34, and the result
    // is 51.
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A column narrower than its padding would give a zero or negative width; at least 1 px is
        // used instead.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// Draws a cell: its row's background (odd rows light grey), a light shade under the mouse, and
// the wrapped text with room around it. Its size hint is the height all the lines need.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        // The layers go from back to front: the row's colour, the mouse shade, the keyboard shade,
        // then the text. One cell can get both shades.
        painter->fillRect(option.rect, index.row() % 2 == 1 ? Theme::gridLine : Theme::white);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, Theme::inkHover);
        // The keyboard's row, while the table has the focus.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // Only the row is compared, so the shade covers each cell of the current row and not just
        // the current one.
        if (view && view->hasFocus() && view->currentIndex().row() == index.row())
            painter->fillRect(option.rect, Theme::inkPressed);
        QTextLayout layout;
        const QRect area =
            option.rect.adjusted(kCellPaddingX, kCellPaddingY, -kCellPaddingX, -kCellPaddingY);
        const qreal height = layOut(layout, index.data().toString(), option.font, area.width());
        // Centres the text vertically: 17 px of text in a 40 px area starts 11.5 px down. Text
        // taller than the area starts at its top, so the first line stays visible.
        const qreal top = area.top() + std::max(0.0, (area.height() - height) / 2);
        painter->setPen(Theme::text);
        layout.draw(painter, QPointF(area.left(), top));
        painter->restore();
    }

    // Wraps at the same width as paint(), the cell less its padding on both sides; if the two
    // differed, lines would be cut off or leave gaps. In a 200 px column the text gets 184 px, and
    // two 17 px lines give a height of 34 + 16 = 50. Fractions round up, and one line of the font
    // is the least.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTextLayout layout;
        const int width = option.rect.width() - 2 * kCellPaddingX;
        const qreal height = layOut(layout, index.data().toString(), option.font, width);
        const int lines = static_cast<int>(std::ceil(height));
        const int least = QFontMetrics(option.font).height();
        return {option.rect.width(), std::max(lines, least) + 2 * kCellPaddingY};
    }
};

QFont cellFont(QFont font) {
    font.setPixelSize(kCellFontSize);
    return font;
}

} // namespace

// The retry function goes to the lost-connection indicator and is not kept here. Hidden widgets
// take no room in the layout, so the view's height follows the state shown.
SearchResultsView::SearchResultsView(std::function<void()> retry, int maxRowsHeight,
                                     QWidget* parent)
    : QWidget(parent), maxRowsHeight_(maxRowsHeight), loading_(new QWidget(this)),
      lostConnection_(new FirstPageErrorIndicator(std::move(retry), this)),
      empty_(CustomWidgets::getText(this, kNoRecordsText, Theme::listIndicatorFontSize,
                                    QFont::Normal, Theme::greyDark)),
      table_(new QTableView(this)) {
    setObjectName(QStringLiteral("searchResults"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    loading_->setObjectName(QStringLiteral("resultsLoading"));
    // The spinner and the lost-connection text share one height, so switching between them does
    // not move what lies around the view.
    loading_->setFixedHeight(kStateHeight);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new Spinner(loading_), 0, Qt::AlignCenter);
    layout->addWidget(loading_);

    lostConnection_->setObjectName(QStringLiteral("resultsLostConnection"));
    lostConnection_->setMinimumHeight(kStateHeight);
    lostConnection_->setMaximumHeight(kStateHeight);
    layout->addWidget(lostConnection_);

    empty_->setObjectName(QStringLiteral("resultsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFixedHeight(kEmptyHeight);
    layout->addWidget(empty_);

    setUpTable();
    layout->addWidget(table_);
    showState(State::loading);
}

SearchResultsView::~SearchResultsView() = default;

void SearchResultsView::setUpTable() {
    table_->setObjectName(QStringLiteral("resultsTable"));
    table_->setAccessibleName(QStringLiteral("Resultados"));
    model_ = new ResultsModel(this);
    table_->setModel(model_);
    // setItemDelegate() does not take ownership, so the table is passed as the delegate's parent.
    table_->setItemDelegate(new WrappingDelegate(table_));
    // The delegate receives this font in its option, both when measuring and when drawing, so the
    // two agree.
    table_->setFont(cellFont(table_->font()));
    table_->setFrameShape(QFrame::NoFrame);
    table_->setShowGrid(false);
    // With word wrap on, the table puts the column's real width in the option when it asks for a
    // size hint, and the delegate's sizeHint() relies on that width.
    table_->setWordWrap(true);
    // Nothing gets selected, but the current index still moves with the arrow keys; the delegate
    // shades the keyboard's row from it.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wrapped rows can be tall, and scrolling by whole rows would jump.
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    TouchScrolling::enable(table_);
    // Without tracking, mouse moves are reported only while a button is held.
    table_->setMouseTracking(true);
    table_->setCursor(Qt::PointingHandCursor);
    table_->verticalHeader()->hide();
    // Fixed sections, here and in the header, keep the user from dragging sizes that fitColumns()
    // has worked out.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = table_->horizontalHeader();
    header->setObjectName(QStringLiteral("resultsHeader"));
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(kHeaderHeight);
    header->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: %1; border: none; }"
                       "QHeaderView::section { background-color: %1; color: %2; border: none;"
                       " padding: 0 %3px; font-size: %4px; font-weight: 600; }")
            .arg(CustomWidgets::cssColour(Theme::brand), CustomWidgets::cssColour(Theme::white))
            .arg(kHeaderPaddingX)
            .arg(kHeaderFontSize));

    // clicked covers the mouse and taps, activated the Enter key. The column does not matter, so
    // only the row is passed on.
    connect(table_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit rowChosen(index.row()); });
    connect(table_, &QTableView::activated, this,
            [this](const QModelIndex& index) { emit rowChosen(index.row()); });
    // The keyboard's row is drawn whole: every cell of it repaints when it moves.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, table_->viewport(),
            [this] { table_->viewport()->update(); });
    // The viewport is watched for its size, because its width already excludes the scroll bar; the
    // table is watched for its focus.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
}

// The model is left alone, so rowCount() and rowTexts() still describe the previous list while the
// table is hidden. The same holds for showLostConnection().
void SearchResultsView::showLoading() {
    showState(State::loading);
}

void SearchResultsView::showLostConnection() {
    showState(State::lostConnection);
}

void SearchResultsView::showRows(const QList<Column>& columns, const QList<QStringList>& rows) {
    // Stored before the model and the state change, because either may resize the viewport and so
    // bring in fitColumns(), which reads columns_.
    columns_ = columns;
    QStringList captions;
    for (const Column& column : columns)
        captions << column.caption;
    // The cast relies on setUpTable() having installed a ResultsModel. An empty list is stored
    // too, which removes the previous rows.
    static_cast<ResultsModel*>(model_)->setContent(captions, rows);
    showState(rows.isEmpty() ? State::empty : State::rows);
    fitColumns();
}

void SearchResultsView::focusFirstRow() {
    if (model_->rowCount() == 0)
        return;
    // The current row is set before the focus, so the keyboard shade has a row to mark as soon as
    // the table is focused.
    table_->setCurrentIndex(model_->index(0, 0));
    table_->setFocus(Qt::OtherFocusReason);
}

QStringList SearchResultsView::captions() const {
    QStringList captions;
    for (int column = 0; column < model_->columnCount(); ++column)
        captions << model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return captions;
}

int SearchResultsView::rowCount() const {
    return model_->rowCount();
}

// A row out of range gives one empty text per column, not an empty list.
QStringList SearchResultsView::rowTexts(int row) const {
    QStringList texts;
    for (int column = 0; column < model_->columnCount(); ++column)
        texts << model_->index(row, column).data().toString();
    return texts;
}

void SearchResultsView::showState(State state) {
    state_ = state;
    loading_->setVisible(state == State::loading);
    lostConnection_->setVisible(state == State::lostConnection);
    empty_->setVisible(state == State::empty);
    table_->setVisible(state == State::rows);
    // The loading and table states clear the name, so a screen reader does not go on announcing an
    // earlier message.
    setAccessibleName(state == State::empty            ? kNoRecordsText
                      : state == State::lostConnection ? lostConnection_->accessibleName()
                                                       : QString());
}

bool SearchResultsView::eventFilter(QObject* watched, QEvent* event) {
    // The columns share the visible width, which shrinks when the scroll bar comes.
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The keyboard shade depends on the table's focus, so gaining or losing it has to repaint the
    // cells.
    if (watched == table_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        table_->viewport()->update();
    // The filter only observes: both kinds of event still reach their widgets.
    return QWidget::eventFilter(watched, event);
}

void SearchResultsView::fitColumns() {
    // Setting widths and heights below can resize the viewport, which calls back here through
    // eventFilter(); the flag stops that recursion.
    if (fitting_ || columns_.isEmpty())
        return;
    fitting_ = true;
    const int width = table_->viewport()->width();
    int fixed = 0;
    int weights = 0;
    for (const Column& column : columns_) {
        // A fixedWidth of zero or less marks a column that shares the remaining width by weight,
        // and a weight below 1 counts as 1.
        fixed += std::max(0, column.fixedWidth);
        weights += column.fixedWidth > 0 ? 0 : std::max(1, column.weight);
    }
    // Fixed columns wider than the viewport leave nothing to share; the lower bound keeps the
    // shares from going negative.
    const int shared = std::max(0, width - fixed);
    int given = 0;
    for (int i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        // For a width of 600, a fixed 110 and weights 1 and 2, 490 is shared: 490 * 1 / 3 = 163,
        // then 326 for the last column, raised to 600 - 273 = 327. A last column of fixed width is
        // widened in the same way.
        int share = column.fixedWidth > 0
                        ? column.fixedWidth
                        : shared * std::max(1, column.weight) / std::max(1, weights);
        // The last column takes what rounding left, so the rows fill the width exactly.
        if (i == columns_.size() - 1)
            share = std::max(share, width - given);
        table_->setColumnWidth(i, share);
        given += share;
    }
    // The rows are as tall as their wrapped texts at these widths.
    table_->resizeRowsToContents();
    // Runs after the rows are resized because it adds up their new heights, and before the flag is
    // cleared because it changes the table's size.
    fitHeight();
    fitting_ = false;
}

void SearchResultsView::fitHeight() {
    int rows = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        rows += table_->rowHeight(row);
    const int frame = 2 * table_->frameWidth();
    // The limit applies to the rows alone, with the header on top. With a limit of 450 and no
    // frame, five rows of 50 px give 48 + 250 = 298, while twelve give 48 + 450 = 498 and the
    // table scrolls.
    table_->setFixedHeight(kHeaderHeight + std::min(rows, maxRowsHeight_) + frame);
}
