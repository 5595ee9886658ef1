#include "my_app.h"

#include "resources/api_key_config.h"
#include "resources/http_client.h"
#include "resources/initial_screen.h"
#include "resources/navigator.h"
#include "resources/picture_preloader.h"
#include "resources/theme.h"
#include "resources/tls_trust_config.h"
#include "screens/auth/auth_screen.h"
#include "screens/main/main_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kMessageFontSize = 20;
constexpr int kMessageMargin = 48;

QWidget* whiteScreen() {
    auto* blank = new QWidget;
    blank->setObjectName(QStringLiteral("blankScreen"));
    blank->setAccessibleName(QStringLiteral("Varko"));
    blank->setAutoFillBackground(true);
    QPalette white = blank->palette();
    white.setColor(QPalette::Window, Theme::white);
    blank->setPalette(white);
    return blank;
}

} // namespace

MyApp::MyApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QStringLiteral("Varko"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const ApiKeyConfig::Result key = ApiKeyConfig::load();
    if (!key.ok()) {
        layout->addWidget(buildConfigurationMessage(key.error));
        return;
    }
    // Before the first connection: the server and the feed may need the installation's own
    // certificate authority.
    const TlsTrustConfig::Result trust = TlsTrustConfig::install();
    if (!trust.ok()) {
        layout->addWidget(buildConfigurationMessage(trust.error));
        return;
    }
    navigator_ = new Navigator(this);
    layout->addWidget(navigator_);
    navigator_->push(buildInitialScreen(key.key));
}

QWidget* MyApp::buildConfigurationMessage(const QString& error) {
    // The terminal cannot talk to any server without its key: say so instead of opening screens
    // whose every call would fail. The error names where the key was looked for, never the key.
    const QString text =
        QStringLiteral("La terminal no puede iniciar: falta la configuración de la instalación.\n\n"
                       "%1\n\nComuníquese con el administrador del sistema.")
            .arg(error);
    auto* screen = whiteScreen();
    screen->setObjectName(QStringLiteral("configurationError"));
    auto* label = new QLabel(text, screen);
    label->setObjectName(QStringLiteral("configurationErrorText"));
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPixelSize(kMessageFontSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::text);
    label->setPalette(palette);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(kMessageMargin, kMessageMargin, kMessageMargin, kMessageMargin);
    layout->addWidget(label);
    return screen;
}

QWidget* MyApp::buildInitialScreen(const QString& apiKey) {
    const InitialScreen initial = InitialScreen::fromPreferences();
    switch (initial.kind) {
    case InitialScreen::Kind::Auth:
        return new AuthScreen(HttpClient(apiKey));
    case InitialScreen::Kind::Main:
        // Decoded on another processor while the screen is being built.
        PicturePreloader::start(MainScreen::firstPictures());
        return new MainScreen(HttpClient(apiKey), initial.socketUrl, *initial.operationCenter);
    case InitialScreen::Kind::Blank:
        break;
    }
    // Only a store changed outside the terminal gets here (a signed-in user without a station).
    return whiteScreen();
}
