/*
 * Lists documents page by page and starts the printing or editing of one. The paging state lives
 * in paging_: this class takes a request from it, sends it through the bloc, hands the answer back
 * with complete() and redraws from the resulting status in showPaging(). Scrolling, resizing,
 * showing and searching lead to loadWhenNeeded(), which decides whether a page is due; after a
 * failure only retry() asks again. Each request depends on search_ and workingDayId_. Printing and
 * editing share busy_, so only one of them runs at a time.
 */
#include "screens/main/documents_page.h"

#include "bloc/documents_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/first_page_error_indicator.h"
#include "resources/footer_tile.h"
#include "resources/list_table_style.h"
#include "resources/new_page_error_indicator.h"
#include "resources/no_items_found_indicator.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/search_text_field.h"
#include "resources/spinner.h"
#include "resources/toast.h"
#include "screens/main/documents_row_delegate.h"
#include "screens/main/documents_table_model.h"
#include "screens/main/edit_document_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

using Column = DocumentsTableModel::Column;
using Status = DocumentsPaging::Status;

constexpr int kMargin = 30;
constexpr int kSpacing = 20;
constexpr int kRowHeight = 44;
constexpr int kHeaderHeight = 44;
constexpr int kTextSize = 14;
// Both button columns, edit and print, have this fixed width; placeColumns() takes it off twice
// before sharing out the rest.
constexpr int kButtonColumnWidth = 56;
constexpr int kBackButtonWidth = 200;
constexpr int kFooterSpinnerSize = 28;
// How the width left by the two buttons is shared among the text columns.
constexpr std::array<double, Column::edit> kColumnWeights{2.4, 3.0, 1.8, 1.8, 1.5, 2.0};

const QString kEmptyText = QStringLiteral("Sin facturas encontradas");
const QString kEmptyIcon = QStringLiteral(":/assets/images/documento.png");

} // namespace

// Without a working day, or with one that has no id, workingDayId_ is empty, and fetchPage() then
// lists nothing until there is a search text.
DocumentsPage::DocumentsPage(HttpClient client, std::optional<Work> working,
                             PageCallbacks callbacks, int searchDebounceMs, QWidget* parent)
    : QWidget(parent), client_(std::move(client)), callbacks_(std::move(callbacks)),
      bloc_(new DocumentsBloc(Repository(ApiProvider(client_)), this)),
      workingDayId_(working ? working->idWorkingDay.value_or(QString()).trimmed() : QString()) {
    setObjectName(QStringLiteral("documentsPage"));
    setAccessibleName(QStringLiteral("FACTURAS"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    searchField_ = new SearchTextField([this](const QString& text) { onSearch(text); },
                                       searchDebounceMs, this);
    searchField_->setObjectName(QStringLiteral("documentsSearchField"));
    searchField_->editor()->setAccessibleName(SearchTextField::kPlaceholder);
    // As wide as the search field may be (500), never wider; the rest of the row stays empty.
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchField_, 1);
    searchRow->addStretch(0);
    layout->addLayout(searchRow);
    layout->addWidget(buildListPart(), 1);
    layout->addWidget(buildBottomRow());
    // Only draws the initial state. No page is asked for here, because loadWhenNeeded() needs a
    // visible list part; the first request goes out once the page is shown.
    showPaging();
}

DocumentsPage::~DocumentsPage() = default;

// ---- building ----

QWidget* DocumentsPage::buildListPart() {
    listPart_ = new QWidget(this);
    listPart_->setObjectName(QStringLiteral("documentsListPart"));
    auto* layout = new QVBoxLayout(listPart_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    loading_ = new QWidget(listPart_);
    loading_->setObjectName(QStringLiteral("documentsLoading"));
    loading_->setMinimumHeight(Theme::listIndicatorMinHeight);
    auto* loadingLayout = new QVBoxLayout(loading_);
    auto* spinner = new Spinner(loading_);
    spinner->setObjectName(QStringLiteral("documentsSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner, the error, the empty view and the table all have stretch 1. showPaging() shows
    // them according to the status, and the visible one fills the height above the footer.
    layout->addWidget(loading_, 1);

    firstPageError_ = new FirstPageErrorIndicator([this] { retry(); }, listPart_);
    firstPageError_->setObjectName(QStringLiteral("documentsLostConnection"));
    layout->addWidget(firstPageError_, 1);

    empty_ = new NoItemsFoundIndicator(kEmptyIcon, kEmptyText, false, listPart_);
    empty_->setObjectName(QStringLiteral("documentsEmpty"));
    layout->addWidget(empty_, 1);

    table_ = new QTableView(listPart_);
    table_->setObjectName(QStringLiteral("documentsTable"));
    table_->setAccessibleName(QStringLiteral("Facturas"));
    setUpTable();
    layout->addWidget(table_, 1);
    layout->addWidget(buildFooter());
    return listPart_;
}

// Under the rows: a small spinner while a later page loads, the retry row when it failed.
QWidget* DocumentsPage::buildFooter() {
    footer_ = new QWidget(listPart_);
    footer_->setObjectName(QStringLiteral("documentsFooter"));
    auto* layout = new QVBoxLayout(footer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* spinner = new Spinner(nullptr, kFooterSpinnerSize);
    spinner->setObjectName(QStringLiteral("documentsNextPageSpinner"));
    nextPageLoading_ = new FooterTile(spinner, footer_);
    nextPageLoading_->setObjectName(QStringLiteral("documentsNextPageLoading"));
    layout->addWidget(nextPageLoading_);
    newPageError_ = new NewPageErrorIndicator([this] { retry(); }, footer_);
    newPageError_->setObjectName(QStringLiteral("documentsNewPageError"));
    layout->addWidget(newPageError_);
    return footer_;
}

void DocumentsPage::setUpTable() {
    model_ = new DocumentsTableModel(this);
    table_->setModel(model_);
    table_->setItemDelegate(new DocumentsRowDelegate(table_));
    ListTableStyle::apply(table_, kTextSize, kRowHeight);
    setUpHeaderRow();

    // A mouse click comes through clicked and the keyboard's activation through activated. If one
    // gesture emits both, busy_ stops the second from starting another action.
    connect(table_, &QTableView::clicked, this, &DocumentsPage::onCellActivated);
    connect(table_, &QTableView::activated, this, &DocumentsPage::onCellActivated);
    // Scrolling near the end, or rows that do not fill the view, ask for the next page.
    QScrollBar* scroll = table_->verticalScrollBar();
    // valueChanged covers scrolling. rangeChanged covers rows being added and the view changing
    // its height, when the end can come into view without any scrolling.
    connect(scroll, &QScrollBar::valueChanged, this, &DocumentsPage::loadWhenNeeded);
    connect(scroll, &QScrollBar::rangeChanged, this, &DocumentsPage::loadWhenNeeded);
    table_->viewport()->installEventFilter(this);
}

// The orange header row lies in the table's own header, so it lines up with the columns and
// stays put while the rows scroll.
void DocumentsPage::setUpHeaderRow() {
    QHeaderView* header = table_->horizontalHeader();
    header->setObjectName(QStringLiteral("documentsHeader"));
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(kHeaderHeight);
    // The cells' texts sit the style's text margin further in than their padding.
    const int textMargin =
        table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1;
    // The two-argument arg() fills %1 and %2 together, and the later calls fill %3 and %4 in turn.
    // The padding adds the cells' own padding to the style's margin, so that titles and texts
    // start at the same distance from the column's edge.
    header->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: %1; border: none; }"
                       "QHeaderView::section { background-color: %1; color: %2; border: none;"
                       " padding: 0 %3px; font-size: %4px; font-weight: 600; }")
            .arg(CustomWidgets::cssColour(Theme::brand), CustomWidgets::cssColour(Theme::white))
            .arg(DocumentsRowDelegate::kCellPadding + textMargin)
            .arg(kTextSize));
}

QWidget* DocumentsPage::buildBottomRow() {
    bottomRow_ = new QWidget(this);
    bottomRow_->setObjectName(QStringLiteral("documentsBottomRow"));
    auto* layout = new QHBoxLayout(bottomRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    backButton_ = CustomWidgets::getBorderButton(
        bottomRow_, QStringLiteral("REGRESAR"),
        QSize(kBackButtonWidth, Theme::confirmPictureHeight), [this] { goBack(); });
    backButton_->setObjectName(QStringLiteral("backButton"));
    layout->addWidget(backButton_);
    layout->addStretch(1);
    return bottomRow_;
}

// Shares out the viewport's width by weight. With a viewport of 1015 the room is 903 and the
// weights add up to 12.5, so the first five columns get 173, 216, 130, 130 and 108, and the sixth
// gets the remaining 146. In a very narrow viewport the room is negative, and the widths are held
// at 0.
void DocumentsPage::placeColumns() {
    const int room = table_->viewport()->width() - 2 * kButtonColumnWidth;
    double total = 0;
    for (const double weight : kColumnWeights)
        total += weight;
    int used = 0;
    for (int column = 0; column < Column::edit; ++column) {
        // The last text column takes what rounding left over.
        const int width = column == Column::edit - 1
                              ? room - used
                              : static_cast<int>(room * kColumnWeights.at(column) / total);
        table_->setColumnWidth(column, std::max(0, width));
        used += width;
    }
    table_->setColumnWidth(Column::edit, kButtonColumnWidth);
    table_->setColumnWidth(Column::print, kButtonColumnWidth);
}

void DocumentsPage::updateVisibility() {
    listPart_->setVisible(Theme::showsPageContent(this));
    bottomRow_->setVisible(Theme::showsPageButtons(this));
}

void DocumentsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Must come before loadWhenNeeded(), which does nothing while the list part is hidden. The
    // same order holds in showEvent().
    updateVisibility();
    loadWhenNeeded();
}

void DocumentsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateVisibility();
    loadWhenNeeded();
}

bool DocumentsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport()) {
        if (event->type() == QEvent::Resize)
            placeColumns();
        if (event->type() == QEvent::MouseMove) {
            // The buttons show that they can be tapped.
            const auto* move = static_cast<QMouseEvent*>(event);
            const int column = table_->columnAt(move->position().toPoint().x());
            // Over the empty area below the last row rowAt() gives -1, so the hand appears only
            // over a button that belongs to a document.
            const bool button = DocumentsTableModel::isButton(column) &&
                                table_->rowAt(move->position().toPoint().y()) >= 0;
            table_->viewport()->setCursor(button ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    // The events are only observed: the resize and the mouse moves still reach the table.
    return QWidget::eventFilter(watched, event);
}

// ---- paging ----

void DocumentsPage::onSearch(const QString& text) {
    // The text is trimmed, so a search of blanks counts as no search and the working day's
    // documents are listed again.
    search_ = text.trimmed();
    // Restarting also outdates any request still on its way: its answer is refused by complete()
    // in fetchPage(). The list then goes back to the top, and the first page of the new search is
    // asked for.
    paging_.restart();
    showPaging();
    table_->scrollToTop();
    loadWhenNeeded();
}

// Used by both error views, for a failed first page and for a failed later one. It takes the
// request itself instead of going through loadWhenNeeded(), which would ask for a later page only
// near the end of the rows.
void DocumentsPage::retry() {
    paging_.retry();
    // The failed page is asked for again wherever the attendant has scrolled to.
    const std::optional<DocumentsPaging::Request> request = paging_.takeRequest();
    showPaging();
    if (request)
        fetchPage(*request);
}

// True when the last row in view is among the last kPrefetchRows, so the next page is asked for
// before the end is reached. If that were 5, with 40 rows it would turn true once row index 35 is
// in view. An empty model counts as being at the end.
bool DocumentsPage::isNearEnd() const {
    const int rows = model_->rowCount();
    if (rows == 0)
        return true;
    // Below the last row, rowAt() finds none: the rows end inside the view.
    const int bottom = table_->rowAt(table_->viewport()->height() - 1);
    const int lastInView = bottom < 0 ? rows - 1 : bottom;
    return lastInView >= rows - kPrefetchRows;
}

void DocumentsPage::loadWhenNeeded() {
    if (!listPart_->isVisible())
        return;
    const Status status = paging_.status();
    // A first page is due as soon as the list part is visible. A later one also needs a visible
    // table, because the row positions read by isNearEnd() mean nothing in a hidden one. The error
    // statuses are left out, so scrolling never repeats a failed request.
    const bool due = status == Status::loadingFirstPage ||
                     (status == Status::ongoing && table_->isVisible() && isNearEnd());
    if (!due)
        return;
    const std::optional<DocumentsPaging::Request> request = paging_.takeRequest();
    if (!request)
        return;
    // The request is taken before this redraw. Showing the footer can change the table's height
    // and scroll range, and that leads back into loadWhenNeeded().
    showPaging();
    fetchPage(*request);
}

// Runs up to its first wait within the caller, so search_ is still the text the request was taken
// for. An answer goes through pageOf() to complete(), which decides whether it still counts.
QCoro::Task<void> DocumentsPage::fetchPage(DocumentsPaging::Request request) {
    std::optional<DocumentsBloc::Page> page;
    if (search_.isEmpty() && workingDayId_.isEmpty()) {
        // Without a working day there is nothing to list until the attendant searches.
        page = DocumentsBloc::Page{};
    } else {
        const QPointer<DocumentsPage> self(this);
        const std::optional<DocumentsResponse> reply =
            co_await bloc_->fetchPage(search_, workingDayId_, request.key);
        if (!self)
            co_return;
        page = DocumentsBloc::pageOf(reply, request.key);
    }
    // A page asked for before the latest search is dropped.
    if (!paging_.complete(request, page))
        co_return;
    showPaging();
    // The new rows may not fill the view, or may still end near its bottom, so the next page can
    // be due at once, without any scrolling.
    loadWhenNeeded();
}

// Redraws every part from paging_ and keeps no state of its own, so it can be called after any
// change. A failed later page keeps its rows: the table stays visible and the retry row appears
// below it.
void DocumentsPage::showPaging() {
    const Status status = paging_.status();
    const bool rows = status == Status::ongoing || status == Status::completed ||
                      status == Status::subsequentPageError;
    loading_->setVisible(status == Status::loadingFirstPage);
    firstPageError_->setVisible(status == Status::firstPageError);
    empty_->setVisible(status == Status::noItemsFound);
    model_->setDocuments(paging_.documents());
    table_->horizontalHeader()->setVisible(paging_.isHeaderVisible());
    table_->setVisible(rows);
    nextPageLoading_->setVisible(status == Status::ongoing && paging_.isFetching());
    newPageError_->setVisible(status == Status::subsequentPageError);
    // isVisibleTo() tells whether the children would show if the footer did. isVisible() would be
    // false for both while the footer is hidden, and the footer could then never come back.
    footer_->setVisible(nextPageLoading_->isVisibleTo(footer_) ||
                        newPageError_->isVisibleTo(footer_));
    placeColumns();
}

// ---- actions ----

void DocumentsPage::onCellActivated(const QModelIndex& index) {
    // A reference to the model's own list. The actions take their document by value, so their
    // coroutines keep a copy even when the model is refilled while they wait.
    const QList<Document>& documents = model_->documents();
    if (!index.isValid() || index.row() >= documents.size())
        return;
    if (index.column() == Column::edit)
        editDocument(documents.at(index.row()));
    else if (index.column() == Column::print)
        printDocument(documents.at(index.row()));
}

void DocumentsPage::goBack() {
    callbacks_.goHome();
}

QCoro::Task<void> DocumentsPage::printDocument(Document document) {
    if (busy_)
        co_return;
    const QString number = document.cdTransaction.value_or(QString());
    if (number.trimmed().isEmpty()) {
        // A document listed without its number cannot be named in a print request.
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    // Set before the wait for the server, so further taps on print or edit are ignored until the
    // answer is in.
    busy_ = true;
    const QPointer<DocumentsPage> self(this);
    showProgress(this);
    // The overlay belongs to the screen around the page: it is hidden even when the page is
    // gone by the time the answer comes.
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(this);
    const std::optional<BaseResponse> reply = co_await bloc_->print(number);
    if (overlay)
        overlay->hideOverlay();
    if (!self)
        co_return;
    busy_ = false;
    // A hidden page shows no toast for the answer. The success toast below reads reply without a
    // check and relies on showFailureToast() returning true for an empty one.
    if (!isVisible() || showFailureToast(this, reply))
        co_return;
    showSuccessToast(this, reply->msg.value_or(QString()));
}

QCoro::Task<void> DocumentsPage::editDocument(Document document) {
    if (busy_)
        co_return;
    if (document.idTransaction.value_or(QString()).trimmed().isEmpty()) {
        // A document listed without its transaction id cannot be named in an amendment.
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    busy_ = true;
    const QPointer<DocumentsPage> self(this);
    const std::optional<EditDocumentResponse> reply =
        co_await EditDocumentDialog::openAndAwait(this, client_, std::move(document));
    if (!self)
        co_return;
    busy_ = false;
    // Closing the dialog without an amendment gives no reply, and neither the rows nor the toast
    // change.
    if (!reply || !reply->base.isSuccess())
        co_return;
    // The amended document is put into the loaded pages, so the list needs no new request. This
    // comes before the wait below, so the row is up to date even if the page is hidden by then.
    if (paging_.applyAmendment(*reply))
        showPaging();
    // Let the dialog's exit finish before the toast comes in. The wait's timer belongs to the
    // coroutine, so it ends even when the page is gone.
    co_await QCoro::sleepFor(std::chrono::milliseconds(Theme::afterDialogMs));
    if (!self || !isVisible())
        co_return;
    showSuccessToast(this, reply->base.msg.value_or(QString()));
}
