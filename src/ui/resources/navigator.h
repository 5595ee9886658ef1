#pragma once

#include <QStackedWidget>

// The window's navigation history: screens are pushed on top of each other, and the whole
// history can be replaced by one new screen.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    // Shows the screen on top of the current one; the navigator takes ownership. The keyboard
    // focus goes to the field the screen has chosen, or else to the screen.
    void push(QWidget* screen);
    // Drops every screen (they are deleted later, so a screen may call this from its own slot)
    // and shows the given one alone.
    void replaceAll(QWidget* screen);
    QWidget* top() const { return currentWidget(); }

    // The navigator that shows the widget, or null.
    static Navigator* of(const QWidget* widget);
};
