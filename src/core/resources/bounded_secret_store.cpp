#include "resources/bounded_secret_store.h"

#include <QDebug>
#include <QTimer>
#include <exception>
#include <optional>
#include <qcoro/qcorotimer.h>

namespace {

// One call to the platform's store racing its deadline. The caller and the call share it, so
// whichever of them ends last frees it; a call that never ends keeps only this alive.
struct Attempt {
    QTimer deadline;
    std::optional<QString> answer; // empty when the call failed
    bool ended = false;
};

QCoro::Task<void> runAttempt(std::shared_ptr<Attempt> attempt, QCoro::Task<QString> call) {
    try {
        attempt->answer = co_await std::move(call);
    } catch (const std::exception&) {
        attempt->answer.reset();
    }
    attempt->ended = true;
    // Wakes the caller if it still waits; after the deadline nobody listens any more.
    attempt->deadline.start(0);
}

// The call's answer when it ends in time, or nothing when it fails or takes longer.
QCoro::Task<std::optional<QString>> answerInTime(QCoro::Task<QString> call,
                                                 std::chrono::milliseconds timeout) {
    auto attempt = std::make_shared<Attempt>();
    attempt->deadline.setSingleShot(true);
    attempt->deadline.start(timeout);
    runAttempt(attempt, std::move(call));
    if (!attempt->ended)
        co_await &attempt->deadline;
    if (!attempt->ended)
        co_return std::nullopt;
    co_return attempt->answer;
}

// The store is held by the call, so it outlives a BoundedSecretStore dropped meanwhile.
QCoro::Task<QString> readCall(std::shared_ptr<SecretStore> store, QString key) {
    co_return co_await store->read(std::move(key));
}

QCoro::Task<QString> writeCall(std::shared_ptr<SecretStore> store, QString key, QString value) {
    co_await store->write(std::move(key), std::move(value));
    co_return QString();
}

QCoro::Task<QString> removeCall(std::shared_ptr<SecretStore> store, QString key) {
    co_await store->remove(std::move(key));
    co_return QString();
}

} // namespace

BoundedSecretStore::BoundedSecretStore(std::shared_ptr<SecretStore> platform,
                                       std::chrono::milliseconds timeout)
    : state_(std::make_shared<State>()) {
    state_->platform = std::move(platform);
    state_->timeout = timeout;
}

void BoundedSecretStore::switchToMemory(State& state, const char* operation) {
    if (state.fallback)
        return;
    state.fallback = true;
    qWarning().noquote() << QStringLiteral(
                                "The platform secret store failed or did not answer a %1 "
                                "within %2 ms; the attendant token is kept in memory "
                                "for this run only.")
                                .arg(QLatin1String(operation))
                                .arg(state.timeout.count());
}

QCoro::Task<QString> BoundedSecretStore::read(QString key) {
    auto state = state_;
    if (state->fallback)
        co_return state->memory.readNow(key);
    const quint64 changesBefore = state->changes;
    const std::optional<QString> answer =
        co_await answerInTime(readCall(state->platform, key), state->timeout);
    if (!answer)
        switchToMemory(*state, "read");
    if (state->fallback)
        co_return state->memory.readNow(key);
    if (state->changes == changesBefore)
        state->memory.writeNow(key, *answer);
    co_return *answer;
}

QCoro::Task<void> BoundedSecretStore::write(QString key, QString value) {
    auto state = state_;
    ++state->changes;
    state->memory.writeNow(key, value);
    if (state->fallback)
        co_return;
    const std::optional<QString> answer =
        co_await answerInTime(writeCall(state->platform, key, value), state->timeout);
    if (!answer)
        switchToMemory(*state, "write");
}

QCoro::Task<void> BoundedSecretStore::remove(QString key) {
    auto state = state_;
    ++state->changes;
    state->memory.removeNow(key);
    if (state->fallback)
        co_return;
    const std::optional<QString> answer =
        co_await answerInTime(removeCall(state->platform, key), state->timeout);
    if (!answer)
        switchToMemory(*state, "removal");
}
