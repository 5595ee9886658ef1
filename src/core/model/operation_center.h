#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A service station of a company.
struct OperationCenter {
    std::optional<QString> idOperationCenter;
    std::optional<QString> idCompany;
    std::optional<QString> idUser;
    std::optional<QString> idSalesAgent;
    std::optional<QString> idPriceList;
    std::optional<QString> idCurrency;
    std::optional<QString> codeSymbol;
    std::optional<QString> nameCurrency;
    std::optional<QString> listPriceDate;
    std::optional<QString> listPriceDefault;
    std::optional<QString> cdOperationCenter;
    std::optional<QString> dsOperationCenter;
    std::optional<QString> dsAddres;
    std::optional<QString> latitude;
    std::optional<QString> longitude;
    std::optional<QString> percentMinReserve;

    static OperationCenter fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Matched by id only, so a stored station finds itself in a fresh list.
    bool operator==(const OperationCenter& other) const {
        return idOperationCenter == other.idOperationCenter;
    }
};
