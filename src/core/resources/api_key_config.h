#pragma once

#include <QString>

// The installation's API key, sent in the API-key header. It is installation data: read from the
// environment or a configuration file, never compiled in and never logged.
//
// Lookup order: the environment variable VARKO_API_KEY (the key itself), VARKO_API_KEY_FILE (a
// file holding it), a file "api-key" beside the executable, then "varko/api-key" in the user's
// and the system's configuration folders.
class ApiKeyConfig {
public:
    struct Result {
        QString key;   // empty when none usable was found
        QString error; // a message the terminal can show; empty on success
        bool ok() const { return error.isEmpty(); }
    };

    static Result load();
    // Exactly 88 characters of the Base64 alphabet, "=" only as trailing padding.
    static bool isValid(const QString& key);
    // Validates a key found in the given place ("VARKO_API_KEY", a file path, ...).
    static Result fromText(const QString& text, const QString& origin);
};
