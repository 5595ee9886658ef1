/*
 * Builds a tappable row out of nested widgets: a grey message and an icon share a row, a
 * FooterTile holds that row, and an InkWrapper around the tile receives the retry action. All the
 * work happens in the constructor; the class keeps no pointers to the parts and leaves them to the
 * widget tree.
 */
#include "resources/new_page_error_indicator.h"

#include "resources/footer_tile.h"
#include "resources/ink_wrapper.h"
#include "resources/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// The label is returned without a parent; the caller has to put it into a layout, which then gives
// it one.
QLabel* makeRefreshIcon() {
    const int size = Theme::refreshIconSize;
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("newPageErrorIcon"));
    icon->setFixedSize(size, size);
    icon->setAlignment(Qt::AlignCenter);
    const QPixmap picture(QStringLiteral(":/assets/images/ic_refresh.png"));
    // The aspect ratio is kept, so a picture twice as wide as it is high fills the width of the
    // square and half its height, centred.
    if (!picture.isNull())
        icon->setPixmap(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        icon->setText(QStringLiteral("↻")); // until the picture exists
    return icon;
}

} // namespace

NewPageErrorIndicator::NewPageErrorIndicator(std::function<void()> retry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("newPageErrorIndicator"));
    auto* text = new QLabel(QStringLiteral("Algo salió mal. Toque para volver a intentarlo."));
    text->setObjectName(QStringLiteral("newPageErrorText"));
    QPalette grey = text->palette();
    grey.setColor(QPalette::WindowText, Theme::greyDark);
    text->setPalette(grey);

    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(text);
    rowLayout->addWidget(makeRefreshIcon());

    // The retry action is moved into the wrapper, so the parameter must not be used after this
    // line.
    auto* surface = new InkWrapper(new FooterTile(row), 0, std::move(retry));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
    setAccessibleName(text->text());
    surface->setAccessibleName(text->text());
}
