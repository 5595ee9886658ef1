/*
 * Joins a text field, a debouncer and two buttons that take turns in one trailing slot. User edits
 * flow from the edited signal into the debouncer, which holds the search action, while textChanged
 * drives only the visibility of the buttons. Submitting bypasses the debouncer, as its action goes
 * straight into the base field's options.
 */
#include "resources/search_icon_text_field.h"

#include "resources/custom_widgets.h"
#include "resources/text_debouncer.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

SearchIconTextField::SearchIconTextField(const SearchIconTextFieldOptions& options, QWidget* parent)
    : TextField(fieldOptions(options), parent),
      debouncer_(new TextDebouncer(options.debounceMs, options.onSearch, this)),
      clear_(CustomWidgets::getClearButton(this)), ownerButton_(options.trailing) {
    setObjectName(QStringLiteral("searchIconTextField"));
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("trailingButtons"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(clear_);
    // The owner's button is optional and may be null; the row then holds only the cross.
    if (ownerButton_)
        row->addWidget(ownerButton_);
    setTrailing(buttons);
    connect(clear_, &QToolButton::clicked, this, &SearchIconTextField::clearSearch);
    connect(this, &TextField::edited, debouncer_, &TextDebouncer::push);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SearchIconTextField::refreshButtons);
    // No text change has been signalled yet, so the first state is set by hand.
    refreshButtons();
}

SearchIconTextField::~SearchIconTextField() {
    // Closed here, before the destruction of the base field begins.
    debouncer_->close();
}

TextFieldOptions SearchIconTextField::fieldOptions(const SearchIconTextFieldOptions& options) {
    TextFieldOptions field;
    field.validator = options.validator;
    field.onSubmitted = options.onSubmit;
    field.radius = Theme::iconFieldRadius;
    field.capitalization = Capitalization::sentences;
    return field;
}

void SearchIconTextField::clearSearch() {
    clear();
    // The empty text is pushed directly, so the search hears of it whether or not clear() counts
    // as an edit.
    debouncer_->push(QString());
}

void SearchIconTextField::refreshButtons() {
    // Text of spaces alone counts as empty: three spaces hide the cross and show the owner's
    // button.
    const bool hasText = !text().trimmed().isEmpty();
    clear_->setVisible(hasText);
    if (ownerButton_)
        ownerButton_->setVisible(!hasText);
}
