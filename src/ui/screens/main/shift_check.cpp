/*
 * Runs one tag login in a dialog and hands its response to the bloc, whose verdict becomes the
 * coroutine's result; context and bloc are borrowed, so both are watched through QPointers across
 * the wait.
 */
#include "screens/main/shift_check.h"

#include "bloc/working_day_bloc.h"
#include "resources/dialog_inset_defeat.h"
#include "screens/main/login_tag_dialog.h"

#include <QPointer>
#include <QWidget>

const QString ShiftCheck::kHowChecked =
    QStringLiteral("Identifíquese con su TAG para verificarlo.");

QCoro::Task<CheckOutcome> ShiftCheck::byTagLogin(QWidget* context, HttpClient client,
                                                 WorkingDayBloc* bloc, UncertainNotice notice) {
    const QPointer<QWidget> shown(context);
    const QPointer<WorkingDayBloc> alive(bloc);
    auto* login = new LoginTagDialog(std::move(client), false);
    DialogShell* dialog = showDialogWithInsets(context, false, login);
    // Over the tag dialog, where the attendant looks now.
    notice.showChecking(dialog);
    const std::optional<LoginTagResponse> response =
        LoginTagDialog::responseOf(co_await DialogShell::awaitResult(dialog));
    // Without the bloc nothing can judge the login, so the outcome stays unknown and no message is
    // shown.
    if (!alive)
        co_return CheckOutcome::unknown;
    const CheckOutcome outcome = alive->checkShift(response);
    if (shown && outcome != CheckOutcome::done)
        notice.showOutcome(shown, outcome);
    co_return outcome;
}
