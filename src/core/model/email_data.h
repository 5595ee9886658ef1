#pragma once

#include "model/customer_extra.h"

#include <QString>

// One e-mail row of the customer form: the text being edited and the customer entry it edits.
// (The row's input focus belongs to the screen.)
struct EmailData {
    QString text;
    CustomerExtra extra;

    // A row showing an entry loaded with the customer; it edits that same entry, so the entry
    // keeps its server id when it is sent back.
    static EmailData fromExtra(const CustomerExtra& extra);
    // A new row: an entry of type "2" ("Correo Electrónico") with empty information and no
    // server id.
    static EmailData empty();

    bool operator==(const EmailData&) const = default;
};
