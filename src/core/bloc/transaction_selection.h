#pragma once

#include "model/transaction.h"

#include <QList>
#include <QString>
#include <optional>

// The dispenses chosen for billing on the transactions page. In group mode (the company's
// group_gas_authorization "1") any number may be chosen; in single mode choosing one replaces
// the one chosen before. The selection is kept when the dispenser or the listing mode changes.
class TransactionSelection {
public:
    explicit TransactionSelection(bool groupMode) : groupMode_(groupMode) {}

    bool isGroupMode() const { return groupMode_; }
    const QList<Transaction>& selected() const { return selected_; }
    qsizetype count() const { return selected_.size(); }
    bool isEmpty() const { return selected_.isEmpty(); }

    // A chosen dispense with the same authorization hash exists.
    bool isSelected(const Transaction& transaction) const;
    // The dispense may still be invoiced (can_create_invoice "1"): its row is drawn as such.
    static bool canCreateInvoice(const Transaction& transaction);
    // The row takes a selector and answers taps: it may be invoiced and it has a hash to be
    // told apart by (two dispenses without one would be the same choice).
    static bool isSelectable(const Transaction& transaction);

    // Chooses or drops the dispense by the mode's rule; a row that is not selectable changes
    // nothing. Whether the selection changed.
    bool setSelected(const Transaction& transaction, bool selected);
    // A tap on a row: chooses it when it was not chosen, drops it otherwise.
    bool toggle(const Transaction& transaction);
    // "REGRESAR" empties the selection.
    void clear() { selected_.clear(); }

    // The single-mode radio group's value: the first chosen dispense.
    std::optional<Transaction> first() const;
    // Only the group mode shows the "Total seleccionadas" count.
    bool showsTotal() const { return groupMode_; }
    // The count's caption, in upper case as drawn.
    static QString totalCaption();

    // The "SIGUIENTE" and "FACTURAR" refusals.
    static QString nothingSelectedMessage();
    static QString nothingToInvoiceMessage();

private:
    void select(const Transaction& transaction);
    void deselect(const Transaction& transaction);

    bool groupMode_;
    QList<Transaction> selected_;
};
