/*
 * Sits as an event filter on one field and decides which keys the field gets to see. A key first
 * arrives as a ShortcutOverride, which is accepted for the listed keys, and then as a KeyPress,
 * which handleKey either consumes or lets through as ordinary typing. The two stages must agree on
 * the key sets: a key claimed in the first but not handled in the second would simply reach the
 * field.
 */
#include "resources/override_shortcut.h"

#include <QKeyEvent>
#include <QWidget>

OverrideShortcut::OverrideShortcut(QWidget* field, std::function<void()> onEnter,
                                   std::function<void()> onEscape)
    : QObject(field), field_(field), onEnter_(std::move(onEnter)), onEscape_(std::move(onEscape)) {
    setObjectName(QStringLiteral("overrideShortcut"));
    if (field_)
        field_->installEventFilter(this);
}

// Modifiers are compared exactly afterwards: keypad Enter becomes plain Enter and matches, while
// Shift+Return matches no set and goes on to the field.
QKeyCombination OverrideShortcut::combination(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(modifiers, static_cast<Qt::Key>(event.key()));
}

bool OverrideShortcut::isOverridden(QKeyCombination keys) const {
    for (const KeySet* set : {&escapeKeySet, &enterKeySet, &pasteKeySetWindows,
                              &selectableKeySetWindows, &pasteKeySetMac, &selectableKeySetMac}) {
        if (set->contains(keys))
            return true;
    }
    return false;
}

bool OverrideShortcut::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // The event is only observed here; it still goes on to the field.
        takeFocusOnFirstShow();
        break;
    case QEvent::ShortcutOverride:
        // Claim our keys so that no window shortcut fires instead of the field's handling.
        if (isOverridden(combination(*static_cast<QKeyEvent*>(event)))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // True consumes the key; false hands it to the field, which is how normal characters get
        // typed.
        return handleKey(combination(*static_cast<QKeyEvent*>(event)));
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool OverrideShortcut::handleKey(QKeyCombination keys) {
    if (selectableKeySetWindows.contains(keys) || selectableKeySetMac.contains(keys)) {
        field_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (pasteKeySetWindows.contains(keys) || pasteKeySetMac.contains(keys))
        return true;
    if (enterKeySet.contains(keys)) {
        runThenLeave(onEnter_);
        return true;
    }
    if (escapeKeySet.contains(keys)) {
        runThenLeave(onEscape_);
        return true;
    }
    return false;
}

void OverrideShortcut::runThenLeave(const std::function<void()>& action) {
    // The action may delete the field, and this filter with it. The guard is tested before field_
    // is read, because field_ would then be gone as well.
    QPointer<OverrideShortcut> self(this);
    if (action) {
        const auto run = action; // the action may replace itself
        run();
    }
    if (self && field_)
        field_->clearFocus();
}

void OverrideShortcut::takeFocusOnFirstShow() {
    if (shown_)
        return;
    // Set before the focus is looked at, so a field that yields to another widget does not try
    // again when it is next shown.
    shown_ = true;
    QWidget* holder = field_->window()->focusWidget();
    if (!holder || holder == field_)
        field_->setFocus(Qt::OtherFocusReason);
}
