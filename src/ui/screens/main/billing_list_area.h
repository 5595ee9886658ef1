#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class FirstPageErrorIndicator;
class QLabel;

// The list part of the billing screens, in one of its states: nothing (no search yet), a spinner
// while the list is on its way, the lost-connection message whose tap retries, the empty list's
// text, or the list itself. The waiting, failed and empty states keep a 300-high area, so the
// screen does not jump while an answer arrives.
class BillingListArea : public QWidget {
    Q_OBJECT
public:
    enum class State { nothing, loading, lostConnection, empty, content };

    static constexpr int kAreaHeight = 300;

    // The children are named after `name`: name + "Loading", "LostConnection", "Empty".
    BillingListArea(QWidget* content, const QString& emptyText, std::function<void()> retry,
                    const QString& name, QWidget* parent = nullptr);

    State state() const { return state_; }
    void setState(State state);
    QWidget* content() const { return content_; }
    QLabel* emptyLabel() const { return empty_; }
    FirstPageErrorIndicator* lostConnection() const { return lostConnection_; }

private:
    QWidget* loading_;
    FirstPageErrorIndicator* lostConnection_;
    QLabel* empty_;
    QWidget* content_;
    State state_ = State::nothing;
};
