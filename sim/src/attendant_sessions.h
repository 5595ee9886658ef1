#pragma once

#include <QHash>
#include <QString>

// Who works under each application token. Every tag login issues a new random token and the
// terminal sends it back in the "APP-token" header; the shift endpoints read the attendant from
// it. Tokens stay valid while the simulator runs, as the terminal may hold more than one.
class AttendantSessions {
public:
    void remember(const QString& token, const QString& tag);
    // The tag of the attendant the token was issued to, or a null string for an unknown token.
    QString tagOf(const QString& token) const;

private:
    QHash<QString, QString> tags_; // token -> tag
};
