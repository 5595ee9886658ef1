/*
 * Shows a centred title above a button that leads back to the pump monitor through the callbacks
 * it was given.
 */
#include "screens/main/menu_placeholder_page.h"

#include "resources/custom_widgets.h"
#include "resources/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTitleFontSize = 22;
constexpr int kMargin = 30;
constexpr int kBackButtonWidth = 200;

} // namespace

MenuPlaceholderPage::MenuPlaceholderPage(const QString& title, PageCallbacks callbacks,
                                         QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    QLabel* caption =
        CustomWidgets::getText(this, title, kTitleFontSize, QFont::Normal, Theme::grey);
    caption->setObjectName(QStringLiteral("placeholderTitle"));
    caption->setAlignment(Qt::AlignCenter);
    // The caption takes the spare height, which keeps the button row at the bottom.
    layout->addWidget(caption, 1);

    auto* row = new QHBoxLayout;
    // goHome clears the attendant first and then asks for menu page 0, skipping a callback that is
    // unset.
    QPushButton* back =
        CustomWidgets::getBorderButton(this, QStringLiteral("REGRESAR"), QSize(kBackButtonWidth, 0),
                                       [this] { callbacks_.goHome(); });
    back->setObjectName(QStringLiteral("backButton"));
    row->addWidget(back);
    // The stretch after the button holds it at the left.
    row->addStretch(1);
    layout->addLayout(row);
}
