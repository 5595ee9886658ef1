#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QToolButton;

// A row of joined segments of which exactly one is chosen, each with a small picture beside its
// caption. The chosen segment is filled with the accent colour; a tap on another one chooses it
// and runs the change action with its index (a tap on the chosen one does nothing). The arrow
// keys move the choice while the control has the keyboard focus.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString caption;
        // The picture in the given colour and size; none draws the caption alone.
        std::function<QPixmap(const QColor& colour, int size)> picture;
    };

    static constexpr int kHeight = 40;
    static constexpr int kPictureSize = 18;

    SegmentedControl(QList<Segment> segments, int chosen, std::function<void(int)> onChanged,
                     QWidget* parent = nullptr);

    int chosen() const { return chosen_; }
    // A program change: runs no action.
    void setChosen(int index);
    int count() const { return int(buttons_.size()); }
    QToolButton* segmentButton(int index) const { return buttons_.value(index); }

private:
    void userChose(int index);
    void refresh();

    QList<Segment> segments_;
    QList<QToolButton*> buttons_;
    QButtonGroup* group_;
    std::function<void(int)> onChanged_;
    int chosen_ = -1;
};
