#pragma once

#include "resources/memory_secret_store.h"

#include <QString>
#include <memory>

// The platform's protection for per-user secrets (Windows credential store, Secret Service on
// Linux). When the platform has none, secrets are kept in memory for this run only — never in
// plain text on disk — and that is logged once, without the secret.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("varko"));

    QCoro::Task<QString> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    bool usesMemoryFallback() const { return state_->fallback; }

private:
    struct State {
        QString service;
        bool fallback = false;
        MemorySecretStore memory;
    };
    static void switchToMemory(State& state, const QString& reason);

    // Shared with running jobs, so a store dropped mid-call leaves them nothing dangling.
    std::shared_ptr<State> state_;
};
