/*
 * Filters edits of a text field through one compiled expression, returning the new or the old
 * value whole, never a corrected text.
 */
#include "decimal_text_input_formatter.h"

#include "utils.h"

DecimalTextInputFormatter::DecimalTextInputFormatter(const QString& pattern)
    : pattern_(pattern), regExp_(Utils::strictRegExp(pattern)) {}

DecimalTextInputFormatter DecimalTextInputFormatter::decimalAmount() {
    static const DecimalTextInputFormatter formatter(QString::fromUtf16(kDecimalAmountPattern));
    return formatter;
}

bool DecimalTextInputFormatter::accepts(const QString& text) const {
    // With the decimal-amount expression "12.34" passes, while "12.345" and "1,5" are refused.
    return regExp_.isValid() && regExp_.match(text).hasMatch();
}

TextEditingValue
DecimalTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                            const TextEditingValue& newValue) const {
    return accepts(newValue.text) ? newValue : oldValue;
}
