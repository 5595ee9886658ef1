#pragma once

#include <QList>
#include <QString>
#include <optional>

// Which ways of paying the calculator offers, from the tag-login company's flags, and the one it
// starts with.
class PaymentOptions {
public:
    static inline const QString kCash = QStringLiteral("C");
    static inline const QString kCredit = QStringLiteral("CC");
    static inline const QString kPrepaid = QStringLiteral("PP");

    struct Button {
        // "C", "CC" or "PP".
        QString type;
        // "CONTADO", "CRÉDITO" or "PREPAGO".
        QString caption;
        // The picture's name: "assets/images/" + picture + ".png".
        QString picture;
    };

    PaymentOptions(bool cashAllowed, bool creditAllowed, bool prepaidAllowed);
    // From the attendant cache's flags (all false without a tag-login company).
    static PaymentOptions fromLocalManager();

    // One button per allowed kind, in the order cash, credit, prepaid.
    QList<Button> buttons() const;
    // None allowed: the empty text. Exactly one: that one. Two or three: cash when allowed,
    // otherwise credit.
    QString initialType() const;
    // The caption of the initial type: "EFECTIVO", "CRÉDITO", "PREPAGO" (the empty text for
    // none). The cash button itself captions the choice "CONTADO" once pressed.
    QString initialCaption() const;

    // "CONTADO" for cash, "CRÉDITO" and "PREPAGO" for the lines, the empty text otherwise.
    static QString captionOf(const QString& type);
    // A line dialog must be opened (and a line chosen) before authorizing with this type.
    static bool needsLine(const QString& type) { return type != kCash; }

private:
    bool cash_;
    bool credit_;
    bool prepaid_;
};
