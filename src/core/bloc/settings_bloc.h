#pragma once

#include "bloc/base_bloc.h"
#include "model/printer.h"
#include "resources/dropdown_item.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>

// Loads the server's printers for the printer settings.
class SettingsBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit SettingsBloc(Repository repository, QObject* parent = nullptr);
    ~SettingsBloc() override;

    Stream<QList<Printer>>& printers() { return printers_; }

    void fetchPrinters();
    // Shows the loading state again, then fetches.
    void retry();
    void dispose();

    static QList<DropdownItem<Printer>> getPrinters(const std::optional<QList<Printer>>& printers);

private:
    Repository repository_;
    Stream<QList<Printer>> printers_;
};
