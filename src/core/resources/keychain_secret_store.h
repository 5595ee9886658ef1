#pragma once

#include "resources/memory_secret_store.h"

#include <QProcessEnvironment>
#include <QString>
#include <memory>

// The platform's protection for per-user secrets (Windows credential store, Secret Service on
// Linux). When the platform has none, secrets are kept in memory for this run only — never in
// plain text on disk — and that is logged once, without the secret.
//
// On Linux the Secret Service is asked only when the session already has a bus. Without one,
// the D-Bus library would start a bus of its own (autolaunch, on an X display) and with it a
// keyring daemon that asks for a new keyring's password over the point of sale; the store then
// works in memory from the start, without waiting for anything.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(
        QString service = QStringLiteral("varko"),
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // Whether the platform's store can be asked in a session with this environment without
    // starting anything: always on Windows and macOS; on Linux and other desktops where the
    // store lives on the session bus, when that bus is already there (its address is set, or
    // the user's runtime folder holds the bus socket).
    static bool platformStoreReachable(const QProcessEnvironment& environment);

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
