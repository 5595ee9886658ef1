#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;

// Redefines keys of a field while it has the keyboard focus, so that a tag typed by the NFC
// reader (ending with Enter) can be read but nothing can be pasted or selected:
// - select-all (Control+A, Meta+A) does not happen; the field keeps the focus;
// - paste (Control+V, Meta+V, Shift+Insert) does not happen;
// - Enter runs the Enter action, then the field loses the focus;
// - Escape runs the Escape action, then the field loses the focus.
// The field takes the keyboard focus when it is first shown, unless another widget of its
// window already holds it. The filter belongs to the field and dies with it.
class OverrideShortcut : public QObject {
    Q_OBJECT
public:
    using KeySet = QList<QKeyCombination>;

    static inline const KeySet escapeKeySet{QKeyCombination(Qt::Key_Escape)};
    static inline const KeySet enterKeySet{QKeyCombination(Qt::Key_Return),
                                           QKeyCombination(Qt::Key_Enter)};
    static inline const KeySet pasteKeySetWindows{
        QKeyCombination(Qt::ControlModifier, Qt::Key_V),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)};
    static inline const KeySet selectableKeySetWindows{
        QKeyCombination(Qt::ControlModifier, Qt::Key_A)};
    static inline const KeySet pasteKeySetMac{QKeyCombination(Qt::MetaModifier, Qt::Key_V)};
    static inline const KeySet selectableKeySetMac{QKeyCombination(Qt::MetaModifier, Qt::Key_A)};

    explicit OverrideShortcut(QWidget* field, std::function<void()> onEnter = {},
                              std::function<void()> onEscape = {});

    QWidget* field() const { return field_; }
    void setOnEnter(std::function<void()> action) { onEnter_ = std::move(action); }
    void setOnEscape(std::function<void()> action) { onEscape_ = std::move(action); }

    // The key pressed, without the keypad flag (the keypad Enter is Enter).
    static QKeyCombination combination(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOverridden(QKeyCombination keys) const;
    bool handleKey(QKeyCombination keys);
    void runThenLeave(const std::function<void()>& action);
    void takeFocusOnFirstShow();

    QPointer<QWidget> field_;
    std::function<void()> onEnter_;
    std::function<void()> onEscape_;
    bool shown_ = false;
};
