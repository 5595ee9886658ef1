/*
 * Fetches the economic activities for an identification number, narrows them by typed text and
 * closes with the tapped one. received_ holds the list from the latest stream event, and is empty
 * while loading or after an error; shown_ is the filtered part on screen. Both a new event and a
 * change of the search text end in showActivities(), which rebuilds shown_ and the rows together.
 * filter_ outlives the events, so text typed before the list arrives is applied once it does.
 */
#include "screens/main/search_economic_activity_dialog.h"

#include "bloc/search_economic_activity_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/repository.h"
#include "resources/search_text_field.h"
#include "screens/main/search_results_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kSpacing = 16;

} // namespace

SearchEconomicActivityDialog::SearchEconomicActivityDialog(HttpClient client, QString number,
                                                           QWidget* parent, int searchDebounceMs)
    : DialogShell(parent),
      bloc_(new SearchEconomicActivityBloc(Repository(ApiProvider(std::move(client))), this)),
      number_(std::move(number)) {
    setObjectName(QStringLiteral("searchEconomicActivityDialog"));
    setAccessibleName(kTitle);
    // Escape does what "CANCELAR" does.
    setClosableByEscape(true);
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    QLabel* title =
        CustomWidgets::getText(card(), kTitle, kTitleFontSize, QFont::DemiBold, Theme::text);
    title->setObjectName(QStringLiteral("activityTitle"));
    layout->addWidget(title);

    searchField_ = new SearchTextField([this](const QString& text) { onSearchText(text); },
                                       searchDebounceMs, card());
    searchField_->setObjectName(QStringLiteral("activitySearchField"));
    layout->addWidget(searchField_);

    // A retry asks again for the same number and leaves the typed filter as it is.
    results_ = new SearchResultsView([this] { bloc_->retry(number_); }, kMaxRowsHeight, card());
    connect(results_, &SearchResultsView::rowChosen, this,
            &SearchEconomicActivityDialog::chooseActivity);
    layout->addWidget(results_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    QPushButton* cancel = CustomWidgets::getBorderButton(card(), QStringLiteral("CANCELAR"),
                                                         QSize(0, Theme::confirmPictureHeight),
                                                         [this] { dismiss(); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addStretch(1);
    buttons->addWidget(cancel, 1);
    layout->addLayout(buttons);

    connect(this, &DialogShell::closedWith, bloc_, &SearchEconomicActivityBloc::dispose);
    // The listener is attached before the fetch starts, so no event of the search can be missed.
    bloc_->activities().listen(
        this, [this](const Stream<QList<EconomicActivity>>::Event& event) { onActivities(event); });
    bloc_->fetchActivities(number_);
    // Typing can start at once, even before the list has arrived.
    searchField_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

SearchEconomicActivityDialog::~SearchEconomicActivityDialog() = default;

QCoro::Task<std::optional<EconomicActivity>>
SearchEconomicActivityDialog::openAndAwait(QWidget* parent, HttpClient client, QString number) {
    DialogShell* dialog = showDialogWithInsets(
        parent, false, new SearchEconomicActivityDialog(std::move(client), std::move(number)));
    co_return activityOf(co_await DialogShell::awaitResult(dialog));
}

std::optional<EconomicActivity>
SearchEconomicActivityDialog::activityOf(const std::optional<QVariant>& result) {
    // A dialog closed without a choice carries no result. The type test keeps a variant of another
    // type from turning into a default activity that looks chosen.
    if (!result || !result->canConvert<EconomicActivity>())
        return std::nullopt;
    return result->value<EconomicActivity>();
}

void SearchEconomicActivityDialog::onActivities(
    const Stream<QList<EconomicActivity>>::Event& event) {
    if (hasClosed())
        return;
    // A loading or error event clears the list, so search text arriving meanwhile is only
    // remembered and does not replace the message on screen.
    received_ = event.value;
    if (event.value)
        showActivities();
    else if (event.error)
        results_->showLostConnection();
    else
        results_->showLoading();
}

void SearchEconomicActivityDialog::onSearchText(const QString& text) {
    // The search field reports its text after a delay, which can end once the dialog has closed.
    if (hasClosed())
        return;
    if (text.isEmpty()) {
        // The whole list again, as the server last sent it: nothing is asked anew.
        filter_.clear();
        // Only a list that has arrived is replaced. Filling received_ earlier would make the test
        // below pass and draw rows over the loading or lost-connection state.
        if (received_)
            received_ = bloc_->fullList();
    } else {
        // Only truly empty text resets the list; spaces alone are passed to the filter as typed.
        filter_ = text;
    }
    if (received_)
        showActivities();
}

// received_ must hold a list, as it is dereferenced unchecked; both callers make sure of that.
void SearchEconomicActivityDialog::showActivities() {
    shown_ = SearchEconomicActivityBloc::filter(*received_, filter_);
    QList<QStringList> rows;
    rows.reserve(shown_.size());
    for (const EconomicActivity& activity : shown_)
        rows.append({activity.codEconomicActivity, activity.dsEconomicActivity});
    // The code column has a fixed width and the activity takes the rest. The focus is not moved to
    // the rows: this runs after each change of the search text, and moving it would interrupt
    // typing.
    results_->showRows({{kCodeCaption, 0, kCodeWidth}, {kActivityCaption, 1, 0}}, rows);
}

// The row counts within the filtered list, not the received one: if shown_ holds B and D out of A
// to D, row 1 is D. An index outside shown_, or a tap after closing, is ignored.
void SearchEconomicActivityDialog::chooseActivity(int row) {
    if (hasClosed() || row < 0 || row >= shown_.size())
        return;
    finishWith(QVariant::fromValue(shown_[row]));
}
