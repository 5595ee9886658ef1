/*
 * Makes phone rows whose edited text starts as a copy of the entry's first information, or empty
 * when that is absent.
 */
#include "model/phone_data.h"

PhoneData PhoneData::fromExtra(const CustomerExtra& extra) {
    return PhoneData{extra.informationOne.value_or(QString()), extra};
}

PhoneData PhoneData::empty() {
    CustomerExtra extra;
    extra.idTypeInformation = QStringLiteral("1");
    extra.descriptionType = QStringLiteral("Teléfono");
    extra.informationOne = QStringLiteral("");
    extra.informationTwo = QStringLiteral("");
    return PhoneData{QString(), extra};
}
