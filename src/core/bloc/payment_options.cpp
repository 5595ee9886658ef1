/*
 * Turns three allow flags into the payment buttons and the preselected type; captions follow from
 * the type code, except that preselected cash has its own.
 */
#include "bloc/payment_options.h"

#include "resources/local_manager.h"

PaymentOptions::PaymentOptions(bool cashAllowed, bool creditAllowed, bool prepaidAllowed)
    : cash_(cashAllowed), credit_(creditAllowed), prepaid_(prepaidAllowed) {}

PaymentOptions PaymentOptions::fromLocalManager() {
    // The flags are copied, so an existing object does not follow a later change in the cache.
    const LocalManager& cache = LocalManager::instance();
    return PaymentOptions(cache.isAllowCash(), cache.isAllowCredit(), cache.isAllowPrepaid());
}

QList<PaymentOptions::Button> PaymentOptions::buttons() const {
    QList<Button> buttons;
    if (cash_)
        buttons.append({kCash, captionOf(kCash), QStringLiteral("contado")});
    if (credit_)
        buttons.append({kCredit, captionOf(kCredit), QStringLiteral("credito")});
    if (prepaid_)
        buttons.append({kPrepaid, captionOf(kPrepaid), QStringLiteral("prepago")});
    return buttons;
}

QString PaymentOptions::initialType() const {
    const int allowed = int(cash_) + int(credit_) + int(prepaid_);
    if (allowed == 0)
        return QString();
    if (allowed == 1)
        return cash_ ? kCash : credit_ ? kCredit : kPrepaid;
    // At least two flags are set here, so without cash both others are: credit and prepaid count 2
    // and give "CC", which has a button.
    return cash_ ? kCash : kCredit;
}

QString PaymentOptions::initialCaption() const {
    const QString type = initialType();
    return type == kCash ? QStringLiteral("EFECTIVO") : captionOf(type);
}

QString PaymentOptions::captionOf(const QString& type) {
    if (type == kCash)
        return QStringLiteral("CONTADO");
    if (type == kCredit)
        return QStringLiteral("CRÉDITO");
    if (type == kPrepaid)
        return QStringLiteral("PREPAGO");
    // Also reached with the empty type when nothing is allowed, so initialCaption() is empty too.
    return QString();
}
