/*
 * Turns one finished dispense into a document request. The constructor copies the authorization,
 * product and pump out of the shared LocalManager cache, has the content built, then fills the
 * amount, the customer form and the payment buttons. The row builders and compose() read those
 * copies, so they must be set before buildContent() runs. compose() joins the copies with the form
 * values and the chosen payment method, and yields nothing when the dispense cannot be turned into
 * a document.
 */
#include "screens/main/finish_page.h"

#include "bloc/document_bloc.h"
#include "bloc/document_composer.h"
#include "resources/custom_widgets.h"
#include "resources/icon_text.h"
#include "resources/local_manager.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/utils.h"
#include "screens/main/customer_form.h"
#include "screens/main/payment_method_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 12;
constexpr int kPumpNumberFontSize = 48;
constexpr QSize kPumpPictureSize(80, 100);

const QString kCredit = QStringLiteral("CC");
const QString kPrepaid = QStringLiteral("PP");

// The pump with the saved-document mark: the pump picture with the saving picture over it.
// A missing picture leaves its layer out; the picture keeps its size either way.
QPixmap pumpPicture(const QSize& size, qreal ratio) {
    // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 an 80 x 100
    // picture gets a 160 x 200 canvas, and the code below still works in 80 x 100.
    QPixmap canvas(size * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The order is the stacking order: the saving picture must come second to lie over the pump.
    for (const QString& name : {QStringLiteral("pump_info"), QStringLiteral("pump_saving")}) {
        const QPixmap layer = CustomWidgets::picture(name);
        if (layer.isNull())
            continue;
        // Fits the layer inside the size without distorting it, then centres it. A square layer in
        // 80 x 100 becomes 80 x 80, with 10 free above and 10 below.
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
    // hasAmount() is tested before the amount is dereferenced. With no pump or no amount the row
    // shows a formatted zero, still behind the product's symbol.
    const std::optional<double> amount =
        pump && pump->hasAmount() ? Utils::parseDecimal(*pump->amount) : std::optional<double>();
    return symbol + Utils::priceFormat(amount.value_or(0.0));
}

} // namespace

FinishPage::FinishPage(HttpClient client, User user, PageCallbacks callbacks, QWidget* parent)
    : SaleDocumentPage(client, std::move(user), std::move(callbacks), CustomerFormOptions{},
                       parent) {
    setObjectName(QStringLiteral("finishPage"));
    const LocalManager& cache = LocalManager::instance();
    // Copies, not references: the page keeps showing the same dispense even if the cache is
    // refilled while it is open.
    authorization_ = cache.pumpContinueResponse.authorization;
    product_ = cache.pumpContinueResponse.product;
    pump_ = cache.pumpContinueResponse.pumpData;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildContent());
    amountRow()->setText(amountText(product_, pump_));

    // The form opens as the take-over left the sale: a line client's customer, locked.
    const std::optional<AuthorizationCustomer>& lineClient = authorization_.authorizationCustomer;
    // The lock follows the authorization's customer, not the cached one, so a line client stays
    // locked even when the cache holds no customer. In that case the identity carried by the
    // authorization is shown instead, with absent parts as empty text.
    form()->open(cache.documentTypes, cache.customer, lineClient.has_value());
    if (lineClient && !cache.customer)
        form()->showIdentity(
            lineClient->idTypeIdentification, lineClient->cdIdentification.value_or(QString()),
            lineClient->name.value_or(QString()), lineClient->lastName.value_or(QString()));
    paymentButtons()->setMethods(cache.paymentMethods);
    refreshCustomerName();
}

FinishPage::~FinishPage() = default;

// Compares the exact code; an absent type equals neither constant, so it falls through to
// "CONTADO", as does an unknown code.
QString FinishPage::paymentTypeCaption(const std::optional<QString>& typeTransaction) {
    if (typeTransaction == kCredit)
        return QStringLiteral("CRÉDITO");
    if (typeTransaction == kPrepaid)
        return QStringLiteral("PREPAGO");
    return QStringLiteral("CONTADO");
}

// ---- the left column ----

void FinishPage::addLeadingRows(QVBoxLayout* layout) {
    layout->addWidget(buildPumpNumber());
}

QString FinishPage::saleKindText() const {
    return paymentTypeCaption(authorization_.typeTransaction);
}

void FinishPage::addSoldRows(QVBoxLayout* layout) {
    // Without a product the row stays in place with empty text.
    addInfoRow(layout, QStringLiteral("nozzle"), QStringLiteral("productRow"))
        ->setText(product_ ? product_->productName.value_or(QString()) : QString());
}

QString FinishPage::customerName(const std::optional<Customer>& customer) const {
    return DocumentBloc::customerDisplayName(customer);
}

// The row is made without a parent; the layout it is added to takes it over. A missing pump, or
// one without a number, leaves the label empty.
QWidget* FinishPage::buildPumpNumber() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("pumpRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    auto* picture = new QLabel(row);
    picture->setObjectName(QStringLiteral("pumpPicture"));
    picture->setFixedSize(kPumpPictureSize);
    // The page's own pixel ratio is used because the new row is not in a window yet.
    picture->setPixmap(pumpPicture(kPumpPictureSize, devicePixelRatioF()));
    QLabel* number = CustomWidgets::getText(row, pump_ ? pump_->fp.value_or(QString()) : QString(),
                                            kPumpNumberFontSize, QFont::Bold, Theme::brand);
    number->setObjectName(QStringLiteral("pumpNumber"));
    number->setAccessibleName(QStringLiteral("Bomba ") + number->text());
    layout->addWidget(picture);
    layout->addWidget(number, 1);
    return row;
}

// ---- finishing ----

std::optional<DocumentRequest> FinishPage::compose() {
    const QString dispense = QStringLiteral("despacho");
    // Both halves of the dispense are dereferenced, so both must be present. chosen() is
    // dereferenced too: a payment method must have been chosen before compose() is called.
    const std::optional<DocumentRequest::Document> content =
        product_ && pump_ ? DocumentBloc::getDocument(authorization_, *paymentButtons()->chosen(),
                                                      *product_, *pump_)
                          : std::nullopt;
    // Reached when product or pump is absent and also when getDocument() yields nothing; both end
    // in the same message and no request.
    if (!content) {
        showErrorToast(this, DocumentComposer::unreadableMessage(dispense));
        return std::nullopt;
    }
    return accept(DocumentBloc::composer().composeDispense(form()->values(), *content,
                                                           authorization_, *product_));
}
