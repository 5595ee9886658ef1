/*
 * Answers yes-or-no questions from the texts of a pump record and stores nothing. The tests are
 * independent, so several can hold at once: a record without "status" and "tstat" is both blocked
 * and offline.
 */
#include "pump_state.h"

#include "seed_reader.h"

namespace pump_state {

QString text(const Json& pump, const char* key) {
    return seed::text(pump, key);
}

bool isBlocked(const Json& pump) {
    const QString status = text(pump, "status");
    return status.isNull() || status == QLatin1String("0");
}

bool isOffline(const Json& pump) {
    const QString tstat = text(pump, "tstat");
    const QString pstat = text(pump, "pstat");
    return tstat.isNull() || pstat.isNull() || tstat == QLatin1String("X") ||
           pstat == QLatin1String("x");
}

bool lettersAllowAuthorizing(const Json& pump) {
    const QString tstat = text(pump, "tstat");
    const QString pstat = text(pump, "pstat");
    // Both letters are required before "u" counts, so "u" without a "tstat" gives false.
    if (tstat.isNull() || pstat.isNull())
        return false;
    if (pstat == QLatin1String("i") && (tstat == QLatin1String("D") || tstat == QLatin1String("I")))
        return true;
    return pstat == QLatin1String("u");
}

bool isHeld(const Json& pump) {
    return !text(pump, "personName").trimmed().isEmpty();
}

bool isInProgress(const Json& pump) {
    const QString tstat = text(pump, "tstat");
    // Being held is not enough: a named pump with "C" and "i" is held but no longer in progress.
    return isHeld(pump) && (tstat == QLatin1String("A") || tstat == QLatin1String("Z") ||
                            text(pump, "pstat") == QLatin1String("p"));
}

} // namespace pump_state
