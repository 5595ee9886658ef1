#include "resources/dropdown_menu.h"

#include "resources/field_frame.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DropdownMenu::DropdownMenu(const DropdownOptions& options, QWidget* parent)
    : QWidget(parent), frame_(new FieldFrame(this)), combo_(new QComboBox(frame_)),
      errorLabel_(new QLabel(this)), caption_(options.caption), message_(options.message) {
    setObjectName(QStringLiteral("dropdownMenu"));
    setAccessibleName(caption_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(frame_);
    column->addWidget(errorLabel_);

    frame_->setObjectName(QStringLiteral("fieldFrame"));
    frame_->setRadius(options.radius);
    frame_->setLabel(caption_);
    frame_->row()->addWidget(combo_, 1);

    combo_->setObjectName(QStringLiteral("comboBox"));
    combo_->setAccessibleName(caption_);
    combo_->setFrame(false);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(4);
    QFont entries = combo_->font();
    entries.setPixelSize(Theme::fieldTextSize);
    combo_->setFont(entries);
    QPalette palette = combo_->palette();
    palette.setColor(QPalette::Button, Theme::white);
    palette.setColor(QPalette::Base, Theme::white);
    palette.setColor(QPalette::ButtonText, Theme::text);
    palette.setColor(QPalette::Text, Theme::text);
    palette.setColor(QPalette::PlaceholderText, Theme::grey);
    combo_->setPalette(palette);
    combo_->installEventFilter(this);
    connect(combo_, &QComboBox::activated, this, &DropdownMenu::userChose);
    connect(combo_, &QComboBox::currentIndexChanged, this, &DropdownMenu::refreshDecoration);

    errorLabel_->setObjectName(QStringLiteral("errorLabel"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setContentsMargins(frame_->horizontalPadding(), 0, frame_->horizontalPadding(), 0);
    QFont errorFont = font();
    errorFont.setPixelSize(Theme::fieldLabelSize);
    errorLabel_->setFont(errorFont);
    QPalette errorPalette = errorLabel_->palette();
    errorPalette.setColor(QPalette::WindowText, Theme::error);
    errorLabel_->setPalette(errorPalette);
    errorLabel_->hide();

    setFocusProxy(combo_);
    setCurrentIndex(-1);
    refreshDecoration();
}

DropdownMenu::~DropdownMenu() = default;

void DropdownMenu::setLabels(const QStringList& labels) {
    combo_->clear();
    combo_->addItems(labels);
    setCurrentIndex(-1);
}

QStringList DropdownMenu::labels() const {
    QStringList texts;
    for (int i = 0; i < combo_->count(); ++i)
        texts.append(combo_->itemText(i));
    return texts;
}

int DropdownMenu::currentIndex() const { return combo_->currentIndex(); }

void DropdownMenu::setCurrentIndex(int index) {
    combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
    refreshDecoration();
}

QString DropdownMenu::currentText() const { return combo_->currentText(); }

void DropdownMenu::userChose(int index) {
    if (onIndexChosen_) {
        const auto action = onIndexChosen_;
        action(index);
    }
}

std::optional<QString> DropdownMenu::validate() {
    std::optional<QString> error;
    if (currentIndex() < 0 && !message_.isEmpty())
        error = message_;
    showError(error);
    return error;
}

void DropdownMenu::clearValidation() { showError(std::nullopt); }

void DropdownMenu::showError(const std::optional<QString>& error) {
    error_ = error;
    const bool visible = error.has_value() && !error->isEmpty();
    errorLabel_->setText(visible ? *error : QString());
    errorLabel_->setVisible(visible);
    combo_->setAccessibleDescription(error.value_or(QString()));
    frame_->setError(error.has_value());
}

void DropdownMenu::refreshDecoration() {
    const bool focused = combo_->hasFocus();
    const bool floating = !caption_.isEmpty() && (focused || currentIndex() >= 0);
    frame_->setFocused(focused);
    frame_->setLabelFloating(floating);
    combo_->setPlaceholderText(floating ? QString() : caption_);
}

bool DropdownMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == combo_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshDecoration();
    return QWidget::eventFilter(watched, event);
}
