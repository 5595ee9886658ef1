#pragma once

#include "resources/secret_store.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

// A platform secret store that answers only when told to, as a locked keyring waiting for a
// password does: every call waits until release(), which a test may never call.
class StalledSecretStore : public QObject, public SecretStore {
    Q_OBJECT
public:
    QCoro::Task<QString> read(QString key) override {
        co_await waitForRelease();
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        co_await waitForRelease();
        values.insert(key, value);
    }
    QCoro::Task<void> remove(QString key) override {
        co_await waitForRelease();
        values.remove(key);
    }

    // Lets every waiting call answer, late; later calls answer at once.
    void release() {
        released_ = true;
        emit releasedNow();
    }

    QHash<QString, QString> values;
    int started = 0;
    int ended = 0;

signals:
    void releasedNow();

private:
    QCoro::Task<void> waitForRelease() {
        ++started;
        if (!released_)
            co_await qCoro(this, &StalledSecretStore::releasedNow);
        ++ended;
    }

    bool released_ = false;
};
