#pragma once

#include "model/deposit.h"
#include "resources/http_client.h"
#include "screens/main/page_callbacks.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class DebouncedButton;
class DepositsBloc;
class FirstPageErrorIndicator;
class NoItemsFoundIndicator;
class QAbstractTableModel;
class QModelIndex;
class QPushButton;
class QTableView;
class SearchTextField;

// The station's cash deposits: a searchable table, the deletion of one deposit (after a
// confirmation) and the deposit dialog that records a new one.
//
// The table is a model/view list, so a station with hundreds of deposits costs no widget per
// row. A deletion removes the deposit from the list shown without asking the server for the
// list again, so an active search stays as it is; a new deposit reloads the list.
//
// One flow at a time: while the deposit dialog or a deletion (its confirmation included) is
// under way, further taps on "DEPOSITAR" or on a bin are ignored, so a double tap or a held
// Enter cannot send a second request.
class DepositsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxListHeight = 200;
    static constexpr int kEmptyHeight = 300;

    enum Column { currency = 0, amount, paymentMethod, observations, date, bin, columnCount };

    DepositsPage(HttpClient client, PageCallbacks callbacks, QWidget* parent = nullptr);
    ~DepositsPage() override;

    DepositsBloc& bloc() const { return *bloc_; }
    QString searchText() const { return search_; }
    // The deposits the table shows (the bloc's list filtered by the search), in server order.
    const QList<Deposit>& shownDeposits() const { return shown_; }
    bool isBusy() const { return busy_; }
    QTableView* table() const { return table_; }

    // The texts of one row as the table shows them.
    static QString currencyText(const Deposit& deposit);
    static QString cellText(const Deposit& deposit, int column);
    // "¿Está seguro que desea eliminar el depósito ingresado el …?"
    static QString deleteQuestion(const Deposit& deposit);

    // "DEPOSITAR": the deposit dialog; a recorded deposit is announced and the list reloads.
    QCoro::Task<void> showDepositDialog();
    // A row's bin: the confirmation, then the deletion. After a deletion that got no answer,
    // any bin first reads the station's deposits (see checkDeletion).
    QCoro::Task<void> showDeleteConfirmationDialog(Deposit deposit);
    // "REGRESAR": back to the pump monitor.
    void goBack();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After a deletion that got no answer: reads the station's deposits, shows them, and tells
    // whether the deposit was deleted (or that it could not be told: a bin checks again).
    QCoro::Task<void> checkDeletion();
    void setUpHeaderRow();
    QWidget* buildListPart();
    QWidget* buildBottomRow();
    void setUpTable();
    void onSearch(const QString& text);
    void buildList();
    void fitTable();
    void placeColumns();
    void updateVisibility();
    void onRowActivated(const QModelIndex& index);

    HttpClient client_; // for the deposit dialog's own chain
    PageCallbacks callbacks_;
    DepositsBloc* bloc_;

    // The stream's last state: a list, or nothing (loading, or failed when failed_).
    std::optional<QList<Deposit>> deposits_;
    bool failed_ = false;
    QString search_;
    QList<Deposit> shown_;
    bool busy_ = false;

    SearchTextField* searchField_ = nullptr;
    QWidget* listPart_ = nullptr;
    QWidget* loading_ = nullptr;
    FirstPageErrorIndicator* lostConnection_ = nullptr;
    NoItemsFoundIndicator* empty_ = nullptr;
    QTableView* table_ = nullptr;
    QAbstractTableModel* model_ = nullptr;
    QWidget* bottomRow_ = nullptr;
    QPushButton* backButton_ = nullptr;
    DebouncedButton* depositButton_ = nullptr;
};
