#pragma once

#include <QString>
#include <QStringList>

// Where an installation's configuration files are looked for, in order: the file an
// environment variable names, the file beside the executable, then "varko/<name>" in the
// user's and the system's configuration folders.
class InstallationFile {
public:
    static QStringList candidates(const char* environmentVariable, const QString& name);
};
