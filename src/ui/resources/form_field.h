#pragma once

#include <QString>
#include <optional>

// A form field that validates on demand: validate() shows the field's message under it (or
// removes it) and returns it; nothing means valid. Messages never appear while the user types.
class FormField {
public:
    virtual ~FormField() = default;

    virtual std::optional<QString> validate() = 0;
    // Removes a shown message without validating.
    virtual void clearValidation() = 0;
    // The message shown at the moment, if any.
    virtual std::optional<QString> errorText() const = 0;

protected:
    FormField() = default;
    FormField(const FormField&) = default;
    FormField& operator=(const FormField&) = default;
};
