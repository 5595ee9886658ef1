#pragma once

#include <QWidget>
#include <functional>

// Shown in place of a list whose first page could not be loaded: a white area with a centred
// grey message; a tap (or Enter) anywhere on it retries.
class FirstPageErrorIndicator : public QWidget {
    Q_OBJECT
public:
    explicit FirstPageErrorIndicator(std::function<void()> retry, QWidget* parent = nullptr);

    // The lost-connection message, also used on its own by screens that show the state smaller.
    static QString lostConnectionText();
};
