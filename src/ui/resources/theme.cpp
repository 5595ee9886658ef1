/*
 * Measures the top-level window that holds a widget and derives from it relative units and the
 * decisions whether a page shows its content and its buttons.
 */
#include "resources/theme.h"

#include <QWidget>
#include <algorithm>

namespace Theme {

// Turning the window on its side changes neither unit: 1280x800 and 800x1280 both give 8.0 here
// and 12.8 in heightUnit().
double widthUnit(const QSize& window) {
    return std::min(window.width(), window.height()) / 100.0;
}

double heightUnit(const QSize& window) {
    return std::max(window.width(), window.height()) / 100.0;
}

// A null widget gives QSize(), whose width and height are -1, so both page checks below then
// answer false.
QSize windowSize(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->size() : QSize();
}

namespace {

constexpr int kContentMinWindowHeight = 300;
constexpr int kButtonsRoom = 295;
constexpr int kButtonsMinRoomLeft = 400;

} // namespace

bool showsPageContent(const QWidget* widget) {
    return windowSize(widget).height() >= kContentMinWindowHeight;
}

// At 300 or more high, a width of 695 leaves exactly 400 and passes; 694 leaves 399 and fails.
bool showsPageButtons(const QWidget* widget) {
    return showsPageContent(widget) &&
           windowSize(widget).width() - kButtonsRoom >= kButtonsMinRoomLeft;
}

} // namespace Theme
