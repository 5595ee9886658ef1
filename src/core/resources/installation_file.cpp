/*
 * Builds an ordered list of candidate paths without checking that any of them exists, so the
 * caller has to try them in turn.
 */
#include "resources/installation_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QStringList InstallationFile::candidates(const char* environmentVariable, const QString& name) {
    QStringList paths;
    const QString fromEnv = qEnvironmentVariable(environmentVariable);
    if (!fromEnv.isEmpty())
        paths << fromEnv;
    // applicationDirPath() needs an application object; before one exists this entry is left out.
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(name);
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        paths << QDir(dir).filePath(QStringLiteral("varko/") + name);
    return paths;
}
