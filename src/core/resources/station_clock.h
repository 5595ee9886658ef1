#pragma once

#include <QDateTime>
#include <QString>

// The dates of the station's records (documents, deposits), as the checks after a lost answer
// read them: a record the station made for a request sent at a given moment is dated no
// earlier than that moment, give or take the difference between the two clocks.
class StationClock {
public:
    // How far the station's clock may run behind the terminal's.
    static constexpr int kSlackSeconds = 5 * 60;

    // "yyyy-MM-dd HH:mm:ss" (the station's form) or ISO 8601; invalid when neither.
    static QDateTime read(const QString& text);
    // Whether a record with this date may have been made for a request sent at sentAt. False
    // for a date that cannot be read.
    static bool mayFollow(const QString& date, const QDateTime& sentAt);
};
