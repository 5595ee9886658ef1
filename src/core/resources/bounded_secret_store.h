#pragma once

#include "resources/memory_secret_store.h"

#include <chrono>
#include <memory>

// Gives every call to a secret store a deadline, so no flow waits for ever behind a busy square
// when the platform's store never answers (a locked keyring that asks for a password on a kiosk
// nobody watches, a secret service that hangs).
//
// A call that fails or does not answer in time switches the store to memory for the rest of the
// run: that call and every later one are answered from memory at once, and that is logged once,
// without the secret. Nothing is ever written anywhere else. Whatever the platform's store
// answers after its deadline is dropped, so a late answer never replaces a newer value.
//
// While the platform's store answers, what it holds wins; written and read values are also kept
// in memory, so a switch later in the run still has the latest token.
class BoundedSecretStore : public SecretStore {
public:
    BoundedSecretStore(std::shared_ptr<SecretStore> platform, std::chrono::milliseconds timeout);

    QCoro::Task<QString> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    bool usesMemoryFallback() const { return state_->fallback; }
    std::chrono::milliseconds timeout() const { return state_->timeout; }

private:
    struct State {
        std::shared_ptr<SecretStore> platform;
        std::chrono::milliseconds timeout;
        MemorySecretStore memory;
        // Counts writes and removals, so a read that overlapped one does not keep its answer.
        quint64 changes = 0;
        bool fallback = false;
    };
    static void switchToMemory(State& state, const char* operation);

    // Shared with the calls under way, so a store dropped mid-call leaves them nothing dangling.
    std::shared_ptr<State> state_;
};
