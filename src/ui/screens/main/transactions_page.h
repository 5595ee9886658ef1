#pragma once

#include "bloc/transaction_selection.h"
#include "model/pump.h"
#include "model/transaction.h"
#include "model/transactions.h"
#include "resources/http_client.h"
#include "resources/stream.h"
#include "screens/main/billing_list_area.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class DropdownMenu;
class QLabel;
class QTableView;
class SegmentedControl;
class TransactionsBloc;
class TransactionsTableModel;

// "Despachos": the finished dispenses of one dispenser, the attendant's own or (when the
// company lets attendants take authorizations) everybody's, to choose which to invoice. A tap
// on a dispense that may still be invoiced chooses it or lets it go; in single mode choosing one
// lets the previous one go. The choice is the dialog's and outlives dispenser and mode changes,
// so in group mode it may hold dispenses of several dispensers ("Total seleccionadas" counts
// them all).
class TransactionsPage : public QWidget {
    Q_OBJECT
public:
    using State = BillingListArea::State;

    static inline const QString kTitle = QStringLiteral("Despachos");
    static inline const QString kEmptyText = QStringLiteral("Sin transacciones encontradas");
    static inline const QString kDispenserCaption = QStringLiteral("Dispensador");
    static inline const QString kDispenserMessage = QStringLiteral("Seleccione un Dispensador");
    static inline const QString kOwnCaption = QStringLiteral("Propias");
    static inline const QString kAllCaption = QStringLiteral("Todas");
    static constexpr int kListMaxHeight = 300;

    // pump: the dispenser to show first; without one, the first pump of the list. The
    // selection belongs to the caller and must outlive the page.
    TransactionsPage(HttpClient client, std::optional<Pump> pump, QList<Pump> pumps,
                     TransactionSelection& selection, QWidget* parent = nullptr);
    ~TransactionsPage() override;

    State state() const;
    const std::optional<Pump>& selectedPump() const { return selectedPump_; }
    Transactions mode() const { return mode_; }
    bool isGroupGasAuthorization() const { return selection_.isGroupMode(); }
    bool isCanTakeAuthorization() const { return canTakeAuthorization_; }

    DropdownMenu* dispenserMenu() const { return dispenser_; }
    // The "Propias" / "Todas" control; null when the company does not offer it.
    SegmentedControl* modeControl() const { return modeControl_; }
    QTableView* table() const { return table_; }
    TransactionsTableModel* model() const { return model_; }
    BillingListArea* listArea() const { return area_; }
    // The "Total seleccionadas" count as shown; empty in single mode.
    QString selectedCountText() const;
    // Where a row's selector lies, in the table's viewport.
    QRect selectorRect(int row) const;

    void choosePump(const Pump& pump);
    void chooseMode(Transactions mode);
    // The lost-connection message was tapped: the same dispenser and mode are read again.
    void retry();
    // A tap on a row: a dispense that may be invoiced is chosen or let go.
    void toggleRow(int row);

signals:
    void selectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChoiceRow(const QList<Pump>& pumps);
    QWidget* buildTable();
    QWidget* buildTotalRow();
    void fetch();
    bool listsAll() const;
    void onTransactions(const Stream<QList<Transaction>>::Event& event);
    void refreshTotal();
    void placeColumns();

    TransactionSelection& selection_;
    TransactionsBloc* bloc_;
    std::optional<Pump> selectedPump_;
    Transactions mode_ = Transactions::own;
    bool canTakeAuthorization_ = false;

    DropdownMenu* dispenser_ = nullptr;
    SegmentedControl* modeControl_ = nullptr;
    BillingListArea* area_ = nullptr;
    QTableView* table_ = nullptr;
    TransactionsTableModel* model_ = nullptr;
    QWidget* totalRow_ = nullptr;
    QLabel* count_ = nullptr;
};
