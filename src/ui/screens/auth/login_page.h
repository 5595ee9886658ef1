#pragma once

#include "resources/form.h"

#include <QWidget>

class PasswordTextField;
class TextField;

// Second step of the sign-in: user and password.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);

    TextField* userField() const { return userField_; }
    PasswordTextField* passwordField() const { return passwordField_; }
    // True while the password's characters are hidden.
    bool pwdVisible() const { return pwdVisible_; }

    QString user() const;
    QString password() const;
    // Shows each field's message when it is empty.
    bool validate();
    void clearFields();
    void clearPassword();
    void focusUser();

private:
    TextField* userField_;
    PasswordTextField* passwordField_;
    Form form_;
    bool pwdVisible_ = true;
};
