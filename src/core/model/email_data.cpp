/*
 * Pairs a customer entry with an editable copy of its first information text, which starts blank
 * when the entry has none.
 */
#include "model/email_data.h"

EmailData EmailData::fromExtra(const CustomerExtra& extra) {
    return EmailData{extra.informationOne.value_or(QString()), extra};
}

EmailData EmailData::empty() {
    CustomerExtra extra;
    extra.idTypeInformation = QStringLiteral("2");
    extra.descriptionType = QStringLiteral("Correo Electrónico");
    extra.informationOne = QStringLiteral("");
    extra.informationTwo = QStringLiteral("");
    return EmailData{QString(), extra};
}
