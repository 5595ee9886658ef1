/*
 * Checks the customer form's fields and fills the form from a customer. The validators are
 * independent functions of the texts passed in, and most of them hang on the identification
 * number: while it is blank, no name, activity or e-mail is demanded. setClientValues works the
 * other way, overwriting the form's values in place from the customer held in that same form, with
 * typeOf picking the document type.
 */
#include "bloc/customer_form_rules.h"

#include "resources/utils.h"

#include <QRegularExpression>

namespace {

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

bool CustomerFormRules::isIdentification(const QString& number,
                                         const std::optional<DocumentType>& type) {
    if (!type || !type->regexValid || type->regexValid->isEmpty())
        return true;
    // Without the group, an expression such as "\d{9}|\d{12}" would read as "^\d{9}" or "\d{12}$",
    // and ten digits would pass because the first nine match.
    const QRegularExpression expression =
        // Grouped, so an expression with alternatives must still match the whole number.
        Utils::strictRegExp(QStringLiteral("^(?:") + *type->regexValid + QStringLiteral(")$"));
    if (!expression.isValid())
        return false;
    return expression.match(number).hasMatch();
}

std::optional<QString>
CustomerFormRules::identificationError(const QString& number,
                                       const std::optional<DocumentType>& type) {
    // Blankness is tested first, since a type's expression would normally refuse an empty number
    // and the untouched form would show an error.
    if (isBlank(number) || isIdentification(number, type))
        return std::nullopt;
    return QStringLiteral("Número de identificación inválido");
}

std::optional<QString> CustomerFormRules::nameError(const QString& number, const QString& name) {
    if (!isBlank(number) && isBlank(name))
        return QStringLiteral("Debe digitar un nombre válido");
    return std::nullopt;
}

std::optional<QString> CustomerFormRules::activityError(const QString& number,
                                                        const QString& activity) {
    if (!isBlank(number) && isBlank(activity))
        return QStringLiteral("Por favor ingrese una actividad económica");
    return std::nullopt;
}

std::optional<QString> CustomerFormRules::emailError(const QString& text, bool firstRow,
                                                     const QString& number, const QString& name) {
    // A text that is not blank is settled here for every row; the check below therefore only ever
    // sees blank ones and demands an address in the first row alone.
    if (!isBlank(text))
        return Utils::isEmail(text)
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("Correo electrónico inválido"));
    if (firstRow && !isBlank(number) && !isBlank(name))
        return QStringLiteral("Correo electrónico es requerido");
    return std::nullopt;
}

std::optional<QString> CustomerFormRules::phoneError(const QString& text) {
    if (!isBlank(text) && !Utils::isPhoneNumber(text))
        return QStringLiteral("Teléfono inválido");
    return std::nullopt;
}

bool CustomerFormRules::isActivityEnabled(const QString& number,
                                          const std::optional<DocumentType>& type) {
    // identificationError finds nothing wrong with an empty number, so emptiness has to be tested
    // separately.
    return !number.isEmpty() && !identificationError(number, type);
}

std::optional<DocumentType> CustomerFormRules::typeOf(const Customer& customer,
                                                      const QList<DocumentType>& types) {
    for (const DocumentType& type : types) {
        if (type.idTypeIdentification == customer.idTypeIdentification)
            return type;
    }
    if (types.isEmpty())
        return std::nullopt;
    return types.first();
}

// The plate, kilometres and observations are not touched in either branch.
void CustomerFormRules::setClientValues(CustomerFormValues& form, const QList<DocumentType>& types,
                                        bool fromSearch, bool opening) {
    if (!form.customer) {
        // After a search without a customer, the number and type already in the form stay, while
        // the fields below are still emptied.
        if (!fromSearch) {
            form.documentType =
                types.isEmpty() ? std::nullopt : std::optional<DocumentType>(types.first());
            form.identificationNumber.clear();
        }
        form.name.clear();
        form.lastName.clear();
        form.economicActivity.reset();
        form.emails = {EmailData::empty()};
        form.phones = {PhoneData::empty()};
        return;
    }
    // This reference points into the form itself, so form.customer must not be reset or reassigned
    // while the lines below still read from it.
    const Customer& customer = *form.customer;
    form.documentType = typeOf(customer, types);
    form.identificationNumber = customer.cdIdentification.value_or(QString());
    form.name = customer.name.value_or(QString());
    form.lastName = customer.lastName.value_or(QString());
    // Cleared first, so that a customer without an activity id does not keep the activity of the
    // one shown before.
    form.economicActivity.reset();
    if (customer.idEconomicActivity) {
        EconomicActivity activity;
        activity.idEconomicActivity = QString::number(*customer.idEconomicActivity);
        activity.codEconomicActivity = customer.codEconomicActivity.value_or(QString());
        activity.dsEconomicActivity = customer.dsEconomicActivity.value_or(QString());
        form.economicActivity = activity;
    }
    if (customer.customerExtras) {
        const QList<CustomerExtra> emails = CustomerExtra::emails(*customer.customerExtras);
        // The old rows are dropped only once there are entries to replace them: two e-mail entries
        // over one empty row give two rows, not three.
        if (!emails.isEmpty()) {
            form.emails.clear();
            for (const CustomerExtra& extra : emails)
                form.emails.append(EmailData::fromExtra(extra));
        }
        const QList<CustomerExtra> phones = CustomerExtra::phones(*customer.customerExtras);
        if (!phones.isEmpty()) {
            form.phones.clear();
            for (const CustomerExtra& extra : phones)
                form.phones.append(PhoneData::fromExtra(extra));
        }
    }
    // Only the e-mails get this row; phone rows are left as the steps above made them.
    if (opening && form.emails.isEmpty())
        form.emails.append(EmailData::empty());
}
