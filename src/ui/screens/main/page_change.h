#pragma once

#include "model/order_item.h"
#include "model/pair.h"
#include "model/pump.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

// What a page hands over with a page change: a pump, the document lines to invoice, nothing, or
// something else (which changes only the page number).
using PagePayload = std::variant<std::monostate, Pump, QList<OrderItem>, QVariant>;
// The page to show (0 pump monitor, 1 dispense calculator, 2 billing) and what it works on.
using PageChange = Pair<int, PagePayload>;
