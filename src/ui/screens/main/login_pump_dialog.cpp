/*
 * Runs a multi-step dialog as a small state machine. Each button, tile or key goes through press()
 * into run(), which asks LoginPumpFlow for the next transition, applies it and, while the
 * transition names a call, awaits the bloc and feeds its answer back as the next event. When no
 * call is left, showStep() redraws the card from the state, or finish() closes the dialog with a
 * result. The tag field lives only as long as its step, and a timer wipes what was entered into
 * it.
 */
#include "screens/main/login_pump_dialog.h"

#include "bloc/login_pump_bloc.h"
#include "bloc/login_pump_flow.h"
#include "resources/api_provider.h"
#include "resources/coupons_check_box.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/ink_wrapper.h"
#include "resources/password_text_field.h"
#include "resources/repository.h"
#include "resources/theme.h"
#include "resources/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 16;
constexpr int kButtonSpacing = 16;
constexpr int kEntryIconSize = 32;
constexpr int kEntryFontSize = 18;
constexpr int kEntryPadding = 12;
constexpr QSize kChevronSize(10, 18);
constexpr int kChevronStroke = 2;

// Made without a parent: the layout that receives the label also gives it its owner.
QLabel* makeText(const QString& text, int pixelSize, QFont::Weight weight, const QString& name,
                 Qt::Alignment alignment) {
    QLabel* label = CustomWidgets::getText(nullptr, text, pixelSize, weight, Theme::text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// Validator of the tag field: a message means refused, nothing means accepted.
std::optional<QString> requireTag(const QString& text) {
    // A scan of nothing but spaces would be sent as an empty tag.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Ingrese el TAG NFC");
    return std::nullopt;
}

// A small calculator: the case, its display and three rows of keys.
QPixmap calculatorPicture(const QColor& colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a 32 x 32 grid and scaled by this unit: size 32 gives 1, size 64
    // gives 2, so the proportions hold at other sizes.
    const double unit = size / 32.0;
    painter.setPen(QPen(colour, 2.2 * unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6 * unit, 2 * unit, 20 * unit, 28 * unit), 3 * unit, 3 * unit);
    // From here on shapes are filled without an outline; a pen would make the display and the keys
    // larger than their coordinates say.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(QRectF(10 * unit, 6 * unit, 12 * unit, 5 * unit));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Key centres lie 5 units apart, at 11, 16, 21 across and 16, 21, 26 down. The lowest
            // keys end at 27.6, inside the case that ends at 30.
            painter.drawEllipse(QPointF((11 + column * 5) * unit, (16 + row * 5) * unit),
                                1.6 * unit, 1.6 * unit);
        }
    }
    return pixmap;
}

QPixmap chevronRight() {
    QPixmap pixmap(kChevronSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::grey, kChevronStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Keeps the stroke off the edges. In the 10 x 18 picture the points are (2, 2), (8, 9) and (2,
    // 16); with half the stroke being 1, the line stays between 1 and 9 across and 1 and 17 down.
    const double inset = kChevronStroke;
    painter.drawPolyline(QPolygonF{
        QPointF(inset, inset), QPointF(kChevronSize.width() - inset, kChevronSize.height() / 2.0),
        QPointF(inset, kChevronSize.height() - inset)});
    return pixmap;
}

// Pictures exist only for the buttons drawn as tiles; the negative and positive buttons yield an
// empty pixmap. Having no default label lets a compiler that checks enum switches report a new
// button not handled here.
QPixmap entryPicture(LoginPumpButton button) {
    switch (button) {
    case LoginPumpButton::authorizeDispense:
        return calculatorPicture(Theme::greyDark, kEntryIconSize);
    case LoginPumpButton::invoiceDispenses:
        return CustomWidgets::tintedPicture(QStringLiteral("facturas"), Theme::greyDark,
                                            kEntryIconSize);
    case LoginPumpButton::invoiceProducts:
        return CustomWidgets::tintedPicture(QStringLiteral("cart"), Theme::greyDark,
                                            kEntryIconSize);
    case LoginPumpButton::negative:
    case LoginPumpButton::positive:
        break;
    }
    return {};
}

// Object names of the tiles. The negative and positive buttons get theirs in buildButtons().
QString entryName(LoginPumpButton button) {
    switch (button) {
    case LoginPumpButton::authorizeDispense:
        return QStringLiteral("authorizeDispenseEntry");
    case LoginPumpButton::invoiceDispenses:
        return QStringLiteral("invoiceDispensesEntry");
    case LoginPumpButton::invoiceProducts:
        return QStringLiteral("invoiceProductsEntry");
    case LoginPumpButton::negative:
    case LoginPumpButton::positive:
        break;
    }
    return QStringLiteral("entry");
}

} // namespace

// showStep() has to come last: it adds to the card's layout and may stop the timer, so both must
// exist by then.
LoginPumpDialog::LoginPumpDialog(HttpClient client, std::optional<Pump> pump, bool billing,
                                 QWidget* parent)
    : DialogShell(parent),
      bloc_(new LoginPumpBloc(Repository(ApiProvider(std::move(client))), this)),
      clearTimer_(new QTimer(this)), state_(LoginPumpState::start(billing, std::move(pump))) {
    setObjectName(QStringLiteral("loginPumpDialog"));
    card()->setMaximumSize(Theme::alertMaxWidth, Theme::alertMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(card());
    layout->setContentsMargins(0, 0, 0, 0);

    clearTimer_->setObjectName(QStringLiteral("tagClearTimer"));
    clearTimer_->setSingleShot(true);
    clearTimer_->setInterval(kClearDelayMs);
    connect(clearTimer_, &QTimer::timeout, this, &LoginPumpDialog::clearTag);
    // Nothing is wiped behind a closed dialog.
    connect(this, &DialogShell::closedWith, clearTimer_, &QTimer::stop);

    showStep();
}

LoginPumpDialog::~LoginPumpDialog() = default;

// Suspends until the dialog has closed, then passes what it carried through resultOf(), so the
// caller gets a LoginPumpResult on every way out.
QCoro::Task<LoginPumpResult> LoginPumpDialog::openAndAwait(QWidget* parent, HttpClient client,
                                                           std::optional<Pump> pump, bool billing) {
    DialogShell* dialog = showDialogWithInsets(
        parent, false, new LoginPumpDialog(std::move(client), std::move(pump), billing));
    co_return resultOf(co_await DialogShell::awaitResult(dialog));
}

// No result and a value of another type both become monostate, the same alternative finish()
// treats as a plain dismissal.
LoginPumpResult LoginPumpDialog::resultOf(const std::optional<QVariant>& result) {
    if (!result || !result->canConvert<LoginPumpResult>())
        return std::monostate{};
    return result->value<LoginPumpResult>();
}

bool LoginPumpDialog::isClearTimerRunning() const {
    return clearTimer_->isActive();
}

void LoginPumpDialog::afterFirstLayout() {
    DialogShell::afterFirstLayout();
    // A tag scanned before the first frame may already be on its way.
    if (tagField_ && !isBusy())
        tagField_->setFocus(Qt::OtherFocusReason);
}

// ---- the flow ----

void LoginPumpDialog::press(LoginPumpButton button) {
    // One event at a time: a press while a call runs (a double tap, a held Enter) is dropped.
    if (running_ || isBusy() || hasClosed())
        return;
    // Only confirming the tag form is validated; the negative button must work with an empty
    // field. A failed validation stops here, so the flow sees no event and the state is unchanged.
    if (state_.step == LoginPumpStep::tagForm && button == LoginPumpButton::positive) {
        // The dialog takes the focus, so the field lets go of it before validating.
        setFocus(Qt::OtherFocusReason);
        if (!form_.validate())
            return;
    }
    // The returned task is dropped on purpose of this call: the coroutine starts at once and
    // carries on by itself. It sets running_ before its first suspension, so the guard above
    // already holds when press() returns.
    run(LoginPumpEvent::pressed(button));
}

// Handles one press to its end, which may take several calls in a row. For a press that needs one
// call, the first pass applies the transition, shows the busy state and awaits the answer; the
// second pass applies the answer's transition, finds no further call and leaves the loop.
QCoro::Task<void> LoginPumpDialog::run(LoginPumpEvent event) {
    running_ = true;
    // The dialog may be destroyed while the call is awaited. This pointer then turns null, and it
    // must be tested before a member is touched, which is why the check after the await begins
    // with it.
    const QPointer<LoginPumpDialog> self(this);
    for (;;) {
        const LoginPumpTransition transition = LoginPumpFlow::next(state_, event);
        apply(transition);
        if (transition.close || transition.call == LoginPumpCall::none)
            break;
        // Read anew on each pass and trimmed, so " 12 " is sent as "12". In steps without a tag
        // field the tag is empty.
        const QString tag = tagField_ ? tagField_->text().trimmed() : QString();
        showBusy();
        event = co_await bloc_->perform(transition.call, state_, tag);
        // An answer that arrives after the dialog closed is dropped.
        if (!self || hasClosed())
            co_return;
    }
    // Reached when the transition closes the dialog or asks for no call; from here press() is no
    // longer held back by running_.
    running_ = false;
}

// The order matters: answers and state are taken over first, for every transition. A closing
// transition then ends here, and one with a call returns without redrawing, so an intermediate
// state is not shown. Only a transition that comes to rest clears the busy state and draws.
void LoginPumpDialog::apply(const LoginPumpTransition& transition) {
    LoginPumpBloc::applyAnswers(transition);
    state_ = transition.state;
    if (transition.close) {
        finish(*transition.close);
        return;
    }
    if (transition.call != LoginPumpCall::none)
        return;
    hideBusy();
    showStep();
    // After showStep(), because that may have just built the tag field or dropped it.
    if (transition.clearTag)
        failTag();
    if (transition.errorToast)
        showErrorToast(this, *transition.errorToast);
}

// Monostate closes the dialog without a value; any other alternative travels in a QVariant, which
// resultOf() unpacks.
void LoginPumpDialog::finish(const LoginPumpResult& result) {
    if (std::holds_alternative<std::monostate>(result))
        dismiss();
    else
        finishWith(QVariant::fromValue(result));
}

// ---- drawing the step ----

void LoginPumpDialog::showStep() {
    const LoginPumpStepView view = LoginPumpFlow::view(state_);
    // Staying in a step keeps what it shows (and what was typed).
    if (viewShown_ && view.step == view_.step)
        return;
    // Stored before the step is built, since buildTagField() reads its message from view_.
    view_ = view;
    viewShown_ = true;
    // The old field is deleted only later, so the pointer is cleared now and the timer stopped;
    // otherwise a pending wipe could still act on a step that has been left.
    if (view.step != LoginPumpStep::tagForm) {
        clearTimer_->stop();
        tagField_ = nullptr;
    }
    // Forgets the old step's box; buildStep() sets the pointer again if the new step has one.
    couponsBox_ = nullptr;
    // Without a title the message serves as the name, and the description stays empty so that the
    // same text is not given twice.
    setAccessibleName(view.title.value_or(view.message));
    setAccessibleDescription(view.title ? view.message : QString());
    setContent(buildStep(view));
}

// The old content may hold the very button whose handler led here, so it is deleted later instead
// of at once. Hiding it first takes it out of the layout's space immediately, so old and new
// content do not share the card.
void LoginPumpDialog::setContent(QWidget* content) {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    card()->layout()->addWidget(content);
    content->show();
}

// Stacks the parts from top to bottom: title, message, tag field, coupon box, entries and buttons.
// Parts the view does not ask for are left out; the message and the button row are present in each
// step.
QWidget* LoginPumpDialog::buildStep(const LoginPumpStepView& view) {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("loginPumpStep%1").arg(int(view.step)));
    auto* layout = new QVBoxLayout(step);
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);

    const bool tagForm = view.step == LoginPumpStep::tagForm;
    if (view.title) {
        layout->addWidget(makeText(*view.title, Theme::alertTitleFontSize, QFont::DemiBold,
                                   QStringLiteral("stepTitle"), Qt::AlignLeft | Qt::AlignTop));
    }
    // Without a title the message is the step's heading; under a title it is the alert's text.
    const bool heading = !view.title;
    // The tag form centres its message even when the view does not ask for it.
    const Qt::Alignment alignment =
        (view.centred || tagForm ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
    QLabel* message = makeText(
        view.message, heading ? Theme::alertTitleFontSize : Theme::alertMessageFontSize,
        heading ? QFont::DemiBold : QFont::Light, QStringLiteral("stepMessage"), alignment);
    layout->addWidget(message);

    if (tagForm) {
        layout->addWidget(buildTagField());
        // Has to follow buildTagField(), which is what sets tagField_.
        message->setBuddy(tagField_->editor());
    }
    if (view.couponBox) {
        // The choice is written straight into state_ without an event, so ticking the box redraws
        // nothing; the next transition is worked out from the state that holds it.
        couponsBox_ = CustomWidgets::getCheckBox(
            step, state_.couponChoice, [this](bool checked) { state_.couponChoice = checked; });
        layout->addWidget(couponsBox_);
    }
    if (!view.entries.isEmpty())
        layout->addWidget(buildEntries(view));
    // Takes up the spare height, which keeps the buttons at the bottom of the card.
    layout->addStretch(1);
    layout->addWidget(buildButtons(view));
    return step;
}

QWidget* LoginPumpDialog::buildTagField() {
    PasswordFieldOptions options;
    options.obscured = true;
    options.validator = requireTag;
    options.radius = Theme::iconFieldRadius;
    options.minHeight = kFieldHeight;
    options.onChanged = [this](const QString&) { onTagEdited(); };
    // Enter and Escape go through press() like the buttons, so they meet the same busy check and,
    // for Enter, the same validation.
    options.onEnter = [this] { press(LoginPumpButton::positive); };
    options.onEscape = [this] { press(LoginPumpButton::negative); };
    tagField_ = CustomWidgets::getPasswordTextField(nullptr, options);
    tagField_->setObjectName(QStringLiteral("tagField"));
    tagField_->editor()->setAccessibleName(view_.message);
    // Registers the field with the form, so that form_.validate() in press() runs requireTag on
    // it.
    form_.add(tagField_.data());
    return tagField_;
}

QWidget* LoginPumpDialog::buildEntries(const LoginPumpStepView& view) {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("stepEntries"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const LoginPumpStepView::Entry& entry : view.entries) {
        auto* tile = new QWidget;
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(kEntryPadding, kEntryPadding, kEntryPadding, kEntryPadding);
        row->setSpacing(kSpacing);
        auto* icon = new QLabel(tile);
        icon->setObjectName(QStringLiteral("entryIcon"));
        icon->setPixmap(entryPicture(entry.button));
        icon->setFixedSize(kEntryIconSize, kEntryIconSize);
        row->addWidget(icon);
        QLabel* caption = makeText(entry.caption, kEntryFontSize, QFont::Normal,
                                   QStringLiteral("entryCaption"), Qt::AlignVCenter);
        // makeText() switches wrapping on; a tile's caption stays on one line.
        caption->setWordWrap(false);
        // The caption takes the spare width, which pushes the chevron to the right edge.
        row->addWidget(caption, 1);
        auto* chevron = new QLabel(tile);
        chevron->setObjectName(QStringLiteral("entryChevron"));
        chevron->setPixmap(chevronRight());
        row->addWidget(chevron);

        // Copied for the handler: the view is a local of showStep() and is gone by the time the
        // tile is pressed.
        const LoginPumpButton button = entry.button;
        auto* ink =
            new InkWrapper(tile, Theme::borderButtonRadius, [this, button] { press(button); });
        ink->setObjectName(entryName(button));
        ink->setAccessibleName(entry.caption);
        layout->addWidget(ink);
    }
    return list;
}

// The negative button is part of each step, the positive one is optional. Equal stretch factors
// give the two halves of the row the same share.
QWidget* LoginPumpDialog::buildButtons(const LoginPumpStepView& view) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("stepButtons"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    QPushButton* negative =
        CustomWidgets::getBorderButton(row, view.negative, QSize(0, Theme::alertButtonHeight),
                                       [this] { press(LoginPumpButton::negative); });
    negative->setObjectName(QStringLiteral("negativeButton"));
    if (!view.positive) {
        // A lone button stands in the right half.
        layout->addStretch(1);
        layout->addWidget(negative, 1);
        return row;
    }
    DebouncedButton* positive = CustomWidgets::getConfirmButton(
        row, *view.positive, [this] { press(LoginPumpButton::positive); });
    positive->setObjectName(QStringLiteral("positiveButton"));
    layout->addWidget(negative, 1);
    layout->addWidget(positive, 1);
    return row;
}

// ---- the tag field ----

void LoginPumpDialog::onTagEdited() {
    // A running timer is not restarted, so the delay counts from the first edit. If a scan enters
    // characters at 0 and 50 ms, the wipe is due kClearDelayMs after the first, not 50 ms later.
    if (!clearTimer_->isActive())
        clearTimer_->start();
}

// Empties the field when the timer runs out and leaves the focus where it is, unlike failTag().
void LoginPumpDialog::clearTag() {
    if (tagField_)
        tagField_->clear();
}

void LoginPumpDialog::failTag() {
    // Ready for a new scan.
    if (!tagField_)
        return;
    // Clears what was refused and takes the focus back, which press() had moved to the dialog
    // before validating.
    tagField_->clear();
    tagField_->setFocus(Qt::OtherFocusReason);
}
