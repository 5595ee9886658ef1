/*
 * Shows a station's deposits as a searchable table and runs the flows that delete one or record
 * another. The bloc's stream feeds deposits_ and failed_; buildList() combines them with search_
 * into shown_, picks the panel to display and hands the same rows to the table model. A row number
 * therefore has meaning only against the current shown_. Clicks, activation and the Delete key all
 * meet in onRowActivated(), which starts the deletion coroutine. The coroutines share busy_ to
 * keep flows from overlapping, and after waiting they confirm that the page still exists before
 * using its members again.
 */
#include "screens/main/deposits_page.h"

#include "bloc/desposits_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/first_page_error_indicator.h"
#include "resources/list_table_style.h"
#include "resources/no_items_found_indicator.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/search_text_field.h"
#include "resources/spinner.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/uncertain_notice.h"
#include "screens/main/custom_alert_dialog.h"
#include "screens/main/deposit_dialog.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

constexpr int kMargin = 30;
constexpr int kSpacing = 20;
constexpr int kRowHeight = 44;
constexpr int kHeaderHeight = 44;
constexpr int kTextSize = 14;
// Fixed, and taken off the viewport width before the text columns share the rest.
constexpr int kBinColumnWidth = 56;
constexpr int kBinSize = 22;
constexpr int kCellPadding = 8;
constexpr int kButtonWidth = 200;
// How the width left by the bin is shared among the text columns.
constexpr std::array<double, DepositsPage::bin> kColumnWeights{2.3, 1.4, 2.1, 3.0, 1.9};

const QString kEmptyText = QStringLiteral("Sin depósitos encontrados");
// A grey coin: the menu's deposits picture is white, drawn for the amber side menu.
const QString kEmptyIcon = QStringLiteral(":/assets/images/money.png");
// Serves as both tooltip and accessible text of a bin cell, which has no display text of its own.
const QString kDeleteName = QStringLiteral("Eliminar depósito");
const QString kDeleteTitle = QStringLiteral("Confirmación");
const QString kDeleteCaption = QStringLiteral("ELIMINAR");

// Indexed by DepositsPage::Column, so the order here must follow that enum. The bin's header is
// empty.
const std::array<QString, DepositsPage::columnCount> kHeaders{
    QStringLiteral("MONEDA"),         QStringLiteral("MONTO"),
    QStringLiteral("FORMA DE PAGO"),  QStringLiteral("OBSERVACIONES"),
    QStringLiteral("FECHA DEPÓSITO"), QString()};

// A waste bin: lid with its handle, and a body with three ribs.
QPixmap binPicture(const QColor& colour, int size, qreal ratio) {
    // The pixmap is allocated in device pixels but painted in logical ones: size 22 at ratio 2
    // gives 44 by 44 device pixels, while the painter still sees 22 by 22.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it is cleared before the painter starts on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a 24-unit grid and scaled to the wanted size. At size 22 a unit is
    // about 0.92 pixels, and the pen scales along with it, from 1.8 units to 1.65 pixels.
    const qreal unit = size / 24.0;
    painter.scale(unit, unit);
    QPen pen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    painter.drawPolyline(
        QPolygonF{QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5)});
    QPainterPath body;
    body.moveTo(5.8, 6.5);
    body.lineTo(7, 20.5);
    body.lineTo(17, 20.5);
    body.lineTo(18.2, 6.5);
    painter.drawPath(body);
    for (const qreal x : {9.8, 12.0, 14.2})
        painter.drawLine(QPointF(x, 10), QPointF(x, 17));
    return pixmap;
}

// The deposits shown, one row each; the last column is the bin.
class DepositTableModel : public QAbstractTableModel {
public:
    explicit DepositTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    // The reset makes the view drop its indexes, selection and scroll state, so that none of them
    // points at a row of the former list. buildList() puts the scroll position back afterwards.
    void setDeposits(const QList<Deposit>& deposits) {
        beginResetModel();
        deposits_ = deposits;
        endResetModel();
    }

    // A valid parent would ask for the children of a cell; a flat table has none, hence 0 here and
    // in columnCount().
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(deposits_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : DepositsPage::columnCount;
    }

    // The bin cell draws no text but still speaks to assistive tools: its name is the delete
    // action and its description the deposit's date, which tells one row's bin from another's.
    // Text cells repeat their full text as the tooltip, which helps when the column is too narrow
    // for it.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= deposits_.size())
            return {};
        const Deposit& deposit = deposits_.at(index.row());
        const bool isBin = index.column() == DepositsPage::bin;
        switch (role) {
        case Qt::DisplayRole:
            return isBin ? QVariant() : QVariant(DepositsPage::cellText(deposit, index.column()));
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return isBin ? kDeleteName : DepositsPage::cellText(deposit, index.column());
        case Qt::AccessibleDescriptionRole:
            return isBin ? DepositsBloc::shownDate(deposit) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The range check comes first because kHeaders.at() throws on a section outside the array.
        if (orientation != Qt::Horizontal || section < 0 || section >= DepositsPage::columnCount)
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return kHeaders.at(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

private:
    // Holds the same rows as the page's shown_, in the same order; onRowActivated() relies on that
    // to turn a row number back into a deposit.
    QList<Deposit> deposits_;
};

// Draws the texts with some room at the sides and, in the bin column, the bin centred.
class DepositDelegate : public QStyledItemDelegate {
public:
    explicit DepositDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != DepositsPage::bin) {
            // The option is const and belongs to the view, so the narrowed rectangle and the
            // cleared focus flag go into a copy.
            QStyleOptionViewItem padded = option;
            padded.rect.adjust(kCellPadding, 0, -kCellPadding, 0);
            // No focus frame in a text cell; the bin shows where the keyboard is.
            padded.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, padded, index);
            return;
        }
        const bool focused = option.state & QStyle::State_HasFocus;
        const QColor colour = focused ? Theme::error : Theme::greyDark;
        // Drawn for the ratio of the device being painted, so the bin stays sharp on a scaled
        // screen.
        const QPixmap bin = binPicture(colour, kBinSize, painter->device()->devicePixelRatioF());
        QRect area(QPoint(), QSize(kBinSize, kBinSize));
        area.moveCenter(option.rect.center());
        // The focus circle goes down before the bin so that the bin lies on top. Its diameter is
        // 22 + 12 = 34, which fits the 44-pixel row and the 56-pixel column. The painter is shared
        // with the other cells, so its pen, brush and hints are restored.
        if (focused) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::inkPressed);
            const int ring = kBinSize + 12;
            QRect circle(QPoint(), QSize(ring, ring));
            circle.moveCenter(option.rect.center());
            painter->drawEllipse(circle);
            painter->restore();
        }
        painter->drawPixmap(area, bin);
    }
};

} // namespace

// The bloc is built from client_, not from the parameter, which has been moved from by then; this
// works because client_ is declared before bloc_. The widgets must all exist before the first
// buildList(), which touches every panel and the table.
DepositsPage::DepositsPage(HttpClient client, PageCallbacks callbacks, QWidget* parent)
    : QWidget(parent), client_(std::move(client)), callbacks_(std::move(callbacks)),
      bloc_(new DepositsBloc(Repository(ApiProvider(client_)), this)) {
    setObjectName(QStringLiteral("depositsPage"));
    setAccessibleName(QStringLiteral("DEPÓSITOS"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    // Every keystroke filters at once: the list is local, nothing is asked of the server.
    searchField_ = new SearchTextField([this](const QString& text) { onSearch(text); }, 0, this);
    searchField_->setObjectName(QStringLiteral("depositsSearchField"));
    searchField_->editor()->setAccessibleName(SearchTextField::kPlaceholder);
    // As wide as the search field may be (500), never wider; the rest of the row stays empty.
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchField_, 1);
    searchRow->addStretch(0);
    layout->addLayout(searchRow);
    layout->addWidget(buildListPart());
    layout->addStretch(1);
    layout->addWidget(buildBottomRow());

    // Listen first, so the first answer is never missed.
    bloc_->deposits().listen(this, [this](const Stream<QList<Deposit>>::Event& event) {
        deposits_ = event.value;
        // An error counts as a failure only when no list came with it. An event with neither value
        // nor error means loading.
        failed_ = !event.value && event.error.has_value();
        buildList();
    });
    // Nothing has arrived yet, so this first pass shows the spinner.
    buildList();
    bloc_->fetchDeposits();
}

// Runs while the page's own members are still alive; the child widgets are deleted later, by the
// base class destructor.
DepositsPage::~DepositsPage() {
    bloc_->dispose();
}

// ---- building ----

QWidget* DepositsPage::buildListPart() {
    listPart_ = new QWidget(this);
    listPart_->setObjectName(QStringLiteral("depositsListPart"));
    auto* layout = new QVBoxLayout(listPart_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The spinner, the lost-connection text, the empty notice and the table share this one layout;
    // buildList() shows one of them at a time.
    loading_ = new QWidget(listPart_);
    loading_->setObjectName(QStringLiteral("depositsLoading"));
    loading_->setMinimumHeight(Theme::listIndicatorMinHeight);
    auto* loadingLayout = new QVBoxLayout(loading_);
    auto* spinner = new Spinner(loading_);
    spinner->setObjectName(QStringLiteral("depositsSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addWidget(loading_);

    lostConnection_ = new FirstPageErrorIndicator([this] { bloc_->retry(); }, listPart_);
    lostConnection_->setObjectName(QStringLiteral("depositsLostConnection"));
    layout->addWidget(lostConnection_);

    empty_ = new NoItemsFoundIndicator(kEmptyIcon, kEmptyText, true, listPart_);
    empty_->setObjectName(QStringLiteral("depositsEmpty"));
    empty_->setFixedHeight(kEmptyHeight);
    layout->addWidget(empty_);

    table_ = new QTableView(listPart_);
    table_->setObjectName(QStringLiteral("depositsTable"));
    table_->setAccessibleName(QStringLiteral("Depósitos"));
    setUpTable();
    layout->addWidget(table_);
    return listPart_;
}

void DepositsPage::setUpTable() {
    model_ = new DepositTableModel(this);
    table_->setModel(model_);
    table_->setItemDelegate(new DepositDelegate(table_));
    ListTableStyle::apply(table_, kTextSize, kRowHeight);
    setUpHeaderRow();

    // Clicks cover the pointer, activation the keyboard. Where the platform also activates on a
    // click both signals arrive, and busy_ turns the second away once the first has opened the
    // confirmation.
    connect(table_, &QTableView::clicked, this, &DepositsPage::onRowActivated);
    connect(table_, &QTableView::activated, this, &DepositsPage::onRowActivated);
    // Two filters for two jobs: the viewport reports width changes, for the columns, and the table
    // itself receives the key presses.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
}

// The header row lies on the brand colour, in the table's own header so it lines up with the
// columns and stays put while the rows scroll.
void DepositsPage::setUpHeaderRow() {
    QHeaderView* header = table_->horizontalHeader();
    header->setObjectName(QStringLiteral("depositsHeader"));
    // Fixed sections cannot be dragged, which leaves placeColumns() in charge of the widths.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(kHeaderHeight);
    // The cells' texts sit the style's text margin further in than their padding.
    const int textMargin =
        table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1;
    // The two-string arg() fills %1 and %2 in one pass; each numeric arg() then takes the lowest
    // marker left, so the padding lands in %3 and the font size in %4. With a style margin of 2,
    // textMargin is 3 and the header's padding 8 + 3 = 11 pixels.
    header->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: %1; border: none; }"
                       "QHeaderView::section { background-color: %1; color: %2; border: none;"
                       " padding: 0 %3px; font-size: %4px; font-weight: 600; }")
            .arg(CustomWidgets::cssColour(Theme::brand), CustomWidgets::cssColour(Theme::white))
            .arg(kCellPadding + textMargin)
            .arg(kTextSize));
}

QWidget* DepositsPage::buildBottomRow() {
    bottomRow_ = new QWidget(this);
    bottomRow_->setObjectName(QStringLiteral("depositsBottomRow"));
    auto* layout = new QHBoxLayout(bottomRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    backButton_ = CustomWidgets::getBorderButton(bottomRow_, QStringLiteral("REGRESAR"),
                                                 QSize(kButtonWidth, Theme::confirmPictureHeight),
                                                 [this] { goBack(); });
    backButton_->setObjectName(QStringLiteral("backButton"));
    // The task the lambda gets back is dropped. The coroutine runs on regardless, which is why it
    // has to watch for the page's end itself.
    depositButton_ = CustomWidgets::getConfirmButton(
        bottomRow_, QStringLiteral("DEPOSITAR"), [this] { showDepositDialog(); },
        QSize(kButtonWidth, Theme::confirmPictureHeight));
    depositButton_->setObjectName(QStringLiteral("depositButton"));
    layout->addWidget(backButton_);
    layout->addStretch(1);
    layout->addWidget(depositButton_);
    return bottomRow_;
}

// ---- texts ----

QString DepositsPage::currencyText(const Deposit& deposit) {
    // A name "Soles" with symbol "S/" reads "SOLES [S/]". A missing part becomes empty and the
    // brackets stay.
    return deposit.nameCurrency.value_or(QString()).toUpper() + QStringLiteral(" [") +
           deposit.codeSymbol.value_or(QString()) + QLatin1Char(']');
}

// Absent fields become empty text, and so do the bin and any unknown column. The amount is shown
// as the server's text, without reformatting.
QString DepositsPage::cellText(const Deposit& deposit, int column) {
    switch (column) {
    case currency:
        return currencyText(deposit);
    case amount:
        return deposit.nmMovementCash.value_or(QString());
    case paymentMethod:
        return deposit.dsPaymentMethod.value_or(QString()).toUpper();
    case observations:
        return deposit.obMovementCash.value_or(QString());
    case date:
        return DepositsBloc::shownDate(deposit);
    default:
        return QString();
    }
}

QString DepositsPage::deleteQuestion(const Deposit& deposit) {
    // One pass over the template, so a date that looks like a placeholder stays as it is.
    return QStringLiteral("¿Está seguro que desea eliminar el depósito ingresado el %1?")
        .arg(DepositsBloc::shownDate(deposit));
}

// ---- drawing ----

void DepositsPage::onSearch(const QString& text) {
    search_ = text;
    buildList();
}

// Redraws everything from deposits_, failed_ and search_, so it can be called after a change to
// any of them. Because it filters again each time, an active search also applies to a reloaded
// list.
void DepositsPage::buildList() {
    const bool hasList = deposits_.has_value();
    shown_ = hasList ? DepositsBloc::filter(*deposits_, search_) : QList<Deposit>{};
    // These four conditions exclude one another and cover every case, so exactly one panel is
    // chosen: without a list failed_ decides, with a list whether the search left any rows.
    loading_->setVisible(!hasList && !failed_);
    lostConnection_->setVisible(!hasList && failed_);
    empty_->setVisible(hasList && shown_.isEmpty());
    table_->setVisible(hasList && !shown_.isEmpty());

    // A removed row or a new search keeps the reader where they were, as far as the rows allow.
    const int scrolled = table_->verticalScrollBar()->value();
    // The header knows the model only by its base class, since the concrete type is local to this
    // source; setUpTable() creates no other kind.
    static_cast<DepositTableModel*>(model_)->setDeposits(shown_);
    fitTable();
    // A reset leaves the layout for later, and setValue() clamps to the scroll bar's current
    // range. Laying out now brings that range up to date, so the old position is not cut down to a
    // stale one.
    table_->doItemsLayout();
    table_->verticalScrollBar()->setValue(scrolled);
}

// The table is as tall as its rows up to kMaxListHeight, then scrolls. Three rows give 44 + 132 =
// 176 pixels; five would need 220 for the rows, are held to 200, and give 244.
void DepositsPage::fitTable() {
    const int rows = static_cast<int>(shown_.size()) * kRowHeight;
    table_->setFixedHeight(kHeaderHeight + std::min(rows, kMaxListHeight));
    placeColumns();
}

// Shares the width by weight, rounding down. With a viewport of 856 the room is 800 and the
// weights add up to 10.7: the first four columns get 171, 104, 157 and 224, and the date column
// takes the remaining 144, so the columns fill the viewport exactly.
void DepositsPage::placeColumns() {
    const int room = table_->viewport()->width() - kBinColumnWidth;
    double total = 0;
    for (const double weight : kColumnWeights)
        total += weight;
    int used = 0;
    for (int column = 0; column < bin; ++column) {
        // The last text column takes what rounding left over.
        const int width = column == bin - 1
                              ? room - used
                              : static_cast<int>(room * kColumnWeights.at(column) / total);
        // In a viewport narrower than the bin column the room is negative, so widths are held at
        // 0.
        table_->setColumnWidth(column, std::max(0, width));
        used += width;
    }
    table_->setColumnWidth(bin, kBinColumnWidth);
}

// Hiding a container leaves its children's own flags alone, so the panel buildList() chose is
// still the one seen when the list part returns.
void DepositsPage::updateVisibility() {
    listPart_->setVisible(Theme::showsPageContent(this));
    bottomRow_->setVisible(Theme::showsPageButtons(this));
}

void DepositsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisibility();
}

void DepositsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateVisibility();
}

// A viewport resize also happens when the vertical scroll bar comes or goes, so the columns are
// placed again here as well as in fitTable(). Resize events are passed on; a handled Delete is
// swallowed.
bool DepositsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        placeColumns();
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        // Delete on a row asks to delete it, as its bin does.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && table_->currentIndex().isValid()) {
            // Moves to the bin's cell of the same row, because onRowActivated() ignores every
            // other column.
            onRowActivated(table_->currentIndex().siblingAtColumn(bin));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- actions ----

void DepositsPage::onRowActivated(const QModelIndex& index) {
    // Clicks on text cells end here. The row is checked against shown_, the list it is about to
    // index.
    if (!index.isValid() || index.column() != bin || index.row() >= shown_.size())
        return;
    showDeleteConfirmationDialog(shown_.at(index.row()));
}

void DepositsPage::goBack() {
    callbacks_.goHome();
}

// Holds busy_ from the tap until the dialog closes. A dialog closed without a deposit yields no
// result and leaves the list untouched.
QCoro::Task<void> DepositsPage::showDepositDialog() {
    if (busy_)
        co_return;
    busy_ = true;
    // Becomes null if the page is destroyed while the coroutine waits; until it has been checked,
    // no member may be used.
    const QPointer<DepositsPage> self(this);
    // The bloc's list is passed rather than shown_, which the search may have narrowed: a deposit
    // hidden by the filter is still one that existed before.
    const std::optional<BaseResponse> result =
        co_await DepositDialog::openAndAwait(this, client_, bloc_->currentDeposits());
    if (!self)
        co_return;
    busy_ = false;
    if (!result || !result->isSuccess())
        co_return;
    // Let the dialog's exit finish before the toast comes in. The wait's timer belongs to the
    // coroutine, so it ends even when the page is gone.
    co_await QCoro::sleepFor(std::chrono::milliseconds(Theme::afterDialogMs));
    if (!self || !isVisible())
        co_return;
    showSuccessToast(this, result->msg.value_or(QString()));
    bloc_->retry();
}

// Takes the deposit by value: shown_ can be rebuilt during the waits, and a reference into it
// would dangle. The steps are confirmation, request, then either a check, a failure toast or the
// removal from the list.
QCoro::Task<void> DepositsPage::showDeleteConfirmationDialog(Deposit deposit) {
    if (busy_)
        co_return;
    // busy_ is left to checkDeletion(), which sets and clears it itself. The deposit just tapped
    // is not deleted in this run; it takes another tap once the check is done.
    if (bloc_->isCheckPending()) {
        // The last deletion may have been made: nothing is deleted before that is known.
        co_await checkDeletion();
        co_return;
    }
    if (deposit.idMovementCash.value_or(QString()).isEmpty()) {
        // A deposit the server listed without its id cannot be named in a deletion.
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    busy_ = true;
    const QPointer<DepositsPage> self(this);
    DialogShell* alert = showDialogWithInsets(
        this, false, new CustomAlertDialog(kDeleteTitle, deleteQuestion(deposit), kDeleteCaption));
    const std::optional<QVariant> answer = co_await DialogShell::awaitResult(alert);
    if (!self)
        co_return;
    // Only the dialog's success result counts as consent; closing it without an answer, or with
    // any other, does not.
    const bool confirmed = answer && answer->toString() == CustomAlertDialog::successResult();
    // A page hidden while the question was open is treated like a refusal, so no request goes out
    // from a page no longer on view.
    if (!confirmed || !isVisible()) {
        busy_ = false;
        co_return;
    }
    showProgress(this);
    // The overlay belongs to the screen around the page: it is hidden even when the page is
    // gone by the time the answer comes.
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(this);
    const CallResult<BaseResponse> reply =
        co_await bloc_->deleteDeposit(deposit.idMovementCash.value_or(QString()));
    if (overlay)
        overlay->hideOverlay();
    if (!self)
        co_return;
    busy_ = false;
    if (!isVisible())
        co_return;
    // Tested before the failure toast, so that a lost answer leads to a look at the station's list
    // instead of being reported as an ordinary failure.
    if (reply.isUncertain()) {
        co_await checkDeletion();
        co_return;
    }
    if (showFailureToast(this, reply))
        co_return;
    showSuccessToast(this, reply->msg.value_or(QString()));
    // The deposit itself is passed, not its row number, which may have shifted while the answer
    // was awaited.
    bloc_->removeItem(deposit);
}

// Callers must have made sure that no other flow is running, since busy_ is set here without being
// tested. They return straight after awaiting this, because the page may be gone by then.
QCoro::Task<void> DepositsPage::checkDeletion() {
    // Lives in the coroutine's frame, so the same wording serves the message before the wait and
    // the one after it.
    const UncertainNotice notice(QStringLiteral("El depósito"), QStringLiteral("quedó eliminado"),
                                 QStringLiteral("el botón de borrar"));
    busy_ = true;
    notice.showChecking(this);
    showProgress(this);
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(this);
    const QPointer<DepositsPage> self(this);
    // The list the station sends is published: the page shows what it holds now.
    const CheckOutcome outcome = co_await bloc_->checkDeletion();
    if (overlay)
        overlay->hideOverlay();
    if (!self)
        co_return;
    busy_ = false;
    // The outcome is told only on a visible page, but busy_ is released either way, or the page
    // would ignore every later tap.
    if (isVisible())
        notice.showOutcome(this, outcome);
}
