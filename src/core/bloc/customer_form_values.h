#pragma once

#include "model/customer.h"
#include "model/document_type.h"
#include "model/economic_activity.h"
#include "model/email_data.h"
#include "model/phone_data.h"

#include <QList>
#include <QString>
#include <optional>

// What the customer form of an issuing page (finish page, invoice page) holds when the
// attendant presses the finish button: the texts as typed, the choices made, the e-mail and
// phone rows in screen order and the page's current customer.
struct CustomerFormValues {
    QString plate;
    QString km;
    QString observations;
    QString identificationNumber;
    QString name;
    QString lastName;
    std::optional<DocumentType> documentType;
    std::optional<EconomicActivity> economicActivity;
    QList<EmailData> emails;
    QList<PhoneData> phones;
    // Found by lookup, chosen in the name search, or built from the form by an earlier attempt.
    std::optional<Customer> customer;
};
