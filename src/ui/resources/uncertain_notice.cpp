#include "resources/uncertain_notice.h"

#include "resources/toast.h"

UncertainNotice::UncertainNotice(QString subject, QString result, QString button,
                                 QString howChecked)
    : subject_(std::move(subject)), result_(std::move(result)), button_(std::move(button)),
      howChecked_(std::move(howChecked)) {}

QString UncertainNotice::inSentence() const {
    return subject_.isEmpty() ? subject_ : subject_.left(1).toLower() + subject_.mid(1);
}

QString UncertainNotice::checkingText() const {
    return QStringLiteral("No se recibió respuesta del servidor: no se sabe si %1 %2. %3")
        .arg(inSentence(), result_, howChecked_);
}

QString UncertainNotice::doneText() const {
    return QStringLiteral("No se recibió respuesta del servidor, pero %1 sí %2.")
        .arg(inSentence(), result_);
}

QString UncertainNotice::notDoneText() const {
    return QStringLiteral("%1 no %2. Puede intentarlo de nuevo.").arg(subject_, result_);
}

QString UncertainNotice::unknownText() const {
    return QStringLiteral("No se pudo verificar si %1 %2. Presione %3 para verificar de nuevo.")
        .arg(inSentence(), result_, button_);
}

QString UncertainNotice::textFor(CheckOutcome outcome) const {
    switch (outcome) {
    case CheckOutcome::done:
        return doneText();
    case CheckOutcome::notDone:
        return notDoneText();
    case CheckOutcome::unknown:
        break;
    }
    return unknownText();
}

BaseResponse UncertainNotice::doneEnvelope() const {
    BaseResponse envelope;
    envelope.status = QStringLiteral("SUCCESS");
    envelope.msg = doneText();
    return envelope;
}

void UncertainNotice::showChecking(QWidget* context) const {
    showErrorToast(context, checkingText(), kCheckingToastMs);
}

void UncertainNotice::showOutcome(QWidget* context, CheckOutcome outcome) const {
    if (outcome == CheckOutcome::done)
        showSuccessToast(context, textFor(outcome));
    else
        showErrorToast(context, textFor(outcome));
}
