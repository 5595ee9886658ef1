/*
 * Keeps each field as a guarded widget pointer beside its FormField pointer; the guard turns null
 * on deletion, so it is tested before the field is used.
 */
#include "resources/form.h"

void Form::addField(QWidget* widget, FormField* field) {
    if (widget)
        fields_.append({widget, field});
}

bool Form::validate() const {
    bool valid = true;
    for (const auto& [widget, field] : fields_) {
        if (widget && field->validate().has_value())
            valid = false;
    }
    return valid;
}

void Form::clearValidation() const {
    for (const auto& [widget, field] : fields_) {
        if (widget)
            field->clearValidation();
    }
}
