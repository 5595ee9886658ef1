#include "screens/main/customer_form.h"

#include "bloc/customer_form_rules.h"
#include "bloc/document_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/dropdown_menu.h"
#include "resources/icon_text_field.h"
#include "resources/id_text.h"
#include "resources/repository.h"
#include "resources/search_text_field.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/utils.h"
#include "screens/main/contact_rows.h"
#include "screens/main/search_client_dialog.h"
#include "screens/main/search_economic_activity_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 12;
constexpr int kLabelFontSize = 14;
// 12 px less than the field's box, so the round button fits inside it with room around.
constexpr int kSearchButtonDiameter = Theme::fieldBoxHeight - 12;

QString labelOf(const DocumentType& type) {
    return type.nmIdentification.value_or(QString());
}

QString textOf(const std::optional<QString>& value) {
    return value.value_or(QString());
}

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("formSeparator"));
    line->setFixedHeight(1);
    // A plain QWidget paints its palette's window colour only with this on; without it the line
    // would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::greyLight);
    line->setPalette(palette);
    return line;
}

// The activity the customer record names, as the activity search would have returned it.
EconomicActivity activityOf(const Customer& customer) {
    EconomicActivity activity;
    // Dereferenced unchecked: call this only for a customer whose idEconomicActivity is set, as
    // setClientValues() does.
    activity.idEconomicActivity = QString::number(*customer.idEconomicActivity);
    activity.codEconomicActivity = textOf(customer.codEconomicActivity);
    activity.dsEconomicActivity = textOf(customer.dsEconomicActivity);
    return activity;
}

} // namespace

// client is copied into client_ for the search dialogs and then moved into the bloc. Members are
// initialised in the order of their declaration, so client_ has to stay declared before bloc_, or
// it would copy an emptied client.
CustomerForm::CustomerForm(HttpClient client, CustomerFormOptions options, QWidget* parent)
    : QWidget(parent), client_(client), options_(options),
      bloc_(new DocumentBloc(Repository(ApiProvider(std::move(client))), this)) {
    setObjectName(QStringLiteral("customerForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(buildTripFields());
    layout->addWidget(buildRemarks());
    layout->addWidget(separator(this));
    layout->addWidget(buildCustomerFields());

    // The position tells the first row from the others, since the e-mail rule treats row 0
    // differently. Number and name are read when the rule runs, so it judges by their current
    // text.
    emailRows_ = new ContactRows(
        ContactRows::Kind::email,
        [this](int position, const QString& text) {
            return CustomerFormRules::emailError(text, position == 0, numberField_->text(),
                                                 nameField_->text());
        },
        this);
    phoneRows_ = new ContactRows(
        ContactRows::Kind::phone,
        [](int, const QString& text) { return CustomerFormRules::phoneError(text); }, this);
    // Rows can come and go, so the name field's next stop is set again whenever they change.
    connect(emailRows_, &ContactRows::rowsChanged, this, &CustomerForm::linkFocus);
    layout->addWidget(emailRows_);
    layout->addWidget(phoneRows_);
    layout->addStretch(1);
    linkFocus();
    // Brings the empty form into the same state a later open() without a customer gives. The
    // customerChanged() emitted here reaches no outside listener, as none can be connected yet.
    open({}, std::nullopt, false);
}

CustomerForm::~CustomerForm() = default;

// ---- building ----

QWidget* CustomerForm::buildTripFields() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("tripFields"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    TextFieldOptions plate;
    plate.caption = QStringLiteral("PLACA");
    plate.maxLength = kPlateMaxLength;
    plate.capitalization = Capitalization::characters;
    plate.radius = Theme::iconFieldRadius;
    plate.onChanged = [this](const QString& text) { emit plateChanged(text); };
    plateField_ = CustomWidgets::getTextField(row, plate);
    plateField_->setObjectName(QStringLiteral("plateField"));

    TextFieldOptions kilometres;
    kilometres.caption = QStringLiteral("KMS");
    kilometres.maxLength = kKilometresMaxLength;
    kilometres.radius = Theme::iconFieldRadius;
    kilometresField_ = CustomWidgets::getTextField(row, kilometres);
    kilometresField_->setObjectName(QStringLiteral("kilometresField"));

    layout->addWidget(plateField_, 1);
    layout->addWidget(kilometresField_, 1);
    return row;
}

QWidget* CustomerForm::buildRemarks() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = CustomWidgets::getText(box, QStringLiteral("OBSERVACIONES"), kLabelFontSize,
                                           QFont::DemiBold, Theme::greyDark);
    label->setObjectName(QStringLiteral("remarksLabel"));
    remarksField_ = CustomWidgets::getTextArea(box, kRemarksLines, QString());
    remarksField_->setObjectName(QStringLiteral("remarksField"));
    remarksField_->editor()->setAccessibleName(label->text());
    label->setBuddy(remarksField_->editor());
    layout->addWidget(label);
    layout->addWidget(remarksField_);
    return box;
}

QToolButton* CustomerForm::makeSearchButton(const QString& name, const QString& accessibleName) {
    // Made without a parent: each caller hands the button to a field as its trailing widget.
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    CustomWidgets::setButtonPicture(button, QStringLiteral("ic_search"), Theme::greyDark,
                                    QStringLiteral("Buscar"));
    CustomWidgets::makeRound(button, kSearchButtonDiameter);
    return button;
}

QWidget* CustomerForm::buildCustomerFields() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("customerFields"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    DropdownOptions type;
    type.caption = QStringLiteral("Tipo de Doc.");
    type.message = kNoTypeText;
    type.radius = Theme::iconFieldRadius;
    typeMenu_ = CustomWidgets::getDropdownMenu<DocumentType>(box, {}, labelOf, std::nullopt, type,
                                                             [this](const DocumentType&) {
                                                                 // Choosing a type only changes
                                                                 // which numbers are valid.
                                                                 refreshActivityState();
                                                             });
    typeMenu_->setObjectName(QStringLiteral("documentTypeMenu"));
    layout->addWidget(typeMenu_);

    numberSearch_ =
        makeSearchButton(QStringLiteral("numberSearchButton"), QStringLiteral("Buscar cliente"));
    IconTextFieldOptions number;
    number.caption = QStringLiteral("Número de Doc.");
    number.trailingButton = numberSearch_;
    number.onChanged = [this](const QString& text) { onNumberEdited(text); };
    number.validator = [this](const QString& text) { return numberError(text); };
    number.key = QStringLiteral("numberField");
    numberField_ = CustomWidgets::getIconTextField(box, number);
    connect(numberSearch_, &QToolButton::clicked, this, [this] { lookUp(numberField_->text()); });
    // Program changes (a found customer's number) count too.
    connect(numberField_->lineEdit(), &QLineEdit::textChanged, this,
            &CustomerForm::refreshActivityState);
    layout->addWidget(numberField_);

    nameSearch_ = makeSearchButton(QStringLiteral("nameSearchButton"),
                                   QStringLiteral("Buscar cliente por nombre"));
    IconTextFieldOptions name;
    name.caption = QStringLiteral("Nombre Cliente");
    name.trailingButton = nameSearch_;
    name.onChanged = [this](const QString&) { onNameEdited(); };
    name.validator = [this](const QString& text) {
        return CustomerFormRules::nameError(numberField_->text(), text);
    };
    name.key = QStringLiteral("nameField");
    nameField_ = CustomWidgets::getIconTextField(box, name);
    connect(nameSearch_, &QToolButton::clicked, this, [this] { searchByName(); });
    layout->addWidget(nameField_);

    TextFieldOptions lastName;
    lastName.caption = QStringLiteral("Apellido Cliente");
    lastName.maxLength = kLastNameMaxLength;
    lastName.readOnly = true;
    lastName.radius = Theme::iconFieldRadius;
    lastName.validator = [](const QString&) { return std::optional<QString>(); };
    lastNameField_ = CustomWidgets::getTextField(box, lastName);
    lastNameField_->setObjectName(QStringLiteral("lastNameField"));
    layout->addWidget(lastNameField_);

    activitySearch_ = makeSearchButton(QStringLiteral("activitySearchButton"),
                                       QStringLiteral("Buscar actividad económica"));
    connect(activitySearch_, &QToolButton::clicked, this, [this] { searchActivity(); });
    TextFieldOptions activity;
    activity.caption = QStringLiteral("Act. Económica");
    // The field asks to be searched: "Buscar..." and the magnifier, as the other searches.
    activity.floatingLabel = false;
    activity.placeholder = SearchTextField::kPlaceholder;
    activity.maxLength = kActivityMaxLength;
    activity.readOnly = true;
    activity.radius = Theme::iconFieldRadius;
    activity.trailing = activitySearch_;
    activity.onTap = [this] { searchActivity(); };
    activity.validator = [this](const QString& text) {
        return CustomerFormRules::activityError(numberField_->text(), text);
    };
    activityField_ = CustomWidgets::getTextField(box, activity);
    activityField_->setObjectName(QStringLiteral("activityField"));
    activityField_->editor()->setAccessibleDescription(SearchEconomicActivityDialog::kTitle);
    layout->addWidget(activityField_);
    return box;
}

// Sets two separate chains: plate, kilometres, remarks; and number, name, first e-mail. The
// remarks do not lead on to the number.
void CustomerForm::linkFocus() {
    plateField_->setNextFocus(kilometresField_->editor());
    kilometresField_->setNextFocus(remarksField_->editor());
    numberField_->setNextFocus(nameField_->editor());
    nameField_->setNextFocus(emailRows_ ? emailRows_->firstEditor() : nullptr);
}

// ---- opening and the client values ----

void CustomerForm::open(QList<DocumentType> types, std::optional<Customer> customer, bool locked) {
    // An answer to a lookup of the form as it was must not land in the new one.
    ++lookupSerial_;
    // The types come before setCustomer(), because chooseTypeOf() picks a position in types_ and
    // applies it to the menu; both lists must therefore hold the same entries in the same order.
    types_ = std::move(types);
    typeMenu_->setEntries<DocumentType>(types_, labelOf);
    // Locking fixes who the customer is: type, number and name, with their searches. The activity,
    // e-mails and phones stay editable, and plate, kilometres and remarks keep whatever they held
    // before open().
    locked_ = locked;
    typeMenu_->setEnabled(!locked);
    numberField_->setReadOnly(locked);
    numberSearch_->setEnabled(!locked);
    nameField_->setReadOnly(locked);
    nameSearch_->setEnabled(!locked);
    setCustomer(std::move(customer), false);
}

// Fills the identity fields without touching customer_ or emitting customerChanged(). The last
// name's visibility therefore follows the given text here, not the stored record as in
// refreshLastName().
void CustomerForm::showIdentity(const std::optional<QString>& typeId, const QString& number,
                                const QString& name, const QString& lastName) {
    chooseTypeOf(typeId);
    numberField_->setText(number);
    nameField_->setText(name);
    lastNameField_->setText(lastName);
    lastNameField_->setVisible(!lastName.trimmed().isEmpty());
    refreshActivityState();
}

// The signal comes last, so a listener that calls values() finds the record and the fields already
// in agreement.
void CustomerForm::setCustomer(std::optional<Customer> customer, bool fromSearch) {
    customer_ = std::move(customer);
    setClientValues(fromSearch);
    emit customerChanged();
}

void CustomerForm::setClientValues(bool fromSearch) {
    if (!customer_) {
        // A search that found nobody keeps the type and number, since the attendant may still be
        // typing: with "123" unknown, "123" stays and only the details below it are emptied.
        // Opening without a customer clears these two as well.
        if (!fromSearch) {
            chooseTypeOf(std::nullopt);
            numberField_->clear();
        }
        nameField_->clear();
        lastNameField_->clear();
        activityField_->clear();
        activity_.reset();
        emailRows_->reset();
        phoneRows_->reset();
    } else {
        const Customer& customer = *customer_;
        chooseTypeOf(customer.idTypeIdentification);
        numberField_->setText(textOf(customer.cdIdentification));
        nameField_->setText(textOf(customer.name));
        nameField_->lineEdit()->end(false);
        lastNameField_->setText(textOf(customer.lastName));
        // activity_ and the field's text are always changed together. A customer without an
        // activity must reset both, or values() would report the previous customer's.
        if (customer.idEconomicActivity) {
            activity_ = activityOf(customer);
            activityField_->setText(activity_->dsEconomicActivity);
        } else {
            activity_.reset();
            activityField_->clear();
        }
        // A kind the customer has no entries of keeps the rows it had.
        const QList<CustomerExtra> emails = DocumentBloc::getEmails(customer_);
        if (!emails.isEmpty())
            emailRows_->setEntries(emails);
        const QList<CustomerExtra> phones = DocumentBloc::getPhones(customer_);
        if (!phones.isEmpty())
            phoneRows_->setEntries(phones);
    }
    // Both run after the fields are filled: the first depends on customer_, the second on the new
    // number and type.
    refreshLastName();
    refreshActivityState();
}

void CustomerForm::chooseTypeOf(const std::optional<QString>& typeId) {
    // An absent or unknown id falls back to the first type, and an empty list gives -1, no choice.
    // With types "1" and "2", id "2" gives index 1, while id "9" gives 0.
    int index = types_.isEmpty() ? -1 : 0;
    for (int i = 0; typeId && i < types_.size(); ++i) {
        if (types_[i].idTypeIdentification == typeId) {
            index = i;
            break;
        }
    }
    typeMenu_->setCurrentIndex(index);
}

// Replaces the record but leaves the typed texts alone, unlike setCustomer(). Only the visibility
// of the last name follows the new record.
void CustomerForm::keepCustomer(std::optional<Customer> customer) {
    customer_ = std::move(customer);
    refreshLastName();
    emit customerChanged();
}

// ---- values and validation ----

std::optional<DocumentType> CustomerForm::documentType() const {
    return typeMenu_->chosen<DocumentType>();
}

QString CustomerForm::plate() const {
    return plateField_->text();
}

// Takes the texts as typed, neither trimmed nor checked. The document type is reported even when
// the number is empty, and customer is the record last stored, so after an edit of the name it can
// differ from the name given here.
CustomerFormValues CustomerForm::values() const {
    CustomerFormValues values;
    values.plate = plateField_->text();
    values.km = kilometresField_->text();
    values.observations = remarksField_->text();
    values.identificationNumber = numberField_->text();
    values.name = nameField_->text();
    values.lastName = lastNameField_->text();
    values.documentType = documentType();
    values.economicActivity = activity_;
    values.emails = emailRows_->emails();
    values.phones = phoneRows_->phones();
    values.customer = customer_;
    return values;
}

bool CustomerForm::validate() {
    bool valid = validateType();
    // A field's validate() returns its error, so "!" means it passed. The call stands before "&&
    // valid" on purpose: the other way round, the first error would skip the remaining checks.
    // With a wrong number and a wrong e-mail, both get marked.
    for (TextField* field : {static_cast<TextField*>(numberField_),
                             static_cast<TextField*>(nameField_), activityField_})
        valid = !field->validate() && valid;
    valid = emailRows_->validate() && valid;
    valid = phoneRows_->validate() && valid;
    return valid;
}

QList<QWidget*> CustomerForm::invalidFields() const {
    QList<QWidget*> invalid;
    if (typeMenu_->errorText())
        invalid << typeMenu_;
    QList<TextField*> fields{numberField_, nameField_, activityField_};
    for (ContactRows* rows : {emailRows_, phoneRows_})
        for (int i = 0; i < rows->count(); ++i)
            fields << rows->field(i);
    for (TextField* field : fields) {
        if (field->errorText())
            invalid << field;
    }
    return invalid;
}

QWidget* CustomerForm::firstInvalidField() const {
    return invalidFields().value(0);
}

bool CustomerForm::validateType() {
    // A ticket needs no identification type; a typed number does.
    if (numberField_->text().trimmed().isEmpty()) {
        // Removes an error left from an earlier check, when a number was still present.
        typeMenu_->clearValidation();
        return true;
    }
    return !typeMenu_->validate();
}

std::optional<QString> CustomerForm::numberError(const QString& text) const {
    return CustomerFormRules::identificationError(text, documentType());
}

// ---- edits ----

void CustomerForm::onNumberEdited(const QString& text) {
    // Every reported edit starts a lookup. The returned task is dropped, which does not stop the
    // coroutine; lookUp() itself sorts out answers that come too late.
    lookUp(text);
}

void CustomerForm::onNameEdited() {
    // Whatever the customer's name now is, its last name, e-mails and phones are typed anew.
    lastNameField_->clear();
    // Without this option the chosen activity survives a change of name. The stored customer_ is
    // kept in either case.
    if (options_.nameChangeClearsActivity) {
        activityField_->clear();
        activity_.reset();
    }
    emailRows_->reset();
    phoneRows_->reset();
}

// Has to run after each change of number or type, since both decide whether the activity can be
// entered.
void CustomerForm::refreshActivityState() {
    const QString number = numberField_->text();
    activityField_->setEnabled(CustomerFormRules::isActivityEnabled(number, documentType()));
    if (options_.activityIconFollowsNumber) {
        const QColor colour = number.isEmpty() ? Theme::hint : Theme::greyDark;
        CustomWidgets::setButtonPicture(activitySearch_, QStringLiteral("ic_search"), colour,
                                        QStringLiteral("Buscar"));
    }
}

// Goes by the stored record, not by the field's text: clearing the text in onNameEdited() does not
// hide the field.
void CustomerForm::refreshLastName() {
    lastNameField_->setVisible(customer_ && Utils::isNotEmpty(customer_->lastName));
}

// ---- lookups and searches ----

QCoro::Task<void> CustomerForm::lookUp(QString number) {
    // Taken before any check, so that even an invalid number outdates the requests still running.
    // If "123" went out as serial 5 and "1234" as 6, the answer to 5 finds 6 here and is ignored,
    // whichever arrives first.
    const quint64 serial = ++lookupSerial_;
    // This checks the field's text, not the argument, so a caller must have put the number into
    // the field beforehand.
    if (numberField_->validate()) {
        setCustomer(std::nullopt, true);
        co_return;
    }
    const std::optional<DocumentType> type = documentType();
    const std::optional<qint64> typeId =
        type ? IdText::toInteger(type->idTypeIdentification) : std::nullopt;
    // Without a type the station cannot look anyone up.
    if (!typeId) {
        setCustomer(std::nullopt, true);
        co_return;
    }
    // The form can be destroyed while the request runs. After the co_await, self must be tested
    // before any member is touched.
    const QPointer<CustomerForm> self(this);
    ++pendingLookups_;
    const std::optional<FindCustomerResponse> reply =
        co_await bloc_->findCustomer(typeId, std::move(number));
    if (!self)
        co_return;
    // Counted down before the serial is compared, so outdated answers are counted off too;
    // otherwise pendingLookups_ would never return to zero.
    --pendingLookups_;
    if (serial != lookupSerial_)
        co_return;
    // No answer and a failed one are treated like an unknown customer: the details are cleared,
    // the number stays.
    if (!reply || !reply->base.isSuccess()) {
        setCustomer(std::nullopt, true);
        co_return;
    }
    // The same record again changes nothing, so details edited since the last lookup are not
    // overwritten and customerChanged() is not emitted.
    if (reply->customer == customer_)
        co_return;
    setCustomer(reply->customer, true);
}

QCoro::Task<void> CustomerForm::searchByName() {
    const QString name = nameField_->text();
    // A locked form allows no change of customer, and there must be a name to search by.
    if (locked_ || searching_ || name.isEmpty())
        co_return;
    searching_ = true;
    const QPointer<CustomerForm> self(this);
    const std::optional<Customer> chosen = co_await openClientSearch(name);
    if (!self)
        co_return;
    // Released before the choice is examined, so that a cancelled dialog does not block later
    // searches. A choice that arrives once the form is hidden is discarded.
    searching_ = false;
    if (!chosen || !isVisible())
        co_return;
    // The fields must be filled before lookUp(), which validates the number in the field against
    // the chosen type. The lookup then brings the customer's record, with e-mails, phones and
    // activity; if it fails, the name set here is cleared again.
    chooseTypeOf(chosen->idTypeIdentification);
    numberField_->setText(textOf(chosen->cdIdentification));
    nameField_->setText(textOf(chosen->name));
    lastNameField_->setText(textOf(chosen->lastName));
    co_await lookUp(textOf(chosen->cdIdentification));
}

QCoro::Task<void> CustomerForm::searchActivity() {
    if (searching_)
        co_return;
    const QString number = numberField_->text().trimmed();
    // The activity search is made for a number, so an empty one, or one of spaces only, gets a
    // message instead of a dialog. Unlike searchByName(), a locked form does not prevent this
    // search.
    if (number.isEmpty()) {
        showErrorToast(this, kNoNumberText);
        co_return;
    }
    searching_ = true;
    const QPointer<CustomerForm> self(this);
    const std::optional<EconomicActivity> chosen = co_await openActivitySearch(number);
    if (!self)
        co_return;
    searching_ = false;
    if (!chosen || !isVisible())
        co_return;
    activity_ = chosen;
    activityField_->setText(chosen->dsEconomicActivity);
    // Checks the whole form, not just the activity, so choosing one also marks other fields that
    // are still wrong.
    validate();
}

QCoro::Task<std::optional<Customer>> CustomerForm::openClientSearch(QString name) {
    // The name is moved on from this coroutine's own copy, so the caller's text need not outlive
    // the open dialog.
    co_return co_await SearchClientDialog::openAndAwait(this, client_, std::move(name));
}

QCoro::Task<std::optional<EconomicActivity>> CustomerForm::openActivitySearch(QString number) {
    co_return co_await SearchEconomicActivityDialog::openAndAwait(this, client_, std::move(number));
}
