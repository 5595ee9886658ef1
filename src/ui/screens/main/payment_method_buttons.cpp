/*
 * Keeps a column of buttons in step with a list of payment methods and remembers the chosen one.
 * Replacing the list and tapping a button both update the choice, recolour the buttons and then
 * emit chosenChanged, so a listener that reads chosen() sees the new value. Methods and buttons
 * share their index, which tapping and recolouring rely on.
 */
#include "screens/main/payment_method_buttons.h"

#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/theme.h"

#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 12;
constexpr int kFontSize = 17;

} // namespace

PaymentMethodButtons::PaymentMethodButtons(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("paymentMethodButtons"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kSpacing);
    layout_->addStretch(1);
}

PaymentMethodButtons::~PaymentMethodButtons() = default;

void PaymentMethodButtons::setMethods(const QList<PaymentMethod>& methods) {
    // Old buttons are hidden at once because deleteLater keeps them alive until control returns to
    // the event loop. The delay also allows a call from a button's own click handler.
    for (DebouncedButton* button : buttons_) {
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    methods_ = methods;
    for (int index = 0; index < methods_.size(); ++index) {
        const QString caption = methods_[index].name.value_or(QString()).toUpper();
        DebouncedButton* button = CustomWidgets::getFlatButton(
            this, caption, QSize(0, kButtonHeight), Theme::choiceOther,
            [this, index] { choose(index); }, Theme::cardRadius, kFontSize);
        button->setObjectName(QStringLiteral("paymentMethodButton"));
        buttons_.append(button);
        // Inserting at the index keeps the buttons above the trailing stretch: two methods take
        // positions 0 and 1.
        layout_->insertWidget(index, button);
    }
    chosen_ = methods_.isEmpty() ? std::nullopt : std::optional<PaymentMethod>(methods_.first());
    refresh();
    emit chosenChanged();
}

// An index outside the list keeps the current choice and sends no signal; choosing the same method
// again still emits.
void PaymentMethodButtons::choose(int index) {
    if (index < 0 || index >= methods_.size())
        return;
    chosen_ = methods_[index];
    refresh();
    emit chosenChanged();
}

DebouncedButton* PaymentMethodButtons::button(int index) const {
    return buttons_.value(index, nullptr);
}

void PaymentMethodButtons::refresh() {
    for (int index = 0; index < buttons_.size(); ++index) {
        const bool chosen = chosen_ && *chosen_ == methods_[index];
        buttons_[index]->setBackground(chosen ? Theme::choiceChosen : Theme::choiceOther);
        buttons_[index]->setAccessibleDescription(chosen ? QStringLiteral("Seleccionado")
                                                         : QString());
    }
}
