#pragma once

#include "resources/dropdown_menu.h"
#include "resources/field_options.h"
#include "resources/theme.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <functional>
#include <optional>
#include <type_traits>

class CouponsCheckBox;
class DebouncedButton;
class IconText;
class IconTextField;
class PasswordTextField;
class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TextArea;
class TextField;

// The factories of the shared controls every screen is built from, so that all screens look
// and react alike. Each control is created as a child of `parent` and gets an object name and
// an accessible name (its caption); screens rename it for their tests (`continueButton`, ...).
namespace CustomWidgets {

// ---- buttons ----

// Main button: full width, 50 high, fully rounded, amber with a white caption of size 17.
// Without an action it is disabled: grey and flat.
QPushButton* getButton(QWidget* parent, const QString& caption, std::function<void()> action = {});

// Outlined button ("CANCELAR", "REGRESAR"): transparent with a grey border, corner radius 12,
// semibold caption. A size of 0 in either direction leaves it to the layout (height: 50).
QPushButton* getBorderButton(QWidget* parent, const QString& caption, QSize size = {},
                             std::function<void()> action = {},
                             int fontSize = Theme::buttonFontSize,
                             const QColor& captionColour = Theme::grey);

// Debounced filled button with a white semibold caption (see DebouncedButton).
DebouncedButton* getFlatButton(QWidget* parent, const QString& caption, QSize size,
                               const QColor& colour, std::function<void()> action,
                               int radius = Theme::cardRadius, int fontSize = Theme::buttonFontSize,
                               Qt::Alignment alignment = Qt::AlignCenter);

// The green confirm button ("AUTORIZAR", "GUARDAR", ...): debounced, drawn over the picture
// "assets/images/autorizar_terminar.png".
DebouncedButton* getConfirmButton(QWidget* parent, const QString& caption,
                                  std::function<void()> action, QSize size = {});

// ---- text controls ----

TextField* getTextField(QWidget* parent, const TextFieldOptions& options);
PasswordTextField* getPasswordTextField(QWidget* parent, const PasswordFieldOptions& options);
TextArea* getTextArea(QWidget* parent, int lines, const QString& message,
                      FieldValidator validator = {});
IconTextField* getIconTextField(QWidget* parent, const IconTextFieldOptions& options);
IconText* getIconText(QWidget* parent, const QString& name, const QString& text = {});
CouponsCheckBox* getCheckBox(QWidget* parent, bool value, std::function<void(bool)> onChanged,
                             std::function<void()> onTap = {});

// An outlined drop-down of the entries, showing each by its label; `chosen` is matched with
// `equals` (by default the records' own equality).
template <class T>
DropdownMenu* getDropdownMenu(
    QWidget* parent, const QList<T>& entries,
    std::type_identity_t<std::function<QString(const T&)>> label,
    const std::type_identity_t<std::optional<T>>& chosen, const DropdownOptions& options,
    std::type_identity_t<std::function<void(const T&)>> onChanged = {},
    std::type_identity_t<std::function<bool(const T&, const T&)>> equals = std::equal_to<T>()) {
    auto* menu = new DropdownMenu(options, parent);
    menu->setEntries<T>(entries, label);
    menu->setChosen<T>(chosen, equals);
    menu->setOnChanged<T>(std::move(onChanged));
    return menu;
}

// A text in the given size, weight and colour; its text is also its accessible name.
QLabel* getText(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
                const QColor& colour);

// Takes the focus from the current field and gives it to the next one (or to none).
void fieldFocusChange(QWidget* current, QWidget* next);

// ---- pictures ----

// ":/assets/images/<name>.png".
QString picturePath(const QString& name);
// The picture, or a null pixmap when it does not exist.
QPixmap picture(const QString& name);
// The picture in the file (a resource path), or a null pixmap. Kept in the pixmap cache.
QPixmap pictureFile(const QString& path);
// The picture scaled to the width and painted in one colour (its shape kept); null when absent.
QPixmap tintedPicture(const QString& name, const QColor& colour, int width);
// Gives the button the tinted picture as its icon, or the fallback text while the picture is
// missing.
void setButtonPicture(QAbstractButton* button, const QString& name, const QColor& colour,
                      const QString& fallbackText);
// The small cross of the search fields.
QToolButton* getClearButton(QWidget* parent);
// Draws the button as a flat circle of the given diameter (a ripple-like highlight when hovered
// or pressed).
void makeRound(QAbstractButton* button, int diameter);
// A colour for a style sheet.
QString cssColour(const QColor& colour);

} // namespace CustomWidgets
