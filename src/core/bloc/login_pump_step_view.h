#pragma once

#include "bloc/login_pump_step.h"

#include <QList>
#include <QString>
#include <optional>

// What one step of the take-over dialog shows and which buttons it offers (see
// LoginPumpFlow::view). Every step has a negative button; the positive one, when there is one,
// is the green debounced button on the right; a step with one button shows it in the right half.
struct LoginPumpStepView {
    struct Entry {
        LoginPumpButton button;
        QString caption;
    };

    LoginPumpStep step = LoginPumpStep::tagForm;
    // "Alerta" or "Confirmar" for the alert steps; none for the others.
    std::optional<QString> title;
    QString message;
    // Step 7's message is centred; every other one is left-aligned.
    bool centred = false;
    QString negative;
    std::optional<QString> positive;
    // The list rows of the choice steps, in order (icon, caption and a chevron; a tap acts).
    QList<Entry> entries;
    // The "Imprimir cupones" check box of the invoice question, shown only when the company
    // manages coupons; it edits LoginPumpState::couponChoice.
    bool couponBox = false;
};
