#pragma once

#include "model/response/base_response.h"
#include "resources/dialog_shell.h"
#include "resources/http_client.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class DebouncedButton;
class PrintBloc;
class QPushButton;

// Asks whether to print the document just issued. "IMPRIMIR" has the station print it on the
// document printer of the printer settings; a successful print closes the dialog with the
// station's reply, a failure shows why and leaves the dialog open to try again. "NO IMPRIMIR"
// closes it with nothing (the document is issued either way and can be reprinted from the
// documents list).
class PrintConfirmationDialog : public DialogShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;
    static constexpr int kMaxHeight = 350;

    // The key of the document to print (the issue reply's "conHacienda").
    PrintConfirmationDialog(HttpClient client, QString documentKey, QWidget* parent = nullptr);
    ~PrintConfirmationDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the successful print reply once it closes, or nothing.
    static QCoro::Task<std::optional<BaseResponse>> openAndAwait(QWidget* parent, HttpClient client,
                                                                 QString documentKey);
    // The reply a closed dialog carries, or nothing.
    static std::optional<BaseResponse> replyOf(const std::optional<QVariant>& result);

    // "Imprimir Factura": the same for invoices and tickets.
    static QString title();

    QString documentKey() const { return documentKey_; }

    // "IMPRIMIR": once per press, never while a print is on its way.
    QCoro::Task<void> print();

private:
    void requestPrint();

    PrintBloc* bloc_;
    QString documentKey_;
    QPushButton* skipButton_ = nullptr;
    DebouncedButton* printButton_ = nullptr;
};
