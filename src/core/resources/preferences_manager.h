#pragma once

#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "model/printer.h"
#include "model/user.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QSettings;
class SecretStore;

// The persistent preferences of the terminal: server address, sign-in records, pump-feed
// address, attendant token and printers. Records are stored as their JSON text; the absence of a
// record is stored as the empty text. The token never reaches the settings file: it goes through
// the secret store.
//
// Plain keys are read and written synchronously (a local settings file); the token is
// asynchronous because the platform's secret store is.
class PreferencesManager {
public:
    static inline const QString prefKeyBaseUrl = QStringLiteral("prefKeyBaseUrl");
    static inline const QString prefKeyUser = QStringLiteral("prefKeyUser");
    static inline const QString prefKeyBusinessGroup = QStringLiteral("prefKeyBusinessGroup");
    static inline const QString prefKeyCompany = QStringLiteral("prefKeyCompany");
    static inline const QString prefKeyOperationCenter = QStringLiteral("prefKeyOperationCenter");
    static inline const QString prefKeySocketUrl = QStringLiteral("prefKeySocketUrl");
    static inline const QString prefKeyAppToken = QStringLiteral("prefKeyAppToken");
    static inline const QString prefKeyDocumentPrinter = QStringLiteral("prefKeyDocumentPrinter");
    static inline const QString prefKeyCouponsPrinter = QStringLiteral("prefKeyCouponsPrinter");
    // false once the secret store was told to drop the token, and removed when it is given one.
    // Not a secret: it lets the terminal skip the secret store while no attendant is identified,
    // which is how it starts. Without the key (also in settings written before it existed) the
    // store is asked.
    static inline const QString prefKeyTokenStored = QStringLiteral("prefKeyTokenStored");

    // How long a token read or write may wait for the platform's secret store.
    static constexpr std::chrono::milliseconds kSecretStoreTimeout{3000};

    // Chooses where the preferences live. An empty settings file means the platform's default
    // location (registry on Windows, an ini file on Linux). Called once at start-up, and by tests
    // to get a private store. Every call to the secret store gets the deadline (see
    // BoundedSecretStore): past it the token stays in memory for the run.
    static void configure(std::shared_ptr<SecretStore> secretStore,
                          const QString& settingsFile = QString(),
                          std::chrono::milliseconds secretStoreTimeout = kSecretStoreTimeout);
    static QString settingsFileName();

    static void setBaseUrl(const QString& text);
    static QString getBaseUrl();

    // Stored records that are not valid JSON (only when edited by hand) throw JsonTypeError.
    static void setUser(std::optional<User> user);
    static User getUser();
    static void setBusinessGroup(const std::optional<BusinessGroup>& group);
    static std::optional<BusinessGroup> getBusinessGroup();
    static void setCompany(const std::optional<Company>& company);
    static std::optional<Company> getCompany();
    static void setOperationCenter(const std::optional<OperationCenter>& station);
    static std::optional<OperationCenter> getOperationCenter();
    static void setDocumentPrinter(const std::optional<Printer>& printer);
    static std::optional<Printer> getDocumentPrinter();
    static void setCouponsPrinter(const std::optional<Printer>& printer);
    static std::optional<Printer> getCouponsPrinter();

    static void setSocketUrl(const QString& text);
    static QString getSocketUrl();

    // An empty token drops the one held. From a drop on, reads find no token until one is
    // given, without waiting for the secret store to have let go of it.
    static QCoro::Task<void> setAppToken(QString token);
    static QCoro::Task<QString> getAppToken();
    // At start nobody is identified: drops the token an earlier run may have left (one that
    // ended with an attendant still identified, killed or switched off), so the first requests
    // go without it. Returns at once; the store clears it behind. Settings that say nothing is
    // held leave the store unasked.
    static void dropAppTokenAtStart();

    // Removes every key of the application, the token included.
    static QCoro::Task<void> clear();

private:
    static std::unique_ptr<QSettings> store();
    static void writeText(const QString& key, const QString& value);
    static bool tokenMayBeStored();
    static std::optional<QString> readText(const QString& key);
    template <class T>
    static void writeRecord(const QString& key, const std::optional<T>& record);
    template <class T>
    static std::optional<T> readRecord(const QString& key);
};
