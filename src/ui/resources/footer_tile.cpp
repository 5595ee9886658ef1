/*
 * Centres the given widget in a row padded only above and below; adding it to the layout makes the
 * tile its parent.
 */
#include "resources/footer_tile.h"

#include "resources/theme.h"

#include <QHBoxLayout>

FooterTile::FooterTile(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("footerTile"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, Theme::footerTilePadding, 0, Theme::footerTilePadding);
    layout->addWidget(content, 0, Qt::AlignCenter);
}
