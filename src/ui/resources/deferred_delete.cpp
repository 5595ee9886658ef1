#include "resources/deferred_delete.h"

#include <QScrollArea>
#include <QWidget>

void DeferredDelete::widget(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

void DeferredDelete::replaceScrolled(QScrollArea* area, QWidget* replacement) {
    QWidget* previous = area->widget();
    if (previous == replacement)
        return;
    if (previous) {
        // Off the screen first, then out of the area, which would delete it on the spot.
        previous->hide();
        area->takeWidget();
        previous->deleteLater();
    }
    area->setWidget(replacement);
}
