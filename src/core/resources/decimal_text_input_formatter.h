#pragma once

#include "text_editing_value.h"

#include <QRegularExpression>
#include <QString>

// An input filter holding one regular expression: an edit is kept when the new text contains a
// match of the expression, otherwise the field keeps its previous value (text and cursor).
// The expression is compiled with Utils::strictRegExp: notably "$" matches only at the very
// end of the text, never before a final newline, so "12\n" does not pass the decimal-amount
// expression.
// An invalid expression matches nothing, so every edit is refused.
class DecimalTextInputFormatter {
public:
    // The expression the shared text field uses: digits with at most one "." followed by at
    // most two digits; the empty text passes, so the user can clear the field.
    static inline const char16_t* const kDecimalAmountPattern =
        u"^([0-9]*([.][0-9]{0,2}){0,1}){0,1}$";

    explicit DecimalTextInputFormatter(const QString& pattern);

    // The formatter built with kDecimalAmountPattern.
    static DecimalTextInputFormatter decimalAmount();

    const QString& pattern() const { return pattern_; }
    const QRegularExpression& regExp() const { return regExp_; }

    // True when the text contains a match of the expression (searched from the start).
    bool accepts(const QString& text) const;

    // newValue when its text contains a match, else oldValue (text and cursor unchanged).
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const;

private:
    QString pattern_;
    QRegularExpression regExp_;
};
