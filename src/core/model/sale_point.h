/*
 * Declares the sale point record as optional texts with conversion from and to JSON, so that a
 * missing value stays distinct from an empty one.
 */
#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The sale point an attendant works at; it arrives with the tag login.
struct SalePoint {
    std::optional<QString> idCompany;
    std::optional<QString> idWareHouse;
    std::optional<QString> warehouseCode;
    std::optional<QString> warehouseName;
    std::optional<QString> idSalePoint;
    std::optional<QString> dsSalePoint;
    std::optional<QString> cdSalePoint;
    std::optional<QString> daysClosingPoint;
    std::optional<QString> cdDatafono;
    std::optional<QString> isPrincipal;
    std::optional<QString> isAutomatic;
    std::optional<QString> maximumClosingFund;
    std::optional<QString> pendingDeposit;
    std::optional<QString> idSupervisor;
    std::optional<QString> agentTypeSell;
    std::optional<QString> createdAt;
    std::optional<QString> status;

    static SalePoint fromJson(const nlohmann::ordered_json& json);
    // Absent fields are written as null, so the keys are the same for every sale point.
    nlohmann::ordered_json toJson() const;

    // Compares all 17 fields as text: "1" and "01" differ, and so do an absent value and an empty
    // one.
    bool operator==(const SalePoint&) const = default;
};
