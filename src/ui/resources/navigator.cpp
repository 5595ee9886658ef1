#include "resources/navigator.h"

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

void Navigator::push(QWidget* screen) {
    addWidget(screen);
    setCurrentWidget(screen);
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
