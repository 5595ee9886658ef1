/*
 * Points the application-wide preferences at a temporary settings file and an in-memory secret
 * store during construction, then at a fresh store and an empty path during destruction, so two
 * overlapping instances would replace each other's configuration.
 */
#include "test_env.h"

#include "resources/memory_secret_store.h"
#include "resources/preferences_manager.h"

#include <QFile>
#include <QStandardPaths>

TestEnv::TestEnv() : secrets_(std::make_shared<MemorySecretStore>()) {
    QStandardPaths::setTestModeEnabled(true);
    PreferencesManager::configure(secrets_, settingsFilePath());
}

TestEnv::~TestEnv() {
    PreferencesManager::configure(std::make_shared<MemorySecretStore>(), {});
}

QString TestEnv::settingsFilePath() const {
    return dir_.filePath(QStringLiteral("varko.ini"));
}

QByteArray TestEnv::settingsFileBytes() const {
    QFile file(settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
