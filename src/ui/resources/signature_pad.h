#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QWidget>

class QTabletEvent;
class QTouchEvent;

// A white surface to sign on with the mouse, a pen or a finger. Strokes are drawn with a pen of
// constant width (pressure is ignored), smoothed by quadratic curves through the midpoints of
// the sampled points and antialiased. The drawing lives only on screen: nothing is kept beyond
// the widget's life.
//
// Points are kept in the widget's own coordinates; when the widget is resized the drawing is
// scaled with it, so a signature keeps its place relative to the pad.
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPenWidth = 3.0;
    // Samples closer than this to the previous one add nothing to the curve.
    static constexpr double kMinSampleDistance = 0.75;

    explicit SignaturePad(QWidget* parent = nullptr);

    bool isEmpty() const { return strokes_.isEmpty(); }
    qsizetype strokeCount() const { return strokes_.size(); }
    // The sampled points of each stroke, in widget coordinates.
    const QList<QList<QPointF>>& strokes() const { return strokes_; }
    QColor penColour() const { return penColour_; }
    // True between the press that began a stroke and the release that ends it.
    bool isDrawing() const { return drawing_; }

    QSize sizeHint() const override;

public slots:
    void clear();

signals:
    // A stroke began, grew or ended, or the pad was cleared.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;

private:
    void beginStroke(const QPointF& point);
    void extendStroke(const QPointF& point);
    void endStroke();
    bool handleTouch(QTouchEvent* event);
    // The smoothed outline of one stroke: a dot for a single sample.
    static QPainterPath pathOf(const QList<QPointF>& points);
    // The area the samples from `from` on cover, with room for the pen.
    static QRect dirtyAround(const QList<QPointF>& points, qsizetype from);

    QList<QList<QPointF>> strokes_;
    QList<QPainterPath> paths_; // parallel to strokes_
    bool drawing_ = false;
    int touchId_ = -1;
    QColor penColour_;
};
