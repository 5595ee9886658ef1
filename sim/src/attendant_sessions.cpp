/*
 * Maps tokens to tags; remembering a known token again replaces its tag.
 */
#include "attendant_sessions.h"

void AttendantSessions::remember(const QString& token, const QString& tag) {
    tags_.insert(token, tag);
}

QString AttendantSessions::tagOf(const QString& token) const {
    return token.isEmpty() ? QString() : tags_.value(token);
}
