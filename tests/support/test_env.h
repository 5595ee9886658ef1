#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class MemorySecretStore;

// A private world for one test: its own settings file and an in-memory secret store, so tests
// never see each other's preferences or touch the user's real ones. Construct one per test
// function (or in init()) to start from an empty store.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString settingsFilePath() const;
    // The raw bytes of the settings file as they are on disk.
    QByteArray settingsFileBytes() const;
    MemorySecretStore& secrets() const { return *secrets_; }

private:
    QTemporaryDir dir_;
    std::shared_ptr<MemorySecretStore> secrets_;
};
