/*
 * Finds a vehicle's credit or prepaid line by plate and hands the confirmed line back to whoever
 * opened the dialog. Text typed on the search page reaches search(), which asks the bloc; the
 * answers come back through the bloc's stream to onLines() and become table rows. Tapping a row
 * copies that line, fills the confirmation page and slides to it, and adding it closes the dialog
 * with the line plus the extra fields. The current page decides which actions are accepted, and
 * the search text decides whether the result area shows, so the search text must be settled before
 * the page is changed.
 */
#include "screens/main/credit_line_dialog.h"

#include "bloc/credit_line_bloc.h"
#include "bloc/credit_line_form.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/first_page_error_indicator.h"
#include "resources/ink_wrapper.h"
#include "resources/repository.h"
#include "resources/search_icon_text_field.h"
#include "resources/slide_switch.h"
#include "resources/spinner.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/touch_scrolling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kSubtitleFontSize = 15;
constexpr int kLabelFontSize = 15;
constexpr int kCellFontSize = 14;
constexpr int kInfoFontSize = 14;
constexpr int kSpacing = 12;
constexpr int kLabelSpacing = 6;
constexpr int kButtonSpacing = 16;
constexpr int kCellPaddingX = 10;
constexpr int kCellPaddingY = 8;
// The table's columns: name, description, available balance.
constexpr int kNameShare = 3;
// The shares are stretch factors: of 500 pixels left after margins and gaps, the name gets 300 and
// the other two columns 100 each.
constexpr int kDescriptionShare = 1;
constexpr int kBalanceShare = 1;

QLabel* makeText(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
                 const QString& name, const QColor& colour = Theme::text) {
    QLabel* label = CustomWidgets::getText(parent, text, pixelSize, weight, colour);
    label->setObjectName(name);
    return label;
}

// A plain child widget lets its parent show through, so the palette colour has no effect until
// automatic background filling is on.
void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A caption over its field; the caption also names the field for screen readers.
QWidget* labelled(const QString& caption, const QString& name, QWidget* field, QWidget* buddy) {
    // The box starts without a parent and the field moves into it; the layout that receives the
    // box takes both over. The buddy is passed apart from the field because the field is a wrapper
    // and the editor inside it is what takes the focus.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLabelSpacing);
    QLabel* label = makeText(box, caption, kLabelFontSize, QFont::DemiBold, name, Theme::greyDark);
    label->setBuddy(buddy);
    buddy->setAccessibleName(caption);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

// One row of the table: three cells in the columns' shares. The cells ignore their own widths,
// so the header and every row divide the width alike.
QWidget* tableRow(const QStringList& cells, const QString& name, const QColor& background,
                  const QColor& colour, QFont::Weight weight) {
    auto* row = new QWidget;
    row->setObjectName(name);
    fill(row, background);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kCellPaddingX, kCellPaddingY, kCellPaddingX, kCellPaddingY);
    layout->setSpacing(kCellPaddingX);
    const int shares[] = {kNameShare, kDescriptionShare, kBalanceShare};
    const Qt::Alignment alignments[] = {Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight};
    for (int column = 0; column < 3; ++column) {
        // Reading with value() yields an empty string for a missing cell, so a short list leaves
        // blank columns instead of reading out of range.
        QLabel* cell = makeText(row, cells.value(column), kCellFontSize, weight,
                                name + QStringLiteral("Cell%1").arg(column), colour);
        cell->setAlignment(alignments[column] | Qt::AlignVCenter);
        cell->setWordWrap(true);
        // The column's share sets the width; the wrapped text, kept as the policy's
        // height-for-width, sets the row's height, so a third line is never cut off.
        QSizePolicy policy = cell->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        cell->setSizePolicy(policy);
        layout->addWidget(cell, shares[column]);
    }
    // The joined cells let the row be read as one item; buildRow() copies this name to the
    // tappable wrapper.
    row->setAccessibleName(cells.join(QStringLiteral(", ")));
    return row;
}

// An absent value and an empty one look the same from here on, so the labels need no special case
// for missing data.
QString textOf(const std::optional<QString>& value) {
    return value.value_or(QString());
}

} // namespace

// The pages and buttons have to exist before the first goToPage(), which slides between the pages,
// toggles the buttons and reads the search field's state. The kind is stored before the body runs
// because the titles and row captions built here depend on it.
CreditLineDialog::CreditLineDialog(HttpClient client, QString kind, QWidget* parent,
                                   int searchDebounceMs)
    : DialogShell(parent),
      bloc_(new CreditLineBloc(Repository(ApiProvider(std::move(client))), this)),
      kind_(std::move(kind)), searchDebounceMs_(searchDebounceMs) {
    setObjectName(QStringLiteral("creditLineDialog"));
    setAccessibleName(searchTitle(kind_));
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing * 2);
    slide_ = new SlideSwitch(card());
    searchPage_ = buildSearchPage();
    confirmationPage_ = buildConfirmationPage();
    layout->addWidget(slide_, 1);
    layout->addWidget(buildButtons());
    fitSlide();

    // Closing the dialog disposes the bloc, whatever result the dialog closes with.
    connect(this, &DialogShell::closedWith, bloc_, &CreditLineBloc::dispose);
    bloc_->lines().listen(
        this, [this](const Stream<QList<CreditLine>>::Event& event) { onLines(event); });
    goToPage(Page::search);
    searchField_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

CreditLineDialog::~CreditLineDialog() = default;

// The client and the kind are taken by value, so the coroutine owns its copies and the caller's
// originals need not outlive the call.
QCoro::Task<std::optional<CreditLine>>
CreditLineDialog::openAndAwait(QWidget* parent, HttpClient client, QString kind) {
    DialogShell* dialog =
        showDialogWithInsets(parent, false, new CreditLineDialog(std::move(client), kind));
    co_return lineOf(co_await DialogShell::awaitResult(dialog));
}

// Turns the dialog's untyped result back into a line. No result, or a value that cannot become a
// CreditLine, yields nothing, so a caller has one case to test for "no line chosen". It is the
// counterpart of the wrapping done in addLine().
std::optional<CreditLine> CreditLineDialog::lineOf(const std::optional<QVariant>& result) {
    if (!result || !result->canConvert<CreditLine>())
        return std::nullopt;
    return result->value<CreditLine>();
}

// Only the credit kind is compared; whatever else is passed gets the prepaid wording, here as in
// confirmationTitle() and infoRows().
QString CreditLineDialog::searchTitle(const QString& kind) {
    return kind == CreditLineBloc::kCredit ? QStringLiteral("Búsqueda Línea de Crédito")
                                           : QStringLiteral("Búsqueda Línea de Prepago");
}

QString CreditLineDialog::confirmationTitle(const QString& kind) {
    return kind == CreditLineBloc::kCredit ? QStringLiteral("CRÉDITO") : QStringLiteral("PREPAGO");
}

// The number and order of the rows must not depend on the line: the confirmation page builds its
// labels from an empty line, and fillConfirmation() later writes the values by the same index. A
// row added for some lines only would have no label to go into.
QList<QPair<QString, QString>> CreditLineDialog::infoRows(const CreditLine& line,
                                                          const QString& kind) {
    // Model "m1", brand "b2" and year "2020" end up as "M1/B2 2020" after the upper-casing below.
    // The separators stay when parts are missing, so an empty line gives a slash and a space.
    const QString model = textOf(line.modelName) + QLatin1Char('/') + textOf(line.brandName) +
                          QLatin1Char(' ') + textOf(line.year);
    const QString days = kind == CreditLineBloc::kCredit ? QStringLiteral("Días de Crédito")
                                                         : QStringLiteral("Días de Prepago");
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Nombre Cliente"), textOf(line.clientName)},
        {QStringLiteral("Modelo/Marca"), model},
        {QStringLiteral("Tipo de Línea"), textOf(line.typeCreditDescription)},
        {QStringLiteral("Monto Límite"), CreditLineForm::amountText(line.amountLimit)},
        {QStringLiteral("Monto Disponible"), CreditLineForm::amountText(line.availableBalance)},
        {days, textOf(line.paymentDeadline)},
        {QStringLiteral("Estado"),
         line.isActive() ? QStringLiteral("Activo") : QStringLiteral("Inactivo")},
    };
    QList<QPair<QString, QString>> upper;
    for (const auto& [label, value] : rows)
        upper.append({label.toUpper(), value.toUpper()});
    return upper;
}

// ---- page 0: the search ----

QWidget* CreditLineDialog::buildSearchPage() {
    // Runs once from the constructor and again on each goBack(). The members assigned here and in
    // buildResultArea() then point into the new page, so code must reach the field and the result
    // area through the members and not keep older pointers.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("lineSearchPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(makeText(page, searchTitle(kind_), kTitleFontSize, QFont::DemiBold,
                               QStringLiteral("searchTitle")));

    auto* searchIcon = new QToolButton;
    searchIcon->setObjectName(QStringLiteral("searchIconButton"));
    searchIcon->setAccessibleName(QStringLiteral("Buscar"));
    searchIcon->setCursor(Qt::PointingHandCursor);
    CustomWidgets::setButtonPicture(searchIcon, QStringLiteral("ic_search"), Theme::grey,
                                    QStringLiteral("Buscar"));
    CustomWidgets::makeRound(searchIcon, Theme::fieldIconSize + 8);
    // The icon passes no text of its own: search() works on the text last delivered to
    // onSearchText().
    connect(searchIcon, &QToolButton::clicked, this, [this] { search(); });

    SearchIconTextFieldOptions options;
    options.onSearch = [this](const QString& text) { onSearchText(text); };
    options.validator = &CreditLineForm::validatePlate;
    options.trailing = searchIcon;
    options.debounceMs = searchDebounceMs_;
    searchField_ = new SearchIconTextField(options, page);
    searchField_->setObjectName(QStringLiteral("plateSearchField"));
    // The form is rebuilt together with the field; otherwise search() would go on validating the
    // field of the previous page.
    searchForm_ = Form(searchField_);
    layout->addWidget(labelled(QStringLiteral("PLACA"), QStringLiteral("plateSearchLabel"),
                               searchField_, searchField_->lineEdit()));
    layout->addWidget(buildResultArea(page));
    layout->addStretch(1);
    return page;
}

QWidget* CreditLineDialog::buildResultArea(QWidget* parent) {
    // The stack shows one of five states: nothing searched, loading, connection lost, no lines, or
    // the table. Its current widget is itself the record of the state, which isResultAreaShown()
    // reads, so no separate flag has to be kept in step.
    results_ = new QStackedWidget(parent);
    results_->setObjectName(QStringLiteral("lineResults"));
    // The area keeps its room while nothing is searched, so the card does not jump.
    noSearch_ = new QWidget(results_);
    noSearch_->setObjectName(QStringLiteral("noSearch"));
    results_->addWidget(noSearch_);

    loading_ = new QWidget(results_);
    loading_->setObjectName(QStringLiteral("linesLoading"));
    loading_->setFixedHeight(kResultHeight);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new Spinner(loading_), 0, Qt::AlignCenter);
    results_->addWidget(loading_);

    // Retrying goes through search() as well, so the plate is validated again and the same page
    // and closing checks apply.
    lostConnection_ = new FirstPageErrorIndicator([this] { search(); }, results_);
    lostConnection_->setObjectName(QStringLiteral("linesLostConnection"));
    lostConnection_->setMinimumHeight(kResultHeight);
    lostConnection_->setMaximumHeight(kResultHeight);
    lostConnection_->setAutoFillBackground(false);
    results_->addWidget(lostConnection_);

    noLines_ = makeText(results_, kNoLinesText, Theme::listIndicatorFontSize, QFont::Normal,
                        QStringLiteral("noLinesText"), Theme::greyDark);
    noLines_->setAlignment(Qt::AlignCenter);
    noLines_->setFixedHeight(kResultHeight / 2);
    results_->addWidget(noLines_);

    table_ = new QWidget(results_);
    table_->setObjectName(QStringLiteral("linesTable"));
    auto* tableLayout = new QVBoxLayout(table_);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    tableLayout->addWidget(tableRow({QStringLiteral("Nombre"), QStringLiteral("Descripción"),
                                     QStringLiteral("Total Disponible")},
                                    QStringLiteral("linesHeader"), Theme::brand, Theme::white,
                                    QFont::DemiBold));
    // The header can be found by name because adding it to the layout has already made it a child
    // of the table.
    table_->findChild<QWidget*>(QStringLiteral("linesHeader"))
        ->setMinimumHeight(kTableHeaderHeight);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("lineRows"));
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // This stretch pushes a short list to the top and must stay the last item: showTable() inserts
    // rows before it and counts on it being the one item left after clearing.
    rowsLayout_->addStretch(1);
    auto* scroll = new QScrollArea(table_);
    scroll->setObjectName(QStringLiteral("lineRowsScroll"));
    scroll->setAccessibleName(QStringLiteral("Líneas encontradas"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);
    scroll->setMaximumHeight(kResultHeight);
    TouchScrolling::enable(scroll);
    fill(scroll->viewport(), Theme::white);
    tableLayout->addWidget(scroll);
    results_->addWidget(table_);
    // The height is the header plus the tallest the scroll area may get, so a full table fits and
    // the stack measures the same in every state.
    results_->setFixedHeight(kResultHeight + kTableHeaderHeight);
    results_->setCurrentWidget(noSearch_);
    return results_;
}

void CreditLineDialog::onSearchText(const QString& text) {
    searchText_ = text;
    search();
}

// Typing, the search icon and the retry button all end here. A debounced text or a tap may arrive
// after the dialog has closed or moved on to the confirmation, and is then dropped.
void CreditLineDialog::search() {
    if (hasClosed() || page_ != Page::search)
        return;
    if (!searchForm_.validate()) {
        refreshResultArea();
        return;
    }
    // The area has to be showing before the request goes out, because onLines() does not display
    // answers while it is hidden.
    refreshResultArea();
    // A blank plate names no vehicle: the area stays hidden and the station is not asked.
    if (searchText_.trimmed().isEmpty())
        return;
    bloc_->refresh(searchText_, kind_);
}

bool CreditLineDialog::isResultAreaShown() const {
    return results_->currentWidget() != noSearch_;
}

void CreditLineDialog::refreshResultArea() {
    // A blank plate is never searched, so it gets no spinner either.
    const bool shown = !searchText_.trimmed().isEmpty() && !searchField_->errorText();
    // A hidden area opens with the spinner, while one already showing is left alone: an earlier
    // table or error stays until the stream's next event replaces it. An empty text or a field
    // error hides the area whatever it was showing.
    if (!shown)
        results_->setCurrentWidget(noSearch_);
    else if (!isResultAreaShown())
        results_->setCurrentWidget(loading_);
}

void CreditLineDialog::onLines(const Stream<QList<CreditLine>>::Event& event) {
    // The stored lines follow every event, even one that is not displayed, and are emptied by an
    // event without a value. The chosen line is a separate copy, so a late answer cannot change
    // it.
    lines_ = event.value.value_or(QList<CreditLine>{});
    // Choosing a line or going back hides the area, so an answer that arrives afterwards does not
    // bring the results up again.
    if (!isResultAreaShown())
        return;
    // A value wins, even an empty list; without one, an error shows the retry indicator, and an
    // event with neither means the request is still running.
    if (event.value)
        showTable();
    else
        results_->setCurrentWidget(event.error ? lostConnection_ : loading_);
}

void CreditLineDialog::showTable() {
    // With three old rows the layout counts four items, and taking the first one three times
    // leaves only the stretch.
    while (rowsLayout_->count() > 1) {
        QLayoutItem* item = rowsLayout_->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden at once to keep it from
            // being seen over the new ones. Taking an item out of the layout hands over the item,
            // which is deleted separately from its widget.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Inserting at the row's own index keeps the stretch behind the rows: two lines take positions
    // 0 and 1, and the stretch moves to 2.
    for (qsizetype i = 0; i < lines_.size(); ++i)
        rowsLayout_->insertWidget(int(i), buildRow(i, lines_[i]));
    results_->setCurrentWidget(lines_.isEmpty() ? static_cast<QWidget*>(noLines_) : table_);
}

// Called again whenever a new search page is built, since the height is measured from the page
// that exists at that moment.
void CreditLineDialog::fitSlide() {
    // Both pages take the same room, so the card keeps its size while they slide.
    slide_->setMinimumHeight(
        std::max(searchPage_->sizeHint().height(), confirmationPage_->sizeHint().height()));
}

QWidget* CreditLineDialog::buildRow(qsizetype index, const CreditLine& line) {
    // Rows 0, 2, 4 are white and rows 1, 3, 5 are tinted.
    const QColor background = index % 2 == 1 ? Theme::gridLine : Theme::white;
    QWidget* tile =
        tableRow({textOf(line.clientName), textOf(line.description),
                  CreditLineForm::amountText(line.availableBalance)},
                 QStringLiteral("lineRow%1").arg(index), background, Theme::text, QFont::Normal);
    // The tap carries the index, not the line, so chooseLine() looks it up in the lines held at
    // that moment and has to check its range.
    auto* row = new InkWrapper(tile, 0, [this, index] { chooseLine(index); });
    row->setObjectName(QStringLiteral("lineRow"));
    row->setAccessibleName(tile->accessibleName());
    return row;
}

void CreditLineDialog::chooseLine(qsizetype index) {
    // The page check drops a second tap made while the pages are already sliding. The range check
    // covers a row that outlived its list, for instance one on the old search page after goBack()
    // emptied the lines.
    if (hasClosed() || page_ != Page::search || index < 0 || index >= lines_.size())
        return;
    plateField_->clear();
    // The line is copied, because later stream events replace the list it came from.
    chosenLine_ = lines_[index];
    // Cleared before goToPage(), whose closing refresh then hides the result area.
    searchText_.clear();
    fillConfirmation();
    goToPage(Page::confirmation);
    plateField_->setText(textOf(chosenLine_->plate));
    // The plate is read-only, so typing starts at the kilometres.
    kilometresField_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// ---- page 1: the confirmation ----

QWidget* CreditLineDialog::buildConfirmationPage() {
    // Unlike the search page, this one is built once and reused; fillConfirmation() overwrites its
    // values for each chosen line.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("lineConfirmationPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(makeText(page, confirmationTitle(kind_), kTitleFontSize, QFont::DemiBold,
                               QStringLiteral("confirmationTitle")));
    layout->addWidget(makeText(page, kConfirmText, kSubtitleFontSize, QFont::Light,
                               QStringLiteral("confirmationSubtitle"), Theme::greyDark));

    info_ = new QWidget(page);
    info_->setObjectName(QStringLiteral("lineInfo"));
    auto* grid = new QGridLayout(info_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kButtonSpacing);
    grid->setVerticalSpacing(kLabelSpacing);
    grid->setColumnStretch(1, 1);
    // The rows are there from the start, so the card keeps one size whatever line is chosen.
    const QList<QPair<QString, QString>> rows = infoRows(CreditLine{}, kind_);
    for (int index = 0; index < rows.size(); ++index) {
        QLabel* label = makeText(info_, rows[index].first, kInfoFontSize, QFont::DemiBold,
                                 QStringLiteral("infoLabel%1").arg(index), Theme::greyDark);
        QLabel* value = makeText(info_, QString(), kInfoFontSize, QFont::Normal,
                                 QStringLiteral("infoValue%1").arg(index));
        // The values are empty until a line is chosen, so each one reserves the height of one line
        // of text.
        value->setMinimumHeight(value->fontMetrics().height());
        grid->addWidget(label, index, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(value, index, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    layout->addWidget(info_);

    auto* fields = new QWidget(page);
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kButtonSpacing);
    // Created before the kilometres field, whose options need this editor as the next stop for the
    // focus.
    remarksField_ = CustomWidgets::getTextArea(page, kRemarksLines, QString());
    remarksField_->setObjectName(QStringLiteral("remarksField"));

    TextFieldOptions kilometres;
    kilometres.maxLength = kKilometresMaxLength;
    kilometres.capitalization = Capitalization::sentences;
    kilometres.radius = Theme::iconFieldRadius;
    kilometres.nextFocus = remarksField_->editor();
    kilometresField_ = CustomWidgets::getTextField(fields, kilometres);
    kilometresField_->setObjectName(QStringLiteral("kilometresField"));

    TextFieldOptions plate;
    plate.readOnly = true;
    plate.radius = Theme::iconFieldRadius;
    plateField_ = CustomWidgets::getTextField(fields, plate);
    plateField_->setObjectName(QStringLiteral("plateField"));

    row->addWidget(labelled(QStringLiteral("PLACA"), QStringLiteral("plateLabel"), plateField_,
                            plateField_->lineEdit()),
                   1);
    row->addWidget(labelled(QStringLiteral("KMS"), QStringLiteral("kilometresLabel"),
                            kilometresField_, kilometresField_->lineEdit()),
                   1);
    layout->addWidget(fields);
    layout->addWidget(labelled(QStringLiteral("OBSERVACIONES"), QStringLiteral("remarksLabel"),
                               remarksField_, remarksField_->editor()));
    layout->addStretch(1);
    return page;
}

void CreditLineDialog::fillConfirmation() {
    if (!chosenLine_)
        return;
    const QList<QPair<QString, QString>> rows = infoRows(*chosenLine_, kind_);
    for (int index = 0; index < rows.size(); ++index) {
        // The label is found by the name given in buildConfirmationPage(), so the "infoValue"
        // prefix and the numbering must match in both places.
        auto* value = info_->findChild<QLabel*>(QStringLiteral("infoValue%1").arg(index));
        value->setText(rows[index].second);
        value->setAccessibleName(rows[index].first + QStringLiteral(": ") + rows[index].second);
    }
}

// ---- buttons and pages ----

QWidget* CreditLineDialog::buildButtons() {
    // The buttons are made once for both pages. Each page shows two of the four equal parts,
    // cancel and the spacer or back and add, so each visible part takes half the width. goToPage()
    // finds the spacer by its object name, which must therefore stay the same in both places.
    auto* buttons = new QWidget(card());
    buttons->setObjectName(QStringLiteral("lineButtons"));
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    const QSize size(0, Theme::confirmPictureHeight);
    cancelButton_ = CustomWidgets::getBorderButton(buttons, QStringLiteral("CANCELAR"), size,
                                                   [this] { dismiss(); });
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    backButton_ = CustomWidgets::getBorderButton(buttons, QStringLiteral("REGRESAR"), size,
                                                 [this] { goBack(); });
    backButton_->setObjectName(QStringLiteral("backButton"));
    addButton_ =
        CustomWidgets::getConfirmButton(buttons, QStringLiteral("AGREGAR"), [this] { addLine(); });
    addButton_->setObjectName(QStringLiteral("addButton"));
    // On the search page the right half stays empty, so the cancel button stands where the
    // way back does on the confirmation page.
    auto* spacer = new QWidget(buttons);
    spacer->setObjectName(QStringLiteral("buttonSpacer"));
    layout->addWidget(cancelButton_, 1);
    layout->addWidget(backButton_, 1);
    layout->addWidget(spacer, 1);
    layout->addWidget(addButton_, 1);
    return buttons;
}

// The one place where the current page changes, keeping the slide, the buttons and the dialog's
// accessible name in step with it. Callers prepare the search text and the target page's contents
// first.
void CreditLineDialog::goToPage(Page page) {
    page_ = page;
    const bool search = page == Page::search;
    slide_->slideWidget(search, searchPage_, confirmationPage_);
    cancelButton_->setVisible(search);
    findChild<QWidget*>(QStringLiteral("buttonSpacer"))->setVisible(search);
    backButton_->setVisible(!search);
    addButton_->setVisible(!search);
    setAccessibleName(search ? searchTitle(kind_) : confirmationTitle(kind_));
    refreshResultArea();
}

void CreditLineDialog::goBack() {
    if (hasClosed() || page_ != Page::confirmation)
        return;
    // The search starts over with a new, empty field: the plate that led here is no longer the
    // search, and typing it again searches it again.
    searchText_.clear();
    // Rows of the old page may still receive a tap; with no lines left, their index is out of
    // range and chooseLine() ignores it.
    lines_.clear();
    // The new page must be in place before the next two calls, which measure it and slide to it.
    // The chosen line is kept, but addLine() refuses to use it outside the confirmation page.
    searchPage_ = buildSearchPage();
    fitSlide();
    goToPage(Page::search);
    searchField_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void CreditLineDialog::addLine() {
    if (hasClosed() || page_ != Page::confirmation || !chosenLine_)
        return;
    // The extras go into a new line and the chosen one stays as it was found. The kilometres and
    // remarks are handed over as typed, with no form validation at this point.
    const CreditLine line = CreditLineForm::withExtras(
        *chosenLine_, plateField_->text(), kilometresField_->text(), remarksField_->text());
    // Wrapped as a variant because the dialog shell carries untyped results; lineOf() unwraps it
    // for the caller waiting in openAndAwait().
    finishWith(QVariant::fromValue(line));
}
