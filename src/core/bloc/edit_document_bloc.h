#pragma once

#include "bloc/base_bloc.h"
#include "model/request/edit_document_request.h"
#include "model/response/edit_document_response.h"
#include "resources/repository.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Amends the plate, kilometres and observations of an issued document.
class EditDocumentBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit EditDocumentBloc(Repository repository, QObject* parent = nullptr);

    // The reply (read over the sent body), or nothing when the call failed in transport or
    // decoding.
    QCoro::Task<std::optional<EditDocumentResponse>> edit(QString idTransaction,
                                                          EditDocumentRequest body);

private:
    Repository repository_;
};
