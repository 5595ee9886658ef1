/*
 * Builds a row from a check box and a caption and turns mouse clicks into toggles. The box handles
 * clicks on itself and reports them through changed(); the rest of the row, caption included, goes
 * through the row's own press and release handlers. These either click the box in code or flip it
 * and run the tap action.
 */
#include "resources/coupons_check_box.h"

#include "resources/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

const QString CouponsCheckBox::kCaption = QStringLiteral("Imprimir cupones");

CouponsCheckBox::CouponsCheckBox(bool value, std::function<void(bool)> onChanged,
                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox(this)), label_(new QLabel(kCaption, this)),
      onChanged_(std::move(onChanged)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("couponsCheckBox"));
    setAccessibleName(kCaption);
    setCursor(Qt::PointingHandCursor);
    box_->setObjectName(QStringLiteral("couponsBox"));
    box_->setAccessibleName(kCaption);
    box_->setChecked(value);
    label_->setObjectName(QStringLiteral("couponsLabel"));
    label_->setBuddy(box_);
    QFont caption = label_->font();
    caption.setPixelSize(Theme::fieldTextSize);
    label_->setFont(caption);
    // The label lets the row handle its clicks.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(box_);
    row->addWidget(label_, 1);
    // The clicked signal, unlike toggled, is not emitted by setChecked(), so program changes and
    // the tap path below do not reach changed().
    connect(box_, &QCheckBox::clicked, this, &CouponsCheckBox::changed);
}

bool CouponsCheckBox::isChecked() const {
    return box_->isChecked();
}

void CouponsCheckBox::setChecked(bool checked) {
    box_->setChecked(checked);
}

void CouponsCheckBox::changed(bool checked) {
    if (onChanged_) {
        // Runs a copy, which stays alive even if the action destroys this widget.
        const auto action = onChanged_;
        action(checked);
    }
}

void CouponsCheckBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void CouponsCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs the left button for both press and release, and the release inside the row;
    // dragging out before letting go cancels it.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (!tapped || !isEnabled())
        return;
    if (!onTap_) {
        // The box's own click: one toggle, reported through the change action.
        box_->click();
        return;
    }
    // The tap action stands for this toggle; the change action is not run as well.
    box_->setChecked(!box_->isChecked());
    const auto action = onTap_;
    action();
}
