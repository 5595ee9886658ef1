#pragma once

#include <QWidget>

// An empty list's message: a large faint picture with the text under it, centred. When shifted,
// the picture keeps some extra room on its right (for pictures whose weight sits to the left).
class NoItemsFoundIndicator : public QWidget {
    Q_OBJECT
public:
    NoItemsFoundIndicator(const QString& iconPath, const QString& text, bool shifted,
                          QWidget* parent = nullptr);
};
