#pragma once

#include "resources/text_field.h"

class QAbstractButton;

// A one-line field of at most 300 characters with corner radius 12 and an optional round button
// at its end (a search magnifier, for instance).
class IconTextField : public TextField {
    Q_OBJECT
public:
    explicit IconTextField(const IconTextFieldOptions& options = {}, QWidget* parent = nullptr);

    QAbstractButton* trailingButton() const { return button_; }

private:
    static TextFieldOptions fieldOptions(const IconTextFieldOptions& options);

    QAbstractButton* button_;
};
