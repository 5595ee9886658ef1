/*
 * A word-wrapping label in the error colour that starts hidden and lets setMessage() decide
 * whether it shows.
 */
#include "resources/field_message.h"

#include "resources/theme.h"

FieldMessage::FieldMessage(int indent, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("errorLabel"));
    setWordWrap(true);
    setContentsMargins(indent, 0, indent, 0);
    QFont small = font();
    small.setPixelSize(Theme::fieldLabelSize);
    setFont(small);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::error);
    setPalette(palette);
    hide();
}

void FieldMessage::setMessage(const std::optional<QString>& message) {
    // No message and an empty one are treated alike: the text is cleared and the label hidden, so
    // a layout reserves no room for it.
    const bool visible = message.has_value() && !message->isEmpty();
    setText(visible ? *message : QString());
    setVisible(visible);
}
