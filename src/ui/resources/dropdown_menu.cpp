/*
 * Builds a form field from a combo box inside a labelled frame, with an arrow and an error line
 * below. The combo box holds the entries and the selection, where index -1 means nothing is
 * chosen. Each index change refreshes the floating caption, while the chosen-index handler runs
 * only for choices the user makes. Validation is separate: it runs when called, and its error
 * stays until the next validate() or clearValidation().
 */
#include "resources/dropdown_menu.h"

#include "resources/field_frame.h"
#include "resources/field_message.h"
#include "resources/flat_combo_box.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

DropdownMenu::DropdownMenu(const DropdownOptions& options, QWidget* parent)
    : QWidget(parent), frame_(new FieldFrame(this)), combo_(new FlatComboBox(frame_)),
      arrow_(new QLabel(frame_)), caption_(options.caption), message_(options.message) {
    setObjectName(QStringLiteral("dropdownMenu"));
    setAccessibleName(caption_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frame_->setObjectName(QStringLiteral("fieldFrame"));
    frame_->setRadius(options.radius);
    frame_->setLabel(caption_);
    frame_->installEventFilter(this);
    errorLabel_ = new FieldMessage(frame_->horizontalPadding(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(frame_);
    column->addWidget(errorLabel_);

    setUpCombo();
    arrow_->setObjectName(QStringLiteral("dropdownArrow"));
    arrow_->setPixmap(arrowPicture());
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents); // the frame opens the list
    frame_->row()->addWidget(combo_, 1);
    frame_->row()->addWidget(arrow_);
    setFocusProxy(combo_);
    // Starts with nothing chosen and brings the frame's caption into line with that.
    setCurrentIndex(-1);
}

void DropdownMenu::setUpCombo() {
    combo_->setAccessibleName(caption_);
    combo_->setPlaceholderText(caption_);
    // The width hint follows a minimum of 4 characters instead of the longest entry, so long
    // labels do not widen the form.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(4);
    QFont entries = combo_->font();
    entries.setPixelSize(Theme::fieldTextSize);
    combo_->setFont(entries);
    combo_->installEventFilter(this);
    // activated fires only for user choices, even when the same entry is picked again;
    // currentIndexChanged also fires for changes made in code.
    connect(combo_, &QComboBox::activated, this, &DropdownMenu::userChose);
    connect(combo_, &QComboBox::currentIndexChanged, this, &DropdownMenu::refreshDecoration);
}

DropdownMenu::~DropdownMenu() = default;

void DropdownMenu::setLabels(const QStringList& labels) {
    combo_->clear();
    combo_->addItems(labels);
    // A combo box may select its first entry by itself when filled, so the selection is reset
    // after the labels are added.
    setCurrentIndex(-1);
}

QStringList DropdownMenu::labels() const {
    QStringList texts;
    for (int i = 0; i < combo_->count(); ++i)
        texts.append(combo_->itemText(i));
    return texts;
}

int DropdownMenu::currentIndex() const {
    return combo_->currentIndex();
}

// Anything out of range clears the selection: with three entries 0 to 2 are kept, while 3 and -7
// both become -1. The decoration is refreshed explicitly because the combo box sends no signal
// when the index stays the same.
void DropdownMenu::setCurrentIndex(int index) {
    combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
    refreshDecoration();
}

QString DropdownMenu::currentText() const {
    return combo_->currentText();
}

void DropdownMenu::userChose(int index) {
    if (onIndexChosen_) {
        // A copy is run, so the handler may replace onIndexChosen_ while it is executing.
        const auto action = onIndexChosen_;
        action(index);
    }
}

// An empty message_ makes the field optional, since a missing choice then yields no error. The
// result is shown as well as returned, so a passing check also removes an earlier error.
std::optional<QString> DropdownMenu::validate() {
    std::optional<QString> error;
    if (currentIndex() < 0 && !message_.isEmpty())
        error = message_;
    showError(error);
    return error;
}

void DropdownMenu::clearValidation() {
    showError(std::nullopt);
}

// Keeps the error line, the screen reader description and the frame's error state in step; nullopt
// clears all three.
void DropdownMenu::showError(const std::optional<QString>& error) {
    error_ = error;
    errorLabel_->setMessage(error);
    combo_->setAccessibleDescription(error.value_or(QString()));
    frame_->setError(error.has_value());
}

void DropdownMenu::refreshDecoration() {
    // The caption floats only over a chosen entry; while nothing is chosen it is the
    // placeholder. (Emptying a combo box's placeholder would choose its first entry.)
    frame_->setFocused(combo_->hasFocus());
    frame_->setLabelFloating(!caption_.isEmpty() && currentIndex() >= 0);
}

bool DropdownMenu::eventFilter(QObject* watched, QEvent* event) {
    // Focus lands on the combo box, not on this widget, so its focus events are watched to update
    // the frame.
    if (watched == combo_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshDecoration();
    // A click anywhere in the box, the arrow included, opens the list.
    if (watched == frame_ && event->type() == QEvent::MouseButtonPress && isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        combo_->setFocus(Qt::MouseFocusReason);
        combo_->showPopup();
        // The press is consumed here, so the frame does not handle it as well; when disabled, the
        // press takes the normal path.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QPixmap DropdownMenu::arrowPicture() {
    QPixmap picture(Theme::fieldIconSize, Theme::fieldIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::greyDark);
    const qreal size = Theme::fieldIconSize;
    // A triangle pointing down, given as fractions of the icon size so it scales with it; 0.29 and
    // 0.71 lie equally far from the middle. At a size of 100 the corners would be (29, 42), (71,
    // 42) and (50, 63).
    const QPointF corners[] = {
        {size * 0.29, size * 0.42}, {size * 0.71, size * 0.42}, {size * 0.5, size * 0.63}};
    painter.drawPolygon(corners, 3);
    return picture;
}
