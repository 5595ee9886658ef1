#pragma once

#include <QString>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A company of the business group, with the feature flags that shape the terminal.
struct Company {
    std::optional<QString> idBusinessGroup;
    std::optional<QString> dsBusinessGroup;
    std::optional<QString> idCompany;
    std::optional<QString> cdCompany;
    std::optional<QString> idIdentificationType;
    std::optional<QString> nmIdentificationCompany;
    std::optional<QString> idCountry;
    std::optional<QString> fiscalName;
    std::optional<QString> comercialName;
    std::optional<QString> identification;
    std::optional<QString> imgCompany;
    std::optional<QString> fiscalAddress;
    std::optional<QString> maskNumberDigits;
    std::optional<QString> maskNumberSeparator;
    std::optional<QString> idTaxManage;
    std::optional<QString> idCurrencyDefault;
    std::optional<QString> percentMinReserve;
    std::optional<QString> urlSocketPumpsListener;
    std::optional<QString> urlSite;
    std::optional<QString> isDefault;
    std::optional<QString> status;
    std::optional<QString> manageCoupons;
    std::optional<QString> automaticRelease;
    std::optional<QString> pinLength;
    std::optional<QString> managePin;
    std::optional<QString> manageForecourt;
    std::optional<QString> queueTimeout;
    std::optional<QString> groupGasAuthorization;
    std::optional<QString> canSumGasCalculator;
    std::optional<QString> canTakeAuthorization;
    std::optional<QString> allowCredit;
    std::optional<QString> allowCash;
    std::optional<QString> allowPrepaid;

    static Company fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Each flag is on only for the exact text "1".
    bool isAllowPrepaid() const { return isOn(allowPrepaid); }
    bool isAllowCash() const { return isOn(allowCash); }
    bool isAllowCredit() const { return isOn(allowCredit); }
    bool isCanSumGasCalculator() const { return isOn(canSumGasCalculator); }
    bool isCanTakeAuthorization() const { return isOn(canTakeAuthorization); }
    bool isGroupGasAuthorization() const { return isOn(groupGasAuthorization); }

    // A stored company matches the same company in a fresh list even when its other
    // fields have changed since it was stored.
    bool operator==(const Company& other) const { return idCompany == other.idCompany; }

private:
    static bool isOn(const std::optional<QString>& flag) { return flag == QStringLiteral("1"); }
};

// Hashes the id only, consistent with equality.
size_t qHash(const Company& company, size_t seed = 0);
