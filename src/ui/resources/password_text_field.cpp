/*
 * Builds a password field on top of TextField and closes the ways around plain typing. Keys go
 * through an OverrideShortcut on the line edit, while mouse events go through this class's own
 * eventFilter, which asks blocksMouse first and passes the rest to TextField. The obscured state
 * lives in obscured_, and setObscured keeps the echo mode and the eye button in step with it.
 */
#include "resources/password_text_field.h"

#include "resources/custom_widgets.h"
#include "resources/override_shortcut.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace {
const QString kShowCaption = QStringLiteral("Mostrar contraseña");
const QString kHideCaption = QStringLiteral("Ocultar contraseña");
} // namespace

PasswordTextField::PasswordTextField(const PasswordFieldOptions& options, QWidget* parent)
    : TextField(fieldOptions(options), parent),
      shortcuts_(new OverrideShortcut(lineEdit(), options.onEnter, options.onEscape)),
      onToggle_(options.onToggle) {
    setObjectName(QStringLiteral("passwordTextField"));
    QLineEdit* line = lineEdit();
    // The menu, drops and drags move text without a key press, so the key filter would not see
    // them.
    line->setContextMenuPolicy(Qt::NoContextMenu);
    line->setAcceptDrops(false);
    line->setDragEnabled(false);
    // The field already filters its editor's events (see eventFilter); the shortcut filter,
    // installed after it, sees the keys first.
    if (onToggle_)
        buildEyeButton();
    // Has to come after the eye button is built, since this call also gives the button its first
    // picture and captions.
    setObscured(options.obscured);
}

// Static because it runs to feed the base constructor, before the members of this class exist.
// Enter, Escape and the toggle action are not copied here; the constructor handles them itself.
TextFieldOptions PasswordTextField::fieldOptions(const PasswordFieldOptions& options) {
    TextFieldOptions field;
    field.caption = options.caption;
    field.leadingIcon = QStringLiteral("ic_lock");
    field.validator = options.validator;
    field.radius = options.radius;
    field.onChanged = options.onChanged;
    field.minHeight = options.minHeight;
    return field;
}

void PasswordTextField::buildEyeButton() {
    eye_ = new QToolButton(this);
    eye_->setObjectName(QStringLiteral("eyeButton"));
    eye_->setAutoRaise(true);
    eye_->setFocusPolicy(Qt::NoFocus); // typing goes on in the field
    eye_->setCursor(Qt::PointingHandCursor);
    connect(eye_, &QToolButton::clicked, this, &PasswordTextField::toggle);
    setTrailing(eye_);
}

// Also works without an eye button: the echo mode changes and the rest is skipped. It does not run
// the toggle action, so callers may set the state without being called back.
void PasswordTextField::setObscured(bool obscured) {
    obscured_ = obscured;
    lineEdit()->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (!eye_)
        return;
    // The open eye offers to show what is hidden; the crossed eye offers to hide it again.
    CustomWidgets::setButtonPicture(
        eye_, obscured ? QStringLiteral("ic_eye") : QStringLiteral("ic_eye_off"), Theme::grey,
        obscured ? QStringLiteral("Ver") : QStringLiteral("Ocultar"));
    eye_->setAccessibleName(obscured ? kShowCaption : kHideCaption);
    eye_->setToolTip(eye_->accessibleName());
}

// The action is told the new state: a click on a hidden password passes false.
void PasswordTextField::toggle() {
    setObscured(!obscured_);
    if (onToggle_) {
        // A local copy keeps the action alive while it runs, even if it destroys this field;
        // nothing of the field is touched after the call.
        const auto action = onToggle_;
        action(obscured_);
    }
}

void PasswordTextField::setOnEnter(std::function<void()> action) {
    shortcuts_->setOnEnter(std::move(action));
}

void PasswordTextField::setOnEscape(std::function<void()> action) {
    shortcuts_->setOnEscape(std::move(action));
}

// Returns true for a mouse event the editor must not get. Where a press is swallowed, the focus is
// set by hand so that the click still leads into the field.
bool PasswordTextField::blocksMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // A double or triple click would select the text.
        lineEdit()->setFocus(Qt::MouseFocusReason);
        return true;
    case QEvent::MouseMove:
        // Moving with a button held would drag out a selection; moves without a button pass.
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton || (mouse->modifiers() & Qt::ShiftModifier)) {
            // A middle click pastes the selection buffer; a shift click extends a selection.
            lineEdit()->setFocus(Qt::MouseFocusReason);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // Swallowed like the press, so the editor never sees half of a middle click.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    default:
        return false;
    }
}

// Only the editor's own events are tested; what blocksMouse lets through still gets the handling
// of TextField.
bool PasswordTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && blocksMouse(event))
        return true;
    return TextField::eventFilter(watched, event);
}
