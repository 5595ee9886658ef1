/*
 * Searches customers by name and hands the chosen one to the awaiting caller. The constructor
 * subscribes to the bloc's stream and starts the search; onCustomers() turns each event into rows,
 * a loading state or the lost-connection text. customers_ is the list behind the visible rows, so
 * a row index from the results view leads straight to its customer. The choice travels as a
 * QVariant through the dialog's close, and openAndAwait() unpacks it with customerOf().
 */
#include "screens/main/search_client_dialog.h"

#include "bloc/search_client_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/repository.h"
#include "resources/theme.h"
#include "screens/main/search_results_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kSpacing = 16;
// The identification columns take one share each, the name three, the last name one.
constexpr int kNameWeight = 3;

QString textOf(const std::optional<QString>& value) {
    return value.value_or(QString());
}

} // namespace

SearchClientDialog::SearchClientDialog(HttpClient client, QString name, QWidget* parent)
    : DialogShell(parent),
      bloc_(new SearchClientBloc(Repository(ApiProvider(std::move(client))), this)),
      name_(std::move(name)) {
    setObjectName(QStringLiteral("searchClientDialog"));
    setAccessibleName(kTitle);
    // Escape does what "CANCELAR" does.
    setClosableByEscape(true);
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    // The card widens up to its maximum of 760 pixels, while its height follows the content up to
    // 700.
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    QLabel* title =
        CustomWidgets::getText(card(), kTitle, kTitleFontSize, QFont::DemiBold, Theme::text);
    title->setObjectName(QStringLiteral("searchClientTitle"));
    layout->addWidget(title);

    // A retry repeats the search with the name the dialog was opened with, which is why name_ is
    // kept.
    results_ = new SearchResultsView([this] { bloc_->retry(name_); }, kMaxRowsHeight, card());
    connect(results_, &SearchResultsView::rowChosen, this, &SearchClientDialog::chooseCustomer);
    layout->addWidget(results_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    QPushButton* cancel = CustomWidgets::getBorderButton(card(), QStringLiteral("CANCELAR"),
                                                         QSize(0, Theme::confirmPictureHeight),
                                                         [this] { dismiss(); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The left half stays empty.
    buttons->addStretch(1);
    buttons->addWidget(cancel, 1);
    layout->addLayout(buttons);

    connect(this, &DialogShell::closedWith, bloc_, &SearchClientBloc::dispose);
    // Listen first, so the first answer is never missed.
    bloc_->customers().listen(
        this, [this](const Stream<QList<Customer>>::Event& event) { onCustomers(event); });
    bloc_->fetchCustomers(name_);
}

SearchClientDialog::~SearchClientDialog() = default;

QCoro::Task<std::optional<Customer>>
SearchClientDialog::openAndAwait(QWidget* parent, HttpClient client, QString name) {
    DialogShell* dialog = showDialogWithInsets(
        parent, false, new SearchClientDialog(std::move(client), std::move(name)));
    co_return customerOf(co_await DialogShell::awaitResult(dialog));
}

// Closing without a choice gives no result. The type is tested as well, because value() on a
// variant of another type returns a default Customer, which would pass for a real choice.
std::optional<Customer> SearchClientDialog::customerOf(const std::optional<QVariant>& result) {
    if (!result || !result->canConvert<Customer>())
        return std::nullopt;
    return result->value<Customer>();
}

// The texts must stay in the order of the columns in showCustomers(). A missing value becomes
// empty text instead of being left out, so there are exactly three texts, or four with the last
// name. A last name of spaces only becomes empty; any other keeps its spaces.
QStringList SearchClientDialog::rowTexts(const Customer& customer, bool withLastName) {
    QStringList texts{textOf(customer.nmIdentification), textOf(customer.cdIdentification),
                      textOf(customer.name)};
    if (withLastName) {
        const QString lastName = textOf(customer.lastName);
        texts << (lastName.trimmed().isEmpty() ? QString() : lastName);
    }
    return texts;
}

void SearchClientDialog::onCustomers(const Stream<QList<Customer>>::Event& event) {
    if (hasClosed())
        return;
    // Without a value the list is emptied, so a row index that still arrives while loading or
    // after an error chooses nothing. An empty list is still a value and goes to showCustomers(),
    // not to the loading state.
    customers_ = event.value.value_or(QList<Customer>{});
    if (event.value)
        showCustomers();
    else if (event.error)
        results_->showLostConnection();
    else
        results_->showLoading();
}

void SearchClientDialog::showCustomers() {
    // Decided once for the whole list, and used for both the columns and the rows so that their
    // counts agree.
    const bool withLastName = SearchClientBloc::hasLastName(customers_);
    // Of the shares 1, 1 and 3, the name gets three fifths of the width; with the last-name column
    // it gets three sixths.
    QList<SearchResultsView::Column> columns{
        {kTypeCaption, 1, 0}, {kNumberCaption, 1, 0}, {kNameCaption, kNameWeight, 0}};
    if (withLastName)
        columns.append({kLastNameCaption, 1, 0});
    QList<QStringList> rows;
    rows.reserve(customers_.size());
    for (const Customer& customer : customers_)
        rows.append(rowTexts(customer, withLastName));
    results_->showRows(columns, rows);
    // The keyboard can walk the list at once: arrows move, Enter chooses.
    if (!rows.isEmpty())
        results_->focusFirstRow();
}

// Rows are shown in the order of customers_, so the index applies directly: with three customers,
// 0 to 2 are accepted. The closed test keeps a second tap from finishing the dialog again.
void SearchClientDialog::chooseCustomer(int row) {
    if (hasClosed() || row < 0 || row >= customers_.size())
        return;
    finishWith(QVariant::fromValue(customers_[row]));
}
