/*
 * Requests the printers through the shared publishList helper, which gets the stream, the pending
 * call and a function that picks the list out of the reply. For the drop-down, getPrinters hands
 * fromList the optional list and a function that yields each printer's printerName.
 */
#include "bloc/settings_bloc.h"

#include "resources/list_publisher.h"

SettingsBloc::SettingsBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

SettingsBloc::~SettingsBloc() {
    dispose();
}

void SettingsBloc::fetchPrinters() {
    publishList<Printer>(this, &printers_, repository_.doPrintersApiCall(),
                         [](const PrintersResponse& reply) { return reply.printers; });
}

void SettingsBloc::retry() {
    printers_.add(std::nullopt);
    fetchPrinters();
}

void SettingsBloc::dispose() {
    printers_.close();
}

QList<DropdownItem<Printer>>
SettingsBloc::getPrinters(const std::optional<QList<Printer>>& printers) {
    return DropdownItem<Printer>::fromList(
        printers, [](const Printer& printer) { return printer.printerName; });
}
