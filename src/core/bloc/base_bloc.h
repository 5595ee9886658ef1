#pragma once

#include "model/company.h"

#include <QObject>
#include <optional>

// Common base of the blocs. Blocs are QObjects so a coroutine can check, after every await,
// that its bloc still exists.
class BaseBloc : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The stored company, or nothing (also when the stored text cannot be read).
    std::optional<Company> getCompany() const { return storedCompany(); }
    // The same, for code that runs on after its bloc is gone.
    static std::optional<Company> storedCompany();
};
