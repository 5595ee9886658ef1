#pragma once

#include "model/credit_line.h"
#include "model/extra.h"

#include <QList>
#include <QString>
#include <optional>

// The line dialog's rules without widgets: which plates may be searched, the extras the
// attendant's entries become, and how the line's amounts are shown.
class CreditLineForm {
public:
    // The search field's message for a plate that cannot be one: a text that is not blank and
    // starts with "0" gets "Por favor ingrese una placa válida"; every other text, the empty
    // one included, is accepted (nothing).
    static std::optional<QString> validatePlate(const QString& text);

    // The extras of the confirmation page's entries, each trimmed and kept only when not blank,
    // in the order plate, kilometres, remarks; none when all three are blank.
    static std::optional<QList<Extra>> extrasOf(const QString& plate, const QString& kilometres,
                                                const QString& remarks);
    // The chosen line with those extras, as the dialog returns it.
    static CreditLine withExtras(CreditLine line, const QString& plate, const QString& kilometres,
                                 const QString& remarks);

    // An amount of the line as money ("₡150.50") when it reads as a number, as received
    // otherwise (the empty text when absent).
    static QString amountText(const std::optional<QString>& amount);
};
