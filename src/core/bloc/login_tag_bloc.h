#pragma once

#include "bloc/base_bloc.h"
#include "model/response/login_tag_response.h"
#include "resources/repository.h"

#include <optional>
#include <qcoro/qcorotask.h>

// Signs an attendant in with the NFC tag and keeps a successful login for the pages that follow:
// the whole reply in the attendant cache, its token for every later call, and the company's
// pump-feed address.
class LoginTagBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit LoginTagBloc(Repository repository, QObject* parent = nullptr);

    // The reply, successful or not; nothing when the call failed in transport or decoding, or
    // when a success lacks the token, the company or the company's pump-feed address (nothing
    // is stored then). The tag is sent as given: the caller trims it.
    QCoro::Task<std::optional<LoginTagResponse>> validateUser(QString tag);

    // Whether a successful reply carries everything a login stores.
    static bool isComplete(const LoginTagResponse& response);
    // Keeps a complete successful login for the pages that follow: the reply in the attendant
    // cache, and the company's pump-feed address when it differs from the stored one. (The
    // token is stored separately, as the calls that follow the login need it first.)
    static void keepLogin(const LoginTagResponse& response);

    // The alert texts of a login whose shift does not allow the work asked for.
    static QString shiftNotOpenMessage();
    // The station's current shift, the attendant's open shift and the day it was opened (as
    // "dd/MM/yyyy h:mm a"; a date in another form is shown as received).
    static QString shiftMismatchMessage(const LoginTagResponse& response);

private:
    static QCoro::Task<std::optional<LoginTagResponse>>
    storeLogin(QCoro::Task<LoginTagResponse> call);

    Repository repository_;
};
