#pragma once

#include "resources/call_result.h"
#include "resources/http_client.h"
#include "resources/uncertain_notice.h"

#include <qcoro/qcorotask.h>

class QWidget;
class WorkingDayBloc;

// After an open or close of the shift that got no answer, the attendant's next tag login tells
// what the station holds: whether the attendant now has an open working day, and which. The
// tag dialog opens at once (without its shift check) with the notice of what is being checked
// over it; what the login says is left to the bloc, and a result other than done is told on
// the context once the dialog closed. A done result is the caller's to carry on with, as after
// a success.
class ShiftCheck {
public:
    static QCoro::Task<CheckOutcome> byTagLogin(QWidget* context, HttpClient client,
                                                WorkingDayBloc* bloc, UncertainNotice notice);

    // "Identifíquese con su TAG para verificarlo."
    static const QString kHowChecked;
};
