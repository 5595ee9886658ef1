#pragma once

#include "resources/text_field.h"

class OverrideShortcut;
class QToolButton;

// The masked field: leading lock icon, optional eye button that shows or hides the characters,
// no text selection with the mouse, no context menu, no pasting (keys, middle click or drop),
// and the key handling of OverrideShortcut: Enter and Escape run their actions and leave the
// field.
class PasswordTextField : public TextField {
    Q_OBJECT
public:
    explicit PasswordTextField(const PasswordFieldOptions& options = {}, QWidget* parent = nullptr);

    bool isObscured() const { return obscured_; }
    void setObscured(bool obscured);
    // Null when the field was made without a show/hide action.
    QToolButton* eyeButton() const { return eye_; }
    OverrideShortcut* shortcuts() const { return shortcuts_; }
    void setOnEnter(std::function<void()> action);
    void setOnEscape(std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static TextFieldOptions fieldOptions(const PasswordFieldOptions& options);
    void buildEyeButton();
    void toggle();
    bool blocksMouse(QEvent* event);

    QToolButton* eye_ = nullptr;
    OverrideShortcut* shortcuts_;
    std::function<void(bool)> onToggle_;
    bool obscured_ = true;
};
