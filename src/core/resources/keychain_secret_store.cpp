/*
 * Keeps secrets through QtKeychain jobs awaited as coroutines, and moves to a store in memory once
 * the keychain fails. Each operation builds a job, hands it to runJob and judges the error code it
 * comes back with. The fallback flag is set but never cleared, so after a switch the later calls
 * skip the keychain.
 */
#include "resources/keychain_secret_store.h"

#include <QDebug>
#include <QFileInfo>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {

// Runs one keychain job to its end. The job is owned here and deleted after it finished.
template <class JobT>
QCoro::Task<std::unique_ptr<JobT>> runJob(std::unique_ptr<JobT> job) {
    // A job deletes itself after finishing unless told otherwise, which would free it a second
    // time under the unique_ptr.
    job->setAutoDelete(false);
    // Without a usable backend the job must end in an error, which leads to the switch to memory,
    // rather than store plain text.
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return std::move(job);
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, const QProcessEnvironment& environment)
    : state_(std::make_shared<State>()) {
    state_->service = std::move(service);
    if (!platformStoreReachable(environment))
        switchToMemory(*state_, QStringLiteral("the session has no message bus"));
}

bool KeychainSecretStore::platformStoreReachable(const QProcessEnvironment& environment) {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    Q_UNUSED(environment);
    return true;
#else
    if (!environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        return true;
    // Where a user session manager keeps the bus, the D-Bus library finds it without the
    // address being set.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // With XDG_RUNTIME_DIR=/run/user/1000 this looks for /run/user/1000/bus.
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
#endif
}

void KeychainSecretStore::switchToMemory(State& state, const QString& reason) {
    if (state.fallback)
        return;
    state.fallback = true;
    qWarning().noquote() << "No platform secret store is usable (" + reason +
                                "); the attendant token is kept in memory for this run only.";
}

QCoro::Task<QString> KeychainSecretStore::read(QString key) {
    auto state = state_;
    if (state->fallback)
        co_return state->memory.readNow(key);
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(state->service);
    job->setKey(key);
    job = co_await runJob(std::move(job));
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    // A missing entry is a normal answer, read as the empty text, and causes no switch.
    if (job->error() == QKeychain::EntryNotFound)
        co_return QString();
    switchToMemory(*state, job->errorString());
    co_return state->memory.readNow(key);
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value) {
    auto state = state_;
    if (!state->fallback) {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(state->service);
        job->setKey(key);
        job->setTextData(value);
        job = co_await runJob(std::move(job));
        if (job->error() == QKeychain::NoError)
            co_return;
        switchToMemory(*state, job->errorString());
    }
    // Reached when the fallback was already on or the keychain has just refused the value, so the
    // value is still kept for this run.
    state->memory.writeNow(key, value);
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    auto state = state_;
    state->memory.removeNow(key);
    if (state->fallback)
        co_return;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(state->service);
    job->setKey(key);
    job = co_await runJob(std::move(job));
    // Removing an entry that does not exist counts as done.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        switchToMemory(*state, job->errorString());
}
