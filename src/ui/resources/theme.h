#pragma once

#include <QColor>
#include <QSize>

class QWidget;

// The terminal's colours and shared sizes. Screens take every colour and common size from here,
// never from literals of their own.
namespace Theme {

inline const QColor brand = QColor(0xEE, 0xAD, 0x20);     // amber, window background
inline const QColor brandDark = QColor(0xD1, 0x95, 0x2B); // dividers
inline const QColor confirm = QColor(0x10, 0xBB, 0x0C);   // confirm buttons, "online" dot
inline const QColor disabled = QColor(0xD8, 0xD8, 0xD8);  // disabled main button
inline const QColor error = QColor(0xD3, 0x2F, 0x2F);     // validation messages, error toasts
inline const QColor errorDark = QColor(0xB7, 0x1C, 0x1C);
inline const QColor success = QColor(0x2E, 0x9D, 0x32); // success toasts
inline const QColor successDark = QColor(0x1B, 0x7A, 0x1F);
inline const QColor white = QColor(0xFF, 0xFF, 0xFF);
inline const QColor grey = QColor(0x9E, 0x9E, 0x9E);           // outlines, icons, hints
inline const QColor greyDark = QColor(0x61, 0x61, 0x61);       // secondary text
inline const QColor greyLight = QColor(0xEE, 0xEE, 0xEE);      // placeholders, separators
inline const QColor text = QColor(0x21, 0x21, 0x21);           // body text
inline const QColor gridLine = QColor(0xEA, 0xEA, 0xEA);       // between the pump monitor's cells
inline const QColor placeholderBar = QColor(0xE3, 0xE3, 0xE3); // a value not known yet
inline const QColor hint = QColor(0xBD, 0xBD, 0xBD);         // light icons such as the scroll hint
inline const QColor choiceChosen = QColor(0x0D, 0x47, 0xA1); // the chosen payment method
inline const QColor choiceOther = QColor(0x5B, 0x9B, 0xD5);  // the other payment methods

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

// Shared input controls: fields, drop-downs, buttons.
inline constexpr int fieldTextSize = 16;  // typed text and drop-down entries
inline constexpr int fieldLabelSize = 12; // floating label and validation message
inline constexpr int fieldBoxHeight = 48; // outlined box of a one-line field
inline constexpr int fieldIconSize = 24;  // leading icon, eye and clear buttons
inline constexpr int iconFieldRadius = 12;
inline constexpr int iconFieldMaxLength = 300;
inline constexpr int searchFieldMaxWidth = 500;
inline constexpr int confirmPictureHeight = 51; // artwork behind confirm buttons
inline constexpr int iconTextPictureWidth = 32;

// Shared overlays and dialogs.
inline const QColor scrim = QColor(0, 0, 0, 0x8A);         // behind dialogs
inline const QColor progressScrim = QColor(0, 0, 0, 0x61); // behind the progress overlay
inline const QColor shadow = QColor(0, 0, 0, 0x30);        // card and busy-square shadow
inline const QColor inkPressed = QColor(0, 0, 0, 0x1F);    // pressed tappable tile
inline const QColor inkHover = QColor(0, 0, 0, 0x0A);      // hovered tappable tile
inline const QColor toastText = QColor(0xFF, 0xFF, 0xFF);

inline constexpr int dialogEdgeInset = 15;   // a dialog card may come this close to the window
inline constexpr int dialogUsualInsetX = 40; // the margins a dialog keeps unless narrowed
inline constexpr int dialogUsualInsetY = 24;
inline constexpr double dialogStartScale = 0.1;
inline constexpr int dialogCardPadding = 24;
inline constexpr int alertMaxWidth = 500;
inline constexpr int alertMaxHeight = 330;
inline constexpr int alertTitleFontSize = 20;
inline constexpr int alertMessageFontSize = 18;
inline constexpr int alertButtonHeight = 51;
inline constexpr int borderButtonRadius = 12;
inline constexpr int spinnerSize = 48;
inline constexpr int spinnerStroke = 4;
inline constexpr int spinnerFrameMs = 16;
inline constexpr int toastMaxWidth = 560;
inline constexpr int toastMargin = 16;
inline constexpr int toastIconSize = 32;
inline constexpr int toastTitleFontSize = 16;
inline constexpr int toastMessageFontSize = 14;
inline constexpr int listIndicatorMinHeight = 300;
inline constexpr int listIndicatorFontSize = 16;
inline constexpr int footerTilePadding = 16;
inline constexpr int refreshIconSize = 18;
inline constexpr int noItemsIconSize = 270;
inline constexpr double noItemsIconOpacity = 0.8;
inline constexpr int noItemsShift = 80;

// Relative units: a width unit is 1 % of the window's shorter side, a height unit 1 % of its
// longer side.
double widthUnit(const QSize& window);
double heightUnit(const QSize& window);
// The size of the top-level window that holds the widget.
QSize windowSize(const QWidget* widget);
// Pages show their main content only in windows at least 300 high, and their bottom buttons
// only when, besides, the window's width less the 295 the buttons take leaves 400.
bool showsPageContent(const QWidget* widget);
bool showsPageButtons(const QWidget* widget);

} // namespace Theme
