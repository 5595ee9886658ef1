#pragma once

#include "resources/dialog_shell.h"

class QPushButton;

// The standard alert: a title and a message, and either an outlined "CANCELAR" with a green
// confirm button (result "CANCEL" or "SUCCESS") or, in the single-button form, only an outlined
// "ACEPTAR" (result "CANCEL"). Closed any other way it yields nothing. Open it with
// showDialogWithInsets().
class CustomAlertDialog : public DialogShell {
    Q_OBJECT
public:
    // An empty confirm caption means "REINTENTAR".
    CustomAlertDialog(const QString& title, const QString& message,
                      const QString& confirmCaption = QString(), bool singleButton = false,
                      QWidget* parent = nullptr);

    static QString successResult() { return QStringLiteral("SUCCESS"); }
    static QString cancelResult() { return QStringLiteral("CANCEL"); }

private:
    QWidget* buildButtons(const QString& confirmCaption, bool singleButton);
};
