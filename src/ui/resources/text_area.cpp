/*
 * Sets up the base text field as a multi-line editor by filling in its options before the base is
 * constructed.
 */
#include "resources/text_area.h"

TextArea::TextArea(int lines, const QString& message, FieldValidator validator, QWidget* parent)
    : TextField(areaOptions(lines, message, std::move(validator)), parent) {
    setObjectName(QStringLiteral("textArea"));
}

// Static because it runs while the base is still waiting for its arguments, when no member may be
// used.
TextFieldOptions TextArea::areaOptions(int lines, const QString& message,
                                       FieldValidator validator) {
    TextFieldOptions options;
    options.keyboard = KeyboardKind::multiline;
    options.capitalization = Capitalization::sentences;
    options.lines = lines;
    options.message = message;
    options.validator = std::move(validator);
    options.radius = Theme::cardRadius;
    options.floatingLabel = false;
    return options;
}
