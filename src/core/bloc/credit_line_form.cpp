/*
 * Turns the texts typed in the line dialog into the line's extras, and its received amounts into
 * display text. The functions are static and keep no state.
 */
#include "bloc/credit_line_form.h"

#include "resources/utils.h"

std::optional<QString> CreditLineForm::validatePlate(const QString& text) {
    if (Utils::isNotEmpty(text) && text.startsWith(QLatin1Char('0')))
        return QStringLiteral("Por favor ingrese una placa válida");
    return std::nullopt;
}

std::optional<QList<Extra>>
CreditLineForm::extrasOf(const QString& plate, const QString& kilometres, const QString& remarks) {
    QList<Extra> extras;
    if (const QString text = plate.trimmed(); !text.isEmpty())
        extras.append(Extra::plate(text));
    if (const QString text = kilometres.trimmed(); !text.isEmpty())
        extras.append(Extra::kilometres(text));
    if (const QString text = remarks.trimmed(); !text.isEmpty())
        extras.append(Extra::remarks(text));
    if (extras.isEmpty())
        return std::nullopt;
    return extras;
}

CreditLine CreditLineForm::withExtras(CreditLine line, const QString& plate,
                                      const QString& kilometres, const QString& remarks) {
    // The assignment is unconditional: extras the line already carried are replaced, and become
    // nothing when all three entries are blank.
    line.extras = extrasOf(plate, kilometres, remarks);
    return line;
}

QString CreditLineForm::amountText(const std::optional<QString>& amount) {
    const QString text = amount.value_or(QString());
    // The condition tests whether a number was read, not its value, so an amount of 0 is still
    // formatted as money.
    if (const std::optional<double> value = Utils::parseDecimal(text))
        return Utils::currencyFormat(*value);
    return text;
}
