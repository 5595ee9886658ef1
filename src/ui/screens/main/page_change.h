#pragma once

#include "model/pair.h"
#include "model/pump.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

// Stand-in for the order-item record, which arrives with billing. The pages only keep the items
// and hand them on, so moving to the real record is a change of this type.
struct OrderItemRecord {
    std::optional<QString> idProduct;
    bool operator==(const OrderItemRecord&) const = default;
};

// What a page hands over with a page change: a pump, order items, nothing, or something else
// (which changes only the page number).
using PagePayload = std::variant<std::monostate, Pump, QList<OrderItemRecord>, QVariant>;
// The page to show (0 pump monitor, 1 dispense calculator, 2 billing) and what it works on.
using PageChange = Pair<int, PagePayload>;
