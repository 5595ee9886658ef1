#pragma once

#include "resources/form_field.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <concepts>
#include <utility>

// The fields of one form, validated together: every field shows its own message, and the form
// says whether all of them are valid. Fields deleted in the meantime are skipped.
class Form {
public:
    Form() = default;
    template <class... F>
    explicit Form(F*... fields) {
        (add(fields), ...);
    }

    template <class F>
    requires std::derived_from<F, QWidget> && std::derived_from<F, FormField>
    void add(F* field) { addField(field, field); }

    // Validates every field, without stopping at the first invalid one.
    bool validate() const;
    void clearValidation() const;

private:
    void addField(QWidget* widget, FormField* field);

    QList<std::pair<QPointer<QWidget>, FormField*>> fields_;
};
