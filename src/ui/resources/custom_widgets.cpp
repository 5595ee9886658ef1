/*
 * Builds the shared controls and supplies their pictures. Push buttons come from one helper and
 * then get a size, a style sheet and a click action, while the debounced buttons and the fields
 * are built by their own classes. Pictures go from a name to a resource path, through the pixmap
 * cache, and for icons through tinting, with a text as fallback. Style sheets take their colours
 * through cssColour().
 */
#include "resources/custom_widgets.h"

#include <QLabel>

#include "resources/coupons_check_box.h"
#include "resources/debounced_button.h"
#include "resources/icon_text.h"
#include "resources/icon_text_field.h"
#include "resources/password_text_field.h"
#include "resources/picture_preloader.h"
#include "resources/text_area.h"
#include "resources/text_field.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QToolButton>

namespace CustomWidgets {

namespace {

// An empty action is left unconnected, since calling an empty std::function throws. The button is
// both sender and context, so the connection and the action stored in it end with the button.
void connectAction(QAbstractButton* button, std::function<void()> action) {
    if (action)
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [action = std::move(action)] { action(); });
}

QPushButton* makePushButton(QWidget* parent, const QString& caption, const char* objectName) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAccessibleName(caption);
    button->setAutoDefault(false); // Enter in a dialog's field never presses a button
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QPushButton* getButton(QWidget* parent, const QString& caption, std::function<void()> action) {
    QPushButton* button = makePushButton(parent, caption, "mainButton");
    button->setFixedHeight(Theme::buttonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each arg() call fills the lowest-numbered placeholders still open, so the calls must follow
    // the numbering: two colours, radius, font size, two colours. A radius of half the height
    // makes the ends semicircles, 25 for a height of 50.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                       " border-radius: %3px; font-size: %4px; padding: 0 16px; }"
                       "QPushButton:pressed { background-color: %5; }"
                       "QPushButton:focus { border: 2px solid %5; }"
                       "QPushButton:disabled { background-color: %6; }")
            .arg(cssColour(Theme::brand), cssColour(Theme::white))
            .arg(Theme::buttonHeight / 2)
            .arg(Theme::buttonFontSize)
            .arg(cssColour(Theme::brandDark), cssColour(Theme::disabled)));
    // Must stay ahead of the next line, which moves the action away and leaves nothing reliable to
    // test.
    button->setEnabled(static_cast<bool>(action));
    connectAction(button, std::move(action));
    return button;
}

QPushButton* getBorderButton(QWidget* parent, const QString& caption, QSize size,
                             std::function<void()> action, int fontSize,
                             const QColor& captionColour) {
    QPushButton* button = makePushButton(parent, caption, "borderButton");
    // The default QSize() is -1 by -1, so it fails both tests, as 0 does: the button gets the
    // standard height and a width that stretches. A size of 120 by 0 gives a fixed width of 120 at
    // the standard height.
    button->setFixedHeight(size.height() > 0 ? size.height() : Theme::buttonHeight);
    if (size.width() > 0)
        button->setFixedWidth(size.width());
    else
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                       " border-radius: %3px; font-size: %4px; font-weight: 600;"
                       " padding: 0 16px; }"
                       "QPushButton:hover { background-color: %5; }"
                       "QPushButton:pressed { background-color: %6; }"
                       "QPushButton:focus { border: 2px solid %7; }"
                       "QPushButton:disabled { color: %8; border-color: %8; }")
            .arg(cssColour(captionColour), cssColour(Theme::grey))
            .arg(Theme::borderButtonRadius)
            .arg(fontSize)
            .arg(cssColour(Theme::inkHover), cssColour(Theme::inkPressed), cssColour(Theme::brand),
                 cssColour(Theme::greyLight)));
    // Without an action this button stays enabled and a click does nothing, unlike the main
    // button.
    connectAction(button, std::move(action));
    return button;
}

DebouncedButton* getFlatButton(QWidget* parent, const QString& caption, QSize size,
                               const QColor& colour, std::function<void()> action, int radius,
                               int fontSize, Qt::Alignment alignment) {
    auto* button = new DebouncedButton(caption, std::move(action), parent);
    button->setButtonSize(size);
    button->setBackground(colour);
    button->setRadius(radius);
    button->setFontSize(fontSize);
    button->setCaptionAlignment(alignment);
    return button;
}

DebouncedButton* getConfirmButton(QWidget* parent, const QString& caption,
                                  std::function<void()> action, QSize size) {
    // Only the height gets a default; the width is passed on as given, including the -1 of an
    // omitted size.
    if (size.height() <= 0)
        size.setHeight(Theme::confirmPictureHeight);
    DebouncedButton* button =
        getFlatButton(parent, caption, size, Theme::confirm, std::move(action));
    button->setObjectName(QStringLiteral("confirmButton"));
    button->setPicture(DebouncedButton::kConfirmPicture);
    return button;
}

TextField* getTextField(QWidget* parent, const TextFieldOptions& options) {
    return new TextField(options, parent);
}

PasswordTextField* getPasswordTextField(QWidget* parent, const PasswordFieldOptions& options) {
    return new PasswordTextField(options, parent);
}

TextArea* getTextArea(QWidget* parent, int lines, const QString& message,
                      FieldValidator validator) {
    return new TextArea(lines, message, std::move(validator), parent);
}

IconTextField* getIconTextField(QWidget* parent, const IconTextFieldOptions& options) {
    return new IconTextField(options, parent);
}

IconText* getIconText(QWidget* parent, const QString& name, const QString& text) {
    return new IconText(name, text, parent);
}

CouponsCheckBox* getCheckBox(QWidget* parent, bool value, std::function<void(bool)> onChanged,
                             std::function<void()> onTap) {
    return new CouponsCheckBox(value, std::move(onChanged), std::move(onTap), parent);
}

QLabel* getText(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
                const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    // setColor() without a colour group sets the active, inactive and disabled groups alike, so
    // the text keeps its colour when the label is disabled.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void fieldFocusChange(QWidget* current, QWidget* next) {
    // Clearing first matters when next is null, as the focus would otherwise stay on the current
    // field. The tab reason makes a QLineEdit select its contents, so typing replaces them.
    if (current)
        current->clearFocus();
    if (next)
        next->setFocus(Qt::TabFocusReason);
}

QString picturePath(const QString& name) {
    return QStringLiteral(":/assets/images/%1.png").arg(name);
}

QPixmap picture(const QString& name) {
    if (name.isEmpty())
        return {};
    return pictureFile(picturePath(name));
}

QPixmap pictureFile(const QString& path) {
    QPixmap pixmap;
    // The full path is the cache key, so picture() and direct callers share entries. The cache may
    // drop an entry at any time, in which case the picture is simply fetched again. A null result
    // is not stored, so a missing picture is looked up anew on each call.
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(PicturePreloader::imageOf(path));
    if (!pixmap.isNull())
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

QPixmap tintedPicture(const QString& name, const QColor& colour, int width) {
    const QPixmap original = picture(name);
    if (original.isNull())
        return {};
    // Scaling by width keeps the proportions: 96 by 48 at width 24 becomes 24 by 12. Painting
    // changes only this copy, not the cached original, because QPixmap detaches shared data before
    // it is written.
    QPixmap tinted = original.scaledToWidth(width, Qt::SmoothTransformation);
    QPainter painter(&tinted);
    // SourceIn replaces the colour but multiplies it by the alpha already there, so transparent
    // areas stay clear and soft edges stay soft. A picture without transparency would become a
    // solid rectangle.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    return tinted;
}

void setButtonPicture(QAbstractButton* button, const QString& name, const QColor& colour,
                      const QString& fallbackText) {
    const QPixmap pixmap = tintedPicture(name, colour, Theme::fieldIconSize);
    if (pixmap.isNull()) {
        // Each branch clears what the other sets, so repeated calls on one button never leave both
        // icon and text.
        button->setIcon(QIcon());
        button->setText(fallbackText);
        return;
    }
    button->setText(QString());
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(Theme::fieldIconSize, Theme::fieldIconSize));
}

QToolButton* getClearButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("clearButton"));
    button->setAccessibleName(QStringLiteral("Limpiar"));
    // Reads back the name set on the line above, so the order matters. The accessible name also
    // remains when the picture replaces the button's text.
    button->setToolTip(button->accessibleName());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // typing goes on in the field
    button->setCursor(Qt::PointingHandCursor);
    setButtonPicture(button, QStringLiteral("ic_clear"), Theme::greyDark, QStringLiteral("\u2715"));
    return button;
}

void makeRound(QAbstractButton* button, int diameter) {
    button->setFixedSize(diameter, diameter);
    button->setCursor(Qt::PointingHandCursor);
    // Replaces any style sheet set on the button before. The integer division rounds down, so an
    // odd diameter of 41 gives a radius of 20, never more than half the side.
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: transparent; border: none;"
                                         " border-radius: %1px; }"
                                         "QAbstractButton:hover { background-color: %2; }"
                                         "QAbstractButton:pressed { background-color: %3; }"
                                         "QAbstractButton:focus { border: 2px solid %4; }")
                              .arg(diameter / 2)
                              .arg(cssColour(Theme::inkHover), cssColour(Theme::inkPressed),
                                   cssColour(Theme::brand)));
}

// Alpha is written as a whole number from 0 to 255, which Qt style sheets accept, not as the 0 to
// 1 fraction of web CSS: red at alpha 128 becomes "rgba(255, 0, 0, 128)".
QString cssColour(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace CustomWidgets
