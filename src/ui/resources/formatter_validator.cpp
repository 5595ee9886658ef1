#include "resources/formatter_validator.h"

#include <utility>

FormatterValidator::FormatterValidator(DecimalTextInputFormatter formatter, QObject* parent)
    : QValidator(parent), formatter_(std::move(formatter)) {}

QValidator::State FormatterValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    // Acceptable rather than Intermediate: the line edit then keeps reporting Enter.
    return formatter_.accepts(input) ? Acceptable : Invalid;
}
