#include "resources/preferences_manager.h"

#include "resources/bounded_secret_store.h"
#include "resources/json_io.h"
#include "resources/memory_secret_store.h"

#include <QSettings>

namespace {

struct Backend {
    std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>();
    QString settingsFile;
    // Tokens given so far in this run: a drop that ends after a newer token was given must not
    // mark the store empty.
    quint64 tokensGiven = 0;
    // The last word of this run on the token was a drop: nothing is held, whatever the store
    // still has on its way out.
    bool dropped = false;
};

Backend& backend() {
    static Backend instance;
    return instance;
}

} // namespace

void PreferencesManager::configure(std::shared_ptr<SecretStore> secretStore,
                                   const QString& settingsFile,
                                   std::chrono::milliseconds secretStoreTimeout) {
    backend().secrets =
        std::make_shared<BoundedSecretStore>(std::move(secretStore), secretStoreTimeout);
    backend().settingsFile = settingsFile;
    backend().dropped = false;
}

QString PreferencesManager::settingsFileName() {
    return store()->fileName();
}

std::unique_ptr<QSettings> PreferencesManager::store() {
    const QString& file = backend().settingsFile;
    if (file.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Varko"), QStringLiteral("varko"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

void PreferencesManager::writeText(const QString& key, const QString& value) {
    auto settings = store();
    settings->setValue(key, value);
    settings->sync();
}

std::optional<QString> PreferencesManager::readText(const QString& key) {
    auto settings = store();
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

template <class T>
void PreferencesManager::writeRecord(const QString& key, const std::optional<T>& record) {
    writeText(key, record ? JsonIo::dump(record->toJson()) : QString());
}

template <class T>
std::optional<T> PreferencesManager::readRecord(const QString& key) {
    const QString text = readText(key).value_or(QString());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return T::fromJson(JsonIo::parse(text));
}

void PreferencesManager::setBaseUrl(const QString& text) {
    writeText(prefKeyBaseUrl, text);
}

QString PreferencesManager::getBaseUrl() {
    const auto stored = readText(prefKeyBaseUrl);
    if (!stored)
        return QString();
    return *stored + QStringLiteral("/api-gas");
}

void PreferencesManager::setUser(std::optional<User> user) {
    if (user && !user->isLogged)
        user->isLogged = false;
    writeRecord(prefKeyUser, user);
}

User PreferencesManager::getUser() {
    if (auto user = readRecord<User>(prefKeyUser))
        return *user;
    User user;
    user.isLogged = false;
    return user;
}

void PreferencesManager::setBusinessGroup(const std::optional<BusinessGroup>& group) {
    writeRecord(prefKeyBusinessGroup, group);
}

std::optional<BusinessGroup> PreferencesManager::getBusinessGroup() {
    return readRecord<BusinessGroup>(prefKeyBusinessGroup);
}

void PreferencesManager::setCompany(const std::optional<Company>& company) {
    writeRecord(prefKeyCompany, company);
}

std::optional<Company> PreferencesManager::getCompany() {
    return readRecord<Company>(prefKeyCompany);
}

void PreferencesManager::setOperationCenter(const std::optional<OperationCenter>& station) {
    writeRecord(prefKeyOperationCenter, station);
}

std::optional<OperationCenter> PreferencesManager::getOperationCenter() {
    return readRecord<OperationCenter>(prefKeyOperationCenter);
}

void PreferencesManager::setDocumentPrinter(const std::optional<Printer>& printer) {
    writeRecord(prefKeyDocumentPrinter, printer);
}

std::optional<Printer> PreferencesManager::getDocumentPrinter() {
    return readRecord<Printer>(prefKeyDocumentPrinter);
}

void PreferencesManager::setCouponsPrinter(const std::optional<Printer>& printer) {
    writeRecord(prefKeyCouponsPrinter, printer);
}

std::optional<Printer> PreferencesManager::getCouponsPrinter() {
    return readRecord<Printer>(prefKeyCouponsPrinter);
}

void PreferencesManager::setSocketUrl(const QString& text) {
    writeText(prefKeySocketUrl, text);
}

QString PreferencesManager::getSocketUrl() {
    return readText(prefKeySocketUrl).value_or(QString());
}

bool PreferencesManager::tokenMayBeStored() {
    return store()->value(prefKeyTokenStored, true).toBool();
}

QCoro::Task<void> PreferencesManager::setAppToken(QString token) {
    auto secrets = backend().secrets;
    backend().dropped = token.isEmpty();
    if (token.isEmpty()) {
        if (!tokenMayBeStored())
            co_return;
        const quint64 givenBefore = backend().tokensGiven;
        co_await secrets->remove(prefKeyAppToken);
        // Only once the token is gone, and only if no token was given meanwhile: until then a
        // read must still find it.
        if (backend().tokensGiven != givenBefore)
            co_return;
        auto settings = store();
        settings->setValue(prefKeyTokenStored, false);
        settings->sync();
    } else {
        ++backend().tokensGiven;
        // Before the write, so that no read can skip a token on its way in. The key's absence
        // says "ask the store": the settings file is only rewritten after a drop.
        if (auto settings = store(); settings->contains(prefKeyTokenStored)) {
            settings->remove(prefKeyTokenStored);
            settings->sync();
        }
        co_await secrets->write(prefKeyAppToken, token);
    }
}

QCoro::Task<QString> PreferencesManager::getAppToken() {
    // With no token given since the last drop, of this run or an earlier one, the secret store
    // (a keyring behind a bus, that may even prompt) has nothing to say: every request made
    // while no attendant is identified goes out at once.
    if (backend().dropped || !tokenMayBeStored())
        co_return QString();
    auto secrets = backend().secrets;
    co_return co_await secrets->read(prefKeyAppToken);
}

void PreferencesManager::dropAppTokenAtStart() {
    // Runs on by itself; reads already find nothing.
    setAppToken(QString());
}

QCoro::Task<void> PreferencesManager::clear() {
    backend().dropped = true;
    {
        auto settings = store();
        settings->clear();
        settings->sync();
    }
    auto secrets = backend().secrets;
    co_await secrets->remove(prefKeyAppToken);
}
