#pragma once

#include "resources/text_field.h"

class QToolButton;
class TextDebouncer;

// A search field with its own validator and a submit action (Enter). The search action gets
// the text once the user has stopped typing for a second, and only when it differs from the
// text it got last. While the trimmed text is not empty a small cross empties the field (the
// search action then gets the empty text); while it is empty the owner's button shows instead.
class SearchIconTextField : public TextField {
    Q_OBJECT
public:
    explicit SearchIconTextField(const SearchIconTextFieldOptions& options = {},
                                 QWidget* parent = nullptr);
    ~SearchIconTextField() override;

    QToolButton* clearButton() const { return clear_; }
    QWidget* ownerButton() const { return ownerButton_; }
    void clearSearch();

private:
    static TextFieldOptions fieldOptions(const SearchIconTextFieldOptions& options);
    void refreshButtons();

    TextDebouncer* debouncer_;
    QToolButton* clear_;
    QWidget* ownerButton_;
};
