#pragma once

#include <QString>

// What the attendant of a forecourt-managing company chose after taking a pump: authorize a new
// dispense on it, or invoice dispenses that have finished.
enum class Selection { authorize, invoice };

// The enumeration's name and the value joined by a dot: "Selection.authorize".
inline QString toString(Selection selection) {
    switch (selection) {
    case Selection::authorize:
        return QStringLiteral("Selection.authorize");
    case Selection::invoice:
        return QStringLiteral("Selection.invoice");
    }
    return QStringLiteral("Selection.?");
}
