/*
 * Connects a text field to a debouncer holding the search action, with a cross as its trailing
 * button. Edits reach the debouncer through the edited signal, and clearSearch pushes to it
 * directly; the cross follows textChanged instead, so it also reacts to text set by the program.
 */
#include "resources/search_text_field.h"

#include "resources/custom_widgets.h"
#include "resources/text_debouncer.h"

#include <QLineEdit>
#include <QToolButton>

const QString SearchTextField::kPlaceholder = QStringLiteral("Buscar...");

namespace {
// A free function, since its result is needed for the base constructor before the field itself
// exists.
TextFieldOptions searchOptions() {
    TextFieldOptions options;
    options.caption = SearchTextField::kPlaceholder;
    options.floatingLabel = false;
    options.leadingIcon = QStringLiteral("ic_search");
    return options;
}
} // namespace

SearchTextField::SearchTextField(TextAction onSearch, int debounceMs, QWidget* parent)
    : TextField(searchOptions(), parent),
      debouncer_(new TextDebouncer(debounceMs, std::move(onSearch), this)),
      clear_(CustomWidgets::getClearButton(this)) {
    setObjectName(QStringLiteral("searchTextField"));
    setMaximumWidth(Theme::searchFieldMaxWidth);
    setTrailing(clear_);
    connect(clear_, &QToolButton::clicked, this, &SearchTextField::clearSearch);
    connect(this, &TextField::edited, debouncer_, &TextDebouncer::push);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SearchTextField::refreshClearButton);
    refreshClearButton();
}

SearchTextField::~SearchTextField() {
    // Closed while the field is still whole, before its base classes are torn down.
    debouncer_->close();
}

void SearchTextField::clearSearch() {
    clear();
    // Pushed explicitly, so the empty search does not depend on clear() emitting edited.
    debouncer_->push(QString());
}

void SearchTextField::refreshClearButton() {
    clear_->setVisible(!text().trimmed().isEmpty());
}
