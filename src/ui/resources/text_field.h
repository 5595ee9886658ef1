#pragma once

#include "resources/field_options.h"
#include "resources/form_field.h"

#include <QPointer>
#include <QWidget>

class FieldFrame;
class FieldMessage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The standard form field: an outlined box with the caption as floating label (or placeholder),
// an optional leading icon and trailing control, an input filter chosen by the keyboard kind,
// and a validation message under the box that appears only when validate() is called.
//
// Without an own validator the field checks, in this order: an e-mail field needs an e-mail
// address, a phone field a phone number, a field whose message is kInvalidIdMessage an
// identification of at least 8 characters; a failed check gives the message. Then an empty
// text gives the message. Anything else is valid.
class TextField : public QWidget, public FormField {
    Q_OBJECT
public:
    static const QString kInvalidIdMessage;

    explicit TextField(const TextFieldOptions& options = {}, QWidget* parent = nullptr);
    ~TextField() override;

    QString text() const;
    // A program change: runs no change action.
    void setText(const QString& text);
    void clear();

    // The editor: a line edit, or a plain-text edit for the multiline kind.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return area_; }

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    KeyboardKind keyboard() const { return keyboard_; }
    void setNextFocus(QWidget* next);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setLeadingIcon(const QString& name);
    // Replaces (and deletes) the control at the end of the box; nullptr removes it.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return trailing_; }
    void setOnChanged(TextAction action) { onChanged_ = std::move(action); }
    void setOnSubmitted(TextAction action) { onSubmitted_ = std::move(action); }
    void setOnTap(std::function<void()> action) { onTap_ = std::move(action); }
    void setValidator(FieldValidator validator) { validator_ = std::move(validator); }
    void setMessage(const QString& message) { message_ = message; }
    QString message() const { return message_; }

    // What validate() would show, without showing it.
    std::optional<QString> check() const;
    std::optional<QString> validate() override;
    void clearValidation() override;
    std::optional<QString> errorText() const override { return error_; }

signals:
    // Every edit by the user (not program changes).
    void edited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    FieldFrame* frame() const { return frame_; }

private:
    void buildLineEdit(const TextFieldOptions& options);
    void buildTextEdit(const TextFieldOptions& options);
    void setUpEditor(QWidget* editor);
    void applyInputFilter();
    void applyInputHints(Capitalization capitalization);
    void userEdited();
    void submit();
    void showError(const std::optional<QString>& error);
    void refreshDecoration();
    void refreshLeadingIcon();

    FieldFrame* frame_;
    FieldMessage* errorLabel_;
    QLabel* leading_ = nullptr;
    QWidget* trailing_ = nullptr;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    QPointer<QWidget> next_;
    QString caption_;
    QString placeholder_;
    QString leadingIcon_;
    QString message_;
    KeyboardKind keyboard_;
    bool floatingLabel_;
    bool settingText_ = false;
    TextAction onChanged_;
    TextAction onSubmitted_;
    FieldValidator validator_;
    std::function<void()> onTap_;
    std::optional<QString> error_;
};
