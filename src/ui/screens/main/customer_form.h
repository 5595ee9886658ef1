#pragma once

#include "bloc/customer_form_values.h"
#include "model/customer.h"
#include "model/document_type.h"
#include "model/economic_activity.h"
#include "resources/http_client.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ContactRows;
class DocumentBloc;
class DropdownMenu;
class IconTextField;
class QToolButton;
class TextArea;
class TextField;

// How the issuing pages differ in their customer forms.
struct CustomerFormOptions {
    // The finish page forgets the economic activity when the name changes; the invoice page
    // keeps it.
    bool nameChangeClearsActivity = true;
    // The invoice page draws the activity magnifier dark while a number is typed and light
    // while none is.
    bool activityIconFollowsNumber = false;
};

// The customer form of the issuing pages (finish page and invoice page): plate, kilometres and
// remarks; the identification type, number and name with their searches; the customer's last
// name and economic activity; its e-mails and phones. It produces the values the document is
// composed from (CustomerFormValues) and keeps the page's current customer.
//
// - Every edit of the number looks the customer up; only the reply to the latest lookup may
//   change the form, so a slow answer for a number typed earlier never overwrites a later one.
//   A found customer fills the form; no customer (or a failed lookup) empties the customer's
//   fields but keeps the number and the type.
// - An edit of the name clears the last name, the e-mail and phone rows and (on the finish
//   page) the economic activity; the current customer stays.
// - Messages show under the fields only when the form is validated.
// - A line client's form is locked: type, number and name cannot change.
class CustomerForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlateMaxLength = 150;
    static constexpr int kKilometresMaxLength = 150;
    static constexpr int kLastNameMaxLength = 150;
    static constexpr int kActivityMaxLength = 250;
    static constexpr int kRemarksLines = 3;

    static inline const QString kNoNumberText =
        QStringLiteral("Por favor ingrese un número de identificación");
    // Shown under "Tipo de Doc." when a number is typed but the station offered no type.
    static inline const QString kNoTypeText = QStringLiteral("Seleccione el tipo de documento");

    CustomerForm(HttpClient client, CustomerFormOptions options = {}, QWidget* parent = nullptr);
    ~CustomerForm() override;

    // Starts the form: the types to choose from, the customer to start with (none for an empty
    // form) and whether type, number and name are locked. Sets the client values as on opening:
    // without a customer the first type is chosen and the number emptied.
    void open(QList<DocumentType> types, std::optional<Customer> customer, bool locked);
    // Shows an identification the page knows without a customer record (the authorization's
    // line client when the station found no customer for it): type, number, name, last name.
    void showIdentity(const std::optional<QString>& typeId, const QString& number,
                      const QString& name, const QString& lastName);

    // What the document is composed from.
    CustomerFormValues values() const;
    // Shows every field's message; true when all fields are valid.
    bool validate();
    // The fields that show a message, top to bottom.
    QList<QWidget*> invalidFields() const;
    // The first of them; null when none does.
    QWidget* firstInvalidField() const;
    // The customer the page sends from now on (the composer's: found, chosen, or built from the
    // form on an earlier attempt). The fields are left as they are.
    void keepCustomer(std::optional<Customer> customer);

    const std::optional<Customer>& customer() const { return customer_; }
    std::optional<DocumentType> documentType() const;
    const std::optional<EconomicActivity>& activity() const { return activity_; }
    bool isLocked() const { return locked_; }
    QString plate() const;
    // Lookups started and not answered yet.
    int pendingLookups() const { return pendingLookups_; }

    // The form's actions.
    QCoro::Task<void> lookUp(QString number);
    QCoro::Task<void> searchByName();
    QCoro::Task<void> searchActivity();

    TextField* plateField() const { return plateField_; }
    TextField* kilometresField() const { return kilometresField_; }
    TextArea* remarksField() const { return remarksField_; }
    DropdownMenu* typeMenu() const { return typeMenu_; }
    IconTextField* numberField() const { return numberField_; }
    IconTextField* nameField() const { return nameField_; }
    TextField* lastNameField() const { return lastNameField_; }
    TextField* activityField() const { return activityField_; }
    ContactRows* emailRows() const { return emailRows_; }
    ContactRows* phoneRows() const { return phoneRows_; }

signals:
    void plateChanged(const QString& plate);
    // The current customer changed (the page shows its name).
    void customerChanged();

protected:
    // The searches' dialogs (modal; a tap outside does not close them): the chosen customer or
    // activity, or nothing.
    virtual QCoro::Task<std::optional<Customer>> openClientSearch(QString name);
    virtual QCoro::Task<std::optional<EconomicActivity>> openActivitySearch(QString number);

private:
    QWidget* buildTripFields();
    QWidget* buildRemarks();
    QWidget* buildCustomerFields();
    QToolButton* makeSearchButton(const QString& name, const QString& accessibleName);
    void setClientValues(bool fromSearch);
    void chooseTypeOf(const std::optional<QString>& typeId);
    void setCustomer(std::optional<Customer> customer, bool fromSearch);
    void onNumberEdited(const QString& text);
    void onNameEdited();
    void refreshActivityState();
    void refreshLastName();
    void linkFocus();
    bool validateType();
    std::optional<QString> numberError(const QString& text) const;

    HttpClient client_;
    CustomerFormOptions options_;
    DocumentBloc* bloc_;
    QList<DocumentType> types_;
    std::optional<Customer> customer_;
    std::optional<EconomicActivity> activity_;
    bool locked_ = false;
    bool searching_ = false;
    // Numbers each lookup; a reply counts only while its lookup is the latest.
    quint64 lookupSerial_ = 0;
    int pendingLookups_ = 0;

    TextField* plateField_ = nullptr;
    TextField* kilometresField_ = nullptr;
    TextArea* remarksField_ = nullptr;
    DropdownMenu* typeMenu_ = nullptr;
    IconTextField* numberField_ = nullptr;
    IconTextField* nameField_ = nullptr;
    TextField* lastNameField_ = nullptr;
    TextField* activityField_ = nullptr;
    QToolButton* numberSearch_ = nullptr;
    QToolButton* nameSearch_ = nullptr;
    QToolButton* activitySearch_ = nullptr;
    ContactRows* emailRows_ = nullptr;
    ContactRows* phoneRows_ = nullptr;
};
