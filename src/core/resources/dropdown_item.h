#pragma once

#include <QList>
#include <QString>
#include <optional>

// One entry of a drop-down: the text shown and the record it stands for.
template <class T>
struct DropdownItem {
    QString label;
    T value;

    // One entry per record, in list order; an empty list for an absent or empty list.
    template <class LabelOf>
    static QList<DropdownItem<T>> fromList(const std::optional<QList<T>>& records,
                                           LabelOf labelOf) {
        QList<DropdownItem<T>> items;
        if (!records)
            return items;
        items.reserve(records->size());
        for (const T& record : *records)
            items.append({labelOf(record).value_or(QString()), record});
        return items;
    }
};
