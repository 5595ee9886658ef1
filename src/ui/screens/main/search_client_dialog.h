#pragma once

#include "model/customer.h"
#include "resources/dialog_shell.h"
#include "resources/http_client.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class SearchClientBloc;
class SearchResultsView;

// The customers whose name matches the name typed in the customer form. The search runs once
// when the dialog opens (and again on a tap of the lost-connection text); a tap on a customer
// closes the dialog with that customer, "CANCELAR" closes it with nothing. The list has no
// field of its own: to search another name the attendant cancels and edits the form.
class SearchClientDialog : public DialogShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;
    static constexpr int kMaxHeight = 700;
    static constexpr int kMaxRowsHeight = 450;

    static inline const QString kTitle = QStringLiteral("Resultados Búsqueda de Cliente");
    static inline const QString kTypeCaption = QStringLiteral("Tipo Identificación");
    static inline const QString kNumberCaption = QStringLiteral("Nº Identificación");
    static inline const QString kNameCaption = QStringLiteral("Nombre");
    static inline const QString kLastNameCaption = QStringLiteral("Apellido");

    SearchClientDialog(HttpClient client, QString name, QWidget* parent = nullptr);
    ~SearchClientDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the chosen customer once it closes, or nothing.
    static QCoro::Task<std::optional<Customer>> openAndAwait(QWidget* parent, HttpClient client,
                                                             QString name);
    // The customer a closed dialog carries, or nothing.
    static std::optional<Customer> customerOf(const std::optional<QVariant>& result);

    // One row's texts: identification type, number, name and, with the last-name column, the
    // last name (empty when blank).
    static QStringList rowTexts(const Customer& customer, bool withLastName);

    QString name() const { return name_; }
    // The customers listed now (empty until a list arrived).
    const QList<Customer>& customers() const { return customers_; }
    SearchResultsView* results() const { return results_; }

    // A row was tapped.
    void chooseCustomer(int row);

private:
    void onCustomers(const Stream<QList<Customer>>::Event& event);
    void showCustomers();

    SearchClientBloc* bloc_;
    QString name_;
    QList<Customer> customers_;
    SearchResultsView* results_ = nullptr;
};
