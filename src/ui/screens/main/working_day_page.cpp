/*
 * Lets an attendant count cash by denomination to open or close a shift, and runs the calls behind
 * it. The bloc holds the list with its quantities: its stream drives onDenominations(), which
 * rebuilds the rows, while edits go back into the bloc and the total is recomputed from there. The
 * confirm button starts one chain of coroutines, from the question through the call to leaving the
 * page, guarded by busy_. The page may be gone or hidden after a wait, so the chain tests a
 * QPointer and isVisible() before it goes on. Two generation counters mark late row edits and a
 * late departure as outdated.
 */
#include "screens/main/working_day_page.h"

#include "bloc/working_day_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/decimal_text_input_formatter.h"
#include "resources/deferred_delete.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/first_page_error_indicator.h"
#include "resources/formatter_validator.h"
#include "resources/local_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/spinner.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/touch_scrolling.h"
#include "resources/uncertain_notice.h"
#include "resources/utils.h"
#include "screens/main/custom_alert_dialog.h"
#include "screens/main/shift_check.h"
#include "screens/main/signature_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

const QString kTitle = QStringLiteral("DENOMINACIONES");
const QString kColon = QStringLiteral("₡");
// This and the next two texts take two values in a fixed order, the currency symbol and then the
// amount. With fewer values the leftover "%s" would be shown to the attendant.
const QString kOpenMessage =
    QStringLiteral("¿Está seguro que desea abrir su turno con un monto inicial de %s%s?");
const QString kCloseMessage =
    QStringLiteral("¿Está seguro que desea cerrar su turno con un monto de %s%s?");
const QString kContinueQuestion =
    QStringLiteral("De lo contrario, desea continuar con el cerrie de turno con un monto de %s%s?");
const QString kConfirmationTitle = QStringLiteral("Confirmación");
const QString kAlertTitle = QStringLiteral("Alerta");

constexpr int kMargin = 30;
constexpr int kSpacing = 16;
constexpr int kTitleFontSize = 24;
constexpr int kHeaderFontSize = 16;
constexpr int kRowFontSize = 16;
constexpr int kTotalCaptionFontSize = 18;
constexpr int kTotalFontSize = 22;
constexpr int kCellPaddingX = 16;
constexpr int kHeaderHeight = 44;
constexpr int kRowPaddingY = 2;
constexpr int kFieldMaxWidth = 260;
constexpr QSize kButtonSize(220, Theme::confirmPictureHeight);
// The shares of the description, currency and quantity columns.
constexpr int kDescriptionShare = 1;
// The shares are layout stretch factors: of 700 pixels left for the cells, the three columns get
// 100, 300 and 300.
constexpr int kCurrencyShare = 3;
constexpr int kQuantityShare = 3;

// printf's "%s", filled in one pass: a value that holds "%s" itself stays as it is.
QString fillPlaceholders(const QString& pattern, const QStringList& values) {
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // "de %s%s?" with the values "₡" and "500" becomes "de ₡500?". A lone "%", or a "%s" after
        // the last value is used up, fails this test and is copied as it stands.
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() &&
            pattern[i + 1] == QLatin1Char('s') && next < values.size()) {
            out += values[next++];
            // Steps over the "s"; the loop's own increment has already accounted for the "%".
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

QLabel* makeText(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
                 const QColor& colour, const QString& name, Qt::Alignment alignment) {
    QLabel* label = CustomWidgets::getText(parent, text, pixelSize, weight, colour);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A plain child widget does not paint its Window colour by itself, so the palette change shows
// only together with autoFillBackground.
void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A row of the three columns in their shares. The cells ignore their own preferred widths, so
// every row and header divides its width alike and the columns line up.
QHBoxLayout* columnsOf(QWidget* row, int paddingY) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kCellPaddingX, paddingY, kCellPaddingX, paddingY);
    layout->setSpacing(kCellPaddingX);
    return layout;
}

void addCell(QHBoxLayout* layout, QWidget* cell, int share) {
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(cell, share);
}

QWidget* headerRowOf(QWidget* parent, const QString& name, const QStringList& captions) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    row->setFixedHeight(kHeaderHeight);
    fill(row, Theme::brand);
    QHBoxLayout* layout = columnsOf(row, 0);
    const int shares[] = {kDescriptionShare, kCurrencyShare, kQuantityShare};
    for (int column = 0; column < 3; ++column) {
        // The third caption is centred because fieldCell() centres the fields below it.
        const Qt::Alignment alignment = column == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        addCell(layout,
                makeText(row, captions.value(column), kHeaderFontSize, QFont::DemiBold,
                         Theme::white, name + QStringLiteral("Column%1").arg(column), alignment),
                shares[column]);
    }
    return row;
}

// The field centred in its column, no wider than kFieldMaxWidth.
QWidget* fieldCell(QWidget* parent, TextField* field) {
    auto* cell = new QWidget(parent);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    field->setParent(cell);
    field->setMaximumWidth(kFieldMaxWidth);
    // The stretches 1, 4 and 1 give the field two thirds of the cell, as far as its own minimum
    // width allows: 200 of 300 pixels. In a cell of 600 it would get 400, but the maximum stops it
    // at 260 and the rest is split between the two sides.
    layout->addWidget(field, 4);
    layout->addStretch(1);
    return cell;
}

// An empty result, or one other than the success value, counts as a refusal, so a flow goes on
// only after an explicit accept.
bool isAccepted(const std::optional<QVariant>& result) {
    return result && result->toString() == CustomAlertDialog::successResult();
}

} // namespace

// ---- construction ----

WorkingDayPage::WorkingDayPage(HttpClient client, bool isOpening, PageCallbacks callbacks,
                               QWidget* parent)
    : QWidget(parent), client_(client), isOpening_(isOpening), callbacks_(std::move(callbacks)),
      bloc_(new WorkingDayBloc(Repository(ApiProvider(std::move(client))), this)) {
    // The member order matters above: client_ is declared before bloc_, so it is copied before the
    // parameter is moved into the repository.
    setObjectName(QStringLiteral("workingDayPage"));
    fill(this, Theme::white);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    layout->addWidget(getMainContent(), 1);
    layout->addWidget(getBottomButtons());
    // Needs both parts built first: it writes to cardsBlock_, the total labels and confirm_, which
    // getMainContent() and getBottomButtons() create.
    applyMode();
    showLoaded(false);

    // Listen first, so the first answer is never missed.
    bloc_->denominations().listen(
        this, [this](const Stream<QList<Denomination>>::Event& event) { onDenominations(event); });
    bloc_->fetchDenominations();
}

WorkingDayPage::~WorkingDayPage() {
    // The bloc is a child of the page and is deleted only after this body has run, so it can still
    // be called here.
    bloc_->dispose();
}

QWidget* WorkingDayPage::getMainContent() {
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("workingDayContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    title_ = makeText(content, kTitle, kTitleFontSize, QFont::DemiBold, Theme::text,
                      QStringLiteral("workingDayTitle"), Qt::AlignHCenter);
    layout->addWidget(title_);

    body_ = new QStackedWidget(content);
    body_->setObjectName(QStringLiteral("workingDayBody"));
    loading_ = new QWidget(body_);
    loading_->setObjectName(QStringLiteral("workingDayLoading"));
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new Spinner(loading_), 0, Qt::AlignCenter);
    // The first page added to a QStackedWidget becomes the current one, so the spinner shows until
    // the stream's events choose another page.
    body_->addWidget(loading_);
    lostConnection_ = new FirstPageErrorIndicator([this] { bloc_->retry(); }, body_);
    body_->addWidget(lostConnection_);
    table_ = getMainRow();
    body_->addWidget(table_);
    layout->addWidget(body_, 1);
    return content;
}

QWidget* WorkingDayPage::getCardsRow() {
    // Built without a parent, like the header row and the table: the layout it is added to later
    // gives it one, and with that its owner.
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("cardsBlock"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, kSpacing);
    layout->setSpacing(0);
    layout->addWidget(
        headerRowOf(block, QStringLiteral("cardsHeader"),
                    {QStringLiteral("DESCRIPCIÓN"), QString(), QStringLiteral("MONTO")}));

    auto* row = new QWidget(block);
    row->setObjectName(QStringLiteral("cardsRow"));
    QHBoxLayout* columns = columnsOf(row, kRowPaddingY);
    addCell(columns,
            makeText(row, QStringLiteral("Tarjetas"), kRowFontSize, QFont::Normal, Theme::text,
                     QStringLiteral("cardsLabel"), Qt::AlignLeft),
            kDescriptionShare);
    // An empty middle cell keeps the card amount in the third column, straight above the
    // quantities.
    addCell(columns, new QWidget(row), kCurrencyShare);

    TextFieldOptions options;
    options.keyboard = KeyboardKind::number;
    options.maxLength = kMaxFieldLength;
    options.alignment = Qt::AlignHCenter;
    options.floatingLabel = false;
    // The new text is not needed here, because updateAmount() reads the field itself.
    options.onChanged = [this](const QString&) { updateAmount(); };
    cardField_ = CustomWidgets::getTextField(row, options);
    cardField_->setObjectName(QStringLiteral("cardAmountField"));
    cardField_->editor()->setAccessibleName(QStringLiteral("Monto de tarjetas"));
    // FocusIn arrives only when the focus moves, so the tap handler covers a tap on a field that
    // already has it, while the event filter covers focus gained from the keyboard.
    cardField_->setOnTap([this] { selectAllLater(cardField_->editor()); });
    cardField_->editor()->installEventFilter(this);
    addCell(columns, fieldCell(row, cardField_), kQuantityShare);
    layout->addWidget(row);
    return block;
}

QWidget* WorkingDayPage::getHeaderRow() {
    return headerRowOf(
        nullptr, QStringLiteral("denominationsHeader"),
        {QStringLiteral("DESCRIPCIÓN"), QStringLiteral("MONEDA"), QStringLiteral("CANTIDAD")});
}

QWidget* WorkingDayPage::getMainRow() {
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("denominationsTable"));
    auto* layout = new QVBoxLayout(table);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The blocks above the rows do not scroll.
    auto* head = new QWidget(table);
    head->setObjectName(QStringLiteral("denominationsHead"));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(0);
    cardsBlock_ = getCardsRow();
    headLayout->addWidget(cardsBlock_);
    headerRow_ = getHeaderRow();
    headLayout->addWidget(headerRow_);
    layout->addWidget(head);

    scroll_ = new QScrollArea(table);
    scroll_->setObjectName(QStringLiteral("denominationsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the rows as wide as the viewport. The columns line up with the header only because
    // both divide the same width.
    scroll_->setWidgetResizable(true);
    fill(scroll_->viewport(), Theme::white);
    // The viewport also changes size when the vertical scroll bar comes or goes, which a resize of
    // the page would not report.
    scroll_->viewport()->installEventFilter(this);
    TouchScrolling::enable(scroll_);
    layout->addWidget(scroll_, 1);

    auto* totalRow = new QWidget(table);
    totalRow->setObjectName(QStringLiteral("totalRow"));
    auto* totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(kCellPaddingX, kSpacing, kCellPaddingX, 0);
    totalLayout->setSpacing(12);
    totalLayout->addStretch(1);
    totalCaption_ = makeText(totalRow, QString(), kTotalCaptionFontSize, QFont::DemiBold,
                             Theme::greyDark, QStringLiteral("totalCaption"), Qt::AlignRight);
    totalAmount_ = makeText(totalRow, QString(), kTotalFontSize, QFont::DemiBold, Theme::text,
                            QStringLiteral("totalAmount"), Qt::AlignRight);
    totalLayout->addWidget(totalCaption_);
    totalLayout->addWidget(totalAmount_);
    layout->addWidget(totalRow);
    return table;
}

QWidget* WorkingDayPage::getBottomButtons() {
    bottomRow_ = new QWidget(this);
    bottomRow_->setObjectName(QStringLiteral("workingDayButtons"));
    auto* layout = new QHBoxLayout(bottomRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton* back = CustomWidgets::getBorderButton(bottomRow_, QStringLiteral("REGRESAR"),
                                                       kButtonSize, [this] { goBack(); });
    back->setObjectName(QStringLiteral("backButton"));
    // The lambda drops the returned task. A QCoro task starts at once and runs on without its
    // handle, so it is busy_ that turns a second press away.
    confirm_ = CustomWidgets::getConfirmButton(
        bottomRow_, QString(), [this] { showConfirmationDialog(); }, kButtonSize);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    layout->addWidget(back);
    layout->addStretch(1);
    layout->addWidget(confirm_);
    return bottomRow_;
}

// Builds a whole new set of rows from the bloc's list and swaps it in. The generation has to go up
// before the first row is built: each field captures the number current at that moment, and
// raising it afterwards would make the new fields ignore their own edits.
void WorkingDayPage::buildItemsList() {
    const QList<Denomination>& denominations = bloc_->currentDenominations();
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("denominationRows"));
    fill(rows, Theme::white);
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildQuantityField() appends to this list, and a field's position must equal its
    // denomination's index in the bloc, so the old entries have to go first.
    quantityFields_.clear();
    // Edits of the rows on their way out no longer count.
    ++rowsGeneration_;
    for (qsizetype index = 0; index < denominations.size(); ++index)
        layout->addWidget(buildItemRow(index, denominations[index]));
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    layout->addStretch(1);
    // The previous rows go with their fields, once the event loop has them no more.
    DeferredDelete::replaceScrolled(scroll_, rows);

    // Enter walks down the count: the card field, then every quantity; the last one lets go.
    QWidget* previous = cardField_->editor();
    // Reset before linking, so that an empty list does not leave the card field pointing at an
    // editor of the replaced rows.
    cardField_->setNextFocus(nullptr);
    for (qsizetype index = 0; index < quantityFields_.size(); ++index) {
        TextField* field = quantityFields_[index];
        if (index == 0)
            cardField_->setNextFocus(field->editor());
        if (index + 1 < quantityFields_.size())
            field->setNextFocus(quantityFields_[index + 1]->editor());
        // Tab follows the same path as Enter: card field, quantity 0, quantity 1 and so on.
        // QWidget::setTabOrder() needs both editors in one window, hence after replaceScrolled()
        // has been given the new rows.
        setTabOrder(previous, field->editor());
        previous = field->editor();
    }
}

QWidget* WorkingDayPage::buildItemRow(qsizetype index, const Denomination& denomination) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("denominationRow"));
    // Odd rows are shaded.
    fill(row, index % 2 == 1 ? Theme::greyLight : Theme::white);
    QHBoxLayout* columns = columnsOf(row, kRowPaddingY);
    const QString description = denomination.dsDenominations.value_or(QString());
    QLabel* name = makeText(row, description, kRowFontSize, QFont::Normal, Theme::text,
                            QStringLiteral("denominationDescription"), Qt::AlignLeft);
    // The cell ignores its preferred width, so a long description must wrap to stay readable in
    // its narrow column.
    name->setWordWrap(true);
    addCell(columns, name, kDescriptionShare);
    // The name "Colones" with the symbol "₡" gives "Colones [₡]". A missing part is left blank and
    // the brackets stay.
    const QString currency = denomination.nameCurrency.value_or(QString()) + QStringLiteral(" [") +
                             denomination.codeSymbol.value_or(QString()) + QStringLiteral("]");
    QLabel* money = makeText(row, currency, kRowFontSize, QFont::Normal, Theme::text,
                             QStringLiteral("denominationCurrency"), Qt::AlignLeft);
    money->setWordWrap(true);
    addCell(columns, money, kCurrencyShare);
    TextField* field = buildQuantityField(index, row);
    field->editor()->setAccessibleName(QStringLiteral("Cantidad ") + description);
    // A quantity of 0 is shown as an empty field, so the attendant types into a blank and not
    // behind a zero.
    if (denomination.quantity > 0)
        field->setText(QString::number(denomination.quantity));
    addCell(columns, fieldCell(row, field), kQuantityShare);
    return row;
}

TextField* WorkingDayPage::buildQuantityField(qsizetype index, QWidget* parent) {
    TextFieldOptions options;
    options.keyboard = KeyboardKind::digits;
    options.maxLength = kMaxFieldLength;
    options.alignment = Qt::AlignHCenter;
    options.floatingLabel = false;
    // Index and generation are captured by value. A field built in generation 3 does nothing once
    // the counter is 4, because its index might by then name another denomination in the new list.
    options.onChanged = [this, index, generation = rowsGeneration_](const QString& text) {
        if (generation == rowsGeneration_)
            onQuantityEdited(index, text);
    };
    TextField* field = CustomWidgets::getTextField(parent, options);
    field->setObjectName(QStringLiteral("quantityField%1").arg(index));
    // Digits only, and no more than a count can mean: a longer typed or pasted text is refused
    // whole and the field keeps what it had.
    QLineEdit* line = field->lineEdit();
    // The line edit is the validator's parent and deletes it. The pattern also matches an empty
    // text, so a count can be erased; with a limit of 4 digits, say, "1234" would pass and "12345"
    // would not.
    line->setValidator(new FormatterValidator(
        DecimalTextInputFormatter(
            QStringLiteral("^[0-9]{0,%1}$").arg(WorkingDayBloc::kMaxQuantityDigits)),
        line));
    field->setOnTap([this, line] { selectAllLater(line); });
    line->installEventFilter(this);
    quantityFields_.append(field);
    return field;
}

// ---- state ----

void WorkingDayPage::setOpening(bool isOpening) {
    if (isOpening == isOpening_)
        return;
    isOpening_ = isOpening;
    // A leaveOpened() still waiting out its delay compares this number when it wakes and then
    // stays on the page, which now shows the other mode.
    ++modeGeneration_;
    if (leaving_) {
        // A successful opening was about to leave; the main screen has moved on already.
        leaving_ = false;
        // showConfirmationDialog() keeps busy_ set for a page that is leaving. This page is being
        // reused instead, so the confirm button has to work again.
        busy_ = false;
    }
    applyMode();
    cardField_->clear();
    // Has to follow clear(): if clearing reports a change, updateAmount() sums the old quantities
    // once more, and this zero must be the last word until the new list arrives.
    total_ = 0.0;
    refreshTotal();
    // Asks for a new list; its arrival in onDenominations() replaces the rows and their
    // quantities.
    bloc_->retry();
}

void WorkingDayPage::applyMode() {
    cardsBlock_->setVisible(!isOpening_);
    totalCaption_->setText(totalCaption(isOpening_));
    totalCaption_->setAccessibleName(totalCaption_->text());
    const QString caption =
        isOpening_ ? QStringLiteral("ABRIR TURNO") : QStringLiteral("CERRAR TURNO");
    confirm_->setText(caption);
    confirm_->setAccessibleName(caption);
    setAccessibleName(caption);
    refreshTotal();
}

void WorkingDayPage::onDenominations(const Stream<QList<Denomination>>::Event& event) {
    // The rows come first, then the total, and the table is brought to the front last, when both
    // already match the new list.
    if (event.value) {
        buildItemsList();
        updateAmount();
        showLoaded(true);
        return;
    }
    // An event without a value is either an error, which shows the retry page, or a sign that
    // there is no answer yet, which shows the spinner.
    body_->setCurrentWidget(event.error ? lostConnection_ : loading_);
    showLoaded(false);
}

void WorkingDayPage::showLoaded(bool loaded) {
    // The confirm button stays whatever the list does: with nothing counted the call is still
    // made, with no denominations.
    if (loaded)
        body_->setCurrentWidget(table_);
}

void WorkingDayPage::updateVisibility() {
    const bool tall = Theme::showsPageContent(this);
    title_->setVisible(tall);
    body_->setVisible(tall);
    bottomRow_->setVisible(Theme::showsPageButtons(this));
}

void WorkingDayPage::updateHeaderInset() {
    // Whatever the scroll bar takes beside the rows, the rows above leave free too, so their
    // columns stay over the scrolled ones; their shading still runs to the edge.
    const int inset = std::max(0, scroll_->width() - scroll_->viewport()->width());
    // The two names must match the object names set in getCardsRow(). After a rename on one side
    // only, findChild() would return null and the loop would dereference it.
    const QList<QWidget*> above{headerRow_,
                                cardsBlock_->findChild<QWidget*>(QStringLiteral("cardsHeader")),
                                cardsBlock_->findChild<QWidget*>(QStringLiteral("cardsRow"))};
    for (QWidget* row : above) {
        QMargins margins = row->layout()->contentsMargins();
        // With a scroll bar 12 pixels wide the right margin becomes 16 + 12 = 28, and it returns
        // to 16 when the bar goes. Rows that already have the right margin are skipped to spare a
        // layout pass.
        if (margins.right() == kCellPaddingX + inset)
            continue;
        margins.setRight(kCellPaddingX + inset);
        row->layout()->setContentsMargins(margins);
    }
}

QSize WorkingDayPage::minimumSizeHint() const {
    // The window may get smaller than the count needs: the page then hides its parts instead
    // of holding the window open.
    return {0, 0};
}

void WorkingDayPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisibility();
}

void WorkingDayPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateVisibility();
}

// Only observes: the base class result is returned, so the watched widget still receives the
// event, and a field takes its focus as usual.
bool WorkingDayPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        updateHeaderInset();
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(watched))
        selectAllLater(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

// ---- count ----

void WorkingDayPage::selectAllLater(QWidget* editor) {
    // After the click that gave the focus has placed the cursor.
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The line edit is the timer's context object, so the call is dropped if the field is deleted
    // before the event loop comes round.
    if (line)
        QTimer::singleShot(0, line, [line] { line->selectAll(); });
}

void WorkingDayPage::onQuantityEdited(qsizetype index, const QString& text) {
    // The field's filter lets only counts through; anything else would count as nothing.
    bloc_->setQuantity(index, WorkingDayBloc::quantityOf(text).value_or(0));
    updateAmount();
}

// Works the total out afresh from the bloc's quantities and the card field, not from the quantity
// fields. A changed quantity therefore has to be stored in the bloc before this is called.
void WorkingDayPage::updateAmount() {
    std::optional<double> card;
    const QString cardText = cardField_->text();
    // An opening has no card part, whatever the hidden field holds. When closing, "12.5" passes
    // 12.5, while an empty field passes no card amount at all.
    if (!isOpening_ && !cardText.isEmpty()) {
        bool ok = false;
        const double amount = cardText.toDouble(&ok);
        // A lone "." is not a number yet: it counts as nothing.
        card = ok ? amount : 0.0;
    }
    total_ = WorkingDayBloc::totalOf(bloc_->currentDenominations(), card);
    refreshTotal();
}

void WorkingDayPage::refreshTotal() {
    // The first denomination's symbol stands for the whole list; if it has none, the amount is
    // shown without a symbol.
    const QList<Denomination>& denominations = bloc_->currentDenominations();
    // Before any denomination is known the station's own currency is shown.
    const QString symbol =
        denominations.isEmpty() ? kColon : denominations.first().codeSymbol.value_or(QString());
    totalAmount_->setText(symbol + Utils::priceFormat(total_));
    totalAmount_->setAccessibleName(totalAmount_->text());
}

QString WorkingDayPage::totalCaption(bool isOpening) {
    return isOpening ? QStringLiteral("MONTO DE APERTURA") : QStringLiteral("MONTO DE CIERRE");
}

QString WorkingDayPage::confirmationMessage(bool isOpening, double total) {
    return fillPlaceholders(isOpening ? kOpenMessage : kCloseMessage,
                            {kColon, Utils::priceFormat(total)});
}

QString WorkingDayPage::continueQuestion(const QString& msg, double total) {
    return msg + QStringLiteral("\n\n") +
           fillPlaceholders(kContinueQuestion, {kColon, Utils::priceFormat(total)});
}

// ---- flows ----

void WorkingDayPage::goBack() {
    callbacks_.goHome();
}

void WorkingDayPage::leave() {
    // Set before going home, so that showConfirmationDialog() leaves busy_ on as the flow unwinds
    // and no new flow starts on a page being left.
    leaving_ = true;
    goBack();
}

// Gives nothing when an id the call needs cannot be had; the callers then show the generic error
// and send nothing. An opening needs the sale point only, a closing also needs the sales agent of
// the first operation center.
std::optional<WorkingDayRequest> WorkingDayPage::buildRequest(bool closing) const {
    const LoginTagResponse& login = LocalManager::instance().loginTagResponse;
    const std::optional<qint64> salePoint =
        WorkingDayRequest::parseId(login.salePoint ? login.salePoint->idSalePoint : std::nullopt);
    if (!salePoint)
        return std::nullopt;
    WorkingDayRequest request;
    request.idSalePoint = *salePoint;
    request.denominations = bloc_->getSelectedDenominations();
    if (!closing)
        return request;
    const bool hasStation = login.operationCenter && !login.operationCenter->isEmpty();
    request.idSalesAgent = WorkingDayRequest::parseId(
        hasStation ? login.operationCenter->first().idSalesAgent : std::nullopt);
    if (!request.idSalesAgent)
        return std::nullopt;
    // Marks the request as a preview; showSignatureDialog() later sends the same request with 0
    // here.
    request.preview = 1;
    const QString card = cardField_->text();
    // The amount travels as text, and an empty field is sent as "0".
    request.cardAmount = card.isEmpty() ? QStringLiteral("0") : card;
    return request;
}

QCoro::Task<void> WorkingDayPage::showConfirmationDialog() {
    if (busy_)
        co_return;
    busy_ = true;
    // The page can be deleted during a wait. This pointer is then null, and no member may be
    // touched after that.
    const QPointer<WorkingDayPage> self(this);
    if (bloc_->isCheckPending()) {
        // The last open or close may have been carried out: nothing is sent before that is
        // known, and there is nothing to confirm.
        co_await checkShift();
        // When the check has led to leaving, busy_ stays set until the page is gone or
        // setOpening() reuses it.
        if (self && !leaving_)
            busy_ = false;
        co_return;
    }
    // Read once before the dialog, so that an accept carries out what the question asked even if
    // setOpening() switches the page meanwhile.
    const bool opening = isOpening_;
    DialogShell* dialog = showDialogWithInsets(
        this, false,
        new CustomAlertDialog(kConfirmationTitle, confirmationMessage(opening, total_),
                              opening ? QStringLiteral("ABRIR") : QStringLiteral("CERRAR")));
    const std::optional<QVariant> result = co_await DialogShell::awaitResult(dialog);
    if (!self)
        co_return;
    // An accept that arrives after the page was hidden starts no call.
    if (isAccepted(result) && isVisible()) {
        if (opening)
            co_await openWorkingDay();
        else
            co_await closeWorkingDay();
        if (!self)
            co_return;
    }
    if (!leaving_)
        busy_ = false;
}

QCoro::Task<void> WorkingDayPage::openWorkingDay() {
    const std::optional<WorkingDayRequest> request = buildRequest(false);
    if (!request) {
        // The tag login's sale point is not a number the station could take.
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    showProgress(this);
    // The overlay is the main screen's: it ends even when the page is gone by then.
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(this);
    const QPointer<WorkingDayPage> self(this);
    // The request is a local of this coroutine, so it stays alive until the reply is in, even if
    // the call holds a reference to it.
    const CallResult<BaseResponse> reply = co_await bloc_->openWorkingDay(*request);
    if (overlay)
        overlay->hideOverlay();
    if (!self || !isVisible())
        co_return;
    // Has to come before the failure toast: an opening without an answer may have gone through,
    // and reporting it as failed would invite a second one.
    if (reply.isUncertain()) {
        co_await checkShift();
        co_return;
    }
    // A true result ends the flow; the reply is dereferenced below, so this test cannot move down.
    if (showFailureToast(this, reply))
        co_return;
    co_await leaveOpened(*reply);
}

// The reply is taken by value, so it belongs to this coroutine for as long as it is suspended.
QCoro::Task<void> WorkingDayPage::leaveOpened(BaseResponse reply) {
    showSuccessToast(this, reply.msg.value_or(QString()));
    leaving_ = true;
    const QPointer<WorkingDayPage> self(this);
    // If this is 0 now and setOpening() raises the counter to 1 during the delay, the numbers
    // differ on waking and the page is not sent home.
    const int generation = modeGeneration_;
    co_await QCoro::sleepFor(std::chrono::milliseconds(leaveDelayMs_));
    if (!self || !isVisible() || generation != modeGeneration_)
        co_return;
    goBack();
}

UncertainNotice WorkingDayPage::shiftNotice(bool opening) {
    // The third text is the confirm button's caption as applyMode() sets it, so the two have to
    // change together.
    return opening ? UncertainNotice(QStringLiteral("Su turno"), QStringLiteral("quedó abierto"),
                                     QStringLiteral("ABRIR TURNO"), ShiftCheck::kHowChecked)
                   : UncertainNotice(QStringLiteral("Su turno"), QStringLiteral("quedó cerrado"),
                                     QStringLiteral("CERRAR TURNO"), ShiftCheck::kHowChecked);
}

QCoro::Task<void> WorkingDayPage::checkShift() {
    const std::optional<WorkingDayBloc::ShiftCall>& pending = bloc_->pendingCall();
    if (!pending)
        co_return;
    // Copied before the wait, because pending refers to a value inside the bloc and the bloc is
    // deleted with the page.
    const bool opening = pending->opening;
    const UncertainNotice notice = shiftNotice(opening);
    const QPointer<WorkingDayPage> self(this);
    const CheckOutcome outcome = co_await ShiftCheck::byTagLogin(this, client_, bloc_, notice);
    // Any outcome but done ends here with the count untouched; showConfirmationDialog() then
    // clears busy_, so the button can be pressed again.
    if (!self || !isVisible() || outcome != CheckOutcome::done)
        co_return;
    // Opened, or closed already: the page has nothing left to do.
    if (opening) {
        co_await leaveOpened(notice.doneEnvelope());
        co_return;
    }
    // A close leaves at once, without the delay that leaveOpened() gives an opening.
    showSuccessToast(this, notice.doneText());
    leave();
}

// Sends the preview and sorts the answer. Success goes straight to the signature, a "no continue"
// answer ends the flow with an alert, and the remaining answers ask the attendant first. The final
// close is sent from the signature dialog, not from here.
QCoro::Task<void> WorkingDayPage::closeWorkingDay() {
    const std::optional<WorkingDayRequest> request = buildRequest(true);
    if (!request) {
        // The tag login's sale point or sales agent is not a number the station could take.
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    showProgress(this);
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(this);
    const QPointer<WorkingDayPage> self(this);
    const CallResult<BaseResponse> reply = co_await bloc_->closeWorkingDay(*request);
    if (overlay)
        overlay->hideOverlay();
    if (!self || !isVisible())
        co_return;
    if (reply.isUncertain()) {
        co_await checkShift();
        co_return;
    }
    // The cases below read the reply's contents, so a failed call or a reply without its status
    // has to stop here.
    if (!reply || !reply->status) {
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    const QString msg = reply->msg.value_or(QString());
    if (reply->isSuccess()) {
        co_await showSignatureDialog(*request);
        co_return;
    }
    if (reply->isNoContinue()) {
        // Shown and left: the count stays for the attendant to check.
        showDialogWithInsets(this, false, new CustomAlertDialog(kAlertTitle, msg, QString(), true));
        co_return;
    }
    // A "continue" answer is shown with the server's text alone. For the other answers
    // continueQuestion() adds a blank line and the question with the total.
    const QString message = reply->isContinue() ? msg : continueQuestion(msg, total_);
    const bool accepted = co_await askToContinue(message);
    if (!self || !accepted)
        co_return;
    co_await showSignatureDialog(*request);
}

QCoro::Task<bool> WorkingDayPage::askToContinue(QString message) {
    const QPointer<WorkingDayPage> self(this);
    DialogShell* dialog = showDialogWithInsets(
        this, false, new CustomAlertDialog(kAlertTitle, message, QStringLiteral("CONTINUAR")));
    const std::optional<QVariant> result = co_await DialogShell::awaitResult(dialog);
    // The pointer is tested first, because isVisible() is a call on the page itself and must not
    // run once the page is gone.
    co_return self&& isAccepted(result) && isVisible();
}

QCoro::Task<void> WorkingDayPage::showSignatureDialog(WorkingDayRequest request) {
    // The same body as the preview, now for the final close.
    request.preview = 0;
    const QPointer<WorkingDayPage> self(this);
    const std::optional<QString> result =
        co_await SignatureDialog::openAndAwait(this, client_, std::move(request));
    if (!self || !isVisible())
        co_return;
    // An empty result never equals the success value, so a dialog closed without success leaves
    // the attendant on the page with the count intact.
    if (result == SignatureDialog::successResult())
        leave();
}
