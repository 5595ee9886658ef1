/*
 * Shows one of three stacked views, a spinner, a retry notice or the sale form, according to the
 * catalogue events of its bloc. The constructor builds all three, starts on the spinner,
 * subscribes and only then fetches; onCatalogues() switches the view and fills the form once.
 * After that compose() hands the form values, the lines and the payment method to the bloc.
 */
#include "screens/main/invoice_page.h"

#include "resources/api_provider.h"
#include "resources/first_page_error_indicator.h"
#include "resources/icon_text.h"
#include "resources/repository.h"
#include "resources/spinner.h"
#include "screens/main/customer_form.h"
#include "screens/main/payment_method_buttons.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

CustomerFormOptions invoiceFormOptions() {
    CustomerFormOptions options;
    options.nameChangeClearsActivity = false;
    options.activityIconFollowsNumber = true;
    return options;
}

} // namespace

// The client is passed to the base without a move because the bloc's repository needs it again in
// the same initializer list.
InvoicePage::InvoicePage(HttpClient client, User user, QList<OrderItem> lines,
                         PageCallbacks callbacks, QWidget* parent)
    : SaleDocumentPage(client, std::move(user), std::move(callbacks), invoiceFormOptions(), parent),
      lines_(std::move(lines)), bloc_(new InvoiceBloc(Repository(ApiProvider(client)), this)) {
    setObjectName(QStringLiteral("invoicePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    states_ = new QStackedWidget(this);
    states_->setObjectName(QStringLiteral("invoiceStates"));
    loading_ = new QWidget(states_);
    loading_->setObjectName(QStringLiteral("invoiceLoading"));
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new Spinner(loading_), 0, Qt::AlignCenter);
    states_->addWidget(loading_);
    lostConnection_ = new FirstPageErrorIndicator([this] { bloc_->retry(); }, states_);
    states_->addWidget(lostConnection_);
    // Built up front while hidden, so onCatalogues() only has to fill it and bring it to the
    // front.
    content_ = buildContent();
    states_->addWidget(content_);
    states_->setCurrentWidget(loading_);
    layout->addWidget(states_);
    // An unreadable line leaves the amount empty; "TERMINAR" then says why nothing is sent.
    amountRow()->setText(bloc_->totalText(lines_).value_or(QString()));

    // Listen first, so the first answer is never missed.
    bloc_->data().listen(
        this, [this](const Stream<InvoiceBloc::Catalogues>::Event& event) { onCatalogues(event); });
    bloc_->fetchData();
}

// The bloc is a child of the page and is deleted after this body; dispose() runs while the page's
// own members still exist.
InvoicePage::~InvoicePage() {
    bloc_->dispose();
}

void InvoicePage::onCatalogues(const Stream<InvoiceBloc::Catalogues>::Event& event) {
    // Also drops a late error, so a loaded form is not replaced by the retry notice.
    if (loaded_)
        return;
    if (!event.value) {
        // An event with neither value nor error means loading and brings the spinner back.
        states_->setCurrentWidget(event.error ? static_cast<QWidget*>(lostConnection_) : loading_);
        return;
    }
    // Only the first arrival fills the form: a later one never resets what was typed.
    loaded_ = true;
    // Opens with no known customer and nothing locked. The pair holds the document types first and
    // the payment methods second.
    form()->open(event.value->first, std::nullopt, false);
    paymentButtons()->setMethods(event.value->second);
    refreshCustomerName();
    states_->setCurrentWidget(content_);
}

QString InvoicePage::saleKindText() const {
    return QStringLiteral("CONTADO");
}

QString InvoicePage::customerName(const std::optional<Customer>& customer) const {
    return InvoiceBloc::customerDisplayName(customer);
}

// A payment method must already be chosen, since chosen() is dereferenced unchecked.
std::optional<DocumentRequest> InvoicePage::compose() {
    return accept(bloc_->compose(form()->values(), lines_, *paymentButtons()->chosen()));
}
