#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Ids, numbers and codes the server sends as text but a request carries as an integer.
class IdText {
public:
    // The text as an integer when it is nothing but ASCII decimal digits (at most 18, so it
    // always fits); nothing for an absent, empty, signed, spaced or longer text.
    static std::optional<qint64> toInteger(const std::optional<QString>& text);
};
