/*
 * Reduces texts to a bare, case-folded form and looks for substrings in that form.
 */
#include "text_match.h"

namespace text_match {

QString fold(const QString& text) {
    // Form D splits "ñ" into "n" and a combining tilde, so the loop can drop the tilde alone.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            bare.append(c);
    }
    return bare.toCaseFolded();
}

bool contains(const QString& text, const QString& part) {
    return fold(text).contains(fold(part));
}

} // namespace text_match
