#pragma once

#include "bloc/base_bloc.h"
#include "model/response/base_response.h"
#include "resources/repository.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Has the station print an issued document on the chosen document printer.
class PrintBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit PrintBloc(Repository repository, QObject* parent = nullptr);

    // The envelope, or nothing when the call failed in transport or decoding.
    QCoro::Task<std::optional<BaseResponse>> print(QString documentKey);

private:
    Repository repository_;
};
