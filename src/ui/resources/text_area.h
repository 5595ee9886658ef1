#pragma once

#include "resources/text_field.h"

// A field of several lines: Enter inserts a new line, Tab moves on. Without an own validator an
// empty text gives the message.
class TextArea : public TextField {
    Q_OBJECT
public:
    explicit TextArea(int lines, const QString& message = {}, FieldValidator validator = {},
                      QWidget* parent = nullptr);

private:
    static TextFieldOptions areaOptions(int lines, const QString& message,
                                        FieldValidator validator);
};
