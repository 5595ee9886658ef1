/*
 * Flattens the optional records of a login into one set of ids and writes that set as JSON, so a
 * partial login still gives an operation, with some ids absent.
 */
#include "model/operation.h"

#include "resources/json_io.h"

Operation Operation::fromLogin(const LoginTagResponse& login) {
    Operation operation;
    if (login.company) {
        operation.idBussinesGroup = login.company->idBusinessGroup;
        operation.idCompany = login.company->idCompany;
        operation.idCountry = login.company->idCountry;
    }
    // The list may be absent or present but empty, and first() must not be called on an empty
    // QList, so both are checked. With two stations, the second is ignored.
    if (login.operationCenter && !login.operationCenter->isEmpty()) {
        const OperationCenter& station = login.operationCenter->first();
        operation.idOperationCenter = station.idOperationCenter;
        operation.idSalesAgent = station.idSalesAgent;
    }
    if (login.salePoint)
        operation.idSalesPoint = login.salePoint->idSalePoint;
    if (login.working)
        operation.idWorkingDay = login.working->idWorkingDay;
    return operation;
}

Json Operation::toJson() const {
    Json json = Json::object();
    JsonIo::writeText(json, "idBussinesGroup", idBussinesGroup);
    JsonIo::writeText(json, "idCompany", idCompany);
    JsonIo::writeText(json, "idCountry", idCountry);
    JsonIo::writeText(json, "idOperationCenter", idOperationCenter);
    JsonIo::writeText(json, "idSalesAgent", idSalesAgent);
    JsonIo::writeText(json, "idSalesPoint", idSalesPoint);
    JsonIo::writeText(json, "idWorkingDay", idWorkingDay);
    return json;
}
