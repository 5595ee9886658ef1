#pragma once

#include <QWidget>
#include <functional>

// Makes a list tile tappable: a surface over the tile that shows a highlight with the given
// rounded corners while pressed (a lighter one while hovered or focused) and runs the action on
// a tap, or on Enter or Space when it has the keyboard focus.
class InkWrapper : public QWidget {
    Q_OBJECT
public:
    InkWrapper(QWidget* tile, int radius, std::function<void()> action, QWidget* parent = nullptr);

    QWidget* tile() const { return tile_; }
    bool isPressed() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPressed(bool pressed);
    void refreshInk();
    void trigger();

    QWidget* tile_;
    QWidget* ink_;
    std::function<void()> action_;
    bool pressed_ = false;
    bool hovered_ = false;
};
