#pragma once

#include "bloc/customer_form_values.h"
#include "model/customer.h"
#include "model/document_type.h"

#include <QList>

#include <QString>
#include <optional>

// The customer form's field rules, shared by the finish and invoice pages: the validators and
// how a customer fills the form. Each validator gives the message shown under its field, or
// nothing when the field is valid. "Blank" means empty after trimming surrounding white space.
class CustomerFormRules {
public:
    // Whether the number is a whole identification of the type: the type's expression must
    // match all of it ("^(?:" + expression + ")$"), case-sensitive. A type without an expression
    // accepts any number; an expression that does not compile accepts none.
    static bool isIdentification(const QString& number, const std::optional<DocumentType>& type);

    // "Número de identificación inválido" for a non-blank number that is not an identification
    // of the chosen type; a blank number is valid.
    static std::optional<QString> identificationError(const QString& number,
                                                      const std::optional<DocumentType>& type);
    // "Debe digitar un nombre válido" when the number is non-blank and the name blank.
    static std::optional<QString> nameError(const QString& number, const QString& name);
    // "Por favor ingrese una actividad económica" when the number is non-blank and the
    // activity field blank.
    static std::optional<QString> activityError(const QString& number, const QString& activity);
    // "Correo electrónico inválido" for a non-blank text that is not an e-mail address; for the
    // first row, "Correo electrónico es requerido" when it is blank while number and name are
    // both non-blank.
    static std::optional<QString> emailError(const QString& text, bool firstRow,
                                             const QString& number, const QString& name);
    // "Teléfono inválido" for a non-blank text that is not eight digits beginning with 2 to 9.
    static std::optional<QString> phoneError(const QString& text);

    // The activity search is offered only for a non-empty number that is valid for the type.
    static bool isActivityEnabled(const QString& number, const std::optional<DocumentType>& type);

    // Fills the form from its current customer (after opening, a lookup or a search):
    // - without a customer: unless `fromSearch`, the first type and an empty number; name,
    //   last name and activity emptied; one empty e-mail row and one empty phone row;
    // - with one: its type (by id; the first type when none matches), number, name and last
    //   name ("" for absent values); its activity when it has an id, none otherwise; one row per
    //   e-mail entry and per phone entry, each editing that entry, a kind without entries
    //   leaving its rows as they were. When `opening` leaves no e-mail row, one empty row is
    //   added.
    static void setClientValues(CustomerFormValues& form, const QList<DocumentType>& types,
                                bool fromSearch, bool opening = false);
    // The type a customer's idTypeIdentification names, else the first type; nothing for no
    // types.
    static std::optional<DocumentType> typeOf(const Customer& customer,
                                              const QList<DocumentType>& types);
};
