#pragma once

#include <QWidget>

class QTimer;

// A circular progress indicator: a brand-coloured arc that turns while the spinner is visible.
// Its timer runs only while it is shown, so hidden spinners cost nothing.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr, int diameter = 0);

    bool isAnimating() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    QTimer* timer_;
    int diameter_;
    int angle_ = 0;
};
