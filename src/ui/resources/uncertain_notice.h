#pragma once

#include "model/response/base_response.h"
#include "resources/call_result.h"

#include <QString>

class QWidget;

// What the attendant is told about a call whose answer was lost (it moved money, issued or
// amended a document, recorded or deleted a deposit, opened or closed a shift), and then about
// what the check of the station found. Built from what the call does, e.g. "El depósito" and
// "quedó registrado":
// - while checking: "No se recibió respuesta del servidor: no se sabe si el depósito quedó
//   registrado. Se está verificando…" (an error toast that lasts until the outcome replaces it);
// - done: "No se recibió respuesta del servidor, pero el depósito sí quedó registrado." (success);
// - not done: "El depósito no quedó registrado. Puede intentarlo de nuevo." (error);
// - unknown: "No se pudo verificar si el depósito quedó registrado. Presione AGREGAR para
//   verificar de nuevo." (error; that button checks again instead of sending).
class UncertainNotice {
public:
    // How long the "checking" toast may stay: as long as a check may take.
    static constexpr int kCheckingToastMs = 60'000;
    static inline const QString kCheckingByServer = QStringLiteral("Se está verificando…");

    // subject: "El depósito", "La bomba 4"; result: "quedó registrado"; button: the caption of
    // the button that checks again; howChecked ends the first message.
    UncertainNotice(QString subject, QString result, QString button,
                    QString howChecked = kCheckingByServer);

    QString checkingText() const;
    QString doneText() const;
    QString notDoneText() const;
    QString unknownText() const;
    QString textFor(CheckOutcome outcome) const;
    // A success envelope carrying doneText(): what a screen's ordinary success path takes when
    // the check found the call carried out.
    BaseResponse doneEnvelope() const;

    void showChecking(QWidget* context) const;
    void showOutcome(QWidget* context, CheckOutcome outcome) const;

private:
    // The subject inside a sentence ("el depósito").
    QString inSentence() const;

    QString subject_;
    QString result_;
    QString button_;
    QString howChecked_;
};
