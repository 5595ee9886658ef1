#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Calls a widget's after-first-layout hook once, right after its first frame has been drawn:
// by then every child has its final geometry, so the hook can measure what it sees.
//
//     AfterLayout::install(this, [this] { afterFirstLayout(); });
//
// The helper belongs to the widget and goes away with it (or after the call). The widget must
// draw something itself (a widget entirely covered by opaque children gets no paint event).
class AfterLayout : public QObject {
    Q_OBJECT
public:
    static AfterLayout* install(QWidget* widget, std::function<void()> afterFirstLayout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterLayout(QWidget* widget, std::function<void()> afterFirstLayout);

    std::function<void()> afterFirstLayout_;
    bool armed_ = true;
};
