/*
 * Builds a row of checkable buttons joined edge to edge and tracks the chosen one. A segment's
 * index is also its id in the button group and its position in buttons_, so these must stay
 * aligned. A click arrives in userChose, which records the index, redraws the pictures and runs
 * the change action. setChosen takes the same path from code, but checks the button itself and
 * leaves the action out.
 */
#include "resources/segmented_control.h"

#include "resources/custom_widgets.h"
#include "resources/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr int kFontSize = 15;
constexpr int kPaddingX = 18;

// The segments share one outline: the first rounds its left corners, the last its right ones.
QString segmentStyle(bool first, bool last) {
    // Each arg call fills the lowest places still open, so the calls below must keep their order.
    // A middle segment gets 0 for both %4 and %5, a lone one gets the radius for both.
    const int radius = Theme::borderButtonRadius;
    return QStringLiteral(
               "QToolButton { background-color: %1; color: %2; border: 1px solid %3;"
               " border-top-left-radius: %4px; border-bottom-left-radius: %4px;"
               " border-top-right-radius: %5px; border-bottom-right-radius: %5px;"
               " font-size: %6px; font-weight: 600; padding: 0 %7px; }"
               "QToolButton:checked { background-color: %8; color: %9; border-color: %8; }"
               "QToolButton:focus { border: 2px solid %10; }")
        .arg(CustomWidgets::cssColour(Theme::white), CustomWidgets::cssColour(Theme::greyDark),
             CustomWidgets::cssColour(Theme::grey))
        .arg(first ? radius : 0)
        .arg(last ? radius : 0)
        .arg(kFontSize)
        .arg(kPaddingX)
        .arg(CustomWidgets::cssColour(Theme::brand), CustomWidgets::cssColour(Theme::white),
             CustomWidgets::cssColour(Theme::brandDark));
}

} // namespace

SegmentedControl::SegmentedControl(QList<Segment> segments, int chosen,
                                   std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)), group_(new QButtonGroup(this)),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("segmentedControl"));
    group_->setExclusive(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < segments_.size(); ++index) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("segment%1").arg(index));
        button->setText(segments_[index].caption);
        button->setAccessibleName(segments_[index].caption);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        button->setFixedHeight(kHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(segmentStyle(index == 0, index == segments_.size() - 1));
        group_->addButton(button, index);
        layout->addWidget(button);
        buttons_.append(button);
    }
    // Must follow the loop, since it looks the button up in the group. It also draws the pictures
    // for the first time.
    setChosen(chosen);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::userChose);
}

void SegmentedControl::setChosen(int index) {
    QAbstractButton* button = group_->button(index);
    // An index without a button, such as 3 in a row of three, leaves the choice as it was.
    if (!button)
        return;
    button->setChecked(true);
    chosen_ = index;
    refresh();
}

void SegmentedControl::userChose(int index) {
    // The group also reports a click on the button that is already checked.
    if (index == chosen_)
        return;
    // Stored before the action runs, so chosen() already gives the new index inside it.
    chosen_ = index;
    refresh();
    if (onChanged_)
        onChanged_(index);
}

void SegmentedControl::refresh() {
    for (int index = 0; index < buttons_.size(); ++index) {
        const auto& picture = segments_[index].picture;
        if (!picture)
            continue;
        // The style sheet colours only the caption, so the picture is drawn again in the matching
        // colour.
        const QColor colour = buttons_[index]->isChecked() ? Theme::white : Theme::greyDark;
        buttons_[index]->setIcon(QIcon(picture(colour, kPictureSize)));
    }
}
