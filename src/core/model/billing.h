#pragma once

#include <QString>

// What the attendant chose to bill without a pump: finished fuel dispenses, or shop products.
enum class Billing { fuel, products };

// The enumeration's name and the value joined by a dot: "Billing.fuel".
inline QString toString(Billing billing) {
    switch (billing) {
    case Billing::fuel:
        return QStringLiteral("Billing.fuel");
    case Billing::products:
        return QStringLiteral("Billing.products");
    }
    return QStringLiteral("Billing.?");
}
