/*
 * Builds a form field from a frame that holds either a one-line or a several-line editor, with a
 * message line below it. The constructor picks the editor once from the keyboard kind, and the
 * rest of the code reaches it through editor() or by testing line_. Edits by the user go to the
 * signal and then to the change action, while edits by the program only redraw. Text, caption and
 * focus changes all end in refreshDecoration(), which works out label, placeholder and icon
 * afresh. An event filter on the editor supplies focus changes, Enter and taps.
 */
#include "resources/text_field.h"

#include "resources/custom_widgets.h"
#include "resources/decimal_text_input_formatter.h"
#include "resources/deferred_delete.h"
#include "resources/field_frame.h"
#include "resources/field_message.h"
#include "resources/formatter_validator.h"
#include "resources/utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

// Doubles as a switch: check() compares message_ with this text to decide whether the
// identification test applies, so a field with any other wording skips that test.
const QString TextField::kInvalidIdMessage = QStringLiteral("Número de identificación inválido");

namespace {

const QString kDigitsPattern = QStringLiteral("^[0-9]*$");

// The editors draw no box of their own: the frame around them does.
const QString kEditorStyle = QStringLiteral(
    "QLineEdit, QPlainTextEdit { background: transparent; border: none; padding: 0; }");

QFont fieldFont(QFont font) {
    font.setPixelSize(Theme::fieldTextSize);
    return font;
}

} // namespace

// The editor must be built before the hints, read-only state and caption are applied, because
// those calls go straight to it. The icon is inserted at the front of the row and the trailing
// control appended, so the editor ends up between them. With a floating label the placeholder
// option is dropped, since the caption takes that place.
TextField::TextField(const TextFieldOptions& options, QWidget* parent)
    : QWidget(parent), frame_(new FieldFrame(this)), caption_(options.caption),
      placeholder_(options.floatingLabel ? QString() : options.placeholder),
      message_(options.message), keyboard_(options.keyboard), floatingLabel_(options.floatingLabel),
      onChanged_(options.onChanged), onSubmitted_(options.onSubmitted),
      validator_(options.validator), onTap_(options.onTap) {
    setObjectName(QStringLiteral("textField"));
    frame_->setObjectName(QStringLiteral("fieldFrame"));
    frame_->setRadius(options.radius);
    frame_->setLabel(caption_);
    if (options.minHeight > 0)
        frame_->setBoxHeight(options.minHeight);
    errorLabel_ = new FieldMessage(frame_->horizontalPadding(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(frame_);
    column->addWidget(errorLabel_);

    if (keyboard_ == KeyboardKind::multiline)
        buildTextEdit(options);
    else
        buildLineEdit(options);
    applyInputHints(options.capitalization);

    setLeadingIcon(options.leadingIcon);
    setTrailing(options.trailing);
    setNextFocus(options.nextFocus);
    setReadOnly(options.readOnly);
    setEnabled(options.enabled);
    setCaption(caption_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TextField::~TextField() = default;

void TextField::buildLineEdit(const TextFieldOptions& options) {
    line_ = new QLineEdit(frame_);
    line_->setObjectName(QStringLiteral("lineEdit"));
    line_->setFrame(false);
    line_->setAlignment(options.alignment | Qt::AlignVCenter);
    if (options.maxLength > 0)
        line_->setMaxLength(options.maxLength);
    // Set before the signals are connected, so the initial text reaches no handler; the
    // constructor's later setCaption() brings the decoration up to date.
    line_->setText(options.text);
    applyInputFilter();
    // QLineEdit emits textEdited only for the user's changes and textChanged for the program's as
    // well, so this editor needs no settingText_ test.
    connect(line_, &QLineEdit::textEdited, this, &TextField::userEdited);
    connect(line_, &QLineEdit::textChanged, this, &TextField::refreshDecoration);
    setUpEditor(line_);
}

void TextField::buildTextEdit(const TextFieldOptions& options) {
    area_ = new QPlainTextEdit(frame_);
    area_->setObjectName(QStringLiteral("textEdit"));
    area_->setTabChangesFocus(true);
    area_->setPlainText(options.text);
    // Set before the height is worked out, which reads the line spacing of this font.
    area_->setFont(fieldFont(font()));
    const int lines = std::max(1, options.lines);
    // With a line spacing of 20 and a document margin of 4, three lines give 3 * 20 + 2 * 4 + 2 =
    // 70 pixels. A line count of zero or less is taken as one.
    const int height = lines * area_->fontMetrics().lineSpacing() +
                       2 * static_cast<int>(area_->document()->documentMargin()) + 2;
    area_->setFixedHeight(height);
    // Mouse events of a scroll area arrive at its viewport, so the tap action needs the filter
    // there too; focus events come through the filter on the editor itself.
    area_->viewport()->installEventFilter(this);
    frame_->setVerticalPadding(8);
    connect(area_, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_)
            userEdited();
        refreshDecoration();
    });
    setUpEditor(area_);
}

void TextField::setUpEditor(QWidget* editor) {
    editor->setFont(fieldFont(font()));
    editor->setStyleSheet(kEditorStyle);
    QPalette palette = editor->palette();
    // Without a group this sets the colour for all groups, so the disabled colour has to follow
    // it.
    palette.setColor(QPalette::Text, Theme::text);
    palette.setColor(QPalette::Disabled, QPalette::Text, Theme::greyDark);
    palette.setColor(QPalette::PlaceholderText, Theme::grey);
    editor->setPalette(palette);
    editor->installEventFilter(this);
    frame_->row()->addWidget(editor, 1);
    setFocusProxy(editor);
}

// Reached only for the one-line editor. E-mail and phone fields accept any characters while typing
// and are tested in check() instead. The line edit is the validator's parent and deletes it.
void TextField::applyInputFilter() {
    switch (keyboard_) {
    case KeyboardKind::number:
        line_->setValidator(
            new FormatterValidator(DecimalTextInputFormatter::decimalAmount(), line_));
        break;
    case KeyboardKind::digits:
        line_->setValidator(
            new FormatterValidator(DecimalTextInputFormatter(kDigitsPattern), line_));
        break;
    default:
        break;
    }
}

// Hints only advise an input method, such as an on-screen keyboard; they reject no text.
void TextField::applyInputHints(Capitalization capitalization) {
    Qt::InputMethodHints hints;
    switch (keyboard_) {
    case KeyboardKind::number:
        hints |= Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardKind::digits:
        hints |= Qt::ImhDigitsOnly;
        break;
    case KeyboardKind::email:
        hints |= Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardKind::phone:
        hints |= Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardKind::multiline:
        hints |= Qt::ImhMultiLine;
        break;
    case KeyboardKind::text:
        break;
    }
    if (capitalization == Capitalization::none)
        hints |= Qt::ImhNoAutoUppercase;
    else if (capitalization == Capitalization::characters)
        hints |= Qt::ImhPreferUppercase;
    editor()->setInputMethodHints(hints);
}

// Exactly one of the two editors exists after construction; before that the result is null.
QWidget* TextField::editor() const {
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(area_);
}

QString TextField::text() const {
    return line_ ? line_->text() : area_->toPlainText();
}

void TextField::setText(const QString& text) {
    // QPlainTextEdit reports every change by the same signal, so this flag tells its handler that
    // the change is not the user's. The signal runs within the call, so the flag can be lowered
    // right after.
    settingText_ = true;
    if (line_)
        line_->setText(text);
    else
        area_->setPlainText(text);
    settingText_ = false;
}

void TextField::clear() {
    setText(QString());
}

void TextField::setCaption(const QString& caption) {
    caption_ = caption;
    frame_->setLabel(caption);
    setAccessibleName(caption);
    editor()->setAccessibleName(caption);
    refreshDecoration();
}

void TextField::setNextFocus(QWidget* next) {
    next_ = next;
}

void TextField::setReadOnly(bool readOnly) {
    if (line_)
        line_->setReadOnly(readOnly);
    else
        area_->setReadOnly(readOnly);
}

bool TextField::isReadOnly() const {
    return line_ ? line_->isReadOnly() : area_->isReadOnly();
}

void TextField::setLeadingIcon(const QString& name) {
    leadingIcon_ = name;
    if (name.isEmpty()) {
        DeferredDelete::widget(leading_);
        // Cleared at once so that refreshLeadingIcon() skips the label and a later name creates a
        // new one.
        leading_ = nullptr;
        return;
    }
    if (!leading_) {
        leading_ = new QLabel(frame_);
        leading_->setObjectName(QStringLiteral("leadingIcon"));
        leading_->setFixedSize(Theme::fieldIconSize, Theme::fieldIconSize);
        leading_->setAlignment(Qt::AlignCenter);
        frame_->row()->insertWidget(0, leading_);
    }
    refreshLeadingIcon();
}

void TextField::setTrailing(QWidget* trailing) {
    // Without this test, passing the current control again would delete it and then put it back in
    // the row.
    if (trailing_ == trailing)
        return;
    DeferredDelete::widget(trailing_);
    trailing_ = trailing;
    if (trailing_)
        frame_->row()->addWidget(trailing_);
}

void TextField::userEdited() {
    const QString value = text();
    emit edited(value);
    if (onChanged_) {
        // A copy, so the action may replace onChanged_ through setOnChanged() without destroying
        // the function that is running.
        const auto action = onChanged_;
        action(value);
    }
}

void TextField::submit() {
    // The submit action may delete this field, for example by closing its page; the guard then
    // reads null and the focus step is skipped.
    QPointer<TextField> self(this);
    if (onSubmitted_) {
        const auto action = onSubmitted_;
        action(text());
        if (!self)
            return;
    }
    CustomWidgets::fieldFocusChange(editor(), next_);
}

// An own validator replaces all the built-in tests. Otherwise every failed test returns the same
// value, which is no error when message_ is empty: a field without a message passes whatever it
// holds.
std::optional<QString> TextField::check() const {
    const QString value = text();
    if (validator_)
        return validator_(value);
    const std::optional<QString> failure =
        message_.isEmpty() ? std::nullopt : std::optional<QString>(message_);
    if (keyboard_ == KeyboardKind::email && !Utils::isEmail(value))
        return failure;
    if (keyboard_ == KeyboardKind::phone && !Utils::isPhoneNumber(value))
        return failure;
    if (message_ == kInvalidIdMessage && !Utils::isValidId(value))
        return failure;
    if (value.isEmpty())
        return failure;
    return std::nullopt;
}

std::optional<QString> TextField::validate() {
    const std::optional<QString> error = check();
    showError(error);
    return error;
}

void TextField::clearValidation() {
    showError(std::nullopt);
}

void TextField::showError(const std::optional<QString>& error) {
    error_ = error;
    errorLabel_->setMessage(error);
    editor()->setAccessibleDescription(error.value_or(QString()));
    // Whether an error is present decides, not its wording, so an empty error text still marks the
    // frame.
    frame_->setError(error.has_value());
    refreshDecoration();
}

// With a floating label and the caption "Nombre", an empty field without focus shows "Nombre" as
// placeholder; focus or text moves it to the label and empties the placeholder. Without a floating
// label the placeholder is the given one, or the caption if none was given.
void TextField::refreshDecoration() {
    const bool focused = editor()->hasFocus();
    const bool floating = floatingLabel_ && !caption_.isEmpty() && (focused || !text().isEmpty());
    frame_->setFocused(focused);
    frame_->setLabelFloating(floating);
    const QString placeholder =
        floating ? QString() : (placeholder_.isEmpty() ? caption_ : placeholder_);
    if (line_)
        line_->setPlaceholderText(placeholder);
    else
        area_->setPlaceholderText(placeholder);
    refreshLeadingIcon();
}

void TextField::refreshLeadingIcon() {
    if (!leading_)
        return;
    // Read from the frame, so refreshDecoration() must pass the focus on to it before calling
    // this.
    const QColor colour = frame_->isFocused() ? Theme::brand : Theme::grey;
    const QPixmap icon = CustomWidgets::tintedPicture(leadingIcon_, colour, Theme::fieldIconSize);
    leading_->setPixmap(icon);
    leading_->setVisible(!icon.isNull()); // a missing picture leaves no gap
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Qt moves the focus before sending these events, so hasFocus() already gives the new
        // state.
        if (watched == editor())
            refreshDecoration();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the numeric pad carries the keypad modifier, which is masked out so that it
        // submits too; Shift+Enter does not. For the several-line editor line_ is null, so Enter
        // passes through and breaks the line.
        if (watched == line_ && enter && !(key->modifiers() & ~Qt::KeypadModifier)) {
            submit();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* target = static_cast<QWidget*>(watched);
        // A release outside the widget is no tap. Read-only is not tested, so a read-only field
        // still runs its tap action.
        if (onTap_ && mouse->button() == Qt::LeftButton &&
            target->rect().contains(mouse->position().toPoint()) && isEnabled()) {
            QPointer<TextField> self(this);
            const auto action = onTap_;
            action();
            // The action may have deleted the field together with its editor; the event ends here,
            // as the base call below would use the destroyed object.
            if (!self)
                return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
