/*
 * Lays out a fixed-width tinted picture beside a wrapping text that takes the remaining width. The
 * constructor passes its text through setText(), so the initial state and later changes follow the
 * same path.
 */
#include "resources/icon_text.h"

#include "resources/custom_widgets.h"
#include "resources/theme.h"

#include <QHBoxLayout>
#include <QLabel>

IconText::IconText(const QString& name, const QString& text, QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("iconText"));
    icon_->setObjectName(QStringLiteral("iconTextPicture"));
    icon_->setFixedWidth(Theme::iconTextPictureWidth);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setPixmap(CustomWidgets::tintedPicture(name, Theme::grey, Theme::iconTextPictureWidth));
    text_->setObjectName(QStringLiteral("iconTextText"));
    text_->setWordWrap(true);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Theme::text);
    text_->setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    setText(text);
}

QString IconText::text() const {
    return text_->text();
}

// Keeps three things in step: the label's text, its visibility and the row's accessible name. An
// empty text hides the label, so the layout drops it and its spacing.
void IconText::setText(const QString& text) {
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    setAccessibleName(text);
}
