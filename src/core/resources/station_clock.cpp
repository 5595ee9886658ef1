/*
 * Parses record dates, then tests them against a request's send time less the slack.
 */
#include "resources/station_clock.h"

QDateTime StationClock::read(const QString& text) {
    const QString trimmed = text.trimmed();
    const QDateTime plain = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return plain.isValid() ? plain : QDateTime::fromString(trimmed, Qt::ISODate);
}

bool StationClock::mayFollow(const QString& date, const QDateTime& sentAt) {
    const QDateTime made = read(date);
    // For a request sent at 12:00:00, 11:55:00 still passes and 11:54:59 does not.
    return made.isValid() && made >= sentAt.addSecs(-kSlackSeconds);
}
