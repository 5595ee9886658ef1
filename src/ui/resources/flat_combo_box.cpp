/*
 * Replaces the combo box's painting with a single line of elided text, leaving selection and popup
 * behaviour to QComboBox.
 */
#include "resources/flat_combo_box.h"

#include "resources/theme.h"

#include <QPainter>

FlatComboBox::FlatComboBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("comboBox"));
    setFrame(false);
}

void FlatComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool chosen = currentIndex() >= 0;
    QColor colour = isEnabled() ? Theme::text : Theme::greyDark;
    // Applied after the enabled check, so a placeholder looks the same whether the box is enabled
    // or disabled.
    if (!chosen)
        colour = Theme::grey;
    painter.setPen(colour);
    painter.setFont(font());
    const QString text = chosen ? currentText() : placeholderText();
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text, Qt::ElideRight, width()));
}
