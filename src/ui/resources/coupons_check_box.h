#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

// The check box "Imprimir cupones". The whole row is tappable: a tap anywhere on it toggles the
// box once, like a tap on the box itself. Every toggle by the user is reported exactly once:
// a tap on the box through the change action (with the new value); a tap elsewhere on the row
// through the tap action when one is given (the box has flipped already, so a caller that keeps
// its own flag flips it there), otherwise through the change action. A caller that gives both
// therefore never sees one tap twice.
class CouponsCheckBox : public QWidget {
    Q_OBJECT
public:
    static const QString kCaption;

    explicit CouponsCheckBox(bool value = false, std::function<void(bool)> onChanged = {},
                             std::function<void()> onTap = {}, QWidget* parent = nullptr);

    bool isChecked() const;
    // A program change: runs no action.
    void setChecked(bool checked);
    QCheckBox* checkBox() const { return box_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changed(bool checked);

    QCheckBox* box_;
    QLabel* label_;
    std::function<void(bool)> onChanged_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};
