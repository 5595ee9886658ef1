#pragma once

#include <QWidget>
#include <functional>

// The footer of a paged list whose next page could not be loaded: a short message with a
// refresh icon; a tap (or Enter) retries.
class NewPageErrorIndicator : public QWidget {
    Q_OBJECT
public:
    explicit NewPageErrorIndicator(std::function<void()> retry, QWidget* parent = nullptr);
};
