/*
 * Converts a sale point between its JSON record and a struct of optional texts. Reading and
 * writing are mirror images that repeat the same 17 keys by hand, so a new field needs a line in
 * both functions or it is lost when the record is written and read again. Values pass through as
 * text, with no parsing or range check.
 */
#include "model/sale_point.h"

#include "resources/json_io.h"

SalePoint SalePoint::fromJson(const Json& json) {
    // Rejects a non-object before any key lookup; the label names the record in the failure.
    JsonIo::requireObject(json, "sale point");
    SalePoint salePoint;
    salePoint.idCompany = JsonIo::readText(json, "id_company");
    salePoint.idWareHouse = JsonIo::readText(json, "id_ware_house");
    salePoint.warehouseCode = JsonIo::readText(json, "warehouse_code");
    salePoint.warehouseName = JsonIo::readText(json, "warehouse_name");
    salePoint.idSalePoint = JsonIo::readText(json, "id_sale_point");
    salePoint.dsSalePoint = JsonIo::readText(json, "ds_sale_point");
    salePoint.cdSalePoint = JsonIo::readText(json, "cd_sale_point");
    salePoint.daysClosingPoint = JsonIo::readText(json, "days_closing_point");
    salePoint.cdDatafono = JsonIo::readText(json, "cd_datafono");
    // Flags, day counts and amounts stay text like the identifiers, so interpreting them is left
    // to whoever uses them.
    salePoint.isPrincipal = JsonIo::readText(json, "is_principal");
    salePoint.isAutomatic = JsonIo::readText(json, "is_automatic");
    salePoint.maximumClosingFund = JsonIo::readText(json, "maximum_closing_fund");
    salePoint.pendingDeposit = JsonIo::readText(json, "pending_deposit");
    salePoint.idSupervisor = JsonIo::readText(json, "id_supervisor");
    salePoint.agentTypeSell = JsonIo::readText(json, "agent_type_sell");
    salePoint.createdAt = JsonIo::readText(json, "created_at");
    salePoint.status = JsonIo::readText(json, "status");
    return salePoint;
}

Json SalePoint::toJson() const {
    // Starts as an object, not the default null. The ordered JSON type keeps insertion order, so
    // the order of the calls below is the order of the keys in the output.
    Json json = Json::object();
    JsonIo::writeText(json, "id_company", idCompany);
    JsonIo::writeText(json, "id_ware_house", idWareHouse);
    JsonIo::writeText(json, "warehouse_code", warehouseCode);
    JsonIo::writeText(json, "warehouse_name", warehouseName);
    JsonIo::writeText(json, "id_sale_point", idSalePoint);
    JsonIo::writeText(json, "ds_sale_point", dsSalePoint);
    JsonIo::writeText(json, "cd_sale_point", cdSalePoint);
    JsonIo::writeText(json, "days_closing_point", daysClosingPoint);
    JsonIo::writeText(json, "cd_datafono", cdDatafono);
    JsonIo::writeText(json, "is_principal", isPrincipal);
    JsonIo::writeText(json, "is_automatic", isAutomatic);
    JsonIo::writeText(json, "maximum_closing_fund", maximumClosingFund);
    JsonIo::writeText(json, "pending_deposit", pendingDeposit);
    JsonIo::writeText(json, "id_supervisor", idSupervisor);
    JsonIo::writeText(json, "agent_type_sell", agentTypeSell);
    JsonIo::writeText(json, "created_at", createdAt);
    JsonIo::writeText(json, "status", status);
    return json;
}
