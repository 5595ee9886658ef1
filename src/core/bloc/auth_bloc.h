#pragma once

#include "bloc/base_bloc.h"
#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "model/response/base_response.h"
#include "model/response/login_response.h"
#include "model/user.h"
#include "resources/dropdown_item.h"
#include "resources/repository.h"

#include <optional>
#include <qcoro/qcorotask.h>

// Binds the terminal to a server and signs a user in.
class AuthBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit AuthBloc(Repository repository, QObject* parent = nullptr);

    // Stores the address, then checks it. Nothing when the call failed.
    QCoro::Task<std::optional<BaseResponse>> validateServer(QString address);
    QCoro::Task<std::optional<LoginResponse>> validateUser(QString user, QString password);

    void setServerUrl(const QString& address = QString());
    void setUser(const std::optional<User>& user);
    // Marks the stored user as having completed the sign-in on this terminal.
    void setUserLogged();
    void setBusinessGroup(const std::optional<BusinessGroup>& group);
    void setCompany(const std::optional<Company>& company);
    void setOperationCenter(const std::optional<OperationCenter>& station);
    void setSocketUrl(const QString& address);

    static QList<DropdownItem<BusinessGroup>>
    getBusinessGroups(const std::optional<QList<BusinessGroup>>& groups);
    static QList<DropdownItem<Company>>
    getCompanies(const std::optional<QList<Company>>& companies);

private:
    Repository repository_;
};
