#pragma once

#include "model/economic_activity.h"
#include "resources/dialog_shell.h"
#include "resources/http_client.h"
#include "resources/stream.h"
#include "resources/theme.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class SearchEconomicActivityBloc;
class SearchResultsView;
class SearchTextField;

// The economic activities registered for an identification number. The list is loaded once
// when the dialog opens (and again on a tap of the lost-connection text); the search field
// narrows it on the terminal, a second after the last keystroke, to the activities whose code
// or description contains the typed text (letter case aside); emptying the field shows the
// whole list again, without asking the server. A tap on an activity closes the dialog with it,
// "CANCELAR" closes it with nothing.
class SearchEconomicActivityDialog : public DialogShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;
    static constexpr int kMaxHeight = 700;
    static constexpr int kMaxRowsHeight = 400;
    static constexpr int kCodeWidth = 110;

    static inline const QString kTitle = QStringLiteral("Actividad Económica");
    static inline const QString kCodeCaption = QStringLiteral("Código");
    static inline const QString kActivityCaption = QStringLiteral("Actividad Económica");

    // searchDebounceMs: how long the filter waits after the last keystroke (tests shorten it).
    SearchEconomicActivityDialog(HttpClient client, QString number, QWidget* parent = nullptr,
                                 int searchDebounceMs = Theme::searchDebounceMs);
    ~SearchEconomicActivityDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the chosen activity once it closes, or nothing.
    static QCoro::Task<std::optional<EconomicActivity>>
    openAndAwait(QWidget* parent, HttpClient client, QString number);
    // The activity a closed dialog carries, or nothing.
    static std::optional<EconomicActivity> activityOf(const std::optional<QVariant>& result);

    QString number() const { return number_; }
    QString filterText() const { return filter_; }
    // The activities listed now: the received list, narrowed by the filter.
    const QList<EconomicActivity>& shownActivities() const { return shown_; }
    SearchTextField* searchField() const { return searchField_; }
    SearchResultsView* results() const { return results_; }

    // The field reported a text.
    void onSearchText(const QString& text);
    // A row was tapped.
    void chooseActivity(int row);

private:
    void onActivities(const Stream<QList<EconomicActivity>>::Event& event);
    void showActivities();

    SearchEconomicActivityBloc* bloc_;
    QString number_;
    QString filter_;
    // The last list the search delivered, or nothing while loading or after a failure.
    std::optional<QList<EconomicActivity>> received_;
    QList<EconomicActivity> shown_;
    SearchTextField* searchField_ = nullptr;
    SearchResultsView* results_ = nullptr;
};
