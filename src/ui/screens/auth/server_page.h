#pragma once

#include "resources/form.h"

#include <QWidget>

class TextField;

// First step of the sign-in: the address of the station server.
class ServerPage : public QWidget {
    Q_OBJECT
public:
    explicit ServerPage(QWidget* parent = nullptr);

    TextField* serverField() const { return serverField_; }
    // The address as typed.
    QString address() const;
    // Shows the field's message when the address is empty or not a server address.
    bool validate();
    void clear();
    void focusField();

private:
    TextField* serverField_;
    Form form_;
};
