/*
 * Builds a white panel whose centred message fills one InkWrapper, which handles taps and keys and
 * runs the retry action. The panel itself handles no input.
 */
#include "resources/first_page_error_indicator.h"

#include "resources/ink_wrapper.h"
#include "resources/theme.h"

#include <QLabel>
#include <QVBoxLayout>

QString FirstPageErrorIndicator::lostConnectionText() {
    return QStringLiteral(
        "Se ha perdido la conexión con el servidor\n\nPresione aquí para volver a intentarlo");
}

FirstPageErrorIndicator::FirstPageErrorIndicator(std::function<void()> retry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("firstPageErrorIndicator"));
    setMinimumHeight(Theme::listIndicatorMinHeight);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::white);
    setPalette(background);

    // The label needs its text before the wrapper is built, because InkWrapper reads its
    // accessible name from the tile once, in its constructor.
    auto* label = new QLabel(lostConnectionText());
    label->setObjectName(QStringLiteral("firstPageErrorText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(Theme::listIndicatorFontSize);
    label->setFont(font);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, Theme::grey);
    label->setPalette(grey);

    // Radius 0 gives the highlight square corners, matching the panel. Label and surface start
    // without a parent; the layouts they are added to give them one.
    auto* surface = new InkWrapper(label, 0, std::move(retry));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
    setAccessibleName(surface->accessibleName());
}
