#include "my_app.h"

#include "resources/api_provider.h"
#include "resources/bundled_fonts.h"
#include "resources/keychain_secret_store.h"
#include "resources/log_file.h"
#include "resources/preferences_manager.h"
#include "resources/window_activation.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Varko"));
    QApplication::setApplicationName(QStringLiteral("Varko"));
    QApplication::setApplicationVersion(QString::fromLatin1(ApiProvider::kAppVersion));
    // Numbers and dates follow the "en" conventions whatever the machine's locale; the visible
    // texts are the screens' own Spanish words.
    QLocale::setDefault(QLocale(QLocale::English));
    // Everything logged from here on also lands in the per-user log folder (a Windows GUI program
    // has no console to print to).
    LogFile log(LogFile::defaultDirectory());
    // The same look on every platform: Qt's own style and the font the terminal carries.
    QApplication::setStyle(QStringLiteral("Fusion"));
    BundledFonts::install();

    // The token goes to the platform's secret store (or stays in memory when there is none, or
    // when it does not answer within PreferencesManager::kSecretStoreTimeout).
    PreferencesManager::configure(std::make_shared<KeychainSecretStore>());
    // Nobody is identified at start, whatever the last run left behind.
    PreferencesManager::dropAppTokenAtStart();

    MyApp window;
    // Fill the screen even where no window manager maximises windows (kiosk sessions, a bare X
    // server); elsewhere the maximised state takes over.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    // A kiosk's NFC reader types like a keyboard: the terminal takes the keyboard at start, also
    // on a bare X server where no window manager gives it the focus.
    WindowActivation::activate(&window);
    return app.exec();
}
