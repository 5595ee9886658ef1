/*
 * Holds the status, message, errors and record count common to the replies, with predicates that
 * classify the status text.
 */
#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The envelope every server reply carries at its top level.
struct BaseResponse {
    std::optional<QString> status;
    std::optional<QString> msg;
    std::optional<QList<QString>> errors;
    std::optional<QString> recordsTotal;

    static BaseResponse fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // An absent status equals no text, so all four predicates are then false, as they are for an
    // unknown or differently cased status.
    bool isSuccess() const { return status == QStringLiteral("SUCCESS"); }
    bool isConfirm() const { return status == QStringLiteral("CONFIRM"); }
    bool isContinue() const { return status == QStringLiteral("CONTINUE"); }
    bool isNoContinue() const { return status == QStringLiteral("NOCONTINUE"); }

    bool operator==(const BaseResponse&) const = default;
};
