#pragma once

#include <QList>
#include <QString>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A phone number or e-mail address of a customer.
struct CustomerExtra {
    // The server's id of the entry; absent for entries created on the terminal.
    std::optional<QString> idAdditionalInformation;
    // "1" phone, "2" e-mail.
    std::optional<QString> idTypeInformation;
    std::optional<QString> descriptionType;
    // The phone number or the e-mail address.
    std::optional<QString> informationOne;
    std::optional<QString> informationTwo;

    static CustomerExtra fromJson(const nlohmann::ordered_json& json);
    // All five keys, absent values as null.
    nlohmann::ordered_json toJson() const;

    // The entries of a customer's extras that are phones (type "1") or e-mails (type "2"),
    // in list order.
    static QList<CustomerExtra> phones(const QList<CustomerExtra>& extras);
    static QList<CustomerExtra> emails(const QList<CustomerExtra>& extras);

    bool operator==(const CustomerExtra&) const = default;
};

size_t qHash(const CustomerExtra& extra, size_t seed = 0);
