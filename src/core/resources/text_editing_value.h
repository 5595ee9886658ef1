#pragma once

#include <QString>

// The text of an editable field and where its cursor stands (an index into the text, or -1
// when unknown). What a text-input filter receives and returns.
struct TextEditingValue {
    QString text;
    int cursor = -1;

    bool operator==(const TextEditingValue&) const = default;
};
