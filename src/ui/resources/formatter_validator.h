#pragma once

#include "resources/decimal_text_input_formatter.h"

#include <QValidator>

// Lets a one-line field run an input filter: an edit whose text the formatter refuses is
// undone, so the field keeps its previous text (and cursor) and shows no message.
class FormatterValidator : public QValidator {
    Q_OBJECT
public:
    FormatterValidator(DecimalTextInputFormatter formatter, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    DecimalTextInputFormatter formatter_;
};
