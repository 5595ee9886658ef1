#pragma once

#include "resources/text_field.h"

class QToolButton;
class TextDebouncer;

// The search box: placeholder "Buscar...", a magnifier, at most 500 wide. The search action
// gets the text once the user has stopped typing for the debounce time (1 second unless
// given), and only when it differs from the text it got last. A small cross, shown while the
// trimmed text is not empty, empties the field; the action then gets the empty text.
class SearchTextField : public TextField {
    Q_OBJECT
public:
    static const QString kPlaceholder;

    explicit SearchTextField(TextAction onSearch, int debounceMs = Theme::searchDebounceMs,
                             QWidget* parent = nullptr);
    ~SearchTextField() override;

    QToolButton* clearButton() const { return clear_; }
    // What the cross does.
    void clearSearch();

private:
    void refreshClearButton();

    TextDebouncer* debouncer_;
    QToolButton* clear_;
};
