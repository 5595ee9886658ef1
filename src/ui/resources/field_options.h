#pragma once

#include "resources/theme.h"

#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

// The named arguments of the shared field factories and classes.

// What the field is for; it decides the input filter and the built-in validation.
enum class KeyboardKind {
    text,
    number,    // decimal amount, no sign: digits, one ".", at most two decimals
    digits,    // digits only
    email,     // validated as an e-mail address
    phone,     // validated as a phone number
    multiline, // several lines; Enter inserts a new line
};

// A hint for on-screen keyboards; a physical keyboard types what it types.
enum class Capitalization { none, sentences, words, characters };

// Returns the message to show, or nothing when the text is valid.
using FieldValidator = std::function<std::optional<QString>(const QString&)>;
using TextAction = std::function<void(const QString&)>;

struct TextFieldOptions {
    QString text;                 // initial text
    QString caption;              // floating label, or placeholder (floatingLabel false)
    QString leadingIcon;          // picture name (":/assets/images/<name>.png"); empty: none
    QWidget* trailing = nullptr;  // shown at the end of the box; the field takes it over
    QWidget* nextFocus = nullptr; // Enter moves the focus there; none: Enter leaves the field
    int maxLength = 0;            // 0: no limit (one-line fields only)
    KeyboardKind keyboard = KeyboardKind::text;
    Capitalization capitalization = Capitalization::none;
    QString message;          // the validation message; empty: the built-in checks pass
    TextAction onChanged;     // every edit by the user
    TextAction onSubmitted;   // Enter in a one-line field, before the focus moves
    FieldValidator validator; // replaces the built-in checks
    int radius = Theme::fieldRadius;
    bool enabled = true;
    bool readOnly = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool floatingLabel = true;
    // Shown in the empty field in place of the caption, which then only names the field (for
    // screen readers and its message) and is not drawn. Only without a floating label.
    QString placeholder;
    std::function<void()> onTap; // a click on the text
    int lines = 1;               // multiline: the visible lines
    int minHeight = 0;           // minimum height of the box; 0: the standard height
};

struct PasswordFieldOptions {
    QString caption;
    bool obscured = true;               // the characters are hidden
    std::function<void(bool)> onToggle; // given: an eye button toggles; gets the new state
    FieldValidator validator;
    int radius = Theme::fieldRadius;
    TextAction onChanged;
    std::function<void()> onEnter;  // Enter: runs, then the field loses the focus
    std::function<void()> onEscape; // Escape: runs, then the field loses the focus
    int minHeight = 0;
};

struct IconTextFieldOptions {
    QString caption;
    QWidget* nextFocus = nullptr;
    QAbstractButton* trailingButton = nullptr; // drawn round at the end of the box
    TextAction onChanged;
    FieldValidator validator;
    bool readOnly = false;
    QString key; // the object name
};

struct SearchIconTextFieldOptions {
    TextAction onSearch; // the debounced, changed text
    TextAction onSubmit; // Enter
    FieldValidator validator;
    QWidget* trailing = nullptr; // the owner's button, shown while the field is empty
    int debounceMs = Theme::searchDebounceMs;
};
