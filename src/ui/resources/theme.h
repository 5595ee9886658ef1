#pragma once

#include <QColor>
#include <QSize>

class QWidget;

// The terminal's colours and shared sizes. Screens take every colour and common size from here,
// never from literals of their own.
namespace Theme {

inline const QColor brand = QColor(0xEE, 0xAD, 0x20);      // amber, window background
inline const QColor brandDark = QColor(0xD1, 0x95, 0x2B);  // dividers
inline const QColor confirm = QColor(0x10, 0xBB, 0x0C);    // confirm buttons, "online" dot
inline const QColor disabled = QColor(0xD8, 0xD8, 0xD8);   // disabled main button
inline const QColor error = QColor(0xD3, 0x2F, 0x2F);      // validation messages, error toasts
inline const QColor errorDark = QColor(0xB7, 0x1C, 0x1C);
inline const QColor success = QColor(0x2E, 0x9D, 0x32);    // success toasts
inline const QColor successDark = QColor(0x1B, 0x7A, 0x1F);
inline const QColor white = QColor(0xFF, 0xFF, 0xFF);
inline const QColor grey = QColor(0x9E, 0x9E, 0x9E);       // outlines, icons, hints
inline const QColor greyDark = QColor(0x61, 0x61, 0x61);   // secondary text
inline const QColor greyLight = QColor(0xEE, 0xEE, 0xEE);  // placeholders, separators
inline const QColor text = QColor(0x21, 0x21, 0x21);       // body text

inline constexpr int buttonHeight = 50;
inline constexpr int buttonFontSize = 17;
inline constexpr int fieldRadius = 25;
inline constexpr int cardRadius = 12;
inline constexpr int debounceMs = 200;
inline constexpr int searchDebounceMs = 1000;
inline constexpr int errorToastMs = 3000;
inline constexpr int successToastMs = 2000;
inline constexpr int slideMs = 200;
inline constexpr int dialogScaleMs = 300;
inline constexpr int dialogFadeMs = 100;
inline constexpr int dialogPanelMs = 400;
inline constexpr int afterDialogMs = 400;

// Relative units: a width unit is 1 % of the window's shorter side, a height unit 1 % of its
// longer side.
double widthUnit(const QSize& window);
double heightUnit(const QSize& window);
// The size of the top-level window that holds the widget.
QSize windowSize(const QWidget* widget);

} // namespace Theme
