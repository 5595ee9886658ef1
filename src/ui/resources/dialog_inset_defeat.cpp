/*
 * Prepares a dialog built by the caller and opens it, returning the same pointer so that the call
 * can be chained.
 */
#include "resources/dialog_inset_defeat.h"

#include "resources/dialog_shell.h"
#include "resources/theme.h"

DialogShell* DialogInsetDefeat::open(QWidget* parent, bool closableByOutsideTap,
                                     DialogShell* dialog) {
    if (!dialog)
        return nullptr;
    QWidget* window = parent ? parent->window() : nullptr;
    // The window flags are passed along because setParent() without them would turn the dialog
    // into an embedded child widget.
    if (window && dialog->parentWidget() != window)
        dialog->setParent(window, dialog->windowFlags());
    const int inset = Theme::dialogEdgeInset;
    // Configured before open(), so the first layout already uses these margins.
    dialog->setEdgeInsets(QMargins(inset, inset, inset, inset));
    dialog->setClosableByOutsideTap(closableByOutsideTap);
    dialog->setDeleteWhenClosed(true);
    dialog->open();
    return dialog;
}

DialogShell* showDialogWithInsets(QWidget* parent, bool closableByOutsideTap, DialogShell* dialog) {
    return DialogInsetDefeat::open(parent, closableByOutsideTap, dialog);
}
