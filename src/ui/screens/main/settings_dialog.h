#pragma once

#include "model/printer.h"
#include "resources/dialog_shell.h"
#include "resources/http_client.h"

#include <QList>
#include <optional>

class DropdownMenu;
class SettingsBloc;

// The printer settings: lists the server's printers and lets the attendant choose one for
// documents and one for coupons. Opened with the two stored printers as its choices, closable
// by a tap outside; it yields no result.
//
// A drop-down shows its role's choice, or else the first printer; saving stores the choices
// only, so a role nobody chose stays unset and printing keeps its default printer.
class SettingsDialog : public DialogShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;
    static constexpr int kMaxHeight = 400;

    SettingsDialog(HttpClient client, std::optional<Printer> documentPrinter,
                   std::optional<Printer> couponsPrinter, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    const std::optional<Printer>& documentChoice() const { return documentChoice_; }
    const std::optional<Printer>& couponsChoice() const { return couponsChoice_; }

    // What a drop-down shows for a role: its choice, else the first printer, else nothing.
    static std::optional<Printer> shownPrinter(const std::optional<Printer>& choice,
                                               const QList<Printer>& printers);

private:
    void setContent(QWidget* content);
    void showLoading();
    void showError();
    void showForm(const QList<Printer>& printers);
    QWidget* buildPrinterField(const QString& caption, const QString& name,
                               const QList<Printer>& printers, std::optional<Printer>* choice);
    QWidget* buildButtons();
    void save();

    SettingsBloc* bloc_;
    QWidget* content_ = nullptr;
    std::optional<Printer> documentChoice_;
    std::optional<Printer> couponsChoice_;
};
