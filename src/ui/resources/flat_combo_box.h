#pragma once

#include <QComboBox>

// A combo box that draws only its text (or its placeholder, in grey, while nothing is chosen):
// the drop-down around it draws the box and the arrow, the same on every platform style.
class FlatComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FlatComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
