/*
 * Keeps the chosen dispenses in the order they were chosen. Taps arrive through toggle, which asks
 * setSelected for the opposite of the current state; setSelected applies the group or single rule
 * and alone calls select and deselect. Looking up and removing both rest on Transaction's
 * equality, so a changed equality changes both.
 */
#include "bloc/transaction_selection.h"

#include "resources/utils.h"

bool TransactionSelection::isSelected(const Transaction& transaction) const {
    return selected_.contains(transaction);
}

bool TransactionSelection::canCreateInvoice(const Transaction& transaction) {
    // An exact text comparison: "0" or "01" does not count as invoiceable.
    return transaction.canCreateInvoice == QStringLiteral("1");
}

bool TransactionSelection::isSelectable(const Transaction& transaction) {
    return canCreateInvoice(transaction) && Utils::isNotEmpty(transaction.authorizationHash);
}

bool TransactionSelection::setSelected(const Transaction& transaction, bool selected) {
    // Asking for the state a row already has is no change. This also keeps a dispense from being
    // appended twice.
    if (!isSelectable(transaction) || isSelected(transaction) == selected)
        return false;
    if (!selected) {
        deselect(transaction);
        return true;
    }
    // Single mode: with A chosen, choosing B removes A and then appends B, so the list never grows
    // past one entry.
    if (!groupMode_ && !selected_.isEmpty()) {
        // A copy, so the argument does not refer into the list that deselect is changing.
        const Transaction previous = selected_.first();
        deselect(previous);
    }
    select(transaction);
    return true;
}

bool TransactionSelection::toggle(const Transaction& transaction) {
    return setSelected(transaction, !isSelected(transaction));
}

std::optional<Transaction> TransactionSelection::first() const {
    if (selected_.isEmpty())
        return std::nullopt;
    return selected_.first();
}

QString TransactionSelection::totalCaption() {
    return QStringLiteral("Total seleccionadas").toUpper();
}

QString TransactionSelection::nothingSelectedMessage() {
    return QStringLiteral("Debe seleccionar al menos una transacción. Por favor!");
}

QString TransactionSelection::nothingToInvoiceMessage() {
    return QStringLiteral("Debe agregar algún detalle para facturar. Por favor!");
}

void TransactionSelection::select(const Transaction& transaction) {
    selected_.append(transaction);
}

void TransactionSelection::deselect(const Transaction& transaction) {
    selected_.removeOne(transaction);
}
