#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

// The check box "Imprimir cupones". The whole row is tappable: a tap anywhere on it toggles the
// box like a tap on the box itself. The change action gets every new value chosen by the user;
// the tap action runs, in addition, after a tap on the row outside the box.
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
