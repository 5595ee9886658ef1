/*
 * Lays out the columns and the button row shared by the issuing pages, and turns a press of the
 * finish button into a single request for the issuer. The form and the payment buttons report
 * changes through signals, which rewrite the matching rows of the left column. finish() checks the
 * issuer, the payment method and the form in that order, then asks the derived page's compose()
 * for the request and stops at the first step that fails. The constructor leaves the content
 * unbuilt: buildContent() calls virtual hooks, so the derived page calls it once its own data is
 * ready.
 */
#include "screens/main/sale_document_page.h"

#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/icon_text.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/touch_scrolling.h"
#include "screens/main/payment_method_buttons.h"
#include "screens/main/sale_document_issuer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 30;
constexpr int kColumnSpacing = 32;
constexpr int kSpacing = 12;
constexpr int kInfoFontSize = 17;
// With the 250 px left column and two 32 px gaps, the two minimum widths give 250 + 420 + 220 + 64
// = 954 px. A viewport narrower than that gets the horizontal scroll bar.
constexpr int kFormMinWidth = 420;
constexpr int kFormMaxWidth = 720;
constexpr int kPaymentMinWidth = 220;
constexpr int kPaymentMaxWidth = 320;
constexpr QSize kBottomButtonSize(220, Theme::confirmPictureHeight);

// A plain child widget does not paint its own background, so the palette colour shows only with
// auto-fill switched on.
void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A missing part counts as empty but the separating space stays: "Ana" without a last name gives
// "Ana ".
QString fullName(const User& user) {
    return user.name.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString());
}

} // namespace

// The callbacks are moved into the issuer, so the page keeps none and leaves only through issuer_.
// The content pointers stay null until buildContent() runs.
SaleDocumentPage::SaleDocumentPage(HttpClient client, User user, PageCallbacks callbacks,
                                   CustomerFormOptions options, QWidget* parent)
    : QWidget(parent), client_(client), user_(std::move(user)), options_(options),
      issuer_(new SaleDocumentIssuer(client, std::move(callbacks), this)) {
    // A click on the page's empty area takes the focus off the fields.
    setFocusPolicy(Qt::ClickFocus);
    fill(this, Theme::white);
}

SaleDocumentPage::~SaleDocumentPage() = default;

QSize SaleDocumentPage::minimumSizeHint() const {
    // A small window scrolls the columns or hides them instead of growing.
    return {0, 0};
}

bool SaleDocumentPage::isBusy() const {
    return issuer_->isBusy();
}

// ---- building ----

QWidget* SaleDocumentPage::buildContent() {
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("saleContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    scroll_ = new QScrollArea(content);
    scroll_->setObjectName(QStringLiteral("finishScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The panel grows with the viewport but is not squeezed below its minimum size; from there on
    // the scroll bars take over.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fill(scroll_->viewport(), Theme::white);
    // The panel is built without a parent because setWidget() takes ownership of it.
    scroll_->setWidget(buildPanel());
    TouchScrolling::enable(scroll_);
    // The scroll area has the only stretch, so it takes the spare height. The buttons sit outside
    // it and do not scroll away with the columns.
    layout->addWidget(scroll_, 1);
    layout->addWidget(buildButtons(content));
    return content;
}

QWidget* SaleDocumentPage::buildPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("finishPanel"));
    fill(panel, Theme::white);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(kColumnSpacing);
    // The form first: the left column shows what it holds.
    form_ = new CustomerForm(client_, options_, panel);
    form_->setMinimumWidth(kFormMinWidth);
    form_->setMaximumWidth(kFormMaxWidth);
    columns->addWidget(buildInfoColumn(), 0, Qt::AlignTop);
    // Connected after buildInfoColumn() has set plateRow_ and clientRow_, because both handlers
    // write to those rows without a null check.
    connect(form_, &CustomerForm::plateChanged, this,
            [this](const QString& plate) { plateRow_->setText(plate); });
    connect(form_, &CustomerForm::customerChanged, this, &SaleDocumentPage::refreshCustomerName);
    // Only the form has a stretch factor, so spare width goes to it first, up to its maximum of
    // 720 px.
    columns->addWidget(form_, 1, Qt::AlignTop);
    columns->addWidget(buildPaymentColumn(), 0, Qt::AlignTop);
    return panel;
}

// The calls run in the order the rows appear. Texts that stay the same are set here once; the rows
// kept in members are filled later, by the signals or by the derived page through amountRow().
QWidget* SaleDocumentPage::buildInfoColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("infoColumn"));
    column->setFixedWidth(kLeftColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    addLeadingRows(layout);
    addInfoRow(layout, QStringLiteral("abrir_turno"), QStringLiteral("paymentTypeRow"))
        ->setText(saleKindText());
    plateRow_ = addInfoRow(layout, QStringLiteral("plate"), QStringLiteral("plateRow"));
    clientRow_ = addInfoRow(layout, QStringLiteral("client"), QStringLiteral("clientRow"));
    addInfoRow(layout, QStringLiteral("operator2"), QStringLiteral("attendantRow"))
        ->setText(fullName(user_));
    addSoldRows(layout);
    addInfoRow(layout, QStringLiteral("cart"), QStringLiteral("amountCaptionRow"))
        ->setText(QStringLiteral("MONTO"));
    amountRow_ = addInfoRow(layout, QStringLiteral("ammount"), QStringLiteral("amountRow"));
    methodRow_ = addInfoRow(layout, QStringLiteral("money2"), QStringLiteral("paymentMethodRow"));
    return column;
}

// This hook and the next do nothing by default, so a page without extra rows need not override
// them.
void SaleDocumentPage::addLeadingRows(QVBoxLayout*) {}

void SaleDocumentPage::addSoldRows(QVBoxLayout*) {}

IconText* SaleDocumentPage::addInfoRow(QVBoxLayout* layout, const QString& picture,
                                       const QString& name) {
    // Created without a parent; adding it to the column's layout gives it one.
    IconText* row = CustomWidgets::getIconText(nullptr, picture);
    row->setObjectName(name);
    // A row without text keeps its picture at the start, in line with the others.
    row->layout()->setAlignment(Qt::AlignLeft);
    QFont font = row->font();
    font.setPixelSize(kInfoFontSize);
    font.setWeight(QFont::DemiBold);
    row->setFont(font);
    layout->addWidget(row);
    return row;
}

QWidget* SaleDocumentPage::buildPaymentColumn() {
    payments_ = new PaymentMethodButtons;
    payments_->setMinimumWidth(kPaymentMinWidth);
    payments_->setMaximumWidth(kPaymentMaxWidth);
    connect(payments_, &PaymentMethodButtons::chosenChanged, this,
            &SaleDocumentPage::refreshPaymentName);
    return payments_;
}

// The stretch between the two buttons holds the back button at the left edge and the finish button
// at the right.
QWidget* SaleDocumentPage::buildButtons(QWidget* parent) {
    buttonRow_ = new QWidget(parent);
    buttonRow_->setObjectName(QStringLiteral("finishButtons"));
    auto* layout = new QHBoxLayout(buttonRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    backButton_ = CustomWidgets::getBorderButton(buttonRow_, QStringLiteral("REGRESAR"),
                                                 kBottomButtonSize, [this] { goBack(); });
    backButton_->setObjectName(QStringLiteral("backButton"));
    finishButton_ = CustomWidgets::getConfirmButton(
        buttonRow_, QStringLiteral("TERMINAR"), [this] { requestFinish(); }, kBottomButtonSize);
    finishButton_->setObjectName(QStringLiteral("finishButton"));
    layout->addWidget(backButton_);
    layout->addStretch(1);
    layout->addWidget(finishButton_);
    return buttonRow_;
}

// ---- drawing ----

void SaleDocumentPage::refreshCustomerName() {
    clientRow_->setText(customerName(form_->customer()));
}

// Without a choice, or with a method that has no name, the row's text is cleared so that no
// earlier method stays on show.
void SaleDocumentPage::refreshPaymentName() {
    const std::optional<PaymentMethod>& chosen = payments_->chosen();
    methodRow_->setText(chosen ? chosen->name.value_or(QString()).toUpper() : QString());
}

void SaleDocumentPage::updateVisibility() {
    // Resize and show events can arrive before buildContent() has run. That call creates
    // buttonRow_ as well, so checking scroll_ covers both.
    if (!scroll_)
        return;
    scroll_->setVisible(Theme::showsPageContent(this));
    buttonRow_->setVisible(Theme::showsPageButtons(this));
}

void SaleDocumentPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisibility();
}

void SaleDocumentPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateVisibility();
}

// ---- finishing ----

void SaleDocumentPage::requestFinish() {
    // The returned task is dropped on purpose: a QCoro task starts when called and runs on without
    // its handle, so the click handler returns at once.
    finish();
}

QCoro::Task<void> SaleDocumentPage::finish() {
    // Checked before anything else: a press while a document is on its way, or after it was
    // issued, sends nothing.
    if (!issuer_->canIssue() || !form_)
        co_return;
    // Takes the focus off the field being edited, so that whatever the field does on losing it
    // comes before the form is validated and read.
    setFocus(Qt::OtherFocusReason);
    if (!payments_->chosen()) {
        showErrorToast(this, kNoPaymentMethodText);
        co_return;
    }
    if (!form_->validate()) {
        // The messages show under their fields: bring them into view, from the last up to the
        // first, so all of them show when they fit and the first always does.
        const QList<QWidget*> invalid = form_->invalidFields();
        // first() and last() require a non-empty list.
        if (!invalid.isEmpty()) {
            const int margin = TouchScrolling::kFocusMargin;
            scroll_->ensureWidgetVisible(invalid.last(), margin, margin);
            scroll_->ensureWidgetVisible(invalid.first(), margin, margin);
        }
        co_return;
    }
    const std::optional<DocumentRequest> request = compose();
    if (!request)
        co_return;
    // The outcome is ignored because the issuer itself tells the attendant how the issue went.
    co_await issuer_->issue(*request);
}

std::optional<DocumentRequest> SaleDocumentPage::accept(DocumentComposer::Result result) {
    // A customer built from the form stays the page's, so a second try sends the same one.
    form_->keepCustomer(result.customer);
    if (!result.ok()) {
        showErrorToast(this, result.error);
        return std::nullopt;
    }
    // result is this call's own copy, so its request can be moved out.
    return std::move(result.request);
}

void SaleDocumentPage::goBack() {
    // A press during a request is dropped, not queued; the attendant has to press again after the
    // reply.
    if (issuer_->isBusy())
        return;
    issuer_->goBack();
}
