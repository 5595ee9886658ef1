#pragma once

#include <QString>

// Which pump transactions the billing list shows: every attendant's, or only the signed-in
// attendant's own.
enum class Transactions { all, own };

// The enumeration's name and the value joined by a dot: "Transactions.own".
inline QString toString(Transactions transactions) {
    switch (transactions) {
    case Transactions::all:
        return QStringLiteral("Transactions.all");
    case Transactions::own:
        return QStringLiteral("Transactions.own");
    }
    return QStringLiteral("Transactions.?");
}
