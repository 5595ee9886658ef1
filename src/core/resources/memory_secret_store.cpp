/*
 * The coroutine versions delegate to readNow, writeNow and removeNow and finish without waiting on
 * anything.
 */
#include "resources/memory_secret_store.h"

QCoro::Task<QString> MemorySecretStore::read(QString key) {
    co_return readNow(key);
}

QCoro::Task<void> MemorySecretStore::write(QString key, QString value) {
    writeNow(key, value);
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(QString key) {
    removeNow(key);
    co_return;
}
