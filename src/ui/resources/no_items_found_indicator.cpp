/*
 * Lays out a fixed-size picture above a wrapped grey text, with stretches on every side that keep
 * the pair in the middle of whatever space the widget gets. The picture is faded once, while the
 * widget is built, and not at each repaint.
 */
#include "resources/no_items_found_indicator.h"

#include "resources/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Fades a picture by painting its scaled copy onto a transparent pixmap at reduced opacity. A file
// that cannot be loaded gives a null pixmap; the icon label then stays blank but keeps its fixed
// size, so the text does not move.
QPixmap faintPicture(const QString& path) {
    const QPixmap source(path);
    if (source.isNull())
        return {};
    const int size = Theme::noItemsIconSize;
    const QPixmap scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap faint(scaled.size());
    // A new pixmap has undefined contents, so it must be cleared before something translucent is
    // painted on it.
    faint.fill(Qt::transparent);
    QPainter painter(&faint);
    painter.setOpacity(Theme::noItemsIconOpacity);
    painter.drawPixmap(0, 0, scaled);
    return faint;
}

} // namespace

NoItemsFoundIndicator::NoItemsFoundIndicator(const QString& iconPath, const QString& text,
                                             bool shifted, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("noItemsFoundIndicator"));
    setAccessibleName(text);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("noItemsFoundIcon"));
    icon->setFixedSize(Theme::noItemsIconSize, Theme::noItemsIconSize);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(faintPicture(iconPath));
    auto* iconRow = new QHBoxLayout;
    // With no default spacing, the shift below is the only gap that can move the picture off
    // centre.
    iconRow->setSpacing(0);
    iconRow->addStretch();
    iconRow->addWidget(icon);
    // The stretches centre the picture together with the gap, so the picture itself moves left by
    // half of it: a gap of 20 pixels would move it by 10.
    if (shifted)
        iconRow->addSpacing(Theme::noItemsShift);
    iconRow->addStretch();

    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("noItemsFoundText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(Theme::listIndicatorFontSize);
    label->setFont(font);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, Theme::greyDark);
    label->setPalette(grey);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(iconRow);
    layout->addWidget(label);
    layout->addStretch();
}
