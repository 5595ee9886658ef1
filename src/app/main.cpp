#include "my_app.h"

#include "resources/api_provider.h"
#include "resources/keychain_secret_store.h"
#include "resources/preferences_manager.h"

#include <QApplication>
#include <QLocale>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Varko"));
    QApplication::setApplicationName(QStringLiteral("Varko"));
    QApplication::setApplicationVersion(QString::fromLatin1(ApiProvider::kAppVersion));
    // Numbers and dates follow the "en" conventions whatever the machine's locale; the visible
    // texts are the screens' own Spanish words.
    QLocale::setDefault(QLocale(QLocale::English));

    // The token goes to the platform's secret store (or stays in memory when there is none).
    PreferencesManager::configure(std::make_shared<KeychainSecretStore>());

    MyApp window;
    window.showMaximized();
    return app.exec();
}
