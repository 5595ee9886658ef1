#pragma once

#include "resources/secret_store.h"

#include <QHash>

// Keeps secrets for the life of the process only; nothing reaches the disk.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<QString> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QString readNow(const QString& key) const { return values_.value(key); }
    void writeNow(const QString& key, const QString& value) { values_.insert(key, value); }
    void removeNow(const QString& key) { values_.remove(key); }

private:
    QHash<QString, QString> values_;
};
