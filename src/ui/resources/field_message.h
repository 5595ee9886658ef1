#pragma once

#include <QLabel>
#include <optional>

// The red validation message under a form field, lined up with the text in the box. Hidden
// while there is no message (or an empty one).
class FieldMessage : public QLabel {
    Q_OBJECT
public:
    FieldMessage(int indent, QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
};
