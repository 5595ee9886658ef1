/*
 * Takes a deposit in two steps on one card, first currency, amount and observations, then the
 * payment method, and sends it through the bloc. The bloc's data stream decides what the card
 * holds: a spinner, a reload text or the two pages, which are built anew for each value. The
 * current step picks the captions and actions of the two bottom buttons, so both steps share one
 * pair. While a request runs the buttons are hidden and the dialog is busy, and the button
 * handlers do nothing while it is busy or closed. A reply that leaves the outcome open starts a
 * check of whether the deposit was recorded, and while that check is pending a confirmation
 * repeats it instead of sending again. A recorded deposit closes the dialog with a BaseResponse,
 * which openAndAwait() hands to its caller.
 */
#include "screens/main/deposit_dialog.h"

#include "bloc/deposit_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/dropdown_menu.h"
#include "resources/first_page_error_indicator.h"
#include "resources/repository.h"
#include "resources/slide_switch.h"
#include "resources/spinner.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/touch_scrolling.h"
#include "resources/uncertain_notice.h"
#include "resources/utils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kLabelFontSize = 15;
constexpr int kTotalFontSize = 22;
constexpr int kMethodFontSize = 15;
constexpr int kMethodHeight = 50;
constexpr int kMethodIconSize = 24;
constexpr int kMethodPictureSize = 30;
constexpr int kMethodIconMargin = 12;
constexpr int kSpacing = 12;
constexpr int kLabelSpacing = 6;
// Also the gap between a caption and its value in row().
constexpr int kButtonSpacing = 16;
// The payment-method buttons: the chosen one dark blue, the others light blue.
const QColor kMethodChosen = Theme::choiceChosen;
const QColor kMethodOther = Theme::choiceOther;
// White at alpha 0x8C, 140 of 255 or about 55 %, so the picture stays fainter than the fully white
// icon on the same button.
const QColor kMethodPictureTint = QColor(0xFF, 0xFF, 0xFF, 0x8C);

// Each title heads its page and is also the dialog's accessible name during that step, see
// applyStepView().
const QString kFormTitle = QStringLiteral("CREAR ENTREGA");
const QString kMethodTitle = QStringLiteral("FORMA DE PAGO");

// The label is made without a parent; the layout it is added to gives it one, and with it an
// owner.
QLabel* makeText(const QString& text, int pixelSize, QFont::Weight weight, const QString& name,
                 const QColor& colour = Theme::text) {
    QLabel* label = CustomWidgets::getText(nullptr, text, pixelSize, weight, colour);
    label->setObjectName(name);
    return label;
}

// A label over its field, named after it for screen readers.
QWidget* labelled(const QString& caption, const QString& name, QWidget* field, QWidget* buddy) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLabelSpacing);
    QLabel* label = makeText(caption, kLabelFontSize, QFont::DemiBold, name, Theme::greyDark);
    // The buddy is the inner widget that takes the input, such as the combo box inside the
    // dropdown, while the field is the whole widget placed in the layout. The accessible name has
    // to go on the inner one, since that is where the focus lands.
    label->setBuddy(buddy);
    buddy->setAccessibleName(caption);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

// A caption at the left of its value, lined up with it as the alignment says.
QWidget* row(const QString& caption, const QString& name, QWidget* value, Qt::Alignment alignment) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    QLabel* label = makeText(caption, kLabelFontSize, QFont::DemiBold, name, Theme::greyDark);
    label->setWordWrap(true);
    // Only the vertical part of the alignment is used: the caption stays left and the value right
    // whatever horizontal flag is passed.
    label->setAlignment(Qt::AlignLeft | (alignment & Qt::AlignVertical_Mask));
    layout->addWidget(label, 1);
    layout->addWidget(value, 0, Qt::AlignRight | (alignment & Qt::AlignVertical_Mask));
    // A name set beforehand is kept. The total label has none yet, so it carries the caption until
    // refreshTotal() names it by its amount.
    if (value->accessibleName().isEmpty())
        value->setAccessibleName(caption);
    return box;
}

} // namespace

// The bloc is a child of the dialog and is deleted with it. The card gets its layout here because
// setContent() relies on finding one.
DepositDialog::DepositDialog(HttpClient client, QWidget* parent)
    : DialogShell(parent),
      bloc_(new DepositBloc(Repository(ApiProvider(std::move(client))), this)) {
    setObjectName(QStringLiteral("depositDialog"));
    setAccessibleName(kFormTitle);
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(card());
    layout->setContentsMargins(0, 0, 0, 0);

    // Nothing stays behind once the dialog is closed, however it was closed.
    connect(this, &DialogShell::closedWith, bloc_, &DepositBloc::dispose);
    // An event with neither value nor error means that loading is under way. The listener is in
    // place before fetchData() runs, so what the fetch emits reaches the card.
    bloc_->data().listen(this, [this](const Stream<DepositBloc::Catalogues>::Event& event) {
        if (event.value)
            showPages();
        else if (event.error)
            showError();
        else
            showLoading();
    });
    // Fills the card at once, without waiting for the stream's first event.
    showLoading();
    bloc_->fetchData();
}

DepositDialog::~DepositDialog() = default;

// Shows the dialog and suspends until it closes. The known deposits are handed over before it is
// shown, so the bloc has them before a deposit can be confirmed. The result is empty when the
// dialog closed without a response.
QCoro::Task<std::optional<BaseResponse>>
DepositDialog::openAndAwait(QWidget* parent, HttpClient client, QList<Deposit> known) {
    auto* deposit = new DepositDialog(std::move(client));
    deposit->setKnownDeposits(known);
    DialogShell* dialog = showDialogWithInsets(parent, false, deposit);
    co_return responseOf(co_await DialogShell::awaitResult(dialog));
}

// A missing result and a value of another type both count as "no deposit"; the type is tested
// first because value() would otherwise return a default-built response that looks like a real
// one.
std::optional<BaseResponse> DepositDialog::responseOf(const std::optional<QVariant>& result) {
    if (!result || !result->canConvert<BaseResponse>())
        return std::nullopt;
    return result->value<BaseResponse>();
}

// Holds what differs between the steps: caption, object name and action for the back button, then
// the same for the confirm button. The actions are member pointers called by onBack() and
// onConfirm(). The views are static, built on the first call, so the returned reference stays
// valid.
const DepositDialog::StepView& DepositDialog::stepView(Step step) {
    static const StepView form{QStringLiteral("CANCELAR"),       QStringLiteral("cancelButton"),
                               &DepositDialog::dismiss,          QStringLiteral("CONTINUAR"),
                               QStringLiteral("continueButton"), &DepositDialog::validateForm};
    static const StepView method{QStringLiteral("REGRESAR"),  QStringLiteral("backButton"),
                                 &DepositDialog::goBack,      QStringLiteral("AGREGAR"),
                                 QStringLiteral("addButton"), &DepositDialog::requestDeposit};
    return step == Step::form ? form : method;
}

// Validator of the amount field: nullopt means valid. "12.50" passes; "0", "-3", an empty text and
// letters all get the message.
std::optional<QString> DepositDialog::checkAmount(const QString& text) {
    if (amountValue(text) > 0)
        return std::nullopt;
    return kInvalidAmountText;
}

// Reads the text with a point as decimal mark, whatever language the system uses: "12.5" gives
// 12.5. Text that is no number, such as "1234,56" or an empty field, gives 0, which checkAmount()
// rejects and refreshTotal() shows as a zero total.
double DepositDialog::amountValue(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : 0.0;
}

// False for every method while none has been chosen.
bool DepositDialog::isPaymentMethodSelected(const PaymentMethod& method) const {
    // Methods compare by both of their ids.
    return chosenMethod_ && *chosenMethod_ == method;
}

// ---- states of the card ----

void DepositDialog::setContent(QWidget* content) {
    // The old content is hidden so that it gives up its room at once, but deleted only later: the
    // change may come from a button inside it, such as the reload, whose handler is still running.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    card()->layout()->addWidget(content);
    content->show();
}

QWidget* DepositDialog::withCancel(QWidget* state) {
    // Whatever the station does, the attendant can always leave: "CANCELAR" (or Escape) under
    // the spinner and under the reload text.
    auto* box = new QWidget;
    // The wrapper's name derives from the wrapped widget: "depositLoading" becomes
    // "depositLoadingState".
    box->setObjectName(state->objectName() + QStringLiteral("State"));
    auto* layout = new QVBoxLayout(box);
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, 0, padding, padding);
    layout->setSpacing(0);
    layout->addWidget(state);
    auto* row = new QHBoxLayout;
    row->setSpacing(kButtonSpacing);
    QPushButton* cancel = CustomWidgets::getBorderButton(
        box, QStringLiteral("CANCELAR"), QSize(0, Theme::confirmPictureHeight), [this] {
            if (!isBusy() && !hasClosed())
                dismiss();
        });
    cancel->setObjectName(QStringLiteral("stateCancelButton"));
    // The button and the empty stretch have the same weight, so the button fills about half of the
    // row, at the left.
    row->addWidget(cancel, 1);
    row->addStretch(1);
    layout->addLayout(row);
    return box;
}

void DepositDialog::showLoading() {
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("depositLoading"));
    // Same height as the error state, so the card does not jump when one replaces the other.
    loading->setFixedHeight(kStateHeight);
    auto* layout = new QVBoxLayout(loading);
    auto* spinner = new Spinner(loading);
    spinner->setObjectName(QStringLiteral("depositSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    // Set again on each showing, because showPages() turns closing by Escape off.
    setClosableByEscape(true);
    setContent(withCancel(loading));
}

void DepositDialog::showError() {
    // The retry goes through the bloc; its events then change the card by way of the listener in
    // the constructor.
    auto* error = new FirstPageErrorIndicator([this] { bloc_->retry(); });
    error->setObjectName(QStringLiteral("depositLostConnection"));
    error->setFixedHeight(kStateHeight);
    // The card is white already; a filled square would hide its rounded corners.
    error->setAutoFillBackground(false);
    setClosableByEscape(true);
    setContent(withCancel(error));
}

void DepositDialog::showPages() {
    // What was typed survives a reload of the catalogues.
    const QString amount = amountField_ ? amountField_->text() : QString();
    const QString observations = observationsField_ ? observationsField_->text() : QString();

    // What was typed is on the pages now: only their own "CANCELAR" leaves.
    setClosableByEscape(false);
    auto* pages = new QWidget;
    pages->setObjectName(QStringLiteral("depositPages"));
    auto* layout = new QVBoxLayout(pages);
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing * 2);
    slide_ = new SlideSwitch(pages);
    pageOne_ = getPageOne();
    pageTwo_ = getPageTwo();
    // The fields exist only once getPageOne() has run, so the saved texts go back in here, ahead
    // of measuring the pages and of the total that goToStep() computes from the amount.
    amountField_->setText(amount);
    observationsField_->setText(observations);
    fitSlide();
    layout->addWidget(slide_, 1);
    layout->addWidget(buildButtons());
    setContent(pages);
    // Returns to the step reached before the rebuild. This also fills what the new widgets lack:
    // the button captions and, depending on the step, the chosen currency or the total and the
    // painted method.
    goToStep(step_);
    // On the payment step the amount field is on the other page, so it must not take the focus.
    if (step_ == Step::form)
        amountField_->setFocus(Qt::OtherFocusReason);
}

void DepositDialog::fitSlide() {
    // Both steps take the same room, so the card keeps its size while they slide.
    slide_->setMinimumHeight(
        std::max(pageOne_->sizeHint().height(), pageTwo_->sizeHint().height()));
}

// ---- step 0: currency, amount, observations ----

QWidget* DepositDialog::getPageOne() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("depositFormPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(
        makeText(kFormTitle, kTitleFontSize, QFont::DemiBold, QStringLiteral("formTitle")));

    QList<DropdownItem<Currency>> entries = bloc_->getCurrencies();
    // No currency is chosen at this point; chooseDefaultCurrency() does that when the step is
    // entered. Entries are compared by their currency and not by their label, as that method looks
    // them up with an empty label.
    currencyMenu_ = CustomWidgets::getDropdownMenu<DropdownItem<Currency>>(
        page, entries, [](const DropdownItem<Currency>& item) { return item.label; }, std::nullopt,
        DropdownOptions{QString(), kNoCurrencyText},
        [this](const DropdownItem<Currency>& item) { chosenCurrency_ = item.value; },
        [](const DropdownItem<Currency>& a, const DropdownItem<Currency>& b) {
            return a.value == b.value;
        });
    currencyMenu_->setObjectName(QStringLiteral("currencyDropdown"));
    layout->addWidget(labelled(QStringLiteral("MONEDA"), QStringLiteral("currencyLabel"),
                               currencyMenu_, currencyMenu_->comboBox()));

    // Created before the amount field, though it stands below it, because the amount's nextFocus
    // needs this editor.
    observationsField_ = CustomWidgets::getTextArea(page, kObservationLines, kNoObservationsText);
    observationsField_->setObjectName(QStringLiteral("observationsField"));

    TextFieldOptions amount;
    amount.keyboard = KeyboardKind::number;
    amount.maxLength = kAmountMaxLength;
    amount.validator = &DepositDialog::checkAmount;
    amount.nextFocus = observationsField_->editor();
    amountField_ = CustomWidgets::getTextField(page, amount);
    amountField_->setObjectName(QStringLiteral("amountField"));
    layout->addWidget(labelled(QStringLiteral("MONTO"), QStringLiteral("amountLabel"), amountField_,
                               amountField_->editor()));
    layout->addWidget(labelled(QStringLiteral("OBSERVACIONES"), QStringLiteral("observationsLabel"),
                               observationsField_, observationsField_->editor()));
    layout->addStretch(1);
    // Replaces the form of an earlier build, so that validation works on the fields of this page.
    form_ = Form(currencyMenu_, amountField_, observationsField_);
    return page;
}

// Keeps a choice already made and otherwise takes the first currency. With an empty catalogue
// nothing is chosen, and validateForm() then stops with a toast.
void DepositDialog::chooseDefaultCurrency() {
    const QList<Currency>& currencies = bloc_->currencies();
    if (!chosenCurrency_ && !currencies.isEmpty())
        chosenCurrency_ = currencies.first();
    // The menu is set even when the choice is old: after a rebuild it is a new widget that shows
    // none. The label can stay empty because only the values are compared.
    if (currencyMenu_ && chosenCurrency_)
        currencyMenu_->setChosen<DropdownItem<Currency>>(
            DropdownItem<Currency>{QString(), *chosenCurrency_},
            [](const DropdownItem<Currency>& a, const DropdownItem<Currency>& b) {
                return a.value == b.value;
            });
}

// ---- step 1: payment method ----

QWidget* DepositDialog::getPageTwo() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("depositMethodPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing * 2);
    layout->addWidget(
        makeText(kMethodTitle, kTitleFontSize, QFont::DemiBold, QStringLiteral("methodTitle")));

    // Empty until goToStep() enters the payment step and calls refreshTotal().
    totalLabel_ = makeText(QString(), kTotalFontSize, QFont::Bold, QStringLiteral("totalLabel"));
    layout->addWidget(row(QStringLiteral("TOTAL A CANCELAR"), QStringLiteral("totalCaption"),
                          totalLabel_, Qt::AlignVCenter));

    auto* methods = new QWidget;
    methods->setObjectName(QStringLiteral("paymentMethods"));
    methodsLayout_ = new QVBoxLayout(methods);
    methodsLayout_->setContentsMargins(0, 0, 0, 0);
    methodsLayout_->setSpacing(kLabelSpacing);
    // The buttons must be in the layout before the list's height is taken from the size hint
    // below.
    buildPaymentMethods();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("paymentMethodsList"));
    scroll->setAccessibleName(QStringLiteral("SELECCIONE UN MÉTODO DE PAGO"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(methods);
    // The viewport and the list paint no background, so the card shows through between the
    // buttons.
    scroll->viewport()->setAutoFillBackground(false);
    methods->setAutoFillBackground(false);
    scroll->setFixedWidth(kMethodsWidth);
    // A short list takes just the height it needs; a longer one stops at kMethodsMaxHeight and
    // scrolls.
    scroll->setFixedHeight(std::min(kMethodsMaxHeight, methods->sizeHint().height()));
    TouchScrolling::enable(scroll);
    layout->addWidget(row(QStringLiteral("SELECCIONE UN MÉTODO DE PAGO"),
                          QStringLiteral("methodCaption"), scroll, Qt::AlignTop));
    layout->addStretch(1);
    return page;
}

void DepositDialog::buildPaymentMethods() {
    // Earlier entries point to buttons of a page that has been replaced, and paintMethods() would
    // go on to use them. The choice itself is kept apart from the buttons, so the final repaint
    // marks it again after a reload.
    methodButtons_.clear();
    for (const PaymentMethod& method : bloc_->paymentMethods())
        methodsLayout_->addWidget(getCustomButton(method));
    paintMethods();
}

QWidget* DepositDialog::getCustomButton(const PaymentMethod& method) {
    // A method without a name gets a button with an empty caption.
    const QString caption = method.name.value_or(QString()).toUpper();
    // Every button starts in the colour of an unchosen one. The handler holds its own copy of the
    // method, as the reference it is built from belongs to the bloc's list.
    DebouncedButton* button = CustomWidgets::getFlatButton(
        nullptr, caption, QSize(0, kMethodHeight), kMethodOther,
        [this, method] { chooseMethod(method); }, Theme::cardRadius, kMethodFontSize);
    button->setObjectName(QStringLiteral("paymentMethodButton"));

    // The money icon at the left, the payment picture faint at the right, both under the
    // caption and transparent to taps.
    auto* decoration = new QHBoxLayout(button);
    decoration->setContentsMargins(kMethodIconMargin, 0, kMethodIconMargin, 0);
    auto* icon = new QLabel(button);
    icon->setPixmap(
        CustomWidgets::tintedPicture(QStringLiteral("money2"), Theme::white, kMethodIconSize));
    auto* picture = new QLabel(button);
    picture->setPixmap(CustomWidgets::tintedPicture(QStringLiteral("forma_pago"),
                                                    kMethodPictureTint, kMethodPictureSize));
    for (QLabel* label : {icon, picture})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    decoration->addWidget(icon);
    decoration->addStretch(1);
    decoration->addWidget(picture);
    // Registered so that paintMethods() can recolour the button whenever the choice changes.
    methodButtons_.append({method, button});
    return button;
}

// One method at a time: the new choice replaces the old, and the repaint of all buttons clears the
// former mark.
void DepositDialog::chooseMethod(const PaymentMethod& method) {
    chosenMethod_ = method;
    paintMethods();
}

void DepositDialog::paintMethods() {
    for (const auto& [method, button] : methodButtons_) {
        const bool chosen = isPaymentMethodSelected(method);
        button->setBackground(chosen ? kMethodChosen : kMethodOther);
        // Tells screen readers what the colour tells the eye; the empty text takes the mark off a
        // button that was chosen before.
        button->setAccessibleDescription(chosen ? QStringLiteral("Seleccionado") : QString());
    }
}

// Puts the currency symbol straight before the formatted amount, with no space. A currency without
// a symbol leaves the amount alone, and an unreadable amount counts as 0.
void DepositDialog::refreshTotal() {
    if (!totalLabel_)
        return;
    const QString symbol =
        chosenCurrency_ ? chosenCurrency_->codeSymbol.value_or(QString()) : QString();
    const QString amount = amountField_ ? amountField_->text() : QString();
    const QString total = symbol + Utils::priceFormat(amountValue(amount));
    totalLabel_->setText(total);
    // Replaces the caption that row() gave as accessible name, so the amount itself is read out.
    totalLabel_->setAccessibleName(total);
}

// ---- buttons and transitions ----

QWidget* DepositDialog::buildButtons() {
    buttons_ = new QWidget;
    buttons_->setObjectName(QStringLiteral("depositButtons"));
    auto* layout = new QHBoxLayout(buttons_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    // Both buttons are made without text; applyStepView() supplies captions and names. Their
    // handlers look up the action at the time of the tap, so they need no reconnecting when the
    // step changes.
    backButton_ = CustomWidgets::getBorderButton(
        buttons_, QString(), QSize(0, Theme::confirmPictureHeight), [this] { onBack(); });
    confirmButton_ = CustomWidgets::getConfirmButton(buttons_, QString(), [this] { onConfirm(); });
    layout->addWidget(backButton_);
    layout->addWidget(confirmButton_);
    return buttons_;
}

void DepositDialog::applyStepView() {
    // The object names change with the captions: the same back button is "cancelButton" on the
    // form and "backButton" on the payment step, so a search by name depends on the current step.
    const StepView& view = stepView(step_);
    if (backButton_) {
        backButton_->setText(view.backCaption);
        backButton_->setAccessibleName(view.backCaption);
        backButton_->setObjectName(view.backName);
    }
    if (confirmButton_) {
        confirmButton_->setText(view.confirmCaption);
        confirmButton_->setAccessibleName(view.confirmCaption);
        confirmButton_->setObjectName(view.confirmName);
        confirmButton_->update();
    }
    setAccessibleName(step_ == Step::form ? kFormTitle : kMethodTitle);
}

void DepositDialog::goToStep(Step step) {
    // Set first, because applyStepView() reads it to choose the captions.
    step_ = step;
    if (step == Step::form) {
        chooseDefaultCurrency();
    } else {
        // Computed at each entry, since amount and currency may have changed on the form in
        // between.
        refreshTotal();
        paintMethods();
    }
    if (slide_)
        slide_->slideWidget(step == Step::form, pageOne_, pageTwo_);
    applyStepView();
}

void DepositDialog::onBack() {
    // A tap can still arrive while a request runs or after the dialog has closed; it must not
    // start a second action.
    if (isBusy() || hasClosed())
        return;
    (this->*stepView(step_).back)();
}

void DepositDialog::onConfirm() {
    if (isBusy() || hasClosed())
        return;
    (this->*stepView(step_).confirm)();
}

void DepositDialog::validateForm() {
    // Both this and goBack() act only from their own step, so a repeated call cannot skip or redo
    // a transition.
    if (step_ != Step::form)
        return;
    // The currency is checked before the fields and reported by toast, so without one the messages
    // under the fields are not brought up yet.
    if (!chosenCurrency_) {
        showErrorToast(this, kNoCurrencyText);
        return;
    }
    // The dialog takes the focus, so no field is left half-edited behind the next step.
    setFocus(Qt::OtherFocusReason);
    const bool valid = form_.validate();
    // The messages under the fields take room of their own; the card grows for them.
    fitSlide();
    if (!valid)
        return;
    goToStep(Step::paymentMethod);
}

void DepositDialog::goBack() {
    if (step_ != Step::paymentMethod)
        return;
    // The pages are not rebuilt here, so the typed amount, the observations and the chosen method
    // are all still there.
    goToStep(Step::form);
}

// Gives the coroutine the plain signature that the step's member pointer needs. The returned task
// is dropped, which does not stop it: a QCoro task starts at once and runs on by itself.
void DepositDialog::requestDeposit() {
    addDeposit();
}

// Sends the deposit and closes the dialog when it succeeds. If no method is chosen or the request
// fails, the dialog stays open on this step with everything typed still in place.
QCoro::Task<void> DepositDialog::addDeposit() {
    // Checked before anything is sent: one confirmation, one request.
    if (step_ != Step::paymentMethod || isBusy() || hasClosed())
        co_return;
    if (bloc_->isCheckPending()) {
        // The last deposit may have been recorded: nothing is sent before that is known.
        co_await checkDeposit();
        co_return;
    }
    if (!chosenMethod_) {
        showErrorToast(this, kNoMethodText);
        co_return;
    }
    // Everything is read from the fields before the wait. The amount goes out as the typed text,
    // not as the number used for the total.
    DepositRequest request;
    request.idPaymentMethod = chosenMethod_->idPaymentMethod;
    request.idPaymentMethodCompany = chosenMethod_->idPaymentMethodCompany;
    request.obMovementCash = observationsField_->text();
    request.amount = amountField_->text();
    request.reference = QString();
    request.idCurrency = chosenCurrency_ ? chosenCurrency_->idCurrency : std::nullopt;
    // Must come before the wait: from here on isBusy() turns further confirmations away.
    setWorking(true);
    // The dialog may be deleted during the wait, so the pointer is tested before any member is
    // touched, hasClosed() included. A reply for a dialog that is gone or closed is dropped.
    const QPointer<DepositDialog> self(this);
    const CallResult<BaseResponse> reply = co_await bloc_->addDeposit(std::move(request));
    if (!self || hasClosed())
        co_return;
    // Ends the busy state on every path below, so that a failure gives the buttons back;
    // checkDeposit() sets it again for its own wait.
    setWorking(false);
    // Neither success nor failure is known here, so the deposit is looked for rather than reported
    // as failed, which would invite a second one.
    if (reply.isUncertain()) {
        co_await checkDeposit();
        co_return;
    }
    if (showFailureToast(this, reply))
        co_return;
    // Reached only with a successful reply, which makes reading its value valid. responseOf()
    // unpacks this result for the caller.
    finishWith(QVariant::fromValue(*reply));
}

// Asks the bloc whether the last deposit was recorded. It runs right after an uncertain reply and
// again when the attendant confirms while the check is still pending.
QCoro::Task<void> DepositDialog::checkDeposit() {
    const UncertainNotice notice = uncertainNotice();
    notice.showChecking(this);
    setWorking(true);
    // The same guard as in addDeposit(): the dialog may be closed or deleted before the answer
    // comes.
    const QPointer<DepositDialog> self(this);
    const CheckOutcome outcome = co_await bloc_->checkDeposit();
    if (!self || hasClosed())
        co_return;
    setWorking(false);
    if (outcome == CheckOutcome::done) {
        // As a recorded deposit: the deposits page shows the message and reloads.
        finishWith(QVariant::fromValue(notice.doneEnvelope()));
        co_return;
    }
    // With any other outcome the dialog stays open and the notice tells the attendant how things
    // stand.
    notice.showOutcome(this, outcome);
}

// The wording for the notices about an uncertain deposit. "AGREGAR" is the confirm caption of the
// payment step in stepView(); the two have to change together.
UncertainNotice DepositDialog::uncertainNotice() {
    return UncertainNotice(QStringLiteral("El depósito"), QStringLiteral("quedó registrado"),
                           QStringLiteral("AGREGAR"));
}

void DepositDialog::setKnownDeposits(const QList<Deposit>& deposits) {
    bloc_->setKnownDeposits(deposits);
}

// Needs the button row, which exists once showPages() has run; both callers act from the payment
// step or after it was reached. Each call with true must be matched by one with false, unless the
// dialog closes.
void DepositDialog::setWorking(bool working) {
    if (working) {
        buttons_->hide();
        showBusy();
        return;
    }
    buttons_->show();
    hideBusy();
}

void DepositDialog::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused outlined button, as Space does (the confirm buttons take it
    // themselves); a held key repeats by itself and only its first press counts. While busy the
    // shell swallows every key.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Null when nothing has the focus or when it is not on a button, for example in a text field;
    // the key then goes to the shell.
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    if (enter && !isBusy() && button && card()->isAncestorOf(button) && button->isVisible() &&
        button->isEnabled()) {
        // Accepted for repeats too, so a held Enter is swallowed here instead of reaching the
        // shell.
        event->accept();
        if (!event->isAutoRepeat())
            button->click();
        return;
    }
    DialogShell::keyPressEvent(event);
}
