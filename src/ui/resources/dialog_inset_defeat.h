#pragma once

class DialogShell;
class QWidget;

// Opens dialogs the one way the terminal does: over the parent's window, with the usual dialog
// margins narrowed so that a card may come within 15 px of every window edge, window-modal and
// without a nested event loop. The caller awaits the result:
//
//     auto* dialog = showDialogWithInsets(this, true, new CustomAlertDialog(...));
//     const std::optional<QVariant> result = co_await DialogShell::awaitResult(dialog);
//
// The dialog deletes itself once it has closed and delivered its result.
class DialogInsetDefeat {
public:
    static DialogShell* open(QWidget* parent, bool closableByOutsideTap, DialogShell* dialog);
};

DialogShell* showDialogWithInsets(QWidget* parent, bool closableByOutsideTap, DialogShell* dialog);
