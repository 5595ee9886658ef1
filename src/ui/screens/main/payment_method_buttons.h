#pragma once

#include "model/payment_method.h"

#include <QList>
#include <QWidget>
#include <optional>

class DebouncedButton;
class QVBoxLayout;

// The right column of the issuing pages: one large button per payment method, in the order the
// station sent them, captioned with the method's name in upper case. The chosen method's button
// is drawn darker; a tap chooses its method. The payment is always the whole amount, so there
// is nothing else to enter.
class PaymentMethodButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonHeight = 64;

    explicit PaymentMethodButtons(QWidget* parent = nullptr);
    ~PaymentMethodButtons() override;

    // Replaces the buttons; the first method is chosen, none when there is none.
    void setMethods(const QList<PaymentMethod>& methods);
    const QList<PaymentMethod>& methods() const { return methods_; }
    const std::optional<PaymentMethod>& chosen() const { return chosen_; }
    void choose(int index);
    DebouncedButton* button(int index) const;

signals:
    void chosenChanged();

private:
    void refresh();

    QList<PaymentMethod> methods_;
    std::optional<PaymentMethod> chosen_;
    QList<DebouncedButton*> buttons_;
    QVBoxLayout* layout_;
};
