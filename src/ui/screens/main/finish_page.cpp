#include "screens/main/finish_page.h"

#include "bloc/document_bloc.h"
#include "bloc/document_composer.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/icon_text.h"
#include "resources/local_manager.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/utils.h"
#include "screens/main/customer_form.h"
#include "screens/main/payment_method_buttons.h"
#include "screens/main/sale_document_issuer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 30;
constexpr int kColumnSpacing = 32;
constexpr int kSpacing = 12;
constexpr int kInfoFontSize = 17;
constexpr int kPumpNumberFontSize = 48;
constexpr QSize kPumpPictureSize(80, 100);
constexpr int kFormMinWidth = 420;
constexpr int kFormMaxWidth = 720;
constexpr int kPaymentMinWidth = 220;
constexpr int kPaymentMaxWidth = 320;
constexpr QSize kBottomButtonSize(220, Theme::confirmPictureHeight);

const QString kCredit = QStringLiteral("CC");
const QString kPrepaid = QStringLiteral("PP");

void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

QString fullName(const User& user) {
    return user.name.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString());
}

// The pump with the saved-document mark: the pump picture with the saving picture over it.
// A missing picture leaves its layer out; the picture keeps its size either way.
QPixmap pumpPicture(const QSize& size, qreal ratio) {
    QPixmap canvas(size * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QString& name : {QStringLiteral("pump_info"), QStringLiteral("pump_saving")}) {
        const QPixmap layer = CustomWidgets::picture(name);
        if (layer.isNull())
            continue;
        const QSize fitted = layer.size().scaled(size, Qt::KeepAspectRatio);
        QRect area(QPoint(), fitted);
        area.moveCenter(QRect(QPoint(), size).center());
        painter.drawPixmap(area, layer);
    }
    return canvas;
}

// The dispensed amount as the pump reported it, in the product's currency.
QString amountText(const std::optional<Product>& product, const std::optional<Pump>& pump) {
    const QString symbol = product ? product->codeSymbol.value_or(QString()) : QString();
    const std::optional<double> amount =
        pump && pump->hasAmount() ? Utils::parseDecimal(*pump->amount) : std::optional<double>();
    return symbol + Utils::priceFormat(amount.value_or(0.0));
}

} // namespace

FinishPage::FinishPage(HttpClient client, User user, PageCallbacks callbacks, QWidget* parent)
    : QWidget(parent), client_(client), user_(std::move(user)),
      issuer_(new SaleDocumentIssuer(client, std::move(callbacks), this)) {
    setObjectName(QStringLiteral("finishPage"));
    // A click on the page's empty area takes the focus off the fields.
    setFocusPolicy(Qt::ClickFocus);
    fill(this, Theme::white);
    const LocalManager& cache = LocalManager::instance();
    authorization_ = cache.pumpContinueResponse.authorization;
    product_ = cache.pumpContinueResponse.product;
    pump_ = cache.pumpContinueResponse.pumpData;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("finishScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fill(scroll_->viewport(), Theme::white);
    scroll_->setWidget(buildPanel());
    layout->addWidget(scroll_, 1);
    layout->addWidget(buildButtons());

    // The form opens as the take-over left the sale: a line client's customer, locked.
    const std::optional<AuthorizationCustomer>& lineClient = authorization_.authorizationCustomer;
    form_->open(cache.documentTypes, cache.customer, lineClient.has_value());
    if (lineClient && !cache.customer)
        form_->showIdentity(
            lineClient->idTypeIdentification, lineClient->cdIdentification.value_or(QString()),
            lineClient->name.value_or(QString()), lineClient->lastName.value_or(QString()));
    payments_->setMethods(cache.paymentMethods);
    refreshCustomerName();
}

FinishPage::~FinishPage() = default;

QSize FinishPage::minimumSizeHint() const {
    // A small window scrolls the columns or hides them instead of growing.
    return {0, 0};
}

QString FinishPage::paymentTypeCaption(const std::optional<QString>& typeTransaction) {
    if (typeTransaction == kCredit)
        return QStringLiteral("CRÉDITO");
    if (typeTransaction == kPrepaid)
        return QStringLiteral("PREPAGO");
    return QStringLiteral("CONTADO");
}

bool FinishPage::isBusy() const {
    return issuer_->isBusy();
}

// ---- building ----

QWidget* FinishPage::buildPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("finishPanel"));
    fill(panel, Theme::white);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(kColumnSpacing);
    columns->addWidget(buildInfoColumn(), 0, Qt::AlignTop);

    form_ = new CustomerForm(client_, CustomerFormOptions{}, panel);
    form_->setMinimumWidth(kFormMinWidth);
    form_->setMaximumWidth(kFormMaxWidth);
    connect(form_, &CustomerForm::plateChanged, this,
            [this](const QString& plate) { plateRow_->setText(plate); });
    connect(form_, &CustomerForm::customerChanged, this, &FinishPage::refreshCustomerName);
    columns->addWidget(form_, 1, Qt::AlignTop);
    columns->addWidget(buildPaymentColumn(), 0, Qt::AlignTop);
    return panel;
}

QWidget* FinishPage::buildInfoColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("infoColumn"));
    column->setFixedWidth(kLeftColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(buildPumpNumber());

    paymentRow_ =
        addInfoRow(layout, QStringLiteral("abrir_turno"), QStringLiteral("paymentTypeRow"));
    paymentRow_->setText(paymentTypeCaption(authorization_.typeTransaction));
    plateRow_ = addInfoRow(layout, QStringLiteral("plate"), QStringLiteral("plateRow"));
    clientRow_ = addInfoRow(layout, QStringLiteral("client"), QStringLiteral("clientRow"));
    addInfoRow(layout, QStringLiteral("operator2"), QStringLiteral("attendantRow"))
        ->setText(fullName(user_));
    addInfoRow(layout, QStringLiteral("nozzle"), QStringLiteral("productRow"))
        ->setText(product_ ? product_->productName.value_or(QString()) : QString());
    addInfoRow(layout, QStringLiteral("cart"), QStringLiteral("amountCaptionRow"))
        ->setText(QStringLiteral("MONTO"));
    addInfoRow(layout, QStringLiteral("ammount"), QStringLiteral("amountRow"))
        ->setText(amountText(product_, pump_));
    methodRow_ = addInfoRow(layout, QStringLiteral("money2"), QStringLiteral("paymentMethodRow"));
    return column;
}

QWidget* FinishPage::buildPumpNumber() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("pumpRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    auto* picture = new QLabel(row);
    picture->setObjectName(QStringLiteral("pumpPicture"));
    picture->setFixedSize(kPumpPictureSize);
    picture->setPixmap(pumpPicture(kPumpPictureSize, devicePixelRatioF()));
    QLabel* number = CustomWidgets::getText(row, pump_ ? pump_->fp.value_or(QString()) : QString(),
                                            kPumpNumberFontSize, QFont::Bold, Theme::brand);
    number->setObjectName(QStringLiteral("pumpNumber"));
    number->setAccessibleName(QStringLiteral("Bomba ") + number->text());
    layout->addWidget(picture);
    layout->addWidget(number, 1);
    return row;
}

IconText* FinishPage::addInfoRow(QVBoxLayout* layout, const QString& picture, const QString& name) {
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

QWidget* FinishPage::buildPaymentColumn() {
    payments_ = new PaymentMethodButtons;
    payments_->setMinimumWidth(kPaymentMinWidth);
    payments_->setMaximumWidth(kPaymentMaxWidth);
    connect(payments_, &PaymentMethodButtons::chosenChanged, this, &FinishPage::refreshPaymentName);
    return payments_;
}

QWidget* FinishPage::buildButtons() {
    buttonRow_ = new QWidget(this);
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

void FinishPage::refreshCustomerName() {
    clientRow_->setText(DocumentBloc::customerDisplayName(form_->customer()));
}

void FinishPage::refreshPaymentName() {
    const std::optional<PaymentMethod>& chosen = payments_->chosen();
    methodRow_->setText(chosen ? chosen->name.value_or(QString()).toUpper() : QString());
}

void FinishPage::updateVisibility() {
    scroll_->setVisible(Theme::showsPageContent(this));
    buttonRow_->setVisible(Theme::showsPageButtons(this));
}

void FinishPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisibility();
}

void FinishPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateVisibility();
}

// ---- finishing ----

void FinishPage::requestFinish() {
    finish();
}

QCoro::Task<void> FinishPage::finish() {
    // Checked before anything else: a press while a document is on its way, or after it was
    // issued, sends nothing.
    if (!issuer_->canIssue())
        co_return;
    setFocus(Qt::OtherFocusReason);
    if (!payments_->chosen()) {
        showErrorToast(this, kNoPaymentMethodText);
        co_return;
    }
    if (!form_->validate()) {
        // The messages show under their fields: bring the first into view.
        if (QWidget* field = form_->firstInvalidField())
            scroll_->ensureWidgetVisible(field);
        co_return;
    }
    const std::optional<DocumentRequest> request = compose();
    if (!request)
        co_return;
    co_await issuer_->issue(*request);
}

std::optional<DocumentRequest> FinishPage::compose() {
    const QString dispense = QStringLiteral("despacho");
    if (!product_ || !pump_) {
        showErrorToast(this, DocumentComposer::unreadableMessage(dispense));
        return std::nullopt;
    }
    const std::optional<DocumentRequest::Document> content =
        DocumentBloc::getDocument(authorization_, *payments_->chosen(), *product_, *pump_);
    if (!content) {
        showErrorToast(this, DocumentComposer::unreadableMessage(dispense));
        return std::nullopt;
    }
    const DocumentComposer::Result result = DocumentBloc::composer().composeDispense(
        form_->values(), *content, authorization_, *product_);
    // A customer built from the form stays the page's, so a second try sends the same one.
    form_->keepCustomer(result.customer);
    if (!result.ok()) {
        showErrorToast(this, result.error);
        return std::nullopt;
    }
    return result.request;
}

void FinishPage::goBack() {
    if (issuer_->isBusy())
        return;
    issuer_->goBack();
}
