#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Where per-user secrets (the attendant token) live at rest. Reads of a missing entry give the
// empty text. Implementations never log the values they hold.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<QString> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
