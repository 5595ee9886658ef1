#pragma once

#include "resources/theme.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class QVariantAnimation;

// Shows one of two children and slides between them when the choice changes: the second child
// comes in from and leaves to the right, the first from and to the left.
//
// The switch owns the children it is given. A child that is no longer passed in is deleted once
// it has slid out. A change in the middle of a slide starts a new slide from where every child
// is at that moment, so rapid toggles never jump.
class SlideSwitch : public QWidget {
    Q_OBJECT
public:
    explicit SlideSwitch(QWidget* parent = nullptr, int durationMs = Theme::slideMs);

    void slideWidget(bool showFirst, QWidget* first, QWidget* second);

    // The child shown, or being slid in.
    QWidget* current() const;
    bool isSliding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Move {
        QPointer<QWidget> widget;
        int fromX;
        int toX;
    };
    struct Leaving {
        QPointer<QWidget> widget;
        int side;
    };

    void adopt(QWidget* child);
    void retire(QWidget* child, int side);
    int sideOf(const QWidget* child) const;
    void startSlide();
    void applyProgress(double progress);
    void settle();

    QVariantAnimation* animation_;
    QPointer<QWidget> first_;
    QPointer<QWidget> second_;
    bool showFirst_ = true;
    std::vector<Move> moves_;
    std::vector<Leaving> leaving_;
};
