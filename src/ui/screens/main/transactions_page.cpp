/*
 * Lists the dispenses of one pump and lets the attendant mark those to invoice. A change of pump
 * or mode is stored first and then requested from the bloc, whose answers come back through a
 * stream to onTransactions; that fills the model, switches the list area's state and lays out the
 * columns. Clicks and keys meet in toggleRow, which changes the caller's selection, shared by
 * reference with the table model. The constructor builds the widgets before it listens and
 * fetches, because both the answers and the first request act on them.
 */
#include "screens/main/transactions_page.h"

#include "bloc/transactions_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/local_manager.h"
#include "resources/repository.h"
#include "resources/segmented_control.h"
#include "screens/main/billing_table_style.h"
#include "screens/main/transaction_row_delegate.h"
#include "screens/main/transactions_table_model.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kTotalFontSize = 16;
constexpr int kSpacing = 12;
constexpr int kDispenserWidth = 260;
constexpr int kModeWidth = 280;
using Column = BillingTableStyle::Column;

// Selector, date, number, customer, attendant, product, litres, amount. Document numbers run
// to 20 digits: their column is the widest.
const QList<Column> kColumns{{TransactionRowDelegate::kSelectorWidth, 0},
                             {0, 1.3},
                             {0, 1.7},
                             {0, 1.5},
                             {0, 1.4},
                             {0, 0.9},
                             {0, 0.9},
                             {0, 1.1}};

// A head over shoulders, on a 24-unit grid; a group draws a second one behind the first.
void paintPerson(QPainter& painter, qreal x, qreal scale) {
    // x is already in pixels, while the other coordinates are grid units multiplied by the scale.
    painter.drawEllipse(QPointF(x, 8 * scale), 3.6 * scale, 3.6 * scale);
    // Qt counts angles in sixteenths of a degree, so this is the upper half of a 14-unit circle:
    // shoulders from 13 down to 20 on the grid.
    painter.drawChord(QRectF(x - 7 * scale, 13 * scale, 14 * scale, 14 * scale), 0, 180 * 16);
}

QPixmap personPicture(const QColor& colour, int size, bool group) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal scale = size / 24.0;
    if (!group) {
        paintPerson(painter, 12 * scale, scale);
        return pixmap;
    }
    QColor behind = colour;
    behind.setAlphaF(colour.alphaF() * 0.6);
    painter.setBrush(behind);
    // The rear figure is painted first, fainter and at nine tenths of the size. Its shoulders
    // begin at 9.7 on the grid and the front ones end at 16, so the front figure covers the
    // overlap.
    paintPerson(painter, 16 * scale, scale * 0.9);
    painter.setBrush(colour);
    paintPerson(painter, 9 * scale, scale);
    return pixmap;
}

// Pumps without an fp are passed over, since fetch has nothing to ask for with them. An empty
// list, or one with no such number, gives nothing.
std::optional<Pump> firstNumberedPump(const QList<Pump>& pumps) {
    for (const Pump& pump : pumps) {
        if (pump.fp)
            return pump;
    }
    return std::nullopt;
}

} // namespace

// A pump that is passed in wins even if it has no fp; the fallback applies only when none is
// given. The authorization right is read here once, before buildChoiceRow decides on the mode
// control, and is not read again while the page lives.
TransactionsPage::TransactionsPage(HttpClient client, std::optional<Pump> pump, QList<Pump> pumps,
                                   TransactionSelection& selection, QWidget* parent)
    : QWidget(parent), selection_(selection),
      bloc_(new TransactionsBloc(Repository(ApiProvider(std::move(client))), this)),
      selectedPump_(pump ? pump : firstNumberedPump(pumps)),
      canTakeAuthorization_(LocalManager::instance().isCanTakeAuthorization()) {
    setObjectName(QStringLiteral("transactionsPage"));
    setAccessibleName(kTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    QLabel* title =
        CustomWidgets::getText(this, kTitle, kTitleFontSize, QFont::DemiBold, Theme::text);
    title->setObjectName(QStringLiteral("transactionsTitle"));
    layout->addWidget(title);
    layout->addWidget(buildChoiceRow(pumps));
    area_ = new BillingListArea(
        buildTable(), kEmptyText, [this] { retry(); }, QStringLiteral("transactions"), this);
    layout->addWidget(area_);
    layout->addWidget(buildTotalRow());
    layout->addStretch(1);

    // Listening starts before the first request, so an event sent while fetch runs already reaches
    // the page.
    bloc_->transactions().listen(
        this, [this](const Stream<QList<Transaction>>::Event& event) { onTransactions(event); });
    fetch();
}

// The bloc is disposed of while the page's members and child widgets still exist; Qt deletes the
// children later, in the base destructor.
TransactionsPage::~TransactionsPage() {
    bloc_->dispose();
}

// ---- building ----

QWidget* TransactionsPage::buildChoiceRow(const QList<Pump>& pumps) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("transactionsChoiceRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing * 2);

    QList<Pump> entries;
    for (const DropdownItem<Pump>& item : TransactionsBloc::getPumps(pumps))
        entries.append(item.value);
    DropdownOptions options;
    options.caption = kDispenserCaption;
    options.message = kDispenserMessage;
    dispenser_ = CustomWidgets::getDropdownMenu<Pump>(
        row, entries, [](const Pump& pump) { return pump.fp.value_or(QString()); }, selectedPump_,
        options, [this](const Pump& pump) { choosePump(pump); });
    dispenser_->setObjectName(QStringLiteral("dispenserMenu"));
    dispenser_->setFixedWidth(kDispenserWidth);
    layout->addWidget(dispenser_, 0, Qt::AlignTop);

    // Without the right no control is built and modeControl_ stays null, which chooseMode checks
    // for.
    if (canTakeAuthorization_) {
        QList<SegmentedControl::Segment> segments{
            {kOwnCaption,
             [](const QColor& colour, int size) { return personPicture(colour, size, false); }},
            {kAllCaption,
             [](const QColor& colour, int size) { return personPicture(colour, size, true); }},
        };
        // Segment 0 is the attendant's own and 1 is everybody's. The initial 0 must match mode_'s
        // initial value, and chooseMode maps the mode back to the same indexes.
        modeControl_ = new SegmentedControl(segments, 0, [this](int index) {
            chooseMode(index == 1 ? Transactions::all : Transactions::own);
        });
        modeControl_->setObjectName(QStringLiteral("transactionsMode"));
        modeControl_->setFixedWidth(kModeWidth);
        layout->addWidget(modeControl_, 0, Qt::AlignTop);
    }
    layout->addStretch(1);
    return row;
}

QWidget* TransactionsPage::buildTable() {
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("transactionsTable"));
    table_->setAccessibleName(kTitle);
    model_ = new TransactionsTableModel(selection_, this);
    table_->setModel(model_);
    // A view does not take ownership of its delegate, so the table is made its parent to have it
    // deleted along with it.
    table_->setItemDelegate(new TransactionRowDelegate(table_));
    BillingTableStyle::apply(table_);
    table_->setAlternatingRowColors(false); // the delegate paints each row's own colours
    // Resizes and mouse moves arrive at the viewport but key presses at the table itself, so the
    // filter sits on both. It goes in after the model is set, because eventFilter uses model_.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    // A click in any column counts, not just one on the selector.
    connect(table_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { toggleRow(index.row()); });
    return table_;
}

QWidget* TransactionsPage::buildTotalRow() {
    totalRow_ = new QWidget(this);
    totalRow_->setObjectName(QStringLiteral("transactionsTotalRow"));
    auto* layout = new QHBoxLayout(totalRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    QLabel* caption = CustomWidgets::getText(totalRow_, TransactionSelection::totalCaption(),
                                             kTotalFontSize, QFont::DemiBold, Theme::greyDark);
    caption->setObjectName(QStringLiteral("selectedCountCaption"));
    count_ = CustomWidgets::getText(totalRow_, QString(), kTotalFontSize, QFont::Bold, Theme::text);
    count_->setObjectName(QStringLiteral("selectedCount"));
    caption->setBuddy(count_);
    layout->addWidget(caption);
    layout->addSpacing(kSpacing);
    layout->addWidget(count_);
    totalRow_->setVisible(selection_.showsTotal());
    refreshTotal();
    return totalRow_;
}

// ---- state ----

BillingListArea::State TransactionsPage::state() const {
    return area_->state();
}

QString TransactionsPage::selectedCountText() const {
    // isHidden tells whether the row itself was hidden, so the count can be read even before the
    // page is on screen; isVisible would also depend on the parents.
    return totalRow_->isHidden() ? QString() : count_->text();
}

QRect TransactionsPage::selectorRect(int row) const {
    return TransactionRowDelegate::selectorRect(
        table_->visualRect(model_->index(row, TransactionsTableModel::selector)));
}

// mode_ alone does not decide: chooseMode stores whatever it is given, even when no control was
// built.
bool TransactionsPage::listsAll() const {
    // Without the right to take others' dispenses the attendant only ever sees their own.
    return canTakeAuthorization_ && mode_ == Transactions::all;
}

// Used for the first request only. Unlike retry it puts the area into loading itself.
void TransactionsPage::fetch() {
    // A monitor without pumps leaves nothing to ask for.
    if (!selectedPump_ || !selectedPump_->fp) {
        area_->setState(State::empty);
        return;
    }
    area_->setState(State::loading);
    bloc_->fetchTransactions(*selectedPump_->fp, listsAll());
}

void TransactionsPage::choosePump(const Pump& pump) {
    // The pump is stored before retry, which reads it from here. The dropdown is set as well, so a
    // call from code leaves it showing the same pump. The selection is left alone.
    selectedPump_ = pump;
    dispenser_->setChosen<Pump>(pump);
    retry();
}

void TransactionsPage::chooseMode(Transactions mode) {
    mode_ = mode;
    if (modeControl_)
        modeControl_->setChosen(mode == Transactions::all ? 1 : 0);
    retry();
}

// Also the way a new pump or mode is requested. It sets only the empty state itself; loading,
// content and lost connection follow from the events that onTransactions receives.
void TransactionsPage::retry() {
    if (!selectedPump_ || !selectedPump_->fp) {
        area_->setState(State::empty);
        return;
    }
    bloc_->retry(*selectedPump_->fp, listsAll());
}

// An event without a value means a lost connection if it carries an error and loading if it does
// not; in both cases the model keeps its earlier rows. An empty list is a value, and shows the
// empty text.
void TransactionsPage::onTransactions(const Stream<QList<Transaction>>::Event& event) {
    if (!event.value) {
        area_->setState(event.error ? State::lostConnection : State::loading);
        return;
    }
    model_->setTransactions(*event.value, bloc_->getCompany());
    BillingTableStyle::fitHeight(table_, kListMaxHeight);
    table_->scrollToTop();
    area_->setState(event.value->isEmpty() ? State::empty : State::content);
    // The columns are placed after the model is filled, since their widths are measured from the
    // new texts.
    placeColumns();
}

// The row is checked first because transaction() needs a valid one, and a table without a current
// cell passes -1. When toggle reports no change, nothing is redrawn or signalled. Otherwise the
// selectors and the count are updated before the signal, so listeners find the page in step with
// the selection.
void TransactionsPage::toggleRow(int row) {
    if (!model_->hasRow(row) || !selection_.toggle(model_->transaction(row)))
        return;
    model_->refreshSelection();
    refreshTotal();
    emit selectionChanged();
}

void TransactionsPage::refreshTotal() {
    count_->setText(QString::number(selection_.count()));
    // The accessible name is put together from the label's text, so the text must be set first.
    count_->setAccessibleName(TransactionSelection::totalCaption() + QLatin1Char(' ') +
                              count_->text());
}

void TransactionsPage::placeColumns() {
    // Every text whole at the largest size when the row has room for that. When it has not,
    // the widest texts shrink first, down to the smallest size: a long customer name gets the
    // room a short "Consecutivo" leaves, and a date keeps its size.
    QList<BillingTableStyle::Column> columns = kColumns;
    // The selector column has no weight and keeps 0 here; its fixed width counts towards the total
    // but is not measured.
    QList<int> smallest(columns.size(), 0);
    int total = 0;
    for (int column = 0; column < columns.size(); ++column) {
        if (columns[column].weight > 0) {
            columns[column].need =
                BillingTableStyle::textNeed(table_, column, TransactionRowDelegate::kMaxTextSize);
            smallest[column] =
                BillingTableStyle::textNeed(table_, column, TransactionRowDelegate::kMinTextSize);
        }
        total += columns[column].fixed + columns[column].need;
    }
    const int room = table_->viewport()->width();
    // Say the room is 500, the selector takes 48 and three texts need 220, 180 and 100: 548 in
    // total. The 220 drops to its smallest, say 179, leaving 507; then the 180 drops to 147,
    // leaving 474, and the loop ends with the 100 untouched. A column already at its smallest is
    // not picked again, so the loop ends.
    while (total > room) {
        int widest = -1;
        for (int column = 0; column < columns.size(); ++column) {
            if (columns[column].need > smallest[column] &&
                (widest < 0 || columns[column].need > columns[widest].need))
                widest = column;
        }
        // No column can shrink further although the total still exceeds the room; the delegate
        // then cuts whatever text does not fit its cell.
        if (widest < 0)
            break;
        total -= columns[widest].need - smallest[widest];
        columns[widest].need = smallest[widest];
    }
    BillingTableStyle::placeColumns(table_, columns);
}

// Space, Return and Enter act on the current row and are swallowed, so the table does not handle
// them too. Viewport events are only observed and still reach it.
bool TransactionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            toggleRow(table_->currentIndex().row());
            return true;
        }
    }
    if (watched == table_->viewport()) {
        // The columns share out the viewport's width, so they are placed again whenever it
        // changes.
        if (event->type() == QEvent::Resize)
            placeColumns();
        if (event->type() == QEvent::MouseMove) {
            const int row =
                table_->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
            // Below the last row rowAt gives -1, which hasRow turns down before the transaction is
            // read; the cursor is then the plain arrow.
            const bool tappable =
                model_->hasRow(row) && TransactionSelection::isSelectable(model_->transaction(row));
            table_->viewport()->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}
