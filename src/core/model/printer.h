#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// A printer known to the station server; the terminal only names it.
struct Printer {
    std::optional<QString> printerName;
    std::optional<QString> printerDescription;

    static Printer fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // Printers are identified by their name alone.
    bool operator==(const Printer& other) const { return printerName == other.printerName; }
};
