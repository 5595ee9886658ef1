#pragma once

#include "model/customer_extra.h"

#include <QString>

// One phone row of the customer form: the text being edited and the customer entry it edits.
// (The row's input focus belongs to the screen.)
struct PhoneData {
    QString text;
    CustomerExtra extra;

    // A row showing an entry loaded with the customer; it edits that same entry, so the entry
    // keeps its server id when it is sent back.
    static PhoneData fromExtra(const CustomerExtra& extra);
    // A new row: an entry of type "1" ("Teléfono") with empty information and no server id.
    static PhoneData empty();

    bool operator==(const PhoneData&) const = default;
};
