/*
 * Finds the installation's API key and checks its shape before handing it out. The first source
 * that is present decides the outcome: the variable holding the key, then the candidate files in
 * their order. A key that is present but malformed ends the search with an error instead of
 * passing on to the next place.
 */
#include "resources/api_key_config.h"

#include "resources/installation_file.h"

#include <QFile>
#include <QRegularExpression>

namespace {

constexpr qsizetype kKeyLength = 88;

// An empty file and one that cannot be opened both give empty text; found tells them apart, and
// load() moves on just for the second.
QString readFile(const QString& path, bool* found) {
    QFile file(path);
    *found = file.open(QIODevice::ReadOnly);
    // A key file holds one short line; anything larger is not a key.
    return *found ? QString::fromUtf8(file.read(4096)) : QString();
}

} // namespace

bool ApiKeyConfig::isValid(const QString& key) {
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    return key.size() == kKeyLength && base64.match(key).hasMatch();
}

ApiKeyConfig::Result ApiKeyConfig::fromText(const QString& text, const QString& origin) {
    const QString key = text.trimmed();
    if (isValid(key))
        return {key, {}};
    return {{},
            QStringLiteral("La clave de API de la instalación no es válida (%1): se esperan %2 "
                           "caracteres Base64.")
                .arg(origin)
                .arg(kKeyLength)};
}

ApiKeyConfig::Result ApiKeyConfig::load() {
    const QByteArray fromEnv = qgetenv("VARKO_API_KEY");
    if (!fromEnv.isEmpty())
        return fromText(QString::fromUtf8(fromEnv), QStringLiteral("VARKO_API_KEY"));

    const QString fileFromEnv = qEnvironmentVariable("VARKO_API_KEY_FILE");
    for (const QString& path :
         InstallationFile::candidates("VARKO_API_KEY_FILE", QStringLiteral("api-key"))) {
        bool found = false;
        const QString text = readFile(path, &found);
        if (found)
            return fromText(text, path);
        // A file named by the variable must open: going on would hide a wrong path behind a key
        // from elsewhere.
        if (path == fileFromEnv)
            return {{},
                    QStringLiteral("No se pudo leer el archivo de la clave de API: %1").arg(path)};
    }
    return {{},
            QStringLiteral("No se encontró la clave de API de la instalación. Defina VARKO_API_KEY "
                           "o cree el archivo varko/api-key en la carpeta de configuración.")};
}
