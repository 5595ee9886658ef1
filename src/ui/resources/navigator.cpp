#include "resources/navigator.h"

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

void Navigator::push(QWidget* screen) {
    // A screen may already have chosen the field that takes the typing (the sign-in's server
    // address); the screen keeps it. Otherwise the screen itself takes the focus, so nothing on
    // the screen below keeps it.
    QWidget* chosen = screen->focusWidget();
    addWidget(screen);
    setCurrentWidget(screen);
    if (chosen && screen->isAncestorOf(chosen))
        chosen->setFocus(Qt::OtherFocusReason);
    else
        screen->setFocus();
}

void Navigator::replaceAll(QWidget* screen) {
    push(screen);
    while (count() > 1) {
        QWidget* old = widget(0);
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

Navigator* Navigator::of(const QWidget* widget) {
    for (QObject* node = widget ? widget->parent() : nullptr; node; node = node->parent()) {
        if (auto* navigator = qobject_cast<Navigator*>(node))
            return navigator;
    }
    return nullptr;
}
