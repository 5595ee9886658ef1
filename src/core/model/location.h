#pragma once

#include <nlohmann/json_fwd.hpp>

// Where a sales document was issued. The terminal does not know, so it always sends zeros.
struct Location {
    double accuracy = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;

    // "accuracy", "latitude", "longitude" as JSON numbers.
    nlohmann::ordered_json toJson() const;

    bool operator==(const Location&) const = default;
};
