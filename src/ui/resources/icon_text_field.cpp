/*
 * Configures a TextField by translating the smaller option set into TextFieldOptions, then adds
 * the optional button once the base field exists.
 */
#include "resources/icon_text_field.h"

#include "resources/custom_widgets.h"

#include <QAbstractButton>

IconTextField::IconTextField(const IconTextFieldOptions& options, QWidget* parent)
    : TextField(fieldOptions(options), parent), button_(options.trailingButton) {
    setObjectName(options.key.isEmpty() ? QStringLiteral("iconTextField") : options.key);
    if (button_) {
        // The size stays 12 below the standard box height, so the button fits inside the outline.
        CustomWidgets::makeRound(button_, Theme::fieldBoxHeight - 12);
        setTrailing(button_);
    }
}

// Static because it runs while the base class is still being initialised, when no member of this
// object can be used yet. Options not set here keep the TextFieldOptions defaults.
TextFieldOptions IconTextField::fieldOptions(const IconTextFieldOptions& options) {
    TextFieldOptions field;
    field.caption = options.caption;
    field.nextFocus = options.nextFocus;
    field.onChanged = options.onChanged;
    field.validator = options.validator;
    field.readOnly = options.readOnly;
    field.maxLength = Theme::iconFieldMaxLength;
    field.capitalization = Capitalization::sentences;
    field.radius = Theme::iconFieldRadius;
    return field;
}
