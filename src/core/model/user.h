/*
 * Plain value record that passes between JSON and memory through fromJson and toJson. An empty
 * optional means no value, which comparison treats as different from an empty string.
 */
#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The signed-in user. Every field is optional text except isLogged, which is local only.
struct User {
    std::optional<QString> idUser;
    std::optional<QString> idPerson;
    std::optional<QString> idSaleAgent;
    std::optional<QString> name;
    std::optional<QString> lastName;
    std::optional<QString> idTypeIdentification;
    std::optional<QString> image;
    std::optional<QString> nmIdentification;
    std::optional<QString> idSecurityGroup;
    std::optional<QString> nmSecurityGroup;
    std::optional<QString> isDefault;
    std::optional<QString> hasPin;
    std::optional<bool> isLogged;

    static User fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Compares isLogged as well, so equal texts with differing isLogged are unequal.
    bool operator==(const User&) const = default;
};
