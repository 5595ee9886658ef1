#include "resources/theme.h"

#include <QWidget>
#include <algorithm>

namespace Theme {

double widthUnit(const QSize& window) { return std::min(window.width(), window.height()) / 100.0; }

double heightUnit(const QSize& window) { return std::max(window.width(), window.height()) / 100.0; }

QSize windowSize(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->size() : QSize();
}

} // namespace Theme
